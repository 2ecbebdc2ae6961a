// The object viewer window: construction, the load step, closing and
// destruction, dropped files, the tool bars and their menu, lights,
// display modes and background, the Views bar, layout and full screen.
// Navigation lives in viewer_navigation.cpp, the texts in viewer_texts.cpp.
#include "o2c/viewer/object_viewer.h"

#include <QtCore/QEventLoop>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QAction>
#include <QtGui/QActionGroup>
#include <QtGui/QCloseEvent>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtGui/QScreen>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "controls/image_save_dialog.h"
#include "o2c/player/o2c_player.h"
#include "o2c/viewer/background_dialog.h"
#include "o2c/viewer/view_manager.h"
#include "o2c/viewer/viewer_settings.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "platform/toolbar_image_list.h"
#include "controls/form_dpi.h"
#include "commands/key_input.h"
#include "controls/message_dialogs.h"
#include "controls/icon_settings.h"

namespace krvn {

namespace {

constexpr const char* kNoPlayerText = "o2c Player Control Not Found: O2CPlayer.OCX.";
constexpr const char* kOneDropText = "You can only drop one file at a time!";
constexpr const char* kLayoutSection = "ObjectViewer";

// Messages.
constexpr int32_t kMsgLightHint = 3874;
constexpr int32_t kMsgDayNightHint = 3903;
constexpr int32_t kMsgViewExistsTitle = 5464;
constexpr int32_t kMsgUpdateViewText = 5465;
constexpr int32_t kMsgAddViewTitle = 5478;
constexpr int32_t kMsgAddViewPrompt = 5479;
constexpr int32_t kMsgViewExists1 = 5482;
constexpr int32_t kMsgViewExists2 = 5483;
constexpr int32_t kMsgViewExists3 = 5484;
constexpr int32_t kMsgDeleteView1 = 5485;
constexpr int32_t kMsgDeleteView2 = 5486;

QString Msg(int32_t n) { return platform::Cp1252ToQString(msg_get(n)); }

struct ButtonRow {
  const char* bar;
  const char* name;
  const char* icon;  // none: a text-less hidden item
  int32_t hint;
  int state;  // 0 plain, 1 checked, 2 unchecked, 3 hidden
};

// The button table: bar, item, icon, hint and the initial state.
constexpr ButtonRow kButtons[] = {
    {"TBParallel", "BtnParallel", "parallel", 3902, 2},
    {"TBParallel", "BtnOrbit", "orbit", 5488, 1},
    {"TBParallel", "BtnPlan", "plan", 3896, 0},
    {"TBParallel", "BtnFront", "frontelev", 3899, 0},
    {"TBParallel", "BtnBack", "rearelev", 3900, 0},
    {"TBParallel", "BtnRight", "rightelev", 3898, 0},
    {"TBParallel", "BtnLeft", "leftelev", 3897, 0},
    {"TBParallel", "BtnIso", "isometric", 3901, 0},
    {"TBRotate", "BtnRotLft", "rotatenegy", 3904, 0},
    {"TBRotate", "BtnRotRht", "rotateposy", 3905, 0},
    {"TBRotate", "BtnRotFwd", "rotatenegx", 5318, 0},
    {"TBRotate", "BtnRotBck", "rotateposx", 5319, 0},
    {"TBWalkThrough", "BtnPerspective", "perspective", 3902, 1},
    {"TBWalkThrough", "BtnWalkthrough", "walkthrough", 5487, 2},
    {"TBWalkThrough", "BtnGoFwd", "Lens_plus", 3906, 0},
    {"TBWalkThrough", "BtnGoBack", "lens_minus", 3907, 0},
    {"TBWalkThrough", "BtnWalkFwdLft", "walkfwdlft", 5449, 0},
    {"TBWalkThrough", "BtnWalkFwd", "walkfwd", 5320, 0},
    {"TBWalkThrough", "BtnWalkFwdRht", "walkfwdrht", 5448, 0},
    {"TBWalkThrough", "BtnWalkLeft", "stepleft", 5322, 0},
    {"TBWalkThrough", "BtnWalkRight", "stepright", 5323, 0},
    {"TBWalkThrough", "BtnWalkBckLft", "walkbcklft", 5451, 0},
    {"TBWalkThrough", "BtnWalkBack", "walkback", 5321, 0},
    {"TBWalkThrough", "BtnWalkBckRht", "walkbckrht", 5450, 0},
    {"TBWalkThrough", "BtnWalkUp", "stepup", 5324, 0},
    {"TBWalkThrough", "BtnWalkDn", "stepdown", 5325, 0},
    {"TBPan", "BtnShowAll", "recalc", 5338, 0},
    {"TBPan", "BtnPanLeft", "PanLeft", 5354, 0},
    {"TBPan", "BtnPanRight", "PanRight", 5357, 0},
    {"TBPan", "BtnPanUp", "PanUp", 5355, 0},
    {"TBPan", "BtnPanDn", "PanDown", 5356, 0},
    {"TBo2cViews", "AddView", "AddView", 5359, 0},
    {"TBo2cViews", "UpdateView", "UpdateView", 5358, 0},
    {"TBo2cViews", "DeleteView", "Delete", 5360, 0},
    {"TBDisplayMode", "BtnWireframe", "HLR", 5364, 2},
    {"TBDisplayMode", "BtnHLR", "Hidden", 5365, 2},
    {"TBDisplayMode", "BtnFlatShaded", "OpenGLShader", 5366, 2},
    {"TBDisplayMode", "BtnShadedTextured", "ObjectViewer", 5367, 1},
    {"TBDisplayMode", "BtnRaytrace", "raytrace", 5317, 0},
    {"TBFileEdit", "BtnRefresh", nullptr, 6885, 3},
    {"TBFileEdit", "BtnRepaint", nullptr, 6886, 3},
    {"TBFileEdit", "BtnUpdateOnOff", nullptr, 6889, 3},
    {"TBFileEdit", "BtnSelection", "aero_link", 6888, 2},
    {"TBFileEdit", "BtnFileOpen", "std_openfile", 6856, 3},
    {"TBFileEdit", "BtnEditCopy", "std_copy", 6853, 0},
    {"TBFileEdit", "BtnEditPaste", "std_paste", 6861, 0},
    {"TBFileEdit", "BtnEditUndo", "std_undo", 6884, 0},
    {"TBFileEdit", "BtnEditRedo", "std_redo", 6870, 0},
    {"TBFileEdit", "BtnEditReset", "glyphrevert", 6871, 0},
    {"TBToolbarMatTex", "TBItemMo", "Isometric", 6892, 0},
    {"TBToolbarMatTex", "TBItemM", "raytrace", 6891, 0},
    {"TBToolbarMatTex", "TBItemTx", "glyphmaterial", 6893, 0},
    {"TBToolbarMatTex", "TBItemCP", "matbyclr", 6890, 0},
    {"TBInformation", "BtnInformation", "Information", 4533, 0},
    {"TBViewStatsZoom", "BtnConeAngle", "_Blank", 5384, 0},
    {"TBViewStatsPan", "TBItem1", "_Blank", 5383, 0},
    {"TBViewStatsRot", "TBItem2", "_Blank", 5382, 0},
    {"TBViewStatsEye", "TBItem3", "_Blank", 5381, 0},
};

struct SpeedRow {
  const char* name;
  const char* icon;
  int32_t hint;
};
constexpr SpeedRow kSpeedButtons[] = {
    {"SBMatFolder", "KV_Material_Folder", 6907}, {"SBRecurseMat", "STD_OpenFile", 6908},
    {"SBTexFolder", "KV_Texture_Folder", 6910},  {"SBRecurseTex", "STD_OpenFile", 6909},
    {"SBTexName", "Browse", 6911},
};

struct LightRow {
  const char* name;
  const char* icon;
};
constexpr LightRow kLights[] = {{"BtnLt1", "SunLight"},     {"BtnLt2", "AmbientTwo"}, {"BtnLt3", "AmbientThree"},
                                {"BtnLt4", "AmbientFour"}, {"BtnLt5", "Lamps_On"}};

// The bars in the order full screen and the layout file keep them.
constexpr const char* kToolBars[] = {"TBDisplayMode", "TBFileEdit", "TBInformation", "TBLights", "TBo2cViews",
                                     "TBPan", "TBParallel", "TBRotate", "TBViewStatsEye", "TBViewStatsPan",
                                     "TBViewStatsRot", "TBViewStatsZoom", "TBWalkThrough"};
constexpr const char* kToolWindows[] = {"TBEditMaterial", "TBMaterialColor", "TBMaterials",
                                        "TBTrackXRot", "TBTrackZRot", "TBViewScheme"};

// The Toolbars menu: item and bar.
constexpr std::pair<const char*, const char*> kToolbarItems[] = {
    {"mTFileEdit", "TBFileEdit"},         {"mTDisplayMode", "TBDisplayMode"},
    {"mTLights", "TBLights"},             {"mTInformation", "TBInformation"},
    {"mTPan", "TBPan"},                   {"mTParallelViews", "TBParallel"},
    {"mTRotate", "TBRotate"},             {"mTRotateX", "TBTrackXRot"},
    {"mTRotateZ", "TBTrackZRot"},         {"mTViews", "TBo2cViews"},
    {"mTViewStatsEye", "TBViewStatsEye"}, {"mTViewStatsRot", "TBViewStatsRot"},
    {"mTViewStatsPan", "TBViewStatsPan"}, {"mTViewStatsZoom", "TBViewStatsZoom"},
    {"mTWalkthrough", "TBWalkThrough"},   {"mTMaterials", "TBMaterials"},
    {"mTSchemes", "TBViewScheme"},        {"mTEditColor", "TBMaterialColor"},
    {"mTEditMaterial", "TBEditMaterial"},
};

// Display modes: item stem, value without and with all edges.
struct ModeRow {
  const char* stem;
  int32_t plain, edges;
};
constexpr ModeRow kModes[] = {
    {"Wireframe", 0, 16}, {"HLR", 5, 23}, {"FlatShaded", 1, 1}, {"ShadedTextured", 3, 3}};

std::string Twin(const std::string& name) {
  if (name.size() > 1 && name[0] == 'm' && name[1] != 'p') return "mp" + name.substr(1);
  return std::string();
}

std::string IconSuffix(int ppi) {
  if (ppi < 144) return std::string();
  if (ppi < 192) return "24";
  if (ppi < 288) return "32";
  return "48";
}

}  // namespace

// ---- the player's own settings ------------------------------------------------------------

int32_t PlayerSettingInt(const std::string& key, int32_t def) {
  const TKVIniFile ini(platform::FromNativePath(ViewerIniFile()));
  if (!ini.ValueExists("O2C Player", key)) return def;
  return ini.ReadInteger("O2C Player", key, def);
}

void SetPlayerSettingInt(const std::string& key, int32_t value) {
  try {
    TKVIniFile ini(platform::FromNativePath(ViewerIniFile()));
    ini.WriteInteger("O2C Player", key, value);
  } catch (const EIniFileError&) {
    // A settings file that cannot be written keeps its old value.
  }
}

// ---- construction -------------------------------------------------------------------------

TfObjViewer::TfObjViewer(QWidget* owner) : QMainWindow(owner, Qt::Window) {
  setObjectName("fObjViewer");
  // 1. and 2.: the helpers, the menus, the bars and their buttons.
  FDpi = std::make_unique<FormDpi>();
  FDpi->OwnerName = "fTalvex";
  FUserImages = std::make_unique<platform::TUserImageList>(nullptr, ToolbarIconSettings());
  BuildMenus();
  BuildBars();
  SetupButtons();
  SetupLayout();
  FViewMgr = new TFViewMgr(this);
  ConnectMenus();
  ConnectViewCommands();
  ConnectMovementBars();
  // 3. The texts and the checks kept with the drawing.
  SetViewerTexts(*this);
  // 4. The program-wide lights.
  FLights = SvViewerLights();
  // 10. The player's hardware switch is read before it is made.
  if (Checked("mUse3DHardware")) SetPlayerSettingInt("Use4DVision", 0);
  // 5. and 6. The player, or the text that says why there is none.
  CreatePlayer();
  ConnectMaterialItems();
  // 8. The window's key handling replaces the program's while it exists.
  FOldHookMode = AppMessageHookMode();
  RemoveAppMessageHook();
  qApp->installEventFilter(this);
  FHookInstalled = true;
  // 9.
  SetLights(FLights, false);
  for (QTimer* t : {&TimerCone, &TimerRotationZ, &TimerRotationX, &TimerWalk, &TimerPan}) {
    t->setInterval(10);
    t->stop();
  }
  connect(&TimerCone, &QTimer::timeout, this, [this] { TimerConeTimer(); });
  connect(&TimerRotationZ, &QTimer::timeout, this, [this] { TimerRotationZTimer(); });
  connect(&TimerRotationX, &QTimer::timeout, this, [this] { TimerRotationXTimer(); });
  connect(&TimerWalk, &QTimer::timeout, this, [this] { TimerWalkTimer(); });
  connect(&TimerPan, &QTimer::timeout, this, [this] { TimerPanTimer(); });
  FDollyPct = 1.0;
  // 11. Placement and the bars' layout.
  // Four fifths of the screen leave the view its room beside the tool windows.
  const QSize room = screen() ? screen()->availableGeometry().size() * 4 / 5 : QSize(800, 600);
  resize(std::max(800, room.width()), std::max(600, room.height()));
  RestoreDialogPlacement(this, *FDpi, "fTalvex", 0, false);
  RestoreLayout();
  // The catalogue's settings, folders and palette.
  LoadCatalogueSettings();
  FillMaterialFiles(GetPathFolder(PATH_O2C_MAT, false));
  FillTextureFiles(GetPathFolder(PATH_O2C_TEX, false));
  LoadPaletteMenu();
  PageButtonClick("TBItemMo");
  EnableMaterialEditing(false);
}

TfObjViewer::~TfObjViewer() {
  // Hiding the bars while the base classes are destroyed would call back
  // into a window that is already gone.
  for (QWidget* w : Bars())
    if (w) w->disconnect(this);
  FormDestroy();
}

QAction* TfObjViewer::Item(const char* name) const { return findChild<QAction*>(QString::fromLatin1(name)); }
QMenu* TfObjViewer::Menu(const char* name) const { return findChild<QMenu*>(QString::fromLatin1(name)); }
QWidget* TfObjViewer::Bar(const char* name) const {
  if (auto* t = findChild<QToolBar*>(QString::fromLatin1(name))) return t;
  return findChild<QDockWidget*>(QString::fromLatin1(name));
}

std::vector<QWidget*> TfObjViewer::Bars() const {
  std::vector<QWidget*> out;
  for (const char* n : kToolBars) out.push_back(Bar(n));
  for (const char* n : kToolWindows) out.push_back(Bar(n));
  return out;
}

QAction* TfObjViewer::NewItem(QMenu* menu, const char* name, bool checkable) {
  auto* a = new QAction(QString::fromLatin1(name), this);
  a->setObjectName(QString::fromLatin1(name));
  a->setCheckable(checkable);
  menu->addAction(a);
  return a;
}

void TfObjViewer::BuildMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName("o2cMainMenu");
  auto sub = [this](QMenu* parent, const char* name) {
    auto* m = parent ? parent->addMenu(QString::fromLatin1(name)) : menuBar()->addMenu(QString::fromLatin1(name));
    m->setObjectName(QString::fromLatin1(name));
    return m;
  };
  // Both menus hold the view commands; the popup's twins are named "mp...".
  auto viewCommands = [&](QMenu* m, const std::string& p) {
    auto n = [&](const char* stem) { return p + stem; };
    NewItem(m, n("Plan").c_str());
    QMenu* elev = sub(m, n("Elevation").c_str());
    for (const char* s : {"Front", "Back", "Right", "Left"}) NewItem(elev, n(s).c_str());
    QMenu* iso = sub(m, n("Isometric").c_str());
    for (const char* s : {"SouthEast", "SouthWest", "NorthEast", "NorthWest"}) NewItem(iso, n(s).c_str());
    NewItem(m, n("Perspective").c_str(), true)->setChecked(true);
    m->addSeparator();
    NewItem(m, n("ShowAll").c_str());
    NewItem(m, n("Walkthrough").c_str(), true);
    NewItem(m, n("AutoRot").c_str(), true);
    NewItem(m, n("FixedDistance").c_str(), true);
    NewItem(m, n("LimitRotAng").c_str(), true);
    m->addSeparator();
    QMenu* modes = sub(m, n("DisplayMode").c_str());
    auto* group = new QActionGroup(this);
    for (const ModeRow& r : kModes) group->addAction(NewItem(modes, n(r.stem).c_str(), true));
    modes->addSeparator();
    NewItem(modes, n("ShowAllEdges").c_str(), true);
    NewItem(m, n("Raytrace").c_str());
    NewItem(m, n("AutoRaytrace").c_str(), true);
    NewItem(m, n("Filter").c_str(), true);
    NewItem(m, n("Background").c_str());
    NewItem(m, n("Use3DHardware").c_str(), true);
    m->addSeparator();
    QMenu* bars = sub(m, (p == "m" ? std::string("mToolbars") : std::string("mpToolbars")).c_str());
    QMenu* stats = nullptr;
    for (const auto& [item, barName] : kToolbarItems) {
      const std::string name = p + (item + 1);
      if (std::string(item).rfind("mTViewStats", 0) == 0) {
        if (!stats) stats = sub(bars, (p + "TViewStats").c_str());
        NewItem(stats, name.c_str(), true);
      } else {
        NewItem(bars, name.c_str(), true);
      }
    }
    bars->addSeparator();
    NewItem(bars, n("TAllOn").c_str());
    NewItem(bars, n("TAllOff").c_str());
    bars->addSeparator();
    NewItem(bars, n("TLockToolbars").c_str(), true);
    NewItem(m, n("FullScreenMode").c_str(), true);
    NewItem(m, n("SaveScreen").c_str());
    QMenu* filters = sub(m, n("Filters").c_str());
    for (const char* g : {"Artistic", "Color", "Detail", "Distort", "Lighting", "Painting", "Retro", "Text", "Special"})
      sub(filters, (n("Filters") + g).c_str());
  };

