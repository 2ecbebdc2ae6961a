#include "core/measures_text.h"

#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "core/preferences.h"
#include "formatter_fixture.h"

namespace krvn {
namespace {

class MeasuresTextTest : public test::FormatterTest {
 protected:
  void SetUp() override {
    FormatterTest::SetUp();
    Prefs.SuperscriptedAreasAndVolumes = false;
  }
};

constexpr double kSqFoot = 384.0 * 384.0;
constexpr double kMm = 1.0 / 0.79375;

TEST_F(MeasuresTextTest, AreasAndVolumes) {
  struct { int32_t unit; bool volume; double value; const char* text; } cases[] = {
      {0, false, kSqFoot, "1.000 sq. feet"},
      {4, false, kSqFoot, "144.000 sq. inches"},
      {0, true, kSqFoot * 384.0, "1.000 cu. feet"},
      {5, true, kSqFoot * 384.0, "1,728.000 cu. inches"},
      {3, false, 1e6 * kMm * kMm, "1.000 sq. m"},
      {8, false, 1e6 * kMm * kMm, "1.000 sq. m"},
      {8, false, 0.5e6 * kMm * kMm, "5,000.000 sq. cm"},
      {9, false, 50 * kMm * kMm, "50.000 sq. mm"},
      {6, false, 100 * kMm * kMm, "1.000 sq. cm"},
      {7, true, kMm * kMm * kMm, "1.000 cu. mm"},
      {10, true, 1e9 * kMm * kMm * kMm, "1.000 cu. m"},
  };
  for (const auto& c : cases) {
    SetSvAreaUnitSystem(c.unit);
    EXPECT_EQ(c.volume ? VolumeToStr(c.value) : AreaToStr(c.value), c.text) << "unit " << c.unit;
  }
}

TEST_F(MeasuresTextTest, AcresLabelsAndSuperscripts) {
  SetSavevarAreaInAcres(true);
  EXPECT_EQ(AreaToStr(kSqFoot * 43560.0), "1.000 acres");
  SetSavevarNoUnitMarks(true);
  EXPECT_EQ(AreaToStr(kSqFoot * 43560.0), "1.000 acres");
  SetSavevarAreaInAcres(false);
  EXPECT_EQ(AreaToStr(kSqFoot), "1.000");
  SetSavevarNoUnitMarks(false);
  // Acres are for imperial units only.
  SetSavevarAreaInAcres(true);
  SetSvAreaUnitSystem(3);
  EXPECT_EQ(AreaToStr(1e6 * kMm * kMm), "1.000 sq. m");
  SetSvAreaUnitSystem(0);
  SetSavevarAreaInAcres(false);

  Prefs.SuperscriptedAreasAndVolumes = true;
  EXPECT_EQ(AreaToStr(kSqFoot), "1.000feet2");
  EXPECT_EQ(VolumeToStr(kSqFoot * 384.0), "1.000feet3");
  std::string s = "m2";
  UnitSuperscripts(s, 255, false, false);
  EXPECT_EQ(s, "m\xB2");
  Prefs.SuperscriptedAreasAndVolumes = false;
  s = "m2";
  UnitSuperscripts(s, 255, false, false);
  EXPECT_EQ(s, "m2");
}

TEST_F(MeasuresTextTest, NumberTexts) {
  std::string s;
  AreaToText(s, 255, 1234567.5);
  EXPECT_EQ(s, "1,234,567.500");
  SetSavevarAreaFixedDecimals(false);
  AreaToText(s, 255, 1234567.5);
  EXPECT_EQ(s, "1,234,567.50");
  AreaToText(s, 255, 2.0);
  EXPECT_EQ(s, "2");
  AreaToText(s, 255, 1.0 / 43560.0);
  EXPECT_EQ(s, "0.000022956841");
  SetSavevarAreaFixedDecimals(true);
  SetSavevarAreaDecimalPlaces(0);
  AreaToText(s, 255, 2.5);
  EXPECT_EQ(s, "3");  // halves away from zero, as the system format rounds
}

}  // namespace
}  // namespace krvn
