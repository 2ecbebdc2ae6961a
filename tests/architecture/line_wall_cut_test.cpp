// Cutting openings into walls drawn as lines: the wall-cut engine (menu
// 391) entered by a caller's state through menuWallCut, and the cut-wall
// command (menu 392) through the driver. Each case builds its wall from
// plain line entities with wall codes and reads the whole drawing back.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "architecture/cut_wall_command.h"
#include "architecture/door_swing.h"
#include "architecture/door_swing_settings.h"
#include "architecture/line_wall_cut.h"
#include "architecture/opening_settings.h"
#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "display/redraw.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

constexpr int32_t kCaller = 100;  // a scripted state that asks for the cut

class LineWallCutTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    SetSavevarZBase(0.0);
    SetSavevarZHeight(96.0);
    SetSavevarWallWidth(10.0);
    SetSavevarWallBandFirst(4.0);
    SetSavevarWallBandMiddle(2.0);
    SetSavevarWallBandSecond(4.0);
    SetSvOpeningWallLayerSearch(false);
    SetSvOpeningSearchAllLayers(false);
    SetSvCutWallWithOpening(true);
    SetSavevarDoorSwingPickMode(false);
    SetSavevarPickMarker(false);
    StateRec.props.pen = 1;
    MessageTexts({{kMsgCutFarPick, "far from the wall"}, {kMsgCutNoWall, "no wall was cut"}});
    Ready();
    undo->AddStop();
  }

  lgl_addr Line(point a, point b, int32_t pen) {
    EntRecord e;
    EntInitDefault(e, kEntLine, 0);
    e.line.p1 = a;
    e.line.p2 = b;
    EntProps p = StateRec.props;
    p.pen = pen;
    EXPECT_TRUE(ent_add2lyr(e, p, SavevarCurrentLayer()));
    return e.addr;
  }
  // Parallel lines along x from 0 to 1000 at the given ys.
  void Wall(std::initializer_list<double> ys, int32_t pen) {
    for (double y : ys) Line({0, y, 0}, {1000, y, 96}, pen);
  }

  // The drawing's lines in plan, sorted, as "x1,y1-x2,y2/pen".
  static std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (const EntRecord& e : Stored()) {
      if (e.kind != kEntLine) continue;
      const point a = e.line.p1, b = e.line.p2;
      char buf[128];
      std::snprintf(buf, sizeof buf, "%g,%g-%g,%g/%d", a.x, a.y, b.x, b.y, static_cast<int>(e.pen));
      out.push_back(buf);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  // Every entity of the drawing in chain order, as the hex of its record's
  // stored header (run-time fields left out) and of its line.
  static std::vector<std::string> Drawing() {
    std::vector<std::string> out;
    for (const EntRecord& e : Stored()) {
      const auto* b = reinterpret_cast<const uint8_t*>(&e);
      std::string hex;
      auto put = [&](size_t from, size_t to) {
        char h[3];
        for (size_t i = from; i < to; ++i) {
          std::snprintf(h, sizeof h, "%02x", b[i]);
          hex += h;
        }
      };
      put(0, offsetof(EntRecord, grpno));
      put(offsetof(EntRecord, grpend), offsetof(EntRecord, work2));
      if (e.kind == kEntLine) put(offsetof(EntRecord, line), offsetof(EntRecord, line) + sizeof(EntLine));
      out.push_back(hex);
    }
    return out;
  }

  // The engine entered through menuWallCut by a scripted caller with these
  // inputs; the outputs land in the fixture's fields.
  void Cut(point p1, point p2, point side, uint8_t confirmFar, double widen = 0.0) {
    cut1 = p1;
    cut2 = p2;
    sidePt = side;
    far1 = far2 = point{-1, -1, -1};
    busy = 9;
    done = 9;
    returned = false;
    Script(kCaller, static_cast<int32_t>(sizeof(WallCutRequest)), [this, confirmFar, widen](uint8_t action,
                                                                                            void* record, void*) {
      if (action != kActionEnter) {
        std::memcpy(&request, record, sizeof request);
        returned = true;
        return kResultDone;
      }
      int32_t widenHigh = 0, widenLow = 0;
      WallCutWidenHalves(widen, widenHigh, widenLow);
      int32_t next = kResultDone;
      menuWallCut(&cut1, &cut2, &sidePt, &far1, &far2, &busy, confirmFar, &done, widen != 0 ? 1 : 0, 0, widenHigh,
                  widenLow, static_cast<WallCutRequest*>(record), &next);
      return next;
    });
    mstate_result(kCaller);
  }

  point cut1{}, cut2{}, sidePt{}, far1{}, far2{};
  uint8_t busy = 0, done = 0;
  bool returned = false;
  WallCutRequest request{};

  // Whether the drawing's image holds anything but the background within
  // a pixel of the drawing point (one drawing unit is one pixel, y up).
  bool InkAt(double x, double y) const {
    const QImage& win = surface->BackBuffer();
    const int px = static_cast<int>(std::lround(x)), row = win.height() - 1 - static_cast<int>(std::lround(y));
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int cx = px + dx, cy = row + dy;
        if (cx >= 0 && cy >= 0 && cx < win.width() && cy < win.height() && (win.pixel(cx, cy) & 0xffffff) != 0xffffff)
          return true;
      }
    return false;
  }
  bool Asked(int msg) const {
    const auto p = Prompts();
    return std::find(p.begin(), p.end(), msg) != p.end();
  }
};

