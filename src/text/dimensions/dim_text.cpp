#include "core/math_constants.h"
#include "text/dimensions/dim_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "core/angles.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/message_generation.h"
#include "core/messages.h"
#include "core/number_format.h"
#include "core/numbers.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "display/redraw.h"
#include "fonts/font_cache.h"

namespace krvn {

namespace {

constexpr double kTiny = 1e-12;

std::string Cut(std::string s) {
  if (s.size() > static_cast<size_t>(kDimTextWidth)) s.resize(kDimTextWidth);
  return s;
}

bool Abnt() {
  static const bool on = Read_Ini_Bool("General", "ABNT", false);
  return on;
}

int32_t UnitType() { return SavevarUnitSystem(); }

bool StackedShown(const std::string& numerator) {
  const int32_t u = UnitType();
  return (u == kUnitFeetInchFraction || u == kUnitInchFraction) && !numerator.empty() && SavevarStackedFractions();
}

point Along(point p, double a, double d) { return point{p.x + d * std::cos(a), p.y + d * std::sin(a), p.z}; }

std::array<point, 4> Box(const EntRecord& t) {
  std::array<point, 4> c{};
  txt_extent(t, c);
  return c;
}

}  // namespace

std::string DimValueText::Measuring(bool unitMarks) const {
  std::string s = main;
  if (!numerator.empty() && !denominator.empty()) {
    s += "-";
    if (unitMarks) s += "'";
  }
  if (!suffix.empty()) {
    if (!s.empty()) s += " ";
    s += suffix;
  }
  return Cut(s);
}

DimValueText DimFormatValue(double value, int32_t unitType, bool suppressed, const std::string& prefix,
                            const std::string& suffix) {
  DimValueText v;
  if (unitType < 0 || unitType > kUnitGroupedMillimetres) unitType = 0;
  cvdisstx(v.main, kDimTextWidth, v.numerator, value, kDimTextWidth, v.denominator, kDimTextWidth, unitType);
  v.suppressed = suppressed;
  if (suppressed) {
    v.main.clear();
    v.numerator.clear();
    v.denominator.clear();
  }
  v.main = Cut(prefix + v.main);
  v.suffix = Cut(suffix);
  return v;
}

namespace {

// Everything the distance formatter reads besides the value and the unit
// type: the drawing's unit settings, the separators, the leading-zero
// preference, and the state of the message texts (the unit labels and the
// too-large text come from them, in the language loaded).
struct FormatInputs {
  double fraction;
  double increment;
  int32_t places;
  int32_t roundMode;
  uint64_t messages;
  bool noMarks;
  bool stacked;
  bool fixed;
  bool roundOff;
  bool thousandsComma;
  bool leadingZero;
  char decimalSep;
  char thousandsSep;
  bool operator==(const FormatInputs&) const = default;
};

FormatInputs CurrentFormatInputs() {
  return {SavevarFractionFactor(),   SvRoundOffIncrement(),     SavevarDecimalPlaces(),
          SvRoundOffMode(),          msg_text_generation(),     SavevarNoUnitMarks(),
          SavevarStackedFractions(), SavevarFixedDecimals(),    SvRoundOff(),
          SavevarThousandsComma(),   Prefs.MetersShowLeadingZero, SystemDecimalSeparator(),
          SystemThousandsSeparator()};
}

// The value texts of dimensions without attributes, kept in the order the
// dimensions are drawn, for one set of formatter inputs. A redraw formats
// the same values in the same order again and again, and the formatting
// costs more than drawing the text; a table looked up at random costs as
// much in cache misses, so the next expected entry is tried first. An entry
// is given only for the same measured value and unit type: an edited
// dimension measures another value and is formatted again, as is one drawn
// out of the usual order (its entry is replaced); a changed setting or
// message text selects another set. A few sets are kept: dimensions with
// units of their own change the inputs while they are drawn and back
// afterwards.
struct ValueKey {
  uint64_t bits;
  int32_t unit;
  bool operator==(const ValueKey&) const = default;
};
struct ValueEntry {
  ValueKey key;
  DimValueText text;
};
struct ValueSet {
  FormatInputs inputs{};
  uint64_t lastUse = 0;
  std::vector<ValueEntry> order;
  size_t next = 0;  // the entry the next dimension drawn is expected at
};
constexpr size_t kValueSets = 4;
constexpr size_t kValuesPerSet = size_t{1} << 16;  // about 10 MB a set

struct ValueCache {
  std::array<ValueSet, kValueSets> sets;
  size_t current = 0;
  uint64_t uses = 0;
  bool any = false;
};
ValueCache& Values() {
  static ValueCache cache;
  return cache;
}

ValueSet& SetFor(const FormatInputs& in) {
  ValueCache& c = Values();
  ++c.uses;
  if (c.any && c.sets[c.current].inputs == in) {
    c.sets[c.current].lastUse = c.uses;
    return c.sets[c.current];
  }
  size_t oldest = 0;
  for (size_t i = 0; i < kValueSets; ++i) {
    ValueSet& s = c.sets[i];
    if (s.lastUse != 0 && s.inputs == in) {
      c.current = i;
      s.lastUse = c.uses;
      return s;
    }
    if (s.lastUse < c.sets[oldest].lastUse) oldest = i;
  }
  ValueSet& s = c.sets[oldest];
  s.order.clear();
  s.next = 0;
  s.inputs = in;
  s.lastUse = c.uses;
  c.current = oldest;
  c.any = true;
  return s;
}

// A value the kept texts do not hold at the expected place: formatted and
// kept there. Out of line, as are the other paths a redraw does not take:
// a redraw finds every text kept, and with the formatting inline the
// regeneration's code no longer fit the processor's instruction cache.
[[gnu::noinline, gnu::cold]] const DimValueText& FormatAndKeep(ValueSet& set, const ValueKey& key, double value,
                                                               int32_t unitType) {
  std::vector<ValueEntry>& order = set.order;
  DimValueText text = DimFormatValue(value, unitType, false, std::string(), std::string());
  if (set.next < order.size()) {
    order[set.next] = ValueEntry{key, std::move(text)};
    return order[set.next++].text;
  }
  if (order.size() >= kValuesPerSet) {
    order.clear();
    set.next = 0;
  }
  order.push_back(ValueEntry{key, std::move(text)});
  set.next = order.size();
  return order.back().text;
}

const DimValueText& KeptValueText(ValueSet& set, const ValueKey& key, double value, int32_t unitType) {
  std::vector<ValueEntry>& order = set.order;
  if (set.next < order.size() && order[set.next].key == key) return order[set.next++].text;
  // A new redraw begins with the first dimension again.
  if (!order.empty() && order.front().key == key) {
    set.next = 1;
    return order.front().text;
  }
  return FormatAndKeep(set, key, value, unitType);
}

// The text of a dimension with attributes, or of one not to be kept.
[[gnu::noinline, gnu::cold]] const DimValueText& OwnValueText(const EntRecord& dim, double value, int32_t unitType,
                                                              DimValueText& own) {
  std::string prefix, suffix;
  if (isnil(dim.atrfirst)) {
    own = DimFormatValue(value, unitType, false, prefix, suffix);
    return own;
  }
  TKVAddrSpace* space = AddrSpaceFromId(dim.space);
  AtrRecord a;
  const bool noDim = atr_findin(space, dim.atrfirst, "*Dim_NoDim*", a);
  if (atr_findin(space, dim.atrfirst, "*Dim_Prefix*", a)) prefix = AtrString(a);
  if (atr_findin(space, dim.atrfirst, "*Dim_Suffix*", a)) suffix = AtrString(a);
  own = DimFormatValue(value, unitType, noDim, prefix, suffix);
  return own;
}

const GlobalResetRegistration kValueCacheReset([] { Values() = ValueCache{}; });

}  // namespace

const DimValueText& DimEntityValueTextRef(const EntRecord& dim, double value, int32_t unitType, DimValueText& own,
                                          bool keep) {
  // Most dimensions carry no attributes: three empty look-ups cost a redraw
  // more than the test, and their text depends on the value alone.
  if (!isnil(dim.atrfirst) || !keep) return OwnValueText(dim, value, unitType, own);
  ValueKey key{0, unitType};
  std::memcpy(&key.bits, &value, sizeof key.bits);
  return KeptValueText(SetFor(CurrentFormatInputs()), key, value, unitType);
}

DimValueText DimEntityValueText(const EntRecord& dim, double value, int32_t unitType) {
  DimValueText own;
  return DimEntityValueTextRef(dim, value, unitType, own);
}

std::string DimToleranceText(double value, bool angle) {
  value = std::fabs(value);
  if (value > kTiny) return angle ? cvangstx(true, false, value) : cvdisst(value);
  const int32_t u = UnitType();
  const bool bare = u == kUnitFeetInchFraction || u == kUnitInchFraction || u == kUnitMetresMillimetreDigit ||
                    u == kUnitGroupedMillimetres;
  std::string s = bare ? "" : ".";
  if (SavevarFixedDecimals()) {
    const int32_t places = std::clamp(SavevarDecimalPlaces(), 0, 3);
    if (places == 0) s = "0";
    else s.append(static_cast<size_t>(places), '0');
  } else {
    s += "0";
  }
  if (!angle && !SavevarNoUnitMarks()) {
    if (u == 0 || u == 1 || u == 2 || u == 4 || u == 5) s += "\"";
    else if (u == kUnitMetres) s += " " + msg_get(kMsgMetreLabel);
    else if (u == kUnitCentimetres) s += " " + msg_get(kMsgCentimetreLabel);
    else if (u == kUnitMillimetres || u == kUnitAutoMetric) s += " " + msg_get(kMsgMillimetreLabel);
  }
  return Cut(s);
}

std::string DimSignedTolerance(char sign, double value, bool angle) {
  // A negative tolerance shows the opposite sign and its magnitude: its
  // value, never a zero.
  if (value < -kTiny) sign = sign == '+' ? '-' : '+';
  return Cut(std::string(1, sign) + DimToleranceText(value, angle));
}

double DimStackedFractionWidth(const std::string& numerator, const std::string& denominator, int32_t font,
                               double size) {
  double w = txt_width("/", font, size, 1.0, 0) + txt_width(numerator, font, 0.65 * size, 1.0, 0) +
             txt_width(denominator, font, 0.65 * size, 1.0, 0);
  if (!SavevarNoUnitMarks()) w += txt_width("\"", font, 0.65 * size, 1.0, 0);
  return w;
}

double DimToleranceWidth(int32_t font, bool angle, double blank, double minus, double plus, double aspect,
                         double size) {
  const double wp = txt_width(DimSignedTolerance('+', plus, angle), font, size, aspect, 0);
  const double wm = txt_width(DimSignedTolerance('-', minus, angle), font, size, aspect, 0);
  return std::max(wp, wm) + blank / 2;
}

double DimPieceSize(double size, DimSizeMode mode) {
  switch (mode) {
    case kDimSizeFraction: return 0.6 * size;
    case kDimSizeSuper: return Abnt() ? size : 0.625 * size;
    default: return size;
  }
}

// ---- plain dimension texts ----

void DimTemplateFromSettings(EntRecord& t) {
  EntInitDefault(t, kEntDimension, 0);
  EntDimension d = t.dim;
  d.dimtxtsz = SavevarDimtxtsz();
  d.dmtxtwt = SavevarDmtxtwt();
  d.dmslant = SavevarDmslant();
  d.dmaspct = SavevarDmaspct();
  d.dimtp = SavevarDimtp();
  d.dimtm = SavevarDimtm();
  d.dimtol = SavevarDimtol() ? 1 : 0;
  d.fontkind = SavevarDmwinfont() ? 1 : 0;
  d.dimfont.set(SavevarDimfont());
  d.ttf = TextFontProps;
  t.dim = d;
}

int32_t DimSettingsIntoRecord(EntRecord& r) {
  EntDimension d = r.dim;
  d.dimtxtsz = SavevarDimtxtsz();
  d.dmtxtoff = SavevarDmtxtoff();
  d.dmtxtwt = SavevarDmtxtwt();
  d.dmslant = SavevarDmslant();
  d.dmaspct = SavevarDmaspct();
  d.dimtad = SavevarDimtad() ? 1 : 0;
  d.dimtih = SavevarDimtih() ? 1 : 0;
  d.dimtoh = SavevarDimtoh() ? 1 : 0;
  d.dimfont.set(SavevarDimfont());
  d.fontkind = SavevarDmwinfont() ? 1 : 0;
  d.ttf = TextFontProps;
  r.dim = d;
  return GetFontIndex(SavevarDimfont(), d.fontkind);
}

point DimPolarAtElevation(point p, double a, double d) {
  return point{p.x + d * std::cos(a), p.y + d * std::sin(a), SavevarZBase()};
}

std::string DimPlainValueText(double value, bool angle) {
  return Cut(angle ? cvangstx(true, false, value) : cvdisst(value));
}

bool DimLimitTexts(std::string& upper, std::string& lower, const std::string& main, bool angle, double minus,
                   double plus, const std::string& prefix, double value) {
  if (!SavevarDimlim()) return false;
  if (prefix + DimPlainValueText(value, angle) != main) return false;
  lower = DimPlainValueText(value - minus, angle);
  upper = DimPlainValueText(value + plus, angle);
  return true;
}

bool DimAddPlainText(const EntRecord& templ, const EntProps& props, const std::string& text, point at, double angle,
                     DimSizeMode mode, EntRecord* out) {
  EntRecord t;
  EntInitDefault(t, kEntText, 0);
  const EntDimension d = templ.dim;
  EntText x = t.text;
  x.angle = angle;
  x.text.set(text);
  x.p1 = at;
  x.p2 = at;
  x.z1 = SavevarZBase();
  x.z2 = SavevarZHeight();
  x.size = DimPieceSize(d.dimtxtsz, mode);
  x.slant = d.dmslant;
  x.aspect = d.dmaspct;
  x.font.set(SavevarDimfont());
  x.fontkind = SavevarDmwinfont() ? 1 : 0;
  x.ttf = TextFontProps;
  x.fontidx = GetFontIndex(SavevarDimfont(), x.fontkind);
  x.knockout = SavevarDimKnockOut() ? 1 : 0;
  x.knockborder = SavevarDimKnockOut() && SavevarDimKnockOutBorder() ? 1 : 0;
  t.text = x;
  EntProps p = props;
  p.ltype = 1;
  p.winltype = 1;
  p.weight = SavevarDmtxtwt();
  p.color = SavevarDimtxtclr();
  const bool added = ent_add2lyr(t, p, SavevarCurrentLayer());
  if (added && SavevarDimensionsShown()) ent_draw_dl(t, 1, true);
  if (out) {
    *out = t;
    if (!added) out->kind = 0;
  }
  return added;
}

void DimPlainTextLayout(const std::string& main, const std::string& numerator, const std::string& denominator,
                        const std::string& prefix, double value, bool angle, double blank, const EntRecord& templ,
                        const EntProps& props, point p, double d) {
  const double ts = templ.dim.dimtxtsz;
  const double gap = SavevarDmtxtoff();
  const double plus = angle ? SavevarDimAngPlusTol() : SavevarDimtp();
  const double minus = angle ? SavevarDimAngMinusTol() : SavevarDimtm();
  const lgl_addr layer = SavevarCurrentLayer();
  const bool stacked = StackedShown(numerator);
  if (stacked) lyr_endgroup(layer);
  EntRecord last;
  last.kind = 0;
  std::string upper, lower;
  if (SavevarDimlim()) {
    if (DimLimitTexts(upper, lower, main, angle, minus, plus, prefix, value)) {
      if (!prefix.empty()) {
        DimAddPlainText(templ, props, prefix, p, d, kDimSizeNormal, &last);
        p = Along(p, d, txt_width(prefix, GetFontIndex(SavevarDimfont(), SavevarDmwinfont() ? 1 : 0), ts,
                                  templ.dim.dmaspct, 0));
      }
      p = Along(p, d - kPi / 2, ts / 2);
      DimAddPlainText(templ, props, lower, p, d, kDimSizeNormal, &last);
      p = Along(p, d + kPi / 2, gap + ts);
      DimAddPlainText(templ, props, upper, p, d, kDimSizeNormal, &last);
    } else {
      DimAddPlainText(templ, props, main, p, d, kDimSizeNormal, &last);
    }
  } else {
    DimAddPlainText(templ, props, main, p, d, kDimSizeNormal, &last);
    if (SavevarDimtol() && (plus > kTiny || minus > kTiny) && last.kind == kEntText) {
      const point c = Along(Box(last)[1], d, blank / 2);
      if (std::fabs(plus - minus) >= 1e-6) {
        DimAddPlainText(templ, props, DimSignedTolerance('-', minus, angle), Along(c, d - kPi / 2, ts / 2), d,
                        kDimSizeNormal);
        DimAddPlainText(templ, props, DimSignedTolerance('+', plus, angle), Along(c, d + kPi / 2, ts / 2), d,
                        kDimSizeNormal, &last);
      } else {
        DimAddPlainText(templ, props, std::string(1, kDimPlusMinusChar) + DimToleranceText(plus, angle), c, d,
                        kDimSizeNormal, &last);
      }
    }
  }
  const int32_t u = UnitType();
  if (u == kUnitMetresMillimetreDigit && !numerator.empty() && last.kind == kEntText) {
    const point c = Along(Box(last)[1], d, blank / 4);
    DimAddPlainText(templ, props, numerator, Along(c, d + kPi / 2, 0.625 * ts), d, kDimSizeSuper);
  }
  if (stacked && last.kind == kEntText) {
    const int32_t font = GetFontIndex(SavevarDimfont(), SavevarDmwinfont() ? 1 : 0);
    const double asp = templ.dim.dmaspct;
    const double w1 = txt_width("/", font, ts, asp, 0);
    const double w2 = txt_width(numerator, font, 0.6 * ts, asp, 0);
    const double w3 = txt_width(denominator, font, 0.6 * ts, asp, 0);
    point q = Box(last)[1];
    EntRecord slash;
    if (DimAddPlainText(templ, props, "/", Along(q, d, 0.65 * w2), d, kDimSizeNormal, &slash)) {
      const std::array<point, 4> b = Box(slash);
      q = b[1];
      if (!SavevarNoUnitMarks()) DimAddPlainText(templ, props, "\"", Along(q, d, 0.65 * w3), d, kDimSizeNormal);
      const double u2 = 0.2 * (b[2].y - b[0].y);
      point n = Along(b[3], d - kPi / 2, u2);
      n = Along(n, d, -w1 / 2 - 1.15 * w2);
      n = Along(n, d - kPi / 2, 0.6 * ts * 0.5);
      DimAddPlainText(templ, props, numerator, n, d, kDimSizeFraction);
      point m = Along(q, d, -0.4 * w1);
      m = Along(m, d - kPi / 2, 0.6 * ts * 0.2);
      DimAddPlainText(templ, props, denominator, m, d, kDimSizeFraction);
    }
    lyr_endgroup(layer);
  }
}

}  // namespace krvn
