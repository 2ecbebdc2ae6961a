// The object viewer's texts: every caption and hint by message number, the
// items the viewer does not offer, the filter scopes, the check states kept
// in the drawing, the player's settings and the layout INI file, the
// shortcuts and the tool-bar lock.
#include <QtGui/QAction>
#include <QtGui/QKeySequence>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>

#include <string>

#include "core/folders.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "o2c/viewer/object_viewer.h"
#include "o2c/viewer/o2c_view.h"
#include "platform/qt_text.h"
#include "platform/toolbar_image_list.h"

namespace krvn {

namespace {

QString Msg(int32_t n) { return platform::Cp1252ToQString(msg_get(n)); }

// The menu-item setter: caption and hint.
void MenuText(TfObjViewer& v, const char* name, int32_t n) {
  if (QAction* a = v.Item(name)) {
    a->setText(Msg(n));
    a->setToolTip(Msg(n));
    a->setStatusTip(Msg(n));
  } else if (QMenu* m = v.Menu(name)) {
    m->setTitle(Msg(n));
    m->menuAction()->setToolTip(Msg(n));
  }
}

// A caption only, for the main-menu item and its popup twin.
void CaptionTwins(TfObjViewer& v, const std::string& name, int32_t n) {
  const std::string twin = "mp" + name.substr(1);
  for (const std::string& each : {name, twin}) {
    if (QAction* a = v.Item(each.c_str())) a->setText(Msg(n));
    else if (QMenu* m = v.Menu(each.c_str())) m->setTitle(Msg(n));
  }
}

void PanelText(TfObjViewer& v, const char* name, int32_t caption, int32_t hint) {
  if (auto* l = v.Control<QLabel>(name)) {
    l->setText(Msg(caption));
    l->setToolTip(Msg(hint));
  }
}

struct FilterRow {
  const char* key;
  int32_t message;
  int32_t scope;  // 0 colours, 1 images, 2 both
};

constexpr FilterRow kFilters[] = {
    {"None", 6834, 2},         {"Sepia", 6835, 2},        {"Greyscale", 6836, 2},   {"Transparent", 6837, 0},
    {"Bright", 6838, 0},       {"Dark", 6839, 0},         {"Metal", 6840, 0},       {"Lit", 6841, 0},
    {"Mix", 6842, 0},          {"Invert", 6843, 2},       {"Newsprint", 6844, 1},   {"Huey", 6845, 1},
    {"Bump", 6846, 1},         {"OilPaint", 6964, 1},     {"AutoContrast", 6965, 1}, {"SprayPaint", 6984, 1},
    {"Threshold", 6986, 1},    {"Wavy", 6988, 1},         {"Grid", 6966, 1},        {"Sharp", 6967, 1},
    {"Engrave", 6968, 1},      {"Edges", 6969, 1},        {"Mosaic", 6970, 1},      {"Blurry", 6971, 1},
    {"Bleed", 6972, 1},        {"Checkerboard", 6973, 1}, {"Enhance", 6974, 1},     {"Gamma", 6976, 1},
    {"Mirror", 6977, 1},       {"FewerColors", 6978, 1},  {"Motion", 6980, 1},      {"Noisy", 6981, 1},
    {"Despeckle", 6982, 1},    {"Text", 6985, 1},         {"Seamless", 6987, 1},    {"Watercolor", 6989, 1},
};

constexpr std::pair<const char*, int32_t> kFilterGroups[] = {
    {"Artistic", 7028}, {"Color", 7029},    {"Detail", 7030}, {"Distort", 7031}, {"Lighting", 7032},
    {"Painting", 7033}, {"Retro", 7034},    {"Text", 7035},   {"Special", 7036},
};

constexpr std::pair<const char*, int32_t> kMenuItems[] = {
    {"mSaveTextures", 6847},      {"mAddView", 6850},          {"mPopUpViewAdd", 6850},
    {"mAvailViews", 6851},        {"mBatchViews", 6848},       {"mClearMatName", 6852},
    {"mCopyMaterial", 6853},      {"mEditMatName", 6854},      {"mFileClose", 6855},
    {"mFileOpen", 6856},          {"mFileReOpen", 6857},       {"mIconLarge", 6858},
    {"mIconSmall", 6859},         {"mManageViews", 6860},      {"mPopUpViewManager", 6860},
    {"mPasteMaterial", 6861},     {"mPlayAllViews", 6862},     {"mPopUpDeleteScheme", 6863},
    {"mPopUpDeleteView", 6864},   {"mPopUpLockScheme", 6865},  {"mPopUpRenameScheme", 6866},
    {"mPopUpRenameView", 6867},   {"mPopUpUnlockScheme", 6868}, {"mPopUpViewUpdate", 6869},
    {"mUpdateView", 6869},        {"mRedo", 6870},             {"mResetObject", 6871},
    {"mSaveAsScheme", 6872},      {"mSaveMaterial", 6873},     {"mSaveScheme", 6874},
    {"mSchemeMenu", 6875},        {"mSchemeNone", 6876},       {"mSchemes", 6877},
    {"mUndo", 6884},              {"mWebPublish", 6849},       {"mFullScreenMode", 7026},
    {"mpFullScreenMode", 7026},   {"mSaveScreen", 7027},       {"mpSaveScreen", 7027},
};

constexpr std::pair<const char*, int32_t> kCaptions[] = {
    {"mFile", 5326},        {"mSaveObject", 5327},    {"mSaveImage", 5328},   {"mView", 5329},
    {"mPlan", 5330},        {"mElevation", 5331},     {"mIsometric", 5332},   {"mExit", 5333},
    {"mFront", 5334},       {"mBack", 5335},          {"mRight", 5336},       {"mLeft", 5337},
    {"mShowAll", 5338},     {"mSouthEast", 5339},     {"mSouthWest", 5340},   {"mNorthEast", 5341},
    {"mNorthWest", 5342},   {"mDisplayMode", 5343},   {"mRaytrace", 5344},    {"mWireframe", 5345},
    {"mHLR", 5346},         {"mFlatShaded", 5347},    {"mShadedTextured", 5348}, {"mPerspective", 5349},
    {"mEdit", 5361},        {"mCopy", 5362},          {"mCopyRaytrace", 5363}, {"mToolbars", 5368},
    {"mFilter", 5378},      {"mTAllOn", 5379},        {"mTAllOff", 5385},     {"mFixedDistance", 5386},
    {"mTLockToolbars", 5387}, {"mTViewStats", 5388},  {"mLimitRotAng", 5402}, {"mAutoRaytrace", 5403},
    {"mCopyHTML", 5404},    {"mBackground", 5405},    {"mpScrollbars", 5406}, {"mShowAllEdges", 5407},
    {"mWalkthrough", 5408}, {"mAutoRot", 5409},       {"mInfo", 5411},        {"mUse3DHardware", 5412},
};

struct BarText {
  const char* item;
  const char* bar;
  int32_t message;
};

constexpr BarText kBars[] = {
    {"mTDisplayMode", "TBDisplayMode", 5369},     {"mTLights", "TBLights", 5370},
    {"mTPan", "TBPan", 5371},                     {"mTParallelViews", "TBParallel", 5372},
    {"mTRotate", "TBRotate", 5373},               {"mTRotateX", "TBTrackXRot", 5374},
    {"mTRotateZ", "TBTrackZRot", 5375},           {"mTViews", "TBo2cViews", 5376},
    {"mTWalkthrough", "TBWalkThrough", 5377},     {"mTViewStatsEye", "TBViewStatsEye", 5381},
    {"mTViewStatsRot", "TBViewStatsRot", 5382},   {"mTViewStatsPan", "TBViewStatsPan", 5383},
    {"mTViewStatsZoom", "TBViewStatsZoom", 5384}, {"mTEditColor", "TBMaterialColor", 6878},
    {"mTEditMaterial", "TBEditMaterial", 6879},   {"mTFileEdit", "TBFileEdit", 6880},
    {"mTInformation", "TBInformation", 6881},     {"mTMaterials", "TBMaterials", 6882},
    {"mTSchemes", "TBViewScheme", 6883},
};

struct PanelRow {
  const char* name;
  int32_t caption, hint;
};

constexpr PanelRow kPanels[] = {
    {"PanelEyeX", 5389, 5413}, {"PanelEyeY", 5390, 5414},      {"PanelEyeZ", 5391, 5415},
    {"PanelVRPx", 5392, 5416}, {"PanelVRPy", 5393, 5417},      {"PanelVRPz", 5394, 5418},
    {"PanelConeAngle", 5395, 5419}, {"PanelZoom", 5396, 5420}, {"PanelXRot", 5397, 5421},
    {"PanelZRot", 5398, 5422}, {"PanelPanX", 5399, 5423},      {"PanelPanY", 5400, 5424},
};

constexpr std::pair<const char*, int32_t> kTextureItems[] = {
    {"pmMatRotate90CW", 6983}, {"pmMatRotate90CCW", 6991}, {"pmMatRotate180", 6992},
    {"pmMatMirror", 6993},     {"pmMatFlip", 6975},
};

void SetCheckTwins(TfObjViewer& v, const std::string& name, bool on) {
  for (const std::string& each : {name, "mp" + name.substr(1)})
    if (QAction* a = v.Item(each.c_str())) a->setChecked(on);
}

}  // namespace

void SetViewerTexts(TfObjViewer& v) {
  // 1. Caption and the items the viewer does not offer.
  v.setWindowTitle(Msg(3489));
  for (const char* hidden : {"mFileOpen", "mFileReOpen", "mFileClose", "mFileSeparator", "mWebPublish"})
    if (QAction* a = v.Item(hidden)) a->setVisible(false);

  // 2. Filters: the same caption and scope in the three menus.
  for (const char* prefix : {"mFilter", "mpFilter", "pmMatFilter"}) {
    for (const FilterRow& f : kFilters) {
      if (QAction* a = v.Item((std::string(prefix) + f.key).c_str())) {
        a->setText(Msg(f.message));
        a->setToolTip(Msg(f.message));
        platform::TUserImageList::SetTag(a, f.scope);
      }
    }
    for (const auto& [group, message] : kFilterGroups)
      if (QMenu* m = v.Menu((std::string(prefix) + "s" + group).c_str())) m->setTitle(Msg(message));
  }
  for (const char* menu : {"mFilters", "mpFilters", "pmMatFilters"})
    if (QMenu* m = v.Menu(menu)) m->setTitle(Msg(6833));
  if (QMenu* m = v.Menu("pmMatEditTexture")) m->setTitle(Msg(6990));
  for (const auto& [name, message] : kTextureItems) {
    if (QAction* a = v.Item(name)) {
      a->setText(Msg(message));
      platform::TUserImageList::SetTag(a, 1);
    }
  }

  // 3. and 4. Menu items.
  for (const auto& [name, message] : kMenuItems) MenuText(v, name, message);
  for (const auto& [name, message] : kCaptions) CaptionTwins(v, name, message);
  SetCheckTwins(v, "mShadedTextured", true);
  if (QMenu* m = v.Menu("mpDisplayMode")) m->setTitle(Msg(5369));

  // 5. The Toolbars menu and the bars' captions.
  for (const BarText& b : kBars) {
    const std::string twin = std::string("mp") + (b.item + 1);
    for (const std::string& each : {std::string(b.item), twin})
      if (QAction* a = v.Item(each.c_str())) a->setText(Msg(b.message));
    if (QWidget* bar = v.Bar(b.bar)) bar->setWindowTitle(Msg(b.message));
  }
  for (const char* each : {"mTSchemes", "mpTSchemes"})
    if (QAction* a = v.Item(each)) a->setText(Msg(6883));
  if (QWidget* bar = v.Bar("TBViewScheme")) bar->setWindowTitle(Msg(6963));
  for (const char* resizable : {"TBMaterialColor", "TBEditMaterial"})
    if (auto* dock = qobject_cast<QDockWidget*>(v.Bar(resizable)))
      dock->setFeatures(dock->features() | QDockWidget::DockWidgetFloatable | QDockWidget::DockWidgetMovable);

  // 6. The read-outs' caption panels.
  for (const PanelRow& p : kPanels) PanelText(v, p.name, p.caption, p.hint);

  // 7. The material tool windows' own controls are filled with them.
  const std::pair<const char*, int32_t> kMaterialTexts[] = {
      {"ChkBothFace", 6894}, {"ChkRefIdeal", 6895}, {"ChkSelfLit", 6896}, {"ChkTexCol", 6897},
      {"ChkTexMask", 6898},  {"ChkTexRefl", 6899},  {"LblAmb", 6900},     {"LblDif", 6901},
      {"LblOpa", 6902},      {"LblRef", 6903},      {"LblSpec", 6904}};
  for (const auto& [name, message] : kMaterialTexts) {
    if (auto* b = v.Control<QAbstractButton>(name)) b->setText(Msg(message));
    else if (auto* l = v.Control<QLabel>(name)) l->setText(Msg(message));
  }
  for (const auto& [name, message] : {std::pair{"PanelColDif", 6905}, std::pair{"PanelOldColDif", 6905},
                                      std::pair{"PanelColSpec", 6906}, std::pair{"PanelOldColSpec", 6906}})
    if (QWidget* w = v.Control<QWidget>(name)) w->setToolTip(Msg(message));
  if (auto* l = v.Control<QLabel>("LblMatSchemeName")) l->setText(QStringLiteral("<None>"));
  if (auto* b = v.Control<QAbstractButton>("SBtnApplyToAll")) {
    b->setText(Msg(6912));
    b->setToolTip(Msg(6912));
    b->setCheckable(true);
    b->setChecked(false);
  }

  // 8. Check states kept with the drawing and the player's own setting.
  const std::pair<const char*, const char*> kSwitches[] = {{"mFixedDistance", "KV_o2cFixDis"},
                                                          {"mLimitRotAng", "KV_o2cLimAng"},
                                                          {"mAutoRaytrace", "KV_o2cAutRay"},
                                                          {"mShowAllEdges", "KV_o2cShoEdg"}};
  for (const auto& [item, atr] : kSwitches) {
    SetCheckTwins(v, item, false);
    SetCheckTwins(v, item, HeaderSwitch(atr));
  }
  SetCheckTwins(v, "mUse3DHardware", PlayerSettingInt("Use3DHardware", 0) == 1);

  // 9. Shortcuts.
  if (QAction* a = v.Item("mAddView")) a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  if (QAction* a = v.Item("mCopyMaterial")) a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  if (QAction* a = v.Item("mPasteMaterial")) a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));

  // 10. The lock and the bars that start hidden.
  {
    const TKVIniFile ini(GetPathFolder(PATH_GUI_FILES, false) + kViewerToolbarIni);
    const bool locked = SameTextIgnoringCase(TrimBlanks(ini.ReadString("Toolbars", "Locked", "False")), "True");
    SetCheckTwins(v, "mTLockToolbars", locked);
    v.SetToolbarsLocked(locked);
  }
  for (const char* hidden : {"TBTrackXRot", "TBTrackZRot", "TBInformation"})
    if (QWidget* bar = v.Bar(hidden)) bar->setVisible(false);
}

}  // namespace krvn