std::string Pt(point p) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g,%g", p.x, p.y);
  return buf;
}

TEST_F(LineWallCutTest, TheCutWallCommandBreaksATwoLineWallAndUndoesByteForByte) {
  Wall({0, 10}, kWallCodeTwoLine);
  undo->AddStop();
  const auto before = Drawing();

  mstate_result(kMenuCutWall);
  Click(300, 10);
  Click(500, 10);
  for (int n : Errors()) EXPECT_NE(n, kMsgCutNoWall);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"0,0-300,0/5", "0,10-300,10/5", "300,10-300,0/5", "500,0-1000,0/5",
                                               "500,10-1000,10/5", "500,10-500,0/5"}));
  EXPECT_EQ(Menu(), 3) << "the command asks for the next opening";
  Exit();
  EXPECT_TRUE(SvCutWallWithOpening());

  undo->AddStop();
  const auto after = Drawing();
  undo->UndoStep();
  EXPECT_EQ(Drawing(), before);
  undo->RedoStep();
  EXPECT_EQ(Drawing(), after);
}

TEST_F(LineWallCutTest, TheOutputsLieOnTheFaceOfTheSidePoint) {
  struct Case {
    point side;
    const char *cut1, *cut2, *far1, *far2;
  } cases[] = {
      {{400, 30, 0}, "300,10", "500,10", "300,0", "500,0"},
      {{400, -30, 0}, "300,0", "500,0", "300,10", "500,10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Pt(c.side));
    for (EntRecord& e : Stored()) ent_del(e);
    Wall({0, 10}, kWallCodeTwoLine);
    Cut({300, 5, 0}, {500, 5, 0}, c.side, 1);
    ASSERT_TRUE(returned);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(busy, 1);
    EXPECT_EQ(Pt(cut1), c.cut1);
    EXPECT_EQ(Pt(cut2), c.cut2);
    EXPECT_EQ(Pt(far1), c.far1);
    EXPECT_EQ(Pt(far2), c.far2);
    // The near pieces are the face lines on the side point's side, the
    // first of them ending at the first corner.
    const EntRecord n1 = ReadEntity(WallCutResultAddr(request, kNearPiece1));
    const EntRecord n2 = ReadEntity(WallCutResultAddr(request, kNearPiece2));
    const point n1end = n1.line.p2, n2start = n2.line.p1;
    EXPECT_EQ(Pt(n1end), c.cut1);
    EXPECT_EQ(Pt(n2start), c.cut2);
    const EntRecord j1 = ReadEntity(WallCutResultAddr(request, kJamb1));
    const point j1a = j1.line.p1;
    EXPECT_EQ(j1a.x, 300.0);
  }
}

TEST_F(LineWallCutTest, ThreeAndFourLineWallsBreakEveryLineAndCavityClosersFollowTheIni) {
  struct Case {
    int32_t pen;
    std::initializer_list<double> ys;
    const char* cavWall;
    size_t lines;
  } cases[] = {
      {kWallCodeThreeLine, {0, 5, 10}, "", 3 * 2 + 2},
      {kWallCodeCavity, {0, 4, 6, 10}, "false", 4 * 2 + 2},
      {kWallCodeCavity, {0, 4, 6, 10}, "True", 4 * 2 + 2 + 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pen);
    for (EntRecord& e : Stored()) ent_del(e);
    Write_Ini_String("General", "CavWall", c.cavWall);
    Wall(c.ys, c.pen);
    Cut({300, 10, 0}, {500, 10, 0}, {400, 20, 0}, 1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Lines().size(), c.lines);
  }
  // The closers of the last case cross the far leaf only.
  const auto lines = Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "300,10-300,6/63"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "300,4-300,0/63"), lines.end());
}

