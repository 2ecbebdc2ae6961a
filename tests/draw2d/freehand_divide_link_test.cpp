// The freehand, divide, intersection and link commands through the driver:
// what each stores, its undo, and what it leaves behind on every way out.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_commands_settings.h"
#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/poly_vertices.h"
#include "draw2d/divide.h"
#include "draw2d/drawing_commands_ii_fixture.h"
#include "draw2d/freehand.h"
#include "draw2d/linkline.h"
#include "support/geometry_expect.h"

namespace krvn::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

class DrawIIMoreTest : public DrawingCommandsIITest {
 protected:
  void SetUp() override {
    DrawingCommandsIITest::SetUp();
    SetSavevarPickBoxHalfSize(5);
    SetSvDivCount(4);
    SetSvDivGolden(false);
  }
  EntRecord AddLine(point a, point b, lgl_addr on) {
    EntRecord e;
    EntInitDefault(e, kEntLine, 0);
    e.line.p1 = a;
    e.line.p2 = b;
    AddEntity(e, on);
    return e;
  }
  EntRecord AddArc(point c, double r, double a1, double a2, int kind = kEntArc) {
    EntRecord e;
    EntInitDefault(e, kind, 0);
    EntCircle k = e.circle;
    k.centre = c;
    k.radius = r;
    k.startang = a1;
    k.endang = a2;
    e.circle = k;
    AddEntity(e, layer.addr);
    return e;
  }
  std::vector<point> Points() {
    std::vector<point> out;
    for (const EntRecord& e : OfKind(kEntPoint)) out.push_back(Copy(e.marker.p1));
    return out;
  }
  // A stroke: the first click, cursor moves, the closing click.
  void Stroke(const std::vector<point>& path) {
    Click(path[0].x, path[0].y);
    for (size_t i = 1; i < path.size(); ++i) Move(path[i].x, path[i].y);
    Click(path.back().x, path.back().y);
  }
  int32_t UsedBlocks() const { return space.usedTotal; }
};

// ---- freehand ----

TEST_F(DrawIIMoreTest, AFreehandStrokeAsLinesHasNoLineOfNoLength) {
  SetSavevarFreehandMode(0);
  const std::string before = Drawing();
  Start(kMenuFreehand);
  Stroke({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {20, 10, 0}});
  const std::vector<EntRecord> lines = OfKind(kEntLine);
  ASSERT_GE(lines.size(), 3u);
  for (const EntRecord& e : lines) {
    const EntLine l = e.line;
    EXPECT_GT(std::hypot(l.p2.x - l.p1.x, l.p2.y - l.p1.y), 0.0);
  }
  EXPECT_EQ(GroupEnds(), 1);
  EXPECT_TRUE(isnil(freehand_first()));
  ExpectUndoRedo(before, Drawing());
  Exit();
}

