#include "edit2d/move.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "architecture/door_swing_edits.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "commands/entity_highlight.h"
#include "display/entity_pick.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "commands/active_drawing.h"

namespace krvn {

namespace {

constexpr int32_t kMsgMoveOffset = 1478;
constexpr int32_t kCaptionMove = 22;
constexpr int32_t kMoveCaptionExclude = 1591;
constexpr int32_t kMovePromptBase = 361;
constexpr int32_t kPromptTarget = 362;
constexpr int32_t kMovePromptSelect = 363;
constexpr int32_t kMovePromptDragMore = 1594;
constexpr int32_t kPromptZ = 1262;
constexpr int32_t kMsgOtherLayer = 4150;
constexpr int32_t kMoveDragArrow = 51;
constexpr const char* kPlaceMarker = "Move Command Undo Cosmetics";

enum : int32_t {
  kMoveStepDone = 0,
  kMoveStepBase = 1,
  kStepTarget = 2,
  kMoveStepSelect = 3,
  kMoveStepDrag = 4,
  kMoveStepLayer = 5,
  kStepZFromBase = 6,
  kStepZFromTarget = 7,
  kStepZFromSelect = 8,
  kStepOrderP = 9,
  kStepOrderR = 10,
  kMoveStepExclude = 11,
};

struct OrderKey {
  int32_t key;
  int32_t fnKey;
  int32_t label;  // also the caption
  int32_t prompt1;
  int32_t prompt2;
};
// By drawing-order mode 0..4.
constexpr OrderKey kOrder[] = {
    {kKeyShiftF1 + 3, 14, 1157, 4206, 0},
    {kKeyF1 + 9, 10, 1130, 4148, 4149},
    {kKeyShiftF1, 11, 1156, 4204, 4205},
    {kKeyShiftF1 + 2, 13, 1158, 4207, 0},
    {kKeyShiftF1 + 5, 16, 1181, 4278, 4279},
};

void TakeDispMove(MoveState& r, point v) { TakeDisplacement(r.disp, v, move_show_vector); }

void Cleanup(MoveState& r) {
  drag_mode = 0;
  EndEditing(kSetScratch14);
  r.step = kMoveStepDone;
}

// ---- drawing order -----------------------------------------------------------------------------

bool PickNear(point p, EntRecord& e) {
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, 1);
  return ent_pick_near(e, p, m, 0, true);
}

bool RereadMove(EntRecord& e) {
  const lgl_addr a = e.addr;
  return ent_get(e, a, false);
}

void Marker() {
  if (TKVUndoBuf* buf = GetCurrentUndoBuf()) buf->AddPlaceMarker(kPlaceMarker);
}

void Erase(const EntRecord& e) { ent_draw_dl(e, 0, true); }
void Draw(const EntRecord& e) { ent_draw_dl(e, 1, true); }

// b goes directly after a in the chain; both are erased before and drawn
// after, in that order.
void RelinkShown(EntRecord& a, EntRecord& b) {
  Erase(a);
  Erase(b);
  Marker();
  ent_relink(a, b);
  Draw(a);
  Draw(b);
}

void Regen() {
  if (SavevarOrderRegen()) SetDrawingChanged(0x80, true);
}

void OrderOne(MoveState& r) {
  EntRecord& P = r.picked;
  LyrRecord lyr;
  const lgl_addr layerAddr = P.layer;
  if (!lyr_get(layerAddr, lyr)) return;
  if (r.orderMode == kOrderFirst) {
    EntRecord F;
    const lgl_addr firstAddr = lyr.entfirst;
    if (eq_lgl_addr(firstAddr, P.addr) || !ent_get(F, firstAddr, false)) return;
    Erase(P);
    Marker();
    ent_relink(F, P);
    RereadMove(F);
    RereadMove(P);
    ent_relink(P, F);
    RereadMove(P);
    Draw(P);
    ent_setgrpend(P, true);
  } else {
    EntRecord L;
    const lgl_addr lastAddr = lyr.entlast;
    if (eq_lgl_addr(lastAddr, P.addr) || !ent_get(L, lastAddr, false)) return;
    const bool lastEnd = ent_isgrpend(AddrSpaceFromId(L.space), L.addr);
    Erase(P);
    Marker();
    ent_relink(L, P);
    RereadMove(P);
    Draw(P);
    ent_setgrpend(L, lastEnd);
  }
}

void OrderTwo(MoveState& r, EntRecord& R) {
  EntRecord P = r.picked;
  RereadMove(P);
  switch (r.orderMode) {
    case kOrderAfter: RelinkShown(R, P); break;
    case kOrderBefore: {
      const lgl_addr q = R.prev;
      EntRecord Q;
      if (isnil(q) || !ent_get(Q, q, false)) {
        Erase(P);
        Erase(R);
        Marker();
        ent_relink(R, P);
        RereadMove(R);
        RereadMove(P);
        ent_relink(P, R);
        RereadMove(P);
        RereadMove(R);
        Draw(P);
        Draw(R);
      } else {
        Erase(P);
        Erase(Q);
        Marker();
        ent_relink(Q, P);
        RereadMove(P);
        RereadMove(Q);
        Draw(P);
        Draw(Q);
      }
      break;
    }
    case kOrderSwap: {
      const lgl_addr pNext = P.next, rNext = R.next, rPrev = R.prev, pPrev = P.prev;
      if (eq_lgl_addr(pNext, R.addr)) {
        RelinkShown(R, P);
      } else if (eq_lgl_addr(rNext, P.addr)) {
        RelinkShown(P, R);
      } else {
        const bool rHeads = isnil(rPrev);
        EntRecord I;
        if (!ent_get(I, rHeads ? pPrev : rPrev, false)) return;
        Erase(I);
        Erase(rHeads ? R : P);
        Marker();
        if (rHeads) {
          ent_relink(R, P);
          RereadMove(I);
          RereadMove(R);
          ent_relink(I, R);
        } else {
          ent_relink(P, R);
          RereadMove(I);
          RereadMove(P);
          ent_relink(I, P);
        }
        RereadMove(I);
        Draw(I);
        EntRecord moved = rHeads ? R : P;
        RereadMove(moved);
        Draw(moved);
      }
      break;
    }
    default: break;
  }
}

// ---- display -----------------------------------------------------------------------------------

void DisplacementKeys(const MoveState& r) {
  Lblsinit();
  if (r.first) {
    Lblseti(1, 277);
    for (int32_t m = 0; m <= 4; ++m) Lblseti(kOrder[m].fnKey, kOrder[m].label);
    Lblseti(4, numlayer() <= 1 ? 1515 : 176);
  }
  lblsetti(3, 597, r.is3D != 0);
}

int32_t MoveShow(MoveState& r) {
  int32_t next = kResultDone;
  if (r.step >= kMoveStepBase && r.step <= kMoveStepSelect) wrtlvli(kCaptionMove);
  switch (r.step) {
    case kMoveStepBase:
      DisplacementKeys(r);
      Lblseti(5, 623);
      Lblseti(8, 1428);
      Lblseti(9, 1429);
      lblson1();
      wrtmsgi(kMovePromptBase, true);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kStepTarget:
      DisplacementKeys(r);
      lblson1();
      wrtmsgi(kPromptTarget, true);
      Cursor().ref_point = r.base;
      drag_mode = -kMoveDragArrow;
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kMoveStepSelect:
      Lblsinit();
      lblsetti(7, kMoveCaptionExclude, r.excluding != 0);
      Lblseti(8, 173);
      Lblseti(9, 174);
      Lblseti(10, 1411);
      Lblseti(11, numlayer() <= 1 ? 1515 : 176);
      lblsetti(12, 581, SvAndCopy());
      lblsetti(13, 597, r.is3D != 0);
      Lblseti(15, 277);
      Lblseti(16, 1428);
      Lblseti(17, 1429);
      if (SvAndCopy()) lblsetti(18, 1280, SavevarCopyKeepsGroups());
      callSelEntsMsg(kMovePromptSelect, &r.mode, r.fence, &r.request.sel, &next);
      return next;
    case kMoveStepDrag:
      menuMovedrag(0, kMovePromptSelect, kMovePromptDragMore, &r.request.drag, &next);
      return next;
    case kMoveStepLayer: {
      int32_t words[6];
      std::memcpy(words, &r.disp, sizeof words);
      callMenu576(words, &r.request, &next);
      return next;
    }
    case kStepZFromBase:
    case kStepZFromTarget:
    case kStepZFromSelect:
      callGetDis_r(kPromptZ, &r.disp.z, 0, &next, &r.request.dis);
      return next;
    case kStepOrderP:
      Lblsinit();
      lblsetti(1, 1208, SavevarOrderRegen());
      lblson1();
      wrtmsgi(kOrder[r.orderMode].prompt1, true);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kStepOrderR:
      Lblsinit();
      lblson1();
      wrtmsgi(kOrder[r.orderMode].prompt2, true);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kMoveStepExclude:
      return ShowExclude(r.mode, r.fence, &r.request.sel);
    default:
      Cleanup(r);
      return kResultDone;
  }
}

// ---- continue ----------------------------------------------------------------------------------

bool OrderKeyPressed(MoveState& r, int32_t key) {
  for (uint8_t m = 0; m <= 4; ++m) {
    if (kOrder[m].key != key) continue;
    wrtlvli(kOrder[m].label);
    r.orderMode = m;
    r.step = kStepOrderP;
    return true;
  }
  return false;
}

void OnBaseMove(MoveState& r) {
  const PointRequest& p = r.request.pick;
  if (p.kind == 0) {
    r.base = PickedPoint(p);
    r.step = kStepTarget;
    return;
  }
  auto fromLast = [&](double f) {
    point v = Scaled(LastOffset(), f);
    if (!r.is3D) v.z = 0.0;
    r.first = 0;
    TakeDispMove(r, v);
    r.step = kMoveStepSelect;
  };
  switch (p.key) {
    case kKeyF1: r.step = kMoveStepDrag; break;
    case kKeyF1 + 2:
      r.is3D = r.is3D ? 0 : 1;
      if (r.is3D) r.step = kStepZFromBase;
      break;
    case kKeyF1 + 3:
      if (r.first) r.step = kMoveStepLayer;
      break;
    case kKeyF1 + 4: fromLast(1.0); break;
    case kKeyF1 + 7: fromLast(0.5); break;
    case kKeyF1 + 8: fromLast(2.0); break;
    case kKeyExitCode: r.step = r.first ? kMoveStepDone : kMoveStepSelect; break;
    default: OrderKeyPressed(r, p.key); break;
  }
}

void OnTarget(MoveState& r) {
  const PointRequest& p = r.request.pick;
  drag_mode = 0;
  if (p.kind == 0) {
    r.target = PickedPoint(p);
    // The points' z never enters: dz is the value given for 3D, or 0.
    const point v{r.target.x - r.base.x, r.target.y - r.base.y, r.is3D ? r.disp.z : 0.0};
    r.first = 0;
    TakeDispMove(r, v);
    r.step = kMoveStepSelect;
    return;
  }
  switch (p.key) {
    case kKeyF1: r.step = kMoveStepDrag; break;
    case kKeyF1 + 2:
      r.is3D = r.is3D ? 0 : 1;
      if (r.is3D) r.step = kStepZFromTarget;
      break;
    case kKeyF1 + 3:
      if (r.first) r.step = kMoveStepLayer;
      break;
    case kKeyExitCode: r.step = r.first ? kMoveStepBase : kMoveStepSelect; break;
    default: break;
  }
}

void OnSelectKeyMove(MoveState& r, int32_t key) {
  switch (key) {
    case kKeyF1 + 6: ToggleExclude(r.excluding, r.step, r.returnStep, kMoveStepExclude); break;
    case kKeyF1 + 7: r.step = kMoveStepBase; break;
    case kKeyF1 + 8: TakeDispMove(r, Scaled(r.disp, -1.0)); break;
    case kKeyF1 + 9: TakeDispMove(r, vec_rot90(r.disp)); break;
    case kKeyShiftF1:
      if (r.excluding) ClearHighlights();
      r.excluding = 0;
      r.step = kMoveStepLayer;
      break;
    case kKeyShiftF1 + 1: {
      bool on = SvAndCopy();
      msgtoggle(on, 1461, 1462);
      SetSvAndCopy(on);
      break;
    }
    case kKeyShiftF1 + 2:
      r.is3D = r.is3D ? 0 : 1;
      if (r.is3D) r.step = kStepZFromSelect;
      break;
    case kKeyShiftF1 + 4:
      if (r.excluding) ClearHighlights();
      r.excluding = 0;
      r.step = kMoveStepDrag;
      break;
    case kKeyShiftF1 + 5: TakeDispMove(r, Scaled(r.disp, 0.5)); break;
    case kKeyShiftF1 + 6: TakeDispMove(r, Scaled(r.disp, 2.0)); break;
    case kKeyShiftF1 + 7:
      if (SvAndCopy()) ToggleKeepGroups();
      break;
    case kKeyExitCode:
      ClearHighlights();
      r.step = kMoveStepDone;
      break;
    default: break;
  }
}

void OnOrderP(MoveState& r) {
  const PointRequest& p = r.request.pick;
  if (p.kind != 0) {
    if (p.key == kKeyF1) {
      bool on = SavevarOrderRegen();
      msgtoggle(on, 4351, 4352);
      SetSavevarOrderRegen(on);
    } else if (p.key == kKeyExitCode) {
      ClearHighlights();
      r.step = kMoveStepBase;
    }
    return;
  }
  if (!PickNear(PickedPoint(p), r.picked)) return;
  if (r.orderMode == kOrderAfter || r.orderMode == kOrderBefore || r.orderMode == kOrderSwap) {
    hi_lite(true, r.picked, true, true);
    r.step = kStepOrderR;
    return;
  }
  OrderOne(r);
  Regen();
}

void OnOrderR(MoveState& r) {
  const PointRequest& p = r.request.pick;
  if (p.kind != 0) {
    if (p.key == kKeyExitCode) {
      ClearHighlights();
      r.step = kStepOrderP;
    }
    return;
  }
  EntRecord R;
  if (!PickNear(PickedPoint(p), R)) return;
  if (eq_lgl_addr(R.addr, r.picked.addr)) return;
  if (!eq_lgl_addr(R.layer, r.picked.layer)) {
    wrterri(kMsgOtherLayer, true);
    return;
  }
  ClearHighlights();
  OrderTwo(r, R);
  Regen();
  r.step = kStepOrderP;
}

}  // namespace

