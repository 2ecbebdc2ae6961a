#include "shell/symbol_browser_frame.h"

#include <cmath>

#include <QtGui/QActionGroup>
#include <QtGui/QDesktopServices>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>
#include <QtCore/QUrl>

#include "commands/input_delivery.h"
#include "commands/command_state.h"
#include "commands/dialog_commands.h"
#include "commands/symbol_browser_model.h"
#include "commands/symbol_reload_state.h"
#include "attributes/assign/attribute_assign.h"
#include "attributes/symfields/symbol_fields.h"
#include "database/drawing_texts.h"
#include "database/iteration_modes.h"
#include "database/undo_buffer.h"
#include "database/upcalls.h"
#include "edit2d/settings_menu.h"
#include "layers_symbols/symbol_browser_settings.h"
#include "shell/symbol_file_edit.h"
#include "controls/form_dpi.h"
#include "shell/main_window.h"
#include "commands/symbol_preview.h"
#include "controls/preview_open_dialog.h"
#include "dialogs/symbol_compare_dialog.h"
#include "layers_symbols/symbol_files.h"
#include "core/folders.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "layers_symbols/symbol_templates.h"
#include "o2c/export/scene_previews.h"
#include "o2c/player/player_available.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "shading/lumbrix_nx/lumbrix_delegate.h"
#include "shell/symbol_browser_attr_report_dialog.h"
#include "shell/symbol_browser_folders_dialog.h"

namespace krvn {

namespace {

TFrameSymBrowse* g_browser = nullptr;
TFrameSymBrowse::OpenFolderHandler g_openFolder;

constexpr const char* kSection = "SymbolBrowser";
constexpr int32_t kMsgBrowserPurgeAsk = 118;
constexpr int32_t kMsgBrowserPurgedOne = 430;
constexpr int32_t kMsgBrowserPurgedMany = 431;
// The command state that waits for a key: the browser starts nothing then.
constexpr int32_t kMenuKeyWait = 2;
// The dialog command of the options' Replace.
constexpr int32_t kDialogCmdReplace = 164;
constexpr int32_t kDialogCmdReports = 167;
constexpr int32_t kDialogCmdRedefine = 5000;
constexpr int32_t kDialogCmdFields = 161;
constexpr int32_t kMsgReloadCaption = 4481;
constexpr int32_t kMsgReloadOneAsk1 = 4482;
constexpr int32_t kMsgReloadOneAsk2 = 4485;
constexpr int32_t kMsgReloadAllAsk = 4488;
constexpr int32_t kMsgRefreshFieldsExamined = 4594;
constexpr int32_t kMsgRefreshFieldsChanged = 4595;
constexpr int32_t kMsgRefreshFieldsCaption = 4593;

// Automatic refresh: whatever asks the symbol windows to refresh reaches
// the browser; the layer windows' calls go on to the hooks installed before.
class BrowserRefreshHooks : public LayerSymbolHooks {
 public:
  explicit BrowserRefreshHooks(LayerSymbolHooks* next) : next_(next) {}
  void RefreshLayerManager() override {
    if (next_) next_->RefreshLayerManager();
  }
  void ReloadKeptOpenLayerManager() override {
    if (next_) next_->ReloadKeptOpenLayerManager();
  }
  void SymbolBrowserRefresh() override {
    if (next_) next_->SymbolBrowserRefresh();
    TFrameSymBrowse* b = SymBrowser();
    if (!b || !b->BrowserVisible()) return;
    // The drawing's own definitions may have changed under the listing.
    if (b->Model().Source() == BrowseSource::Drawing) b->RefreshListing();
    b->AutoRefreshNow(false);
  }

