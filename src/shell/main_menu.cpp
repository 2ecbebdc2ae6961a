// The trees of the main window's menu bar. Each menu is a table of rows in
// menu order: depth (submenu level), name, kind, value (key code, dialog
// command or handler tag) and caption line. Items whose handler belongs to a
// command the program does not have yet show disabled.
#include <QtGui/QAction>
#include <QtWidgets/QMenuBar>
#include <map>
#include <vector>

#include "core/settings.h"
#include "shell/about_box.h"
#include "shell/file_commands.h"
#include "shell/main_window.h"
#include "shell/menu_items.h"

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
        break;
      }
    }
    if (r.kind == Kind::Submenu) parents.push_back(made);
  }
}

using K = Kind;

void TMenuItemClass::BuildStartFileMenu() {
  QAction* top = AddRootItemN(owner_->KorvaneMenu(), "mStartFile", nullptr, 1, 1);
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
  QAction* file = AddRootItemN(owner_->KorvaneMenu(), "mShaderFile", nullptr, 4, 1);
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
  QAction* top = AddRootItemN(owner_->KorvaneMenu(), "mFile", nullptr, 2, 1);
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

void TMenuItemClass::BuildEditMenu() { AddRootItemN(owner_->KorvaneMenu(), "mEdit", nullptr, 2, 21); }

void TMenuItemClass::BuildViewMenu() {
  QAction* top = AddRootItemN(owner_->KorvaneMenu(), "mView", nullptr, 2, 48);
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
           // mObjViewer needs the O2C Player control, which has no form here.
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
}

void TMenuItemClass::BuildInsertMenu() { AddRootItemN(owner_->KorvaneMenu(), "mInsert", nullptr, 2, 75); }
void TMenuItemClass::BuildCreateMenu() { AddRootItemN(owner_->KorvaneMenu(), "mCreate", nullptr, 2, 87); }
void TMenuItemClass::BuildToolsMenu() { AddRootItemN(owner_->KorvaneMenu(), "mTools", nullptr, 2, 171); }
void TMenuItemClass::BuildToolBoxMenu() { AddRootItemN(owner_->KorvaneMenu(), "mToolBox", nullptr, 2, 213); }
void TMenuItemClass::BuildWindowMenu() { AddRootItemN(owner_->KorvaneMenu(), "mWindow", nullptr, 2 | 4, 215); }
void TMenuItemClass::BuildHelpMenu() { AddRootItemN(owner_->KorvaneMenu(), "mHelp", nullptr, 2, 222); }

void TMenuItemClass::BuildStartupToolsMenu() {
  QAction* top = AddRootItemN(owner_->KorvaneMenu(), "mStartupTools", nullptr, 1, 171);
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
  QAction* top = AddRootItemN(owner_->KorvaneMenu(), "mStartUpHelp", nullptr, 1, 222);
  const bool forum = Read_Ini_Bool("General", "Forum", true);
  AddHelpItems(top, "mStartUp", true, forum);
  AddRows(*this, owner_, top, {{0, "", K::Separator, 0, 0}, {0, "mStartUpUpdate", K::Handler, 2, 273}});
  AddHelpItems(top, "mStartUp", false, forum);
}

void TMenuItemClass::BuildShaderHelpMenu() {
  QAction* top = AddRootItemN(owner_->KorvaneMenu(), "mShaderHelp", nullptr, 4, 222);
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