void move_show_vector(point disp) { offset_readout(kMsgMoveOffset, disp); }

int32_t MoveSelection(ModeRecord& mode, point disp, bool excluding) {
  const bool andCopy = SvAndCopy();
  EditPass pass(andCopy, {kSetScratch14, kSetScratch15});
  stopgroup_all();
  ssClear(kSetScratch15);
  int32_t count = 0;
  // Line-wall doors go with their openings: the wall's lines change in the
  // same step as the door's.
  const std::vector<DoorSwingMark> doors = DoorSwingsIn(mode);
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  if (!doors.empty()) UndoBeginNested(undo, token);
  {
    TimeTrack track;
    mode_lyrlocked(mode, false);
    lgl_addr a;
    EntRecord e;
    for (ent_first(a, mode); !isnil(a) && ent_get(e, a, false);) {
      // The walk moves on before the entity changes.
      ent_next(a, e, mode);
      if (excluding && ssMember(kSetHilite, e)) continue;
      ++count;
      if (andCopy) ssAdd(kSetScratch15, e);
      else MoveInPlace(e, disp);
    }
    if (andCopy) {
      ModeRecord m;
      mode_init(m);
      mode_ss(m, kSetScratch15);
      for (ent_first(a, m); !isnil(a) && ent_get(e, a, false);) {
        ent_next(a, e, m);
        CopyMoved(e, disp, nullptr, kSetScratch14);
      }
    }
  }
  if (!doors.empty()) {
    if (andCopy)
      DoorSwingsCopied(doors, disp, kSetScratch15);
    else
      DoorSwingsMoved(doors, disp);
    UndoEndNested(undo, token);
  }
  if (pass.Collecting()) pass.copy_add_to_selset(kSetScratch14, false);
  if (!SavevarCopyKeepsGroups()) stopgroup_all();
  ssClear(kSetScratch14);
  ssClear(kSetScratch15);
  wrtcountmsg(count);
  return count;
}

