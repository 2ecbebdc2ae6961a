// The wall clean-up commands: the wall-corner geometry, the cross- and
// L-intersections, the gap closing and the clean-up menu, run through the
// command driver on a drawing in plan view at a pixel size of 0.1, with
// ordinary wall lines (pen 5) and smart walls.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "architecture/walls.h"
#include "commands/cursor_snap.h"
#include "core/cleanup_settings.h"
#include "core/drawing_state.h"
#include "commands/state_machine.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/object_lists.h"
#include "database/undo_buffer.h"
#include "commands/entity_highlight.h"
#include "display/redraw.h"
#include "edit2d/cleanup_common.h"
#include "edit2d/cleanup_menu.h"
#include "edit2d/corner_picks.h"
#include "edit2d/fillet_command.h"
#include "edit2d/freetrim_command.h"
#include "edit2d/gapclose_command.h"
#include "edit2d/lintsct_command.h"
#include "edit2d/select_fixture.h"
#include "edit2d/tintsct_command.h"
#include "edit2d/trim2ln_command.h"
#include "edit2d/corner_picks.h"
#include "edit2d/wall_corners.h"
#include "edit2d/weld_command.h"
#include "edit2d/xint_command.h"
#include "geometry/vectors.h"
#include "style_tables/linetypes/line_type_table.h"
#include "support/geometry_expect.h"

namespace krvn::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

using Seg = std::pair<point, point>;

class WallCleanupTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    SetSvViewMode(0);
    SetSavevarZBase(0);
    SetSavevarZHeight(0);
    SetSavevarLayerSearch(false);
    SetSvWallLineMode(0);
    SetSavevarPickBoxHalfSize(20);
    InstallArchitecture();
    InstallLineTypeHooks();
    SetSavevarWallStyle(msg_get(4734));
  }
  lgl_addr WallLine(point p1, point p2, uint8_t pen = 5) {
    EntRecord e;
    EntInitDefault(e, kEntLine, 0);
    e.line.p1 = p1;
    e.line.p2 = p2;
    AddEntity(e, layer.addr);
    e.pen = pen;  // the wall code, not the current pen
    EXPECT_TRUE(ent_update(e));
    return e.addr;
  }
  lgl_addr SmartWall(std::initializer_list<point> pts) {
    TKVWalls made(nullptr, kEntWall);
    size_t i = 0;
    for (point p : pts) {
      const bool end = i == 0 || i + 1 == pts.size();
      made.AddPointEx(p, true, 8, false, true);
      (void)end;
      ++i;
    }
    made.SetHeight(96);
    EntRecord e;
    EntInitDefault(e, kEntWall, made.Id());
    AddEntity(e, layer.addr);
    return e.addr;
  }
  // A wall of the wall-line mode: its lines tagged, numbered and placed
  // across the wall, the last one ending the group.
  void TaggedWall(int32_t number, std::initializer_list<std::pair<Seg, int32_t>> lines) {
    size_t i = 0;
    for (const auto& l : lines) {
      EntRecord e;
      ASSERT_TRUE(ent_get(e, WallLine(l.first.first, l.first.second, 7), false));
      SetWallTag(e, kWallTagLine);
      SetWallGroupNo(e, number);
      SetWallLinePos(e, l.second);
      SetWallLineCount(e, static_cast<int32_t>(lines.size()));
      ASSERT_TRUE(ent_update(e));
      if (++i == lines.size()) ent_setgrpend(e, true);
    }
  }
  TKVWalls* WallObj(lgl_addr a) {
    EntRecord e;
    if (!ent_get(e, a, true)) return nullptr;
    return CleanupWallOf(e);
  }
  void Start(int32_t menu) {
    dwg_redraw(1, false, false);
    undo->AddStop();
    baseDepth = Depth();
    mstate_result(menu);
  }
  int32_t baseDepth = 0;
  // Whether the menu is one of the states on the command stack.
  bool OnStack(int32_t menu) {
    const CommandState& st = MState();
    int32_t at = st.cur_menu, frame = st.mstate_frame;
    for (int32_t d = st.mstate_depth; d > 0; --d) {
      if (at == menu) return true;
      MStateHeader h;
      std::memcpy(&h, MStateArena() + frame, sizeof h);
      at = h.prev_menu;
      frame = h.prev_frame;
    }
    return false;
  }
  // The lines of the drawing, each with its ends in order of x then y.
  std::vector<Seg> Lines() {
    std::vector<Seg> out;
    for (const EntRecord& e : Entities()) {
      if (e.kind != kEntLine) continue;
      point a{e.line.p1}, b{e.line.p2};
      if (std::make_pair(b.x, b.y) < std::make_pair(a.x, a.y)) std::swap(a, b);
      out.push_back({point{Round(a.x), Round(a.y), 0}, point{Round(b.x), Round(b.y), 0}});
    }
    std::sort(out.begin(), out.end(), [](const Seg& s, const Seg& t) {
      return std::make_tuple(s.first.x, s.first.y, s.second.x, s.second.y) <
             std::make_tuple(t.first.x, t.first.y, t.second.x, t.second.y);
    });
    return out;
  }
  static double Round(double v) { return std::round(v * 1e6) / 1e6 + 0.0; }
  void ExpectLines(std::vector<Seg> want) {
    std::sort(want.begin(), want.end(), [](const Seg& s, const Seg& t) {
      return std::make_tuple(s.first.x, s.first.y, s.second.x, s.second.y) <
             std::make_tuple(t.first.x, t.first.y, t.second.x, t.second.y);
    });
    const std::vector<Seg> got = Lines();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_POINT_NEAR(got[i].first, want[i].first, 1e-9) << "line " << i;
      EXPECT_POINT_NEAR(got[i].second, want[i].second, 1e-9) << "line " << i;
    }
  }
  // The drawing with each smart wall as its points and their join marks
  // (a wall's object handle changes when undo brings it back).
  std::string Plan() {
    std::string out;
    for (EntRecord e : Entities()) {
      if (e.kind != kEntWall) continue;
      TKVWalls* w = WallObj(e.addr);
      out += "wall";
      for (int32_t i = 0; w && i < w->points.Count(); ++i) {
        point p;
        w->points.GetPoint(i, p);
        out += " " + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + "/" +
               std::to_string(w->PointData(i)->wallData[0]) + std::to_string(w->PointData(i)->wallData[1]);
      }
      out += "\n";
    }
    for (const Seg& l : Lines())
      out += "line " + std::to_string(l.first.x) + "," + std::to_string(l.first.y) + " " +
             std::to_string(l.second.x) + "," + std::to_string(l.second.y) + "\n";
    return out;
  }
  void ExpectUndoRedo(const std::string& before) {
    const std::string after = Drawing();
    undo->UndoStep();
    EXPECT_EQ(Drawing(), before);
    undo->RedoStep();
    EXPECT_EQ(Drawing(), after);
  }
  void ExpectPlanUndoRedo(const std::string& before) {
    const std::string after = Plan();
    undo->UndoStep();
    EXPECT_EQ(Plan(), before);
    undo->RedoStep();
    EXPECT_EQ(Plan(), after);
  }
  bool Shown(int number) {
    const std::vector<int> e = Errors();
    return std::find(e.begin(), e.end(), number) != e.end();
  }
  void Box(point a, point b) {
    Click(a.x, a.y);
    Click(b.x, b.y);
  }
};

// ---- plane routines ----

TEST(WallCornerGeometry, PlaneRoutines) {
  point foot{7, 7, 3};
  EXPECT_DOUBLE_EQ(line_foot_distsq({0, 0, 0}, {10, 0, 0}, {4, 3, 0}, foot), 9.0);
  EXPECT_POINT_NEAR(foot, (point{4, 0, 3}), 1e-12);
  foot = point{7, 7, 3};
  // A line of no length: the distance to its point, the foot untouched.
  EXPECT_DOUBLE_EQ(line_foot_distsq({1, 1, 0}, {1, 1, 0}, {4, 5, 0}, foot), 25.0);
  EXPECT_POINT_NEAR(foot, (point{7, 7, 3}), 0);

  point out{0, 0, 9};
  EXPECT_NEAR(pnt_toward({0, 0, 0}, {0, 10, 0}, out, 4), 6.0, 1e-12);
  EXPECT_POINT_NEAR(out, (point{0, 4, 9}), 1e-12);

  const struct {
    double a, start, end;
    bool ok;
    double want;
  } windows[] = {
      {7.0, 0, 1, true, 7.0 - 2 * kPi},
      {-1.0, 0, 1, true, -1.0 + 2 * kPi},
      {0.5, 0, 1, true, 0.5},
      {0.5, 1, 1, false, 0.5},  // no window
      {0.5, 2, 1, false, 0.5},
  };
  for (const auto& c : windows) {
    double a = c.a;
    EXPECT_EQ(ang_into_window(a, c.start, c.end), c.ok) << c.a;
    EXPECT_NEAR(a, c.want, 1e-12) << c.a;
  }
}

