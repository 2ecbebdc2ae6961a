#include "shell/view_menu_commands.h"

#include <QtGui/QAction>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>

#include "commands/dialog_commands.h"
#include "commands/input_delivery.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/settings.h"
#include "database/attributes.h"
#include "database/address_space.h"
#include "database/blocks.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "commands/entity_highlight.h"
#include "dialogs/layer_manager_dialog.h"
#include "display/display_list.h"
#include "display/drawing_surface.h"
#include "display/entity_visibility.h"
#include "display/redraw.h"
#include "files/xref_instances.h"
#include "o2c/materials/material_assign.h"
#include "o2c/materials/material_files.h"
#include "platform/message_sink.h"
#include "platform/paths.h"
#include "shading/lumbrix_nx/lumbrix_delegate.h"
#include "shell/drawform.h"
#include "commands/key_input.h"
#include "shell/main_window.h"
#include "shell/multi_view.h"
#include "shell/render_menu_actions.h"
#include "shell/symbol_browser_frame.h"
#include "shell/toolbars.h"
#include "text/input/input_style.h"

namespace krvn {

namespace {

// The dialog commands of the elevation and hidden-line items, and the
// input key both are started with.
constexpr int32_t kCmdElevationNew = 63;
constexpr int32_t kCmdHiddenLines = 73;
constexpr int32_t kCmdRenderingSettings = 1093;
constexpr int32_t kKeyViewCommandInput = 315;

constexpr int32_t kMsgKnockOutsOverReferences = 5672;
constexpr int32_t kMsgKnockOutsCompatible = 5673;
constexpr const char* kStepKnockOutReload = "Refresh XRefs with DL Regen";
// The drawing is marked changed for the knock-out switch with the view clip
// reselected.
constexpr uint16_t kChangedKnockOuts = 144;

// Viewer materials: Sv byte 1075 is 1 while they follow the colours.
constexpr uint8_t kMaterialsByLayer = 0;
constexpr uint8_t kMaterialsByColour = 1;

// Knock-out outlines shown on screen.
constexpr size_t kSavevarKnockOutOutlines = 1949;

bool g_show2d = true;
bool g_show3d = true;

QAction* Item(const char* name) {
  TfTalvex* main = MainWindow();
  return main ? main->FindMenuItem(name, false) : nullptr;
}

void SetTick(const char* name, bool on) {
  if (QAction* item = Item(name)) {
    item->setCheckable(true);
    item->setChecked(on);
  }
}

void SetEnabled(const char* name, bool on) {
  if (QAction* item = Item(name)) item->setEnabled(on);
}

// Whether a handler item was built: its enabled state the first time a
// refresh sees it (items without a handler are made disabled).
bool HandlerBuilt(QAction* item) {
  const QVariant built = item->property("handlerBuilt");
  if (built.isValid()) return built.toBool();
  item->setProperty("handlerBuilt", item->isEnabled());
  return item->isEnabled();
}

void EnableBuilt(const char* name, bool on) {
  if (QAction* item = Item(name)) item->setEnabled(HandlerBuilt(item) && on);
}

bool CurrentLayerSnapsToGrid() {
  if (!ActiveAddrSpace()) return false;
  LyrRecord r;
  lyr_fetchcurr(r);
  return !isnil(r.addr) && r.sflag1 != 0;
}

// The drawing is drawn anew and the current command told its view changed.
void RegenerateAndTell() {
  dwg_regen_all();
  DrawAreaEvent(kCodeRefresh, kEvCommand);
}

void ApplyShowLayers() {
  if (TDrawform* w = ActiveDrawingWindow()) lyr_vis_toggles_set(&w->Surface(), g_show2d, g_show3d);
}

void ToggleViewDependency() {
  if (!ActiveDrawingWindow()) return;
  const bool on = !SavevarLayer2D3DTags();
  SetSavevarLayer2D3DTags(on);
  SetTick("mViewDependency", on);
  if (TFrameSymBrowse* b = SymBrowser(); b && b->BrowserVisible()) b->RefreshListing();
  RegenerateAndTell();
}

void ToggleNestedClips() {
  if (!ActiveDrawingWindow()) return;
  const bool on = !SvNestedClipsMerge();
  SetSvNestedClipsMerge(on);
  SetTick("mNestedClips", on);
  DrawAreaEvent(kCodeRefresh, kEvCommand);
  dwg_regen_all();
  MyBitBlast();
}

// Knock-outs drawn after what they cover (the new way) or in drawing order;
// the references are reloaded so that their insides follow, and the
// drawing is drawn anew past its display list, which holds the old order.
void ToggleKnockOutCompatibility() {
  if (!ActiveDrawingWindow()) return;
  const bool on = !SavevarKnockOutsOn();
  SetSavevarKnockOutsOn(on);
  wrterri(on ? kMsgKnockOutsOverReferences : kMsgKnockOutsCompatible, true);
  xref_reload_all(true, kStepKnockOutReload, false, false);
  SetDrawingChanged(kChangedKnockOuts, false);
  dwg_regen_all();
  MyBitBlast();
}

void SetViewerMaterials(uint8_t by) {
  if (!ActiveDrawingWindow()) return;
  SetSvViewerObjectsBy(by);
  if (LayerMgrPersistent) RefreshLayerMgr(true);
}

// A dialog command started with the input key of the View items.
MenuHandler ViewDialogCommand(int32_t command) {
  return [command](QAction*) {
    if (!ActiveDrawingWindow() || !DialogCommandBuilt(command)) return;
    const int32_t key = kKeyViewCommandInput;
    menu_cmd_run_args(command, &key, 0);
  };
}

// Exact comparison: a case-blind match is some other attribute.
bool HasAttributeNamed(TKVAddrSpace* space, lgl_addr first, const std::string& name) {
  ChainWalkGuard guard;
  AtrRecord a;
  for (lgl_addr cur = first; !isnil(cur) && guard.Visit(cur); cur = a.next) {
    if (!ReadAttribRecord(a, space, cur)) return false;
    if (AtrName(a) == name) return true;
  }
  return false;
}

}  // namespace

bool ShowLayers2D() { return g_show2d; }
bool ShowLayers3D() { return g_show3d; }

void ResetShowLayers() {
  g_show2d = g_show3d = true;
  ApplyShowLayers();
}

void ToggleShowLayers(bool threeD) {
  bool& flag = threeD ? g_show3d : g_show2d;
  flag = !flag;
  SetTick(threeD ? "mShow3D" : "mShow2D", flag);
  ApplyShowLayers();
  if (ActiveDrawingWindow()) RegenerateAndTell();
  // One of the two always stays on: the other item runs as if clicked.
  if (!g_show2d && !g_show3d) ToggleShowLayers(!threeD);
}

int32_t ShowHyperlinkedEntities(const std::string& attributeName) {
  if (!ActiveDrawingWindow() || !ActiveAddrSpace()) return 0;
  KVDispList* list = ActiveDispList();
  const uint8_t flags = list ? dl_item_flags_take(*list) : 0;
  TKVAddrSpace* space = ActiveAddrSpace();
  int32_t count = 0;
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkLayersOn);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); ent_get(e, a, false);) {
    ent_next(a, e, m);
    if (!HasAttributeNamed(space, e.atrfirst, attributeName)) continue;
    hiliteEnt(true, e, true, false, true, true);
    ++count;
  }
  MyBitBlast();
  if (list) dl_item_flags_set(*list, flags);
  return count;
}

