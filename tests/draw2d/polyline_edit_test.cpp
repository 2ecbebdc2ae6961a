// The polyline editor (menu 18) through the command driver: each mode on a
// small polyline, done, undone and redone with the whole drawing compared.
#include "draw2d/polyline_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "commands/state_machine.h"
#include "database/entity_init.h"
#include "database/undo_buffer.h"
#include "display/redraw.h"
#include "display/display_hooks.h"
#include "display/view_window.h"
#include "draw2d/polyline_join.h"
#include "draw2d/polyline_vertex_edits.h"
#include "polyline_fixture.h"
#include "core/preferences.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"

namespace krvn::test {
namespace {

// Whether the error line showed the message, in one copy of the list (the
// driver returns it by value).
bool HasError(const std::vector<int>& errors, int n) {
  return std::find(errors.begin(), errors.end(), n) != errors.end();
}

// Function-key numbers of the modes.
constexpr int32_t kF1Insert = 1, kF2Delete = 2, kF3Move = 3, kF4None = 4, kF5Corner = 5, kF6Segment = 6,
                  kF7Break = 7, kF9Bulge = 9, kSF1Close = 11, kSF3Join = 13, kSF5Solid = 15;

class PolylineEditTest : public PolylineFixture {
 protected:
  // A window over the test's polylines, as the selection tests set it up:
  // the picks go through the display list as in a drawing window.
  void SetUp() override {
    PolylineFixture::SetUp();
    if (HasFatalFailure()) return;
    InstallDisplayHooks();
    SetSvViewMode(0);
    SetSavevarLayerSearch(false);
    SetSavevarPickBoxHalfSize(20);
    view_window_set(-20, -20, 80, 60);
    view_clip_select(1);
    view_setup();
  }
  void Start() {
    dwg_redraw(1, false, false);
    GetCurrentUndoBuf()->AddStop();
    UndoSetStopPoint(GetCurrentUndoBuf());
    mstate_result(kMenuPolyEdit);
  }
  // The closed (or open) 10 x 10 square.
  EntRecord Square(bool closed = true) { return AddPline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, closed); }
  void AddLine(double x1, double y1, double x2, double y2) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{x1, y1, 0};
    e.line.p2 = point{x2, y2, 96};
    AddEntity(e, layer.addr);
  }
  // Runs a mode on the picks and checks the drawing it leaves against
  // expected, then undo and redo.
  void RunMode(int32_t key, std::initializer_list<point> picks, const std::string& expected) {
    const std::string before = Drawing();
    Start();
    FnKey(key);
    for (const point& p : picks) Pick(p.x, p.y);
    Exit();
    const std::string after = Drawing();
    EXPECT_EQ(after, expected);
    ExpectUndoRedo(before, after);
  }
};

