// A click on lines that lie over each other, in the real main window: the
// entity the erase command takes is the one drawn first, as the display
// list and the drawing both order them, and the screen shows the other.
#include <gtest/gtest.h>

#include <QtGui/QImage>

#include <vector>

#include "database/entity_record.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class OverlapPickGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Overlap.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  static std::vector<EntLine> Lines() {
    std::vector<EntLine> out;
    for (const EntRecord& e : StoredEntities())
      if (e.kind == kEntLine) out.push_back(e.line);
    return out;
  }
  void DrawLine(QPoint a, QPoint b) {
    click(a);
    click(b);
    key(Qt::Key_F10, Qt::ShiftModifier);
  }
};

TEST_F(OverlapPickGuiTest, AClickOnLinesOverEachOtherErasesTheOneDrawnFirst) {
  const QPoint a(150, 300), b(600, 300);        // the long line, drawn first
  const QPoint c(300, 300), d(450, 300);        // a short one over its middle
  const QPoint e(375, 150), f(375, 450);        // one across both
  DrawLine(a, b);
  DrawLine(c, d);
  DrawLine(e, f);
  ASSERT_EQ(Lines().size(), 3u);
  const EntLine shortLine = Lines()[1];
  const EntLine across = Lines()[2];
  // F7 erases; the click lies on the long and the short line alike, away
  // from the one across.
  key(Qt::Key_F7);
  click(QPoint(340, 300));
  key(Qt::Key_F10, Qt::ShiftModifier);
  key(Qt::Key_F10, Qt::ShiftModifier);
  const std::vector<EntLine> left = Lines();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].p1.x, shortLine.p1.x);
  EXPECT_EQ(left[0].p2.x, shortLine.p2.x);
  EXPECT_EQ(left[1].p1.y, across.p1.y);
  // The erase drew the long line in the background, over the short one
  // too: a step through the scales and back draws what is stored.
  key(Qt::Key_PageUp);
  key(Qt::Key_PageDown);
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage shown = screen();
  EXPECT_LT(inkAlong(shown, QPoint(160, 300), QPoint(280, 300)), 0.05) << "the long line is gone";
  EXPECT_GT(inkAlong(shown, QPoint(305, 300), QPoint(365, 300)), 0.95) << "the short line stays";
  EXPECT_GT(inkAlong(shown, QPoint(375, 160), QPoint(375, 280)), 0.95);
}

}  // namespace
}  // namespace krvn::test
