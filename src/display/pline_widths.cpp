// The band of a polyline with widths, as the fill step traces it.
#include "display/pline_widths.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/math_constants.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/poly_vertices.h"
#include "display/pipeline.h"
#include "geometry/polygon_set.h"

namespace krvn {

namespace {

// Segments of a full circle an arc of a band is cut into: what DXF viewers
// draw such an arc with, so the bands look alike side by side.
constexpr int kBandCircleSegments = 64;

Point2D Add(Point2D a, Point2D b, double f) { return Point2D{a.x + b.x * f, a.y + b.y * f}; }

bool Near(Point2D a, Point2D b) { return std::hypot(a.x - b.x, a.y - b.y) <= 1e-9 * (1 + std::fabs(a.x) + std::fabs(a.y)); }

// A side of a straight segment: the line through its offset start and end.
struct Side {
  Point2D a, b;
};

// Where two sides meet; nearly parallel sides (under about two degrees)
// meet at the later side's start, which a mitre there would put far away.
Point2D Meet(const Side& s, const Side& t) {
  const double dx1 = s.b.x - s.a.x, dy1 = s.b.y - s.a.y, dx2 = t.b.x - t.a.x, dy2 = t.b.y - t.a.y;
  const double l1 = std::hypot(dx1, dy1), l2 = std::hypot(dx2, dy2);
  if (l1 <= 0 || l2 <= 0) return t.a;
  const double cross = dx1 * dy2 - dy1 * dx2;
  if (std::fabs(cross) / (l1 * l2) < std::sin(0.031415)) return t.a;
  const double u = ((t.a.x - s.a.x) * dy2 - (t.a.y - s.a.y) * dx2) / cross;
  return Point2D{s.a.x + dx1 * u, s.a.y + dy1 * u};
}

// The segments of a run of straight segments from station `from` to
// station `to` (the run's last point), each mitred with its neighbours;
// ring: the run is the whole closed polyline. One outline per segment:
// one outline of the whole run would leave a hole where it crosses itself.
void StraightRun(const std::vector<PlineStation>& st, size_t from, size_t to, bool ring,
                 std::vector<std::vector<Point2D>>& out) {
  std::vector<Side> left, right;
  for (size_t i = from; i < to; ++i) {
    const Point2D p = st[i].p, q = st[i + 1].p;
    const double len = std::hypot(q.x - p.x, q.y - p.y);
    if (len <= 0) continue;
    const Point2D n{-(q.y - p.y) / len, (q.x - p.x) / len};
    const double w0 = st[i].startWidth / 2, w1 = st[i].endWidth / 2;
    left.push_back(Side{Add(p, n, w0), Add(q, n, w1)});
    right.push_back(Side{Add(p, n, -w0), Add(q, n, -w1)});
  }
  if (left.empty()) return;
  const size_t k = left.size();
  std::vector<Point2D> l, r;
  l.push_back(ring ? Meet(left[k - 1], left[0]) : left[0].a);
  r.push_back(ring ? Meet(right[k - 1], right[0]) : right[0].a);
  for (size_t i = 1; i < k; ++i) {
    l.push_back(Meet(left[i - 1], left[i]));
    r.push_back(Meet(right[i - 1], right[i]));
  }
  l.push_back(ring ? l.front() : left[k - 1].b);
  r.push_back(ring ? r.front() : right[k - 1].b);
  for (size_t i = 0; i < k; ++i) {
    std::vector<Point2D> quad;
    for (const Point2D& v : {l[i], l[i + 1], r[i + 1], r[i]})
      if (quad.empty() || !Near(quad.back(), v)) quad.push_back(v);
    if (quad.size() >= 3) out.push_back(std::move(quad));
  }
}

// The arc of bulge b from p to q swept from width w0 to w1.
std::vector<Point2D> ArcBand(Point2D p, Point2D q, double b, double w0, double w1) {
  std::vector<Point2D> out;
  const double dx = q.x - p.x, dy = q.y - p.y, d = std::hypot(dx, dy);
  if (d <= 0 || !std::isfinite(b) || b == 0) return out;
  // The centre lies off the chord's middle along its left normal.
  const double off = (1 - b * b) / (2 * b) / 2;
  const Point2D c{(p.x + q.x) / 2 - dy * off, (p.y + q.y) / 2 + dx * off};
  const double radius = std::hypot(p.x - c.x, p.y - c.y);
  const double start = std::atan2(p.y - c.y, p.x - c.x), sweep = 4 * std::atan(b);
  const int count = std::max(static_cast<int>(std::ceil(std::fabs(sweep) / kTwoPi * kBandCircleSegments)), 3) + 1;
  std::vector<Point2D> outer, inner;
  for (int i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / (count - 1), a = start + sweep * t;
    const double w = (w0 + (w1 - w0) * t) / 2;
    const Point2D u{std::cos(a), std::sin(a)};
    outer.push_back(Add(c, u, radius + w));
    inner.push_back(Add(c, u, std::max(radius - w, 0.0)));
  }
  out = outer;
  for (size_t i = inner.size(); i-- > 0;) out.push_back(inner[i]);
  return out;
}

}  // namespace

std::vector<std::vector<Point2D>> pline_band_outlines(const std::vector<PlineStation>& stations, bool closed) {
  std::vector<std::vector<Point2D>> bands;
  bool wide = false;
  for (const PlineStation& s : stations) wide = wide || s.startWidth > 0 || s.endWidth > 0;
  if (!wide || stations.size() < 2) return bands;
  std::vector<PlineStation> st = stations;
  if (closed && !Near(st.front().p, st.back().p)) st.push_back(PlineStation{st.front().p, 0, 0, 0});
  const size_t n = st.size();
  bool anyArc = false;
  for (size_t i = 0; i + 1 < n; ++i) anyArc = anyArc || st[i].bulge != 0;
  size_t runStart = 0;
  auto endRun = [&](size_t at) {
    if (at > runStart) StraightRun(st, runStart, at, closed && !anyArc, bands);
  };
  for (size_t i = 0; i + 1 < n; ++i) {
    if (st[i].bulge == 0) continue;
    endRun(i);
    std::vector<Point2D> band = ArcBand(st[i].p, st[i + 1].p, st[i].bulge, st[i].startWidth, st[i].endWidth);
    if (band.size() >= 3) bands.push_back(std::move(band));
    runStart = i + 1;
  }
  endRun(n - 1);
  return bands;
}

namespace {

// The polyline's stations with their widths; false without widths.
bool BandStations(const EntRecord& e, std::vector<PlineStation>& out) {
  if (e.kind != kEntPolyline) return false;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space) return false;
  AtrRecord a;
  const lgl_addr atrFirst = e.atrfirst;  // a copy: the record is packed
  if (!atr_findin(space, atrFirst, kPlineWidthTypeAtr, a) || a.atrtype != kAtrInteger) return false;
  const int32_t type = a.value.intVal;
  if (type == 0) return false;
  double constant = 0;
  if (type % 10 == 1 && atr_findin(space, atrFirst, kPlineConstWidthAtr, a) && a.atrtype == kAtrReal)
    constant = a.value.realVal;
  const lgl_addr first = e.pline.vfirst;
  PvertWalk walk(space, first);
  PvertRecord v;
  int number = 0;
  while (walk.Next(v)) {
    PlineStation s;
    s.p = Point2D{v.pnt.x, v.pnt.y};
    s.bulge = v.shape == kPvertArc ? v.bulge : 0;
    if (type % 10 == 1) {
      s.startWidth = s.endWidth = constant;
    } else if (atr_findin(space, atrFirst, kPlineVertexWidthStem + std::to_string(++number), a) &&
               a.atrtype == kAtrPoint) {
      s.startWidth = a.value.pntVal.x;
      s.endWidth = a.value.pntVal.y;
    }
    if (!std::isfinite(s.startWidth) || s.startWidth < 0) s.startWidth = 0;
    if (!std::isfinite(s.endWidth) || s.endWidth < 0) s.endWidth = 0;
    out.push_back(s);
  }
  for (const PlineStation& s : out)
    if (s.startWidth > 0 || s.endWidth > 0) return true;
  return false;
}

}  // namespace

