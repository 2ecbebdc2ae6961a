// The quick shader as the user reaches it in the real main window: View >
// Quick Shade in an isometric view of a box, then F1, paints the box's
// faces shaded on the picture's background and reports the time taken,
// with the faces turned away culled and without.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <regex>
#include <string>

#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/views.h"
#include "geometry/matrix.h"
#include "platform/message_sink.h"
#include "shading/quick/qs_command.h"
#include "support/command_driver.h"
#include "support/real_window.h"
#include "display/view_state_matrices.h"
#include "processing3d/tessellation/tess_contract.h"

namespace krvn::test {
namespace {

class QuickShadeGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Quick.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  // A cube in colour 3: a slab of its own height, or a box (a rectangular
  // block) from its corner and its three edges.
  static EntRecord Cube(int32_t kind, point at, double size) {
    EntRecord e;
    ent_init(e, kind);
    if (kind == kEntBox) {
      EntBox b{};
      b.corners[0] = at;
      b.corners[1] = point{at.x + size, at.y, at.z};
      b.corners[2] = point{at.x, at.y + size, at.z};
      b.corners[3] = point{at.x, at.y, at.z + size};
      e.box = b;
    } else {
      EntPolygon p = e.poly;
      const point v[4] = {{at.x, at.y, at.z}, {at.x + size, at.y, at.z}, {at.x + size, at.y + size, at.z},
                          {at.x, at.y + size, at.z}};
      p.nverts = 4;
      for (int k = 0; k < 4; ++k) {
        p.verts[k] = v[k];
        p.edgeflags[k] = 1;
      }
      p.isslab = 1;
      p.top = point{at.x, at.y, at.z + size};
      e.poly = p;
    }
    e.color = 3;
    EXPECT_TRUE(ent_add(e));
    return e;
  }
};

TEST_F(QuickShadeGuiTest, QuickShadeF1PaintsTheBoxFacesInDepthOrderAndShowsTheTime) {
  menu("mViewIsometric");
  ASSERT_NE(SvViewMode(), kViewPlan);
  const mat4 view = CurMat;
  mat4 inverse;
  mat_invert(view, inverse);
  // A cube whose centre lies on the middle of the canvas.
  const QPoint middle(canvas()->width() / 2, canvas()->height() / 2);
  const point mid = drawingAt(middle);
  const point lo = drawingAt(QPoint(0, canvas()->height())), hi = drawingAt(QPoint(canvas()->width(), 0));
  const double size = 0.25 * std::min(hi.x - lo.x, hi.y - lo.y);
  point centre;
  pnt_xform(point{mid.x, mid.y, 0}, centre, inverse);
  auto seen = [&](point p) {
    point out;
    pnt_xform(p, out, view);
    return pixelOf(out);
  };
  // Where the top face's and the bottom face's centres show.
  const QPoint top = seen(point{centre.x, centre.y, centre.z + size / 2});
  const QPoint bottom = seen(point{centre.x, centre.y, centre.z - size / 2});
  const int side = static_cast<int>(0.15 * std::abs(bottom.y() - top.y()));

  for (int32_t kind : {kEntSlab, kEntBox}) {
    SCOPED_TRACE(kind);
    EntRecord cube = Cube(kind, point{centre.x - size / 2, centre.y - size / 2, centre.z - size / 2}, size);
    menu("mQuickShade");
    ASSERT_TRUE(StateOnStack(kMenuQuickShade));
    // With the faces turned away culled (the default), and with every face
    // drawn, where the picture's depth order alone decides what shows.
    for (bool cull : {true, false}) {
      SCOPED_TRACE(cull ? "culled" : "every face");
      if (CullBackFaces() != cull) key(Qt::Key_F5);
      ASSERT_EQ(CullBackFaces(), cull);
      key(Qt::Key_F1);
      settle();
      const QImage shown = screen();
      auto at = [&](QPoint p, int dx) { return shown.pixel(p.x() + dx, p.y()) & 0xffffffu; };
      // The picture's background: black, the main INI file holding none.
      EXPECT_EQ(shown.pixel(3, 3) & 0xffffffu, 0u);
      // The near top face covers its centre on both sides of the far
      // vertical edge behind it; at the bottom face's centre the two near
      // walls meet and show two shades, the bottom face lying behind them.
      EXPECT_NE(at(top, -side), 0u);
      EXPECT_EQ(at(top, -side), at(top, side)) << "one face, the top";
      EXPECT_NE(at(bottom, -side), 0u);
      EXPECT_NE(at(bottom, side), 0u);
      EXPECT_NE(at(bottom, -side), at(bottom, side)) << "two walls, not the bottom face";
      EXPECT_NE(at(top, side), at(bottom, side)) << "each face takes its own shade";
      // The time taken, after message -776.
      const std::string error = platform::CurrentMessageSink().panelText(platform::Panel::Error);
      EXPECT_NE(error.find(msg_get(-776)), std::string::npos) << error;
      EXPECT_TRUE(std::regex_search(error, std::regex("[0-9][0-9]:[0-9][0-9]:[0-9][0-9]"))) << error;
    }
    key(Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_FALSE(StateOnStack(kMenuQuickShade));
    ent_del(cube);
  }
}

}  // namespace
}  // namespace krvn::test
