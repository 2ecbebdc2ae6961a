#include "core/math_constants.h"
#include "commands/key_input.h"
#include "text/dimensions/dim_linear.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "commands/status_readouts.h"
#include "core/dimension_settings.h"
#include "core/distances.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/settings.h"
#include "database/attributes.h"
#include "database/dimension_scale.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/extents.h"
#include "core/messages.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/selection_sets.h"
#include "display/entity_pick.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "text/dimensions/dim_entity.h"
#include "text/dimensions/dim_shown_text.h"
#include "text/dimensions/dim_regen.h"
#include "text/dimensions/dim_style_file.h"
#include "text/dimensions/dim_text.h"
#include "fonts/font_cache.h"

namespace krvn {

namespace {

constexpr int32_t kDimLinearLabelExit = 233;
constexpr int32_t kMsgTooShort = 724;
constexpr int32_t kPromptPlaceNoFit = 757;
constexpr int32_t kPromptPlaceAlways = 861;

// The command's states (the numbers its requests are known by).
enum : int32_t {
  kDimLinearDone = 0,
  kDimLinearMain = 1,
  kRotate = 2,
  kDimLinearPick = 3,
  kDimLinearAuto = 4,
  kSeriesPoint = 5,
  kSeriesLine = 6,
  kDimLinearTextMenu = 7,
  kDimLinearLinesMenu = 8,
  kDimLinearArrowsMenu = 9,
  kAutoMenu = 10,
  kDimLinearExplode = 11,
  kChange = 12,
  kDimLinearSecond = 13,
  kLinePos = 14,
  kTextEntry = 15,
  kDimLinearPlace = 16,
  kExtraAngle = 17,
  kPlaceTextMenu = 18,
  kLeader = 20,
  kSeriesStep = 21,
  kTextEntrySeries = 22,
  kAutoStep = 24,
  kAutoFirstDone = 27,
  kDimLinearEscape = 30,
  kStyleFiles = 32,
  kAdvancePos = 29,
  kPreview = 33,
  kDimLinearUnits = 34,
  kDimLinearPlaces = 35,
  kLinePosPicked = 36,
};

template <typename R>
R& OwnRecordDimLinear(void** record) {
  return *static_cast<R*>(*record);
}

std::string ShortDimLinear(const uint8_t* s) { return std::string(reinterpret_cast<const char*>(s + 1), std::min<size_t>(s[0], 80)); }
void SetShortDimLinear(uint8_t* s, const std::string& text) {
  const size_t n = std::min<size_t>(text.size(), 80);
  s[0] = static_cast<uint8_t>(n);
  std::memcpy(s + 1, text.data(), n);
}

point PickedPointDimLinear(const PointRequest& p) { return point{p.point[0], p.point[1], p.point[2]}; }
double DistDimLinear(point a, point b) { return std::hypot(b.x - a.x, b.y - a.y); }

bool DoNotRotateTextDimLinear() { return Read_Ini_Bool("General", "Do Not Rotate Dimension Text", false); }
bool SeriesRuns(const DimLinearState& r) { return r.series.kind != kDimSeriesSingle || SavevarDimSeriesActive(); }

void BackUpOffsets(DimLinearState& r) {
  r.backExo1 = SavevarDimexo1();
  r.backExo2 = SavevarDimexo2();
}
void BackUpSeries(DimLinearState& r) {
  r.backSe1 = SavevarDimse1() ? 1 : 0;
  r.backSe2 = SavevarDimse2() ? 1 : 0;
  r.backDli = SavevarDimdli();
}

void ClearSeries(DimLinearState& r) {
  r.series.kind = kDimSeriesSingle;
  r.lastKind = kDimSeriesSingle;
  SetSavevarDimSeriesActive(false);
  r.justStored = 0;
  r.validLength = 0;
  r.key11 = 0;
  r.series.listFlag = 0;
  r.series.pickFlag = 0;
  r.series.position = 0;
}

// A series from a point list ends; the kind stays for the next list.
void EndAutoSeries(DimLinearState& r) {
  r.lastKind = r.series.kind;
  r.series.kind = SavevarAutosty();
  r.series.position = 0;
  r.autoFirst = 0;
  r.series.pointsReturned = 0;
}

// ---- measuring, building, laying out ----

// Measures p1 -> p2 along the dimension-line direction; false (with the
// message outside a series) when it is one unit or less.
bool Measure(DimLinearState& r) {
  const double L = DimAngle(r.p2, r.p1);
  const double I = SeriesRuns(r) ? r.series.direction
                                 : DimLineDirection(SavevarDimOrientation(), r.p1, r.p2, SavevarDimRotateAngle());
  r.direction = I;
  const double M = DistDimLinear(r.p1, r.p2) * std::fabs(std::cos(I - L));
  if (M > 1) return true;
  r.validLength = 0;
  r.key11 = 0;
  if (!SeriesRuns(r)) wrterri(kMsgTooShort, true);
  return false;
}

// The value text of the dimension in its own units, with the drawing's
// format settings put back afterwards.
DimValueText ValueText(const EntDimension& d, double shown) {
  const DimFormatSettings saved = DimFormatSettings::Save();
  int32_t unit = saved.unit;
  if (d.dimint2 >= 100 && d.dimint2 <= 110 && SavevarDimAssociative()) unit = DimApplyOwnUnits(d);
  const std::string prefix = SavevarDimPrefix() ? SavevarDimPrefixText() : std::string();
  const std::string suffix = SavevarDimSuffix() ? SavevarDimSuffixText() : std::string();
  DimValueText v = DimFormatValue(shown, unit, SavevarDimSupressText(), prefix, suffix);
  saved.Restore();
  return v;
}

void BuildDimLinear(DimLinearState& r) {
  Cursor().ref_point = r.p2;
  const double I = r.direction;
  const double L = DimAngle(r.p2, r.p1);
  r.f1 = DimFoot(r.p1, r.loc, I);
  r.f2 = DimFoot(r.p2, r.loc, I);
  r.lineAngle = DimAngle(r.f1, r.f2);
  r.extAngle = DistDimLinear(r.p2, r.f2) > 1e-9 ? DimAngle(r.p2, r.f2) : I + kHalfPi;
  const double e = r.extAngle;
  r.ext1[0] = DimPolar(r.p1, e, SavevarDimexo1());
  r.ext1[1] = DimPolar(r.f1, e, SavevarDimexe());
  r.ext2[0] = DimPolar(r.p2, e, SavevarDimexo1());
  r.ext2[1] = DimPolar(r.f2, e, SavevarDimexe());
  DimEntInit(r.ent, r.p1, r.p2, r.loc);
  EntDimension d = r.ent.dim;
  point ref = r.p1;
  if (r.series.kind == kDimSeriesChain && SavevarDimdli() == 0) ref = r.series.first;
  // The gap at the first point grows in a series past the last
  // dimension's extension line.
  d.dimexo2 = SeriesRuns(r) ? SavevarDimexo2() : SavevarDimexo1();
  SetSavevarDimInProgress(true);
  d.dimint1 = r.series.position;
  d.dimint2 = SavevarDimUnitOverride();
  d.dimflag4 = SavevarDimUnitNoMarks();
  d.dimflag5 = SavevarDimUnitStacked();
  d.dimflag6 = SavevarDimUnitFixedPlaces();
  d.dimreal = SavevarDimUnitFraction();
  d.dimint3 = SavevarDimUnitPlaces();
  r.value = DistDimLinear(ref, r.p2) * std::fabs(std::cos(I - L));
  d.measlen = r.value;
  r.ent.dim = d;
  if (!r.typed) {
    const DimValueText v = ValueText(d, d.dimlim ? r.value - d.dimtm : r.value);
    SetShortDimLinear(r.text, v.main + (v.suffix.empty() ? "" : (v.main.empty() ? "" : " ") + v.suffix));
    SetShortDimLinear(r.numerator, v.numerator);
    SetShortDimLinear(r.denominator, v.denominator);
  }
}

void Layout(DimLinearState& r) {
  const EntDimension d = r.ent.dim;
  const int32_t font = GetFontIndex(SavevarDimfont(), SavevarDmwinfont() ? 1 : 0);
  const double k = d.dimlim ? 2.0 : 1.0;
  const double ts = SavevarDimtxtsz(), asp = SavevarDmaspct();
  const double blank = txt_width(" ", font, k * ts, k * asp, 0);
  const std::string text = ShortDimLinear(r.text), num = ShortDimLinear(r.numerator), den = ShortDimLinear(r.denominator);
  double w = txt_width(text, font, k * ts, k * asp, 0);
  if (!num.empty() && !r.typed) w += DimStackedFractionWidth(num, den, font, 0.65 * k * ts);
  if (d.dimtol && (d.dimtp > 0 || d.dimtm > 0)) w += DimToleranceWidth(font, false, blank, d.dimtm, d.dimtp, asp, ts);
  r.textWidth = w;
  double T = d.dimtih ? 0.0 : DimReadablePlain(r.lineAngle);
  if (r.angleOverride) T = r.lineAngle + r.extraAngle;
  r.textAngle = T;
  double term = 0;
  if (d.dimtic == kDimArrowHead && (!d.dimflag1 || !d.dimflag2)) term = ts * d.dimasz * d.arratio;
  else if (d.dimtic == kDimDot) term = d.dimasz * ts / 2;
  r.termSpace = term;
  // The chord of the dimension line through the text box centred on it.
  const double phi = r.lineAngle - T;
  const double h = 1.5 * k * ts;
  const double c = std::fabs(std::cos(phi)), s = std::fabs(std::sin(phi));
  const double chord = std::min(c > 1e-12 ? w / c : 1e300, s > 1e-12 ? 2 * h / s : 1e300);
  const double need = term + chord;
  const point mid{(r.f1.x + r.f2.x) / 2, (r.f1.y + r.f2.y) / 2, r.f1.z};
  point P = DimPolar(mid, T, -w / 2);
  P = DimPolar(P, T - kHalfPi, k * ts / 2);
  const bool doNotRotate = DoNotRotateTextDimLinear();
  r.fits = (need < r.value || (SavevarDimexe() < SavevarDmtxtoff() && doNotRotate)) ? 1 : 0;
  const bool mustPlace = (!r.fits && !SeriesRuns(r) && !doNotRotate) || !SavevarDimAutoText();
  r.placePrompt = !r.fits && !SeriesRuns(r) && !doNotRotate ? kPromptPlaceNoFit : kPromptPlaceAlways;
  if (!r.fits && !mustPlace) {
    // Outside, beyond the second extension line.
    P = DimPolar(r.f2, r.lineAngle, SavevarDmtxtoff() + term);
    P = DimPolar(P, T - kHalfPi, k * ts / 2);
  }
  EntDimension out = r.ent.dim;
  out.p4 = P;
  out.txtangle2 = T;
  out.txtplaced = mustPlace ? 1 : 0;
  r.ent.dim = out;
}

// The extension lines shown while the text waits for its place.
void ShowExtensionLines(const DimLinearState& r) {
  const EntDimension d = r.ent.dim;
  if (d.dinstd) return;
  auto show = [](point a, point b) {
    EntRecord l;
    EntInitDefault(l, kEntLine, 0);
    EntLine x = l.line;
    x.p1 = a;
    x.p2 = b;
    l.line = x;
    l.ltype = 1;
    l.weight = 1;
    ent_draw_dl(l, 1, false);
  };
  if (!d.dimse1) show(r.ext1[0], r.ext1[1]);
  if (!d.dimse2) show(r.ext2[0], r.ext2[1]);
}

void AttachString(EntRecord& e, const char* name, const std::string& value) {
  AtrRecord a;
  atr_init(a, kAtrString);
  SetAtrName(a, name);
  SetAtrString(a, value);
  if (atr_link2ent(a, e)) ent_store(e);
}
void AttachPoint(EntRecord& e, const char* name, point p) {
  AtrRecord a;
  atr_init(a, kAtrPoint);
  SetAtrName(a, name);
  a.value.pntVal = p;
  if (atr_link2ent(a, e)) ent_store(e);
}

// The plain texts of a dimension that is not associative.
void PlainTexts(DimLinearState& r) {
  const EntDimension d = r.ent.dim;
  const int32_t font = GetFontIndex(SavevarDimfont(), SavevarDmwinfont() ? 1 : 0);
  const double blank = txt_width(" ", font, SavevarDimtxtsz(), SavevarDmaspct(), 0);
  EntRecord templ;
  DimTemplateFromSettings(templ);
  const std::string prefix = SavevarDimPrefix() ? SavevarDimPrefixText() : std::string();
  DimPlainTextLayout(ShortDimLinear(r.text), r.typed ? "" : ShortDimLinear(r.numerator), r.typed ? "" : ShortDimLinear(r.denominator), prefix,
                     r.value, false, blank, templ, StateRec.props, d.p4, d.txtangle2);
}

// Stores the dimension; false when it could not be added (the series then
// keeps its last stored dimension as its base).
bool Store(DimLinearState& r) {
  EntDimension d = r.ent.dim;
  d.p3 = r.f1;
  d.txtfixang = r.lineAngle;
  d.dimint1 = r.series.position;
  EntProps props = StateRec.props;
  props.ltype = 1;
  props.weight = 1;
  props.pen = 0;
  props.spacing = 0;
  props.winltype = 1;
  SetSavevarDimInProgress(false);
  if (r.series.kind == kDimSeriesChain && Read_Ini_Bool("General", "Suppress Witness Line 1", true)) d.dimse1 = 1;
  r.ent.dim = d;
  bool stored = false;
  if (SavevarDimAssociative()) {
    r.ent.aux1 = SavevarDimKnockOut() ? (SavevarDimKnockOutBorder() ? 2 : 1) : 0;
    stored = ent_add2lyr(r.ent, props, SavevarCurrentLayer());
    if (!stored) return false;
    if (SavevarTxtuseplt() && SavevarDimLockTextSize() && !Read_Ini_Bool("General", "No LockSize", false)) {
      r.ent.dispflags = static_cast<uint8_t>(r.ent.dispflags | 1);
      ent_scaledep(r.ent, true, false);
      ent_update(r.ent);
    }
    if (r.key11) {
      r.ent.pen = 111;
      ent_update(r.ent);
    }
    if (SavevarDimKnockOut())
      AttachPoint(r.ent, "KnockOut_ENL", point{SavevarDimKnockOutEnlX(), SavevarDimKnockOutEnlY(), 0});
    if ((r.ent.dispflags & 1) && r.series.kind == kDimSeriesChain && r.justStored && !r.key11) {
      AttachPoint(r.ent, "*Frst_dmpt1*", r.chainFirst[0]);
      AttachPoint(r.ent, "*Frst_dmpt3*", r.chainFirst[2]);
    }
    if (SavevarDimPrefix()) AttachString(r.ent, "*Dim_Prefix*", SavevarDimPrefixText());
    if (SavevarDimSuffix()) AttachString(r.ent, "*Dim_Suffix*", SavevarDimSuffixText());
    if (SavevarDimSupressText()) AttachString(r.ent, "*Dim_NoDim*", "");
    if (SavevarDimensionsShown()) {
      PipeCtx c;
      pipe_draw(c);
      draw_ent_pipe(c, r.ent, 1, true);
    }
  } else {
    d.dimint2 = 0;
    r.ent.dim = d;
    r.ent.color = props.color;
    const int32_t keep = SavevarDimPieceOutput();
    SetSavevarDimPieceOutput(kDimOutAddNoText);
    PipeCtx c;
    pipe_draw(c);
    draw_ent_pipe(c, r.ent, 1, false);
    ModeRecord m;
    mode_init(m);
    mode_ss(m, kDimPieceSet);
    ent_pipe_scan(c, m, true, 1, true, false);
    ssClear(kDimPieceSet);
    SetSavevarDimPieceOutput(keep == kDimOutAddNoText ? kDimOutDraw : keep);
    stored = true;
  }
  // Series bookkeeping.
  r.series.direction = r.lineAngle;
  r.series.extDirection = r.extAngle;
  r.series.linePoint = r.loc;
  if (SeriesRuns(r) && !r.autoFirst) {
    if (r.series.kind == kDimSeriesChain) {
      r.series.second = r.p2;
    } else if (r.series.kind == kDimSeriesBaseline) {
      for (point& f : r.series.feet) f = DimPolar(f, r.series.extDirection, SavevarDimdli());
    }
  } else {
    r.series.first = r.p1;
    r.series.second = r.p2;
    r.series.feet[0] = r.ext1[1];
    r.series.feet[1] = r.ext2[1];
    r.chainFirst[0] = r.p1;
    r.chainFirst[1] = r.p2;
    r.chainFirst[2] = (r.ent.dispflags & 1) ? r.loc : ent_dimpointmove(r.ent, false, false);
  }
  if (!r.series.pickFlag) r.justStored = 1;
  r.series.listFlag = 1;
  if (!Read_Ini_Bool("General", "Automatically Group Dimensions", true)) lyr_endgroup(SavevarCurrentLayer());
  return stored;
}

// After building: store at once, ask for the text, or place it.
void Complete(DimLinearState& r, int32_t after) {
  Layout(r);
  if (EntDimension{r.ent.dim}.txtplaced) {
    r.angleOverride = 0;
    r.afterPlace = after;
    ShowExtensionLines(r);
    r.step = kDimLinearPlace;
    return;
  }
  if (!SavevarDimAssociative()) PlainTexts(r);
  Store(r);
  r.step = after;
}

// The user answered the placement: the text pieces of a plain dimension,
// then storing.
void FinishPlacement(DimLinearState& r) {
  if (!SavevarDimAssociative()) PlainTexts(r);
  Store(r);
  r.step = r.afterPlace;
}

void ToEscape(DimLinearState& r, int32_t key, int32_t resume) {
  r.pendingKey = key;
  r.escResume = resume;
  r.step = kDimLinearEscape;
}

// ---- the main menu ----

// One more dimension after a chain of automatic dimensioning: from the
// series' first to its last point, its line one increment further out and
// its extension lines starting where those of the chain end.
bool AdvanceOffered(const DimLinearState& r) { return r.lastKind == kDimSeriesChain && r.validLength; }

void BaselineAdvance(DimLinearState& r) {
  SetSavevarDimSeriesActive(true);
  const point a = r.series.first, b = r.series.second;
  r.loc = DimPolar(r.series.linePoint, r.series.extDirection, SavevarDimdli());
  // The outer ends of the first dimension's extension lines (kept with the
  // series) and of the last one's.
  const point k1 = r.series.feet[0], k2 = r.series.feet[1];
  const point k3 = DimPolar(r.f1, r.extAngle, SavevarDimexe()), k4 = DimPolar(r.f2, r.extAngle, SavevarDimexe());
  const point k = DistDimLinear(b, k1) >= DistDimLinear(b, k2) ? k1 : k2;
  SetSavevarDimexo2(SavevarDimexo1() + DistDimLinear(a, k));
  const point kk = DistDimLinear(a, k3) >= DistDimLinear(a, k4) ? k3 : k4;
  SetSavevarDimexo1(SavevarDimexo1() + DistDimLinear(b, kk));
  r.p1 = a;
  r.p2 = b;
  r.key11 = 1;
}

void MainLabelsDimLinear() {
  Lblsinit();
  const int32_t o = SavevarDimOrientation();
  for (int32_t i = 0; i < 4; ++i) lblsetti(i + 1, 290 + i, o == i);
  lblsetti(5, 439, SavevarDimAssociative());
  Lblseti(6, 49);
  Lblseti(7, 451);
  if (SavevarDimAssociative()) lblsetti(8, 1288, SavevarDimUnitOverride() != 0);
  Lblseti(12, 1125);
  Lblseti(13, 369);
  Lblseti(14, 370);
  Lblseti(15, 371);
  Lblseti(16, 452);
  Lblseti(17, -497);
  Lblseti(18, 443);
  Lblseti(20, kDimLinearLabelExit);
}

void MainKeyDimLinear(DimLinearState& r, int32_t key) {
  const int32_t f = FnKeyConv(key);
  if (f >= 1 && f <= 4) {
    SetSavevarDimOrientation(f - 1);
    wrterri(694 + f - 1, true);
    if (f == 4) r.step = kRotate;
    return;
  }
  switch (f) {
    case 5:
      SetSavevarDimAssociative(!SavevarDimAssociative());
      wrterri(SavevarDimAssociative() ? 1022 : 1023, true);
      return;
    case 6: r.step = kDimLinearPick; return;
    case 7:
      r.series.kind = SavevarAutosty();
      SetSavevarDimSeriesActive(true);
      r.step = kDimLinearAuto;
      return;
    case 8:
      if (!SavevarDimAssociative()) break;
      if (SavevarDimUnitOverride() != 0) SetSavevarDimUnitOverride(0);
      else r.step = kDimLinearUnits;
      return;
    case 9:
    case 10:
      if (!r.justStored) break;
      r.series.kind = f == 9 ? kDimSeriesBaseline : kDimSeriesChain;
      BackUpSeries(r);
      r.step = SavevarDimSeriesActive() ? kSeriesStep : kSeriesPoint;
      return;
    case 11:
      if (!AdvanceOffered(r)) break;
      BaselineAdvance(r);
      if (SavevarFixddis()) {
        BuildDimLinear(r);
        Complete(r, kDimLinearMain);
        SetSavevarDimSeriesActive(false);
      } else {
        r.step = kAdvancePos;
      }
      return;
    case 12: BackUpOffsets(r); r.step = kStyleFiles; return;
    case 13: r.step = kDimLinearTextMenu; return;
    case 14: r.step = kDimLinearLinesMenu; return;
    case 15: r.step = kDimLinearArrowsMenu; return;
    case 16: r.step = kAutoMenu; return;
    case 17: r.step = kDimLinearExplode; return;
    case 18: r.step = kChange; return;
    case 20:
      lyr_endgroup(SavevarCurrentLayer());
      r.step = kDimLinearDone;
      return;
    default: break;
  }
  ToEscape(r, key, kDimLinearMain);
}

// ---- the units sub-menu ----

constexpr int32_t kUnitLabels[11] = {83, 84, 85, 446, 447, 592, 86, 553, 552, 990, 991};
constexpr int32_t kUnitValues[11] = {100, 101, 102, 104, 105, 108, 103, 106, 107, 109, 110};

bool PlacesUnit(int32_t o) { return o == 102 || o == 103 || o == 105 || o == 106 || o == 107; }

void ShowPlaces() {
  if (SavevarDimUnitFixedPlaces())
    wrterr(msg_get(1624) + std::to_string(SavevarDimUnitPlaces()) + msg_get(1625), true);
  else
    wrterri(1614, true);
}

void UnitLabelsDimLinear() {
  Lblsinit();
  const int32_t o = SavevarDimUnitOverride();
  for (int32_t i = 0; i < 11; ++i) lblsetti(i + 1, kUnitLabels[i], o == kUnitValues[i]);
  if (o != 0 && o != 109 && o != 110) lblsetti(13, 554, !SavevarDimUnitNoMarks());
  if (PlacesUnit(o)) lblsetti(14, 657, !SavevarDimUnitFixedPlaces());
  if (o == 100 || o == 104) {
    lblsetti(15, 993, SavevarDimUnitStacked() != 0);
    for (int32_t i = 0; i < 4; ++i) lblsetti(16 + i, 1264 + i, SavevarDimUnitFraction() == static_cast<double>(1 << i));
  }
  Lblseti(20, kDimLinearLabelExit);
}

void UnitKeyDimLinear(DimLinearState& r, int32_t key) {
  const int32_t f = FnKeyConv(key);
  const int32_t o = SavevarDimUnitOverride();
  if (f >= 1 && f <= 11) {
    SetSavevarDimUnitOverride(kUnitValues[f - 1]);
  } else if (f == 13) {
    if (o == 109 || o == 110) return;
    SetSavevarDimUnitNoMarks(SavevarDimUnitNoMarks() ? 0 : 1);
    wrterri(SavevarDimUnitNoMarks() ? 1168 : 1167, true);
  } else if (f == 14 && PlacesUnit(o)) {
    SetSavevarDimUnitFixedPlaces(SavevarDimUnitFixedPlaces() ? 0 : 1);
    ShowPlaces();
    wrtcoords();
  } else if (f == 15 && PlacesUnit(o) && SavevarDimUnitFixedPlaces()) {
    r.places = SavevarDimUnitPlaces();
    r.step = kDimLinearPlaces;
  } else if (f == 15 && (o == 100 || o == 104)) {
    SetSavevarDimUnitStacked(SavevarDimUnitStacked() ? 0 : 1);
    wrterri(SavevarDimUnitStacked() ? 2828 : 2829, true);
  } else if (f >= 16 && f <= 19 && (o == 100 || o == 104)) {
    SetSavevarDimUnitFraction(static_cast<double>(1 << (f - 16)));
  } else if (f == 20) {
    r.step = kDimLinearMain;
  }
}

// ---- entering, continuing, asking ----

void Enter(DimLinearState& r) {
  r = DimLinearState{};
  BackUpOffsets(r);
  SetSavevarDimensionsShown(true);
  wrtstat();
  r.placePrompt = kPromptPlaceNoFit;
  r.series.kind = kDimSeriesSingle;
  r.lastKind = kDimSeriesSingle;
  const int32_t o = SavevarDimOrientation();
  if (o >= 0 && o <= 3) wrterri(694 + o, true);
  if (SavevarDmaspct() < 1e-6) SetSavevarDmaspct(1.0);
  r.step = kDimLinearMain;
  if (SavevarDmdirect()) {
    r.series.kind = SavevarAutosty();
    r.series.listFlag = 0;
    SetSavevarDimSeriesActive(true);
    r.step = kDimLinearAuto;
  }
}

// ---- automatic dimensioning ----

// After the first dimension of a point list: a chain drops the points too
// close to their predecessors; the pairs left follow as a series.
void AutoAfterFirst(DimLinearState& r) {
  r.autoFirst = 0;
  if (r.series.kind == kDimSeriesChain) DimThinList(r.autoList, r.autoIndex, r.autoLast);
  r.step = r.autoIndex <= r.autoLast ? kAutoStep : kDimLinearMain;
  if (r.step == kDimLinearMain) EndAutoSeries(r);
}

// Builds the dimension of the pair p1, p2 on the series' line and stores it
// (or asks its text or place first); `after` follows.
void AutoDimension(DimLinearState& r, int32_t after) {
  r.loc = r.series.linePoint;
  BuildDimLinear(r);
  if (!SavevarDimAssociative()) {
    r.resume = after;
    SetShortDimLinear(r.defaultText, ShortDimLinear(r.text));
    r.step = kTextEntrySeries;
    return;
  }
  Complete(r, after);
}

// Menu 313 came back: the first pair of its list, or nothing.
void AutoReturned(DimLinearState& r) {
  if (!r.auto313.found || r.auto313.count < 2) {
    if (r.listUsed) {
      r.lastKind = SavevarAutosty();
      r.series.kind = kDimSeriesSingle;
      r.validLength = 1;
      SetSavevarDimSeriesActive(false);
    }
    r.step = kDimLinearMain;
    return;
  }
  r.listUsed = 1;
  r.series.kind = SavevarAutosty() == kDimSeriesChain ? kDimSeriesChain : kDimSeriesBaseline;
  SetSavevarDimSeriesActive(true);
  BackUpSeries(r);
  lyr_endgroup(SavevarCurrentLayer());
  r.autoLast = r.auto313.count;
  const int32_t index = std::clamp(r.auto313.index, 2, r.autoLast);
  r.p1 = point{r.autoList[0].x, r.autoList[0].y, SavevarZBase()};
  r.p2 = point{r.autoList[index - 1].x, r.autoList[index - 1].y, SavevarZBase()};
  r.autoIndex = index + 1;
  r.series.position = 0;
  if (!Measure(r)) {
    // The list spans nothing measurable: ask for the next measuring line.
    EndAutoSeries(r);
    r.step = kDimLinearAuto;
    return;
  }
  r.autoFirst = 1;
  AutoDimension(r, kAutoFirstDone);
}

// The next pair of the list after the series step, or, when none is left,
// the next measuring line.
void AutoNext(DimLinearState& r) {
  const int32_t mode = r.series.kind == kDimSeriesChain ? 1 : 0;
  while (DimNextPair(r.autoList, r.autoIndex, r.autoLast, mode, r.p1, r.p2)) {
    if (!Measure(r)) continue;
    AutoDimension(r, kAutoStep);
    return;
  }
  EndAutoSeries(r);
  r.step = kDimLinearAuto;
}

void ContinueDimLinear(DimLinearState& r) {
  const PointRequest& p = r.request.pick;
  const bool isPoint = p.kind == 0;
  const int32_t key = p.kind == 2 ? p.key : 0;
  switch (r.step) {
    case kDimLinearMain:
      if (isPoint) {
        lyr_endgroup(SavevarCurrentLayer());
        ClearSeries(r);
        r.p1 = PickedPointDimLinear(p);
        r.step = kDimLinearSecond;
      } else if (key) {
        MainKeyDimLinear(r, key);
      }
      return;
    case kRotate:
      if (std::isfinite(r.extraAngle)) SetSavevarDimRotateAngle(r.extraAngle);
      r.extraAngle = 0;
      r.step = kDimLinearMain;
      return;
    case kDimLinearPick:
      if (!r.pick312.found) {
        r.step = kDimLinearMain;
        return;
      }
      r.p1 = r.pick312.p1;
      r.p2 = r.pick312.p2;
      if (Measure(r)) r.step = kLinePosPicked;
      return;
    case kDimLinearAuto: AutoReturned(r); return;
    case kAutoStep: AutoNext(r); return;
    case kDimLinearSecond:
      Cursor().rubber_line = 0;
      if (isPoint) {
        r.p2 = PickedPointDimLinear(p);
        if (Measure(r)) r.step = kLinePos;
      } else if (key == kKeyExitCode) {
        r.step = kDimLinearMain;
      } else if (key) {
        ToEscape(r, key, kDimLinearSecond);
      }
      return;
    case kAdvancePos:
      // A point places the line; the exit key keeps the offered place.
      if (r.linePos.result == 0) r.loc = r.linePos.pick;
      else if (r.linePos.result == 2 && r.linePos.key != kKeyExitCode) {
        ToEscape(r, r.linePos.key, kAdvancePos);
        return;
      }
      BuildDimLinear(r);
      if (!SavevarDimAssociative()) {
        r.resume = kDimLinearMain;
        SetShortDimLinear(r.defaultText, ShortDimLinear(r.text));
        r.step = kTextEntry;
      } else {
        Complete(r, kDimLinearMain);
      }
      SetSavevarDimSeriesActive(false);
      r.lastKind = kDimSeriesSingle;
      r.validLength = 0;
      return;
    case kLinePos:
    case kLinePosPicked: {
      const int32_t back = r.step == kLinePos ? kDimLinearMain : kDimLinearPick;
      if (r.linePos.result == 0) {
        r.loc = r.linePos.pick;
        BuildDimLinear(r);
        if (!SavevarDimAssociative()) {
          r.resume = back;
          SetShortDimLinear(r.defaultText, ShortDimLinear(r.text));
          r.step = kTextEntry;
          return;
        }
        Complete(r, back);
      } else if (r.linePos.key == kKeyExitCode) {
        r.step = kDimLinearMain;
      } else if (r.linePos.result == 2) {
        ToEscape(r, r.linePos.key, r.step);
      }
      return;
    }
    case kTextEntry:
    case kTextEntrySeries: {
      if (r.request.field.answerKind == 0) {
        const std::string typed = ShortDimLinear(r.text);
        if (typed != ShortDimLinear(r.defaultText)) r.typed = 1;
        double v = 0;
        if (todis(typed, v) && std::isfinite(v)) {
          r.typed = 0;
          EntDimension d = r.ent.dim;
          d.measlen = v;
          r.ent.dim = d;
        } else {
          r.numerator[0] = 0;
          r.denominator[0] = 0;
        }
      } else {
        SetShortDimLinear(r.text, ShortDimLinear(r.defaultText));
      }
      Complete(r, r.resume);
      r.typed = 0;
      return;
    }
    case kDimLinearPlace: {
      const DimTextPosRequest& q = r.textPos;
      if (q.result == 0) {
        EntDimension d = r.ent.dim;
        d.p4 = q.pick;
        d.txtangle2 = r.angleOverride ? r.lineAngle + r.extraAngle : r.textAngle;
        r.ent.dim = d;
        r.fits = 0;
        FinishPlacement(r);
        return;
      }
      const int32_t f = q.result == 2 ? FnKeyConv(q.key) : 0;
      if (f == 1) {
        r.angleOverride = r.angleOverride ? 0 : 1;
        if (r.angleOverride) r.step = kExtraAngle;
      } else if (f == 3) {
        EntDimension d = r.ent.dim;
        d.hasextra = 1;
        r.ent.dim = d;
        r.step = kLeader;
      } else if (f == 6) {
        r.step = kPlaceTextMenu;
      } else if (q.result == 2 && q.key == kKeyExitCode) {
        EntDimension d = r.ent.dim;
        d.txtplaced = 0;
        r.ent.dim = d;
        FinishPlacement(r);
      } else if (q.result == 2 && IsDisplayKey(q.key)) {
        ToEscape(r, q.key, kPreview);
      }
      return;
    }
    case kExtraAngle:
      if (!std::isfinite(r.extraAngle)) r.extraAngle = 0;
      r.textAngle = r.lineAngle + r.extraAngle;
      r.step = kDimLinearPlace;
      return;
    case kPlaceTextMenu:
      Layout(r);
      {
        EntDimension d = r.ent.dim;
        d.txtplaced = 1;
        r.ent.dim = d;
      }
      r.step = kDimLinearPlace;
      return;
    case kLeader: {
      EntDimension d = r.ent.dim;
      if (d.nextra < 2) {
        d.hasextra = 0;
        r.ent.dim = d;
        r.step = kDimLinearPlace;
        return;
      }
      d.txtplaced = 0;
      r.ent.dim = d;
      Store(r);
      r.step = r.afterPlace;
      return;
    }
    case kSeriesPoint:
      if (isPoint) {
        r.p2 = PickedPointDimLinear(p);
        r.step = kSeriesStep;
      } else if (key == kKeyExitCode) {
        ClearSeries(r);
        r.justStored = 1;
        r.step = kDimLinearMain;
      } else if (FnKeyConv(key) == 1 && r.series.kind == kDimSeriesChain) {
        r.step = kSeriesLine;
      } else if (key) {
        ToEscape(r, key, kSeriesPoint);
      }
      return;
    case kSeriesLine:
      if (isPoint) {
        r.series.linePoint = PickedPointDimLinear(p);
        r.lineChanged = 1;
        r.step = kSeriesPoint;
      } else if (key == kKeyExitCode) {
        r.step = kDimLinearMain;
      }
      return;
    case kSeriesStep: {
      if (!Measure(r)) {
        r.step = kSeriesPoint;
        return;
      }
      r.loc = r.series.linePoint;
      BuildDimLinear(r);
      if (r.lineChanged) {
        if (r.series.kind == kDimSeriesBaseline) SetSavevarDimdli(r.backDli);
        else SetSavevarDimexo2(r.backExo2);
        r.lineChanged = 0;
      }
      if (r.series.kind == kDimSeriesChain) {
        SetSavevarDimse1(r.backSe1 != 0);
        SetSavevarDimse2(r.backSe2 != 0);
      }
      if (!SavevarDimAssociative()) {
        r.resume = kSeriesPoint;
        SetShortDimLinear(r.defaultText, ShortDimLinear(r.text));
        r.step = kTextEntrySeries;
        return;
      }
      Complete(r, kSeriesPoint);
      return;
    }
    case kDimLinearTextMenu:
    case kDimLinearLinesMenu:
    case kDimLinearArrowsMenu:
    case kAutoMenu:
      BackUpOffsets(r);
      r.step = kDimLinearMain;
      return;
    case kDimLinearExplode:
    case kChange: r.step = kDimLinearMain; return;
    case kDimLinearEscape: r.step = r.escResume; return;
    case kStyleFiles: {
      const int32_t f = key ? FnKeyConv(key) : 0;
      if (f == 1) DimStyleLoad(r.backExo1, r.backExo2);
      else if (f == 2) DimStyleSave();
      else if (f == 20) r.step = kDimLinearMain;
      return;
    }
    case kDimLinearUnits:
      if (key) UnitKeyDimLinear(r, key);
      return;
    case kDimLinearPlaces:
      SetSavevarDimUnitPlaces(std::clamp(r.places, 0, 12));
      ShowPlaces();
      r.step = kDimLinearUnits;
      return;
    default: r.step = kDimLinearDone; return;
  }
}

int32_t AskDimLinear(DimLinearState& r) {
  int32_t next = kResultDone;
  switch (r.step) {
    case kDimLinearMain:
      SetSavevarDimexo1(r.backExo1);
      SetSavevarDimexo2(r.backExo2);
      MainLabelsDimLinear();
      if (r.justStored) {
        Lblseti(9, 294);
        Lblseti(10, 295);
      }
      if (AdvanceOffered(r)) Lblseti(11, 456);
      lblson1();
      wrtlvli(55);
      wrtmsgi(422, true);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kRotate:
      wrtlvli(293);
      r.extraAngle = SavevarDimRotateAngle();
      callGetang(698, &r.extraAngle, 1, &r.request.dis, &next);
      return next;
    case kDimLinearPick:
      wrtlvli(55);
      r.pick312 = DimPickArgs{};
      r.pick312.series = &r.series;
      MState().next_args = &r.pick312;
      return kMenuDimPick;
    case kDimLinearAuto:
      r.auto313 = DimAutoArgs{&r.series, r.autoList, 0, 0, 0};
      MState().next_args = &r.auto313;
      return kMenuDimAutoPoints;
    case kAutoFirstDone:
      AutoAfterFirst(r);
      return AskDimLinear(r);
    case kAutoStep:
      r.step310 = DimSeriesStepArgs{&r.series, &r.p1, &r.p2, 0,
                                    static_cast<uint8_t>(r.series.kind == kDimSeriesBaseline ? 1 : 0)};
      MState().next_args = &r.step310;
      return kMenuDimSeriesStep;
    case kDimLinearSecond:
      Lblsinit();
      Lblseti(20, kDimLinearLabelExit);
      lblson1();
      wrtlvli(55);
      wrtmsgi(423, true);
      Cursor().ref_point = r.p1;
      Cursor().rubber_line = 1;
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kAdvancePos:
    case kLinePos:
    case kLinePosPicked:
      Lblsinit();
      lblson1();
      wrtlvli(55);
      wrtmsgi(SavevarFixddis() ? 1038 : 424, true);
      if (r.step == kAdvancePos) Cursor().ref_point = r.loc;  // the offered place
      r.ext1[0] = r.p1;
      r.ext1[1] = r.p2;
      r.linePos = DimLinePosRequest{};
      r.linePos.points = r.ext1;
      MState().next_args = &r.linePos;
      return kMenuDimLinePos;
    case kTextEntry:
    case kTextEntrySeries:
      Lblsinit();
      lblson1();
      wrtmsgi(420, true);
      SetShortDimLinear(r.text, ShortDimLinear(r.defaultText));
      r.request.field = FieldRequest{};
      // Keyboard shortcuts stay off while the user types the text.
      SetTextEntryFlag(true);
      callDgetstr132(r.text, 80, &r.request.field, &next);
      return next;
    case kDimLinearPlace:
      Lblsinit();
      lblsetti(1, 26, r.angleOverride != 0);
      Lblseti(3, 373);
      Lblseti(6, 369);
      Lblseti(20, kDimLinearLabelExit);
      lblson1();
      wrtmsgi(r.placePrompt, true);
      r.textPos = DimTextPosRequest{};
      r.textPos.width = r.textWidth;
      r.textPos.angle = r.angleOverride ? r.lineAngle + r.extraAngle : r.textAngle;
      MState().next_args = &r.textPos;
      return kMenuDimTextPos;
    case kExtraAngle:
      wrterri(853, true);
      callGetang(364, &r.extraAngle, 1, &r.request.dis, &next);
      return next;
    case kDimLinearTextMenu:
    case kDimLinearLinesMenu:
    case kDimLinearArrowsMenu:
    case kAutoMenu:
    case kPlaceTextMenu:
      r.kindArg = kDimKindLinear;
      MState().next_args = &r.kindArg;
      return r.step == kPlaceTextMenu ? kMenuDimText : kMenuDimText + (r.step - kDimLinearTextMenu);
    case kLeader: {
      r.leader = DimLeaderArgs{};
      r.leader.dim = &r.ent;
      std::memcpy(r.leader.value, r.text, sizeof r.text);
      std::memcpy(r.leader.numerator, r.numerator, sizeof r.numerator);
      std::memcpy(r.leader.denominator, r.denominator, sizeof r.denominator);
      MState().next_args = &r.leader;
      return kMenuDimLeader;
    }
    case kSeriesPoint:
      Lblsinit();
      if (r.series.kind == kDimSeriesChain) {
        Lblseti(1, 363);
        wrtlvli(295);
      } else {
        wrtlvli(294);
      }
      Lblseti(20, kDimLinearLabelExit);
      lblson1();
      wrtmsgi(725, true);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kSeriesLine:
      Lblsinit();
      Lblseti(1, 363);
      Lblseti(20, kDimLinearLabelExit);
      lblson1();
      wrtmsgi(850, true);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kSeriesStep:
      r.step310 = DimSeriesStepArgs{&r.series, &r.p1, &r.p2, 0,
                                    static_cast<uint8_t>(r.series.kind == kDimSeriesBaseline ? 1 : 0)};
      MState().next_args = &r.step310;
      return kMenuDimSeriesStep;
    case kDimLinearEscape:
      callGlobalesc(r.pendingKey, &r.request.value, &next);
      return next;
    case kDimLinearExplode:
      MState().next_args = nullptr;
      return kMenuDimExplode;
    case kChange:
      callMenu314(&next);
      return next;
    case kPreview: {
      const EntDimension d = r.ent.dim;
      (void)d;
      ShowExtensionLines(r);
      r.step = kDimLinearPlace;
      return AskDimLinear(r);
    }
    case kStyleFiles:
      Lblsinit();
      Lblseti(1, 859);
      Lblseti(2, 860);
      Lblseti(20, kDimLinearLabelExit);
      lblson1();
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kDimLinearUnits:
      UnitLabelsDimLinear();
      lblson1();
      wrtlvli(1388);
      wrtmsgi(194, true);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kDimLinearPlaces:
      callGetint(4321, &r.places, 2, 1, &r.request.integer, &next);
      return next;
    default:
      SetSavevarDimPieceOutput(kDimOutDraw);
      return kResultDone;
  }
}

}  // namespace

int32_t DimLinearMenu(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(DimLinearState));
    return kResultDone;
  }
  DimLinearState& r = OwnRecordDimLinear<DimLinearState>(record);
  SetTextEntryFlag(false);
  if (action == kActionEnter) {
    Enter(r);
  } else if (action == kActionCancel) {
    Cursor().rubber_line = 0;
    SetSavevarDimPieceOutput(kDimOutDraw);
    SetSavevarDimInProgress(false);
    lyr_endgroup(SavevarCurrentLayer());
    return kResultDone;
  } else {
    ContinueDimLinear(r);
  }
  return AskDimLinear(r);
}

