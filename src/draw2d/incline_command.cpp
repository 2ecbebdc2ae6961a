#include "draw2d/incline_command.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/drag_shapes.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/rubber_band.h"
#include "commands/shared_ops.h"
#include "commands/state_machine.h"
#include "core/angles.h"
#include "core/math_constants.h"
#include "core/incline_settings.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/modelling_settings.h"
#include "core/numbers.h"
#include "core/short_strings.h"
#include "core/text_composers.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "geometry/intersections.h"
#include "views3d/modelling_common.h"

namespace krvn {

namespace {

constexpr int32_t kPickMode = 4;
constexpr double kTooClose = 1e-12;

enum : int32_t {
  kDone = 0,
  kStart = 1,
  kViewer = 21,
  kEscape = 22,
  kThickness = 24,
  kSlopeEntry = 28,
  kRunEntry = 29,
};

constexpr int32_t kEntryStates[7] = {3, 6, 9, 13, 16, 19, 25};

InclPolyDrag* g_inclDrag = nullptr;

bool Slabs() { return SvPolySlabKind() == 2; }

int32_t Shape() {
  const int32_t s = SvInclShape();
  return s >= 0 && s <= 6 ? s : 0;
}

point Picked(const PointRequest& req) {
  point p;
  std::memcpy(&p, reinterpret_cast<const uint8_t*>(&req) + offsetof(PointRequest, point), sizeof p);
  return p;
}

double PlanDist(point a, point b) { return std::hypot(b.x - a.x, b.y - a.y); }

bool IsEntryState(int32_t st) {
  for (int32_t e : kEntryStates)
    if (st == e) return true;
  return false;
}

bool PointState(int32_t st) { return (st >= 1 && st <= 20) || (st >= 25 && st <= 29); }

// The step of a state within its shape: 0 the first point, 1 the second, 2
// the third, 3 the fourth (shape 2's side point).
int32_t StepOf(int32_t st) {
  switch (st) {
    case 3: case 6: case 9: case 13: case 16: case 19: case 25: return 0;
    case 4: case 7: case 10: case 14: case 17: case 20: case 26: return 1;
    case 5: case 8: case 11: case 15: case 18: case 27: return 2;
    case 12: return 3;
    default: return -1;
  }
}

int32_t Prompt(int32_t st) {
  const bool rise = SlopeMode() == 1;
  switch (st) {
    case 3: case 6: case 9: case 13: return -59;
    case 4: case 7: case 10: case 14: return -60;
    case 5: case 8: case 11: case 15: return rise ? -1872 : -61;
    case 12: return rise ? -1873 : -62;
    case 16: return rise ? -1872 : -61;
    case 17: return rise ? -1873 : -62;
    case 18: return -59;
    case 19: return -68;
    case 20: return -69;
    case 25: return -605;
    case 26: return -606;
    case 27: return -607;
    default: return 0;
  }
}

void StopDrag() {
  if (drag_mode == -kDragInclPoly || drag_mode == kDragInclPoly) drag_mode = 0;
  g_inclDrag = nullptr;
}

// The projection of v on the direction of d.
point Projection(point v, point d) {
  const double dd = d.x * d.x + d.y * d.y;
  if (dd <= 0) return point{0, 0, 0};
  const double k = (v.x * d.x + v.y * d.y) / dd;
  return point{d.x * k, d.y * k, 0};
}

// The symmetric trapezoid's fourth corner: T mirrored across the
// perpendicular bisector of P-Q.
point MirrorCorner(point p, point q, point t) {
  const point pr = Projection(point{t.x - p.x, t.y - p.y, 0}, point{q.x - p.x, q.y - p.y, 0});
  return point{t.x - p.x + q.x - 2 * pr.x, t.y - p.y + q.y - 2 * pr.y, t.z};
}

// Shape 2's fourth corner: where the line through R parallel to P-Q meets
// the line Q-T; false when they are parallel.
bool SideCorner(point p, point q, point r, point t, point& x) {
  const point r2{r.x + q.x - p.x, r.y + q.y - p.y, r.z};
  return intr_lines_tol(r, r2, q, t, x, 1e-24);
}

void SetZ(point& p, double z) { p.z = z; }

void Build(InclPolyState& s, int32_t count) {
  s.count = count;
  inclpoly_build(s);
}

// A completed outline: heights set, built, and the shape started again.
void Complete(InclPolyState& s) {
  const int32_t shape = Shape();
  double lo = 0, hi = 0;
  switch (shape) {
    case 0:
    case 1:
    case 2:
      incl_zrange(lo, hi, false);
      SetZ(s.pts[0], lo);
      SetZ(s.pts[1], lo);
      SetZ(s.pts[2], hi);
      SetZ(s.pts[3], hi);
      Build(s, 4);
      break;
    case 3:
      incl_zrange(lo, hi, false);
      SetZ(s.pts[0], lo);
      SetZ(s.pts[1], lo);
      SetZ(s.pts[2], hi);
      Build(s, 3);
      break;
    case 4:
      incl_zrange(lo, hi, true);
      SetZ(s.pts[0], hi);
      SetZ(s.pts[1], hi);
      SetZ(s.pts[2], lo);
      Build(s, 3);
      break;
    case 5: {
      const double zb = SavevarZBase(), zh = SavevarZHeight(), h = SvSlabThickness();
      const point p1 = s.pts[0], p2 = s.pts[1];
      s.pts[0] = point{p1.x, p1.y, zb};
      s.pts[1] = point{p2.x, p2.y, zh};
      s.pts[2] = point{p2.x, p2.y, zh - h};
      s.pts[3] = point{p1.x, p1.y, zb - h};
      Build(s, 4);
      break;
    }
    case 6: {
      s.viewPoints = 0;
      Build(s, 3);
      break;
    }
    default: break;
  }
  s.state = inclpoly_entry_state(shape);
}

// A point for the current state.
void TakePoint(InclPolyState& s, point p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
  const int32_t shape = Shape();
  const int32_t step = StepOf(s.state);
  if (step < 0) {
    s.state = inclpoly_entry_state(shape);
    return;
  }
  if (step == 0) {
    s.pts[0] = p;
    ++s.state;
    return;
  }
  if (step == 1) {
    // Shapes 0, 1, 3 and 5 need a second point away from the first.
    if (shape != 2 && shape != 4 && shape != 6 && PlanDist(s.pts[0], p) < kTooClose) return;
    s.pts[1] = p;
    if (shape == 5)
      Complete(s);
    else
      ++s.state;
    return;
  }
  if (step == 2) {
    switch (shape) {
      case 0:
        // The third point becomes P4 and the corner beside P2 is P3.
        s.pts[3] = p;
        s.pts[2] = point{s.pts[1].x + p.x - s.pts[0].x, s.pts[1].y + p.y - s.pts[0].y, p.z};
        break;
      case 1:
        s.pts[3] = p;
        s.pts[2] = MirrorCorner(s.pts[0], s.pts[1], p);
        break;
      case 2:
        // The free side's point follows in state 12.
        s.pts[2] = p;
        s.state = 12;
        return;
      case 4:
        if (PlanDist(s.pts[0], s.pts[1]) < kTooClose) return;
        s.pts[2] = p;
        break;
      default: s.pts[2] = p; break;
    }
    Complete(s);
    return;
  }
  // Shape 2: the side point.
  point x;
  if (!SideCorner(s.pts[0], s.pts[1], s.pts[2], p, x)) return;
  s.pts[3] = s.pts[2];
  s.pts[2] = x;
  Complete(s);
}

void ShowRangeError(int32_t msg, const std::string& tail) {
  std::string t = msg_get(msg);
  t += tail;
  wrterr(t, true);
}

std::string RealText(double v) {
  std::string t;
  strcat_real(t, 255, v);
  return t;
}

// A typed slope or run value.
void TakeEntry(InclPolyState& s) {
  const int32_t shape = Shape();
  if (s.state == kRunEntry) {
    const double v = s.runEntry;
    if (std::isfinite(v) && v > 0 && v <= kSlopeRunMax) {
      SetSavevarSlopeRun(v);
      clrerr();
      inclpoly_shape_set(s, shape, true);
    } else {
      ShowRangeError(-1877, RealText(kSlopeRunMax) + ".");
    }
    return;
  }
  const double v = s.slopeEntry, a = std::fabs(v);
  switch (SlopeMode()) {
    case 1:
      if (std::isfinite(v) && a > 0 && a <= kSlopeRiseMax) {
        SetSavevarSlopeRise(v);
        clrerr();
        s.state = kRunEntry;
      } else {
        ShowRangeError(-1861, RealText(kSlopeRiseMax) + ".");
      }
      break;
    case 2: {
      const double lo = kPi / 180.0, hi = 89.0 * kPi / 180.0;
      // Exactly 1 and 89 degrees pass whatever the angle input's rounding.
      if (std::isfinite(v) && a >= lo * (1 - 1e-12) && a <= hi * (1 + 1e-12)) {
        SetSavevarSlopeAngle(v);
        clrerr();
        inclpoly_shape_set(s, shape, true);
      } else {
        std::string t = msg_get(-1862);
        strcat_ang(t, 255, true, lo);
        t += msg_get(-1864);
        strcat_ang(t, 255, true, hi);
        t += ".";
        wrterr(t, true);
      }
      break;
    }
    case 3:
      if (std::isfinite(v) && a > 0 && a <= kSlopePercentMax) {
        SetSavevarSlopePercent(v);
        clrerr();
        inclpoly_shape_set(s, shape, true);
      } else {
        ShowRangeError(-1868, RealText(kSlopePercentMax) + "%.");
      }
      break;
    default: inclpoly_shape_set(s, shape, true); break;
  }
}

void SetSlopeMode(int32_t mode) {
  SetSavevarSlopeByRise(mode == 1);
  SetSavevarSlopeByAngle(mode == 2);
  SetSavevarSlopeByPercent(mode == 3);
}

int32_t Show(InclPolyState& s) {
  int32_t next = kResultDone;
  Cursor().rubber_line = 0;
  const int32_t st = s.state;
  if (PointState(st)) {
    inclpoly_labels();
    view_mode_set(4);
    inclpoly_guides(s, 1);
  }
  if (st != kDone && SvSlabThickness() == 0.0) wrterri(5713, true);
  switch (st) {
    case 3: case 6: case 9: case 13: case 16:
      if (Shape() < 5) slope_readout();
      ShowMsgNo(-Prompt(st));
      callGetpoint(kPickMode, &s.pick, 0, &next);
      return next;
    case 19:
      ShowMsgNo(-Prompt(st));
      callGetpoint(kPickMode, &s.pick, 0, &next);
      return next;
    case 4: case 7: case 10: case 14: case 17: case 20:
      ShowMsgNo(-Prompt(st));
      Cursor().rubber_line = 1;
      setrubpnt(s.pts[0]);
      callGetpoint(kPickMode, &s.pick, 0, &next);
      return next;
    case 5: case 8: case 11: case 15: case 18:
    case 12: {
      ShowMsgNo(-Prompt(st));
      setrubpnt(st == 12 ? s.pts[2] : s.pts[0]);
      if (SvDragFeedback()) {
        s.drag.kind = st == 5 ? 2 : st == 8 ? 3 : st == 12 ? 4 : 1;
        s.drag.p = s.pts[0];
        s.drag.q = s.pts[1];
        s.drag.r = s.pts[2];
        g_inclDrag = &s.drag;
        drag_mode = -kDragInclPoly;
      } else {
        Cursor().rubber_line = 1;
      }
      callGetpoint(kPickMode, &s.pick, 0, &next);
      s.pick.callFlag = 0;
      return next;
    }
    case 25: case 26: case 27:
      ShowMsgNo(-Prompt(st));
      menu3dPoint(&s.pick, &next);
      return next;
    case kViewer: menuViewer(&next); return next;
    case kEscape: callGlobalesc(s.escapeKey, &s.esc, &next); return next;
    case kThickness:
      ShowMsgNo(177);
      s.thickness = SvSlabThickness();
      callGetDis_r(-177, &s.thickness, 0, &next, &s.dis);
      return next;
    case kSlopeEntry:
      switch (SlopeMode()) {
        case 1:
          s.slopeEntry = SlopeRiseValue();
          callGetReal_r(-1859, 15, &s.slopeEntry, 0, &next, &s.real);
          return next;
        case 2:
          s.slopeEntry = SlopeAngleValue();
          callGetang_r(-1863, &s.slopeEntry, 0, &next, &s.dis);
          return next;
        case 3:
          s.slopeEntry = SlopePercentValue();
          callGetReal_r(-1869, 15, &s.slopeEntry, 0, &next, &s.real);
          return next;
        default: s.state = inclpoly_entry_state(Shape()); return Show(s);
      }
    case kRunEntry:
      s.runEntry = SlopeRunValue();
      callGetReal_r(-1876, 15, &s.runEntry, 0, &next, &s.real);
      return next;
    default:
      SetSavevarAngleType(s.savedAngleType);
      inclpoly_guides(s, 0);
      s.state = kDone;
      return kResultDone;
  }
}

}  // namespace

int32_t inclpoly_entry_state(int32_t shape) { return shape >= 0 && shape <= 6 ? kEntryStates[shape] : 0; }

void inclpoly_shape_set(InclPolyState& s, int32_t shape, bool force) {
  if (shape == Shape() && !force) return;
  inclpoly_guides(s, 0);
  SetSvInclShape(shape >= 0 && shape <= 6 ? shape : 0);
  s.state = inclpoly_entry_state(shape);
}

void inclpoly_guides(const InclPolyState& s, int32_t mode) {
  switch (s.state) {
    case 5: case 8: case 11: case 15: case 18: ent_draw_line(s.pts[0], s.pts[1], mode); break;
    case 12:
      ent_draw_line(s.pts[0], s.pts[1], mode);
      ent_draw_line(s.pts[0], s.pts[2], mode);
      break;
    default: break;
  }
}

void inclpoly_labels() {
  const int32_t shape = Shape();
  const bool slabs = Slabs();
  Lblsinit();
  constexpr int32_t kShapeLabels[7] = {-71, -72, -78, -73, -74, -76, -77};
  for (int32_t k = 0; k < 7; ++k) lblsetti(k + 1, kShapeLabels[k], shape == k);
  if (slabs) {
    lblsetti(9, -490, SvSlabNormal() == 0);
    lblsetti(10, -491, SvSlabNormal() == 1);
  }
  if (slabs || shape == 5) Lblseti(12, -489);
  if (shape <= 4) {
    const int32_t mode = SlopeMode();
    if (mode == 1) Lblseti(13, -554);
    if (mode == 2) Lblseti(13, -557);
    if (mode == 3) Lblseti(13, -558);
    lblsetti(14, -552, mode == 0);
    lblsetti(15, -553, mode == 1);
    lblsetti(16, -555, mode == 2);
    lblsetti(17, -556, mode == 3);
  }
  if (!slabs && !OldPolygonNormals()) lblsetti(18, -532, !SvReverseFacing());
  Lblseti(19, -49);
  lblson1();
}

void inclpoly_key(InclPolyState& s, int32_t key) {
  const int32_t shape = Shape();
  const bool slabs = Slabs();
  if (key >= 315 && key <= 321) {
    inclpoly_shape_set(s, key - 315, false);
    return;
  }
  switch (key) {
    case 323:
      if (slabs) {
        SetSvSlabNormal(0);
        wrterri(-411, true);
      }
      return;
    case 324:
      if (slabs) {
        SetSvSlabNormal(1);
        wrterri(-421, true);
      }
      return;
    case 341:
      if (slabs || shape == 5) {
        s.saved = s.state;
        s.state = kThickness;
      }
      return;
    case 342:
      if (shape <= 4 && SlopeMode() != 0) {
        slope_to_record(s);
        s.saved = s.state;
        s.state = kSlopeEntry;
      }
      return;
    case 343: case 344: case 345: case 346:
      if (shape > 4) return;
      SetSlopeMode(key - 343);
      slope_to_record(s);
      slope_readout();
      inclpoly_shape_set(s, shape, true);
      return;
    case 347:
      if (!slabs && !OldPolygonNormals()) {
        bool on = SvReverseFacing();
        msgtoggle(on, -1825, -1826);
        SetSvReverseFacing(on);
      }
      return;
    case 348:
      s.saved = s.state;
      s.state = kViewer;
      return;
    case 349:
      if (s.state == kStart || IsEntryState(s.state)) {
        s.state = kDone;
      } else {
        inclpoly_guides(s, 0);
        inclpoly_shape_set(s, shape, true);
      }
      return;
    default: break;
  }
  if (isFnKey(key)) return;
  s.saved = s.state;
  s.escapeKey = key;
  s.state = kEscape;
}

void inclpoly_drag(const point& t, uint8_t) {
  const InclPolyDrag* d = g_inclDrag;
  if (!d || !std::isfinite(t.x) || !std::isfinite(t.y)) return;
  const point p = d->p, q = d->q, r = d->r;
  switch (d->kind) {
    case 1:
      drag_line2(p, t);
      drag_line2(q, t);
      break;
    case 2: {
      const point dd{q.x + t.x - p.x, q.y + t.y - p.y, t.z};
      drag_line2(q, dd);
      drag_line2(t, dd);
      drag_line2(p, t);
      break;
    }
    case 3: {
      const point dd = MirrorCorner(p, q, t);
      drag_line2(q, dd);
      drag_line2(dd, t);
      drag_line2(p, t);
      break;
    }
    case 4: {
      point x;
      if (!SideCorner(p, q, r, t, x)) x = p;
      drag_line2(r, x);
      drag_line2(q, x);
      break;
    }
    default: break;
  }
}

int32_t inclpoly_state(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = sizeof(InclPolyState);
    return kResultDone;
  }
  auto& s = *static_cast<InclPolyState*>(*record);
  StopDrag();
  if (action == kActionEnter) {
    s.state = kStart;
    s.viewPoints = 1;
    inclpoly_shape_set(s, Shape(), true);
    slope_readout();
    s.savedAngleType = SavevarAngleType();
    slope_to_record(s);
    return Show(s);
  }
  if (action == kActionCancel) {
    SetSavevarAngleType(s.savedAngleType);
    inclpoly_guides(s, 0);
    Cursor().rubber_line = 0;
    s.state = kDone;
    return kResultDone;
  }
  switch (s.state) {
    case kViewer:
    case kEscape: s.state = s.saved; break;
    case kThickness:
      if (std::isfinite(s.thickness)) SetSvSlabThickness(s.thickness);
      s.state = s.saved;
      break;
    case kSlopeEntry:
    case kRunEntry: TakeEntry(s); break;
    default:
      if (!PointState(s.state)) {
        s.state = kDone;
        break;
      }
      inclpoly_guides(s, 0);
      if (s.pick.kind != 0) {
        inclpoly_key(s, s.pick.key);
        break;
      }
      TakePoint(s, Picked(s.pick));
      break;
  }
  return Show(s);
}

void RegisterInclPolyState() {
  RegisterStateProc(kMenuInclPoly, &inclpoly_state);
  set_drag_routine(kDragInclPoly, &inclpoly_drag);
}

}  // namespace krvn