// The copy of an inner line of a numbered line group joins the group: the
// group's counter goes up and the copy takes the new number on the
// source's side.
TEST_F(LineWallCutTest, TheCopiedInnerLineTakesTheNextNumberOfItsGroup) {
  const double ys[] = {0, 5, 10};
  const int32_t pos[] = {1, -2, 3};
  for (int i = 0; i < 3; ++i) {
    EntRecord e = ReadEntity(Line({0, ys[i], 0}, {1000, ys[i], 96}, kWallCodeThreeLine));
    SetWallTag(e, kWallTagLine);
    SetWallGroupNo(e, 7);
    SetWallLinePos(e, pos[i]);
    SetWallLineCount(e, 3);
    ASSERT_TRUE(ent_update(e));
  }
  Cut({300, 10, 0}, {500, 10, 0}, {400, 20, 0}, 1);
  ASSERT_EQ(done, 1);
  std::vector<int32_t> middle;
  int32_t count = 0;
  for (const EntRecord& e : Stored()) {
    if (e.kind != kEntLine) continue;
    const point a = Copy(e.line.p1), b = Copy(e.line.p2);
    if (a.y == 5 && b.y == 5) middle.push_back(WallLinePos(e));
    count = std::max(count, WallLineCount(e));
  }
  std::sort(middle.begin(), middle.end());
  EXPECT_EQ(middle, (std::vector<int32_t>{-4, -2}));
  EXPECT_EQ(count, 4);
}

TEST_F(LineWallCutTest, WithoutCutCloseEndsTheWallStaysWholeAndTwoJambsAreAdded) {
  Wall({0, 10}, kWallCodeTwoLine);
  SetSvCutWallWithOpening(false);
  Cut({300, 10, 0}, {500, 10, 0}, {400, 20, 0}, 1);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"0,0-1000,0/5", "0,10-1000,10/5", "300,10-300,0/5",
                                               "500,10-500,0/5"}));
}

TEST_F(LineWallCutTest, WideningMovesThePiecesAndJambsApart) {
  Wall({0, 10}, kWallCodeTwoLine);
  Cut({300, 10, 0}, {500, 10, 0}, {400, 20, 0}, 1, 20.0);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"0,0-280,0/5", "0,10-280,10/5", "280,10-280,0/5", "520,0-1000,0/5",
                                               "520,10-1000,10/5", "520,10-520,0/5"}));
  EXPECT_EQ(Pt(cut1), "300,10") << "the corners are the picks' feet, not widened";
}

// A pick far outside the wall with no question to ask used to cut whatever
// lines lay between the picks. No two wall lines bracket such a pick:
// nothing is cut. With the question, a no leaves the drawing as it was.
TEST_F(LineWallCutTest, AFarPickIsRefusedWithoutTheQuestionAndAskedWithIt) {
  Wall({0, 10}, kWallCodeTwoLine);
  const auto before = Drawing();
  Cut({300, 200, 0}, {500, 200, 0}, {400, 200, 0}, 0);
  EXPECT_TRUE(returned);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(Drawing(), before);
  EXPECT_EQ(Pt(cut1), "300,200") << "the caller's picks stay";

  Cut({300, 200, 0}, {500, 200, 0}, {400, 200, 0}, 1);
  EXPECT_FALSE(returned) << "the engine waits for the answer";
  EXPECT_TRUE(Asked(kMsgCutFarPick));
  Key(kKeyF1 + 5);  // no
  EXPECT_TRUE(returned);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(busy, 0);
  EXPECT_EQ(Drawing(), before);
  EXPECT_EQ(Pt(cut1), "300,200");

  Cut({300, 200, 0}, {500, 200, 0}, {400, 200, 0}, 1);
  Key(kKeyF1 + 4);  // yes
  EXPECT_EQ(done, 1);
  EXPECT_EQ(Lines().size(), 6u);
}

