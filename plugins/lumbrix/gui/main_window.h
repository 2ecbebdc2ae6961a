// The plug-in's main window: the view in its centre and the command
// surface around it (actions, menus, toolbars, rotate buttons, shortcuts,
// the shadow slider and the two combo boxes), its second construction
// stage, window state and close.
#pragma once

#include <QString>

#include "lumbrix/corelib/values.h"
#include "lumbrix/gui/main_window_interface.h"

class QAction;
class QActionGroup;
class QComboBox;
class QMenu;
class QShortcut;
class QSlider;
class QToolBar;
class QToolButton;

namespace lumbrix {

class GraphicsPanel;
class SaveScreenshotDlg;
class SettingsDlg;
class OGLDebugDlg;
class ShadowStudyResultsDlg;
class LayerManagerDlg;
class InsertBitmapDlg;
class ShadowDiagramDlg;

// An INI flag: "true" and "false" in any case; otherwise the text's
// integer: 0 (or no number) false, positive true, negative the fallback.
bool parseIniBool(const QString& text, bool fallback);

class MainWindow : public MainWindowInterface {
  Q_OBJECT

 public:
  // Raises when the view cannot be made; the launch reports it.
  MainWindow();
  ~MainWindow() override;

  // The second construction stage; false when it could not be completed.
  bool initialize();
  bool applyDrawingSettings();
  void applyEdgeSettings();
  void updateShadowStudyControls() override;
  void selectInstance(int i) override;
  void refreshInstanceList() override;
  void fillInstanceCombo() { refreshInstanceList(); }
  void fillSavedViewsCombo() override;
  void retranslate();

  // Geometry and tool-bar state from the window state file; true only when
  // both came back. Each step is logged.
  bool restoreWindowState();
  void writeWindowState();
  static QString windowStateFile();

  // The settings files (bodies in the settings folder). The application
  // file holds what is common to every drawing; the per-drawing file is
  // the host's hand-over of one drawing's look and sun study.
  void readApplicationSettings();
  void writeApplicationSettings();
  void loadApplicationSettings() { readApplicationSettings(); }
  void readDrawingViewSettings();
  void writeDrawingViewSettings();
  void applyPerFileSettings() { readDrawingViewSettings(); }
  void readDrawingStudySettings();
  void writeDrawingStudySettings();
  void loadShadowStudySettings() { readDrawingStudySettings(); }
  // The per-drawing file of the launch's drawing; empty when the drawing's
  // name is too short to derive one.
  static QString drawingSettingsFile();
  static QString applicationSettingsFile();

  bool modelLoaded() const override;
  void viewResized(int width, int height) override;
  QToolButton* rotateButton(int i) const override;
  void followSunStudy(bool on) override;
  void refreshSunStudyPanel() override;
  void shadowDiagramLabel(size_t i, LMX::Color& colour, LMX::Vector3Df& at, QString& text) const override;

  GraphicsPanel* graphicsPanel() const override { return graphicsPanel_; }
  SettingsDlg* settingsDialog() const override { return settingsDlg; }
  ShadowStudyResultsDlg* shadowStudyResultsDialog() const override { return shadowStudyResultsDlg; }
  QSlider* shadowSlider() const override { return shadowSlider_; }
  bool isInitialized() const override { return initialized; }
  QAction* orthoAction() const override { return orthoAct; }
  QAction* shadowsAction() const override { return shadowsAct; }

