// The driver's rules of the DWG/DXF import.
#include "exchange/dwg/import_driver.h"

#include <cmath>

#include "exchange/dwg/dxf_group_reader.h"

namespace krvn::dxf {

double ParseEnlargement(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return 1.0;
  double v = 0;
  if (!DxfParseDouble(text, v) || !(v > 0)) return 1.0;
  return v;
}

std::string ImportLayerKey(std::string_view fileName) {
  std::string_view s = fileName;
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  std::string name;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 32 || c == 127) name += '@';
    else if (c >= 'a' && c <= 'z') name += static_cast<char>(c - 32);
    // Windows-1252's small letters from 0xE0 have their capitals 32 below
    // (the division sign has none); those of the 0x80 row 16 below, and
    // y with diaeresis at 0x9F.
    else if (c >= 0xE0 && c != 0xF7 && c != 0xFF) name += static_cast<char>(c - 32);
    else if (c == 0x9A || c == 0x9C || c == 0x9E) name += static_cast<char>(c - 16);
    else if (c == 0xFF) name += static_cast<char>(0x9F);
    else name += static_cast<char>(c);
  }
  if (name.size() > 255) name.resize(255);
  return name;
}

std::string ImportLayerName(std::string_view fileName, const std::set<std::string>& listed) {
  std::string name = ImportLayerKey(fileName);
  const size_t bar = name.find('|');
  constexpr size_t kTail = 88;
  if (bar == std::string::npos || name.size() - bar - 1 <= kTail) return name;
  name.resize(bar + 1 + kTail);
  // The counter takes the last characters: one more each time it passes
  // 9, 99 ...; the tail is long enough for any count of layers.
  for (uint64_t counter = 0;; ++counter) {
    const std::string digits = std::to_string(counter);
    std::string candidate = name;
    candidate.replace(candidate.size() - digits.size(), digits.size(), digits);
    if (!listed.count(candidate)) return candidate;
  }
}

int32_t ImportUnitType(int32_t baseUnit, int32_t openResult, int32_t currentType, int32_t insUnits) {
  static constexpr int32_t kByBaseUnit[6] = {0, 0, 1, 7, 6, 3};
  if (baseUnit >= 1 && baseUnit <= 5) return kByBaseUnit[baseUnit];
  switch (openResult) {
    case 1:
    case 3: return 1;
    case 2: return insUnits == 6 ? 3 : insUnits == 5 ? 6 : 7;
    case 4:
    case 5: return 0;
    default: return currentType;
  }
}

namespace {

bool ImportMetricType(int32_t type) { return type == 3 || (type >= 6 && type <= 10); }

}  // namespace

int32_t ImportValuesUnitType(int32_t insUnits, int32_t answeredType) {
  return insUnits >= 4 && insUnits <= 6 ? 7 : answeredType;
}

double ImportConvertRounding(double value, int32_t oldType, int32_t newType) {
  if (ImportMetricType(oldType) && !ImportMetricType(newType)) return std::nearbyint(value * 0.79375);
  if (!ImportMetricType(oldType) && ImportMetricType(newType)) return value / 0.79375;
  return value;
}

double ImportEnlargementInDrawingUnits(double enlargement, int32_t unitType) {
  switch (unitType) {
    case 0: return enlargement * 32;
    case 1: return enlargement * 32 * 12;
    case 3: return enlargement * 32 * 100 / 2.54;
    case 6: return enlargement * 32 / 2.54;
    case 7: return enlargement * 32 / 25.4;
    default: return enlargement;
  }
}

}  // namespace krvn::dxf
