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
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "o2c/viewer/o2c_view.h"
#include "o2c/viewer/viewer_materials.h"

class QAbstractButton;
class QCheckBox;
class QListWidget;
class QPainter;
class QAction;
class QActionGroup;
class QComboBox;
class QKeyEvent;
class QDockWidget;
class QEventLoop;
class QLabel;
class QLineEdit;
class QMenu;
class QSlider;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace krvn {

class FormDpi;
class TFViewMgr;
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
  // The movement bars' handlers, by the name of the button pressed.
  void TBParallelMouseDown(const std::string& name);
  void TBWalkThroughMouseDown(const std::string& name, Qt::KeyboardModifiers mods);
  void TBWalkThroughMouseUp();
  void TBRotateMouseDown(const std::string& name, Qt::KeyboardModifiers mods);
  void TBRotateMouseUp();
  void TBPanMouseDown(const std::string& name, Qt::KeyboardModifiers mods);
  void TBPanMouseUp();
  void TimerRotationZTimer();
  void TimerRotationXTimer();
  void TimerWalkTimer();
  void TimerPanTimer();
  void TrackXRotChange();
  void TrackZRotChange();
  void o2cObjMouseWheel(int delta, Qt::KeyboardModifiers mods);
  // The number fields Zoom, Pan X and Pan Y: true when the key is refused.
  bool EditDistanceKeyPress(QLineEdit* edit, QKeyEvent* key);
  void UpdateViewStats();
  void UpdateViewModeToggles();
  void TimerConeTimer();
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

  // ---- saved views and the views-and-schemes tree -------------------------------------
  TFViewMgr& ViewManager() const { return *FViewMgr; }
  void ClearTreeViewItems();
  void TreeViewCreateItems();
  void AddNode2Tree(bool underSchemes, const std::string& caption, int image);
  void EnableDisableViewMenuItems();
  void GetSavedView(QAction* item);
  void TreeViewChange();
  void TreeViewContextMenu(const QPoint& at);
  void mAddViewClick();
  void mUpdateViewClick(bool fromTree);
  void mPopUpDeleteViewClick();
  void mPopUpRenameViewClick();
  void mManageViewsClick();
  void mPlayAllViewsClick();
  void mBatchViewsClick();
  void mWebPublishClick();
  // Publishing reads scheme files into the lists: they are kept and put back.
  void KeepMaterialLists();
  void RestoreMaterialLists();
  QTreeWidget* TreeView = nullptr;
  QMenu* PopupMenuTreeView = nullptr;
  int32_t TreeNodeIndex() const { return FTreeNodeIndex; }

  // ---- image and object output ------------------------------------------------------
  void mSaveImageClick();
  void mCopyClick(bool raytrace);
  void mpCopyHTMLClick();
  void mSaveObjectClick();
  void mSaveTexturesClick();
  void mInfoClick();
  // The size Save Image and Copy start from: the player's, at most 2048 wide.
  static void RenderSize(int width, int height, int32_t& w, int32_t& h);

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

  // ---- the object's materials and schemes ---------------------------------------------
  ViewerMaterialRec CurMaterial() const { return MaterialAt(FCurMat); }
  ViewerMaterialRec MaterialAt(int32_t index) const;
  void ApplyMaterial(bool reenable);
  std::string TextureName(int32_t index) const;
  void ApplyTexture(int32_t index, const std::string& file);
  std::string CurMaterialName() const;
  void EnableMaterialEditing(bool on);
  std::string CurSchemeName() const;
  // Yes, No or Cancel (platform::kMrYes, kMrNo, kMrCancel).
  int AskSaveScheme(int32_t item, bool silent);
  void SelectScheme(int32_t item);
  void ClearMaterialLists();
  void FillSchemeMenu(const std::string& objectFile);
  bool SaveSchemeAs(bool silent);
  void mSaveSchemeClick();
  void RenameScheme(int32_t item);
  void DeleteScheme(int32_t item);
  void ToggleSchemeLock(int32_t item);
  bool WriteSchemeFile(const std::string& file) const;
  void ReadSchemeFile(const std::string& file);
  // Selecting a list item as a click does.
  void LBAvailMatClick(int32_t index);
  void LBAvailMatMouseDown(Qt::MouseButton button, int32_t item);
  void LBAvailMatMouseUp(Qt::MouseButton button);
  void mEditMatNameClick();
  void mClearMatNameClick();
  void mCopyMaterialClick();
  void mPasteMaterialClick();
  void SBtnApplyToAllClick();
  bool ApplyToAll() const;
  int32_t CurMat() const { return FCurMat; }
  int32_t CurScheme() const { return FCurScheme; }
  bool SchemeDirty() const { return FSchemeDirty; }
  int32_t MaterialCount() const { return static_cast<int32_t>(FMatList.size()); }
  std::string MaterialName(int32_t index) const;
  const std::vector<std::string>& TextureList() const { return FTexList; }
  const std::vector<std::string>& TextureOrig() const { return FTexOrig; }
  ViewerMaterialRec OriginalMaterial(int32_t index) const;

