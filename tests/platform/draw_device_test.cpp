#include "platform/draw_device.h"

#include <gtest/gtest.h>

namespace krvn::platform {
namespace {

constexpr uint32_t kWhite = 0xffffff;
constexpr uint32_t kRed = 0x0000ff;
constexpr uint32_t kGreen = 0x00ff00;

int Inked(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += DevicePixel(image, x, y) != kWhite;
  return n;
}

TEST(DrawDeviceTest, ImagesHaveOneHundredDotsPerInchAndYUp) {
  QImage img = MakeDeviceImage(40, 20, kWhite);
  EXPECT_EQ(img.format(), QImage::Format_RGB32);
  EXPECT_NEAR(img.dotsPerMeterX() * 0.0254, 100, 0.01);
  {
    PainterDevice dev(&img);
    dev.SetPen(kRed, 1, PenCap::Round, {});
    dev.MoveTo({0, 0});
    const DevPoint to{10, 0};
    dev.PolylineTo(&to, 1);
  }
  // Device row 0 is the image's last row; both end pixels are drawn.
  EXPECT_EQ(img.pixel(0, 19) & 0xffffff, 0xff0000u);
  EXPECT_EQ(DevicePixel(img, 10, 0), kRed);
  EXPECT_EQ(DevicePixel(img, 11, 0), kWhite);
  EXPECT_EQ(Inked(img), 11);
}

TEST(DrawDeviceTest, XorTwiceLeavesEveryPixelAsItWas) {
  QImage img = MakeDeviceImage(60, 40, kWhite);
  PainterDevice dev(&img);
  dev.FillRect(10, 10, 30, 30, kGreen);
  dev.Flush();
  const QImage before = img.copy();
  dev.SetRop(RasterOp::Xor);
  dev.SetPen(kRed ^ kWhite, 1, PenCap::Round, {});
  const DevPoint run[] = {{0, 0}, {59, 39}, {59, 0}, {5, 20}};
  const int32_t counts[] = {3, 1};
  for (int pass = 0; pass < 2; ++pass) {
    dev.PolyPolyline(run, counts, 2);
    dev.SetPixel({40, 5}, kRed ^ kWhite);
    dev.Flush();
    if (pass == 0) {
      EXPECT_NE(img, before);
      EXPECT_EQ(DevicePixel(img, 40, 5), kRed);
    }
  }
  EXPECT_EQ(img, before);
}

TEST(DrawDeviceTest, DashesAreGivenInDeviceUnitsWhateverTheWidth) {
  QImage img = MakeDeviceImage(100, 20, kWhite);
  PainterDevice dev(&img);
  dev.SetPen(kRed, 4, PenCap::Flat, {20, 10});
  dev.MoveTo({0, 10});
  const DevPoint to{90, 10};
  dev.PolylineTo(&to, 1);
  dev.Flush();
  EXPECT_EQ(DevicePixel(img, 10, 10), kRed);
  EXPECT_EQ(DevicePixel(img, 25, 10), kWhite);
  EXPECT_EQ(DevicePixel(img, 35, 10), kRed);
  EXPECT_EQ(DevicePixel(img, 35, 11), kRed);  // four pixels wide
}

TEST(DrawDeviceTest, CirclesRectanglesAndImageCopies) {
  QImage img = MakeDeviceImage(50, 50, kWhite);
  PainterDevice dev(&img);
  dev.SetBrush(kRed);
  dev.FillCircle({20, 20}, 3);
  dev.FillRect(40, 0, 44, 2, kGreen);
  dev.Flush();
  EXPECT_EQ(DevicePixel(img, 23, 20), kRed);
  EXPECT_EQ(DevicePixel(img, 20, 17), kRed);
  EXPECT_EQ(DevicePixel(img, 25, 20), kWhite);
  EXPECT_EQ(DevicePixel(img, 44, 2), kGreen);
  EXPECT_EQ(DevicePixel(img, 45, 2), kWhite);
  EXPECT_EQ(DevicePixel(img, 44, 3), kWhite);

  QImage copy = MakeDeviceImage(50, 50, kWhite);
  PainterDevice to(&copy);
  to.CopyImage(img, 38, 0, 8, 4, 0, 10);  // the green block moves to (2, 10)
  to.Flush();
  EXPECT_EQ(DevicePixel(copy, 2, 10), kGreen);
  EXPECT_EQ(DevicePixel(copy, 6, 12), kGreen);
  EXPECT_EQ(DevicePixel(copy, 6, 13), kWhite);
  EXPECT_EQ(Inked(copy), 15);
}

TEST(DrawDeviceTest, ClipLimitsTheOutput) {
  QImage img = MakeDeviceImage(50, 10, kWhite);
  PainterDevice dev(&img);
  dev.SetClip(10, 0, 19, 9);
  dev.SetPen(kRed, 1, PenCap::Round, {});
  dev.MoveTo({0, 5});
  const DevPoint to{49, 5};
  dev.PolylineTo(&to, 1);
  dev.Flush();
  EXPECT_EQ(Inked(img), 10);
}

}  // namespace
}  // namespace krvn::platform
