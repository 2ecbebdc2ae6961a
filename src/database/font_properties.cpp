#include "database/font_properties.h"

#include <cmath>
#include <cstring>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/palette.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/undo_control.h"
#include "database/upcalls.h"
#include "fonts/font_cache.h"

namespace krvn {

namespace {

constexpr size_t kOffOutlineFlag = 0;
constexpr size_t kOffFillFlag = 1;
constexpr size_t kOffOutlineColour = 2;
constexpr size_t kOffFillColour = 6;
constexpr int32_t kTrueColourWhite = 1000 + 0xFFFFFF;  // 16,778,215
constexpr int32_t kTTFColourOwn = -1;

int32_t I32At(const void* base, size_t off) {
  int32_t v;
  std::memcpy(&v, static_cast<const uint8_t*>(base) + off, sizeof v);
  return v;
}

uint8_t ByteAt(const TTFFillRec& f, size_t off) {
  uint8_t v;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&f) + off, 1);
  return v;
}

std::string Cut(std::string_view s, size_t n) { return std::string(s.substr(0, std::min(s.size(), n))); }

// The palette entry nearest to the inverse of the drawing background (a
// colour equal to the background inverted first); the entity's own colour
// (-1) while the session has no background colour.
int32_t ReplacementColour() {
  const int32_t background = SessionBackgroundColor();
  if (background < 0) return -1;
  return ColorToPaletteIndex(0xFFFFFFu ^ static_cast<uint32_t>(background), true);
}

// The record as a "TTFProp" value holds it, before it is made sound.
TTFFillRec ParseTTFPropValue(std::string_view v, const TTFFillRec& fallback, bool& upgraded) {
  upgraded = false;
  TTFFillRec f = fallback;
  if (v.size() == sizeof(TTFFillRec)) {
    std::memcpy(&f, v.data(), sizeof f);
  } else if (v.size() == 8) {
    int16_t outline16;
    std::memcpy(&outline16, v.data() + 2, sizeof outline16);
    SetTTFFill(f, static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]), outline16, I32At(v.data(), 4));
    upgraded = true;
  }
  return f;
}

void MakeTTFFillSound(TTFFillRec& f, int32_t replacement) {
  uint8_t outlineFlag = TTFOutlineFlag(f), fillFlag = TTFFillFlag(f);
  int32_t outline = TTFOutlineColour(f), fill = TTFFillColour(f);
  if (outlineFlag == 0 && fillFlag == 0) fillFlag = 1;
  if (fill == 0 || fill > kTrueColourWhite || (fill >= 256 && fill <= 999)) fill = replacement;
  if (outline == 0 || outline > 255) outline = replacement;
  SetTTFFill(f, outlineFlag, fillFlag, outline, fill);
}

TKVAddrSpace* SpaceOfEntity(const EntRecord& e) { return AddrSpaceFromId(e.space); }

bool FindEntAttr(const EntRecord& e, std::string_view name, AtrRecord& r) {
  TKVAddrSpace* space = SpaceOfEntity(e);
  return space != nullptr && atr_findin(space, e.atrfirst, name, r);
}

void RemoveEntAttrs(EntRecord& e, std::string_view name) {
  TKVAddrSpace* space = SpaceOfEntity(e);
  if (space == nullptr) return;
  lgl_addr first = e.atrfirst, last = e.atrlast;
  AtrRecord r;
  while (atr_findin(space, first, name, r)) atr_unlink(r, first, last);
  e.atrfirst = first;
  e.atrlast = last;
}

bool FindHeaderAttr(std::string_view name, AtrRecord& r) {
  TKVAddrSpace* space = ActiveAddrSpace();
  return space != nullptr && atr_findin(space, SavevarHeaderAtrFirst(), name, r);
}

void SetHeaderStrAttr(std::string_view name, std::string_view value) {
  AtrRecord r;
  const std::string v = Cut(value, kAtrStringWidth);
  if (FindHeaderAttr(name, r)) {
    if (AtrString(r) != v) {
      SetAtrString(r, v);
      atr_update(r);
    }
    return;
  }
  atr_init(r, kAtrString);
  SetAtrName(r, Cut(name, kAtrNameWidth));
  SetAtrString(r, v);
  atr_link2sys(r);
}

