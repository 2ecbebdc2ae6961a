// The network builder's input in selection mode (points, point-list curves
// and polylines, with arcs and curve spans divided) and the colour bands of
// its output triangles.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/poly_vertices.h"
#include "display/redraw.h"
#include "geometry/point_curve.h"
#include "platform/dialogs.h"
#include "processing3d/site/tin_builder.h"

namespace krvn {

namespace {

constexpr double kTinTwoPi = 2 * std::numbers::pi;

void AddTinPoint(point p, std::vector<TinPoint>& pts, TinCorner& r) {
  TinPoint t;
  t.x = p.x, t.y = p.y, t.z = p.z;
  r.Raise(p.x, p.y);
  pts.push_back(std::move(t));
}

double PlanDistance(point a, point b) { return std::hypot(a.x - b.x, a.y - b.y); }

double NormalAngle(double a) {
  a = std::fmod(a, kTinTwoPi);
  return a < 0 ? a + kTinTwoPi : a;
}

// The points strictly inside the arc of a bulged polyline segment.
void AddArcPoints(const PvertRecord& v, double z, const TinRunSettings& s, std::vector<TinPoint>& pts, TinCorner& r) {
  point c{};
  double radius = 0, a0 = 0, a1 = 0;
  bool ccw = false;
  bulgearc_calc(v.pnt, v.nextPnt, v.bulge, c, radius, a0, a1, ccw);
  a0 = NormalAngle(a0);
  a1 = NormalAngle(a1);
  double span = a1 - a0;
  if (!ccw) span = -span;
  if (span < 0) span += kTinTwoPi;
  double m = 1;
  if (s.DivFlag == 1) {
    const int32_t perCircle = SvSegCount();
    m = std::nearbyint(span / (kTinTwoPi / std::max(perCircle, 1)) + 0.49);
  } else if (s.DivFlag == 3) {
    m = s.DivSize > 1e-12 ? std::nearbyint(radius * span / s.DivSize + 0.49) : 1;
  } else {
    m = s.NumDivs;
  }
  // A step count of 0 (a short arc, no divisions set) takes one step: the
  // arc then has no interior point.
  if (!(m >= 1) || !std::isfinite(span) || !(radius > 0)) return;
  const double step = span / m;
  if (ccw) {
    double a = a0 + step;
    if (a1 < a0) a1 += kTinTwoPi;
    for (; a <= a1 - step / 2; a += step) AddTinPoint(point{c.x + radius * std::cos(a), c.y + radius * std::sin(a), z}, pts, r);
  } else {
    double a = a0 - step;
    if (a1 > a0) a1 -= kTinTwoPi;
    for (; a >= a1 + step - 1e-12; a -= step)
      AddTinPoint(point{c.x + radius * std::cos(a), c.y + radius * std::sin(a), z}, pts, r);
  }
}

void GatherCurve(const EntRecord& e, const TinRunSettings& s, std::vector<TinPoint>& pts, TinCorner& r) {
  int32_t n = 0, type = 0, divs = 0;
  double tension = 1;
  std::memcpy(&n, reinterpret_cast<const uint8_t*>(&e) + offsetof(EntRecord, spline) + offsetof(EntSpline, npts), 4);
  n = std::clamp(n, 0, kSplineMaxPoints);
  if (n < 1) return;
  std::vector<point> p(static_cast<size_t>(n));
  std::memcpy(p.data(), reinterpret_cast<const uint8_t*>(&e) + offsetof(EntRecord, spline) + offsetof(EntSpline, pts),
              sizeof(point) * p.size());
  const EntSpline sp = e.spline;
  type = sp.endmode;
  divs = sp.divs;
  tension = sp.tension;
  // One or two points have no neighbours for the cubic: they give their
  // points only.
  if (s.DivFlag < 1 || n <= 2) {
    for (const point& q : p) AddTinPoint(q, pts, r);
    return;
  }
  AddTinPoint(p[0], pts, r);
  point_curve_segments(p.data(), n, type, sp.tan1, sp.tan2, tension, [&](const PointCurveSegment& seg) {
    SampleTinSegment(seg.pa, seg.pb, seg.ta, seg.tb, divs, s, pts, r);
    return true;
  });
}

void GatherPolyline(const EntRecord& e, const TinRunSettings& s, std::vector<TinPoint>& pts, TinCorner& r) {
  const double z = e.pline.z2;
  PvertWalk walk(ActiveAddrSpace(), e.pline.vfirst);
  PvertRecord v;
  while (walk.Next(v)) {
    point p = v.pnt;
    p.z = z;
    AddTinPoint(p, pts, r);
    const double bulge = v.bulge;
    if (s.DivFlag > 0 && v.shape == kPvertArc && std::fabs(bulge) > 1e-12) AddArcPoints(v, z, s, pts, r);
  }
}

// Splits a polygon at height L into the part at or below it and the part at
// or above it.
void SplitAtHeight(const std::vector<point>& poly, double level, std::vector<point>& below, std::vector<point>& above) {
  below.clear();
  above.clear();
  for (size_t q = 0; q < poly.size(); ++q) {
    const point v = poly[q];
    const point w = poly[(q + 1) % poly.size()];
    if (v.z <= level) below.push_back(v);
    if (v.z >= level) above.push_back(v);
    if ((v.z < level && w.z > level) || (v.z > level && w.z < level)) {
      const double t = (level - v.z) / (w.z - v.z);
      const point x{v.x + t * (w.x - v.x), v.y + t * (w.y - v.y), level};
      below.push_back(x);
      above.push_back(x);
    }
  }
}

void StoreBandTriangle(point a, point b, point c, const EntProps& props) {
  EntRecord e;
  EntInitDefault(e, kEntPolygon, 0);
  e.poly.nverts = 3;
  const point v[3] = {a, b, c};
  std::memcpy(reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, poly) + offsetof(EntPolygon, verts), v, sizeof v);
  if (ent_add2lyr(e, props, SavevarCurrentLayer())) ent_draw_dl(e, 1, true);
}

}  // namespace

