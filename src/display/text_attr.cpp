#include "display/text_attr.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "core/global_state.h"
#include "core/message_lines.h"
#include "core/preferences.h"
#include "database/entity_store.h"
#include "database/entity_text.h"
#include "fonts/font_cache.h"

namespace krvn {

namespace {

namespace tsTextAttr = text_settings;

constexpr double kDefaultLineFactor = 1.5;

bool g_allCaps = false;
std::unique_ptr<TextAttrRec> g_copyBuffer;

void ResetTextAttr() {
  g_copyBuffer.reset();
  g_allCaps = false;
}
KRVN_GLOBAL_RESET(&ResetTextAttr);

uint8_t NormKind(uint8_t k) {
  NormFontKind(k);
  return k;
}

// The three characters whose codes differ between vector and TrueType fonts.
std::string MapSpecials(std::string s, bool toTrueType) {
  txtmapdeg(s, 255, toTrueType);
  txtmapsym2(s, 255, toTrueType);
  txtmapsym3(s, 255, toTrueType);
  return s;
}

void ApplyToText(const TextAttrRec& r, const TTFFillRec& fill, EntRecord& e, bool applyFill, bool& changed) {
  // A paper-height text keeps its size as a paper size: the record carries
  // drawing units.
  const bool paper = e.scaledep == 1;
  double size = e.text.size, aspect = e.text.aspect, slant = e.text.slant;
  if (r.heightFlag) {
    const double h = r.height;
    size = paper ? cvpaperdis(false, true, h) : h;
    changed = true;
  }
  if (r.slantFlag) {
    slant = r.slant;
    changed = true;
  }
  if (r.aspectFlag) {
    aspect = r.aspect;
    changed = true;
  }
  if (r.weightFlag) {
    e.weight = static_cast<uint8_t>(std::clamp<int32_t>(int32_t{r.weight}, 0, 255));
    changed = true;
  }
  if (r.fontFlag) {
    const uint8_t oldKind = NormKind(e.text.fontkind);
    const uint8_t newKind = NormKind(r.fontKind);
    e.text.fontkind = newKind;
    e.text.font.set(r.fontName.str());
    e.text.fontidx = GetFontIndex(r.fontName.str(), newKind);
    if (e.kind == kEntText && oldKind != newKind)
      e.text.text.set(MapSpecials(e.text.text.str(), newKind == kFontKindTrueType));
    changed = true;
  }
  if (applyFill) {
    e.text.ttf = fill;
    changed = true;
  }
  const TextJustifyRec j = r.justify;
  e.text.halign = j.halign;
  e.text.valign = j.valign;
  TextSetMirrorSigns(j, size, aspect, slant);
  e.text.size = size;
  e.text.aspect = aspect;
  e.text.slant = slant;
}

void ApplyToDimension(const TextAttrRec& r, const TTFFillRec& fill, EntRecord& e, bool applyFill, bool& changed) {
  EntDimension& d = e.dim;
  if (r.heightFlag) {
    d.dimtxtsz = r.height;
    changed = true;
  }
  if (r.slantFlag) {
    d.dmslant = r.slant;
    changed = true;
  }
  if (r.aspectFlag) {
    d.dmaspct = r.aspect;
    changed = true;
  }
  if (r.weightFlag) {
    d.dmtxtwt = r.weight;
    changed = true;
  }
  if (r.fontFlag) {
    d.fontkind = NormKind(r.fontKind);
    d.dimfont.set(r.fontName.str());
    changed = true;
  }
  if (applyFill) {
    d.ttf = fill;
    changed = true;
  }
}

}  // namespace

bool TextAllCaps() { return g_allCaps; }
void SetTextAllCaps(bool on) { g_allCaps = on; }

TextJustifyRec CurrentTextJustify() {
  return TextJustifyRec{SavevarTextBackwards(), SavevarTextUpsideDown(), SavevarTextHAlign(), SavevarTextVAlign()};
}

void SetCurrentTextJustify(const TextJustifyRec& j) {
  SetSavevarTextBackwards(j.backwards);
  SetSavevarTextUpsideDown(j.upside_down);
  SetSavevarTextHAlign(j.halign);
  SetSavevarTextVAlign(j.valign);
}

void InitTextAttr(TextAttrRec& r, uint8_t flag, uint8_t lineFactorFlag, bool withUnderline) {
  std::memset(&r, 0, sizeof r);
  r.fontName.set(SavevarFontName());
  r.height = Savevar.Get<double>(tsTextAttr::kTextSize);
  r.angle = Savevar.Get<double>(tsTextAttr::kTextAngle);
  r.slant = Savevar.Get<double>(tsTextAttr::kTextSlant);
  r.aspect = Savevar.Get<double>(tsTextAttr::kTextAspect);
  r.weight = Savevar.Get<int32_t>(tsTextAttr::kTextWeight);
  r.fontKind = NormKind(Savevar.Get<uint8_t>(tsTextAttr::kTextFontKind));
  // Drawings saved before the spacing was kept hold 0; the text command
  // feeds those by its default, and so does the record.
  const double spacing = SavevarTextLineSpacing();
  r.lineFactor = std::isfinite(spacing) && spacing != 0.0 ? spacing : kDefaultLineFactor;
  r.justify = CurrentTextJustify();
  r.textScale = SavevarTextScale() ? 1 : 0;
  r.knockOut = SavevarTextKnockOut() ? 1 : 0;
  r.knockOutBorder = SavevarTextKnockBorder() ? 1 : 0;
  r.allCaps = g_allCaps ? 1 : 0;
  r.fontFlag = flag;
  r.heightFlag = flag;
  r.slantFlag = flag;
  r.aspectFlag = flag;
  r.weightFlag = flag;
  r.fillFlag = flag;
  r.lineFactorFlag = lineFactorFlag;
  r.accepted = 0;
  if (withUnderline) {
    r.underlineValid = 1;
    r.underline = SavevarTextUnderline();
    r.overline = SavevarTextOverline();
  }
}

void TextAttrFromEntity(const EntRecord& e, TextAttrRec& r, TTFFillRec& fill) {
  InitTextAttr(r, 1, 0, false);
  r.paperHeight = e.scaledep;
  r.textScale = 0;
  if (e.kind == kEntText || e.kind == kEntAtrText) {
    r.height = e.text.size;
    r.angle = e.text.angle;
    r.slant = e.text.slant;
    r.aspect = e.text.aspect;
    r.weight = e.weight;
    r.fontKind = NormKind(e.text.fontkind);
    r.fontName.set(e.text.font.str());
    if (e.kind == kEntText) {
      r.underline = e.text.underline;
      r.overline = e.text.overline;
    }
    TextJustifyRec j = CurrentTextJustify();
    j.halign = e.text.halign;
    j.valign = e.text.valign;
    // The mirror bytes are the signs of the stored size and aspect.
    j.upside_down = e.text.size < 0 ? 1 : 0;
    j.backwards = (e.text.aspect < 0) != (e.text.size < 0) ? 1 : 0;
    r.justify = j;
    fill = e.text.ttf;
  } else if (e.kind == kEntDimension) {
    r.height = e.dim.dimtxtsz;
    r.angle = e.dim.txtangle;
    r.slant = e.dim.dmslant;
    r.aspect = e.dim.dmaspct;
    r.weight = e.dim.dmtxtwt;
    r.fontKind = NormKind(e.dim.fontkind);
    r.fontName.set(e.dim.dimfont.str());
    fill = e.dim.ttf;
  } else {
    InitTextAttr(r, 0, 0, false);
  }
  if (r.paperHeight == 1) {
    r.height = cvpaperdis(false, false, r.height);
    r.textScale = 1;
  }
  r.accepted = 0;
}

bool ApplyTextAttrToEntity(const TextAttrRec& r, const TTFFillRec& fill, EntRecord& e, bool applyFill) {
  bool changed = false;
  if (e.kind == kEntText || e.kind == kEntAtrText)
    ApplyToText(r, fill, e, applyFill, changed);
  else if (e.kind == kEntDimension)
    ApplyToDimension(r, fill, e, applyFill, changed);
  else
    return false;
  return changed && ent_update(e);
}

const TextAttrRec* TextStyleCopyBuffer() { return g_copyBuffer.get(); }

void SetTextStyleCopyBuffer(const TextAttrRec& r) {
  if (!g_copyBuffer) g_copyBuffer = std::make_unique<TextAttrRec>();
  *g_copyBuffer = r;
}

void ResetTextAttrState() { ResetTextAttr(); }

}  // namespace krvn
