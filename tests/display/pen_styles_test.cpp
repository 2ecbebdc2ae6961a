#include "display/pen_styles.h"

#include <gtest/gtest.h>

#include "display/display_settings.h"
#include "display_fixture.h"

namespace krvn {
namespace {

using test::kNaN;

class PenStylesTest : public test::DisplayTest {};

TEST_F(PenStylesTest, DashesScaleToThePatternLengthCarryingTheError) {
  const struct { int style; int32_t len; std::vector<int32_t> want; } cases[] = {
      {4, 25, {10, 5, 10, 0}},   // [2, 1, 2, 0]
      {5, 24, {8, 8, 8, 0}},     // [1, 1, 1, 0]
      {7, 25, {6, 13, 6, 0}},    // [1, 2, 1, 0]: 6.25, 12.75, 6.0
      {1, 25, {}},               // solid
      {4, -3, {0, 0, 0, 0}},
  };
  for (const auto& k : cases) {
    const PenStyle* s = builtin_pen_style(k.style);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(pen_dashes_scale(*s, k.len), k.want) << "style " << k.style;
  }
}

TEST_F(PenStylesTest, BuiltinStylesAndTheWindowTable) {
  setMessageTexts("KrvnWin.Msg", {{4698, "Dashed"}});
  pen_styles_free();
  const PenStyle* s = builtin_pen_style(4);
  EXPECT_EQ(Copy(s->name), "Dashed");
  EXPECT_EQ(Copy(s->count), 4);
  EXPECT_EQ(s->flags & kPenEndMask, kPenEndRound);
  EXPECT_EQ(builtin_pen_style(2)->flags & kPenEndMask, kPenEndFlat);
  EXPECT_EQ(builtin_pen_style(27)->flags & kPenEndMask, kPenEndSquare);
  EXPECT_EQ(Copy(builtin_pen_style(27)->count), 10);
  EXPECT_EQ(builtin_pen_style(0), nullptr);
  EXPECT_EQ(builtin_pen_style(28), nullptr);

  TWinLineList list;
  EXPECT_EQ(list.Count(), 27);
  EXPECT_EQ(list.Item(0), nullptr);
  EXPECT_EQ(list.Item(3)->index, 4);
  EXPECT_EQ(list.Item(26)->index, 27);
  EXPECT_EQ(list.Item(27), nullptr);
  PenStyle user{28, 2, kPenGeometric | kPenUserStyle, "Mine", {3, 1}};
  EXPECT_EQ(list.Add(&user), 27);
  EXPECT_EQ(list.Item(27), &user);
}

TEST_F(PenStylesTest, WidthsAndPatternLengthsAreClampedBeforeThePen) {
  const struct { double in; int32_t width; int32_t len; } cases[] = {
      {3.4, 3, 3}, {-2, 0, 0}, {kNaN, 0, 0}, {test::kInf, kMaxPenWidth, 65535}, {1e12, kMaxPenWidth, 65535},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(clamp_pen_width(k.in), k.width) << k.in;
    EXPECT_EQ(clamp_pattern_len(k.in), k.len) << k.in;
  }
}

TEST_F(PenStylesTest, APenIsMadeAgainOnlyWhenItChanges) {
  TDwgObjects o{};
  o.rop = -1;
  platform::DrawDevice& dev = surface->BackDevice();
  EXPECT_TRUE(dwg_pen_changed(o, 0xff, 1, 0, nullptr));
  dwg_pen_select(o, dev, 0xff, 1, 0, nullptr);
  EXPECT_FALSE(dwg_pen_changed(o, 0xff, 1, 0, nullptr));
  EXPECT_TRUE(dwg_pen_changed(o, 0xff, 2, 0, nullptr));
  EXPECT_TRUE(dwg_pen_changed(o, 0xff, 1, 0, builtin_pen_style(3)));
  EXPECT_EQ(Copy(o.rop), static_cast<int32_t>(platform::RasterOp::Copy));

  dwg_pen_select(o, dev, 0xff, -5, -9, builtin_pen_style(4));
  EXPECT_EQ(Copy(o.pen_width), 0);
  EXPECT_EQ(Copy(o.pattern_len), 0);
  dwg_objs_flush(o);
  EXPECT_EQ(Copy(o.rop), -1);
  EXPECT_TRUE(dwg_pen_changed(o, 0xff, 0, 0, builtin_pen_style(4)));
}

TEST_F(PenStylesTest, LogicalPenWidthSubtractsTheAdjustment) {
  platform::DrawDevice& dev = surface->BackDevice();
  display_settings().logical_pen_adjust = 2;
  EXPECT_EQ(pen_logical_width(dev, 5), 3);
  EXPECT_EQ(pen_logical_width(dev, 2), 2);
  display_settings().logical_pen_width = false;
  EXPECT_EQ(pen_logical_width(dev, 5), 5);
}

TEST_F(PenStylesTest, DashedPenDrawsItsPatternOnTheDevice) {
  platform::DrawDevice& dev = surface->BackDevice();
  TDwgObjects o{};
  dwg_pen_select(o, dev, 0x0000ff, 1, 30, builtin_pen_style(4));  // dashes 12, 6, 12, 0
  dev.MoveTo({0, 10});
  const platform::DevPoint end{60, 10};
  dev.PolylineTo(&end, 1);
  const QImage& img = surface->BackBuffer();
  EXPECT_EQ(platform::DevicePixel(img, 5, 10), test::kRed);
  EXPECT_EQ(platform::DevicePixel(img, 15, 10), test::kWhite);
  EXPECT_EQ(platform::DevicePixel(img, 20, 10), test::kRed);
}

}  // namespace
}  // namespace krvn
