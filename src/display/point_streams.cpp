#include "display/point_streams.h"

#include <algorithm>
#include <array>
#include <vector>
#include <cmath>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/preferences.h"
#include "database/address_space.h"
#include "database/blocks.h"
#include "database/entity_planes.h"
#include "database/extents.h"
#include "database/entity_voids.h"
#include "database/polyline_voids.h"
#include "database/poly_vertices.h"
#include "display/entity_draw.h"
#include "database/stored_texts.h"
#include "display/entity_flags.h"
#include "display/ring_walk.h"
#include "display/view_window.h"
#include "geometry/clipping.h"
#include "geometry/planes.h"
#include "geometry/vectors.h"

namespace krvn {

bool cursor_in_second_view = false;

namespace {

void ResetPointStreams() { cursor_in_second_view = false; }
KRVN_GLOBAL_RESET(&ResetPointStreams);

constexpr double kTwoPi = 6.28318530717958647692;
constexpr int32_t kSnapBitEndPoints = 1;
constexpr int32_t kSnapBitMidPoints = 2;
constexpr int32_t kSnapBitDivisions = 11;

// What the snap filter lets through, read once per stream.
struct Selection {
  bool filter;
  bool end;     // classes 1 and -1
  bool mid;     // classes 2 and -2
  bool divide;  // division points
  int32_t n;    // division count
  bool dist;    // the distance snap is active
  double d;
};

Selection Select(const PipeCtx& c) {
  Selection s{};
  s.filter = c.snap_filter != 0;
  if (!s.filter) {
    s.end = true;
    return s;
  }
  const int32_t modes = SavevarSnapModes();
  s.end = ((modes >> kSnapBitEndPoints) & 1) != 0;
  s.mid = ((modes >> kSnapBitMidPoints) & 1) != 0;
  s.divide = ((modes >> kSnapBitDivisions) & 1) != 0;
  s.n = SavevarSnapCount();
  s.d = SavevarSnapOffset();
  s.dist = SavevarSnapOffsetOn() && std::isfinite(s.d) && std::fabs(s.d) > 1e-12 && !cursor_in_second_view;
  return s;
}

point Mid(point a, point b) { return point{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; }

void Emit(PipeCtx& c, int32_t cls, point p, const mat4& m, int32_t extra, PipePtStreamFn fn) {
  c.point_class = cls;
  fn(c, p, m, extra);
}

// The points at distance d from each end of an edge towards the other.
void DistancePoints(PipeCtx& c, const Selection& s, int32_t cls, point a, point b, const mat4& m, int32_t extra,
                    PipePtStreamFn fn) {
  point r;
  proj_pnt(a, b, s.d, r);
  Emit(c, cls, r, m, extra, fn);
  proj_pnt(b, a, s.d, r);
  Emit(c, cls, r, m, extra, fn);
}

// The n - 1 division points from a towards b at steps of length step.
void DivisionWalk(PipeCtx& c, const Selection& s, point a, point b, double step, const mat4& m, int32_t extra,
                  PipePtStreamFn fn) {
  if (!(step > 1e-6)) return;
  point q = a;
  for (int32_t k = 1; k < s.n; ++k) {
    proj_pnt(q, b, step, q);
    Emit(c, divide_class(k, s.n), q, m, extra, fn);
  }
}

double Dist(point a, point b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)); }

// One edge's midpoint and, with the distance snap, the points at that
// distance from it towards both ends.
void MidPoint(PipeCtx& c, const Selection& s, point a, point b, const mat4& m, int32_t extra, PipePtStreamFn fn) {
  const point mid = Mid(a, b);
  Emit(c, 2, mid, m, extra, fn);
  if (!s.dist) return;
  point r;
  proj_pnt(mid, a, s.d, r);
  Emit(c, -2, r, m, extra, fn);
  proj_pnt(mid, b, s.d, r);
  Emit(c, -2, r, m, extra, fn);
}

// A step count that walks: a product that rounds to nothing, or a count
// of nought or less from the drawing, takes one step.
int32_t Steps(double count) {
  if (!std::isfinite(count)) return 1;
  const double r = std::nearbyint(count);
  return r < 1 ? 1 : r > 1e6 ? 1000000 : static_cast<int32_t>(r);
}

mat4 Concat(const mat4& first, const mat4& then) {
  mat4 r = first;
  catmat(r, then);
  return r;
}

struct DepthRaise {
  PipeCtx& c;
  explicit DepthRaise(PipeCtx& ctx) : c(ctx) { ++c.xform_depth; }
  ~DepthRaise() { --c.xform_depth; }
};

bool CountOk(int32_t n) { return n >= 1 && n <= kPolyMaxVerts; }

point Vert(const EntRecord& e, int32_t i) { return e.poly.verts[i]; }

// ---- kinds of lines, points and arcs ---------------------------------------------------------

void line_pts_emit(PipeCtx& c, const EntRecord& e, int32_t extra, const mat4& m, PipePtStreamFn fn) {
  const point p1 = e.line.p1;
  point p2 = e.line.p2;
  const double top = p2.z;
  p2.z = p1.z;
  seg_pts_emit(p1, p2, c, p1.z, top, extra, m, fn);
}

void line3d_pts_emit(PipeCtx& c, const EntRecord& e, int32_t extra, const mat4& m, PipePtStreamFn fn) {
  const point p1 = e.line.p1;
  const point p2 = e.line.p2;
  seg_pts_emit(p1, p2, c, p1.z, p1.z, extra, m, fn);
}

void xline_pts_emit(PipeCtx& c, const EntRecord& e, int32_t extra, const mat4& m, PipePtStreamFn fn) {
  const uint8_t cube = c.clip_cube;
  c.clip_cube = 0;
  point p1 = e.line.p1;
  point p2 = e.line.p2;
  p1.z = p2.z = 0;
  const point lo{ScreenBox.left, ScreenBox.bottom, 0};
  const point hi{ScreenBox.right, ScreenBox.top, 0};
  if (infline_clip(p1, p2, ScreenBox.centre, ScreenBox.right - ScreenBox.left, lo, hi))
    seg_pts_emit(p1, p2, c, 0, 0, extra, m, fn);
  c.clip_cube = cube;
}

void point_pts_emit(PipeCtx& c, const EntRecord& e, int32_t extra, const mat4& m, PipePtStreamFn fn) {
  const Selection s = Select(c);
  if (!s.end) return;
  Emit(c, 1, e.marker.p1, m, extra, fn);
}

void arc_pts_emit(PipeCtx& c, const EntRecord& e, int32_t extra, const mat4& m, PipePtStreamFn fn) {
  const Selection s = Select(c);
  if (!s.end) return;
  const EntCircle a = e.circle;
  mat4 prim;
  settran(prim, a.centre.x, a.centre.y, a.z1);
  if (std::fabs(a.z2 - a.z1) > 1e-12) {
    arcband_pts_emit(c, extra, m, false, fn, c.key_points != 0, c.ref_points != 0, c.draw_edges != 0,
                     Steps(c.seg_count * c.curve_quality), a.z2 - a.z1, a.endang, a.startang, a.radius, prim);
  } else {
    arcflat_pts_emit(c, extra, m, fn, a.radius, a.startang, a.endang, prim);
  }
}

void arc3d_pts_emit(PipeCtx& c, const EntRecord& e, int32_t extra, const mat4& m, PipePtStreamFn fn) {
  const Selection s = Select(c);
  if (!s.end) return;
  const EntArc3D a = e.arc3d;
  const mat4 prim = e.matrix;
  arcflat_pts_emit(c, extra, m, fn, a.radius, a.startang, a.endang, prim);
}

void cyl_pts_emit(PipeCtx& c, const EntRecord& e, int32_t extra, const mat4& m, PipePtStreamFn fn) {
  const Selection s = Select(c);
  if (!s.end) return;
  const EntCylinder y = e.cyl;
  const mat4 prim = e.matrix;
  const int32_t steps = Steps(c.seg_override ? c.seg_count : y.divs);
  arcband_pts_emit(c, extra, m, true, fn, c.key_points != 0, c.ref_points != 0,
                   c.draw_edges != 0 && c.curved_surfaces != 0, steps, y.height, y.endang, y.startang, y.radius, prim);
}

// ---- polygons, slabs and boxes -----------------------------------------------------------------

// The edges in the polygon's order: vertex 1 to the last vertex, then
// vertex k to vertex k - 1.
void poly_ring_pts_emit(PipeCtx& c, const EntRecord& ring, int32_t extra, const mat4& m, PipePtStreamFn fn) {
  const int32_t n = ring.poly.nverts;
  if (!CountOk(n)) return;
  const point first = Vert(ring, 0);
  const point last = Vert(ring, n - 1);
  seg_pts_emit(first, last, c, first.z, first.z, extra, m, fn);
  for (int32_t k = 1; k < n && c.break_code == 0; ++k) {
    const point a = Vert(ring, k);
    seg_pts_emit(a, Vert(ring, k - 1), c, a.z, a.z, extra, m, fn);
  }
}

// Walks the void chain of a polygon or slab; a chain that loops or cannot
// be read ends.
template <typename Fn>
void ForEachVoid(PipeCtx& c, const EntRecord& e, Fn fn) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  ChainWalkGuard guard;
  EntRecord v;
  for (lgl_addr at = e.poly.voidfirst; c.break_code == 0 && !isnil(at) && guard.Visit(at) && void_read(v, at, space);
       at = v.next)
    fn(v);
}

