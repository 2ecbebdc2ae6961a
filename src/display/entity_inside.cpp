// The entity tests draw the entity through the pipeline with callbacks that
// test every point handed over, then, for a crossing test that found no
// point inside, test the entity's own edges, since a line or outline may
// pass through a box or fence with no vertex in it.
#include "display/entity_inside.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/drawing_state.h"
#include "core/preferences.h"
#include "database/address_space.h"
#include "database/blocks.h"
#include "database/entity_voids.h"
#include "database/export_registry.h"
#include "database/extents.h"
#include "database/poly_vertices.h"
#include "display/entity_draw.h"
#include "display/entity_extent.h"
#include "display/pipeline.h"
#include "display/view_window.h"
#include "geometry/clipping.h"
#include "geometry/intersections.h"
#include "geometry/poly_location.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

constexpr double kElevationTol = 1e-12;
// What rounding may move a point of the view, relative to the size of its
// coordinates: a crossing test's reach past its box allows for it.
constexpr double kRoundingReach = 1e-9;

// The drawing pipeline's plain 2D kinds.
bool Is2DKind(int32_t kind) { return (kind >= 1 && kind <= 5) || (kind >= 8 && kind <= 10); }

bool IsLineKind(int32_t kind) { return kind == kEntLine || kind == kEntLine3D || kind == kEntConstLine; }

PntTestRec& TestOf(PipeCtx& c) { return *static_cast<PntTestRec*>(c.owner); }

// One point handed over by the pipeline, against the box or the fence.
void TestPoint(PipeCtx& c, point p, const mat4& m) {
  PntTestRec& r = TestOf(c);
  if (r.every ? !r.result : r.result) return;
  if (!pipe_pt_xform(c, p, m, false, false)) {
    r.result = 0;
    return;
  }
  r.seen = 1;
  if (r.fence) {
    r.result = pnt_in_poly(p, r.fencepts, r.nfence, &r.boxmin, &r.boxmax) == 1;
  } else {
    r.result = p.x > r.boxmin.x && p.x < r.boxmax.x && p.y > r.boxmin.y && p.y < r.boxmax.y;
  }
}

void TestLine(PipeCtx& c, point p1, point p2, const mat4& m, const PipePen&, int32_t, TKVAddrSpace*) {
  TestPoint(c, p1, m);
  TestPoint(c, p2, m);
}

void TestMarker(PipeCtx& c, point p, int32_t, const mat4& m, const PipePen&, int32_t) { TestPoint(c, p, m); }

void CirclePoint(PipeCtx& c, point p, const mat4& m) {
  PntTestRec& r = TestOf(c);
  if (!r.result) return;
  if (!pipe_pt_xform(c, p, m, false, false)) {
    r.result = 0;
    return;
  }
  r.seen = 1;
  r.result = pnt_distsq(p, r.centre) <= r.radsq;
}

void CircleLine(PipeCtx& c, point p1, point p2, const mat4& m, const PipePen&, int32_t, TKVAddrSpace*) {
  CirclePoint(c, p1, m);
  CirclePoint(c, p2, m);
}

void CircleMarker(PipeCtx& c, point p, int32_t, const mat4& m, const PipePen&, int32_t) { CirclePoint(c, p, m); }

// Draws the entity with the test record preset for the mode; the answer is
// whether every point passed (or one did) and one was seen at all.
bool DrawTest(PipeCtx& c, const EntRecord& e, PntTestRec& r, bool every) {
  r.every = every ? 1 : 0;
  r.result = every ? 1 : 0;
  r.seen = 0;
  c.owner = &r;
  draw_ent(c, e, -2, false, view_matrix, &TestLine, &TestMarker);
  return r.result && r.seen;
}

