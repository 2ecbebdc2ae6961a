// The rotate, rectangle, stretch and fence commands in the real main
// window: started from the root menu's keys, given points by real clicks on
// the canvas, checked by what the canvas shows and what the drawing stores.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <cmath>
#include <vector>

#include "commands/cursor_snap.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "database/entity_record.h"
#include "database/layers.h"
#include "database/object_entities.h"
#include "database/undo_buffer.h"
#include "edit2d/rectangle.h"
#include "styles/arch/style_lists.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

constexpr double kPi = 3.141592653589793;

class Edit2CommandsGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Edit2.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();  // points compare with the pixels clicked
  }

  static std::vector<EntLine> Lines() {
    std::vector<EntLine> out;
    for (const EntRecord& e : StoredEntities())
      if (e.kind == kEntLine) out.push_back(e.line);
    return out;
  }
  static std::vector<EntRecord> Walls() {
    std::vector<EntRecord> out;
    for (const EntRecord& e : StoredEntities())
      if (e.kind == kEntWall) out.push_back(e);
    return out;
  }
  // The plan lines a wall generated, in drawing units.
  static std::vector<EntLine> PlanLines(const EntRecord& wall) {
    std::vector<EntLine> out;
    TKVEntityObj* obj = ObjectFromId(wall.obj.obj);
    if (!obj) return out;
    ObjDrawContext ctx;
    ctx.callback = [&](const EntRecord& e, ObjDrawContext&) {
      if (e.kind == kEntLine && e.options == 2) out.push_back(e.line);
    };
    obj->EnumEntities(&wall, ctx);
    return out;
  }
  QImage restingScreen() {
    moveTo(QPoint(2, canvas()->height() - 3));
    return screen();
  }
  void exitKey() { key(Qt::Key_F10, Qt::ShiftModifier); }
  void ExpectPixelNear(const point& p, QPoint expected) {
    const QPoint got = pixelOf(p);
    EXPECT_LE(std::abs(got.x() - expected.x()), 1) << got.x() << "," << got.y();
    EXPECT_LE(std::abs(got.y() - expected.y()), 1) << got.x() << "," << got.y();
  }
  // One line drawn at the root by two clicks.
  void DrawLine(QPoint a, QPoint b) {
    click(a);
    click(b);
    exitKey();
  }
};

TEST_F(Edit2CommandsGuiTest, RotateTurnsAPickedLineAQuarterAboutTheClickedCentre) {
  const QPoint a(300, 300), b(450, 300);
  DrawLine(a, b);
  ASSERT_EQ(Lines().size(), 1u);
  SetSavevarRotAngle(kPi / 2);
  SetSvRotAndCopy(false);
  SetSvRotateDrag(false);
  const std::vector<std::string> root = keyCaptions();
  key(Qt::Key_F3);  // rotate
  EXPECT_NE(keyCaptions(), root);
  click(a);  // the centre
  click(QPoint(400, 300));
  ASSERT_EQ(Lines().size(), 1u);
  const QPoint up(300, 150);
  ExpectPixelNear(Lines()[0].p1, a);
  ExpectPixelNear(Lines()[0].p2, up);
  QImage shown = restingScreen();
  EXPECT_GT(inkAlong(shown, a, up), 0.95);
  EXPECT_LT(inkAlong(shown, QPoint(310, 300), b), 0.05) << "the old picture is gone";
  exitKey();
  menu("mEditUndo");
  ExpectPixelNear(Lines()[0].p2, b);
  shown = restingScreen();
  EXPECT_GT(inkAlong(shown, a, b), 0.95);
}

TEST_F(Edit2CommandsGuiTest, StretchByAWindowAndByAFenceMovesTheLineEndInside) {
  const QPoint a(200, 300), b(400, 300);
  DrawLine(a, b);
  SetSavevarStretchMode(1);
  SetSvStretchCopy(false);
  key(Qt::Key_F5);  // stretch
  click(QPoint(100, 300));
  click(QPoint(150, 300));  // 50 pixels to the right
  click(QPoint(380, 280));
  click(QPoint(420, 320));
  ASSERT_EQ(Lines().size(), 1u);
  const QPoint moved(450, 300);
  ExpectPixelNear(Lines()[0].p1, a);
  ExpectPixelNear(Lines()[0].p2, moved);
  QImage shown = restingScreen();
  EXPECT_GT(inkAlong(shown, a, moved), 0.95);

  key(Qt::Key_F4);  // the fence
  for (QPoint p : {QPoint(430, 280), QPoint(470, 280), QPoint(470, 320), QPoint(430, 320)}) click(p);
  exitKey();  // closes the fence
  ASSERT_EQ(Lines().size(), 1u);
  const QPoint again(500, 300);
  ExpectPixelNear(Lines()[0].p2, again);
  exitKey();  // no fence points: the command ends
  shown = restingScreen();
  EXPECT_GT(inkAlong(shown, a, again), 0.95);
  EXPECT_LT(inkAlong(shown, QPoint(200, 280), QPoint(500, 280)), 0.05) << "no fence sides are left on the screen";
}

