// A first house drawn in the real window as a new user draws it: Create >
// Wall > 2 Line Wall and a click at each corner of a room, then Create >
// Window and Create > Door with their picks on the walls, and two rooms
// sharing a wall, drawn round each or parted by a wall across one. Every
// click is taken or refused with a word on the message or error line, each
// command ends with its walls, window or door made, and the canvas shows
// the walls cut where the openings are.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <algorithm>
#include <cmath>
#include <vector>

#include "architecture/door_swing_settings.h"
#include "architecture/line_wall_cut.h"
#include "architecture/line_walls.h"
#include "architecture/opening_command.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/entity_record.h"
#include "geometry/vectors.h"
#include "platform/message_sink.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

constexpr int kPenLeaf = 4;  // the door's leaf and swing

// Whether the line runs through p, not only ends there.
bool Across(const EntLine& l, point p) {
  const double dx = l.p2.x - l.p1.x, dy = l.p2.y - l.p1.y, len2 = dx * dx + dy * dy;
  if (!(len2 > 0)) return false;
  const double t = ((p.x - l.p1.x) * dx + (p.y - l.p1.y) * dy) / len2;
  const double off = std::fabs((p.x - l.p1.x) * dy - (p.y - l.p1.y) * dx) / std::sqrt(len2);
  return off < 1e-6 && t > 1e-9 && t < 1 - 1e-9;
}

class FirstHouseGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("House.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  static std::vector<EntRecord> Of(int32_t kind) {
    std::vector<EntRecord> out;
    for (const EntRecord& e : StoredEntities())
      if (e.kind == kind) out.push_back(e);
    return out;
  }
  static size_t Count(int32_t kind, int pen = -1) {
    size_t n = 0;
    for (const EntRecord& e : StoredEntities()) n += e.kind == kind && (pen < 0 || e.pen == pen);
    return n;
  }
  std::string errorLine() const {
    std::string t = platform::CurrentMessageSink().panelText(platform::Panel::Error);
    return t.size() >= 2 && t.compare(0, 2, "  ") == 0 ? t.substr(2) : t;
  }
  void Click(QPoint p) {
    moveTo(QPoint(p.x() - 20, p.y() - 15));
    click(p);
    settle();
  }
  // The canvas with the cursor parked in a corner, away from the walls.
  QImage Shown() {
    moveTo(QPoint(2, canvas()->height() - 3));
    settle();
    return screen();
  }
  // A room by its corners, clicked from the walls menu as the prompts ask:
  // the first two corners, the side the walls lie on, the other corners
  // and the first corner again, which closes the run.
  void Room(QPoint a, QPoint b, QPoint c, QPoint d) {
    Click(a);
    EXPECT_EQ(messageLine(), msg_get(547)) << "the next corner is asked";
    Click(b);
    EXPECT_EQ(messageLine(), msg_get(520)) << "the side of the walls is asked";
    Click(QPoint((a.x() + c.x()) / 2, (a.y() + c.y()) / 2));
    EXPECT_EQ(messageLine(), msg_get(547));
    Click(c);
    Click(d);
    Click(a);
    EXPECT_EQ(messageLine(), msg_get(546)) << "the run is closed, a new one may start";
  }
};

// Four corners and the side from the menu make a closed room of two-line
// walls, and the message line follows each step.
TEST_F(FirstHouseGuiTest, ARoomClickedFromTheWallMenuIsClosedAndThePromptsFollowTheSteps) {
  menu("m2LnWall");
  EXPECT_EQ(SavevarWallsOn(), 1);
  EXPECT_EQ(messageLine(), msg_get(546)) << "a click starts a wall";
  const QPoint a(150, 150), b(450, 150), c(450, 400), d(150, 400);
  Room(a, b, c, d);
  const std::vector<EntRecord> lines = Of(kEntLine);
  ASSERT_EQ(lines.size(), 8u) << "four walls of two faces";
  // Each clicked corner is a corner of the outer faces.
  for (QPoint corner : {a, b, c, d}) {
    const point p = drawingAt(corner);
    const auto ends = std::count_if(lines.begin(), lines.end(), [&](const EntRecord& e) {
      return samepnt2(e.line.p1, p, 1e-6) || samepnt2(e.line.p2, p, 1e-6);
    });
    EXPECT_EQ(ends, 2) << corner.x() << "," << corner.y();
  }
  const QImage shown = Shown();
  for (auto [p, q] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, d}, std::pair{d, a}})
    EXPECT_GT(inkAlong(shown, p, q), 0.95) << p.x() << "," << p.y() << " - " << q.x() << "," << q.y();
}

