// 3D Stretch, 3D Rotate and 3D Change in the real main window: in a
// parallel view the root's F5 is 3D Stretch; two clicks give the
// displacement, F2 the box area and two clicks the box around one end of a
// 3D line, and the canvas shows the end moved. The 3D edit menu's F8 (3D
// Change) with F10 and a colour recolours a clicked line; its F3 (3D
// Rotate) with a typed angle turns a slab.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <algorithm>
#include <cmath>
#include <vector>

#include "commands/command_state.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/preferences.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/views.h"
#include "geometry/matrix.h"
#include "support/command_driver.h"
#include "support/drawing_test.h"
#include "fixtures/edit3d_window.h"
#include "support/real_window.h"
#include "views3d/edit3d_change.h"
#include "views3d/edit3d_rotate.h"
#include "views3d/edit3d_stretch.h"
#include "views3d/modelling_common.h"

namespace krvn::test {
namespace {

class Edit3DTwoGuiTest : public Edit3DWindowTest {
 protected:
  Edit3DTwoGuiTest() : Edit3DWindowTest("Edit3DTwo.kvd") {}
  lgl_addr AddLine3D(point a, point b) {
    EntRecord e;
    ent_init(e, kEntLine3D);
    e.line.p1 = a;
    e.line.p2 = b;
    e.color = 1;
    EXPECT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
    return e.addr;
  }
  static EntRecord Read(lgl_addr a) {
    EntRecord e;
    ent_get(e, a, false);
    return e;
  }
};

TEST_F(Edit3DTwoGuiTest, InAParallelViewF5StretchesTheEndOfA3DLineInsideABox) {
  const point p1 = corner_, p2{corner_.x + 2 * side_, corner_.y, side_};
  const lgl_addr line = AddLine3D(p1, p2);
  Prefs.New3DMenus = false;  // the classic key layout
  menu("mViewIsometric");
  ASSERT_EQ(SvViewMode(), 1);
  menu("mRefresh");
  const QImage before = restingScreen();
  ASSERT_TRUE(inkNear(before, Seen(p2), 2)) << "the line is shown";
  Fn(5);  // the root's F5: 3D Stretch in a 3D view
  ASSERT_TRUE(StateOnStack(kMenuStretch3D));
  const QPoint from = Seen(p2);
  const QPoint to = from + QPoint(canvas()->width() / 8, 0);
  click(from);
  click(to);
  Fn(2);  // the classic layout's box area
  EXPECT_EQ(SvStretch3DArea(), kStretch3DBox);
  click(from + QPoint(-15, -15));
  click(from + QPoint(15, 15));
  const EntRecord e = Read(line);
  const point q1 = e.line.p1, q2 = e.line.p2;
  EXPECT_NEAR(q1.x, p1.x, 1e-9);
  EXPECT_NEAR(q1.y, p1.y, 1e-9);
  EXPECT_NEAR(q1.z, p1.z, 1e-9);
  // Parallel to the screen: the end's image moved by the clicked offset.
  const QPoint shift = Seen(q2) - from;
  EXPECT_NEAR(shift.x(), to.x() - from.x(), 2);
  EXPECT_NEAR(shift.y(), to.y() - from.y(), 2);
  const QImage after = restingScreen();
  EXPECT_TRUE(inkNear(after, Seen(q2), 2)) << "the canvas shows the end moved";
  EXPECT_FALSE(inkNear(after, from + QPoint(0, 6), 1) && inkNear(after, from + QPoint(6, 0), 1) &&
               inkNear(after, from, 0) && inkNear(after, from + QPoint(0, -6), 1))
      << "and no longer where it was";
  Exit();
  Exit();
}

TEST_F(Edit3DTwoGuiTest, TheEditMenusF8ChangesAClickedLinesColourAndF3TurnsASlab) {
  Prefs.EditForceTo3D = true;
  const point a = corner_, b{corner_.x + 2 * side_, corner_.y, 0};
  const lgl_addr line = AddLine3D(a, b);
  stopgroup_all();  // two groups: a click picks the line alone
  const lgl_addr slab = AddSlab(point{corner_.x, corner_.y + 2 * side_, 0}, side_);
  menu("mRefresh");
  const QImage before = restingScreen();
  const QPoint mid = pixelOf(point{(a.x + b.x) / 2, a.y, 0});
  ASSERT_TRUE(inkNear(before, mid, 1));
  const QRgb oldInk = before.pixel(mid);
  Fn(18);  // the 3D edit menu
  ASSERT_TRUE(StateOnStack(1063));
  Fn(8);  // 3D Change
  ASSERT_TRUE(StateOnStack(kMenuChange3D));
  Fn(10);  // the colour toggle: the colour is asked
  type("3");
  key(Qt::Key_Return);
  click(mid);  // the line
  EXPECT_EQ(+Read(line).color, 3);
  EXPECT_EQ(+Read(slab).color, 1);
  const QImage changed = restingScreen();
  ASSERT_TRUE(inkNear(changed, mid, 1));
  EXPECT_NE(changed.pixel(mid), oldInk) << "the line shows its new colour";
  Exit();
  // 3D Rotate (F3) a quarter turn about z through the slab's corner.
  Fn(3);
  ASSERT_TRUE(StateOnStack(kMenuRotate3D));
  Fn(14);  // the axis z
  Fn(17);  // its angle
  type("90");
  key(Qt::Key_Return);
  const point pivot{corner_.x, corner_.y + 2 * side_, 0};
  click(pixelOf(pivot));
  Fn(3);  // the selection's area key
  click(pixelOf(point{pivot.x - side_ / 4, pivot.y - side_ / 4, 0}));
  click(pixelOf(point{pivot.x + side_ * 1.25, pivot.y + side_ * 1.25, 0}));
  const point v1 = PolyVert(Read(slab), 1);
  const point c = drawingAt(pixelOf(pivot));
  EXPECT_NEAR(v1.x, c.x - (pivot.y - c.y), 1e-6);
  EXPECT_NEAR(v1.y, c.y + (pivot.x + side_ - c.x), 1e-6);
  EXPECT_TRUE(inkNear(restingScreen(), pixelOf(v1), 2)) << "the turned slab is shown";
  Exit();
  Exit();
}

}  // namespace
}  // namespace krvn::test
