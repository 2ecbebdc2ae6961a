// A new user's first session, step by step, in the real main window: real
// Qt mouse, key and wheel events on the drawing canvas, checked by what the
// canvas shows and what the drawing stores.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QToolBar>
#include <filesystem>
#include <iostream>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "core/drawing_state.h"
#include "core/global_state.h"
#include "database/entity_record.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "display/view_window.h"
#include "platform/dialogs.h"
#include "shell/drawform.h"
#include "shell/function_key_column.h"
#include "shell/main_window.h"
#include "shell/toolbars.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

// Function keys as Qt names them: keys 1-10 are F1-F10, 11-20 Shift+F1-F10.
constexpr int kF7 = Qt::Key_F7;
constexpr int kF8 = Qt::Key_F8;

class DrawingWindowGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("First.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();  // points compare with the pixels clicked
  }

  // The stored lines, in walk order.
  static std::vector<EntLine> Lines() {
    std::vector<EntLine> out;
    for (const EntRecord& e : StoredEntities())
      if (e.kind == kEntLine) out.push_back(e.line);
    return out;
  }
  // The pointer rests in a corner, so that its cross-hair crosses nothing
  // the case looks at.
  QImage restingScreen() {
    moveTo(QPoint(2, canvas()->height() - 3));
    return screen();
  }
  // The corner where the pointer rests, blanked: what remains is the drawing.
  QImage WithoutPointer(QImage image) const {
    const int h = image.height();
    for (int y = h - 40; y < h; ++y)
      for (int x = 0; x < 40; ++x) image.setPixel(x, y, background());
    return image;
  }
  void ExpectPixelNear(const point& p, QPoint expected) {
    const QPoint got = pixelOf(p);
    EXPECT_LE(std::abs(got.x() - expected.x()), 1) << got.x() << "," << got.y();
    EXPECT_LE(std::abs(got.y() - expected.y()), 1) << got.x() << "," << got.y();
  }
};

TEST_F(DrawingWindowGuiTest, TheCrossHairFollowsThePointer) {
  for (QPoint at : {QPoint(120, 90), QPoint(400, 300), QPoint(550, 180)}) {
    moveTo(at);
    const QImage shown = screen();
    for (QPoint off : {QPoint(8, 0), QPoint(-8, 0), QPoint(0, 8), QPoint(0, -8)})
      EXPECT_TRUE(inkNear(shown, at + off, 0)) << at.x() << "," << at.y() << " + " << off.x() << "," << off.y();
    // Where the pointer is not, nothing is drawn.
    EXPECT_FALSE(inkNear(shown, at + QPoint(40, 40), 2));
  }
}

// On a wide screen every pad is shown on the left, and still a click a third
// of the way across a 1600-pixel screen lands on the drawing, not on a key.
TEST_F(DrawingWindowGuiTest, OnAWideScreenTheCanvasBeginsLeftOfAThirdOfTheWidth) {
  TMainToolbars* toolbars = MainToolbars();
  ASSERT_NE(toolbars, nullptr);
  mainWindow().resize(1600, 1000);
  toolbars->toolbars_default_layout(1600);
  settle();
  QToolBar* pads = toolbars->Bar("TBNavigation");
  QToolBar* context = toolbars->Bar("TBContext");
  ASSERT_TRUE(pads && context && pads->isVisible() && context->isVisible());
  EXPECT_EQ(context->x(), pads->x()) << "the context toolbar stands in the pads' column";
  EXPECT_LE(context->width(), pads->width() + 2);
  const QPoint canvasLeft = canvas()->mapTo(&mainWindow(), QPoint(0, 0));
  EXPECT_LT(canvasLeft.x(), 290);
  const QPoint keysRight = mainWindow().FunctionKeys()->mapTo(&mainWindow(), QPoint(mainWindow().FunctionKeys()->width(), 0));
  EXPECT_LE(keysRight.x(), canvasLeft.x());
}

TEST_F(DrawingWindowGuiTest, ClicksAtTheRootDrawAChainOfLinesBetweenThePixelsClicked) {
  const QPoint a(150, 400), b(450, 250), c(600, 420);
  click(a);
  click(b);
  ASSERT_EQ(Lines().size(), 1u);
  ExpectPixelNear(Lines()[0].p1, a);
  ExpectPixelNear(Lines()[0].p2, b);
  click(c);
  ASSERT_EQ(Lines().size(), 2u) << "the third click continues the chain";
  ExpectPixelNear(Lines()[1].p1, b);
  ExpectPixelNear(Lines()[1].p2, c);
  const QImage shown = restingScreen();
  EXPECT_GT(inkAlong(shown, a, b), 0.95);
  EXPECT_GT(inkAlong(shown, b, c), 0.95);
  EXPECT_LT(inkAlong(shown, a, c), 0.2);
}

