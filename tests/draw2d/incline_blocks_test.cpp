// The inclined polygons and slabs and the 3D blocks through the driver,
// started from the 3D edit menu's creation page: the polygon menu's F4 and
// the page's F3. Heights from the Z settings and the slope settings; the
// block's Z choice and its refusal of a degenerate base.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/incline_settings.h"
#include "draw2d/blocks_command.h"
#include "draw2d/incline_builder.h"
#include "support/geometry_expect.h"
#include "views3d/modelling_fixture.h"

namespace krvn::test {
namespace {

class InclineTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    SetSavevarZBase(0);
    SetSavevarZHeight(100);
    SetSvInclShape(0);
    SetSavevarSlopeByRise(false);
    SetSavevarSlopeByAngle(false);
    SetSavevarSlopeByPercent(false);
    SetSavevarSlopeRise(6);
    SetSavevarSlopeRun(12);
    SetSavevarSlopePercent(8);
  }
  // The polygon menu's F4: the inclined polygons.
  void OpenInclined() { OpenPolygons(4); }
  static std::vector<point> Corners(const EntRecord& e) {
    point c[4];
    std::memcpy(c, reinterpret_cast<const uint8_t*>(&e) + offsetof(EntRecord, box), sizeof c);
    return {c[0], c[1], c[2], c[3]};
  }
};

TEST_F(InclineTest, AParallelogramRisesFromZBaseAtItsFirstEdgeToZHeightOpposite) {
  const std::string before = Model();
  OpenInclined();
  EXPECT_EQ(Waiting(), kMenuInclPoly);
  Clicks({{0, 0, 0}, {100, 0, 0}, {30, 50, 0}});
  const std::vector<EntRecord> polys = OfKind(kEntPolygon);
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(+polys[0].kind, kEntPolygon);
  const std::vector<point> v = Vertices(polys[0]);
  ASSERT_EQ(v.size(), 4u);
  for (const point& p : v) {
    SCOPED_TRACE(p.y);
    EXPECT_DOUBLE_EQ(p.z, p.y == 0 ? 0.0 : 100.0);
  }
  // The corner beside P2 is P2 + T - P1.
  bool found = false;
  for (const point& p : v) found = found || (std::fabs(p.x - 130) < 1e-9 && std::fabs(p.y - 50) < 1e-9);
  EXPECT_TRUE(found);
  EXPECT_EQ(Orientation(polys[0]), 1) << "new polygons face up";
  ExpectModelUndoRedo(before, Model());
}

// Rise 6 over run 12: each vertex stands above the first edge by half its
// plan distance from that edge's line, whatever shape carries it.
TEST_F(InclineTest, ARiseOverRunSlopesEveryVertexByItsDistanceFromTheFirstEdge) {
  SetSavevarSlopeByRise(true);
  struct Case {
    int shapeKey;  // F1 parallelogram, F2 symmetric trapezoid, F4 triangle
    std::vector<point> picks;
  } cases[] = {{1, {{0, 0, 0}, {100, 0, 0}, {30, 40, 0}}},
               {2, {{0, 0, 0}, {100, 0, 0}, {20, 60, 0}}},
               {4, {{0, 0, 0}, {100, 0, 0}, {50, 80, 0}}}};
  OpenInclined();
  size_t count = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shapeKey);
    FnKey(c.shapeKey);
    Clicks({c.picks[0], c.picks[1], c.picks[2]});
    const std::vector<EntRecord> polys = OfKind(kEntPolygon);
    ASSERT_EQ(polys.size(), ++count);
    for (const point& p : Vertices(polys.back())) EXPECT_NEAR(p.z, p.y / 2, 1e-9) << p.x << "," << p.y;
  }
}

TEST_F(InclineTest, ASlabKeepsItsThicknessStraightUpAndAZeroThicknessGivesAPolygon) {
  SetSvSlabThickness(10);
  OpenSlabs(4);
  ASSERT_EQ(Waiting(), kMenuInclPoly);
  EXPECT_EQ(SvPolySlabKind(), 2);
  Clicks({{0, 0, 0}, {100, 0, 0}, {0, 50, 0}});
  std::vector<EntRecord> polys = OfKind(kEntPolygon);
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(+polys[0].kind, kEntSlab);
  const point first = Vertices(polys[0])[0], top = PolyTop(polys[0]);
  EXPECT_POINT_NEAR(top, (point{first.x, first.y, first.z + 10}), 1e-9);
  SetSvSlabThickness(0);
  Clicks({{0, 100, 0}, {100, 100, 0}, {0, 150, 0}});
  polys = OfKind(kEntPolygon);
  ASSERT_EQ(polys.size(), 2u);
  EXPECT_EQ(+polys[1].kind, kEntPolygon);
  EXPECT_EQ(Copy(polys[1].poly.nverts), 4);
}

