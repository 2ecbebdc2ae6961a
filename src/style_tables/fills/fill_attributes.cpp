#include "style_tables/fills/fill_attributes.h"

#include <QColor>
#include <algorithm>
#include <cstring>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/palette.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/entity_attributes.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "platform/qt_colour.h"

namespace krvn {

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr const char* kFillNames[3] = {kFillAtrName, kImageAspectAtrName, kImageStretchAtrName};

FillSettings g_current;
bool g_clipboardCopy = false;
bool g_clipboardInColour = false;

void ResetFills() {
  FillSettingsDefaults(g_current);
  g_clipboardCopy = false;
  g_clipboardInColour = false;
}

KRVN_GLOBAL_RESET(ResetFills);


uint32_t Background() {
  const int32_t bg = SessionBackgroundColor();
  return bg < 0 ? kWhite : static_cast<uint32_t>(bg) & kWhite;
}

QColor ToQColor(uint32_t c) { return platform::ToQColor(c); }

Qt::BrushStyle QtHatch(int32_t hatch) {
  // Both name their diagonals alike: forward runs down from left to right
  // on the screen (y grows downward in both).
  switch (hatch) {
    case 0: return Qt::HorPattern;
    case 1: return Qt::VerPattern;
    case 2: return Qt::FDiagPattern;
    case 3: return Qt::BDiagPattern;
    case 4: return Qt::CrossPattern;
    default: return Qt::DiagCrossPattern;
  }
}

}  // namespace

std::string FillImageName(const FillSettings& s) {
  const uint8_t n = s.imageName[0];
  return std::string(reinterpret_cast<const char*>(s.imageName + 1), n);
}

void SetFillImageName(FillSettings& s, const std::string& name) {
  const size_t n = std::min<size_t>(name.size(), 255);
  uint8_t bytes[256] = {};
  bytes[0] = static_cast<uint8_t>(n);
  std::memcpy(bytes + 1, name.data(), n);
  std::memcpy(s.imageName, bytes, sizeof bytes);
}

std::string TKVFillData::ToText() const {
  std::string t(16, '\0');
  std::memcpy(t.data(), &format, 2);
  std::memcpy(t.data() + 2, &reserved, 2);
  std::memcpy(t.data() + 4, &fillColour, 4);
  std::memcpy(t.data() + 8, &patternStyle, 4);
  std::memcpy(t.data() + 12, &patternColour, 4);
  return t;
}

TKVFillData TKVFillData::FromText(const std::string& text) {
  uint8_t b[16] = {};
  std::memcpy(b, text.data(), std::min<size_t>(text.size(), sizeof b));
  TKVFillData d;
  std::memcpy(&d.format, b, 2);
  std::memcpy(&d.reserved, b + 2, 2);
  std::memcpy(&d.fillColour, b + 4, 4);
  std::memcpy(&d.patternStyle, b + 8, 4);
  std::memcpy(&d.patternColour, b + 12, 4);
  return d;
}

FillSettings& CurFillSettings() { return g_current; }

void FillSettingsDefaults(FillSettings& s) {
  std::memset(&s, 0, sizeof s);
  s.fillColour = 1;
  s.patternColour = 1;
  s.patternStyle = 0;
  s.keepAspect = 1;
}

// ---- the exported functions ------------------------------------------------------------------

void InitSolidFillAttribute(AtrRecord& rec, int32_t fillColour, int32_t patternStyle, int32_t patternColour) {
  atr_init(rec, kAtrString);
  SetAtrName(rec, kFillAtrName);
  rec.marked = SvFillOutline() ? 1 : 0;
  TKVFillData d;
  d.fillColour = fillColour;
  d.patternStyle = patternStyle;
  d.patternColour = patternColour;
  SetAtrString(rec, d.ToText());
}

void InitBitmapAttribute(AtrRecord& rec, FillSettings settings) {
  atr_init(rec, kAtrLongString);
  rec.marked = SvFillOutline() ? 1 : 0;
  SetAtrString(rec, FillImageName(settings));
  SetAtrName(rec, settings.keepAspect ? kImageAspectAtrName : kImageStretchAtrName);
}

TKVAddrSpace* FillSpaceOf(const EntRecord& e) {
  TKVAddrSpace* s = AddrSpaceFromId(e.space);
  return s ? s : ActiveAddrSpace();
}

bool FindFillAttribute(const EntRecord& e, AtrRecord& atr) {
  TKVAddrSpace* space = FillSpaceOf(e);
  for (const char* name : kFillNames)
    if (atr_findin(space, e.atrfirst, name, atr)) return true;
  return false;
}