// A symbol instance that failed is taken by its insertion point alone when
// the drawing hands over insertion points and the preference asks for it.
bool RetryByInsertionPoint(PipeCtx& c, const EntRecord& e, PntTestRec& r) {
  if (e.kind != kEntSymbol || !SavevarSymbolInsertPoints() || !Prefs.InsertionPointConsideredForAreaFence)
    return false;
  c.symbol_contents = 0;
  c.insert_points = 1;
  return DrawTest(c, e, r, true);
}

using SegTest = bool (*)(const point& p1, const point& p2, const void* shape);

struct BoxShape {
  point min;
  point max;
};
struct FenceShape {
  const point* pts;
  int32_t n;
};

bool SegInBoxShape(const point& p1, const point& p2, const void* shape) {
  const auto* b = static_cast<const BoxShape*>(shape);
  return seg_cross_box(p1, p2, b->min, b->max, view_matrix);
}

bool SegInFenceShape(const point& p1, const point& p2, const void* shape) {
  const auto* f = static_cast<const FenceShape*>(shape);
  return seg_cross_fence(p1, p2, f->pts, f->n, view_matrix);
}

// Whether one segment of the fence's edges (line_cross_seg against each).
bool SegCrossFenceEdges(const point& p1, const point& p2, const void* shape) {
  const auto* f = static_cast<const FenceShape*>(shape);
  if (!f->pts) return false;
  for (int32_t i = 0; i < f->n; ++i) {
    if (line_cross_seg(p1, p2, f->pts[i], f->pts[i + 1 < f->n ? i + 1 : 0], view_matrix)) return true;
  }
  return false;
}

// The line steps shared by the box and the fence: the construction line
// made into the segment that spans the window, a 2D line at its base, then
// in a 3D view at its top and along its two vertical edges.
bool LineCross(const EntRecord& e, SegTest test, const void* shape) {
  const EntLine l = e.line;
  point p1 = l.p1;
  point p2 = l.p2;
  switch (e.kind) {
    case kEntLine3D:
      return test(p1, p2, shape);
    case kEntConstLine: {
      const point lo{ScreenBox.left, ScreenBox.bottom, 0};
      const point hi{ScreenBox.right, ScreenBox.top, 0};
      if (!infline_clip(p1, p2, ScreenBox.centre, ScreenBox.right - ScreenBox.left, lo, hi)) return false;
      return test(p1, p2, shape);
    }
    case kEntLine: {
      const double base = p1.z;
      const double top = p2.z;
      const point b1{p1.x, p1.y, base};
      const point b2{p2.x, p2.y, base};
      if (test(b1, b2, shape)) return true;
      if (std::fabs(top - base) <= kElevationTol || SvViewMode() == 0) return false;
      const point t1{p1.x, p1.y, top};
      const point t2{p2.x, p2.y, top};
      return test(t1, t2, shape) || test(b1, t1, shape) || test(b2, t2, shape);
    }
    default:
      return false;
  }
}

bool PolyCross(const EntRecord& ring, int32_t ownerKind, SegTest test, const void* shape) {
  const int32_t n = ring.poly.nverts;
  if (n < 1 || n > kPolyMaxVerts) return false;
  // Copied out of the packed record: the tests take their points by reference.
  std::vector<point> verts(static_cast<size_t>(n));
  std::memcpy(verts.data(), &ring.poly.verts[0], sizeof(point) * static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    if (test(verts[i], verts[i + 1 < n ? i + 1 : 0], shape)) return true;
  }
  if (ownerKind != kEntSlab) return false;
  point d;
  pnt_sub(ring.poly.top, verts[0], d);
  std::vector<point> lifted(verts.size());
  for (int32_t i = 0; i < n; ++i) pnt_add(verts[i], d, lifted[i]);
  for (int32_t i = 0; i < n; ++i) {
    if (test(lifted[i], lifted[i + 1 < n ? i + 1 : 0], shape)) return true;
  }
  for (int32_t i = 0; i < n; ++i) {
    if (test(verts[i], lifted[i], shape)) return true;
  }
  return false;
}

