#include "database/entity_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/drawing_state.h"
#include "database/attributes.h"
#include "fonts/font_cache.h"

namespace krvn {

namespace {

struct TextKindSettings {
  double size;
  int32_t weight;
  double slant;
  double aspect;
  std::string font;
  uint8_t fontkind;
};

TextKindSettings SettingsOf(int32_t textKind) {
  namespace ts = text_settings;
  TextKindSettings s{};
  if (textKind == kTextKindDimension) {
    s.size = Savevar.Get<double>(ts::kDimTextSize);
    s.weight = Savevar.Get<int32_t>(ts::kDimTextWeight);
    s.slant = Savevar.Get<double>(ts::kDimTextSlant);
    s.aspect = Savevar.Get<double>(ts::kDimTextAspect);
    s.font = SavevarFontName2();
    s.fontkind = Savevar.Get<uint8_t>(ts::kDimFontKind);
  } else {
    s.size = Savevar.Get<double>(ts::kTextSize);
    s.weight = Savevar.Get<int32_t>(ts::kTextWeight);
    s.slant = Savevar.Get<double>(ts::kTextSlant);
    s.aspect = Savevar.Get<double>(ts::kTextAspect);
    if (textKind == kTextKindThird) {
      s.font = SavevarFontName3();
      s.fontkind = Savevar.Get<uint8_t>(ts::kThirdFontKind);
    } else {
      s.font = SavevarFontName();
      s.fontkind = Savevar.Get<uint8_t>(ts::kTextFontKind);
    }
  }
  NormFontKind(s.fontkind);
  return s;
}

// The arrow record of an arrow polyline: the 56 bytes of the attribute's
// display area.
bool ReadArrowRecord(const EntRecord& e, uint8_t (&rec)[56]) {
  AtrRecord a;
  if (!ent_getarrow(e, a)) return false;
  static_assert(sizeof(AtrRecord::dispPnt) + sizeof(AtrRecord::dispGeom) == 56);
  std::memcpy(rec, reinterpret_cast<const uint8_t*>(&a) + offsetof(AtrRecord, dispPnt), sizeof rec);
  return true;
}

int32_t ArrowStyle(const uint8_t (&rec)[56]) {
  int32_t style;
  std::memcpy(&style, rec + kArrowStyleOffset, sizeof style);
  return style;
}

}  // namespace

void calctext(EntRecord& e, int32_t textKind) {
  if (e.kind != kEntText && e.kind != kEntAtrText) return;
  if (textKind != kTextKindDimension && textKind != kTextKindThird) textKind = kTextKindPlain;
  const TextKindSettings s = SettingsOf(textKind);

  // Kinds 7 and 15 share these fields; `text` reaches them for both.
  e.text.z1 = SavevarZBase();
  e.text.z2 = SavevarZHeight();
  e.text.size = s.size;
  e.weight = static_cast<uint8_t>(std::clamp<int32_t>(s.weight, 0, 255));
  e.text.slant = s.slant;
  e.text.aspect = s.aspect;
  e.text.font.set(s.font);
  e.text.fontkind = s.fontkind;
  e.text.fontidx = GetFontIndex(s.font, s.fontkind);
  e.text.ttf = TextFontProps;
  const double angle = Savevar.Get<double>(text_settings::kTextAngle);
  e.text.angle = angle;

  if (e.kind != kEntText) return;
  std::string t = e.text.text.str();
  if (s.fontkind != kFontKindTrueType && textKind != kTextKindDimension) {
    size_t lead = 0;
    while (lead < t.size() && t[lead] == ' ') ++lead;
    if (lead > 0) {
      int32_t heightUnits = 1, spaceWidth = 1;
      GetFontCellSize(e.text.fontidx, heightUnits, spaceWidth);
      const double w = s.size * spaceWidth / heightUnits / s.aspect;
      // An aspect of 0 (or a size out of range) has no character width: the
      // blanks go, the insertion point stays.
      if (std::isfinite(w)) {
        point p = e.text.p1;
        p.x += static_cast<double>(lead) * w * std::cos(angle);
        p.y += static_cast<double>(lead) * w * std::sin(angle);
        e.text.p1 = p;
      }
      t.erase(0, lead);
    }
  }
  const size_t end = t.find_last_not_of(' ');
  t.erase(end == std::string::npos ? 0 : end + 1);
  e.text.text.set(t);
}

bool ArrowHasHead(const EntRecord& e) {
  uint8_t rec[56];
  if (!ReadArrowRecord(e, rec)) return false;
  const int32_t style = ArrowStyle(rec);
  return (style == 1 || style == 3) && rec[kArrowHeadOffset] != 0;
}

bool ent_arrowstyle5(const EntRecord& e) {
  uint8_t rec[56];
  return ReadArrowRecord(e, rec) && ArrowStyle(rec) == 5;
}

bool ent_hasvisatr(const EntRecord& e) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  ChainWalkGuard guard;
  lgl_addr a = e.atrfirst;
  AtrRecord r;
  while (!isnil(a) && guard.Visit(a) && ReadAttribRecord(r, space, a)) {
    if (r.visible) return true;
    a = r.next;
  }
  return false;
}

}  // namespace krvn
