// A new user's first session, step by step, in the real main window: real
// Qt mouse, key and wheel events on the drawing canvas, checked by what the
// canvas shows and what the drawing stores.
#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolBar>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "core/distances.h"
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
#include "shell/toolbar_status.h"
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
  // The square of the last point's marker, blanked.
  QImage WithoutMarker(QImage image, QPoint at) const {
    for (int y = at.y() - 12; y <= at.y() + 12; ++y)
      for (int x = at.x() - 12; x <= at.x() + 12; ++x)
        if (image.rect().contains(x, y)) image.setPixel(x, y, background());
    return image;
  }
  void ExpectPixelNear(const point& p, QPoint expected) {
    const QPoint got = pixelOf(p);
    EXPECT_LE(std::abs(got.x() - expected.x()), 1) << got.x() << "," << got.y();
    EXPECT_LE(std::abs(got.y() - expected.y()), 1) << got.x() << "," << got.y();
  }
};

// A drag of the window's frame: while the button is held the window shows
// only its plain window colour and keeps its picture's size; at the release
// it is drawn once at the new size.
TEST_F(DrawingWindowGuiTest, AResizeDragShowsTheBackgroundAndDrawsOnceAtTheRelease) {
  click(QPoint(50, 100));
  click(QPoint(250, 100));
  key(Qt::Key_F10, Qt::ShiftModifier);
  TDrawform* w = window();
  w->showNormal();
  w->setGeometry(0, 0, 700, 500);
  settle();
  const QRect all(0, 0, canvas()->width(), canvas()->height());
  moveTo(QPoint(2, canvas()->height() - 3));
  ASSERT_GT(inkCount(screen(), all), 20) << "the line shows";
  const int before = w->Surface().Width();
  const QPoint corner(w->width() - 3, w->height() - 3);
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, corner);
  w->resize(w->width() + 150, w->height() + 80);  // as the drag does
  settle();
  EXPECT_EQ(w->Surface().Width(), before) << "not drawn anew while the button is held";
  const QImage dragged = screen();
  int other = 0;
  for (int y = 0; y < dragged.height(); ++y)
    for (int x = 0; x < dragged.width(); ++x) other += dragged.pixel(x, y) != dragged.pixel(0, 0);
  EXPECT_EQ(other, 0) << "one plain colour";
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, corner + QPoint(150, 80));
  QTest::qWait(200);
  settle();
  EXPECT_EQ(w->Surface().Width(), canvas()->width()) << "drawn at the new size";
  EXPECT_NE(w->Surface().Width(), before);
  EXPECT_GT(inkCount(screen(), QRect(0, 0, canvas()->width(), canvas()->height())), 20) << "the line shows again";
}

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

