#include "exchange/dwg/dxf_geometry.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace krvn::dxf {
namespace {

void ExpectPoint(point p, double x, double y, double z, double tol = 1e-12) {
  EXPECT_NEAR(p.x, x, tol);
  EXPECT_NEAR(p.y, y, tol);
  EXPECT_NEAR(p.z, z, tol);
}

mat4 Identity() {
  mat4 m{};
  setident(m);
  return m;
}

std::vector<std::pair<point, point>> Segments(const DxfSpline& s, const mat4& m = Identity()) {
  std::vector<std::pair<point, point>> out;
  SplineEvaluate(s, m, [&](point a, point b) { out.emplace_back(a, b); });
  return out;
}

TEST(DxfOcs, ClassesAndMatricesOfNormals) {
  mat4 m{};
  point up{0, 0, 1};
  EXPECT_EQ(OcsFromNormal(up, m), kOcsWorldZ);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(m[r][c], r == c ? 1.0 : 0.0);
  point none{0, 0, 0};
  EXPECT_EQ(OcsClassify(none), kOcsWorldZ);
  // A normal a writer rounded off from the Z axis, or of another length,
  // is the Z axis.
  for (point nearUp : {point{1e-9, -2e-9, 0.99999999999}, point{0, 0, 5}, point{3e-7, 0, 2}}) {
    EXPECT_EQ(OcsFromNormal(nearUp, m), kOcsWorldZ) << nearUp.x << " " << nearUp.z;
    ExpectPoint(nearUp, 0, 0, 1, 0);
  }
  point longDown{0, 0, -4};
  EXPECT_EQ(OcsClassify(longDown), kOcsNegativeZ);
  ExpectPoint(longDown, 0, 0, -1, 0);

  point down{1e-7, -1e-7, -1};
  EXPECT_EQ(OcsFromNormal(down, m), kOcsNegativeZ);
  ExpectPoint(down, 0, 0, -1, 0);
  ExpectPoint({m[0][0], m[0][1], m[0][2]}, -1, 0, 0);
  ExpectPoint({m[1][0], m[1][1], m[1][2]}, 0, 1, 0);
  ExpectPoint({m[2][0], m[2][1], m[2][2]}, 0, 0, -1);

  point side{1, 0, 0};
  EXPECT_EQ(OcsFromNormal(side, m), kOcsOther);
  ExpectPoint({m[0][0], m[0][1], m[0][2]}, 0, 1, 0);
  ExpectPoint({m[1][0], m[1][1], m[1][2]}, 0, 0, 1);

  // Near the Z axis the world Y axis picks the X axis; beyond 1/64 world Z.
  point ax{}, ay{};
  OcsAxes(UnitVec3(0.01, 0, 0.99995), ax, ay);
  EXPECT_GT(ax.x, 0.99);  // Wy x N points along +X
  OcsAxes(UnitVec3(0.02, 0, 0.9998), ax, ay);
  EXPECT_GT(ax.y, 0.99);  // Wz x N points along +Y
  EXPECT_NEAR(Dot3(ax, ay), 0, 1e-12);
}

TEST(DxfOcs, InsertDecomposeOfAMirroredScale) {
  mat4 m{};
  setscale(m, 2, 3, -1);
  point n{}, p{}, s{};
  double r = 1;
  InsertDecompose(m, n, p, s, r);
  ExpectPoint(n, 0, 0, 1);
  ExpectPoint(p, 0, 0, 0);
  ExpectPoint(s, 2, 3, -1);
  EXPECT_EQ(r, 0);

  // A rotated, moved instance: the rotation and the insertion come back.
  mat4 q{};
  setscale(q, 2, 2, 2);
  catrotate(q, 0.5, 2);
  cattran(q, 10, 20, 30);
  InsertDecompose(q, n, p, s, r);
  ExpectPoint(n, 0, 0, 1);
  ExpectPoint(p, 10, 20, 30);
  ExpectPoint(s, 2, 2, 2);
  EXPECT_NEAR(r, 0.5, 1e-12);
  MatrixDecompose(q, p, s, r);
  ExpectPoint(p, 10, 20, 30);
  EXPECT_NEAR(r, 0.5, 1e-12);
}

TEST(DxfSpline, SegmentCountsOfControlForms) {
  DxfSpline linear;
  linear.degree = 1;
  linear.control = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}};
  const auto lin = Segments(linear);
  ASSERT_EQ(lin.size(), 4u);
  ExpectPoint(lin[3].second, 2, 2, 0);

  DxfSpline cubic;
  cubic.degree = 3;
  cubic.control = {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}};
  const auto cub = Segments(cubic);
  ASSERT_EQ(cub.size(), 10u);
  ExpectPoint(cub.front().first, 0, 0, 0);
  ExpectPoint(cub.back().second, 4, 0, 0);
  ExpectPoint(cub[4].second, 2, 1.5, 0);  // the middle of the symmetric Bezier

  // Repeated interior knots leave an empty span that gives nothing.
  DxfSpline repeated = cubic;
  repeated.control.push_back({5, 1, 0});
  repeated.control.push_back({6, 0, 0});
  repeated.knots = {0, 0, 0, 0, 0.5, 0.5, 1, 1, 1, 1};
  EXPECT_EQ(Segments(repeated).size(), 20u);

  // Knots that do not fit the control points fall back to the clamped vector.
  DxfSpline wrong = cubic;
  wrong.knots = {0, 1};
  EXPECT_EQ(Segments(wrong).size(), 10u);
}

TEST(DxfSpline, RationalQuarterCircleLiesOnTheUnitCircle) {
  DxfSpline arc;
  arc.degree = 2;
  arc.flags = 4 | 8;
  arc.control = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  arc.weights = {1, std::sqrt(0.5), 1};
  arc.knots = {0, 0, 0, 1, 1, 1};
  const auto segs = Segments(arc);
  ASSERT_EQ(segs.size(), 10u);
  for (const auto& [a, b] : segs) {
    EXPECT_NEAR(std::hypot(a.x, a.y), 1.0, 1e-9);
    EXPECT_NEAR(std::hypot(b.x, b.y), 1.0, 1e-9);
  }
  ExpectPoint(segs.back().second, 0, 1, 0);

  // The matrix moves the samples.
  mat4 m{};
  settran(m, 5, 0, 0);
  ExpectPoint(Segments(arc, m).front().first, 6, 0, 0);
}

TEST(DxfSpline, FitPointSplinePassesThroughItsPoints) {
  DxfSpline fit;
  fit.fit = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 1}, {4, 0, 0}};
  const auto segs = Segments(fit);
  ASSERT_EQ(segs.size(), 40u);  // four spans of ten
  for (size_t i = 0; i < fit.fit.size(); ++i) {
    const point q = fit.fit[i];
    const point at = i == 0 ? segs.front().first : segs[i * 10 - 1].second;
    ExpectPoint(at, q.x, q.y, q.z, 1e-9);
  }
  // Two fit points: the straight segment between them.
  DxfSpline two;
  two.fit = {{0, 0, 0}, {3, 3, 0}, {3, 3, 0}};
  const auto line = Segments(two);
  ASSERT_EQ(line.size(), 10u);
  for (const auto& [a, b] : line) EXPECT_NEAR(a.x, a.y, 1e-12);
  // One fit point or nothing: no segments, no fault.
  DxfSpline one;
  one.fit = {{1, 1, 1}};
  EXPECT_TRUE(Segments(one).empty());
  EXPECT_TRUE(Segments(DxfSpline{}).empty());
}

}  // namespace
}  // namespace krvn::dxf