TEST_F(PolylineEditTest, ReadoutOfTheClosedSquareGivesArea100AndPerimeter40) {
  EntRecord pl = Square();
  EntRecord ring = AddPline({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, true);
  AddVoid(ring, {{5, 5}, {7, 5}, {7, 7}, {5, 7}});
  auto s = std::make_unique<PolyEditState>();
  s->pline = pl;
  polyedit_readout(*s, true);
  EXPECT_DOUBLE_EQ(s->area, 100.0);
  EXPECT_DOUBLE_EQ(s->perimeter, 40.0);
  EXPECT_DOUBLE_EQ(s->volume, 9600.0);
  EXPECT_EQ(s->closed, 1);
  s->pline = ring;
  polyedit_readout(*s, true);
  EXPECT_DOUBLE_EQ(s->area, 400.0);
  EXPECT_DOUBLE_EQ(s->netArea, 396.0);
  EXPECT_DOUBLE_EQ(s->perimeter, 88.0);
  EXPECT_EQ(s->hasVoids, 1);
}

TEST_F(PolylineEditTest, PickingInTheEditorRemembersTheModeForTheNextStart) {
  Square();
  Start();
  FnKey(kF4None);
  Pick(10, 5);
  Exit();
  EXPECT_EQ(SvPolyEditMode(), kKeyF1 + 3);
  EXPECT_NE(Menu(), kMenuPolyEdit) << "the editor ended";
  // Nothing near: error 3593.
  Start();
  Pick(50, 50);
  EXPECT_EQ(Errors().back(), kMsgPeNoPolyline);
  Exit();
}

TEST_F(PolylineEditTest, JoinOfFourLinesMakesOneClosedSquareAndTheLinesGo) {
  AddLine(0, 0, 10, 0);
  AddLine(10, 0, 10, 10);
  AddLine(10, 10, 0, 10);
  AddLine(0, 10, 0, 0);
  RunMode(kSF3Join, {{1, 0, 0}},
          "entities 1\nkind 25 colour 1 hatched 0 closed 1 flag 0 z0..96 (0,0)(10,0)(10,10)(0,10)\n");
}

TEST_F(PolylineEditTest, JoinFromACircleMakesTwoHalfCircleArcs) {
  EntRecord c;
  ent_init(c, kEntCircle);
  c.circle.centre = point{50, 50, 0};
  c.circle.radius = 10;
  c.circle.startang = 0;
  c.circle.endang = 2 * std::acos(-1.0);
  AddEntity(c, layer.addr);
  RunMode(kSF3Join, {{60, 50, 0}},
          "entities 1\nkind 25 colour 1 hatched 0 closed 1 flag 0 z0..96 (60,50 b1)(40,50 b1)\n");
}

TEST_F(PolylineEditTest, BreakOpensAClosedSquareAtTheSegmentAndSplitsAnOpenChain) {
  Square();
  RunMode(kF7Break, {{10, 5, 0}},
          "entities 1\nkind 25 colour 1 hatched 0 closed 0 flag 0 z0..96 (10,10)(0,10)(0,0)(10,0)\n");
  EXPECT_TRUE(eq_lgl_addr(LastPline(), lgl_addr{Stored()[0].addr}));
}

TEST_F(PolylineEditTest, BreakingTheMiddleOfAnOpenChainLeavesTwoPolylines) {
  // Not in a straight line: a chain that encloses no area has no plane.
  AddPline({{0, 0}, {10, 0}, {20, 10}, {30, 20}}, false);
  RunMode(kF7Break, {{15, 5, 0}},
          "entities 2\n"
          "kind 25 colour 1 hatched 0 closed 0 flag 0 z0..96 (0,0)(10,0)\n"
          "kind 25 colour 1 hatched 0 closed 0 flag 0 z0..96 (20,10)(30,20)\n");
}

TEST_F(PolylineEditTest, BreakRefusesAPolylineWithVoids) {
  EntRecord ring = AddPline({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, true);
  AddVoid(ring, {{5, 5}, {7, 5}, {7, 7}});
  const std::string before = Drawing();
  Start();
  FnKey(kF7Break);
  Pick(20, 10);
  Exit();
  EXPECT_EQ(Drawing(), before);
  EXPECT_TRUE(HasError(Errors(), kMsgBreakVoids));
}

TEST_F(PolylineEditTest, CloseAndSolidFlag) {
  Square(false);
  RunMode(kSF1Close, {{5, 0, 0}},
          "entities 1\nkind 25 colour 1 hatched 0 closed 1 flag 0 z0..96 (0,0)(10,0)(10,10)(0,10)\n");
  RunMode(kSF5Solid, {{5, 0, 0}},
          "entities 1\nkind 25 colour 1 hatched 0 closed 1 flag 1 z0..96 (0,0)(10,0)(10,10)(0,10)\n");
}

// One vertex or segment mode on the closed square.
constexpr const char* kSquareAfter = "entities 1\nkind 25 colour 1 hatched 0 closed 1 flag 0 z0..96 ";

TEST_F(PolylineEditTest, InsertVertex) {
  Square();
  RunMode(kF1Insert, {{5, 0, 0}, {5, -3, 0}}, std::string(kSquareAfter) + "(0,0)(5,-3)(10,0)(10,10)(0,10)\n");
}
TEST_F(PolylineEditTest, DeleteVertex) {
  Square();
  RunMode(kF2Delete, {{10, 10, 0}}, std::string(kSquareAfter) + "(0,0)(10,0)(0,10)\n");
}
TEST_F(PolylineEditTest, MoveVertex) {
  Square();
  RunMode(kF3Move, {{10, 10, 0}, {20, 20, 0}}, std::string(kSquareAfter) + "(0,0)(10,0)(20,20)(0,10)\n");
}
TEST_F(PolylineEditTest, MoveVertexWithItsSegments) {
  Square();
  RunMode(kF5Corner, {{10, 10, 0}, {12, 12, 0}}, std::string(kSquareAfter) + "(0,0)(12,0)(12,12)(0,12)\n");
}
TEST_F(PolylineEditTest, MoveSegmentParallel) {
  Square();
  RunMode(kF6Segment, {{5, 0, 0}, {5, -5, 0}}, std::string(kSquareAfter) + "(0,-5)(10,-5)(10,10)(0,10)\n");
}
TEST_F(PolylineEditTest, BulgeThroughAPoint) {
  Square();
  RunMode(kF9Bulge, {{5, 0, 0}, {5, -5, 0}}, std::string(kSquareAfter) + "(0,0 b1)(10,0)(10,10)(0,10)\n");
}

TEST_F(PolylineEditTest, ExplodeTurnsOutlineAndVoidIntoLinesAndArcsWithTheElevations) {
  EntRecord ring = AddPline({{0, 0, 1.0}, {20, 0}, {20, 20}, {0, 20}}, true, 2.0, 50.0);
  AddVoid(ring, {{5, 5}, {9, 5}, {9, 9}});
  SetLastPline(ring.addr);
  const std::string before = Drawing();
  undo->AddStop();
  UndoSetStopPoint(undo.get());
  auto s = std::make_unique<PolyEditState>();
  s->pline = ring;
  int32_t arcs = 0, lines = 0;
  pline_explode(*s, arcs, lines);
  UndoSetStopPoint(undo.get());
  EXPECT_EQ(arcs, 1);
  EXPECT_EQ(lines, 6);
  EXPECT_TRUE(isnil(LastPline())) << "the exploded polyline is no longer the last one";
  const std::vector<EntRecord> stored = Stored();
  ASSERT_EQ(stored.size(), 7u);
  for (const EntRecord& e : stored) {
    if (e.kind == kEntArc) {
      EXPECT_EQ(Copy(e.circle.z1), 2.0);
      EXPECT_EQ(Copy(e.circle.z2), 50.0);
    } else {
      EXPECT_EQ(Copy(e.line.p1.z), 2.0);
      EXPECT_EQ(Copy(e.line.p2.z), 50.0);
    }
  }
  // Undo brings the polyline back whole, its void's vertices too.
  ExpectUndoRedo(before, Drawing());
}

TEST_F(PolylineEditTest, BulgeOnAnArcSegmentStraightensItAtOnce) {
  AddPline({{0, 0, 1.0}, {10, 0}, {10, 10}, {0, 10}}, true);
  RunMode(kF9Bulge, {{5, -5, 0}},
          "entities 1\nkind 25 colour 1 hatched 0 closed 1 flag 0 z0..96 (0,0)(10,0)(10,10)(0,10)\n");
}

TEST_F(PolylineEditTest, InsertingAtTheMiddleOfAnArcSplitsItIntoTwoEqualArcs) {
  double b1 = 0, b2 = 0;
  pline_bulgesplit(point{0, 0, 0}, point{10, 0, 0}, 1.0, point{5, -5, 0}, b1, b2);
  EXPECT_NEAR(b1, std::tan(std::acos(-1.0) / 8), 1e-12);
  EXPECT_NEAR(b2, std::tan(std::acos(-1.0) / 8), 1e-12);
}

TEST_F(PolylineEditTest, InsertingAtTheMiddleOfAHalfCircleKeepsTheNewVertexInTheChain) {
  // Both halves a quarter circle: bulge tan(pi/8) each, five vertices.
  AddPline({{0, 0, 1.0}, {10, 0}, {10, 10}, {0, 10}}, true);
  RunMode(kF1Insert, {{5, -5, 0}, {5, -5, 0}},
          std::string(kSquareAfter) + "(0,0 b0.414214)(5,-5 b0.414214)(10,0)(10,10)(0,10)\n");
}

TEST_F(PolylineEditTest, ATwoPointPolylineCanBeEdited) {
  // Two vertices span no plane of their own: the polyline's matrix gives it.
  AddPline({{0, 0}, {10, 0}}, false);
  RunMode(kF1Insert, {{5, 0, 0}, {5, -3, 0}},
          "entities 1\nkind 25 colour 1 hatched 0 closed 0 flag 0 z0..96 (0,0)(5,-3)(10,0)\n");
  EXPECT_FALSE(HasError(Errors(), 5306));
}

TEST_F(PolylineEditTest, DeletingAVertexOfATriangularVoidDeletesTheVoid) {
  EntRecord ring = AddPline({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, true);
  AddVoid(ring, {{5, 5}, {9, 5}, {9, 9}});
  RunMode(kF2Delete, {{9, 9, 0}},
          "entities 1\nkind 25 colour 1 hatched 0 closed 1 flag 0 z0..96 (0,0)(20,0)(20,20)(0,20)\n");
}

TEST_F(PolylineEditTest, DraggingTheLastVertexOntoTheFirstClosesTheChain) {
  AddPline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 1}}, false);
  RunMode(kF3Move, {{0, 1, 0}, {0, 0, 0}},
          "entities 1\nkind 25 colour 1 hatched 0 closed 1 flag 0 z0..96 (0,0)(10,0)(10,10)(0,10)\n");
}

