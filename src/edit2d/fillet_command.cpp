#include "core/math_constants.h"
#include "edit2d/fillet_command.h"

#include <cmath>
#include <string>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/request_functions.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/short_strings.h"
#include "core/text_composers.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/undo_buffer.h"
#include "commands/entity_highlight.h"
#include "display/redraw.h"
#include "edit2d/corner_geometry.h"
#include "edit2d/corner_picks.h"
#include "edit2d/fillet_constructions.h"
#include "edit2d/fillet_solver.h"
#include "commands/selection.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

constexpr double kFilletCommandEndTol = 1.0;

constexpr int32_t kCaptionFillet = 45;
constexpr int32_t kCaptionRadius = 40;
constexpr int32_t kLabelRadius = 40;
constexpr int32_t kFilletCommandPromptFirst = 449;
constexpr int32_t kFilletCommandPromptSecond = 450;
constexpr int32_t kPromptRadius = 446;

enum : int32_t { kFilletCommandStepDone = 0, kFilletCommandStepFirst = 1, kFilletCommandStepSecond = 2, kStepRadius = 4 };

bool IsLine(const EntRecord& e) { return e.kind == kEntLine; }
bool IsCircularFilletCommand(const EntRecord& e) { return e.kind == kEntArc || e.kind == kEntCircle; }

bool fillet_pick(point p, EntRecord& e) { return CornerPick(p, e, {kEntLine, kEntArc, kEntCircle, kEntWall}); }

void ShowRadius() {
  std::string s;
  strcpyi(s, 255, kMsgFilletRadiusIs);
  strcat_dis(s, 255, SavevarFilletRadius());
  s += ".";
  wrterr(s, true);
}

void LabelsFilletCommand() {
  Lblsinit();
  Lblseti(1, kLabelRadius);
  lblsetti(2, kLabelTrimToggle, SavevarFilletTrim());
  lblsetti(6, kLabelLayerSearch, SavevarLayerSearch());
  lblson1();
}

void RedrawStored(const EntRecord& e) {
  EntRecord now;
  if (ent_get(now, e.addr, false)) ent_draw_dl(now, 1, true);
}

void EraseStored(const EntRecord& e) {
  EntRecord now;
  if (ent_get(now, e.addr, false)) ent_draw_dl(now, 0, true);
}

// The line and the arc as the copies had them: their geometry written
// back (a fillet the solver made stays).
void PutBackFilletCommand(const EntRecord& lineCopy, const EntRecord& arcCopy) {
  EntRecord l, a;
  if (ent_get(l, lineCopy.addr, false)) {
    ent_draw_dl(l, 0, true);
    l.line.p1 = point(lineCopy.line.p1);
    l.line.p2 = point(lineCopy.line.p2);
    ent_update(l);
    ent_draw_dl(l, 1, true);
  }
  if (ent_get(a, arcCopy.addr, false)) {
    ent_draw_dl(a, 0, true);
    a.kind = arcCopy.kind;
    a.circle.startang = double{arcCopy.circle.startang};
    a.circle.endang = double{arcCopy.circle.endang};
    ent_update(a);
    ent_draw_dl(a, 1, true);
  }
}

// The crossing case: both are cut to the crossing P for the solver, which
// gets points near it; whatever fails puts both back as they were, undo
// included.
void FilletAtCrossing(EntRecord& line, EntRecord& arc, point kl, point ka, point p) {
  const EntRecord lineCopy = line, arcCopy = arc;
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  // The cut gets a step of its own, so that cancelling it takes back
  // nothing the picks did.
  if (buf != nullptr) UndoSetStopPoint(buf);
  const bool own = buf != nullptr && buf->StartTransaction();
  int32_t h = kFilletNone;
  if (corner::line_trim_to(line, kl, p) && corner::arc_trim_to(arc, p, ka)) {
    point ql, qa;
    if (fillet_nearpt(line, p, ql) && fillet_nearpt(arc, p, qa) && !line_tangent_crc(line, arc))
      h = fillet_linarc(line, arc, ql, qa, 1, false, nullptr, false, -1, false);
  }
  if (h == kFilletMade && SavevarFilletTrim()) {
    if (own) buf->EndTransaction();
    RedrawStored(line);
    RedrawStored(arc);
    return;
  }
  if (h == kFilletMade) {
    // Trim off: the fillet stays, the two take their old shape.
    PutBackFilletCommand(lineCopy, arcCopy);
    if (own) buf->EndTransaction();
    return;
  }
  if (own) {
    EraseStored(line);
    EraseStored(arc);
    buf->CancelTransaction();
    RedrawStored(lineCopy);
    RedrawStored(arcCopy);
  } else {
    PutBackFilletCommand(lineCopy, arcCopy);
  }
}