void poly3d_pts_emit(PipeCtx& c, const EntRecord& e, int32_t extra, const mat4& m, PipePtStreamFn fn) {
  poly_ring_pts_emit(c, e, extra, m, fn);
  ForEachVoid(c, e, [&](const EntRecord& v) { poly_ring_pts_emit(c, v, extra, m, fn); });
}

void quad_pts_emit(PipeCtx& c, const Selection& s, point a, point b, point ext, int32_t extra, const mat4& m,
                   PipePtStreamFn fn) {
  const point a2{a.x + ext.x, a.y + ext.y, a.z + ext.z};
  const point b2{b.x + ext.x, b.y + ext.y, b.z + ext.z};
  if (s.end) {
    Emit(c, 1, a, m, extra, fn);
    Emit(c, 1, b, m, extra, fn);
    Emit(c, 1, a2, m, extra, fn);
    Emit(c, 1, b2, m, extra, fn);
    if (s.filter && s.dist) {
      DistancePoints(c, s, -1, a, b, m, extra, fn);
      DistancePoints(c, s, -1, a2, b2, m, extra, fn);
      DistancePoints(c, s, -1, a, a2, m, extra, fn);
      DistancePoints(c, s, -1, b, b2, m, extra, fn);
    }
  }
  if (s.filter && s.mid) {
    MidPoint(c, s, a, b, m, extra, fn);
    MidPoint(c, s, a2, b2, m, extra, fn);
    MidPoint(c, s, a, a2, m, extra, fn);
    MidPoint(c, s, b2, b, m, extra, fn);
  }
  if (s.filter && s.divide && s.n > 0) {
    const double along = Dist(a, b) / s.n;
    DivisionWalk(c, s, a, b, along, m, extra, fn);
    DivisionWalk(c, s, a2, b2, along, m, extra, fn);
    const double up = Dist(a, a2) / s.n;
    DivisionWalk(c, s, a, a2, up, m, extra, fn);
    DivisionWalk(c, s, b, b2, up, m, extra, fn);
  }
}

