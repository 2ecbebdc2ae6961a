#include "database/entity_extents.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/math_constants.h"
#include "core/drawing_state.h"
#include "core/preferences.h"
#include "core/message_lines.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/byte_fields.h"
#include "database/layers.h"
#include "database/poly_vertices.h"
#include "database/stored_entity.h"
#include "database/stored_texts.h"
#include "database/upcalls.h"
#include "database/views.h"
#include "database/font_properties.h"
#include "fonts/font_cache.h"
#include "fonts/ttf_fonts.h"
#include "geometry/constants.h"
#include "geometry/vectors.h"

namespace krvn {
namespace {

// Steps of a full turn when a curved outline is measured through points.
constexpr int kTurnSteps = 72;
// The Savevar byte that shows dimensions.
constexpr size_t kSavevarDimsShown = 1056;

// Grows a box point by point, without a branch per coordinate: the whole
// drawing's measure passes every corner here. The box starts inside out at
// the infinities, so the first point sets it; the strict comparisons keep
// the zero that came first when -0.0 and +0.0 tie. p - p is +0.0 for a
// finite number and NaN for any other, so their sum tells once, when the
// box is handed over, whether a point that is not finite arrived.
struct BoxGrower {
  bool any = false;
  double notFinite = 0.0;  // NaN once a point that is not finite arrived: no extent
  point min{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
            std::numeric_limits<double>::infinity()};
  point max{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity()};

  // Points come by value: many are fields of packed records.
  [[gnu::always_inline]] void Add(point p) {
    any = true;
    notFinite += (p.x - p.x) + (p.y - p.y) + (p.z - p.z);
    pnt_grow_box(p, min, max);
  }
  void AddXform(point p, const mat4* m) {
    if (!m) {
      Add(p);
      return;
    }
    point r;
    pnt_xform(p, r, *m);
    Add(r);
  }
  // Hands the box over when it holds finite values only: every point was
  // finite, so every corner is one of theirs.
  bool Give(point& outMin, point& outMax) const {
    if (!any || notFinite != 0.0) return false;
    outMin = min;
    outMax = max;
    return true;
  }
};

// The measure of the kinds most drawings are made of (lines, boxes,
// polygons and slabs), folded in registers in the order the grower takes
// their points, with the same box and the same refusals. Finiteness is
// tested on the record's own coordinates only: a point made from finite
// ones by sums and differences is finite or has an infinite coordinate,
// and an infinity that comes in stays in the box, which is tested once.
// The first point sets the box, as the grower's does. x and y fold as one
// pair where the processor has pairs: its minimum and maximum of a pair are
// the same strict comparisons lane by lane (the second operand on a tie or
// a NaN).
struct Fold {
#if defined(__SSE2__)
  __m128d xyNotFinite, xyMin, xyMax;
  double zNotFinite, zMin, zMax;

  [[gnu::always_inline]] explicit Fold(point first) {
    const __m128d xy = _mm_set_pd(first.y, first.x);
    xyNotFinite = _mm_sub_pd(xy, xy);
    xyMin = xyMax = xy;
    zNotFinite = first.z - first.z;
    zMin = zMax = first.z;
  }
  [[gnu::always_inline]] void Check(point p) {
    const __m128d xy = _mm_set_pd(p.y, p.x);
    xyNotFinite = _mm_add_pd(xyNotFinite, _mm_sub_pd(xy, xy));
    zNotFinite += p.z - p.z;
  }
  // A point made from checked ones.
  [[gnu::always_inline]] void Add(point p) {
    const __m128d xy = _mm_set_pd(p.y, p.x);
    xyMin = _mm_min_pd(xy, xyMin);
    xyMax = _mm_max_pd(xy, xyMax);
    zMin = p.z < zMin ? p.z : zMin;
    zMax = p.z > zMax ? p.z : zMax;
  }
  bool Give(point& outMin, point& outMax) const {
    // Differences of the corners with themselves: NaN for a corner that is not finite.
    const __m128d corners = _mm_add_pd(_mm_sub_pd(xyMin, xyMin), _mm_sub_pd(xyMax, xyMax));
    const __m128d sum = _mm_add_pd(xyNotFinite, corners);
    const double notFinite = _mm_cvtsd_f64(sum) + _mm_cvtsd_f64(_mm_unpackhi_pd(sum, sum)) + zNotFinite +
                             (zMin - zMin) + (zMax - zMax);
    if (notFinite != 0.0) return false;
    double lo[2], hi[2];
    _mm_storeu_pd(lo, xyMin);
    _mm_storeu_pd(hi, xyMax);
    outMin = point{lo[0], lo[1], zMin};
    outMax = point{hi[0], hi[1], zMax};
    return true;
  }
#else
  double notFinite;  // as BoxGrower's, for the record's own coordinates
  point min;
  point max;

