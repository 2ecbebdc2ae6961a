#include "shell/context_xref_actions.h"

#include <QtGui/QAction>

#include "attributes/links/entity_links.h"
#include "commands/dialog_commands.h"
#include "commands/function_labels.h"
#include "commands/symbol_browser_model.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "database/undo_scopes.h"
#include "commands/entity_highlight.h"
#include "dialogs/xref_manager_dialog.h"
#include "display/display_list_port.h"
#include "display/drawing_surface.h"
#include "display/redraw.h"
#include "files/xref_bind.h"
#include "files/xref_bind_menu.h"
#include "files/xref_instances.h"
#include "files/xref_layer_states.h"
#include "files/xref_spaces.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"
#include "shell/context_menus.h"
#include "shell/context_symbol_actions.h"
#include "shell/drawform.h"
#include "shell/drawing_windows.h"
#include "commands/key_input.h"
#include "shell/reference_menu_commands.h"
#include "shell/shell_open.h"
#include "shell/symbol_browser_frame.h"

namespace krvn {

namespace {

// ---- the reference's flags ----

constexpr int kBitSnapOff = 3;
constexpr int kBitWallHatchOff = 4;
constexpr int kBitWallFillOff = 5;

bool DispBit(const EntRecord& e, int bit) { return ((e.dispflags >> bit) & 1u) != 0; }
void FlipDispBit(EntRecord& e, int bit) { e.dispflags = static_cast<uint8_t>(e.dispflags ^ (1u << bit)); }

// The overrides are on only at 1; any other value turns into 1.
uint8_t Flipped(uint8_t v) { return v == 1 ? 0 : 1; }

// The tags of the four hatch and fill items.
enum HatchFlag : int { kWallHatchOff = 0, kWallFillOff = 1, kHatchOn = 2, kFillOn = 3 };

void FlipHatchFlag(EntRecord& e, int tag) {
  switch (tag) {
    case kWallHatchOff: FlipDispBit(e, kBitWallHatchOff); break;
    case kWallFillOff: FlipDispBit(e, kBitWallFillOff); break;
    case kHatchOn: e.xref.xrefopt2 = Flipped(e.xref.xrefopt2); break;
    case kFillOn: e.xref.xrefopt1 = Flipped(e.xref.xrefopt1); break;
    default: break;
  }
}

// ---- the right-click entity ----

// The right-click entity read again at its address; false when it is gone
// or no longer a reference.
bool ContextReference(EntRecord& e) {
  const lgl_addr at = RightClickAddress();
  if (isnil(at) || !ActiveAddrSpace() || !ent_get(e, at, false)) return false;
  return e.kind == kEntXRef;
}

bool MayChange(const EntRecord& e) {
  const lgl_addr layer = e.layer;
  return lyr_writable(layer, ActiveAddrSpace());
}

// The context highlight goes without drawing the old picture again: what
// follows draws the changed one. The highlight is a picture and no part of
// the drawing, so it is not recorded (an Undo would highlight it again).
void Unhighlight(EntRecord& e) {
  const lgl_addr layer = e.layer;
  if (!lyr_ontestcur(layer)) return;
  QuietUndo quiet;
  hiliteEnt(false, e, false, false, false, true);
}

// Un-highlights with the normal picture drawn back: nothing of it changes.
void UnhighlightAndShow(EntRecord& e) {
  const lgl_addr layer = e.layer;
  if (!lyr_ontestcur(layer)) return;
  QuietUndo quiet;
  hiliteEnt(false, e, false, false, true, true);
}

// The context released: highlight off (not recorded, as above), set 14
// emptied.
void Release() {
  QuietUndo quiet;
  EndContextEntity();
}

// Set 14 emptied once the entity has left the highlight.
void EmptyContextSet() {
  ssClear(kSelSetContext);
  SetSavevarContextEntityActive(false);
}

void Draw(const EntRecord& e) {
  const lgl_addr layer = e.layer;
  if (lyr_ontestcur(layer)) ent_draw_dl(e, 1, true);
}

std::string StepNameOf(const QAction* item) {
  if (!item) return {};
  std::string caption = platform::QStringToCp1252(item->text());
  std::erase(caption, '&');
  return caption;
}

// One undo step named after the item for everything fn changes.
template <typename Fn>
void AsOneStep(const QAction* item, Fn fn) {
  {
    NestedStep step;
    if (TKVUndoBuf* undo = GetCurrentUndoBuf()) undo->SetStepName(StepNameOf(item));
    fn();
  }
  if (TKVUndoBuf* undo = GetCurrentUndoBuf()) undo->AddStop();
}

// Runs the action on the reference; for anything else only the context
// ends.
template <typename Fn>
void OnReference(Fn fn) {
  EntRecord e;
  if (!ContextReference(e)) {
    Release();
    return;
  }
  fn(e);
}

// Actions that draw into rectangle 2 of a split window: un-highlight, the
// change, the reference drawn again, set 14 emptied.
template <typename Fn>
void InViewRect2(EntRecord& e, Fn change) {
  SelectViewRect(2);
  Unhighlight(e);
  change(e);
  Draw(e);
  MyBitBlast();
  EmptyContextSet();
  SelectViewRect(1);
}

// ---- the actions ----

void OpenReferenceFile() {
  OnReference([](EntRecord& e) {
    std::string file;
    const bool named = xref_refname(e, file);
    Release();
    if (!named || !xref_findfile(file, 259)) return;
    const size_t dot = file.rfind('.'), slash = file.find_last_of("/\\");
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    if (hasExt && IsAecFileExt(file.substr(dot), true)) {
      OpenIfExists(file, true);
      return;
    }
    ShellOpenFile(file, false, true, true);
  });
}

void ShowManager() {
  OnReference([](EntRecord& e) {
    const lgl_addr at = e.addr;
    Release();
    ProgressStateHeld held(1);
    XrefManagerWindow().ShowFor(at);
  });
}

// Refresh (tag 1) keeps the reference's layer list; reload (tag 0) builds
// it again from the referenced drawing's layers that are on.
void Reattach(QAction* item) {
  const bool keepLayers = MenuTag(item) == 1;
  OnReference([&](EntRecord& e) {
    AsOneStep(item, [&] {
      InViewRect2(e, [&](EntRecord& r) { xref_attach(r, keepLayers, false, false, false, 0); });
    });
  });
}

void Bind(QAction* item, bool asSymbol) {
  const bool listedOnly = MenuTag(item) == 1;
  OnReference([&](EntRecord& e) {
    EmptyContextSet();
    if (!MayChange(e)) {
      wrterri(kMsgXrefBindLayerLocked, true);
      UnhighlightAndShow(e);
      MyBitBlast();
      return;
    }
    if (!asSymbol) {
      const std::string question = msg_get(kMsgXrefBindAsk) + "\n" + msg_get(kMsgXrefBindAsk2);
      if (platform::ShowMessageDialog(question, platform::kMtConfirmation, platform::kMbYesNo) != platform::kMrYes) {
        UnhighlightAndShow(e);
        MyBitBlast();
        return;
      }
    }
    XrefBindOptions o;
    o.replace = true;
    o.highlighted = true;
    o.listedLayersOnly = listedOnly;
    o.asSymbol = asSymbol;
    bool bound = false;
    AsOneStep(item, [&] { bound = xref_bind(e, o); });
    if (!bound) {
      UnhighlightAndShow(e);
      ShowBusyCursor(false);
    }
    MyBitBlast();
  });
}

void Redefine(QAction* item) {
  OnReference([&](EntRecord&) {
    std::string file;
    if (!PickRedefineFile(file)) return;
    Release();
    EntRecord fresh;
    if (!ContextReference(fresh)) return;
    const std::string oldName = xref_name(fresh.addr);
    int32_t question = 1;
    // The redefine erases and draws the reference itself.
    AsOneStep(item, [&] { xref_redefine(fresh, file, oldName, false, question, true, false); });
    MyBitBlast();
  });
}

void Suppress(QAction* item) {
  OnReference([&](EntRecord& e) {
    AsOneStep(item, [&] {
      Unhighlight(e);
      XrefUnload(e);
      Draw(e);
    });
    MyBitBlast();
    EmptyContextSet();
  });
}

void Unsuppress(QAction* item) {
  OnReference([&](EntRecord& e) {
    AsOneStep(item, [&] {
      InViewRect2(e, [](EntRecord& r) { xref_attach(r, true, false, true, false, 0); });
    });
  });
}

void ToggleNesting(QAction* item) {
  OnReference([&](EntRecord& e) {
    const int32_t mode = e.xref.xrefopt3 == 0 ? 1 : 0;
    AsOneStep(item, [&] { InViewRect2(e, [mode](EntRecord& r) { xref_attach(r, true, true, false, false, mode); }); });
  });
}

// A dialog command on the reference after its release.
void DialogOnReference(int32_t command) {
  OnReference([command](EntRecord& e) {
    const lgl_addr at = e.addr;
    Release();
    menu_cmd_run_addr(command, at);
  });
}

// The reference's Z: 0, the current Z base or the current Z height.
void ResetZ(QAction* item) {
  const int tag = MenuTag(item);
  OnReference([&](EntRecord& e) {
    EmptyContextSet();
    AsOneStep(item, [&] {
      Unhighlight(e);
      EntRecord r;
      if (!ContextReference(r)) return;
      mat4 m = r.matrix;
      m[3][2] = tag == 1 ? SavevarZBase() : tag == 2 ? SavevarZHeight() : 0.0;
      r.matrix = m;
      if (!ent_update(r)) ContextReference(r);
      Draw(r);
    });
    MyBitBlast();
  });
}

void ToggleSnapping(QAction* item) {
  OnReference([&](EntRecord& e) {
    AsOneStep(item, [&] {
      InViewRect2(e, [](EntRecord& r) {
        FlipDispBit(r, kBitSnapOff);
        if (!ent_store(r)) ContextReference(r);
      });
    });
  });
}

void ToggleViewLink(QAction* item) {
  OnReference([&](EntRecord& e) {
    AsOneStep(item, [&] {
      InViewRect2(e, [](EntRecord& r) {
        SetXrefViewLinked(r, !XrefViewLinked(r));
        if (!ent_update(r)) ContextReference(r);
      });
    });
  });
}

void ToggleHatchFlag(QAction* item) {
  const int tag = MenuTag(item);
  OnReference([&](EntRecord& e) {
    AsOneStep(item, [&] {
      Unhighlight(e);
      FlipHatchFlag(e, tag);
      if (!ent_update(e)) ContextReference(e);
      Draw(e);
    });
    MyBitBlast();
    EmptyContextSet();
  });
}

void ToggleClipsOfReference() {
  OnReference([](EntRecord& e) {
    UnhighlightAndShow(e);
    ToggleXrefClips();
    EmptyContextSet();
  });
}

// ---- hidden-line symbols ----

void ClearConversionState() {
  XrefConversionFlag() = 0;
  XrefConversionResult() = 0;
}

// The symbol browser listing the drawing's symbols.
TFrameSymBrowse* DrawingBrowserShown() {
  TFrameSymBrowse* browser = SymBrowser();
  return browser && browser->BrowserVisible() && browser->Model().BrowseType() == 2 ? browser : nullptr;
}

void HideCreate(QAction* item) {
  ClearConversionState();
  ConversionScope scope;
  EmptyContextSet();
  EntRecord e;
  if (!ContextReference(e)) {
    Release();
    return;
  }
  if (!MayChange(e)) {
    wrterri(kMsgHideLayerLocked, true);
    UnhighlightAndShow(e);
    MyBitBlast();
    return;
  }
  scope.Blank();
  bool converted = false;
  AsOneStep(item, [&] {
    Unhighlight(e);
    scope.Busy();
    converted = ReferenceToHiddenSymbol(e) == 0;
    if (!converted) Draw(e);
  });
  if (converted)
    if (TFrameSymBrowse* browser = DrawingBrowserShown()) browser->RefreshListing();
  MyBitBlast();
}

// An instance the update of all takes: a hidden-line symbol made from a
// reference whose file is there, on a layer that may be changed.
bool TakenByUpdateAll(const EntRecord& e) {
  const lgl_addr layer = e.layer;
  return e.kind == kEntSymbol && lyr_writable(layer, AddrSpaceFromId(e.space)) && HiddenSymbolFileFound(e);
}

// The marks of the instances this run made (set 13) set again, in one
// undo group: later walks must see them, whichever way the run ends.
class MarksRestored {
 public:
  MarksRestored() = default;
  MarksRestored(const MarksRestored&) = delete;
  MarksRestored& operator=(const MarksRestored&) = delete;
  ~MarksRestored() {
    NestedStep step;
    ss_clearunused();
  }
};

// Every hidden-line symbol made again from its file (tag 0) or turned back
// into its reference (tag 1).
void UpdateAllHidden(QAction* item) {
  const bool backToReferences = MenuTag(item) == 1;
  ClearConversionState();
  ConversionScope scope;
  scope.Busy();
  std::string messageLine;
  getmsgline(messageLine);
  clrerr();
  scope.Blank();
  int32_t processed = 0;
  AsOneStep(item, [&] {
    MarksRestored marks;
    ModeRecord m;
    mode_init(m);
    mode_lyr(m, 2);
    mode_enttype(m, kEntSymbol);
    mode_ignore(m);
    lgl_addr a;
    EntRecord e;
    for (ent_first(a, m); !isnil(a) && XrefConversionResult() != -1 && ent_get(e, a, false);) {
      ent_next(a, e, m);
      if (!TakenByUpdateAll(e)) continue;
      std::string progress = msg_get(kMsgHideAllBefore);
      progress += TrimBlanks(e.sym.symname.str());
      progress += msg_get(kMsgHideAllAfter);
      wrtmsg(progress, true);
      hi_lite(true, e, false, false);
      MyBitBlast();
      hi_lite(false, e, false, true);
      if (!HiddenSymbolToReference(e)) continue;
      ++processed;
      if (!backToReferences) {
        scope.Busy();
        lgl_addr made;
        const int32_t result = ReferenceToHiddenSymbol(e, &made);
        EntRecord fresh;
        // The walk must not come to the instance it has just made.
        if (!isnil(made) && ent_get(fresh, made, false) && ssAdd(kSelSetUnused, fresh)) ent_setunused(fresh, true);
        if (result != 0) {
          // Broken off or failed: the reference stays.
          if (result != -1) ClearConversionState();
          Draw(e);
        }
      }
      MyBitBlast();
    }
  });
  if (backToReferences && processed > 0)
    if (TFrameSymBrowse* browser = DrawingBrowserShown()) browser->LoadSettings(true);
  wrtmsg(messageLine, true);
  MyBitBlast();
}

}  // namespace

ConversionScope::ConversionScope() : labels_(std::make_unique<LabelSet>()) { lbl_save(*labels_); }

ConversionScope::~ConversionScope() {
  lbl_restore(*labels_, true);
  if (busy_) ShowBusyCursor(false);
}

void ConversionScope::Blank() {
  Lblsinit();
  lblson(true);
}

void ConversionScope::Busy() {
  if (busy_) return;
  busy_ = true;
  ShowBusyCursor(true);
}

int32_t ReferenceToHiddenSymbol(const EntRecord& ref, lgl_addr* made) {
  lgl_addr instance;
  const int32_t result = xref_to_symbol(ref, &instance);
  if (made) *made = instance;
  XrefConversionResult() = result;
  if (result != 0) return result;
  EntRecord fresh;
  if (ent_get(fresh, ref.addr, false)) {
    const lgl_addr layer = fresh.layer;
    if (lyr_ontestcur(layer)) ent_draw_dl(fresh, 0, true);
    ent_del(fresh);
  }
  // Erasing the reference took the pixels it shares with the symbol's
  // lines, which lie where its own lines were.
  EntRecord shown;
  if (!isnil(instance) && ent_get(shown, instance, false)) Draw(shown);
  return 0;
}

bool XrefSnapOff(const EntRecord& e) { return DispBit(e, kBitSnapOff); }
bool XrefWallHatchOff(const EntRecord& e) { return DispBit(e, kBitWallHatchOff); }
bool XrefWallFillOff(const EntRecord& e) { return DispBit(e, kBitWallFillOff); }
bool XrefHatchOverride(const EntRecord& e) { return e.xref.xrefopt2 == 1; }
bool XrefFillOverride(const EntRecord& e) { return e.xref.xrefopt1 == 1; }

void ToggleXrefClips() {
  SetSavevarXrefClipIgnored(!SavevarXrefClipIgnored());
  if (DisplayList().Active() && ActiveAddrSpace()) {
    {
      NestedStep step;
      if (Prefs.XRefsAutoRefreshOnRegen) xref_reload_all(true, kXrefClipRegenStep, false, false);
      SetDrawingChanged(144, true);
    }
    if (TKVUndoBuf* undo = GetCurrentUndoBuf()) undo->AddStop();
  }
  MyBitBlast();
}

MenuHandler XrefContextHandler(const std::string& name) {
  if (name == "mCrcXrefOpen") return [](QAction*) { OpenReferenceFile(); };
  if (name == "mCrcXrefManager") return [](QAction*) { ShowManager(); };
  if (name == "mCrcXrefRefresh" || name == "mCrcXrefReload") return [](QAction* item) { Reattach(item); };
  if (name == "mCrcBindAll" || name == "mCrcBindOn") return [](QAction* item) { Bind(item, false); };
  if (name == "mCrcBindToSym") return [](QAction* item) { Bind(item, true); };
  if (name == "mCrcXrefRedefine") return [](QAction* item) { Redefine(item); };
  if (name == "mCrcXrefSuppress") return [](QAction* item) { Suppress(item); };
  if (name == "mCrcXrefUnSuppress") return [](QAction* item) { Unsuppress(item); };
  if (name == "crcToggleXClips") return [](QAction*) { ToggleXrefClips(); };
  if (name == "mCrcXrefXClipEnable") return [](QAction*) { ToggleClipsOfReference(); };
  if (name == "mCrcXRefNest") return [](QAction* item) { ToggleNesting(item); };
  if (name == "mXRefResetZ2Zero" || name == "mXRefResetZ2Base" || name == "mXRefResetZ2Hite")
    return [](QAction* item) { ResetZ(item); };
  if (name == "mCrcXRefSnapping") return [](QAction* item) { ToggleSnapping(item); };
  if (name == "mCrcXRefWallHatchOff" || name == "mCrcXRefWallFillOff" || name == "mCrcXRefHatchOn" ||
      name == "mCrcXRefFillOn")
    return [](QAction* item) { ToggleHatchFlag(item); };
  if (name == "mCrcXRefGTVLink") return [](QAction* item) { ToggleViewLink(item); };
  // Dialog commands whose command the program does not have leave their
  // item disabled.
  if (name == "mCrcXrefXClip" && DialogCommandBuilt(kDialogXrefClip))
    return [](QAction*) { DialogOnReference(kDialogXrefClip); };
  if (name == "mCrcXrefRename" && DialogCommandBuilt(kDialogXrefRename))
    return [](QAction*) { DialogOnReference(kDialogXrefRename); };
  if (name == "mCrcXrefHide") return [](QAction* item) { HideCreate(item); };
  if (name == "mXRefUpdateHideAll" || name == "mXRefUnHideAll") return [](QAction* item) { UpdateAllHidden(item); };
  // mCrcXRefUpdateHide and mCrcXrefUnHide, on the symbol instance, are
  // symbol actions.
  return {};
}

}  // namespace krvn