void slab_ring_pts_emit(PipeCtx& c, const Selection& s, const EntRecord& ring, point ext, int32_t extra,
                        const mat4& m, PipePtStreamFn fn) {
  const int32_t n = ring.poly.nverts;
  if (!CountOk(n)) return;
  const int32_t saved = c.point_class;
  quad_pts_emit(c, s, Vert(ring, 0), Vert(ring, n - 1), ext, extra, m, fn);
  for (int32_t k = 1; k < n && c.break_code == 0; ++k) quad_pts_emit(c, s, Vert(ring, k), Vert(ring, k - 1), ext, extra, m, fn);
  c.point_class = saved;
}

void slab_pts_emit(PipeCtx& c, const EntRecord& e, int32_t extra, const mat4& m, PipePtStreamFn fn) {
  if (!CountOk(e.poly.nverts)) return;
  const Selection s = Select(c);
  const point top = e.poly.top;
  const point v1 = Vert(e, 0);
  const point ext{top.x - v1.x, top.y - v1.y, top.z - v1.z};
  slab_ring_pts_emit(c, s, e, ext, extra, m, fn);
  ForEachVoid(c, e, [&](const EntRecord& v) { slab_ring_pts_emit(c, s, v, ext, extra, m, fn); });
}

void box_pts_emit(PipeCtx& c, const EntRecord& e, int32_t extra, const mat4& m, PipePtStreamFn fn) {
  point edges[12][2];
  box_edges(e, edges);
  for (const auto& s : edges) seg_pts_emit(s[0], s[1], c, s[0].z, s[0].z, extra, m, fn);
}


// ---- cones --------------------------------------------------------------------------------------

// The break poll after a step of an outer walk; true when the walk ends.
bool WalkEnds(PipeCtx& c) {
  if (c.poll_break && c.break_code == 0) ent_poll_break(c);
  return c.break_code != 0;
}

int32_t StepsAround(const PipeCtx& c, int32_t own) { return c.seg_override ? c.seg_count : own; }

void cone_pts_emit(PipeCtx& c, const EntRecord& e, int32_t extra, const mat4& m, PipePtStreamFn fn) {
  const Selection s = Select(c);
  if (s.filter && !s.end && !s.mid) return;
  const EntCone k = e.cone;
  const mat4 own = e.matrix;  // a copy: the record is packed
  const mat4 mm = Concat(own, m);
  DepthRaise depth(c);
  point apex = k.apex;
  if (c.ref_points) {
    point o{0, 0, 0}, mid = Mid(o, apex), a = apex;
    fn(c, o, mm, extra);
    fn(c, mid, mm, extra);
    fn(c, a, mm, extra);
  }
  if (c.key_points) {
    point k0{k.radius * std::cos(k.startang), k.radius * std::sin(k.startang), 0};
    point k1{k.radius * std::cos(k.endang), k.radius * std::sin(k.endang), 0};
    fn(c, k0, mm, extra);
    fn(c, k1, mm, extra);
  }
  if (!(c.draw_edges && c.curved_surfaces)) return;
  point prev{};
  ArcWalk(
      k.radius, 0, k.startang, k.endang, RingStep(StepsAround(c, k.divs)),
      [&](point p, int32_t i) {
        if (i == 0) {
          point start = p, top = apex;
          fn(c, start, mm, extra);
          fn(c, top, mm, extra);
          if (s.end) {
            Emit(c, 1, p, mm, extra, fn);
            Emit(c, 1, apex, mm, extra, fn);
          }
        } else if (s.end) {
          Emit(c, 1, p, mm, extra, fn);
        }
        if (s.filter && s.mid) {
          Emit(c, 2, Mid(p, apex), mm, extra, fn);
          if (i > 0) Emit(c, 2, Mid(prev, p), mm, extra, fn);
        }
        prev = p;
      },
      [&] { return WalkEnds(c); });
}

void tcone_pts_emit(PipeCtx& c, const EntRecord& e, int32_t extra, const mat4& m, PipePtStreamFn fn) {
  const Selection s = Select(c);
  if (s.filter && !s.end && !s.mid) return;
  const EntTruncCone k = e.tcone;
  const mat4 own = e.matrix;  // a copy: the record is packed
  const mat4 mm = Concat(own, m);
  DepthRaise depth(c);
  const point tc = k.topcentre;
  auto topAt = [&](double a) { return point{tc.x + k.radius2 * std::cos(a), tc.y + k.radius2 * std::sin(a), tc.z}; };
  if (c.ref_points) {
    point o{0, 0, 0}, mid = Mid(o, tc), t = tc;
    fn(c, o, mm, extra);
    fn(c, mid, mm, extra);
    fn(c, t, mm, extra);
  }
  if (c.key_points) {
    point pts[4] = {{k.radius1 * std::cos(k.startang), k.radius1 * std::sin(k.startang), 0},
                    {k.radius1 * std::cos(k.endang), k.radius1 * std::sin(k.endang), 0}, topAt(k.startang),
                    topAt(k.endang)};
    for (point& p : pts) fn(c, p, mm, extra);
  }
  if (!(c.draw_edges && c.curved_surfaces)) return;
  // The top ring walks with the base: the same angles, its own radius.
  const double ratio = std::fabs(k.radius1) > 1e-300 ? k.radius2 / k.radius1 : 0;
  const bool scaled = std::fabs(k.radius1) > 1e-300;
  double angle = k.startang;
  const double step = RingStep(StepsAround(c, k.divs));
  point prevB{}, prevT{};
  ArcWalk(
      k.radius1, 0, k.startang, k.endang, step,
      [&](point b, int32_t i) {
        const point t = scaled ? point{tc.x + b.x * ratio, tc.y + b.y * ratio, tc.z} : topAt(angle);
        angle += step;
        if (s.end) {
          Emit(c, 1, b, mm, extra, fn);
          Emit(c, 1, t, mm, extra, fn);
        }
        if (s.filter && s.mid) {
          Emit(c, 2, Mid(b, t), mm, extra, fn);
          if (i > 0) {
            Emit(c, 2, Mid(prevB, b), mm, extra, fn);
            Emit(c, 2, Mid(prevT, t), mm, extra, fn);
          }
        }
        prevB = b;
        prevT = t;
      },
      [&] { return WalkEnds(c); });
}