  QMenu* file = sub(nullptr, "mFile");
  NewItem(file, "mFileOpen");
  NewItem(file, "mFileReOpen");
  NewItem(file, "mFileClose");
  file->addSeparator()->setObjectName("mFileSeparator");
  NewItem(file, "mSaveObject");
  NewItem(file, "mSaveImage");
  NewItem(file, "mSaveTextures");
  NewItem(file, "mBatchViews");
  NewItem(file, "mWebPublish");
  file->addSeparator();
  NewItem(file, "mExit");

  QMenu* edit = sub(nullptr, "mEdit");
  for (const char* n : {"mUndo", "mRedo", "mCopy", "mCopyRaytrace", "mCopyHTML", "mCopyMaterial", "mPasteMaterial",
                        "mResetObject", "mEditMatName", "mClearMatName", "mSaveMaterial"})
    NewItem(edit, n);
  NewItem(edit, "mIconLarge", true);
  NewItem(edit, "mIconSmall", true)->setChecked(true);

  QMenu* view = sub(nullptr, "mView");
  viewCommands(view, "m");
  view->addSeparator();
  NewItem(view, "mInfo");
  NewItem(view, "mAddView");
  NewItem(view, "mUpdateView");
  sub(view, "mAvailViews");
  NewItem(view, "mManageViews");
  NewItem(view, "mPlayAllViews");

