// Wireframes of the curved 3D primitives: cones (17), truncated cones
// (24), tori (19), spheres (20), Bezier patches (21) and surfaces of
// revolution (26), each modelled about its own z axis and placed by the
// entity's matrix. Parallels and meridians are straight segments at fixed
// angular steps; a ring is joined point by point to the ring before it.
//
// A ring holds as many points as its walk takes, so any step count an
// entity or the settings give is drawn whole; counts below one walk in a
// single step. Damaged records (angles or radii that are not finite, a
// vertex chain that loops) draw nothing or stop at a bound.
#include "display/primitive_wireframes.h"

#include <algorithm>
#include <functional>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "core/math_constants.h"
#include "database/address_space.h"
#include "database/poly_vertices.h"
#include "display/pipeline.h"
#include "display/ring_walk.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {


// No ring walks further than this many steps: a damaged count or a step
// that no longer moves the angle must not cost millions of segments.
constexpr int32_t kMaxRingSteps = 21600;
// The previous row of a patch.
constexpr int32_t kMaxPatchSteps = 256;
// A profile never has more vertices than this, whatever its links say.
constexpr int32_t kMaxProfileVertices = 1 << 20;

bool Finite(double v) { return std::isfinite(v); }

// What every routine but the patch's sets up and restores.
struct Frame {
  PipeCtx& c;
  PipePen pen;
  mat4 tm;
  uint8_t overshoot;
  Frame(PipeCtx& ctx, const EntRecord& e, const mat4& m) : c(ctx) {
    pipe_pen_set(c, pen, e);
    const mat4 own = e.matrix;
    matmmat(own, m, tm);
    ++c.xform_depth;
    overshoot = c.global_overshoot;
    c.global_overshoot = 0;
  }
  ~Frame() {
    c.global_overshoot = overshoot;
    --c.xform_depth;
  }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
};

bool Wireframe(const PipeCtx& c) { return c.draw_edges && c.curved_surfaces; }

// The step of a full circle divided into count parts, with a bounded walk.
double Step(int32_t count) { return RingStep(count); }

// The points of the arc walk from a0 to a1 (radius r, height z), the extra
// step of the rule included; bounded in length.
void WalkArc(double r, double z, double a0, double a1, double s, std::vector<point>& out) {
  out.clear();
  if (!(s > 0) || (a1 - a0) / s > kMaxRingSteps) {
    s = (a1 - a0) / kMaxRingSteps;
    if (!(s > 0)) s = kTwoPi;
  }
  ArcWalk(r, z, a0, a1, s, [&](const point& p, int32_t) { out.push_back(p); }, [] { return false; });
}

bool SaneSpan(double a0, double a1) { return Finite(a0) && Finite(a1) && a1 - a0 <= 4 * kTwoPi; }

// One ring joined to the previous one: the first point to the previous
// first point, then each parallel segment and the segment to the previous
// ring's point of the same index.
class RingJoiner {
 public:
  RingJoiner(Frame& f, PipeLineFn line, int32_t mode, TKVAddrSpace* space)
      : f_(f), line_(line), mode_(mode), space_(space) {}

  void Ring(const std::vector<point>& ring) {
    for (size_t i = 0; i < ring.size(); ++i) {
      if (i > 0) Seg(ring[i - 1], ring[i]);
      if (has_prev_ && i < prev_.size()) Seg(ring[i], prev_[i]);
    }
    prev_ = ring;
    has_prev_ = true;
  }
  // Segments from the point to every point of the previous ring.
  void ToPoint(point p) {
    for (const point& q : prev_) Seg(q, p);
  }
  void Prime(const std::vector<point>& ring) {
    prev_ = ring;
    has_prev_ = true;
  }
  bool HasPrev() const { return has_prev_; }
  void Seg(point a, point b) { line_(f_.c, a, b, f_.tm, f_.pen, mode_, space_); }

 private:
  Frame& f_;
  PipeLineFn line_;
  int32_t mode_;
  TKVAddrSpace* space_;
  std::vector<point> prev_;
  bool has_prev_ = false;
};

void Marker(Frame& f, PipePointFn pt, int32_t mode, point p) { pt(f.c, p, 1, f.tm, f.pen, mode); }

bool Stopped(PipeCtx& c) {
  ent_poll_break(c);
  return c.break_code != 0;
}