// With the grid snap on, the window's corners are taken where they are
// clicked: a window round the line's end inside one grid cell stretches it.
TEST_F(Edit2CommandsGuiTest, StretchsWindowCornersAreNotSnappedToTheGrid) {
  const QPoint a(200, 300), b(400, 300);
  DrawLine(a, b);
  {
    int32_t token = 0;
    UndoSuspend(GetCurrentUndoBuf(), token);
    LyrRecord layer;
    lyr_fetchcurr(layer);
    layer.sflag1 = 1;
    lyr_put(layer);
    UndoResume(GetCurrentUndoBuf(), token);
    cursor_settings();
  }
  ASSERT_TRUE(Cursor().grid_snap.on);
  const double cell = std::fabs(Cursor().grid_snap.spacing.x);
  const point end = drawingAt(b);
  // The window lies well inside one cell of the grid.
  ASSERT_GT(cell, 2 * std::fabs(drawingAt(QPoint(420, 300)).x - end.x)) << "the grid is finer than the window";
  SetSavevarStretchMode(1);
  SetSvStretchCopy(false);
  key(Qt::Key_F5);  // stretch
  click(QPoint(100, 300));
  click(QPoint(700, 300));
  click(QPoint(385, 285));
  click(QPoint(415, 315));
  ASSERT_EQ(Lines().size(), 1u);
  const point p2 = Lines()[0].p2;
  EXPECT_GT(std::fabs(p2.x - end.x), 1e-6) << "the end inside the window moved";
  exitKey();
  exitKey();
}

TEST_F(Edit2CommandsGuiTest, TheRectangleModeDrawsFourLinesBetweenTheClickedCorners) {
  // Reached from the polygons command's rectangle mode, which hands over to
  // menu 574.
  SetSavevarWallsOn(0);
  SetSavevarPolyCentre(false);
  mstate_result(kMenuRect);
  settle();
  const QPoint a(200, 150), c(500, 400);
  click(a);
  click(c);
  ASSERT_EQ(Lines().size(), 4u);
  ExpectPixelNear(Lines()[0].p1, QPoint(200, 400));
  ExpectPixelNear(Lines()[2].p1, QPoint(500, 150));
  const QImage shown = restingScreen();
  EXPECT_GT(inkAlong(shown, QPoint(200, 400), QPoint(200, 150)), 0.95);
  EXPECT_GT(inkAlong(shown, QPoint(200, 150), QPoint(500, 150)), 0.95);
  EXPECT_GT(inkAlong(shown, QPoint(500, 150), QPoint(500, 400)), 0.95);
  EXPECT_GT(inkAlong(shown, QPoint(500, 400), QPoint(200, 400)), 0.95);
  exitKey();
}

TEST_F(Edit2CommandsGuiTest, TheRectangleModeWithSmartWallsDrawsFourWallsInsideThePickedSide) {
  SetSavevarWallsOn(1);
  SetSavevarSmartWalls(true);
  SetSavevarPolyCentre(false);
  // The style's reference line is its first line, so the walls lie on the
  // side picked rather than about the rectangle's sides.
  std::string name = SavevarWallStyle();
  auto* style = dynamic_cast<TWallStyleObj*>(SpaceStyleLists(ActiveAddrSpace())->Walls().GetStyle(name));
  ASSERT_NE(style, nullptr);
  style->SetWallSide(0);
  mstate_result(kMenuRect);
  settle();
  const QPoint a(200, 150), c(500, 400), inside(350, 275);
  click(a);
  click(c);
  EXPECT_TRUE(Walls().empty()) << "the walls wait for their side";
  click(inside);
  settle();
  const std::vector<EntRecord> walls = Walls();
  ASSERT_EQ(walls.size(), 4u);
  const QImage shown = restingScreen();
  int drawn = 0;
  for (const EntRecord& w : walls) {
    for (const EntLine& l : PlanLines(w)) {
      const QPoint p = pixelOf(l.p1), q = pixelOf(l.p2);
      for (const QPoint& r : {p, q}) {
        EXPECT_GE(r.x(), a.x() - 1);
        EXPECT_LE(r.x(), c.x() + 1);
        EXPECT_GE(r.y(), a.y() - 1);
        EXPECT_LE(r.y(), c.y() + 1);
      }
      EXPECT_GT(inkAlong(shown, p, q), 0.9) << p.x() << "," << p.y() << " - " << q.x() << "," << q.y();
      ++drawn;
    }
  }
  EXPECT_GE(drawn, 8) << "two faces a wall";
  exitKey();
  menu("mEditUndo");
  settle();
  EXPECT_TRUE(Walls().empty()) << "the rectangle undoes as one step";
  menu("mEditRedo");
  settle();
  EXPECT_EQ(Walls().size(), 4u);
}

}  // namespace
}  // namespace krvn::test