  [[gnu::always_inline]] explicit Fold(point first)
      : notFinite((first.x - first.x) + (first.y - first.y) + (first.z - first.z)), min(first), max(first) {}
  [[gnu::always_inline]] void Check(point p) { notFinite += (p.x - p.x) + (p.y - p.y) + (p.z - p.z); }
  // A point made from checked ones.
  [[gnu::always_inline]] void Add(point p) {
    pnt_grow_box(p, min, max);
  }
  bool Give(point& outMin, point& outMax) const {
    const double box = (min.x - min.x) + (min.y - min.y) + (min.z - min.z) + (max.x - max.x) + (max.y - max.y) +
                       (max.z - max.z);
    if (notFinite + box != 0.0) return false;
    outMin = min;
    outMax = max;
    return true;
  }
#endif
  // One of the record's own points.
  [[gnu::always_inline]] void AddOwn(point p) {
    Check(p);
    Add(p);
  }
};

// Reduces an angle into [0, 2 pi]; one that is not finite stays as it is.
double ReduceAngle(double a) {
  if (!std::isfinite(a)) return a;
  if (a > kTwoPi || a < 0.0) a = std::fmod(a, kTwoPi);
  if (a < 0.0) a += kTwoPi;
  return a;
}

// Whether angle lies on the counter-clockwise arc from start to end; start
// and end a hair apart (but not equal) make a full circle.
bool AngleWithin(double angle, double start, double end) {
  if (!std::isfinite(angle) || !std::isfinite(start) || !std::isfinite(end)) return false;
  angle = ReduceAngle(angle);
  start = ReduceAngle(start);
  end = ReduceAngle(end);
  if (std::fabs(start - end) < 2.0 * 1e-12 && start != end) return true;
  while (end < start) end += kTwoPi;
  while (angle < start) angle += kTwoPi;
  return start <= angle && angle <= end;
}

// A full turn: equal angles, or a span of at least 2 pi.
bool FullTurn(double start, double end) { return start == end || std::fabs(end - start) >= kTwoPi - 1e-12; }

// The span of the counter-clockwise arc from start to end, (0, 2 pi].
double ArcSpan(double start, double end) {
  if (FullTurn(start, end)) return kTwoPi;
  double s = end - start;
  if (s > kTwoPi || s < 0.0) s = std::fmod(s, kTwoPi);
  if (s <= 0.0) s += kTwoPi;
  return s;
}

// The plan box of the arc: its two ends, widened to the centre +- radius on
// each axis direction the arc passes.
void ArcBox(point centre, double radius, double start, double end, point& min, point& max) {
  point a{centre.x + radius * std::cos(start), centre.y + radius * std::sin(start), centre.z};
  point b{centre.x + radius * std::cos(end), centre.y + radius * std::sin(end), centre.z};
  min = max = a;
  pnt_min(b, min);
  pnt_max(b, max);
  if (AngleWithin(0.0, start, end)) max.x = centre.x + radius;
  if (AngleWithin(kHalfPi, start, end)) max.y = centre.y + radius;
  if (AngleWithin(kPi, start, end)) min.x = centre.x - radius;
  if (AngleWithin(3.0 * kHalfPi, start, end)) min.y = centre.y - radius;
}

// Points of the arc of radius r about the origin at height z, from start
// counter-clockwise over span, handed to the grower through m.
void AddArcPoints(BoxGrower& g, double r, double start, double span, double z, const mat4* m) {
  // A damaged record's span (not a number, or more steps than an int
  // counts) takes the fewest steps: the conversion itself would be undefined.
  const double want = std::ceil(span / kTwoPi * kTurnSteps);
  const int steps = want > 4 && want <= std::numeric_limits<int>::max() ? static_cast<int>(want) : 4;
  for (int i = 0; i <= steps; ++i) {
    const double t = start + span * i / steps;
    g.AddXform(point{r * std::cos(t), r * std::sin(t), z}, m);
  }
}

void OrderedZ(double z1, double z2, point& min, point& max) {
  min.z = std::min(z1, z2);
  max.z = std::max(z1, z2);
}

// ---- Dimensions -----------------------------------------------------------------------------

double DimTextAngle(int32_t mode, point p1, point p2, double fixed) {
  switch (mode) {
    case 0:
      return 0.0;
    case 1:
      return kHalfPi;
    case 2:
      return angle(p2, p1);
    case 3:
      return fixed;
    default:
      return 0.0;
  }
}

// The foot of the perpendicular from p onto the plan line through a and b;
// z stays p's.
point Foot(point a, point b, point p) {
  const double d = pnt_distsq(a, b);
  if (d < 1e-24) return point{a.x, a.y, a.z};
  const double t = dotprod(a, b, p) / d;
  return point{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), p.z};
}

// ---- Per-kind measures ------------------------------------------------------------------------

TKVAddrSpace* SpaceOf(const EntRecord& e) {
  TKVAddrSpace* s = AddrSpaceFromId(e.space);
  return s ? s : ActiveAddrSpace();
}

// A polyline's outline (or a revolution profile) as points: every vertex,
// and the arcs of bulged segments through points; the closing segment only
// when closed.
// The vertices as PvertWalk gives them, with what the outline needs of
// them. Each block is read once: the block read for a vertex's next point
// is that vertex's own when the walk comes to it (nothing is written in
// between), where the walk reads it again.
class OutlineWalk {
 public:
  OutlineWalk(TKVAddrSpace* space, lgl_addr first) : space_(space), first_(first), cur_(first) {}

