// The copy from the back buffer every "Max Vectors" vectors takes only the
// area touched since the last copy; these check that the area holds every
// pixel each kind of drawing changes, so the window ends up as the back
// buffer whatever was drawn.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <vector>

#include "core/preferences.h"
#include "display/cached_drawing.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "display_list_fixture.h"

namespace krvn {
namespace {

using platform::DevicePixel;
using platform::DevPoint;
using test::kBlue;
using test::kRed;
using test::kWhite;

class TouchedCopyTest : public test::DisplayListTest {
 protected:
  using test::DisplayListTest::Inked;
  platform::DrawDevice& Back() { return surface->BackDevice(); }
  // Window and back buffer the same, nothing touched.
  void Synced() { dwg_restore_image(); }
  // The back buffer's pixels the window image does not show.
  int Unshown() {
    const QImage& w = surface->WindowImage();
    const QImage& b = surface->BackBuffer();
    int n = 0;
    for (int y = 0; y < b.height(); ++y)
      for (int x = 0; x < b.width(); ++x) n += DevicePixel(w, x, y) != DevicePixel(b, x, y);
    return n;
  }
};

TEST_F(TouchedCopyTest, EachDeviceCallCopiesEveryPixelItChanged) {
  const DevPoint wide[] = {{20, 20}, {120, 70}, {180, 10}};
  const DevPoint past[] = {{-30, 50}, {230, 55}};
  const DevPoint polygon[] = {{30, 10}, {90, 80}, {150, 15}, {40, 60}, {30, 10}};
  const int32_t runs[] = {3, 2};
  const DevPoint pair[] = {{5, 5}, {60, 90}, {100, 3}, {199, 99}, {0, 99}};
  const int32_t ring[] = {5};
  QImage stamp = platform::MakeDeviceImage(17, 11, kBlue);
  struct Case {
    const char* name;
    std::function<void(platform::DrawDevice&)> draw;
  };
  const std::vector<Case> cases = {
      {"thick round polyline", [&](platform::DrawDevice& d) {
         d.SetPen(kRed, 13, platform::PenCap::Round, {});
         d.MoveTo(wide[0]);
         d.PolylineTo(wide + 1, 2);
       }},
      {"thick square dashed line", [&](platform::DrawDevice& d) {
         d.SetPen(kBlue, 8, platform::PenCap::Square, {12, 6});
         d.MoveTo({100, 95});
         d.PolylineTo(wide, 1);
       }},
      {"line past the image", [&](platform::DrawDevice& d) {
         d.SetPen(kRed, 5, platform::PenCap::Flat, {});
         d.MoveTo(past[0]);
         d.PolylineTo(past + 1, 1);
       }},
      {"thin runs", [&](platform::DrawDevice& d) {
         d.SetPen(kBlue, 0, platform::PenCap::Round, {});
         d.PolyPolyline(pair, runs, 2);
       }},
      {"outlined polygon", [&](platform::DrawDevice& d) {
         d.SetPen(kRed, 7, platform::PenCap::Round, {});
         d.SetBrush(kBlue);
         d.FillPolyPolygon(polygon, ring, 1, true, true);
       }},
      {"disc", [&](platform::DrawDevice& d) {
         d.SetBrush(kRed);
         d.FillCircle({190, 50}, 25);
       }},
      {"rectangle", [&](platform::DrawDevice& d) { d.FillRect(-5, 90, 40, 120, kBlue); }},
      {"pixel", [&](platform::DrawDevice& d) { d.SetPixel({199, 0}, kRed); }},
      {"image", [&](platform::DrawDevice& d) { d.CopyImage(stamp, 0, 0, 17, 11, 150, 80); }},
  };
  for (const Case& c : cases) {
    ClearBackBuffer();
    Synced();
    c.draw(Back());
    ASSERT_GT(Inked(surface->BackBuffer()), 0) << c.name;
    blast_touched();
    EXPECT_EQ(Unshown(), 0) << c.name;
    EXPECT_EQ(Copy(surface->vector_count), 0) << c.name;
  }
}

TEST_F(TouchedCopyTest, OnlyTheTouchedAreaIsCopiedAndThenForgotten) {
  Synced();
  // A mark on the window alone, as a highlight is, between two lines at
  // opposite corners: a copy of the whole, or of one rectangle round both
  // lines, would wipe it.
  surface->WindowDevice().SetPixel({100, 50}, kBlue);
  Back().SetPen(kRed, 0, platform::PenCap::Round, {});
  const DevPoint ends[] = {{2, 2}, {20, 12}, {180, 85}, {197, 97}};
  const int32_t runs[] = {2, 2};
  Back().PolyPolyline(ends, runs, 2);
  blast_touched();
  EXPECT_EQ(DevicePixel(surface->WindowImage(), 11, 7), kRed);
  EXPECT_EQ(DevicePixel(surface->WindowImage(), 188, 91), kRed);
  EXPECT_EQ(DevicePixel(surface->WindowImage(), 100, 50), kBlue);
  EXPECT_EQ(Copy(surface->touched_count), 0);

  // Nothing drawn since: nothing copied.
  blast_touched();
  EXPECT_EQ(DevicePixel(surface->WindowImage(), 100, 50), kBlue);

  // A copy of the whole still takes everything.
  MyBitBlast();
  EXPECT_EQ(DevicePixel(surface->WindowImage(), 100, 50), kWhite);
}

TEST_F(TouchedCopyTest, ListedLinesReachTheWindowAtEveryMaxVectorsCopy) {
  // Thin solid lines go straight into the back buffer's pixels; the copies
  // during the drawing must still show all of them.
  Prefs.MaxVectors = 7;
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> x(-20, 220), y(-20, 120);
  for (int i = 0; i < 300; ++i) {
    const EntRecord e = Line(x(rng), y(rng), x(rng), y(rng), 1 + i % 2 * 4);
    DrawLine(e);
  }
  ASSERT_GT(Inked(surface->BackBuffer()), 1000);
  // Lines after the last copy wait for the next one; an area forgotten by
  // an earlier copy would never come.
  blast_touched();
  EXPECT_EQ(Unshown(), 0);
}

}  // namespace
}  // namespace krvn

