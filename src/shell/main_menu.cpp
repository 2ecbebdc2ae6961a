// The trees of the main window's menu bar. Each menu is a table of rows in
// menu order: depth (submenu level), name, kind, value (key code, dialog
// command or handler tag) and caption line. Items whose handler belongs to a
// command the program does not have yet show disabled.
#include <QtGui/QAction>
#include <QtWidgets/QMenuBar>
#include <map>
#include <vector>

#include "core/file_names.h"
#include "core/folders.h"
#include "core/settings.h"
#include "o2c/export/scene_export_run.h"
#include "o2c/player/player_available.h"
#include "database/undo_buffer.h"
#include "platform/qt_text.h"
#include "shell/about_box.h"
#include "shell/context_xref_actions.h"
#include "shell/edit_commands.h"
#include "shell/file_commands.h"
#include "shell/import_export_commands.h"
#include "commands/key_input.h"
#include "shell/label_file_editor.h"
#include "shell/main_window.h"
#include "shell/menu_items.h"
#include "shell/pdf_menu_commands.h"
#include "shell/reference_menu_commands.h"
#include "shell/shell_open.h"
#include "shell/symbol_browser_frame.h"
#include "shell/symbol_layer_menu.h"
#include "shell/toolbar_dialogs.h"
#include "shell/view_menu_commands.h"
#include "text/paragraph/spell_check.h"

