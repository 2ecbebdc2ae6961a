#include "exchange/dwg/dxf_dimension_text.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "core/distances.h"
#include "exchange/dwg/import_text_codes.h"
#include "text/dimensions/dim_shown_text.h"

namespace krvn::dxf {

namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

// The digits after the decimal point of the last number in the text.
int32_t PlacesOf(const std::string& s) {
  for (size_t i = s.size(); i-- > 0;) {
    if (!Digit(s[i])) continue;
    size_t start = i;
    while (start > 0 && Digit(s[start - 1])) --start;
    if (start > 0 && (s[start - 1] == '.' || s[start - 1] == ',') && start > 1 && Digit(s[start - 2]))
      return static_cast<int32_t>(i + 1 - start);
    return 0;
  }
  return 0;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

}  // namespace

std::string MtextPlainText(std::string_view t) {
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '{' || c == '}') continue;
    if (c != '\\' || i + 1 >= t.size()) {
      out += c;
      continue;
    }
    const char code = t[++i];
    switch (code) {
      case '\\':
      case '{':
      case '}': out += code; break;
      case 'P':
      case 'N':
      case '~': out += ' '; break;
      case 'S': {
        // A stacked fraction "a^b;", "a/b;" or "a#b;".
        const size_t end = t.find(';', i + 1);
        std::string stack(t.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1));
        for (char& s : stack)
          if (s == '^' || s == '#') s = '/';
        out += stack;
        i = end == std::string_view::npos ? t.size() : end;
        break;
      }
      case 'A': case 'C': case 'c': case 'F': case 'f': case 'H': case 'Q': case 'T': case 'W': case 'p': {
        // A code with its value up to ";".
        const size_t end = t.find(';', i + 1);
        i = end == std::string_view::npos ? t.size() : end;
        break;
      }
      default: break;  // \L \l \O \o \K \k and the like: no characters
    }
  }
  return out;
}

std::string DimensionBlockText(const DxfBlock& block) {
  for (const DxfEntity& x : block.entities) {
    if (x.kind != kDxfText && x.kind != kDxfMtext) continue;
    std::string text;
    for (const std::string& p : x.pieces) text += p;
    return Trimmed(ImportTextCodes(x.kind == kDxfMtext ? MtextPlainText(text) : text));
  }
  return {};
}

bool DimensionTakesFileFormat(EntRecord& e, const std::string& shown, int32_t fileUnits) {
  if (shown.empty() || shown.size() > 80 || std::none_of(shown.begin(), shown.end(), Digit)) return false;
  // A decimal comma is no separator the program writes numbers with.
  for (size_t i = 1; i + 1 < shown.size(); ++i)
    if (shown[i] == ',' && Digit(shown[i - 1]) && Digit(shown[i + 1])) return false;
  const int32_t places = std::min(PlacesOf(shown), int32_t{12});
  // The decimal format of the file's own unit first ($INSUNITS: inches,
  // feet, millimetres, centimetres, metres), then the program's others.
  std::vector<int32_t> units;
  switch (fileUnits) {
    case 1: units.push_back(kUnitDecimalInch); break;
    case 2: units.push_back(kUnitDecimalFeet); break;
    case 4: units.push_back(kUnitMillimetres); break;
    case 5: units.push_back(kUnitCentimetres); break;
    case 6: units.push_back(kUnitMetres); break;
    default: break;
  }
  for (int32_t u : {kUnitMillimetres, kUnitDecimalInch, kUnitCentimetres, kUnitMetres, kUnitDecimalFeet,
                    kUnitFeetInchFraction, kUnitFeetDecimalInch, kUnitInchFraction})
    if (std::find(units.begin(), units.end(), u) == units.end()) units.push_back(u);
  const EntDimension keep = e.dim;
  for (int32_t unit : units)
    for (const bool marks : {false, true})
      for (const bool fixed : {true, false}) {
        EntDimension d = keep;
        d.dimint2 = 100 + unit;
        d.dimflag4 = marks ? 0 : 1;
        d.dimflag5 = 0;
        d.dimflag6 = fixed ? 1 : 0;
        d.dimint3 = places;
        d.dimreal = 1;
        e.dim = d;
        if (DimShownText(e) == shown) return true;
      }
  e.dim = keep;
  return false;
}

void DimensionFileFormat(EntRecord& e, const DxfBlock* block, int32_t fileUnits, std::string& own) {
  const std::string shown = block ? DimensionBlockText(*block) : std::string();
  if (shown.empty()) return;
  std::string prefix, suffix;
  if (!own.empty() && own != "<>") {
    const size_t at = own.find("<>");
    if (at == std::string::npos) return;  // words of its own, shown as they are
    prefix = Trimmed(own.substr(0, at));
    suffix = Trimmed(own.substr(at + 2));
    // The dimension sets its suffix a blank after its value: one that
    // follows the value straight ("<>mm") it cannot show as the file does.
    if (!suffix.empty() && own[at + 2] != ' ') {
      own = shown;
      return;
    }
  }
  std::string value = shown;
  if (!prefix.empty() && value.compare(0, prefix.size(), prefix) == 0) value.erase(0, prefix.size());
  if (!suffix.empty() && value.size() >= suffix.size() &&
      value.compare(value.size() - suffix.size(), suffix.size(), suffix) == 0)
    value.erase(value.size() - suffix.size());
  if (DimensionTakesFileFormat(e, Trimmed(value), fileUnits)) return;
  own = shown;
}

}  // namespace krvn::dxf