// ---- torus ----------------------------------------------------------------------------------------

// The tube range seen from above, in a plain plan view.
void TorusPlanRange(double& start, double& end) {
  constexpr double kPi = 3.14159265358979323846;
  constexpr double e = 1e-6;
  const double storedStart = start, storedEnd = end;
  fixangs(start, end);
  const double sweep = end - start;
  if (sweep >= 1.5 * kPi) {
    start = 0;
    end = kPi;
  } else if (sweep < kPi / 2 - e) {
    // stays
  } else if (std::fabs(storedStart - kPi / 2) <= e || std::fabs(storedEnd - 1.5 * kPi) <= e) {
    start = kPi / 2;
    end = kPi;
  } else if (std::fabs(storedEnd - kPi / 2) <= e || std::fabs(storedStart - 1.5 * kPi) <= e) {
    start = 0;
    end = kPi / 2;
  }
}

void torus_pts_emit(PipeCtx& c, const EntRecord& e, int32_t extra, const mat4& m, PipePtStreamFn fn) {
  const Selection s = Select(c);
  if (s.filter && !s.end && !s.mid) return;
  const EntTorus t = e.torus;
  const mat4 entMat = e.matrix;
  const mat4 mm = Concat(entMat, m);
  DepthRaise depth(c);
  if (c.ref_points) {
    point o{0, 0, 0};
    fn(c, o, mm, extra);
  }
  if (c.key_points || c.ref_points) {
    point k0{t.radius1 * std::cos(t.startang1), t.radius1 * std::sin(t.startang1), 0};
    point k1{t.radius1 * std::cos(t.endang1), t.radius1 * std::sin(t.endang1), 0};
    fn(c, k0, mm, extra);
    fn(c, k1, mm, extra);
  }
  if (!c.draw_edges) return;
  double tubeStart = t.startang2, tubeEnd = t.endang2;
  if (!mat_tilted(entMat) && c.view_mode == 0 && c.plan_simplify && c.nest_depth == 0)
    TorusPlanRange(tubeStart, tubeEnd);
  const int32_t tubeCount = c.seg_override ? std::max(c.seg_count / 2, c.seg_min) : t.divs2;
  const double tubeStep = RingStep(tubeCount);
  const double aroundStep = RingStep(StepsAround(c, t.divs1));
  // The previous ring, sized to the ring it holds: however many steps the
  // counts ask for, no point is stored past its end.
  std::vector<point> previous, current;
  bool first = true;
  auto ring = [&](double phi) {
    const double rho = t.radius1 + t.radius2 * std::cos(phi);
    const double z = t.radius2 * std::sin(phi);
    current.clear();
    ArcWalk(
        rho, z, t.startang1, t.endang1, aroundStep,
        [&](point p, int32_t i) {
          if (s.end) Emit(c, 1, p, mm, extra, fn);
          if (s.filter && s.mid) {
            if (i > 0) Emit(c, 2, Mid(current.back(), p), mm, extra, fn);
            if (!first && static_cast<size_t>(i) < previous.size()) Emit(c, 2, Mid(previous[static_cast<size_t>(i)], p), mm, extra, fn);
          }
          current.push_back(p);
        },
        [] { return false; });
    previous.swap(current);
    first = false;
  };
  double phi = tubeStart;
  while (phi < tubeEnd - tubeStep + 1e-12 && c.break_code == 0) {
    ring(phi);
    phi += tubeStep;
    if (WalkEnds(c)) return;
  }
  ring(tubeEnd);
}

// ---- sphere ---------------------------------------------------------------------------------------