point Polar(double r, double a, double z) { return point{r * std::cos(a), r * std::sin(a), z}; }

}  // namespace

void cone_draw(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt) {
  const EntCone k = e.cone;
  const point apex = k.apex;
  if (!Finite(k.radius) || !SaneSpan(k.startang, k.endang) || !Finite(apex.x) || !Finite(apex.y) ||
      !Finite(apex.z))
    return;
  Frame f(c, e, m);
  if (c.ref_points) {
    Marker(f, pt, mode, point{0, 0, 0});
    Marker(f, pt, mode, point{apex.x / 2, apex.y / 2, apex.z / 2});
    Marker(f, pt, mode, apex);
  }
  if (c.key_points) {
    Marker(f, pt, mode, Polar(k.radius, k.startang, 0));
    Marker(f, pt, mode, Polar(k.radius, k.endang, 0));
  }
  if (!Wireframe(c)) return;
  RingJoiner j(f, line, mode, AddrSpaceFromId(e.space));
  std::vector<point> base;
  WalkArc(k.radius, 0, k.startang, k.endang, Step(c.seg_override ? c.seg_count : k.divs), base);
  for (size_t i = 0; i + 1 < base.size(); ++i) {
    j.Seg(base[i], base[i + 1]);
    j.Seg(base[i], apex);
    if (Stopped(c)) return;
  }
  j.Seg(base.back(), apex);
  if (k.closed) j.Seg(base.front(), base.back());
}

void tcone_draw(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt) {
  const EntTruncCone k = e.tcone;
  const point top = k.topcentre;
  if (!Finite(k.radius1) || !Finite(k.radius2) || !SaneSpan(k.startang, k.endang) || !Finite(top.x) ||
      !Finite(top.y) || !Finite(top.z))
    return;
  Frame f(c, e, m);
  auto topAt = [&](double a) { return point{top.x + k.radius2 * std::cos(a), top.y + k.radius2 * std::sin(a), top.z}; };
  if (c.ref_points) {
    Marker(f, pt, mode, point{0, 0, 0});
    Marker(f, pt, mode, point{top.x / 2, top.y / 2, top.z / 2});
    Marker(f, pt, mode, top);
  }
  if (c.key_points) {
    Marker(f, pt, mode, Polar(k.radius1, k.startang, 0));
    Marker(f, pt, mode, Polar(k.radius1, k.endang, 0));
    Marker(f, pt, mode, topAt(k.startang));
    Marker(f, pt, mode, topAt(k.endang));
  }
  if (!Wireframe(c)) return;
  RingJoiner j(f, line, mode, AddrSpaceFromId(e.space));
  const double step = Step(c.seg_override ? c.seg_count : k.divs);
  std::vector<point> base, upper;
  WalkArc(k.radius1, 0, k.startang, k.endang, step, base);
  WalkArc(k.radius2, top.z, k.startang, k.endang, step, upper);
  for (point& p : upper) {
    p.x += top.x;
    p.y += top.y;
  }
  const size_t n = std::min(base.size(), upper.size());
  for (size_t i = 0; i + 1 < n; ++i) {
    j.Seg(base[i], base[i + 1]);
    j.Seg(upper[i], upper[i + 1]);
    j.Seg(base[i], upper[i]);
    if (Stopped(c)) return;
  }
  j.Seg(base[n - 1], upper[n - 1]);
  if (k.closed) {
    j.Seg(base.front(), base[n - 1]);
    j.Seg(upper.front(), upper[n - 1]);
  }
}

void torus_plan_range(double storedStart, double storedEnd, double& start, double& end) {
  constexpr double eps = 1e-6;
  double s = storedStart, e = storedEnd;
  fixangs(s, e);
  start = s;
  end = e;
  const double sweep = e - s;
  if (sweep >= 1.5 * kPi) {
    start = 0;
    end = kPi;
  } else if (sweep < kPi / 2 - eps) {
    // stays
  } else if (std::fabs(storedStart - kPi / 2) < eps || std::fabs(storedEnd - 1.5 * kPi) < eps) {
    start = kPi / 2;
    end = kPi;
  } else if (std::fabs(storedEnd - kPi / 2) < eps || std::fabs(storedStart - 1.5 * kPi) < eps) {
    start = 0;
    end = kPi / 2;
  }
}