// The outline, then each void while no crossing is found.
bool PolyAndVoidsCross(const EntRecord& e, SegTest test, const void* shape) {
  if (PolyCross(e, e.kind, test, shape)) return true;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space) return false;
  ChainWalkGuard guard;
  EntRecord v;
  for (lgl_addr at = e.poly.voidfirst; !isnil(at) && guard.Visit(at) && void_read(v, at, space);
       at = v.next) {
    if (PolyCross(v, e.kind, test, shape)) return true;
  }
  return false;
}

// The straight segments of a polyline at its base and top elevations; with
// arcs, each arc against the box's diagonal.
bool PolylineCross(const EntRecord& e, SegTest test, const void* shape, const BoxShape* box) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space) return false;
  const EntPolyline pl = e.pline;
  const bool twoLevels = std::fabs(pl.z2 - pl.z1) > kElevationTol;
  PvertWalk walk(space, pl.vfirst);
  PvertRecord v;
  while (walk.Next(v)) {
    if (v.isLast && !pl.closed) break;
    const point a = v.pnt;
    const point b = v.nextPnt;
    const double bulge = v.bulge;
    const bool arc = v.shape == kPvertArc && std::fabs(bulge) >= kPvertMinBulge && std::isfinite(bulge);
    if (!arc) {
      if (test(point{a.x, a.y, pl.z1}, point{b.x, b.y, pl.z1}, shape)) return true;
      if (twoLevels && test(point{a.x, a.y, pl.z2}, point{b.x, b.y, pl.z2}, shape)) return true;
      continue;
    }
    if (!box) continue;
    point centre;
    double radius = 0;
    double start = 0;
    double end = 0;
    bool ccw = true;
    bulgearc_calc(a, b, bulge, centre, radius, start, end, ccw);
    if (!ccw) {
      swapaFloat(start, end);
      fixangs(start, end);
    }
    // The plan intersection does not depend on the centre's elevation, so
    // the top elevation adds nothing to the test.
    point i1;
    point i2;
    if (intr_linarc(centre, radius, start, end, box->min, box->max, i1, i2, true) > 0) return true;
  }
  return false;
}

bool ArcCrossesDiagonal(const EntRecord& e, const point& lo, const point& hi) {
  const EntCircle circ = e.circle;
  point i1;
  point i2;
  if (e.kind == kEntCircle) return intr_lincrc(circ.centre, circ.radius, lo, hi, i1, i2, true) > 0;
  return intr_linarc(circ.centre, circ.radius, circ.startang, circ.endang, lo, hi, i1, i2, true) > 0;
}

void NearSegLine(PipeCtx& c, point p1, point p2, const mat4& m, const PipePen&, int32_t, TKVAddrSpace*) {
  auto& r = *static_cast<NearSegRec*>(c.owner);
  point q1 = p1;
  point q2 = p2;
  if (!pipe_seg_clip(c, q1, q2, false, m)) return;
  if (pnt_dist(q1, q2) <= 3 * c.pixel) return;
  const double d = std::sqrt(dis_from_seg(q1, q2, r.at));
  if (r.none || d < r.best) {
    r.none = 0;
    r.best = d;
    r.p1 = p1;
    r.p2 = p2;
    if (r.transform_back) {
      mat4 inv;
      mat_invert(m, inv);
      pnt_xform(q1, r.p1, inv);
      pnt_xform(q2, r.p2, inv);
    }
  }
}