 private:
  LayerSymbolHooks* next_;
};

// The caption of an item: the message's text before its first "|".
QString Caption(int32_t n, const char* fallback) {
  std::string t = msg_get(n);
  const size_t bar = t.find('|');
  if (bar != std::string::npos) t.resize(bar);
  return t.empty() ? QString::fromLatin1(fallback) : platform::Cp1252ToQString(t);
}

// The hint of an item: the message's text after its first "|", the caption
// when the message has none.
QString BrowserItemHint(int32_t n, const char* fallback) {
  const std::string t = msg_get(n);
  const size_t bar = t.find('|');
  if (bar == std::string::npos || bar + 1 >= t.size()) return Caption(n, fallback);
  return platform::Cp1252ToQString(t.substr(bar + 1));
}

bool Ask(QWidget* parent, const std::string& caption, const std::string& text, bool question) {
  return AskSymbolQuestion(parent, caption, text, question);
}

std::string FileNamePart(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The surface the grid is shown on: the model's image, drawn again only
// when the listing, the grid or the panel's size changed.
class BrowserPanel : public QWidget {
 public:
  BrowserPanel(TFrameSymBrowse& frame, QWidget* parent) : QWidget(parent), frame_(frame) {
    setObjectName(QStringLiteral("PanelDraw"));
    setMouseTracking(true);
    setMinimumSize(64, 64);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }
  void Invalidate() {
    stale_ = true;
    update();
  }
  const QImage& Shown() {
    if (stale_ || frame_.Model().CellBitmap().size() != size()) Redraw();
    return frame_.Model().CellBitmap();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Drawing the grid polls the break key, which lets paint events through:
    // a paint that comes in while the grid is drawn waits for the one that
    // draws it, and the painter exists only once the image is done.
    if (drawing_) return;
    drawing_ = true;
    const QImage shown = Shown();
    drawing_ = false;
    QPainter p(this);
    p.drawImage(0, 0, shown);
    // The cross-hair goes over the copy on the panel, never into the
    // grid's image, so moving it redraws no preview.
    if (!frame_.CursorShown || frame_.WindowsCursor) return;
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QColor(255, 255, 255));
    const int x = frame_.CursorX, y = frame_.CursorY;
    if (SavevarFullWindowCursor()) {
      p.drawLine(0, y, width() - 1, y);
      p.drawLine(x, 0, x, height() - 1);
    } else {
      const int r = std::max(SavevarCursorSize(), 2);
      p.drawLine(x - r, y, x + r, y);
      p.drawLine(x, y - r, x, y + r);
    }
  }
  void enterEvent(QEnterEvent*) override { frame_.PanelMouseEnter(); }
  void leaveEvent(QEvent*) override { frame_.PanelMouseLeave(); }
  void resizeEvent(QResizeEvent*) override { stale_ = true; }
  // (The frame's PanelDrawResize marks the same when called from code.)
  void mouseReleaseEvent(QMouseEvent* e) override {
    const QPoint at = e->position().toPoint();
    frame_.PanelMouseUp(at.x(), at.y(), e->button());
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    const QPoint at = e->position().toPoint();
    frame_.PanelMouseMove(at.x(), at.y());
  }
  void wheelEvent(QWheelEvent* e) override {
    if (frame_.FrameMouseWheel(e->modifiers(), e->angleDelta().y())) e->accept();
    else e->ignore();
  }

 private:
  void Redraw() {
    stale_ = false;
    SymbolBrowserModel& m = frame_.Model();
    // Previews come from the active drawing; without one the panel stays
    // blank.
    if (IsDrawingWindowActive()) m.DrawCells(width(), height());
    else m.ClearPanel(width(), height());
  }

  TFrameSymBrowse& frame_;
  bool stale_ = true;
  bool drawing_ = false;
};

TFrameSymBrowse::TFrameSymBrowse(QDockWidget* toolWindow)
    : QWidget(toolWindow), toolWindow_(toolWindow), model_(std::make_unique<SymbolBrowserModel>()) {
  setObjectName(QStringLiteral("FrameSymBrowse"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  BuildToolbar();
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  panel_ = new BrowserPanel(*this, this);
  scroll_ = new QScrollBar(Qt::Vertical, this);
  scroll_->setObjectName(QStringLiteral("ScrollBar"));
  scroll_->setFocusPolicy(Qt::NoFocus);
  row->addWidget(panel_, 1);
  row->addWidget(scroll_);
  column->addLayout(row, 1);
  BuildPopup();
  connect(scroll_, &QScrollBar::valueChanged, this, [this](int v) { ScrollChanged(v); });

  // The settings of the main INI file; the listing waits until the
  // browser is shown.
  const std::string type = AnsiUpperCase(Read_Ini_String(kSection, "BrowseType"));
  std::string folder = Read_Ini_String(kSection, "SymbolFolder");
  if (folder.empty()) folder = DefaultSymbolFolder();
  model_->SetFolder(folder);
  model_->SetTemplateFile(Read_Ini_String(kSection, "TemplateFile"));
  const std::string autoDiv = Read_Ini_String(kSection, "AutoDivisions");
  model_->SetAutoDivisions(autoDiv.empty() || AnsiUpperCase(autoDiv) == "TRUE");
  model_->SetSource(type == "TEMPLATE"  ? BrowseSource::Template
                    : type == "DRAWING" ? BrowseSource::Drawing
                                        : BrowseSource::Folder);
  recent_.Load();
  favorites_.Load();
  BuildRecentMenu();
  BuildFavoriteMenu();
  WindowsCursor = Read_Ini_Bool(kSection, "Windows Cursor", false);
  LoadedIndicators = Read_Ini_Bool(kSection, "Loaded Indicators", false);
  panel_->setCursor(WindowsCursor ? Qt::ArrowCursor : Qt::BlankCursor);
  model_->LoadSaveIsometric(false);
  model_->LoadSaveShowNested(false);
  model_->LoadSaveAutoRefresh(false);
  model_->LoadSaveSymbolScale(false);
  SyncControls();
  g_browser = this;
}

void TFrameSymBrowse::SetAskHandler(AskHandler handler) { SetSymbolQuestionHandler(std::move(handler)); }
void TFrameSymBrowse::SetOpenFolderHandler(OpenFolderHandler handler) { g_openFolder = std::move(handler); }

bool TFrameSymBrowse::AskUser(QWidget* parent, const std::string& caption, const std::string& text, bool question) {
  return Ask(parent, caption, text, question);
}

TFrameSymBrowse* TFrameSymBrowse::CreateInWindow(QDockWidget* window) {
  auto* frame = new TFrameSymBrowse(window);
  window->hide();
  window->setWidget(frame);
  window->setFloating(true);
  window->setMinimumSize(std::max(frame->sizeHint().width(), 200), 256);
  QObject::connect(window, &QDockWidget::topLevelChanged, frame, [frame](bool floating) {
    if (floating && frame->BrowserVisible()) frame->KeepFloatingOnScreen();
    frame->Invalidate();
  });
  return frame;
}

TFrameSymBrowse::~TFrameSymBrowse() {
  if (g_browser == this) g_browser = nullptr;
}

QWidget* TFrameSymBrowse::Panel() const { return panel_; }

void TFrameSymBrowse::BuildToolbar() {
  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("TBXBrowserToolbar"));
  bar->setMovable(false);
  bar->setFloatable(false);
  layout()->addWidget(bar);

  auto* browse = new QToolButton(bar);
  browse->setObjectName(QStringLiteral("TBXBrowse"));
  browse->setText(Caption(4185, "Browse"));
  browse->setToolTip(BrowserItemHint(4185, "Browse"));
  browse->setPopupMode(QToolButton::InstantPopup);
  auto* browseMenu = new QMenu(browse);
  auto* group = new QActionGroup(browseMenu);
  folderItem_ = browseMenu->addAction(Caption(4186, "Folder"));
  folderItem_->setObjectName(QStringLiteral("TBXItemFolder"));
  templateItem_ = browseMenu->addAction(Caption(4187, "Template"));
  templateItem_->setObjectName(QStringLiteral("TBXItemTemplate"));
  drawingItem_ = browseMenu->addAction(Caption(4188, "Drawing"));
  drawingItem_->setObjectName(QStringLiteral("TBXItemDrawing"));
  for (QAction* a : {folderItem_, templateItem_, drawingItem_}) {
    a->setCheckable(true);
    group->addAction(a);
  }
  connect(folderItem_, &QAction::triggered, this, [this] { FolderClick(); });
  connect(drawingItem_, &QAction::triggered, this, [this] {
    SetBrowseType(2);
    RefreshListing();
  });
  connect(templateItem_, &QAction::triggered, this, [this] { TemplateClick(); });
  browseMenu->addSeparator();
  recentMenu_ = browseMenu->addMenu(Caption(5229, "Recent folders"));
  recentMenu_->setObjectName(QStringLiteral("TBSubmenuRecent"));
  favoriteMenu_ = browseMenu->addMenu(Caption(5230, "Favourite folders"));
  favoriteMenu_->setObjectName(QStringLiteral("TBSubmenuFavorite"));
  QAction* addFavorite = browseMenu->addAction(Caption(5231, "Add to favourites"));
  addFavorite->setObjectName(QStringLiteral("TBFavorite"));
  connect(addFavorite, &QAction::triggered, this, [this] { AddToFavoriteClick(); });
  browse->setMenu(browseMenu);
  bar->addWidget(browse);

  autoDivItem_ = bar->addAction(Caption(4222, "Auto"));
  autoDivItem_->setObjectName(QStringLiteral("TBXItemAutoDiv"));
  autoDivItem_->setToolTip(BrowserItemHint(4222, "Auto"));
  autoDivItem_->setCheckable(true);
  connect(autoDivItem_, &QAction::triggered, this, [this](bool on) {
    SetSavevarSymBrowseAutoDiv(on);
    model_->SetAutoDivisions(on);
    if (!SavevarSymBrowseRemember()) Write_Ini_String(kSection, "AutoDivisions", on ? "TRUE" : "FALSE");
    SyncControls();
    Invalidate();
  });
  divX_ = new QComboBox(bar);
  divX_->setObjectName(QStringLiteral("TBXComboListDivX"));
  divY_ = new QComboBox(bar);
  divY_->setObjectName(QStringLiteral("TBXComboListDivY"));
  divX_->setToolTip(BrowserItemHint(4223, "Columns"));
  divY_->setToolTip(BrowserItemHint(4224, "Rows"));
  for (QComboBox* box : {divX_, divY_}) {
    for (int i = 1; i <= kMaxDivisions; ++i) box->addItem(QString::number(i));
    bar->addWidget(box);
    connect(box, &QComboBox::activated, this, [this](int) { DivisionsChanged(); });
  }

  auto* options = new QToolButton(bar);
  options->setObjectName(QStringLiteral("TBXOptions"));
  options->setText(Caption(4189, "Options"));
  options->setToolTip(BrowserItemHint(4189, "Options"));
  options->setPopupMode(QToolButton::InstantPopup);
  auto* optionsMenu = new QMenu(options);
  autoRefreshItem_ = optionsMenu->addAction(Caption(5260, "Auto refresh"));
  autoRefreshItem_->setObjectName(QStringLiteral("TBAutoRefresh"));
  autoRefreshItem_->setCheckable(true);
  connect(autoRefreshItem_, &QAction::triggered, this, [this](bool on) {
    const bool was = model_->AutoRefresh();
    model_->SetAutoRefresh(on);
    if (on && !was) AutoRefreshNow(true);
  });
  rememberItem_ = optionsMenu->addAction(Caption(5199, "Remember in drawing"));
  rememberItem_->setObjectName(QStringLiteral("TBRememberInDrawing"));
  rememberItem_->setCheckable(true);
  connect(rememberItem_, &QAction::triggered, this, [this] {
    model_->RememberInDrawingClick();
    SyncControls();
    Invalidate();
    HideCursors();
  });
  isoItem_ = optionsMenu->addAction(Caption(5050, "Isometric"));
  isoItem_->setObjectName(QStringLiteral("TBIso"));
  isoItem_->setCheckable(true);
  connect(isoItem_, &QAction::triggered, this, [this](bool on) {
    model_->SetIsometric(on);
    Invalidate();
    HideCursors();
  });
  nestedItem_ = optionsMenu->addAction(Caption(6708, "Show nested"));
  nestedItem_->setObjectName(QStringLiteral("TBShowNested"));
  nestedItem_->setCheckable(true);
  connect(nestedItem_, &QAction::triggered, this, [this](bool on) {
    model_->SetShowNested(on);
    RefreshListing();
    HideCursors();
  });
  scaleByFolderItem_ = optionsMenu->addAction(Caption(5237, "Symbol scale by folder"));
  scaleByFolderItem_->setObjectName(QStringLiteral("TBSymScaleByFolder"));
  scaleByFolderItem_->setCheckable(true);
  connect(scaleByFolderItem_, &QAction::triggered, this, [this](bool on) {
    model_->SetSymScaleByFolder(on);
    model_->LoadSaveSymbolScale(false);
    SyncControls();
    HideCursors();
  });
  symScaleItem_ = optionsMenu->addAction(Caption(5218, "Symbol scale"));
  symScaleItem_->setObjectName(QStringLiteral("TBSymScale"));
  symScaleItem_->setCheckable(true);
  connect(symScaleItem_, &QAction::triggered, this, [this](bool on) {
    model_->SetSymScale(on);
    HideCursors();
  });
  loadedItem_ = optionsMenu->addAction(Caption(5728, "Loaded indicators"));
  loadedItem_->setObjectName(QStringLiteral("TBLoaded"));
  loadedItem_->setCheckable(true);
  loadedItem_->setChecked(LoadedIndicators);
  connect(loadedItem_, &QAction::triggered, this, [this](bool on) { TBLoadedClick(on); });
  optionsMenu->addSeparator();
  QAction* explode = optionsMenu->addAction(Caption(4191, "Explode"));
  explode->setObjectName(QStringLiteral("TBExplode"));
  explode->setCheckable(true);
  connect(explode, &QAction::triggered, this, [this, explode] {
    bool on = SavevarSymExplode();
    msgtoggle(on, 94, 95);
    SetSavevarSymExplode(on);
    explode->setChecked(on);
    HideCursors();
  });
  connect(optionsMenu, &QMenu::aboutToShow, this, [explode] { explode->setChecked(SavevarSymExplode()); });
  // The symbol commands the browser starts in the drawing window.
  const struct {
    const char* name;
    int32_t caption;
    const char* fallback;
    int32_t command;
  } commands[] = {{"TBRotate", 4192, "Rotate", 163},      {"TBSaveSym", 4193, "Save symbol...", 162},
                  {"TBEnlarge", 4197, "Enlarge", 165},    {"TBZOffset", 4198, "Z offset", 166},
                  {"TBEditField", 4200, "Fields...", 161}, {"TBAddAttDef", 4301, "Add attribute", 168},
                  {"TBEditAttDef", 4250, "Edit attribute", 170}};
  for (const auto& c : commands) {
    QAction* a = optionsMenu->addAction(Caption(c.caption, c.fallback));
    a->setObjectName(QString::fromLatin1(c.name));
    const int32_t command = c.command;
    connect(a, &QAction::triggered, this, [this, command] {
      // Only a symbol saved from the browser goes to the browser's folder.
      const bool was = model_->SetPreviewContext(command == 162 ? true : model_->PreviewContext());
      menu_cmd_run(command);
      model_->SetPreviewContext(was);
      HideCursors();
    });
  }
  QAction* replace = optionsMenu->addAction(Caption(4194, "Replace..."));
  replace->setObjectName(QStringLiteral("TBReplace"));
  connect(replace, &QAction::triggered, this, [] { menu_cmd_run(kDialogCmdReplace); });
  purgeItem_ = optionsMenu->addAction(Caption(4195, "Purge"));
  purgeItem_->setObjectName(QStringLiteral("TBPurge"));
  connect(purgeItem_, &QAction::triggered, this, [this] { TBPurgeClick(); });
  connect(optionsMenu, &QMenu::aboutToShow, this, [this] {
    loadedItem_->setChecked(LoadedIndicators);
    purgeItem_->setEnabled(DrawingHasSymbols());
  });
  QMenu* reloadAll = optionsMenu->addMenu(Caption(4196, "Reload all"));
  reloadAll->setObjectName(QStringLiteral("TBReloadAll"));
  QAction* reloadAllLayers = reloadAll->addAction(Caption(3363, "All layers"));
  reloadAllLayers->setObjectName(QStringLiteral("TBReloadAllLyrs"));
  connect(reloadAllLayers, &QAction::triggered, this, [this] { ReloadAll(true, true); });
  QAction* reloadOnLayers = reloadAll->addAction(Caption(4828, "Layers that are on"));
  reloadOnLayers->setObjectName(QStringLiteral("TBReloadOnLyrs"));
  connect(reloadOnLayers, &QAction::triggered, this, [this] { ReloadAll(false, true); });
  QAction* compare = optionsMenu->addAction(Caption(4486, "Compare symbols..."));
  compare->setObjectName(QStringLiteral("TBSymMgr"));
  compare->setVisible(Read_Debug_Bool("SymbolManager", false));
  connect(compare, &QAction::triggered, this, [this] {
    TFSymbDiff dialog(this);
    dialog.exec();
    HideCursors();
  });
  QAction* reports = optionsMenu->addAction(Caption(4199, "Reports..."));
  reports->setObjectName(QStringLiteral("TBReports"));
  connect(reports, &QAction::triggered, this, [] { menu_cmd_run(kDialogCmdReports); });
  optionsMenu->addSeparator();
  QAction* report = optionsMenu->addAction(Caption(4592, "Extract attributes"));
  report->setObjectName(QStringLiteral("TBExtractAttribDefs"));
  report->setVisible(Read_Debug_Bool("AttributeReporter", true));
  connect(report, &QAction::triggered, this, [this] { ShowAttrDefReport(this); });
  QMenu* refreshFields = optionsMenu->addMenu(Caption(kMsgRefreshFieldsCaption, "Refresh fields from databases"));
  refreshFields->setObjectName(QStringLiteral("TBRefreshAttribLookups"));
  refreshFields->menuAction()->setVisible(Read_Debug_Bool("AttributeLookups", true));
  const struct {
    const char* name;
    int32_t caption;
    const char* fallback;
    int32_t scope;
  } scopes[] = {{"TBRefreshSymAttrs_AllLyrs", 3363, "All layers", 2},
                {"TBRefreshSymAttrs_OnLyrs", 3364, "Layers that are on", 1},
                {"TBRefreshSymAttrs_ActiveLyr", 3365, "Current layer", 0}};
  for (const auto& sc : scopes) {
    QAction* a = refreshFields->addAction(Caption(sc.caption, sc.fallback));
    a->setObjectName(QString::fromLatin1(sc.name));
    const int32_t scope = sc.scope;
    connect(a, &QAction::triggered, this, [this, scope] { RefreshSymbolFields(scope); });
  }
  optionsMenu->addSeparator();
  QAction* close = optionsMenu->addAction(Caption(4201, "Close"));
  close->setObjectName(QStringLiteral("TBClose"));
  connect(close, &QAction::triggered, this, [this] { ShowBrowser(false); });
  options->setMenu(optionsMenu);
  bar->addWidget(options);
}

void TFrameSymBrowse::EditCellSymbol(const std::string& entry) {
  // A cell of a folder names its file without the extension; the symbol
  // placed from it carries that name.
  std::string name = entry;
  const std::string ext = msg_get(kMsgSymFileWriteExt);
  if (!ext.empty() && name.size() >= ext.size() &&
      SameTextIgnoringCase(std::string_view(name).substr(name.size() - ext.size()), ext))
    name.resize(name.size() - ext.size());
  EditSymbolOfFile(name, name + ext);
}

void TFrameSymBrowse::BuildPopup() {
  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("SymBrowserPopupMenu"));
  // Items of what the program lacks here stay, disabled: the scene viewer
  // where the player cannot draw.
  const auto unavailable = [this](const char* name, int32_t caption, const char* fallback) {
    QAction* a = popup_->addAction(Caption(caption, fallback));
    a->setObjectName(QString::fromLatin1(name));
    a->setEnabled(false);
    return a;
  };
  QAction* scene = unavailable("mo2c", 4202, "3D view");
  scene->setEnabled(PlayerAvailable);
  connect(scene, &QAction::triggered, this, [this] { ShowCellScene(popupEntry_, popupLabel_); });
  QAction* sunShading = popup_->addAction(Caption(5767, "Sun shading"));
  sunShading->setObjectName(QStringLiteral("lumbrixMenuItem"));
  connect(sunShading, &QAction::triggered, this, [this] { SunShadeCellSymbol(popupEntry_); });
  popup_->addSeparator();
  QAction* edit = popup_->addAction(Caption(5051, "Edit symbol"));
  edit->setObjectName(QStringLiteral("mEdit"));
  connect(edit, &QAction::triggered, this, [this] { EditCellSymbol(popupEntry_); });
  popup_->addSeparator();
  // Flattening needs the entity-by-entity Z reset of the drawing store,
  // which is not there yet.
  unavailable("mFlatten", 5894, "Flatten");
  popup_->addSeparator();
  deleteItem_ = popup_->addAction(Caption(4203, "Delete"));
  deleteItem_->setObjectName(QStringLiteral("mDelete"));
  connect(deleteItem_, &QAction::triggered, this, [this] { DeleteCellSymbol(popupEntry_, true); });
  QAction* saveAs = popup_->addAction(Caption(3480, "Save as..."));
  saveAs->setObjectName(QStringLiteral("mSaveAs"));
  connect(saveAs, &QAction::triggered, this, [this] {
    bool fromFile = false, closeAfterUse = false;
    SymRec r;
    if (OpenSymbolRecord(popupEntry_, fromFile, closeAfterUse, r)) {
      SaveSymbolAs(r, this);
      if (fromFile && closeAfterUse) SymFileSpaceClose(false);
    }
    model_->OpenFolder(std::string());
    Invalidate();
    HideCursors();
  });
  popup_->addSeparator();
  QAction* redefine = popup_->addAction(Caption(4304, "Redefine"));
  redefine->setObjectName(QStringLiteral("mRedefine"));
  connect(redefine, &QAction::triggered, this, [this] { RedefineCellSymbol(popupEntry_); });
  QAction* fields = popup_->addAction(Caption(4200, "Fields..."));
  fields->setObjectName(QStringLiteral("mEditField"));
  connect(fields, &QAction::triggered, this, [this] { EditCellFields(popupEntry_); });
  reloadItem_ = popup_->addAction(Caption(4369, "Reload"));
  reloadItem_->setObjectName(QStringLiteral("mReload"));
  connect(reloadItem_, &QAction::triggered, this, [this] { ReloadCellSymbol(popupEntry_, true); });
  // Showing a symbol's saved hidden-line view belongs to the saved views'
  // browser form, which is not there yet.
  updateHideSeparator_ = popup_->addSeparator();
  updateHideItem_ = unavailable("mUpdateHide", 5295, "Update hidden view");
  openFolderSeparator_ = popup_->addSeparator();
  openFolderItem_ = popup_->addAction(Caption(5817, "Open folder"));
  openFolderItem_->setObjectName(QStringLiteral("mOpenFolder"));
  connect(openFolderItem_, &QAction::triggered, this, [this] { OpenCellFolder(popupEntry_); });
  countSeparator_ = popup_->addSeparator();
  countMenu_ = popup_->addMenu(Caption(6591, "Count"));
  countMenu_->menuAction()->setObjectName(QStringLiteral("mCount"));
  const struct {
    const char* name;
    int32_t caption;
    const char* fallback;
    int32_t scope;
  } scopes[] = {{"mCountActiveLayer", 6602, "On the active layer", kWalkLayer},
                {"mCountOnLayers", 6601, "On layers that are on", kWalkLayersOn},
                {"mCountAllLayers", 6600, "On all layers", kWalkAllLayers}};
  for (const auto& c : scopes) {
    QAction* a = countMenu_->addAction(Caption(c.caption, c.fallback));
    a->setObjectName(QString::fromLatin1(c.name));
    const int32_t scope = c.scope;
    connect(a, &QAction::triggered, this, [this, scope] { CountCellSymbol(popupEntry_, scope); });
  }
}

void TFrameSymBrowse::ShowCellScene(const std::string& name, const std::string& label) {
  bool fromFile = false, closeAfterUse = false;
  SymRec r;
  if (OpenSymbolRecord(name, fromFile, closeAfterUse, r)) {
    ShowSymbolScene(r, label);
    if (fromFile && closeAfterUse) SymFileSpaceClose(false);
  }
  if (LoadedIndicators) model_->OpenFolder(std::string());
  HideCursors();
}

void TFrameSymBrowse::SunShadeCellSymbol(const std::string& entry) {
  if (!LumbrixNXLoaded()) {
    // The plug-in opens the symbol's file: the cell's entry without its
    // extension, in the browsed folder when the entry names no folder.
    std::string path = entry;
    const std::string ext = msg_get(kMsgSymFileWriteExt);
    if (!ext.empty() && path.size() >= ext.size() &&
        SameTextIgnoringCase(std::string_view(path).substr(path.size() - ext.size()), ext))
      path.resize(path.size() - ext.size());
    if (model_->Source() == BrowseSource::Folder && path.find_first_of("\\/") == std::string::npos)
      path = model_->Folder() + path;
    LaunchLumbrixNX(kLumbrixModeSymbol, path);
  }
  if (LoadedIndicators) model_->OpenFolder(std::string());
  HideCursors();
}

void TFrameSymBrowse::EditCellFields(const std::string& name) {
  if (MState().cur_menu == kMenuKeyWait || name.empty()) return;
  model_->SetCurSymbolName(name);
  keyqueue_clear();
  const bool was = model_->SetPreviewContext(true);
  menu_cmd_run(kDialogCmdFields);
  model_->SetPreviewContext(was);
  RefreshListing();
  HideCursors();
}

std::string TFrameSymBrowse::CountCellSymbol(const std::string& name, int32_t scope) {
  std::string text;
  SymRec r;
  if (FindSymbolByName(ActiveAddrSpace(), SymbolNameOfEntry(name), r)) {
    SymUseCountText(text, 255, r, ReportPanel{}, scope, SymName(r));
    wrterr(text, true);
  }
  HideCursors();
  return text;
}

bool TFrameSymBrowse::OpenCellFolder(const std::string& name) {
  std::string file = name;
  const bool found = FindSymbolFile(file, true);
  HideCursors();
  if (!found) return false;
  // The file manager shows the symbol file's folder; no command line is
  // built from the name.
  const size_t slash = file.find_last_of("\\/");
  const std::string folder = slash == std::string::npos ? file : file.substr(0, slash + 1);
  return g_openFolder ? g_openFolder(folder)
                      : QDesktopServices::openUrl(QUrl::fromLocalFile(platform::Cp1252ToQString(platform::ToNativePath(folder))));
}

bool TFrameSymBrowse::AskReload(const std::string& text) { return Ask(this, msg_get(kMsgReloadCaption), text, true); }

bool TFrameSymBrowse::ConfirmReload(const std::string& name) {
  return AskReload(msg_get(kMsgReloadOneAsk1) + name + msg_get(kMsgReloadOneAsk2));
}

std::string TFrameSymBrowse::RefreshSymbolFields(int32_t scope) {
  HideCursors();
  if (!ActiveAddrSpace()) return {};
  ModeRecord mode;
  mode_init(mode);
  mode_lyr(mode, scope);
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  if (undo) undo->SetStepName(Caption(kMsgRefreshFieldsCaption, "Refresh fields").toStdString());
  int32_t examined = 0, changed = 0;
  RefreshAttribLookups(mode, examined, changed, true);
  if (undo) undo->AddStop();
  const std::string report = std::to_string(examined) + msg_get(kMsgRefreshFieldsExamined) +
                             std::to_string(changed) + msg_get(kMsgRefreshFieldsChanged);
  Ask(this, std::string(), report, false);
  return report;
}

void TFrameSymBrowse::ReloadCellSymbol(const std::string& name, bool ask) {
  if (MState().cur_menu == kMenuKeyWait || name.empty()) return;
  if (ask && !ConfirmReload(name)) return;
  ReloadSymbolAndNested(name);
  RefreshListing();
}

void TFrameSymBrowse::RedefineCellSymbol(const std::string& name) {
  if (MState().cur_menu == kMenuKeyWait || name.empty()) return;
  model_->SetCurSymbolName(name);
  keyqueue_clear();
  const bool was = model_->SetPreviewContext(true);
  menu_cmd_run(kDialogCmdRedefine);
  model_->SetPreviewContext(was);
}

void TFrameSymBrowse::ReloadAll(bool allLayers, bool ask) {
  if (ask && !AskReload(msg_get(kMsgReloadAllAsk))) return;
  ReloadAllSymbols(allLayers);
  RefreshListing();
}

void TFrameSymBrowse::SetBrowseType(int type) {
  model_->SetBrowseType(type);
  SyncControls();
}

void TFrameSymBrowse::StoreCurrentPath() { model_->StoreCurrentPath(); }

void TFrameSymBrowse::LoadSettings(bool reload) {
  model_->LoadSettings(reload);
  SyncControls();
  Invalidate();
}

bool TFrameSymBrowse::AutoRefresh() const { return model_->AutoRefresh(); }
bool TFrameSymBrowse::IsometricView() const { return model_->IsometricView(); }

void TFrameSymBrowse::AutoRefreshNow(bool force) {
  if (!model_->AutoRefresh() && !force) return;
  model_->SetScrollPos(0);
  SyncControls();
  Invalidate();
  HideCursors();
}

void TFrameSymBrowse::SyncControls() {
  syncing_ = true;
  folderItem_->setChecked(model_->Source() == BrowseSource::Folder);
  drawingItem_->setChecked(model_->Source() == BrowseSource::Drawing);
  templateItem_->setChecked(model_->Source() == BrowseSource::Template);
  folderItem_->setToolTip(platform::Cp1252ToQString(model_->Folder()));
  templateItem_->setToolTip(platform::Cp1252ToQString(model_->TemplateFile()));
  autoDivItem_->setChecked(model_->AutoDivisions());
  divX_->setEnabled(!model_->AutoDivisions());
  divY_->setEnabled(!model_->AutoDivisions());
  divX_->setCurrentIndex(model_->DivisionsX() - 1);
  divY_->setCurrentIndex(model_->DivisionsY() - 1);
  isoItem_->setChecked(model_->Isometric());
  nestedItem_->setChecked(model_->ShowNested());
  autoRefreshItem_->setChecked(model_->AutoRefresh());
  rememberItem_->setChecked(model_->RememberInDrawing());
  scaleByFolderItem_->setChecked(model_->SymScaleByFolder());
  symScaleItem_->setChecked(model_->SymScale());
  symScaleItem_->setEnabled(model_->SymScaleEnabled());
  const int max = model_->ScrollMax();
  scroll_->setEnabled(max > 0);
  scroll_->setRange(0, max);
  scroll_->setPageStep(std::max(model_->DivisionsY(), 1));
  scroll_->setSingleStep(1);
  scroll_->setValue(model_->ScrollPos());
  syncing_ = false;
}

void TFrameSymBrowse::DivisionsChanged() {
  if (syncing_) return;
  model_->SetDivisions(divX_->currentIndex() + 1, divY_->currentIndex() + 1);
  SyncControls();
  Invalidate();
}

void TFrameSymBrowse::ScrollChanged(int value) {
  if (syncing_) return;
  model_->SetScrollPos(value);
  ScrollBarChange();
}

void TFrameSymBrowse::ScrollBarChange() {
  Invalidate();
  BlitPanel();
}

void TFrameSymBrowse::Invalidate() { panel_->Invalidate(); }

void TFrameSymBrowse::PanelDrawPaint() { BlitPanel(); }

void TFrameSymBrowse::PanelDrawResize() { Invalidate(); }

void TFrameSymBrowse::RefreshIfListed(const std::string& name) {
  for (const std::string& entry : model_->Listing()) {
    if (SameTextIgnoringCase(entry, name)) {
      PanelDrawResize();
      BlitPanel();
      return;
    }
  }
}

bool TFrameSymBrowse::DrawingHasSymbols() {
  TKVAddrSpace* space = ActiveAddrSpace();
  return space && SymAnchorOf(space).count > 0;
}

void TFrameSymBrowse::TBLoadedClick(bool on) {
  LoadedIndicators = on;
  loadedItem_->setChecked(on);
  Invalidate();
  HideCursors();
  Write_Ini_Bool(kSection, "Loaded Indicators", on);
}

int32_t TFrameSymBrowse::TBPurgeClick() {
  int32_t n = -1;
  if (Ask(this, std::string(), msg_get(kMsgBrowserPurgeAsk), true)) {
    n = PurgeSymbols(true);
    std::string text = std::to_string(n) + msg_get(n == 1 ? kMsgBrowserPurgedOne : kMsgBrowserPurgedMany);
    if (text.size() > 81) text.resize(81);
    wrterr(text, true);
    purgeItem_->setEnabled(DrawingHasSymbols());
    if (n > 0) LoadSettings(true);
  }
  HideCursors();
  return n;
}

void TFrameSymBrowse::SetControlsEnabled(bool enable) {
  for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->setEnabled(enable);
}

void TFrameSymBrowse::ShowBrowser(bool show) {
  if (!toolWindow_) return;
  toolWindow_->setVisible(show);
  if (show) LoadSettings(true);
}

bool TFrameSymBrowse::BrowserVisible() const { return toolWindow_ && toolWindow_->isVisible(); }

bool TFrameSymBrowse::IsFloating() const { return toolWindow_ && toolWindow_->isFloating(); }

bool FloatingWindowPlacement(const QRect& window, const QRect& main, QPoint& topLeft) {
  // Half the bottom-right corner, not the centre: a window mostly off the
  // screen still counts as on it while that point is.
  const QPoint test(static_cast<int>(std::nearbyint((window.left() + window.width()) / 2.0)),
                    static_cast<int>(std::nearbyint((window.top() + window.height()) / 2.0)));
  if (!PointOffScreen(test)) return false;
  topLeft = QPoint(main.left() + (main.width() - window.width()) / 2, main.top() + (main.height() - window.height()) / 2);
  return true;
}

void TFrameSymBrowse::KeepFloatingOnScreen() {
  if (!IsFloating() || !BrowserVisible()) return;
  QWidget* main = toolWindow_->parentWidget();
  QPoint to;
  if (main && FloatingWindowPlacement(toolWindow_->frameGeometry(), main->frameGeometry(), to)) toolWindow_->move(to);
}

void TFrameSymBrowse::BlitPanel() { panel_->repaint(); }

void TFrameSymBrowse::MoveCursor(int32_t x, int32_t y, bool show) {
  if (WindowsCursor) {
    if (show) {
      CursorX = x;
      CursorY = y;
    }
    return;
  }
  if (!IsDrawingWindowActive()) return;
  const bool wasShown = CursorShown;
  CursorShown = false;
  if (show) {
    CursorX = x;
    CursorY = y;
    CursorShown = true;
  }
  if (wasShown || show) panel_->update();
}

void TFrameSymBrowse::FixCurs() { MoveCursor(CursorX, CursorY, false); }

void TFrameSymBrowse::HideCursors() { FixCurs(); }

bool TFrameSymBrowse::OpenPath(const std::string& path) {
  const std::string p = path.substr(0, 255);
  const std::string ext = msg_get(kMsgTemplateExt);
  const bool isTemplate = !ext.empty() && p.size() >= ext.size() &&
                          SameTextIgnoringCase(std::string_view(p).substr(p.size() - ext.size()), ext);
  if (isTemplate) {
    if (!platform::FileExists(p)) return false;
    SetBrowseType(3);
  } else {
    if (!platform::FolderExists(p)) return false;
    SetBrowseType(1);
  }
  model_->Relist(p);
  StoreCurrentPath();
  SyncControls();
  if (!BrowserVisible()) {
    toolWindow_->setVisible(true);
  }
  Invalidate();
  return true;
}

void TFrameSymBrowse::RefreshListing() {
  model_->Relist(std::string());
  SyncControls();
  Invalidate();
}

void TFrameSymBrowse::DeleteCellSymbol(const std::string& entry, bool ask) {
  if (model_->Source() != BrowseSource::Folder) return;
  if (ask) {
    const std::string question = msg_get(kMsgDeleteAsk1) + FileNamePart(entry) + msg_get(kMsgDeleteAsk2);
    if (QMessageBox::question(this, platform::Cp1252ToQString(msg_get(kMsgDeleteCaption)), platform::Cp1252ToQString(question),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
      return;
  }
  // Say what really happened: a file that could not go is not "deleted".
  const int32_t result = model_->DeleteSymbolFile(entry);
  wrterr(msg_get(result == 0 ? kMsgSymbolFileDeleted : kMsgSymbolFileNotDeleted) + " " + FileNamePart(entry), true);
  if (result == 0) {
    SyncControls();
    Invalidate();
  }
}

void TFrameSymBrowse::PanelMouseUp(int x, int y, Qt::MouseButton button) {
  if ((button == Qt::LeftButton || button == Qt::MiddleButton) && PlaceFromBrowser) {
    model_->ClickCell(x, y, button == Qt::LeftButton ? 1 : 2);
    return;
  }
  if (button != Qt::RightButton) return;
  std::string text, name;
  if (!model_->CellSymbol(x, y, text, name)) return;
  popupEntry_ = name;
  popupLabel_ = text;
  deleteItem_->setEnabled(model_->Source() == BrowseSource::Folder);
  SymRec loaded;
  const bool inDrawing = FindSymbolByName(ActiveAddrSpace(), SymbolNameOfEntry(name), loaded);
  reloadItem_->setEnabled(model_->Source() == BrowseSource::Drawing || inDrawing);
  // Counting needs instances: the symbol must be in the drawing.
  const bool counts = model_->Source() == BrowseSource::Drawing || inDrawing;
  countSeparator_->setVisible(counts);
  countMenu_->menuAction()->setVisible(counts);
  countMenu_->menuAction()->setEnabled(inDrawing);
  countMenu_->setTitle(Caption(inDrawing ? 6591 : 6594, "Count"));
  updateHideSeparator_->setVisible(false);
  updateHideItem_->setVisible(false);
  std::string file = name;
  const bool hasFile = FindSymbolFile(file, true);
  openFolderSeparator_->setVisible(hasFile);
  openFolderItem_->setVisible(hasFile);
  popup_->popup(panel_->mapToGlobal(QPoint(x, y)));
}

void TFrameSymBrowse::PanelMouseMove(int x, int y) {
  MoveCursor(x, y, true);
  const std::string hint = model_->CellHint(x, y);
  const QString h = platform::Cp1252ToQString(hint);
  if (panel_->toolTip() != h) {
    panel_->setToolTip(h);
    if (h.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(panel_->mapToGlobal(QPoint(x, y)), h, panel_);
  }
}

bool TFrameSymBrowse::FrameMouseWheel(Qt::KeyboardModifiers shift, int delta) {
  return PanelWheel(delta, (shift & Qt::ControlModifier) != 0);
}

void TFrameSymBrowse::PanelMouseEnter() { FixCurs(); }

void TFrameSymBrowse::PanelMouseLeave() { FixCurs(); }

bool TFrameSymBrowse::PanelWheel(int delta, bool ctrl) {
  if (delta == 0 || !model_->Wheel(delta, ctrl)) return false;
  SyncControls();
  Invalidate();
  return true;
}

void TFrameSymBrowse::BuildFolderMenu(FolderList& list, QMenu* menu, bool recent) {
  menu->clear();
  QAction* manage = menu->addAction(recent ? Caption(6576, "Manage...") : QStringLiteral("Manage"));
  manage->setObjectName(recent ? QStringLiteral("mManageRecent") : QStringLiteral("mManageFavorites"));
  manage->setData(recent ? 1 : 0);
  connect(manage, &QAction::triggered, this, [this, manage] { ManageClick(manage); });
  menu->addSeparator();
  for (const std::string& folder : list.Shown()) {
    if (folder.empty()) continue;
    QAction* item = menu->addAction(platform::Cp1252ToQString(folder));
    connect(item, &QAction::triggered, this, [this, item, recent] {
      if (recent) RecentClick(item);
      else FavoriteClick(item);
    });
  }
}

void TFrameSymBrowse::BuildRecentMenu() { BuildFolderMenu(recent_, recentMenu_, true); }
void TFrameSymBrowse::BuildFavoriteMenu() { BuildFolderMenu(favorites_, favoriteMenu_, false); }

void TFrameSymBrowse::RecentClick(QAction* item) {
  if (item) ChooseFolder(platform::QStringToCp1252(item->text()));
}

void TFrameSymBrowse::FavoriteClick(QAction* item) { RecentClick(item); }

void TFrameSymBrowse::AddToFavoriteClick() {
  AddFavoriteFolder(model_->Folder());
  HideCursors();
}

void TFrameSymBrowse::ManageClick(QAction* item) {
  const bool recent = item && item->data().toInt() != 0;
  FolderList& list = recent ? recent_ : favorites_;
  ShowFolderListManager(list.keys, this);
  list.entries.clear();
  int32_t max = 4;
  if (recent) LoadRecentFolders(list.entries, max);
  else LoadFavoriteFolders(list.entries, max);
  list.max = max;
  if (recent) BuildRecentMenu();
  else BuildFavoriteMenu();
}

void TFrameSymBrowse::AddRecentFolder(const std::string& folder) {
  recent_.Add(folder);
  BuildRecentMenu();
}

void TFrameSymBrowse::AddFavoriteFolder(const std::string& folder) {
  if (folder.empty()) return;
  favorites_.Add(folder);
  BuildFavoriteMenu();
}

void TFrameSymBrowse::ChooseFolder(const std::string& folder) {
  // Choosing a folder does not move it within its list; the folder shown
  // again while another source is browsed is relisted as it is.
  const bool sameFolder = model_->Source() != BrowseSource::Folder && SameTextIgnoringCase(folder, model_->Folder());
  SetBrowseType(1);
  if (!sameFolder) model_->SetFolder(folder);
  StoreCurrentPath();
  RefreshListing();
  HideCursors();
}

void TFrameSymBrowse::FolderClick() {
  if ((QApplication::keyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) == Qt::ControlModifier) {
    SetBrowseType(1);
    RefreshListing();
    return;
  }
  const BrowseSource oldType = model_->Source();
  const std::string oldFolder = model_->Folder();
  SetBrowseType(1);
  RefreshListing();
  const QString chosen = QFileDialog::getExistingDirectory(
      this, Caption(4160, "Symbol folder"), QString::fromStdString(platform::ToNativePath(oldFolder)));
  if (chosen.isEmpty()) {
    SetBrowseType(static_cast<int>(oldType));
    model_->SetFolder(oldFolder);
    RefreshListing();
    return;
  }
  const std::string folder = platform::FromNativePath(chosen.toStdString());
  model_->SetFolder(folder);
  StoreCurrentPath();
  RefreshListing();
  AddRecentFolder(model_->Folder());
  HideCursors();
}

void TFrameSymBrowse::TemplateClick() {
  if (QApplication::keyboardModifiers() & Qt::ControlModifier) {
    SetBrowseType(3);
    RefreshListing();
    return;
  }
  const BrowseSource oldType = model_->Source();
  SetBrowseType(3);
  const QString chosen =
      PreviewOpenFileName(this, Caption(4166, "Template"),
                          QString::fromStdString(platform::ToNativePath(model_->TemplateFile())),
                          QStringList{Caption(4165, "Templates (*.ktp)")});
  if (chosen.isEmpty()) {
    SetBrowseType(static_cast<int>(oldType));
    RefreshListing();
    return;
  }
  if (!OpenPath(platform::FromNativePath(chosen.toStdString()))) SetBrowseType(static_cast<int>(oldType));
}

TFrameSymBrowse* SymBrowser() { return g_browser; }

void CreateSymbolBrowser(QMainWindow* main) {
  if (g_browser || !main) return;
  auto* dock = new QDockWidget(main);
  dock->setObjectName(QStringLiteral("TBSymbolBrowser"));
  dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
                    QDockWidget::DockWidgetClosable);
  main->addDockWidget(Qt::RightDockWidgetArea, dock);
  TFrameSymBrowse* frame = TFrameSymBrowse::CreateInWindow(dock);
  // Usable while the main window's menus are those of a drawing.
  const auto* talvex = dynamic_cast<const TfTalvex*>(main);
  frame->SetControlsEnabled(talvex && (talvex->MenuMode() & kMenuModeDrawing) != 0);
  // Docked beside the canvas until the user floats it.
  dock->setFloating(false);
  static BrowserRefreshHooks* hooks = nullptr;
  if (!hooks) {
    hooks = new BrowserRefreshHooks(&LayerSymbolWindows());
    SetLayerSymbolHooks(hooks);
  }
}

void ToggleSymbolBrowser() {
  TFrameSymBrowse* b = SymBrowser();
  if (!b) return;
  b->ShowBrowser(!b->BrowserVisible());
  if (b->BrowserVisible()) {
    b->KeepFloatingOnScreen();
    b->FixCurs();
  }
}

}  // namespace krvn
