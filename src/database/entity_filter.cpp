#include "database/entity_filter.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/short_strings.h"
#include "database/stored_entity.h"
#include "database/upcalls.h"
#include "fonts/font_cache.h"

namespace krvn {
namespace {

// Text search options: bit 0 search on, bit 1 exact case, bit 2 font, bit 3 size.
constexpr uint8_t kSearchOn = 1;
constexpr uint8_t kSearchExactCase = 2;
constexpr uint8_t kSearchFont = 4;
constexpr uint8_t kSearchSize = 8;

EntFilter DefaultFilter() {
  EntFilter f;
  FilterInit(f);
  return f;
}

EntFilter gProgramFilter = DefaultFilter();
bool gFilterEnabled = true;

void ResetFilters() {
  FilterInit(gProgramFilter);
  gFilterEnabled = true;
}
KRVN_GLOBAL_RESET(ResetFilters);

bool SameLetters(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (chupcase(a[i]) != chupcase(b[i])) return false;
  return true;
}

bool IsArrowPolyline(const EntRecord& e) { return e.kind == kEntPolyline && ent_hasarrow(e); }

bool PropertiesPass(const EntRecord& e, const EntFilter& f) {
  const int32_t color = e.color;
  const bool colorPass = !f.colorOn || color == f.color ||
                         (color >= 0 && color <= 15 && ((f.colorBits >> color) & 1u) != 0);
  if (!colorPass) return false;
  if (f.ltypeOn && e.ltype != f.ltype) return false;
  if (f.weightOn && e.weight != f.weight) return false;
  if (f.hatchedOnly && !e.hatched) return false;
  if (f.hatchOn) {
    std::string name;
    if (!e.hatched || !Styles().HatchName(e, name) || !SameLetters(name, f.hatchName.str()))
      return false;
  }
  if (f.filledOnly && !Styles().HasImageFill(e)) return false;
  if (f.kindOn && (e.kind < 1 || e.kind > kFilterKinds || !f.kinds[e.kind - 1])) return false;
  return true;
}

bool TextPasses(const EntRecord& e, const EntFilter& f) {
  if (!f.textOn) return true;
  if (e.kind != kEntText && e.kind != kEntPlainText && e.kind != kEntRtfText) return true;
  const uint8_t opts = SavevarTextSearchOptions();
  if (!(opts & kSearchOn)) return true;

  std::string text;
  std::string fontName;
  uint8_t fontKind = 0;
  double size = 0.0;
  if (e.kind == kEntText) {
    size = e.text.size;
    text = e.text.text.str();
    fontName = e.text.font.str();
    fontKind = e.text.fontkind;
    TTFFillRec fill;
    ent_getfontnames(e, fontName, fontKind, fill);
  } else if (!Text().ObjectText(e, text, fontName, fontKind, size)) {
    // A text object whose text cannot be had cannot be shown to contain it.
    return false;
  }

  const std::string pattern = f.pattern.str();
  if (opts & kSearchExactCase) {
    if (text.find(pattern) == std::string::npos) return false;
  } else {
    for (char& c : text) c = chupcase(c);
    if (text.find(pattern) == std::string::npos) return false;
  }
  if ((opts & kSearchFont) &&
      GetFontIndex(fontName, fontKind) != GetFontIndex(SavevarTextSearchFont(), SavevarTextSearchFontKind()))
    return false;
  // Rich text has no one size to compare.
  if ((opts & kSearchSize) && e.kind != kEntRtfText && !(std::fabs(size - SavevarTextSearchSize()) < 1e-12))
    return false;
  return true;
}

}  // namespace


void FilterInit(EntFilter& f) {
  std::memset(&f, 0, sizeof f);
  f.weight = 1;
  f.ltype = 1;
  f.color = -1;
}

void FilterNormalize(EntFilter& f) {
  if (f.active) {
    EntFilter defaults;
    FilterInit(defaults);
    defaults.active = f.active;
    if (std::memcmp(&defaults, &f, sizeof f) == 0) f.active = 0;
  }
  bool anyKind = false;
  for (uint8_t k : f.kinds) anyKind = anyKind || k != 0;
  if (!anyKind) f.kindOn = 0;
  if (f.color == -1 && f.colorBits == 0) f.colorOn = 0;
  if (!f.kindOn && !f.weightOn && !f.ltypeOn && !f.colorOn && !f.hatchOn && !f.hatchedOnly && !f.filledOnly)
    f.active = 0;
}

bool DimensionsShown() { return SavevarDimensionsShown(); }

bool FilterMatch(const EntRecord& e, const EntFilter* f) {
  if (e.kind == kEntDimension && !DimensionsShown()) return false;
  if (!f || !f->active) return true;
  const bool arrowSwitch = f->kinds[kFilterArrowKind - 1] != 0;
  const bool arrow = IsArrowPolyline(e);
  if (arrow && !arrowSwitch) return false;
  if (!PropertiesPass(e, *f) && !(arrowSwitch && arrow)) return false;
  return TextPasses(e, *f);
}

EntFilter& ProgramFilter() { return gProgramFilter; }
void SetFilterEnabled(bool on) { gFilterEnabled = on; }
bool FilterEnabled() { return gFilterEnabled; }
EntFilter* FilterActive() { return gFilterEnabled ? &gProgramFilter : nullptr; }
void MaskOff() { gProgramFilter.active = 0; }

}  // namespace krvn