MenuHandler ViewMenuCommandHandler(TfTalvex* /*owner*/, const std::string& name) {
  if (name == "mShow2D") return [](QAction*) { ToggleShowLayers(false); };
  if (name == "mShow3D") return [](QAction*) { ToggleShowLayers(true); };
  if (name == "mViewDependency") return [](QAction*) { ToggleViewDependency(); };
  if (name == "mNestedClips") return [](QAction*) { ToggleNestedClips(); };
  if (name == "mMultiView") return [](QAction*) { SetMultiViewWindowOn(!MultiViewWindowOn()); };
  if (name == "mKnockOutCompatibilityMode") return [](QAction*) { ToggleKnockOutCompatibility(); };
  if (name == "mViewElevationNew") return ViewDialogCommand(kCmdElevationNew);
  if (name == "mHiddenLineRemoval") return ViewDialogCommand(kCmdHiddenLines);
  if (name == "mLumbrix") return [](QAction*) { SunShadingEndingCommand(); };
  // Rendering items share tags, so the item's name chooses the action.
  switch (RenderItemAction(name)) {
    case RenderAction::MaterialsByColour: return [](QAction*) { SetViewerMaterials(kMaterialsByColour); };
    case RenderAction::MaterialsByLayer: return [](QAction*) { SetViewerMaterials(kMaterialsByLayer); };
    case RenderAction::LoadMaterialsMerge:
    case RenderAction::LoadMaterialsReplace: {
      const bool replace = RenderItemAction(name) == RenderAction::LoadMaterialsReplace;
      return [replace](QAction*) {
        if (MatLoadFile(false, replace, std::string())) RefreshLayerMgr(true);
      };
    }
    case RenderAction::SaveMaterials: return [](QAction*) { MatSaveFile(); };
    case RenderAction::MaterialEditor: return [](QAction*) { MaterialEditorCommand(); };
    case RenderAction::AssignMaterials: return [](QAction*) { MaterialAssignCommand(7, NilAddr()); };
    case RenderAction::RenderPreferences:
      return [](QAction*) {
        if (ActiveDrawingWindow()) menu_cmd_run(kCmdRenderingSettings);
      };
    default: break;
  }
  static const std::pair<const char*, const char*> kLinks[] = {
      {"mViewHyperLinkGotoView", "KV-LVIEW"}, {"mViewHyperLinkURL", "KV_URL"}, {"mViewHyperLinkFile", "KV_FILE"}};
  for (const auto& [item, attribute] : kLinks)
    if (name == item) return [attribute = std::string(attribute)](QAction*) { ShowHyperlinkedEntities(attribute); };
  return nullptr;
}