void sphere_pts_emit(PipeCtx& c, const EntRecord& e, int32_t extra, const mat4& m, PipePtStreamFn fn) {
  constexpr double kPi = 3.14159265358979323846;
  const Selection s = Select(c);
  if (s.filter && !s.end && !s.mid) return;
  const EntSphere sp = e.sphere;
  const double r = sp.radius;
  const mat4 entMat = e.matrix;
  const mat4 mm = Concat(entMat, m);
  DepthRaise depth(c);
  auto cart = [&](double lon, double lat) {
    return point{r * std::cos(lat) * std::cos(lon), r * std::cos(lat) * std::sin(lon), r * std::sin(lat)};
  };
  if (s.end) {
    if (c.ref_points) {
      Emit(c, 1, point{0, 0, 0}, mm, extra, fn);
      Emit(c, 1, point{0, 0, r * std::sin(sp.startang2)}, mm, extra, fn);
      Emit(c, 1, point{0, 0, r * std::sin(sp.endang2)}, mm, extra, fn);
    }
    if (c.key_points) {
      Emit(c, 1, cart(sp.startang1, sp.startang2), mm, extra, fn);
      Emit(c, 1, cart(sp.startang1, sp.endang2), mm, extra, fn);
      Emit(c, 1, cart(sp.endang1, sp.startang2), mm, extra, fn);
      Emit(c, 1, cart(sp.endang1, sp.endang2), mm, extra, fn);
    }
  }
  if (!c.draw_edges) return;
  double latStart = sp.startang2, latEnd = sp.endang2;
  fixangs(latStart, latEnd);
  if (!mat_tilted(entMat) && c.view_mode == 0 && c.plan_simplify && c.nest_depth == 0) {
    const double sweep = latEnd - latStart;
    if (std::fabs(sweep - kPi) <= 1e-6 || std::fabs(sweep) <= 1e-6 || std::fabs(sweep - 2 * kPi) <= 1e-6) {
      latStart = 0;
      latEnd = kPi / 2;
    }
  }
  const bool south = std::fabs(latStart - 1.5 * kPi) <= 1e-12;
  const bool north = std::fabs(std::remainder(latEnd - kPi / 2, 2 * kPi)) <= 1e-12;
  const double lonStep = RingStep(c.seg_override ? c.seg_count : sp.divs1);
  const double latStep = RingStep(c.seg_override ? c.seg_count2 : sp.divs2);
  const bool mids = s.filter && s.mid;
  // The previous ring, sized to what it holds.
  std::vector<point> previous, current;
  bool first = true;
  auto ring = [&](double lat) {
    current.clear();
    ArcWalk(
        r * std::cos(lat), r * std::sin(lat), sp.startang1, sp.endang1, lonStep,
        [&](point p, int32_t i) {
          if (s.end) Emit(c, 1, p, mm, extra, fn);
          if (mids) {
            if (i > 0) Emit(c, 2, Mid(current.back(), p), mm, extra, fn);
            if (!first) Emit(c, 2, Mid(previous[std::min(static_cast<size_t>(i), previous.size() - 1)], p), mm, extra, fn);
          }
          current.push_back(p);
        },
        [] { return false; });
    previous.swap(current);
    first = false;
  };
  double lat = latStart;
  if (south) {
    const point pole{0, 0, -r};
    if (s.end) Emit(c, 1, pole, mm, extra, fn);
    previous.assign(1, pole);
    first = false;
    lat += latStep;
  }
  while (lat < latEnd - latStep + 1e-12 && c.break_code == 0) {
    ring(lat);
    lat += latStep;
    if (WalkEnds(c)) return;
  }
  if (north) {
    const point pole{0, 0, r};
    if (s.end) Emit(c, 1, pole, mm, extra, fn);
    if (mids)
      for (const point& p : previous) Emit(c, 2, Mid(p, pole), mm, extra, fn);
  } else {
    ring(latEnd);
  }
}

// ---- surface of revolution -----------------------------------------------------------------------

void revol_pts_emit(PipeCtx& c, const EntRecord& e, int32_t extra, const mat4& m, PipePtStreamFn fn) {
  constexpr double kTwoPiLocal = 6.28318530717958647692;
  const Selection s = Select(c);
  if (!s.end) return;
  const EntRevolution rv = e.rev;
  const mat4 own = e.matrix;  // a copy: the record is packed
  const mat4 mm = Concat(own, m);
  DepthRaise depth(c);
  const double aroundStep = RingStep(rv.divs1);
  const double arcStep = RingStep(rv.divs2);
  const bool rings = c.draw_edges && c.curved_surfaces;
  const bool mids = s.filter && s.mid;
  std::vector<point> previous, current;
  bool first = true;
  // One ring of the profile point (x from the axis, y the height), joined
  // to the previous ring.
  auto ring = [&](double x, double y) {
    current.clear();
    ArcWalk(
        x, y, rv.revval1, rv.revval2, aroundStep,
        [&](point p, int32_t i) {
          Emit(c, 1, p, mm, extra, fn);
          if (mids) {
            if (i > 0) Emit(c, 2, Mid(current.back(), p), mm, extra, fn);
            if (!first && !previous.empty())
              Emit(c, 2, Mid(previous[std::min(static_cast<size_t>(i), previous.size() - 1)], p), mm, extra, fn);
          }
          current.push_back(p);
        },
        [] { return false; });
    previous.swap(current);
    first = false;
  };
  PvertWalk walk(AddrSpaceFromId(e.space), rv.vfirst);
  PvertRecord v;
  bool firstVertex = true;
  while (c.break_code == 0 && walk.Next(v)) {
    const point pnt = v.pnt;
    const point next = v.nextPnt;
    if (c.ref_points || c.key_points) Emit(c, 1, point{0, 0, pnt.y}, mm, extra, fn);
    if (rings) {
      if (firstVertex && !v.isLast) ring(pnt.x, pnt.y);
      if (!v.isLast || rv.revflag == 1) {
        if (v.shape != 1) {
          ring(next.x, next.y);
        } else {
          point centre;
          double radius = 0, a0 = 0, a1 = 0;
          bool ccw = true;
          bulgearc_calc(pnt, next, v.bulge, centre, radius, a0, a1, ccw);
          const double step = ccw ? arcStep : -arcStep;
          if (!ccw) a1 -= kTwoPiLocal;
          double angle = a0;
          while (c.break_code == 0 && (ccw ? angle < a1 - step : angle > a1 - step)) {
            angle += step;
            ring(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle));
          }
          ring(centre.x + radius * std::cos(a1), centre.y + radius * std::sin(a1));
        }
      }
    }
    firstVertex = false;
    if (WalkEnds(c)) return;
  }
}

// ---- polylines ------------------------------------------------------------------------------------