void SampleTinSegment(point p0, point p1, point m0, point m1, int32_t divisions, const TinRunSettings& s,
                      std::vector<TinPoint>& pts, TinCorner& r) {
  auto H = [&](double t) { return hermite_point(p0, p1, m0, m1, t); };
  if (s.DivFlag == 1 || s.DivFlag == 2) {
    int32_t count = s.DivFlag == 1 ? divisions : s.NumDivs;
    // No divisions, or fewer, take one step per span.
    count = std::clamp(count, 1, 255);
    const double dt = 1.0 / count;
    double t = 0;
    for (int32_t q = 0; q < count; ++q) {
      t += dt;
      AddTinPoint(H(t), pts, r);
    }
    return;
  }
  const double ds = s.DivSize;
  if (!(ds > 1e-12)) {
    AddTinPoint(p1, pts, r);
    return;
  }
  // Plan distances along the span: a first count from the chord, raised
  // until the first step is no longer than the division distance.
  constexpr int64_t kMaxSteps = 100000;
  int64_t i = std::max<int64_t>(1, static_cast<int64_t>(std::nearbyint(std::min(PlanDistance(p0, p1) / ds, 1e6))));
  double d = PlanDistance(p0, H(1.0 / i));
  double e = -d;
  while (d > ds && i < kMaxSteps) {
    e = d;
    ++i;
    d = PlanDistance(p0, H(1.0 / i));
  }
  if ((d - ds) > (ds - e)) --i;
  i = std::max<int64_t>(i, 1);
  const int64_t count = 50 * i;
  std::vector<point> fine;
  std::vector<double> len;
  fine.reserve(static_cast<size_t>(count));
  len.reserve(static_cast<size_t>(count));
  const double dt = 1.0 / static_cast<double>(count);
  double t = 0, L = 0;
  point prev = p0;
  for (int64_t q = 0; q < count; ++q) {
    t += dt;
    const point f = H(t);
    L += PlanDistance(prev, f);
    prev = f;
    fine.push_back(f);
    len.push_back(L);
  }
  const double total = len.back();
  const int64_t m = static_cast<int64_t>(std::nearbyint(total / ds));
  if (m > 1) {
    const double h = total / static_cast<double>(m);
    size_t chosen = 0;  // the first fine point counts as chosen at the start
    for (int64_t q = 1; q < m; ++q) {
      const double target = static_cast<double>(q) * h;
      size_t c = chosen + 1;
      while (c < fine.size() && len[c] < target) ++c;
      if (c >= fine.size()) break;
      if (c - 1 > chosen && target - len[c - 1] < len[c] - target) --c;
      AddTinPoint(fine[c], pts, r);
      chosen = c;
    }
  }
  AddTinPoint(p1, pts, r);
}

void GatherTinPoints(const ModeRecord& selection, const TinRunSettings& s, std::vector<TinPoint>& pts, TinCorner& r) {
  ModeRecord m = selection;
  lgl_addr at;
  EntRecord e;
  for (ent_first(at, m); ent_get(e, at, false);) {
    ent_next(at, e, m);
    switch (e.kind) {
      case kEntPoint: {
        point p{};
        std::memcpy(&p, reinterpret_cast<const uint8_t*>(&e) + offsetof(EntRecord, marker) + offsetof(EntMarker, p1), sizeof p);
        AddTinPoint(p, pts, r);
        break;
      }
      case kEntSpline:
        GatherCurve(e, s, pts, r);
        break;
      case kEntPolyline:
        GatherPolyline(e, s, pts, r);
        break;
      default:
        break;
    }
  }
}

void ColourSliceTriangle(const point tri[3], const TinRunSettings& s) {
  const int32_t n = ClampSliceColours(s.NumSliceClrs);
  const double size = s.SliceSize;
  if (!(size > 0)) return;
  const double top = n * size + s.SliceBase;
  auto next = [&](double L) { return s.AutoCalc && top - (L + size) < size / 2 ? L + 2 * size : L + size; };
  EntProps props = StateRec.props;
  double zmin = tri[0].z, zmax = tri[0].z;
  for (int q = 1; q < 3; ++q) zmin = std::min(zmin, tri[q].z), zmax = std::max(zmax, tri[q].z);
  double L = s.SliceBase;
  int64_t k = 0;
  // A triangle far from the base would take many steps to reach: start at
  // its band directly.
  const double far = std::floor((zmin - L) / size);
  if (std::isfinite(far) && std::fabs(far) > 4) {
    L += (far - 2) * size;
    k += static_cast<int64_t>(far) - 2;
  }
  while (zmin < L) {
    L -= size;
    --k;
  }
  while (next(L) <= zmin) {
    L += size;
    ++k;
  }
  k = ((k % n) + n) % n + 1;
  std::vector<point> P(tri, tri + 3), below, above;
  while (zmax >= L && !P.empty()) {
    L = next(L);
    props.color = s.SliceColours[k - 1];
    SplitAtHeight(P, L, below, above);
    if (below.size() < 3) {
      platform::Beep(1);
    } else if (below.size() == 3) {
      StoreBandTriangle(below[0], below[1], below[2], props);
    } else {
      if (below.size() > 5) platform::Beep(1);
      for (size_t t = 1; t + 1 < below.size(); ++t) StoreBandTriangle(below[0], below[t], below[t + 1], props);
    }
    P = above;
    k = k % n + 1;
  }
}

}  // namespace krvn
