#include "draw2d/circle_input.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/drag_shapes.h"
#include "commands/rubber_band.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/circle_input_settings.h"
#include "core/drawing_state.h"
#include "core/math_constants.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/entity_record.h"
#include "display/line_marker_output.h"
#include "display/line_output.h"
#include "geometry/intersections.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

constexpr int32_t kPickMode = 4;
constexpr double kTiny = 1e-12;
// The steps at which each method starts.
constexpr int32_t kEntryStep[7] = {1, 4, 7, 10, 13, 15, 17};

CircleDragRecord* g_circleDrag = nullptr;

double PlanAngle(point from, point to) { return atan2_snap(to.x - from.x, to.y - from.y); }
double PlanDist(point a, point b) { return std::hypot(b.x - a.x, b.y - a.y); }

bool Finite(const point& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

point PickedPoint(const PointRequest& req) {
  point p;
  std::memcpy(&p, reinterpret_cast<const uint8_t*>(&req) + offsetof(PointRequest, point), sizeof p);
  return p;
}

bool IsEntryStep(int32_t step) {
  for (int32_t s : kEntryStep)
    if (s == step) return true;
  return false;
}

int32_t CurrentMethod() {
  const int32_t m = SvCircMethod();
  return m >= 0 && m <= 6 ? m : kCircMethodDefault;
}

// The circle through three points with method 1's angles, or false for
// points on one line.
bool ThreePointArc(point p1, point p2, point p3, CircleArc& out) {
  if (pts_collinear(p1, p2, p3, kTiny)) return false;
  point c{};
  double r = 0;
  if (circ3pt(p1, p2, p3, c, r) != 1) return false;
  out.centre = c;
  out.radius = r;
  out.startang = PlanAngle(c, p1);
  out.endang = PlanAngle(c, p2);
  if (crossz(p1, p2, p3) > 0) std::swap(out.startang, out.endang);
  fixangs(out.startang, out.endang);
  chkangs(out.startang, out.endang);
  return true;
}

void FullCircle(CircleArc& a) {
  a.startang = 0;
  a.endang = kTwoPi;
}

// ---- the request record (copied whole: it lies in the caller's record) ----

struct Request {
  CircleRequest* rec;
  CircleRequest r;
  explicit Request(void** args) : rec(args && *args ? static_cast<CircleRequest*>(*args) : nullptr) {
    if (rec)
      std::memcpy(&r, rec, sizeof r);
    else
      std::memset(&r, 0, sizeof r);
  }
  void Save() {
    if (rec) std::memcpy(rec, &r, sizeof r);
  }
};

void SetResult(CircleRequest& r, const CircleArc& a) {
  r.centre = a.centre;
  r.radius = a.radius;
  r.startang = a.startang;
  r.endang = a.endang;
}

// ---- prompts, labels, keys ----

// The request is a packed record: its points are read by value, never
// bound to a reference.
static point ReqP1(const CircleRequest& r) {
  const point v = r.p1;
  return v;
}
static point ReqP2(const CircleRequest& r) {
  const point v = r.p2;
  return v;
}
static point ReqP3(const CircleRequest& r) {
  const point v = r.p3;
  return v;
}
static point ReqCentre(const CircleRequest& r) {
  const point v = r.centre;
  return v;
}

void circle_prompt(const CircleRequest& r, int32_t message) {
  std::string text = msg_get(-message);
  const int32_t prompt = r.prompt;
  text += prompt != 0 ? msg_get(-prompt) : r.text.str();
  text += ".";
  wrtmsg(text, true);
}

void circle_labels() {
  static constexpr int32_t kLabels[7] = {41, 42, 318, -196, 46, 47, 48};
  const int32_t m = CurrentMethod();
  for (int32_t k = 0; k < 7; ++k) lblsetti(k + 1, kLabels[k], m == k);
  if (m == 0)
    lblsetti(8, -272, !SvArcCcw());
  else
    lbl_key_hide(8);
  lblson(true);
}

void HandBack(CircleInputState& s, CircleRequest& r, int32_t key) {
  r.result = kCircleKey;
  r.key = key;
  r.resume = s.previous;
  s.step = 0;
}

// Selects a method: a new one (or any with force) starts at its entry
// step; an unknown one ends the request as a key hand-back of key 0.
void circle_method_set(CircleInputState& s, CircleRequest& r, int32_t m, bool force) {
  if (m < 0 || m > 6) {
    HandBack(s, r, 0);
    return;
  }
  if (force || m != SvCircMethod()) {
    SetSvCircMethod(m);
    s.step = kEntryStep[m];
  }
}

void circle_key(CircleInputState& s, CircleRequest& r, int32_t key) {
  if (key >= 315 && key <= 321) {
    circle_method_set(s, r, key - 315, false);
  } else if (key == 322) {
    if (CurrentMethod() == 0) {
      uint8_t on = SvArcCcw() ? 1 : 0;
      // Messages 567 (on) and 690 (off) of the second file.
      ToggleFlagMsg(on, 567, 690);
      SetSvArcCcw(on != 0);
    }
  } else if (key == 349) {
    if (IsEntryStep(s.step))
      HandBack(s, r, key);
    else
      circle_method_set(s, r, CurrentMethod(), true);
  } else if (key == 323 || key == 324 || (key >= 340 && key <= 348)) {
    HandBack(s, r, key);
  }
}

// ---- the steps ----

void Complete(CircleInputState& s, CircleRequest& r, const CircleArc& a) {
  SetResult(r, a);
  r.result = kCircleGiven;
  r.key = 0;
  r.resume = s.step;
  s.step = 0;
}

// A point for the current step; the step advances, completes the request
// or stays with an error.
void TakePoint(CircleInputState& s, CircleRequest& r, point p) {
  CircleArc a{ReqCentre(r), r.radius, r.startang, r.endang};
  switch (s.step) {
    case 1:
      r.centre = p;
      setrubpnt(p);
      s.step = 2;
      return;
    case 2:
      r.p1 = p;
      r.radius = PlanDist(ReqCentre(r), p);
      r.startang = PlanAngle(ReqCentre(r), p);
      setrubpnt(ReqCentre(r));
      s.step = 3;
      return;
    case 3: {
      r.p2 = p;
      a.endang = PlanAngle(a.centre, p);
      if (!SvArcCcw()) std::swap(a.startang, a.endang);
      fixangs(a.startang, a.endang);
      // The end in the start's direction closes the circle (the turn
      // normalised above puts a whole turn between equal angles).
      const double span = a.endang - a.startang;
      const double tol = radians(1.0 / 100.0);
      if (std::fabs(span) < tol || std::fabs(span - kTwoPi) < tol) FullCircle(a);
      Complete(s, r, a);
      return;
    }
    case 4:
    case 7:
    case 10:
    case 13:
    case 15:
    case 17:
      r.p1 = p;
      setrubpnt(p);
      ++s.step;
      return;
    case 5:
    case 18:
      r.p2 = p;
      setrubpnt(ReqP1(r));
      ++s.step;
      return;
    case 8:
      // A second point on the first gives no tangent direction.
      if (PlanDist(p, ReqP1(r)) < kTiny) return;
      [[fallthrough]];
    case 11:
      r.p2 = p;
      setrubpnt(p);
      ++s.step;
      return;
    case 6:
    case 19:
      r.p3 = p;
      if (!ThreePointArc(ReqP1(r), ReqP2(r), ReqP3(r), a)) {
        wrterri(kMsgCircleCollinear, true);
        return;
      }
      if (s.step == 19) FullCircle(a);
      Complete(s, r, a);
      return;
    case 9:
    case 12:
      r.p3 = p;
      if (!(s.step == 9 ? arc_tan_start(ReqP1(r), ReqP2(r), ReqP3(r), a) : arc_corner(ReqP1(r), ReqP2(r), ReqP3(r), a))) {
        wrterri(kMsgCircleNoTangent, true);
        return;
      }
      Complete(s, r, a);
      return;
    case 14:
      r.p2 = p;
      a.centre = ReqP1(r);
      a.radius = PlanDist(ReqP1(r), p);
      FullCircle(a);
      Complete(s, r, a);
      return;
    case 16:
      r.p2 = p;
      pnt_mid(ReqP1(r), p, a.centre);
      a.radius = PlanDist(a.centre, ReqP1(r));
      FullCircle(a);
      Complete(s, r, a);
      return;
    default:
      s.step = 1;
      return;
  }
}

void StartDrag(CircleInputState& s, CircleRequest& r, int32_t kind, uint8_t direction) {
  pipe_ctx_drag(s.drag.ctx);
  s.drag.kind = kind;
  s.drag.direction = direction;
  const point p1 = r.p1, p2 = r.p2, centre = r.centre;
  s.drag.p1 = p1;
  s.drag.p2 = p2;
  s.drag.centre = centre;
  s.drag.startang = r.startang;
  s.drag.radius = r.radius;
  g_circleDrag = &s.drag;
  drag_mode = -kDragCircleInput;
}

// The prompt of each step (second message file).
int32_t StepPrompt(int32_t step) {
  static constexpr int32_t kPrompts[20] = {0,    110, 111, 112, 120, 121, 122, 127, 128, 129,
                                           114,  115, 116, 110, 119, 117, 118, 124, 125, 126};
  return step >= 1 && step <= 19 ? kPrompts[step] : 0;
}

int32_t Show(CircleInputState& s, CircleRequest& r) {
  const int32_t step = s.step;
  if (step < 1 || step > 19) {
    Cursor().rubber_line = 0;
    return kResultDone;
  }
  circle_labels();
  circle_prompt(r, StepPrompt(step));
  const bool drag = SvDragFeedback();
  Cursor().rubber_line = 0;
  switch (step) {
    case 2:
      Cursor().rubber_line = 1;
      setrubpnt(ReqCentre(r));
      break;
    case 3:
      setrubpnt(ReqCentre(r));
      if (drag) StartDrag(s, r, 1, SvArcCcw() ? 1 : 0);
      Cursor().rubber_line = 1;
      break;
    case 5:
    case 8:
    case 11:
    case 18:
      Cursor().rubber_line = 1;
      setrubpnt(ReqP1(r));
      break;
    case 6:
      if (drag) {
        StartDrag(s, r, 4, 1);
      } else {
        setrubpnt(ReqP1(r));
        Cursor().rubber_line = 1;
      }
      break;
    case 9:
    case 12:
      Cursor().rubber_line = 1;
      setrubpnt(ReqP2(r));
      if (drag) StartDrag(s, r, step == 9 ? 7 : 5, 1);
      break;
    case 14:
    case 16:
      Cursor().rubber_line = 1;
      setrubpnt(ReqP1(r));
      if (drag) StartDrag(s, r, step == 14 ? 3 : 2, 1);
      break;
    case 19:
      if (drag) StartDrag(s, r, 6, 1);
      break;
    default:
      break;
  }
  int32_t next = kResultDone;
  callGetpoint(kPickMode, &s.pick, 0, &next);
  return next;
}

void StopDrag() {
  if (drag_mode == -kDragCircleInput || drag_mode == kDragCircleInput) drag_mode = 0;
  g_circleDrag = nullptr;
}

void DrawArc(const CircleArc& a, uint8_t direction) {
  CircleDragRecord* d = g_circleDrag;
  if (!d) return;
  const uint8_t saved = d->direction;
  d->direction = direction;
  arc_chords(a.centre, a.radius, a.endang, a.startang);
  d->direction = saved;
}

}  // namespace

