#include "display/display_settings.h"

#include <gtest/gtest.h>

#include "core/settings.h"
#include "database/address_space.h"
#include "style_tables/linetypes/line_type_table.h"
#include "display/view_window.h"
#include "support/krvn_test.h"

namespace krvn {
namespace {

class DisplaySettingsTest : public test::KrvnTest {};

TEST_F(DisplaySettingsTest, MarkerFactorIsAPercentageAndABadOneIsRepaired) {
  Ini_DeleteKey("Display", "Auto Adjust Marker Size Percentage");
  EXPECT_GT(marker_factor_read(), 0);  // the screen's pixels per inch / 96

  Write_Ini_String("Display", "Auto Adjust Marker Size Percentage", "150");
  EXPECT_DOUBLE_EQ(marker_factor_read(), 1.5);

  for (const char* bad : {"0", "-20", "1e-300"}) {
    Write_Ini_String("Display", "Auto Adjust Marker Size Percentage", bad);
    EXPECT_DOUBLE_EQ(marker_factor_read(), 1.0) << bad;
    EXPECT_EQ(Read_Ini_Integer("Display", "Auto Adjust Marker Size Percentage", 0), 100) << bad;
  }
}

TEST_F(DisplaySettingsTest, SettingsAreReadOnceFromTheMainIni) {
  Write_Ini_String("General", "Aspect Ratio", "1.25");
  Write_Ini_Bool("General", "Logical Pen Width", false);
  Write_Ini_Integer("General", "Logical Pen Width Adjustment", 3);
  EXPECT_DOUBLE_EQ(screen_aspect(), 1.25);
  EXPECT_FALSE(display_settings().logical_pen_width);
  EXPECT_EQ(Copy(display_settings().logical_pen_adjust), 3);
  Write_Ini_String("General", "Aspect Ratio", "0");
  EXPECT_DOUBLE_EQ(screen_aspect(), 1.25);
}

TEST_F(DisplaySettingsTest, LineTypeLookupCopiesUserTypesAndNamesBuiltInOnes) {
  setMessageTexts("KrvnWin.Msg", {{135, "Solid"}, {136, "Dashed"}});
  TKVAddrSpace space;
  line_desc user;
  user.number = 7;
  user.count = 1;
  user.name = "Fence";
  user.segments = {{0.5, 0}};
  space.lineTypes[7] = &user;

  line_desc d;
  EXPECT_TRUE(GetLineTypeDescIn(&space, 7, d));
  EXPECT_EQ(Copy(d.name), "Fence");
  EXPECT_EQ(d.segments.size(), 1u);

  EXPECT_TRUE(GetLineTypeDescIn(&space, 3, d));
  EXPECT_EQ(Copy(d.name), "Dashed");
  EXPECT_TRUE(d.segments.empty());

  for (int32_t bad : {8, 0, -1, 180, 1 << 30}) {
    EXPECT_FALSE(GetLineTypeDescIn(&space, bad, d)) << bad;
    EXPECT_EQ(Copy(d.number), 1);
    EXPECT_EQ(Copy(d.name), "Solid");
  }
  EXPECT_FALSE(GetLineTypeDescIn(nullptr, 5, d));
  space.lineTypes[7] = nullptr;
}

}  // namespace
}  // namespace krvn