  struct Vertex {
    point pnt;
    double bulge;
    point nextPnt;
    bool isLast;
  };

  bool Next(Vertex& v) {
    if (isnil(cur_) || !guard_.Visit(cur_)) return false;
    // As polyvert_read: the repair switch is asked for each vertex.
    const bool safe = Shell().RepairSwitch();
    if (!haveCur_ && !StoredBlockRead(space_, cur_, cur_b_)) return Stop();
    haveCur_ = false;
    v.pnt = Get<point>(cur_b_, kPvertStoredPoint);
    v.bulge = Get<double>(cur_b_, kPvertStoredBulge);
    if (cur_b_[kPvertStoredShape] == kPvertArc && std::fabs(v.bulge) < kPvertMinBulge) v.bulge = 0.0;
    const lgl_addr next = Get<lgl_addr>(cur_b_, kPvertStoredNext);
    if (!isnil(next)) {
      if (StoredBlockRead(space_, next, next_b_)) {
        v.nextPnt = Get<point>(next_b_, kPvertStoredPoint);
        v.isLast = false;
        std::memcpy(cur_b_, next_b_, kBlockSize);
        haveCur_ = true;
        cur_ = next;
        return true;
      }
      // A link that names no vertex ends the chain before this one, unless
      // the repair switch lets the vertex close to the first.
      if (!safe) return Stop();
    }
    uint8_t b[kBlockSize];
    v.nextPnt = !isnil(first_) && StoredBlockRead(space_, first_, b) ? Get<point>(b, kPvertStoredPoint) : v.pnt;
    v.isLast = true;
    cur_ = NilAddr();
    return true;
  }

 private:
  bool Stop() {
    cur_ = NilAddr();
    return false;
  }

  TKVAddrSpace* space_;
  lgl_addr first_;
  lgl_addr cur_;
  ChainWalkGuard guard_;
  bool haveCur_ = false;
  uint8_t cur_b_[kBlockSize];
  uint8_t next_b_[kBlockSize];
};

void AddVertexChain(BoxGrower& g, TKVAddrSpace* space, lgl_addr first, bool closed, const mat4* m,
                    const std::vector<double>& heights) {
  OutlineWalk walk(space, first);
  OutlineWalk::Vertex v;
  auto add = [&](point p) {
    if (heights.empty()) {
      g.AddXform(p, m);
      return;
    }
    for (double z : heights) g.AddXform(point{p.x, p.y, z}, m);
  };
  while (walk.Next(v)) {
    add(v.pnt);
    if (std::fabs(v.bulge) < kPvertMinBulge || !std::isfinite(v.bulge)) continue;
    if (v.isLast && !closed) continue;
    point c;
    double r = 0.0, s = 0.0, en = 0.0;
    bool ccw = true;
    bulgearc_calc(v.pnt, v.nextPnt, v.bulge, c, r, s, en, ccw);
    if (!ccw) std::swap(s, en);
    point lo, hi;
    ArcBox(c, r, s, en, lo, hi);
    const double span = ArcSpan(s, en);
    if (!m) {
      add(point{lo.x, lo.y, c.z});
      add(point{hi.x, hi.y, c.z});
      continue;
    }
    // A damaged record's span (not a number, or more steps than an int
  // counts) takes the fewest steps: the conversion itself would be undefined.
  const double want = std::ceil(span / kTwoPi * kTurnSteps);
  const int steps = want > 4 && want <= std::numeric_limits<int>::max() ? static_cast<int>(want) : 4;
    for (int i = 0; i <= steps; ++i) {
      const double t = s + span * i / steps;
      add(point{c.x + r * std::cos(t), c.y + r * std::sin(t), c.z});
    }
  }
}

// Evaluates the bicubic patch of the 4 x 4 control net at (u, v).
point PatchPoint(const EntPatch& p, double u, double v) {
  auto bern = [](double t, double w[4]) {
    const double s = 1.0 - t;
    w[0] = s * s * s;
    w[1] = 3.0 * t * s * s;
    w[2] = 3.0 * t * t * s;
    w[3] = t * t * t;
  };
  double bu[4], bv[4];
  bern(u, bu);
  bern(v, bv);
  point r{0, 0, 0};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      const point c = p.cpts[i * 4 + j];
      const double w = bv[i] * bu[j];
      r.x += w * c.x;
      r.y += w * c.y;
      r.z += w * c.z;
    }
  return r;
}