// After View > Zoom Window and its Extents key the view lies between two
// scales of the list: PgDn still shows more of the plan, PgUp less, and the
// wheel zooms.
TEST_F(DrawingWindowGuiTest, AfterZoomExtentsThePageKeysAndTheWheelStillZoom) {
  click(QPoint(200, 200));
  click(QPoint(400, 350));
  key(Qt::Key_F10, Qt::ShiftModifier);
  const point a = drawingAt(QPoint(200, 200)), b = drawingAt(QPoint(400, 350));
  const auto span = [&] { return std::abs(pixelOf(b).x() - pixelOf(a).x()); };
  struct Step {
    const char* name;
    std::function<void()> act;
    int out;  // 1 more of the plan, -1 less, 0 either
  };
  const Step steps[] = {{"PgDn", [&] { key(Qt::Key_PageDown); }, 1},
                        {"the wheel", [&] { wheel(QPoint(300, 300), -1); }, 0},
                        {"PgUp", [&] { key(Qt::Key_PageUp); }, -1}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    menu("mWindowIn");
    key(Qt::Key_F1);  // Extents
    settle();
    ASSERT_EQ(ScaleTable.currentIndex, 0) << "a scale between the list's";
    const int before = span();
    s.act();
    settle();
    if (s.out > 0) {
      EXPECT_LT(span(), before);
    }
    if (s.out < 0) {
      EXPECT_GT(span(), before);
    }
    EXPECT_NE(span(), before);
    key(Qt::Key_F10, Qt::ShiftModifier);
  }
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
  // The marker of the last point entered belongs to this session: the
  // reopened drawing starts without it.
  const QPoint marker = pixelOf(Cursor().ref_point);
  const QImage before = WithoutMarker(restingScreen(), marker);
  menu("mSave");
  ASSERT_TRUE(std::filesystem::exists(drawingFile("First.kvd")));
  dialogs.clear();
  menu("mClose");
  EXPECT_TRUE(dialogs.empty()) << "no question after the save: " << (dialogs.empty() ? "" : dialogs[0].text);
  EXPECT_EQ(window(), nullptr);
  ASSERT_NE(openDrawing("First.kvd"), nullptr);
  ASSERT_EQ(Lines().size(), 1u);
  const QImage reopened = restingScreen();
  EXPECT_EQ(WithoutPointer(WithoutMarker(reopened, marker)), WithoutPointer(before));
  EXPECT_EQ(reopened.pixel(marker + QPoint(6, 6)), background()) << "no marker of the last session";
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


// ---- the first hour of a new user --------------------------------------------------------

// A slanted line between grid points is picked where the pointer is, not at
// the grid point the click snapped to.
TEST_F(DrawingWindowGuiTest, EraseTakesASlantedLineClickedBetweenGridPoints) {
  const QPoint a(100, 520), b(620, 140);
  click(a);
  click(b);
  key(Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_EQ(Lines().size(), 1u);
  const EntLine line = Lines()[0];
  // Grid snap on, one grid step 90 pixels: the pick box reaches 20 pixels
  // from the pointer.
  const double step = 90.0 * std::fabs(ScreenBox.pixel);
  {
    int32_t token = 0;
    UndoSuspend(GetCurrentUndoBuf(), token);
    LyrRecord layer;
    lyr_fetchcurr(layer);
    layer.sflag1 = 1;
    layer.settingA = point{0.0, 0.0, 0.0};
    layer.settingB = point{step, step, 0.0};
    lyr_put(layer);
    UndoResume(GetCurrentUndoBuf(), token);
  }
  // A pixel on the line whose grid point lies well away from the line.
  QPoint on;
  for (int i = 20; i < 80 && on.isNull(); ++i) {
    const QPoint p(a.x() + (b.x() - a.x()) * i / 100, a.y() + (b.y() - a.y()) * i / 100);
    const point d = drawingAt(p);
    const point g{std::round(d.x / step) * step, std::round(d.y / step) * step, 0.0};
    const QPoint gp = pixelOf(g);
    const double ux = b.x() - a.x(), uy = b.y() - a.y(), len = std::hypot(ux, uy);
    const double off = std::fabs((gp.x() - a.x()) * uy - (gp.y() - a.y()) * ux) / len;
    if (off > 32.0) on = p;
  }
  ASSERT_FALSE(on.isNull()) << "no pixel of the line lies between grid points";
  key(kF7);
  click(on);
  key(Qt::Key_F10, Qt::ShiftModifier);
  key(Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_TRUE(Lines().empty()) << "the line stays: the click searched at its grid point";
  EXPECT_LT(inkAlong(restingScreen(), pixelOf(line.p1), pixelOf(line.p2)), 0.05);
}

// F1 runs the key column's first key while the drawing has the keyboard; the
// Help menu keeps F1 on its item.
TEST_F(DrawingWindowGuiTest, FunctionKeyOneRunsTheKeyColumnNotHelp) {
  // Menu shortcuts act in the active window only, as on a user's screen.
  mainWindow().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow()));
  const std::vector<std::string> root = keyCaptions();
  ASSERT_FALSE(root[0].empty());
  dialogs.clear();
  key(Qt::Key_F1);
  EXPECT_TRUE(dialogs.empty()) << dialogs[0].text;
  EXPECT_NE(keyCaptions(), root) << "the first key's command shows its own labels";
  EXPECT_NE(MState().cmd_active, 0);
  QAction* help = mainWindow().FindMenuItem("mHelpKorvane", false);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->shortcut(), QKeySequence(Qt::Key_F1));
}

