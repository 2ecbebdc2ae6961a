#include "commands/symbol_redefine_state.h"

#include <algorithm>
#include <string>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/shared_ops.h"
#include "commands/state_machine.h"
#include "commands/symbol_create_state.h"
#include "commands/symbol_insert_state.h"
#include "commands/symbol_reload_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/entity_store.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "database/upcalls.h"
#include "dialogs/entity_highlight.h"
#include "display/entity_extent.h"
#include "layers_symbols/symbol_templates.h"

namespace krvn {

namespace {

enum RedefineStep : int32_t {
  kStepEnd = 0,
  kStepPick = 1,
  kStepSelect = 2,
  kStepBase = 3,
  kStepCreate = 5,
  kStepLoad = 7,
  kStepCheck = 9,
};
constexpr int32_t kLevelRedefine = 575;
constexpr int32_t kLabelDone = 585;
constexpr int32_t kLabelCentre = 1599;
constexpr int32_t kLabelExit = 233;
constexpr int32_t kHighlightSet = 10;
constexpr int32_t kKeyShiftF8 = kKeyShiftF1 + 7;

void Gather(TemplateRedefineStateRec& s) {
  ModeRecord& m = s.mode;
  mode_lyrlocked(m, false);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); ent_get(e, a, false);) {
    ent_next(a, e, m);
    if (!ss_pickadd(kRedefineSet, e)) {
      if (ssMember(kRedefineSet, e)) {
        hi_lite(false, e, false, true);
        ssDel(kRedefineSet, e);
      }
      continue;
    }
    if (ssMember(kRedefineSet, e)) continue;
    hi_lite(true, e, true, false);
    if (!ssAdd(kRedefineSet, e)) continue;
    point lo, hi;
    if (!ent_extent(e, lo, hi, false)) continue;
    // Taking entities out again never shrinks the box: only the first
    // entity of an emptied set starts it anew.
    if (ssLength(kRedefineSet) == 1 || !s.boxSet) {
      s.boxMin = lo;
      s.boxMax = hi;
      s.boxSet = 1;
    } else {
      s.boxMin = point{std::min(s.boxMin.x, lo.x), std::min(s.boxMin.y, lo.y), std::min(s.boxMin.z, lo.z)};
      s.boxMax = point{std::max(s.boxMax.x, hi.x), std::max(s.boxMax.y, hi.y), std::max(s.boxMax.z, hi.z)};
    }
  }
}

// The gathered entities taken off the screen (1 erases the highlight and
// the picture) or shown again.
void ShowGathered(int32_t mode) {
  ModeRecord m;
  mode_init(m);
  mode_ss(m, kRedefineSet);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); ent_get(e, a, false);) {
    ent_next(a, e, m);
    if (mode == 0) hi_lite(false, e, true, false);
    Display().EntDrawDl(e, mode, true);
  }
}

void PointAnswered(TemplateRedefineStateRec& s) {
  const PointRequest& r = s.request.point;
  if (r.kind != 0) {
    if (r.key == kKeyExitCode) s.step = kStepEnd;
    return;
  }
  if (!TemplateWindowState.cursorInTemplate) {
    wrterri(kMsgTemplateNoCell, true);
    return;
  }
  std::string name;
  s.cell = PickSources().TemplateSymbolAt(point{r.point[0], r.point[1], r.point[2]}, name);
  if (s.cell < 0 || name.empty()) return;
  s.name.set(name);
  s.fromTemplate = 1;
  s.step = kStepCheck;
}

void Check(TemplateRedefineStateRec& s) {
  if (s.fromTemplate && !FolderWritable(TemplateFileName)) {
    wrtcoordbar(msg_get(kMsgFolderWriteProtected));
    s.step = kStepEnd;
    return;
  }
  ssClear(kRedefineSet);
  s.boxSet = 0;
  SymRec r;
  if (FindSymbolByName(ActiveAddrSpace(), SymbolNameOfEntry(s.name.str()), r)) {
    s.sym = r;
    s.found = 1;
    s.step = kStepSelect;
  } else {
    s.step = kStepLoad;
  }
}

void SelectAnswered(TemplateRedefineStateRec& s) {
  const SelEntsRec& r = s.request.select;
  if (r.result == 0) {
    Gather(s);
    return;
  }
  if (r.key == kKeyExitCode) {
    UnhiliteSelection();
    s.step = kStepEnd;
    return;
  }
  if (r.key != kKeyShiftF8 || ssLength(kRedefineSet) == 0) return;
  ModeRecord m;
  mode_init(m);
  mode_ss(m, kRedefineSet);
  // A symbol cannot be made of entities that use it.
  if (SymbolUsedIn(s.name.str(), m)) {
    UnhiliteSelection();
    wrterri(kMsgRedefineSelfUse, true);
    s.step = s.fromTemplate ? kStepPick : kStepEnd;
    return;
  }
  s.step = kStepBase;
}

