// The wall clean-up commands in the real main window: two-line walls drawn
// by clicks at the root (their lines then given the wall code), the clean-up
// menu opened with its root key, a command chosen by its key or toolbar
// button, the box drawn by clicks on the canvas, then the stored lines and
// the pixels checked.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <algorithm>
#include <cmath>

#include "architecture/walls.h"
#include "commands/dialog_commands.h"
#include "core/drawing_state.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/selection_sets.h"
#include "display/redraw.h"
#include "edit2d/cleanup_common.h"
#include "gui/wall_gui_fixture.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

constexpr int32_t kCmdLintsct = 54;

class WallCleanupGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("WallCleanup.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
    SetSvWallLineMode(0);
    SetSavevarLayerSearch(false);
  }
  // One wall line from a to b drawn at the root, then given wall code 5.
  void WallLine(QPoint a, QPoint b) {
    click(a);
    click(b);
    key(Qt::Key_F10, Qt::ShiftModifier);
    std::vector<EntRecord> all = StoredEntities();
    ASSERT_FALSE(all.empty());
    EntRecord e;
    ASSERT_TRUE(ent_get(e, all.back().addr, false));
    e.pen = 5;
    ASSERT_TRUE(ent_update(e));
  }
  static int Lines() {
    int n = 0;
    for (const EntRecord& e : StoredEntities()) n += e.kind == kEntLine ? 1 : 0;
    return n;
  }
  QImage restingScreen() {
    moveTo(QPoint(2, canvas()->height() - 3));
    return screen();
  }
  // The clean-up menu from the root's page-one key F9.
  void OpenCleanup() {
    key(Qt::Key_F9);
    settle();
  }
  void Leave(int times) {
    for (int i = 0; i < times; ++i) key(Qt::Key_F10, Qt::ShiftModifier);
  }
};

TEST_F(WallCleanupGuiTest, CrossOpensBothWallsBetweenEachOthersLines) {
  WallLine(QPoint(100, 300), QPoint(600, 300));
  WallLine(QPoint(100, 330), QPoint(600, 330));
  WallLine(QPoint(330, 100), QPoint(330, 500));
  WallLine(QPoint(360, 100), QPoint(360, 500));
  const QImage before = restingScreen();
  EXPECT_GT(inkAlong(before, QPoint(332, 300), QPoint(358, 300)), 0.95);
  OpenCleanup();
  key(Qt::Key_F2, Qt::ShiftModifier);  // menu 582
  click(QPoint(300, 270));
  click(QPoint(390, 360));
  EXPECT_EQ(Lines(), 8);
  const QImage shown = restingScreen();
  EXPECT_LT(inkAlong(shown, QPoint(335, 300), QPoint(355, 300)), 0.05) << "the opening in the horizontal wall";
  EXPECT_LT(inkAlong(shown, QPoint(330, 305), QPoint(330, 325)), 0.05) << "the opening in the vertical wall";
  EXPECT_GT(inkAlong(shown, QPoint(100, 300), QPoint(325, 300)), 0.95);
  EXPECT_GT(inkAlong(shown, QPoint(330, 100), QPoint(330, 295)), 0.95);
  Leave(2);
}

TEST_F(WallCleanupGuiTest, LMitresTheCornerOfTwoWalls) {
  WallLine(QPoint(100, 300), QPoint(390, 300));
  WallLine(QPoint(100, 330), QPoint(390, 330));
  WallLine(QPoint(400, 290), QPoint(400, 80));
  WallLine(QPoint(430, 290), QPoint(430, 80));
  menu_cmd_run(kCmdLintsct);
  settle();
  click(QPoint(380, 280));
  click(QPoint(450, 350));
  const QImage shown = restingScreen();
  // The outer lines meet at the outer corner, the inner ones at the inner.
  EXPECT_TRUE(inkNear(shown, QPoint(430, 330), 2));
  EXPECT_TRUE(inkNear(shown, QPoint(400, 300), 2));
  EXPECT_GT(inkAlong(shown, QPoint(390, 330), QPoint(428, 330)), 0.9);
  EXPECT_GT(inkAlong(shown, QPoint(430, 292), QPoint(430, 328)), 0.9);
  EXPECT_LT(inkAlong(shown, QPoint(403, 300), QPoint(427, 300)), 0.05) << "nothing crosses the inner corner";
  Leave(1);
}

TEST_F(WallCleanupGuiTest, GapClosingFromTheCleanupMenuJoinsTheWallLines) {
  WallLine(QPoint(100, 300), QPoint(300, 300));
  WallLine(QPoint(400, 300), QPoint(600, 300));
  WallLine(QPoint(100, 330), QPoint(300, 330));
  WallLine(QPoint(400, 330), QPoint(600, 330));
  OpenCleanup();
  key(Qt::Key_F8);  // menu 584
  click(QPoint(280, 280));
  click(QPoint(420, 350));
  EXPECT_EQ(Lines(), 2);
  const QImage shown = restingScreen();
  EXPECT_GT(inkAlong(shown, QPoint(100, 300), QPoint(600, 300)), 0.95);
  EXPECT_GT(inkAlong(shown, QPoint(100, 330), QPoint(600, 330)), 0.95);
  Leave(2);
}