// While the question on a far pick waits, the wall shows the opening it
// would get; a no puts the wall back on the screen as it was.
TEST_F(LineWallCutTest, TheQuestionShowsTheOpeningAndANoTakesItBack) {
  Wall({100, 110}, kWallCodeTwoLine);
  for (const EntRecord& e : Stored()) ent_draw_dl(e, 1, false);
  ASSERT_TRUE(InkAt(340, 100));
  Cut({300, 200, 0}, {380, 200, 0}, {340, 200, 0}, 1);
  ASSERT_FALSE(returned) << "the question waits";
  EXPECT_FALSE(InkAt(340, 100)) << "the opening";
  EXPECT_FALSE(InkAt(340, 110));
  EXPECT_TRUE(InkAt(300, 105)) << "a jamb";
  EXPECT_TRUE(InkAt(200, 100)) << "the wall before the opening";
  Key(kKeyF1 + 5);  // no
  ASSERT_TRUE(returned);
  EXPECT_TRUE(InkAt(340, 100));
  EXPECT_TRUE(InkAt(340, 110));
  EXPECT_FALSE(InkAt(300, 105));
}

// A cut that failed after the engine had broken some lines left a half-cut
// wall. What can fail is checked before the first line changes, and the
// changes are one transaction that is taken back whole when storing fails.
// Here the wall's layer is locked while the question waits: nothing is cut
// and the command reports that no wall was cut.
TEST_F(LineWallCutTest, ACutThatFailsHalfWayIsTakenBackWhole) {
  Wall({0, 10}, kWallCodeTwoLine);
  mstate_result(kMenuCutWall);
  Click(300, 60);  // far from the wall: the engine asks first
  Click(500, 60);
  EXPECT_TRUE(Asked(kMsgCutFarPick));
  // While the question waits, the wall's layer is locked.
  const auto before = Drawing();
  lyr_lock(SavevarCurrentLayer(), true);
  Key(kKeyF1 + 4);  // yes
  EXPECT_EQ(Drawing(), before);
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors().back(), kMsgCutNoWall);
  EXPECT_EQ(Menu(), 3);
  Exit();
}

