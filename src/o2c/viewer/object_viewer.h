// The object viewer: a modal window around the scene player with the main
// menu, the view popup, nineteen tool bars and tool windows in the four
// dock areas, and the movement timers. It shows one scene, moves its
// camera (keys, wheel, held tool-bar buttons, standard views, read-outs),
// switches lights and display modes, keeps views in the drawing header,
// and goes full screen. The window's application event filter takes the
// place of the program's key handling while the window exists.
#pragma once

#include <QtCore/QTimer>
#include <QtWidgets/QMainWindow>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "o2c/viewer/o2c_view.h"

class QAbstractButton;
class QAction;
class QActionGroup;
class QComboBox;
class QDockWidget;
class QEventLoop;
class QLabel;
class QLineEdit;
class QMenu;
class QSlider;
class QToolBar;
class QToolButton;

namespace krvn {

class FormDpi;
class TO2CPlayer;
namespace platform {
class TUserImageList;
}

// Names of the window's layout files in the folder PATH_GUI_FILES.
inline constexpr const char* kViewerGuiFile = "ObjectViewer.GUI";
inline constexpr const char* kViewerToolbarIni = "ObjectViewer.ini";
// One drawing unit per scene metre (1 / 0.00079375).
inline constexpr double kUnitsPerMetre = 1259.84251968;

class TfObjViewer : public QMainWindow {
  Q_OBJECT

 public:
  explicit TfObjViewer(QWidget* owner = nullptr);
  ~TfObjViewer() override;

  // ---- what the scene export calls --------------------------------------------------
  void SetRememberView(bool flag);
  bool RememberView() const { return FRememberView; }
  // Replaces the scene by the file; with deletePrevious the file shown
  // before (named in the container's hint) is deleted.
  void LoadObjectFile(const std::string& file, bool deletePrevious);
  void SetDisplayName(const std::string& name);
  // Shows the window modally; the answer of the event loop.
  int Execute();

  TO2CPlayer* Player() const { return FPlayer; }
  bool ObjectLoaded() const { return FObjectLoaded; }
  int32_t LightsMask() const { return FLights; }
  bool FullScreen() const { return FFullScreen; }

  // ---- decoration of tool-bar items -------------------------------------------------
  void DecorateLightButton(QAction* item, int32_t bit, const std::string& icon, int32_t mask);
  void DecorateToolItem(QAction* item, int32_t message, const std::string& icon);
  void DecorateSpeedButton(QAbstractButton* button, int32_t message, const std::string& iconBase);

  // ---- navigation -------------------------------------------------------------------
  void SetStandardView(int32_t code);
  void UpdateViewStats();
  void UpdateViewModeToggles();
  void DollyStep();
  void ParallelViewClick(QAction* item);
  void BtnParallelClick();
  void BtnPerspectiveClick();
  void mWalkthroughClick();
  void mpAutoRotClick();
  void ChkFixDistClick();
  void mLimitRotAngClick();
  void mShowAllClick();
  // Leaving a read-out edit.
  void SBSetViewClick(QLineEdit* edit);
  bool IsParallel() const;

  // ---- views ------------------------------------------------------------------------
  void GetMyViews();
  void SBAddViewClick();
  void SBViewUpdateClick();
  void SBDeleteViewClick();
  void CBo2cViewsSelect();
  // The proposal of Add View for a list of names.
  static std::string ProposedViewName(const std::vector<std::string>& names);

  // ---- lights, display modes, background --------------------------------------------
  void SetLights(int32_t mask, bool addDummy);
  void SBLtToggleClick(QAction* item);
  void SBLtAllToggleClick(bool send);
  void SBDayNightClick();
  void DisplayModeClick(QAction* item);
  void TBRaytraceClick();
  void mpAutoRaytraceClick();
  void mpFilterClick();
  void mpScrollbarsClick();
  void mUse3DHardwareClick();
  void mpBackgroundClick();

  // ---- bars, layout, full screen ----------------------------------------------------
  void SetupButtons();
  void SetupLayout();
  void ScaleToolbars(bool useCurrent);
  void ToggleFullScreenMode();
  void SaveScreen();
  void ToolbarItemClick(QAction* item);
  void AllToolbars(bool visible);
  void LockToolbarsClick();
  void SetToolbarsLocked(bool locked);

