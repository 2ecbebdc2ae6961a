#include "commands/symbol_redefine_state.h"

#include <algorithm>
#include <string>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/shared_ops.h"
#include "commands/state_machine.h"
#include "commands/symbol_create_state.h"
#include "commands/symbol_pick_sources.h"
#include "commands/symbol_reload_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/entity_store.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "database/upcalls.h"
#include "commands/entity_highlight.h"
#include "display/entity_extent.h"
#include "layers_symbols/symbol_templates.h"

namespace krvn {

namespace {

enum RedefineStep : int32_t {
  kSymbolRedefineStateStepEnd = 0,
  kSymbolRedefineStateStepPick = 1,
  kSymbolRedefineStateStepSelect = 2,
  kSymbolRedefineStateStepBase = 3,
  kSymbolRedefineStateStepCreate = 5,
  kSymbolRedefineStateStepLoad = 7,
  kStepCheck = 9,
};
constexpr int32_t kLevelRedefine = 575;
constexpr int32_t kSymbolRedefineStateLabelDone = 585;
constexpr int32_t kSymbolRedefineStateLabelCentre = 1599;
constexpr int32_t kSymbolRedefineStateLabelExit = 233;
constexpr int32_t kSymbolRedefineStateHighlightSet = 10;
constexpr int32_t kSymbolRedefineStateKeyShiftF8 = kKeyShiftF1 + 7;

void GatherSymbolRedefineState(TemplateRedefineStateRec& s) {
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

void PointAnsweredSymbolRedefineState(TemplateRedefineStateRec& s) {
  const PointRequest& r = s.request.point;
  if (r.kind != 0) {
    if (r.key == kKeyExitCode) s.step = kSymbolRedefineStateStepEnd;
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
    s.step = kSymbolRedefineStateStepEnd;
    return;
  }
  ssClear(kRedefineSet);
  s.boxSet = 0;
  SymRec r;
  if (FindSymbolByName(ActiveAddrSpace(), SymbolNameOfEntry(s.name.str()), r)) {
    s.sym = r;
    s.found = 1;
    s.step = kSymbolRedefineStateStepSelect;
  } else {
    s.step = kSymbolRedefineStateStepLoad;
  }
}

void SelectAnsweredSymbolRedefineState(TemplateRedefineStateRec& s) {
  const SelEntsRec& r = s.request.select;
  if (r.result == 0) {
    GatherSymbolRedefineState(s);
    return;
  }
  if (r.key == kKeyExitCode) {
    UnhiliteSelection();
    s.step = kSymbolRedefineStateStepEnd;
    return;
  }
  if (r.key != kSymbolRedefineStateKeyShiftF8 || ssLength(kRedefineSet) == 0) return;
  ModeRecord m;
  mode_init(m);
  mode_ss(m, kRedefineSet);
  // A symbol cannot be made of entities that use it.
  if (SymbolUsedIn(s.name.str(), m)) {
    UnhiliteSelection();
    wrterri(kMsgRedefineSelfUse, true);
    s.step = s.fromTemplate ? kSymbolRedefineStateStepPick : kSymbolRedefineStateStepEnd;
    return;
  }
  s.step = kSymbolRedefineStateStepBase;
}

void BaseAnsweredSymbolRedefineState(TemplateRedefineStateRec& s) {
  const PointRequest& r = s.request.point;
  if (r.kind == 0) {
    if (TemplateWindowState.cursorInTemplate) {
      wrterri(kMsgBaseInTemplate, true);
      return;
    }
    s.base = point{r.point[0], r.point[1], r.point[2]};
    RedrawSymbolInstances(s.name.str(), 0);
    s.step = kSymbolRedefineStateStepCreate;
  } else if (r.key == kKeyF1) {
    s.base = point{(s.boxMin.x + s.boxMax.x) / 2, (s.boxMin.y + s.boxMax.y) / 2, 0};
    s.step = kSymbolRedefineStateStepCreate;
  } else if (r.key == kKeyExitCode) {
    s.step = kSymbolRedefineStateStepSelect;
  }
}

// The definition is refilled: its file is written again when it has one,
// and its instances show the new contents.
void CreatedSymbolRedefineState(TemplateRedefineStateRec& s) {
  const std::string name = s.name.str();
  if (SymCreateResult(s.request.create) == 1) SaveSymbolToItsFile(name);
  else ShowGathered(1);
  ssClear(kRedefineSet);
  RedrawSymbolInstances(name, 1);
  LayerSymbolWindows().SymbolBrowserRefresh();
  s.step = kSymbolRedefineStateStepEnd;
}

int32_t AskSymbolRedefineState(TemplateRedefineStateRec& s) {
  int32_t next = kResultDone;
  switch (s.step) {
    case kSymbolRedefineStateStepPick:
      ssClear(kSymbolRedefineStateHighlightSet);
      wrtlvli(kLevelRedefine);
      Lblsinit();
      Lblseti(20, kSymbolRedefineStateLabelExit);
      lblson1();
      wrtmsgi(kPromptRedefineCell, true);
      callGetpoint(0, &s.request.point, 0, &next);
      break;
    case kStepCheck: callNone(&next); break;
    case kSymbolRedefineStateStepLoad: menuSym411(&s.sym, s.name.str(), 0, &s.request.load, &next); break;
    case kSymbolRedefineStateStepSelect:
      Lblsinit();
      if (ssLength(kRedefineSet) > 0) Lblseti(18, kSymbolRedefineStateLabelDone);
      wrtlvli(kLevelRedefine);
      lblson1();
      if (ssLength(kRedefineSet) > 0) wrterri(kMsgRedefineSelected, true);
      callSelEnts(msg_get(kMsgRedefineSelect) + s.name.str(), &s.mode, s.fence, &s.request.select, &next);
      break;
    case kSymbolRedefineStateStepBase:
      Lblsinit();
      Lblseti(1, kSymbolRedefineStateLabelCentre);
      Lblseti(20, kSymbolRedefineStateLabelExit);
      wrtlvli(kLevelRedefine);
      lblson1();
      wrtmsgi(kPromptRedefineBase, true);
      callGetpoint(0, &s.request.point, 0, &next);
      break;
    case kSymbolRedefineStateStepCreate: {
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
  ssClear(kSymbolRedefineStateHighlightSet);
}

int32_t TemplateRedefineSymbol(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(TemplateRedefineStateRec));
    return kResultDone;
  }
  auto& s = *static_cast<TemplateRedefineStateRec*>(*record);
  switch (action) {
    case kActionEnter:
      s.step = kSymbolRedefineStateStepPick;
      s.cell = -1;
      s.fromTemplate = 0;
      ssClear(kRedefineSet);
      if (PickSources().PreviewContext()) {
        s.name.set(PickSources().CurSymbolName());
        s.step = kStepCheck;
      }
      break;
    case kActionCancel: s.step = kSymbolRedefineStateStepEnd; break;
    default:
      switch (s.step) {
        case kSymbolRedefineStateStepPick: PointAnsweredSymbolRedefineState(s); break;
        case kStepCheck: Check(s); break;
        case kSymbolRedefineStateStepLoad:
          s.found = SymLoadResult(s.request.load) == 0 ? 1 : 0;
          s.step = kSymbolRedefineStateStepSelect;
          break;
        case kSymbolRedefineStateStepSelect: SelectAnsweredSymbolRedefineState(s); break;
        case kSymbolRedefineStateStepBase: BaseAnsweredSymbolRedefineState(s); break;
        case kSymbolRedefineStateStepCreate: CreatedSymbolRedefineState(s); break;
        default: break;
      }
      break;
  }
  return AskSymbolRedefineState(s);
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