void RemoveHeaderAttrs(std::string_view name) {
  AtrRecord r;
  while (FindHeaderAttr(name, r)) atr_unlinksys(r);
}

}  // namespace

uint8_t TTFOutlineFlag(const TTFFillRec& f) { return ByteAt(f, kOffOutlineFlag); }
uint8_t TTFFillFlag(const TTFFillRec& f) { return ByteAt(f, kOffFillFlag); }
int32_t TTFOutlineColour(const TTFFillRec& f) { return I32At(&f, kOffOutlineColour); }
int32_t TTFFillColour(const TTFFillRec& f) { return I32At(&f, kOffFillColour); }

void SetTTFFill(TTFFillRec& f, uint8_t outlineFlag, uint8_t fillFlag, int32_t outlineColour,
                int32_t fillColour) {
  uint8_t* b = reinterpret_cast<uint8_t*>(&f);
  b[kOffOutlineFlag] = outlineFlag;
  b[kOffFillFlag] = fillFlag;
  std::memcpy(b + kOffOutlineColour, &outlineColour, sizeof outlineColour);
  std::memcpy(b + kOffFillColour, &fillColour, sizeof fillColour);
}

void InitTTFFill(TTFFillRec& f) { SetTTFFill(f, 0, 1, -1, -1); }

std::string TTFPropBytes(const TTFFillRec& f) {
  return std::string(reinterpret_cast<const char*>(&f), sizeof f);
}


TTFFillRec DecodeTTFPropValue(std::string_view value, const TTFFillRec& fallback,
                              int32_t replacement, bool& upgraded) {
  TTFFillRec f = ParseTTFPropValue(value, fallback, upgraded);
  MakeTTFFillSound(f, replacement);
  return f;
}

void DecodeTTFProp(AtrRecord& atr, TTFFillRec& fill) {
  bool upgraded = false;
  fill = ParseTTFPropValue(AtrString(atr), TextFontProps, upgraded);
  if (upgraded) {
    SetAtrString(atr, TTFPropBytes(fill));
    atr_update(atr);
  }
  MakeTTFFillSound(fill, ReplacementColour());
}

void ReadTTFProp(const EntRecord& e, TTFFillRec& fill) {
  AtrRecord r;
  if (FindEntAttr(e, kAtrTTFProp, r))
    DecodeTTFProp(r, fill);
  else
    InitTTFFill(fill);
}

void ReadTextFont(const EntRecord& e, std::string& fontName, uint8_t& fontKind, TTFFillRec& fill) {
  NormFontKind(fontKind);
  AtrRecord r;
  if (fontKind == kFontKindTrueType && FindEntAttr(e, kAtrWFFontName, r)) {
    fontName = Cut(AtrString(r), kFontNameMax);
    ReadTTFProp(e, fill);
    return;
  }
  fontKind = kFontKindVector;
  InitTTFFill(fill);
  if (FindEntAttr(e, kAtrShxFontName, r)) fontName = Cut(AtrString(r), kFontNameMax);
}

void GetTTFFill(const EntRecord& e, TTFFillRec& fill) {
  int32_t colour = e.color;
  switch (e.kind) {
    case 7:
    case 15:
      fill = e.text.ttf;
      break;
    case 10:
      fill = e.dim.ttf;
      colour = e.dim.dimtxtclr;
      break;
    default:
      InitTTFFill(fill);
      break;
  }
  int32_t outline = TTFOutlineColour(fill), inside = TTFFillColour(fill);
  if (outline < 1) outline = colour;
  if (inside < 1) inside = colour;
  SetTTFFill(fill, TTFOutlineFlag(fill), TTFFillFlag(fill), outline, inside);
}

double GetTTFChSpace(const EntRecord& e) {
  AtrRecord r;
  if (!FindEntAttr(e, kAtrTTFChSpace, r) || r.atrtype != kAtrReal) return 1.0;
  const double v = r.value.realVal;
  if (!std::isfinite(v)) return 1.0;
  return std::clamp(v, 0.75, 4.0);
}

