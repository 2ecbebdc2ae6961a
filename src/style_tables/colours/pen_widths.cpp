#include "style_tables/colours/pen_widths.h"

#include <charconv>
#include <cmath>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/ini_file.h"

namespace krvn {

PenTableState PenTable;

namespace {

void ResetPenTable() { PenTable = PenTableState(); }
KRVN_GLOBAL_RESET(&ResetPenTable);

}  // namespace

std::string PenTextTrimmed(std::string s) {
  s.erase(0, s.find_first_not_of(" \t"));
  s.erase(s.find_last_not_of(" \t\r\n") + 1);
  return s;
}

bool ParsePenReal(std::string text, double& value) {
  text = PenTextTrimmed(text);
  const size_t sep = text.find('.') != std::string::npos ? text.find('.') : text.find(',');
  if (sep != std::string::npos) text[sep] = '.';
  if (text.empty()) return false;
  const char* first = text.data();
  if (*first == '+') ++first;
  const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

bool ParsePenInteger(const std::string& text, int32_t& value) {
  return IniTextToInteger(PenTextTrimmed(text), value);
}

PenSettings* PenAt(int32_t pen) {
  return pen >= 1 && pen <= kPenCount ? &PenTable.pens[static_cast<size_t>(pen - 1)] : nullptr;
}

int32_t PenOf(int32_t colour) {
  if (colour < 1 || colour > kColourCount) return 1;
  return ColorPens.pens[colour - 1];
}

int32_t PenDensity(const PenSettings* p) {
  if (!p) return 100;
  int32_t d = 0;
  if (PenTextTrimmed(p->density).empty()) return 0;
  if (!ParsePenInteger(p->density, d)) d = 100;
  return d;
}

double PenThickness(const PenSettings* p) {
  if (!p) return 0.25;
  if (PenTextTrimmed(p->thickness).empty()) return 0;
  double t = 0.25;
  if (!ParsePenReal(p->thickness, t)) t = 0.25;
  return t;
}

bool IsPrintableColor(int32_t colour) {
  if (colour < 1 || colour > kColourCount) return true;
  const int32_t pen = PenOf(colour);
  if (pen == 0) return false;
  const PenSettings* p = PenAt(pen);
  return PenThickness(p) > 0 && PenDensity(p) > 0;
}

}  // namespace krvn