// The kinds whose points are given in their own frame (the entity's matrix).
bool MeasuredInOwnFrame(int32_t kind) {
  switch (kind) {
    case kEntArc3D:
    case kEntCylinder:
    case kEntCone:
    case kEntTruncCone:
    case kEntTorus:
    case kEntSphere:
    case kEntPolyline:
    case kEntRevolution:
      return true;
    default:
      return false;
  }
}

// The measured box of kinds that have one; any = false when none. Lines,
// boxes, polygons and slabs are measured by Fold.
void MeasureKind(const EntRecord& e, BoxGrower& g) {
  // The matrix is read only for the kinds that use it: every entity of a
  // drawing is measured when its extent is made again.
  mat4 matrix;
  const mat4* m = nullptr;
  if (MeasuredInOwnFrame(e.kind)) {
    const mat4 own = e.matrix;  // a copy made from the packed record
    if (!mat_isident(own)) {
      matrix = own;
      m = &matrix;
    }
  }
  switch (e.kind) {
    case kEntCircle: {
      const EntCircle c = e.circle;
      g.Add(point{c.centre.x - c.radius, c.centre.y - c.radius, c.z1});
      g.Add(point{c.centre.x + c.radius, c.centre.y + c.radius, c.z2});
      break;
    }
    case kEntArc: {
      const EntCircle c = e.circle;
      point lo, hi;
      ArcBox(c.centre, c.radius, c.startang, c.endang, lo, hi);
      OrderedZ(c.z1, c.z2, lo, hi);
      g.Add(lo);
      g.Add(hi);
      break;
    }
    case kEntBezier:
    case kEntBSpline: {
      const int32_t n = std::clamp(int32_t{e.curve.npts}, 0, kCurveMaxPoints);
      if (n == 0) break;
      for (int32_t i = 0; i < n; ++i) {
        const point p = e.curve.pts[i];
        g.Add(point{p.x, p.y, e.curve.z1});
      }
      g.Add(point{e.curve.pts[0].x, e.curve.pts[0].y, e.curve.z2});
      break;
    }
    case kEntPoint: {
      const point p = e.marker.p1;
      g.Add(point{p.x - 1.0, p.y - 1.0, p.z});
      g.Add(point{p.x + 1.0, p.y + 1.0, p.z});
      break;
    }
    case kEntEllipse: {
      const EntEllipse el = e.ellipse;
      const double cr = std::cos(el.rotang), sr = std::sin(el.rotang);
      auto at = [&](double t, double z) {
        const double x = el.xrad * std::cos(t), y = el.yrad * std::sin(t);
        return point{el.centre.x + x * cr - y * sr, el.centre.y + x * sr + y * cr, z};
      };
      const bool full = FullTurn(el.startang, el.endang);
      std::vector<double> ts;
      if (!full) {
        ts.push_back(el.startang);
        ts.push_back(el.endang);
      }
      // Where the outline turns in x and in y.
      const double tx = std::atan2(-el.yrad * sr, el.xrad * cr);
      const double ty = std::atan2(el.yrad * cr, el.xrad * sr);
      for (double t : {tx, tx + kPi, ty, ty + kPi})
        if (full || AngleWithin(t, el.startang, el.endang)) ts.push_back(t);
      for (double t : ts) {
        g.Add(at(t, el.z1));
        g.Add(at(t, el.z2));
      }
      break;
    }
    case kEntText:
    case kEntAtrText: {
      std::array<point, 4> c;
      txt_extent(e, c);
      for (const point& p : c) {
        g.Add(point{p.x, p.y, e.text.z1});
        g.Add(point{p.x, p.y, e.text.z2});
      }
      break;
    }
    case kEntDimension: {
      if (!Savevar.Flag(kSavevarDimsShown)) break;
      std::array<point, 4> pts;
      dim_geometry(e, pts);
      for (const point& p : pts) {
        g.Add(point{p.x, p.y, e.dim.z1});
        g.Add(point{p.x, p.y, e.dim.z2});
      }
      if (e.dim.txtplaced) g.Add(point{e.dim.p4.x, e.dim.p4.y, e.dim.z1});
      break;
    }
    case kEntArc3D: {
      const EntArc3D a = e.arc3d;
      AddArcPoints(g, a.radius, a.startang, ArcSpan(a.startang, a.endang), 0.0, m);
      break;
    }
    case kEntCylinder: {
      const EntCylinder c = e.cyl;
      const double span = ArcSpan(c.startang, c.endang);
      AddArcPoints(g, c.radius, c.startang, span, 0.0, m);
      AddArcPoints(g, c.radius, c.startang, span, c.height, m);
      if (span < kTwoPi && c.closed) {
        g.AddXform(point{0, 0, 0}, m);
        g.AddXform(point{0, 0, c.height}, m);
      }
      break;
    }
    case kEntCone: {
      const EntCone c = e.cone;
      const double span = ArcSpan(c.startang, c.endang);
      AddArcPoints(g, c.radius, c.startang, span, 0.0, m);
      g.AddXform(c.apex, m);
      if (span < kTwoPi && c.closed) g.AddXform(point{0, 0, 0}, m);
      break;
    }
    case kEntTruncCone: {
      const EntTruncCone c = e.tcone;
      const double span = ArcSpan(c.startang, c.endang);
      AddArcPoints(g, c.radius1, c.startang, span, 0.0, m);
      // A damaged record's span (not a number, or more steps than an int
  // counts) takes the fewest steps: the conversion itself would be undefined.
  const double want = std::ceil(span / kTwoPi * kTurnSteps);
  const int steps = want > 4 && want <= std::numeric_limits<int>::max() ? static_cast<int>(want) : 4;
      for (int i = 0; i <= steps; ++i) {
        const double t = c.startang + span * i / steps;
        g.AddXform(point{c.topcentre.x + c.radius2 * std::cos(t), c.topcentre.y + c.radius2 * std::sin(t),
                         c.topcentre.z},
                   m);
      }
      if (span < kTwoPi && c.closed) {
        g.AddXform(point{0, 0, 0}, m);
        g.AddXform(c.topcentre, m);
      }
      break;
    }
    case kEntTorus: {
      const EntTorus t = e.torus;
      const double su = ArcSpan(t.startang1, t.endang1), sv = ArcSpan(t.startang2, t.endang2);
      const int nu = kTurnSteps, nv = kTurnSteps / 2;
      for (int i = 0; i <= nu; ++i) {
        const double u = t.startang1 + su * i / nu;
        for (int j = 0; j <= nv; ++j) {
          const double v = t.startang2 + sv * j / nv;
          const double r = t.radius1 + t.radius2 * std::cos(v);
          g.AddXform(point{r * std::cos(u), r * std::sin(u), t.radius2 * std::sin(v)}, m);
        }
      }
      break;
    }
    case kEntSphere: {
      const EntSphere s = e.sphere;
      const double su = ArcSpan(s.startang1, s.endang1);
      double v0 = s.startang2, v1 = s.endang2;
      if (v0 == v1) {
        v0 = -kHalfPi;
        v1 = kHalfPi;
      }
      const int nu = kTurnSteps, nv = kTurnSteps / 2;
      for (int i = 0; i <= nu; ++i) {
        const double u = s.startang1 + su * i / nu;
        for (int j = 0; j <= nv; ++j) {
          const double v = v0 + (v1 - v0) * j / nv;
          g.AddXform(point{s.radius * std::cos(v) * std::cos(u), s.radius * std::cos(v) * std::sin(u),
                           s.radius * std::sin(v)},
                     m);
        }
      }
      break;
    }
    case kEntPatch: {
      const EntPatch p = e.patch;
      constexpr int n = 16;
      for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) g.Add(PatchPoint(p, static_cast<double>(j) / n, static_cast<double>(i) / n));
      break;
    }
    case kEntSpline: {
      const int32_t n = std::clamp(int32_t{e.spline.npts}, 0, kSplineMaxPoints);
      for (int32_t i = 0; i < n; ++i) g.Add(e.spline.pts[i]);
      break;
    }
    case kEntPolyline: {
      const EntPolyline pl = e.pline;
      std::vector<double> heights;
      if (std::isfinite(pl.z1) && std::isfinite(pl.z2) && (pl.z1 != 0.0 || pl.z2 != 0.0)) heights = {pl.z1, pl.z2};
      AddVertexChain(g, SpaceOf(e), pl.vfirst, pl.closed != 0, m, heights);
      break;
    }
    case kEntRevolution:
      AddVertexChain(g, SpaceOf(e), e.rev.vfirst, false, m, {});
      break;
    default:
      break;
  }
}

}  // namespace