void SyncViewMenuWithDrawing() {
  TDrawform* w = ActiveDrawingWindow();
  if (!MainWindow() || !w) return;
  ApplyShowLayers();
  const bool editor = w->Space() && w->Space()->symbolEditor;
  for (const char* name : {"mShow2D", "mShow3D"})
    if (QAction* item = Item(name)) item->setVisible(editor);
  SetTick("mShow2D", g_show2d);
  SetTick("mShow3D", g_show3d);
  if (QAction* item = Item("mViewDependency")) item->setVisible(!editor);
  SetTick("mViewDependency", SavevarLayer2D3DTags());
  SetTick("mNestedClips", SvNestedClipsMerge());
}

void SyncProjectionMenu() {
  // In the order of the view modes; there is no mode 4 of its own, so the
  // isometric item is never the ticked one.
  static const char* const kItems[] = {"mViewOrtho",     "mViewParallel", "mViewOblique",
                                       "mViewPerspective", "mViewIsometric", "mViewRight",
                                       "mViewLeft",      "mViewFront",    "mViewBack"};
  const int32_t mode = SvViewMode();
  for (int32_t i = 0; i < 9; ++i) SetTick(kItems[i], i == mode);
  if (TMainToolbars* bars = MainToolbars()) bars->ProjectionRefresh();
}

