// Drawing of the round kinds: circles and arcs with their built-in line
// types laid out along the arc, ellipses through the arc routine, point
// markers, and the fixed-count 3D arcs of arcs in their own plane and
// cylinders (flat or as walls).
//
// Damaged records must not hang a redraw: spans beyond one turn are cut to
// one turn, angles that a step no longer changes are brought into one turn,
// and every loop is bounded by the one-minute step floor or by a cap on the
// number of pattern periods.
#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "core/drawing_state.h"
#include "core/math_constants.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "display/entity_draw.h"
#include "display/entity_flags.h"
#include "style_tables/linetypes/line_type_table.h"
#include "geometry/matrix.h"

namespace krvn {

namespace {

constexpr double kMinStep = std::numbers::pi / 10800;
// A fixed segment count beyond this gives no finer picture than the step
// floor of the 2D arcs; a damaged count must not cost millions of chords.
constexpr int32_t kMaxSegments = 21600;
// More pattern periods than this along one arc cannot be told apart from a
// solid line; the arc is drawn solid instead of walking them all.
constexpr double kMaxPeriods = 100000;
constexpr size_t kShowKnockOutOutlines = 1949;

TKVAddrSpace* SpaceOf(const EntRecord& e) { return AddrSpaceFromId(e.space); }

mat4 Ident() {
  mat4 m;
  setident(m);
  return m;
}

// Brings a damaged arc into something a walk can finish: false when its
// numbers cannot be drawn at all.
bool SaneArc(double radius, double& start, double& end) {
  if (!std::isfinite(radius) || !std::isfinite(start) || !std::isfinite(end)) return false;
  double span = end - start;
  if (!std::isfinite(span)) return false;
  if (std::fabs(start) > 1e3 || std::fabs(end) > 1e3) {
    start = std::fmod(start, kTwoPi);
    end = start + span;
  }
  if (span > kTwoPi) end = start + kTwoPi;
  return true;
}

int32_t BoundedSegments(int32_t segs) { return std::min(segs, kMaxSegments); }

// The segment count and the curve quality are both stored settings; their
// product is bounded while still a double, since a damaged header can make
// it exceed any int. Nothing sensible is left to draw below one segment.
int32_t ScaledSegments(int32_t segs, double quality) {
  const double n = std::nearbyint(static_cast<double>(segs) * quality);
  if (!(n >= 1)) return 0;
  return n >= kMaxSegments ? kMaxSegments : static_cast<int32_t>(n);
}

// The wall test of circles and ellipses: without the enclosing-transform
// rule, and in a plan cut by the clip cube only for tilted nested arcs.
bool ArcWallTest(const PipeCtx& c, const mat4& m, bool xformCounts) {
  bool yes;
  if (!c.plan_simplify)
    yes = true;
  else
    yes = c.drag_mode == 0 && (c.view_mode != 0 || c.clip_cube || (c.nest_depth != 0 && mat_tilted(m)));
  if (yes && c.view_mode == 0 && c.clip_cube) {
    const bool depth = c.nest_depth != 0 || (xformCounts && c.xform_depth != 0);
    yes = mat_tilted(m) && depth;
  }
  return yes;
}

// Knock-out first: the fill, then whether the outline follows.
bool KnockOutOutline(PipeCtx& c, const mat4& m, const EntRecord& e, int32_t mode) {
  const uint8_t k = ent_knockout(e);
  if (k == 0) return true;
  if (!ent_fill_draw(c, m, e, mode)) return true;
  return k != 1 || (Savevar.Flag(kShowKnockOutOutlines) && !c.printing);
}

ArcStepRec StepRec(double radius, double cx, double cy, double step, double start, double end, double z1,
                   double z2) {
  return ArcStepRec{radius, cx, cy, step, std::cos(step), std::sin(step), start, end, z1, z2};
}

}  // namespace

// ---- fixed-count 3D arcs --------------------------------------------------------------------

void arc_draw_flat(PipeCtx& c, const mat4& t, const mat4& m, const PipePen& pen, int32_t mode, PipeLineFn line,
                   PipePointFn pt, TKVAddrSpace* space, const Arc3DSpec& spec) {
  double start = spec.start;
  double end = spec.end;
  if (!SaneArc(spec.radius, start, end)) return;
  const double radius = spec.radius;
  mat4 tm;
  matmmat(t, m, tm);
  ++c.xform_depth;
  const uint8_t overshoot = c.global_overshoot;
  c.global_overshoot = 0;
  auto at = [&](double a) { return point{radius * std::cos(a), radius * std::sin(a), 0}; };
  if (spec.centre_marks) pt(c, point{0, 0, 0}, 1, tm, pen, mode);
  if (spec.end_marks) {
    pt(c, at(start), 1, tm, pen, mode);
    pt(c, at(end), 1, tm, pen, mode);
  }
  if (spec.outlines && spec.segs > 0) {
    const double step = kTwoPi / BoundedSegments(spec.segs);
    double a = start;
    point prev = at(a);
    while (a < end - step && c.break_code == 0) {
      a += step;
      const point next = at(a);
      line(c, prev, next, tm, pen, mode, space);
      prev = next;
      ent_poll_break(c);
    }
    if (c.break_code == 0) {
      line(c, prev, at(end), tm, pen, mode, space);
      if (spec.closing) line(c, at(end), at(start), tm, pen, mode, space);
    }
  }
  c.global_overshoot = overshoot;
  --c.xform_depth;
}

void arc_draw_wall(PipeCtx& c, const mat4& t, const mat4& m, const PipePen& pen, int32_t mode, PipeLineFn line,
                   PipePointFn pt, TKVAddrSpace* space, const Arc3DSpec& spec, double h) {
  double start = spec.start;
  double end = spec.end;
  if (!SaneArc(spec.radius, start, end) || !std::isfinite(h)) return;
  const double radius = spec.radius;
  mat4 tm;
  matmmat(t, m, tm);
  ++c.xform_depth;
  const uint8_t overshoot = c.global_overshoot;
  c.global_overshoot = 0;
  auto at = [&](double a, double z) { return point{radius * std::cos(a), radius * std::sin(a), z}; };
  if (spec.centre_marks)
    for (double z : {0.0, h / 2, h}) pt(c, point{0, 0, z}, 1, tm, pen, mode);
  if (spec.end_marks)
    for (double z : {0.0, h}) {
      pt(c, at(start, z), 1, tm, pen, mode);
      pt(c, at(end, z), 1, tm, pen, mode);
    }
  if (spec.outlines && spec.segs > 0) {
    const double step = kTwoPi / BoundedSegments(spec.segs);
    double a = start;
    while (a < end - step && c.break_code == 0) {
      line(c, at(a, 0), at(a + step, 0), tm, pen, mode, space);
      line(c, at(a, h), at(a + step, h), tm, pen, mode, space);
      line(c, at(a, 0), at(a, h), tm, pen, mode, space);
      a += step;
      ent_poll_break(c);
    }
    if (c.break_code == 0) {
      line(c, at(a, 0), at(end, 0), tm, pen, mode, space);
      line(c, at(a, h), at(end, h), tm, pen, mode, space);
      line(c, at(end, 0), at(end, h), tm, pen, mode, space);
      if (spec.closing) {
        line(c, at(end, 0), at(start, 0), tm, pen, mode, space);
        line(c, at(end, h), at(start, h), tm, pen, mode, space);
      }
    }
  }
  c.global_overshoot = overshoot;
  --c.xform_depth;
}

void ent_draw_arc3(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt) {
  PipePen pen;
  pipe_pen_set(c, pen, e);
  const mat4 own = e.matrix;
  const EntArc3D a = e.arc3d;
  const Arc3DSpec spec{a.radius,  a.startang, a.endang, c.seg_override ? c.seg_count : a.divs,
                       c.draw_edges && c.curved_surfaces, a.closed != 0, c.ref_points != 0, c.key_points != 0};
  arc_draw_flat(c, own, m, pen, mode, line, pt, SpaceOf(e), spec);
}

void ent_draw_cyl(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt) {
  PipePen pen;
  pipe_pen_set(c, pen, e);
  const mat4 own = e.matrix;
  const EntCylinder a = e.cyl;
  const Arc3DSpec spec{a.radius,  a.startang, a.endang, c.seg_override ? c.seg_count : a.divs,
                       c.draw_edges && c.curved_surfaces, a.closed != 0, c.ref_points != 0, c.key_points != 0};
  arc_draw_wall(c, own, m, pen, mode, line, pt, SpaceOf(e), spec, a.height);
}

// ---- circles and arcs -----------------------------------------------------------------------

void ent_draw_lt(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt) {
  PipePen pen;
  pipe_pen_set(c, pen, e);
  bool walls = ArcWallTest(c, m, true);
  const EntCircle arc = e.circle;
  const double radius = arc.radius;
  const double cx = arc.centre.x;
  const double cy = arc.centre.y;
  double start = e.kind == kEntCircle ? 0.0 : arc.startang;
  double end = e.kind == kEntCircle ? kTwoPi : arc.endang;
  const double z1 = arc.z1;
  double z2 = arc.z2;
  if (!SaneArc(radius, start, end) || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(z1) ||
      !std::isfinite(z2))
    return;
  const uint8_t knockout = ent_knockout(e);
  if (!KnockOutOutline(c, m, e, mode)) return;
  if (knockout != 0) z2 = z1;
  if (mode > 1) {
    mode -= 100;
    walls = true;
  }
  double s = mat_scalefactor(m, false);
  double p = c.pixel;
  if (s > 1e-12)
    p = c.pixel / s;
  else
    s = 1;
  const double t = z2 - z1;
  TKVAddrSpace* space = SpaceOf(e);

  if (walls) {
    mat4 tr;
    settran(tr, cx, cy, z1);
    const int32_t segs = c.show_ltypes && pen.ltype > 1 ? c.seg_count : ScaledSegments(c.seg_count, c.curve_quality);
    const Arc3DSpec spec{radius, start, end, segs, c.draw_edges != 0, false, c.aux_switch != 0, false};
    if (std::fabs(t) > 1e-12)
      arc_draw_wall(c, tr, m, pen, mode, line, pt, space, spec, t);
    else
      arc_draw_flat(c, tr, m, pen, mode, line, pt, space, spec);
    return;
  }

  const double spacing = pen.spacing;
  int32_t lt = 1;
  if (c.show_ltypes) {
    lt = pen.ltype;
    line_desc desc;
    if (!GetLineTypeDescIn(space, lt, desc)) lt = 1;
    if (3 * p > spacing / s) lt = 1;
  }
  if (c.aux_switch) pt(c, point{cx, cy, z1}, 1, m, pen, mode);

  // Only circles smaller than a pixel collapse to a dot: below the square
  // root of a large pixel, or below the pixel itself when it is small.
  if (radius < std::min(p, std::sqrt(p))) {
    if (!c.printing) line(c, point{cx, cy, z1}, point{cx, cy, z1}, m, pen, mode, space);
    return;
  }
  if (c.printing) pen.weight = 1;

  const double rpx = radius / c.pixel;
  double q = spacing;
  double s2 = 1;
  if (c.nest_depth != 0) {
    s2 = mat_scalefactor(m, false);
    if (s2 > 1e-12)
      q = spacing / s2;
    else
      s2 = 1;
  }
  double n = 1.515 * std::pow(rpx * s2, 0.6442);
  if (c.curve_quality > 1e-12) n /= c.curve_quality;
  const double span = end - start;
  double step;
  if (lt <= 4) {
    step = std::fabs(n / rpx / s2);
  } else {
    const double sine = std::clamp(1.0001 * spacing / (2 * radius * s2), -1.0, 1.0);
    const double a = 2 * std::asin(sine);
    double count = a == 0 ? static_cast<double>(INT32_MAX) : std::trunc(std::min<double>(INT32_MAX, span / a));
    if (std::fabs(count) < 3) count = span < std::numbers::pi / 2 ? 2 : (std::fabs(n) >= 1e-12 ? n : 1);
    step = std::fabs(span / count);
  }
  if (!(step >= kMinStep)) step = kMinStep;
  if (kTwoPi + step == kTwoPi) return;

  const ArcStepRec rec = StepRec(radius, cx, cy, step, start, end, z1, z2);
  const double period = q / radius;
  if ((lt == 2 || lt == 3 || lt == 4) && !(std::fabs(span / period) <= kMaxPeriods)) lt = 1;
  const mat4 ident = Ident();
  PipePen solid = pen;
  solid.ltype = 1;
  auto dot = [&](double a) {
    point img{0, 0, 0};
    pnt_xform(point{cx + radius * std::cos(a), cy + radius * std::sin(a), z1}, img, m);
    line(c, img, img, ident, solid, mode, space);
  };
  auto dash = [&](double from, double to) {
    ArcStepRec d = rec;
    d.start = from;
    d.end = to;
    arc_draw_chords(c, d, m, solid, mode, line, space, false);
  };

  switch (lt) {
    case 1:
      arc_draw_chords(c, rec, m, pen, mode, line, space, knockout == 2);
      return;
    case 2:
      for (double a = start; a < end && c.break_code == 0; a += period) {
        dot(a);
        ent_poll_break(c);
      }
      break;
    case 3: {
      if (kTwoPi + period == kTwoPi) return;
      const double len = (q / 1.7) / radius;
      double a = start;
      for (; a + len <= end && c.break_code == 0; a += period) {
        dash(a, a + len);
        ent_poll_break(c);
      }
      if (c.break_code == 0 && a <= end && a + len > end) dash(a, end);
      break;
    }
    case 4: {
      if (kTwoPi + period == kTwoPi) return;
      const double len = 0.6 * q / radius;
      const double gap = 0.2 * q / radius;
      double a = start;
      for (; a + period <= end && c.break_code == 0; a += period) {
        dash(a, a + len);
        dot(a + len + gap);
        ent_poll_break(c);
      }
      if (c.break_code == 0 && a <= end) {
        if (end < a + len) {
          dash(a, end);
        } else {
          dash(a, a + len);
          if (a + len + gap < end) dot(a + len + gap);
        }
      }
      break;
    }
    default: {
      PipeCtx copy = c;
      copy.builtin_lt_switch = 0;
      arc_draw_chords(copy, rec, m, pen, mode, line, space, knockout == 2);
      c.break_code = copy.break_code;
      return;
    }
  }
  if (knockout == 2 && c.break_code == 0)
    line(c, point{cx + radius * std::cos(start), cy + radius * std::sin(start), z2},
         point{cx + radius * std::cos(end), cy + radius * std::sin(end), z2}, m, pen, mode, space);
}

// ---- ellipses -------------------------------------------------------------------------------

namespace {

bool DrawEllipseAsArc() {
  static const bool asArc = Read_Ini_Bool("General", "Draw Ellipse As Arc", true);
  return asArc;
}

}  // namespace

void ent_draw_ell(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m0, PipeLineFn line, PipePointFn pt) {
  const EntEllipse el = e.ellipse;
  const double a = el.xrad;
  const double b = el.yrad;
  if (!(std::fabs(a) > 1e-12) || !(std::fabs(b) > 1e-12)) return;
  double start = el.startang;
  double end = el.endang;
  const double radius = a > b ? a : b;
  if (!SaneArc(radius, start, end) || !std::isfinite(el.rotang) || !std::isfinite(el.centre.x) ||
      !std::isfinite(el.centre.y) || !std::isfinite(el.z1) || !std::isfinite(el.z2))
    return;
  PipePen pen;
  pipe_pen_set(c, pen, e);
  TKVAddrSpace* space = SpaceOf(e);

  mat4 ell;
  if (a > b)
    setscale(ell, 1, b / a, 1);
  else
    setscale(ell, a / b, 1, 1);
  catrotate(ell, el.rotang, 2);
  cattran(ell, el.centre.x, el.centre.y, el.z1);
  mat4 m = m0;
  const mat4 own = e.matrix;
  if (mat_mirror2d(own)) matmmat(own, m0, m);

  bool walls = ArcWallTest(c, m, false);
  const uint8_t knockout = ent_knockout(e);
  if (!KnockOutOutline(c, m, e, mode)) return;
  double t = el.z2 - el.z1;
  if (knockout != 0) t = 0;
  if (mode > 1) {
    mode -= 100;
    walls = true;
  }
  if (walls) {
    const Arc3DSpec spec{radius, start, end, c.seg_count, c.draw_edges != 0, false, c.aux_switch != 0, false};
    if (std::fabs(t) > 1e-12)
      arc_draw_wall(c, ell, m, pen, mode, line, pt, space, spec, t);
    else
      arc_draw_flat(c, ell, m, pen, mode, line, pt, space, spec);
    return;
  }

  mat4 em;
  matmmat(ell, m, em);
  PipeCtx copy = c;
  copy.builtin_lt_switch = 0;
  copy.show_overshoot = 0;
  if (copy.aux_switch) {
    pt(copy, point{0, 0, 0}, 1, em, pen, mode);
    copy.aux_switch = 0;
  }
  if (knockout == 2)
    line(copy, point{radius * std::cos(start), radius * std::sin(start), 0},
         point{radius * std::cos(end), radius * std::sin(end), 0}, em, pen, mode, space);
  if (DrawEllipseAsArc()) {
    EntRecord arc = e;
    arc.kind = kEntArc;
    mat4 ident;
    setident(ident);
    arc.matrix = ident;
    ent_set_knockout(arc, 0);
    EntCircle part{};
    part.radius = radius;
    part.startang = start;
    part.endang = end;
    part.z2 = t;
    arc.circle = part;
    ent_draw_lt(copy, arc, mode, em, line, pt);
  } else {
    const double rpx = radius / c.pixel;
    double n = 1.515 * std::pow(rpx, 0.6442);
    if (c.curve_quality > 1e-12 && pen.ltype == 1) n /= c.curve_quality;
    // The unfloored step of a huge ellipse would never finish.
    double step = std::fabs(n / rpx);
    if (!(step >= kMinStep)) step = kMinStep;
    arc_draw_chords(copy, StepRec(radius, 0, 0, step, start, end, 0, t), em, pen, mode, line, space, false);
  }
  c.break_code = copy.break_code;
}

// ---- point markers --------------------------------------------------------------------------

void ent_draw_pnt(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn /*line*/, PipePointFn pt) {
  if (!c.show_points) return;
  PipePen pen;
  pipe_pen_set(c, pen, e);
  const EntMarker mk = e.marker;
  pt(c, mk.p1, mk.style, m, pen, mode);
}

}  // namespace krvn