namespace krvn {

namespace {

enum class Kind { Submenu, Key, Command, Handler, Separator, Literal };

struct Row {
  int depth;
  const char* name;
  Kind kind;
  int value;
  int line;
  const char* literal = nullptr;
};

// Handlers the program has; every other handler item waits for its command.
MenuHandler BuiltHandler(TfTalvex* owner, const std::string& name) {
  static const char* const kExit[] = {"mExit", "mStartExit", "mShaderExit"};
  for (const char* n : kExit)
    if (name == n) return [owner](QAction*) { owner->close(); };
  if (name.size() >= 9 && name.compare(name.size() - 9, 9, "HelpAbout") == 0)
    return [](QAction*) { ShowAboutBox(); };
  if (MenuHandler h = FileCommandHandler(owner, name)) return h;
  if (MenuHandler h = EditCommandHandler(owner, name)) return h;
  if (MenuHandler h = WindowCommandHandler(owner, name)) return h;
  if (name == "mSymbolBrowser") return [](QAction*) { ToggleSymbolBrowser(); };
  // The shader file items act on the shade windows.
  if (name == "mShaderSave" || name == "mShaderSaveAs")
    return [quiet = name == "mShaderSave"](QAction*) {
      if (ShadeHandoff* shade = CurrentShadeHandoff()) shade->SaveActive(quiet);
    };
  if (name == "mShaderSaveAll")
    return [](QAction*) {
      if (ShadeHandoff* shade = CurrentShadeHandoff()) shade->SaveAll();
    };
  if (name == "mObjViewer" && PlayerAvailable) return [](QAction*) { ObjectViewerMenuCommand(); };
  if (MenuHandler h = ToolbarCommandHandler(owner, name)) return h;
  if (MenuHandler h = LabelEditorCommandHandler(owner, name)) return h;
  if (MenuHandler h = HelpCommandHandler(owner, name)) return h;
  if (MenuHandler h = ViewMenuCommandHandler(owner, name)) return h;
  if (MenuHandler h = ImportExportCommandHandler(owner, name)) return h;
  if (MenuHandler h = ReferenceCommandHandler(owner, name)) return h;
  if (MenuHandler h = SymbolLayerCommandHandler(owner, name)) return h;
  if (MenuHandler h = XrefContextHandler(name)) return h;
  if (MenuHandler h = PdfMenuCommandHandler(name)) return h;
  return nullptr;
}

}  // namespace

// Adds the rows below parent; returns nothing, the items are found by name.
static void AddRows(TMenuItemClass& m, TfTalvex* owner, QAction* parent, const std::vector<Row>& rows) {
  std::vector<QAction*> parents{parent};
  for (const Row& r : rows) {
    parents.resize(static_cast<size_t>(r.depth) + 1);
    QAction* p = parents.back();
    QAction* made = nullptr;
    switch (r.kind) {
      case Kind::Submenu: made = m.AddSubmenuN(p, r.name, r.line); break;
      case Kind::Key: made = m.AddKeyItemN(p, r.name, r.value, r.line); break;
      case Kind::Command: made = m.AddCommandItem(p, r.name, r.value, r.line); break;
      case Kind::Separator: m.AddSeparator(p); break;
      case Kind::Handler:
      case Kind::Literal: {
        MenuHandler h = BuiltHandler(owner, r.name);
        const bool built = static_cast<bool>(h);
        made = r.kind == Kind::Literal ? m.AddSubItem(p, r.name, std::move(h), r.value, r.literal)
                                       : m.AddSubItemN(p, r.name, std::move(h), r.value, r.line);
        if (!built) made->setEnabled(false);
        if (int32_t key = ShapeFamilyKey(r.name); key || (key = DisplayToggleKey(r.name)))
          made->setProperty("viaKey", key);
        break;
      }
    }
    if (r.kind == Kind::Submenu) parents.push_back(made);
  }
}

// A menu without a refresh of its own gets the drawing-mode refresh, so that
// its items follow the commands the program has when it opens.
using K = Kind;

void TMenuItemClass::BuildStartFileMenu() {
  QAction* top = AddRootItemN(owner_->KorvaneMenu(), "mStartFile", &RefreshMenuItems, 1, 1);
  AddRows(*this, owner_, top,
          {{0, "mStartNew", K::Handler, 0, 2},
           {0, "mStartOpen", K::Handler, 1, 3},
           {0, "", K::Separator, 0, 0},
           {0, "mStartRepair", K::Handler, 10, 353},
           {0, "", K::Separator, 0, 0},
           {0, "mStartPakNGo", K::Submenu, 0, 299},
           {1, "mStartExtractPakNGo", K::Submenu, 0, 304},
           {2, "mStartExtractOnlyPakNGo", K::Handler, 0, 301},
           {2, "mStartExtractOpenPakNGo", K::Handler, 1, 302},
           {2, "", K::Separator, 0, 0},
           {2, "mStartPakNGoSettings", K::Handler, 1, 303},
           {0, "", K::Separator, 0, 0},
           {0, "mStartBatchPlot", K::Handler, 0, 228},
           {0, "", K::Separator, 0, 0},
           {0, "mPDFWatermarkStartMenu", K::Handler, 0, 374},
           {0, "", K::Separator, 0, 0},
           {0, "mPDFMergeStartMenu", K::Handler, 0, 368},
           {0, "", K::Separator, 0, 0},
           {0, "mPDFSecuityStartMenu", K::Submenu, 0, 373},
           {1, "mPDFPermissionsStartMenu", K::Handler, 0, 372},
           {1, "", K::Separator, 0, 0},
           {1, "mPDFPasswordStartMenu", K::Handler, 0, 371},
           {0, "", K::Separator, 0, 0},
           {0, "mStartExit", K::Handler, 0, 20}});
}

void TMenuItemClass::BuildShaderMenus() {
  QAction* file = AddRootItemN(owner_->KorvaneMenu(), "mShaderFile", &RefreshMenuItems, 4, 1);
  AddRows(*this, owner_, file,
          {{0, "mShaderNew", K::Handler, 0, 2},
           {0, "mShaderOpen", K::Handler, 1, 3},
           {0, "mShaderClose", K::Handler, 0, 4},
           {0, "mShaderCloseall", K::Handler, 1, 5},
           {0, "", K::Separator, 0, 0},
           {0, "mShaderSave", K::Handler, 0, 6},
           {0, "mShaderSaveAs", K::Handler, 1, 7},
           {0, "mShaderSaveAll", K::Handler, 2, 8},
           {0, "", K::Separator, 0, 0},
           {0, "mShaderExit", K::Handler, 0, 20}});
  // The shading window's view menu exists only with the ez viewer, which has
  // no form on this system.
}

void TMenuItemClass::BuildFileMenu() {
  QAction* top = AddRootItemN(owner_->KorvaneMenu(), "mFile", &RefreshMenuItems, 2, 1);
  std::vector<Row> rows = {
      {0, "mNew", K::Handler, 0, 2},
      {0, "mOpen", K::Handler, 1, 3},
      {0, "mClose", K::Handler, 0, 4},
      {0, "mCloseall", K::Handler, 1, 5},
      {0, "", K::Separator, 0, 0},
      {0, "mSave", K::Handler, 0, 6},
      {0, "mSaveAs", K::Handler, 1, 7},
      {0, "mSaveAsCopy", K::Handler, 3, 352},
      {0, "mSaveAll", K::Handler, 2, 8},
      {0, "mSaveAsBitmap", K::Handler, 0, 216},
      {0, "", K::Separator, 0, 0},
      {0, "mPakNGo", K::Submenu, 0, 299},
      {1, "mCreatePakNGo", K::Handler, 0, 300},
      {1, "", K::Separator, 0, 0},
      {1, "mExtractPakNGo", K::Submenu, 0, 304},
      {2, "mExtractOnlyPakNGo", K::Handler, 0, 301},
      {2, "mExtractOpenPakNGo", K::Handler, 1, 302},
      {2, "", K::Separator, 0, 0},
      {2, "mPakNGoSettings", K::Handler, 1, 303},
      {0, "", K::Separator, 0, 0},
      {0, "mCrunchFile", K::Handler, 0, 270},
      {0, "", K::Separator, 0, 0},
      {0, "mImport", K::Handler, 0, 9},
      {0, "mExport", K::Submenu, 0, 10},
      {1, "mDwg", K::Submenu, 0, 11},
      {2, "mDwgAll", K::Handler, 1, 12},
      {2, "mDwgOn", K::Handler, 2, 13},
      {1, "mDxf", K::Submenu, 0, 14},
      {2, "mDxfAll", K::Handler, 3, 15},
      {2, "mDxfOn", K::Handler, 4, 16},
      {1, "mDwf", K::Submenu, 0, 263},
      {2, "mDwfAll", K::Handler, 5, 279},
      {2, "mDwfOn", K::Handler, 6, 280},
      {1, "mVRML", K::Handler, 0, 237},
      {1, "mRay", K::Handler, 1, 17},
      {1, "mTxtOut", K::Key, 7104, 230},
      {1, "mExporto2c", K::Handler, 0, 232},
      {1, "mExport3ds", K::Handler, 1, 298},
      {1, "mExportskp", K::Handler, 4, 309},
      {1, "mExportSTL", K::Handler, 2, 264},
  };
  if (Read_Ini_Bool("InHouseTesting", "SHX2EMF", false))
    rows.push_back({1, "mCHREMF", K::Literal, 1, 0, "SHX 2 EMF"});
  const std::vector<Row> tail = {
      {0, "", K::Separator, 0, 0},
      {0, "mPrint", K::Handler, 0, 18},
      {0, "mPrintSetup", K::Handler, 0, 19},
      // Enabled only for a drawing imported with sheet views, which no
      // drawing can be yet.
      {0, "mLaunchLayout", K::Handler, 0, 357},
      {0, "", K::Separator, 0, 0},
      {0, "mPDFWatermark", K::Handler, 0, 374},
      {0, "", K::Separator, 0, 0},
      {0, "mPDFMerge", K::Handler, 0, 368},
      {0, "", K::Separator, 0, 0},
      {0, "mPDFSecuity", K::Submenu, 0, 373},
      {1, "mPDFPermissions", K::Handler, 0, 372},
      {1, "", K::Separator, 0, 0},
      {1, "mPDFPassword", K::Handler, 0, 371},
      {0, "", K::Separator, 0, 0},
      {0, "mExit", K::Handler, 0, 20},
  };
  rows.insert(rows.end(), tail.begin(), tail.end());
  AddRows(*this, owner_, top, rows);
}

void TMenuItemClass::BuildEditMenu() {
  QAction* top = AddRootItemN(owner_->KorvaneMenu(), "mEdit", &RefreshMenuItems, 2, 21);
  std::vector<Row> rows = {
      {0, "mEditUndo", K::Handler, 1, 22},
      {0, "mEditRedo", K::Handler, 2, 23},
  };
  if (Read_Debug_Bool("InHouseTesting", false) || Read_Debug_Bool("ShowUndoHistory", false))
    rows.push_back({0, "mEditShowUndoHistory", K::Literal, 0, 0, "Show Undo History"});
  if (GetLabelFileEditor().Enabled())
    rows.push_back({0, "mLabelFileEditor", K::Literal, 0, 0, "Label File Editor"});
  if (Read_Debug_Bool("InHouseTesting", false))
    rows.push_back({0, "mReloadMessages", K::Literal, 0, 0, "Reload Messages"});
  const std::vector<Row> tail = {
      {0, "", K::Separator, 0, 0},
      {0, "mEditCut", K::Handler, 3, 24},
      {0, "mEditCopy", K::Handler, 4, 25},
      {0, "mEditPaste", K::Handler, 5, 26},
      {0, "mEditPasteSpecial", K::Handler, 6, 27},
      {0, "mEditPasteAsMenu", K::Handler, 8, 322},
      {0, "mEditSelect", K::Handler, 7, 28},
      {0, "", K::Separator, 0, 0},
      {0, "mSearchReplace", K::Command, 187, 292},
      {0, "", K::Separator, 0, 0},
      {0, "mKVMove", K::Key, 545, 29},
      {0, "mKVCopy", K::Key, 546, 30},
      {0, "mKVRotate", K::Key, 547, 31},
      {0, "mKVMirror", K::Key, 582, 32},
      {0, "mKVStretch", K::Key, 583, 33},
      {0, "mKVEnlarge", K::Key, 584, 34},
      {0, "mKVErase", K::Key, 548, 35},
      {0, "mKVChange", K::Key, 612, 36},
      {0, "", K::Separator, 0, 0},
      {0, "mErasePart", K::Key, 613, 37},
      {0, "", K::Separator, 0, 0},
      {0, "mLineClean", K::Submenu, 0, 38},
      {1, "m1lntrim", K::Key, 585, 39},
      {1, "m2lntrim", K::Key, 586, 40},
      {1, "mfreeTrim", K::Key, 587, 41},
      {1, "mWeldLine", K::Key, 588, 42},
      {0, "mWallCleanUp", K::Submenu, 0, 43},
      {1, "mTClean", K::Key, 589, 44},
      {1, "mLClean", K::Key, 590, 45},
      {1, "mXClean", K::Key, 591, 46},
      {1, "mWeldwall", K::Key, 592, 47},
  };
  rows.insert(rows.end(), tail.begin(), tail.end());
  AddRows(*this, owner_, top, rows);
  // Every undo buffer's captions start with the items' own.
  SetUndoBaseCaptions(platform::QStringToCp1252(owner_->FindMenuItem("mEditUndo", false)->text()),
                      platform::QStringToCp1252(owner_->FindMenuItem("mEditRedo", false)->text()));
  ShowUndoMenuItems(UndoItemsShown());
  RefreshMenuItems(top);
}

void TMenuItemClass::BuildViewMenu() {
  QAction* top = AddRootItemN(owner_->KorvaneMenu(), "mView", &RefreshViewMenu, 2, 48);
  AddRows(*this, owner_, top,
          {{0, "mViewOrtho", K::Key, 385, 49},
           {0, "mViewElevation", K::Submenu, 0, 50},
           {1, "mViewFront", K::Key, 387, 51},
           {1, "mViewBack", K::Key, 388, 52},
           {1, "mViewLeft", K::Key, 389, 53},
           {1, "mViewRight", K::Key, 390, 54},
           {1, "mViewElevationNew", K::Handler, 0, 55},
           {0, "mViewIsometric", K::Key, 392, 56},
           {0, "mViewParallel", K::Key, 384, 57},
           {0, "mViewSetOblique", K::Key, 395, 58},
           {0, "mViewOblique", K::Key, 391, 59},
           {0, "mViewSetPerspective", K::Key, 394, 60},
           {0, "mViewPerspective", K::Key, 386, 61},
           {0, "", K::Separator, 0, 0},
           {0, "mShow2D", K::Handler, 0, 315},
           {0, "mShow3D", K::Handler, 0, 316},
           {0, "mViewDependency", K::Handler, 0, 319},
           {0, "", K::Separator, 0, 0},
           {0, "mManageToolbars", K::Handler, 0, 252},
           {0, "mLockToolbarsToggle", K::Handler, 0, 278},
           {0, "mSymbolBrowser", K::Handler, 0, 254},
           {0, "", K::Separator, 0, 0},
           {0, "mGotoView", K::Key, 552, 66},
           {0, "mMultiView", K::Handler, 0, 67},
           {0, "", K::Separator, 0, 0},
           {0, "mWindowIn", K::Key, 530, 68},
           {0, "mWindowInRecalc", K::Key, 6500, 69},
           {0, "", K::Separator, 0, 0},
           {0, "mToScale", K::Command, 19, 70},
           {0, "", K::Separator, 0, 0},
           {0, "mDisplayMenu", K::Submenu, 0, 336},
           {1, "mSnap_Grid", K::Handler, 0, 337},
           {1, "mWalls", K::Handler, 1, 338},
           {1, "mOrthomode", K::Handler, 2, 339},
           {1, "mTextDisplay", K::Handler, 3, 340},
           {1, "mHatchDisplay", K::Handler, 4, 341},
           {1, "mLineWeightDisplay", K::Handler, 5, 342},
           {1, "mLinetypeDisplay", K::Handler, 6, 343},
           {1, "mDimensionTextDisplay", K::Handler, 7, 344},
           {1, "mSolidFillDisplay", K::Handler, 8, 345},
           {1, "mBitmapDisplay", K::Handler, 9, 346},
           {0, "", K::Separator, 0, 0},
           {0, "mKnockOuts", K::Submenu, 0, 349},
           {1, "mKnockOutDisplay", K::Handler, 10, 347},
           {1, "mShowKnockOutBorders", K::Handler, 0, 348},
           {1, "mKnockOutCompatibilityMode", K::Handler, 0, 350},
           {0, "", K::Separator, 0, 0},
           {0, "mRefresh", K::Key, 27, 71},
           {0, "", K::Separator, 0, 0},
           {0, "mHiddenLineRemoval", K::Handler, 0, 72},
           {0, "mLumbrix", K::Handler, 0, 321},
           {0, "mglShade", K::Command, 108, 73},
           {0, "mQuickShade", K::Key, 6051, 375},
           {0, "mObjViewer", K::Handler, 0, 74},
           {0, "", K::Separator, 0, 0},
           {0, "mRender", K::Submenu, 0, 310},
           {1, "mRenderSettings", K::Handler, 3, 243},
           {1, "mMaterialAssign", K::Handler, 7, 307},
           {1, "mRenderPreferences", K::Handler, 4, 308},
           {1, "", K::Separator, 0, 0},
           {1, "mRenderByColor", K::Handler, 1, 305},
           {1, "mRenderByLayer", K::Handler, 2, 306},
           {1, "", K::Separator, 0, 0},
           {1, "mRenderLoadDMFMerge", K::Handler, 5, 311},
           {1, "mRenderLoadDMFReplace", K::Handler, 6, 313},
           {1, "mRenderSaveDMF", K::Handler, 7, 312},
           {1, "", K::Separator, 0, 0},
           {1, "mO2cTextureOrigin", K::Key, 6508, 258},
           // mViewEzMeeting and the separator after it need the ez viewer.
           {0, "", K::Separator, 0, 0},
           {0, "mViewHyperLinks", K::Submenu, 0, 239},
           {1, "mViewHyperLinkGotoView", K::Handler, 1, 240},
           {1, "mViewHyperLinkURL", K::Handler, 2, 241},
           {1, "mViewHyperLinkFile", K::Handler, 3, 242}});
  owner_->FindMenuItem("mShow2D", false)->setVisible(false);
  owner_->FindMenuItem("mShow3D", false)->setVisible(false);
  RefreshViewMenu(top);
}

void TMenuItemClass::BuildInsertMenu() {
  QAction* top = AddRootItemN(owner_->KorvaneMenu(), "mInsert", &RefreshMenuItems, 2, 75);
  AddRows(*this, owner_, top,
          {{0, "mInsertSymbol", K::Key, 572, 76},
           {0, "mInsXRef", K::Command, 121, 77},
           {0, "mInsSelfXRef", K::Command, 179, 277},
           {0, "mInsertXRefSKP", K::Command, 188, 293},
           {0, "mInserto2c", K::Key, 6507, 233},
           {0, "mInsert3ds", K::Key, 6510, 265},
           {0, "mInsertSTL", K::Key, 6509, 264},
           {0, "mInsertSKP", K::Key, 6522, 285},
           {0, "mPDF", K::Submenu, 0, 363},
           {1, "mInsertPDFDynamic", K::Key, 11039, 365},
           {1, "mInsertPDFFixed", K::Key, 11041, 367},
           {0, "mInsertXLS", K::Command, 181, 286},
           {0, "", K::Separator, 0, 0},
           {0, "mInsertText", K::Key, 593, 78},
           {0, "mInsertMetaFile", K::Command, 131, 79},
           {0, "mInsPic", K::Command, 140, 80},
           {0, "mInsertStamp", K::Handler, 0, 81},
           {0, "mHyperLink", K::Command, 169, 274},
           {0, "", K::Separator, 0, 0},
           {0, "mXref", K::Submenu, 0, 82},
           {1, "mXrefManager", K::Handler, 0, 83},
           {1, "mXrefRefreshAll", K::Handler, 0, 84},
           {1, "mXrefReloadAll", K::Handler, 1, 85},
           {1, "mXref_Suppress", K::Handler, 0, 284},
           {1, "mXref_unSuppress", K::Handler, 2, 283},
           {1, "mXrefOrphans", K::Handler, 0, 86},
           {1, "mXrefClip", K::Command, 143, 245},
           {1, "mInherit", K::Key, 2107, 294},
           {1, "mInheritHatchFill", K::Key, 2110, 351},
           {1, "mXRefHide", K::Command, 199, 326},
           {1, "mHidden", K::Submenu, 0, 323},
           {2, "mXRefUpdateHideAll", K::Handler, 0, 324},
           {2, "mXRefUnHideAll", K::Handler, 1, 325},
           {1, "mNestedClips", K::Handler, 0, 328},
           {0, "mBmpOrphan", K::Handler, 1, 276},
           {0, "", K::Separator, 0, 0},
           {0, "mSymLayerControl", K::Submenu, 0, 358},
           {1, "mSymLayerNone", K::Handler, 0, 359},
           {1, "mSymLayerByDefinition", K::Handler, 1, 360},
           {1, "mSymLayerByInstance", K::Handler, 2, 361},
           {0, "", K::Separator, 0, 0},
           {0, "mPDFManagement", K::Submenu, 0, 370},
           {1, "mPDFSettings", K::Handler, 0, 366},
           {1, "", K::Separator, 0, 0},
           {1, "mPDFReconvertAll", K::Handler, 0, 369}});
  RefreshMenuItems(top);
  SyncSymLayerMenu();
}

void TMenuItemClass::BuildCreateMenu() {
  QAction* top = AddRootItemN(owner_->KorvaneMenu(), "mCreate", &RefreshMenuItems, 2, 87);
  AddRows(*this, owner_, top,
          {{0, "mLine", K::Key, 7007, 88},
           {0, "mWall", K::Submenu, 0, 89},
           {1, "m2LnWall", K::Key, 7001, 90},
           {1, "m3LnWall", K::Key, 7002, 91},
           {1, "m4LnWall", K::Key, 7003, 92},
           {1, "", K::Separator, 0, 0},
           {1, "mWallstyle", K::Command, 142, 93},
           {0, "mKVWindow", K::Key, 7005, 94},
           {0, "mDoor", K::Key, 7006, 95},
           {0, "mCutWall", K::Key, 7008, 96},
           {0, "", K::Separator, 0, 0},
           {0, "m2dCurves", K::Submenu, 0, 97},
           {1, "m2ptArc2d", K::Key, 7010, 98},
           {1, "m3ptarc2d", K::Key, 7011, 99},
           {1, "mCntrAng2d", K::Key, 7012, 100},
           {1, "mCntrArc2d", K::Key, 7024, 101},
           {1, "mCntrChrd2d", K::Key, 7013, 102},
           {1, "mEndPtRad2d", K::Key, 7014, 103},
           {1, "mEndPtAng2d", K::Key, 7015, 104},
           {1, "mStartDir2d", K::Key, 7016, 105},
           {1, "mtanarc2d", K::Key, 7017, 106},
           {1, "mRadCirc2d", K::Key, 7018, 107},
           {1, "mDiaCirc2d", K::Key, 7019, 108},
           {1, "m3ptCirc2d", K::Key, 7020, 109},
           {1, "mBezier", K::Key, 7021, 110},
           {1, "mBszpline", K::Key, 7022, 111},
           {1, "mCurvData", K::Key, 7023, 112},
           {0, "mPolyline", K::Key, 7025, 113},
           {0, "mEllipse", K::Key, 7026, 114},
           {0, "", K::Separator, 0, 0},
           {0, "mDimension", K::Submenu, 0, 115},
           {1, "mLinearDim", K::Key, 7030, 116},
           {1, "mAngularDim", K::Key, 7031, 117},
           {1, "mDiameterDim", K::Key, 7032, 118},
           {1, "mRadiusDim", K::Key, 7033, 119},
           {0, "mText", K::Submenu, 0, 287},
           {1, "mLineText", K::Key, 7040, 120},
           {1, "mParaText", K::Key, 7042, 288},
           {1, "mMultiText", K::Key, 7043, 289},
           {1, "mBlkAttDef", K::Command, 168, 272},
           {0, "mLeader", K::Key, 7041, 121},
           {0, "mHatch", K::Key, 533, 122},
           {0, "", K::Separator, 0, 0},
           {0, "m3dcurves", K::Submenu, 0, 123},
           {1, "m2ptarc3d", K::Key, 7050, 124},
           {1, "m3ptArc3d", K::Key, 7051, 125},
           {1, "mTanarc3d", K::Key, 7052, 126},
           {1, "mDogLegarc", K::Key, 7053, 127},
           {1, "", K::Separator, 0, 0},
           {1, "mRadCirc3d", K::Key, 7054, 128},
           {1, "mDiaCirc3d", K::Key, 7055, 129},
           {1, "m3ptcirc3d", K::Key, 7056, 130},
           {1, "", K::Separator, 0, 0},
           {1, "mClockwise", K::Key, 7057, 131},
           {1, "mCloseArc", K::Key, 7058, 132},
           {1, "", K::Separator, 0, 0},
           {1, "mContour", K::Key, 7059, 133},
           {0, "m3dsurface", K::Submenu, 0, 134},
           {1, "mHorzPoly", K::Key, 7070, 135},
           {1, "mVertPoly", K::Key, 7071, 136},
           {1, "mRectPoly", K::Key, 7072, 137},
           {1, "mInclinedPoly", K::Submenu, 0, 138},
           {2, "msurface4EdgeParallelgm", K::Handler, 0, 139},
           {2, "msurface4edgetrapez", K::Handler, 1, 140},
           {2, "msurface4EdgeGenIncline", K::Handler, 2, 141},
           {2, "msurface3edgebotincline", K::Handler, 3, 142},
           {2, "msurface3edgetopincline", K::Handler, 4, 143},
           {2, "msurface4edgedVertIncline", K::Handler, 5, 144},
           {2, "msurface3edgepoly", K::Handler, 6, 145},
           {1, "", K::Separator, 0, 0},
           {1, "mTinSurface", K::Key, 7076, 255},
           {1, "mDropMesh", K::Key, 7077, 146},
           {1, "mMeshSurface", K::Key, 7094, 147},
           {1, "", K::Separator, 0, 0},
           {1, "msurfaceVoid", K::Key, 7075, 148},
           {0, "m3dSolid", K::Submenu, 0, 149},
           {1, "mSolidrectblock", K::Key, 7080, 150},
           {1, "mSolidParallelgmBlock", K::Key, 7081, 151},
           {1, "", K::Separator, 0, 0},
           {1, "mSolidHorzSlab", K::Key, 7082, 152},
           {1, "mSolidVertSlab", K::Key, 7083, 153},
           {1, "mSolidRectSlab", K::Key, 7084, 154},
           {1, "mSolidInclineSlab", K::Submenu, 0, 155},
           {2, "mSolid4EdgedParallelogram", K::Handler, 0, 156},
           {2, "msolid4EdgedTrapezoid", K::Handler, 1, 157},
           {2, "msolid4EdgedGeneralIncline", K::Handler, 2, 158},
           {2, "msolid3EdgedBottomIncline", K::Handler, 3, 159},
           {2, "msolid3EdgedTopIncline", K::Handler, 4, 160},
           {2, "msolid4EdgedVerticalIncline", K::Handler, 5, 161},
           {2, "msolid3EdgedPolygon", K::Handler, 6, 162},
           {1, "", K::Separator, 0, 0},
           {1, "mVertCyl", K::Key, 7086, 163},
           {1, "mHorzCyl", K::Key, 7087, 164},
           {1, "", K::Separator, 0, 0},
           {1, "mCone", K::Key, 7088, 165},
           {1, "mTruncCone", K::Key, 7089, 166},
           {1, "", K::Separator, 0, 0},
           {1, "mSphere", K::Key, 7090, 167},
           {1, "mTorus", K::Key, 7091, 168},
           {1, "mrevsurf", K::Key, 7092, 169},
           {1, "", K::Separator, 0, 0},
           {1, "mSolidVoid", K::Key, 7093, 170},
           {0, "", K::Separator, 0, 0},
           {0, "mBoolean3d", K::Command, 5003, 290}});
  RefreshMenuItems(top);
}
void TMenuItemClass::BuildToolsMenu() {
  QAction* top = AddRootItemN(owner_->KorvaneMenu(), "mTools", &RefreshMenuItems, 2, 171);
  // The spelling item and the separator after it come first only with a
  // spelling engine (a dictionary loaded and the INI switch on).
  if (TKRVNSpeller::Get().Available())
    AddRows(*this, owner_, top, {{0, "mSpellCheck", K::Command, 132, 231}, {0, "", K::Separator, 0, 0}});
  AddRows(*this, owner_, top,
          {{0, "mOmode", K::Key, 515, 172},
           {0, "mSnapGrid", K::Key, 531, 173},
           {0, "", K::Separator, 0, 0},
           {0, "mIdentify", K::Key, 579, 174},
           {0, "mCoordinateIdentification", K::Key, 568, 175},
           {0, "mReferencePoint", K::Key, 534, 176},
           {0, "mSnapPnt", K::Key, 535, 177},
           {0, "mDirectory", K::Command, 34, 178},
           {0, "", K::Separator, 0, 0},
           {0, "mLayers", K::Command, 141, 179},
           {0, "mGrids", K::Key, 549, 180},
           {0, "mGeometry", K::Submenu, 0, 181},
           {1, "mGeomDivide", K::Key, 594, 182},
           {1, "mGeomIntersect", K::Key, 595, 183},
           {1, "mGeomOff", K::Key, 596, 184},
           {1, "mGeomTang", K::Key, 597, 185},
           {0, "mMeasure", K::Submenu, 0, 186},
           {1, "mMeasLine", K::Key, 598, 187},
           {1, "mMeasPnt2Pnt", K::Key, 599, 188},
           {1, "", K::Separator, 0, 0},
           {1, "mMeasDiam", K::Key, 600, 189},
           {1, "mMeasRad", K::Key, 601, 190},
           {1, "mMeasChord", K::Key, 602, 191},
           {1, "mMeasArcLen", K::Key, 603, 192},
           {1, "mMeasCircum", K::Key, 604, 193},
           {1, "", K::Separator, 0, 0},
           {1, "mMeasIncAng", K::Key, 605, 194},
           {1, "mMeasExclAng", K::Key, 606, 195},
           {1, "mMeasLineAng", K::Key, 607, 196},
           {1, "", K::Separator, 0, 0},
           {1, "mMeasAreaPerim", K::Key, 608, 197},
           {1, "mMeasTakeOff", K::Key, 609, 198},
           {0, "", K::Separator, 0, 0},
           {0, "mLinkEnt", K::Key, 610, 199},
           {0, "mSelSet", K::Key, 611, 200},
           {0, "", K::Separator, 0, 0},
           {0, "mInputmode", K::Submenu, 0, 201},
           {1, "mInputRelPolar", K::Key, 182, 202},
           {1, "mInputAbsPolar", K::Key, 181, 203},
           {1, "mInputRelCart", K::Key, 180, 204},
           {1, "mInputAbsCart", K::Key, 179, 205},
           {1, "mInputDirDis", K::Key, 240, 229},
           {0, "mOptions", K::Submenu, 0, 206},
           {1, "mDisplay", K::Key, 7100, 207},
           {1, "mObjSnap", K::Key, 7101, 208},
           {1, "m2dsettings", K::Key, 7102, 209},
           {1, "m3dsettings", K::Key, 7103, 210},
           {0, "", K::Separator, 0, 0},
           {0, "mPalette", K::Handler, 0, 211},
           {0, "mTbl", K::Handler, 0, 244},
           {0, "", K::Separator, 0, 0},
           {0, "mExplodeEnts", K::Command, 105, 295},
           {0, "mExtractSmartEnts", K::Command, 190, 296},
           {0, "", K::Separator, 0, 0},
           {0, "mPrefOptions", K::Handler, 0, 212}});
  RefreshMenuItems(top);
}

void TMenuItemClass::BuildToolBoxMenu() {
  QAction* top = AddRootItemN(owner_->KorvaneMenu(), "mToolBox", &RefreshMenuItems, 2, 213);
  // The macro tool box's entries follow the separator.
  AddRows(*this, owner_, top, {{0, "mToolBoxConfigure", K::Handler, 4, 214}, {0, "", K::Separator, 0, 0}});
}

void TMenuItemClass::BuildWindowMenu() {
  QAction* top = AddRootItemN(owner_->KorvaneMenu(), "mWindow", &RefreshWindowMenu, 2 | 4, 215);
  AddRows(*this, owner_, top,
          {{0, "mWindowTileH", K::Handler, 1, 217},
           {0, "mWindowTileV", K::Handler, 2, 218},
           {0, "mWindowCascade", K::Handler, 3, 219},
           {0, "", K::Separator, 0, 0},
           {0, "mWindowNext", K::Handler, 4, 220},
           {0, "mWindowPrevious", K::Handler, 5, 221}});
  RefreshWindowMenu(top);
}

void TMenuItemClass::BuildHelpMenu() {
  QAction* top = AddRootItemN(owner_->KorvaneMenu(), "mHelp", &RefreshMenuItems, 2, 222);
  std::vector<Row> rows = {{0, "mWhatsNew1", K::Handler, 2, 275},
                           {0, "mRevHist1", K::Handler, 2, 320},
                           {0, "mHelpKorvane", K::Handler, 1, 223},
                           {0, "mHelpAddOn", K::Submenu, 0, 226}};
  if (Read_Ini_Bool("General", "Forum", true))
    rows.insert(rows.end(), {{0, "", K::Separator, 0, 0}, {0, "mKorvaneForumMain", K::Handler, 5, 282}});
  rows.insert(rows.end(), {{0, "", K::Separator, 0, 0},
                           {0, "mUpdate", K::Handler, 4, 273},
                           {0, "", K::Separator, 0, 0},
                           {0, "mHelpAbout", K::Handler, 0, 225}});
  if (Read_Debug_Bool("ZMinMax", false))
    rows.insert(rows.end(), {{0, "", K::Separator, 0, 0}, {0, "mCheckZMinMax", K::Literal, 0, 0, "Fix Min Max"}});
  AddRows(*this, owner_, top, rows);
  AddHelpAddOnItems(owner_->FindMenuItem("mHelpAddOn", false));
}

void TMenuItemClass::AddHelpAddOnItems(QAction* addOn) {
  const std::string folder = GetPathFolder(PATH_HELP, true) + "add-ons\\";
  int added = 0;
  for (const char* mask : {"*.hlp", "*.pdf"}) {
    std::vector<std::string> files;
    FindFileNames(files, folder + mask, false, true, true);
    for (const std::string& file : files) {
      const size_t dot = file.rfind('.');
      QAction* item = AddSubItem(addOn, "", &OpenHelpDocument, 0, file.substr(0, dot));
      const QString hint = platform::Cp1252ToQString(folder + file);
      item->setProperty("hint", hint);
      item->setStatusTip(hint);
      item->setToolTip(hint);
      ++added;
    }
  }
  addOn->setEnabled(added > 0);
}

void TMenuItemClass::BuildStartupToolsMenu() {
  QAction* top = AddRootItemN(owner_->KorvaneMenu(), "mStartupTools", &RefreshMenuItems, 1, 171);
  AddRows(*this, owner_, top, {{0, "mStartupPrefOptions", K::Handler, 0, 212}});
}

void TMenuItemClass::AddHelpItems(QAction* menu, const std::string& prefix, bool firstHalf, bool showForum) {
  if (firstHalf) {
    std::vector<Row> rows;
    const std::string whatsNew = prefix + "WhatsNew", revHist = prefix + "RevHist",
                      help = prefix + "HelpKorvane", forum = prefix + "KorvaneForum";
    AddRows(*this, owner_, menu,
            {{0, whatsNew.c_str(), K::Handler, 2, 275},
             {0, revHist.c_str(), K::Handler, 2, 320},
             {0, help.c_str(), K::Handler, 1, 223}});
    if (showForum) AddRows(*this, owner_, menu, {{0, "", K::Separator, 0, 0}, {0, forum.c_str(), K::Handler, 5, 282}});
    return;
  }
  const std::string about = prefix + "HelpAbout";
  AddRows(*this, owner_, menu, {{0, "", K::Separator, 0, 0}, {0, about.c_str(), K::Handler, 0, 225}});
}

void TMenuItemClass::BuildStartUpHelpMenu() {
  QAction* top = AddRootItemN(owner_->KorvaneMenu(), "mStartUpHelp", &RefreshMenuItems, 1, 222);
  const bool forum = Read_Ini_Bool("General", "Forum", true);
  AddHelpItems(top, "mStartUp", true, forum);
  AddRows(*this, owner_, top, {{0, "", K::Separator, 0, 0}, {0, "mStartUpUpdate", K::Handler, 2, 273}});
  AddHelpItems(top, "mStartUp", false, forum);
}

void TMenuItemClass::BuildShaderHelpMenu() {
  QAction* top = AddRootItemN(owner_->KorvaneMenu(), "mShaderHelp", &RefreshMenuItems, 4, 222);
  const bool forum = Read_Ini_Bool("General", "Forum", true);
  AddHelpItems(top, "mShader", true, forum);
  AddHelpItems(top, "mShader", false, forum);
}

void TMenuItemClass::SetToolbarCaptions() {
  static const std::pair<const char*, int> kCaptions[] = {
      {"TBStandard", 65},   {"TBIconA", 63},       {"TBIconB", 256},    {"TBIconC", 355},
      {"TBIconD", 356},     {"TBView", 64},        {"TBProjection", 246}, {"TBNavigation", 247},
      {"TBStatus", 248},    {"TBCoordinate", 249}, {"TBContext", 250},  {"TBSwothludfb", 251},
      {"TBSwothlud", 251},  {"TBSymbolBrowser", 254}, {"TBError", 266}, {"TBMessage", 267},
      {"TBMacroComment", 268}, {"TBKorvaneMenu", 269}, {"TBTypes", 291}, {"TBRendering", 314},
      {"TBoSnap", 354}};
  for (const auto& [name, line] : kCaptions) owner_->SetToolWindowCaption(name, line, CaptionText(line));
}

}  // namespace krvn