// One vertex chain of a polyline (its outline or a void): straight
// segments, and arcs as arc entities when the context asks for arcs (else
// their chords), at the polyline's base elevation with its height.
void pline_chain_pts_emit(PipeCtx& c, const EntRecord& pl, const EntRecord& ring, int32_t extra, const mat4& m,
                          PipePtStreamFn fn) {
  const double base = pl.pline.z1;
  const double top = pl.pline.z2;
  const bool height = std::fabs(top - base) > 1e-12 && !pline_viewplane(pl);
  const double zB = height ? top : base;
  // A placed PDF page gives the points of its frame, as it is drawn.
  point centre;
  double width = 0;
  double pageHeight = 0;
  if (pdf_page_frame(pl, c.printing != 0, centre, width, pageHeight)) {
    const double x0 = centre.x - width / 2, x1 = centre.x + width / 2;
    const double y0 = centre.y - pageHeight / 2, y1 = centre.y + pageHeight / 2;
    const point corners[] = {{x0, y0, base}, {x1, y0, base}, {x1, y1, base}, {x0, y1, base}};
    for (int i = 0; i < 4 && c.break_code == 0; ++i)
      seg_pts_emit(corners[i], corners[(i + 1) % 4], c, base, zB, extra, m, fn);
    return;
  }
  TKVAddrSpace* space = AddrSpaceFromId(pl.space);
  const bool closed = ring.pline.closed != 0;
  PvertWalk walk(space, ring.pline.vfirst);
  PvertRecord v;
  while (c.break_code == 0 && walk.Next(v)) {
    if (v.isLast && !closed) break;
    point a = v.pnt;
    point b = v.nextPnt;
    a.z = b.z = base;
    EntRecord arc;
    if (v.shape == 1 && c.arc_segments) polyvert2ent(v, arc);
    if (v.shape == 1 && c.arc_segments && arc.kind == kEntArc) {
      arc.space = pl.space;
      EntCircle ci = arc.circle;
      ci.z1 = base;
      ci.z2 = zB;
      ci.centre.z = base;
      arc.circle = ci;
      ent_draw_pts(c, arc, extra, m, fn);
    } else if (v.shape == 0 || v.shape == 1) {
      seg_pts_emit(a, b, c, base, zB, extra, m, fn);
    }
  }
}

void pline_pts_emit(PipeCtx& c, const EntRecord& e, int32_t extra, const mat4& m, PipePtStreamFn fn) {
  const Selection s = Select(c);
  if (!s.end) return;
  const uint8_t cube = c.clip_cube;
  if (ent_cube_exempt_byte(e) != 0) c.clip_cube = 0;
  const mat4 own = e.matrix;  // a copy: the record is packed
  const mat4 mm = Concat(own, m);
  ++c.nest_depth;
  DepthRaise depth(c);
  pline_chain_pts_emit(c, e, e, extra, mm, fn);
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  ChainWalkGuard guard;
  EntRecord v;
  for (lgl_addr at = e.pline.voidfirst; c.break_code == 0 && !isnil(at) && guard.Visit(at) && plvoid_read(v, at, space);
       at = v.next)
    pline_chain_pts_emit(c, e, v, extra, mm, fn);
  --c.nest_depth;
  c.clip_cube = cube;
}

// ---- ellipses and dimensions ----------------------------------------------------------------------

// An arc about the origin by the kind-4 rules, under the given matrix.
void OriginArc(PipeCtx& c, double r, double a0, double a1, double h, int32_t extra, const mat4& m, PipePtStreamFn fn) {
  mat4 prim;
  setident(prim);
  if (std::fabs(h) > 1e-12)
    arcband_pts_emit(c, extra, m, false, fn, c.key_points != 0, c.ref_points != 0, c.draw_edges != 0,
                     Steps(c.seg_count * c.curve_quality), h, a1, a0, r, prim);
  else
    arcflat_pts_emit(c, extra, m, fn, r, a0, a1, prim);
}

void ellipse_pts_emit(PipeCtx& c, const EntRecord& e, int32_t extra, const mat4& m, PipePtStreamFn fn) {
  const EntEllipse el = e.ellipse;
  const double a = el.xrad, b = el.yrad;
  if (!(std::fabs(a) > 1e-12) || !(std::fabs(b) > 1e-12)) return;
  const double r = std::max(a, b);
  mat4 prim;
  setident(prim);
  if (a > b)
    catscale(prim, 1, b / a, 1);
  else
    catscale(prim, a / b, 1, 1);
  catrotate(prim, el.rotang, 2);
  cattran(prim, el.centre.x, el.centre.y, el.z1);
  const mat4 entMat = e.matrix;
  const mat4 given = mat_mirror2d(entMat) ? Concat(entMat, m) : m;
  const bool tilted = c.nest_depth > 0 && mat_tilted(given);
  bool band = false;
  if (c.view_mode != 0)
    band = true;
  else if (c.clip_cube)
    band = tilted;
  else
    band = !c.plan_simplify || tilted;
  if (band) {
    if (!Select(c).end) return;
    arcband_pts_emit(c, extra, given, false, fn, c.key_points != 0, c.ref_points != 0, c.draw_edges != 0, 32,
                     el.z2 - el.z1, el.endang, el.startang, r, prim);
    return;
  }
  if (!Select(c).end) return;
  PipeCtx copy = c;
  OriginArc(copy, r, el.startang, el.endang, el.z2 - el.z1, extra, Concat(prim, given), fn);
  c.break_code = copy.break_code;
  c.point_class = copy.point_class;
}

void dim_pts_emit(PipeCtx& c, const EntRecord& e, int32_t extra, const mat4& m, PipePtStreamFn fn) {
  if (!Select(c).end) return;
  std::array<point, 10> pts{};
  txt_box_pts(e, pts, c.dim_ext_points != 0, false);
  const size_t n = c.dim_ext_points ? 6 : 4;
  for (size_t i = 0; i < n; ++i) fn(c, pts[i], m, extra);
}

// ---- texts ----------------------------------------------------------------------------------------