TEST_F(WallCleanupTest, CircleCrossingsOfLinesAndCircles) {
  EntRecord arc, line, other;
  EntInitDefault(arc, kEntArc, 0);
  arc.circle.centre = point{0, 0, 0};
  arc.circle.radius = 5;
  arc.circle.startang = 0;
  arc.circle.endang = kPi;
  EntInitDefault(line, kEntLine, 0);
  // Through the centre: the two crossings on opposite sides, a1 <= a2.
  line.line.p1 = point{10, 0, 0};
  line.line.p2 = point{-10, 0, 0};
  point p1, p2;
  double a1, a2;
  ASSERT_TRUE(circle_line_isect(arc, line, p1, p2, a1, a2));
  EXPECT_NEAR(a1, 0, 1e-9);
  EXPECT_NEAR(a2, kPi, 1e-9);
  EXPECT_POINT_NEAR(p1, (point{5, 0, 0}), 1e-9);
  EXPECT_POINT_NEAR(p2, (point{-5, 0, 0}), 1e-9);
  // A tangent line and a line that misses give nothing.
  line.line.p1 = point{-10, 5, 0};
  line.line.p2 = point{10, 5, 0};
  EXPECT_FALSE(circle_line_isect(arc, line, p1, p2, a1, a2));
  line.line.p1 = point{-10, 7, 0};
  line.line.p2 = point{10, 7, 0};
  EXPECT_FALSE(circle_line_isect(arc, line, p1, p2, a1, a2));

  other = arc;
  other.circle.centre = point{6, 0, 0};
  double b1, b2;
  ASSERT_TRUE(circle_circle_isect(arc, other, a1, a2, b1, b2));
  // a1 on the first circle is b2 on the second.
  EXPECT_NEAR(5 * std::cos(a1), 6 + 5 * std::cos(b2), 1e-9);
  EXPECT_NEAR(5 * std::sin(a1), 5 * std::sin(b2), 1e-9);
  other.circle.centre = point{0, 0, 0};
  EXPECT_FALSE(circle_circle_isect(arc, other, a1, a2, b1, b2));  // concentric
  other.circle.centre = point{11, 0, 0};
  EXPECT_FALSE(circle_circle_isect(arc, other, a1, a2, b1, b2));  // apart
}

TEST_F(WallCleanupTest, LineCornerCandidates) {
  EntRecord a, b, c;
  EntInitDefault(a, kEntLine, 0);
  EntInitDefault(b, kEntLine, 0);
  a.line.p1 = point{0, 0, 0};
  a.line.p2 = point{10, 0, 0};
  b.line.p1 = point{5, -5, 0};
  b.line.p2 = point{5, 5, 0};
  CornerPair pair{};
  corner_line_line(a, b, {2, 0, 0}, {5, 3, 0}, pair);
  ASSERT_TRUE(pair.first.found && pair.second.found);
  EXPECT_TRUE(pair.first.onSegment);
  EXPECT_EQ(pair.first.endSelector, 0);  // the pick lies on p1's side: p2 goes
  EXPECT_EQ(pair.second.endSelector, 1);  // on p2's side: p1 goes
  EXPECT_POINT_NEAR(pair.first.corner, (point{5, 0, 0}), 1e-12);
  // An extension never replaces an on-segment candidate.
  EntInitDefault(c, kEntLine, 0);
  c.line.p1 = point{20, 1, 0};
  c.line.p2 = point{20, 9, 0};
  corner_line_line(a, c, {2, 0, 0}, {20, 5, 0}, pair);
  EXPECT_TRUE(pair.first.onSegment);
  EXPECT_POINT_NEAR(pair.first.corner, (point{5, 0, 0}), 1e-12);
  // Parallel lines add nothing.
  CornerPair none{};
  b.line.p1 = point{0, 2, 0};
  b.line.p2 = point{10, 2, 0};
  corner_line_line(a, b, {1, 0, 0}, {1, 2, 0}, none);
  EXPECT_FALSE(none.first.found || none.second.found);
  // Applying a candidate moves only that end, in plan.
  CornerCandidate cand = pair.first;
  point old{};
  corner_apply(cand, true, old);
  EXPECT_POINT_NEAR(old, (point{10, 0, 0}), 0);
  EXPECT_POINT_NEAR(point{cand.entity.line.p2}, (point{5, 0, 0}), 1e-12);
}

// ---- menu 582 ----

TEST_F(WallCleanupTest, CrossOfTwoTwoLineWallsOpensEveryLine) {
  WallLine({0, 0, 0}, {20, 0, 0});
  WallLine({0, 2, 0}, {20, 2, 0});
  WallLine({9, -10, 0}, {9, 12, 0});
  WallLine({11, -10, 0}, {11, 12, 0});
  const std::string before = Drawing();
  Start(kMenuXint);
  Box({7, -1, 0}, {13, 3, 0});
  EXPECT_TRUE(Errors().empty());
  ExpectLines({{{0, 0, 0}, {9, 0, 0}},
               {{11, 0, 0}, {20, 0, 0}},
               {{0, 2, 0}, {9, 2, 0}},
               {{11, 2, 0}, {20, 2, 0}},
               {{9, -10, 0}, {9, 0, 0}},
               {{9, 2, 0}, {9, 12, 0}},
               {{11, -10, 0}, {11, 0, 0}},
               {{11, 2, 0}, {11, 12, 0}}});
  ExpectUndoRedo(before);
  Exit();
  EXPECT_EQ(Depth(), baseDepth);
  EXPECT_FALSE(EntityPickActive());
}

TEST_F(WallCleanupTest, CrossRefusalsLeaveTheDrawingAsItWas) {
  const struct {
    const char* name;
    std::vector<std::pair<Seg, uint8_t>> lines;
    int message;
  } cases[] = {
      {"three lines", {{{{0, 0, 0}, {20, 0, 0}}, 5}, {{{0, 2, 0}, {20, 2, 0}}, 5}, {{{9, -10, 0}, {9, 12, 0}}, 5}},
       kMsgTooFewLines},
      {"not a wall line",
       {{{{0, 0, 0}, {20, 0, 0}}, 5},
        {{{0, 2, 0}, {20, 2, 0}}, 5},
        {{{9, -10, 0}, {9, 12, 0}}, 5},
        {{{11, -10, 0}, {11, 12, 0}}, 7}},
       kMsgNotWallLine},
      {"classes that do not fit",
       {{{{0, 0, 0}, {20, 0, 0}}, 36},
        {{{0, 2, 0}, {20, 2, 0}}, 5},
        {{{9, -10, 0}, {9, 12, 0}}, 5},
        {{{11, -10, 0}, {11, 12, 0}}, 5}},
       kMsgWallClassMismatch},
      {"a line ending in the box is not held",
       {{{{0, 0, 0}, {20, 0, 0}}, 5},
        {{{0, 2, 0}, {20, 2, 0}}, 5},
        {{{9, -10, 0}, {9, 12, 0}}, 5},
        {{{11, 1, 0}, {11, 12, 0}}, 5}},
       kMsgTooFewLines},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& l : c.lines) WallLine(l.first.first, l.first.second, l.second);
    const std::string before = Drawing();
    Start(kMenuXint);
    Box({7, -1, 0}, {13, 3, 0});
    EXPECT_TRUE(Shown(c.message));
    EXPECT_EQ(Drawing(), before);
    Exit();
    for (const EntRecord& e : Entities()) {
      EntRecord d = e;
      ent_del(d);
    }
  }
}

TEST_F(WallCleanupTest, CrossOfATwoLineWallOnALockedLayerChangesNothing) {
  WallLine({0, 0, 0}, {20, 0, 0});
  WallLine({0, 2, 0}, {20, 2, 0});
  WallLine({9, -10, 0}, {9, 12, 0});
  const lgl_addr l = WallLine({11, -10, 0}, {11, 12, 0});
  (void)l;
  lyr_lock(layer.addr, true);
  const std::string before = Drawing();
  Start(kMenuXint);
  Box({7, -1, 0}, {13, 3, 0});
  EXPECT_TRUE(Shown(kMsgLayerNotChangeable));
  EXPECT_EQ(Drawing(), before);
  Exit();
  lyr_lock(layer.addr, false);
}