TEST_F(LineWallCutTest, WhatIsNoWallIsRefusedAndNothingChanges) {
  struct Case {
    const char* name;
    std::vector<std::pair<point, point>> lines;
    std::vector<int32_t> pens;
    point p1, p2;
  } cases[] = {
      {"damaged wall code", {{{0, 0, 0}, {1000, 0, 0}}, {{0, 10, 0}, {1000, 10, 0}}}, {7, 7}, {300, 10, 0}, {500, 10, 0}},
      {"codes of two kinds", {{{0, 0, 0}, {1000, 0, 0}}, {{0, 10, 0}, {1000, 10, 0}}}, {5, 36}, {300, 10, 0}, {500, 10, 0}},
      {"one line only", {{{0, 10, 0}, {1000, 10, 0}}}, {5}, {300, 10, 0}, {500, 10, 0}},
      {"not parallel", {{{0, 0, 0}, {1000, 170, 0}}, {{0, 10, 0}, {1000, 10, 0}}}, {5, 5}, {300, 10, 0}, {500, 10, 0}},
      {"picks at one spot", {{{0, 0, 0}, {1000, 0, 0}}, {{0, 10, 0}, {1000, 10, 0}}}, {5, 5}, {300, 10, 0}, {300, 10, 0}},
      {"beyond the end", {{{0, 0, 0}, {1000, 0, 0}}, {{0, 10, 0}, {1000, 10, 0}}}, {5, 5}, {900, 10, 0}, {1100, 10, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (EntRecord& e : Stored()) ent_del(e);
    for (size_t i = 0; i < c.lines.size(); ++i) Line(c.lines[i].first, c.lines[i].second, c.pens[i]);
    const auto before = Drawing();
    const size_t errors = Errors().size();
    mstate_result(kMenuCutWall);
    Click(c.p1.x, c.p1.y);
    Click(c.p2.x, c.p2.y);
    EXPECT_EQ(Drawing(), before);
    ASSERT_GT(Errors().size(), errors);
    ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors().back(), kMsgCutNoWall);
    Exit();
  }
}

TEST_F(LineWallCutTest, ALockedSearchLayerIsReported) {
  Wall({0, 10}, kWallCodeTwoLine);
  lyr_lock(SavevarCurrentLayer(), true);
  const auto before = Drawing();
  Cut({300, 10, 0}, {500, 10, 0}, {400, 20, 0}, 1);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(Errors().back(), kMsgCutLayerLocked);
  EXPECT_EQ(Drawing(), before);
}

TEST_F(LineWallCutTest, CancellingTheCommandRestoresItsSettings) {
  SetSvCutWallWithOpening(false);
  SetSavevarPickMarker(false);
  SetSavevarDoorSwingPickMode(true);
  mstate_result(kMenuCutWall);
  EXPECT_TRUE(SvCutWallWithOpening());
  EXPECT_TRUE(SavevarPickMarker()) << "the opening pick markers apply while it runs";
  Click(300, 10);
  Exit();
  Exit();
  EXPECT_FALSE(SvCutWallWithOpening());
  EXPECT_FALSE(SavevarPickMarker());
}

// F5 asks for the wall layer; a chosen layer that is off is refused (1252),
// the wall layer falls back to the current layer and the chooser asks
// again; a layer that is on is taken.
TEST_F(LineWallCutTest, AChosenWallLayerThatIsOffIsAskedAgain) {
  LyrRecord off = NewLayer();
  SetLyrName(off, "DARK");
  off.on = 0;
  lyr_put(off);
  LyrRecord lit = NewLayer();
  SetLyrName(lit, "WALLS");
  lyr_put(lit);
  SetSvOpeningWallLayer(lit.addr);
  mstate_result(kMenuCutWall);
  const int32_t waiting = Depth();
  FnKey(5);
  EXPECT_TRUE(SvOpeningWallLayerSearch());
  ASSERT_GT(Depth(), waiting) << "the layer is asked for";
  const int32_t asking = Depth();
  sink.writes.clear();
  TypeInField(GetFullLayerName(off));
  EXPECT_EQ(Errors().back(), 1252);
  EXPECT_TRUE(eq_lgl_addr(SvOpeningWallLayer(), SavevarCurrentLayer()));
  EXPECT_EQ(Depth(), asking) << "asked again";
  TypeInField(GetFullLayerName(lit));
  EXPECT_EQ(Depth(), waiting);
  EXPECT_TRUE(eq_lgl_addr(SvOpeningWallLayer(), lit.addr));
  Exit();
}

// The door swing's wall search finds the wall through the engine and draws
// the door into the opening.
TEST_F(LineWallCutTest, TheDoorSwingCutsTheWallItSearches) {
  Wall({0, 10}, kWallCodeTwoLine);
  SetSvPickOpeningByEdges(true);
  SetSvOpeningCentrePoint(false);
  SetSvDoorSwingWallSearch(true);
  SetSvDoorSwingJambs(false);
  SetSvDoorSwingKind(kSwingSingle);
  SetSvDoorSwingAngle(3.14159265358979323846 / 2);
  SetSvDoorSwingThickness(4.0);
  SetSvDoorSwingArcStyle(2);
  mstate_result(kMenuDoorSwing);
  Click(300, 10);
  Click(500, 10);
  Click(400, 60);  // the leaf opens up, away from the wall
  for (int n : Errors()) EXPECT_NE(n, kMsgSwingNoWall);
  Click(400, 60);
  const auto lines = Lines();
  for (const char* piece : {"0,0-300,0/5", "0,10-300,10/5", "500,0-1000,0/5", "500,10-1000,10/5"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), piece), lines.end()) << piece;
  int arcs = 0;
  for (const EntRecord& e : Stored()) arcs += e.kind == kEntArc;
  EXPECT_EQ(arcs, 1);
  Exit();
}

}  // namespace
}  // namespace krvn::test
