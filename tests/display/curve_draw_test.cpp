#include "display/curve_draw.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "display/entity_draw.h"
#include "display_list_fixture.h"

namespace krvn {
namespace {

using test::P;

struct Seg {
  point p1;
  point p2;
};

struct Drawn {
  std::vector<Seg> segs;
  std::vector<std::pair<point, int32_t>> marks;
};

class CurveDrawTest : public test::DisplayListTest {
 protected:
  static void Keep(PipeCtx& c, point p1, point p2, const mat4&, const PipePen&, int32_t, TKVAddrSpace*) {
    static_cast<Drawn*>(c.owner)->segs.push_back({p1, p2});
  }
  static void Mark(PipeCtx& c, point p, int32_t kind, const mat4&, const PipePen&, int32_t) {
    static_cast<Drawn*>(c.owner)->marks.push_back({p, kind});
  }

  // The model segments and markers the entity's routine hands over when
  // drawn through the dispatcher in a plan view.
  Drawn DrawModel(const EntRecord& e, PipeCtx c) {
    Drawn d;
    c.owner = &d;
    draw_ent(c, e, 1, false, Ident(), &Keep, &Mark);
    return d;
  }
  Drawn DrawModel(const EntRecord& e) { return DrawModel(e, Context()); }

  static mat4 Ident() {
    mat4 m;
    setident(m);
    return m;
  }

  static EntRecord Curve(int32_t kind, std::vector<point> pts, int32_t order = 4) {
    EntRecord e;
    ent_init(e, kind);
    e.curve.order = order;
    e.curve.npts = static_cast<int32_t>(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) e.curve.pts[i] = pts[i];
    e.color = 1;
    return e;
  }

  static EntRecord Spline(std::vector<point> pts, int32_t endmode, int32_t divs, double tension = 1.0) {
    EntRecord e;
    ent_init(e, kEntSpline);
    e.spline.npts = static_cast<int32_t>(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) e.spline.pts[i] = pts[i];
    e.spline.endmode = endmode;
    e.spline.divs = divs;
    e.spline.tension = tension;
    e.color = 1;
    return e;
  }