TEST_F(WallCleanupTest, CrossOfTwoSmartWallsCutsTheOneNotPicked) {
  const lgl_addr through = SmartWall({{0, 10, 0}, {30, 10, 0}});
  const lgl_addr cut = SmartWall({{15, 0, 0}, {15, 20, 0}});
  const std::string before = Plan();
  Start(kMenuXint);
  Box({10, 5, 0}, {20, 15, 0});
  EXPECT_TRUE(OnStack(kMenuXint));
  Click(25, 10);  // the through wall
  TKVWalls* t = WallObj(through);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->points.Count(), 2);
  point p;
  t->points.GetPoint(1, p);
  EXPECT_POINT_NEAR(p, (point{30, 10, 0}), 1e-9);
  std::vector<EntRecord> walls;
  for (const EntRecord& e : Entities())
    if (e.kind == kEntWall) walls.push_back(e);
  ASSERT_EQ(walls.size(), 3u);
  TKVWalls* c = WallObj(cut);
  ASSERT_NE(c, nullptr);
  c->points.GetPoint(1, p);
  EXPECT_POINT_NEAR(p, (point{15, 10, 0}), 1e-9);
  EXPECT_EQ(c->PointData(1)->wallData[0], 1);
  // The new piece follows the cut wall and starts at the crossing.
  EntRecord cutRec;
  ASSERT_TRUE(ent_get(cutRec, cut, false));
  TKVWalls* piece = WallObj(cutRec.next);
  ASSERT_NE(piece, nullptr);
  piece->points.GetPoint(0, p);
  EXPECT_POINT_NEAR(p, (point{15, 10, 0}), 1e-9);
  piece->points.GetPoint(1, p);
  EXPECT_POINT_NEAR(p, (point{15, 20, 0}), 1e-9);
  EXPECT_EQ(piece->PointData(0)->wallData[0], 1);
  ExpectPlanUndoRedo(before);
  Exit();
}

TEST_F(WallCleanupTest, CrossOfTwoWallsOfTheWallLineModeByTwoPicks) {
  SetSvWallLineMode(1);
  TaggedWall(101, {{{{0, 0, 0}, {20, 0, 0}}, -1}, {{{0, 2, 0}, {20, 2, 0}}, 1}});
  TaggedWall(102, {{{{9, -10, 0}, {9, 12, 0}}, -1}, {{{11, -10, 0}, {11, 12, 0}}, 1}});
  const std::string before = Drawing();
  Start(kMenuXint);
  Click(5, 0);
  Click(9, -5);
  EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
  ExpectLines({{{0, 0, 0}, {9, 0, 0}},
               {{11, 0, 0}, {20, 0, 0}},
               {{0, 2, 0}, {9, 2, 0}},
               {{11, 2, 0}, {20, 2, 0}},
               {{9, -10, 0}, {9, 0, 0}},
               {{9, 2, 0}, {9, 12, 0}},
               {{11, -10, 0}, {11, 0, 0}},
               {{11, 2, 0}, {11, 12, 0}}});
  // The far pieces of the first wall form a wall of their own; the new
  // pieces of the second stay in it.
  for (const EntRecord& e : Entities()) {
    EXPECT_EQ(WallTag(e), kWallTagLine);
    const point a{e.line.p1};
    if (a.y == 0 && a.x == 11) {
      EXPECT_NE(WallGroupNo(e), 101);
    }
    if (a.x == 9 && a.y == 2) {
      EXPECT_EQ(WallGroupNo(e), 102);
    }
  }
  ExpectUndoRedo(before);
  // Walls that do not cross leave the drawing as it was.
  const std::string now = Drawing();
  Click(15, 2);
  Click(9, 8);
  EXPECT_TRUE(Shown(kMsgXintWallLines));
  EXPECT_EQ(Drawing(), now);
  Exit();
  Exit();
  EXPECT_EQ(Depth(), baseDepth);
}

TEST_F(WallCleanupTest, TOfTwoWallsOfTheWallLineModeByTwoPicks) {
  SetSvWallLineMode(1);
  TaggedWall(101, {{{{10, 0, 0}, {10, 8, 0}}, -1}, {{{12, 0, 0}, {12, 8, 0}}, 1}});
  TaggedWall(102, {{{{0, 10, 0}, {30, 10, 0}}, -1}, {{{0, 12, 0}, {30, 12, 0}}, 1}});
  const std::string before = Drawing();
  Start(kMenuTintsct);
  Click(10, 4);
  Click(20, 10);
  EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
  ExpectLines({{{10, 0, 0}, {10, 10, 0}},
               {{12, 0, 0}, {12, 10, 0}},
               {{0, 10, 0}, {10, 10, 0}},
               {{12, 10, 0}, {30, 10, 0}},
               {{0, 12, 0}, {30, 12, 0}}});
  ExpectUndoRedo(before);
  // The stem picked twice: the first pick lies on the second wall, no side.
  const std::string now = Drawing();
  Click(10, 4);
  Click(12, 4);
  EXPECT_TRUE(Shown(kMsgTintWallLines));
  EXPECT_EQ(Drawing(), now);
  Exit();
  Exit();
  EXPECT_EQ(Depth(), baseDepth);
}

// ---- menu 548 ----

TEST_F(WallCleanupTest, LOfTwoTwoLineWallsMitresTheCorner) {
  WallLine({0, 0, 0}, {19, 0, 0});
  WallLine({0, 2, 0}, {19, 2, 0});
  WallLine({20, 3, 0}, {20, 20, 0});
  WallLine({22, 3, 0}, {22, 20, 0});
  const std::string before = Drawing();
  Start(kMenuLintsct);
  Box({18, -1, 0}, {23, 4, 0});
  EXPECT_TRUE(Errors().empty());
  ExpectLines({{{0, 0, 0}, {22, 0, 0}},
               {{0, 2, 0}, {20, 2, 0}},
               {{20, 2, 0}, {20, 20, 0}},
               {{22, 0, 0}, {22, 20, 0}}});
  ExpectUndoRedo(before);
  Exit();
  EXPECT_EQ(Depth(), baseDepth);
}

TEST_F(WallCleanupTest, LOfAThreeLineWallEndsItsMiddleLineOnTheDiagonal) {
  WallLine({0, 0, 0}, {19, 0, 0}, 36);
  WallLine({0, 1, 0}, {19, 1, 0}, 36);
  WallLine({0, 2, 0}, {19, 2, 0}, 36);
  WallLine({20, 3, 0}, {20, 20, 0});
  WallLine({22, 3, 0}, {22, 20, 0});
  Start(kMenuLintsct);
  Box({18, -1, 0}, {23, 4, 0});
  EXPECT_TRUE(Errors().empty());
  // Outer corner (22, 0), inner (20, 2): the middle line meets the
  // diagonal between them at (21, 1).
  ExpectLines({{{0, 0, 0}, {22, 0, 0}},
               {{0, 1, 0}, {21, 1, 0}},
               {{0, 2, 0}, {20, 2, 0}},
               {{20, 2, 0}, {20, 20, 0}},
               {{22, 0, 0}, {22, 20, 0}}});
  Exit();
}

TEST_F(WallCleanupTest, LRefusalsLeaveTheDrawingAsItWas) {
  const struct {
    const char* name;
    std::vector<Seg> lines;
    int message;
  } cases[] = {
      {"three lines", {{{0, 0, 0}, {19, 0, 0}}, {{0, 2, 0}, {19, 2, 0}}, {{20, 3, 0}, {20, 20, 0}}},
       kMsgLintTooFewLines},
      {"a line wholly in the box",
       {{{0, 0, 0}, {19, 0, 0}}, {{0, 2, 0}, {19, 2, 0}}, {{20, 3, 0}, {20, 20, 0}}, {{19, 1, 0}, {21, 1, 0}}},
       kMsgBothEndsInBox},
      {"parallel walls give no corner",
       {{{0, 0, 0}, {19, 0, 0}}, {{0, 2, 0}, {19, 2, 0}}, {{21, 0, 0}, {30, 0, 0}}, {{21, 2, 0}, {30, 2, 0}}},
       kMsgLintNoCorner},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Seg& l : c.lines) WallLine(l.first, l.second);
    const std::string before = Drawing();
    Start(kMenuLintsct);
    Box({18, -1, 0}, {23, 4, 0});
    EXPECT_TRUE(Shown(c.message));
    EXPECT_EQ(Drawing(), before);
    Exit();
    for (const EntRecord& e : Entities()) {
      EntRecord d = e;
      ent_del(d);
    }
  }
}