  QMenu* scheme = sub(nullptr, "mSchemeMenu");
  sub(scheme, "mSchemes");
  NewItem(scheme, "mSchemeNone");
  NewItem(scheme, "mSaveScheme");
  NewItem(scheme, "mSaveAsScheme");

  o2cPopMenu = new QMenu(this);
  o2cPopMenu->setObjectName("o2cPopMenu");
  viewCommands(o2cPopMenu, "mp");
  o2cPopMenu->addSeparator();
  // Scroll bars are a popup item only.
  NewItem(o2cPopMenu, "mpScrollbars", true);

  // The views-and-schemes tree's popup.
  PopupMenuTreeView = new QMenu(this);
  PopupMenuTreeView->setObjectName("PopupMenuTreeView");
  for (const char* n : {"mPopUpViewManager", "mPopUpViewAdd", "mPopUpViewUpdate", "mPopUpDeleteView", "mPopUpRenameView"})
    NewItem(PopupMenuTreeView, n);
  PopupMenuTreeView->addSeparator();
  for (const char* n : {"mPopUpLockScheme", "mPopUpUnlockScheme", "mPopUpRenameScheme", "mPopUpDeleteScheme"})
    NewItem(PopupMenuTreeView, n);

  // The material list's popup: its filters and texture commands.
  auto* matPopup = new QMenu(this);
  matPopup->setObjectName("PopupMenuMatNameEdit");
  QMenu* matFilters = matPopup->addMenu(QString());
  matFilters->setObjectName("pmMatFilters");
  for (const char* g : {"Artistic", "Color", "Detail", "Distort", "Lighting", "Painting", "Retro", "Text", "Special"}) {
    QMenu* m = matFilters->addMenu(QString());
    m->setObjectName(QString::fromLatin1("pmMatFilters") + QString::fromLatin1(g));
  }
  QMenu* texture = matPopup->addMenu(QString());
  texture->setObjectName("pmMatEditTexture");
  for (const char* n : {"pmMatRotate90CW", "pmMatRotate90CCW", "pmMatRotate180", "pmMatMirror", "pmMatFlip"})
    NewItem(texture, n);

  // The filter items, grouped.
  constexpr std::pair<const char*, const char*> kFilterPlaces[] = {
      {"None", "Color"},        {"Sepia", "Color"},         {"Greyscale", "Color"},   {"Transparent", "Color"},
      {"Bright", "Lighting"},   {"Dark", "Lighting"},       {"Metal", "Lighting"},    {"Lit", "Lighting"},
      {"Mix", "Color"},         {"Invert", "Color"},        {"Newsprint", "Retro"},   {"Huey", "Color"},
      {"Bump", "Distort"},      {"OilPaint", "Painting"},   {"AutoContrast", "Color"}, {"SprayPaint", "Painting"},
      {"Threshold", "Color"},   {"Wavy", "Distort"},        {"Grid", "Retro"},        {"Sharp", "Detail"},
      {"Engrave", "Artistic"},  {"Edges", "Detail"},        {"Mosaic", "Artistic"},   {"Blurry", "Detail"},
      {"Bleed", "Painting"},    {"Checkerboard", "Retro"},  {"Enhance", "Lighting"},  {"Gamma", "Color"},
      {"Mirror", "Distort"},    {"FewerColors", "Color"},   {"Motion", "Distort"},    {"Noisy", "Detail"},
      {"Despeckle", "Detail"},  {"Text", "Text"},           {"Seamless", "Special"},  {"Watercolor", "Artistic"},
  };
  for (const char* prefix : {"mFilter", "mpFilter", "pmMatFilter"}) {
    for (const auto& [key, group] : kFilterPlaces) {
      QMenu* m = Menu((std::string(prefix) + "s" + group).c_str());
      if (m) NewItem(m, (std::string(prefix) + key).c_str());
    }
  }
}

QToolBar* TfObjViewer::NewToolBar(const char* name, Qt::ToolBarArea area) {
  auto* bar = new QToolBar(this);
  bar->setObjectName(QString::fromLatin1(name));
  addToolBar(area, bar);
  return bar;
}

QDockWidget* TfObjViewer::NewToolWindow(const char* name, Qt::DockWidgetArea area) {
  auto* dock = new QDockWidget(this);
  dock->setObjectName(QString::fromLatin1(name));
  dock->setWidget(new QWidget(dock));
  addDockWidget(area, dock);
  return dock;
}

QAction* TfObjViewer::NewButton(QToolBar* bar, const char* name, bool checkable) {
  auto* a = bar->addAction(QString());
  a->setObjectName(QString::fromLatin1(name));
  a->setCheckable(checkable);
  if (QWidget* w = bar->widgetForAction(a)) w->setObjectName(QString::fromLatin1(name) + "Button");
  return a;
}

