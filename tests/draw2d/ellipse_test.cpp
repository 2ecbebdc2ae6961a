// The ellipse command through the driver: the three methods, the arcs that
// stand for an ellipse, the refused degenerate axes and the snap settings
// the second axis borrows.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/state_machine.h"
#include "core/drawing_commands_settings.h"
#include "core/drawing_state.h"
#include "database/layers.h"
#include "draw2d/curve_records.h"
#include "draw2d/drawing_commands_ii_fixture.h"
#include "draw2d/ellipse.h"

namespace krvn::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

class EllipseTest : public DrawingCommandsIITest {
 protected:
  void SetUp() override {
    DrawingCommandsIITest::SetUp();
    SetSavevarDragArcs(true);
    SetSavevarEllipseAsArcs(false);
  }
  static EntEllipse Ellipse(const EntRecord& e) { return e.ellipse; }
  LyrRecord Current() {
    LyrRecord r;
    lyr_fetchcurr(r);
    return r;
  }
};

struct MethodCase {
  int32_t method;
  std::vector<point> clicks;
  point centre;
  double r1, r2, rot;
};

TEST_F(EllipseTest, EachMethodStoresOneEllipseThatUndoesAsOneStep) {
  const MethodCase cases[] = {
      {0, {{0, 0, 0}, {10, 4, 0}}, {5, 2, 0}, 5, 2, 0},
      {0, {{10, 4, 0}, {0, 0, 0}}, {5, 2, 0}, 5, 2, 0},
      {1, {{1, 1, 0}, {4, 5, 0}, {-3, 4, 0}}, {1, 1, 0}, 5, std::hypot(4.0, 3.0), std::atan2(4.0, 3.0)},
      {2, {{0, 0, 0}, {10, 0, 0}, {5, 3, 0}}, {5, 0, 0}, 5, 3, 0},
  };
  for (const MethodCase& c : cases) {
    SCOPED_TRACE(c.method);
    SetSvEllipseMethod(c.method);
    const std::string before = Drawing();
    Start(kMenuEllipse);
    for (const point& p : c.clicks) Click(p.x, p.y);
    const std::vector<EntRecord> ells = OfKind(kEntEllipse);
    ASSERT_EQ(ells.size(), 1u);
    const EntEllipse e = Ellipse(ells[0]);
    EXPECT_NEAR(e.centre.x, c.centre.x, 1e-9);
    EXPECT_NEAR(e.centre.y, c.centre.y, 1e-9);
    EXPECT_NEAR(e.xrad, c.r1, 1e-9);
    EXPECT_NEAR(e.yrad, c.r2, 1e-9);
    EXPECT_NEAR(e.rotang, c.rot, 1e-9);
    EXPECT_NEAR(e.endang - e.startang, 2 * kPi, 1e-12);
    ExpectUndoRedo(before, Drawing());
    Exit();
    undo->UndoStep();
    EXPECT_EQ(Drawing(), before);
  }
}

TEST_F(EllipseTest, ABoxInARotatedCrossHairTakesItsAngle) {
  SetSvEllipseMethod(0);
  Cursor().snap_rotation.angle = kPi / 6;
  Start(kMenuEllipse);
  Click(0, 0);
  Click(10, 0);
  Cursor().snap_rotation.angle = 0;
  const std::vector<EntRecord> ells = OfKind(kEntEllipse);
  ASSERT_EQ(ells.size(), 1u);
  const EntEllipse e = Ellipse(ells[0]);
  EXPECT_NEAR(e.rotang, kPi / 6, 1e-12);
  EXPECT_NEAR(e.xrad, 5 * std::cos(kPi / 6), 1e-9);
  EXPECT_NEAR(e.yrad, 5 * std::sin(kPi / 6), 1e-9);
  Exit();
}

TEST_F(EllipseTest, AxesWithoutLengthAreRefusedAndAskedAgain) {
  SetSvEllipseMethod(1);
  Start(kMenuEllipse);
  Click(2, 2);
  Click(2, 2);  // first axis of no length
  EXPECT_EQ(Errors().back(), kMsgBadArc);
  Click(6, 2);
  Click(2, 2);  // second axis of no length
  EXPECT_EQ(Errors().back(), kMsgBadArc);
  EXPECT_TRUE(Stored().empty());
  Click(2, 4);
  ASSERT_EQ(OfKind(kEntEllipse).size(), 1u);
  // A flat box gives no ellipse either.
  Exit();
  SetSvEllipseMethod(0);
  Start(kMenuEllipse);
  Click(0, 0);
  Click(10, 0);
  EXPECT_EQ(Errors().back(), kMsgBadArc);
  EXPECT_EQ(OfKind(kEntEllipse).size(), 1u);
  Exit();
}