TEST_F(PolylineEditTest, ACornerMoveThatCannotMeetLeavesTheChainWhole) {
  // The segment before the corner's first one runs in the same direction:
  // moved parallel, the first one can never meet it again.
  AddPline({{0, 0}, {10, 0}, {20, 0}, {20, 10}}, true);
  const std::string before = Drawing();
  Start();
  FnKey(kF5Corner);
  Pick(20, 0);
  Exit();
  EXPECT_EQ(Drawing(), before);
  EXPECT_TRUE(HasError(Errors(), kMsgPeCheckFailed));
}

TEST_F(PolylineEditTest, ADamagedChainStopsEveryModeWithError41) {
  EntRecord pl = Square();
  std::vector<PvertRecord> chain = polyvert_readchain(&space, lgl_addr{pl.pline.vfirst});
  PvertRecord third = chain[2];
  third.next = lgl_addr{pl.pline.vfirst};
  polyvert_write(third, false);
  for (int32_t key : {kF7Break, kF2Delete, kF3Move, kF1Insert}) {
    SCOPED_TRACE(key);
    Start();
    FnKey(key);
    Pick(10, 0);
    Exit();
    EXPECT_TRUE(HasError(Errors(), -41));
    EXPECT_EQ(Stored().size(), 1u);
  }
}