void TfObjViewer::BuildBars() {
  setDockNestingEnabled(true);
  // The four dock areas: top, bottom, left, right.
  NewToolBar("TBFileEdit", Qt::TopToolBarArea);
  NewToolBar("TBDisplayMode", Qt::TopToolBarArea);
  QToolBar* lights = NewToolBar("TBLights", Qt::TopToolBarArea);
  NewToolBar("TBo2cViews", Qt::TopToolBarArea);
  NewToolBar("TBInformation", Qt::TopToolBarArea);
  addToolBarBreak(Qt::TopToolBarArea);
  NewToolBar("TBParallel", Qt::TopToolBarArea);
  NewToolBar("TBRotate", Qt::TopToolBarArea);
  NewToolBar("TBPan", Qt::TopToolBarArea);
  NewToolBar("TBWalkThrough", Qt::LeftToolBarArea);
  NewToolBar("TBViewStatsEye", Qt::BottomToolBarArea);
  addToolBarBreak(Qt::BottomToolBarArea);
  for (const char* n : {"TBViewStatsRot", "TBViewStatsPan", "TBViewStatsZoom"}) NewToolBar(n, Qt::BottomToolBarArea);

  for (const ButtonRow& r : kButtons) {
    if (std::string(r.bar) == "TBToolbarMatTex") continue;
    auto* bar = findChild<QToolBar*>(QString::fromLatin1(r.bar));
    NewButton(bar, r.name, r.state == 1 || r.state == 2);
  }
  // The light buttons and Day/Night.
  for (const LightRow& l : kLights) NewButton(lights, l.name, true);
  NewButton(lights, "BtnDayNight");

  // The Views bar's list sits before its buttons.
  auto* views = findChild<QToolBar*>("TBo2cViews");
  CBo2cViews = new QComboBox(views);
  CBo2cViews->setObjectName("CBo2cViews");
  CBo2cViews->setEditable(true);
  CBo2cViews->setInsertPolicy(QComboBox::NoInsert);
  CBo2cViews->setMinimumContentsLength(16);
  views->insertWidget(views->actions().value(0), CBo2cViews);

  // The read-outs: caption panels and edits.
  auto readOut = [this](const char* barName, std::initializer_list<std::pair<const char*, const char*>> rows) {
    auto* bar = findChild<QToolBar*>(QString::fromLatin1(barName));
    for (const auto& [panel, edit] : rows) {
      auto* label = new QLabel(bar);
      label->setObjectName(QString::fromLatin1(panel));
      bar->addWidget(label);
      auto* e = new QLineEdit(bar);
      e->setObjectName(QString::fromLatin1(edit));
      e->setMaximumWidth(96);
      bar->addWidget(e);
      connect(e, &QLineEdit::editingFinished, this, [this, e] { SBSetViewClick(e); });
    }
  };
  readOut("TBViewStatsEye", {{"PanelEyeX", "EditEyeX"}, {"PanelEyeY", "EditEyeY"}, {"PanelEyeZ", "EditEyeZ"},
                             {"PanelVRPx", "EditVRPx"}, {"PanelVRPy", "EditVRPy"}, {"PanelVRPz", "EditVRPz"}});
  readOut("TBViewStatsRot", {{"PanelXRot", "EditXRot"}, {"PanelZRot", "EditZRot"}});
  readOut("TBViewStatsPan", {{"PanelPanX", "EditPanX"}, {"PanelPanY", "EditPanY"}});
  readOut("TBViewStatsZoom", {{"PanelConeAngle", "EditConeAngle"}, {"PanelZoom", "EditZoom"}});

  // The tool windows.
  // The catalogue sits below the tree: stacked with the two editors on one
  // side, the three would not fit the height of a 1280 by 800 screen.
  QDockWidget* material = NewToolWindow("TBEditMaterial", Qt::RightDockWidgetArea);
  QDockWidget* colour = NewToolWindow("TBMaterialColor", Qt::RightDockWidgetArea);
  BuildViewTree(NewToolWindow("TBViewScheme", Qt::LeftDockWidgetArea));
  QDockWidget* materials = NewToolWindow("TBMaterials", Qt::LeftDockWidgetArea);
  BuildMaterialWindows(material, colour, materials);
  QDockWidget* xRot = NewToolWindow("TBTrackXRot", Qt::RightDockWidgetArea);
  QDockWidget* zRot = NewToolWindow("TBTrackZRot", Qt::BottomDockWidgetArea);
  for (auto [dock, name, orientation] : {std::tuple{xRot, "TrackXRot", Qt::Vertical},
                                         std::tuple{zRot, "TrackZRot", Qt::Horizontal}}) {
    auto* layout = new QVBoxLayout(dock->widget());
    layout->setContentsMargins(2, 2, 2, 2);
    auto* track = new QSlider(orientation, dock->widget());
    track->setObjectName(QString::fromLatin1(name));
    if (orientation == Qt::Vertical) track->setRange(-900000, 900000);
    else track->setRange(0, 3600000);
    layout->addWidget(track);
    connect(track, &QSlider::valueChanged, this, [this, x = orientation == Qt::Vertical] {
      x ? TrackXRotChange() : TrackZRotChange();
    });
  }

  // The client panel that holds the player.
  PanelO2CContainer = new QWidget(this);
  PanelO2CContainer->setObjectName("PanelO2CContainer");
  auto* layout = new QVBoxLayout(PanelO2CContainer);
  layout->setContentsMargins(0, 0, 0, 0);
  setCentralWidget(PanelO2CContainer);
}

void TfObjViewer::CreatePlayer() {
  if (!PlayerAvailable) {
    FNoPlayerText = new QLabel(QString::fromLatin1(kNoPlayerText), PanelO2CContainer);
    FNoPlayerText->setObjectName("NoPlayerText");
    FNoPlayerText->setAlignment(Qt::AlignCenter);
    PanelO2CContainer->layout()->addWidget(FNoPlayerText);
    return;
  }
  FPlayer = new TO2CPlayer(PanelO2CContainer);
  FPlayer->setObjectName("o2cObj");
  FPlayer->setFocusPolicy(Qt::StrongFocus);
  PanelO2CContainer->layout()->addWidget(FPlayer);
  connect(FPlayer, &TO2CPlayer::ObjectLoaded, this, [this] { PlayerObjectLoaded(); });
  FPlayer->SetLoadObjectMenuEnabled(true);
  FPlayer->SetBackColor(static_cast<uint32_t>(SvViewerBackgroundColor()));
  FOrigBackColor = FPlayer->BackColor();
  FPlayer->SetPopupMenuEnabled(false);
  FPlayer->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FPlayer, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { o2cPopMenu->popup(FPlayer->mapToGlobal(at)); });
  setAcceptDrops(true);
  const std::string bitmap = SavevarViewerBackgroundBitmap();
  if (!bitmap.empty() && platform::FileExists(bitmap)) {
    FPlayer->SetBackPictureURL(platform::ToNativePath(bitmap));
    FOrigBackPicture = FPlayer->BackPictureURL();
  }
}

// ---- the scene export's calls ---------------------------------------------------------------

void TfObjViewer::SetRememberView(bool flag) {
  // The caller's wish holds only while the program-wide setting is on.
  FRememberView = flag && SvViewerRememberLastView();
}

void TfObjViewer::LoadObjectFile(const std::string& file, bool deletePrevious) {
  try {
    if (FPlayer && FPlayer->ObjectIsLoaded(0)) FPlayer->ObjectDelete(0);
    if (FPlayer && platform::FileExists(file)) {
      FObjectFile = file;
      FPlayer->SetObjectURL(platform::ToNativePath(file));
    }
  } catch (...) {
    // The player's failure leaves the window empty.
  }
  const std::string previous = platform::QStringToCp1252(PanelO2CContainer->toolTip());
  if (deletePrevious && !previous.empty() && previous != file && platform::FileExists(previous))
    platform::DeleteFile(previous);
  PanelO2CContainer->setToolTip(platform::Cp1252ToQString(file));
}

void TfObjViewer::SetDisplayName(const std::string& name) {
  if (!name.empty()) setWindowTitle(windowTitle() + " : " + platform::Cp1252ToQString(name));
}

int TfObjViewer::Execute() {
  setWindowModality(Qt::ApplicationModal);
  show();
  QEventLoop loop;
  FLoop = &loop;
  loop.exec();
  FLoop = nullptr;
  return 0;
}

// ---- the load step ------------------------------------------------------------------------

void TfObjViewer::PlayerObjectLoaded() {
  if (!FPlayer) return;
  FObjectLoaded = true;
  FPlayer->SetLights(FLights);
  FPlayer->SetHideControls(!Read_Ini_Bool("o2cViewer", "Scroll Bars", true));
  FPlayer->SetFilter(Read_Ini_Bool("o2cViewer", "Filter", false));
  if (FRememberView) {
    AtrRecord r;
    if (atr_findin(ActiveAddrSpace(), SavevarHeaderAtrFirst(), kLastViewAtrName, r) &&
        ReadViewAttribute(r, FView)) {
      FView.valid = true;
      SetLights(FView.Lights(), true);
      FView.ApplyToPlayer(*FPlayer);
      SetChecked("mWalkthrough", FPlayer->Walkthrough());
      if (QAction* orbit = Item("BtnOrbit")) orbit->setChecked(!FPlayer->Walkthrough());
      SetChecked("mFilter", FPlayer->Filter());
      SetChecked("mAutoRot", FPlayer->KeepSpinning());
    }
  } else if (Read_Ini_Bool("o2cViewer", "LoadKorvaneView", false)) {
    StartViewRecord view;
    GetStartView(view);
    if (view.perspective == 0) {
      const float t0 = view.target[0], t1 = view.target[1], t2 = view.target[2];
      const float e0 = view.eye[0], e1 = view.eye[1], e2 = view.eye[2];
      const double half = view.halfAngle;
      FPlayer->SetViewing3DEx({t0, t1, t2}, {e0, e1, e2}, std::tan(half), false);
    }
  }
  FPlayer->GetViewing3DEx(FSavedViewing.focal, FSavedViewing.eye, FSavedViewing.tanHalf, FSavedViewing.parallel);
  FViewingSaved = true;
  if (Checked("mLimitRotAng")) FPlayer->SetPhiPsiRanges(0.0001, 359.9999, -89.9999, 89.9999);
  UpdateViewStats();
  UpdateViewModeToggles();
  GetMyViews();
  FSelMat = FPickedMat = -1;
  FillMaterialLists();
  // The saved views of the model file, and the view it was last closed at.
  FViewMgr->LoadViews(FObjectFile, Menu("mAvailViews"), [this](QAction* a) { GetSavedView(a); });
  if (FViewMgr->ApplyViewByName(*FPlayer, std::string(), Menu("mSchemes"))) {
    SetLights(FPlayer->Lights(), true);
    AfterViewRestore();
  }
  TreeViewCreateItems();
  EnableDisableViewMenuItems();
}