// ---- Boxes ------------------------------------------------------------------------------

void ext_empty(point& min, point& max) {
  setpoint(min, bigreal);
  setpoint(max, -bigreal);
}

bool ext_finite(const point& min, const point& max) { return pnt_finite(min) && pnt_finite(max); }

// ---- Single entities -------------------------------------------------------------------------

double txt_width(std::string_view text, int32_t font, double height, double aspect, double spacing) {
  if (text.empty()) return 0.0;
  if (aspect == 0.0) aspect = 1.0;
  // A TrueType family measures by its outlines; with neither it nor the
  // default family installed, the default vector font draws and measures it.
  if (GetFontKind(font) == kFontKindTrueType) {
    std::string family;
    GetFontName(font, family);
    TFontLogMetric metric;
    if (TTFFamilyMetric(family, metric)) return ttf_text_width(family, text, height, aspect, spacing);
    font = 0;
  }
  int32_t heightUnits = 1;
  int32_t spaceWidth = 1;
  GetFontCellSize(font, heightUnits, spaceWidth);
  // Without any vector font loaded every character counts as a blank, so
  // the text keeps a box to find and select it by.
  ShxImage* image = nullptr;
  const double units = GetShxImage(font, image) ? ShxTextUnits(font, text)
                                                : static_cast<double>(text.size()) * spaceWidth;
  return units * spacing * height / std::max(heightUnits, 1) / aspect;
}