// A polyline framing a PDF page placed at paper size: its corners follow
// the page's paper size at the current plot scale about the insertion
// point; without the page's scale attribute it is no page.
TEST_F(PolylineEditTest, APdfPageFrameFollowsItsPageSize) {
  EntRecord pl = AddPline({{0, 0}, {0, 5}, {7, 5}, {7, 0}}, true);
  auto attribute = [&](const char* name, int32_t type, const AtrValue& v) {
    AtrRecord a;
    atr_init(a, type);
    SetAtrName(a, name);
    a.value = v;
    ASSERT_TRUE(atr_link2ent(a, pl));
  };
  AtrRecord nameAtr;
  atr_init(nameAtr, kAtrLongString);
  SetAtrName(nameAtr, "PDF2BMPNAME");
  SetAtrString(nameAtr, "plan.pdf");
  ASSERT_TRUE(atr_link2ent(nameAtr, pl));
  AtrValue v{};
  v.realVal = 2.0;
  attribute("PDF2BMPPGHT", kAtrReal, v);
  v.realVal = 3.0;
  attribute("PDF2BMPPGWD", kAtrReal, v);
  v.pntVal = point{100, 50, 0};
  attribute("PDF2BMPINSPT", kAtrPoint, v);
  pl.scaledep = 1;
  ASSERT_TRUE(ent_update(pl));
  EXPECT_FALSE(IsPdfBitmapEnt(pl)) << "no scale attribute";
  EXPECT_FALSE(UpdatePdfBitmapFrame(pl, false));
  AtrValue scale{};
  scale.intVal = 1;
  attribute("PDF2BMPSCL", kAtrInteger, scale);
  ASSERT_TRUE(ent_update(pl));
  pl = ReadEntity(pl.addr);
  ASSERT_TRUE(IsPdfBitmapEnt(pl));
  EXPECT_TRUE(UpdatePdfBitmapFrame(pl, false));
  const double w = cvpaperdis(false, false, 3.0 * 32) / 2, h = cvpaperdis(false, false, 2.0 * 32) / 2;
  std::ostringstream want;
  want << "(" << 100 - w << "," << 50 - h << ")(" << 100 - w << "," << 50 + h << ")(" << 100 + w << "," << 50 + h
       << ")(" << 100 + w << "," << 50 - h << ")";
  EXPECT_EQ(Chain(ReadEntity(pl.addr).pline.vfirst), want.str());
  // The frame is the vertices' now: it no longer follows the page.
  pl = ReadEntity(pl.addr);
  EXPECT_EQ(pl.scaledep & 1, 0);
  EXPECT_FALSE(UpdatePdfBitmapFrame(pl, false));
  EXPECT_TRUE(IsPdfBitmapEnt(pl));

  // Finished, the page is an ordinary image: the four attributes it
  // followed its page by go, the four that render it again stay.
  for (const auto& [name, value] : {std::pair{"PDF2BMPDPI", 300}, std::pair{"PDF2BMPPGNO", 2},
                                    std::pair{"PDF2BMPTYPE", 5}}) {
    AtrValue n{};
    n.intVal = value;
    attribute(name, kAtrInteger, n);
  }
  ASSERT_TRUE(ent_update(pl));
  ASSERT_TRUE(UpdatePdfBitmapFrame(pl, true));
  pl = ReadEntity(pl.addr);
  EXPECT_EQ(Chain(pl.pline.vfirst), want.str());
  AtrRecord a;
  const lgl_addr first = pl.atrfirst;
  for (const char* gone : {"PDF2BMPSCL", "PDF2BMPINSPT", "PDF2BMPPGHT", "PDF2BMPPGWD"})
    EXPECT_FALSE(atr_findin(ActiveAddrSpace(), first, gone, a)) << gone;
  for (const char* kept : {"PDF2BMPNAME", "PDF2BMPPGNO", "PDF2BMPDPI", "PDF2BMPTYPE"})
    EXPECT_TRUE(atr_findin(ActiveAddrSpace(), first, kept, a)) << kept;
  EXPECT_FALSE(IsPdfBitmapEnt(pl));
}

}  // namespace
}  // namespace krvn::test