TEST_F(DrawingWindowGuiTest, TheCurvesMenuDrawsACircleByCentreAndRadius) {
  const std::vector<std::string> root = keyCaptions();
  key(Qt::Key_F5, Qt::ShiftModifier);
  const std::vector<std::string> curves = keyCaptions();
  EXPECT_NE(curves, root);
  for (int k : {1, 2, 3, 4, 5, 11, 12, 13, 20}) EXPECT_FALSE(curves[static_cast<size_t>(k - 1)].empty()) << "key " << k;
  key(Qt::Key_F1, Qt::ShiftModifier);  // key 11: circle by centre and radius
  const QPoint centre(400, 300), onCircle(460, 300);
  click(centre);
  click(onCircle);
  std::vector<EntRecord> circles;
  for (const EntRecord& e : StoredEntities())
    if (e.kind == kEntCircle) circles.push_back(e);
  ASSERT_EQ(circles.size(), 1u);
  const EntCircle c = circles[0].circle;
  ExpectPixelNear(c.centre, centre);
  const QImage shown = restingScreen();
  for (QPoint off : {QPoint(60, 0), QPoint(-60, 0), QPoint(0, 60), QPoint(0, -60)})
    EXPECT_TRUE(inkNear(shown, centre + off, 1)) << off.x() << "," << off.y();
  // Inside the circle nothing but its centre mark.
  EXPECT_FALSE(inkNear(shown, centre + QPoint(25, 25), 3));
}