// A line (2D or 3D) in a plan view whose plan box lies clear of the
// fence's box can have no point inside the fence and cross none of its
// edges: neither test can pass, and the edge-by-edge work is spared. The
// box is taken from the fence itself, and the line's from its points both
// as the pipeline hands them over and as the edge test maps them. The view
// mode and clip cube are those a fresh test context takes (it has no model
// transformation and is neither printing nor writing elsewhere): a fence
// walk asks this of every line, most of which it passes over, and setting
// up the context costs more than the rest of the test.
bool LineApartFromFence(const EntRecord& e, const point* fence, int32_t n) {
  const int32_t kind = e.kind;
  if (kind != kEntLine && kind != kEntLine3D) return false;
  if (SvViewMode() != 0 || SvClipCubeOn()) return false;
  double fx0 = fence[0].x, fx1 = fx0, fy0 = fence[0].y, fy1 = fy0;
  int32_t i = 1;
#if defined(__SSE2__)
  // Four running boxes side by side, met at the end: one alone waits on
  // each comparison before the next, the whole fence for every line. The
  // comparisons are those of the plain loop below (a NaN never replaces).
  const __m128d first = _mm_set_pd(fence[0].y, fence[0].x);
  __m128d lo0 = first, lo1 = first, lo2 = first, lo3 = first;
  __m128d hi0 = first, hi1 = first, hi2 = first, hi3 = first;
  for (; i + 4 <= n; i += 4) {
    const __m128d a = _mm_set_pd(fence[i].y, fence[i].x);
    const __m128d b = _mm_set_pd(fence[i + 1].y, fence[i + 1].x);
    const __m128d c = _mm_set_pd(fence[i + 2].y, fence[i + 2].x);
    const __m128d d = _mm_set_pd(fence[i + 3].y, fence[i + 3].x);
    lo0 = _mm_min_pd(a, lo0);
    hi0 = _mm_max_pd(a, hi0);
    lo1 = _mm_min_pd(b, lo1);
    hi1 = _mm_max_pd(b, hi1);
    lo2 = _mm_min_pd(c, lo2);
    hi2 = _mm_max_pd(c, hi2);
    lo3 = _mm_min_pd(d, lo3);
    hi3 = _mm_max_pd(d, hi3);
  }
  for (const __m128d& v : {lo0, lo1, lo2, lo3}) {
    alignas(16) double l[2];
    _mm_store_pd(l, v);
    if (l[0] < fx0) fx0 = l[0];
    if (l[1] < fy0) fy0 = l[1];
  }
  for (const __m128d& v : {hi0, hi1, hi2, hi3}) {
    alignas(16) double h[2];
    _mm_store_pd(h, v);
    if (h[0] > fx1) fx1 = h[0];
    if (h[1] > fy1) fy1 = h[1];
  }
#endif
  for (; i < n; ++i) {
    const double x = fence[i].x, y = fence[i].y;
    if (x < fx0) fx0 = x;
    if (x > fx1) fx1 = x;
    if (y < fy0) fy0 = y;
    if (y > fy1) fy1 = y;
  }
  const EntLine l = e.line;
  point ends[4] = {l.p1, l.p2, {}, {}};
  pnt_xform(l.p1, ends[2], view_matrix);
  pnt_xform(l.p2, ends[3], view_matrix);
  double lx0 = ends[0].x, lx1 = lx0, ly0 = ends[0].y, ly1 = ly0;
  for (const point& p : ends) {
    if (p.x < lx0) lx0 = p.x;
    if (p.x > lx1) lx1 = p.x;
    if (p.y < ly0) ly0 = p.y;
    if (p.y > ly1) ly1 = p.y;
  }
  if (!std::isfinite(fx0 + fx1 + fy0 + fy1 + lx0 + lx1 + ly0 + ly1)) return false;
  // Clear by more than rounding: a touch still goes through the full test.
  const double scale = 1.0 + std::max({std::fabs(fx0), std::fabs(fx1), std::fabs(fy0), std::fabs(fy1),
                                       std::fabs(lx0), std::fabs(lx1), std::fabs(ly0), std::fabs(ly1)});
  const double margin = 1e-9 * scale;
  return lx1 < fx0 - margin || lx0 > fx1 + margin || ly1 < fy0 - margin || ly0 > fy1 + margin;
}

}  // namespace