TEST_F(WallCleanupTest, LOfTwoSmartWallsMovesBothEndsToTheAxesCrossing) {
  const lgl_addr a = SmartWall({{0, 0, 0}, {10, 0, 0}, {19, 0, 0}});
  const lgl_addr b = SmartWall({{20, 2, 0}, {20, 20, 0}});
  const std::string before = Plan();
  Start(kMenuLintsct);
  Box({17, -2, 0}, {23, 4, 0});
  point p;
  TKVWalls* wa = WallObj(a);
  ASSERT_NE(wa, nullptr);
  // The end in the box is the last point: the run moves it, not point 1.
  ASSERT_EQ(wa->points.Count(), 3);
  wa->points.GetPoint(1, p);
  EXPECT_POINT_NEAR(p, (point{10, 0, 0}), 1e-9);
  wa->points.GetPoint(2, p);
  EXPECT_POINT_NEAR(p, (point{20, 0, 0}), 1e-9);
  TKVWalls* wb = WallObj(b);
  wb->points.GetPoint(0, p);
  EXPECT_POINT_NEAR(p, (point{20, 0, 0}), 1e-9);
  EXPECT_EQ(wb->PointData(0)->wallData[0], 1);
  ExpectPlanUndoRedo(before);
  Exit();
}

// ---- menu 547 ----

class TWallCleanupTest : public WallCleanupTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TWallCleanupTest, TOfATwoLineStemMeetsTheThroughLine) {
  const bool wallThrough = GetParam();  // else an ordinary line, which stays whole
  WallLine({10, 0, 0}, {10, 8, 0});
  WallLine({12, 0, 0}, {12, 8, 0});
  WallLine({0, 10, 0}, {30, 10, 0}, wallThrough ? 5 : 7);
  WallLine({0, 12, 0}, {30, 12, 0}, wallThrough ? 5 : 7);
  const std::string before = Drawing();
  Start(kMenuTintsct);
  Box({9, 7, 0}, {13, 9, 0});
  Click(20, 10);
  EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
  if (wallThrough) {
    ExpectLines({{{10, 0, 0}, {10, 10, 0}},
                 {{12, 0, 0}, {12, 10, 0}},
                 {{0, 10, 0}, {10, 10, 0}},
                 {{12, 10, 0}, {30, 10, 0}},
                 {{0, 12, 0}, {30, 12, 0}}});
  } else {
    ExpectLines({{{10, 0, 0}, {10, 10, 0}},
                 {{12, 0, 0}, {12, 10, 0}},
                 {{0, 10, 0}, {30, 10, 0}},
                 {{0, 12, 0}, {30, 12, 0}}});
  }
  ExpectUndoRedo(before);
  Exit();
  EXPECT_EQ(Depth(), baseDepth);
}

INSTANTIATE_TEST_SUITE_P(ThroughWallOrLine, TWallCleanupTest, ::testing::Bool());

TEST_F(WallCleanupTest, TRefusalsLeaveTheDrawingAsItWas) {
  const struct {
    const char* name;
    std::vector<Seg> lines;
    point pick;
    int message;
  } cases[] = {
      {"a line wholly in the box", {{{10, 0, 0}, {10, 8, 0}}, {{10.5, 7.5, 0}, {11, 8.5, 0}}, {{0, 10, 0}, {30, 10, 0}}},
       {20, 10, 0}, kMsgBothEndsInBox},
      {"no through line at the pick", {{{10, 0, 0}, {10, 8, 0}}, {{12, 0, 0}, {12, 8, 0}}}, {20, 20, 0},
       kMsgTintNoThrough},
      {"one stem line", {{{10, 0, 0}, {10, 8, 0}}, {{0, 10, 0}, {30, 10, 0}}}, {20, 10, 0}, kMsgWallClassMismatch},
      {"a stem parallel to the through line", {{{10, 8, 0}, {0, 8, 0}}, {{10, 8.5, 0}, {0, 8.5, 0}}, {{0, 10, 0}, {30, 10, 0}}},
       {20, 10, 0}, kMsgTintNoCorner},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Seg& l : c.lines) WallLine(l.first, l.second);
    const std::string before = Drawing();
    Start(kMenuTintsct);
    Box({9, 7, 0}, {13, 9, 0});
    Click(c.pick.x, c.pick.y);
    EXPECT_TRUE(Shown(c.message));
    EXPECT_EQ(Drawing(), before);
    Exit();
    for (const EntRecord& e : Entities()) {
      EntRecord d = e;
      ent_del(d);
    }
  }
}

TEST_F(WallCleanupTest, TOfASmartWallMovesItsEndOntoTheOtherWallsAxis) {
  const lgl_addr stem = SmartWall({{10, 0, 0}, {10, 8, 0}});
  const lgl_addr through = SmartWall({{0, 10, 0}, {30, 10, 0}});
  const std::string before = Plan();
  Start(kMenuTintsct);
  Box({9, 7, 0}, {11, 9, 0});
  Click(20, 10);
  point p;
  WallObj(stem)->points.GetPoint(1, p);
  EXPECT_POINT_NEAR(p, (point{10, 10, 0}), 1e-9);
  EXPECT_EQ(WallObj(stem)->PointData(1)->wallData[0], 1);
  WallObj(through)->points.GetPoint(0, p);
  EXPECT_POINT_NEAR(p, (point{0, 10, 0}), 1e-9);
  ExpectPlanUndoRedo(before);
  Exit();
}

// ---- menus 544 and 545 ----

TEST_F(WallCleanupTest, WeldOfTwoLinesOnOneLineIsStoredAtOnce) {
  const lgl_addr a = WallLine({0, 0, 0}, {5, 0, 0}, 7);
  const lgl_addr b = WallLine({7, 0, 0}, {12, 0, 0}, 7);
  const std::string before = Drawing();
  Start(kMenuWeldLine);
  Click(2, 0);
  Click(10, 0);
  EXPECT_TRUE(Exists(a));
  EXPECT_FALSE(Exists(b));
  ExpectLines({{{0, 0, 0}, {12, 0, 0}}});
  ExpectUndoRedo(before);
  Exit();
  EXPECT_EQ(Depth(), baseDepth);
  ExpectScratchSetsEmpty();
}

TEST_F(WallCleanupTest, WeldOfLinesOffOneLineAsksFirst) {
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    WallLine({0, 0, 0}, {10, 0, 0}, 7);
    WallLine({10, 1, 0}, {10, 10, 0}, 7);
    const std::string before = Drawing();
    Start(kMenuWeldLine);
    Click(2, 0);
    Click(10, 8);
    // Nothing is stored while the question waits; the question is the
    // weld's own, not the fast 3D snap text of message 484.
    EXPECT_EQ(Drawing(), before);
    const std::vector<int> prompts = Prompts();
    ASSERT_FALSE(prompts.empty());
    EXPECT_EQ(prompts.back(), kPromptWeldConfirm);
    EXPECT_NE(msg_get(kPromptWeldConfirm), msg_get(484));
    FnKey(yes ? 5 : 6);
    if (yes) {
      ExpectLines({{{0, 0, 0}, {10, 10, 0}}});
      ExpectUndoRedo(before);
    } else {
      EXPECT_EQ(Drawing(), before);
    }
    Exit();
    EXPECT_EQ(Depth(), baseDepth);
    for (const EntRecord& e : Entities()) {
      EntRecord d = e;
      ent_del(d);
    }
  }
}

TEST_F(WallCleanupTest, WeldOfTwoSmartWallsAtTheirPickedEnds) {
  const lgl_addr a = SmartWall({{0, 0, 0}, {10, 0, 0}});
  const lgl_addr b = SmartWall({{14, 0, 0}, {24, 0, 0}, {24, 10, 0}});
  const std::string before = Plan();
  Start(kMenuWeldLine);
  Click(8, 0);
  Click(16, 0);
  EXPECT_FALSE(Exists(b));
  TKVWalls* w = WallObj(a);
  ASSERT_NE(w, nullptr);
  // The other wall's picked end runs to the two-point wall's far end.
  ASSERT_EQ(w->points.Count(), 3);
  const point want[3] = {{0, 0, 0}, {24, 0, 0}, {24, 10, 0}};
  for (int32_t i = 0; i < 3; ++i) {
    point p;
    w->points.GetPoint(i, p);
    EXPECT_POINT_NEAR(p, want[i], 1e-9) << i;
  }
  ExpectPlanUndoRedo(before);
  Exit();
}