namespace {

bool PlanSimplified(const PipeCtx& c, const EntRecord& e) {
  const mat4 own = e.matrix;
  return !mat_tilted(own) && c.view_mode == 0 && c.plan_simplify && c.nest_depth == 0;
}

}  // namespace

void torus_draw(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt) {
  const EntTorus k = e.torus;
  if (!Finite(k.radius1) || !Finite(k.radius2) || !SaneSpan(k.startang1, k.endang1) ||
      !SaneSpan(k.startang2, k.endang2))
    return;
  double tubeStart = k.startang2, tubeEnd = k.endang2;
  if (PlanSimplified(c, e)) torus_plan_range(k.startang2, k.endang2, tubeStart, tubeEnd);
  Frame f(c, e, m);
  if (c.ref_points) Marker(f, pt, mode, point{0, 0, 0});
  if (c.key_points || c.ref_points) {
    Marker(f, pt, mode, Polar(k.radius1, k.startang1, 0));
    Marker(f, pt, mode, Polar(k.radius1, k.endang1, 0));
  }
  if (!Wireframe(c)) return;
  const double around = Step(c.seg_override ? c.seg_count : k.divs1);
  const int32_t tubeCount = c.seg_override ? std::max(c.seg_count / 2, c.seg_min) : k.divs2;
  double tubeStep = Step(tubeCount);
  if ((tubeEnd - tubeStart) / tubeStep > kMaxRingSteps) tubeStep = (tubeEnd - tubeStart) / kMaxRingSteps;
  RingJoiner j(f, line, mode, AddrSpaceFromId(e.space));
  std::vector<point> ring;
  auto drawRing = [&](double phi) {
    WalkArc(k.radius1 + k.radius2 * std::cos(phi), k.radius2 * std::sin(phi), k.startang1, k.endang1, around, ring);
    j.Ring(ring);
  };
  double phi = tubeStart;
  while (phi < tubeEnd - tubeStep + 1e-12) {
    drawRing(phi);
    phi += tubeStep;
    if (Stopped(c)) return;
  }
  drawRing(tubeEnd);
}

void sphere_draw(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt) {
  const EntSphere k = e.sphere;
  const double r = k.radius;
  if (!Finite(r) || !SaneSpan(k.startang1, k.endang1) || !Finite(k.startang2) || !Finite(k.endang2)) return;
  double latStart = k.startang2, latEnd = k.endang2;
  if (PlanSimplified(c, e)) {
    double s = latStart, t = latEnd;
    fixangs(s, t);
    const double sweep = t - s;
    if (std::fabs(sweep - kPi) < 1e-6 || std::fabs(sweep) < 1e-6) {
      latStart = 0;
      latEnd = kPi / 2;
    }
  }
  if (!SaneSpan(latStart, latEnd)) return;
  // The poles, also where a normalised end lies a whole turn up.
  const bool south = std::fabs(std::remainder(latStart - 1.5 * kPi, kTwoPi)) < 1e-12;
  const bool north = std::fabs(std::remainder(latEnd - kPi / 2, kTwoPi)) < 1e-12;
  Frame f(c, e, m);
  auto cart = [&](double lon, double lat) {
    return point{r * std::cos(lat) * std::cos(lon), r * std::cos(lat) * std::sin(lon), r * std::sin(lat)};
  };
  if (c.ref_points) {
    Marker(f, pt, mode, point{0, 0, 0});
    Marker(f, pt, mode, point{0, 0, r * std::sin(k.startang2)});
    Marker(f, pt, mode, point{0, 0, r * std::sin(k.endang2)});
  }
  if (c.key_points) {
    Marker(f, pt, mode, cart(k.startang1, k.startang2));
    Marker(f, pt, mode, cart(k.startang1, k.endang2));
    Marker(f, pt, mode, cart(k.endang1, k.startang2));
    Marker(f, pt, mode, cart(k.endang1, k.endang2));
  }
  if (!Wireframe(c)) return;
  const double around = Step(c.seg_override ? c.seg_count : k.divs1);
  double latStep = Step(c.seg_override ? c.seg_count2 : k.divs2);
  if ((latEnd - latStart) / latStep > kMaxRingSteps) latStep = (latEnd - latStart) / kMaxRingSteps;
  RingJoiner j(f, line, mode, AddrSpaceFromId(e.space));
  std::vector<point> ring;
  double lat = latStart;
  if (south) {
    WalkArc(0, -r, k.startang1, k.endang1, around, ring);
    j.Prime(ring);
    lat += latStep;
  }
  while (lat < latEnd - latStep + 1e-12) {
    WalkArc(r * std::cos(lat), r * std::sin(lat), k.startang1, k.endang1, around, ring);
    j.Ring(ring);
    lat += latStep;
    if (Stopped(c)) return;
  }
  if (north && j.HasPrev()) {
    j.ToPoint(point{0, 0, r});
  } else {
    WalkArc(r * std::cos(latEnd), r * std::sin(latEnd), k.startang1, k.endang1, around, ring);
    j.Ring(ring);
  }
}

