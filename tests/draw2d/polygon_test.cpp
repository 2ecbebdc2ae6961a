// The polygons command through the driver: the polygon the switches give,
// the number of sides from the drawing, a macro or the keyboard, and the
// refused degenerate input.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "commands/state_machine.h"
#include "core/drawing_commands_settings.h"
#include "core/drawing_state.h"
#include "draw2d/curve_records.h"
#include "draw2d/drawing_commands_ii_fixture.h"
#include "draw2d/polygon.h"
#include "support/geometry_expect.h"

namespace krvn::test {
namespace {

using PolygonTest = DrawingCommandsIITest;

TEST_F(PolygonTest, TheDefaultsDrawTheSquareOnTheDiagonalWithItsCentreAsOneGroup) {
  const std::string before = Drawing();
  Start(kMenuPolygons);
  Click(0, 0);
  Click(10, 0);
  Exit();
  EXPECT_NE(Menu(), kMenuPolygons);
  const std::vector<EntRecord> all = Stored();
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[0].kind, kEntPoint);
  EXPECT_POINT_NEAR(Copy(all[0].marker.p1), (point{5, 0, 0}), 1e-12);
  const point ends[4][2] = {{{0, 0, 0}, {5, -5, 0}}, {{5, -5, 0}, {10, 0, 0}}, {{10, 0, 0}, {5, 5, 0}}, {{5, 5, 0}, {0, 0, 0}}};
  for (int i = 0; i < 4; ++i) {
    const EntRecord& e = all[i + 1];
    EXPECT_EQ(e.kind, kEntLine);
    EXPECT_EQ(e.pen, kPolygonPen);
    EXPECT_POINT_NEAR(Copy(e.line.p1), ends[i][0], 1e-9);
    EXPECT_POINT_NEAR(Copy(e.line.p2), ends[i][1], 1e-9);
  }
  EXPECT_EQ(GroupEnds(), 1);
  EXPECT_TRUE(ent_isgrpend(&space, Copy(all.back().addr)));
  ExpectUndoRedo(before, Drawing());
}

struct SwitchCase {
  const char* name;
  bool diameter, inscribed, vertex;
  int32_t sides;
  point first;  // vertex 0
  double radius;
  point centre;
};

// P1 (0,0), P2 (10,0).
TEST_F(PolygonTest, TheSwitchesPlaceTheVertices) {
  const double r45 = 5 / std::cos(3.14159265358979323846 / 4);
  const SwitchCase cases[] = {
      {"defaults", true, true, true, 4, {0, 0, 0}, 5, {5, 0, 0}},
      {"centre first", false, true, true, 4, {-10, 0, 0}, 10, {0, 0, 0}},
      {"to the sides", true, false, true, 4, {5 - r45, 0, 0}, r45, {5, 0, 0}},
      {"half turned", true, true, false, 4, {5 - 5 * std::cos(3.14159265358979323846 / 4), -5 * std::sin(3.14159265358979323846 / 4), 0},
       5, {5, 0, 0}},
      {"triangle", true, true, true, 3, {0, 0, 0}, 5, {5, 0, 0}},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetSavevarPolyDiameter(c.diameter);
    SetSavevarPolyInscribed(c.inscribed);
    SetSavevarPolyVertex(c.vertex);
    point centre{};
    const std::vector<point> v = polygon_vertices(point{0, 0, 0}, point{10, 0, 0}, c.sides, centre);
    ASSERT_EQ(v.size(), static_cast<size_t>(c.sides) + 1);
    EXPECT_POINT_NEAR(centre, c.centre, 1e-9);
    EXPECT_POINT_NEAR(v[0], c.first, 1e-9);
    EXPECT_POINT_NEAR(v[c.sides], v[0], 1e-9);
    for (const point& p : v) EXPECT_NEAR(std::hypot(p.x - centre.x, p.y - centre.y), c.radius, 1e-9);
  }
}

TEST_F(PolygonTest, SidesFromAMacroAreTakenAsTheirSizeAndHeldToNineHundredNinetyNine) {
  struct Case {
    int32_t stored, used;
  } cases[] = {{-6, 6}, {1000, 999}, {-2147483647 - 1, 999}};
  for (const Case& c : cases) {
    SetSavevarPolySides(c.stored);
    EXPECT_EQ(polygon_sides(), c.used) << c.stored;
  }
  SetSavevarPolySides(-6);
  SetSavevarPolyCentre(false);
  Start(kMenuPolygons);
  Click(0, 0);
  Click(10, 0);
  EXPECT_EQ(SavevarPolySides(), 6);  // written back
  EXPECT_EQ(OfKind(kEntLine).size(), 6u);
  Exit();
}

TEST_F(PolygonTest, TooFewSidesAndOnePointTwiceAreRefusedInTheSameStep) {
  SetSavevarPolySides(2);
  Start(kMenuPolygons);
  Click(0, 0);
  Click(10, 0);
  EXPECT_EQ(Errors().back(), kMsgTooFewSides);
  EXPECT_TRUE(Stored().empty());
  FnKey(1);  // the number of sides
  TypeInField("2");
  EXPECT_EQ(Errors().back(), kMsgTooFewSides);
  TypeInField("5");
  EXPECT_EQ(SavevarPolySides(), 5);
  Click(0, 0);  // the same point again: no zero-length sides
  EXPECT_EQ(Errors().back(), kMsgBadArc);
  EXPECT_TRUE(Stored().empty());
  Click(0, 10);
  EXPECT_EQ(OfKind(kEntLine).size(), 5u);
  Exit();
}

TEST_F(PolygonTest, TheKeysFlipTheSwitchesAndTheRectangleModeHandsOver) {
  Start(kMenuPolygons);
  FnKey(4);
  EXPECT_FALSE(SavevarPolyCentre());
  FnKey(5);
  EXPECT_FALSE(SavevarPolyVertex());
  FnKey(6);
  EXPECT_FALSE(SavevarPolyDiameter());
  FnKey(7);
  EXPECT_FALSE(SavevarPolyInscribed());
  FnKey(3);
  EXPECT_FALSE(SavevarPolyDrag());
  FnKey(10);
  EXPECT_TRUE(SavevarPolyWallstyle());
  Exit();  // the rectangle command ends with its mode still on: so does this one
  EXPECT_NE(Menu(), kMenuPolygons);
  EXPECT_NE(Menu(), 574);
}

TEST_F(PolygonTest, ThePickOnTheOutlineCountsAsInside) {
  EXPECT_TRUE(polygon_side_inside(point{0, 0, 0}, point{10, 0, 0}, point{5, 0, 0}));
  EXPECT_TRUE(polygon_side_inside(point{0, 0, 0}, point{10, 0, 0}, point{2.5, 2.5, 0}));
  EXPECT_FALSE(polygon_side_inside(point{0, 0, 0}, point{10, 0, 0}, point{9, 4, 0}));
}

}  // namespace
}  // namespace krvn::test