  // ---- undo, reset, filters -------------------------------------------------------------
  bool PushUndoEntry(std::vector<std::string>& list, bool withTexture);
  void NoteUndo(bool withTexture);
  void RestoreUndoEntry(const std::string& entry);
  void UpdateUndoButtons();
  void UpdateResetButton();
  void ClearUndo();
  void mUndoClick();
  void mRedoClick();
  void mResetObjectClick();
  const std::vector<std::string>& UndoList() const { return FUndoList; }
  const std::vector<std::string>& RedoList() const { return FRedoList; }
  int32_t UndoBase() const { return FUndoBase; }
  // A filter item of the whole-object menus, of the material popup.
  void FilterObjectClick(QAction* item);
  void FilterMaterialClick(QAction* item);
  // The image step of one file; the new file or empty. refused is set
  // when the filter's question was cancelled.
  std::string FilterImage(const std::string& file, const std::string& key, int32_t textureIndex, bool& refused);
  bool AskFilterValue(const ViewerFilterRow& row, int32_t& value);
  void mFilterNoneClick();
  void mFilterTransparentClick();
  void mFilterBrightClick();
  void mFilterDarkClick();
  void mFilterMetalClick();
  void mFilterLitClick();
  void mFilterMixClick();
  void pmMatFilterNoneClick();

  // ---- editing and picking --------------------------------------------------------------
  void ShowMaterial();
  void SetColourPanels(uint32_t diffuse, uint32_t specular);
  void SetRGBSpins(uint32_t colour, bool apply);
  void ApplyColour(uint32_t colour);
  void ScrollAmbChange();
  void ScrollDifChange();
  void ScrollSpecChange();
  void ScrollAlphaChange();
  void ScrollRefIdxChange();
  void ChkSelfLitClick();
  void ChkBothFaceClick();
  void ChkRefIdealClick();
  void ChkTexMaskClick();
  void ChkTexColClick();
  void ChkTexReflClick();
  void SBTexNameClick();
  void EditTexNameChange();
  void EditTexNameKeyUp(int key);
  void SpinRGBChange();
  void PanelColDifClick();
  void PanelColSpecClick();
  void PanelEyeDropperClick();
  void ImageColorCubeMouseDown(Qt::MouseButton button, QPoint at);
  void ImageColorCubeMouseMove(Qt::MouseButtons buttons, QPoint at);
  void ImageColorCubeMouseUp(Qt::MouseButton button, QPoint at);
  // The marker and the gradient take screen rows; a press on the gradient
  // goes to the marker.
  void ShapeColorGradMouseDown(int y);
  void ShapeColorGradMouseMove(int y);
  void ImageColorGradMouseDown(int y);
  void PanelClrCubeResize();
  void SpinRGBExit();
  void PanelColorGradResize();
  void RenderColourCube();
  void BtnSelectionClick();
  void PlayerSubObjectPicked(int32_t index);
  void PlayerMouseDown(int32_t button);
  void PlayerMouseReleased();
  void PlayerClick();
  uint32_t GradientBase() const { return FGradBase; }
  uint32_t EditedColour() const;
  // Colour of the gradient at a marker position (top limit white, bottom black).
  uint32_t GradientColourAt(int y) const;

  // ---- the catalogue ----------------------------------------------------------------------
  void LoadCatalogueSettings();
  void SetThumbnailSize();
  int ThumbnailItemHeight() const;
  void FillMaterialFiles(const std::string& folder);
  void FillTextureFiles(const std::string& folder);
  void LoadPaletteMenu();
  static bool LoadPalette(std::array<uint32_t, 256>& colours, const std::string& name);
  static int32_t PaletteIndex(int32_t column, int32_t row);
  static uint32_t PickScreenColour();
  static bool FolderBrowse(const std::string& title, const std::string& prompt, std::string& folder);
  static std::string FormatHundredths(int32_t value);
  // A colour as the material files store it: red, green and blue / 255.
  static std::string FormatRGBFractions(uint32_t colour);
  void PageButtonClick(const char* name);
  void LBTexNamesClick(const std::string& file);
  void LBIniNamesClick(const std::string& file);
  bool SaveMaterialFile(const std::string& file);
  void mSaveMaterialClick();
  void KVColorGridSelect(int32_t column, int32_t row);
  const std::array<uint32_t, 256>& Palette() const { return FPalette; }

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
  void FitMaterialWindowHeight();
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
  void MovementButtonEvent(QToolButton* button, bool press, Qt::KeyboardModifiers mods);
  void StartTimer(QTimer& timer);
  void AfterViewChange();
  void TrackRotChange(QSlider* track);
  bool ReadOutsVisible() const;
  void SetChecked(const char* mainName, bool on);  // the item and its popup twin
  bool Checked(const char* name) const;