void bezier_basis_mat(mat4& b) {
  static constexpr double kB[4][4] = {{-1, 3, -3, 1}, {3, -6, 3, 0}, {-3, 3, 0, 0}, {1, 0, 0, 0}};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) b.m[i][k] = kB[i][k];
}

void patch_coord_get(const EntRecord& e, int32_t coord, mat4& g) {
  const uint8_t* at = reinterpret_cast<const uint8_t*>(&e) + offsetof(EntRecord, patch) + offsetof(EntPatch, cpts);
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) {
      point q;
      std::memcpy(&q, at + sizeof(point) * static_cast<size_t>(i * 4 + k), sizeof q);
      g.m[i][k] = coord == 0 ? q.x : coord == 1 ? q.y : q.z;
    }
}

void cubic_powers(double t, double out[4]) {
  out[0] = t * t * t;
  out[1] = t * t;
  out[2] = t;
  out[3] = 1;
}

void patch_draw(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt) {
  // The control points copied out of the packed record, aligned.
  struct {
    point cpts[16];
    int32_t udivs, vdivs;
  } p;
  std::memcpy(p.cpts, reinterpret_cast<const uint8_t*>(&e) + offsetof(EntRecord, patch) + offsetof(EntPatch, cpts),
              sizeof p.cpts);
  p.udivs = e.patch.udivs;
  p.vdivs = e.patch.vdivs;
  PipePen pen;
  pipe_pen_set(c, pen, e);
  const uint8_t overshoot = c.global_overshoot;
  c.global_overshoot = 0;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  auto seg = [&](point a, point b) { line(c, a, b, m, pen, mode, space); };
  if (c.control_points)
    for (const point& q : p.cpts) pt(c, q, 1, m, pen, mode);
  if (c.control_net)
    for (int r = 0; r < 4; ++r)
      for (int i = 1; i < 4; ++i) {
        seg(p.cpts[r * 4 + i - 1], p.cpts[r * 4 + i]);
        seg(p.cpts[(i - 1) * 4 + r], p.cpts[i * 4 + r]);
      }
  if (c.draw_edges && c.patch_surface) {
    const int32_t us = std::clamp(p.udivs, 1, kMaxPatchSteps);
    const int32_t vs = std::clamp(p.vdivs, 1, kMaxPatchSteps);
    mat4 b, bt, g[3];
    bezier_basis_mat(b);
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 4; ++k) bt.m[i][k] = b.m[k][i];
    for (int coord = 0; coord < 3; ++coord) {
      mat4 raw, tmp;
      patch_coord_get(e, coord, raw);
      matmmat(b, raw, tmp);
      matmmat(tmp, bt, g[coord]);
    }
    // Each coordinate's G' times the column of v powers, once per v.
    std::vector<double> vcols(static_cast<size_t>(vs + 1) * 12);
    double v = 0;
    for (int32_t jv = 0; jv <= vs; ++jv, v += 1.0 / vs) {
      double vp[4];
      cubic_powers(v, vp);
      for (int coord = 0; coord < 3; ++coord)
        for (int i = 0; i < 4; ++i) {
          double s = 0;
          for (int k = 0; k < 4; ++k) s += g[coord].m[i][k] * vp[k];
          vcols[static_cast<size_t>(jv) * 12 + coord * 4 + i] = s;
        }
    }
    std::vector<point> prev(static_cast<size_t>(vs + 1));
    double u = 0;
    for (int32_t iu = 0; iu <= us && c.break_code == 0; ++iu, u += 1.0 / us) {
      double up[4];
      cubic_powers(u, up);
      point last{};
      for (int32_t jv = 0; jv <= vs; ++jv) {
        double xyz[3];
        for (int coord = 0; coord < 3; ++coord) {
          const double* col = &vcols[static_cast<size_t>(jv) * 12 + coord * 4];
          xyz[coord] = up[0] * col[0] + up[1] * col[1] + up[2] * col[2] + up[3] * col[3];
        }
        const point q{xyz[0], xyz[1], xyz[2]};
        if (jv > 0) seg(last, q);
        if (iu > 0) seg(prev[static_cast<size_t>(jv)], q);
        prev[static_cast<size_t>(jv)] = q;
        last = q;
      }
      ent_poll_break(c);
    }
  }
  c.global_overshoot = overshoot;
}

