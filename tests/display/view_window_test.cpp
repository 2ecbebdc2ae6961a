#include "display/view_window.h"

#include <gtest/gtest.h>

#include "display/display_list_port.h"
#include "display/view_split.h"
#include "display_fixture.h"

namespace krvn {
namespace {

bool Same(const DevRect& a, const DevRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class ViewWindowTest : public test::DisplayTest {};

TEST_F(ViewWindowTest, RectSplitCutsAStripAndLeavesAPixelBetween) {
  const struct { int side; DevRect strip; DevRect rest; } cases[] = {
      {0, {0, 0, 20, 50}, {21, 0, 100, 50}},
      {1, {0, 0, 100, 20}, {0, 21, 100, 50}},
      {2, {80, 0, 100, 50}, {0, 0, 79, 50}},
      {3, {0, 30, 100, 50}, {0, 0, 100, 29}},
  };
  for (const auto& k : cases) {
    DevRect r{0, 0, 100, 50};
    DevRect strip{};
    rect_split(r, strip, 20, k.side);
    EXPECT_TRUE(Same(strip, k.strip)) << "side " << k.side;
    EXPECT_TRUE(Same(r, k.rest)) << "side " << k.side;
  }
}

TEST_F(ViewWindowTest, SelectingTheSecondRectangleCutsTheStripEvenUnsplit) {
  surface->split_width = 30;
  view_clip_select(2);
  EXPECT_TRUE(Same(draw_rects.rect[2], DevRect{0, 0, 169, 100}));
  EXPECT_TRUE(Same(draw_rects.rect[3], DevRect{170, 0, 200, 100}));
  EXPECT_EQ(Copy(draw_rects.width), 169);
  EXPECT_DOUBLE_EQ(Copy(ScreenBox.split_right), 170);

  view_clip_select(1);
  EXPECT_EQ(Copy(draw_rects.width), 200);
  view_clip_select(9);  // beyond 7: the previous edges stay
  EXPECT_EQ(Copy(draw_rects.right), 200);
  view_clip_select(-4);
  EXPECT_EQ(Copy(draw_rects.right), 200);
}

TEST_F(ViewWindowTest, TransformMapsTheViewWindowOntoThePixelWindow) {
  view_window_set(1000, 2000, 1400, 2200);  // 2 units a pixel
  double px, py, x, y;
  view_dwg_to_dev(px, py, 1200, 2100);
  EXPECT_DOUBLE_EQ(px, 100);
  EXPECT_DOUBLE_EQ(py, 50);
  view_pix_to_dwg(x, y, px, py);
  EXPECT_DOUBLE_EQ(x, 1200);
  EXPECT_DOUBLE_EQ(y, 2100);

  view_setup();
  EXPECT_DOUBLE_EQ(Copy(ScreenBox.pixel), 2);
  EXPECT_DOUBLE_EQ(Copy(ScreenBox.left), 1000);
  EXPECT_DOUBLE_EQ(Copy(ScreenBox.top), 2200);
  EXPECT_DOUBLE_EQ(Copy(ScreenBox.centre.x), 1200);
  EXPECT_DOUBLE_EQ(Copy(ScreenBox.split_right), 1398);

  // An empty or broken view window keeps the mapping it had.
  const ViewTransform before = view_xform;
  view_window_set(5, 5, 5, 9);
  view_window_set(0, 0, test::kNaN, 9);
  EXPECT_DOUBLE_EQ(Copy(view_xform.scale_x), before.scale_x);
  EXPECT_DOUBLE_EQ(Copy(view_xform.offset_y), before.offset_y);
}

TEST_F(ViewWindowTest, ASplitWindowKeepsTheDrawingsScaleInEitherRectangle) {
  view_window_set(1000, 2000, 1400, 2200);  // 2 units a pixel over 200 x 100
  const ViewTransform before = view_xform;
  surface->split = true;
  surface->split_width = 30;
  const auto expectSameMapping = [&](const char* step) {
    EXPECT_NEAR(Copy(view_xform.scale_x), before.scale_x, 1e-12) << step;
    EXPECT_NEAR(Copy(view_xform.offset_x), before.offset_x, 1e-9) << step;
    EXPECT_NEAR(Copy(view_xform.scale_y), before.scale_y, 1e-12) << step;
    EXPECT_NEAR(Copy(view_xform.offset_y), before.offset_y, 1e-9) << step;
  };
  view_clip_select_keep(2);
  expectSameMapping("the drawing part");
  view_setup();
  expectSameMapping("set up in the drawing part");
  EXPECT_DOUBLE_EQ(Copy(ScreenBox.right), 1400) << "the whole window, strip included";
  EXPECT_DOUBLE_EQ(Copy(ScreenBox.split_right), 1338) << "the drawing part's last column, 169";
  view_clip_select_keep(1);
  view_setup();
  expectSameMapping("the whole window");
  view_clip_select_keep(2);
  view_clip_select_keep(1);
  expectSameMapping("back and forth");
}

TEST_F(ViewWindowTest, TheDisplayListHearsOfEveryNewTransform) {
  struct Listening : DisplayListPort {
    void ViewStore(const ViewTransform& t, int32_t rect) override {
      last = t;
      lastRect = rect;
      ++calls;
    }
    ViewTransform last{};
    int32_t lastRect = -1;
    int calls = 0;
  } list;
  DisplayListPort* old = SetDisplayListPort(&list);
  view_clip_select(2);
  view_window_set(0, 0, 400, 200);
  SetDisplayListPort(old);
  EXPECT_EQ(Copy(list.calls), 2);
  EXPECT_EQ(Copy(list.lastRect), 2);
  EXPECT_DOUBLE_EQ(Copy(list.last.scale_x), 199.0 / 400.0);  // rectangle 2 less a strip of width 0
}

TEST_F(ViewWindowTest, FullWindowMapsOneToOneAndPutsTheViewBack) {
  view_window_set(1000, 2000, 1400, 2200);
  view_full_window(false);
  EXPECT_DOUBLE_EQ(Copy(view_xform.scale_x), 0.5);
  EXPECT_EQ(Copy(draw_rects.full_window.bottom), 100);
  view_full_window(true);
  EXPECT_DOUBLE_EQ(Copy(view_xform.scale_x), 1);
  EXPECT_DOUBLE_EQ(Copy(view_xform.offset_x), 0);
}

TEST_F(ViewWindowTest, AspectFactorStretchesVerticalDistances) {
  set_screen_aspect(2);
  view_clip_select(1);
  EXPECT_EQ(Copy(draw_rects.height), 50);
  set_screen_aspect(test::kNaN);
  EXPECT_DOUBLE_EQ(screen_aspect(), 1);
}

TEST_F(ViewWindowTest, DeviceRoundingClampsThenRoundsHalvesToEven) {
  const struct { double in; int32_t out16; int32_t out32; } cases[] = {
      {0.5, 0, 0},          {1.5, 2, 2},          {-2.5, -2, -2},       {2.49, 2, 2},
      {32766.5, 32766, 32766}, {32767.2, 32767, 32767}, {1e9, 32767, 1000000000},
      {-40000, -32768, -40000}, {test::kInf, 32767, 2147483647}, {-1e300, -32768, -2147483647},
      {test::kNaN, 0, 0},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(round_dev16(k.in), k.out16) << k.in;
    EXPECT_EQ(round_dev32(k.in), k.out32) << k.in;
  }
}

}  // namespace
}  // namespace krvn
