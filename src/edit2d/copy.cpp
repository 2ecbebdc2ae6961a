#include "edit2d/copy.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "architecture/door_swing_edits.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "commands/entity_highlight.h"
#include "display/line_output.h"
#include "edit2d/arrays.h"
#include "edit2d/enlarge.h"
#include "edit2d/mirror.h"
#include "edit2d/fence.h"
#include "edit2d/rectangle.h"
#include "edit2d/rotate.h"
#include "edit2d/stretch.h"
#include "edit2d/move.h"
#include "edit2d/move_drag.h"
#include "edit2d/tolayer.h"

namespace krvn {

namespace {

// Messages and labels.
constexpr int32_t kCaptionCopy = 24;
constexpr int32_t kCaptionExclude = 1591;
constexpr int32_t kPromptFirst = 357;
constexpr int32_t kPromptSecond = 358;
constexpr int32_t kPromptSelect = 359;
constexpr int32_t kPromptInstances = 549;
constexpr int32_t kPromptDragEmpty = 3152;
constexpr int32_t kPromptDragMore = 3153;
constexpr int32_t kDragArrow = 51;

// Steps.
enum : int32_t {
  kStepDone = 0,
  kStepFirst = 1,
  kStepSecond = 2,
  kStepRect = 3,
  kStepCirc = 4,
  kStepSelect = 5,
  kStepLayerFirst = 6,
  kStepLayer = 7,
  kStepInstances = 8,
  kStepDragFirst = 9,
  kStepDrag = 10,
  kStepExclude = 11,
};

// Establishes a displacement: readout, remembered in the drawing.
void TakeOffset(CopyState& r, point v) { TakeDisplacement(r.offset, v, copy_offset_msg); }

// ---- the copy of one selection -----------------------------------------------------------------

void LeaveExclude(CopyState& r) {
  if (r.exclude) ClearHighlights();
  r.exclude = 0;
}

// ---- display -----------------------------------------------------------------------------------

int32_t CopyShow(CopyState& r) {
  int32_t next = kResultDone;
  wrtlvli(kCaptionCopy);
  switch (r.step) {
    case kStepFirst:
      copy_labels(r.firstPass != 0);
      Lblseti(5, 623);
      Lblseti(8, 1428);
      Lblseti(9, 1429);
      lblson1();
      wrtmsgi(kPromptFirst, true);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kStepSecond:
      copy_labels(r.firstPass != 0);
      lblson1();
      wrtmsgi(kPromptSecond, true);
      Cursor().ref_point = r.first;
      drag_mode = -kDragArrow;
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kStepRect:
      menuArrayRect(&next);
      return next;
    case kStepCirc:
      menuArrayCirc(&next);
      return next;
    case kStepSelect:
      Lblsinit();
      lblsetti(7, kCaptionExclude, r.exclude != 0);
      Lblseti(8, 170);
      Lblseti(9, 171);
      Lblseti(10, 1411);
      Lblseti(11, numlayer() <= 1 ? 1515 : 168);
      if (r.multiple) lblsetti(12, 1541, SavevarCopyDistribute());
      lblsetti(13, 510, r.multiple != 0);
      Lblseti(14, 169);
      Lblseti(15, 214);
      Lblseti(16, 1428);
      Lblseti(17, 1429);
      lblsetti(18, 1280, SavevarCopyKeepsGroups());
      Lblseti(19, 277);
      callSelEntsMsg(kPromptSelect, &r.mode, r.fence, &r.request.sel, &next);
      return next;
    case kStepLayerFirst:
    case kStepLayer: {
      int32_t words[6];
      std::memcpy(words, &r.offset, sizeof words);
      callMenu577(words, &r.request, &next);
      return next;
    }
    case kStepInstances:
      callGetint_r(kPromptInstances, &r.instances, 4, 1, &next, &r.request.count);
      return next;
    case kStepDragFirst:
    case kStepDrag:
      menuMovedrag(1, kPromptDragEmpty, kPromptDragMore, &r.request.drag, &next);
      return next;
    case kStepExclude:
      return ShowExclude(r.mode, r.fence, &r.request.sel);
    default:
      EndEditing(kSetScratch14);
      r.step = kStepDone;
      return kResultDone;
  }
}

// ---- continue ----------------------------------------------------------------------------------

void OnFirst(CopyState& r) {
  const PointRequest& p = r.request.pick;
  if (p.kind == 0) {
    r.first = PickedPoint(p);
    r.step = kStepSecond;
    return;
  }
  const point last = LastOffset();
  auto given = [&](point v) {
    TakeOffset(r, v);
    r.firstPass = 0;
    r.step = kStepSelect;
  };
  switch (p.key) {
    case kKeyF1: r.step = kStepRect; break;
    case kKeyF1 + 1: r.step = kStepCirc; break;
    case kKeyF1 + 3: r.step = kStepLayerFirst; break;
    case kKeyF1 + 4: given(last); break;
    case kKeyF1 + 6: r.step = kStepDragFirst; break;
    case kKeyF1 + 7: given(Scaled(last, 0.5)); break;
    case kKeyF1 + 8: given(Scaled(last, 2.0)); break;
    case kKeyExitCode: r.step = r.firstPass ? kStepDone : kStepSelect; break;
    default: break;
  }
}

void OnSecond(CopyState& r) {
  const PointRequest& p = r.request.pick;
  drag_mode = 0;
  if (p.kind == 0) {
    r.second = PickedPoint(p);
    TakeOffset(r, point{r.second.x - r.first.x, r.second.y - r.first.y, r.second.z - r.first.z});
    r.firstPass = 0;
    r.step = kStepSelect;
    return;
  }
  if (p.key == kKeyF1) r.step = kStepRect;
  else if (p.key == kKeyF1 + 1) r.step = kStepCirc;
  else if (p.key == kKeyExitCode) r.step = kStepFirst;
}

void OnSelectKey(CopyState& r, int32_t key) {
  if (SharedSelectKey(r, key, kStepExclude)) return;
  switch (key) {
    case kKeyF1 + 7: r.step = kStepFirst; break;
    case kKeyF1 + 8: TakeOffset(r, Scaled(r.offset, -1.0)); break;
    case kKeyF1 + 9: TakeOffset(r, vec_rot90(r.offset)); break;
    case kKeyShiftF1:
      LeaveExclude(r);
      r.step = kStepLayer;
      break;
    case kKeyShiftF1 + 1:
      if (r.multiple) SetSavevarCopyDistribute(!SavevarCopyDistribute());
      break;
    case kKeyShiftF1 + 2:
      r.multiple = r.multiple ? 0 : 1;
      if (r.multiple) {
        LeaveExclude(r);
        r.step = kStepInstances;
      }
      break;
    case kKeyShiftF1 + 3:
      LeaveExclude(r);
      r.step = kStepRect;
      break;
    case kKeyShiftF1 + 4:
      LeaveExclude(r);
      r.step = kStepCirc;
      break;
    case kKeyShiftF1 + 5: TakeOffset(r, Scaled(r.offset, 0.5)); break;
    case kKeyShiftF1 + 6: TakeOffset(r, Scaled(r.offset, 2.0)); break;
    case kKeyShiftF1 + 8:
      LeaveExclude(r);
      r.step = kStepDrag;
      break;
    default: break;
  }
}

}  // namespace

int32_t copy_selection(ModeRecord& mode, point offset, int32_t instances, bool excluding) {
  EditPass pass(true, {kSetScratch14, kSetScratch15});
  ssClear(kSetScratch15);
  stopgroup_all();
  ssClear(kSetScratch14);
  CollectSources(mode, kSetScratch14, excluding);
  // Line-wall doors copied cut the wall where their copies lie, in the same
  // step as the copies.
  ModeRecord sources;
  mode_init(sources);
  mode_ss(sources, kSetScratch14);
  const std::vector<DoorSwingMark> doors = DoorSwingsIn(sources);
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  if (!doors.empty()) UndoBeginNested(undo, token);

  int32_t copies = 0;
  const int32_t n = std::max(instances, 1);
  point stepv = offset;
  if (SavevarCopyDistribute() && n > 1) stepv = Scaled(offset, 1.0 / (n - 1));
  point disp = stepv;
  const int32_t addTo = pass.Collecting() ? kSetScratch15 : -1;
  bool going = true;
  for (int32_t rep = 1; rep < n && going; ++rep) {
    going = ForEachInSet(kSetScratch14, [&](const EntRecord& e) {
      if (brkchk() != 0) return false;
      if (CopyMoved(e, disp, nullptr, addTo)) ++copies;
      return true;
    });
    if (!doors.empty()) DoorSwingsCopied(doors, disp, kSetScratch14);
    disp = point{disp.x + stepv.x, disp.y + stepv.y, disp.z + stepv.z};
  }
  if (!doors.empty()) UndoEndNested(undo, token);
  FinishCopies(pass, kSetScratch15);
  ssClear(kSetScratch14);
  ssClear(kSetScratch15);
  wrtcountmsg(copies);
  EndRun();
  return copies;
}

void copy_labels(bool firstPass) {
  Lblsinit();
  if (!firstPass) return;
  Lblseti(1, 169);
  Lblseti(2, 214);
  Lblseti(4, numlayer() <= 1 ? 1515 : 168);
  Lblseti(7, 277);
}

// ---- menu 501 ----------------------------------------------------------------------------------

int32_t copy_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(CopyState));
    return kResultDone;
  }
  CopyState& r = OwnRecord<CopyState>(record);
  if (action == kActionCancel) {
    r.step = kStepDone;
    drag_mode = 0;
    EndEditing(kSetScratch14);
    return kResultDone;
  }
  if (action == kActionEnter) {
    r.offset = point{0.0, 0.0, 0.0};
    r.step = kStepFirst;
    r.firstPass = 1;
    r.instances = 1;
    r.multiple = 0;
    r.exclude = 0;
    ssClear(kSetScratch14);
    ApplyCopyKeepsGroupsIni();
    return CopyShow(r);
  }
  switch (r.step) {
    case kStepFirst: OnFirst(r); break;
    case kStepSecond: OnSecond(r); break;
    case kStepRect:
    case kStepCirc:
    case kStepDragFirst: r.step = kStepFirst; break;
    case kStepLayerFirst:
    case kStepLayer:
    case kStepDrag: r.step = kStepSelect; break;
    case kStepInstances:
      if (r.instances < 1) r.instances = 1;
      else r.step = kStepSelect;
      break;
    case kStepSelect: {
      const SelEntsMsgRec& sel = r.request.sel;
      if (sel.result == 0) copy_selection(r.mode, r.offset, r.multiple ? r.instances : 2, r.exclude != 0);
      else if (sel.result == 2) OnSelectKey(r, sel.key);
      break;
    }
    case kStepExclude: ContinueExclude(r.request.sel, r.mode, r.step, r.savedStep); break;
    default: r.step = kStepDone; break;
  }
  return CopyShow(r);
}

void RegisterCopyMoveStates() {
  RegisterStateProc(kMenuCopy, &copy_state);
  RegisterStateProc(kMenuArrayRect, &arrayrect_state);
  RegisterStateProc(kMenuArrayCirc, &arraycirc_state);
  set_drag_routine(kDragRotCell, &rotcell_drag);
  RegisterStateProc(kMenuMove, &move_state);
  RegisterStateProc(kMenuMoveDrag, &movedrag_state);
  RegisterMirrorStates();
  RegisterEnlargeStates();
  RegisterToLayerStates();
  RegisterRotateStates();
  RegisterRectStates();
  RegisterFenceStates();
  RegisterStretchStates();
}

}  // namespace krvn