point txt_just_offset(uint8_t halign, uint8_t valign, double w, double h) {
  point o{0, 0, 0};
  if (halign == 1) o.x = w / 2.0;
  if (halign == 2) o.x = w;
  if (halign == 4) {
    o.x = w / 2.0;
    o.y = h / 2.0;
  }
  if (valign == 2) o.y = h / 2.0;
  if (valign == 3) o.y = h;
  return o;
}

void txt_corners(std::array<point, 4>& corners, uint8_t halign, uint8_t valign, double slant, double angle,
                 double height, point p, double width) {
  const point along{std::cos(angle), std::sin(angle), 0};
  const point up{-std::sin(angle - slant), std::cos(angle - slant), 0};
  const point j = txt_just_offset(halign, valign, width, height);
  const double bx = p.x - j.x * along.x - j.y * up.x;
  const double by = p.y - j.x * along.y - j.y * up.y;
  auto at = [&](double u, double v) {
    return point{bx + u * along.x + v * up.x, by + u * along.y + v * up.y, p.z};
  };
  corners[0] = at(0, 0);
  corners[1] = at(width, 0);
  corners[2] = at(width, height);
  corners[3] = at(0, height);
}

void rect_corners(std::array<point, 4>& corners, point a, point b, point u) {
  const double len = std::hypot(u.x, u.y);
  if (!(len > 0.0)) {
    corners = {a, a, b, b};
    return;
  }
  const double ux = u.x / len, uy = u.y / len;
  const double t = (b.x - a.x) * ux + (b.y - a.y) * uy;
  const point along{t * ux, t * uy, 0};
  corners[0] = a;
  corners[1] = point{a.x + along.x, a.y + along.y, a.z};
  corners[2] = b;
  corners[3] = point{b.x - along.x, b.y - along.y, b.z};
}

void txt_extent(EntRecord& e, std::array<point, 4>& corners, bool unrotated, bool transform) {
  EntText t = e.text;  // the fields kinds 7 and 15 share
  uint8_t kind = t.fontkind;
  NormFontKind(kind);
  t.fontidx = GetFontIndex(t.font.str(), kind);
  e.text.fontidx = t.fontidx;
  std::string text;
  double spacing = 1.0;
  if (e.kind == kEntText) {
    text = t.text.str();
    spacing = GetTTFChSpace(e);
  } else if (e.kind == kEntAtrText) {
    text = Plotting().PlotStampsExpanded(GetAttTextShown(e));
  }
  const double aspect = (t.halign == 3 || t.halign == 5) ? 1.0 : t.aspect;
  double w = txt_width(text, t.fontidx, t.size, aspect, spacing);
  if (!std::isfinite(w)) w = 0.0;
  const point p{t.p1.x, t.p1.y, t.z1};
  txt_corners(corners, t.halign, t.valign, t.slant, unrotated ? 0.0 : t.angle, t.size, p, w);
  if (transform) {
    const mat4 own = e.matrix;
    for (point& c : corners) pnt_xform(c, c, own);
  }
}

