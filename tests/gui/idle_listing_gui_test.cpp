// A large plan in the real main window: after the first picture of a view
// inside it the window lists the rest of the drawing while it waits for
// input, and the View menu's zoom to extents then replays what it listed.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtTest/QTest>
#include <cmath>
#include <limits>
#include <random>
#include <utility>

#include "database/entity_init.h"
#include "database/entity_store.h"
#include "display/display_list.h"
#include "display/drawing_surface.h"
#include "display/first_view_walk.h"
#include "display/redraw.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class IdleListingGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Idle.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
    savedFrom_ = std::exchange(first_view_walk_from, 1);
    savedChunk_ = std::exchange(idle_listing_chunk, 200);
  }
  void TearDown() override {
    first_view_walk_from = savedFrom_;
    idle_listing_chunk = savedChunk_;
    RealWindowTest::TearDown();
  }

  static KVDispList& List() { return *ActiveSurface()->display_list; }

  // Short lines spread wide around the canvas's middle, in three colours.
  void Lines(int n) {
    const point mid = drawingAt(QPoint(canvas()->width() / 2, canvas()->height() / 2));
    const point corner = drawingAt(QPoint(0, 0));
    const double reach = 6 * std::abs(corner.x - mid.x);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> at(-reach, reach), dir(0, 6.283), len(0.002 * reach, 0.02 * reach);
    for (int i = 0; i < n; ++i) {
      EntRecord e;
      ent_init(e, kEntLine);
      const double x = mid.x + at(rng), y = mid.y + at(rng), a = dir(rng), l = len(rng);
      e.line.p1 = point{x, y, 0};
      e.line.p2 = point{x + l * std::cos(a), y + l * std::sin(a), 0};
      e.color = 1 + i % 3;
      ASSERT_TRUE(ent_add(e));
    }
  }
  // The canvas with the pointer resting in a corner, blanked.
  QImage resting() {
    moveTo(QPoint(2, canvas()->height() - 3));
    QImage image = screen();
    for (int y = image.height() - 40; y < image.height(); ++y)
      for (int x = 0; x < 40; ++x) image.setPixel(x, y, background());
    return image;
  }
  static int differing(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
  }
  // View > Refresh from an empty list: the first picture of a view, as
  // after an open.
  void firstPicture() {
    dl_clear(List());
    menu("mRefresh");
    settle();
  }
  // The event loop runs, its timers with it, until the window has nothing
  // left to list (two seconds at most).
  static void waitForTheListing() {
    for (int i = 0; i < 400 && dwg_idle_listing_due(); ++i) QTest::qWait(5);
  }

 private:
  int32_t savedFrom_ = 0;
  int32_t savedChunk_ = 0;
};

TEST_F(IdleListingGuiTest, WhileTheWindowWaitsTheRestIsListedAndTheZoomToExtentsReplaysIt) {
  Lines(3000);
  firstPicture();
  ASSERT_EQ(List().incomplete, kDLListedBox);
  const QImage first = resting();
  const int64_t handed = IdleListingsHandedOver();
  waitForTheListing();
  EXPECT_EQ(IdleListingsHandedOver(), handed + 1);
  EXPECT_EQ(List().incomplete, 0);
  EXPECT_EQ(List().slot_list.Count(), 3000);
  EXPECT_EQ(differing(resting(), first), 0);  // nothing it drew showed
  const std::vector<const DLEntity*> entries(List().slot_list.Data(),
                                             List().slot_list.Data() + List().slot_list.Count());
  menu("mWindowIn");
  key(Qt::Key_F1);  // Extents
  settle();
  // Replayed: the same entries, none listed anew.
  EXPECT_TRUE(std::equal(entries.begin(), entries.end(), List().slot_list.Data()));
  const QImage zoomed = resting();
  EXPECT_GT(inkCount(zoomed, zoomed.rect()), 5000);
  // The walk of the whole drawing at the same view shows the same.
  first_view_walk_from = std::numeric_limits<int32_t>::max();
  firstPicture();
  EXPECT_EQ(differing(resting(), zoomed), 0);
}

// The zoom that comes while the window is still listing finishes the
// listing and shows the whole walk's picture.
TEST_F(IdleListingGuiTest, AZoomToExtentsWhileTheWindowListsFinishesTheListing) {
  Lines(3000);
  firstPicture();
  ASSERT_EQ(List().incomplete, kDLListedBox);
  const int64_t handed = IdleListingsHandedOver();
  // A few slices, as the window's timer runs them (the timer lists a few
  // thousand lines in one).
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(dwg_list_while_idle(0));
  menu("mWindowIn");
  key(Qt::Key_F1);
  settle();
  EXPECT_EQ(IdleListingsHandedOver(), handed + 1);
  EXPECT_EQ(List().incomplete, 0);
  const QImage zoomed = resting();
  first_view_walk_from = std::numeric_limits<int32_t>::max();
  firstPicture();
  EXPECT_EQ(differing(resting(), zoomed), 0);
}

}  // namespace
}  // namespace krvn::test