// A digit typed at a point prompt opens the value entry with that digit in
// it; the distance typed then places the point.
TEST_F(DrawingWindowGuiTest, ADigitTypedAtAPointPromptStartsTheValueWithIt) {
  const QPoint a(200, 300);
  click(a);
  type("7");
  EXPECT_TRUE(mainWindow().inputFieldVisible());
  EXPECT_EQ(mainWindow().inputFieldText(), "7");
  type(".3");
  key(Qt::Key_Return);
  type("0");  // the angle
  key(Qt::Key_Return);
  key(Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_EQ(Lines().size(), 1u);
  double expected = 0.0;
  ASSERT_TRUE(todis("7.3", expected));
  const EntLine l = Lines()[0];
  EXPECT_NEAR(std::hypot(l.p2.x - l.p1.x, l.p2.y - l.p1.y), expected, 1e-9);
  EXPECT_NEAR(l.p2.y, l.p1.y, 1e-9);
}

// A double click on a line opens its properties and draws nothing: the
// next click starts a line, it does not end one at the double click.
TEST_F(DrawingWindowGuiTest, ADoubleClickOnALineOpensItsPropertiesAndStartsNoLine) {
  click(QPoint(150, 200));
  click(QPoint(550, 200));
  key(Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_EQ(Lines().size(), 1u);
  const QPoint on(350, 200);
  bool shown = false;
  whenModalShows([&shown](QWidget* w) {
    shown = true;
    w->close();
  });
  moveTo(on);
  press(on, Qt::LeftButton);
  release(on, Qt::LeftButton);
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(on), canvas()->mapToGlobal(QPointF(on)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(canvas(), &dbl);
  release(on, Qt::LeftButton);
  settle();
  EXPECT_TRUE(shown) << "the properties window opened";
  click(QPoint(350, 420));
  EXPECT_EQ(Lines().size(), 1u) << "no line from the double click to the next click";
  EXPECT_LT(inkAlong(restingScreen(), on, QPoint(350, 420)), 0.05);
}

// Escape leaves the current step as the right button does.
TEST_F(DrawingWindowGuiTest, EscapeEndsTheLineBeingDrawn) {
  click(QPoint(150, 200));
  EXPECT_NE(Cursor().rubber_line, 0);
  key(Qt::Key_Escape);
  EXPECT_EQ(Cursor().rubber_line, 0);
  click(QPoint(450, 300));
  EXPECT_TRUE(Lines().empty()) << "the click after Escape starts a new line";
}

// Escape closes a popup menu and goes nowhere else.
TEST_F(DrawingWindowGuiTest, EscapeClosesTheContextMenu) {
  click(QPoint(150, 200));
  click(QPoint(550, 200));
  key(Qt::Key_F10, Qt::ShiftModifier);
  const std::vector<std::string> root = keyCaptions();
  // The popup opens without a loop of its own: the click returns with it
  // open, and the key goes to it as Qt sends a key to an open popup.
  click(QPoint(350, 200), Qt::RightButton, Qt::ControlModifier);
  const QPointer<QWidget> popup = QApplication::activePopupWidget();
  ASSERT_FALSE(popup.isNull()) << "the context menu opened";
  QTest::keyClick(popup.data(), Qt::Key_Escape);
  settle();
  const bool open = popup && popup->isVisible();
  if (open) popup->close();
  EXPECT_FALSE(open);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_EQ(keyCaptions(), root) << "the key went nowhere else";
  EXPECT_EQ(Lines().size(), 1u);
}

// Pixels where the canvas differs from the clean drawing, leaving out the
// pointer's cross-hair (resting in the bottom-left corner) and the marker of
// the reference point.
int DrawnOverTheDrawing(const QImage& shown, QPoint reference) {
  const QImage clean = ActiveDrawingWindow()->Surface().BackBuffer().convertToFormat(QImage::Format_RGB32);
  int n = 0;
  for (int y = 0; y < shown.height() - 60; ++y)
    for (int x = 60; x < shown.width(); ++x) {
      if (std::abs(x - reference.x()) <= 30 && std::abs(y - reference.y()) <= 30) continue;
      if ((shown.pixel(x, y) & 0xFFFFFF) != (clean.pixel(x, y) & 0xFFFFFF)) ++n;
    }
  return n;
}

TEST_F(DrawingWindowGuiTest, NoCrossHairStaysBehindAfterRightClicksTypingAndTheWheel) {
  click(QPoint(400, 150), Qt::RightButton);
  moveTo(QPoint(450, 250));
  wheel(QPoint(450, 250), 1);
  moveTo(QPoint(250, 350));
  wheel(QPoint(250, 350), -1);
  click(QPoint(500, 420), Qt::RightButton);
  click(QPoint(300, 400));
  type("5");
  key(Qt::Key_Return);
  key(Qt::Key_Return);
  key(Qt::Key_F10, Qt::ShiftModifier);
  click(QPoint(520, 160), Qt::RightButton);
  const QImage shown = restingScreen();
  EXPECT_EQ(DrawnOverTheDrawing(shown, pixelOf(Cursor().ref_point)), 0);
}

// What the screen holds of the canvas, as last flushed to it: unlike
// grab(), which paints the window image afresh, this misses an image change
// the canvas was never told to show.
QImage FlushedCanvas(QWidget* canvas) {
  QWidget* top = canvas->window();
  const QPoint at = canvas->mapTo(top, QPoint(0, 0));
  QApplication::processEvents();
  return top->screen()
      ->grabWindow(top->windowHandle()->winId(), at.x(), at.y(), canvas->width(), canvas->height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

TEST_F(DrawingWindowGuiTest, TheCrossHairShowsWhereARightClickEndedALineChain) {
  click(QPoint(200, 150));
  click(QPoint(420, 150));
  const QPoint end(380, 330);
  moveTo(end);
  click(end, Qt::RightButton);
  ASSERT_EQ(Lines().size(), 1u);
  const QImage flushed = FlushedCanvas(canvas());
  ASSERT_FALSE(flushed.isNull());
  for (QPoint off : {QPoint(8, 0), QPoint(-8, 0), QPoint(0, 8), QPoint(0, -8)})
    EXPECT_TRUE(inkNear(flushed, end + off, 0)) << off.x() << "," << off.y();
}

// Closing the last drawing leaves the key column and every readout blank,
// as they stand before the first drawing opens: none shows a drawing that
// is gone.
TEST_F(DrawingWindowGuiTest, TheKeyColumnAndTheReadoutsAreBlankOnceTheLastDrawingCloses) {
  ASSERT_FALSE(keyCaptions()[0].empty());
  TMainToolbars* toolbars = MainToolbars();
  ASSERT_TRUE(toolbars && toolbars->Status() && toolbars->Coordinates());
  ASSERT_FALSE(toolbars->Status()->LayerCombo()->currentText().isEmpty());
  ASSERT_FALSE(toolbars->Coordinates()->PaneText(5).empty());
  // The middle of the colour button's face: the current colour while a
  // drawing is open.
  const auto colourFace = [toolbars] {
    const QImage face = toolbars->Status()->ColorButton()->icon().pixmap(16, 16).toImage();
    return face.pixel(face.width() / 2, face.height() / 2);
  };
  const QRgb drawingsColour = colourFace();
  dialogAnswers = {platform::kMrNo};
  menu("mClose");
  ASSERT_EQ(window(), nullptr);
  for (const std::string& caption : keyCaptions()) EXPECT_TRUE(caption.empty()) << caption;
  EXPECT_TRUE(toolbars->Status()->LayerCombo()->currentText().isEmpty());
  for (int32_t pane = 1; pane <= TCoordinateToolbar::kPanes; ++pane)
    EXPECT_EQ(toolbars->Coordinates()->PaneText(pane), "") << pane;
  EXPECT_NE(colourFace(), drawingsColour) << "the colour button still shows the closed drawing's colour";
}

}  // namespace
}  // namespace krvn::test
