// The 3D view menu as a user meets it in the real main window: in a
// parallel view its compass is on the canvas, where the prompt says to
// click, and its keys name the compass placement once; a refresh keeps
// it while the menu waits.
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

// View > Set Perspective and its two clicks leave the perspective on the
// canvas and nothing else: no compass of a menu that is not there stays at
// the top left; View > Refresh draws the same picture.
TEST_F(ViewCompassGuiTest, AfterSetPerspectiveTheCanvasIsThePerspectiveAlone) {
  const double w = view_window.max.x - view_window.min.x, h = view_window.max.y - view_window.min.y;
  for (int i = 0; i <= 8; ++i) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{view_window.min.x + w * 0.05, view_window.min.y + h * (0.05 + 0.1125 * i), 0};
    e.line.p2 = point{view_window.min.x + w * 0.95, view_window.min.y + h * (0.05 + 0.1125 * i), 0};
    e.color = 1;
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
  }
  menu("mRefresh");
  SetSavevarPerspOptions(4);  // eye and centre both picked
  SetSvEyeHeight(h / 4);
  SetSvCentreHeight(0);
  menu("mViewSetPerspective");
  const double midX = (view_window.min.x + view_window.max.x) / 2;
  click(pixelOf(point{midX, view_window.min.y - h * 0.5, 0}));
  click(pixelOf(point{midX, view_window.min.y + h * 0.5, 0}));
  ASSERT_EQ(SvViewMode(), kViewPerspective);
  ASSERT_FALSE(StateOnStack(1001)) << "no 3D view menu waits";
  const CompassPlace dial = CompassGeometry();
  const QImage after = shownAfterMove();
  EXPECT_LT(inkOnCircle(after, dial.cx, dial.cy, dial.r), 0.2) << "no compass";
  menu("mRefresh");
  EXPECT_EQ(after, shownAfterMove()) << "the refresh shows the same picture";
}

// From the 3D view menu, the set-up over, the menu waits again with its
// compass, and a refresh keeps it there.
TEST_F(ViewCompassGuiTest, TheViewMenusCompassStaysThroughARefresh) {
  menu("mViewIsometric");
  key(Qt::Key_F8, Qt::ShiftModifier);  // the 3D menu
  key(Qt::Key_F9, Qt::ShiftModifier);  // its view menu
  ASSERT_TRUE(StateOnStack(1001));
  const CompassPlace dial = CompassGeometry();
  ASSERT_GT(inkOnCircle(shownAfterMove(), dial.cx, dial.cy, dial.r), 0.8);
  menu("mRefresh");
  ASSERT_TRUE(StateOnStack(1001));
  EXPECT_GT(inkOnCircle(shownAfterMove(), dial.cx, dial.cy, dial.r), 0.8) << "the compass after the refresh";
}

}  // namespace
}  // namespace krvn::test