// The window's picks aimed at the wall on the screen are taken at once:
// the side click ends with the window made and the wall cut, without a
// question that no click can answer.
TEST_F(FirstHouseGuiTest, AWindowClickedNearTheWallIsMadeAtTheSideClick) {
  menu("m2LnWall");
  Room(QPoint(150, 150), QPoint(450, 150), QPoint(450, 400), QPoint(150, 400));
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  const size_t walls = Count(kEntLine);
  menu("mKVWindow");
  EXPECT_EQ(messageLine(), msg_get(504));
  // A click inside the room, a little off the wall's inner face.
  const int y = 150 + 9;
  Click(QPoint(300, y));
  EXPECT_EQ(messageLine(), msg_get(503));
  Click(QPoint(350, y));
  EXPECT_EQ(messageLine(), msg_get(506));
  Click(QPoint(300, 250));
  EXPECT_EQ(messageLine(), msg_get(504)) << "the window is made, the next one may start";
  EXPECT_NE(errorLine(), msg_get(1448));
  EXPECT_GT(Count(kEntLine), walls + 4) << "faces broken, jambs, glass and sills";
  // No wall face runs on through the window: what crosses its middle are
  // the window's own lines, which end at its jambs.
  const double left = drawingAt(QPoint(250, y)).x - 1e-6, right = drawingAt(QPoint(350, y)).x + 1e-6;
  for (const QPoint at : {QPoint(325, 150), QPoint(325, 156)}) {
    const point p = drawingAt(at);
    for (const EntRecord& e : Of(kEntLine)) {
      if (!Across(e.line, p)) continue;
      const double x1 = e.line.p1.x, x2 = e.line.p2.x;  // copied: the record is packed
      EXPECT_TRUE(std::min(x1, x2) >= left && std::max(x1, x2) <= right)
          << "a face across the window at " << at.y();
    }
  }
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
}

// The door: hinge, other end and swing side cut the wall; the last point
// asks for the near side and draws the leaf. A user who leaves the command
// there, as from the menu again, still gets the door in the opening.
TEST_F(FirstHouseGuiTest, ADoorCutIntoTheWallGetsItsLeafHoweverTheCommandIsLeft) {
  menu("m2LnWall");
  Room(QPoint(150, 150), QPoint(450, 150), QPoint(450, 400), QPoint(150, 400));
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  for (int way = 0; way < 2; ++way) {
    SCOPED_TRACE(way == 0 ? "the near side clicked" : "Create > Door again");
    const int x = way == 0 ? 220 : 330;
    menu("mDoor");
    EXPECT_EQ(messageLine(), msg_get(494));
    const size_t leaves = Count(kEntLine, kPenLeaf), arcs = Count(kEntArc);
    Click(QPoint(x, 400 - 9));
    EXPECT_EQ(messageLine(), msg_get(496));
    Click(QPoint(x + 60, 400 - 9));
    EXPECT_EQ(messageLine(), msg_get(497));
    Click(QPoint(x + 20, 300));
    EXPECT_EQ(messageLine(), msg_get(506)) << "the wall is cut without a question";
    if (way == 0)
      Click(QPoint(x + 20, 300));
    else
      menu("mDoor");
    EXPECT_EQ(messageLine(), msg_get(494));
    EXPECT_EQ(Count(kEntLine, kPenLeaf), leaves + 4) << "the leaf";
    EXPECT_EQ(Count(kEntArc), arcs + 1) << "the swing";
    const QImage shown = Shown();
    EXPECT_FALSE(inkNear(shown, QPoint(x + 50, 400), 0)) << "the outer face is open at the door";
    key(Qt::Key_F10, Qt::ShiftModifier);
    settle();
  }
}

