// Numbers as text: the program's own real formatter and parsers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace krvn {

// The drawing's fixed-decimals settings used by cvdecst: a view of the
// drawing settings' fixed-decimals flag and number of places. Reading and
// assigning the members reads and writes the settings themselves. Until a
// drawing sets them they are on and 3.
struct DecimalSettings {
  struct FixedDecimals {
    operator bool() const;
    FixedDecimals& operator=(bool on);
  };
  struct Places {
    operator int32_t() const;
    Places& operator=(int32_t n);
  };
  FixedDecimals fixedDecimals;
  Places places;
};
DecimalSettings CurrentDecimalSettings();

void cvrllst(double x, std::string& dest, int max = 255);
std::string cvrllst(double x);
void cvintst(int32_t n, std::string& dest, int max = 255);
void cvlntst(int32_t n, std::string& dest, int max = 255);
std::string cvintst(int32_t n);

// The system conversion (blanks around the number ignored, exponent
// accepted), retried once with the first "." turned into ","; the default
// when neither converts or the value lies beyond the double range.
// The platform's integer conversion: optional sign, decimal digits or "$" /
// "0x" hexadecimal, blanks around it ignored, 32-bit range (hexadecimal text
// spells the 32 bits). false when the text is not such an integer.
bool SystemTextToInt(std::string_view text, int32_t& value);

double cvstrlldef(std::string_view text, double def);
// Decimal, or hexadecimal after "$" or "0x"; the default outside int32.
int32_t cvstintdef(std::string_view text, int32_t def);

// false on success with the value stored; true when the text is not a number
// (or its exponent leaves the double range), the value then 0.
bool strtorl(std::string_view text, double& value);
bool strtoint(std::string_view text, int32_t& value);

// Throws std::range_error("RoundN: Value must be in -12..12") outside -12..12.
double RoundN(int32_t n, double x);

void cvdecst(std::string& dest, int max, bool fixed, double x);

// The system's general real format with 15 significant digits ("%.15g"),
// with the system decimal separator.
std::string FormatGeneral15(double x);

// Short-string appends of number texts: the character whose code message n
// holds (0 for message 0 or a text that is no number), an integer, a real.
void strcatmsgchr(std::string& dest, int max, int32_t n);
void strcat_int(std::string& dest, int max, int32_t v);
void strcat_real(std::string& dest, int max, double v);

}  // namespace krvn