void SetEntStrAttr(EntRecord& e, std::string_view name, std::string_view value) {
  TKVAddrSpace* space = SpaceOfEntity(e);
  if (space == nullptr) return;
  const std::string key = Cut(name, kAtrNameWidth);
  const std::string v = Cut(value, kAtrStringWidth);
  lgl_addr first = e.atrfirst, last = e.atrlast;
  AtrRecord r;
  if (atr_findin(space, first, key, r)) {
    if (AtrString(r) != v) {
      SetAtrString(r, v);
      atr_update(r);
    }
  } else {
    atr_init(r, kAtrString);
    SetAtrName(r, key);
    SetAtrString(r, v);
    if (!atr_linkin(space, r, first, last)) return;
  }
  // Only one attribute of the name may stay: the one just set.
  ChainWalkGuard guard;
  guard.Visit(r.addr);
  AtrRecord a;
  for (lgl_addr cur = r.next; !isnil(cur) && guard.Visit(cur);) {
    if (!ReadAttribRecord(a, space, cur)) break;
    const lgl_addr next = a.next;
    if (SameTextIgnoringCase(AtrName(a), key)) atr_unlink(a, first, last);
    cur = next;
  }
  e.atrfirst = first;
  e.atrlast = last;
}

void WriteTextFont(EntRecord& e, std::string_view fontName, uint8_t kind, const TTFFillRec& fill) {
  if (UndoReAdding) return;
  if (kind == kFontKindTrueType) {
    RemoveEntAttrs(e, kAtrShxFontName);
    SetEntStrAttr(e, kAtrWFFontName, fontName);
    SetEntStrAttr(e, kAtrTTFProp, TTFPropBytes(fill));
  } else {
    RemoveEntAttrs(e, kAtrWFFontName);
    RemoveEntAttrs(e, kAtrTTFProp);
    SetEntStrAttr(e, kAtrShxFontName, fontName);
  }
}

void ReadDrawingFonts(DrawingFontKinds& kinds) {
  AtrRecord r;
  if (FindHeaderAttr(kAtrWFFontName, r)) {
    SetSavevarFontName(Cut(AtrString(r), kFontNameMax));
    kinds.text = kFontKindTrueType;
  }
  if (FindHeaderAttr(kAtrWFDFontName, r)) {
    SetSavevarFontName2(Cut(AtrString(r), kFontNameMax));
    kinds.dimension = kFontKindTrueType;
  }
  if (FindHeaderAttr(kAtrWFFFontName, r)) {
    SetSavevarFontName3(Cut(AtrString(r), kFontNameMax));
    kinds.third = kFontKindTrueType;
  }
  ReadDrawingTTFProp();
}

void ReadDrawingTTFProp() {
  AtrRecord r;
  if (FindHeaderAttr(kAtrTTFProp, r))
    DecodeTTFProp(r, TextFontProps);
  else
    SetTTFFill(TextFontProps, 1, 1, 0, 0);
  // The current colour comes from the drawing header: one that is no colour
  // number (INT_MIN among them, whose negation overflows) reads as the
  // default, the entity's own colour.
  const int32_t colour = StateRec.props.color;
  const int32_t own = colour >= -kTrueColourWhite && colour <= kTrueColourWhite ? -colour : kTTFColourOwn;
  int32_t outline = TTFOutlineColour(TextFontProps), fill = TTFFillColour(TextFontProps);
  if (outline <= 0) outline = own;
  if (fill <= 0) fill = own;
  SetTTFFill(TextFontProps, TTFOutlineFlag(TextFontProps), TTFFillFlag(TextFontProps), outline, fill);
}

void WriteDrawingFonts(const DrawingFontKinds& kinds) {
  const struct {
    const char* attr;
    uint8_t kind;
    std::string name;
  } fonts[] = {{kAtrWFFontName, kinds.text, SavevarFontName()},
               {kAtrWFDFontName, kinds.dimension, SavevarFontName2()},
               {kAtrWFFFontName, kinds.third, SavevarFontName3()}};
  for (const auto& f : fonts) {
    if (f.kind == kFontKindTrueType)
      SetHeaderStrAttr(f.attr, f.name);
    else
      RemoveHeaderAttrs(f.attr);
  }
  SetHeaderStrAttr(kAtrTTFProp, TTFPropBytes(TextFontProps));
}

void SetStr80(std::string& s, const char* bytes, size_t length) {
  if (length <= kFontNameMax) s.assign(bytes, length);
}

}  // namespace krvn