// ---- menu 310: the series step ----

void DimSeriesStep(DimSeriesStepArgs& a) {
  if (!a.series || !a.p1 || !a.p2) return;
  DimSeries& s = *a.series;
  if (SavevarDimSeriesActive()) *a.p2 = s.second;
  else Cursor().ref_point = *a.p2;
  const point p2 = *a.p2;
  auto farther = [](const DimSeries& q, point from) {
    return DistDimLinear(from, q.feet[1]) > DistDimLinear(from, q.feet[0]) ? q.feet[1] : q.feet[0];
  };
  if (s.kind == kDimSeriesBaseline) {
    const double c = SavevarDimdli() * std::cos(s.extDirection), sn = SavevarDimdli() * std::sin(s.extDirection);
    if (a.b) s.linePoint = point{s.linePoint.x + c, s.linePoint.y + sn, s.linePoint.z};
    *a.p1 = s.first;
    const point F = farther(s, p2);
    SetSavevarDimexo2(SavevarDimexo1() + DistDimLinear(*a.p1, F));
    ++s.position;
  } else if (s.kind == kDimSeriesChain) {
    *a.p1 = SavevarDimSeriesActive() ? s.first : s.second;
    if (a.a) {
      SetSavevarDimse1(false);
      const point F = farther(s, s.second);
      SetSavevarDimexo2(SavevarDimexo1() + DistDimLinear(s.first, F));
    }
  }
}