// ---- closing and destruction --------------------------------------------------------------

void TfObjViewer::closeEvent(QCloseEvent* e) {
  if (AskSaveScheme(FCurScheme, true) == platform::kMrCancel) {
    e->ignore();
    return;
  }
  if (FPlayer && FObjectLoaded) FViewMgr->SaveLastView(*FPlayer, CurSchemeName());
  if (FRememberView && FPlayer && FObjectLoaded) {
    FView.ReadFromPlayer(*FPlayer);
    if (FView.valid) {
      AtrRecord r;
      const O2cViewBlock block = FView.block;
      Hdr_AddPut_AtrStruct(r, kLastViewAtrName, &block, static_cast<int32_t>(sizeof block));
    }
  }
  auto down = [this](const char* name) {
    auto* b = Control<QToolButton>(name);
    return b && b->isChecked();
  };
  Write_Ini_Bool("o2cViewer", "Show Materials In Sub-Folders", down("SBRecurseMat"));
  Write_Ini_Bool("o2cViewer", "Show Textures In Sub-Folders", down("SBRecurseTex"));
  Write_Ini_Bool("o2cViewer", "Large Thumbnails", Checked("mIconLarge"));
  StopMovement();
  e->accept();
  if (FLoop) FLoop->quit();
}

void TfObjViewer::FormDestroy() {
  if (FDestroyed) return;
  FDestroyed = true;
  StopMovement();
  SaveFormPlacement(this, *FDpi);
  if (!FRememberView) SetSvViewerLights(FLights);
  if (FPlayer) {
    Write_Ini_String("o2cViewer", "Scroll Bars", FPlayer->HideControls() ? "FALSE" : "TRUE");
    Write_Ini_String("o2cViewer", "Filter", FPlayer->Filter() ? "TRUE" : "FALSE");
  }
  if (FHookInstalled) {
    qApp->removeEventFilter(this);
    FHookInstalled = false;
    if (FOldHookMode != 0) SetAppMessageHook(FOldHookMode == 1);
  }
  SaveLayout();
  ClearMaterialLists();
}

// ---- resizing and showing -----------------------------------------------------------------

void TfObjViewer::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  if (FPlayer && FViewingSaved && FDpi->Shown)
    FPlayer->SetViewing3DEx(FSavedViewing.focal, FSavedViewing.eye, FSavedViewing.tanHalf, FSavedViewing.parallel);
}

void TfObjViewer::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (FDpi->Shown) return;
  FDpi->Shown = true;
  FitMaterialWindowHeight();
  for (const char* n : {"mRaytrace", "mpRaytrace"})
    if (QAction* a = Item(n)) a->setShortcut(QKeySequence(Qt::Key_R));
  if (QAction* a = Item("mShowAll")) a->setShortcut(QKeySequence(Qt::Key_Home));
  if (QAction* a = Item("mWalkthrough")) a->setShortcut(QKeySequence(Qt::Key_F2));
  if (QAction* a = Item("mFullScreenMode")) a->setShortcut(QKeySequence(Qt::Key_F11));
  // F11 is served by the key handler on its release; the item only shows it.
  if (QAction* a = Item("mFullScreenMode")) a->setShortcutContext(Qt::WidgetShortcut);
  for (const auto& [item, bar] : kToolbarItems) {
    const bool on = Bar(bar) && !Bar(bar)->isHidden();
    SetChecked(item, on);
  }
}

// ---- dropped files ------------------------------------------------------------------------

void TfObjViewer::dragEnterEvent(QDragEnterEvent* e) {
  if (FPlayer && e->mimeData()->hasUrls()) e->acceptProposedAction();
  else e->ignore();
}

void TfObjViewer::dropEvent(QDropEvent* e) {
  e->acceptProposedAction();
  if (!FPlayer || !Read_Ini_Bool("o2cViewer", "DragDrop", false)) return;
  const QList<QUrl> urls = e->mimeData()->urls();
  if (urls.size() >= 2) {
    platform::ShowMessageDialog(kOneDropText, platform::kMtWarning, platform::kMbOK);
    return;
  }
  if (urls.size() == 1 && urls[0].isLocalFile())
    DropFile(platform::FromNativePath(platform::QStringToCp1252(urls[0].toLocalFile())));
}

void TfObjViewer::DropFile(const std::string& file) {
  if (!platform::FileExists(file)) return;
  const size_t dot = file.find_last_of('.');
  const std::string ext = dot == std::string::npos ? std::string() : file.substr(dot);
  const std::string native = platform::ToNativePath(file);
  if (ext == ".o2c" || ext == ".aco") {
    const int32_t id = FPlayer->AddObject(native);
    if (id < 0) return;  // no scene of this program
    FPlayer->SetCurrentObject(id);
    FPlayer->ObjectMayMove(id, true);
    FPlayer->ObjectShow(id, true);
    FPlayer->ShowAll();
  } else if (ext == ".ini") {
    if (FPlayer->LastPickedMaterial() >= 0) FPlayer->LoadMaterial(FPlayer->LastPickedMaterial(), native);
  } else if (ext == ".bmp" || ext == ".jpg") {
    if (FPlayer->LastPickedTexture() >= 0) FPlayer->ReplaceTexture(FPlayer->LastPickedTexture(), native);
  }
}

// ---- tool-bar decoration ------------------------------------------------------------------

void TfObjViewer::DecorateLightButton(QAction* item, int32_t bit, const std::string& icon, int32_t mask) {
  if (!item) return;
  item->setText(QString());
  item->setIcon(FUserImages->Icon(FUserImages->IconIndex(icon)));
  platform::TUserImageList::SetTag(item, bit);
  item->setChecked(BitTest(static_cast<uint32_t>(mask), bit));
  item->setToolTip(Msg(kMsgLightHint + bit));
}

void TfObjViewer::DecorateToolItem(QAction* item, int32_t message, const std::string& icon) {
  if (!item) return;
  item->setText(QString());
  item->setIcon(FUserImages->Icon(FUserImages->IconIndex(icon)));
  item->setToolTip(Msg(message));
}

void TfObjViewer::DecorateSpeedButton(QAbstractButton* button, int32_t message, const std::string& iconBase) {
  if (!button) return;
  button->setText(QString());
  std::string suffix;
  const std::string name = platform::QStringToCp1252(button->objectName());
  if (name == "SBTexName") {
    suffix = IconSuffix(Bar("TBEditMaterial") ? DpiOfWindow(Bar("TBEditMaterial")) : 96);
  } else if (name == "SBMatFolder" || name == "SBRecurseMat" || name == "SBTexFolder" || name == "SBRecurseTex") {
    suffix = IconSuffix(Bar("TBMaterials") ? DpiOfWindow(Bar("TBMaterials")) : 96);
  } else {
    const int size = icon_size_get();
    suffix = size >= 48 ? "48" : size >= 32 ? "32" : size >= 24 ? "24" : "";
  }
  const QImage png = img_png_load(iconBase + suffix, ToolbarFolder(), false, ExternalIconsFirst());
  if (!png.isNull()) button->setIcon(QIcon(QPixmap::fromImage(png)));
  button->setToolTip(Msg(message));
}

void TfObjViewer::SetupButtons() {
  for (const ButtonRow& r : kButtons) {
    QAction* a = Item(r.name);
    if (!a) continue;
    if (r.icon) DecorateToolItem(a, r.hint, r.icon);
    else a->setToolTip(Msg(r.hint));
    if (r.state == 1) a->setChecked(true);
    if (r.state == 2) a->setChecked(false);
    if (r.state == 3) a->setVisible(false);
  }
  for (const SpeedRow& s : kSpeedButtons) DecorateSpeedButton(Control<QAbstractButton>(s.name), s.hint, s.icon);
  // Without a trailing placeholder the last real icon draws black.
  FUserImages->IconIndex("_ViewerPlaceholder");
  auto* display = new QActionGroup(this);
  for (const ModeRow& m : kModes) display->addAction(Item((std::string("Btn") + m.stem).c_str()));
}

