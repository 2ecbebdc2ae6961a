// The contour settings record, its attribute, its file defaults and the
// levels line.
#include "processing3d/site/contour_settings.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/drawing_state.h"
#include "core/ini_file.h"
#include "core/message_lines.h"
#include "core/short_strings.h"
#include "core/text_composers.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "processing3d/support_settings.h"
#include "display/text_attr.h"

namespace krvn {

namespace {

// Drawing units are 1/32 inch.
constexpr double kContourUnitsPerMm = 1.0 / 0.79375;

bool ContourMetricDrawing() {
  const int32_t u = SavevarUnitSystem();
  return u == 3 || (u >= 6 && u <= 9);
}

}  // namespace

int32_t ClampContourColours(int32_t n) { return std::clamp(n, 2, 16); }

void LoadContourDefaults(ContourSettings& s) {
  TextAttrRec cur{};
  InitTextAttr(cur, 1, 0, false);
  const TTFFillRec ttf = TextFontProps;

  SupportSettings f(kContourSection);
  const RealText form = RealText::Trimmed8;
  const BadNumber bad = BadNumber::Partial;
  s = ContourSettings{};
  s.CntourBase = f.ReadReal("CntourBase", 0, form, bad);
  const double increment = f.ReadReal("CntourIncrement", ContourMetricDrawing() ? 1000 * kContourUnitsPerMm : 384.0,
                                      form, bad);
  s.CntourIncrement = increment;
  s.FromPnt = f.ReadBool("FromPnt", true) ? 1 : 0;
  s.DoHilite = f.ReadBool("DoHilite", false) ? 1 : 0;
  s.HiliteInterval = f.ReadReal("HiliteInterval", 5 * increment, form, bad);
  s.HiliteClr = f.ReadInt("HiliteClr", 15, bad);
  s.DoClrSlice = f.ReadBool("DoClrSlice", false) ? 1 : 0;
  s.SliceSize = f.ReadReal("SliceSize", 1000 * SavevarWallWidth(), form, bad);
  // A count of 0 would divide by zero in the band colour, one above 16
  // would read past the colours.
  s.NumSliceClrs = ClampContourColours(f.ReadInt("NumSliceClrs", 8, bad));
  for (int i = 0; i < 16; ++i)
    s.ColourSlice[i] = static_cast<uint8_t>(f.ReadInt("ColourSlice" + std::to_string(i + 1), i + 1, bad));
  s.LabelContours = f.ReadBool("LabelContours", false) ? 1 : 0;
  s.LabelTextSize = f.ReadReal("LabelTextSize", cur.height, form, bad);
  s.LabelTextSlant = f.ReadReal("LabelTextSlant", cur.slant, form, bad);
  s.LabelTextWeight = f.ReadInt("LabelTextWeight", cur.weight, bad);
  s.LabelTextAngle = f.ReadReal("LabelTextAngle", 0, form, bad);
  s.LabelTextAspect = f.ReadReal("LabelTextAspect", cur.aspect, form, bad);
  s.FixedTxtAngle = f.ReadBool("FixedTxtAngle", false) ? 1 : 0;
  s.TextColour = f.ReadInt("TextColour", 1, bad);
  s.LabelPosition = 0;
  s.TTFont = f.ReadBool("TTFont", cur.fontKind == 1) ? 1 : 0;
  s.TTOutline = f.ReadBool("TTOutline", ttf.flag1 != 0) ? 1 : 0;
  s.TTFill = f.ReadBool("TTFill", ttf.flag2 != 0) ? 1 : 0;
  s.TTOutlineClr = f.ReadInt("TTOutlineClr", ttf.outlineColor, bad);
  s.TTFillClr = f.ReadInt("TTFillClr", ttf.fillColor, bad);
  // The font is only read: an empty key means the drawing's current font.
  TKVIniFile ini(f.Path());
  std::string font = ini.ReadString(kContourSection, "TextFont", "");
  if (font.empty()) font = cur.fontName.str();
  s.TextFont.set(font);
}

bool SaveContourSettings(const ContourSettings& s) {
  AtrRecord r{};
  const bool ok = Hdr_AddPut_AtrStruct(r, kContourAttribute, &s, static_cast<int32_t>(sizeof s));
  ShowContourLevels(s);
  return ok;
}

void LoadContourSettings(ContourSettings& s) {
  AtrRecord r{};
  if (atr_findin(ActiveAddrSpace(), SavevarHeaderAtrFirst(), kContourAttribute, r)) {
    uint8_t value[256];
    std::memcpy(value, reinterpret_cast<const uint8_t*>(&r) + offsetof(AtrRecord, value), sizeof value);
    // An attribute of another length is not this record: the defaults
    // replace it.
    if (value[0] == sizeof s) {
      std::memcpy(&s, value + 1, sizeof s);
      s.NumSliceClrs = ClampContourColours(s.NumSliceClrs);
      return;
    }
  }
  LoadContourDefaults(s);
  AtrRecord w{};
  Hdr_AddPut_AtrStruct(w, kContourAttribute, &s, static_cast<int32_t>(sizeof s));
}

void ShowContourLevels(const ContourSettings& s) {
  std::string t;
  strcati(t, 255, -1007);
  strcat_dis(t, 255, s.CntourBase);
  strcati(t, 255, -1008);
  strcat_dis(t, 255, s.CntourIncrement);
  wrterr(t, false);
}

}  // namespace krvn