void txt_extent(const EntRecord& e, std::array<point, 4>& corners, bool unrotated, bool transform) {
  EntRecord copy = e;
  txt_extent(copy, corners, unrotated, transform);
}

void txt_box_pts(const EntRecord& e, std::array<point, 10>& pts, bool midpoints, bool extension) {
  const EntDimension d = e.dim;
  const double k = (e.scaledep & 1) != 0 ? cvpaperdis(false, false, 1.0) : 1.0;
  const double a = DimTextAngle(d.txtmode, d.p1, d.p2, d.txtangle);
  const point q{d.p3.x + 100.0 * std::cos(a), d.p3.y + 100.0 * std::sin(a), 0};
  pts.fill(point{0, 0, 0});
  pts[0] = point{d.p1.x, d.p1.y, 0};
  pts[1] = point{d.p2.x, d.p2.y, 0};
  pts[2] = Foot(d.p3, q, pts[0]);
  pts[3] = Foot(d.p3, q, pts[1]);
  if (midpoints) {
    pnt_mid(pts[0], pts[1], pts[4]);
    pnt_mid(pts[2], pts[3], pts[5]);
  }
  if (extension) {
    double ex = pts[2].x - pts[0].x, ey = pts[2].y - pts[0].y;
    const double len = std::hypot(ex, ey);
    if (len > 0.0) {
      ex /= len;
      ey /= len;
    } else {
      ex = ey = 0.0;
    }
    auto along = [&](point p, double l) { return point{p.x + l * k * ex, p.y + l * k * ey, 0}; };
    pts[6] = along(pts[0], d.dimexo1);
    pts[7] = along(pts[1], d.dimexo2);
    pts[8] = along(pts[2], d.dimexe);
    pts[9] = along(pts[3], d.dimexe);
  }
  for (point& p : pts) p.z = d.z1;
}

void dim_geometry(const EntRecord& e, std::array<point, 4>& pts) {
  const EntDimension d = e.dim;
  const double a = DimTextAngle(d.txtmode, d.p1, d.p2, d.txtangle);
  const point q{d.p3.x + 100.0 * std::cos(a), d.p3.y + 100.0 * std::sin(a), d.p3.z};
  pts[0] = d.p1;
  pts[1] = d.p2;
  pts[2] = Foot(d.p3, q, d.p1);
  pts[3] = Foot(d.p3, q, d.p2);
}

bool ent_extent_record(const EntRecord& e, point& min, point& max, bool force) {
  if (!force && ent_ispspace(e, false)) return false;
  auto origin = [&] {
    setpoint(min, 0.0);
    setpoint(max, 0.0);
  };
  switch (e.kind) {
    case kEntLine:
    case kEntLine3D: {
      Fold f(e.line.p1);
      f.AddOwn(e.line.p2);
      return f.Give(min, max);
    }
    case kEntBox: {
      const EntBox b = e.box;
      const point p1 = b.corners[0], p2 = b.corners[1], p3 = b.corners[2], q = b.corners[3];
      const point p4{p2.x + p3.x - p1.x, p2.y + p3.y - p1.y, p2.z + p3.z - p1.z};
      const point h{q.x - p1.x, q.y - p1.y, q.z - p1.z};
      auto up = [&h](point p) { return point{p.x + h.x, p.y + h.y, p.z + h.z}; };
      Fold f(p1);
      f.Check(q);
      f.Add(up(p1));
      f.AddOwn(p2);
      f.Add(up(p2));
      f.AddOwn(p3);
      f.Add(up(p3));
      f.Add(p4);
      f.Add(up(p4));
      return f.Give(min, max);
    }
    case kEntPolygon:
    case kEntSlab: {
      const int32_t n = std::clamp(int32_t{e.poly.nverts}, 0, kPolyMaxVerts);
      if (n == 0) {
        origin();
        return false;
      }
      Fold f(e.poly.verts[0]);
      for (int32_t i = 1; i < n; ++i) f.AddOwn(e.poly.verts[i]);
      if (e.kind == kEntSlab) {
        const point v0 = e.poly.verts[0], top = e.poly.top;
        f.Check(top);
        const point h{top.x - v0.x, top.y - v0.y, top.z - v0.z};
        for (int32_t i = 0; i < n; ++i) {
          const point p = e.poly.verts[i];
          f.Add(point{p.x + h.x, p.y + h.y, p.z + h.z});
        }
      }
      return f.Give(min, max);
    }
    default:
      break;
  }
  if (e.kind == kEntConstLine) return false;
  if (e.kind == kEntSymbol || e.kind == kEntXRef) {
    point lo, hi;
    if (e.kind == kEntXRef) {
      if (!Files().XrefExtent(e, lo, hi) || !ext_finite(lo, hi)) return false;
    } else {
      // A symbol instance counts as the image of the origin under its own
      // matrix until the symbol table measures its definitions.
      pnt_xform(point{0, 0, 0}, lo, mat4{e.matrix});
      hi = lo;
      if (!ext_finite(lo, hi)) return false;
    }
    min = lo;
    max = hi;
    return true;
  }
  if (e.kind >= kEntObject && e.kind <= kEntLastObject) {
    // Object entities have no extent until their classes measure themselves.
    ext_empty(min, max);
    return false;
  }
  if (e.kind < kEntLine || e.kind == kEntVoid || e.kind == kEntUnused29 || e.kind > kEntLastObject) {
    origin();
    return false;
  }
  BoxGrower g;
  MeasureKind(e, g);
  if (!g.any) {
    if (e.kind == kEntDimension) return false;
    origin();
    return false;
  }
  return g.Give(min, max);
}