// A wall whose two ends lie in the gap-closing box is welded to itself: its
// end points go, and what is left closes on itself when more than two
// points remain. A wall that doubles back along its own line (four points)
// becomes one straight wall.
TEST_F(WallCleanupTest, GapClosingWeldsAWallWhoseEndsMeet) {
  const struct {
    const char* name;
    std::vector<point> wall;
    point boxA, boxB;
    std::vector<point> want;
  } cases[] = {
      {"four points",
       {{4, 0, 0}, {10, 0, 0}, {0, 0, 0}, {3, 0, 0}},
       {2.5, -1, 0},
       {5, 1, 0},
       {{10, 0, 0}, {0, 0, 0}}},
      {"six points",
       {{2, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}, {1, 0, 0}},
       {0.5, -1, 0},
       {2.5, 1, 0},
       {{10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}, {10, 0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TKVWalls made(nullptr, kEntWall);
    for (point p : c.wall) made.AddPointEx(p, true, 8, false, true);
    made.SetHeight(96);
    EntRecord e;
    EntInitDefault(e, kEntWall, made.Id());
    AddEntity(e, layer.addr);
    const std::string before = Plan();
    Start(kMenuCleanup);
    FnKey(8);
    Box(c.boxA, c.boxB);
    TKVWalls* w = WallObj(e.addr);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->points.Count(), static_cast<int32_t>(c.want.size()));
    for (int32_t i = 0; i < w->points.Count(); ++i) {
      point p;
      w->points.GetPoint(i, p);
      EXPECT_POINT_NEAR(p, c.want[static_cast<size_t>(i)], 1e-9) << i;
    }
    ExpectPlanUndoRedo(before);
    Exit();
    Exit();
    EntRecord gone = e;
    ent_del(gone);
  }
}

// ---- menu 589 ----

TEST_F(WallCleanupTest, FreeTrimCutsSplitsAndDeletesBetweenTheGroupsCrossings) {
  const lgl_addr h = WallLine({0, 10, 0}, {30, 10, 0}, 7);
  const lgl_addr v1 = WallLine({10, 0, 0}, {10, 20, 0}, 7);
  WallLine({20, 0, 0}, {20, 20, 0}, 7);
  const lgl_addr lone = WallLine({0, 22, 0}, {8, 22, 0}, 7);
  const std::string before = Drawing();
  Start(kMenuFreeTrim);
  FnKey(3);  // an area around everything
  Click(-2, -2);
  Click(32, 24);
  EXPECT_EQ(ssLength(15), 4);
  FnKey(18);  // to the trims
  Click(15, 10);  // between the two crossings: split
  ExpectLines({{{0, 10, 0}, {10, 10, 0}},
               {{20, 10, 0}, {30, 10, 0}},
               {{10, 0, 0}, {10, 20, 0}},
               {{20, 0, 0}, {20, 20, 0}},
               {{0, 22, 0}, {8, 22, 0}}});
  ExpectUndoRedo(before);
  EXPECT_EQ(ssLength(15), 5);  // the new piece joined the group
  Click(10, 15);                // above the crossing: cut back
  Click(4, 22);                 // no crossing: deleted
  EXPECT_FALSE(Exists(lone));
  ExpectLines({{{0, 10, 0}, {10, 10, 0}},
               {{20, 10, 0}, {30, 10, 0}},
               {{10, 0, 0}, {10, 10, 0}},
               {{20, 0, 0}, {20, 20, 0}}});
  (void)h;
  (void)v1;
  Exit();
  Exit();
  EXPECT_EQ(Depth(), baseDepth);
  EXPECT_EQ(ssLength(15), 0);
}

TEST_F(WallCleanupTest, FreeTrimPickBeyondTheFarEndChangesNothing) {
  WallLine({0, 10, 0}, {10, 10, 0}, 7);
  WallLine({5, 0, 0}, {5, 20, 0}, 7);
  Start(kMenuFreeTrim);
  FnKey(3);
  Click(-2, -2);
  Click(12, 22);
  FnKey(18);
  const std::string before = Drawing();
  Click(10.5, 10);  // within the aperture, past the line's end
  EXPECT_EQ(Drawing(), before);
  EXPECT_TRUE(Shown(101));
  Exit();
  Exit();
}

TEST_F(WallCleanupTest, FreeTrimPicksTheSameSmartWallAgainInOneRun) {
  const lgl_addr w = SmartWall({{0, 10, 0}, {32, 10, 0}});
  const lgl_addr group[4] = {w, WallLine({8, 0, 0}, {8, 20, 0}, 7), WallLine({16, 0, 0}, {16, 20, 0}, 7),
                             WallLine({24, 0, 0}, {24, 20, 0}, 7)};
  Start(kMenuFreeTrim);
  // The group as the selection leaves it: in set 15, highlighted.
  for (lgl_addr a : group) {
    EntRecord e;
    ASSERT_TRUE(ent_get(e, a, false));
    ASSERT_TRUE(ssAdd(15, e));
    hiliteEnt(true, e, true, false, true, false);
  }
  ASSERT_EQ(ssLength(15), 4);
  FnKey(18);
  // Each pick cuts the wall back from the end picked; the trimmed wall stays
  // in the group, so the next pick on it finds its piece.
  const struct {
    point pick;
    point from, to;
  } picks[] = {
      {{28, 10, 0}, {0, 10, 0}, {24, 10, 0}},
      {{20, 10, 0}, {0, 10, 0}, {16, 10, 0}},
      {{4, 10, 0}, {8, 10, 0}, {16, 10, 0}},
  };
  for (const auto& c : picks) {
    SCOPED_TRACE(c.pick.x);
    const std::string before = Plan();
    Click(c.pick.x, c.pick.y);
    EXPECT_FALSE(Shown(101));
    EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
    EXPECT_EQ(ssLength(15), 4);
    EntRecord e;
    ASSERT_TRUE(ent_get(e, w, false));
    EXPECT_TRUE(ssMember(15, e));
    TKVWalls* o = WallObj(w);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->points.Count(), 2);
    point p0, p1;
    o->points.GetPoint(0, p0);
    o->points.GetPoint(1, p1);
    EXPECT_POINT_NEAR(p0, c.from, 1e-9);
    EXPECT_POINT_NEAR(p1, c.to, 1e-9);
    ExpectPlanUndoRedo(before);
  }
  Exit();
  Exit();
  EXPECT_EQ(ssLength(15), 0);
}

// ---- the wall branch of menu 543 ----

TEST_F(WallCleanupTest, TwoLineTrimOfTwoSmartWallsMeetsAtTheirAxesCrossing) {
  const lgl_addr a = SmartWall({{0, 0, 0}, {8, 0, 0}});
  const lgl_addr b = SmartWall({{10, 2, 0}, {10, 12, 0}});
  SmartWall({{20, 0, 0}, {25, 0, 0}, {25, 5, 0}, {30, 5, 0}});
  const std::string before = Plan();
  Start(kMenuTrim2ln);
  Click(4, 0);
  Click(10, 6);
  point p;
  WallObj(a)->points.GetPoint(1, p);
  EXPECT_POINT_NEAR(p, (point{10, 0, 0}), 1e-9);
  EXPECT_EQ(WallObj(a)->PointData(1)->wallData[0], 1);
  WallObj(b)->points.GetPoint(0, p);
  EXPECT_POINT_NEAR(p, (point{10, 0, 0}), 1e-9);
  WallObj(b)->points.GetPoint(1, p);
  EXPECT_POINT_NEAR(p, (point{10, 12, 0}), 1e-9);
  ExpectPlanUndoRedo(before);
  // A middle segment does not change.
  const std::string now = Plan();
  Click(25, 2.5);
  Click(10, 6);
  EXPECT_EQ(Plan(), now);
  Exit();
}

TEST_F(WallCleanupTest, TwoLineTrimMeetsTheTwoEndSegmentsOfOneWall) {
  // The last segment, from (20,20) towards (10,5), crosses the first
  // segment's line at (20/3, 0): both ends move there and close the wall.
  const lgl_addr w = SmartWall({{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {10, 5, 0}});
  const std::string before = Plan();
  Start(kMenuTrim2ln);
  Click(15, 0);
  Click(15, 12.5);
  const std::vector<int> errors = Errors();
  EXPECT_TRUE(std::find(errors.begin(), errors.end(), 776) == errors.end());
  TKVWalls* o = WallObj(w);
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->points.Count(), 4);
  point p;
  o->points.GetPoint(0, p);
  EXPECT_POINT_NEAR(p, (point{20.0 / 3.0, 0, 0}), 1e-9);
  o->points.GetPoint(3, p);
  EXPECT_POINT_NEAR(p, (point{20.0 / 3.0, 0, 0}), 1e-9);
  ExpectPlanUndoRedo(before);
  Exit();
}

TEST_F(WallCleanupTest, ChamferOfTwoSmartWallsAddsAWallWithAnObjectOfItsOwn) {
  SetSavevarFilletTrim(true);
  SetSavevarChamferDist1(2.0);
  SetSavevarChamferDist2(2.0);
  const lgl_addr a = SmartWall({{0, 0, 0}, {10, 0, 0}});
  const lgl_addr b = SmartWall({{12, 4, 0}, {12, 12, 0}});
  const std::string before = Plan();
  Start(kMenuChamfer);
  Click(4, 0);
  Click(12, 8);
  point p;
  WallObj(b)->points.GetPoint(0, p);
  EXPECT_POINT_NEAR(p, (point{12, 2, 0}), 1e-9);
  std::vector<lgl_addr> walls;
  for (const EntRecord& e : Entities())
    if (e.kind == kEntWall) walls.push_back(e.addr);
  ASSERT_EQ(walls.size(), 3u);
  TKVWalls* bevel = WallObj(walls.back());
  ASSERT_NE(bevel, nullptr);
  ASSERT_NE(bevel, WallObj(a));
  ASSERT_EQ(bevel->points.Count(), 2);
  bevel->points.GetPoint(0, p);
  EXPECT_POINT_NEAR(p, (point{10, 0, 0}), 1e-9);
  bevel->points.GetPoint(1, p);
  EXPECT_POINT_NEAR(p, (point{12, 2, 0}), 1e-9);
  // The first wall keeps its own points.
  WallObj(a)->points.GetPoint(0, p);
  EXPECT_POINT_NEAR(p, (point{0, 0, 0}), 1e-9);
  ExpectPlanUndoRedo(before);
  Exit();
}

TEST_F(WallCleanupTest, OneLineTrimCutsASmartWallAtItsEnds) {
  SetSavevarTrim1lnByEntity(false);
  SetSavevarSelMode(kSelEntity);
  const lgl_addr two = SmartWall({{5, 0, 0}, {5, 20, 0}});
  const lgl_addr bent = SmartWall({{20, 0, 0}, {20, 5, 0}, {25, 5, 0}, {25, 20, 0}});
  const std::string before = Plan();
  Start(kMenuTrim1ln);
  Click(0, 10);
  Click(30, 10);
  Click(2, 15);  // above goes
  Click(5, 3);
  point p;
  WallObj(two)->points.GetPoint(1, p);
  EXPECT_POINT_NEAR(p, (point{5, 10, 0}), 1e-9);
  EXPECT_EQ(WallObj(two)->PointData(1)->wallData[0], 1);
  ExpectPlanUndoRedo(before);
  Click(25, 15);
  // Only the last segment reaches the trim line: its last point moves.
  TKVWalls* w = WallObj(bent);
  ASSERT_EQ(w->points.Count(), 4);
  const point want[4] = {{20, 0, 0}, {20, 5, 0}, {25, 5, 0}, {25, 10, 0}};
  for (int32_t i = 0; i < 4; ++i) {
    w->points.GetPoint(i, p);
    EXPECT_POINT_NEAR(p, want[i], 1e-9) << i;
  }
  Exit();
}

TEST_F(WallCleanupTest, FilletOfTwoSmartWallsAddsACurvedWallAndRefusesAWallWithALine) {
  SetSavevarFilletTrim(true);
  SetSavevarFilletRadius(2.0);
  const lgl_addr a = SmartWall({{0, 0, 0}, {11, 0, 0}});
  const lgl_addr b = SmartWall({{12, 3, 0}, {12, 12, 0}});
  const std::string before = Plan();
  Start(kMenuFillet);
  Click(4, 0);
  Click(12, 8);
  point p;
  WallObj(a)->points.GetPoint(1, p);
  EXPECT_POINT_NEAR(p, (point{10, 0, 0}), 1e-9);
  WallObj(b)->points.GetPoint(0, p);
  EXPECT_POINT_NEAR(p, (point{12, 2, 0}), 1e-9);
  std::vector<lgl_addr> walls;
  for (const EntRecord& e : Entities())
    if (e.kind == kEntWall) walls.push_back(e.addr);
  ASSERT_EQ(walls.size(), 3u);
  TKVWalls* arc = WallObj(walls.back());
  ASSERT_NE(arc, WallObj(a));
  ASSERT_EQ(arc->points.Count(), 2);
  arc->points.GetPoint(0, p);
  EXPECT_POINT_NEAR(p, (point{10, 0, 0}), 1e-9);
  arc->points.GetPoint(1, p);
  EXPECT_POINT_NEAR(p, (point{12, 2, 0}), 1e-9);
  EXPECT_NEAR(arc->PointBulge(0), std::tan(kPi / 8), 1e-9);  // a quarter circle
  ExpectPlanUndoRedo(before);
  // A wall and a line are not filleted.
  WallLine({20, 0, 0}, {30, 0, 0}, 7);
  const std::string now = Plan();
  Click(25, 0);
  Click(12, 10);
  EXPECT_TRUE(Shown(kMsgFilletWallMix));
  EXPECT_EQ(Plan(), now);
  Exit();
}

TEST_F(WallCleanupTest, FreeTrimCutsABentSmartWallOnTheSegmentPicked) {
  const lgl_addr w = SmartWall({{0, 10, 0}, {10, 10, 0}, {10, 20, 0}});
  const lgl_addr l = WallLine({0, 15, 0}, {20, 15, 0}, 7);
  const std::string before = Plan();
  Start(kMenuFreeTrim);
  // The group as the selection leaves it: in set 15, highlighted (an area
  // of the command driver does not take the smart wall).
  for (lgl_addr a : {w, l}) {
    EntRecord e;
    ASSERT_TRUE(ent_get(e, a, false));
    ASSERT_TRUE(ssAdd(15, e));
    hiliteEnt(true, e, true, false, true, false);
  }
  FnKey(18);
  Click(10, 18);  // the last segment, beyond the crossing
  EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
  TKVWalls* o = WallObj(w);
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->points.Count(), 3);
  const point want[3] = {{0, 10, 0}, {10, 10, 0}, {10, 15, 0}};
  for (int32_t i = 0; i < 3; ++i) {
    point p;
    o->points.GetPoint(i, p);
    EXPECT_POINT_NEAR(p, want[i], 1e-9) << i;
  }
  ExpectPlanUndoRedo(before);
  Exit();
  Exit();
}

