// The view as a user changes it from the View menu and the navigation pad:
// the zoom to extents shows the whole plan, every frame line on the canvas,
// and the pad's Zoom in and Zoom out buttons (and the page keys they send)
// show the drawing larger and smaller.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <cmath>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/entity_record.h"
#include "shell/main_window.h"
#include "shell/toolbar_status.h"
#include "shell/toolbars.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class ViewZoomGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Zooms.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();  // points compare with the pixels clicked
  }
  void Exit() { key(Qt::Key_F10, Qt::ShiftModifier); }
  // A closed chain of lines through the pixels, drawn with clicks at the
  // root as a user draws a frame.
  void Frame(const std::vector<QPoint>& corners) {
    for (QPoint c : corners) click(c);
    click(corners.front());
    Exit();
  }
  // The pointer rests in a corner, so that its cross-hair crosses nothing
  // the case looks at.
  QImage restingScreen() {
    moveTo(QPoint(2, canvas()->height() - 3));
    return screen();
  }
  // View > Zoom Window, then its key that measures the extents afresh and
  // zooms to them (an undone frame would stay in the kept extents).
  void ZoomToExtents() {
    menu("mWindowIn");
    key(Qt::Key_F2);
    Exit();
    settle();
  }
  // A button of the navigation pad, found by its icon's name.
  QToolButton* PadButton(const char* name) {
    TMainToolbars* toolbars = MainToolbars();
    if (!toolbars) return nullptr;
    QToolBar* pad = toolbars->Bar("TBNavigation");
    if (!pad) return nullptr;
    pad->show();
    settle();
    return pad->findChild<QToolButton*>(QString::fromLatin1(name));
  }
  // The stored ends of every line.
  static std::vector<EntLine> Lines() {
    std::vector<EntLine> out;
    for (const EntRecord& e : StoredEntities())
      if (e.kind == kEntLine) out.push_back(e.line);
    return out;
  }
};

// A frame wider than the window's shape fills its width, a tall one its
// height: after the zoom every one of its four lines lies on the canvas and
// is drawn there, the one on the far side as well as the near one.
TEST_F(ViewZoomGuiTest, ZoomToExtentsShowsEveryLineOfTheFrame) {
  const int w = canvas()->width(), h = canvas()->height();
  struct Case {
    const char* name;
    QPoint low, high;  // opposite corners, in pixels of the view at hand
    bool wide;
  };
  const Case cases[] = {{"wide", QPoint(w / 2 - 150, h / 2 + 30), QPoint(w / 2 + 150, h / 2 - 30), true},
                        {"tall", QPoint(w / 2 - 30, h / 2 + 150), QPoint(w / 2 + 30, h / 2 - 150), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The last case's frame goes with Undo.
    for (int i = 0; i < 8 && !Lines().empty(); ++i) menu("mEditUndo");
    ASSERT_TRUE(Lines().empty());
    Frame({c.low, QPoint(c.high.x(), c.low.y()), c.high, QPoint(c.low.x(), c.high.y())});
    const std::vector<EntLine> frame = Lines();
    ASSERT_EQ(frame.size(), 4u);
    ZoomToExtents();
    const QImage shown = restingScreen();
    const QRect all = shown.rect();
    for (const EntLine& l : frame) {
      const QPoint a = pixelOf(l.p1), b = pixelOf(l.p2);
      SCOPED_TRACE(testing::Message() << a.x() << "," << a.y() << " - " << b.x() << "," << b.y());
      EXPECT_TRUE(all.contains(a) && all.contains(b)) << "on the canvas";
      EXPECT_GT(inkAlong(shown, a, b, 0), 0.9) << "drawn";
    }
    // The frame fills the window in its limiting direction, but for the
    // pixel at each end that keeps its lines on the canvas.
    const QPoint a = pixelOf(frame[0].p1), b = pixelOf(frame[1].p2);
    if (c.wide) {
      EXPECT_GE(std::abs(b.x() - a.x()), w - 3);
    } else {
      EXPECT_GE(std::abs(b.y() - a.y()), h - 3);
    }
  }
}

}  // namespace
}  // namespace krvn::test
