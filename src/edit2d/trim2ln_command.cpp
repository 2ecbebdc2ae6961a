#include "edit2d/trim2ln_command.h"

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/request_functions.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "database/entity_store.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "commands/entity_highlight.h"
#include "display/redraw.h"
#include "edit2d/corner_geometry.h"
#include "edit2d/corner_picks.h"
#include "commands/selection.h"
#include "edit2d/wall_corners.h"

namespace krvn {

namespace {

constexpr int32_t kCaptionTrim2ln = 398;
constexpr int32_t kTrim2lnCommandPromptFirst = 935;
constexpr int32_t kTrim2lnCommandPromptSecond = 936;
constexpr int32_t kPromptSecondWall = 4729;
constexpr int32_t kMsgMissFirst = 4725;
constexpr int32_t kMsgMissSecond = 4726;
constexpr int32_t kMsgMissWall = 4727;

enum : int32_t { kTrim2lnCommandStepDone = 0, kTrim2lnCommandStepFirst = 1, kTrim2lnCommandStepSecond = 2 };

void RedrawTrim2lnCommand(const EntRecord& e) {
  EntRecord now;
  if (ent_get(now, e.addr, false)) ent_draw_dl(now, 1, true);
}

void LabelsTrim2lnCommand() {
  Lblsinit();
  lblsetti(6, kLabelLayerSearch, SavevarLayerSearch());
  lblson1();
}

void EndCommand() {
  unhilite_all(true, true, false);
  ssClear(kSetHilite);
  ss_clearunused();
}

}  // namespace

bool trim2ln_pick(Trim2lnState& r, point p, EntRecord& e) {
  bool missed = false;
  CornerPickOptions opts;
  opts.unlockedOnly = true;
  opts.skipMarked = true;
  opts.missed = &missed;
  int32_t miss = kMsgMissFirst;
  bool found;
  if (r.step == kTrim2lnCommandStepSecond && r.wall) {
    miss = kMsgMissWall;
    found = CornerPick(p, e, {kEntWall}, opts);
  } else {
    if (r.step == kTrim2lnCommandStepSecond) miss = kMsgMissSecond;
    if (r.step == kTrim2lnCommandStepSecond) found = CornerPick(p, e, {kEntLine, kEntArc, kEntCircle}, opts);
    else found = CornerPick(p, e, {kEntLine, kEntArc, kEntCircle, kEntWall}, opts);
  }
  if (missed) {
    ss_clearunused();
    wrterri(miss, true);
  }
  if (!found) return false;
  r.wall = e.kind == kEntWall ? 1 : 0;
  hi_lite(true, e, true, true);
  return true;
}

void trim2ln_pair(EntRecord& e1, EntRecord& e2, point k1, point k2) {
  using namespace corner;
  const int32_t a = e1.kind, b = e2.kind;
  if (a == kEntLine && b == kEntLine) {
    Corner c;
    if (corner_2lines_ent(e1, e2, k1, k2, c)) {
      lines_to_points(e1, e2, c.f1, true, c.x, c.x, c.f2);
    } else {
      RedrawTrim2lnCommand(e1);
      RedrawTrim2lnCommand(e2);
    }
    return;
  }
  point p;
  double pa = -1, pb = -1;
  CrossAngles th{};
  if (a == kEntLine && b == kEntArc) {
    if (lincrc_pick(e2, e1, k2, 1, p, k1)) {
      line_trim_to(e1, k1, p);
      arc_trim_to(e2, p, k2);
    }
  } else if (a == kEntLine && b == kEntCircle) {
    if (lincrc_pick_ang(e2, e1, k2, 2, p, pa, pb, k1)) {
      line_trim_to(e1, k1, p);
      if (pa != -1 && pb != -1) circle_to_arc(e2, k2, pa, pb);
    }
  } else if (a == kEntCircle && b == kEntLine) {
    if (lincrc_pick_ang(e1, e2, k1, 1, p, pa, pb, k2)) {
      if (pa != -1 && pb != -1) circle_to_arc(e1, k1, pa, pb);
      line_trim_to(e2, k2, p);
    }
  } else if (a == kEntCircle && b == kEntCircle) {
    if (crccrc_pick(e1, e2, k1, p, th)) {
      circle_to_arc(e1, k1, th.t1m, th.t1p);
      circle_to_arc(e2, k2, th.t2m, th.t2p);
    }
  } else if (a == kEntCircle && b == kEntArc) {
    if (crccrc_pick(e1, e2, k1, p, th)) {
      circle_to_arc(e1, k1, th.t1m, th.t1p);
      arc_trim_to(e2, p, k2);
    }
  } else if (a == kEntArc && b == kEntLine) {
    if (lincrc_pick(e1, e2, k1, 2, p, k2)) {
      arc_trim_to(e1, p, k1);
      line_trim_to(e2, k2, p);
    }
  } else if (a == kEntArc && b == kEntCircle) {
    if (crccrc_pick(e1, e2, k1, p, th)) {
      arc_trim_to(e1, p, k1);
      circle_to_arc(e2, k2, th.t2m, th.t2p);
    }
  } else if (a == kEntArc && b == kEntArc) {
    if (arcarc_pick(e1, e2, k1, p)) {
      arc_trim_to(e1, p, k1);
      arc_trim_to(e2, p, k2);
    }
  }
  RedrawTrim2lnCommand(e1);
  RedrawTrim2lnCommand(e2);
}

int32_t trim2ln_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(Trim2lnState));
    return kResultDone;
  }
  Trim2lnState& r = OwnRecord<Trim2lnState>(record);
  if (action == kActionCancel) {
    // The skip marks go with the command, so none is saved in the drawing.
    ssClear(kSetHilite);
    ss_clearunused();
    r.step = kTrim2lnCommandStepDone;
    return kResultDone;
  }
  if (action == kActionEnter) r.step = kTrim2lnCommandStepFirst;
  else {
    const PointRequest& p = r.request.pick;
    switch (r.step) {
      case kTrim2lnCommandStepFirst:
        if (p.kind == 0) {
          r.pick1 = PickedPoint(p);
          if (trim2ln_pick(r, r.pick1, r.first)) r.step = kTrim2lnCommandStepSecond;
        } else if (p.key == kKeyF1 + 5) {
          ToggleLayerSearch();
        } else if (p.key == kKeyExitCode) {
          r.step = kTrim2lnCommandStepDone;
        }
        break;
      case kTrim2lnCommandStepSecond:
        if (p.kind == 0) {
          r.pick2 = PickedPoint(p);
          EntRecord second;
          if (trim2ln_pick(r, r.pick2, second) && ent_unchanged(r.first)) {
            // The two end segments of one wall may meet each other: only
            // lines, arcs and circles need two entities.
            if (!r.wall && eq_lgl_addr(r.first.addr, second.addr)) {
              unhilite_all(true, true, false);
              wrterri(kMsgSameEntityTwice, true);
            } else {
              unhilite_all(true, false, false);
              EntRecord first;
              if (ent_get(first, r.first.addr, false) && ent_get(second, second.addr, false)) {
                if (r.wall) trim2ln_walls(first, second, r.pick1, r.pick2);
                else trim2ln_pair(first, second, r.pick1, r.pick2);
              }
              UndoSetStopPoint(GetCurrentUndoBuf());
            }
            ss_clearunused();
            r.step = kTrim2lnCommandStepFirst;
          }
        } else if (p.key == kKeyF1 + 5) {
          ToggleLayerSearch();
        } else if (p.key == kKeyExitCode) {
          r.step = kTrim2lnCommandStepFirst;
          EntRecord first;
          if (ent_get(first, r.first.addr, false) && ssAdd(kSetSkipped, first)) ent_setunused(first, true);
          unhilite_all(true, true, false);
        }
        break;
      default: r.step = kTrim2lnCommandStepDone; break;
    }
  }
  wrtlvli(kCaptionTrim2ln);
  int32_t next = kResultDone;
  switch (r.step) {
    case kTrim2lnCommandStepFirst:
      r.wall = 0;
      LabelsTrim2lnCommand();
      wrtmsgi(kTrim2lnCommandPromptFirst, true);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kTrim2lnCommandStepSecond:
      LabelsTrim2lnCommand();
      wrtmsgi(r.wall ? kPromptSecondWall : kTrim2lnCommandPromptSecond, true);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    default:
      EndCommand();
      r.step = kTrim2lnCommandStepDone;
      return kResultDone;
  }
}

void RegisterTrim2lnStates() { RegisterStateProc(kMenuTrim2ln, &trim2ln_state); }

}  // namespace krvn
