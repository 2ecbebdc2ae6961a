// The parallel copy command through the driver: circles, lines and
// polyline outlines copied at the distance or through the side point, the
// distance by two points, halved and doubled, and the copies stacked by
// the height offset.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "commands/input_delivery.h"
#include "core/drawing_commands_settings.h"
#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/poly_vertices.h"
#include "draw2d/drawing_commands_ii_fixture.h"
#include "draw2d/parallel.h"
#include "support/geometry_expect.h"

namespace krvn::test {
namespace {

class ParallelTest : public DrawingCommandsIITest {
 protected:
  void SetUp() override {
    DrawingCommandsIITest::SetUp();
    SetSvParTyped(true);
    SetSavevarParThrough(false);
    SetSavevarPickBoxHalfSize(5);
  }
  EntRecord AddCircle(point c, double r) {
    EntRecord e;
    EntInitDefault(e, kEntCircle, 0);
    EntCircle k = e.circle;
    k.centre = c;
    k.radius = r;
    k.startang = 0;
    k.endang = 2 * 3.14159265358979323846;
    e.circle = k;
    AddEntity(e, layer.addr);
    return e;
  }
  EntRecord AddLine(point a, point b) {
    EntRecord e;
    EntInitDefault(e, kEntLine, 0);
    e.line.p1 = a;
    e.line.p2 = b;
    AddEntity(e, layer.addr);
    return e;
  }
  EntRecord AddSquare(double s, bool closed) {
    lgl_addr first = NilAddr(), last = NilAddr();
    for (point p : {point{0, 0, 0}, point{s, 0, 0}, point{s, s, 0}, point{0, s, 0}}) {
      PvertRecord v;
      polyvert_init(v);
      v.pnt = p;
      polyvert_add(v, first, last);
    }
    EntRecord e;
    EntInitDefault(e, kEntPolyline, 0);
    EntPolyline pl = e.pline;
    pl.vfirst = first;
    pl.vlast = last;
    pl.closed = closed ? 1 : 0;
    e.pline = pl;
    AddEntity(e, layer.addr);
    return e;
  }
  static double Radius(const EntRecord& e) { return Copy(e.circle.radius); }
};

TEST_F(ParallelTest, ACircleGrowsOrShrinksByTheDistanceOnTheSideOfThePoint) {
  AddCircle(point{0, 0, 0}, 5);
  Start(kMenuParallel);
  Click(5, 0);   // the circle
  Click(1, 1);   // inside
  std::vector<EntRecord> circles = OfKind(kEntCircle);
  ASSERT_EQ(circles.size(), 2u);
  EXPECT_NEAR(Radius(circles[1]), 3, 1e-12);
  const std::string one = Drawing();
  Click(-5, 0);
  Click(-9, 0);  // outside
  circles = OfKind(kEntCircle);
  ASSERT_EQ(circles.size(), 3u);
  EXPECT_NEAR(Radius(circles[2]), 7, 1e-12);
  ExpectUndoRedo(one, Drawing());
  Exit();
  EXPECT_EQ(SavevarParDist(), 2.0);
}

TEST_F(ParallelTest, AnInsideCopyWithoutRoomIsRefused) {
  SetSavevarParDist(5.0);
  AddCircle(point{0, 0, 0}, 5);
  Start(kMenuParallel);
  Click(0, 5);
  Click(0, 1);
  EXPECT_EQ(Errors().back(), kMsgParallelTooFar);
  EXPECT_EQ(OfKind(kEntCircle).size(), 1u);
  Exit();
}

TEST_F(ParallelTest, TheDistanceByTwoPointsThenHalvedAndDoubled) {
  SetSvParTyped(false);
  AddLine(point{0, 0, 0}, point{10, 0, 0});
  Start(kMenuParallel);
  Click(0, 0);
  Click(3, 4);      // distance 5
  FnKey(10);        // halved: 2.5
  FnKey(12);        // doubled: 5
  FnKey(10);        // 2.5
  Click(5, 0);
  Click(5, -1);     // below
  const std::vector<EntRecord> lines = OfKind(kEntLine);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_POINT_NEAR(Copy(lines[1].line.p1), (point{0, -2.5, 0}), 1e-12);
  EXPECT_POINT_NEAR(Copy(lines[1].line.p2), (point{10, -2.5, 0}), 1e-12);
  Exit();
}

TEST_F(ParallelTest, HalvingStopsWhereHalfIsZero) {
  SetSavevarParDist(4.9406564584124654e-324);
  AddLine(point{0, 0, 0}, point{10, 0, 0});
  Start(kMenuParallel);
  FnKey(10);
  Exit();
  EXPECT_EQ(SavevarParDist(), 4.9406564584124654e-324);
}

TEST_F(ParallelTest, WithTheHeightOffsetCopiesOfALineStack) {
  AddLine(point{0, 0, 0}, point{10, 0, 0});
  Start(kMenuParallel);
  FnKey(3);
  TypeInField("1");
  for (int i = 1; i <= 3; ++i) {
    const double y = -2.0 * (i - 1);
    Click(5, y);
    Click(5, y - 1);
  }
  const std::vector<EntRecord> lines = OfKind(kEntLine);
  ASSERT_EQ(lines.size(), 4u);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(Copy(lines[i].line.p1.z), i * 384.0, 1e-9);  // a typed 1 is 384 units
    EXPECT_NEAR(Copy(lines[i].line.p1.y), -2.0 * i, 1e-12);
  }
  Exit();
}

TEST_F(ParallelTest, AClosedSquareOffsetOutwardsKeepsFourCorners) {
  AddSquare(10, true);
  const std::string before = Drawing();
  Start(kMenuParallel);
  Click(5, 0);
  Click(5, -3);  // outside
  const std::vector<EntRecord> plines = OfKind(kEntPolyline);
  ASSERT_EQ(plines.size(), 2u);
  const std::vector<PvertRecord> v = polyvert_readchain(&space, Copy(plines[1].pline.vfirst));
  ASSERT_EQ(v.size(), 4u);
  const point corners[4] = {{-2, -2, 0}, {12, -2, 0}, {12, 12, 0}, {-2, 12, 0}};
  for (int i = 0; i < 4; ++i) EXPECT_POINT_NEAR(Copy(v[i].pnt), corners[i], 1e-9);
  ExpectUndoRedo(before, Drawing());
  Exit();
}

TEST_F(ParallelTest, AnArcSegmentThatWouldShrinkAwayIsDropped) {
  // A half-disc: a straight diameter and an arc of radius 1 back.
  PvertRecord a, b;
  polyvert_init(a);
  a.pnt = point{-1, 0, 0};
  a.shape = kPvertStraight;
  polyvert_init(b);
  b.pnt = point{1, 0, 0};
  b.shape = kPvertArc;
  b.bulge = 1.0;  // counter-clockwise half circle over the top
  std::vector<PvertRecord> out;
  pvchain_offset(true, {a, b}, out, true, 2.0);  // inwards by more than the radius
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].shape, kPvertStraight);
}