point pnt_perp(point a, point b) { return point{a.x + (b.y - a.y), a.y - (b.x - a.x), a.z}; }

bool pts_collinear(point p1, point p2, point p3, double tolerance) {
  return std::fabs(crossz(p1, p2, p3)) < tolerance;
}

bool arc_tan_start(point p1, point p2, point p3, CircleArc& out) {
  point mid;
  pnt_mid(p2, p3, mid);
  point c;
  if (!intr_lines_tol(p2, pnt_perp(p2, p1), mid, pnt_perp(mid, p2), c, 1e-24)) return false;
  out.centre = c;
  out.startang = PlanAngle(c, p2);
  out.endang = PlanAngle(c, p3);
  out.radius = PlanDist(c, p2);
  if (crossz(p1, p2, p3) < 0) {
    std::swap(out.startang, out.endang);
    out.endang += kTwoPi;
  }
  fixangs(out.startang, out.endang);
  chkangs(out.startang, out.endang);
  return std::isfinite(out.radius);
}

bool arc_corner(point p1, point p2, point p3, CircleArc& out) {
  if (std::fabs(crossz(p1, p2, p3)) < kTiny) return false;
  const double b = PlanAngle(p2, p1);
  const double c = PlanAngle(p2, p3);
  point q = p2;
  pnt_polar(p2, pnt_distsq(p1, p2), (b + c) / 2, q.x, q.y);
  point centre;
  if (!intr_lines_tol(p2, q, p1, pnt_perp(p1, p2), centre, 1e-24)) return false;
  out.centre = centre;
  out.startang = PlanAngle(centre, p1);
  const double e = PlanAngle(centre, p2);
  out.endang = out.startang + 2 * (e - out.startang);
  out.radius = PlanDist(centre, p1);
  if (crossz(p1, p2, p3) < 0) {
    std::swap(out.startang, out.endang);
    out.endang += kTwoPi;
  }
  fixangs(out.startang, out.endang);
  chkangs(out.startang, out.endang);
  return std::isfinite(out.radius);
}