// ---- menu 584 and the clean-up menu ----

TEST_F(WallCleanupTest, GapClosingFromTheCleanupMenuJoinsEachSide) {
  WallLine({0, 0, 0}, {8, 0, 0});
  WallLine({12, 0, 0}, {20, 0, 0});
  WallLine({0, 2, 0}, {8, 2, 0});
  WallLine({12, 2, 0}, {20, 2, 0});
  const std::string before = Drawing();
  Start(kMenuCleanup);
  EXPECT_TRUE(SvCleanupActive());
  FnKey(8);
  EXPECT_TRUE(OnStack(kMenuGapclose));
  Box({7, -1, 0}, {13, 3, 0});
  EXPECT_TRUE(Errors().empty());
  ExpectLines({{{0, 0, 0}, {20, 0, 0}}, {{0, 2, 0}, {20, 2, 0}}});
  ExpectUndoRedo(before);
  Exit();  // back to the clean-up menu
  EXPECT_FALSE(OnStack(kMenuGapclose));
  EXPECT_TRUE(OnStack(kMenuCleanup));
  Exit();
  EXPECT_EQ(Depth(), baseDepth);
  EXPECT_FALSE(SvCleanupActive());
}

TEST_F(WallCleanupTest, GapClosingRefusals) {
  const struct {
    const char* name;
    std::vector<Seg> lines;
    int message;
  } cases[] = {
      {"three ends", {{{0, 0, 0}, {8, 0, 0}}, {{12, 0, 0}, {20, 0, 0}}, {{0, 2, 0}, {8, 2, 0}}}, kMsgTooFewLines},
      {"nothing lines up",
       {{{0, 0, 0}, {8, 0, 0}}, {{12, 1, 0}, {20, 1.5, 0}}, {{0, 2, 0}, {8, 2, 0}}, {{12, 3.5, 0}, {20, 2.5, 0}}},
       kMsgNothingCollinear},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Seg& l : c.lines) WallLine(l.first, l.second);
    const std::string before = Drawing();
    Start(kMenuCleanup);
    FnKey(8);
    Box({7, -1, 0}, {13, 4, 0});
    EXPECT_TRUE(Shown(c.message));
    EXPECT_EQ(Drawing(), before);
    Exit();
    Exit();
    for (const EntRecord& e : Entities()) {
      EntRecord d = e;
      ent_del(d);
    }
  }
}