int32_t move_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(MoveState));
    return kResultDone;
  }
  MoveState& r = OwnRecord<MoveState>(record);
  if (action == kActionCancel) {
    Cleanup(r);
    return kResultDone;
  }
  if (action == kActionEnter) {
    r.disp = point{0.0, 0.0, 0.0};
    ssClear(kSetScratch14);
    ssClear(kSetScratch15);
    r.step = kMoveStepBase;
    r.first = 1;
    r.is3D = 0;
    r.excluding = 0;
    ApplyAndCopyIni();
    ApplyCopyKeepsGroupsIni();
    return MoveShow(r);
  }
  switch (r.step) {
    case kMoveStepBase: OnBaseMove(r); break;
    case kStepTarget: OnTarget(r); break;
    case kMoveStepSelect: {
      const SelEntsMsgRec& sel = r.request.sel;
      if (sel.result == 0) {
        MoveSelection(r.mode, r.disp, r.excluding != 0);
        EndRun();
      } else if (sel.result == 2) {
        OnSelectKeyMove(r, sel.key);
      }
      break;
    }
    case kMoveStepDrag: r.step = kMoveStepBase; break;
    case kMoveStepLayer: r.step = kMoveStepSelect; break;
    case kStepZFromBase:
    case kStepZFromTarget:
    case kStepZFromSelect:
      if (!std::isfinite(r.disp.z)) r.disp.z = 0.0;
      r.step = r.step == kStepZFromTarget ? kStepTarget : kMoveStepSelect;
      break;
    case kStepOrderP: OnOrderP(r); break;
    case kStepOrderR: OnOrderR(r); break;
    case kMoveStepExclude: ContinueExclude(r.request.sel, r.mode, r.step, r.returnStep); break;
    default: r.step = kMoveStepDone; break;
  }
  return MoveShow(r);
}

}  // namespace krvn
