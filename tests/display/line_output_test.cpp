#include "display/line_output.h"

#include <gtest/gtest.h>

#include "core/preferences.h"
#include "display/display_list_port.h"
#include "display/pen_styles.h"
#include "display_fixture.h"

namespace krvn {
namespace {

using platform::DevicePixel;
using test::kBlue;
using test::kRed;
using test::kWhite;

class LineOutputTest : public test::DisplayTest {
 protected:
  // The window image drawn on directly, as a rubber band is.
  void NoBackBuffer() { surface->has_back_buffer = false; }
};

TEST_F(LineOutputTest, XorTwiceRestoresTheWindowUnlessTheDragDrawsInCopyMode) {
  NoBackBuffer();
  drawline(10, 10, 150, 60, 1, 1);  // something under the rubber band
  const QImage before = surface->WindowImage().copy();

  drawline(0, 50, 199, 20, 5, 2);
  EXPECT_NE(surface->WindowImage(), before);
  drawline(0, 50, 199, 20, 5, 2);
  EXPECT_EQ(surface->WindowImage(), before);

  drag_mode = 1001;
  drawline(0, 50, 199, 20, 5, 2);
  drawline(0, 50, 199, 20, 5, 2);
  EXPECT_EQ(DevicePixel(surface->WindowImage(), 0, 50), kBlue);
}

TEST_F(LineOutputTest, PreviewsNeverReachTheBackBuffer) {
  const QImage clean = surface->BackBuffer().copy();
  drawline(0, 50, 199, 20, 5, 2);
  EXPECT_EQ(surface->BackBuffer(), clean);
  EXPECT_EQ(DevicePixel(surface->WindowImage(), 0, 50), kBlue);  // blue XOR white on white
  dwg_restore_image();
  EXPECT_EQ(surface->WindowImage(), clean);
}

TEST_F(LineOutputTest, EqualEndsDrawAPixelOrADisc) {
  NoBackBuffer();
  drawline(40, 40, 40, 40, 1, 1);
  EXPECT_EQ(test::DisplayTest::Inked(surface->WindowImage()), 1);
  EXPECT_EQ(DevicePixel(surface->WindowImage(), 40, 40), kRed);

  drawline2(100, 50, 100, 50, 1, 5, 1);
  const QImage& img = surface->WindowImage();
  EXPECT_EQ(DevicePixel(img, 103, 50), kRed);  // radius (5 + 1) / 2 = 3
  EXPECT_EQ(DevicePixel(img, 100, 53), kRed);
  EXPECT_EQ(DevicePixel(img, 105, 50), kWhite);
  EXPECT_EQ(DevicePixel(img, 103, 53), kWhite);
}

TEST_F(LineOutputTest, EraseModeDrawsTheBackground) {
  NoBackBuffer();
  drawline(10, 10, 190, 10, 1, 1);
  drawline(10, 10, 190, 10, 1, 0);
  EXPECT_EQ(test::DisplayTest::Inked(surface->WindowImage()), 0);
}

TEST_F(LineOutputTest, BackBufferReachesTheWindowOncePastMaxVectors) {
  Prefs.MaxVectors = 3;
  for (int i = 0; i < 3; ++i) ent_pipe_line(1, 1, 1, 10, 10 + i, 100, 10 + i);
  EXPECT_EQ(Copy(surface->vector_count), 3);
  EXPECT_EQ(DevicePixel(surface->BackBuffer(), 50, 10), kRed);
  EXPECT_EQ(DevicePixel(surface->WindowImage(), 50, 10), kWhite);

  ent_pipe_line(1, 1, 1, 10, 13, 100, 13);
  EXPECT_EQ(Copy(surface->vector_count), 0);
  EXPECT_EQ(surface->WindowImage(), surface->BackBuffer());
}

TEST_F(LineOutputTest, MirroredDrawingGoesOnBoth) {
  surface->mirror = true;
  ent_pipe_line(1, 1, 1, 10, 10, 100, 10);
  EXPECT_EQ(DevicePixel(surface->BackBuffer(), 50, 10), kRed);
  EXPECT_EQ(DevicePixel(surface->WindowImage(), 50, 10), kRed);
}

TEST_F(LineOutputTest, ASegmentTheDisplayListStoresIsNotDrawn) {
  struct Storing : DisplayListPort {
    bool AddLine(int32_t, int32_t, int32_t, double, double, double, double) override {
      ++stored;
      return true;
    }
    int stored = 0;
  } list;
  DisplayListPort* old = SetDisplayListPort(&list);
  EXPECT_TRUE(ent_pipe_line(1, 1, 1, 10, 10, 100, 10));
  SetDisplayListPort(old);
  EXPECT_EQ(Copy(list.stored), 1);
  EXPECT_EQ(Copy(surface->vector_count), 0);
  EXPECT_EQ(test::DisplayTest::Inked(surface->BackBuffer()), 0);
}

TEST_F(LineOutputTest, SegmentsAreClippedToTheViewWindowAndHugeOrNaNOnesAreHarmless) {
  NoBackBuffer();
  drawline(-1e300, 50, 1e300, 50, 1, 1);
  EXPECT_EQ(DevicePixel(surface->WindowImage(), 0, 50), kRed);
  EXPECT_EQ(DevicePixel(surface->WindowImage(), 199, 50), kRed);
  const QImage before = surface->WindowImage().copy();
  drawline(test::kNaN, 10, 100, 10, 1, 1);
  drawline(10, 10, 100, test::kInf, 1, 1);
  drawline(10, 20, 100, 20, 300, 1);      // unknown colour: white on white
  drawline(10, 20, 100, 20, -7, 1);
  drawline2(10, 30, 100, 30, 1, -4, 1);   // negative width: the thin pen
  EXPECT_EQ(test::DisplayTest::Inked(surface->WindowImage()) - test::DisplayTest::Inked(before), 91);
}

TEST_F(LineOutputTest, PreviewDrawingGoesToThePreviewDevice) {
  QImage preview = platform::MakeDeviceImage(50, 50, kWhite);
  surface->SetPreviewTarget(&preview);
  surface->preview_drawing = true;
  drawline(1, 1, 30, 1, 1, 1);
  surface->SetPreviewTarget(nullptr);
  EXPECT_EQ(DevicePixel(preview, 10, 1), kRed);
  EXPECT_EQ(test::DisplayTest::Inked(surface->BackBuffer()), 0);
}

TEST_F(LineOutputTest, ClipRectPaintsTheDrawingAreaLeftOfTheStrip) {
  drawline(0, 50, 199, 50, 1, 1);
  MyBitBlast();
  surface->split = true;
  surface->split_width = 20;
  view_clip_select(1);
  draw_clip_rect();
  const QImage& img = surface->WindowImage();
  EXPECT_EQ(DevicePixel(img, 178, 50), kWhite);
  EXPECT_EQ(DevicePixel(img, 179, 50), kWhite);  // the pixel between them
  EXPECT_EQ(DevicePixel(img, 180, 50), kRed);    // the strip is left alone
}

}  // namespace
}  // namespace krvn
