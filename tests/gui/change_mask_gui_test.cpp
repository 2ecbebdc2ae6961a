// The mask editor in the real main window: reached by F5 of the erase
// command's selection, its colour page keeps a window selection from taking
// lines of another colour; switched off again, the same window takes them.
// Checked by the canvas's pixels and by what the drawing stores.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <vector>

#include "database/entity_filter.h"
#include "database/entity_record.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class ChangeMaskGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Mask.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
    FilterInit(GlobalMask());
    SetFilterEnabled(true);
  }
  void TearDown() override {
    FilterInit(GlobalMask());
    RealWindowTest::TearDown();
  }
  static size_t Lines() {
    size_t n = 0;
    for (const EntRecord& e : StoredEntities()) n += e.kind == kEntLine ? 1 : 0;
    return n;
  }
  void exitKey() { key(Qt::Key_F10, Qt::ShiftModifier); }
  QImage restingScreen() {
    moveTo(QPoint(2, canvas()->height() - 3));
    return screen();
  }
  // The erase command's window over everything drawn.
  void eraseByWindow() {
    key(Qt::Key_F3);  // window selection
    click(QPoint(100, 250));
    click(QPoint(550, 450));
  }
};

TEST_F(ChangeMaskGuiTest, AColourMaskKeepsTheWindowFromErasingLinesOfOtherColours) {
  const QPoint a(150, 300), b(500, 300), c(150, 400), d(500, 400);
  click(a);
  click(b);
  exitKey();
  click(c);
  click(d);
  exitKey();
  ASSERT_EQ(Lines(), 2u);
  const int32_t colour = StoredEntities()[0].color;
  const int32_t masked = colour == 3 ? 4 : 3;

  key(Qt::Key_F7);  // erase
  key(Qt::Key_F5);  // the mask editor
  const std::vector<std::string> page = keyCaptions();
  key(Qt::Key_F2);  // colour option on: the colour page
  EXPECT_NE(keyCaptions(), page) << "the colour page shows the palette names";
  key(Qt::Key_F1 + masked - 1);
  exitKey();  // back to the main page
  exitKey();  // leave the editor
  EXPECT_EQ(GlobalMask().colorOn, 1);
  eraseByWindow();
  EXPECT_EQ(Lines(), 2u) << "neither line has the mask's colour";
  QImage shown = restingScreen();
  EXPECT_GT(inkAlong(shown, a, b), 0.95);
  EXPECT_GT(inkAlong(shown, c, d), 0.95);

  exitKey();  // the erase command ends
  key(Qt::Key_F7);  // and starts again: the mask keeps its colours
  key(Qt::Key_F5);
  key(Qt::Key_F2);  // colour option off
  exitKey();
  EXPECT_EQ(GlobalMask().active, 0);
  eraseByWindow();
  EXPECT_EQ(Lines(), 0u);
  shown = restingScreen();
  EXPECT_LT(inkAlong(shown, a, b), 0.05);
  EXPECT_LT(inkAlong(shown, c, d), 0.05);
  exitKey();
}

}  // namespace
}  // namespace krvn::test