// ---- lights, display modes, switches ------------------------------------------------------

void TfObjViewer::SetLights(int32_t mask, bool addDummy) {
  FLights = mask;
  for (int i = 0; i < 5; ++i) DecorateLightButton(Item(kLights[i].name), i, kLights[i].icon, mask);
  DecorateToolItem(Item("BtnDayNight"), kMsgDayNightHint, "DayNight");
  if (addDummy) FUserImages->IconIndex("_ViewerDummy" + std::to_string(++FDummyImages));
}

void TfObjViewer::SBLtToggleClick(QAction* item) {
  const int32_t bit = platform::TUserImageList::Tag(item);
  if (bit < 0 || bit > 4) return;
  FLights = static_cast<int32_t>(item->isChecked() ? BitSet(static_cast<uint32_t>(FLights), bit)
                                                   : BitClear(static_cast<uint32_t>(FLights), bit));
  if (FPlayer) FPlayer->SetLights(FLights);
}

void TfObjViewer::SBLtAllToggleClick(bool send) {
  FLights = FLights == 31 ? 0 : 31;
  for (const LightRow& l : kLights)
    if (QAction* a = Item(l.name)) a->setChecked(FLights == 31);
  if (send && FPlayer) FPlayer->SetLights(FLights);
}

void TfObjViewer::SBDayNightClick() {
  FLights = (FLights & 1) ? 16 : 15;
  for (int i = 0; i < 5; ++i)
    if (QAction* a = Item(kLights[i].name)) a->setChecked(BitTest(static_cast<uint32_t>(FLights), i));
  if (FPlayer) FPlayer->SetLights(FLights);
}

void TfObjViewer::SetChecked(const char* mainName, bool on) {
  if (QAction* a = Item(mainName)) a->setChecked(on);
  const std::string twin = Twin(mainName);
  if (!twin.empty())
    if (QAction* a = Item(twin.c_str())) a->setChecked(on);
}

bool TfObjViewer::Checked(const char* name) const {
  QAction* a = Item(name);
  return a && a->isChecked();
}

void TfObjViewer::DisplayModeClick(QAction* item) {
  const std::string name = platform::QStringToCp1252(item->objectName());
  if (name == "mShowAllEdges" || name == "mpShowAllEdges") {
    const bool on = item->isChecked();
    SetChecked("mShowAllEdges", on);
    if (FPlayer) {
      if (Checked("mWireframe")) FPlayer->SetDisplayMode(on ? 16 : 0);
      else if (Checked("mHLR")) FPlayer->SetDisplayMode(on ? 23 : 5);
    }
    SetHeaderSwitch("KV_o2cShoEdg", on);
    return;
  }
  for (const ModeRow& m : kModes) {
    if (name != std::string("m") + m.stem && name != std::string("mp") + m.stem && name != std::string("Btn") + m.stem)
      continue;
    SetChecked((std::string("m") + m.stem).c_str(), true);
    if (QAction* b = Item((std::string("Btn") + m.stem).c_str())) b->setChecked(true);
    if (FPlayer) FPlayer->SetDisplayMode(Checked("mShowAllEdges") ? m.edges : m.plain);
    return;
  }
}

void TfObjViewer::TBRaytraceClick() {
  if (FPlayer) FPlayer->OneTimeRaytrace();
}

void TfObjViewer::mpAutoRaytraceClick() {
  const bool on = Checked("mAutoRaytrace");
  SetHeaderSwitch("KV_o2cAutRay", on);
}

void TfObjViewer::mpFilterClick() {
  const bool on = Checked("mFilter");
  if (FPlayer) FPlayer->SetFilter(on);
}

void TfObjViewer::mpScrollbarsClick() {
  if (!FPlayer) return;
  FPlayer->SetHideControls(!FPlayer->HideControls());
  if (QAction* a = Item("mpScrollbars")) a->setChecked(FPlayer->HideControls());
}

void TfObjViewer::mUse3DHardwareClick() {
  const bool on = Checked("mUse3DHardware");
  SetPlayerSettingInt("Use3DHardware", on ? 1 : 0);
}

void TfObjViewer::mpBackgroundClick() {
  if (!FPlayer) return;
  TfO2cBackground dialog(this);
  dialog.move(x() + (width() - dialog.width()) / 2, y() + (height() - dialog.height()) / 2);
  std::string picture = FPlayer->BackPictureURL();
  std::replace(picture.begin(), picture.end(), '/', '\\');
  dialog.EditBitmapName->setText(platform::Cp1252ToQString(picture));
  dialog.bitmap = picture;
  const int32_t mode = FPlayer->BackPicMode();
  (mode == 1 ? dialog.RadioBitmap : mode == 2 ? dialog.RadioTiled : dialog.RadioColor)->setChecked(true);
  dialog.RadioClick();
  dialog.SetButtonColour(FPlayer->BackColor());
  dialog.EditX->setText(QString::number(FPlayer->BackPicOffsetX()));
  dialog.EditY->setText(QString::number(FPlayer->BackPicOffsetY()));
  if (dialog.exec() != QDialog::Accepted) return;
  FPlayer->SetBackPicMode(dialog.mode);
  FPlayer->SetBackColor(dialog.colour);
  SetSvViewerBackgroundColor(static_cast<int32_t>(dialog.colour));
  FPlayer->SetBackPictureURL(dialog.bitmap.empty() ? std::string() : platform::ToNativePath(dialog.bitmap));
  SetSavevarViewerBackgroundBitmap(dialog.bitmap);
  FPlayer->SetBackPicOffsetX(dialog.offsetX);
  FPlayer->SetBackPicOffsetY(dialog.offsetY);
  FPlayer->SetBackPicMode(dialog.mode);
}

// ---- the Views bar ------------------------------------------------------------------------

void TfObjViewer::GetMyViews() {
  CBo2cViews->clear();
  QStringList names;
  for (const AtrRecord& r : HeaderAttributes()) {
    if (!SameTextIgnoringCase(AtrName(r), kNamedViewAtrName)) continue;
    To2cView view;
    if (!ReadViewAttribute(r, view)) continue;  // a damaged view is not offered
    FView.block = view.block;
    names << platform::Cp1252ToQString(view.Name());
  }
  names.sort();
  CBo2cViews->addItems(names);
  CBo2cViews->setCurrentIndex(-1);
}

bool TfObjViewer::FindNamedView(const std::string& name, AtrRecord& found, To2cView& view) const {
  for (const AtrRecord& r : HeaderAttributes()) {
    if (!SameTextIgnoringCase(AtrName(r), kNamedViewAtrName)) continue;
    To2cView candidate;
    if (!ReadViewAttribute(r, candidate) || !SameTextIgnoringCase(candidate.Name(), name)) continue;
    found = r;
    view = candidate;
    return true;
  }
  return false;
}

std::string TfObjViewer::ProposedViewName(const std::vector<std::string>& names) {
  int number = static_cast<int>(names.size()) + 1;
  auto proposal = [&number] {
    char text[32];
    std::snprintf(text, sizeof text, "View_%03d", number);
    return std::string(text);
  };
  for (size_t i = 0; i <= names.size(); ++i) {
    const std::string entry = i < names.size() ? names[i] : std::string();
    if (SameTextIgnoringCase(proposal(), entry)) ++number;
  }
  return proposal();
}

void TfObjViewer::SBAddViewClick() {
  if (!FPlayer) return;
  std::vector<std::string> names;
  for (int i = 0; i < CBo2cViews->count(); ++i) names.push_back(platform::QStringToCp1252(CBo2cViews->itemText(i)));
  std::string name = ProposedViewName(names);
  if (!InputQueryDialog(msg_get(kMsgAddViewTitle), msg_get(kMsgAddViewPrompt), name)) return;
  name = TrimBlanks(name);
  if (name.empty()) return;
  AtrRecord r;
  To2cView existing;
  if (FindNamedView(name, r, existing)) {
    std::string confirmed = existing.Name();
    const std::string text = msg_get(kMsgViewExists1) + name + msg_get(kMsgViewExists2) + "\n" + msg_get(kMsgViewExists3);
    if (!InputQueryDialog(msg_get(kMsgViewExistsTitle), text, confirmed)) return;
  }
  StoreNamedView(name);
}

void TfObjViewer::StoreNamedView(const std::string& name) {
  // The player's view under the name: over a view of that name, else as a new one.
  AtrRecord r;
  To2cView existing;
  FView.CaptureFromPlayer(*FPlayer);
  if (FindNamedView(name, r, existing)) {
    FView.SetName(existing.Name());
    const O2cViewBlock block = FView.block;
    SetAtrStructData(r, &block, static_cast<int32_t>(sizeof block));
    atr_update(r);
  } else {
    FView.SetName(name);
    const O2cViewBlock block = FView.block;
    AtrRecord added;
    Sys_Add_AtrStruct(added, kNamedViewAtrName, &block, static_cast<int32_t>(sizeof block));
  }
  GetMyViews();
  CBo2cViews->setCurrentIndex(CBo2cViews->findText(platform::Cp1252ToQString(FView.Name()), Qt::MatchFixedString));
}

