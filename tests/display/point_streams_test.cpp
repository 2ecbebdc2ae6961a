// Entity point streams: which points each kind hands over, with which
// class, under the snap filter and without it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "display/point_streams.h"
#include "support/geometry_expect.h"
#include "support/krvn_test.h"

namespace krvn {
namespace {

struct Got {
  point p;
  int32_t cls;
};

class PointStreamsTest : public test::KrvnTest {
 protected:
  PipeCtx Ctx(bool filter) {
    PipeCtx c{};
    c.snap_filter = filter ? 1 : 0;
    c.curve_quality = 1;
    c.seg_count = 8;
    c.draw_edges = 1;
    c.curved_surfaces = 1;
    c.owner = &got;
    return c;
  }
  static void Keep(PipeCtx& c, point& p, const mat4& m, int32_t) {
    point r;
    pnt_xform(p, r, m);
    static_cast<std::vector<Got>*>(c.owner)->push_back({r, c.point_class});
  }
  std::vector<Got> Stream(PipeCtx c, const EntRecord& e) {
    got.clear();
    mat4 m;
    setident(m);
    ent_draw_pts(c, e, 0, m, &Keep);
    return got;
  }
  static void Modes(bool end, bool mid, bool divide, int32_t n) {
    SetSavevarSnapModes((end ? 1 << 1 : 0) | (mid ? 1 << 2 : 0) | (divide ? 1 << 11 : 0));
    SetSavevarSnapCount(n);
    SetSavevarSnapOffsetOn(false);
  }
  static EntRecord Line(point a, point b) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = a;
    e.line.p2 = b;
    return e;
  }
  static size_t Count(const std::vector<Got>& v, int32_t cls) {
    return static_cast<size_t>(std::count_if(v.begin(), v.end(), [&](const Got& g) { return g.cls == cls; }));
  }
  static bool Has(const std::vector<Got>& v, point p, int32_t cls) {
    return std::any_of(v.begin(), v.end(), [&](const Got& g) {
      return g.cls == cls && std::fabs(g.p.x - p.x) < 1e-9 && std::fabs(g.p.y - p.y) < 1e-9 && std::fabs(g.p.z - p.z) < 1e-9;
    });
  }
  std::vector<Got> got;
};

TEST_F(PointStreamsTest, ALineDividedInFourGivesItsDivisionClassesOrItsEndsWithoutTheFilter) {
  Modes(false, false, true, 4);
  const EntRecord e = Line({0, 0, 0}, {10, 0, 0});
  const std::vector<Got> v = Stream(Ctx(true), e);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_POINT_NEAR(v[0].p, (point{2.5, 0, 0}), 1e-12);
  EXPECT_EQ(v[0].cls, 12);
  EXPECT_POINT_NEAR(v[1].p, (point{5, 0, 0}), 1e-12);
  EXPECT_EQ(v[1].cls, 13);
  EXPECT_POINT_NEAR(v[2].p, (point{7.5, 0, 0}), 1e-12);
  EXPECT_EQ(v[2].cls, 12);
  const std::vector<Got> plain = Stream(Ctx(false), e);
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_EQ(plain[0].cls, 1);
  EXPECT_EQ(plain[1].cls, 1);
  EXPECT_EQ(divide_class(3, 7), 14);
  EXPECT_EQ(divide_class(4, 7), 14);
}

TEST_F(PointStreamsTest, ALineWithAHeightGivesItsFourCornersAndFourMidpoints) {
  Modes(true, true, false, 0);
  const std::vector<Got> v = Stream(Ctx(true), Line({0, 0, 0}, {10, 0, 3}));
  EXPECT_EQ(Count(v, 1), 4u);
  EXPECT_TRUE(Has(v, {10, 0, 3}, 1));
  EXPECT_TRUE(Has(v, {10, 0, 0}, 1));
  EXPECT_EQ(Count(v, 2), 4u);
  EXPECT_TRUE(Has(v, {5, 0, 0}, 2));
  EXPECT_TRUE(Has(v, {5, 0, 3}, 2));
  EXPECT_TRUE(Has(v, {0, 0, 1.5}, 2));
  EXPECT_TRUE(Has(v, {10, 0, 1.5}, 2));
}

TEST_F(PointStreamsTest, TheDistanceSnapAddsPointsFromEachEnd) {
  Modes(true, false, false, 0);
  SetSavevarSnapOffsetOn(true);
  SetSavevarSnapOffset(2);
  const std::vector<Got> v = Stream(Ctx(true), Line({0, 0, 0}, {10, 0, 0}));
  EXPECT_TRUE(Has(v, {2, 0, 0}, -1));
  EXPECT_TRUE(Has(v, {8, 0, 0}, -1));
  EXPECT_EQ(Count(v, -1), 2u);
}

TEST_F(PointStreamsTest, ASlabSideGivesTheMidpointsOfItsFourEdges) {
  Modes(false, true, false, 0);
  EntRecord e;
  ent_init(e, kEntSlab);
  const point sq[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  e.poly.nverts = 4;
  for (int i = 0; i < 4; ++i) e.poly.verts[i] = sq[i];
  e.poly.top = point{0, 0, 3};
  e.poly.isslab = 1;
  const std::vector<Got> v = Stream(Ctx(true), e);
  EXPECT_EQ(Count(v, 2), 16u);
  EXPECT_EQ(Count(v, 1), 0u);
  EXPECT_TRUE(Has(v, {5, 0, 0}, 2));
  EXPECT_TRUE(Has(v, {5, 0, 3}, 2));
  EXPECT_TRUE(Has(v, {10, 0, 1.5}, 2));
}

TEST_F(PointStreamsTest, APolygonWithHiddenEdgesStillGivesItsVertices) {
  EntRecord e;
  ent_init(e, kEntPolygon);
  e.poly.nverts = 3;
  const point tri[3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
  for (int i = 0; i < 3; ++i) {
    e.poly.verts[i] = tri[i];
    e.poly.edgeflags[i] = 0;
  }
  const std::vector<Got> v = Stream(Ctx(false), e);
  for (const point& p : tri) EXPECT_TRUE(Has(v, p, 1));
  // A damaged count streams nothing rather than reading past the record.
  e.poly.nverts = 300;
  EXPECT_TRUE(Stream(Ctx(false), e).empty());
}

TEST_F(PointStreamsTest, AFullCircleOfEightStepsGivesEachPointTwice) {
  EntRecord e;
  ent_init(e, kEntCircle);
  EntCircle c{};
  c.centre = point{0, 0, 100};
  c.radius = 1;
  c.startang = 0;
  c.endang = 2 * 3.14159265358979323846;
  c.z1 = c.z2 = 100;
  e.circle = c;
  const std::vector<Got> v = Stream(Ctx(false), e);
  ASSERT_EQ(v.size(), 16u);
  for (const Got& g : v) EXPECT_DOUBLE_EQ(g.p.z, 100);
  EXPECT_POINT_NEAR(v.back().p, (point{1, 0, 100}), 1e-12);
  // A step count that rounds to nothing takes one step instead of dividing
  // by zero.
  PipeCtx none = Ctx(false);
  none.seg_count = 0;
  const std::vector<Got> one = Stream(none, e);
  EXPECT_EQ(one.size(), 2u);
  for (const Got& g : one) EXPECT_TRUE(std::isfinite(g.p.x));
}

TEST_F(PointStreamsTest, ACylinderOfNoDivisionsStillStreamsFinitePoints) {
  EntRecord e;
  ent_init(e, kEntCylinder);
  EntCylinder y{};
  y.divs = 0;
  y.radius = 5;
  y.height = 10;
  y.startang = 0;
  y.endang = 3.14159265358979323846;
  e.cyl = y;
  const std::vector<Got> v = Stream(Ctx(false), e);
  ASSERT_FALSE(v.empty());
  for (const Got& g : v) EXPECT_TRUE(std::isfinite(g.p.x) && std::isfinite(g.p.z));
}

TEST_F(PointStreamsTest, AConeUnderMidpointModeGivesItsMidpointsAndItsStartAndApexOnce) {
  Modes(false, true, false, 0);
  EntRecord e;
  ent_init(e, kEntCone);
  EntCone k{};
  k.divs = 4;
  k.radius = 10;
  k.apex = point{0, 0, 20};
  k.startang = 0;
  k.endang = 3.14159265358979323846;
  e.cone = k;
  PipeCtx c = Ctx(true);
  c.point_class = 0;
  const std::vector<Got> v = Stream(c, e);
  ASSERT_EQ(v.size(), 7u);
  EXPECT_EQ(Count(v, 0), 2u);  // the start point and the apex, before any class
  EXPECT_TRUE(Has(v, {10, 0, 0}, 0));
  EXPECT_TRUE(Has(v, {0, 0, 20}, 0));
  EXPECT_EQ(Count(v, 2), 5u);
  EXPECT_TRUE(Has(v, {5, 0, 10}, 2));   // a generator
  EXPECT_TRUE(Has(v, {5, 5, 0}, 2));    // a base segment
  // With end points: the start, the apex and the three base points.
  Modes(true, false, false, 0);
  EXPECT_EQ(Count(Stream(Ctx(true), e), 1), 4u);
  // A count of nought from a damaged record walks in one step.
  k.divs = 0;
  e.cone = k;
  for (const Got& g : Stream(Ctx(false), e)) EXPECT_TRUE(std::isfinite(g.p.x));
}

TEST_F(PointStreamsTest, ATruncatedConesTopRingLiesAroundItsTopCentre) {
  EntRecord e;
  ent_init(e, kEntTruncCone);
  EntTruncCone k{};
  k.divs = 4;
  k.topcentre = point{10, 0, 50};
  k.radius1 = 20;
  k.radius2 = 5;
  k.startang = 0;
  k.endang = 2 * 3.14159265358979323846;
  e.tcone = k;
  const std::vector<Got> v = Stream(Ctx(false), e);
  EXPECT_TRUE(Has(v, {15, 0, 50}, 1));
  EXPECT_TRUE(Has(v, {10, 5, 50}, 1));
  EXPECT_TRUE(Has(v, {0, 20, 0}, 1));
}

TEST_F(PointStreamsTest, ATorusInPlanGivesItsUpperHalfAndAnyCountOfStepsFitsItsRings) {
  constexpr double kPi = 3.14159265358979323846;
  EntRecord e;
  ent_init(e, kEntTorus);
  EntTorus t{};
  t.divs1 = 8;
  t.divs2 = 8;
  t.radius1 = 100;
  t.radius2 = 10;
  t.startang1 = 0;
  t.endang1 = 2 * kPi;
  t.startang2 = 0;
  t.endang2 = 2 * kPi;
  e.torus = t;
  PipeCtx plan = Ctx(false);
  plan.plan_simplify = 1;
  std::vector<Got> v = Stream(plan, e);
  ASSERT_FALSE(v.empty());
  for (const Got& g : v) EXPECT_GE(g.p.z, -1e-9);
  PipeCtx view = Ctx(false);
  view.view_mode = 1;
  v = Stream(view, e);
  EXPECT_TRUE(std::any_of(v.begin(), v.end(), [](const Got& g) { return g.p.z < -5; }));
  // Counts far above 128 steps, with the meridian midpoints that read the
  // previous ring.
  t.divs1 = 500;
  t.divs2 = 300;
  e.torus = t;
  Modes(true, true, false, 0);
  PipeCtx filtered = Ctx(true);
  filtered.view_mode = 1;
  v = Stream(filtered, e);
  EXPECT_GT(Count(v, 1), 500u * 300u);
  EXPECT_GT(Count(v, 2), 500u * 300u);
}

TEST_F(PointStreamsTest, ASphereInPlanGivesItsUpperHemisphereUpToTheNorthPole) {
  constexpr double kPi = 3.14159265358979323846;
  EntRecord e;
  ent_init(e, kEntSphere);
  EntSphere sp{};
  sp.divs1 = 8;
  sp.divs2 = 8;
  sp.radius = 10;
  sp.startang1 = 0;
  sp.endang1 = 2 * kPi;
  sp.startang2 = -kPi / 2;
  sp.endang2 = kPi / 2;
  e.sphere = sp;
  PipeCtx plan = Ctx(false);
  plan.plan_simplify = 1;
  std::vector<Got> v = Stream(plan, e);
  ASSERT_FALSE(v.empty());
  for (const Got& g : v) EXPECT_GE(g.p.z, -1e-9);
  EXPECT_TRUE(Has(v, {0, 0, 10}, 1));
  PipeCtx view = Ctx(false);
  view.view_mode = 1;
  v = Stream(view, e);
  EXPECT_TRUE(Has(v, {0, 0, -10}, 1));
  EXPECT_TRUE(Has(v, {0, 0, 10}, 1));
  EXPECT_TRUE(Has(v, {10, 0, 0}, 1));
  for (const Got& g : v) EXPECT_NEAR(std::sqrt(g.p.x * g.p.x + g.p.y * g.p.y + g.p.z * g.p.z), 10, 1e-9);
}

TEST_F(PointStreamsTest, AnEllipseIsStreamedOnItsOwnOutlineAndAZeroAxisGivesNothing) {
  EntRecord e;
  ent_init(e, kEntEllipse);
  EntEllipse el{};
  el.centre = point{100, 50, 7};
  el.xrad = 20;
  el.yrad = 10;
  el.startang = 0;
  el.endang = 2 * 3.14159265358979323846;
  el.z1 = el.z2 = 7;
  e.ellipse = el;
  for (const int32_t viewMode : {0, 1}) {
    PipeCtx c = Ctx(false);
    c.view_mode = viewMode;
    c.plan_simplify = 1;  // in plan: streamed as an arc under the ellipse's own matrix
    const std::vector<Got> v = Stream(c, e);
    ASSERT_FALSE(v.empty()) << viewMode;
    for (const Got& g : v) {
      const double u = (g.p.x - 100) / 20, w = (g.p.y - 50) / 10;
      EXPECT_NEAR(u * u + w * w, 1, 1e-9) << viewMode;
      EXPECT_NEAR(g.p.z, 7, 1e-12);
    }
  }
  el.yrad = 0;
  e.ellipse = el;
  EXPECT_TRUE(Stream(Ctx(false), e).empty());
}

TEST_F(PointStreamsTest, ATextGivesItsBoxCornersAndUnderMidpointModeOnlyNothing) {
  EntRecord e;
  ent_init(e, kEntText);
  e.text.p1 = point{0, 0, 0};
  e.text.p2 = point{0, 0, 0};
  e.text.size = 10;
  e.text.aspect = 1;
  e.text.text.set("ABC");
  const std::vector<Got> v = Stream(Ctx(false), e);
  EXPECT_EQ(Count(v, 1), 4u);
  EXPECT_EQ(Count(v, 2), 5u);
  Modes(false, true, false, 0);
  EXPECT_TRUE(Stream(Ctx(true), e).empty());
}

}  // namespace
}  // namespace krvn