TEST_F(ParallelTest, TheExitKeyPassesOverThePickedEntity) {
  AddLine(point{0, 0, 0}, point{10, 0, 0});
  AddLine(point{0, 0, 0}, point{10, 0, 0});  // on top of the first
  Start(kMenuParallel);
  Click(5, 0);
  Exit();         // not this one
  Click(5, 0);    // the other
  Click(5, 1);
  const std::vector<EntRecord> lines = OfKind(kEntLine);
  ASSERT_EQ(lines.size(), 3u);
  Exit();
}

PvertRecord Vertex(point p, double bulge) {
  PvertRecord v;
  polyvert_init(v);
  v.pnt = p;
  v.bulge = bulge;
  v.shape = bulge != 0.0 ? kPvertArc : kPvertStraight;
  return v;
}

TEST_F(ParallelTest, ArcsWhoseOffsetsDoNotMeetAreBridgedByAnArcTurningTheOtherWay) {
  // Two clockwise half circles over the top, touching at the origin; offset
  // towards their centres by 1 the circles of radius 4 no longer meet.
  const std::vector<PvertRecord> src = {Vertex({-10, 0, 0}, -1.0), Vertex({0, 0, 0}, -1.0), Vertex({10, 0, 0}, 0.0)};
  std::vector<PvertRecord> out;
  pvchain_offset(false, src, out, false, 1.0);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_POINT_NEAR(Copy(out[1].pnt), (point{-1, 0, 0}), 1e-9);
  EXPECT_POINT_NEAR(Copy(out[2].pnt), (point{1, 0, 0}), 1e-9);
  EXPECT_EQ(Copy(out[1].shape), kPvertArc);
  // A half circle about the gap's middle (the radius lines are one line),
  // against the turn of the first arc.
  EXPECT_NEAR(std::fabs(Copy(out[1].bulge)), 1.0, 1e-9);
  EXPECT_LT(Copy(out[1].bulge) * Copy(out[0].bulge), 0.0);
}

TEST_F(ParallelTest, ALineAndAnArcThatDoNotMeetAreBridgedSquareToTheLine) {
  // A line along x into a counter-clockwise half circle about (1, 1): offset
  // by 1.3 to the left the arc's circle shrinks clear of the line.
  const std::vector<PvertRecord> src = {Vertex({-10, 0, 0}, 0.0), Vertex({0, 0, 0}, 1.0), Vertex({2, 2, 0}, 0.0)};
  std::vector<PvertRecord> out;
  pvchain_offset(true, src, out, false, 1.3);
  ASSERT_EQ(out.size(), 4u);
  const double r = std::sqrt(2.0) - 1.3, c = r * std::sqrt(0.5);
  const point arcStart{1 - c, 1 - c, 0};
  // The line ends at the foot of the gap's middle; a straight bridge follows.
  EXPECT_POINT_NEAR(Copy(out[1].pnt), (point{(0 + arcStart.x) / 2, 1.3, 0}), 1e-9);
  EXPECT_EQ(Copy(out[1].shape), kPvertStraight);
  EXPECT_POINT_NEAR(Copy(out[2].pnt), arcStart, 1e-9);
  EXPECT_EQ(Copy(out[2].shape), kPvertArc);
}

}  // namespace
}  // namespace krvn::test