TEST_F(WallCleanupTest, GapClosingWithRemoveTakesOutWhatLiesInTheBoxOrPutsItBack) {
  for (bool lined : {true, false}) {
    SCOPED_TRACE(lined ? "joined" : "put back");
    WallLine({0, 0, 0}, {8, 0, 0});
    WallLine({12, lined ? 0.0 : 0.5, 0}, {20, lined ? 0.0 : 0.5, 0});
    WallLine({0, 2, 0}, {8, 2, 0});
    WallLine({12, lined ? 2.0 : 3.0, 0}, {20, lined ? 2.0 : 3.5, 0});
    const lgl_addr door = WallLine({9, 0.5, 0}, {11, 1.5, 0}, 1);
    const std::string before = Drawing();
    dwg_redraw(1, false, false);
    undo->AddStop();
    GapcloseArgs args{1, 0};
    MState().next_args = &args;
    mstate_result(kMenuGapclose);
    Box({7, -1, 0}, {13, 4, 0});
    EXPECT_EQ(Exists(door), !lined);
    EXPECT_EQ(ssLength(15), 0);
    if (lined) {
      ExpectLines({{{0, 0, 0}, {20, 0, 0}}, {{0, 2, 0}, {20, 2, 0}}});
      ExpectUndoRedo(before);
    } else {
      EXPECT_TRUE(Shown(kMsgNothingCollinear));
      EXPECT_EQ(Drawing(), before);
    }
    Exit();
    for (const EntRecord& e : Entities()) {
      EntRecord d = e;
      ent_del(d);
    }
  }
}

TEST_F(WallCleanupTest, GapClosingWeldsTwoSmartWallsOnOneLine) {
  const lgl_addr a = SmartWall({{0, 0, 0}, {8, 0, 0}});
  const lgl_addr b = SmartWall({{12, 0, 0}, {20, 0, 0}});
  const std::string before = Plan();
  Start(kMenuCleanup);
  FnKey(8);
  Box({7, -1, 0}, {13, 1, 0});
  EXPECT_FALSE(Exists(b));
  TKVWalls* w = WallObj(a);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->points.Count(), 2);
  point p0, p1;
  w->points.GetPoint(0, p0);
  w->points.GetPoint(1, p1);
  EXPECT_POINT_NEAR(p0, (point{0, 0, 0}), 1e-9);
  EXPECT_POINT_NEAR(p1, (point{20, 0, 0}), 1e-9);
  ExpectPlanUndoRedo(before);
  Exit();
  Exit();
}

