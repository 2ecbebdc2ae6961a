// A fixture for the unit, angle, area and expression formatters: the drawing
// settings they read at their new-drawing values and the message texts they
// use written into the test's message file.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "support/krvn_test.h"

namespace krvn::test {

class FormatterTest : public KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    SetSavevarUnitSystem(0);
    SetSavevarFixedDecimals(true);
    SetSavevarDecimalPlaces(3);
    SetSavevarFractionFactor(1.0);
    SetSavevarNoUnitMarks(false);
    SetSavevarStackedFractions(false);
    SetSavevarThousandsComma(false);
    SetSavevarAngleType(0);
    SetSavevarBaseAngle(0.0);
    SetSavevarAnglesClockwise(false);
    SetSavevarAreaFixedDecimals(true);
    SetSavevarAreaDecimalPlaces(3);
    SetSavevarAreaInAcres(false);
    SetSvRoundOff(false);
    SetSvRoundOffIncrement(8.0);
    SetSvRoundOffMode(1);
    SetSvAreaUnitSystem(0);
    setMessages({
        {50, "N"}, {51, "S"}, {52, "E"}, {53, "W"},
        {89, "feet"}, {90, "inches"}, {91, "m"}, {92, "cm"}, {93, "mm"},
        {104, "Minutes must be below 60."}, {1018, "Seconds must be below 60."},
        {1097, " acres"}, {1318, "176"}, {1324, "*** too large ***"},
        {1331, "m"}, {1332, "cm"}, {1333, "mm"}, {1517, "m"}, {1518, "cm"}, {1519, "mm"},
        {2143, "|1|2|3|4|5|6|7|8|9|10|11| ABS| ANGLE| SIN| COS| TAN| LN| EXP|"},
        {2144, " SQR| SQRT| PI|22|23| INT| FRAC| LOG|"},
        {2145, " X| Y| Z| ZB| ZH| RA| RB|"},
        {2167, "D'\""},
        {4359, "feet"}, {4360, "inches"},
        {4494, "185"}, {4495, "178"}, {4496, "179"}, {4497, "178"}, {4498, "50"}, {4499, "50"},
        {4500, "51"}, {4609, " rad"}, {4610, " grad"}, {4611, " sq. "}, {4612, " cu. "},
        {5091, "Pitch: "}, {5092, "Ratio: "}, {5093, "Percent: "},
        {5094, "vertical"}, {5095, "Slope: "}, {5096, "Ratio: "}, {5097, "Percent: "},
    });
  }

  // Replaces lines of the main message file and reloads both files.
  void setMessages(const std::map<int, std::string>& texts) { setMessageTexts("KrvnWin.Msg", texts); }

  std::vector<int> errorNumbers() const { return sink.numbers(platform::Panel::Error); }
};

}  // namespace krvn::test
