#include "core/text_composers.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "core/angles.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/palette.h"
#include "core/preferences.h"
#include "formatter_fixture.h"

namespace krvn {
namespace {

class TextComposersTest : public test::FormatterTest {
 protected:
  void SetUp() override {
    FormatterTest::SetUp();
    SetSavevarUnitSystem(2);  // decimal feet, three fixed places
    Prefs.SuperscriptedAreasAndVolumes = false;
    // x from position 4, y from 21 (2D) or 23 (3D), z from 41.
    setMessages({{1101, "X: " + std::string(14, '_') + "Y: " + std::string(10, '_')},
                 {1292, "X: " + std::string(16, '_') + "Y: " + std::string(15, '_') + "Z: " + std::string(6, '_')}});
  }
};

TEST_F(TextComposersTest, DistancesAnglesAreasAppendWithinTheWidth) {
  std::string s = "L=";
  strcat_dis(s, 255, -576);
  EXPECT_EQ(s, "L=1.500'");  // the formatter's magnitude
  s = "L=";
  strcat_sdis(s, 255, true, -576);
  EXPECT_EQ(s, "L=-1.500'");
  s = "L=";
  strcat_sdis(s, 255, false, -576);
  EXPECT_EQ(s, "L=1.500'");
  s = "L=";
  strcat_dis(s, 5, 576);
  EXPECT_EQ(s, "L=1.5");

  SetSavevarDecimalPlaces(1);
  s.clear();
  strcat_dis3(s, 255, 576);
  EXPECT_EQ(s, "1.500'");
  EXPECT_EQ(SavevarDecimalPlaces(), 1);

  SetSavevarAngleType(kAngleDecimalDegrees);
  s = "A ";
  strcat_ang(s, 255, true, std::numbers::pi / 4);
  EXPECT_EQ(s, "A 45.0\xB0");  // the drawing's one place

  s.clear();
  strcat_area(s, 255, 147456.0);  // one square foot
  EXPECT_EQ(s, "1.000 sq. feet");
  s.clear();
  strcat_volume(s, 255, 384.0 * 384.0 * 384.0);
  EXPECT_EQ(s, "1.000 cu. feet");
}

TEST_F(TextComposersTest, PointTexts) {
  struct Case {
    point p;
    bool is3D;
    bool useTemplate;
    const char* text;
  } cases[] = {
      {{384, -192, 0}, false, false, "(1.000', -.500')"},
      {{384, -192, 768}, true, false, "(1.000', -.500', 2.000')"},
      {{384, -192, 0}, false, true, "X: 1.000'________Y: -.500'____"},
      {{384, -192, 768}, true, true, "X: 1.000'__________Y: -.500'_________Z: 2.000'"},
      // A coordinate text longer than what is left of the template is cut.
      {{384, 384e6, 0}, false, true, "X: 1.000'________Y: 1000000.00"},
  };
  for (const auto& c : cases) {
    std::string s;
    strcat_pnt(s, 255, c.p, c.is3D, c.useTemplate);
    EXPECT_EQ(s, c.text);
  }
}

TEST_F(TextComposersTest, PaletteNamesAndDistanceErrors) {
  PaletteSetName(5, "Ocean blue");
  std::string s = "old";
  PaletteColorName(s, 5);
  EXPECT_EQ(s, "Ocean blue");
  PaletteColorName(s, 256);
  EXPECT_EQ(s, "");

  wrtdiserr("Too short: ", 576);
  EXPECT_EQ(sink.line(platform::Panel::Error), "Too short: 1.500'.");
}

}  // namespace
}  // namespace krvn
