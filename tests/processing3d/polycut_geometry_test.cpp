// The plan tests, the ear clipping and the path offset of the polygon cut.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "database/entity_init.h"
#include "processing3d/polycut/path_offset.h"
#include "processing3d/polycut/plan_polygon.h"
#include "support/geometry_expect.h"
#include "views3d/modelling_common.h"

namespace krvn::test {
namespace {

const PlanPoints kSquare = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
const PlanPoints kTriangle = {{0, 0, 0}, {100, 0, 0}, {50, 100, 0}};
// A diamond: its vertices lie on the rows and columns through its centre.
const PlanPoints kDiamond = {{0, -50, 0}, {50, 0, 0}, {0, 50, 0}, {-50, 0, 0}};

double PieceArea(const CutPiece& p) {
  double a = 0;
  for (size_t i = 0; i < p.pts.size(); ++i) {
    const point& u = p.pts[i];
    const point& v = p.pts[(i + 1) % p.pts.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return std::fabs(a) / 2;
}

TEST(PlanPolygonTest, PointInPolygonReportsInsideOutsideAndTheToleranceBand) {
  struct Case {
    const char* what;
    point p;
    const PlanPoints* poly;
    int32_t expected;
  } cases[] = {
      {"centre", {50, 50, 0}, &kSquare, 1},
      {"outside right", {150, 50, 0}, &kSquare, -1},
      {"outside below", {50, -20, 0}, &kSquare, -1},
      {"within 0.1 of a vertex", {100.05, 99.95, 0}, &kSquare, 0},
      {"within 0.1 in x of a slanted edge's crossing", {75.05, 50, 0}, &kTriangle, 0},
      {"just beyond the band", {100.2, 50, 0}, &kSquare, -1},
      // The row through the centre meets vertices on both sides: the
      // vertical rays decide, and they meet vertices too; the slanted rays
      // then decide.
      {"diamond centre", {0, 0, 0}, &kDiamond, 1},
      {"diamond row through a vertex, outside", {70, 0, 0}, &kDiamond, -1},
      {"diamond row through a vertex to the right, inside", {10, 0, 0}, &kDiamond, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PntInPolyTol(c.p, *c.poly), c.expected);
  }
  EXPECT_EQ(PntInPolyTol({0, 0, 0}, {}), -1);
}

TEST(PlanPolygonTest, DirectionsParallelHoldsForOppositeAndSeamCrossingDirections) {
  EXPECT_TRUE(DirectionsParallel({0, 0, 0}, {10, 0, 0}, {5, 5, 0}, {-5, 5, 0}));
  // pi - tiny and -pi + tiny: a difference near 2 pi across the seam.
  EXPECT_TRUE(DirectionsParallel({0, 0, 0}, {-10, 1e-14, 0}, {0, 0, 0}, {-10, -1e-14, 0}));
  EXPECT_FALSE(DirectionsParallel({0, 0, 0}, {10, 0, 0}, {0, 0, 0}, {10, 1, 0}));
}

TEST(PlanPolygonTest, SegmentsCrossOnlyWithinBothClosedSegments) {
  point x{};
  EXPECT_TRUE(SegmentsCross({0, 0, 0}, {10, 10, 0}, {0, 10, 0}, {10, 0, 0}, x));
  EXPECT_POINT_NEAR(x, (point{5, 5, 0}), 1e-9);
  EXPECT_TRUE(SegmentsCross({0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}, x)) << "touching ends count";
  EXPECT_FALSE(SegmentsCross({0, 0, 0}, {4, 4, 0}, {0, 10, 0}, {10, 0, 0}, x));
  EXPECT_FALSE(SegmentsCross({0, 0, 0}, {10, 0, 0}, {0, 1, 0}, {10, 1, 0}, x)) << "parallel";
}

TEST(PlanPolygonTest, EarClippingReducesPolygonsToTrianglesOfTheSameArea) {
  struct Case {
    const char* what;
    PlanPoints poly;
    size_t triangles;
  } cases[] = {
      {"triangle unchanged", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, 1},
      {"square", kSquare, 2},
      {"L shape", {{0, 0, 0}, {200, 0, 0}, {200, 100, 0}, {100, 100, 0}, {100, 200, 0}, {0, 200, 0}}, 4},
      {"comb", {{0, 0, 0}, {300, 0, 0}, {300, 200, 0}, {250, 200, 0}, {250, 50, 0}, {200, 50, 0},
                {200, 200, 0}, {100, 200, 0}, {100, 50, 0}, {50, 50, 0}, {50, 200, 0}, {0, 200, 0}}, 10},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double area = PieceArea(CutPiece{c.poly});
    const PlanPoints original = c.poly;
    CutPieceList out;
    EarClipTriangulate(c.poly, out);
    EXPECT_TRUE(c.poly.empty());
    ASSERT_EQ(out.size(), c.triangles);
    double sum = 0;
    for (const CutPiece& t : out) {
      EXPECT_EQ(t.Count(), 3);
      sum += PieceArea(t);
    }
    EXPECT_NEAR(sum, area, 1e-6);
    if (c.triangles == 1) {
      for (size_t i = 0; i < 3; ++i) EXPECT_POINT_NEAR(out[0].pts[i], original[i], 0);
    }
  }
}

TEST(PlanPolygonTest, ASpikeLeftByTheStagesIsRemovedBeforeTheRestIsEmitted) {
  // Four points on one line with a spike back along it: no ear can be cut
  // (no diagonal's midpoint lies inside), so the stages leave the points,
  // and spike removal takes the point whose neighbour lies back along its
  // own edge.
  PlanPoints spike = {{0, 0, 0}, {100, 0, 0}, {50, 0, 0}, {50, 80, 0}};
  CutPieceList out;
  EarClipTriangulate(spike, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].Count(), 3);
}

TEST(PlanPolygonTest, ClassifyAndEdgeTestsAgainstAnOutline) {
  const PlanPoints outline = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
  const point inside[3] = {{10, 10, 0}, {40, 10, 0}, {10, 40, 0}};
  const point outside[3] = {{110, 10, 0}, {140, 10, 0}, {110, 40, 0}};
  const point seg[2] = {{0, 20, 0}, {0, 60, 0}};
  EXPECT_EQ(ClassifyPiece(inside, 3, outline), 1);
  EXPECT_EQ(ClassifyPiece(outside, 3, outline), -1);
  EXPECT_EQ(ClassifyPiece(seg, 2, outline), 0);
  EXPECT_EQ(ClassifyPiece(inside, 1, outline), -1);
  EXPECT_TRUE(EdgeOnOutline(outline, {100, 20, 0}, {100.05, 70, 0}));
  EXPECT_FALSE(EdgeOnOutline(outline, {100, 20, 0}, {50, 70, 0}));

  EntRecord poly;
  EntInitDefault(poly, kEntPolygon, 0);
  poly.poly.nverts = 4;
  for (int i = 0; i < 4; ++i) {
    SetPolyVert(poly, i, kSquare[static_cast<size_t>(i)]);
    poly.poly.edgeflags[i] = i == 1 ? 0 : 1;
  }
  EXPECT_EQ(EdgeOnPolygonEdge(poly, {10, 0, 0}, {60, 0, 0}), 1);
  EXPECT_EQ(EdgeOnPolygonEdge(poly, {100, 10, 0}, {100, 60, 0}), -1) << "a hidden edge";
  EXPECT_EQ(EdgeOnPolygonEdge(poly, {10, 10, 0}, {60, 60, 0}), 0);
}

// ---- path offset ----

PathLine Open(std::initializer_list<PathVertex> v) { return PathLine{std::vector<PathVertex>(v), false}; }

TEST(PathOffsetTest, AnOpenStraightLineMovesToTheLeftOfTravel) {
  const double d = 96;
  struct Case {
    point a, b, shift;
  } cases[] = {{{0, 0, 5}, {1000, 0, 5}, {0, d, 0}}, {{0, 0, 0}, {0, 500, 0}, {-d, 0, 0}},
               {{300, 300, 0}, {0, 300, 0}, {0, -d, 0}}};
  for (const Case& c : cases) {
    const PathLine off = OffsetPathLine(true, Open({{c.a, 0, 0}, {c.b, 0, 0}}), d);
    ASSERT_EQ(off.verts.size(), 2u);
    EXPECT_FALSE(off.closed);
    EXPECT_POINT_NEAR(off.verts[0].pnt, (point{c.a.x + c.shift.x, c.a.y + c.shift.y, c.a.z}), 1e-9);
    EXPECT_POINT_NEAR(off.verts[1].pnt, (point{c.b.x + c.shift.x, c.b.y + c.shift.y, c.b.z}), 1e-9);
    const PathLine right = OffsetPathLine(false, Open({{c.a, 0, 0}, {c.b, 0, 0}}), d);
    EXPECT_POINT_NEAR(right.verts[0].pnt, (point{c.a.x - c.shift.x, c.a.y - c.shift.y, c.a.z}), 1e-9);
  }
}

TEST(PathOffsetTest, ARightAngleCornerOffsetOutsideMeetsSharply) {
  // Travel east then north: the right side is the outside of the corner.
  const PathLine off = OffsetPathLine(false, Open({{{0, 0, 0}, 0, 0}, {{100, 0, 0}, 0, 0}, {{100, 100, 0}, 0, 0}}), 10);
  ASSERT_EQ(off.verts.size(), 3u);
  EXPECT_POINT_NEAR(off.verts[0].pnt, (point{0, -10, 0}), 1e-9);
  EXPECT_POINT_NEAR(off.verts[1].pnt, (point{110, -10, 0}), 1e-9);
  EXPECT_POINT_NEAR(off.verts[2].pnt, (point{110, 100, 0}), 1e-9);
}

TEST(PathOffsetTest, AClosedSquareJoinsItsLastSegmentToItsFirst) {
  PathLine sq{{{{0, 0, 0}, 0, 0}, {{100, 0, 0}, 0, 0}, {{100, 100, 0}, 0, 0}, {{0, 100, 0}, 0, 0}}, true};
  const PathLine off = OffsetPathLine(false, sq, 10);  // counter-clockwise: right is outside
  ASSERT_EQ(off.verts.size(), 4u);
  EXPECT_TRUE(off.closed);
  const point expected[4] = {{-10, -10, 0}, {110, -10, 0}, {110, 110, 0}, {-10, 110, 0}};
  for (int i = 0; i < 4; ++i) EXPECT_POINT_NEAR(off.verts[static_cast<size_t>(i)].pnt, expected[i], 1e-9);
}

TEST(PathOffsetTest, ArcsShrinkGrowOrVanish) {
  // A counter-clockwise half circle of radius 50 about (50, 0).
  const double b = 1.0;  // tan(pi / 4): a half circle
  const PathLine arc = Open({{{0, 0, 0}, 1, b}, {{100, 0, 0}, 0, 0}});
  // Its centre lies to the right of travel from (0,0) to (100,0) through
  // (50,-50)... the bulge sign decides: positive runs counter-clockwise.
  const PathLine in = OffsetPathLine(true, arc, 20);
  ASSERT_EQ(in.verts.size(), 2u);
  EXPECT_NEAR(std::hypot(in.verts[0].pnt.x - 50, in.verts[0].pnt.y), 30, 1e-9);
  const PathLine out = OffsetPathLine(false, arc, 20);
  EXPECT_NEAR(std::hypot(out.verts[0].pnt.x - 50, out.verts[0].pnt.y), 70, 1e-9);
  EXPECT_TRUE(OffsetPathLine(true, arc, 60).verts.empty()) << "towards the centre by more than the radius";
}

TEST(PathOffsetTest, TwoArcsWhoseOffsetsNoLongerMeetAreJoinedByAnInsertedArc) {
  // Two counter-clockwise quarter circles of radius 100 about (0,100) and
  // (200,100) meeting at (100,100). Offset towards their centres by 10 the
  // circles of radius 90 no longer meet: a half circle about the crossing of
  // the end radii, (100,100), runs clockwise from one to the other.
  const double q = std::tan(M_PI / 8);
  const PathLine path = Open({{{0, 0, 0}, 1, q}, {{100, 100, 0}, 1, q}, {{200, 0, 0}, 0, 0}});
  const PathLine off = OffsetPathLine(true, path, 10);
  ASSERT_EQ(off.verts.size(), 4u);
  EXPECT_POINT_NEAR(off.verts[0].pnt, (point{0, 10, 0}), 1e-9);
  EXPECT_POINT_NEAR(off.verts[1].pnt, (point{90, 100, 0}), 1e-9);
  EXPECT_EQ(off.verts[1].shape, 1);
  EXPECT_NEAR(off.verts[1].bulge, -1.0, 1e-9);
  EXPECT_POINT_NEAR(off.verts[2].pnt, (point{110, 100, 0}), 1e-9);
  EXPECT_POINT_NEAR(off.verts[3].pnt, (point{200, 10, 0}), 1e-9);
}

TEST(PathOffsetTest, PointLeftOfPathByTheNearestSegment) {
  const PathLine path = Open({{{0, 0, 0}, 0, 0}, {{100, 0, 0}, 0, 0}, {{100, 100, 0}, 0, 0}});
  EXPECT_TRUE(PointLeftOfPathLine({50, 10, 0}, path));
  EXPECT_FALSE(PointLeftOfPathLine({50, -10, 0}, path));
  EXPECT_TRUE(PointLeftOfPathLine({90, 60, 0}, path)) << "nearest to the second segment, west of it";
  EXPECT_FALSE(PointLeftOfPathLine({120, 60, 0}, path));
  const PathLine arc = Open({{{0, 0, 0}, 1, 1.0}, {{100, 0, 0}, 0, 0}});
  EXPECT_TRUE(PointLeftOfPathLine({50, -30, 0}, arc)) << "inside a counter-clockwise arc";
  EXPECT_FALSE(PointLeftOfPathLine({50, -80, 0}, arc));
}

}  // namespace
}  // namespace krvn::test
