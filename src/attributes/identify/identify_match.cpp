#include "attributes/identify/identify_match.h"

#include <cmath>
#include <string>

#include "architecture/arch_object.h"
#include "commands/status_readouts.h"
#include "core/dimension_settings.h"
#include "core/drawing_state.h"
#include "core/preferences.h"
#include "core/message_lines.h"
#include "core/palette.h"
#include "core/short_strings.h"
#include "core/text_composers.h"
#include "database/attributes.h"
#include "database/entity_names.h"
#include "database/entity_text.h"
#include "database/address_space.h"
#include "database/object_entities.h"
#include "database/object_lists.h"
#include "database/entity_store.h"
#include "controls/property_item.h"
#include "core/global_state.h"
#include "core/numbers.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "style_tables/fills/fill_attributes.h"
#include "style_tables/linetypes/line_type_table.h"
#include "text/paragraph/para_text.h"
#include "display/text_attr.h"

namespace krvn {

namespace {

constexpr int kMax = 255;

constexpr int32_t kMsgLayer = 906;
constexpr int32_t kMsgColour = 907;
constexpr int32_t kMsgLineType = 908;
constexpr int32_t kMsgSpacing = 909;
constexpr int32_t kMsgWeight = 910;
constexpr int32_t kMsgElevation1 = 911;
constexpr int32_t kMsgElevation2 = 912;
constexpr int32_t kMsgFactor = 964;
constexpr int32_t kMsgWinLineStyle = 5021;
constexpr int32_t kMsgWinLineDistance = 5022;
constexpr int32_t kMsgIsCurrent = 924;
constexpr int32_t kMsgMatchedAll = 1651;
constexpr int32_t kMsgFont = 1509;
constexpr int32_t kMsgTextHeight = 994;
constexpr int32_t kMsgTextAngle = 995;
constexpr int32_t kMsgParaAngle = 5116;
constexpr int32_t kMsgTextWeight = 996;
constexpr int32_t kMsgSlant = 997;
constexpr int32_t kMsgAspect = 998;
constexpr int32_t kMsgWallStyle = -1717;
constexpr int32_t kMsgDoorStyle = -1718;
constexpr int32_t kMsgWindowStyle = -1719;
constexpr int32_t kMsgHatchKindFirst = 1085;  // 1085..1087 the fill rules 1..3
constexpr int32_t kMsgHatchAssociative = 2083;
constexpr int32_t kMsgHatchPattern = 2087;
constexpr int32_t kMsgHatchScale = 2088;
constexpr int32_t kMsgHatchAngle = 2089;
constexpr int32_t kMsgHatchOrigin = 2090;
constexpr int32_t kMsgHatchMatched = 2091;
constexpr int32_t kMsgHatchBoundaryShown = 2105;
constexpr int32_t kMsgHatchBoundaryHidden = 2106;
// The follow bits take the hatch command's own texts for the same bits:
// origin 4651/4652, angle 4653/4654, scale 4655/4656 (set/cleared).
constexpr int32_t kMsgHatchFollowSetFirst = 4651;

bool gQuiet = false;
CurrentArrowRec gArrow{};
const GlobalResetRegistration kResetArrow([] { gArrow = CurrentArrowRec{}; });

EntProps& Props() { return StateRec.props; }

// "<open> text <924>" on the error line, unless quiet.
void Confirm(int32_t open, const std::string& text) {
  if (gQuiet) return;
  std::string s;
  strcati(s, kMax, open);
  strcat(s, kMax, text);
  strcati(s, kMax, kMsgIsCurrent);
  wrterr(s, false);
}

std::string Distance(double v, bool withSign) {
  std::string s(withSign && v < 0.0 ? 1 : 0, '-');
  strcat_dis(s, kMax, std::fabs(v));
  return s;
}

bool IsPlainText(const EntRecord& e) { return e.kind == kEntText || e.kind == kEntAtrText; }

// A size kept at paper size comes back in drawing units, and the text
// scale follows the entity (unless the program keeps it off).
double MatchedSize(const EntRecord& e, double size) {
  if (e.scaledep & 1) {
    SetSavevarTextScale(!Prefs.NoTextScale);
    SetSavevarTextLockSize(true);
    return cvpaperdis(false, false, size);
  }
  SetSavevarTextScale(false);
  return size;
}

void Say(const std::string& s) {
  if (!gQuiet) wrterr(s, false);
}

}  // namespace

bool MatchQuiet() { return gQuiet; }
void SetMatchQuiet(bool on) { gQuiet = on; }

bool IsArchObject(const EntRecord& e) {
  return e.kind == kEntWall || e.kind == kEntDoor || e.kind == kEntWindow;
}

TKVArch* ArchObjectOf(const EntRecord& e) {
  if (!IsArchObject(e)) return nullptr;
  if (auto* arch = dynamic_cast<TKVArch*>(ObjectFromId(ObjectId{e.obj.obj}))) return arch;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  return space && space->objects ? dynamic_cast<TKVArch*>(space->objects->ObjectOf(e.addr)) : nullptr;
}

void MatchLayer(const EntRecord& e) {
  LyrRecord layer;
  if (!lyr_get(e.layer, layer)) return;
  lyr_setcurr(e.layer, !gQuiet, true);
  Confirm(kMsgLayer, TrimBlanks(GetFullLayerName(layer)));
}

void MatchColour(const EntRecord& e) {
  // A construction line's colour belongs to the construction-line settings.
  if (e.kind == kEntConstLine) return;
  Props().color = e.color;
  lgl_addr current;
  getlyrcurr(current);
  LyrRecord layer;
  if (lyr_get(current, layer)) {
    layer.color = e.color;
    lyr_put(layer);
    wrtlyr();
  }
  std::string name;
  ClrNameTrim(e.color, true, name);
  Confirm(kMsgColour, name);
}

void MatchLineType(const EntRecord& e) {
  Props().ltype = e.ltype;
  lyr_reapplyltype();
  wrtltype();
  line_desc desc;
  std::string name;
  if (GetLineTypeDesc(e.ltype, desc)) name = desc.name;
  Confirm(kMsgLineType, name);
}

void MatchSpacing(const EntRecord& e) {
  Props().spacing = e.spacing;
  Confirm(kMsgSpacing, Distance(e.spacing, false));
}

void MatchWeight(const EntRecord& e) {
  Props().weight = e.weight;
  std::string s;
  strcat_int(s, kMax, e.weight);
  Confirm(kMsgWeight, s);
}

void MatchFactor(const EntRecord& e) {
  Props().factor = e.factor;
  std::string factor;
  strcat_real(factor, kMax, Props().factor);
  Confirm(kMsgFactor, factor);
}

void MatchElevation1(const EntPropMapRec& map) {
  SetSavevarZBase(map.elev1);
  lyr_reapplyz();
  Confirm(kMsgElevation1, Distance(map.elev1, true));
}

void MatchElevation2(const EntPropMapRec& map) {
  SetSavevarZHeight(map.elev2);
  lyr_reapplyz();
  Confirm(kMsgElevation2, Distance(map.elev2, true));
}

void MatchWinLineStyle(const EntRecord& e) {
  Props().winltype = e.winltype;
  if (gQuiet) return;
  std::string s;
  strcati(s, kMax, kMsgWinLineStyle);
  strcat_int(s, kMax, e.winltype);
  wrterr(s, false);
}

void MatchWinLineDistance(const EntRecord& e) {
  // The window line style's distance travels in the overshoot field.
  Props().overshoot = e.overshoot;
  Confirm(kMsgWinLineDistance, Distance(e.overshoot, false));
}

void MatchFill(const EntRecord& e) {
  AtrRecord atr;
  if (FindFillAttribute(e, atr)) FillFromAttr(atr);
}

void FillFromAttr(const AtrRecord& fill) { AttrToFillSettings(fill, CurFillSettings()); }

void MatchFont(const EntRecord& e) {
  std::string name;
  uint8_t kind = 0;
  if (IsPlainText(e)) {
    name = e.text.font.str();
    kind = e.text.fontkind == 1 ? 1 : 0;
    if (kind == 1) TextFontProps = e.text.ttf;
  } else if (const TKVRTFText* para = ParaTextOf(e)) {
    name = para->GetFontName();
    kind = para->Block2.FontKind == 1 ? 1 : 0;
    if (kind == 1) TextFontProps = para->Block2.TTFFill;
  } else {
    return;
  }
  SetSavevarFontName(name);
  Savevar.Set<uint8_t>(text_settings::kTextFontKind, kind);
  std::string upper;
  for (char c : name) upper += chupcase(c);
  Confirm(kMsgFont, upper);
}

void MatchTextHeight(const EntRecord& e) {
  double size = 0;
  if (IsPlainText(e)) size = std::fabs(double{e.text.size});
  else if (const TKVRTFText* para = ParaTextOf(e)) size = para->Block2.TextHeight;
  else return;
  size = MatchedSize(e, size);
  Savevar.Set<double>(text_settings::kTextSize, size);
  if (gQuiet) return;
  std::string s;
  strcati(s, kMax, kMsgTextHeight);
  strcat_dis3(s, kMax, size);
  strcati(s, kMax, kMsgIsCurrent);
  wrterr(s, false);
}

void MatchTextAngle(const EntRecord& e) {
  double a = 0;
  int32_t open = kMsgTextAngle;
  if (IsPlainText(e)) {
    a = e.text.angle;
    Savevar.Set<double>(text_settings::kTextAngle, a);
  } else if (const TKVRTFText* para = ParaTextOf(e)) {
    a = para->Block1.Angle;
    ParaTextDefaults.Angle = a;
    open = kMsgParaAngle;
  } else {
    return;
  }
  if (gQuiet) return;
  std::string s;
  strcati(s, kMax, open);
  strcat_ang(s, kMax, false, a);
  strcati(s, kMax, kMsgIsCurrent);
  wrterr(s, false);
}

void MatchTextWeight(const EntRecord& e) {
  int32_t w = 0;
  if (IsPlainText(e)) w = e.weight;
  else if (const TKVRTFText* para = ParaTextOf(e)) w = para->Block2.Weight;
  else return;
  Savevar.Set<int32_t>(text_settings::kTextWeight, w);
  std::string s;
  strcat_int(s, kMax, w);
  Confirm(kMsgTextWeight, s);
}

void MatchSlant(const EntRecord& e) {
  double a = 0;
  if (IsPlainText(e)) a = e.text.slant;
  else if (const TKVRTFText* para = ParaTextOf(e)) a = para->Block2.Slant;
  else return;
  Savevar.Set<double>(text_settings::kTextSlant, a);
  std::string s;
  strcat_ang(s, kMax, false, a);
  Confirm(kMsgSlant, s);
}

void MatchAspect(const EntRecord& e) {
  double v = 0;
  // A mirrored text keeps its mirroring in the signs: the aspect is its size.
  if (IsPlainText(e)) v = std::fabs(double{e.text.aspect});
  else if (const TKVRTFText* para = ParaTextOf(e)) v = para->Block2.Aspect;
  else return;
  Savevar.Set<double>(text_settings::kTextAspect, v);
  std::string s;
  strcat_real(s, kMax, v);
  Confirm(kMsgAspect, s);
}

void MatchJustification(const EntRecord& e) {
  if (IsPlainText(e)) {
    TextJustifyRec j = CurrentTextJustify();
    j.halign = e.text.halign;
    j.valign = e.text.valign;
    j.upside_down = e.text.size < 0 ? 1 : 0;
    j.backwards = (e.text.aspect < 0) != (e.text.size < 0) ? 1 : 0;
    SetCurrentTextJustify(j);
  } else if (e.kind == kEntPlainText) {
    MatchParaAlign(e);
  }
}

void MatchObjectStyle(const EntRecord& e, bool silent) {
  TKVArch* arch = ArchObjectOf(e);
  if (!arch) return;
  const std::string name = arch->GetStyleName();
  int32_t open = kMsgWallStyle;
  if (e.kind == kEntWall) {
    SetSavevarWallStyle(name);
  } else if (e.kind == kEntDoor) {
    SetSavevarDoorStyle(name);
    open = kMsgDoorStyle;
  } else {
    SetSavevarWindowStyle(name);
    open = kMsgWindowStyle;
  }
  TypesToolbarRefresh(e.kind);
  if (silent || gQuiet) return;
  std::string s;
  strcati(s, kMax, open);
  strcat(s, kMax, " ");
  strcat(s, kMax, name);
  wrterr(s, false);
}

void MatchDimSettings(const EntRecord& e) {
  if (e.kind != kEntDimension) return;
  const EntDimension d = e.dim;
  // Sizes a paper-size dimension keeps are matched in drawing units.
  const bool paper = (e.scaledep & 1) != 0;
  auto size = [paper](double v) { return paper ? cvpaperdis(false, false, v) : v; };
  SetSavevarTxtuseplt(paper && !Prefs.NoTextScale);
  SetSavevarDimLockTextSize(paper);
  SetSavevarDimOrientation(d.txtmode);
  SetSavevarDimexo1(size(d.dimexo1));
  SetSavevarDimexo2(size(d.dimexo2));
  SetSavevarDimexe(size(d.dimexe));
  SetSavevarDimtih(d.dimtih != 0);
  SetSavevarDimtoh(d.dimtoh != 0);
  SetSavevarDimse1(d.dimse1 != 0);
  SetSavevarDimse2(d.dimse2 != 0);
  SetSavevarDimRotateAngle(d.txtfixang);
  SetSavevarDimdli(size(d.dimdli));
  SetSavevarDimExtraFlag(d.dimflag3 != 0);
  SetSavevarDimmovr(size(d.dimmovr));
  SetSavevarDimtxtsz(size(d.dimtxtsz));
  SetSavevarDmtxtwt(d.dmtxtwt);
  SetSavevarDmslant(d.dmslant);
  SetSavevarDmaspct(d.dmaspct);
  SetSavevarDimtad(d.dimtad != 0);
  SetSavevarDmtxtoff(size(d.dmtxtoff));
  SetSavevarDimfont(d.dimfont.str());
  SetSavevarDmwinfont(d.fontkind == 1);
  SetSavevarDimtic(d.dimtic);
  SetSavevarFilledarrow(d.filledarrow != 0);
  SetSavevarDimasz(d.dimasz);
  SetSavevarArratio(d.arratio);
  if (d.dimtic == 1) SetSavevarDmticwt(d.dmticwt);
  SetSavevarDinstd(d.dinstd != 0);
  SetSavevarDimtp(d.dimtp);
  SetSavevarDimtm(d.dimtm);
  SetSavevarDimtol(d.dimtol != 0);
  SetSavevarDimlim(d.dimlim != 0);
  SetSavevarDimtxtclr(d.dimtxtclr);
  SetSavevarDimticclr(d.dimticclr);
  SetSavevarDimInt2(d.dimint2);
  SetSavevarDimFlag4(d.dimflag4);
  SetSavevarDimFlag5(d.dimflag5);
  SetSavevarDimReal(d.dimreal);
  SetSavevarDimFlag6(d.dimflag6);
  SetSavevarDimInt3(d.dimint3);
  AtrRecord a;
  const lgl_addr first{e.atrfirst};
  SetSavevarDimSupressText(!isnil(first) && atr_find(first, "*Dim_NoDim*", a));
}

void MatchKind27(const EntRecord& e) {
  if (e.kind != kEntConstLine) return;
  SetSavevarConstLinesColour(e.color);
  if (e.winltype != 0) {
    SetSavevarConstLinesWinLType(e.winltype);
    SetSavevarConstLinesSpacing(e.overshoot);
  }
}

void MatchParaAlign(const EntRecord& e) {
  if (const TKVRTFText* para = ParaTextOf(e)) SetParaAlignWord(ParaTextDefaults, ParaAlignWord(para->Block1));
}

void MatchParaMargin(const EntRecord& e) {
  if (const TKVRTFText* para = ParaTextOf(e)) {
    ParaTextDefaults.Margin = para->Block1.Margin;
    ParaTextDefaults.FrameProps = para->Block1.FrameProps;
  }
}

void MatchParaFrameOn(const EntRecord& e) {
  if (const TKVRTFText* para = ParaTextOf(e)) ParaTextDefaults.FrameOn = para->Block1.FrameOn;
}

void MatchParaFrame(const EntRecord& e) {
  MatchParaFrameOn(e);
  MatchParaAlign(e);
  MatchParaMargin(e);
}

CurrentArrowRec& CurrentArrow() { return gArrow; }

void MatchArrowSettings(const AtrRecord& arrow, uint8_t sizeMode) {
  ArrowSettings read{};
  // Only the placement data counts; a head that would not draw is still
  // taken over as the user set it.
  arrow_settings_read(arrow, read);
  ArrowSettings& cur = gArrow.settings;
  cur.style = read.style;
  if (read.style == 5) {
    SetArrowSymbolName(AtrString(arrow));
  } else {
    cur.size = (sizeMode & 1) ? cvpaperdis(false, false, read.size) : read.size;
    cur.width = read.width;
    cur.length = read.length;
    cur.symScale = read.symScale;
    cur.filled = read.filled;
  }
  gArrow.on = 1;
  gArrow.option = read.atStart;
}

// ---- the hatch sub-menu ------------------------------------------------------------------

bool PickedHatchDef(const EntRecord& e, HatchRec& h) {
  if (!e.hatched) return GetEntHatchDef(e, h);
  // A hatch group keeps its definition on one member: walk back through
  // the hatched members before the picked one. A damaged chain ends the
  // walk: no more steps than blocks.
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  EntRecord m = e;
  for (int64_t budget = space ? static_cast<int64_t>(space->usedTotal) + 1 : 1; budget-- > 0;) {
    if (GetEntHatchDef(m, h)) return true;
    if (isnil(m.prev)) return false;
    const lgl_addr prev = m.prev;
    if (!ent_get(m, prev, false) || !m.hatched) return false;
  }
  return false;
}

void MatchHatchKind(const HatchRec& h) {
  const int32_t kind = h.defKind;
  if (kind >= 1 && kind <= 3) {
    SetSavevarHatchMode(kind);
    if (!gQuiet) wrterri(kMsgHatchKindFirst + kind - 1, false);
  } else if (kind == kHatchAssociative) {
    const int32_t sub = h.fillRule;
    SetSavevarHatchMode(sub >= 1 && sub <= 3 ? sub + 10 : 11);
    SetSvHatchBndVisible(h.bndVisible != 0);
    if (!gQuiet) wrterri(kMsgHatchAssociative, false);
  } else {
    SetSavevarHatchMode(1);
  }
}

void MatchHatchPattern(const HatchRec& h) {
  const std::string name = HatchRecName(h);
  SetSvHatchPattern(name);
  std::string s;
  strcati(s, kMax, kMsgHatchPattern);
  strcat(s, kMax, name);
  Say(s);
}

void MatchHatchScale(const EntRecord& e, const HatchRec& h) {
  double scale = h.scale;
  if (e.scaledep == 1) scale = cvpaperdis(false, false, scale);
  SetSavevarHatchScale(scale);
  std::string s;
  strcati(s, kMax, kMsgHatchScale);
  strcat_real(s, kMax, scale);
  Say(s);
}

void MatchHatchAngle(const HatchRec& h) {
  const double a = h.angle;
  SetSavevarHatchAngle(a);
  std::string s;
  strcati(s, kMax, kMsgHatchAngle);
  strcat_ang(s, kMax, false, a);
  Say(s);
}

void MatchHatchOrigin(const HatchRec& h) {
  SetSavevarHatchOrigin(point{h.origin.x, h.origin.y, h.origin.z});
  if (!gQuiet) wrterri(kMsgHatchOrigin, false);
}

void ShowHatchBoundary(const HatchRec& h) {
  if (!gQuiet) wrterri(h.bndVisible ? kMsgHatchBoundaryShown : kMsgHatchBoundaryHidden, false);
}

void MatchHatchOption(const EntRecord& e, int bit) {
  if (bit < 1 || bit > 3) return;
  const uint8_t mask = static_cast<uint8_t>(1u << bit);
  const bool set = (e.hatchopts & mask) != 0;
  // A hatch kept at paper size does not hand on that its origin follows.
  if (bit == 1 && e.scaledep == 1) return;
  uint8_t follow = SavevarHatchFollow();
  follow = static_cast<uint8_t>(set ? (follow | mask) : (follow & ~mask));
  SetSavevarHatchFollow(follow);
  if (!gQuiet) wrterri(kMsgHatchFollowSetFirst + 2 * (bit - 1) + (set ? 0 : 1), false);
}

void MatchHatchAll(const EntRecord& e, const HatchRec& h) {
  const bool wasQuiet = gQuiet;
  gQuiet = true;
  MatchHatchKind(h);
  MatchHatchPattern(h);
  MatchHatchScale(e, h);
  MatchHatchAngle(h);
  MatchHatchOrigin(h);
  for (int bit = 1; bit <= 3; ++bit) MatchHatchOption(e, bit);
  if (e.scaledep == 1) SetSavevarHatchPlotRelative(true);
  gQuiet = wasQuiet;
  wrterri(kMsgHatchMatched, false);
}

void MatchAll(const EntRecord& e, const EntPropMapRec& map) {
  const bool wasQuiet = gQuiet;
  gQuiet = true;
  if (IsArchObject(e)) MatchObjectStyle(e, true);
  if (e.kind == kEntPlainText || e.kind == kEntRtfText) MatchParaFrame(e);
  MatchLayer(e);
  MatchColour(e);
  AtrRecord arrow;
  if (ent_getarrow(e, arrow)) MatchArrowSettings(arrow, e.scaledep);
  if (e.kind == kEntRtfText) MatchTextAngle(e);
  if (IsPlainText(e) || e.kind == kEntPlainText) {
    MatchFont(e);
    MatchTextHeight(e);
    MatchTextAngle(e);
    MatchTextWeight(e);
    MatchSlant(e);
    MatchAspect(e);
    MatchJustification(e);
  } else if (e.kind == kEntConstLine) {
    MatchKind27(e);
  } else {
    MatchLineType(e);
    if (map.hasSpacing) MatchSpacing(e);
    if (map.hasWinStyle) {
      MatchWinLineStyle(e);
      MatchWinLineDistance(e);
    }
    if (map.hasWeight) MatchWeight(e);
    if (map.hasFactor) MatchFactor(e);
    if (map.elevCount > 0) MatchElevation1(map);
    if (map.elevCount > 1) MatchElevation2(map);
    MatchDimSettings(e);
  }
  HatchRec h;
  if (PickedHatchDef(e, h)) {
    MatchHatchAll(e, h);
    gQuiet = true;
  }
  MatchFill(e);
  gQuiet = wasQuiet;
  std::string s;
  strcati(s, kMax, kMsgMatchedAll);
  strcat(s, kMax, " ");
  strcat_entname(s, kMax, e, true, 2);
  strcati(s, kMax, kMsgIsCurrent);
  wrterr(s, false);
}

}  // namespace krvn
