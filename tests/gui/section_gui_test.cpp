// The section command in the real main window: Shift+F8 of the root opens
// the 3D edit menu, Shift+F7 starts the section; clicks choose the cut
// line across a slab and the side it is seen from, F1 cuts, and a click
// places the section, whose outline the canvas then shows.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <cmath>
#include <vector>

#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/poly_vertices.h"
#include "display/view_window.h"
#include "processing3d/section/section_state.h"
#include "fixtures/section_scene.h"
#include "support/command_driver.h"
#include "support/drawing_test.h"
#include "support/real_window.h"
#include "views3d/modelling_common.h"

namespace krvn::test {
namespace {

class SectionGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Section.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  void Fn(int n) { key(Qt::Key_F1 + (n - 1) % 10, n > 10 ? Qt::ShiftModifier : Qt::NoModifier); }
  static std::vector<EntRecord> Polylines() {
    std::vector<EntRecord> out;
    ForEachEntityOfKind(kEntPolyline, [&](EntRecord& e) { out.push_back(e); });
    return out;
  }
};

TEST_F(SectionGuiTest, ASectionIsCutFromTheEditMenuAndPlacedByAClick) {
  const double w = view_window.max.x - view_window.min.x, h = view_window.max.y - view_window.min.y;
  const double side = w / 8, height = h / 8;
  const point c{view_window.min.x + w * 0.25, view_window.min.y + h * 0.5, 0};
  ASSERT_NO_FATAL_FAILURE(AddSlabAndCutLine(c, side, height));
  menu("mRefresh");

  Fn(18);  // the root's Shift+F8: the 3D edit menu
  Fn(17);  // its Shift+F7: the section
  ASSERT_TRUE(StateOnStack(kMenuSection));
  click(pixelOf(point{c.x, c.y + side / 2, 0}));            // the cut line
  click(pixelOf(point{c.x + side / 2, c.y + side / 2, 0}));  // seen from +x
  Fn(1);
  const point at{view_window.min.x + w * 0.7, view_window.min.y + h * 0.5, 0};
  click(pixelOf(at));

  const std::vector<EntRecord> faces = Polylines();
  ASSERT_EQ(faces.size(), 1u);
  const lgl_addr first = faces[0].pline.vfirst;
  const std::vector<PvertRecord> verts = polyvert_readchain(ActiveAddrSpace(), first);
  ASSERT_EQ(verts.size(), 4u);
  // The face spans the slab's width across and its height up, centred on
  // the click; the canvas shows its bottom and top edges.
  const QImage image = screen();
  const QPoint l = pixelOf(point{at.x - side * 0.8, at.y - height / 2, 0});
  const QPoint r = pixelOf(point{at.x + side * 0.8, at.y - height / 2, 0});
  EXPECT_GT(inkAlong(image, l, r, 2), 0.8);
  const QPoint lt = pixelOf(point{at.x - side * 0.8, at.y + height / 2, 0});
  const QPoint rt = pixelOf(point{at.x + side * 0.8, at.y + height / 2, 0});
  EXPECT_GT(inkAlong(image, lt, rt, 2), 0.8);
  Fn(20);
  Fn(20);
}

}  // namespace
}  // namespace krvn::test
