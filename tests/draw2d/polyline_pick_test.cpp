// Picking a polyline's segments, vertices, outline copies and voids.
#include "draw2d/polyline_pick.h"

#include <gtest/gtest.h>

#include <numbers>

#include "display/pipeline.h"
#include "geometry/matrix.h"
#include "polyline_fixture.h"

namespace krvn::test {
namespace {

class PolylinePickTest : public PolylineFixture {
 protected:
  void TearDown() override {
    setident(view_matrix);
    PolylineFixture::TearDown();
  }
  // The closed 10 x 10 square, z base 0 and z height 100.
  EntRecord Square(bool closed = true) {
    return AddPline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, closed, 0.0, 100.0);
  }
  static point At(const PvertRecord& v) { return point{v.pnt}; }
};

TEST_F(PolylinePickTest, SegmentPickFindsTheNearestSegmentOfEitherOutlineCopy) {
  EntRecord pl = Square();
  // A view that shears z into x: the z-height copy lies 100 to the right.
  setident(view_matrix);
  view_matrix.m[2][0] = 1.0;
  struct Case {
    point pick;
    double x, y;  // the start vertex expected
    bool atTop;
  } cases[] = {
      {{10.5, 5, 0}, 10, 0, false},   // right edge, base copy
      {{110.5, 5, 0}, 10, 0, true},   // right edge, top copy
      {{105, 9.5, 0}, 10, 10, true},  // top edge, top copy
      {{-0.5, 5, 0}, 0, 10, false},   // the closing segment
  };
  for (const Case& c : cases) {
    EntRecord voidRec{};
    PvertRecord v{};
    bool inVoid = true;
    lgl_addr head = NilAddr();
    ASSERT_TRUE(pline_pickseg(pl, voidRec, c.pick, v, true, inVoid, head)) << c.pick.x;
    EXPECT_EQ(At(v).x, c.x) << c.pick.x;
    EXPECT_EQ(At(v).y, c.y) << c.pick.x;
    // Stored coordinates come back, never the sheared ones.
    EXPECT_EQ(At(v).z, 0.0);
    EXPECT_FALSE(inVoid);
    EXPECT_TRUE(eq_lgl_addr(head, lgl_addr{pl.pline.vfirst}));
    bool atTop = !c.atTop;
    PvertRecord o{};
    ASSERT_TRUE(pline_pickoutline(pl, c.pick, o, atTop));
    EXPECT_EQ(atTop, c.atTop) << c.pick.x;
    EXPECT_EQ(At(o).x, c.x);
  }
}

TEST_F(PolylinePickTest, PickedVertexUnderAScalingPolylineMatrixHoldsItsStoredPoint) {
  EntRecord pl = Square();
  mat4 m;
  setscale(m, 2.0, 2.0, 1.0);
  pl.matrix = m;
  ASSERT_TRUE(ent_update(pl));
  EntRecord voidRec{};
  PvertRecord v{};
  bool inVoid = false;
  ASSERT_TRUE(pline_pickvert1(pl, voidRec, point{20.5, 20.5, 0}, true, inVoid, v));
  EXPECT_EQ(At(v).x, 10.0);
  EXPECT_EQ(At(v).y, 10.0);
  // The untransformed place is empty.
  EXPECT_FALSE(pline_pickvert1(pl, voidRec, point{10, 10, 0}, true, inVoid, v));
  EXPECT_FALSE(pline_pickseg1(pl, voidRec, point{10, 5, 0}, true, inVoid, v));
}

TEST_F(PolylinePickTest, OpenChainsNeverOfferTheClosingSegmentButOfferTheLastVertex) {
  EntRecord pl = Square(false);
  EntRecord voidRec{};
  PvertRecord v{};
  v.pnt = point{7, 7, 7};
  bool inVoid = false;
  EXPECT_FALSE(pline_pickseg1(pl, voidRec, point{-0.5, 5, 0}, true, inVoid, v));
  EXPECT_EQ(At(v).x, 7.0) << "a failed pick leaves the record alone";
  ASSERT_TRUE(pline_pickvert1(pl, voidRec, point{0.5, 9.5, 0}, true, inVoid, v));
  EXPECT_EQ(At(v).x, 0.0);
  EXPECT_EQ(At(v).y, 10.0);
  EXPECT_EQ(Copy(v.isLast), 1);
  // Far from everything.
  EXPECT_FALSE(pline_pickvert1(pl, voidRec, point{5, 5, 0}, true, inVoid, v));
}

TEST_F(PolylinePickTest, VoidsCountOnlyWhenAskedAndLoseTiesToTheOutline) {
  EntRecord pl = AddPline({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, true);
  const EntRecord hole = AddVoid(pl, {{8, 8}, {12, 8}, {12, 12}});
  EntRecord voidRec{};
  PvertRecord v{};
  bool inVoid = false;
  lgl_addr head = NilAddr();
  ASSERT_TRUE(pline_pickseg(pl, voidRec, point{10, 7.8, 0}, v, true, inVoid, head));
  EXPECT_TRUE(inVoid);
  EXPECT_TRUE(eq_lgl_addr(lgl_addr{voidRec.addr}, lgl_addr{hole.addr}));
  EXPECT_TRUE(eq_lgl_addr(head, lgl_addr{hole.pline.vfirst}));
  EXPECT_EQ(At(v).x, 8.0);
  EXPECT_FALSE(pline_pickseg1(pl, voidRec, point{10, 7.8, 0}, false, inVoid, v));

  // The void's closing segment, from (12, 12) to (8, 8).
  ASSERT_TRUE(pline_pickseg1(pl, voidRec, point{10.2, 9.8, 0}, true, inVoid, v));
  EXPECT_EQ(At(v).x, 12.0);

  // Equally near the outline's bottom edge and the void's: the outline.
  EntRecord pl2 = AddPline({{100, 0}, {120, 0}, {120, 20}, {100, 20}}, true);
  AddVoid(pl2, {{104, 2}, {108, 2}, {108, 8}});
  ASSERT_TRUE(pline_pickseg1(pl2, voidRec, point{106, 1, 0}, true, inVoid, v));
  EXPECT_FALSE(inVoid);

  EntRecord found{};
  ASSERT_TRUE(pline_pickvoid(pl, found, point{12.5, 10, 0}));
  EXPECT_TRUE(eq_lgl_addr(lgl_addr{found.addr}, lgl_addr{hole.addr}));
  EXPECT_FALSE(pline_pickvoid(pl, found, point{19.5, 10, 0}));
}

TEST_F(PolylinePickTest, ALoopingChainEndsThePickWithError41) {
  EntRecord pl = Square();
  // The third vertex's next link points back at the first.
  std::vector<PvertRecord> chain = polyvert_readchain(&space, lgl_addr{pl.pline.vfirst});
  ASSERT_EQ(chain.size(), 4u);
  PvertRecord third = chain[2];
  third.next = lgl_addr{pl.pline.vfirst};
  polyvert_write(third, false);
  EntRecord voidRec{};
  PvertRecord v{};
  bool inVoid = false;
  EXPECT_FALSE(pline_pickseg1(pl, voidRec, point{10.5, 5, 0}, true, inVoid, v));
  EXPECT_EQ(Errors(), std::vector<int>{-41});
  EXPECT_FALSE(pline_pickvert1(pl, voidRec, point{10, 0, 0}, true, inVoid, v));
}

TEST_F(PolylinePickTest, EndPointsOfLinesArcsAndCircles) {
  EntRecord line;
  ent_init(line, kEntLine);
  line.line.p1 = point{1, 2, 0};
  line.line.p2 = point{3, 4, 0};
  EntRecord arc;
  ent_init(arc, kEntArc);
  arc.circle.centre = point{10, 0, 0};
  arc.circle.radius = 5;
  arc.circle.startang = 0;
  arc.circle.endang = std::numbers::pi / 2;
  EntRecord circle = arc;
  circle.kind = kEntCircle;
  EntRecord text;
  ent_init(text, kEntText);
  struct Case {
    const EntRecord* e;
    point s, t;
  } cases[] = {
      {&line, {1, 2, 0}, {3, 4, 0}},
      {&arc, {15, 0, 0}, {10, 5, 0}},
      {&circle, {15, 0, 0}, {15, 0, 0}},
      {&text, {-1, -1, -1}, {-1, -1, -1}},
  };
  for (const Case& c : cases) {
    point s{-1, -1, -1}, t{-1, -1, -1};
    ent_endpts(*c.e, s, t);
    EXPECT_NEAR(Copy(s.x), c.s.x, 1e-9) << int(c.e->kind);
    EXPECT_NEAR(Copy(s.y), c.s.y, 1e-9) << int(c.e->kind);
    EXPECT_NEAR(Copy(t.x), c.t.x, 1e-9) << int(c.e->kind);
    EXPECT_NEAR(Copy(t.y), c.t.y, 1e-9) << int(c.e->kind);
  }
}

}  // namespace
}  // namespace krvn::test
