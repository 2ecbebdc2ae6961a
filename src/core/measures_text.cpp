#include "core/measures_text.h"

#include <algorithm>
#include <cmath>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/number_format.h"
#include "core/numbers.h"
#include "core/preferences.h"
#include "core/short_strings.h"

namespace krvn {

namespace {

constexpr double kMmPerUnit = 0.79375;
constexpr double kUnitsPerFoot = 384.0;
constexpr double kSquareFeetPerAcre = 43560.0;
constexpr int32_t kMsgSuperscriptBase = 4494;
constexpr int32_t kMsgSquareSign = 4498;
constexpr int32_t kMsgSquareSecondSign = 4499;
constexpr int32_t kMsgCubicSign = 4500;

int32_t CodeOfMessage(int32_t msg) { return cvstintdef(TrimBlanks(msg_get(msg)), 0); }

std::string CodeCharacter(int32_t msg) {
  const int32_t code = CodeOfMessage(msg);
  return code >= 1 && code <= 255 ? std::string(1, static_cast<char>(code)) : std::string();
}

bool Imperial(int32_t unit) { return unit == 0 || unit == 1 || unit == 2 || unit == 4 || unit == 5; }

std::string MeasureText(double value, int k) {
  const int32_t unit = SvAreaUnitSystem();
  const bool cube = k == 3;
  const bool labels = !SavevarNoUnitMarks();
  const bool superscripts = Prefs.SuperscriptedAreasAndVolumes;
  std::string s;
  int32_t word = 0;
  if (Imperial(unit)) {
    if (!cube && SavevarAreaInAcres()) {
      AreaToText(s, kShortMax, value / (kUnitsPerFoot * kUnitsPerFoot) / kSquareFeetPerAcre);
      strappend(s, kShortMax, msg_get(kMsgAcres));
      return s;
    }
    double factor = 1.0 / std::pow(kUnitsPerFoot, k);
    const bool inches = unit == 4 || unit == 5;
    if (inches) factor *= std::pow(12.0, k);
    AreaToText(s, kShortMax, value * factor);
    word = cube ? (inches ? kMsgCubicInches : kMsgCubicFeet) : (inches ? kMsgSquareInches : kMsgSquareFeet);
  } else {
    const double factor = std::pow(kMmPerUnit / 10.0, k);  // square or cubic centimetres
    const double metres = std::pow(0.01, k), centimetres = 1.0, millimetres = std::pow(10.0, k);
    double u = metres;
    int level = 0;  // 0 metres, 1 centimetres, 2 millimetres
    if (unit == 6) level = 1;
    else if (unit == 7) level = 2;
    if (unit == 8 || unit == 9) {
      if (std::fabs(value * factor * metres) < 1.0) {
        level = 1;
        if (std::fabs(value * factor) < 1.0) level = 2;
      }
    }
    u = level == 0 ? metres : level == 1 ? centimetres : millimetres;
    AreaToText(s, kShortMax, value * factor * u);
    static constexpr int32_t kSquare[3] = {kMsgSquareMetres, kMsgSquareCentimetres, kMsgSquareMillimetres};
    static constexpr int32_t kCubic[3] = {kMsgCubicMetres, kMsgCubicCentimetres, kMsgCubicMillimetres};
    word = cube ? kCubic[level] : kSquare[level];
  }
  if (labels) {
    if (superscripts) {
      strappend(s, kShortMax, msg_get(word));
      strappend(s, kShortMax, CodeCharacter(cube ? kMsgCubicSign : kMsgSquareSecondSign));
    } else {
      strappend(s, kShortMax, msg_get(cube ? kMsgCubicPrefix : kMsgSquarePrefix));
      strappend(s, kShortMax, msg_get(word));
    }
  }
  return s;
}

}  // namespace

void AreaToText(std::string& dest, int max, double value) {
  std::string s;
  if (SavevarAreaFixedDecimals()) {
    s = FormatFixedPlaces(value, std::clamp<int32_t>(SavevarAreaDecimalPlaces(), 0, 18), 15, true);
  } else {
    const char sep = SystemDecimalSeparator();
    s = FormatFixedPlaces(value, 12, 15, true);
    if (s.find(sep) != std::string::npos && s.find('E') == std::string::npos) {
      while (!s.empty() && s.back() == '0') s.pop_back();
      if (s.size() >= 2 && s[s.size() - 2] == sep) s += '0';
      if (!s.empty() && s.back() == sep) s.pop_back();
    }
  }
  dest = s;
  strcut(dest, max);
}

void AreaToStr(std::string& dest, int max, double area) {
  dest = MeasureText(area, 2);
  strcut(dest, max);
}

void VolumeToStr(std::string& dest, int max, double volume) {
  dest = MeasureText(volume, 3);
  strcut(dest, max);
}

std::string AreaToStr(double area) { return MeasureText(area, 2); }
std::string VolumeToStr(double volume) { return MeasureText(volume, 3); }

void UnitSuperscripts(std::string& text, int max, bool cube, bool second) {
  if (!Prefs.SuperscriptedAreasAndVolumes) return;
  const int32_t from = CodeOfMessage(second ? kMsgSquareSecondSign : cube ? kMsgCubicSign : kMsgSquareSign);
  const int32_t to = CodeOfMessage(kMsgSuperscriptBase + (cube ? 1 : 0) + (second ? 1 : 3));
  if (from < 1 || from > 255 || to < 1 || to > 255) return;
  for (char& c : text)
    if (static_cast<unsigned char>(c) == from) c = static_cast<char>(to);
  strcut(text, max);
}

}  // namespace krvn