TEST_F(WallCleanupGuiTest, FreeTrimRemovesThePieceBetweenTwoCrossings) {
  WallLine(QPoint(100, 300), QPoint(600, 300));
  WallLine(QPoint(250, 150), QPoint(250, 450));
  WallLine(QPoint(450, 150), QPoint(450, 450));
  OpenCleanup();
  key(Qt::Key_F5, Qt::ShiftModifier);  // menu 589
  key(Qt::Key_F3);                      // select by an area
  click(QPoint(80, 130));
  click(QPoint(620, 470));
  key(Qt::Key_F8, Qt::ShiftModifier);  // to the trims
  click(QPoint(350, 300));
  EXPECT_EQ(Lines(), 4);
  const QImage shown = restingScreen();
  EXPECT_LT(inkAlong(shown, QPoint(260, 300), QPoint(440, 300)), 0.05) << "the piece between the crossings is gone";
  EXPECT_GT(inkAlong(shown, QPoint(100, 300), QPoint(245, 300)), 0.95);
  EXPECT_GT(inkAlong(shown, QPoint(455, 300), QPoint(600, 300)), 0.95);
  Leave(3);
}

// A smart wall drawn by clicks, crossed by three lines, trimmed twice in
// one run of free trim: each pick finds the wall as the last one left it.
class FreeTrimWallGuiTest : public SmartWallGuiFixture {
 protected:
  void SetUp() override {
    SmartWallGuiFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("FreeTrimWall.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
    SetSvWallLineMode(0);
  }
  // The wall's axis as its two ends, x-sorted, in pixels.
  std::vector<QPoint> WallEnds() {
    std::vector<QPoint> out;
    for (const EntRecord& s : StoredEntities()) {
      if (s.kind != kEntWall) continue;
      EntRecord e;
      if (!ent_get(e, s.addr, true)) continue;
      TKVWalls* w = CleanupWallOf(e);
      for (int32_t i = 0; w && i < w->points.Count(); ++i) {
        point p;
        w->points.GetPoint(i, p);
        out.push_back(pixelOf(p));
      }
    }
    std::sort(out.begin(), out.end(), [](QPoint a, QPoint b) { return a.x() < b.x(); });
    return out;
  }
};

// The first pick cuts the wall back from its end or splits it; the second
// pick lands on what the first left.
TEST_F(FreeTrimWallGuiTest, TwoPicksOnOneSmartWallCutItTwice) {
  const struct {
    const char* name;
    int first, second;
    std::vector<int> ends;  // the x of every wall end, sorted
  } cases[] = {
      {"cut back twice", 650, 475, {100, 400}},
      {"split, then the piece split off", 325, 475, {100, 250, 550, 700}},
      {"split, then the piece kept, which no line crosses", 325, 175, {400, 700}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(newDrawing(std::string("FreeTrimWall") + std::to_string(c.first) + std::to_string(c.second) + ".kvd"),
              nullptr);
    gridSnapOff();
    // The lines first: the first click after the wall input starts no line.
    for (int x : {250, 400, 550}) {
      click(QPoint(x, 150));
      click(QPoint(x, 450));
      key(Qt::Key_F10, Qt::ShiftModifier);
    }
    DrawWall(QPoint(100, 300), QPoint(700, 300));
    std::vector<QPoint> ends = WallEnds();
    ASSERT_EQ(ends.size(), 2u);
    const int axis = ends[0].y();
    key(Qt::Key_F9);  // the clean-up menu
    settle();
    key(Qt::Key_F5, Qt::ShiftModifier);  // free trim
    key(Qt::Key_F3);                      // select by an area
    click(QPoint(80, 130));
    click(QPoint(720, 470));
    key(Qt::Key_F8, Qt::ShiftModifier);  // to the trims
    click(QPoint(c.first, axis));
    click(QPoint(c.second, axis));
    ends = WallEnds();
    ASSERT_EQ(ends.size(), c.ends.size());
    for (size_t i = 0; i < ends.size(); ++i) EXPECT_NEAR(ends[i].x(), c.ends[i], 1) << i;
    // Trimmed walls and the pieces split off stay in the group.
    for (const EntRecord& e : StoredEntities()) {
      if (e.kind == kEntWall) {
        EXPECT_TRUE(ssMember(15, e));
      }
    }
    key(Qt::Key_F10, Qt::ShiftModifier);
    key(Qt::Key_F10, Qt::ShiftModifier);
    key(Qt::Key_F10, Qt::ShiftModifier);
  }
}

}  // namespace
}  // namespace krvn::test
