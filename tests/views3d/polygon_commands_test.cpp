// The polygon and slab commands through the driver, started from the 3D
// edit menu's keys: horizontal polygons and their point checks, slabs of
// no thickness, rectangles, vertical polygons and slabs.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "commands/yes_no.h"
#include "core/preferences.h"
#include "database/views.h"
#include "geometry/matrix.h"
#include "support/geometry_expect.h"
#include "views3d/modelling_fixture.h"
#include "views3d/polygon_commands.h"

namespace krvn::test {
namespace {

constexpr int32_t kMenuEdit3DForTest = 1063;

using PolygonCommandsTest = ModellingTest;

bool Has(const std::vector<int>& v, int n) { return std::find(v.begin(), v.end(), n) != v.end(); }

TEST_F(PolygonCommandsTest, AZeroThicknessSlabIsStoredAsAPolygonFacingUpOrDownWithReverseFacing) {
  for (const bool reverse : {false, true}) {
    SCOPED_TRACE(reverse ? "reverse facing" : "facing up");
    SetSvReverseFacing(reverse);
    SetSvSlabMode(1);
    SetSvSlabThickness(0);
    const size_t before = OfKind(kEntPolygon).size();
    const std::string drawingBefore = Model();
    OpenSlabs(1);
    EXPECT_EQ(Waiting(), kMenuPolyHoriz);
    EXPECT_TRUE(Has(Errors(), kMsgZeroSlab));
    // Clockwise as picked.
    Clicks({{0, 0, 0}, {0, 100, 0}, {100, 100, 0}, {100, 0, 0}});
    Exit();
    const std::vector<EntRecord> polys = OfKind(kEntPolygon);
    ASSERT_EQ(polys.size(), before + 1);
    const EntRecord& e = polys.back();
    EXPECT_EQ(e.kind, kEntPolygon);
    EXPECT_EQ(e.poly.isslab, 0);
    EXPECT_EQ(Copy(e.poly.nverts), 4);
    EXPECT_POINT_NEAR(PolyTop(e), (point{0, 0, 0}), 0);
    EXPECT_EQ(Orientation(e), reverse ? -1 : 1);
    ExpectModelUndoRedo(drawingBefore, Model());
    // The exit key with no points leaves the command for its menu.
    Exit();
    EXPECT_TRUE(StateOnStack(kMenuSlabMenu) && !StateOnStack(kMenuPolyHoriz));
    Exit();     // the slab menu ends: page 2 of the 3D edit menu
    Exit();     // page 1
    FnKey(18);  // leaves the 3D edit menu
    EXPECT_FALSE(StateOnStack(kMenuEdit3DForTest));
  }
}

TEST_F(PolygonCommandsTest, ASlabTakesItsBottomAndThicknessFromTheSlabMode) {
  SetSavevarZBase(5);
  SetSavevarZHeight(50);
  SetSvSlabThickness(7);
  struct Case {
    int32_t mode;
    double z, top;
  } cases[] = {{1, 5, 12}, {2, 50, 57}, {3, 5, 50}};
  OpenSlabs(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    FnKey(c.mode);  // F1..F3 choose the slab mode
    EXPECT_EQ(SvSlabMode(), c.mode);
    Clicks({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}});
    Exit();
    const EntRecord e = OfKind(kEntPolygon).back();
    EXPECT_EQ(e.kind, kEntSlab);
    EXPECT_EQ(e.poly.isslab, 1);
    for (const point& p : Vertices(e)) EXPECT_DOUBLE_EQ(p.z, c.z);
    const point top = PolyTop(e);
    EXPECT_DOUBLE_EQ(top.z, c.top);
    EXPECT_DOUBLE_EQ(top.x, Vertices(e)[0].x);
  }
}

TEST_F(PolygonCommandsTest, PointsThatRepeatOrCrossAreRefused) {
  OpenPolygons(1);
  Clicks({{0, 0, 0}, {100, 0, 0}, {100, 0, 0}});  // the third repeats the second
  EXPECT_TRUE(Has(Errors(), kMsgRepeatedPoint));
  Clicks({{100, 100, 0}, {100, 0, 0}});  // equal in plan to an earlier vertex
  const std::vector<int> errors = Errors();
  EXPECT_EQ(std::count(errors.begin(), errors.end(), kMsgRepeatedPoint), 2);
  Clicks({{50, -50, 0}});  // crosses the first edge
  EXPECT_TRUE(Has(Errors(), kMsgCrossingEdge));
  Clicks({{0, 100, 0}});
  Exit();
  const std::vector<EntRecord> polys = OfKind(kEntPolygon);
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(Copy(polys[0].poly.nverts), 4);
  EXPECT_EQ(polys[0].poly.closed, 1);
}

TEST_F(PolygonCommandsTest, AThirdPointOnTheFirstStoresNothingAndDropsThePoints) {
  const std::string before = Model();
  OpenPolygons(1);
  Clicks({{0, 0, 0}, {100, 0, 0}, {0, 0, 0}});
  EXPECT_TRUE(Has(Errors(), kMsgClosedOnFirst));
  EXPECT_EQ(Model(), before);
  // The next points start a new polygon.
  Clicks({{0, 0, 0}, {100, 0, 0}, {0, 100, 0}});
  Exit();
  ASSERT_EQ(OfKind(kEntPolygon).size(), 1u);
  EXPECT_EQ(Copy(OfKind(kEntPolygon)[0].poly.nverts), 3);
}

TEST_F(PolygonCommandsTest, The256thPointClosesThePolygonAtOnce) {
  OpenPolygons(1);
  constexpr double kPi = 3.14159265358979323846;
  for (int i = 0; i < kPolyMaxVerts; ++i) {
    const double a = 2 * kPi * i / kPolyMaxVerts;
    Click(std::round(400 + 300 * std::cos(a)) + i * 1e-3, std::round(400 + 300 * std::sin(a)));
  }
  EXPECT_TRUE(Has(Errors(), kMsgPolyFull));
  ASSERT_EQ(OfKind(kEntPolygon).size(), 1u);
  EXPECT_EQ(Copy(OfKind(kEntPolygon)[0].poly.nverts), kPolyMaxVerts);
  // The command goes on with a new polygon.
  EXPECT_EQ(Waiting(), kMenuPolyHoriz);
}

TEST_F(PolygonCommandsTest, TheRectangleTakesFourCornersAlongTheCrossHair) {
  const std::string before = Model();
  OpenPolygons(3);
  FnKey(4);  // Z mode 3: height Z
  Clicks({{0, 0, 0}, {200, 100, 0}});
  const std::vector<EntRecord> polys = OfKind(kEntPolygon);
  ASSERT_EQ(polys.size(), 1u);
  const std::vector<point> v = Vertices(polys[0]);
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(Orientation(polys[0]), 1);
  double minx = 1e9, maxx = -1e9, miny = 1e9, maxy = -1e9;
  for (const point& p : v) {
    minx = std::min(minx, p.x);
    maxx = std::max(maxx, p.x);
    miny = std::min(miny, p.y);
    maxy = std::max(maxy, p.y);
    EXPECT_DOUBLE_EQ(p.z, 96);
  }
  EXPECT_NEAR(minx, 0, 1e-9);
  EXPECT_NEAR(maxx, 200, 1e-9);
  EXPECT_NEAR(miny, 0, 1e-9);
  EXPECT_NEAR(maxy, 100, 1e-9);
  ExpectModelUndoRedo(before, Model());
}

TEST_F(PolygonCommandsTest, AVerticalSlabLiesOnTheSideItsKeyChooses) {
  SetSvSlabThickness(10);
  OpenSlabs(2);
  EXPECT_EQ(Waiting(), kMenuPolyVert);
  // A base line along +x: the right-hand normal points to -y.
  struct Case {
    int32_t key;  // F6 side 1, F7 side 2, F8 side 3
    double faceY, backY;
  } cases[] = {{6, 0, 10}, {7, -5, 5}, {8, -10, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    FnKey(c.key);
    Clicks({{0, 0, 0}, {100, 0, 0}});
    const EntRecord e = OfKind(kEntPolygon).back();
    EXPECT_EQ(e.kind, kEntSlab);
    const std::vector<point> v = Vertices(e);
    EXPECT_POINT_NEAR(v[0], (point{0, c.faceY, 0}), 1e-9);
    EXPECT_POINT_NEAR(v[1], (point{100, c.faceY, 0}), 1e-9);
    EXPECT_POINT_NEAR(v[2], (point{100, c.faceY, 96}), 1e-9);
    EXPECT_POINT_NEAR(PolyTop(e), (point{0, c.backY, 0}), 1e-9);
  }
}

TEST_F(PolygonCommandsTest, ChainedVerticalPolygonsStartWhereTheLastEnded) {
  OpenPolygons(2);
  FnKey(6);  // chain on
  EXPECT_TRUE(SvChainLines());
  const std::string before = Model();
  Clicks({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}});
  const std::vector<EntRecord> polys = OfKind(kEntPolygon);
  ASSERT_EQ(polys.size(), 2u);
  EXPECT_POINT_NEAR(Vertices(polys[1])[0], (point{100, 0, 0}), 1e-9);
  EXPECT_POINT_NEAR(Vertices(polys[1])[1], (point{100, 100, 0}), 1e-9);
  EXPECT_POINT_NEAR(Vertices(polys[1])[3], (point{100, 0, 96}), 1e-9);
  // Each panel is one undo step.
  undo->UndoStep();
  EXPECT_EQ(OfKind(kEntPolygon).size(), 1u);
  undo->UndoStep();
  EXPECT_EQ(Model(), before);
}

TEST_F(PolygonCommandsTest, TheMenuKeysStartTheirCommandsAndSetTheKind) {
  OpenCreatePage();
  FnKey(4);
  EXPECT_EQ(SvPolySlabKind(), 2);
  FnKey(3);
  EXPECT_EQ(Waiting(), kMenuPolyRect);  // the rectangle asks its first corner
  Exit();
  EXPECT_TRUE(StateOnStack(kMenuSlabMenu) && !StateOnStack(kMenuPolyRect));
  Exit();
  FnKey(2);  // page 2: the polygon menu
  EXPECT_EQ(SvPolySlabKind(), 1);
  SetSavevarPolyFillOn(false);
  FnKey(7);  // the fill pair
  int32_t yes = 0, no = 0;
  yesno_keys_get(yes, no);
  FnKey(yes);
  EXPECT_TRUE(SavevarPolyFillOn());
  Exit();  // back to the polygon menu
  FnKey(1);
  Clicks({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}});
  Exit();
  ASSERT_EQ(OfKind(kEntPolygon).size(), 1u);
  EXPECT_EQ(OfKind(kEntPolygon)[0].aux3, 1) << "new polygons are filled";
}

