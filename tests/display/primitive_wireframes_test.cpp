// Wireframes of the curved 3D primitives drawn through draw_ent into a
// callback that keeps each segment (in the primitive's own coordinates)
// and each marker: the counts of the arc-walk rule, the plan
// simplification of tori and spheres, and step counts beyond one ring
// store or below one step.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "database/address_space.h"
#include "database/entity_store.h"
#include "database/poly_vertices.h"
#include "display/entity_draw.h"
#include "display/primitive_wireframes.h"
#include "display_list_fixture.h"
#include "support/geometry_expect.h"

namespace krvn {
namespace {

constexpr double kPi = std::numbers::pi;

struct Seg {
  point p1;
  point p2;
};

struct Kept {
  std::vector<Seg> segs;
  std::vector<point> marks;
};

class PrimitiveWireframesTest : public test::DisplayListTest {
 protected:
  PipeCtx Ctx() {
    PipeCtx c = Context();
    c.owner = &kept;
    c.draw_edges = 1;
    c.curved_surfaces = 1;
    c.patch_surface = 1;
    c.view_mode = 3;
    c.plan_simplify = 0;
    c.seg_override = 0;
    c.ref_points = 0;
    c.key_points = 0;
    c.control_net = 0;
    c.control_points = 0;
    c.poll_break = 0;
    return c;
  }
  static void KeepSeg(PipeCtx& c, point p1, point p2, const mat4&, const PipePen&, int32_t, TKVAddrSpace*) {
    static_cast<Kept*>(c.owner)->segs.push_back({p1, p2});
  }
  static void KeepMark(PipeCtx& c, point p, int32_t, const mat4&, const PipePen&, int32_t) {
    static_cast<Kept*>(c.owner)->marks.push_back(p);
  }
  size_t Draw(PipeCtx& c, const EntRecord& e) {
    kept = Kept{};
    mat4 m;
    setident(m);
    const int32_t depth = c.xform_depth;
    draw_ent(c, e, 1, false, m, &KeepSeg, &KeepMark);
    EXPECT_EQ(c.xform_depth, depth);
    return kept.segs.size();
  }
  static EntRecord Of(int32_t kind) {
    EntRecord e;
    ent_init(e, kind);
    mat4 m;
    setident(m);
    e.matrix = m;
    return e;
  }
  bool Has(point a, point b) const {
    for (const Seg& s : kept.segs)
      if ((Near(s.p1, a) && Near(s.p2, b)) || (Near(s.p1, b) && Near(s.p2, a))) return true;
    return false;
  }
  static bool Near(point a, point b) {
    return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9 && std::fabs(a.z - b.z) < 1e-9;
  }
  Kept kept;
};

TEST_F(PrimitiveWireframesTest, AHalfConeOfFourStepsDrawsTwoBaseSegmentsAndThreeGeneratorsAndItsDiameterWhenClosed) {
  EntRecord e = Of(kEntCone);
  e.cone.divs = 4;
  e.cone.radius = 10;
  e.cone.apex = point{0, 0, 20};
  e.cone.startang = 0;
  e.cone.endang = kPi;
  PipeCtx c = Ctx();
  ASSERT_EQ(Draw(c, e), 5u);
  const point apex{0, 0, 20};
  EXPECT_TRUE(Has({10, 0, 0}, {0, 10, 0}));
  EXPECT_TRUE(Has({0, 10, 0}, {-10, 0, 0}));
  for (const point& p : {point{10, 0, 0}, point{0, 10, 0}, point{-10, 0, 0}}) EXPECT_TRUE(Has(p, apex));
  e.cone.closed = 1;
  ASSERT_EQ(Draw(c, e), 6u);
  EXPECT_TRUE(Has({10, 0, 0}, {-10, 0, 0}));
  // Markers go out without the wireframe: the axis points, then the ends.
  c.draw_edges = 0;
  c.ref_points = 1;
  c.key_points = 1;
  EXPECT_EQ(Draw(c, e), 0u);
  ASSERT_EQ(kept.marks.size(), 5u);
  EXPECT_POINT_NEAR(kept.marks[1], (point{0, 0, 10}), 1e-12);
}

TEST_F(PrimitiveWireframesTest, ATruncatedConesTopCircleLiesAroundItsTopCentre) {
  EntRecord e = Of(kEntTruncCone);
  e.tcone.divs = 4;
  e.tcone.topcentre = point{10, 0, 50};
  e.tcone.radius1 = 20;
  e.tcone.radius2 = 5;
  e.tcone.startang = 0;
  e.tcone.endang = kPi;
  PipeCtx c = Ctx();
  c.key_points = 1;
  // Two base, two top segments and three generators.
  ASSERT_EQ(Draw(c, e), 7u);
  EXPECT_TRUE(Has({15, 0, 50}, {10, 5, 50}));
  EXPECT_TRUE(Has({20, 0, 0}, {15, 0, 50}));
  ASSERT_EQ(kept.marks.size(), 4u);
  EXPECT_POINT_NEAR(kept.marks[2], (point{15, 0, 50}), 1e-12);
  EXPECT_POINT_NEAR(kept.marks[3], (point{5, 0, 50}), 1e-12);
}

TEST_F(PrimitiveWireframesTest, TheTorusAndTheSphereShowOnlyTheirUpperHalfInAPlainPlan) {
  EntRecord torus = Of(kEntTorus);
  torus.torus.divs1 = 8;
  torus.torus.divs2 = 8;
  torus.torus.radius1 = 20;
  torus.torus.radius2 = 5;
  torus.torus.startang1 = 0;
  torus.torus.endang1 = 2 * kPi;
  torus.torus.startang2 = 0;
  torus.torus.endang2 = 2 * kPi;
  EntRecord sphere = Of(kEntSphere);
  sphere.sphere.divs1 = 8;
  sphere.sphere.divs2 = 8;
  sphere.sphere.radius = 10;
  sphere.sphere.startang1 = 0;
  sphere.sphere.endang1 = 2 * kPi;
  sphere.sphere.startang2 = 1.5 * kPi;  // the latitudes -pi/2..pi/2 as stored
  sphere.sphere.endang2 = 2.5 * kPi;

  auto lowest = [this] {
    double z = 1e300;
    for (const Seg& s : kept.segs) z = std::min({z, s.p1.z, s.p2.z});
    return z;
  };
  PipeCtx c = Ctx();
  c.view_mode = 0;
  c.plan_simplify = 1;
  ASSERT_GT(Draw(c, torus), 0u);
  EXPECT_GE(lowest(), -1e-9);
  ASSERT_GT(Draw(c, sphere), 0u);
  EXPECT_GE(lowest(), -1e-9);
  EXPECT_TRUE(Has({10, 0, 0}, {10 * std::cos(kPi / 4), 10 * std::sin(kPi / 4), 0}));  // the equator
  bool toPole = false;
  for (const Seg& s : kept.segs) toPole |= Near(s.p2, {0, 0, 10});
  EXPECT_TRUE(toPole);

  // Projected: the whole tube, and the sphere from the south pole up.
  c.view_mode = 3;
  ASSERT_GT(Draw(c, torus), 0u);
  EXPECT_NEAR(lowest(), -5, 1e-9);
  ASSERT_GT(Draw(c, sphere), 0u);
  EXPECT_NEAR(lowest(), -10, 1e-9);
}

TEST_F(PrimitiveWireframesTest, StepCountsBeyondOneRingStoreAndBelowOneStepAreDrawnWhole) {
  EntRecord e = Of(kEntTorus);
  e.torus.divs1 = 200;
  e.torus.divs2 = 0;  // one step: the rings at the tube's start and end
  e.torus.radius1 = 20;
  e.torus.radius2 = 5;
  e.torus.startang1 = 0;
  e.torus.endang1 = 2 * kPi;
  e.torus.startang2 = 0;
  e.torus.endang2 = 2 * kPi;
  PipeCtx c = Ctx();
  const size_t n = Draw(c, e);
  // Two rings of 200 (or 201) parallels joined point by point.
  EXPECT_GE(n, 2u * 200 + 201);
  EXPECT_LE(n, 2u * 201 + 202);
  const double step = 2 * kPi / 200;
  EXPECT_TRUE(Has({25, 0, 0}, {25 * std::cos(step), 25 * std::sin(step), 0}));

  EntRecord cone = Of(kEntCone);
  cone.cone.divs = 0;
  cone.cone.radius = 10;
  cone.cone.apex = point{0, 0, 5};
  cone.cone.startang = 0;
  cone.cone.endang = kPi;
  EXPECT_EQ(Draw(c, cone), 3u);  // one base segment and two generators

  // Angles that are not finite draw nothing.
  cone.cone.endang = std::nan("");
  EXPECT_EQ(Draw(c, cone), 0u);
}

TEST_F(PrimitiveWireframesTest, APatchOfEightStepsEachWayDrawsNineLinesOfEightAndTheirJoins) {
  EntRecord e = Of(kEntPatch);
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) e.patch.cpts[i * 4 + k] = point{10.0 * k, 10.0 * i, (i == 1 && k == 1) ? 5.0 : 0.0};
  e.patch.udivs = 8;
  e.patch.vdivs = 8;
  PipeCtx c = Ctx();
  ASSERT_EQ(Draw(c, e), 9u * 8 + 8u * 9);
  EXPECT_TRUE(Has({0, 0, 0}, {0, 30.0 / 8, 0}) || Has({0, 0, 0}, {30.0 / 8, 0, 0}));
  // The net alone: three segments per row and per column.
  c.patch_surface = 0;
  c.control_net = 1;
  EXPECT_EQ(Draw(c, e), 24u);
  // Step counts out of range: bounded, never an over-read.
  e.patch.udivs = 0;
  e.patch.vdivs = 100000;
  c.patch_surface = 1;
  c.control_net = 0;
  EXPECT_EQ(Draw(c, e), 2u * 256 + 257u);
}

TEST_F(PrimitiveWireframesTest, AStraightProfileTurnedAWholeTurnIsACylinder) {
  PvertRecord v{};
  lgl_addr first = NilAddr(), last = NilAddr();
  v.pnt = point{1, 0, 0};
  ASSERT_TRUE(polyvert_add(v, first, last));
  v = PvertRecord{};
  v.pnt = point{1, 2, 0};
  ASSERT_TRUE(polyvert_add(v, first, last));
  EntRecord e = Of(kEntRevolution);
  e.rev.revval1 = 0;
  e.rev.revval2 = 2 * kPi;
  e.rev.divs1 = 8;
  e.rev.divs2 = 8;
  e.rev.vfirst = first;
  e.rev.vlast = last;
  e.rev.revflag = 0;
  e.space = ActiveAddrSpaceId();
  PipeCtx c = Ctx();
  // Two rings of eight parallels and nine generators (the ring's nine
  // points, the last on the first).
  ASSERT_EQ(Draw(c, e), 8u + 8u + 9u);
  EXPECT_TRUE(Has({1, 0, 0}, {1, 0, 2}));
  EXPECT_TRUE(Has({1, 0, 2}, {std::cos(kPi / 4), std::sin(kPi / 4), 2}));
}

}  // namespace
}  // namespace krvn