// View > Isometric while the door waits turns the view; a click there is
// refused with a word, and back in the plan view the same click is taken.
// The door chosen while the view is turned starts in the plan view.
TEST_F(FirstHouseGuiTest, TheViewTurnsWhileTheDoorWaitsAndItsPicksWaitForThePlan) {
  menu("m2LnWall");
  Room(QPoint(150, 150), QPoint(450, 150), QPoint(450, 400), QPoint(150, 400));
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  menu("mDoor");
  menu("mViewIsometric");
  settle();
  EXPECT_NE(SvViewMode(), 0) << "the view is turned";
  Click(QPoint(220, 391));
  EXPECT_EQ(errorLine(), msg_get(kMsgOpeningsInPlan));
  EXPECT_EQ(messageLine(), msg_get(494)) << "the hinge is still asked";
  menu("mViewOrtho");
  settle();
  EXPECT_EQ(SvViewMode(), 0);
  Click(QPoint(220, 391));
  EXPECT_EQ(messageLine(), msg_get(496)) << "the hinge is taken";
  key(Qt::Key_F10, Qt::ShiftModifier);
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  // Chosen from a turned view, the door starts in the plan view.
  menu("mViewIsometric");
  settle();
  ASSERT_NE(SvViewMode(), 0);
  menu("mDoor");
  settle();
  EXPECT_EQ(SvViewMode(), 0);
  Click(QPoint(220, 391));
  EXPECT_EQ(messageLine(), msg_get(496));
  key(Qt::Key_F10, Qt::ShiftModifier);
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
}

// Two rooms each drawn round share a wall as two walls back to back; a
// door placed on it from the menu opens both, and the canvas shows every
// face open at the door and the jambs across the whole wall.
TEST_F(FirstHouseGuiTest, ADoorInTheWallTwoRoomsShareOpensBothWalls) {
  menu("m2LnWall");
  Room(QPoint(150, 150), QPoint(450, 150), QPoint(450, 400), QPoint(150, 400));
  Room(QPoint(450, 150), QPoint(750, 150), QPoint(750, 400), QPoint(450, 400));
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  ASSERT_EQ(Count(kEntLine), 16u);
  menu("mDoor");
  Click(QPoint(447, 250));
  Click(QPoint(447, 310));
  Click(QPoint(400, 280));
  EXPECT_NE(errorLine(), msg_get(1448)) << "the wall is found";
  Click(QPoint(400, 280));
  EXPECT_EQ(messageLine(), msg_get(494));
  EXPECT_EQ(Count(kEntLine, kPenLeaf), 4u) << "the leaf";
  const QImage shown = Shown();
  for (int x : {444, 450, 456}) EXPECT_FALSE(inkNear(shown, QPoint(x, 280), 0)) << "the face at " << x << " is open";
  EXPECT_GT(inkAlong(shown, QPoint(443, 310), QPoint(457, 310)), 0.9) << "a jamb across both walls";
  EXPECT_GT(inkAlong(shown, QPoint(456, 200), QPoint(456, 240)), 0.9) << "the far face stands beside the door";
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
}

// With the wall snap of the walls menu (Shift+F5) a partition clicked from
// the room's outer face across to the other side meets the walls' inner
// faces: they open between its faces, the outer faces stay whole; a door in
// the partition then cuts it.
TEST_F(FirstHouseGuiTest, APartitionTeeOpensTheInnerFacesAndTakesADoor) {
  menu("m2LnWall");
  key(Qt::Key_F5, Qt::ShiftModifier);
  settle();
  ASSERT_EQ(SavevarWallCleanup(), 1) << "the wall snap is on";
  Room(QPoint(150, 150), QPoint(550, 150), QPoint(550, 400), QPoint(150, 400));
  Click(QPoint(350, 150));
  Click(QPoint(350, 400));
  EXPECT_EQ(messageLine(), msg_get(520));
  Click(QPoint(300, 275));
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  QImage shown = Shown();
  for (int y : {156, 394}) {
    EXPECT_FALSE(inkNear(shown, QPoint(347, y), 0)) << "the inner face at " << y << " is open";
    EXPECT_GT(inkAlong(shown, QPoint(160, y), QPoint(340, y)), 0.95);
  }
  for (int y : {150, 400}) EXPECT_GT(inkAlong(shown, QPoint(150, y), QPoint(550, y)), 0.95) << "the outer face at " << y;
  EXPECT_FALSE(inkNear(shown, QPoint(347, 153), 0)) << "the partition ends on the inner face";

  menu("mDoor");
  Click(QPoint(347, 250));
  Click(QPoint(347, 310));
  Click(QPoint(300, 280));
  Click(QPoint(300, 280));
  EXPECT_EQ(messageLine(), msg_get(494));
  shown = Shown();
  for (int x : {344, 350}) EXPECT_FALSE(inkNear(shown, QPoint(x, 280), 0)) << "the partition's face at " << x;
  EXPECT_EQ(Count(kEntLine, kPenLeaf), 4u);
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
}

}  // namespace
}  // namespace krvn::test