void arc_chords(point centre, double radius, double endang, double startang) {
  CircleDragRecord* d = g_circleDrag;
  if (!d || !Finite(centre) || !std::isfinite(radius) || !std::isfinite(endang) || !std::isfinite(startang)) return;
  const int32_t facets = SvFacets();
  double step = kTwoPi / (facets < 1 ? 36 : facets);
  double end = endang;
  if (d->direction == 0) {
    step = -step;
    end -= kTwoPi;
  }
  mat4 ident;
  setident(ident);
  PipePen pen{};
  pipe_poly_cb(d->ctx, centre, 1, ident, pen, -1);
  const double cs = std::cos(step), sn = std::sin(step);
  point v{radius * std::cos(startang), radius * std::sin(startang), 0};
  double a = startang;
  // A full turn at most, whatever the angles a damaged caller gives.
  for (int32_t guard = 0; guard < 100000 && (step > 0 ? a < end - step : a > end - step); ++guard) {
    const point w{v.x * cs - v.y * sn, v.x * sn + v.y * cs, 0};
    drag_line2(point{centre.x + v.x, centre.y + v.y, centre.z}, point{centre.x + w.x, centre.y + w.y, centre.z});
    v = w;
    a += step;
  }
  drag_line2(point{centre.x + v.x, centre.y + v.y, centre.z},
             point{centre.x + radius * std::cos(end), centre.y + radius * std::sin(end), centre.z});
}