// Typed slopes are judged by their magnitude: out of range the setting and
// the request stay; in range the value is stored as typed.
TEST_F(InclineTest, ATypedPercentageOutsideItsRangeIsRefusedAndANegativeOneKept) {
  OpenInclined();
  FnKey(17);  // Shift+F7: percentage
  EXPECT_TRUE(SavevarSlopeByPercent());
  EXPECT_FALSE(SavevarSlopeByRise() || SavevarSlopeByAngle());
  FnKey(13);  // Shift+F3: the value
  for (const char* bad : {"0", "5701"}) {
    SCOPED_TRACE(bad);
    TypeInField(bad);
    EXPECT_DOUBLE_EQ(SavevarSlopePercent(), 8.0);
  }
  // The value is asked again until one fits.
  TypeInField("-20");
  EXPECT_DOUBLE_EQ(SavevarSlopePercent(), -20.0);
  EXPECT_EQ(Waiting(), kMenuInclPoly);
  // Falling by a fifth of the distance from the first edge.
  Clicks({{0, 0, 0}, {100, 0, 0}, {0, 50, 0}});
  const std::vector<EntRecord> polys = OfKind(kEntPolygon);
  ASSERT_EQ(polys.size(), 1u);
  for (const point& p : Vertices(polys[0])) EXPECT_NEAR(p.z, -p.y / 5, 1e-9);
}

TEST_F(InclineTest, TheExitKeyAtAnEntryStateEndsTheCommandAndRestoresTheAngleType) {
  SetSavevarAngleType(0);
  SetSavevarSlopeByAngle(true);
  OpenInclined();
  EXPECT_EQ(SavevarAngleType(), 3) << "the angle mode works in decimal degrees";
  Click(0, 0);
  Exit();  // back to the shape's first point
  EXPECT_TRUE(StateOnStack(kMenuInclPoly));
  Exit();
  EXPECT_FALSE(StateOnStack(kMenuInclPoly));
  EXPECT_EQ(SavevarAngleType(), 0);
}

class BlocksTest : public InclineTest {
 protected:
  void OpenBlocks() {
    OpenCreatePage();
    FnKey(3);
  }
};

TEST_F(BlocksTest, WithTheThirdZChoiceABlockRunsFromZBaseToZHeightWhateverItsHeight) {
  SetSavevarZBase(10);
  SetSavevarZHeight(60);
  SetSvSlabThickness(999);
  SetSvConeApexAbove(true);
  SetSvBlockMode(0);
  SetSvBlockZMode(0);
  const std::string before = Drawing();
  OpenBlocks();
  ASSERT_EQ(Waiting(), kMenuBlocks);
  FnKey(8);  // the Z choice: Z base to Z height
  EXPECT_EQ(SvBlockZMode(), 2);
  Clicks({{0, 0, 0}, {100, 50, 0}});
  const std::vector<EntRecord> boxes = OfKind(kEntBox);
  ASSERT_EQ(boxes.size(), 1u);
  const std::vector<point> c = Corners(boxes[0]);
  EXPECT_POINT_NEAR(c[0], (point{0, 0, 10}), 1e-9);
  EXPECT_POINT_NEAR(c[1], (point{100, 0, 10}), 1e-9);
  EXPECT_POINT_NEAR(c[2], (point{0, 50, 10}), 1e-9);
  EXPECT_POINT_NEAR(c[3], (point{0, 0, 60}), 1e-9);
  const std::string after = Drawing();
  undo->UndoStep();
  EXPECT_EQ(Drawing(), before);
  undo->RedoStep();
  EXPECT_EQ(Drawing(), after);
}

TEST_F(BlocksTest, ThreePointsAndAPickedTopGiveTheBlockAndDegenerateOnesAreRefused) {
  SetSvConeApexAbove(false);
  SetSvBlockZMode(0);
  SetSvSlabThickness(30);
  OpenBlocks();
  FnKey(2);  // three points
  EXPECT_EQ(SvBlockMode(), 1);
  Clicks({{0, 0, 0}, {100, 0, 0}, {0, 40, 0}, {5, 5, 0}});
  std::vector<EntRecord> boxes = OfKind(kEntBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_POINT_NEAR(Corners(boxes[0])[3], (point{5, 5, 30}), 1e-9);
  // Two equal corners: error -347 and nothing stored.
  Clicks({{200, 0, 0}, {200, 0, 0}, {200, 50, 0}, {210, 0, 0}});
  const std::vector<int> errors = Errors();
  EXPECT_NE(std::count(errors.begin(), errors.end(), kMsgBadBlock), 0);
  EXPECT_EQ(OfKind(kEntBox).size(), 1u);
  // A typed height of no size leaves the height as it was.
  FnKey(9);
  TypeInField("0");
  EXPECT_DOUBLE_EQ(SvSlabThickness(), 30.0);
  FnKey(9);
  TypeInField("12");
  EXPECT_GT(SvSlabThickness(), 0.0);
  EXPECT_NE(SvSlabThickness(), 30.0);
}

}  // namespace
}  // namespace krvn::test
