// The 3D view menu as a user meets it in the real main window: in a
// parallel view its compass is on the canvas, where the prompt says to
// click, and its keys name the compass placement once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <QtGui/QImage>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/views.h"
#include "display/view_window.h"
#include "support/drawing_test.h"
#include "support/real_window.h"
#include "views3d/compass.h"
#include "views3d/view_settings.h"

namespace krvn::test {
namespace {

class ViewCompassGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Compass.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  QImage shownAfterMove() {
    moveTo(QPoint(2, canvas()->height() - 3));
    return screen();
  }
  // The share of the circle's points, one every few degrees, with ink.
  double inkOnCircle(const QImage& image, double cx, double cy, double r) const {
    int inked = 0, all = 0;
    for (int k = 0; k < 72; ++k) {
      const double a = 2 * M_PI * (k + 0.5) / 72;
      const QPoint at = pixelOf(point{cx + r * std::cos(a), cy + r * std::sin(a), 0});
      if (!image.rect().contains(at)) continue;
      ++all;
      inked += inkNear(image, at, 1) ? 1 : 0;
    }
    return all ? static_cast<double>(inked) / all : 0;
  }
};

// In a parallel view the prompt asks for a click in the compass, and the
// compass is there; the keys name its placement once.
TEST_F(ViewCompassGuiTest, TheViewMenuShowsItsCompassAndNamesItsPlacementOnce) {
  menu("mViewIsometric");
  key(Qt::Key_F8, Qt::ShiftModifier);  // the 3D menu
  key(Qt::Key_F9, Qt::ShiftModifier);  // its view menu
  ASSERT_TRUE(StateOnStack(1001));
  EXPECT_EQ(messageLine(), msg_get(-750));
  const CompassPlace dial = CompassGeometry();
  const QImage shown = shownAfterMove();
  EXPECT_GT(inkOnCircle(shown, dial.cx, dial.cy, dial.r), 0.8) << "the compass's rim";
  EXPECT_GT(inkOnCircle(shown, dial.cx, dial.cy, dial.r * 0.5), 0.8) << "its inner circle";
  int named = 0;
  for (const std::string& k : keyCaptions()) named += k.find("Compass") != std::string::npos ? 1 : 0;
  EXPECT_EQ(named, 1) << "the compass placement is named once";
}

}  // namespace
}  // namespace krvn::test