int32_t DimSeriesStepMenu(int32_t /*menu*/, uint8_t action, void** /*record*/, void** args) {
  if (action == kActionSize) {
    MState().local_size = 4;
    return kResultDone;
  }
  if (action == kActionEnter && args && *args) DimSeriesStep(*static_cast<DimSeriesStepArgs*>(*args));
  return kResultDone;
}

// ---- menu 312: the entity pick ----

int32_t DimPickMenu(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(DimPickState));
    return kResultDone;
  }
  DimPickState& r = OwnRecordDimLinear<DimPickState>(record);
  auto* a = static_cast<DimPickArgs*>(args ? *args : nullptr);
  if (action == kActionEnter) {
    r = DimPickState{};
    r.step = 1;
  } else if (action == kActionCancel) {
    if (a) a->found = 0;
    return kResultDone;
  } else {
    const PointRequest& p = r.request;
    if (p.kind == 2 && p.key == kKeyExitCode) {
      if (a) a->found = 0;
      return kResultDone;
    }
    if (p.kind == 0 && a) {
      const point at = PickedPointDimLinear(p);
      ModeRecord m;
      mode_init(m);
      mode_lyr(m, 1);
      EntRecord e;
      if (ent_pick_near(e, at, m, 0, false)) {
        const int32_t kind = e.kind;
        bool ok = true;
        if (kind == kEntLine) {
          a->p1 = e.line.p1;
          a->p2 = e.line.p2;
        } else if (kind == kEntCircle || kind == kEntArc) {
          const EntCircle c = e.circle;
          if (kind == kEntArc) {
            a->p1 = DimPolar(c.centre, c.startang, c.radius);
            a->p2 = DimPolar(c.centre, c.endang, c.radius);
          } else {
            double t = 0;
            switch (SavevarDimOrientation()) {
              case 1: t = kHalfPi; break;
              case 2: t = DimAngle(c.centre, at); break;
              case 3: t = SavevarDimRotateAngle(); break;
              default: break;
            }
            a->p1 = DimPolar(c.centre, t, c.radius);
            a->p2 = DimPolar(c.centre, t, -c.radius);
          }
        } else {
          // Walls answer once the architectural objects give their
          // point lists.
          ok = false;
        }
        if (ok) {
          ent_draw_dl(e, 0, true);
          ent_draw_dl(e, 1, true);
          if (a->series) {
            a->series->pointsReturned = 1;
            a->series->pickFlag = 1;
            a->series->position = 1;
          }
          a->found = 1;
          return kResultDone;
        }
        wrterri(693, true);
      }
    }
  }
  if (a && a->series) a->series->pointsReturned = 0;
  lblsinit1();
  lblson1();
  wrtmsgi(692, true);
  int32_t next = kResultDone;
  callGetpoint(0, &r.request, 0, &next);
  return next;
}

void RegisterDimensionLinearStates() {
  RegisterStateProc(kMenuDimLinear, &DimLinearMenu);
  RegisterStateProc(kMenuDimSeriesStep, &DimSeriesStepMenu);
  RegisterStateProc(kMenuDimPick, &DimPickMenu);
}

}  // namespace krvn