namespace {

// The rings along one arc segment of a profile, from the ring after its
// start to the exact end (the start ring is drawn already).
template <typename RingAt>
void ArcRings(point p1, point p2, double bulge, double along, RingAt ringAt, PipeCtx& c) {
  point centre{};
  double radius = 0, a0 = 0, a1 = 0;
  bool ccw = true;
  bulgearc_calc(p1, p2, bulge, centre, radius, a0, a1, ccw);
  if (!Finite(radius) || !Finite(a0) || !Finite(a1)) return;
  double step = along;
  if (!ccw) {
    step = -step;
    a1 -= kTwoPi;
  }
  if (std::fabs((a1 - a0) / step) > kMaxRingSteps) step = (a1 - a0) / kMaxRingSteps;
  const double cs = std::cos(step), sn = std::sin(step);
  point v{radius * std::cos(a0), radius * std::sin(a0), 0};
  double a = a0;
  while ((step > 0 ? a < a1 - step : a > a1 - step) && c.break_code == 0) {
    v = point{v.x * cs - v.y * sn, v.x * sn + v.y * cs, 0};
    a += step;
    ringAt(centre.x + v.x, centre.y + v.y);
  }
  ringAt(centre.x + radius * std::cos(a1), centre.y + radius * std::sin(a1));
}

}  // namespace

void revol_arc_draw(PipeCtx& c, point p1, point p2, double bulge, double along,
                    const std::function<void(double, double)>& ringAt) {
  ArcRings(p1, p2, bulge, along, ringAt, c);
}

void revol_draw(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt) {
  const EntRevolution k = e.rev;
  if (!SaneSpan(k.revval1, k.revval2)) return;
  Frame f(c, e, m);
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  const double around = Step(k.divs1);
  const double along = Step(k.divs2);
  const bool closed = k.revflag == 1;
  const bool wire = Wireframe(c);
  RingJoiner j(f, line, mode, space);
  std::vector<point> ring;
  auto ringAt = [&](double rho, double z) {
    WalkArc(rho, z, k.revval1, k.revval2, around, ring);
    j.Ring(ring);
  };
  const lgl_addr first = k.vfirst;
  lgl_addr at = first;
  bool firstVertex = true;
  for (int32_t n = 0; n < kMaxProfileVertices && c.break_code == 0 && !isnil(at); ++n) {
    PvertRecord v;
    if (!polyvert_read(v, at, first, space)) break;
    const point p = v.pnt;
    const point q = v.nextPnt;
    if (!Finite(p.x) || !Finite(p.y) || !Finite(q.x) || !Finite(q.y)) break;
    if (c.ref_points || c.key_points) Marker(f, pt, mode, point{0, 0, p.y});
    const bool follows = v.isLast == 0;
    if (wire) {
      if (firstVertex && follows) ringAt(p.x, p.y);
      if (follows || closed) {
        const double bulge = v.bulge;
        if (v.shape == kPvertArc && bulge != 0 && Finite(bulge)) {
          ArcRings(p, q, bulge, along, ringAt, c);
        } else {
          ringAt(q.x, q.y);
        }
      }
    }
    firstVertex = false;
    ent_poll_break(c);
    if (!follows) break;
    const lgl_addr next = v.next;
    // A chain that comes back to its first vertex is closed, not endless.
    if (isnil(next) || (next.page == first.page && next.offset == first.offset)) break;
    at = next;
  }
}

}  // namespace krvn