  // Views.
  void ConnectViewCommands();
  void BuildViewTree(QDockWidget* dock);
  int32_t PopupSchemeItem() const;
  bool FindNamedView(const std::string& name, AtrRecord& r, To2cView& view) const;
  void AfterViewRestore();
  void StoreNamedView(const std::string& name);

  // Drops.
  void DropFile(const std::string& file);


  // Materials.
  struct MatItem {
    std::string name;
    ViewerMaterialRec rec;
  };
  void BuildMaterialWindows(QDockWidget* material, QDockWidget* colour, QDockWidget* materials);
  void ConnectMaterialItems();
  bool MaterialControlEvent(QObject* watched, QEvent* e);
  void FillMaterialLists();
  void SendMaterial(int32_t index, const ViewerMaterialRec& r);
  void RedrawMatItem(int32_t index);
  void DrawMatItem(QPainter& p, const QRect& rect, int32_t index, bool selected);
  void HighlightMaterial(int32_t index);
  void EndHighlight();
  void PasteClip(bool noteUndo);
  QAction* SchemeItem(int32_t item) const;
  QAction* AddSchemeMenuItem(const std::string& name, const std::string& file, bool checked);
  std::vector<std::string> SchemeNames() const;
  void ShowSchemeCaption();
  void SelectListItemOnly(int32_t index);
  void EditEveryMaterial(const std::function<void(ViewerMaterialRec&)>& change);
  void AfterEveryMaterial();
  void EditCurrentOrAll(const std::function<void(ViewerMaterialRec&)>& change);
  void EditAll(const std::function<void(ViewerMaterialRec&)>& change);
  int ScrollValue(const char* name) const;
  bool EditingDiffuse() const;
  void FlagBoxClick(const char* box, int32_t bit);
  void PickCubeColour(QPoint at);
  void FillFileList(const char* listName, const char* button, const char* recurse, int32_t hintMsg,
                    const std::string& folder, const std::vector<std::string>& extensions);
  void PaintPalette();

 public:
  void MixWith(uint32_t colour);

 private:
  QListWidget* LBAvailMat = nullptr;
  std::vector<MatItem> FMatList;
  std::vector<ViewerMaterialRec> FMatOrig;
  std::vector<std::string> FTexList, FTexOrig;
  std::vector<std::string> FUndoList, FRedoList;
  int32_t FUndoBase = 0;
  bool FEditEnabled = false;
  bool FSchemeDirty = false;
  int32_t FCurScheme = 0;
  ViewerMatClip FMatClip;
  bool FClipValid = false;
  ViewerMaterialRec FResetMat;
  std::string FResetTexture;
  bool FSelHilite = false;
  std::string FSelTexture;
  uint32_t FGradBase = 0xFFFFFF;
  int FGradTop = 0, FGradBottom = 0;
  int FGradDragY = 0;
  int FCubeRotX = 45, FCubeRotY = 45;
  QPoint FCubeDragStart;
  bool FCubeDragging = false;
  bool FSpinsDetached = false;
  std::array<uint32_t, 256> FPalette{};
  std::map<std::string, int32_t> FFilterAnswers;
  std::string FFilterText;

  std::unique_ptr<FormDpi> FDpi;
  TFViewMgr* FViewMgr = nullptr;
  std::vector<MatItem> FKeptMatList;
  std::vector<std::string> FKeptTexList;
  int32_t FTreeNodeIndex = -1;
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
  // The last Save Image settings.
  int32_t FImgWidth = 0, FImgHeight = 0, FImgQuality = 1;
  double FImgRatio = 1.0;
  bool FImgRaytrace = false;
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

// Image type codes of file extensions (upper case, with the dot): ".JPG"
// 0, ".PNG" 2, ".TIF" 3, ".GIF" 5, ".TGA" 6, ".PCD" 7, ".PCX" 8, ".BMP" 9,
// ".EPS" 10, ".PDF" 11; any other 0.
int32_t ImageTypeOfExt(const std::string& extension);
// Writes the image in the format of the type code; 4344 for a type that
// cannot be written.
bool SaveBitmapAs(const QImage& image, const std::string& file, int32_t type, bool busyCursor, int32_t depth);

// Every caption, hint and hidden item of the viewer, the filter scopes,
// the check states from the drawing, the player's settings and the layout
// INI file, the shortcuts and the tool-bar lock.
void SetViewerTexts(TfObjViewer& viewer);

// The player's own settings (hardware drawing), in section "O2C Player" of
// the viewer's INI file: the value, or def when it is missing.
int32_t PlayerSettingInt(const std::string& key, int32_t def);
void SetPlayerSettingInt(const std::string& key, int32_t value);

}  // namespace krvn