void TfObjViewer::SBViewUpdateClick() {
  if (!FPlayer || CBo2cViews->currentIndex() < 0) return;
  const std::string entry = platform::QStringToCp1252(CBo2cViews->itemText(CBo2cViews->currentIndex()));
  const std::string text = msg_get(kMsgViewExistsTitle) + entry + msg_get(kMsgUpdateViewText);
  if (platform::ShowMessageDialog(text, platform::kMtConfirmation, platform::kMbOK | platform::kMbCancel) !=
      platform::kMrOk)
    return;
  const std::string name = TrimBlanks(platform::QStringToCp1252(CBo2cViews->currentText()));
  if (name.empty()) return;
  StoreNamedView(name);
}

void TfObjViewer::CBo2cViewsSelect() {
  if (!FPlayer || CBo2cViews->currentIndex() < 0) return;
  AtrRecord r;
  To2cView view;
  if (!FindNamedView(platform::QStringToCp1252(CBo2cViews->itemText(CBo2cViews->currentIndex())), r, view)) return;
  FView.block = view.block;
  SetLights(FView.Lights(), true);
  FView.RestoreToPlayer(*FPlayer);
  AfterViewRestore();
}

void TfObjViewer::AfterViewRestore() {
  SetChecked("mWalkthrough", FPlayer->Walkthrough());
  if (QAction* orbit = Item("BtnOrbit")) orbit->setChecked(!FPlayer->Walkthrough());
  SetChecked("mFilter", FPlayer->Filter());
  SetChecked("mAutoRot", FPlayer->KeepSpinning());
  UpdateViewStats();
  UpdateViewModeToggles();
  if (Checked("mAutoRaytrace")) FPlayer->OneTimeRaytrace();
}

void TfObjViewer::SBDeleteViewClick() {
  if (CBo2cViews->currentIndex() < 0) return;
  const std::string name = platform::QStringToCp1252(CBo2cViews->itemText(CBo2cViews->currentIndex()));
  const std::string text = msg_get(kMsgDeleteView1) + name + msg_get(kMsgDeleteView2);
  if (platform::ShowMessageDialog(text, platform::kMtConfirmation, platform::kMbOK | platform::kMbCancel) !=
      platform::kMrOk)
    return;
  AtrRecord r;
  To2cView view;
  if (FindNamedView(name, r, view)) {
    atr_delsys(r);
    const O2cViewBlock deleted = view.block;
    const std::string picture(reinterpret_cast<const char*>(deleted.pictureAtr + 1),
                              std::min<size_t>(deleted.pictureAtr[0], kAtrNameWidth));
    bool shared = false;
    for (const AtrRecord& other : HeaderAttributes()) {
      To2cView v;
      if (!SameTextIgnoringCase(AtrName(other), kNamedViewAtrName) || !ReadViewAttribute(other, v)) continue;
      const O2cViewBlock b = v.block;
      const std::string p(reinterpret_cast<const char*>(b.pictureAtr + 1), std::min<size_t>(b.pictureAtr[0], kAtrNameWidth));
      shared = shared || SameTextIgnoringCase(p, picture);
    }
    AtrRecord pic;
    if (!picture.empty() && !shared && atr_findin(ActiveAddrSpace(), SavevarHeaderAtrFirst(), picture, pic))
      atr_delsys(pic);
  }
  CBo2cViews->removeItem(CBo2cViews->currentIndex());
  CBo2cViews->setCurrentIndex(-1);
  CBo2cViews->setEditText(QString());
}

// ---- menus --------------------------------------------------------------------------------

void TfObjViewer::ConnectMenus() {
  auto on = [this](const char* name, auto fn) {
    if (QAction* a = Item(name)) {
      a->setProperty("clickHandler", true);
      connect(a, &QAction::triggered, this, [fn, a] { fn(a); });
    }
  };
  auto both = [&](const char* main, auto fn) {
    on(main, fn);
    const std::string twin = Twin(main);
    if (!twin.empty()) on(twin.c_str(), fn);
  };
  // A checkable item has toggled itself when it fires: its twin follows,
  // and the handler reads the new state from the main item.
  auto toggle = [&](const char* main, auto fn) {
    both(main, [this, main, fn](QAction* a) {
      SetChecked(main, a->isChecked());
      fn(a);
    });
  };
  for (const char* v : {"mPlan", "mFront", "mBack", "mLeft", "mRight", "mSouthEast", "mSouthWest", "mNorthEast",
                        "mNorthWest", "mPerspective"})
    both(v, [this](QAction* a) { ParallelViewClick(a); });
  both("mShowAll", [this](QAction*) { mShowAllClick(); });
  both("mWalkthrough", [this](QAction*) { mWalkthroughClick(); });
  toggle("mAutoRot", [this](QAction*) { mpAutoRotClick(); });
  toggle("mFixedDistance", [this](QAction*) { ChkFixDistClick(); });
  toggle("mLimitRotAng", [this](QAction*) { mLimitRotAngClick(); });
  for (const char* m : {"mWireframe", "mHLR", "mFlatShaded", "mShadedTextured", "mShowAllEdges", "BtnWireframe",
                        "BtnHLR", "BtnFlatShaded", "BtnShadedTextured"})
    both(m, [this](QAction* a) { DisplayModeClick(a); });
  both("mRaytrace", [this](QAction*) { TBRaytraceClick(); });
  on("BtnRaytrace", [this](QAction*) { TBRaytraceClick(); });
  toggle("mAutoRaytrace", [this](QAction*) { mpAutoRaytraceClick(); });
  toggle("mFilter", [this](QAction*) { mpFilterClick(); });
  on("mpScrollbars", [this](QAction*) { mpScrollbarsClick(); });
  toggle("mUse3DHardware", [this](QAction*) { mUse3DHardwareClick(); });
  both("mBackground", [this](QAction*) { mpBackgroundClick(); });
  both("mFullScreenMode", [this](QAction*) { ToggleFullScreenMode(); });
  both("mSaveScreen", [this](QAction*) { SaveScreen(); });
  on("mExit", [this](QAction*) { close(); });
  on("AddView", [this](QAction*) { SBAddViewClick(); });
  on("UpdateView", [this](QAction*) { SBViewUpdateClick(); });
  on("DeleteView", [this](QAction*) { SBDeleteViewClick(); });
  connect(CBo2cViews, qOverload<int>(&QComboBox::activated), this, [this](int) { CBo2cViewsSelect(); });
  for (const LightRow& l : kLights) on(l.name, [this](QAction* a) { SBLtToggleClick(a); });
  on("BtnDayNight", [this](QAction*) { SBDayNightClick(); });
  for (const auto& [item, bar] : kToolbarItems) {
    both(item, [this](QAction* a) { ToolbarItemClick(a); });
    QWidget* w = Bar(bar);
    auto sync = [this, item = item, w](bool) { SetChecked(item, !w->isHidden()); };
    if (auto* t = qobject_cast<QToolBar*>(w)) connect(t, &QToolBar::visibilityChanged, this, sync);
    if (auto* d = qobject_cast<QDockWidget*>(w)) connect(d, &QDockWidget::visibilityChanged, this, sync);
  }
  both("mTAllOn", [this](QAction*) { AllToolbars(true); });
  both("mTAllOff", [this](QAction*) { AllToolbars(false); });
  toggle("mTLockToolbars", [this](QAction*) { LockToolbarsClick(); });
}

void TfObjViewer::ToolbarItemClick(QAction* item) {
  std::string name = platform::QStringToCp1252(item->objectName());
  if (name.rfind("mp", 0) == 0) name = "m" + name.substr(2);
  for (const auto& [menuItem, bar] : kToolbarItems) {
    if (name != menuItem) continue;
    if (QWidget* w = Bar(bar)) {
      w->setVisible(w->isHidden());
      SetChecked(menuItem, !w->isHidden());
    }
  }
}

void TfObjViewer::AllToolbars(bool visible) {
  for (QWidget* w : Bars()) w->setVisible(visible);
  for (const auto& [item, bar] : kToolbarItems) SetChecked(item, visible);
}