TEST_F(PolygonCommandsTest, TheEditKeyHandsThePolygonOrSlabArgumentToTheEditor) {
  std::vector<int> seen;
  Script(1052, 4, [&](uint8_t action, void*, void* args) -> int32_t {
    if (action == 0) seen.push_back(args ? *static_cast<uint8_t*>(args) : -1);
    return 0;
  });
  OpenCreatePage();
  FnKey(2);  // the polygon menu
  FnKey(6);
  EXPECT_TRUE(StateOnStack(kMenuPolyMenu));
  Exit();
  FnKey(4);  // the slab menu
  FnKey(6);
  EXPECT_EQ(seen, (std::vector<int>{0, 1}));
}

TEST_F(PolygonCommandsTest, TheGlobalKeysReachTheirCommandsThroughTheEditMenu) {
  struct Case {
    int32_t code;
    int32_t kind;
  } cases[] = {{7070, 1}, {7072, 1}, {7082, 2}, {7084, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    SetSvPolySlabKind(0);
    Key(c.code);
    EXPECT_EQ(SvPolySlabKind(), c.kind);
    EXPECT_TRUE(StateOnStack(c.code == 7070 || c.code == 7082 ? kMenuPolyHoriz : kMenuPolyRect));
    Ready();
  }
  Key(7070);
  Clicks({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}});
  Exit();
  EXPECT_EQ(OfKind(kEntPolygon).size(), 1u);
}

// In a parallel view the points are taken in the view's own system: the
// polygon's vertices and its extrusion point (the view's origin) go into
// the model by the inverse viewing matrix, as a slab's do.
TEST_F(PolygonCommandsTest, APolygonInAParallelViewIsTakenIntoTheModelWithItsExtrusionPoint) {
  const mat4 saved = CurViewMat;
  SetSavevarZBase(5);
  SetSvViewMode(1);
  settran(CurViewMat, 10, 20, 30);
  OpenPolygons(1);
  Clicks({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}});
  Exit();
  SetSvViewMode(0);
  CurViewMat = saved;
  const std::vector<EntRecord> polys = OfKind(kEntPolygon);
  ASSERT_EQ(polys.size(), 1u);
  const std::vector<point> v = Vertices(polys[0]);
  ASSERT_EQ(v.size(), 4u);
  EXPECT_POINT_NEAR(v[0], (point{-10, -20, -25}), 1e-9);
  EXPECT_POINT_NEAR(v[2], (point{90, 80, -25}), 1e-9);
  EXPECT_POINT_NEAR(PolyTop(polys[0]), (point{-10, -20, -30}), 1e-9);
}

}  // namespace
}  // namespace krvn::test