bool ent_incirc(const EntRecord* e, const point* centre, double radius) {
  if (!e || !centre || !(radius >= 0) || !std::isfinite(radius)) return false;
  PipeCtx c;
  pipe_ctx_init(c);
  PntTestRec r{};
  r.centre = *centre;
  r.radsq = radius * radius;
  r.every = 1;
  r.result = 1;
  c.owner = &r;
  draw_ent(c, *e, -2, false, view_matrix, &CircleLine, &CircleMarker);
  return r.result && r.seen;
}

bool inbox_by_plan_extent() { return SvViewMode() == 0 && !SvClipCubeOn() && !PaperSpaceMarking(); }

int32_t ent_plan_extent(const EntRecord& e, point& min, point& max) {
  const int32_t kind = e.kind;
  if (kind != kEntLine && kind != kEntCircle && kind != kEntArc) return -1;
  // While inbox_by_plan_extent holds, ent_extent of these kinds is exactly
  // this: no paper-space marking, no clip cube, no smart text.
  return ent_extent_kind(e, min, max, true) ? 1 : 0;
}

bool crossing_reach_box(const point& lo, const point& hi, point& reachMin, point& reachMax) {
  if (!inbox_by_plan_extent() || !mat_isident(view_matrix)) return false;
  const double scale = 1.0 + std::max({std::fabs(lo.x), std::fabs(lo.y), std::fabs(hi.x), std::fabs(hi.y)});
  if (!std::isfinite(scale)) return false;
  // The circle routines' least tangency tolerance is one pixel, at most one
  // unit; their relative one, and the angle tolerance of an arc's ends,
  // would reach farther off a large circle: they are held to this box.
  const double reach = std::sqrt(pixtol2()) + kRoundingReach * scale;
  reachMin = point{lo.x - reach, lo.y - reach, 0.0};
  reachMax = point{hi.x + reach, hi.y + reach, 0.0};
  return true;
}

bool ent_inbox(const EntRecord& e, point corner1, point corner2, bool xref, bool crossing, bool ordered) {
  point lo = corner1;
  point hi = corner2;
  if (!ordered) {
    order2(corner1.x, corner2.x, lo.x, hi.x);
    order2(corner1.y, corner2.y, lo.y, hi.y);
  }
  const int32_t kind = e.kind;
  if (crossing) {
    // A line, circle or arc wholly clear of the box by more than the test's
    // reach is not taken: decided here without drawing it, and crossing
    // walks rely on it to pass over runs that lie clear.
    point rmin;
    point rmax;
    point emin;
    point emax;
    const int32_t has = ent_plan_extent(e, emin, emax);
    if (has >= 0 && crossing_reach_box(lo, hi, rmin, rmax) &&
        (has == 0 || emax.x < rmin.x || emax.y < rmin.y || emin.x > rmax.x || emin.y > rmax.y))
      return false;
  }
  // The plan test of a 2D entity needs no pipeline: a window walk over a
  // large drawing makes it once per entity, so the context is not set up
  // for it. The view mode and clip cube are the ones the context would take.
  // Window walks rely on this test being the one inbox_by_plan_extent and
  // ent_plan_extent describe.
  if (Is2DKind(kind) && SvViewMode() == 0 && !crossing && !SvClipCubeOn()) {
    // An entity without an extent is never inside.
    point emin = hi;
    point emax = lo;
    if (!ent_extent(e, emin, emax, false)) return false;
    return emin.x > lo.x && emin.y > lo.y && emax.x < hi.x && emax.y < hi.y;
  }
  PipeCtx c;
  pipe_ctx_init(c);
  PntTestRec r{};
  r.fence = 0;
  r.boxmin = lo;
  r.boxmax = hi;
  if (!crossing) return DrawTest(c, e, r, true) || RetryByInsertionPoint(c, e, r);
  if (kind == kEntXRef && xref) {
    c.xref_flag1 = 1;
    return DrawTest(c, e, r, false);
  }
  c.symbol_contents = 1;
  c.insert_points = 1;
  if (DrawTest(c, e, r, false)) return true;
  const BoxShape box{lo, hi};
  switch (kind) {
    case kEntLine:
    case kEntLine3D:
    case kEntConstLine:
      return line_cross_box(e, lo, hi);
    case kEntCircle:
    case kEntArc:
      return c.view_mode == 0 && ArcCrossesDiagonal(e, lo, hi);
    case kEntPolygon:
    case kEntSlab:
      return PolyAndVoidsCross(e, &SegInBoxShape, &box);
    case kEntPolyline:
      return PolylineCross(e, &SegInBoxShape, &box, &box);
    default:
      return false;
  }
}