// A wall welded to itself loses both end points: four points leave a
// straight wall of two; three would leave a single point and are refused,
// as is the same end segment picked twice.
TEST_F(WallCleanupTest, WeldingAWallWithItselfDropsBothEndPoints) {
  const lgl_addr a = SmartWall({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
  EntRecord e;
  ASSERT_TRUE(ent_get(e, a, true));
  std::string before = Drawing();
  EXPECT_FALSE(walls_weld(e, e, 0, 0, false));
  EXPECT_EQ(Drawing(), before);
  EXPECT_TRUE(walls_weld(e, e, 0, 2, false));
  TKVWalls* w = WallObj(a);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->points.Count(), 2);
  point p0, p1;
  w->points.GetPoint(0, p0);
  w->points.GetPoint(1, p1);
  EXPECT_POINT_NEAR(p0, (point{10, 0, 0}), 1e-9);
  EXPECT_POINT_NEAR(p1, (point{10, 10, 0}), 1e-9);

  const lgl_addr three = SmartWall({{0, 20, 0}, {10, 20, 0}, {10, 30, 0}});
  ASSERT_TRUE(ent_get(e, three, true));
  before = Drawing();
  EXPECT_FALSE(walls_weld(e, e, 0, 1, false));
  EXPECT_EQ(Drawing(), before);
  EXPECT_EQ(WallObj(three)->points.Count(), 3);
}

TEST_F(WallCleanupTest, CleanupMenuKeysFollowTheWallLineMode) {
  for (int32_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    SetSvWallLineMode(mode);
    Start(kMenuCleanup);
    EXPECT_TRUE(SvCleanupActive());
    FnKey(1);  // fillet only outside wall-line mode
    EXPECT_EQ(OnStack(541), mode == 0);
    if (mode == 0) {
      Exit();
      EXPECT_FALSE(OnStack(541));
      EXPECT_TRUE(OnStack(kMenuCleanup));
    }
    const int32_t waiting = Depth();
    FnKey(13);  // Shift+F3 only in wall-line mode; nothing stands behind it
    EXPECT_TRUE(OnStack(kMenuCleanup));
    EXPECT_EQ(Depth(), waiting);
    FnKey(12);
    EXPECT_TRUE(OnStack(kMenuXint));
    Exit();
    EXPECT_FALSE(OnStack(kMenuXint));
    EXPECT_TRUE(OnStack(kMenuCleanup));
    EXPECT_TRUE(SvCleanupActive());
    Exit();
    EXPECT_EQ(Depth(), baseDepth);
    EXPECT_FALSE(SvCleanupActive());
  }
}

// ---- the box steps' keys and labels ----

// The T, cross and gap-closing boxes share their keys: F6 the layer
// search, F2 the rotated area only at the second corner of a turned
// cross-hair, the exit key a step back. Gap closing sends any other key
// (F2 elsewhere too) to the escape menus and comes back to its step.
TEST_F(WallCleanupTest, BoxStepsKeysAndLabels) {
  constexpr double kQuarterPi = 0.78539816339744830962;
  for (int32_t menu : {kMenuTintsct, kMenuXint, kMenuGapclose}) {
    SCOPED_TRACE(menu);
    Cursor().snap_rotation = SnapRotation{1, kQuarterPi, 4};
    SetSavevarSelAreaRotated(true);
    Start(menu);
    EXPECT_EQ(lbl_key_code(6), kLabelLayerSearch);
    EXPECT_EQ(lbl_key_code(2), 0) << "no area key at the first corner";
    FnKey(6);
    EXPECT_TRUE(SavevarLayerSearch());
    FnKey(6);
    EXPECT_FALSE(SavevarLayerSearch());
    if (menu != kMenuGapclose) {
      FnKey(2);  // at the first corner the area stays as it is
      EXPECT_TRUE(OnStack(menu));
    }
    EXPECT_TRUE(SavevarSelAreaRotated());
    Click(100, 100);
    EXPECT_EQ(lbl_key_code(2), kLabelAreaRotated);
    FnKey(2);
    EXPECT_FALSE(SavevarSelAreaRotated());
    FnKey(2);
    EXPECT_TRUE(SavevarSelAreaRotated());
    Exit();  // back to the first corner
    EXPECT_TRUE(OnStack(menu));
    EXPECT_EQ(lbl_key_code(2), 0);
    Exit();
    EXPECT_FALSE(OnStack(menu));
    EXPECT_EQ(Depth(), baseDepth);
    EXPECT_FALSE(EntityPickActive());
    Cursor().snap_rotation = SnapRotation{};
    SetSavevarSelAreaRotated(false);
  }
}

TEST_F(WallCleanupTest, CrossBoxTestsTheTurnedBoxItself) {
  // A box turned by 45 degrees: the square of side 10 about the origin's
  // diagonal from (0,0) to (0,14.14).
  constexpr double kQuarterPi = 0.78539816339744830962;
  Cursor().snap_rotation = SnapRotation{1, kQuarterPi, 4};
  SetSavevarSelAreaRotated(true);
  const double h = 10 / std::sqrt(2.0);
  cursor_settings();  // the cross-hair takes the turn
  const CleanupBox box = cleanup_box({0, 0, 0}, {0, 2 * h, 0});
  const struct {
    const char* name;
    point a, b;
    bool crosses;
  } cases[] = {
      {"through the middle", {-20, h, 0}, {20, h, 0}, true},
      {"an end inside", {0, h, 0}, {20, h, 0}, false},
      {"an end on the border", {h / 2, h / 2, 0}, {20, h / 2, 0}, false},
      {"past a corner, inside the extent", {-h + 0.5, -5, 0}, {-h + 0.5, 5, 0}, false},
      {"wholly outside", {-20, -5, 0}, {20, -5, 0}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(xint_crosses_box(box, c.a, c.b), c.crosses) << c.name;
  Cursor().snap_rotation = SnapRotation{};
  SetSavevarSelAreaRotated(false);
}

// The outer lines open between the other wall's outer lines; two four-line
// walls open their inner lines between each other's inner lines, and the
// middle line of a three-line wall opens between a four-line wall's outer
// lines but stays whole across a two-line wall.
TEST_F(WallCleanupTest, CrossOfWallsOfThreeAndFourLines) {
  auto split = [](double y, double a, double b) {
    return std::vector<Seg>{{{0, y, 0}, {a, y, 0}}, {{b, y, 0}, {20, y, 0}}};
  };
  auto splitV = [](double x, double a, double b) {
    return std::vector<Seg>{{{x, -10, 0}, {x, a, 0}}, {{x, b, 0}, {x, 12, 0}}};
  };
  auto join = [](std::initializer_list<std::vector<Seg>> parts) {
    std::vector<Seg> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const struct {
    const char* name;
    std::vector<double> ys;
    uint8_t penH;
    std::vector<double> xs;
    uint8_t penV;
    std::vector<Seg> want;
  } cases[] = {
      {"four by four", {0, 1, 2, 3}, 63, {9, 10, 11, 12}, 63,
       join({split(0, 9, 12), split(3, 9, 12), split(1, 10, 11), split(2, 10, 11), splitV(9, 0, 3),
             splitV(12, 0, 3), splitV(10, 1, 2), splitV(11, 1, 2)})},
      {"three by four", {0, 1, 2}, 36, {9, 10, 11, 12}, 63,
       join({split(0, 9, 12), split(2, 9, 12), split(1, 9, 12), splitV(9, 0, 2), splitV(12, 0, 2),
             {{{10, -10, 0}, {10, 12, 0}}, {{11, -10, 0}, {11, 12, 0}}}})},
      {"three by two", {0, 1, 2}, 36, {9, 11}, 5,
       join({split(0, 9, 11), split(2, 9, 11), {{{0, 1, 0}, {20, 1, 0}}}, splitV(9, 0, 2), splitV(11, 0, 2)})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (double y : c.ys) WallLine({0, y, 0}, {20, y, 0}, c.penH);
    for (double x : c.xs) WallLine({x, -10, 0}, {x, 12, 0}, c.penV);
    const std::string before = Drawing();
    Start(kMenuXint);
    Box({8, -1, 0}, {13, 4, 0});
    EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
    ExpectLines(c.want);
    ExpectUndoRedo(before);
    Exit();
    for (const EntRecord& e : Entities()) {
      EntRecord d = e;
      ent_del(d);
    }
  }
}

// A turned box takes out only what lies in it: a stroke inside the box's
// extent but past its side stays, the stroke inside goes, and the wall lines
// ending in it are joined.
TEST_F(WallCleanupTest, GapClosingWithATurnedBox) {
  constexpr double kQuarterPi = 0.78539816339744830962;
  const double r = std::sqrt(0.5);
  // Along and across the 45-degree axes.
  auto at = [r](double u, double v) { return point{(u - v) * r, (u + v) * r, 0}; };
  Cursor().snap_rotation = SnapRotation{1, kQuarterPi, 4};
  SetSavevarSelAreaRotated(true);
  WallLine(at(0, 0), at(11, 0));
  WallLine(at(17, 0), at(28, 0));
  WallLine(at(0, 3), at(11, 3));
  WallLine(at(17, 3), at(28, 3));
  const lgl_addr door = WallLine(at(13, 1), at(15, 2), 1);
  const lgl_addr past = WallLine(at(15.5, 5.5), at(16, 5.8), 1);
  const std::string before = Drawing();
  dwg_redraw(1, false, false);
  undo->AddStop();
  GapcloseArgs args{1, 0};
  MState().next_args = &args;
  mstate_result(kMenuGapclose);
  const point p1 = at(10, -1), p2 = at(18, 4);
  Box(p1, p2);
  EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
  EXPECT_FALSE(Exists(door));
  EXPECT_TRUE(Exists(past));
  EXPECT_EQ(ssLength(15), 0);
  const std::vector<Seg> lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  auto expectSeg = [&](point a, point b) {
    for (const Seg& s : lines)
      if (pnt_distsq(s.first, a) < 1e-12 && pnt_distsq(s.second, b) < 1e-12) return;
    ADD_FAILURE() << "no line " << a.x << "," << a.y << " - " << b.x << "," << b.y;
  };
  expectSeg(at(0, 0), at(28, 0));
  expectSeg(at(0, 3), at(28, 3));
  ExpectUndoRedo(before);
  Exit();
  Cursor().snap_rotation = SnapRotation{};
  SetSavevarSelAreaRotated(false);
}

TEST(FreeTrimArcEnds, APickBeyondTheArcCountsAtTheNearerEnd) {
  const struct {
    double a, start, end, want;
  } cases[] = {
      {1.0, 0.0, 0.5, 0.5},          // just past the end
      {6.0, 0.5, 3.0, 0.5},          // nearly round to the start
      {kPi + 1.0, 1.0, 2 * kPi - 1.0, 2 * kPi - 1.0},  // opposite both: the end
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(arc_snap_end(c.a, c.start, c.end), c.want) << c.a;
}

// With "New FreeTrim" on (F2), a line outside the group is trimmed against
// the group, a smart wall outside it is not; F1 turns the switch off, and
// a second selection of a group member takes it out of the group.
TEST_F(WallCleanupTest, FreeTrimWiderPick) {
  const lgl_addr outside = WallLine({0, 10, 0}, {30, 10, 0}, 7);
  WallLine({10, 0, 0}, {10, 20, 0}, 7);
  const lgl_addr v2 = WallLine({20, 0, 0}, {20, 20, 0}, 7);
  const lgl_addr wall = SmartWall({{0, 15, 0}, {30, 15, 0}});
  Start(kMenuFreeTrim);
  FnKey(3);  // an area around the two verticals only
  Click(8, -1);
  Click(22, 21);
  ASSERT_EQ(ssLength(15), 2);
  FnKey(18);
  FnKey(2);
  EXPECT_TRUE(Read_Ini_Bool("General", "New FreeTrim", false));
  const std::string before = Drawing();
  Click(25, 10);  // the line outside: cut back to the second vertical
  EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
  EntRecord e;
  ASSERT_TRUE(ent_get(e, outside, false));
  EXPECT_POINT_NEAR(Copy(e.line.p1), (point{0, 10, 0}), 1e-9);
  EXPECT_POINT_NEAR(Copy(e.line.p2), (point{20, 10, 0}), 1e-9);
  EXPECT_FALSE(ssMember(15, e));
  ExpectUndoRedo(before);
  ASSERT_TRUE(ent_get(e, outside, false));
  EXPECT_FALSE(ssMember(15, e)) << "after undo and redo";
  const std::string trimmed = Drawing();
  Click(15, 15);  // the wall outside the group
  EXPECT_TRUE(Shown(101));
  EXPECT_EQ(Drawing(), trimmed);
  EXPECT_EQ(WallObj(wall)->points.Count(), 2);
  FnKey(1);
  EXPECT_FALSE(Read_Ini_Bool("General", "New FreeTrim", false));
  Click(5, 10);  // the line is not in the group: nothing is found
  EXPECT_EQ(Drawing(), trimmed);
  Exit();  // back to the selection
  ASSERT_TRUE(ent_get(e, v2, false));
  EXPECT_TRUE(ssMember(15, e));
  FnKey(3);  // selected again: out of the group
  Click(18, -1);
  Click(22, 21);
  ASSERT_TRUE(ent_get(e, v2, false));
  EXPECT_FALSE(ssMember(15, e));
  EXPECT_EQ(ssLength(15), 1);
  Exit();
  EXPECT_EQ(Depth(), baseDepth);
}

// In wall-line mode only two wall lines of one wall and one side weld; the
// others are refused with the drawing as it was.
TEST_F(WallCleanupTest, WeldOfWallLinesInWallLineMode) {
  SetSvWallLineMode(1);
  TaggedWall(1, {{{{0, 0, 0}, {5, 0, 0}}, 1}, {{{7, 0, 0}, {12, 0, 0}}, 1}, {{{0, 2, 0}, {12, 2, 0}}, -1}});
  TaggedWall(2, {{{{20, 0, 0}, {30, 0, 0}}, 1}, {{{20, 2, 0}, {30, 2, 0}}, -1}});
  WallLine({0, 10, 0}, {10, 10, 0}, 7);
  const std::string before = Drawing();
  const struct {
    const char* name;
    point second;
    int message;
  } refused[] = {
      {"the other side", {6, 2, 0}, kMsgWeldOtherSide},
      {"another wall", {25, 0, 0}, kMsgWeldOtherWall},
      {"a line that is no wall line", {5, 10, 0}, kMsgWeldNotWallLines},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    Start(kMenuWeldLine);
    Click(2, 0);
    Click(c.second.x, c.second.y);
    EXPECT_TRUE(Shown(c.message));
    EXPECT_EQ(Drawing(), before);
    Exit();
    EXPECT_EQ(Depth(), baseDepth);
  }
  Start(kMenuWeldLine);
  Click(2, 0);
  Click(10, 0);
  ExpectLines({{{0, 0, 0}, {12, 0, 0}},
               {{0, 2, 0}, {12, 2, 0}},
               {{20, 0, 0}, {30, 0, 0}},
               {{20, 2, 0}, {30, 2, 0}},
               {{0, 10, 0}, {10, 10, 0}}});
  ExpectUndoRedo(before);
  Exit();
}

}  // namespace
}  // namespace krvn::test