void TfObjViewer::SetToolbarsLocked(bool locked) {
  for (QWidget* w : Bars()) {
    if (auto* t = qobject_cast<QToolBar*>(w)) t->setMovable(!locked);
    if (auto* d = qobject_cast<QDockWidget*>(w))
      d->setFeatures(locked ? QDockWidget::DockWidgetClosable
                            : QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                                  QDockWidget::DockWidgetFloatable);
  }
}

void TfObjViewer::LockToolbarsClick() {
  const bool locked = Checked("mTLockToolbars");
  SetToolbarsLocked(locked);
  try {
    TKVIniFile ini(GetPathFolder(PATH_GUI_FILES, true) + kViewerToolbarIni);
    ini.WriteString("Toolbars", "Locked", locked ? "True" : "False");
  } catch (const EIniFileError&) {
    // The lock holds for this window even when it cannot be kept.
  }
}

// ---- layout -------------------------------------------------------------------------------

std::string TfObjViewer::LayoutFile(const char* name) const { return GetPathFolder(PATH_GUI_FILES, false) + name; }

void TfObjViewer::SetupLayout() {
  const auto limit = [](const char* key, int def) { return std::abs(Read_Ini_Integer("o2cViewer", key, def)); };
  int maxW = limit("o2c Max Width", 0), maxH = limit("o2c Max Height", 0);
  if (maxW != 0 && maxW < 256) maxW = 256;
  if (maxH != 0 && maxH < 256) maxH = 256;
  PanelO2CContainer->setMaximumSize(maxW == 0 ? QWIDGETSIZE_MAX : maxW, maxH == 0 ? QWIDGETSIZE_MAX : maxH);
  PanelO2CContainer->setMinimumSize(std::max(256, limit("o2c Min Width", 256)),
                                    std::max(256, limit("o2c Min Height", 256)));
  for (const char* p : {"PanelEyeX", "PanelEyeY", "PanelEyeZ", "PanelVRPx", "PanelVRPy", "PanelVRPz",
                        "PanelConeAngle", "PanelZoom", "PanelXRot", "PanelZRot", "PanelPanX", "PanelPanY"})
    if (auto* l = Control<QLabel>(p)) l->setMinimumWidth(24);
  const double scale = DpiOfWindow(this) / 96.0;
  auto px = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
  if (auto* d = qobject_cast<QDockWidget*>(Bar("TBEditMaterial"))) d->widget()->setMinimumWidth(px(200));
  FitMaterialWindowHeight();
  if (auto* d = qobject_cast<QDockWidget*>(Bar("TBMaterialColor"))) {
    d->widget()->setMinimumWidth(px(200));
    if (auto* cube = Control<QWidget>("PanelClrCube")) cube->setMinimumHeight(px(150));
  }
  if (auto* d = qobject_cast<QDockWidget*>(Bar("TBMaterials"))) d->widget()->setMinimumSize(px(120), px(240));
  if (auto* d = qobject_cast<QDockWidget*>(Bar("TBViewScheme"))) d->widget()->setMinimumSize(px(120), px(120));
  if (auto* d = qobject_cast<QDockWidget*>(Bar("TBTrackXRot"))) {
    d->widget()->setFixedWidth(px(24));
    d->widget()->setMinimumHeight(px(48));
  }
  if (auto* d = qobject_cast<QDockWidget*>(Bar("TBTrackZRot"))) {
    d->widget()->setFixedHeight(px(24));
    d->widget()->setMinimumWidth(px(128));
  }
}

void TfObjViewer::FitMaterialWindowHeight() {
  // Fixed to the bottom of its last row, and never below 256 pixels: its
  // captions and fonts are known only once the texts are set and the window
  // scaled, so this runs again when it is first shown.
  auto* d = qobject_cast<QDockWidget*>(Bar("TBEditMaterial"));
  if (!d) return;
  const int floor = static_cast<int>(std::lround(256 * DpiOfWindow(this) / 96.0));
  QLayout* rows = d->widget()->layout();
  d->widget()->setFixedHeight(std::max(floor, rows ? rows->minimumSize().height() : 0));
}

void TfObjViewer::ScaleToolbars(bool useCurrent) {
  const int toolbarPoints = Read_Ini_Integer("Toolbars", "Point_Size", font().pointSize());
  const int dialogPoints = Read_Ini_Integer("Dialogs", "Point_Size", font().pointSize());
  const TKVIniFile gui(LayoutFile(kViewerGuiFile));
  const int current = DpiOfWindow(this);
  for (QWidget* w : Bars()) {
    const std::string name = platform::QStringToCp1252(w->objectName());
    int ppi = useCurrent ? current : gui.ReadInteger(name, "PPI", current);
    if (ppi < 48 || ppi > 960) ppi = current;  // a damaged layout file
    const bool toolbarFont = qobject_cast<QToolBar*>(w) || name == "TBTrackXRot" || name == "TBTrackZRot";
    const int points = std::clamp(toolbarFont ? toolbarPoints : dialogPoints, 4, 72);
    QFont f = w->font();
    f.setPixelSize(std::max(1, points * ppi / 72));
    w->setFont(f);
    w->setProperty("PPI", ppi);
    if (auto* t = qobject_cast<QToolBar*>(w)) {
      const int icon = icon_size_get() * ppi / 96;
      t->setIconSize(QSize(icon, icon));
    }
  }
}

void TfObjViewer::RestoreLayout() {
  const std::string file = LayoutFile(kViewerGuiFile);
  const bool fromFile = platform::FileExists(file) && FDpi->Restored;
  ScaleToolbars(!fromFile);
  if (!fromFile) return;
  const TKVIniFile gui(file);
  const QByteArray state = QByteArray::fromBase64(QByteArray::fromStdString(gui.ReadString(kLayoutSection, "State", "")));
  // A state Qt does not accept leaves the bars where construction put them.
  if (!state.isEmpty()) restoreState(state);
}

void TfObjViewer::SaveLayout() {
  try {
    TKVIniFile gui(GetPathFolder(PATH_GUI_FILES, true) + kViewerGuiFile);
    gui.WriteString(kLayoutSection, "State", saveState().toBase64().toStdString());
    for (QWidget* w : Bars()) {
      const QVariant ppi = w->property("PPI");
      gui.WriteInteger(platform::QStringToCp1252(w->objectName()), "PPI", ppi.isValid() ? ppi.toInt() : 96);
    }
  } catch (const EIniFileError&) {
    // The next window starts from the default layout.
  }
}

// ---- full screen and the screen picture ---------------------------------------------------

void TfObjViewer::ToggleFullScreenMode() {
  const std::vector<QWidget*> bars = Bars();
  if (!FFullScreen) {
    FBarsVisible.clear();
    for (QWidget* w : bars) FBarsVisible.push_back(!w->isHidden());
    for (QWidget* w : bars) w->hide();
    FNormalState = windowState();
    FNormalBounds = (windowState() & Qt::WindowMaximized) ? normalGeometry() : geometry();
    menuBar()->hide();
    setWindowFlag(Qt::FramelessWindowHint, true);
    setWindowState(windowState() | Qt::WindowMaximized);
    show();
  } else {
    menuBar()->show();
    setWindowFlag(Qt::FramelessWindowHint, false);
    if (FNormalState & Qt::WindowMaximized) {
      setWindowState(FNormalState);
    } else {
      setWindowState(FNormalState & ~Qt::WindowMaximized);
      setGeometry(FNormalBounds);
    }
    show();
    for (size_t i = 0; i < bars.size() && i < FBarsVisible.size(); ++i) bars[i]->setVisible(FBarsVisible[i]);
  }
  FFullScreen = !FFullScreen;
  SetChecked("mFullScreenMode", FFullScreen);
}

void TfObjViewer::SaveScreen() {
  if (!FPlayer) return;
  const QImage picture = FPlayer->grabFramebuffer().convertToFormat(QImage::Format_RGB888);
  TImageSaveDialog dialog(this, picture);
  std::string title = platform::QStringToCp1252(windowTitle());
  const size_t colon = title.rfind(" : ");
  if (colon != std::string::npos) title = title.substr(colon + 3);
  for (char& c : title)
    if (std::string("\\/:*?\"<>|").find(c) != std::string::npos) c = '_';
  dialog.SetFileName(TrimBlanks(title));
  const int32_t awareness = DpiSetAwareness(0);
  const bool chosen = dialog.Execute();
  DpiSetAwareness(awareness);
  if (!chosen) return;
  if (dialog.SaveImage(true, true)) SetPathFolder(dialog.SaveFileName, PATH_SHADER, false);
}

bool TfObjViewer::IsParallel() const {
  if (!FPlayer) return false;
  std::array<double, 3> focal{}, eye{};
  double tanHalf = 0;
  bool parallel = false;
  FPlayer->GetViewing3DEx(focal, eye, tanHalf, parallel);
  return parallel;
}

}  // namespace krvn