  // Each segment starts where the one before ended.
  static bool Chained(const std::vector<Seg>& segs, double tol = 0) {
    for (size_t i = 1; i < segs.size(); ++i)
      if (std::fabs(segs[i].p1.x - segs[i - 1].p2.x) > tol || std::fabs(segs[i].p1.y - segs[i - 1].p2.y) > tol)
        return false;
    return true;
  }
};

TEST_F(CurveDrawTest, AnOrderThreeBSplineOfThreePointsIsTheParabola) {
  const EntRecord e = Curve(kEntBSpline, {P(0, 0), P(1, 2), P(2, 0)}, 3);
  const Drawn d = DrawModel(e);
  ASSERT_EQ(d.segs.size(), 25u);
  EXPECT_TRUE(Chained(d.segs));
  EXPECT_POINT_NEAR(d.segs.front().p1, P(0, 0), 1e-12);
  // The 11th point of the walk, u = 0.4.
  EXPECT_POINT_NEAR(d.segs[10].p1, P(0.8, 0.96), 1e-12);
  EXPECT_EQ(d.segs.back().p2.x, 2.0);
  EXPECT_EQ(d.segs.back().p2.y, 0.0);
}

TEST_F(CurveDrawTest, ABezierCurveRunsFromItsFirstToItsLastPointThroughTheMiddle) {
  const EntRecord e = Curve(kEntBezier, {P(0, 0), P(1, 2), P(2, 0)});
  const Drawn d = DrawModel(e);
  ASSERT_EQ(d.segs.size(), 20u);
  EXPECT_TRUE(Chained(d.segs));
  EXPECT_POINT_NEAR(d.segs.front().p1, P(0, 0), 1e-12);
  EXPECT_POINT_NEAR(d.segs[9].p2, P(1, 1), 1e-12);
  EXPECT_POINT_NEAR(d.segs.back().p2, P(2, 0), 1e-12);
}

TEST_F(CurveDrawTest, TheCurveQualitySetsTheSegmentCount) {
  struct Case {
    double quality;
    size_t bezier;
    size_t bspline;
  } cases[] = {{0.5, 20, 25}, {1.0, 20, 25}, {2.4, 40, 50}, {2.5, 40, 50}, {3.5, 80, 100}};
  for (const Case& k : cases) {
    PipeCtx c = Context();
    c.curve_quality = k.quality;
    EXPECT_EQ(DrawModel(Curve(kEntBezier, {P(0, 0), P(1, 2), P(2, 0), P(3, 1)}), c).segs.size(), k.bezier)
        << k.quality;
    EXPECT_EQ(DrawModel(Curve(kEntBSpline, {P(0, 0), P(1, 2), P(2, 0), P(3, 1)}, 3), c).segs.size(), k.bspline)
        << k.quality;
  }
}

TEST_F(CurveDrawTest, AnOrderTwoBSplineIsItsControlPolygon) {
  const std::vector<point> pts{P(0, 0), P(4, 0), P(4, 3), P(0, 3)};
  const Drawn d = DrawModel(Curve(kEntBSpline, pts, 2));
  ASSERT_EQ(d.segs.size(), 25u);
  for (const Seg& s : d.segs)
    for (point p : {s.p1, s.p2}) {
      const bool onPolygon = std::fabs(p.y) < 1e-12 || std::fabs(p.x - 4) < 1e-12 || std::fabs(p.y - 3) < 1e-12;
      EXPECT_TRUE(onPolygon) << p.x << " " << p.y;
    }
  EXPECT_EQ(d.segs.back().p2.x, 0.0);
  EXPECT_EQ(d.segs.back().p2.y, 3.0);
}

TEST_F(CurveDrawTest, ShortAndDamagedControlPointCounts) {
  PipeCtx c = Context();
  c.ref_points = 1;
  const Drawn two = DrawModel(Curve(kEntBezier, {P(1, 1), P(5, 2)}), c);
  ASSERT_EQ(two.segs.size(), 1u);
  EXPECT_POINT_NEAR(two.segs[0].p2, P(5, 2), 0);
  EXPECT_EQ(two.marks.size(), 2u);

  const Drawn one = DrawModel(Curve(kEntBSpline, {P(1, 1)}, 3), c);
  EXPECT_TRUE(one.segs.empty());
  ASSERT_EQ(one.marks.size(), 1u);
  EXPECT_EQ(one.marks[0].second, 3);

  std::vector<point> twenty;
  for (int i = 0; i < 20; ++i) twenty.push_back(P(i, i % 3));
  for (int32_t kind : {kEntBezier, kEntBSpline}) {
    EntRecord full = Curve(kind, twenty, 3);
    const Drawn want = DrawModel(full, c);
    full.curve.npts = 1000000;
    const Drawn got = DrawModel(full, c);
    ASSERT_EQ(got.segs.size(), want.segs.size()) << kind;
    EXPECT_EQ(got.marks.size(), 20u);
    EXPECT_POINT_NEAR(got.segs.back().p2, want.segs.back().p2, 0);
    full.curve.npts = -5;
    EXPECT_TRUE(DrawModel(full, c).segs.empty());
  }
  // Orders no basis can have still finish, on the last point.
  for (int32_t order : {0, -7, 21, 1 << 30}) {
    const Drawn d = DrawModel(Curve(kEntBSpline, twenty, order), c);
    ASSERT_EQ(d.segs.size(), 25u) << order;
    EXPECT_POINT_NEAR(d.segs.back().p2, P(19, 1), 0) << order;
  }
}

TEST_F(CurveDrawTest, ACurveWithAHeightIsAFenceOnlyOutsideThePlan) {
  EntRecord e = Curve(kEntBezier, {P(0, 0), P(1, 2), P(2, 0)});
  e.curve.z1 = 1;
  e.curve.z2 = 5;
  PipeCtx c = Context();
  c.plan_simplify = 1;
  c.clip_cube = 0;
  const Drawn plan = DrawModel(e, c);
  ASSERT_EQ(plan.segs.size(), 20u);
  for (const Seg& s : plan.segs) EXPECT_EQ(s.p1.z, 1.0);
  c.view_mode = 3;
  const Drawn view = DrawModel(e, c);
  ASSERT_EQ(view.segs.size(), 80u);
  // Base, up at the start, top, down at the end.
  EXPECT_POINT_NEAR(view.segs[1].p2, P(0, 0, 5), 0);
  EXPECT_POINT_NEAR(view.segs[3].p2, view.segs[0].p2, 0);
  c.drag_mode = 53;
  EXPECT_EQ(DrawModel(e, c).segs.size(), 20u);
}

TEST_F(CurveDrawTest, TheContextsOvershootComesBackAfterACurve) {
  PipeCtx c = Context();
  c.global_overshoot = 1;
  uint8_t seen = 9;
  c.owner = &seen;
  auto spy = [](PipeCtx& cx, point, point, const mat4&, const PipePen&, int32_t, TKVAddrSpace*) {
    *static_cast<uint8_t*>(cx.owner) = cx.global_overshoot;
  };
  draw_ent(c, Curve(kEntBezier, {P(0, 0), P(1, 2), P(2, 0)}), 1, false, Ident(), spy, &Mark);
  EXPECT_EQ(seen, 0);
  EXPECT_EQ(c.global_overshoot, 1);
  seen = 9;
  draw_ent(c, Spline({P(0, 0), P(1, 2), P(2, 0)}, 0, 4), 1, false, Ident(), spy, &Mark);
  EXPECT_EQ(seen, 0);
  EXPECT_EQ(c.global_overshoot, 1);
}

TEST_F(CurveDrawTest, AClosedSplineOfASquareReturnsToItsFirstPoint) {
  const std::vector<point> pts{P(0, 0), P(10, 0), P(10, 10), P(0, 10)};
  const Drawn d = DrawModel(Spline(pts, 1, 6));
  ASSERT_EQ(d.segs.size(), 24u);
  EXPECT_TRUE(Chained(d.segs, 1e-9));
  for (size_t span = 0; span < 4; ++span) {
    EXPECT_POINT_NEAR(d.segs[span * 6].p1, pts[span], 1e-9);
    EXPECT_POINT_NEAR(d.segs[span * 6 + 5].p2, pts[(span + 1) % 4], 1e-9);
  }
  // Symmetric about the square's centre: the first span bulges outwards.
  EXPECT_LT(d.segs[2].p2.y, 0);
}

TEST_F(CurveDrawTest, AnOpenSplinePassesThroughItsPointsAndHonoursGivenTangents) {
  const std::vector<point> pts{P(0, 0), P(10, 5), P(20, 0), P(30, 5), P(40, 0)};
  const Drawn natural = DrawModel(Spline(pts, 0, 8));
  ASSERT_EQ(natural.segs.size(), 32u);
  EXPECT_TRUE(Chained(natural.segs, 1e-9));
  for (size_t i = 0; i < pts.size(); ++i)
    EXPECT_POINT_NEAR(i == 0 ? natural.segs[0].p1 : natural.segs[i * 8 - 1].p2, pts[i], 1e-9) << i;

  // Tangent points on the extensions of the first and last chords.
  EntRecord e = Spline(pts, 2, 50);
  e.spline.tan1 = P(-10, -5);
  e.spline.tan2 = P(50, -5);
  const Drawn given = DrawModel(e);
  ASSERT_EQ(given.segs.size(), 200u);
  auto direction = [](Seg s) { return std::atan2(s.p2.y - s.p1.y, s.p2.x - s.p1.x); };
  EXPECT_NEAR(direction(given.segs.front()), std::atan2(5.0, 10.0), 0.02);
  EXPECT_NEAR(direction(given.segs.back()), std::atan2(-5.0, 10.0), 0.02);
}

TEST_F(CurveDrawTest, ShortAndDamagedSplines) {
  PipeCtx c = Context();
  c.ref_points = 1;
  struct Case {
    const char* what;
    EntRecord e;
    size_t segs;
    size_t marks;
  } cases[] = {
      {"open, two points", Spline({P(0, 0), P(5, 5)}, 0, 8), 1, 2},
      {"open, one point", Spline({P(1, 1)}, 0, 8), 0, 1},
      {"given tangents, two points", Spline({P(0, 0), P(5, 5)}, 2, 8), 1, 4},
      {"no steps", Spline({P(0, 0), P(5, 5), P(9, 0), P(12, 3)}, 0, 0), 0, 4},
      {"unknown end mode", Spline({P(0, 0), P(5, 5), P(9, 0), P(12, 3)}, 7, 8), 0, 4},
      {"closed, three points", Spline({P(0, 0), P(5, 5), P(9, 0)}, 1, 4), 12, 3},
  };
  for (const Case& k : cases) {
    const Drawn d = DrawModel(k.e, c);
    EXPECT_EQ(d.segs.size(), k.segs) << k.what;
    EXPECT_EQ(d.marks.size(), k.marks) << k.what;
  }
  const Drawn two = DrawModel(cases[0].e, c);
  ASSERT_EQ(two.segs.size(), 1u);
  EXPECT_POINT_NEAR(two.segs[0].p2, P(5, 5), 0);

  EntRecord full = Spline(std::vector<point>(256, P(3, 3)), 0, 1);
  for (int i = 0; i < 256; ++i) full.spline.pts[i] = P(i, i % 2);
  const size_t want = DrawModel(full, c).segs.size();
  full.spline.npts = 5000;
  const Drawn got = DrawModel(full, c);
  EXPECT_EQ(got.segs.size(), want);
  EXPECT_EQ(got.marks.size(), 256u);
}

TEST_F(CurveDrawTest, ACurveDrawnOnScreenInksAlongItsPath) {
  EntRecord e = Curve(kEntBSpline, {P(20, 20), P(100, 90), P(180, 20)}, 3);
  AddEntity(e, layer);
  PipeCtx c = Context();
  draw_ent(c, e, 1, true, view_matrix, &pipe_line_cb, &pipe_poly_cb);
  // The apex of the parabola, (100, 55).
  EXPECT_EQ(platform::DevicePixel(surface->BackBuffer(), 100, 55), test::kRed);
  EXPECT_EQ(platform::DevicePixel(surface->BackBuffer(), 100, 70), test::kWhite);
  EXPECT_GT(Inked(surface->BackBuffer()), 150);
}

}  // namespace
}  // namespace krvn