void circle_drag(const point& t, uint8_t) {
  const CircleDragRecord* d = g_circleDrag;
  if (!d || !Finite(t)) return;
  CircleArc a{};
  switch (d->kind) {
    case 1:
      a.centre = d->centre;
      a.radius = d->radius;
      a.startang = d->startang;
      a.endang = PlanAngle(d->centre, t);
      fixangs(a.startang, a.endang);
      DrawArc(a, SvArcCcw() ? 1 : 0);
      return;
    case 2:
      pnt_mid(d->p1, t, a.centre);
      a.radius = PlanDist(a.centre, t);
      FullCircle(a);
      DrawArc(a, 1);
      return;
    case 3:
      a.centre = d->p1;
      a.radius = PlanDist(d->p1, t);
      FullCircle(a);
      DrawArc(a, 1);
      return;
    case 4:
    case 6:
      drag_line2(d->p1, d->p2);
      if (!ThreePointArc(d->p1, d->p2, t, a)) return;
      if (d->kind == 6) FullCircle(a);
      DrawArc(a, 1);
      return;
    case 5:
      drag_line2(d->p1, d->p2);
      if (arc_corner(d->p1, d->p2, t, a)) DrawArc(a, 1);
      return;
    case 7:
      drag_line2(d->p1, d->p2);
      if (arc_tan_start(d->p1, d->p2, t, a)) DrawArc(a, 1);
      return;
    default:
      return;
  }
}

int32_t circle_input_state(int32_t, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(CircleInputState);
    return kResultDone;
  }
  auto& s = *static_cast<CircleInputState*>(*record);
  Request q(args);
  CircleRequest& r = q.r;
  StopDrag();
  if (action == kActionEnter) {
    // A request without a reset byte (a macro's) is never a reset.
    uint8_t* reset = r.reset;
    if (reset && *reset) {
      *reset = 0;
      circle_method_set(s, r, CurrentMethod(), true);
      r.centre = point{0, 0, 0};
      r.radius = 0;
      r.startang = 0;
      r.endang = 0;
    } else {
      s.step = r.resume;
    }
  } else if (action == kActionCancel) {
    r.resume = s.step;
    s.step = 0;
  } else {
    s.previous = s.step;
    if (s.step < 1 || s.step > 19) {
      s.step = 1;
    } else if (s.pick.kind != 0) {
      circle_key(s, r, s.pick.key);
    } else {
      const point p = PickedPoint(s.pick);
      if (Finite(p)) TakePoint(s, r, p);
    }
  }
  const int32_t next = Show(s, r);
  q.Save();
  return next;
}

void RegisterCircleInput() {
  RegisterStateProc(kMenuCircleInput, &circle_input_state);
  set_drag_routine(kDragCircleInput, &circle_drag);
}

}  // namespace krvn