void RefreshViewMenuItems() {
  TfTalvex* main = MainWindow();
  if (!main) return;
  // The first refresh runs as the menu is built, before anything else
  // switches these items: what it finds is whether their handler exists.
  for (const char* name : {"mSymbolBrowser", "mRenderLoadDMFMerge", "mRenderLoadDMFReplace",
                           "mKnockOutCompatibilityMode"})
    if (QAction* item = Item(name)) HandlerBuilt(item);
  TFrameSymBrowse* browser = SymBrowser();
  EnableBuilt("mSymbolBrowser", browser != nullptr);
  SetTick("mSymbolBrowser", browser && browser->BrowserVisible());
  SetTick("mLockToolbarsToggle", Read_Ini_Integer("Toolbars", "Locked", 0) > 0);
  SetEnabled("mViewElevationNew", DialogCommandBuilt(kCmdElevationNew));
  SetEnabled("mHiddenLineRemoval", DialogCommandBuilt(kCmdHiddenLines));
  SetTick("mShow2D", g_show2d);
  SetTick("mShow3D", g_show3d);
  SetTick("mMultiView", MultiViewWindowOn());
  if (!ActiveDrawingWindow()) return;
  const bool byColour = SvViewerObjectsBy() == kMaterialsByColour;
  SetTick("mRenderByColor", byColour);
  SetTick("mRenderByLayer", !byColour);
  EnableBuilt("mRenderLoadDMFMerge", byColour);
  EnableBuilt("mRenderLoadDMFReplace", byColour);
  SetTick("mViewDependency", SavevarLayer2D3DTags());
  SetTick("mNestedClips", SvNestedClipsMerge());
  SetTick("mSnap_Grid", CurrentLayerSnapsToGrid());
  SetTick("mOrthomode", SavevarOrthoMode());
  const bool knockOuts = SavevarOnTopShown();
  SetTick("mShowKnockOutBorders", Savevar.Flag(kSavevarKnockOutOutlines));
  // The border item is also bound to its key being in the program, which
  // the drawing-mode refresh has just checked.
  if (QAction* borders = Item("mShowKnockOutBorders"); borders && !knockOuts) borders->setEnabled(false);
  SetTick("mKnockOutCompatibilityMode", !SavevarKnockOutsOn());
  EnableBuilt("mKnockOutCompatibilityMode", knockOuts);
}

void TickDrawingModeItems() {
  if (!MainWindow() || !ActiveDrawingWindow()) return;
  const int32_t lines = SavevarWallLineset();
  SetTick("m2LnWall", lines == 1);
  SetTick("m3LnWall", lines == 2);
  SetTick("m4LnWall", lines == 3);
  SetTick("mOmode", SavevarOrthoMode());
  static const char* const kInputModes[] = {"mInputRelPolar", "mInputAbsPolar", "mInputRelCart", "mInputAbsCart",
                                            "mInputDirDis"};
  const int32_t mode = get_inpstyl();
  for (int32_t i = 0; i < 5; ++i) SetTick(kInputModes[i], mode == i);
  SetTick("mSnapGrid", CurrentLayerSnapsToGrid());
  SetTick("mInherit", SavevarXrefOverrideNested());
  SetTick("mInheritHatchFill", SavevarXrefSwitchesNested());
  // A drawing references itself only once it is on disk.
  if (QAction* self = Item("mInsSelfXRef"); self && !platform::FileExists(ActiveDrawingWindow()->Caption()))
    self->setEnabled(false);
}

void ArrangeChildWindows(QMdiArea* mdi, int tag) {
  if (!mdi) return;
  TDrawform* active = ActiveDrawingWindow();
  const bool typing = active && platform::CurrentMessageSink().inputFieldVisible();
  if (active) active->Deactivate(false);
  const QList<QMdiSubWindow*> children = mdi->subWindowList();
  const int n = static_cast<int>(children.size());
  switch (tag) {
    case 1:
    case 2: {
      const QRect area = mdi->viewport()->rect();
      for (int i = 0; i < n; ++i) {
        QMdiSubWindow* w = children[i];
        if (w->isMinimized() || w->isMaximized()) w->showNormal();
        if (tag == 1) {
          const int top = area.height() * i / n, bottom = area.height() * (i + 1) / n;
          w->setGeometry(0, top, area.width(), bottom - top);
        } else {
          const int left = area.width() * i / n, right = area.width() * (i + 1) / n;
          w->setGeometry(left, 0, right - left, area.height());
        }
      }
      break;
    }
    case 3: mdi->cascadeSubWindows(); break;
    case 4: mdi->activateNextSubWindow(); break;
    case 5: mdi->activatePreviousSubWindow(); break;
    default: break;
  }
  // Tiling and cascading leave the same window active: it takes up the
  // value being typed again, as it would on being activated.
  if (typing && tag <= 3 && ActiveDrawingWindow() == active)
    if (TfTalvex* main = MainWindow()) {
      main->SetInputFieldMode(true);
      SetAppMessageHook(false);
    }
}

}  // namespace krvn