void text_pts(PipeCtx& c, const EntRecord& stored, int32_t extra, const mat4& m, PipePtStreamFn fn, bool attribute) {
  const Selection s = Select(c);
  if (!s.end) return;
  EntRecord e = stored;
  if (e.scaledep) e.text.size = cvpaperdis(c.printing != 0, false, e.text.size);
  std::array<point, 4> box{};
  txt_extent(e, box);
  const mat4 own = e.matrix;  // a copy: the record is packed
  const mat4 mm = Concat(own, m);
  const double angle = e.text.angle;
  const double h = e.text.size;
  const point u{std::sin(angle) * h / 4, -std::cos(angle) * h / 4, 0};
  const point o{std::sin(angle) * h / 4, std::cos(angle) * h / 4, 0};
  auto plus = [](point p, point d) { return point{p.x + d.x, p.y + d.y, p.z + d.z}; };
  const bool under = !attribute && e.text.underline != 0;
  const bool over = !attribute && e.text.overline != 0;
  for (const point& p : box) Emit(c, 1, p, mm, extra, fn);
  if (under) {
    Emit(c, 1, plus(box[0], u), mm, extra, fn);
    Emit(c, 1, plus(box[1], u), mm, extra, fn);
  }
  if (over) {
    Emit(c, 1, plus(box[2], o), mm, extra, fn);
    Emit(c, 1, plus(box[3], o), mm, extra, fn);
  }
  if ((s.filter && !s.mid) || (!attribute && Prefs.OldTextObjectSnap)) return;
  const point bottom = Mid(box[0], box[1]), right = Mid(box[1], box[2]), top = Mid(box[2], box[3]),
              left = Mid(box[3], box[0]);
  for (const point& p : {bottom, right, top, left, Mid(box[0], box[2])}) Emit(c, 2, p, mm, extra, fn);
  if (under) Emit(c, 2, plus(bottom, u), mm, extra, fn);
  if (over) Emit(c, 2, plus(top, o), mm, extra, fn);
}

void txt_pts_emit(PipeCtx& c, const EntRecord& e, int32_t extra, const mat4& m, PipePtStreamFn fn) {
  const uint8_t cube = c.clip_cube;
  if (ent_cube_exempt_byte(e) != 0) c.clip_cube = 0;
  text_pts(c, e, extra, m, fn, false);
  c.clip_cube = cube;
}

void atxt_pts_emit(PipeCtx& c, const EntRecord& e, int32_t extra, const mat4& m, PipePtStreamFn fn) {
  if ((e.atext.atflags & 1) != 0 || GetAttTextShown(e).empty()) return;
  text_pts(c, e, extra, m, fn, true);
}

// ---- kinds that hand over their defining points -------------------------------------------------

void patch_pts_emit(PipeCtx& c, const EntRecord& e, int32_t extra, const mat4& m, PipePtStreamFn fn) {
  if (!Select(c).end) return;
  const mat4 own = e.matrix;  // a copy: the record is packed
  const mat4 mm = Concat(own, m);
  DepthRaise depth(c);
  for (int32_t i = 0; i < 16; ++i) {
    point p = e.patch.cpts[i];
    fn(c, p, mm, extra);
  }
}

void spline_pts_emit(PipeCtx& c, const EntRecord& e, int32_t extra, const mat4& m, PipePtStreamFn fn) {
  if (!Select(c).end) return;
  const int32_t count = e.spline.npts;  // a copy: the record is packed
  const int32_t n = std::clamp<int32_t>(count, 0, kSplineMaxPoints);
  for (int32_t i = 0; i < n; ++i) {
    point p = e.spline.pts[i];
    fn(c, p, m, extra);
  }
  if (e.spline.endmode == 2) {
    point t1 = e.spline.tan1;
    fn(c, t1, m, extra);
    point t2 = e.spline.tan2;
    fn(c, t2, m, extra);
  }
}

void curve_pts_emit(PipeCtx& c, const EntRecord& e, int32_t extra, const mat4& m, PipePtStreamFn fn) {
  if (!Select(c).end) return;
  const int32_t count = e.curve.npts;  // a copy: the record is packed
  const int32_t n = std::clamp<int32_t>(count, 0, kCurveMaxPoints);
  for (int32_t i = 0; i < n; ++i) {
    point p = e.curve.pts[i];
    fn(c, p, m, extra);
  }
}

constexpr std::array<EntPtsFn, 46> MakeTable() {
  std::array<EntPtsFn, 46> t{};
  t[kEntLine] = &line_pts_emit;
  t[kEntCircle] = &arc_pts_emit;
  t[kEntBezier] = &curve_pts_emit;
  t[kEntArc] = &arc_pts_emit;
  t[kEntPoint] = &point_pts_emit;
  t[kEntLine3D] = &line3d_pts_emit;
  t[kEntBSpline] = &curve_pts_emit;
  t[kEntArc3D] = &arc3d_pts_emit;
  t[kEntPolygon] = &poly3d_pts_emit;
  t[kEntCylinder] = &cyl_pts_emit;
  t[kEntCone] = &cone_pts_emit;
  t[kEntTruncCone] = &tcone_pts_emit;
  t[kEntTorus] = &torus_pts_emit;
  t[kEntSphere] = &sphere_pts_emit;
  t[kEntRevolution] = &revol_pts_emit;
  t[kEntPolyline] = &pline_pts_emit;
  t[kEntEllipse] = &ellipse_pts_emit;
  t[kEntDimension] = &dim_pts_emit;
  t[kEntText] = &txt_pts_emit;
  t[kEntAtrText] = &atxt_pts_emit;
  t[kEntSpline] = &spline_pts_emit;
  t[kEntPatch] = &patch_pts_emit;
  t[kEntBox] = &box_pts_emit;
  t[kEntSlab] = &slab_pts_emit;
  t[kEntConstLine] = &xline_pts_emit;
  return t;
}
constexpr std::array<EntPtsFn, 46> kPointRoutines = MakeTable();

}  // namespace

int32_t divide_class(int32_t k, int32_t n) { return k <= n / 2 ? 11 + k : 11 + n - k; }