TEST_F(DrawIIMoreTest, AFreehandStrokeAsAPolylineTakesTheChainOver) {
  SetSavevarFreehandMode(2);
  Start(kMenuFreehand);
  FnKey(5);  // closed
  Stroke({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  const std::vector<EntRecord> pl = OfKind(kEntPolyline);
  ASSERT_EQ(pl.size(), 1u);
  EXPECT_EQ(Copy(pl[0].pline.closed), 1);
  const std::vector<PvertRecord> v = polyvert_readchain(&space, Copy(pl[0].pline.vfirst));
  ASSERT_GE(v.size(), 3u);
  EXPECT_POINT_NEAR(Copy(v[0].pnt), (point{0, 0, 0}), 1e-9);
  Exit();
}

TEST_F(DrawIIMoreTest, AStrokeThatIsNotStoredLeavesNoVertexBehind) {
  SetSavevarFreehandMode(2);
  const std::string before = Drawing();
  const int32_t blocks = UsedBlocks();
  Start(kMenuFreehand);
  Click(0, 0);
  Move(5, 0);
  Move(5, 5);
  EXPECT_GT(UsedBlocks(), blocks);
  int32_t code = 0;
  input_unwind(code);  // another command chosen mid-stroke
  EXPECT_EQ(UsedBlocks(), blocks);
  EXPECT_EQ(Drawing(), before);
  EXPECT_TRUE(isnil(freehand_first()));
}

// ---- divide ----

TEST_F(DrawIIMoreTest, DivideALineByCountAndByGoldenSection) {
  AddLine(point{0, 0, 0}, point{8, 0, 0}, layer.addr);
  const std::string before = Drawing();
  Start(kMenuDivide);
  FnKey(3);     // pick an entity
  Click(7, 0);  // nearer the second end
  std::vector<point> p = Points();
  ASSERT_EQ(p.size(), 3u);
  EXPECT_POINT_NEAR(p[0], (point{6, 0, 0}), 1e-12);
  EXPECT_POINT_NEAR(p[2], (point{2, 0, 0}), 1e-12);
  EXPECT_EQ(GroupEnds(), 2);  // the line, then the points as one group
  ExpectUndoRedo(before, Drawing());
  Exit();
  FnKey(6);     // golden section
  FnKey(3);
  Click(1, 0);  // from the first end
  p = Points();
  ASSERT_EQ(p.size(), 4u);
  EXPECT_NEAR(p[3].x, 8 * kGoldenSection, 1e-12);
  Exit();
  Exit();
  EXPECT_TRUE(SvDivGolden());
}

TEST_F(DrawIIMoreTest, DivideArcsCirclesAndTwoPoints) {
  AddArc(point{0, 0, 0}, 10, 0, kPi / 2);
  AddArc(point{100, 0, 0}, 10, 0, 2 * kPi, kEntCircle);
  Start(kMenuDivide);
  FnKey(3);
  Click(10 * std::cos(kPi / 4), 10 * std::sin(kPi / 4));
  EXPECT_EQ(Points().size(), 5u) << "both ends of the arc";
  Click(100, 10);  // the circle, from the top
  std::vector<point> p = Points();
  ASSERT_EQ(p.size(), 9u);
  EXPECT_POINT_NEAR(p[5], (point{100, 10, 0}), 1e-9);
  EXPECT_POINT_NEAR(p[6], (point{90, 0, 0}), 1e-9);
  Exit();
  Click(0, 50);
  Click(4, 50);
  p = Points();
  ASSERT_EQ(p.size(), 12u);
  EXPECT_POINT_NEAR(p[9], (point{1, 50, 0}), 1e-12);
  Exit();
}

TEST_F(DrawIIMoreTest, DivideADimensionAlongItsDimensionLine) {
  // Shown, as a new drawing has them: a hidden dimension is never picked.
  SetSavevarDimensionsShown(true);
  EntRecord d;
  EntInitDefault(d, kEntDimension, 0);
  d.dim.p1 = point{0, 0, 0};
  d.dim.p2 = point{8, 0, 0};
  d.dim.p3 = point{4, 20, 0};
  d.dim.txtmode = 0;
  AddEntity(d, layer.addr);
  const std::string before = Drawing();
  Start(kMenuDivide);
  FnKey(3);
  Click(7, 20);  // nearer the second definition point's foot
  const std::vector<point> p = Points();
  ASSERT_EQ(p.size(), 3u);
  EXPECT_NEAR(p[0].x, 6, 1e-9);
  EXPECT_NEAR(p[0].y, 20, 1e-9);
  EXPECT_NEAR(p[2].x, 2, 1e-9);
  EXPECT_NEAR(p[2].y, 20, 1e-9);
  ExpectUndoRedo(before, Drawing());
  Exit();
  Exit();
}

TEST_F(DrawIIMoreTest, TheDivisionCountIsHeldToOneToNineHundredNinetyNine) {
  struct Case {
    int32_t stored, used;
  } cases[] = {{0, 1}, {-4, 4}, {5000, 999}, {-2147483647 - 1, 999}};
  for (const Case& c : cases) {
    SetSvDivCount(c.stored);
    EXPECT_EQ(div_count(), c.used) << c.stored;
  }
  SetSvDivCount(1);
  Start(kMenuDivide);
  Click(0, 0);
  Click(4, 0);
  EXPECT_TRUE(Points().empty()) << "one part has no inner point";
  FnKey(1);
  TypeInField("0");
  EXPECT_EQ(SvDivCount(), 1);
  Exit();
}

TEST_F(DrawIIMoreTest, MeasureModeBuildsTheLineFromTheStep) {
  SetSvDivCount(3);
  Start(kMenuDivide);
  FnKey(4);
  TypeInField("2");
  Click(0, 0);
  Click(0, 1);  // upwards
  const std::vector<point> p = Points();
  ASSERT_EQ(p.size(), 4u);
  // A typed length of 2 is 2 x 384 drawing units.
  for (int i = 0; i < 4; ++i) EXPECT_POINT_NEAR(p[i], (point{0, 768.0 * i, 0}), 1e-9);
  Exit();
  Exit();
}

TEST_F(DrawIIMoreTest, TheIntersectionOfTwoPickedLines) {
  AddLine(point{0, 0, 0}, point{10, 0, 0}, layer.addr);
  AddLine(point{3, 5, 0}, point{3, 6, 0}, layer.addr);
  AddLine(point{0, 2, 0}, point{10, 2, 0}, layer.addr);
  Start(kMenuIntersect);
  Click(8, 0);
  Click(3, 5.5);
  std::vector<point> p = Points();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_POINT_NEAR(p[0], (point{3, 0, 0}), 1e-12);
  Click(8, 0);
  Click(8, 2);  // parallel
  EXPECT_EQ(Errors().back(), kMsgParallelLines);
  EXPECT_EQ(Points().size(), 1u);
  Exit();
}

// ---- link ----

TEST_F(DrawIIMoreTest, LinkingMakesOneGroupOnTheCurrentLayerAndUnlinkingOneEach) {
  SetSavevarLayerSearch(true);
  const LyrRecord other = NewLayer();
  AddLine(point{0, 0, 0}, point{1, 0, 0}, layer.addr);
  AddLine(point{0, 1, 0}, point{1, 1, 0}, layer.addr);
  AddLine(point{0, 2, 0}, point{1, 2, 0}, other.addr);
  for (const EntRecord& e : Stored()) ent_setgrpend(e, true);  // each its own group
  const std::string before = Drawing();
  Start(kMenuLinkline);
  Click(0.5, 0);
  Click(0.5, 2);
  Exit();  // links what is pending and stays
  const LyrRecord cur = ReadLayer(layer.addr);
  EXPECT_EQ(Copy(cur.entcount), 3);
  EXPECT_EQ(Copy(ReadLayer(other.addr).entcount), 0);
  EXPECT_EQ(GroupEnds(), 2);  // the untouched line, and the new group
  Exit();
  EXPECT_NE(Menu(), kMenuLinkline);
  undo->UndoStep();
  EXPECT_EQ(Drawing(), before);
  undo->RedoStep();
  Start(kMenuLinkline);
  FnKey(10);  // unlink
  Click(0.5, 0);
  Click(0.5, 2);
  Exit();
  EXPECT_EQ(GroupEnds(), 3);
  Exit();
}

TEST_F(DrawIIMoreTest, AWallLineIsNotLinked) {
  EntRecord wall = AddLine(point{0, 0, 0}, point{1, 0, 0}, layer.addr);
  SetWallTag(wall, kWallTagLine);
  ASSERT_TRUE(ent_update(wall));
  const std::string before = Drawing();
  Start(kMenuLinkline);
  Click(0.5, 0);
  EXPECT_EQ(Errors().back(), kMsgWallLineRefused);
  Exit();
  EXPECT_NE(Menu(), kMenuLinkline);
  EXPECT_EQ(Drawing(), before);
}

}  // namespace
}  // namespace krvn::test
