// Distances in the drawing's unit system: the display text, the editable
// text, the typed-distance parser with expressions, and the rounding of
// displayed values to the round-off increment. Distances are doubles in
// drawing units of 1/32 inch.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace krvn {

// Unit systems of the Savevar unit field.
enum : int32_t {
  kUnitFeetInchFraction = 0,
  kUnitFeetDecimalInch = 1,
  kUnitDecimalFeet = 2,
  kUnitMetres = 3,
  kUnitInchFraction = 4,
  kUnitDecimalInch = 5,
  kUnitCentimetres = 6,
  kUnitMillimetres = 7,
  kUnitAutoMetric = 8,
  kUnitMetresMillimetreDigit = 9,
  kUnitGroupedMillimetres = 10,
};

inline constexpr int32_t kMsgMetreLabel = 91;
inline constexpr int32_t kMsgCentimetreLabel = 92;
inline constexpr int32_t kMsgMillimetreLabel = 93;
inline constexpr int32_t kMsgValueTooLarge = 1324;

// The value rounded to a multiple of the increment by the Sv round-off mode
// (0 up, 1 nearest, 2 down; any other mode gives 0). The increment counts
// whole units, or whole thousandths when it is below 1. An increment that
// rounds to nothing, or a value too large to count in increments, leaves the
// value as it is.
double RoundToIncrement(double inc, double value);

// The formatter behind the display texts: dest gets the magnitude of the
// distance in the unit system; numerator and denominator receive a stacked
// fraction (units 0 and 4) or the millimetre digit of the dimension form
// (unit 9), else they are emptied.
void cvdisst_core(std::string& dest, int max, std::string& numerator, double distance, int numMax,
                  std::string& denominator, int denMax, int32_t unitSystem, bool roundOff, bool dimension);
void cvdisst(double distance, std::string& dest, int max);
std::string cvdisst(double distance);
void cvdisst_r(std::string& dest, int max, double distance);
void cvdisstx(std::string& dest, int max, std::string& numerator, double distance, int numMax,
              std::string& denominator, int denMax, int32_t unitSystem);
// The display text (81 wide) with at least three decimal places, converted
// to paper size first when the drawing shows sizes on paper.
void cvdisst_min3(std::string& dest, double distance);

// The decimal number of the display texts of unit systems 2, 3, 5, 6, 7, 8.
std::string DisDecText(double value, int32_t unitSystem);

// Editable text: the signed distance as the user types it.
void tostr(double distance, std::string& dest, int max, bool fixed);
std::string tostr(double distance, bool fixed = false);

// Typed distance: true when the text is a distance in the drawing's unit
// system; the value is stored either way (0 for an empty text).
bool todis(std::string_view text, double& value);
// The same in an explicit unit system.
bool todis_unit(std::string_view text, int32_t unitSystem, double& value);

// Drawing units per typed unit of a unit system (384 for feet, 32 for
// inches, the metric factors; 1 for any other).
double UnitFactor(int32_t unitSystem);

}  // namespace krvn
