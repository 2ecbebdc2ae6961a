#include "macro/builtins/fences.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/drawing_state.h"
#include "database/boundary_trace.h"
#include "database/export_registry.h"
#include "database/extents.h"
#include "database/iteration_modes.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

// Successive points closer than this (squared plan distance) are one.
constexpr double kFenceNearSquared = 10.0;
constexpr double kFenceParallel = 1e-24;
constexpr int32_t kRoundWallPoints = 36;
constexpr int32_t kArcSteps = 16;

double PlanSquared(const point& a, const point& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  return dx * dx + dy * dy;
}

// The plan lines through (a1, a2) and (b1, b2); false when parallel.
bool FenceLineCross(const point& a1, const point& a2, const point& b1, const point& b2, point& at) {
  const double ux = a2.x - a1.x, uy = a2.y - a1.y;
  const double vx = b2.x - b1.x, vy = b2.y - b1.y;
  const double cross = ux * vy - uy * vx;
  if (std::fabs(cross) < kFenceParallel) return false;
  const double t = ((b1.x - a1.x) * vy - (b1.y - a1.y) * vx) / cross;
  at = point{a1.x + t * ux, a1.y + t * uy, 0};
  return true;
}

// The wall forms' clean-up: near points dropped, and the last one when it
// closes onto the first.
int32_t DropNearPoints(point* w, int32_t count) {
  int32_t i = 1;
  while (i < count) {
    if (PlanSquared(w[i - 1], w[i]) >= kFenceNearSquared) {
      ++i;
    } else {
      std::copy(w + i, w + count, w + i - 1);
      --count;
    }
  }
  if (count > 1 && PlanSquared(w[0], w[count - 1]) < kFenceNearSquared) --count;
  return count;
}

}  // namespace

void MakeFence(const point* points, int32_t count, point* out, double width) {
  count = std::clamp(count, 0, kFenceMaxPoints);
  if (count == 0 || !points || !out) return;
  // Points equal in plan to their predecessor have no direction: one of
  // each run is kept.
  std::vector<point> p;
  p.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i)
    if (p.empty() || PlanSquared(p.back(), points[i]) > 0) p.push_back(points[i]);
  while (p.size() > 1 && PlanSquared(p.front(), p.back()) == 0) p.pop_back();
  const int32_t n = static_cast<int32_t>(p.size());
  point mn{}, mx{};
  poly_fix(p.data(), n, mn, mx);
  for (int32_t k = 0; k < n; ++k) {
    const point a = p[static_cast<size_t>((k + n - 1) % n)];
    const point c = p[static_cast<size_t>(k)];
    const point b = p[static_cast<size_t>((k + 1) % n)];
    point result = c;
    if (n >= 3) {
      const double la = std::sqrt(PlanSquared(a, c)), lb = std::sqrt(PlanSquared(c, b));
      const double dax = (c.x - a.x) / la, day = (c.y - a.y) / la;
      const double dbx = (b.x - c.x) / lb, dby = (b.y - c.y) / lb;
      const point oa{-day * width, dax * width, 0};
      const point ob{-dby * width, dbx * width, 0};
      point at{};
      if (FenceLineCross(point{a.x - oa.x, a.y - oa.y, 0}, point{c.x - oa.x, c.y - oa.y, 0},
                         point{c.x - ob.x, c.y - ob.y, 0}, point{b.x - ob.x, b.y - ob.y, 0}, at))
        result = at;
    }
    result.z = c.z;
    out[k] = result;
  }
  for (int32_t k = n; k < count; ++k) out[k] = out[n - 1];
}

void Plane_Wall_Fence(point p0, point p1, point p2, point p3, point p4, point p5, point* out, int32_t& count) {
  point w[6] = {p0, p1, p2, p3, p4, p5};
  count = DropNearPoints(w, 6);
  MakeFence(w, count, out, kFenceMargin);
}

void Round_Wall_Fence(RoundWallFence r) {
  std::array<point, kRoundWallPoints> w{};
  const double z = SavevarZBase();
  w[0] = r.p[0];
  double s1 = r.start1, e1 = r.end1;
  fixangs(s1, e1);
  const double step1 = (e1 - s1) / kArcSteps;
  for (int i = 1; i < kArcSteps; ++i) {
    const double a = s1 + i * step1;
    w[static_cast<size_t>(i)] = point{r.centre1.x + r.radius1 * std::cos(a), r.centre1.y + r.radius1 * std::sin(a), z};
  }
  w[16] = r.p[1];
  w[17] = r.p[2];
  w[18] = r.p[3];
  double s2 = r.start2, e2 = r.end2;
  fixangs(s2, e2);
  const double step2 = (s2 - e2) / kArcSteps;
  for (int i = 1; i < kArcSteps; ++i) {
    const double a = e2 + i * step2;
    w[static_cast<size_t>(18 + i)] =
        point{r.centre2.x + r.radius2 * std::cos(a), r.centre2.y + r.radius2 * std::sin(a), z};
  }
  w[34] = r.p[4];
  w[35] = r.p[5];
  const double width = (1 - std::fabs(std::cos(step2 / 2))) * r.radius2 + kFenceMargin;
  const int32_t count = DropNearPoints(w.data(), kRoundWallPoints);
  if (r.count) *r.count = count;
  if (r.out) MakeFence(w.data(), count, r.out, width);
}

int32_t boundary_search(point seed, lgl_addr& first, lgl_addr& last) {
  first = NilAddr();
  last = NilAddr();
  ModeRecord mode;
  mode_init1(mode);
  return bnd_trace_retry(seed, first, last, mode);
}

void RegisterFenceExports() {
  KRVN_REGISTER_EXPORT("MakeFence", &MakeFence, "void MakeFence(const point* points, int32_t count, point* out, double width)");
  KRVN_REGISTER_EXPORT("Plane_Wall_Fence", &Plane_Wall_Fence,
                       "void Plane_Wall_Fence(point p0, point p1, point p2, point p3, point p4, point p5, point* out, "
                       "int32_t& count)");
  KRVN_REGISTER_EXPORT("Round_Wall_Fence", &Round_Wall_Fence, "void Round_Wall_Fence(RoundWallFence r)");
  KRVN_REGISTER_EXPORT("boundary_search", &boundary_search,
                       "int32_t boundary_search(point seed, lgl_addr& first, lgl_addr& last)");
}

}  // namespace krvn