  // A named item, menu, bar or control of the window (null when none).
  QAction* Item(const char* name) const;
  QMenu* Menu(const char* name) const;
  QWidget* Bar(const char* name) const;
  template <typename T>
  T* Control(const char* name) const {
    return findChild<T*>(QString::fromLatin1(name));
  }
  // The nineteen bars, tool bars first.
  std::vector<QWidget*> Bars() const;

  QTimer TimerCone, TimerRotationZ, TimerRotationX, TimerWalk, TimerPan;
  QWidget* PanelO2CContainer = nullptr;
  QMenu* o2cPopMenu = nullptr;
  QComboBox* CBo2cViews = nullptr;

  friend void SetViewerTexts(TfObjViewer& viewer);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  // Construction.
  void BuildMenus();
  void BuildBars();
  QAction* NewItem(QMenu* menu, const char* name, bool checkable = false);
  QToolBar* NewToolBar(const char* name, Qt::ToolBarArea area);
  QDockWidget* NewToolWindow(const char* name, Qt::DockWidgetArea area);
  QAction* NewButton(QToolBar* bar, const char* name, bool checkable = false);
  void ConnectMenus();
  void ConnectMovementBars();
  void CreatePlayer();
  void RestoreLayout();
  void SaveLayout();
  std::string LayoutFile(const char* name) const;

  // The load step and the closing steps.
  void PlayerObjectLoaded();
  void FormDestroy();

  // Navigation.
  bool ViewerKeyHook(QObject* watched, QEvent* e);
  void StopMovement();
  void MovementPress(QToolButton* button, Qt::KeyboardModifiers mods);
  void MovementRelease(QToolButton* button);
  void StartTimer(QTimer& timer);
  void TickRotationZ();
  void TickRotationX();
  void TickWalk();
  void TickPan();
  void AfterViewChange();
  void ZoomWheel(int delta, Qt::KeyboardModifiers mods);
  void TrackChange(QSlider* track);
  bool ReadOutsVisible() const;
  void SetChecked(const char* mainName, bool on);  // the item and its popup twin
  bool Checked(const char* name) const;

  // Views.
  bool FindNamedView(const std::string& name, AtrRecord& r, To2cView& view) const;
  void AfterViewRestore();

  // Drops.
  void DropFile(const std::string& file);

  std::unique_ptr<FormDpi> FDpi;
  To2cView FView;
  TO2CPlayer* FPlayer = nullptr;
  std::unique_ptr<platform::TUserImageList> FUserImages;
  QLabel* FNoPlayerText = nullptr;
  int FOldHookMode = 0;
  bool FHookInstalled = false;
  bool FDestroyed = false;
  int32_t FLights = 31;
  bool FRememberView = false;
  bool FObjectLoaded = false;
  bool FEditReady = false;
  int32_t FCurMat = -1, FSelMat = -1, FPickedMat = -1;
  double FDollyPct = 1.0;
  double FFixedZoomFactor = 1.0;
  double FRotStep = 1.0;
  double FWalkStep = 0.9144;
  int32_t FWalkDir = 2;
  double FPanStep = 0.1;
  bool FPanVertical = false;
  struct Viewing {
    std::array<double, 3> focal{}, eye{};
    double tanHalf = 0;
    bool parallel = false;
  } FSavedViewing;
  bool FViewingSaved = false;
  uint32_t FOrigBackColor = 0;
  std::string FOrigBackPicture;
  std::string FObjectFile;
  // Full screen: what leaving it gives back.
  bool FFullScreen = false;
  std::vector<bool> FBarsVisible;
  QRect FNormalBounds;
  Qt::WindowStates FNormalState;
  QToolButton* FHeldButton = nullptr;
  int FDummyImages = 0;
  QEventLoop* FLoop = nullptr;
  std::map<QObject*, std::string> FMovementButtons;
};

// Every caption, hint and hidden item of the viewer, the filter scopes,
// the check states from the drawing, the player's settings and the layout
// INI file, the shortcuts and the tool-bar lock.
void SetViewerTexts(TfObjViewer& viewer);

// The player's own settings (hardware drawing), in section "O2C Player" of
// the viewer's INI file: the value, or def when it is missing.
int32_t PlayerSettingInt(const std::string& key, int32_t def);
void SetPlayerSettingInt(const std::string& key, int32_t value);

}  // namespace krvn