bool EntityHasImageFill(const EntRecord& e) {
  AtrRecord a;
  return FindFillAttribute(e, a) && AtrName(a) != kFillAtrName;
}

bool EntityKindCanFill(int32_t kind) {
  return kind == kEntCircle || kind == kEntArc || kind == kEntEllipse || kind == kEntPolyline ||
         kind == kEntPolygon || kind == kEntSlab;
}

// ---- conversions ------------------------------------------------------------------------------

void FillSettingsToAttr(const FillSettings& s, AtrRecord& atr) {
  if (s.bitmapFill) {
    InitBitmapAttribute(atr, s);
    return;
  }
  InitSolidFillAttribute(atr, s.fillInEntityColour ? -1 : s.fillColour, s.patternStyle,
                         s.patternInEntityColour ? -1 : s.patternColour);
}

void CurFillToAttr(AtrRecord& atr) { FillSettingsToAttr(g_current, atr); }

void AttrToFillSettings(const AtrRecord& atr, FillSettings& s) {
  if (AtrName(atr) != kFillAtrName) {
    s.bitmapFill = 1;
    s.keepAspect = AtrName(atr) == kImageAspectAtrName ? 1 : 0;
    SetFillImageName(s, AtrString(atr));
    return;
  }
  const TKVFillData d = TKVFillData::FromText(AtrString(atr));
  s.fillInEntityColour = d.fillColour < 0 ? 1 : 0;
  if (d.fillColour >= 0) s.fillColour = d.fillColour;
  s.patternStyle = static_cast<int16_t>(d.patternStyle & 0xFFFF);
  s.patternInEntityColour = d.patternColour < 0 ? 1 : 0;
  if (d.patternColour >= 0) s.patternColour = d.patternColour;
  s.bitmapFill = 0;
}

// ---- brushes -------------------------------------------------------------------------------------

int32_t PatternHatchStyle(int32_t patternStyle) {
  return patternStyle >= 1 && patternStyle <= 6 ? patternStyle - 1 : -1;
}

int32_t SwapHatchForPlot(int32_t hatchStyle) {
  switch (hatchStyle) {
    case 0: return 1;
    case 1: return 0;
    case 2: return 3;
    case 3: return 2;
    default: return hatchStyle;
  }
}

void SetFillClipboardCopy(bool active, bool inColour) {
  g_clipboardCopy = active;
  g_clipboardInColour = inColour;
}

QBrush MakeFillBrush(bool zeroIsColour, int32_t patternStyle, int32_t& fillColour, int32_t& patternColour,
                     bool forPlot, bool checkerboard, bool backgroundTest) {
  int32_t hatch = PatternHatchStyle(patternStyle);
  const uint32_t bg = Background();
  uint32_t fill = 0;
  uint32_t pattern = 0;
  if (forPlot) {
    // The plotter's pen table takes the colours over once plotting has
    // one; until then they plot in their display colours.
    if (backgroundTest && ClrDisplayRGB(patternColour) == kWhite) {
      fill = pattern = kWhite;
    } else {
      fill = ClrDisplayRGB(fillColour);
      pattern = ClrDisplayRGB(patternColour);
    }
    if (hatch >= 0) hatch = SwapHatchForPlot(hatch);
  } else if (g_clipboardCopy) {
    if (g_clipboardInColour) {
      fill = ClrDisplayRGB(fillColour);
      pattern = ClrDisplayRGB(patternColour);
      if ((pattern & kWhite) == kWhite) pattern = kBlack;
    } else {
      fill = kWhite;
      pattern = kBlack;
    }
  } else {
    const uint32_t p = ClrDisplayRGB(patternColour);
    pattern = backgroundTest && p == bg ? bg : p;
    if (fillColour == 0 && !zeroIsColour)
      fill = bg;
    else
      fill = ClrDisplayRGB(fillColour);
  }
  fillColour = static_cast<int32_t>(fill);
  patternColour = static_cast<int32_t>(pattern);
  if (checkerboard) return CheckerBrush();
  if (hatch < 0) return QBrush(ToQColor(fill), Qt::SolidPattern);
  return QBrush(ToQColor(pattern), QtHatch(hatch));
}

const QImage& MakeCheckerBitmap() {
  static const QImage image = [] {
    QImage img(8, 8, QImage::Format_RGB888);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) img.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return img;
  }();
  return image;
}

QBrush CheckerBrush() { return QBrush(MakeCheckerBitmap()); }

}  // namespace krvn
