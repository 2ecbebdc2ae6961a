// Tolerant plan polygon tests and the ear-clipping triangulation.
#include "processing3d/polycut/plan_polygon.h"

#include <cmath>
#include <cstring>

#include "database/extents.h"
#include "geometry/intersections.h"
#include "geometry/poly_location.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

constexpr double kPi = 3.14159265358979323846;

point MidPlan(point a, point b) { return point{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; }

// One axis-aligned pass: the row of p along axis u (x for the horizontal
// pass), counted towards + and - along u. Returns 0 on the boundary, +-1
// when a free ray decided, 2 when both rays are blocked.
int32_t AxisPass(point p, const PlanPoints& poly, bool horizontal) {
  auto U = [horizontal](const point& q) { return horizontal ? q.x : q.y; };
  auto V = [horizontal](const point& q) { return horizontal ? q.y : q.x; };
  const size_t n = poly.size();
  bool plusBlocked = false, minusBlocked = false;
  int32_t plus = 0, minus = 0;
  for (size_t i = 0; i < n; ++i) {
    const point& a = poly[i];
    const point& b = poly[(i + 1) % n];
    if (NearlyEqual(V(a), V(p))) {
      if (NearlyEqual(U(a), U(p))) return 0;
      // A vertex on the ray makes its count unreliable on either side
      // (the edges that end there are not counted), whatever side its
      // successor lies on.
      if (U(a) > U(p)) plusBlocked = true;
      if (U(a) < U(p)) minusBlocked = true;
      if (plusBlocked && minusBlocked) break;
      continue;
    }
    const double sa = V(a) - V(p), sb = V(b) - V(p);
    if (!((sa < 0 && sb > 0) || (sa > 0 && sb < 0))) continue;
    if (U(a) > U(p) && U(b) > U(p)) {
      ++plus;
    } else if (U(a) < U(p) && U(b) < U(p)) {
      ++minus;
    } else {
      const double cu = U(a) + (U(b) - U(a)) * (V(p) - V(a)) / (V(b) - V(a));
      if (std::fabs(cu - U(p)) < kPlanTol) return 0;
      if (cu > U(p))
        ++plus;
      else
        ++minus;
    }
  }
  if (!plusBlocked) return plus % 2 ? 1 : -1;
  if (!minusBlocked) return minus % 2 ? 1 : -1;
  return 2;
}

// Rays from p through the midpoints of the edges, each until one has a side
// free of vertices.
int32_t RayPass(point p, const PlanPoints& poly) {
  const size_t n = poly.size();
  for (size_t k = 0; k < n; ++k) {
    const point m = MidPlan(poly[k], poly[(k + 1) % n]);
    const double dx = m.x - p.x, dy = m.y - p.y;
    bool fwdBlocked = false, backBlocked = false;
    int32_t fwd = 0, back = 0;
    for (size_t i = 0; i < n && !(fwdBlocked && backBlocked); ++i) {
      const point& a = poly[i];
      const point& b = poly[(i + 1) % n];
      point c{};
      if (!intr_lines(a, b, p, m, c)) continue;
      const bool forward = (c.x - p.x) * dx + (c.y - p.y) * dy > 0;
      if (SamePlanPoint(c, a) || SamePlanPoint(c, b)) {
        if (SamePlanPoint(c, p)) {
          fwdBlocked = backBlocked = true;
        } else if (forward) {
          fwdBlocked = true;
        } else {
          backBlocked = true;
        }
        if (fwdBlocked && backBlocked) break;
      }
      const bool inX = c.x > MinReal(a.x, b.x) && c.x < MaxReal(a.x, b.x);
      const bool inY = c.y > MinReal(a.y, b.y) && c.y < MaxReal(a.y, b.y);
      if (inX && inY) {
        if (forward)
          ++fwd;
        else
          ++back;
      }
    }
    if (!fwdBlocked) return fwd % 2 ? 1 : -1;
    if (!backBlocked) return back % 2 ? 1 : -1;
  }
  return 1;
}

}  // namespace

double MaxReal(double a, double b) { return a > b ? a : b; }
double MinReal(double a, double b) { return a < b ? a : b; }
bool NearlyEqual(double a, double b) { return std::fabs(b - a) < kPlanTol; }
bool SamePlanPoint(point p, point q) { return NearlyEqual(p.x, q.x) && NearlyEqual(p.y, q.y); }

bool DirectionsParallel(point p1, point p2, point p3, point p4) {
  double w = std::fabs(angle(p1, p2) - angle(p3, p4));
  for (;;) {
    if (std::fabs(w) <= 1e-12) return true;
    w -= kPi;
    if (w < -kPi - 1e-12) return false;
  }
}

bool SegmentsCross(point a, point b, point c, point d, point& out) {
  point x{};
  if (!intr_lines(a, b, c, d, x)) return false;
  if (between(a, b, x, 0.0) < 0 || between(c, d, x, 0.0) < 0) return false;
  out = x;
  return true;
}

int32_t PntInPolyTol(point p, const PlanPoints& poly) {
  if (poly.empty()) return -1;
  int32_t r = AxisPass(p, poly, true);
  if (r != 2) return r;
  r = AxisPass(p, poly, false);
  if (r != 2) return r;
  return RayPass(p, poly);
}