void seg_pts_emit(point p1, point p2, PipeCtx& c, double zA, double zB, int32_t extra, const mat4& m,
                  PipePtStreamFn fn) {
  const Selection s = Select(c);
  const int32_t saved = c.point_class;
  const bool height = std::fabs(zB - zA) > 1e-5;
  const point t1{p1.x, p1.y, zB};
  const point t2{p2.x, p2.y, zB};
  if (s.end) {
    Emit(c, 1, p1, m, extra, fn);
    Emit(c, 1, p2, m, extra, fn);
    if (height) {
      Emit(c, 1, t1, m, extra, fn);
      Emit(c, 1, t2, m, extra, fn);
    }
    if (s.filter && s.dist) {
      DistancePoints(c, s, -1, p1, p2, m, extra, fn);
      if (height) {
        DistancePoints(c, s, -1, t1, t2, m, extra, fn);
        DistancePoints(c, s, -1, p1, t1, m, extra, fn);
        DistancePoints(c, s, -1, p2, t2, m, extra, fn);
      }
    }
  }
  if (s.filter && s.mid) {
    MidPoint(c, s, p1, p2, m, extra, fn);
    if (height) {
      MidPoint(c, s, t1, t2, m, extra, fn);
      MidPoint(c, s, p1, t1, m, extra, fn);
      MidPoint(c, s, t2, p2, m, extra, fn);
    }
  }
  if (s.filter && s.divide && s.n > 0) {
    const double step = Dist(p1, p2) / s.n;
    DivisionWalk(c, s, p1, p2, step, m, extra, fn);
    if (height) {
      DivisionWalk(c, s, t1, t2, step, m, extra, fn);
      // A signed step: a top below the base gives no points.
      const double up = (zB - zA) / s.n;
      DivisionWalk(c, s, p1, t1, up, m, extra, fn);
      DivisionWalk(c, s, p2, t2, up, m, extra, fn);
    }
  }
  c.point_class = saved;
}

void arcband_pts_emit(PipeCtx& c, int32_t extra, const mat4& m, bool closed, PipePtStreamFn fn, bool keyPoints,
                      bool refPoints, bool ring, int32_t steps, double h, double a1, double a0, double r,
                      const mat4& prim) {
  const Selection s = Select(c);
  if (!s.end) return;
  const mat4 mm = Concat(prim, m);
  DepthRaise depth(c);
  if (refPoints) {
    Emit(c, 1, point{0, 0, 0}, mm, extra, fn);
    Emit(c, 1, point{0, 0, h / 2}, mm, extra, fn);
    Emit(c, 1, point{0, 0, h}, mm, extra, fn);
  }
  if (keyPoints) {
    const point k0{r * std::cos(a0), r * std::sin(a0), 0};
    const point k1{r * std::cos(a1), r * std::sin(a1), 0};
    Emit(c, 1, k0, mm, extra, fn);
    Emit(c, 1, point{k0.x, k0.y, h}, mm, extra, fn);
    Emit(c, 1, k1, mm, extra, fn);
    Emit(c, 1, point{k1.x, k1.y, h}, mm, extra, fn);
  }
  if (!ring) return;
  const bool mids = s.filter && s.mid;
  const double step = kTwoPi / (steps < 1 ? 1 : steps);
  const point b0{r * std::cos(a0), r * std::sin(a0), 0};
  const point t0{b0.x, b0.y, h};
  point b = b0, t = t0;
  double angle = a0;
  while (angle < a1 - step && c.break_code == 0) {
    angle += step;
    const point b1{r * std::cos(angle), r * std::sin(angle), 0};
    const point t1{b1.x, b1.y, h};
    Emit(c, 1, b1, mm, extra, fn);
    Emit(c, 1, t1, mm, extra, fn);
    if (mids) {
      Emit(c, 2, Mid(t, t1), mm, extra, fn);
      Emit(c, 2, Mid(b, b1), mm, extra, fn);
      Emit(c, 2, Mid(b, t), mm, extra, fn);
    }
    b = b1;
    t = t1;
    if (c.poll_break) ent_poll_break(c);
  }
  const point b1{r * std::cos(a1), r * std::sin(a1), 0};
  const point t1{b1.x, b1.y, h};
  Emit(c, 1, b1, mm, extra, fn);
  Emit(c, 1, t1, mm, extra, fn);
  if (mids) {
    Emit(c, 2, Mid(t, t1), mm, extra, fn);
    Emit(c, 2, Mid(b, b1), mm, extra, fn);
    Emit(c, 2, Mid(b, t), mm, extra, fn);
    Emit(c, 2, Mid(b1, t1), mm, extra, fn);
  }
  if (closed) {
    Emit(c, 1, b0, mm, extra, fn);
    Emit(c, 1, t0, mm, extra, fn);
    if (mids) {
      Emit(c, 2, Mid(t0, t1), mm, extra, fn);
      Emit(c, 2, Mid(b0, b1), mm, extra, fn);
    }
  }
}

void arcflat_pts_emit(PipeCtx& c, int32_t extra, const mat4& m, PipePtStreamFn fn, double r, double a0, double a1,
                      const mat4& prim) {
  arcband_pts_emit(c, extra, m, false, fn, c.key_points != 0, c.ref_points != 0, c.draw_edges != 0,
                   Steps(c.seg_count * c.curve_quality), 0, a1, a0, r, prim);
}

EntPtsFn ent_pts_routine(int32_t kind) {
  return kind >= 0 && kind < static_cast<int32_t>(kPointRoutines.size()) ? kPointRoutines[static_cast<size_t>(kind)]
                                                                          : nullptr;
}

void ent_draw_pts(PipeCtx& c, const EntRecord& e, int32_t extra, const mat4& m, PipePtStreamFn fn) {
  if (EntPtsFn f = ent_pts_routine(e.kind)) f(c, e, extra, m, fn);
}

}  // namespace krvn
