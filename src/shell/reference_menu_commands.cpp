#include "shell/reference_menu_commands.h"

#include <QtGui/QAction>

#include "core/message_lines.h"
#include "database/address_space.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "database/undo_hooks.h"
#include "database/undo_scopes.h"
#include "database/upcalls.h"
#include "display/redraw.h"
#include "display/view_split.h"
#include "files/xref_instances.h"
#include "files/xref_spaces.h"
#include "files/xref_walk.h"
#include "layers_symbols/symbol_templates.h"
#include "platform/qt_text.h"
#include "shell/drawform.h"
#include "shell/drawing_mouse.h"

namespace krvn {

namespace {

constexpr int32_t kMsgRefreshingAll = 4079;
constexpr int32_t kMsgReloadingAll = 4080;

// A damaged referenced drawing whose nested records lead back up must not
// recurse without end.
void UnloadAt(EntRecord& instance, int32_t depth);

void UnloadNestedAt(EntRecord& instance, int32_t depth) {
  TXRefAddrSpcList* list = CurrentXRefList();
  // Nested references are loaded for every mode but 1; an instance of mode
  // 1 keeps whatever index its file stored for them, which names no entry of
  // this list.
  if (!list || depth > kXrefMaxNesting || instance.xref.xrefidx < 1 || instance.xref.xrefopt3 == 1) return;
  TKVAddrSpace* space = list->AddrSpc(instance.xref.xrefidx);
  if (!space) return;
  for (const LyrRecord& l : Layers(space))
    ForEachEntity(space, l, [depth](EntRecord& n) {
      if (n.kind == kEntXRef) UnloadAt(n, depth + 1);
      return true;
    });
}

void UnloadAt(EntRecord& instance, int32_t depth) {
  TXRefAddrSpcList* list = CurrentXRefList();
  const int32_t index = instance.xref.xrefidx;
  if (!list || index < 1 || !list->AddrSpc(index)) return;
  // A drawing that another instance still shows keeps the references
  // nested in it; only the last user releases them with it.
  if (list->Item(index)->useCount < 2) UnloadNestedAt(instance, depth);
  // The instance's record is written also on a layer the user locked,
  // unlocked for it as a reload does; a refused write would leave the
  // record naming a released entry.
  const bool own = instance.space == ActiveAddrSpaceId();
  const lgl_addr layerAddr = instance.layer;
  LyrRecord layer;
  const bool relock = own && lyr_get(layerAddr, layer) && layer.lock == 1;
  if (relock) {
    layer.lock = -1;
    lyr_put(layer);
  }
  // Undo of the user's drawing brings the loaded reference back.
  if (own) UndoHooks().XrefDataDeleted(instance);
  list->Unload(index);
  instance.xref.xrefidx = kXrefDeferred;
  xref_refresh(instance);
  if (relock && lyr_get(layerAddr, layer)) {
    layer.lock = 1;
    lyr_put(layer);
  }
}

void NameStep(bool& named, const std::string& stepName) {
  if (named) return;
  named = true;
  if (TKVUndoBuf* undo = GetCurrentUndoBuf()) undo->SetStepName(stepName);
}

// The cross-hair is drawn once more over what the command drew.
void CrossHairAgain() {
  if (TDrawform* d = ActiveDrawingWindow()) d->Mouse().ToggleCrossHair();
}

void CopyIfDrawn(bool drawn) {
  if (drawn) BlastAll();
}

std::string StepNameOf(const QAction* item) {
  std::string caption = platform::QStringToCp1252(item->text());
  std::erase(caption, '&');
  return caption;
}

}  // namespace

void SelectViewRect(int32_t n) {
  if (TemplateWindowState.shown) view_clip_select_keep(n);
}

void XrefUnload(EntRecord& instance) { UnloadAt(instance, 0); }

void XrefUnloadNested(EntRecord& instance) { UnloadNestedAt(instance, 0); }

void XrefReloadAllCommand(bool refresh, const std::string& stepName) {
  if (!ActiveAddrSpace()) return;
  wrterri(refresh ? kMsgRefreshingAll : kMsgReloadingAll, true);
  {
    NestedStep step;
    if (TKVUndoBuf* undo = GetCurrentUndoBuf()) undo->SetStepName(stepName);
    xref_reload_all(refresh, stepName, false, true);
  }
  if (TKVUndoBuf* undo = GetCurrentUndoBuf()) undo->AddStop();
  Display().CopyBackBuffer();
  CrossHairAgain();
}

void XrefSuppressAll(const std::string& stepName) {
  if (!ActiveAddrSpace()) return;
  SelectViewRect(2);
  bool drawn = false, named = false;
  {
    NestedStep step;
    for (EntRecord e : XrefInstances()) {
      NameStep(named, stepName);
      const lgl_addr layer = e.layer;
      const bool visible = lyr_ontestcur(layer);
      if (visible) ent_draw_dl(e, 0, true);
      XrefUnload(e);
      if (visible) {
        ent_draw_dl(e, 1, true);
        drawn = true;
      }
    }
  }
  CopyIfDrawn(drawn);
  SelectViewRect(1);
  if (TKVUndoBuf* undo = GetCurrentUndoBuf()) undo->AddStop();
}

void XrefUnsuppressAll(const std::string& stepName) {
  if (!ActiveAddrSpace()) return;
  SelectViewRect(2);
  bool drawn = false, named = false;
  {
    NestedStep step;
    for (EntRecord e : XrefInstances()) {
      const lgl_addr layer = e.layer;
      if (e.xref.xrefidx != kXrefDeferred || !lyr_writable(layer, ActiveAddrSpace())) continue;
      NameStep(named, stepName);
      const bool visible = lyr_ontestcur(layer);
      if (visible) ent_draw_dl(e, 0, true);
      xref_attach(e, true, false, true, false, 0);
      if (visible) {
        ent_draw_dl(e, 1, true);
        drawn = true;
      }
    }
  }
  CopyIfDrawn(drawn);
  SelectViewRect(1);
  if (TKVUndoBuf* undo = GetCurrentUndoBuf()) undo->AddStop();
  CrossHairAgain();
}

MenuHandler ReferenceCommandHandler(TfTalvex* /*owner*/, const std::string& name) {
  if (name == "mXrefRefreshAll" || name == "mXrefReloadAll")
    return [](QAction* item) { XrefReloadAllCommand(MenuTag(item) == 0, StepNameOf(item)); };
  if (name == "mXref_Suppress") return [](QAction* item) { XrefSuppressAll(StepNameOf(item)); };
  if (name == "mXref_unSuppress") return [](QAction* item) { XrefUnsuppressAll(StepNameOf(item)); };
  return nullptr;
}

}  // namespace krvn