// The display's answer until the display installs its own: the stored
// extents, which these routines own.
bool DisplayHooks::EntExtent(const EntRecord& e, point& min, point& max, int32_t clipMode, bool force) {
  if (clipMode < 0 || clipMode > 3) return false;
  return ent_extent_record(e, min, max, force);
}

bool ent_extent_measure(const EntRecord& e, point& min, point& max, int32_t clipMode, bool force) {
  return Display().EntExtent(e, min, max, clipMode, force);
}

void ent_extentacc(const EntRecord& e, point& min, point& max, bool init) {
  point lo, hi;
  if (!ent_extent_measure(e, lo, hi, 0, true)) {
    if (init) ext_empty(min, max);
    return;
  }
  if (init) {
    min = lo;
    max = hi;
    return;
  }
  pnt_min(lo, min);
  pnt_max(hi, max);
}


// ---- Polygons ---------------------------------------------------------------------------------

void poly_orient(const point* v, int32_t n, bool& convex, int32_t& orientation) {
  convex = true;
  orientation = 0;
  if (!v || n < 1) return;
  auto turn = [&](int32_t i) {
    const point prev = v[(i + n - 1) % n], cur = v[i], next = v[(i + 1) % n];
    return (cur.x - prev.x) * (next.y - cur.y) - (cur.y - prev.y) * (next.x - cur.x);
  };
  if (n == 3) {
    const double t = turn(1);
    orientation = t > 0.0 ? 1 : (t < 0.0 ? -1 : 0);
    return;
  }
  int32_t pos = 0, neg = 0;
  for (int32_t i = 0; i < n; ++i) {
    const double t = turn(i);
    if (t > 0.0) ++pos;
    if (t < 0.0) ++neg;
  }
  convex = !(pos > 0 && neg > 0);
  if (pos == 0 && neg == 0) return;
  orientation = pos < neg ? -1 : 1;
}

void pnts_reverse_flags(point* v, int32_t n, uint8_t* flags) {
  if (!v || n < 2) return;
  for (int32_t i = 1; i <= n / 2; ++i) std::swap(v[i - 1], v[n - i]);
  if (!flags) return;
  for (int32_t i = 1; i <= (n - 1) / 2; ++i) std::swap(flags[i - 1], flags[n - i - 1]);
}

void pnts_reverse(point* v, int32_t n) { pnts_reverse_flags(v, n, nullptr); }

bool poly_fix_flags(point* v, int32_t n, point& min, point& max, uint8_t* flags) {
  ext_empty(min, max);
  if (!v || n < 1) return false;
  for (int32_t i = 0; i < n; ++i)
    if (!pnt_finite(v[i])) return false;
  bool convex = true;
  int32_t orientation = 0;
  poly_orient(v, n, convex, orientation);
  if (orientation == -1) pnts_reverse_flags(v, n, flags);
  int32_t low = 0;
  for (int32_t i = 1; i < n; ++i)
    if (v[i].y < v[low].y || (v[i].y == v[low].y && v[i].x < v[low].x)) low = i;
  if (low > 0) {
    std::rotate(v, v + low, v + n);
    if (flags) std::rotate(flags, flags + low, flags + n);
  }
  min = max = v[0];
  for (int32_t i = 1; i < n; ++i) {
    if (v[i].x < min.x) min.x = v[i].x;
    else if (v[i].x > max.x) max.x = v[i].x;
    if (v[i].y < min.y) min.y = v[i].y;
    else if (v[i].y > max.y) max.y = v[i].y;
  }
  return true;
}

bool poly_fix(point* v, int32_t n, point& min, point& max) { return poly_fix_flags(v, n, min, max, nullptr); }

}  // namespace krvn
