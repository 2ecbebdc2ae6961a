#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "core/ini_file.h"
#include "core/screen_config.h"
#include "core/settings.h"
#include "support/krvn_test.h"

namespace krvn {
namespace {

class ScreenConfigTest : public test::KrvnTest {
 protected:
  void calibrate(const std::string& units, const std::string& w, const std::string& h, int wpx, int hpx) {
    writeFile("KRVNWIN.Ini", "[General]\r\nAspect Ratio=1.5\r\n[Dialogs]\r\nSize=125\r\n[Screen Calibration]\r\nUnits=" +
                                 units + "\r\nCalibrated=TRUE\r\nCalLineWidth=" + w + "\r\nCalLineHeight=" + h +
                                 "\r\nCalLineWidthPixels=" + std::to_string(wpx) +
                                 "\r\nCalLineHeightPixels=" + std::to_string(hpx) + "\r\n");
  }
};

TEST_F(ScreenConfigTest, WithoutACalibrationTheDefaultsHold) {
  writeFile("KRVNWIN.Ini", "[General]\r\nAspect Ratio=1.5\r\n");
  CreateScreenConfig();
  EXPECT_DOUBLE_EQ(Copy(ScreenConfig()->PixelSize), 0.4725);
  EXPECT_DOUBLE_EQ(Copy(ScreenConfig()->AspectRatio), 1.5);
  EXPECT_DOUBLE_EQ(DialogScale(), 1.0);
}

TEST_F(ScreenConfigTest, CalibrationGivesThePixelSize) {
  struct Case {
    std::string units, w, h;
    int wpx, hpx;
    double pixelSize, aspect;
  };
  const Case cases[] = {{"0", "4", "4", 400, 400, 0.32, 1.0},
                        {"1", "100", "100", 400, 400, 100 * 32 / 25.4 / 400, 1.0},
                        {"0", "4", "2", 400, 400, 0.32, 2.0}};
  for (const Case& c : cases) {
    calibrate(c.units, c.w, c.h, c.wpx, c.hpx);
    CreateScreenConfig();
    EXPECT_NEAR(Copy(ScreenConfig()->PixelSize), c.pixelSize, 1e-12) << c.w;
    EXPECT_NEAR(Copy(ScreenConfig()->AspectRatio), c.aspect, 1e-12) << c.w;
    EXPECT_NEAR(ScreenPixelSize(), c.pixelSize, 1e-12);
    EXPECT_DOUBLE_EQ(DialogScale(), 1.25);
  }
}

TEST_F(ScreenConfigTest, ImplausibleCalibrationsAreSwitchedOff) {
  TScreenConfig config;
  for (const auto& [wpx, w] : std::vector<std::pair<int, double>>{{0, 4}, {-400, 4}, {400, 0.05}}) {
    ScreenCalibrationRecord rec;
    rec.Calibrated = true;
    rec.CalLineWidth = w;
    rec.CalLineHeight = 4;
    rec.CalLineWidthPixels = wpx;
    rec.CalLineHeightPixels = 400;
    ApplyScreenCalibration(config, rec);
    EXPECT_FALSE(rec.Calibrated) << wpx << " " << w;
    EXPECT_DOUBLE_EQ(Copy(config.PixelSize), 0.4725);
  }
}

TEST_F(ScreenConfigTest, ACalibrationSavedIsReadBack) {
  ScreenCalibrationRecord rec;
  rec.Calibrated = true;
  rec.Units = 1;
  rec.CalLineWidth = 101.5;
  rec.CalLineHeight = 99.25;
  rec.CalLineWidthPixels = 412;
  rec.CalLineHeightPixels = 398;
  auto ini = OpenMainIni();
  SaveScreenCalibration(rec, *ini);
  ScreenCalibrationRecord back;
  LoadScreenCalibration(nullptr, back);
  EXPECT_TRUE(back.Calibrated);
  EXPECT_EQ(Copy(back.Units), 1);
  EXPECT_DOUBLE_EQ(Copy(back.CalLineWidth), 101.5);
  EXPECT_DOUBLE_EQ(Copy(back.CalLineHeight), 99.25);
  EXPECT_EQ(Copy(back.CalLineWidthPixels), 412);
  EXPECT_EQ(Copy(back.CalLineHeightPixels), 398);
  EXPECT_DOUBLE_EQ(unitsize(0, 10), 0.4725);
  EXPECT_DOUBLE_EQ(unitsize(4, 10), 2.5);
}

}  // namespace
}  // namespace krvn