int32_t ClassifyPiece(const point* piece, int32_t count, const PlanPoints& outline) {
  if (count < 2 || count > kPolyMaxVerts) return -1;
  if (count == 2) return PntInPolyTol(MidPlan(piece[0], piece[1]), outline);
  PlanPoints v(piece, piece + count);
  point mn{}, mx{};
  poly_fix(v.data(), count, mn, mx);
  point inner = v[0];
  for (int32_t i = 0; i < count; ++i) {
    const point& a = v[static_cast<size_t>(i)];
    const point& b = v[static_cast<size_t>((i + 1) % count)];
    const point& c = v[static_cast<size_t>((i + 2) % count)];
    const point q = MidPlan(a, MidPlan(b, c));
    if (pnt_in_poly(q, v.data(), count, nullptr, nullptr) == 1) {
      inner = q;
      break;
    }
  }
  return PntInPolyTol(inner, outline);
}

int32_t EdgeOnPolygonEdge(const EntRecord& polygon, point a, point b) {
  int32_t n = 0;
  std::memcpy(&n, reinterpret_cast<const uint8_t*>(&polygon) + offsetof(EntRecord, poly) + offsetof(EntPolygon, nverts),
              sizeof n);
  if (n < 1 || n > kPolyMaxVerts) return 0;
  point v[kPolyMaxVerts];
  uint8_t flags[kPolyMaxVerts];
  std::memcpy(v, reinterpret_cast<const uint8_t*>(&polygon) + offsetof(EntRecord, poly) + offsetof(EntPolygon, verts),
              sizeof v);
  std::memcpy(flags,
              reinterpret_cast<const uint8_t*>(&polygon) + offsetof(EntRecord, poly) + offsetof(EntPolygon, edgeflags),
              sizeof flags);
  for (int32_t i = 0; i < n; ++i) {
    const point s = v[i], e = v[(i + 1) % n];
    if (dis_from_seg(s, e, a) < kPlanTol && dis_from_seg(s, e, b) < kPlanTol) return flags[i] != 0 ? 1 : -1;
  }
  return 0;
}

bool EdgeOnOutline(const PlanPoints& outline, point a, point b) {
  const size_t n = outline.size();
  // A squared distance below 0.1 keeps a point within this of the
  // segment's box.
  const double reach = std::sqrt(kPlanTol);
  for (size_t i = 0; i < n; ++i) {
    const point& s = outline[i];
    const point& e = outline[(i + 1) % n];
    const double x0 = MinReal(s.x, e.x) - reach, x1 = MaxReal(s.x, e.x) + reach;
    const double y0 = MinReal(s.y, e.y) - reach, y1 = MaxReal(s.y, e.y) + reach;
    if (a.x < x0 || a.x > x1 || a.y < y0 || a.y > y1 || b.x < x0 || b.x > x1 || b.y < y0 || b.y > y1) continue;
    if (dis_from_seg(s, e, a) < kPlanTol && dis_from_seg(s, e, b) < kPlanTol) return true;
  }
  return false;
}

bool DiagonalBlocked(const PlanPoints& poly, point u, point v, double tol, int32_t vIndex, int32_t uIndex) {
  const int32_t n = static_cast<int32_t>(poly.size());
  auto near = [tol](point c, point q) { return std::fabs(c.x - q.x) < tol && std::fabs(c.y - q.y) < tol; };
  for (int32_t i = 0; i < n; ++i) {
    const int32_t j = (i + 1) % n;
    const point a = poly[static_cast<size_t>(i)], b = poly[static_cast<size_t>(j)];
    point c{};
    if (!SegmentsCross(u, v, a, b, c)) continue;
    if (near(c, a) && (i == vIndex || i == uIndex)) continue;
    if (near(c, b) && (j == vIndex || j == uIndex)) continue;
    return true;
  }
  return false;
}

void EarClipTriangulate(PlanPoints& poly, CutPieceList& out) {
  double t = 0.025;
  do {
    t *= 2;
    bool cut = false;
    do {
      cut = false;
      for (int32_t i = static_cast<int32_t>(poly.size()) - 1; i >= 0 && poly.size() > 3; --i) {
        const int32_t n = static_cast<int32_t>(poly.size());
        if (i >= n) continue;
        const int32_t ui = (i + n - 1) % n, vi = (i + 1) % n;
        const point u = poly[static_cast<size_t>(ui)], v = poly[static_cast<size_t>(vi)];
        if (PntInPolyTol(MidPlan(u, v), poly) > 0 && !DiagonalBlocked(poly, u, v, t, vi, ui)) {
          out.push_back(CutPiece{{u, poly[static_cast<size_t>(i)], v}});
          poly.erase(poly.begin() + i);
          cut = true;
        }
      }
    } while (cut && poly.size() > 3);
  } while (poly.size() != 3 && t <= 8);

  // Spikes: a point whose neighbour lies back along its own edge.
  while (poly.size() > 3) {
    const int32_t n = static_cast<int32_t>(poly.size());
    bool removed = false;
    for (int32_t a = n - 1; a >= 0; --a) {
      const int32_t i = (a + 1) % n, nx = (i + 1) % n;
      const point pa = poly[static_cast<size_t>(a)], pi = poly[static_cast<size_t>(i)],
                  pn = poly[static_cast<size_t>(nx)];
      if (dis_from_seg(pa, pi, pn) < kPlanTol || dis_from_seg(pn, pi, pa) < kPlanTol) {
        poly.erase(poly.begin() + i);
        removed = true;
        break;
      }
    }
    if (!removed) break;
  }
  if (poly.size() >= 3) out.push_back(CutPiece{poly});
  poly.clear();
}

}  // namespace krvn
