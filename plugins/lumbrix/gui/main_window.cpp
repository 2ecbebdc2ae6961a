#include "main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSettings>
#include <QShortcut>
#include <QSlider>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <climits>
#include <new>
#include <vector>

#include "lumbrix/core/angle_time.h"
#include "lumbrix/core/host_api.h"
#include "lumbrix/core/ini_file.h"
#include "lumbrix/core/plugin_config.h"
#include "lumbrix/core/plugin_state.h"
#include "lumbrix/import/saved_view.h"
#include "lumbrix/output/add_view_dlg.h"
#include "lumbrix/output/insert_bitmap_dlg.h"
#include "lumbrix/output/save_screenshot_dlg.h"
#include "lumbrix/settings_dialog/settings_dlg.h"
#include "lumbrix/settings_dialog/settings_pages.h"
#include "lumbrix/sunstudy/date_time_tab.h"
#include "lumbrix/sunstudy/instance_list.h"
#include "lumbrix/sunstudy/location_tab.h"
#include "lumbrix/sunstudy/manage_locations_dlg.h"
#include "lumbrix/sunstudy/results_dlg.h"
#include "lumbrix/sunstudy/shadow_study_panel.h"
#include "lumbrix/tools/layer_manager_dlg.h"
#include "lumbrix/tools/ogl_debug_dlg.h"
#include "lumbrix/tools/shadow_diagram_dlg.h"
#include "lumbrix/ui/ground_plane_page.h"
#include "lumbrix/view/graphics_panel.h"
#include "lumbrix/view/saved_views.h"