namespace krvn {
namespace {

struct CountingOwner : SurfaceOwner {
  void Repaint(const DevRect&) override { ++copies; }
  int copies = 0;
};

class WholeViewCopyTest : public test::DisplayListTest {
 protected:
  void SetUp() override {
    test::DisplayListTest::SetUp();
    // The fixture's surface again, with an owner that counts the copies
    // that reach the screen.
    SetActiveSurface(nullptr);
    surface = std::make_unique<DrawingSurface>(200, 100, test::kWhite, &owner);
    SetActiveSurface(surface.get());
    view_window_set(0, 0, 200, 100);
    view_clip_select(1);
    view_setup();
    maxVectors = Prefs.MaxVectors;
    Prefs.MaxVectors = 7;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> x(-20, 220), y(-20, 120);
    for (int i = 0; i < 400; ++i) Line(x(rng), y(rng), x(rng), y(rng), 1 + i % 2 * 4);
  }
  void TearDown() override {
    Prefs.MaxVectors = maxVectors;
    test::DisplayListTest::TearDown();
  }
  // The copies a redraw of the view makes, at most one for each interval
  // it took besides the one that ends it.
  void RedrawCopiesFew(const char* what) {
    owner.copies = 0;
    const auto t0 = std::chrono::steady_clock::now();
    dwg_redraw(1, false, false);
    MyBitBlast();  // as the commands that redraw the view end
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    EXPECT_LE(owner.copies, 2 + ms.count() / kLongDrawingCopyMs) << what;
    EXPECT_EQ(surface->WindowImage(), surface->BackBuffer()) << what;
  }
  CountingOwner owner;
  int32_t maxVectors = 0;
};

TEST_F(WholeViewCopyTest, ARedrawOfTheViewCopiesToTheWindowAFewTimesASecondAndShowsAllAtItsEnd) {
  dl_clear(List());
  RedrawCopiesFew("the walk");
  const QImage walked = surface->BackBuffer().copy();
  ASSERT_GT(Inked(walked), 1000);
  RedrawCopiesFew("the replay");
  EXPECT_EQ(surface->BackBuffer(), walked);
}

TEST_F(WholeViewCopyTest, ALongRedrawStillShowsItsProgress) {
  // A drawing of the whole view whose last copy is long ago copies as soon
  // as "Max Vectors" vectors more are drawn.
  dl_clear(List());
  const LongDrawing whole;
  surface->last_copy_ns = 0;
  owner.copies = 0;
  const EntRecord e = Line(0, 50, 199, 50);
  for (int i = 0; i < 8; ++i) ent_draw_dl(e, 1, false);
  dd_release_held();
  EXPECT_GE(owner.copies, 1);
}

TEST_F(WholeViewCopyTest, SingleEntitiesOutsideARedrawCopyEveryMaxVectors) {
  owner.copies = 0;
  const EntRecord e = Line(0, 50, 199, 50);
  for (int i = 0; i < 40; ++i) ent_draw_dl(e, 1, false);
  dd_release_held();
  EXPECT_GE(owner.copies, 4);
}

}  // namespace
}  // namespace krvn