TEST_F(DrawingWindowGuiTest, UndoRedoAndEraseShowTheDrawingAsStored) {
  // Two chains of one line each: a pick then takes one line, not the
  // chain's group.
  const QPoint a(150, 200), b(500, 200), c(500, 450);
  click(a);
  click(b);
  key(Qt::Key_F10, Qt::ShiftModifier);  // the exit key ends the chain
  click(b);
  click(c);
  key(Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_EQ(Lines().size(), 2u);
  menu("mEditUndo");
  EXPECT_EQ(Lines().size(), 1u);
  QImage shown = restingScreen();
  EXPECT_GT(inkAlong(shown, a, b), 0.95);
  EXPECT_LT(inkAlong(shown, b, c), 0.05) << "the undone line is gone from the screen";
  menu("mEditRedo");
  ASSERT_EQ(Lines().size(), 2u);
  shown = restingScreen();
  EXPECT_GT(inkAlong(shown, b, c), 0.95) << "the redone line is back";

  // F7 erases: pick the second line, then leave the command.
  const std::vector<std::string> root = keyCaptions();
  key(kF7);
  const std::vector<std::string> erase = keyCaptions();
  EXPECT_NE(erase, root) << "the erase menu shows its own labels";
  click(QPoint(500, 330));
  key(Qt::Key_F10, Qt::ShiftModifier);
  key(Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_EQ(Lines().size(), 1u);
  shown = restingScreen();
  EXPECT_LT(inkAlong(shown, b, c), 0.05);
  // A step through the scales and back draws everything again: the erased
  // line stays away.
  key(Qt::Key_PageUp);
  key(Qt::Key_PageDown);
  shown = restingScreen();
  EXPECT_LT(inkAlong(shown, pixelOf(Lines()[0].p2), pixelOf(Lines()[0].p2) + QPoint(0, 200)), 0.05);
  EXPECT_GT(inkAlong(shown, pixelOf(Lines()[0].p1), pixelOf(Lines()[0].p2)), 0.95);
}

TEST_F(DrawingWindowGuiTest, UndoAfterAViewStepTakesBackTheLastDrawing) {
  click(QPoint(150, 200));
  click(QPoint(500, 420));
  key(Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_EQ(Lines().size(), 1u);
  const EntLine drawn = Lines()[0];
  key(Qt::Key_PageUp);
  key(Qt::Key_PageDown);
  menu("mEditUndo");
  EXPECT_EQ(Lines().size(), 0u) << "a view step is no drawing step";
  EXPECT_LT(inkAlong(restingScreen(), pixelOf(drawn.p1), pixelOf(drawn.p2)), 0.05);
}

TEST_F(DrawingWindowGuiTest, WindowInZoomsToTheTwoCorners) {
  const QPoint a(200, 200), b(400, 350);
  click(a);
  click(b);
  key(Qt::Key_F10, Qt::ShiftModifier);
  const point lo = drawingAt(QPoint(250, 330)), hi = drawingAt(QPoint(350, 230));
  menu("mWindowIn");
  click(QPoint(250, 330));
  click(QPoint(350, 230));
  // The window's corners now lie near the canvas's edges: the view is
  // about four times larger.
  const QPoint plo = pixelOf(lo), phi = pixelOf(hi);
  EXPECT_GT(std::abs(phi.x() - plo.x()), 300);
  const point centre{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, 0};
  const QPoint pc = pixelOf(centre);
  EXPECT_NEAR(pc.x(), canvas()->width() / 2, 4);
  EXPECT_NEAR(pc.y(), canvas()->height() / 2, 4);
}

TEST_F(DrawingWindowGuiTest, ADragWithBothButtonsPans) {
  const QPoint a(200, 200), b(400, 350);
  click(a);
  click(b);
  key(Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_EQ(Lines().size(), 1u);
  const point start = Lines()[0].p1;
  const QPoint from(300, 300), to(360, 260);
  moveTo(from);
  press(from, Qt::LeftButton);
  press(from, Qt::RightButton);
  moveTo(QPoint(330, 280), Qt::LeftButton | Qt::RightButton);
  moveTo(to, Qt::LeftButton | Qt::RightButton);
  release(to, Qt::RightButton);
  release(to, Qt::LeftButton);
  settle();
  EXPECT_EQ(Lines().size(), 1u) << "panning draws nothing";
  const QPoint moved = pixelOf(start);
  EXPECT_NEAR(moved.x(), a.x() + (to.x() - from.x()), 1);
  EXPECT_NEAR(moved.y(), a.y() + (to.y() - from.y()), 1);
  EXPECT_GT(inkAlong(restingScreen(), moved, pixelOf(Lines()[0].p2)), 0.95) << "the line is shown where it went";
}

// PgUp steps to the next list scale about the window's centre; the wheel
// zooms about the pointer.
TEST_F(DrawingWindowGuiTest, PageKeysZoomAboutTheCentreAndTheWheelAboutThePointer) {
  moveTo(QPoint(250, 420));
  const QPoint middle(canvas()->width() / 2, canvas()->height() / 2);
  const point centre = drawingAt(middle);
  const double pixel = ScreenBox.pixel;
  key(Qt::Key_PageUp);
  EXPECT_NE(ScreenBox.pixel, pixel) << "the scale changed";
  QPoint now = pixelOf(centre);
  EXPECT_LE(std::abs(now.x() - middle.x()), 1);
  EXPECT_LE(std::abs(now.y() - middle.y()), 1);
  const QPoint at(600, 150);
  moveTo(at);
  const point under = drawingAt(at);
  const double pixel2 = ScreenBox.pixel;
  wheel(at, 1);
  EXPECT_NE(ScreenBox.pixel, pixel2);
  now = pixelOf(under);
  EXPECT_LE(std::abs(now.x() - at.x()), 1);
  EXPECT_LE(std::abs(now.y() - at.y()), 1);
}

TEST_F(DrawingWindowGuiTest, EscapeLeavesTheScaleList) {
  const int32_t root = MState().cur_menu;
  menu("mToScale");
  EXPECT_NE(MState().cur_menu, root);
  key(Qt::Key_Escape);
  EXPECT_EQ(MState().cur_menu, root);
}

TEST_F(DrawingWindowGuiTest, ASavedDrawingClosesWithoutAskingAndOpensAsItWasShown) {
  click(QPoint(150, 200));
  click(QPoint(500, 420));
  key(Qt::Key_F10, Qt::ShiftModifier);
  const QImage before = restingScreen();
  menu("mSave");
  ASSERT_TRUE(std::filesystem::exists(drawingFile("First.kvd")));
  dialogs.clear();
  menu("mClose");
  EXPECT_TRUE(dialogs.empty()) << "no question after the save: " << (dialogs.empty() ? "" : dialogs[0].text);
  EXPECT_EQ(window(), nullptr);
  ASSERT_NE(openDrawing("First.kvd"), nullptr);
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(WithoutPointer(restingScreen()), WithoutPointer(before));
}

TEST_F(DrawingWindowGuiTest, AChangedDrawingAsksBeforeItCloses) {
  click(QPoint(150, 200));
  click(QPoint(500, 420));
  key(Qt::Key_F10, Qt::ShiftModifier);
  dialogs.clear();
  dialogAnswers = {platform::kMrNo};
  menu("mClose");
  EXPECT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(window(), nullptr);
}

}  // namespace
}  // namespace krvn::test