namespace lumbrix {
namespace {

const char kResultOk[] = "Successful";
const char kResultFailed[] = "Failed - Non fatal error. Safe to continue.";
const char kDebugTitle[] = "[Debug] - Internationalization Tools";

MessageEntry message(int n) {
  const PluginConfig* config = state().config;
  if (config && config->messageCount() > 0) return config->message(n);
  return MessageEntry(n, QString(), QString());
}

// How an action takes its texts: the text of message N, and as tool and
// status tip either the message's second text or its text again.
enum class Tip { Second, Text, None };

struct ActionRow {
  QAction* MainWindow::*member;
  int messageNumber;
  Tip tip;
  const char* iconFile;  // null: no icon
  bool checkable, checked;
};

// In the order of creation; the edge-width, shadow-diagram and reload
// actions build their texts otherwise and follow the table.
const ActionRow kActions[] = {
    {&MainWindow::screenshotAct, 13, Tip::Second, "camera.png", false, false},
    {&MainWindow::insertBitmapAct, 345, Tip::Second, "addImage.png", false, false},
    {&MainWindow::exitAct, 11, Tip::Second, "exit.png", false, false},
    {&MainWindow::settingsAct, 35, Tip::Second, "settings.png", false, false},
    {&MainWindow::aboutAct, 12, Tip::Second, "about.png", false, false},
    {&MainWindow::frontViewAct, 20, Tip::Second, "front_view.png", false, false},
    {&MainWindow::backViewAct, 21, Tip::Second, "back_view.png", false, false},
    {&MainWindow::topViewAct, 22, Tip::Second, "top_view.png", false, false},
    {&MainWindow::bottomViewAct, 23, Tip::Second, "bottom_view.png", false, false},
    {&MainWindow::rightViewAct, 24, Tip::Second, "right_view.png", false, false},
    {&MainWindow::leftViewAct, 25, Tip::Second, "left_view.png", false, false},
    {&MainWindow::isoViewAct, 26, Tip::Second, "iso_view.png", false, false},
    {&MainWindow::sunsEyeViewAct, 360, Tip::Second, "Suns_Eye_View.png", false, false},
    {&MainWindow::orthoAct, 27, Tip::Second, "ortho.png", true, true},
    {&MainWindow::perspectiveAct, 28, Tip::Second, "perspective.png", true, false},
    {&MainWindow::fixedDistanceAct, 278, Tip::Second, nullptr, true, false},
    {&MainWindow::fovPlusAct, 276, Tip::Second, "fovPlus.png", false, false},
    {&MainWindow::fovMinusAct, 277, Tip::Second, "fovMinus.png", false, false},
    {&MainWindow::checkFaceWindingAct, 294, Tip::Second, "checkFaceWinding.png", true, false},
    {&MainWindow::faceNormalsAct, 295, Tip::Second, "faceNormals.png", true, false},
    {&MainWindow::vertexNormalsAct, 296, Tip::Second, "vertexNormals.png", true, false},
    {&MainWindow::positiveNormalsAct, 297, Tip::Second, "positiveNormals.png", true, true},
    {&MainWindow::negativeNormalsAct, 298, Tip::Second, "negativeNormals.png", true, false},
    {&MainWindow::smoothingAct, 299, Tip::Second, "enableSmoothing.png", true, true},
    {&MainWindow::shadedAct, 29, Tip::Second, "shadedMode.png", true, true},
    {&MainWindow::shadedEdgesAct, 30, Tip::Second, "shadedModeWithEdges.png", true, false},
    {&MainWindow::wireframeAct, 31, Tip::Second, "wireFrameMode.png", true, false},
    {&MainWindow::pzrWidgetAct, 284, Tip::Second, nullptr, true, false},
    {&MainWindow::useEdgeColorAct, 288, Tip::Second, "useEdgeColor.png", true, true},
    {&MainWindow::useEntityColorAct, 289, Tip::Second, "useEntityColor.png", true, false},
    {&MainWindow::setEdgeColorAct, 37, Tip::Second, "setEdgeColor.png", false, false},
    {&MainWindow::shadowStudySettingsAct, 306, Tip::Second, "shadowStudySettings.png", false, false},
    {&MainWindow::resultsAct, 19, Tip::Second, "results.png", false, false},
    {&MainWindow::shadowStudyAct, 307, Tip::Second, "shadowStudy.png", true, false},
    {&MainWindow::shadowsAct, 250, Tip::Second, "shadowsStudyOff.png", true, false},
    {&MainWindow::playAct, 15, Tip::Second, "playanimation.png", true, false},
    {&MainWindow::playFastAct, 258, Tip::Second, "PlayFast.png", true, false},
    {&MainWindow::playFastestAct, 259, Tip::Second, "PlayFastFast.png", true, false},
    {&MainWindow::stopAct, 16, Tip::Second, "stopanimation.png", false, false},
    {&MainWindow::pauseAct, 17, Tip::Second, "pauseanimation.png", true, false},
    {&MainWindow::zoomExtentsAct, 309, Tip::Text, "zoomExtents.png", false, false},
    {&MainWindow::zoomWindowAct, 310, Tip::Text, "zoomWindow.png", true, false},
    {&MainWindow::addViewAct, 311, Tip::Text, "addView.png", false, false},
    {&MainWindow::updateViewAct, 314, Tip::Text, "updateView.png", false, false},
    {&MainWindow::deleteViewAct, 315, Tip::Text, "deleteView.png", false, false},
    {&MainWindow::layerManagerAct, 328, Tip::Text, "layers.png", false, false},
};

struct EdgeWidthRow {
  QAction* MainWindow::*member;
  int width;
  const char* iconFile;
};
const EdgeWidthRow kEdgeWidths[] = {{&MainWindow::edgeWidth1Act, 1, "edgeWidth_1px.png"},
                                    {&MainWindow::edgeWidth2Act, 2, "edgeWidth_2px.png"},
                                    {&MainWindow::edgeWidth3Act, 3, "edgeWidth_3px.png"},
                                    {&MainWindow::edgeWidth5Act, 5, "edgeWidth_5px.png"},
                                    {&MainWindow::edgeWidth8Act, 8, "edgeWidth_8px.png"}};

struct ToolBarRow {
  QToolBar* MainWindow::*member;
  const char* objectName;
  int messageNumber;
  bool statusTip;
};
// In creation order.
const ToolBarRow kToolBars[] = {
    {&MainWindow::fileTB, "fileTB", 7, true},
    {&MainWindow::viewTB, "viewTB", 8, true},
    {&MainWindow::parallelPerstectiveTB, "parallelPerstectiveTB", 275, true},
    {&MainWindow::rotateTB, "rotateTB", 287, true},
    {&MainWindow::shadowStudyTB, "shadowStudyTB", 9, true},
    {&MainWindow::renderModeTB, "renderModeTB", 10, true},
    {&MainWindow::reviewTB, "reviewTB", 305, true},
    {&MainWindow::zoomTB, "zoomTB", 325, false},
    {&MainWindow::savedViewsTB, "savedViewsTB", 326, false},
    {&MainWindow::layerManagerTB, "layerManagerTB", 328, false},
};

struct MenuRow {
  QMenu* MainWindow::*member;
  int messageNumber;
};
// The order in which re-texting sets the titles.
const MenuRow kMenus[] = {{&MainWindow::fileMenu, 1},        {&MainWindow::edgeWidthMenu, 285},
                          {&MainWindow::edgeMenu, 286},      {&MainWindow::renderModeMenu, 6},
                          {&MainWindow::viewMenu, 2},        {&MainWindow::shadowStudyMenu, 4},
                          {&MainWindow::reviewMenu, 305},    {&MainWindow::helpMenu, 5}};

const char kSliderStyle[] =
    "QSlider::groove:horizontal { border: 1px solid #999999; height: 8px; "
    "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #B1B1B1, stop:1 #c4c4c4); margin: 2px 0; }"
    "QSlider::handle:horizontal { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #b4b4b4, stop:1 #8f8f8f); "
    "border: 1px solid #5c5c5c; width: 18px; margin: -2px 0; border-radius: 3px; }";

// The toolbars' icon size; the settings reader sets it, 16 until then.
int configuredIconSize() {
  const PluginConfig* config = state().config;
  const int s = config ? config->iconSize() : 16;
  return s == 16 || s == 24 || s == 32 || s == 48 ? s : 16;
}

}  // namespace

bool parseIniBool(const QString& text, bool fallback) {
  const QString lower = text.toLower();
  if (lower == QStringLiteral("true")) return true;
  if (lower == QStringLiteral("false")) return false;
  bool ok = false;
  const long long v = text.toLongLong(&ok, 10);
  if (!ok || v == 0) return false;
  return v > 0 ? true : fallback;
}

MainWindow::MainWindow() : MainWindowInterface(nullptr) {
  setObjectName(QStringLiteral("LumbrixMainWindow"));
  // A view that cannot be made ends the run, never the host: the launch's
  // guard reports the error and answers -1.
  try {
    graphicsPanel_ = new GraphicsPanel(nullptr);
  } catch (const std::bad_alloc&) {
    QMessageBox::critical(this, QStringLiteral("Error"), QStringLiteral("Memory could not be allocated. Aborting"),
                          QMessageBox::Ok);
    throw MyException("Memory could not be allocated. Aborting");
  }
  // The results window is made here once the sun study provides it.

  const PluginConfig* config = state().config;
  setWindowTitle(QStringLiteral("Lumbrix") + QStringLiteral(" - [") + (config ? config->drawingFileName() : QString()) +
                 QStringLiteral("]"));
  setWindowIcon(icon(QStringLiteral("LumbrixNX.png")));

  const struct {
    QToolButton* MainWindow::*member;
    int messageNumber;
    const char* iconFile;
    void (GraphicsPanel::*slot)();
  } rotateRows[] = {{&MainWindow::rotateZCcwButton, 300, "rotate_Z_CCW.png", &GraphicsPanel::rotate_Z_CCWSlot},
                    {&MainWindow::rotateZCwButton, 301, "rotate_Z_CW.png", &GraphicsPanel::rotate_Z_CWSlot},
                    {&MainWindow::rotateXCcwButton, 302, "rotate_X_CCW.png", &GraphicsPanel::rotate_X_CCWSlot},
                    {&MainWindow::rotateXCwButton, 303, "rotate_X_CW.png", &GraphicsPanel::rotate_X_CWSlot}};
  for (const auto& row : rotateRows) {
    auto* b = new QToolButton(this);
    b->setToolTip(message(row.messageNumber).text());
    b->setStatusTip(message(row.messageNumber).text());
    b->setIcon(icon(QString::fromLatin1(row.iconFile)));
    connect(b, &QToolButton::pressed, graphicsPanel_, row.slot);
    this->*row.member = b;
  }
  oglDebugShortcut = new QShortcut(QKeySequence(tr("Ctrl+Alt+D")), this);
  oglDebugShortcut->setContext(Qt::WindowShortcut);
  connect(oglDebugShortcut, &QShortcut::activated, this, &MainWindow::oglDebugSlot);
  fpsShortcut = new QShortcut(QKeySequence(tr("Ctrl+Alt+F")), this);
  fpsShortcut->setContext(Qt::WindowShortcut);
  connect(fpsShortcut, &QShortcut::activated, graphicsPanel_, &GraphicsPanel::toggleFPSDisplaySlot);
  boundingBoxShortcut = new QShortcut(QKeySequence(tr("Ctrl+Alt+B")), this);
  boundingBoxShortcut->setContext(Qt::WindowShortcut);
  connect(boundingBoxShortcut, &QShortcut::activated, graphicsPanel_, &GraphicsPanel::drawModelBoundingBoxSlot);

  shadowSlider_ = new QSlider(Qt::Horizontal, this);
  shadowSlider_->setFixedWidth(100);
  shadowSlider_->setTickPosition(QSlider::TicksBelow);
  shadowSlider_->setToolTip(message(236).text());
  shadowSlider_->setStyleSheet(QString::fromLatin1(kSliderStyle));
  connect(shadowSlider_, &QSlider::valueChanged, this, &MainWindow::shadowSliderValChangedSlot);
  instanceCombo = new QComboBox(this);
  instanceCombo->setFixedWidth(100);
  instanceCombo->setToolTip(message(237).text());
  connect(instanceCombo, &QComboBox::currentIndexChanged, this, &MainWindow::instanceChangedSlot);
  savedViewsCombo = new QComboBox(this);
  savedViewsCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  savedViewsCombo->setToolTip(message(316).text());
  savedViewsCombo->setStatusTip(message(316).text());
  savedViewsCombo->setEditable(false);
  savedViewsCombo->setInsertPolicy(QComboBox::InsertAtBottom);
  connect(savedViewsCombo, &QComboBox::activated, graphicsPanel_, &GraphicsPanel::displayViewSlot);
  forceSolidBackground = false;

  createActions();
  createMenus();
  // Before the toolbars, so that the icon size read applies to all of them.
  readApplicationSettings();
  createToolBars();
  createStatusBar();
  shadowStudyResultsDlg = new ShadowStudyResultsDlg(this);

  setCentralWidget(graphicsPanel_);
  graphicsPanel_->update();

  // The drawing's own settings file, which the host wrote for this run.
  PluginConfig* c = state().config;
  if (c) c->writeLog("Applying Lumbrix per file settings: ", false, true);
  const QString perDrawing = drawingSettingsFile();
  if (!perDrawing.isEmpty() && QFileInfo::exists(perDrawing) &&
      hasIniSection("VIEW", perDrawing.toLocal8Bit().toStdString())) {
    readDrawingViewSettings();
    if (c) c->writeLog(kResultOk, false, false);
  } else {
    if (c) c->writeLog("Required settings not found. Default settings are applied.", false, true);
    graphicsPanel_->isometricViewSlot();
  }
  initialized = false;
}

MainWindow::~MainWindow() {
  delete graphicsPanel_;
  graphicsPanel_ = nullptr;
}

QIcon MainWindow::icon(const QString& file) const {
  const PluginConfig* config = state().config;
  if (!config) return QIcon();
  const QString folder = config->pluginDir().canonicalPath() + QStringLiteral("/Support Files/Images/");
  return QFileInfo::exists(folder + file) ? QIcon(folder + file) : QIcon();
}

// ---- construction stages ---------------------------------------------------------------------

void MainWindow::createActions() {
  auto make = [this](const ActionRow& row) {
    auto* a = new QAction(this);
    if (row.iconFile) a->setIcon(icon(QString::fromLatin1(row.iconFile)));
    a->setCheckable(row.checkable);
    if (row.checkable) a->setChecked(row.checked);
    this->*row.member = a;
  };
  for (const ActionRow& row : kActions) {
    make(row);
    // Each group right after its set's last member.
    if (row.member == &MainWindow::perspectiveAct) {
      projectionGroup = new QActionGroup(this);
      projectionGroup->addAction(orthoAct);
      projectionGroup->addAction(perspectiveAct);
    } else if (row.member == &MainWindow::wireframeAct) {
      renderModeGroup = new QActionGroup(this);
      for (QAction* a : {shadedAct, shadedEdgesAct, wireframeAct}) renderModeGroup->addAction(a);
    } else if (row.member == &MainWindow::useEntityColorAct) {
      edgeColorGroup = new QActionGroup(this);
      edgeColorGroup->addAction(useEdgeColorAct);
      edgeColorGroup->addAction(useEntityColorAct);
    } else if (row.member == &MainWindow::setEdgeColorAct) {
      for (const EdgeWidthRow& w : kEdgeWidths) {
        auto* a = new QAction(this);
        a->setIcon(icon(QString::fromLatin1(w.iconFile)));
        a->setCheckable(true);
        a->setChecked(w.width == 1);
        this->*w.member = a;
      }
      edgeWidthGroup = new QActionGroup(this);
      for (const EdgeWidthRow& w : kEdgeWidths) edgeWidthGroup->addAction(this->*w.member);
    } else if (row.member == &MainWindow::playFastestAct) {
      animationSpeedGroup = new QActionGroup(this);
      for (QAction* a : {playAct, playFastAct, playFastestAct}) animationSpeedGroup->addAction(a);
    } else if (row.member == &MainWindow::pauseAct) {
      shadowDiagramAct = new QAction(this);
      shadowDiagramAct->setIcon(icon(QStringLiteral("generate2DShadowDiagram.png")));
    }
  }
  reloadMessagesAct = new QAction(this);
  reloadMessagesAct->setIcon(icon(QStringLiteral("reloadMessageFile.png")));
  applyActionTexts();
  connectActions();
}

void MainWindow::applyActionTexts() {
  for (const ActionRow& row : kActions) {
    QAction* a = this->*row.member;
    const MessageEntry m = message(row.messageNumber);
    a->setText(m.text());
    const QString tip = row.tip == Tip::Second ? m.tip() : m.text();
    a->setToolTip(tip);
    a->setStatusTip(tip);
  }
  const QString unit = message(292).text(), widthTip = message(293).text(), pixels = message(208).text();
  for (const EdgeWidthRow& w : kEdgeWidths) {
    QAction* a = this->*w.member;
    a->setText(QString::number(w.width) + unit);
    a->setToolTip(widthTip + QString::number(w.width) + QStringLiteral(" ") + pixels);
    a->setStatusTip(a->toolTip());
  }
  shadowDiagramAct->setText(QStringLiteral("*Shadow diagram*"));
  shadowDiagramAct->setToolTip(QStringLiteral("*Generate shadow diagram*"));
  shadowDiagramAct->setStatusTip(QStringLiteral("*Genereate shadow diagram*"));
  reloadMessagesAct->setText(QStringLiteral("Reload messages"));
  reloadMessagesAct->setToolTip(QStringLiteral("Reload message file"));
  reloadMessagesAct->setStatusTip(QStringLiteral("Reload message file"));
}

void MainWindow::connectActions() {
  GraphicsPanel* v = graphicsPanel_;
  connect(screenshotAct, &QAction::triggered, this, &MainWindow::saveScreenshotSlot);
  connect(insertBitmapAct, &QAction::triggered, this, &MainWindow::invokeInsertBitmapDlgSlot);
  connect(exitAct, &QAction::triggered, this, &QWidget::close);
  connect(settingsAct, &QAction::triggered, this, &MainWindow::invokeSettingsDlgSlot);
  connect(aboutAct, &QAction::triggered, this, &MainWindow::aboutSlot);
  connect(frontViewAct, &QAction::triggered, v, &GraphicsPanel::frontViewSlot);
  connect(backViewAct, &QAction::triggered, v, &GraphicsPanel::backViewSlot);
  connect(topViewAct, &QAction::triggered, v, &GraphicsPanel::topViewSlot);
  connect(bottomViewAct, &QAction::triggered, v, &GraphicsPanel::bottomViewSlot);
  connect(rightViewAct, &QAction::triggered, v, &GraphicsPanel::rHandViewSlot);
  connect(leftViewAct, &QAction::triggered, v, &GraphicsPanel::lHandViewSlot);
  connect(isoViewAct, &QAction::triggered, v, &GraphicsPanel::isometricViewSlot);
  connect(sunsEyeViewAct, &QAction::triggered, v, &GraphicsPanel::sunsEyeViewSlot);
  connect(orthoAct, &QAction::triggered, v, &GraphicsPanel::orthoPerspectiveSlot);
  connect(perspectiveAct, &QAction::triggered, v, &GraphicsPanel::orthoPerspectiveSlot);
  connect(fixedDistanceAct, &QAction::toggled, v, &GraphicsPanel::fixedDistanceToggleSlot);
  connect(fovPlusAct, &QAction::triggered, v, &GraphicsPanel::incrementFOVSlot);
  connect(fovMinusAct, &QAction::triggered, v, &GraphicsPanel::decrementFOVSlot);
  connect(checkFaceWindingAct, &QAction::toggled, v, &GraphicsPanel::checkFaceWindingSlot);
  connect(faceNormalsAct, &QAction::toggled, v, &GraphicsPanel::drawFaceNormalsSlot);
  connect(vertexNormalsAct, &QAction::toggled, v, &GraphicsPanel::drawVertexNormalsSlot);
  connect(positiveNormalsAct, &QAction::toggled, v, &GraphicsPanel::drawPositiveNormalsSlot);
  connect(negativeNormalsAct, &QAction::toggled, v, &GraphicsPanel::drawNegativeNormalsSlot);
  connect(smoothingAct, &QAction::toggled, v, &GraphicsPanel::enableSmoothingSlot);
  for (QAction* a : {shadedAct, shadedEdgesAct, wireframeAct})
    connect(a, &QAction::triggered, v, &GraphicsPanel::setRenderModeSlot);
  connect(pzrWidgetAct, &QAction::toggled, v, &GraphicsPanel::showPanZoomRotateWidgetSlot);
  connect(useEdgeColorAct, &QAction::triggered, v, &GraphicsPanel::edge_useEdgeColorSlot);
  connect(useEntityColorAct, &QAction::triggered, v, &GraphicsPanel::edge_useEntityColorSlot);
  connect(setEdgeColorAct, &QAction::triggered, v, &GraphicsPanel::setEdgeColorSlot);
  for (const EdgeWidthRow& w : kEdgeWidths) connect(this->*w.member, &QAction::triggered, v, &GraphicsPanel::setEdgeWidthSlot);
  connect(shadowStudySettingsAct, &QAction::triggered, this, &MainWindow::shadowStudySettingsSlot);
  connect(resultsAct, &QAction::triggered, this, &MainWindow::shadowStudyResultsDlgSlot);
  connect(shadowStudyAct, &QAction::toggled, v, &GraphicsPanel::enableShadowStudySlot);
  connect(shadowsAct, &QAction::toggled, v, &GraphicsPanel::enableShadowsSlot);
  for (QAction* a : {playAct, playFastAct, playFastestAct})
    connect(a, &QAction::triggered, this, &MainWindow::animationSpeedToggledSlot);
  connect(stopAct, &QAction::triggered, this, &MainWindow::stopAnimationSlot);
  connect(pauseAct, &QAction::toggled, this, &MainWindow::pauseAnimationSlot);
  connect(shadowDiagramAct, &QAction::triggered, this, &MainWindow::invokeShadowDiagramDlgSlot);
  connect(zoomExtentsAct, &QAction::triggered, v, &GraphicsPanel::zoomExtentsSlot);
  connect(zoomWindowAct, &QAction::toggled, v, &GraphicsPanel::zoomWindowSlot);
  connect(addViewAct, &QAction::triggered, v, &GraphicsPanel::addViewSlot);
  connect(updateViewAct, &QAction::triggered, v, &GraphicsPanel::updateViewSlot);
  connect(deleteViewAct, &QAction::triggered, v, &GraphicsPanel::deleteViewSlot);
  connect(layerManagerAct, &QAction::triggered, this, &MainWindow::invokeLayerManagerDlgSlot);
  connect(reloadMessagesAct, &QAction::triggered, this, &MainWindow::reloadMessageFileSlot);
}

void MainWindow::createMenus() {
  QMenuBar* bar = menuBar();
  fileMenu = bar->addMenu(message(1).text());
  fileMenu->addAction(screenshotAct);
  fileMenu->addAction(insertBitmapAct);
  fileMenu->addAction(settingsAct);
  fileMenu->addSeparator();
  fileMenu->addAction(exitAct);

  edgeWidthMenu = new QMenu(message(285).text(), this);
  edgeWidthMenu->setIcon(icon(QStringLiteral("edgeWidth.png")));
  for (const EdgeWidthRow& w : kEdgeWidths) edgeWidthMenu->addAction(this->*w.member);
  edgeMenu = new QMenu(message(286).text(), this);
  edgeMenu->setIcon(useEdgeColorAct->icon());
  edgeMenu->addAction(useEdgeColorAct);
  edgeMenu->addAction(useEntityColorAct);
  edgeMenu->addSeparator();
  edgeMenu->addAction(setEdgeColorAct);
  edgeMenu->addMenu(edgeWidthMenu);
  renderModeMenu = new QMenu(message(6).text(), this);
  renderModeMenu->setIcon(icon(QStringLiteral("renderMode.png")));
  for (QAction* a : {shadedAct, shadedEdgesAct, wireframeAct}) renderModeMenu->addAction(a);
  renderModeMenu->addSeparator();
  renderModeMenu->addAction(smoothingAct);
  renderModeMenu->addSeparator();
  renderModeMenu->addMenu(edgeMenu);

  viewMenu = bar->addMenu(message(2).text());
  for (QAction* a : {frontViewAct, backViewAct, topViewAct, bottomViewAct, leftViewAct, rightViewAct, isoViewAct})
    viewMenu->addAction(a);
  viewMenu->addSeparator();
  viewMenu->addAction(sunsEyeViewAct);
  viewMenu->addSeparator();
  viewMenu->addAction(orthoAct);
  viewMenu->addAction(perspectiveAct);
  viewMenu->addSeparator();
  for (QAction* a : {fixedDistanceAct, fovPlusAct, fovMinusAct}) viewMenu->addAction(a);
  viewMenu->addSeparator();
  viewMenu->addMenu(renderModeMenu);
  viewMenu->addSeparator();
  viewMenu->addAction(layerManagerAct);
  viewMenu->addSeparator();
  viewMenu->addAction(zoomExtentsAct);
  viewMenu->addAction(zoomWindowAct);
  viewMenu->addSeparator();
  viewMenu->addAction(pzrWidgetAct);

  shadowStudyMenu = bar->addMenu(message(4).text());
  shadowStudyMenu->addAction(shadowStudySettingsAct);
  shadowStudyMenu->addAction(resultsAct);
  shadowStudyMenu->addSeparator();
  shadowStudyMenu->addAction(shadowStudyAct);
  shadowStudyMenu->addAction(shadowsAct);
  shadowStudyMenu->addSeparator();
  for (QAction* a : {playAct, playFastAct, playFastestAct, pauseAct, stopAct}) shadowStudyMenu->addAction(a);
  shadowStudyMenu->addSeparator();
  shadowStudyMenu->addAction(shadowDiagramAct);

  reviewMenu = bar->addMenu(message(305).text());
  for (QAction* a : {checkFaceWindingAct, faceNormalsAct, vertexNormalsAct, positiveNormalsAct, negativeNormalsAct})
    reviewMenu->addAction(a);

  helpMenu = bar->addMenu(message(5).text());
  helpMenu->addAction(aboutAct);

  if (state().exposeTranslationTools) {
    debugMenu = bar->addMenu(QString::fromLatin1(kDebugTitle));
    debugMenu->addAction(reloadMessagesAct);
  }
}

QToolBar* MainWindow::makeToolBar(const char* objectName) {
  auto* tb = new QToolBar(this);
  tb->setObjectName(QString::fromLatin1(objectName));
  const int s = configuredIconSize();
  tb->setIconSize(QSize(s, s));
  return tb;
}

void MainWindow::createToolBars() {
  for (const ToolBarRow& row : kToolBars) this->*row.member = makeToolBar(row.objectName);
  applyToolBarTexts();

  for (QAction* a : {screenshotAct, insertBitmapAct, settingsAct}) fileTB->addAction(a);
  fileTB->addSeparator();
  fileTB->addAction(exitAct);
  for (QAction* a : {frontViewAct, backViewAct, topViewAct, bottomViewAct, rightViewAct, leftViewAct, isoViewAct,
                     sunsEyeViewAct})
    viewTB->addAction(a);
  viewTB->addSeparator();
  parallelPerstectiveTB->addAction(orthoAct);
  parallelPerstectiveTB->addAction(perspectiveAct);
  parallelPerstectiveTB->addSeparator();
  parallelPerstectiveTB->addAction(fovPlusAct);
  parallelPerstectiveTB->addAction(fovMinusAct);
  for (QToolButton* b : {rotateZCcwButton, rotateZCwButton, rotateXCcwButton, rotateXCwButton}) rotateTB->addWidget(b);
  shadowStudyTB->addAction(shadowStudySettingsAct);
  shadowStudyTB->addAction(resultsAct);
  shadowStudyTB->addSeparator();
  shadowStudyTB->addAction(shadowStudyAct);
  shadowStudyTB->addAction(shadowsAct);
  shadowStudyTB->addSeparator();
  for (QAction* a : {playAct, playFastAct, playFastestAct, pauseAct, stopAct}) shadowStudyTB->addAction(a);
  shadowStudyTB->addSeparator();
  shadowStudyTB->addWidget(shadowSlider_);
  shadowStudyTB->addSeparator();
  shadowStudyTB->addWidget(instanceCombo);
  shadowStudyTB->addSeparator();
  if (state().showShadowDiagram) shadowStudyTB->addAction(shadowDiagramAct);
  for (QAction* a : {shadedAct, shadedEdgesAct, wireframeAct}) renderModeTB->addAction(a);
  renderModeTB->addSeparator();
  renderModeTB->addAction(smoothingAct);
  renderModeTB->addSeparator();
  renderModeTB->addAction(edgeMenu->menuAction());
  for (QAction* a : {checkFaceWindingAct, faceNormalsAct, vertexNormalsAct, positiveNormalsAct, negativeNormalsAct})
    reviewTB->addAction(a);
  zoomTB->addAction(zoomExtentsAct);
  zoomTB->addAction(zoomWindowAct);
  for (QAction* a : {addViewAct, updateViewAct, deleteViewAct}) savedViewsTB->addAction(a);
  savedViewsTB->addWidget(savedViewsCombo);
  layerManagerTB->addAction(layerManagerAct);
  if (state().exposeTranslationTools) {
    debugTB = makeToolBar("debugTB");
    debugTB->setWindowTitle(QString::fromLatin1(kDebugTitle));
    debugTB->setToolTip(QString::fromLatin1(kDebugTitle) + QStringLiteral(" Toolbar"));
    debugTB->addAction(reloadMessagesAct);
  }

  for (QToolBar* tb : {fileTB, viewTB, parallelPerstectiveTB, renderModeTB, layerManagerTB, shadowStudyTB, savedViewsTB,
                       zoomTB, rotateTB, reviewTB})
    addToolBar(tb);
  if (debugTB) addToolBar(debugTB);
}

void MainWindow::applyToolBarTexts() {
  for (const ToolBarRow& row : kToolBars) {
    QToolBar* tb = this->*row.member;
    const MessageEntry m = message(row.messageNumber);
    tb->setWindowTitle(m.text());
    tb->setToolTip(m.tip());
    if (row.statusTip) tb->setStatusTip(m.tip());
  }
}

void MainWindow::createStatusBar() { statusBar()->showMessage(QStringLiteral("Ready")); }

void MainWindow::retranslate() {
  applyActionTexts();
  for (const MenuRow& row : kMenus) (this->*row.member)->setTitle(message(row.messageNumber).text());
  if (debugMenu) debugMenu->setTitle(QString::fromLatin1(kDebugTitle));
  applyToolBarTexts();
  const int s = configuredIconSize();
  reviewTB->setIconSize(QSize(s, s));
  zoomTB->setIconSize(QSize(s, s));
  if (debugTB) debugTB->setToolTip(QString::fromLatin1(kDebugTitle) + QStringLiteral(" ToolBar"));
}

// ---- second stage and the controls that follow the view ------------------------------------

namespace {
// A dialog that cannot be allocated stays null; the window runs without it.
template <typename Dialog>
Dialog* makeDialog(QWidget* parent) {
  try {
    return new Dialog(parent);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
}  // namespace

bool MainWindow::initialize() {
  // Nothing here may draw into the view or make its context current: a view
  // that starts drawing before its window shows stays black on screen.
  settingsDlg = makeDialog<SettingsDlg>(this);
  layerManagerDlg = makeDialog<LayerManagerDlg>(this);
  if (layerManagerDlg) layerManagerDlg->fillLayerTable();
  insertBitmapDlg = makeDialog<InsertBitmapDlg>(this);
  if (insertBitmapDlg) insertBitmapDlg->reset();
  shadowDiagramDlg = makeDialog<ShadowDiagramDlg>(this);
  if (shadowStudyResultsDlg) shadowStudyResultsDlg->syncWithView();
  GraphicsPanel* v = graphicsPanel_;
  fixedDistanceAct->setChecked(v->isFixedDistance());
  QAction* projection = v->isOrthographic() ? orthoAct : perspectiveAct;
  projection->setChecked(true);
  projection->activate(QAction::Trigger);
  applyEdgeSettings();
  applyDrawingSettings();
  fillSavedViewsCombo();
  initialized = true;
  return true;
}

bool MainWindow::applyDrawingSettings() {
  const QString perDrawing = drawingSettingsFile();
  if (!perDrawing.isEmpty() && QFileInfo::exists(perDrawing)) readDrawingStudySettings();
  if (settingsDlg) settingsDlg->shadowStudyPage()->panel()->updateAllSlot();
  refreshInstanceList();
  updateShadowStudyControls();
  updateShadowSliderParametersSlot();
  graphicsPanel_->update();
  return true;
}

void MainWindow::applyEdgeSettings() {
  GraphicsPanel* v = graphicsPanel_;
  const float width = v->edgeWidth();
  QAction* checked = edgeWidth1Act;
  for (const EdgeWidthRow& w : kEdgeWidths)
    if (width == static_cast<float>(w.width)) checked = this->*w.member;
  checked->setChecked(true);
  LMX::Model& model = v->model();
  for (LMX::Part& p : *model.getPartsPtr()) p.setEdgeWidth(width);
  if (v->edgeColorFromEntity()) {
    v->setEdgeColorFromEntity(true);
    for (LMX::Part& p : *model.getPartsPtr()) {
      LMX::Material m;
      p.setEdgeColor(model.getMaterial(p.materialID(), m) ? m.diffuse() : LMX::Color(0, 0, 0, 1));
    }
  } else {
    v->setEdgeColorFromEntity(false);
    const QColor c = v->edgeColor();
    for (LMX::Part& p : *model.getPartsPtr())
      p.setEdgeColor(LMX::Color(static_cast<float>(c.redF()), static_cast<float>(c.greenF()), static_cast<float>(c.blueF()), 1));
  }
}

void MainWindow::updateShadowStudyControls() {
  const bool on = graphicsPanel_->sunStudyOn();
  shadowStudyAct->setChecked(on);
  shadowsAct->setChecked(on);
  shadowsAct->setIcon(icon(on ? QStringLiteral("shadowCastingOn.png") : QStringLiteral("shadowCastingOff.png")));
  for (QAction* a : {shadowsAct, playAct, playFastAct, playFastestAct, pauseAct, stopAct, shadowDiagramAct})
    a->setEnabled(on);
  shadowSlider_->setEnabled(on);
  instanceCombo->setEnabled(on);
}

void MainWindow::selectInstance(int i) {
  instanceCombo->setCurrentIndex(i);
  if (instanceCombo->count() == 4)
    shadowSlider_->setValue(0);
  else if (i >= 0 && i < instanceCombo->count() - 3)
    shadowSlider_->setValue(i);
}

void MainWindow::refreshInstanceList() {
  const QSignalBlocker comboBlocker(instanceCombo);
  const QSignalBlocker sliderBlocker(shadowSlider_);
  SunPositionCalculator calculator;
  fillStudyInstanceCombo(instanceCombo, graphicsPanel_->sunStudySettings(), calculator);
  const int k = shadowStudyResultsDlg->instanceCount();
  shadowSlider_->setRange(0, k - 1);
  const int i = instanceCombo->currentIndex();
  shadowSlider_->setValue(i >= 0 && i < k ? i : 0);
}

void MainWindow::fillSavedViewsCombo() {
  const bool blocked = savedViewsCombo->blockSignals(true);
  savedViewsCombo->clear();
  for (const SavedView& view : graphicsPanel_->savedViews())
    savedViewsCombo->addItem(QIcon(), QString::fromLatin1(view.name()), QVariant());
  sortSavedViewsCombo(savedViewsCombo);
  savedViewsCombo->blockSignals(blocked);
}

bool MainWindow::modelLoaded() const { return graphicsPanel_ && graphicsPanel_->modelImported(); }

void MainWindow::viewResized(int width, int height) {
  if (insertBitmapDlg) insertBitmapDlg->viewResized(width, height);
}

QToolButton* MainWindow::rotateButton(int i) const {
  switch (i) {
    case 0:
      return rotateZCcwButton;
    case 1:
      return rotateZCwButton;
    case 2:
      return rotateXCcwButton;
    case 3:
      return rotateXCwButton;
  }
  return nullptr;
}

void MainWindow::followSunStudy(bool on) {
  // The ground plane shows while the study is on; its page's slot does it.
  if (settingsDlg) settingsDlg->groundPlanePage()->displayCheckBox()->setChecked(on);
}

void MainWindow::refreshSunStudyPanel() {
  if (settingsDlg) settingsDlg->shadowStudyPage()->panel()->updateAllSlot();
}

void MainWindow::shadowDiagramLabel(size_t i, LMX::Color& colour, LMX::Vector3Df& at, QString& text) const {
  // The dialog's lists run parallel to the view's diagrams; past their end
  // it answers red, the origin and no text.
  const int k = i > static_cast<size_t>(INT_MAX) ? -1 : static_cast<int>(i);
  if (!shadowDiagramDlg) {
    colour = LMX::Color(1, 0, 0, 1);
    at = LMX::Vector3Df();
    text.clear();
    return;
  }
  colour = shadowDiagramDlg->labelColorAt(k);
  at = shadowDiagramDlg->labelPositionAt(k);
  text = shadowDiagramDlg->descriptionAt(k);
}

// ---- slots -----------------------------------------------------------------------------------

void MainWindow::aboutSlot() {
  const QString title = tr("Lumbrix NX Sun Shading");
  QMessageBox::about(this, title, QStringLiteral("<h2>") + title + QStringLiteral("</h2><p>Version 02.01.00.09"));
}

void MainWindow::launchHelpSlot() {}

void MainWindow::invokeSettingsDlgSlot() {
  if (!settingsDlg) return;
  settingsDlg->show();
  settingsDlg->activateWindow();
}

void MainWindow::shadowStudySettingsSlot() {
  if (!settingsDlg) return;
  settingsDlg->pageList()->setCurrentRow(0);
  settingsDlg->show();
  settingsDlg->activateWindow();
}

void MainWindow::shadowStudyResultsDlgSlot() {
  shadowStudyResultsDlg->show();
  shadowStudyResultsDlg->activateWindow();
}

void MainWindow::shadowSliderValChangedSlot(int i) {
  shadowStudyResultsDlg->setCurrentInstance(i);
  instanceCombo->setCurrentIndex(i);
  QCoreApplication::processEvents();
  graphicsPanel_->update();
}

void MainWindow::instanceChangedSlot(int i) {
  shadowStudyResultsDlg->setCurrentInstance(i);
  // The three sun events after the instances leave the slider where it is.
  if (i >= 0 && i < shadowStudyResultsDlg->instanceCount()) {
    const QSignalBlocker blocker(shadowSlider_);
    shadowSlider_->setValue(i);
  }
  graphicsPanel_->update();
}

void MainWindow::oglDebugSlot() {
  // Made on first use only: its queries need the view's context, which
  // exists once the window has shown.
  if (!oglDebugDlg) oglDebugDlg = OGLDebugDlg::createForView(graphicsPanel_, this);
  if (!oglDebugDlg) return;
  oglDebugDlg->setModal(true);
  oglDebugDlg->show();
  oglDebugDlg->activateWindow();
}

void MainWindow::invokeLayerManagerDlgSlot() {
  if (!layerManagerDlg) return;
  layerManagerDlg->show();
  layerManagerDlg->activateWindow();
}

QString MainWindow::defaultDiagramDescription() const {
  QString text;
  if (settingsDlg) {
    ShadowStudySettingsPanel* panel = settingsDlg->shadowStudyPage()->panel();
    text = panel->locationTab()->cityCombo()->currentText() + QStringLiteral(", ") +
           panel->locationTab()->countryCombo()->currentText() + QStringLiteral(" (") +
           panel->dateAndTimeTab()->dateField()->text();
  } else {
    text = QStringLiteral(", (");
  }
  text += QStringLiteral(", ");
  if (shadowStudyResultsDlg) text += shadowStudyResultsDlg->currentInstanceText();
  return text + QStringLiteral(")");
}

void MainWindow::invokeShadowDiagramDlgSlot() {
  if (!shadowDiagramDlg) return;
  shadowDiagramDlg->setDescription(defaultDiagramDescription());
  shadowDiagramDlg->clearAllCheck->setEnabled(!graphicsPanel_->shadowDiagrams().empty());
  shadowDiagramDlg->clearAllCheck->setChecked(false);
  shadowDiagramDlg->show();
  shadowDiagramDlg->activateWindow();
}

bool MainWindow::hasAnimationFrames() const {
  // The view plays the instances whose sun stands above the least altitude
  // for shadows.
  if (!shadowStudyResultsDlg) return false;
  const std::vector<SunPosition>& positions = shadowStudyResultsDlg->instancePositions();
  const double lowest = radToDeg(graphicsPanel_->minSunElevation());
  const int count = shadowStudyResultsDlg->instanceCount();
  for (int i = 0; i < count && static_cast<size_t>(i) < positions.size(); ++i)
    if (positions[static_cast<size_t>(i)].elevation() > lowest) return true;
  return false;
}

void MainWindow::runAnimation() {
  GraphicsPanel* v = graphicsPanel_;
  v->setAnimationRunning(true);
  v->setAnimationPaused(false);
  // Each pass plays the day once and lets events through while it plays;
  // the view clears the running flag when it is stopped. A day without an
  // instance to play makes every pass return at once: the loop then waits
  // for the next event instead of spinning, so Stop still reaches the
  // window and the processor stays idle.
  while (v->animating()) {
    v->animateSlot();
    if (!v->animating()) break;
    if (hasAnimationFrames())
      QCoreApplication::processEvents();
    else
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

void MainWindow::playAnimationSlot() { runAnimation(); }

void MainWindow::animationSpeedToggledSlot() {
  const int speed = playAct->isChecked() ? 0 : playFastAct->isChecked() ? 1 : playFastestAct->isChecked() ? 2 : 0;
  graphicsPanel_->setAnimationSpeed(speed);
  {
    const QSignalBlocker blocker(pauseAct);
    pauseAct->setChecked(false);
  }
  shadowSlider_->setEnabled(false);
  instanceCombo->setEnabled(false);
  // The slot returns once the animation has ended or been stopped; a speed
  // chosen while one runs plays nested in it, and both end together.
  runAnimation();
}

void MainWindow::pauseAnimationSlot(bool b) {
  graphicsPanel_->setAnimationPaused(b);
  if (b) {
    for (QAction* a : {playAct, playFastAct, playFastestAct}) {
      const QSignalBlocker blocker(a);
      a->setChecked(false);
    }
    shadowSlider_->setEnabled(false);
    instanceCombo->setEnabled(false);
  } else {
    const int speed = graphicsPanel_->animationSpeed();
    QAction* a = speed == 1 ? playFastAct : speed == 2 ? playFastestAct : playAct;
    const QSignalBlocker blocker(a);
    a->setChecked(true);
  }
  graphicsPanel_->update();
}

void MainWindow::stopAnimationSlot() {
  graphicsPanel_->setAnimationRunning(false);
  for (QAction* a : {playAct, playFastAct, playFastestAct, pauseAct}) {
    const QSignalBlocker blocker(a);
    a->setChecked(false);
  }
  shadowSlider_->setEnabled(true);
  instanceCombo->setEnabled(true);
  graphicsPanel_->update();
}

void MainWindow::updateShadowSliderParametersSlot() {
  if (shadowStudyResultsDlg) shadowSlider_->setRange(0, shadowStudyResultsDlg->instanceCount() - 1);
}

// ---- window state ----------------------------------------------------------------------------

QString MainWindow::windowStateFile() {
  const PluginConfig* config = state().config;
  return config ? config->supportFile(QStringLiteral("LumbrixNX_Qt.ini")) : QString();
}

bool MainWindow::restoreWindowState() {
  PluginConfig* config = state().config;
  QSettings settings(windowStateFile(), QSettings::IniFormat);
  if (config) config->writeLog("Restoring MainWindow Geometry: ", false, true);
  const bool geometry = restoreGeometry(settings.value(QStringLiteral("MainWindowGeometry")).toByteArray());
  if (config) config->writeLog(geometry ? kResultOk : kResultFailed, false, false);
  if (config) config->writeLog("Restoring MainWindow State: ", false, true);
  const bool toolbars = restoreState(settings.value(QStringLiteral("MainWindowState")).toByteArray(), 0);
  if (config) config->writeLog(toolbars ? kResultOk : kResultFailed, false, false);
  return geometry && toolbars;
}

void MainWindow::writeWindowState() {
  QSettings settings(windowStateFile(), QSettings::IniFormat);
  settings.setValue(QStringLiteral("MainWindowGeometry"), saveGeometry());
  settings.setValue(QStringLiteral("MainWindowState"), saveState(0));
}


// ---- close and message reload ----------------------------------------------------------------

void MainWindow::closeEvent(QCloseEvent* e) {
  stopAnimationSlot();
  QProgressDialog progress(message(238).text(), message(43).text(), 0, 9, this);
  progress.setWindowModality(Qt::WindowModal);
  progress.setValue(0);
  int step = 0;
  for (QWidget* dlg : {static_cast<QWidget*>(oglDebugDlg), static_cast<QWidget*>(saveScreenshotDlg),
                       static_cast<QWidget*>(settingsDlg)}) {
    if (!dlg) continue;
    dlg->close();
    progress.setValue(++step);
  }
  PluginConfig* config = state().config;
  // Each store is written on its own: a failure of one leaves the others.
  if (config) config->writeLog("Writing Lumbrix application settings.", false, true);
  writeApplicationSettings();
  if (config) config->writeLog("Writing Lumbrix per file settings.", false, true);
  writeDrawingViewSettings();
  if (config) config->writeLog("Writing Lumbrix per file shadow study settings.", false, true);
  writeDrawingStudySettings();
  if (config) config->writeLog("Writing saved views to Korvane.", false, true);
  const std::vector<SavedView> views = graphicsPanel_->savedViews();
  // A window without a host has no drawing to keep them in.
  const HostApi& api = hostApi();
  if (api.atr_sysfirst_C && api.atr_find_C && api.Sys_Add_AtrStruct_C && api.Sys_Update_AtrStruct_C)
    writeSavedViews(views);
  graphicsPanel_->setAnimating(false);
  progress.setValue(++step);
  graphicsPanel_->setAnimationPaused(false);
  progress.setValue(++step);
  graphicsPanel_->animateSlot();
  progress.setValue(++step);
  progress.setValue(9);
  e->accept();
  Q_EMIT closed();
}

void MainWindow::reloadMessageFileSlot() {
  PluginConfig* config = state().config;
  if (!config) return;
  const std::string app = applicationSettingsFile().toLocal8Bit().toStdString();
  config->loadTranslation(hasIniKey(app, "TRANSLATION", "QT TRANSLATION FILE")
                              ? QString::fromLocal8Bit(readIniValue("QT TRANSLATION FILE", "TRANSLATION", app))
                              : QStringLiteral("Qt_Translation_English.qm"));
  if (!config->readMessageFile()) {
    const QString text = QStringLiteral(
        "Sorry! Failed to reload Lumbrix Message file. Please make sure file exists. If file exists then ensuring "
        "that it is not open in other applications might remedy this problem.");
    QMessageBox box(QMessageBox::Information, QStringLiteral("Error"), text, QMessageBox::Ok);
    box.exec();
    config->writeLog("Reloading message file : Failed", false, true);
    setStatusTip(text);
    return;
  }
  config->writeLog("Reloading message file : Successful", false, true);
  setStatusTip(QStringLiteral("Message file reloaded successfully."));
  config->refreshUnitLabels(state().hostScaleType, state().hostAngleType);
  retranslate();
  if (addViewDlg) addViewDlg->retranslate();
  if (insertBitmapDlg) insertBitmapDlg->retranslate();
  if (layerManagerDlg) layerManagerDlg->retranslate();
  if (settingsDlg) settingsDlg->retranslate();
  if (saveScreenshotDlg) saveScreenshotDlg->retranslate();
  if (shadowDiagramDlg) shadowDiagramDlg->retranslate();
  if (shadowStudyResultsDlg) shadowStudyResultsDlg->retranslate();
}

}  // namespace lumbrix