void AfterSecondPick(FilletState& r) {
  if (!fillet_pick(r.pick2, r.second)) return;
  if (!ent_unchanged(r.first)) return;
  if (eq_lgl_addr(r.first.addr, r.second.addr)) {
    wrterri(kMsgSameEntityTwice, true);
    lyr_endgroup(SavevarCurrentLayer());
    return;
  }
  // Read again: the highlight changed the stored membership bits.
  const lgl_addr a1 = r.first.addr;
  ent_get(r.first, a1, false);
  EntRecord& e1 = r.first;
  EntRecord& e2 = r.second;
  if ((e1.kind == kEntWall) != (e2.kind == kEntWall)) {
    // A wall is filleted only with another wall.
    unhilite_all(true, true, false);
    wrterri(kMsgFilletWallMix, true);
    r.step = kFilletCommandStepFirst;
    lyr_endgroup(SavevarCurrentLayer());
    return;
  }
  r.step = kFilletCommandStepFirst;
  lyr_endgroup(SavevarCurrentLayer());
  if ((IsLine(e1) && IsLine(e2)) || (e1.kind == kEntWall && e2.kind == kEntWall)) {
    unhilite_all(true, true, false);
    fillet_2lines(e1, e2, r.pick1, r.pick2);
  } else if (IsLine(e1) && IsCircularFilletCommand(e2)) {
    unhilite_all(true, true, false);
    fillet_line_arc(e1, e2, r.pick1, r.pick2, e1, e2);
  } else if (IsCircularFilletCommand(e1) && IsLine(e2)) {
    fillet_line_arc(e2, e1, r.pick2, r.pick1, e1, e2);
  } else if (IsCircularFilletCommand(e1) && IsCircularFilletCommand(e2)) {
    hi_lite(true, e2, true, true);
    fillet_2arcs(e1, e2, r.pick1, r.pick2);
  }
  r.step = kFilletCommandStepFirst;
  lyr_endgroup(SavevarCurrentLayer());
  UndoSetStopPoint(GetCurrentUndoBuf());
}

void OnKeyFilletCommand(FilletState& r, int32_t key, int32_t exitTarget) {
  switch (key) {
    case kKeyF1:
      r.savedStep = r.step;
      r.radius = SavevarFilletRadius();
      r.step = kStepRadius;
      break;
    case kKeyF1 + 1: ToggleFilletTrim(); break;
    case kKeyF1 + 5: ToggleLayerSearch(); break;
    case kKeyExitCode: r.step = exitTarget; break;
    default: break;
  }
}

int32_t ShowFilletCommand(FilletState& r) {
  int32_t next = kResultDone;
  switch (r.step) {
    case kFilletCommandStepFirst:
      wrtlvli(kCaptionFillet);
      LabelsFilletCommand();
      unhilite_all(true, true, false);
      wrtmsgi(kFilletCommandPromptFirst, true);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kFilletCommandStepSecond:
      wrtlvli(kCaptionFillet);
      LabelsFilletCommand();
      wrtmsgi(kFilletCommandPromptSecond, true);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kStepRadius:
      wrtlvli(kCaptionRadius);
      callGetDis_r(kPromptRadius, &r.radius, 1, &next, &r.request.dis);
      return next;
    default:
      unhilite_all(true, true, false);
      r.step = kFilletCommandStepDone;
      return kResultDone;
  }
}

}  // namespace

bool ent_common_end(const EntRecord& e1, const EntRecord& e2, point& p) {
  point s1, t1, s2, t2;
  corner::ent_ends(e1, s1, t1);
  corner::ent_ends(e2, s2, t2);
  if (samepnt2(s1, s2, kFilletCommandEndTol) || samepnt2(s1, t2, kFilletCommandEndTol)) {
    p = s1;
    return true;
  }
  if (samepnt2(t1, s2, kFilletCommandEndTol) || samepnt2(t1, t2, kFilletCommandEndTol)) {
    p = t1;
    return true;
  }
  return false;
}