TEST_F(EllipseTest, AsArcsACircleBecomesEightEqualParts) {
  SetSavevarEllipseAsArcs(true);
  SetSvEllipseMethod(1);
  const std::string before = Drawing();
  Start(kMenuEllipse);
  Click(0, 0);
  Click(5, 0);
  Click(0, 5);
  const std::vector<EntRecord> arcs = OfKind(kEntArc);
  ASSERT_EQ(arcs.size(), 8u);
  EXPECT_TRUE(OfKind(kEntEllipse).empty());
  std::set<long> starts;
  for (const EntRecord& a : arcs) {
    const EntCircle c = a.circle;
    EXPECT_NEAR(c.centre.x, 0, 1e-9);
    EXPECT_NEAR(c.centre.y, 0, 1e-9);
    EXPECT_NEAR(c.radius, 5, 1e-9);
    double sweep = std::remainder(c.endang - c.startang, 2 * kPi);
    EXPECT_NEAR(std::fabs(sweep), kPi / 4, 1e-9);
    const double lo = sweep > 0 ? c.startang : c.endang;
    starts.insert(std::lround(std::remainder(lo, 2 * kPi) / (kPi / 4)) & 7);
  }
  EXPECT_EQ(starts.size(), 8u);  // the eight parts cover the circle
  ExpectUndoRedo(before, Drawing());
  Exit();
}

TEST_F(EllipseTest, AsArcsAnEllipseIsAChainThroughItsFourVertices) {
  SetSavevarEllipseAsArcs(true);
  SetSavevarEllipseArcCount(3);
  SetSvEllipseMethod(1);
  Start(kMenuEllipse);
  Click(10, 10);
  Click(16, 10);
  Click(10, 12);
  const std::vector<EntRecord> arcs = OfKind(kEntArc);
  ASSERT_EQ(arcs.size(), 12u);
  std::vector<point> ends;
  for (const EntRecord& a : arcs) {
    const EntCircle c = a.circle;
    ASSERT_TRUE(std::isfinite(c.radius) && std::isfinite(c.startang) && std::isfinite(c.endang));
    for (double t : {c.startang, c.endang})
      ends.push_back(point{c.centre.x + c.radius * std::cos(t), c.centre.y + c.radius * std::sin(t), 0});
  }
  for (const point v : {point{16, 10, 0}, point{4, 10, 0}, point{10, 12, 0}, point{10, 8, 0}}) {
    int hits = 0;
    for (const point& p : ends) hits += std::hypot(p.x - v.x, p.y - v.y) < 1e-6;
    EXPECT_EQ(hits, 2) << v.x << "," << v.y;  // two arcs meet at each vertex
  }
  Exit();
}

TEST_F(EllipseTest, TheArcCountIsKeptWithinTwoAndOneHundredTwentyEight) {
  SetSavevarEllipseArcCount(500);
  Start(kMenuEllipse);
  EXPECT_EQ(SavevarEllipseArcCount(), kEllipseArcsMax);
  FnKey(10);  // as arcs: the count key is offered
  EXPECT_TRUE(SavevarEllipseAsArcs());
  FnKey(11);
  TypeInField("1");
  EXPECT_EQ(SavevarEllipseArcCount(), kEllipseArcsMin);
  Exit();
}

TEST_F(EllipseTest, TheSecondAxisBorrowsTheLayerSnapAnglesAndGivesThemBack) {
  LyrRecord l = Current();
  l.sint = 8;
  l.sreal = 0.25;
  lyr_put(l);
  SetSavevarOrthoMode(false);
  SetSvEllipseMethod(1);
  Start(kMenuEllipse);
  Click(0, 0);
  Click(4, 4);
  EXPECT_EQ(int32_t{Current().sint}, 2);
  EXPECT_NEAR(double{Current().sreal}, kPi / 4 + kPi / 2, 1e-12);
  EXPECT_TRUE(SavevarOrthoMode());
  Click(-3, 3);  // a point: stored, and the settings are back
  EXPECT_EQ(int32_t{Current().sint}, 8);
  EXPECT_EQ(double{Current().sreal}, 0.25);
  EXPECT_FALSE(SavevarOrthoMode());
  Click(0, 0);
  Click(4, 4);
  Exit();  // the exit key at the second axis
  EXPECT_EQ(int32_t{Current().sint}, 8);
  EXPECT_FALSE(SavevarOrthoMode());
  Click(0, 0);
  Click(4, 4);
  int32_t code = 0;
  input_unwind(code);  // as when another command is chosen
  EXPECT_EQ(int32_t{Current().sint}, 8);
  EXPECT_EQ(double{Current().sreal}, 0.25);
  EXPECT_FALSE(SavevarOrthoMode());
}

}  // namespace
}  // namespace krvn::test
