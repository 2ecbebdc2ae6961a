// Pans and zooms of a drawing larger than the window, by the keys a user
// presses in the real window: the canvas shows what a redraw of the same
// view from an empty display list shows, though the redraw draws only the
// listed entities the view meets.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include <QtGui/QImage>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "display/cached_drawing.h"
#include "display/display_list.h"
#include "display/drawing_surface.h"
#include "display/view_window.h"
#include "shell/drawform.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class ViewReplayGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Replay.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
  }
  KVDispList& List() const { return *window()->Surface().display_list; }
  // The canvas with the pointer resting in a corner, that corner blanked.
  QImage Resting() {
    moveTo(QPoint(2, canvas()->height() - 3));
    QImage image = screen();
    const int h = image.height();
    for (int y = h - 40; y < h; ++y)
      for (int x = 0; x < 40; ++x) image.setPixel(x, y, background());
    return image;
  }
  static int Differing(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
  }
};

TEST_F(ViewReplayGuiTest, ArrowAndPageKeysShowWhatARedrawFromAnEmptyListShows) {
  // Short lines of four colours over nine windows' worth of the drawing
  // around the view.
  const double w = view_window.max.x - view_window.min.x, h = view_window.max.y - view_window.min.y;
  std::mt19937 rng(1770);
  std::uniform_real_distribution<double> x(view_window.min.x - w, view_window.max.x + w),
      y(view_window.min.y - h, view_window.max.y + h), len(0.005 * w, 0.06 * w), dir(0, 2 * std::numbers::pi);
  for (int i = 0; i < 6000; ++i) {
    EntRecord e;
    ent_init(e, kEntLine);
    const double x0 = x(rng), y0 = y(rng), a = dir(rng), l = len(rng);
    e.line.p1 = point{x0, y0, 0};
    e.line.p2 = point{x0 + l * std::cos(a), y0 + l * std::sin(a), 0};
    e.color = 1 + i % 4;
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
  }
  menu("mRefresh");  // the walk lists them all
  ASSERT_EQ(List().slot_list.Count(), 6000);
  const int keys[] = {Qt::Key_Right, Qt::Key_Up, Qt::Key_PageUp, Qt::Key_Left, Qt::Key_PageDown, Qt::Key_Down};
  for (const int k : keys) {
    SCOPED_TRACE(k);
    const ViewWindowRec before = view_window;
    key(k);
    EXPECT_TRUE(view_window.min.x != before.min.x || view_window.min.y != before.min.y) << "the view moved";
    const QImage shown = Resting();
    // Only part of the list is visited for this view.
    dd_setup(draw_data, nullptr);
    std::vector<int32_t> visited;
    EXPECT_TRUE(dl_view_slots(List(), draw_data, visited));
    EXPECT_LT(visited.size(), 3000u);
    EXPECT_GT(inkCount(shown, QRect(0, 0, shown.width(), shown.height())), 2000);
    dl_clear(List());
    menu("mRefresh");
    EXPECT_EQ(Differing(shown, Resting()), 0);
  }
}

}  // namespace
}  // namespace krvn::test
