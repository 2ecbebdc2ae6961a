// The grid menu in the real main window: reached by the root menu's second
// page, grid 1 switched on by its key and a grid angle typed; checked by the
// canvas's pixels and the current layer's record.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include "core/messages.h"
#include "database/layers.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class GridMenuGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Grids.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
  }
  static LyrRecord Layer() {
    LyrRecord l;
    lyr_fetchcurr(l);
    return l;
  }
  QImage restingScreen() {
    moveTo(QPoint(2, canvas()->height() - 3));
    return screen();
  }
};

TEST_F(GridMenuGuiTest, TheSecondPagesKeyOpensTheGridsWhoseKeysShowGridOneAndTurnIt) {
  LyrRecord l = Layer();
  l.sflag2 = 0;
  // About forty pixels apart, whatever the view's scale.
  const double step = drawingAt(QPoint(41, 100)).x - drawingAt(QPoint(1, 100)).x;
  l.settingC = point{step, step, 0};
  lyr_put(l);
  const QRect all(0, 0, canvas()->width(), canvas()->height());
  const int before = inkCount(restingScreen(), all);
  key(Qt::Key_F10, Qt::ShiftModifier);  // the root's second page
  key(Qt::Key_F1, Qt::ShiftModifier);   // grids
  key(Qt::Key_F2);                      // grid 1 on
  EXPECT_NE(Layer().sflag2, 0);
  EXPECT_GT(inkCount(restingScreen(), all), before) << "the grid shows";
  key(Qt::Key_F1, Qt::ShiftModifier);   // the grid angle
  type("100");
  key(Qt::Key_Return);
  EXPECT_NEAR(Copy(Layer().sreal), 3.141592653589793 / 18, 1e-9);
  key(Qt::Key_F2);                      // grid 1 off
  EXPECT_EQ(Layer().sflag2, 0);
  key(Qt::Key_F10, Qt::ShiftModifier);
}

// Spacings > Snap spacing shows the preset spacings on the keys; a value
// typed there is taken as the snap spacing, as the typed-spacing key takes
// it, and no point is asked for.
TEST_F(GridMenuGuiTest, AValueTypedOverThePresetSpacingsBecomesTheSnapSpacing) {
  auto typeSpacing = [&](bool byKey, const char* x, const char* y) {
    key(Qt::Key_F10, Qt::ShiftModifier);  // the root's second page
    key(Qt::Key_F1, Qt::ShiftModifier);   // grids
    key(Qt::Key_F5);                      // spacings
    key(Qt::Key_F1);                      // snap
    if (byKey) key(Qt::Key_F9, Qt::ShiftModifier);  // typed spacing
    type(x);
    key(Qt::Key_Return);
    EXPECT_NE(messageLine(), msg_get(971));
    type(y);
    key(Qt::Key_Return);
    const point spacing = Copy(Layer().settingB);
    key(Qt::Key_F10, Qt::ShiftModifier);
    key(Qt::Key_F10, Qt::ShiftModifier);
    key(Qt::Key_F10, Qt::ShiftModifier);
    return spacing;
  };
  const point byKey = typeSpacing(true, "1", "2");
  ASSERT_GT(byKey.x, 0.0);
  ASSERT_GT(byKey.y, byKey.x);
  LyrRecord l = Layer();
  l.settingB = point{byKey.x * 7, byKey.x * 7, 0};
  lyr_put(l);
  const point typed = typeSpacing(false, "1", "2");
  EXPECT_DOUBLE_EQ(typed.x, byKey.x);
  EXPECT_DOUBLE_EQ(typed.y, byKey.y);
}

}  // namespace
}  // namespace krvn::test