bool ent_infence(const EntRecord& e, const point* fence, int32_t n, bool crossing, const point& fmin,
                 const point& fmax) {
  if (!fence || n < 1) return false;
  if (LineApartFromFence(e, fence, n)) return false;
  PipeCtx c;
  pipe_ctx_init(c);
  PntTestRec r{};
  r.fence = 1;
  r.boxmin = fmin;
  r.boxmax = fmax;
  r.nfence = n;
  r.fencepts = fence;
  if (crossing) {
    c.symbol_contents = 1;
    c.insert_points = Prefs.NewCrossingFence ? 1 : 0;
  }
  bool in = DrawTest(c, e, r, !crossing) || RetryByInsertionPoint(c, e, r);
  const int32_t kind = e.kind;
  if (IsLineKind(kind)) {
    // A line between two inside points may still leave a concave fence.
    if (!crossing) return in && !line_cross_fence(e, fence, n);
    return in || line_cross_fence(e, fence, n);
  }
  if (in || !crossing) return in;
  const FenceShape shape{fence, n};
  if (kind == kEntPolygon || kind == kEntSlab) return PolyAndVoidsCross(e, &SegInFenceShape, &shape);
  if (kind == kEntPolyline) return PolylineCross(e, &SegInFenceShape, &shape, nullptr);
  return false;
}

bool ent_infence2(const EntRecord& e, const point* fence, int32_t n, bool crossing, const point& fmin,
                  const point& fmax) {
  return ent_infence(e, fence, n, crossing, fmin, fmax);
}

bool line_cross_box(const EntRecord& e, const point& bmin, const point& bmax) {
  const BoxShape box{bmin, bmax};
  return LineCross(e, &SegInBoxShape, &box);
}

bool line_cross_fence(const EntRecord& e, const point* fence, int32_t n) {
  const FenceShape shape{fence, n};
  return LineCross(e, &SegCrossFenceEdges, &shape);
}

bool poly_cross_box(const EntRecord& ring, int32_t ownerKind, const point& bmin, const point& bmax) {
  const BoxShape box{bmin, bmax};
  return PolyCross(ring, ownerKind, &SegInBoxShape, &box);
}

bool poly_cross_fence(const EntRecord& ring, int32_t ownerKind, const point* fence, int32_t n) {
  const FenceShape shape{fence, n};
  return PolyCross(ring, ownerKind, &SegInFenceShape, &shape);
}

void ent_nearseg(EntRecord e, point at, double& best, bool& none, point& p1, point& p2, bool transformBack) {
  PipeCtx c;
  pipe_ctx_init(c);
  NearSegRec r{};
  r.at = at;
  r.none = 1;
  r.transform_back = transformBack ? 1 : 0;
  c.owner = &r;
  draw_ent(c, e, -2, false, view_matrix, &NearSegLine, &pipe_null_point);
  if (r.none || !(none || r.best < best)) return;
  best = r.best;
  p1 = r.p1;
  p2 = r.p2;
  none = false;
}

void RegisterEntityTestExports() {
  KRVN_REGISTER_EXPORT("pnt_in_poly", &pnt_in_poly,
                       "int32_t pnt_in_poly(point p, const point* verts, int32_t n, const point* min, const point* max)");
  KRVN_REGISTER_EXPORT("ent_incirc", &ent_incirc,
                       "bool ent_incirc(const EntRecord* e, const point* centre, double radius)");
}

}  // namespace krvn