bool fillet_nearpt(const EntRecord& e, point p, point& q) {
  if (e.kind == kEntLine) {
    const point s = e.line.p1, t = e.line.p2;
    const point step{(t.x - s.x) / 20, (t.y - s.y) / 20, (t.z - s.z) / 20};
    if (samepnt2(s, p, kFilletCommandEndTol)) {
      q = point{s.x + step.x, s.y + step.y, s.z + step.z};
      return true;
    }
    if (samepnt2(t, p, kFilletCommandEndTol)) {
      q = point{t.x - step.x, t.y - step.y, t.z - step.z};
      return true;
    }
    return false;
  }
  if (e.kind != kEntArc) return false;
  double s = e.circle.startang, t = e.circle.endang;
  fixangs(s, t);
  const point c = e.circle.centre;
  const double r = e.circle.radius;
  auto at = [&](double a) { return point{c.x + r * std::cos(a), c.y + r * std::sin(a), c.z}; };
  if (samepnt2(at(s), p, kFilletCommandEndTol)) {
    q = at(s + (t - s) / 20);
    return true;
  }
  if (samepnt2(at(t), p, kFilletCommandEndTol)) {
    q = at(t - (t - s) / 20);
    return true;
  }
  return false;
}

void fillet_line_arc(EntRecord& line, EntRecord& arc, point kl, point ka, const EntRecord& first,
                     const EntRecord& second) {
  point p;
  if (ent_common_end(first, second, p)) {
    point ql, qa;
    if (!fillet_nearpt(line, p, ql) || !fillet_nearpt(arc, p, qa)) return;
    if (line_tangent_crc(line, arc)) return;
    fillet_linarc(line, arc, ql, qa, 1, false, nullptr, false, -1, true);
    return;
  }
  if (corner::lincrc_pick(arc, line, kl, 1, p, ka)) {
    FilletAtCrossing(line, arc, kl, ka, p);
    return;
  }
  fillet_linarc_apart(line, arc, kl);
}

void fillet_2arcs(EntRecord& arc1, EntRecord& arc2, point pick1, point pick2) {
  EntRecord f;
  if (!corner::fillet_arcs_calc(arc1, arc2, f, pick1, pick2, true, true)) return;
  const EntProps props = CurrentState()->props;
  const bool stored = ent_add2lyr(f, props, SavevarCurrentLayer());
  if (stored) ent_draw_dl(f, 1, true);
  RedrawStored(arc1);
  RedrawStored(arc2);
  if (stored) ent_draw_dl(f, 1, true);
}

int32_t fillet_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(FilletState));
    return kResultDone;
  }
  FilletState& r = OwnRecord<FilletState>(record);
  if (action == kActionCancel) {
    r.step = kFilletCommandStepDone;
    return kResultDone;
  }
  if (action == kActionEnter) {
    r.step = kFilletCommandStepFirst;
    ShowRadius();
    return ShowFilletCommand(r);
  }
  const PointRequest& p = r.request.pick;
  switch (r.step) {
    case kFilletCommandStepFirst:
      if (p.kind == 0) {
        r.pick1 = PickedPoint(p);
        if (fillet_pick(r.pick1, r.first)) {
          hi_lite(true, r.first, true, true);
          r.step = kFilletCommandStepSecond;
        }
      } else {
        OnKeyFilletCommand(r, p.key, kFilletCommandStepDone);
      }
      break;
    case kFilletCommandStepSecond:
      if (p.kind == 0) {
        r.pick2 = PickedPoint(p);
        AfterSecondPick(r);
      } else {
        OnKeyFilletCommand(r, p.key, kFilletCommandStepFirst);
      }
      break;
    case kStepRadius:
      // A radius that is not a number or beyond any drawing is refused;
      // the one in force stays.
      if (SaneLength(r.radius)) SetSavevarFilletRadius(std::fabs(r.radius));
      else wrterri(kMsgCornerValueTooLarge, true);
      if (SaneLength(r.radius)) ShowRadius();
      r.step = r.savedStep;
      break;
    default: r.step = kFilletCommandStepDone; break;
  }
  return ShowFilletCommand(r);
}

void RegisterFilletStates() { RegisterStateProc(kMenuFillet, &fillet_state); }

}  // namespace krvn