  // The members other windows use directly; those the view sets are the
  // interface's.
  SaveScreenshotDlg* saveScreenshotDlg = nullptr;
  SettingsDlg* settingsDlg = nullptr;
  OGLDebugDlg* oglDebugDlg = nullptr;
  ShadowStudyResultsDlg* shadowStudyResultsDlg = nullptr;
  LayerManagerDlg* layerManagerDlg = nullptr;
  InsertBitmapDlg* insertBitmapDlg = nullptr;
  ShadowDiagramDlg* shadowDiagramDlg = nullptr;
  QToolButton *rotateZCcwButton = nullptr, *rotateZCwButton = nullptr, *rotateXCcwButton = nullptr,
              *rotateXCwButton = nullptr;
  QShortcut *boundingBoxShortcut = nullptr, *fpsShortcut = nullptr, *oglDebugShortcut = nullptr;
  QMenu *fileMenu = nullptr, *viewMenu = nullptr, *helpMenu = nullptr, *edgeWidthMenu = nullptr,
        *renderModeMenu = nullptr, *shadowStudyMenu = nullptr, *reviewMenu = nullptr, *debugMenu = nullptr;
  QAction *screenshotAct = nullptr, *insertBitmapAct = nullptr, *settingsAct = nullptr, *exitAct = nullptr;
  QActionGroup* projectionGroup = nullptr;
  QAction *fovPlusAct = nullptr, *fovMinusAct = nullptr, *aboutAct = nullptr, *frontViewAct = nullptr,
          *backViewAct = nullptr, *topViewAct = nullptr, *bottomViewAct = nullptr, *rightViewAct = nullptr,
          *leftViewAct = nullptr, *isoViewAct = nullptr, *sunsEyeViewAct = nullptr, *pzrWidgetAct = nullptr;
  QActionGroup* renderModeGroup = nullptr;
  QAction *smoothingAct = nullptr, *useEntityColorAct = nullptr;
  QActionGroup* edgeColorGroup = nullptr;
  QAction* setEdgeColorAct = nullptr;
  QActionGroup* edgeWidthGroup = nullptr;
  QAction *shadowStudySettingsAct = nullptr, *resultsAct = nullptr, *shadowStudyAct = nullptr;
  QActionGroup* animationSpeedGroup = nullptr;
  QAction *stopAct = nullptr, *pauseAct = nullptr, *shadowDiagramAct = nullptr, *zoomWindowAct = nullptr,
          *zoomExtentsAct = nullptr, *addViewAct = nullptr, *updateViewAct = nullptr, *deleteViewAct = nullptr,
          *layerManagerAct = nullptr, *reloadMessagesAct = nullptr;
  QToolBar *fileTB = nullptr, *viewTB = nullptr, *parallelPerstectiveTB = nullptr, *rotateTB = nullptr,
           *zoomTB = nullptr, *renderModeTB = nullptr, *shadowStudyTB = nullptr, *reviewTB = nullptr,
           *savedViewsTB = nullptr, *layerManagerTB = nullptr, *debugTB = nullptr;
  QComboBox* instanceCombo = nullptr;
  bool initialized = false;
  bool forceSolidBackground = false;

 public Q_SLOTS:
  void invokeLayerManagerDlgSlot();
  void invokeInsertBitmapDlgSlot();
  void invokeShadowDiagramDlgSlot();

 private Q_SLOTS:
  void aboutSlot();
  void launchHelpSlot();
  void saveScreenshotSlot();
  void invokeSettingsDlgSlot();
  void shadowStudySettingsSlot();
  void oglDebugSlot();
  void shadowStudyResultsDlgSlot();
  void playAnimationSlot();
  void stopAnimationSlot();
  void pauseAnimationSlot(bool b);
  void animationSpeedToggledSlot();
  void updateShadowSliderParametersSlot();
  void shadowSliderValChangedSlot(int i);
  void instanceChangedSlot(int i);
  void reloadMessageFileSlot();

 Q_SIGNALS:
  // After the close was accepted: the launch's event loop ends on it.
  void closed();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void createActions();
  void createMenus();
  void createToolBars();
  void createStatusBar();
  void connectActions();
  void applyActionTexts();
  void applyToolBarTexts();
  QIcon icon(const QString& file) const;
  QToolBar* makeToolBar(const char* objectName);
  // The diagram's default description: location (date, instance).
  QString defaultDiagramDescription() const;
  // Calls the view's animation pass again and again while it runs.
  void runAnimation();
  bool hasAnimationFrames() const;

  GraphicsPanel* graphicsPanel_ = nullptr;
  QSlider* shadowSlider_ = nullptr;
  // The screenshot place and type found in the application file at launch,
  // written back when the screenshot dialog was not opened in this run.
  QString launchScreenshotFolder_, launchScreenshotType_;
  bool hasLaunchScreenshotFolder_ = false, hasLaunchScreenshotType_ = false;
};

}  // namespace lumbrix