bool pline_has_band(const EntRecord& e) {
  std::vector<PlineStation> stations;
  return BandStations(e, stations);
}

bool pline_band_trace(const PipeCtx& c, const EntRecord& e, const mat4& m0, Tgpc_polygon& set) {
  std::vector<PlineStation> stations;
  if (!BandStations(e, stations)) return false;
  const bool closed = e.pline.closed != 0;
  const double z = e.pline.z1;
  mat4 m = m0;
  // The polyline's own matrix, as its drawing applies it.
  if (!c.flag_i) {
    const mat4 own = e.matrix;
    matmmat(own, m0, m);
  }
  set.Clear();
  for (const std::vector<Point2D>& band : pline_band_outlines(stations, closed)) {
    Tgpc_polygon one;
    one.NewContour();
    bool finite = true;
    for (const Point2D& v : band) {
      point p{v.x, v.y, z};
      pipe_pt_xform(c, p, m, true, false);
      finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
      one.AddVertexNoDup(Point2D{p.x, p.y});
    }
    one.CloseContour(true, 3);
    if (!finite || one.ContourCount() == 0) continue;
    if (set.ContourCount() == 0)
      set.Assign(&one);
    else
      gpc_polygon_clip(GPC_UNION, set, one, set);
  }
  return true;
}

}  // namespace krvn