void BaseAnswered(TemplateRedefineStateRec& s) {
  const PointRequest& r = s.request.point;
  if (r.kind == 0) {
    if (TemplateWindowState.cursorInTemplate) {
      wrterri(kMsgBaseInTemplate, true);
      return;
    }
    s.base = point{r.point[0], r.point[1], r.point[2]};
    RedrawSymbolInstances(s.name.str(), 0);
    s.step = kStepCreate;
  } else if (r.key == kKeyF1) {
    s.base = point{(s.boxMin.x + s.boxMax.x) / 2, (s.boxMin.y + s.boxMax.y) / 2, 0};
    s.step = kStepCreate;
  } else if (r.key == kKeyExitCode) {
    s.step = kStepSelect;
  }
}

// The definition is refilled: its file is written again when it has one,
// and its instances show the new contents.
void Created(TemplateRedefineStateRec& s) {
  const std::string name = s.name.str();
  if (SymCreateResult(s.request.create) == 1) SaveSymbolToItsFile(name);
  else ShowGathered(1);
  ssClear(kRedefineSet);
  RedrawSymbolInstances(name, 1);
  LayerSymbolWindows().SymbolBrowserRefresh();
  s.step = kStepEnd;
}

int32_t Ask(TemplateRedefineStateRec& s) {
  int32_t next = kResultDone;
  switch (s.step) {
    case kStepPick:
      ssClear(kHighlightSet);
      wrtlvli(kLevelRedefine);
      Lblsinit();
      Lblseti(20, kLabelExit);
      lblson1();
      wrtmsgi(kPromptRedefineCell, true);
      callGetpoint(0, &s.request.point, 0, &next);
      break;
    case kStepCheck: callNone(&next); break;
    case kStepLoad: menuSym411(&s.sym, s.name.str(), 0, &s.request.load, &next); break;
    case kStepSelect:
      Lblsinit();
      if (ssLength(kRedefineSet) > 0) Lblseti(18, kLabelDone);
      wrtlvli(kLevelRedefine);
      lblson1();
      if (ssLength(kRedefineSet) > 0) wrterri(kMsgRedefineSelected, true);
      callSelEnts(msg_get(kMsgRedefineSelect) + s.name.str(), &s.mode, s.fence, &s.request.select, &next);
      break;
    case kStepBase:
      Lblsinit();
      Lblseti(1, kLabelCentre);
      Lblseti(20, kLabelExit);
      wrtlvli(kLevelRedefine);
      lblson1();
      wrtmsgi(kPromptRedefineBase, true);
      callGetpoint(0, &s.request.point, 0, &next);
      break;
    case kStepCreate: {
      UndoSetStopPoint(GetCurrentUndoBuf());
      // The selection becomes the symbol's contents and leaves the drawing.
      ShowGathered(0);
      ModeRecord m;
      mode_init1(m);
      mode_ss(m, kRedefineSet);
      s.mode = m;
      // The definition keeps its attribute definitions (fields); the
      // selected entities become its contents and leave the drawing.
      menuSub409(&s.sym, &s.mode, s.base, SymbolNameOfEntry(s.name.str()), 1, 1, 0, 1, 1, &s.request.create, &next);
      break;
    }
    default:
      ssClear(kRedefineSet);
      break;
  }
  return next;
}

}  // namespace

void UnhiliteSelection() {
  ModeRecord m;
  mode_init(m);
  mode_ss(m, kRedefineSet);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); ent_get(e, a, false);) {
    ent_next(a, e, m);
    hi_lite(false, e, false, true);
  }
  ssClear(kRedefineSet);
  ssClear(kHighlightSet);
}

int32_t TemplateRedefineSymbol(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(TemplateRedefineStateRec));
    return kResultDone;
  }
  auto& s = *static_cast<TemplateRedefineStateRec*>(*record);
  switch (action) {
    case kActionEnter:
      s.step = kStepPick;
      s.cell = -1;
      s.fromTemplate = 0;
      ssClear(kRedefineSet);
      if (PickSources().PreviewContext()) {
        s.name.set(PickSources().CurSymbolName());
        s.step = kStepCheck;
      }
      break;
    case kActionCancel: s.step = kStepEnd; break;
    default:
      switch (s.step) {
        case kStepPick: PointAnswered(s); break;
        case kStepCheck: Check(s); break;
        case kStepLoad:
          s.found = SymLoadResult(s.request.load) == 0 ? 1 : 0;
          s.step = kStepSelect;
          break;
        case kStepSelect: SelectAnswered(s); break;
        case kStepBase: BaseAnswered(s); break;
        case kStepCreate: Created(s); break;
        default: break;
      }
      break;
  }
  return Ask(s);
}

void RegisterSymbolRedefineStates() { RegisterStateProc(kMenuTemplateRedefine, &TemplateRedefineSymbol); }

std::string SelPromptLead(int32_t n) {
  const std::string marker = msg_get(-46);
  const std::string lead = !marker.empty() && marker[0] == '*' ? msg_get(-36) + "0" + "th" + msg_get(-344)
                                                               : msg_get(-47) + "0" + msg_get(-58);
  return lead + msg_get(n) + msg_get(-291);
}

std::string SelectionPromptLead(int32_t method, int32_t n) {
  switch (method) {
    case 0: return msg_get(126) + msg_get(124) + msg_get(n);
    case 1: return msg_get(126) + msg_get(123) + msg_get(n);
    case 2: return msg_get(126) + msg_get(125) + msg_get(n);
    default: return SelPromptLead(n);
  }
}

}  // namespace krvn
