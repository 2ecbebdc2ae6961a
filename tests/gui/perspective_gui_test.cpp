// View > Set Perspective over a block and a cylinder, as a user sets it: an
// eye point and a target picked in plan; the view then shows both solids
// seen from the eye.
#include <gtest/gtest.h>

#include <cmath>

#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "geometry/matrix.h"
#include "platform/message_sink.h"
#include "processing3d/section/section_state.h"
#include "support/command_driver.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class PerspectiveGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Pers.kvd"), nullptr);
    gridSnapOff();
  }
  static void Add(EntRecord e, int32_t colour) {
    EntProps props = StateRec.props;
    props.color = colour;
    ASSERT_TRUE(ent_add2lyr(e, props, SavevarCurrentLayer()));
  }
};

TEST_F(PerspectiveGuiTest, SetPerspectiveShowsTheBlockAndTheCylinderFromTheEye) {
  const point centre = drawingAt(canvas()->rect().center());
  const double size = std::fabs(drawingAt(QPoint(100, 0)).x - drawingAt(QPoint(0, 0)).x);
  EntRecord box;
  EntInitDefault(box, kEntBox, 0);
  EntBox b{};
  b.corners[0] = point{centre.x - size, centre.y, 0};
  b.corners[1] = point{centre.x, centre.y, 0};
  b.corners[2] = point{centre.x - size, centre.y + size, 0};
  b.corners[3] = point{centre.x - size, centre.y, size};
  box.box = b;
  Add(box, 1);
  EntRecord cyl;
  EntInitDefault(cyl, kEntCylinder, 0);
  cyl.cyl.divs = 36;
  cyl.cyl.radius = size / 2;
  cyl.cyl.height = size;
  cyl.cyl.startang = 0;
  cyl.cyl.endang = 2 * 3.141592653589793;
  cyl.cyl.closed = 1;
  mat4 m;
  settran(m, centre.x + size, centre.y + size / 2, 0);
  cyl.matrix = m;
  Add(cyl, 2);
  settle();
  menu("mViewSetPerspective");
  const QPoint eye = canvas()->rect().center() + QPoint(0, 250);
  click(eye);
  click(canvas()->rect().center() + QPoint(0, -40));
  key(Qt::Key_F4);
  settle();
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage shown = screen();
  int red = 0, other = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      const QRgb p = shown.pixel(x, y);
      if (p == background()) continue;
      if (qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80) ++red;
      else ++other;
    }
  EXPECT_GT(red, 200) << "the red block shows";
  EXPECT_GT(other, 200) << "the yellow cylinder shows";
}

// The section command picks in plan: a perspective set from the View menu
// while it waits goes back to the plan at once, and the window shows that
// plan, not a perspective the next arrow key would pan away.
TEST_F(PerspectiveGuiTest, APerspectiveSetDuringTheSectionCommandGivesThePlanBackOnTheScreen) {
  const point centre = drawingAt(canvas()->rect().center());
  const double size = std::fabs(drawingAt(QPoint(100, 0)).x - drawingAt(QPoint(0, 0)).x);
  EntRecord box;
  EntInitDefault(box, kEntBox, 0);
  EntBox b{};
  b.corners[0] = point{centre.x - size, centre.y, 0};
  b.corners[1] = point{centre.x, centre.y, 0};
  b.corners[2] = point{centre.x - size, centre.y + size, 0};
  b.corners[3] = point{centre.x - size, centre.y, size};
  box.box = b;
  Add(box, 1);
  settle();
  key(Qt::Key_F8, Qt::ShiftModifier);  // the root's 3D edit menu
  key(Qt::Key_F7, Qt::ShiftModifier);  // its section
  ASSERT_TRUE(StateOnStack(kMenuSection));
  const QPoint corner(2, canvas()->height() - 3);
  moveTo(corner);
  settle();
  const std::vector<std::string> sectionKeys = keyCaptions();

  menu("mViewSetPerspective");
  click(canvas()->rect().center() + QPoint(0, 250));
  click(canvas()->rect().center() + QPoint(0, -40));
  settle();
  moveTo(corner);
  settle();
  EXPECT_EQ(SvViewMode(), 0);
  // The block's outline in plan, where the plan now puts it.
  const QImage shown = screen();
  const QPoint sw = pixelOf(point{centre.x - size, centre.y, 0}), se = pixelOf(point{centre.x, centre.y, 0});
  const QPoint nw = pixelOf(point{centre.x - size, centre.y + size, 0});
  EXPECT_GT(inkAlong(shown, sw, se, 2), 0.8) << "the plan is on the screen again";
  EXPECT_GT(inkAlong(shown, sw, nw, 2), 0.8) << "the plan is on the screen again";
  EXPECT_EQ(keyCaptions(), sectionKeys) << "the section's keys are shown again";
  const std::string error = platform::CurrentMessageSink().panelText(platform::Panel::Error);
  EXPECT_NE(error.find(msg_get(15060).substr(0, 30)), std::string::npos) << error;

  // The arrow pans the plan the screen shows.
  const QPoint boxCorner = pixelOf(point{centre.x - size, centre.y, 0});
  key(Qt::Key_Up);
  settle();
  moveTo(corner);
  settle();
  EXPECT_EQ(SvViewMode(), 0);
  const QPoint sw2 = pixelOf(point{centre.x - size, centre.y, 0}), se2 = pixelOf(point{centre.x, centre.y, 0});
  EXPECT_GT(sw2.y(), boxCorner.y() + 20) << "the plan moved down";
  EXPECT_GT(inkAlong(screen(), sw2, se2, 2), 0.8) << "and the screen shows it there";
  EXPECT_TRUE(StateOnStack(kMenuSection));
  key(Qt::Key_F10, Qt::ShiftModifier);
}

}  // namespace
}  // namespace krvn::test
