// Texts, attribute texts, instances, dimensions and knock-outs of the DXF
// export.
#include "exchange/dwg/export_annotation.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/dimension_settings.h"
#include "core/drawing_state.h"
#include "core/distances.h"
#include "core/math_constants.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/stored_entity.h"
#include "display/entity_draw.h"
#include "display/entity_flags.h"
#include "display/knockout_masks.h"
#include "exchange/dwg/dxf_dimension_text.h"
#include "exchange/dwg/dxf_geometry.h"
#include "geometry/matrix.h"
#include "exchange/dwg/dxf_options.h"
#include "exchange/dwg/export_clip.h"
#include "exchange/dwg/export_driver.h"
#include "exchange/dwg/export_entities.h"
#include "exchange/dwg/export_objects.h"
#include "exchange/dwg/export_settings.h"
#include "exchange/dwg/export_tables.h"
#include "exchange/dwg/import_text_codes.h"
#include "exchange/dwg/kv_names.h"
#include "exchange/dwg/mtext_alignment.h"
#include "database/layers.h"
#include "files/xref_instances.h"
#include "database/stored_texts.h"
#include "database/symbol_table.h"
#include "platform/dialogs.h"
#include "plotting/stamps/plot_stamper.h"
#include "text/dimensions/dim_entity.h"
#include "text/dimensions/dim_regen.h"
#include "text/dimensions/dim_shown_text.h"
#include "fonts/font_cache.h"
#include "text/paragraph/para_text.h"

namespace krvn::dxf {

namespace {

void WriteDimPiece(PipeCtx& /*c*/, const EntRecord& piece, const mat4& m) { ExportDimPiece(piece, m); }
// What the dimension regeneration hands on in export mode comes to the file.
constexpr DimPieceSink kFileSink{&WriteDimPiece, &ExportDimArrow};

TKVAddrSpace* AnnSpace(const EntRecord& e) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  return space ? space : ActiveAddrSpace();
}

bool AnnAtr(const EntRecord& e, std::string_view name, AtrRecord& a) {
  return atr_findin(AnnSpace(e), e.atrfirst, name, a);
}

// A real attribute of the entity that is finite and above 0.
bool AnnPositiveReal(const EntRecord& e, std::string_view name, double& value) {
  AtrRecord a;
  if (isnil(e.atrfirst) || !AnnAtr(e, name, a) || a.atrtype != kAtrReal || !std::isfinite(a.value.realVal) ||
      !(a.value.realVal > 0))
    return false;
  value = a.value.realVal;
  return true;
}

bool AnnIntMarker(lgl_addr first, TKVAddrSpace* space, std::string_view name) {
  AtrRecord a;
  return atr_findin(space, first, name, a) && a.atrtype == kAtrInteger && a.value.intVal == 1;
}

point AnnXform(point p, const mat4& m) {
  point r;
  pnt_xform(p, r, m);
  return r;
}

std::string AnnTrim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// The character a message holds as a number (1317 diameter, 1318 degree,
// 5136 plus-minus), as the import reads them.
int AnnSpecialChar(int message) {
  const int code = std::atoi(msg_get(message).c_str());
  return code > 0 && code < 256 ? code : -1;
}

// Where a text lies in the file: insertion and alignment points, the
// extrusion and the rotation and scale its matrix adds.
struct AnnPlacement {
  point insertion{0, 0, 0};
  point alignment{0, 0, 0};
  bool extruded = false;
  point normal{0, 0, 1};
  point scalePair{1, 1, 1};
  double rotation = 0;
};

// The text's box gives the insertion point, its second point the alignment
// point of aligned and fit texts; a matrix other than the identity is
// decomposed into the plane, rotation and scale it stands for.
AnnPlacement AnnTextPlacement(EntRecord& e) {
  AnnPlacement pl;
  const mat4 m = e.matrix;
  std::array<point, 4> box;
  txt_extent(e, box, false, false);
  const uint8_t h = e.text.halign;
  const point first = e.text.p1;
  const point second = e.text.p2;
  const point along = h == 3 || h == 5 ? second : first;
  point corner = box[0];
  corner.z = first.z;
  if (mat_isident(m)) {
    pl.insertion = ExportPoint(h == 0 ? first : corner);
    pl.alignment = ExportPoint(along);
    return pl;
  }
  point normal, origin, scales;
  double rotation = 0;
  InsertDecompose(m, normal, origin, scales, rotation);
  pl.scalePair = point{std::fabs(scales.x), std::fabs(scales.y), 1};
  pl.rotation = rotation;
  const point a = AnnXform(h == 0 ? first : corner, m);
  const point b = AnnXform(along, m);
  if (std::fabs(normal.x) < 1e-9 && std::fabs(normal.y) < 1e-9 && normal.z > 0) {
    pl.insertion = ExportPoint(a);
    pl.alignment = ExportPoint(b);
    return pl;
  }
  pl.extruded = true;
  pl.normal = normal;
  mat4 ocs;
  setident(ocs);
  point n = normal;
  OcsFromNormal(n, ocs);
  mat4 inv;
  double det = 0;
  bool singular = false;
  mat_invert_det(ocs, inv, det, singular);
  if (singular) setident(inv);
  pl.insertion = ExportPoint(AnnXform(a, inv));
  pl.alignment = ExportPoint(AnnXform(b, inv));
  return pl;
}

void AnnApplyPlacement(const AnnPlacement& pl, ExportEntityRec& rec) {
  rec.p[0] = pl.insertion;
  rec.p[1] = pl.alignment;
  if (pl.extruded) {
    rec.hasExtrusion = true;
    rec.extrusion = pl.normal;
  }
}

// ---- dimensions ----

struct AnnDimState {
  int32_t xrefNumber = 0;  // per file, as the dimension counters
  std::vector<std::pair<DimStyleRec, int32_t>> styles;
  int32_t lastStyle = 0;
  int32_t blockNumber = 0;
  int32_t usedStyle = 0;
  int32_t usedBlock = 0;
  const EntRecord* drawing = nullptr;  // the dimension whose block is being drawn
  int32_t drawingStyle = 0;
};

AnnDimState& DimState() {
  static AnnDimState s;
  return s;
}

// The plot scale a dimension in paper sizes is drawn at; 1 for others.
double AnnPaperFactor(const EntRecord& e) {
  if (!(e.dispflags & 1)) return 1;
  const double q = cvpaperdis(false, false, 1.0);
  return std::isfinite(q) && q > 0 ? q : 1;
}

// The sizes the regeneration draws the dimension with (its text size,
// extension offsets and gap, all multiplied by the plot scale for a
// dimension in paper sizes), in file units. Terminators are sized by the
// text: an arrowhead is size x ratio x text size / 2 long, a tick reaches
// size x text size / 2 to either side, a dot is size x text size across.
DimStyleSizes AnnDimSizes(const EntRecord& e, double textHeight) {
  const EntDimension d = e.dim;
  const double s = ExportScale();
  const double k = AnnPaperFactor(e);
  const double ts = d.dimtxtsz * k;
  DimStyleSizes z;
  z.textHeight = textHeight * k;
  switch (d.dimtic) {
    case kDimArrowHead:
      z.arrowSize = d.dimasz * d.arratio * ts / 2 / s;
      z.arrowWidth = d.dimasz * ts / s;
      // A dimension that gives its arrows no size has them drawn 1 long
      // and a third of that wide in its block: the style says so too, or a
      // reader that draws from the style draws no arrows.
      if (!(z.arrowSize > 0) || !std::isfinite(z.arrowSize)) {
        z.arrowSize = 1;
        z.arrowWidth = 1.0 / 3;
      }
      break;
    case kDimTick: z.tickSize = d.dimasz * ts / 2 / s; break;
    case kDimDot: z.arrowSize = d.dimasz * ts / s; break;
    default: break;
  }
  // The first extension line starts dimexo2 from its point, the second
  // dimexo1 from its own; the style has one offset, the first's.
  z.extensionOffset = k * d.dimexo2 / s;
  z.extensionBeyond = k * d.dimexe / s;
  z.textGap = d.dmtxtoff * k / s;
  z.baselineStep = d.dimdli / s;
  z.overrun = k * d.dimmovr / s;
  if (d.dimtol || d.dimlim) {
    z.plusTolerance = d.dimtp / s;
    z.minusTolerance = d.dimtm / s;
  }
  return z;
}

bool AnnSameSizes(const DimStyleSizes& a, const DimStyleSizes& b) {
  const double x[] = {a.textHeight, a.arrowSize,       a.arrowWidth,      a.tickSize,
                      a.textGap,    a.extensionOffset, a.extensionBeyond, a.baselineStep,
                      a.overrun,    a.plusTolerance,   a.minusTolerance};
  const double y[] = {b.textHeight, b.arrowSize,       b.arrowWidth,      b.tickSize,
                      b.textGap,    b.extensionOffset, b.extensionBeyond, b.baselineStep,
                      b.overrun,    b.plusTolerance,   b.minusTolerance};
  for (size_t i = 0; i < std::size(x); ++i)
    if (std::fabs(x[i] - y[i]) > 1e-6) return false;
  return true;
}

bool AnnSameText(const ExportTextStyleInfo& a, const ExportTextStyleInfo& b) {
  return std::memcmp(a.knockOut, b.knockOut, 4) == 0 && a.colour == b.colour && a.height == b.height &&
         a.rotation == b.rotation && a.slant == b.slant && a.widthFactor == b.widthFactor && a.font == b.font &&
         a.trueType == b.trueType && a.bold == b.bold && a.italic == b.italic;
}

// The number format of the first number in words: its places, decimal
// sign and whether it has a leading zero. False for words without a
// decimal number, or with fractions or feet and inches, whose format
// places alone do not give.
struct AnnNumberFormat {
  int32_t decimals = 0;
  char separator = '.';
  bool leadingZero = true;
  bool marked = false;  // the number ends the words with the unit's ending
};
// A decimal unit's ending (the feet mark of decimal feet, the inch mark of
// decimal inches, a blank and the label of metres, centimetres or
// millimetres) may end the words straight after the number.
bool AnnNumberFormatOf(std::string_view s, AnnNumberFormat& f, std::string_view ending = {}) {
  f.marked = false;
  if (!ending.empty() && s.size() > ending.size() && s.ends_with(ending)) {
    const char before = s[s.size() - ending.size() - 1];
    if (before >= '0' && before <= '9') {
      s.remove_suffix(ending.size());
      f.marked = true;
    }
  }
  if (s.find_first_of("/'\"") != std::string_view::npos) return false;
  const auto digit = [&s](size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; };
  const auto sign = [&s](size_t i) { return i < s.size() && (s[i] == '.' || s[i] == ','); };
  for (size_t i = 0; i < s.size(); ++i) {
    if (!digit(i) && !(sign(i) && digit(i + 1))) continue;
    size_t j = i;
    while (digit(j)) ++j;
    f.leadingZero = j > i;
    f.decimals = 0;
    if (sign(j) && digit(j + 1)) {
      f.separator = s[j];
      size_t k = j + 1;
      while (digit(k)) ++k;
      f.decimals = static_cast<int32_t>(k - j - 1);
    }
    return true;
  }
  return false;
}

// Equal for sharing one style: the direction and the unit format take no
// part; the arrow size and the text size compare within 1e-6.
bool AnnSameStyle(const DimStyleRec& a, const DimStyleRec& b) {
  if (!AnnSameText(a.text, b.text)) return false;
  if (a.textDirection != b.textDirection || a.colour != b.colour || a.colour2 != b.colour2) return false;
  for (int i : {0, 1, 2, 3, 4, 5, 7})
    if (a.values[i] != b.values[i]) return false;
  if (std::fabs(a.arrowSize - b.arrowSize) > 1e-6 || std::fabs(a.values[6] - b.values[6]) > 1e-6) return false;
  // Sizes the style carries beyond the record's fields (the gap, the kind
  // of terminator): a dimension drawn otherwise gets a style of its own.
  if (!AnnSameSizes(a.sizes, b.sizes) || a.terminator != b.terminator || a.lengthFactor != b.lengthFactor) return false;
  if (a.decimals != b.decimals || a.separator != b.separator || a.leadingZero != b.leadingZero) return false;
  if (a.rounding != b.rounding || a.post != b.post) return false;
  return std::memcmp(a.flags, b.flags, sizeof a.flags) == 0;
}

bool AnnDimFinite(const EntRecord& e) {
  const EntDimension d = e.dim;
  return pnt_finite(point{d.p1}) && pnt_finite(point{d.p2}) && pnt_finite(point{d.p3}) && pnt_finite(point{d.p4}) &&
         std::isfinite(d.txtangle) && std::isfinite(d.txtangle2) && std::isfinite(d.dimtxtsz) &&
         std::isfinite(d.dimasz) && std::isfinite(d.arratio);
}

// What a dimension says in the file: its own text (group 1: "<>" for the
// measurement, " " for none) and the factor its measurement is shown
// multiplied by (DIMLFAC).
struct AnnDimWords {
  std::string text;
  double lengthFactor = 1;
  double rounding = 0;  // DIMRND, in the units of the number shown
};

// The number a text shows (digits with one decimal point or comma, a
// sign), and the places after its point; false for any other text.
bool AnnNumber(const std::string& s, double& value, int& places) {
  size_t i = s[0] == '-' || s[0] == '+' ? 1 : 0;
  std::string digits = s.substr(0, i);
  int point = -1, count = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      digits += c;
      ++count;
    } else if ((c == '.' || c == ',') && point < 0) {
      digits += '.';
      point = count;
    } else {
      return false;
    }
  }
  if (count == 0) return false;
  value = std::strtod(digits.c_str(), nullptr);
  places = point < 0 ? 0 : count - point;
  return std::isfinite(value);
}

// The unit system of a dimension's number: its own format's where it has
// one, else the drawing's.
int32_t AnnNumberUnit(const EntRecord& e) {
  const int32_t own = e.dim.dimint2;
  return own >= 100 && own <= 110 ? own - 100 : SavevarUnitSystem();
}

// Drawing units per unit of the number a dimension shows: those of the
// unit of its own number format where it has one (a dimension read from
// a file keeps the file's), else those of the file's unit where it shows
// a file's words, else those of the drawing's unit, which it is shown in.
// The formats of feet and inches count inches, as a reader's do.
double AnnShownUnit(const EntRecord& e) {
  const bool own = e.dim.dimint2 >= 100 && e.dim.dimint2 <= 110;
  if (double file = 0; !own && AnnPositiveReal(e, kKvDimUnit.name, file)) return file;
  const int32_t unit = AnnNumberUnit(e);
  if (unit == kUnitAutoMetric) return ExportScale();
  if (unit == kUnitFeetInchFraction || unit == kUnitFeetDecimalInch) return UnitFactor(kUnitDecimalInch);
  return UnitFactor(unit);
}

// What the formatter writes after a decimal number of the unit, as
// DIMPOST writes it after the measurement: the feet or the inch mark
// straight after it, a blank and the label of metres, centimetres or
// millimetres. Only where the shown words end with it is it used.
std::string AnnUnitEnding(int32_t unit) {
  switch (unit) {
    case kUnitDecimalFeet: return "'";
    case kUnitDecimalInch: return "\"";
    case kUnitMetres: return " " + msg_get(kMsgMetreLabel);
    case kUnitCentimetres: return " " + msg_get(kMsgCentimetreLabel);
    case kUnitMillimetres: return " " + msg_get(kMsgMillimetreLabel);
    default: return {};
  }
}

// The value the program rounds the number of a dimension to, in the units
// of that number; 0 where it does not round it or rounds it otherwise than
// to the nearest (which a reader's rounding cannot say). The increment is
// in drawing units, taken in whole units of the digits each format
// rounds in (thousandths below one), as the formatter takes it.
double AnnProgramRounding(const EntRecord& e) {
  if (!SvRoundOff() || SvRoundOffMode() != 1) return 0;
  const double inc = SvRoundOffIncrement();
  if (!std::isfinite(inc) || !(inc > 0)) return 0;
  const auto whole = [](double x) {
    if (x >= 1) return std::nearbyint(x);
    return std::nearbyint(x * 1000) / 1000;
  };
  const double kMm = 1.0 / UnitFactor(kUnitMillimetres);  // millimetres per drawing unit
  double step = 0;  // in drawing units
  switch (AnnNumberUnit(e)) {
    case kUnitFeetInchFraction:
    case kUnitFeetDecimalInch:
    case kUnitDecimalFeet:
    case kUnitInchFraction: step = whole(inc); break;
    case kUnitMetres:
    case kUnitMetresMillimetreDigit: step = whole(inc * kMm) / kMm; break;
    case kUnitCentimetres: step = whole(inc * kMm * 100) / (kMm * 100); break;
    case kUnitMillimetres: step = whole(inc * kMm * 1000) / (kMm * 1000); break;
    default: return 0;
  }
  return step > 0 ? step / AnnShownUnit(e) : 0;
}

// A measurement rounded as a reader rounds it.
double AnnRounded(double value, double rounding) {
  return rounding > 0 ? std::round(value / rounding) * rounding : value;
}

// Whether the words the dimension shows are those the file's text (codes
// as the file has them) gives for its measurement times the factor: the
// text's own words, or its prefix and suffix around a number that is the
// measurement in the file's units to the places shown. A negative factor
// is for paper space alone: the measurement in model space, where the
// export puts the dimension, is shown as it is.
bool AnnWordsAgree(const EntRecord& e, const std::string& fileText, double factor, double rounding = 0) {
  if (factor < 0) factor = 1;
  std::string said = ImportDimensionText(fileText);
  const std::string shown = AnnTrim(DimShownText(e));
  const size_t at = said.find("<>");
  if (at == std::string::npos && !AnnTrim(said).empty()) return shown == AnnTrim(said);
  const std::string prefix = at == std::string::npos ? std::string() : AnnTrim(said.substr(0, at));
  const std::string suffix = at == std::string::npos ? std::string() : AnnTrim(said.substr(at + 2));
  if (shown.size() < prefix.size() + suffix.size() || shown.compare(0, prefix.size(), prefix) != 0 ||
      shown.compare(shown.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  const std::string number = AnnTrim(shown.substr(prefix.size(), shown.size() - prefix.size() - suffix.size()));
  double value = 0;
  int places = 0;
  if (number.empty() || !AnnNumber(number, value, places)) return false;
  const double measured = AnnRounded(DimMeasuredLength(e) / AnnShownUnit(e) * factor, rounding);
  return std::fabs(value - measured) <= 0.5 * std::pow(10.0, -places) + 1e-9 * std::fabs(measured);
}

AnnDimWords AnnDimensionWords(const EntRecord& e) {
  AnnDimWords w;
  if (isnil(e.atrfirst)) return w;
  TKVAddrSpace* space = AnnSpace(e);
  AtrRecord a;
  const bool noDim = atr_findin(space, e.atrfirst, "*Dim_NoDim*", a);
  std::string prefix, suffix;
  if (atr_findin(space, e.atrfirst, "*Dim_Prefix*", a)) prefix = AtrString(a);
  if (atr_findin(space, e.atrfirst, "*Dim_Suffix*", a)) suffix = AtrString(a);
  // As the dimension shows them: the prefix right before the value, the
  // suffix a blank after what comes before it.
  std::string own;
  if (noDim) {
    own = prefix + (prefix.empty() || suffix.empty() ? "" : " ") + suffix;
    if (own.empty()) own = " ";
  } else if (!prefix.empty() || !suffix.empty()) {
    own = prefix + "<>" + (suffix.empty() ? "" : " " + suffix);
  }
  w.text = ExportTextCodes(own);
  // What the file the dimension came from said, while the dimension still
  // shows the words that gives.
  double factor = 1;
  if (atr_findin(space, e.atrfirst, kKvDimLengthFactor.name, a) && a.atrtype == kAtrReal &&
      std::isfinite(a.value.realVal) && a.value.realVal != 0)
    factor = a.value.realVal;
  double rounding = 0;
  AnnPositiveReal(e, kKvDimRounding.name, rounding);
  const bool kept = atr_findin(space, e.atrfirst, kKvDimFileText.name, a) && a.atrtype == kAtrLongString;
  if (factor == 1 && !kept && rounding == 0) return w;
  const std::string said = kept ? AtrString(a) : w.text;
  // The file's rounding while the words are what it makes of the
  // measurement; without it, while they are the measurement itself.
  if (rounding > 0 && AnnWordsAgree(e, said, factor, rounding)) {
    w.text = said;
    w.lengthFactor = factor;
    w.rounding = rounding;
  } else if (AnnWordsAgree(e, said, factor)) {
    w.text = said;
    w.lengthFactor = factor;
  }
  return w;
}

DimStyleRec AnnDimStyleRec(const EntRecord& e) {
  const EntDimension d = e.dim;
  const double s = ExportScale();
  DimStyleRec r;
  // The dimension record's first eight reals, by position.
  const double raw[8] = {d.dimexo1, d.dimexo2, d.dimexe, d.dimdli, d.txtangle, d.measlen, d.txtfixang, d.dimmovr};
  for (int i = 0; i < 7; ++i) r.values[i] = raw[i] / s;
  r.values[7] = raw[7];
  r.flags[0] = d.dimtol;
  r.flags[1] = d.dimlim;
  r.flags[2] = d.dimtih;
  r.flags[3] = d.dimtoh;
  r.flags[4] = d.dinstd;
  r.flags[5] = d.filledarrow;
  r.flags[6] = d.dimtad;
  r.flags[7] = d.dimflag2 ? 0 : 1;
  r.flags[8] = d.dimflag1 ? 0 : 1;
  r.flags[9] = d.dimtad;
  if (!r.flags[0] && !r.flags[3]) r.values[3] = r.values[4] = 0;
  r.arrowSize = ExportArrowSize(e);
  r.textDirection = d.txtmode;
  if (r.textDirection == 0) r.direction = point{std::cos(d.txtangle2), std::sin(d.txtangle2), 0};
  r.colour = DxfExportColour(e.color);
  r.colour2 = DxfExportColour(d.dimticclr);
  r.unitFormat = ExportUnitsSetup(false);
  r.text = ExportTextStyle(e, point{1, 1, 1}, 0);
  r.sizes = AnnDimSizes(e, r.text.height);
  r.terminator = d.dimtic;
  const AnnDimWords words = AnnDimensionWords(e);
  r.lengthFactor = words.lengthFactor;
  // The file's rounding where the words are its; else the program's, which
  // its own numbers are shown with.
  r.rounding = words.rounding > 0 ? words.rounding : AnnProgramRounding(e);
  // A number in a unit other than the file's is the measurement in the
  // file's units times the factor between the two. A factor for paper
  // space alone counts for nothing in model space, where the dimension
  // goes: there the units' factor is all.
  const double units = ExportScale() / AnnShownUnit(e);
  if (std::fabs(units - 1) > 1e-12) r.lengthFactor = r.lengthFactor < 0 ? units : r.lengthFactor * units;
  // The places of the number it shows, past a prefix of its own (which
  // may hold digits) unless the prefix is all its words, for the readers
  // that draw it anew from its style.
  const std::string shown = AnnTrim(DimShownText(e));
  std::string number = shown;
  AtrRecord a;
  if (!isnil(e.atrfirst) && atr_findin(AnnSpace(e), e.atrfirst, "*Dim_Prefix*", a)) {
    const std::string prefix = AnnTrim(AtrString(a));
    if (!prefix.empty() && number.compare(0, prefix.size(), prefix) == 0) number.erase(0, prefix.size());
  }
  // The unit's ending stands before a suffix of the dimension's own, which
  // goes in its text after the measurement.
  if (!isnil(e.atrfirst) && atr_findin(AnnSpace(e), e.atrfirst, "*Dim_Suffix*", a)) {
    const std::string suffix = " " + AnnTrim(AtrString(a));
    if (suffix.size() > 1 && number.size() > suffix.size() && number.ends_with(suffix))
      number.resize(number.size() - suffix.size());
  }
  const std::string ending = AnnUnitEnding(AnnNumberUnit(e));
  AnnNumberFormat f;
  if (AnnNumberFormatOf(number, f, ending) || AnnNumberFormatOf(shown, f, ending)) {
    r.decimals = f.decimals;
    r.separator = f.separator;
    r.leadingZero = f.leadingZero;
    // A reader measuring the dimension again writes the ending itself.
    if (f.marked) r.post = "<>" + ending;
  }
  return r;
}

}  // namespace

std::string ExportTextCodes(const std::string& source, uint8_t fontKind) {
  std::string text = source;
  if (fontKind == kFontKindTrueType) {
    const int max = static_cast<int>(std::min<size_t>(text.size(), INT_MAX));
    txtmapdeg(text, max, false);
    txtmapsym2(text, max, false);
    txtmapsym3(text, max, false);
  }
  const int diameter = AnnSpecialChar(1317), degree = AnnSpecialChar(1318), plusMinus = AnnSpecialChar(5136);
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const int c = static_cast<unsigned char>(ch);
    if (c == diameter) out += "%%c";
    else if (c == degree) out += "%%d";
    else if (c == plusMinus) out += "%%p";
    else out += ch;
  }
  return out;
}

ExportTextStyleInfo ExportTextStyle(const EntRecord& e, point scalePair, double angle) {
  ExportTextStyleInfo t;
  const double s = ExportScale();
  const int32_t release = DwgExportSettings().releaseCode;
  std::string font;
  uint8_t kind = kFontKindVector;
  TTFFillRec fill{};
  double height = 0, aspect = 1, slant = 0, own = 0;
  if (e.kind == kEntDimension) {
    const EntDimension d = e.dim;
    font = d.dimfont.str();
    kind = d.fontkind;
    fill = d.ttf;
    height = d.dimtxtsz;
    aspect = d.dmaspct;
    slant = d.dmslant;
    t.colour = d.dimtxtclr;
  } else {
    const EntText x = e.text;
    t.knockOut[0] = x.knockout;
    t.knockOut[1] = x.knockborder;
    t.knockOut[2] = x.halign;
    t.knockOut[3] = x.valign;
    font = x.font.str();
    kind = x.fontkind;
    fill = x.ttf;
    height = x.size;
    aspect = x.aspect;
    slant = x.slant;
    own = x.angle;
    t.colour = e.color;
    std::string full;
    uint8_t fullKind = kind;
    TTFFillRec fullFill = fill;
    full = font;
    ent_getfontnames(e, full, fullKind, fullFill);
    if (!full.empty()) {
      font = full;
      kind = fullKind;
      fill = fullFill;
    }
  }
  t.font = AnsiUpperCase(AnnTrim(font)).substr(0, 80);
  const bool trueType = kind == kFontKindTrueType;
  t.trueType = trueType && release > kRelease12;
  t.bold = t.trueType && e.weight > 2;
  t.italic = t.trueType && slant > 0;
  t.rotation = angle + own;
  t.slant = slant;
  double width = aspect == 0 || !std::isfinite(aspect) ? 1 : aspect;
  if (t.trueType) {
    width = 1 / width;
  } else if (!trueType) {
    height = DxfTextSizeAdjust(t.font, false, width, height);
  }
  if (std::fabs(scalePair.x) < 1e-12 && std::fabs(scalePair.y) < 1e-12 && std::fabs(scalePair.z) < 1e-12)
    scalePair = point{1, 1, 1};
  const double y = scalePair.y != 0 ? scalePair.y : 1;
  t.height = height * y / s;
  t.widthFactor = width * scalePair.x / y;
  if (trueType) {
    // A colour number below 1 stands for the text's own colour.
    if (fill.flag1 != 0 && fill.fillColor >= 1) t.colour = fill.fillColor;
    else if (fill.flag1 == 0 && fill.outlineColor >= 1 && fill.outlineColor < 256) t.colour = fill.outlineColor;
    t.colour = DxfExportColour(t.colour);
  }
  return t;
}

bool ExportText(const EntRecord& src, ExportEntityRec& rec) {
  EntRecord e = src;
  const EntText x = e.text;
  if (x.size == 0) return false;
  std::string text = x.text.str();
  if (AnnTrim(text).empty()) return false;
  text = GetPlotStamper().Expanded(text, kStampDwgExport, false);
  text = ExportTextCodes(text, x.fontkind);
  const AnnPlacement pl = AnnTextPlacement(e);
  AnnApplyPlacement(pl, rec);
  rec.halign = x.halign;
  rec.valign = x.valign;
  rec.thickness = DwgExportSettings().flatten ? 0 : (x.z2 - x.z1) / ExportScale();
  rec.style = ExportTextStyle(e, pl.scalePair, pl.rotation);
  AtrRecord a;
  if (AnnAtr(e, "KV_ATTDEF", a) && a.atrtype == kAtrInteger) {
    AtrRecord tagAtr;
    const bool hasTag = AnnAtr(e, "KV_TAG", tagAtr) && tagAtr.atrtype == kAtrString;
    const std::string other = hasTag ? AtrString(tagAtr) : std::string();
    rec.type = kExpAttdef;
    rec.flags = 2;  // constant, no prompt
    if (a.value.intVal == 1) {
      rec.text = text;
      rec.tag = hasTag ? other : text;
    } else {
      rec.tag = text;
      rec.text = other;
    }
    return true;
  }
  rec.type = kExpText;
  rec.text = text;
  return true;
}

bool ExportAttribute(const EntRecord& src, ExportEntityRec& rec) {
  EntRecord e = src;
  const EntAtrText x = e.atext;
  if (x.size == 0) return false;
  const DimPieceSinkScope sink(kDimOutExport, kFileSink);
  const int32_t keep = SavevarDimPieceOutput();
  SetSavevarDimPieceOutput(kDimOutExport);
  const AnnPlacement pl = AnnTextPlacement(e);
  AnnApplyPlacement(pl, rec);
  rec.hasExtrusion = false;
  rec.halign = x.halign;
  rec.valign = x.valign;
  rec.style = ExportTextStyle(e, pl.scalePair, pl.rotation);
  rec.type = kExpAttdef;
  rec.flags = x.atflags;
  TKVAddrSpace* space = AnnSpace(e);
  rec.tag = ReadStoredStr(space, x.atown);
  if (x.linked == 0) {
    rec.prompt = ReadStoredStr(space, x.atblob2);
    rec.text = ReadStoredStr(space, x.atshared);
  } else {
    rec.text = GetAttTextShown(e);
  }
  rec.text = ExportTextCodes(rec.text);
  SetSavevarDimPieceOutput(keep);
  return true;
}

namespace {

bool AnnShownNumberFormat(std::string_view s, ExportEntityRec& rec) {
  AnnNumberFormat f;
  if (!AnnNumberFormatOf(s, f)) return false;
  rec.dimDecimals = f.decimals;
  rec.dimSeparator = f.separator;
  rec.dimLeadingZero = f.leadingZero;
  return true;
}

// The words of a dimension's picture: its first text or paragraph text.
std::string AnnPictureWords(TKVAddrSpace* space, const SymRec& sym) {
  ChainWalkGuard guard;
  EntRecord piece;
  for (lgl_addr at = sym.entfirst; !isnil(at) && guard.Visit(at) && ent_getin(piece, space, at, false);
       at = piece.next) {
    if (piece.kind == kEntText) return piece.text.text.str();
    if (piece.kind != kEntPlainText && piece.kind != kEntRtfText) continue;
    EntRecord full;
    if (!ent_getin(full, space, at, true)) continue;
    if (const TKVRTFText* obj = ParaTextOf(full)) return MtextPlainText(obj->GetText());
  }
  return {};
}

// The DIMENSION an instance of a dimension's picture was read from: its
// picture as the "*D" block, its definition points moved as far as the
// instance has been, the picture placed there by group 12. False (nothing
// written) when the instance was turned or scaled, or the block could not
// be made.
bool AnnDimensionAsRead(const EntRecord& e, TKVAddrSpace* space, const SymRec& sym, ExportEntityRec& rec) {
  const mat4 m = e.matrix;
  const point t = AnnXform(point{0, 0, 0}, m);
  const point ux = AnnXform(point{1, 0, 0}, m), uy = AnnXform(point{0, 1, 0}, m), uz = AnnXform(point{0, 0, 1}, m);
  auto unit = [&t](point u, double x, double y, double z) {
    return std::fabs(u.x - t.x - x) < 1e-9 && std::fabs(u.y - t.y - y) < 1e-9 && std::fabs(u.z - t.z - z) < 1e-9;
  };
  if (!unit(ux, 1, 0, 0) || !unit(uy, 0, 1, 0) || !unit(uz, 0, 0, 1)) return false;
  AtrRecord a;
  if (!AnnAtr(e, "KV_DIMTYPE", a) || a.atrtype != kAtrInteger) return false;
  const int32_t type = a.value.intVal;
  // An arc dimension has no form in release 12.
  const bool arc = AnnAtr(e, "KV_DIMARC", a) && a.atrtype == kAtrInteger && (a.value.intVal & 4) != 0;
  const int32_t arcFlags = arc ? a.value.intVal & 3 : 0;
  if (arc && DwgExportSettings().releaseCode == kRelease12) return false;
  point pts[8]{};
  for (int g = 0; g < (arc ? 8 : 7); ++g) {
    if (!AnnAtr(e, KvNumberedName(kKvDimPoint, 10 + g), a) || a.atrtype != kAtrPoint) return false;
    pts[g] = a.value.pntVal;
  }
  const point moved{t.x - pts[2].x, t.y - pts[2].y, t.z - pts[2].z};
  AnnDimState& st = DimState();
  std::string name;
  do {
    ++st.blockNumber;
    name = "*D" + std::to_string(st.blockNumber);
  } while (BlockAlreadyExists(name));
  if (!CreateNewBlock(name, "")) return false;
  {
    ChainWalkGuard guard;
    EntRecord piece;
    const lgl_addr firstPiece = sym.entfirst;
    for (lgl_addr at = firstPiece; !isnil(at) && guard.Visit(at) && ent_getin(piece, space, at, false);) {
      const lgl_addr nextPiece = piece.next;
      at = nextPiece;
      if (!AddrSpaceFromId(piece.space)) piece.space = AddrSpaceIdOf(space);
      ExportPictureEntity(piece);
    }
  }
  EndBlock(1);
  rec.type = kExpDimension;
  rec.dimDefinition = true;
  rec.blockName = name;
  rec.flags = type;
  for (int g = 0; g < 8; ++g)
    rec.dimPoints[g] = ExportPoint(g == 2 ? t : point{pts[g].x + moved.x, pts[g].y + moved.y, pts[g].z + moved.z});
  if (arc) {
    rec.arcDimension = true;
    rec.arcFlags = arcFlags;
    if (AnnAtr(e, "KV_DIMASTART", a) && a.atrtype == kAtrReal) rec.startAngle = a.value.realVal;
    if (AnnAtr(e, "KV_DIMAEND", a) && a.atrtype == kAtrReal) rec.endAngle = a.value.realVal;
  }
  if (AnnAtr(e, "KV_DIMTEXT", a) && a.atrtype == kAtrLongString) rec.dimText = AtrString(a);
  if (AnnAtr(e, "KV_DIMLEAD", a) && a.atrtype == kAtrReal) rec.dimLeader = a.value.realVal / ExportScale();
  if (AnnAtr(e, "KV_DIMANGLE", a) && a.atrtype == kAtrReal) rec.rotation = a.value.realVal;
  if (AnnAtr(e, "KV_DIMTROT", a) && a.atrtype == kAtrReal) rec.dimTextAngle = a.value.realVal;
  // The factor of its style, which its picture shows already: kept for
  // the readers that draw it anew, an angle's none the worse for it.
  if (AnnAtr(e, kKvDimLengthFactor.name, a) && a.atrtype == kAtrReal && std::isfinite(a.value.realVal) &&
      a.value.realVal != 0)
    rec.dimLengthFactor = a.value.realVal;
  // Its words count in the unit of the file it came from: in a file of
  // another unit the factor turns the measurement into them.
  if (double file = 0; AnnPositiveReal(e, kKvDimUnit.name, file)) {
    const double units = ExportScale() / file;
    if (std::fabs(units - 1) > 1e-12)
      rec.dimLengthFactor = rec.dimLengthFactor < 0 ? units : rec.dimLengthFactor * units;
  }
  AnnPositiveReal(e, kKvDimRounding.name, rec.dimRounding);
  // So is the number format of its words, which a reader drawing it anew
  // would otherwise take from its own defaults.
  AnnShownNumberFormat(AnnPictureWords(space, sym), rec);
  return true;
}

}  // namespace

bool ExportInsert(const EntRecord& e, ExportEntityRec& rec) {
  TKVAddrSpace* space = AnnSpace(e);
  SymRec sym;
  const lgl_addr symAddr = e.sym.symaddr;
  if (isnil(symAddr) || !sym_getin(space, sym, symAddr, false)) return false;
  const mat4 m = e.matrix;
  // 1. An entity the import wrapped in a symbol of its own goes back as
  // itself.
  struct Wrap {
    const char* marker;
    int32_t kind;
  };
  for (const Wrap w : {Wrap{"KV_ARC", kEntArc}, Wrap{"KV_CIRCLE", kEntCircle}, Wrap{"KV_POLYLINE", kEntPolyline}}) {
    if (!AnnIntMarker(e.atrfirst, space, w.marker)) continue;
    EntRecord inner;
    const lgl_addr first = sym.entfirst;
    if (isnil(first) || !ent_getin(inner, space, first, false) || !isnil(inner.next) || inner.kind != w.kind) break;
    {
      const auto layerCopy = e.layer;
      inner.layer = layerCopy;
    }
    inner.spacing = 12 * ExportScale();
    ExportEntityRec own;
    ExportCommonPart(inner, own);
    rec = own;
    return ExportClosedEntity(inner, false, m, rec);
  }
  // A spline out of the plane goes back as the SPLINE it was; where the
  // release has none, as the lines its symbol draws it with.
  if (AnnIntMarker(e.atrfirst, space, "KV_SPLINE") && AnnIntMarker(sym.atrfirst, space, "KV_SPLINE")) {
    if (ExportSplineInstance(e, rec)) return true;
    ChainWalkGuard guard;
    EntRecord piece;
    const lgl_addr firstPiece = sym.entfirst;
    for (lgl_addr at = firstPiece; !isnil(at) && guard.Visit(at) && ent_getin(piece, space, at, false);) {
      const lgl_addr nextPiece = piece.next;
      at = nextPiece;
      const auto layerCopy = e.layer;
      piece.layer = layerCopy;
      ExportDimPiece(piece, m);
    }
    return false;
  }
  // A dimension of a kind the program has none of goes back as the
  // DIMENSION it was, while its instance has only been moved.
  const bool dimension = AnnIntMarker(e.atrfirst, space, "KV_DIM") && AnnIntMarker(sym.atrfirst, space, "KV_DIM");
  if (dimension && AnnDimensionAsRead(e, space, sym, rec)) return true;
  // 2. The block, written now when it is not yet.
  const std::string symbolName = sym.name.str();
  std::string block = ExportBlockNameOf(symbolName);
  if (block.empty()) {
    ExportSymbolBlock(space, sym, DwgExportSettings().layerScope, dimension);
    block = ExportBlockNameOf(symbolName);
  }
  if (block.empty()) return false;
  // 3. The matrix as a block insert.
  point normal, insertion, scales;
  double rotation = 0;
  InsertDecompose(m, normal, insertion, scales, rotation);
  rec.type = kExpInsert;
  rec.blockName = block;
  rec.p[0] = ExportPoint(insertion);
  rec.hasExtrusion = true;
  rec.extrusion = normal;
  rec.scale = scales;
  rec.rotation = rotation;
  ExportClip(e, rec);
  // 4. The attributes that take a value per instance.
  std::vector<ExportEntityRec> chain;
  {
    ChainWalkGuard guard;
    EntRecord a;
    const lgl_addr firstEnt = sym.entfirst;
    for (lgl_addr at = firstEnt; !isnil(at) && guard.Visit(at) && ent_getin(a, space, at, false);) {
      const lgl_addr nextEnt = a.next;
      at = nextEnt;
      if (a.kind != kEntAtrText || AttIsConstant(a.atext.atflags)) continue;
      // The texts live in the space the records were read from.
      if (!AddrSpaceFromId(a.space)) a.space = AddrSpaceIdOf(space);
      EntRecord instance = e;
      if (!AddrSpaceFromId(instance.space)) instance.space = AddrSpaceIdOf(space);
      std::string tag, value, prompt;
      AttTextFields(a, instance, tag, value, prompt);
      EntRecord bound = a;
      EntAtrText t = bound.atext;
      t.linked = 1;
      bound.atext = t;
      const mat4 own = a.matrix;
      mat4 both;
      matmmat(own, m, both);
      bound.matrix = both;
      ExportEntityRec att;
      ExportCommonPart(bound, att);
      if (!ExportAttribute(bound, att)) continue;
      att.type = kExpAttrib;
      att.tag = ExportTextCodes(tag);
      att.text = ExportTextCodes(value);
      att.prompt.clear();
      chain.push_back(std::move(att));
    }
  }
  // 5. INSERT, then its ATTRIB records and SEQEND.
  rec.attribsFollow = !chain.empty();
  if (chain.empty()) return true;
  ExportAdd(rec);
  for (ExportEntityRec& att : chain) {
    att.colour = att.style.colour;
    ExportAdd(att);
  }
  ExportEntityRec end;
  ExportCommonPart(e, end);
  end.type = kExpSeqend;
  rec = end;
  return true;
}

// ---- references ----

namespace {

// The file name without folder and extension.
std::string AnnBaseName(const std::string& path) {
  const size_t slash = path.find_last_of("\\/:");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

}  // namespace

std::vector<ExportLayerNode> ExportXrefLayers(const EntRecord& e, TKVAddrSpace* drawing) {
  std::vector<ExportLayerNode> out;
  if (!drawing) return out;
  ChainWalkGuard guard;
  LyrRecord l;
  for (lgl_addr a = drawing->firstLayer; !isnil(a) && guard.Visit(a) && ReadLayerRecord(drawing, a, l); a = l.next) {
    ExportLayerNode n;
    n.layer = a;
    n.xref = true;
    n.colour = DxfExportColour(l.color);
    n.trueColour = DxfExportTrueColour(l.color);
    AtrRecord found;
    n.on = xref_findlyr(e, xref_layername(l), found);
    n.name = ExportLayerName(l, "");
    out.push_back(std::move(n));
  }
  return out;
}

bool ExportXref(const EntRecord& e, ExportEntityRec& rec) {
  const DwgExportSettingsRec& settings = DwgExportSettings();
  const bool self = xref_isself(e);
  TKVAddrSpace* drawing = xref_space(e);
  // A reference whose drawing is missing still goes out as the reference
  // it is: drawn as lines it would draw nothing, and the file read
  // elsewhere would have lost it.
  const bool asked = (settings.bindXrefs && settings.selfXrefsOnly && !self) || (settings.exportXrefs && !self);
  if (!asked) return false;
  std::string path;
  if (!xref_refname(e, path)) path = e.xref.xrefpath.str();
  const std::string name = AnnBaseName(path);
  if (name.empty() || AnsiUpperCase(name) == AnsiUpperCase(AnnBaseName(settings.fileName))) return false;
  if (drawing) ExportPendingXrefs().push_back(PendingXref{name, drawing});
  const int32_t number = ++DimState().xrefNumber;
  const mat4 m = e.matrix;
  point normal, insertion, scales;
  double rotation = 0;
  InsertDecompose(m, normal, insertion, scales, rotation);
  rec.type = kExpXref;
  rec.tag = name;
  rec.blockName = name + std::to_string(number);
  // The file Process XREFs writes for it, beside this one.
  const std::string& out = settings.fileName;
  const size_t slash = out.find_last_of("\\/");
  const size_t dot = out.rfind('.');
  const std::string extension = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : out.substr(dot);
  rec.text = (slash == std::string::npos ? std::string() : out.substr(0, slash + 1)) + name + extension;
  rec.p[0] = ExportPoint(insertion);
  rec.hasExtrusion = true;
  rec.extrusion = normal;
  rec.scale = scales;
  rec.rotation = rotation;
  rec.xrefLayers = ExportXrefLayers(e, drawing);
  ExportClip(e, rec);
  return true;
}

// ---- dimensions ----

double ExportArrowSize(const EntRecord& dim) {
  const EntDimension d = dim.dim;
  // A terminator's size is a multiple of the text size: the regeneration
  // draws a tick reaching size x text size / 2 to either side, a dot of
  // that radius, an arrowhead of that half width.
  return d.dimasz * d.dimtxtsz * AnnPaperFactor(dim) / (2 * ExportScale());
}

void ExportDimensionReset() { DimState() = AnnDimState{}; }

void ExportDimensionNumbers(int32_t& style, int32_t& block) {
  style = DimState().usedStyle;
  block = DimState().usedBlock;
}

bool ExportDimensionBlock(const EntRecord& e) {
  AnnDimState& st = DimState();
  if (!TestCreateLayer("DEFPOINTS")) return false;
  const DimStyleRec style = AnnDimStyleRec(e);
  int32_t number = 0;
  for (const auto& [known, n] : st.styles)
    if (AnnSameStyle(known, style)) {
      number = n;
      break;
    }
  if (number == 0) {
    number = st.lastStyle + 1;
    std::string error;
    if (!AddKrvnDimStyle(style, number, error)) {
      if (!error.empty()) platform::ShowMessageDialog(error, platform::kMtError, platform::kMbOK);
      return false;
    }
    st.lastStyle = number;
    st.styles.emplace_back(style, number);
  }
  st.usedStyle = number;
  std::string name;
  do {
    ++st.blockNumber;
    name = "*D" + std::to_string(st.blockNumber);
  } while (BlockAlreadyExists(name));
  if (!CreateNewBlock(name, "")) return false;
  st.usedBlock = st.blockNumber;
  // The pieces of the dimension become the block's entities on layer "0".
  const lgl_addr keepLayer = ExportCurrentLayer();
  ExportSetCurrentLayer(NilAddr());
  const EntRecord* keepDrawing = st.drawing;
  const int32_t keepStyle = st.drawingStyle;
  st.drawing = &e;
  st.drawingStyle = number;
  const DimPieceSinkScope sink(kDimOutExport, kFileSink);
  const int32_t keepOut = SavevarDimPieceOutput();
  SetSavevarDimPieceOutput(kDimOutExport);
  PipeCtx c;
  pipe_ctx_init(c);
  if (!(std::fabs(c.pixel) > 1e-12)) c.pixel = 1.0;
  c.clip_cube = 0;
  c.dim_ext_points = 0;  // the DEFPOINTS points follow
  mat4 ident;
  setident(ident);
  EntRecord drawn = e;
  DimRegenerate(c, drawn, -2, ExportLine, ExportNoPolygon, ident);
  SetSavevarDimPieceOutput(keepOut);
  st.drawing = keepDrawing;
  st.drawingStyle = keepStyle;
  ExportSetCurrentLayer(keepLayer);
  const EntDimension d = e.dim;
  ExportDefPoint(d.p1, e);
  ExportDefPoint(d.p2, e);
  ExportDefPoint(d.p3, e);
  EndBlock(1);
  return true;
}

void ExportDefPoint(point p, const EntRecord& dim) {
  ExportEntityRec rec;
  rec.layer = "DEFPOINTS";
  rec.lineType = ExportLinetypeName(dim.ltype);
  rec.lineTypeScale = dim.spacing / ExportScale();
  rec.colour = dim.color;
  rec.type = kExpPoint;
  rec.p[0] = ExportPoint(p);
  ExportAdd(rec);
}

void ExportDimArrow(const EntRecord& dim, point p1, point p2, int32_t colour, double angle) {
  const EntDimension d = dim.dim;
  const int32_t translated = DxfExportColour(colour);
  ExportEntityRec rec;
  rec.type = kExpInsert;
  rec.layer = "0";
  rec.lineType = "CONTINUOUS";
  rec.lineTypeScale = dim.spacing / ExportScale();
  rec.colour = colour;
  switch (d.dimtic) {
    case 0: rec.blockName = "_ARROWS_" + std::to_string(DimState().drawingStyle); break;
    case 1: rec.blockName = "_TICKMARKS_" + std::to_string(translated); break;
    case 2: rec.blockName = "_DOTS_" + std::to_string(translated); break;
    default: rec.blockName = "_UNKNOWN_"; break;
  }
  const double size = d.dimtic == 0 ? 1 : ExportArrowSize(dim);
  rec.scale = point{size, size, size};
  if (!d.dimflag1) {
    ExportEntityRec a = rec;
    a.p[0] = ExportPoint(p1);
    a.rotation = angle + kPi;
    ExportAdd(a);
  }
  if (!d.dimflag2) {
    ExportEntityRec b = rec;
    b.p[0] = ExportPoint(p2);
    b.rotation = angle;
    ExportAdd(b);
  }
}

void ExportDimPiece(const EntRecord& piece, const mat4& m) {
  EntRecord p = piece;
  if (!mat_isident(m)) {
    if (p.kind == kEntLine || p.kind == kEntLine3D) {
      p.line.p1 = AnnXform(point{p.line.p1}, m);
      p.line.p2 = AnnXform(point{p.line.p2}, m);
    } else {
      const mat4 own = p.matrix;
      mat4 both;
      matmmat(own, m, both);
      p.matrix = both;
    }
  }
  mtxSave(p);
}

bool ExportDimension(const EntRecord& e, ExportEntityRec& rec) {
  // Points that are not numbers give neither a record nor a block.
  if (!AnnDimFinite(e)) return false;
  const DimPieceSinkScope sink(kDimOutExport, kFileSink);
  const int32_t keep = SavevarDimPieceOutput();
  SetSavevarDimPieceOutput(kDimOutExport);
  const bool written = ExportDimensionBlock(e);
  SetSavevarDimPieceOutput(keep);
  // A DIMENSION never names a style or block the file lacks.
  if (!written) return false;
  const EntDimension d = e.dim;
  std::array<point, 10> pts{};
  txt_box_pts(e, pts, true, false);
  rec.type = kExpDimension;
  rec.dimStyle = DimState().usedStyle;
  rec.blockName = "*D" + std::to_string(DimState().usedBlock);
  rec.p[0] = ExportPoint(d.p1);
  rec.p[1] = ExportPoint(d.p2);
  rec.p[2] = ExportPoint(pts[2]);
  const bool placed = d.txtplaced != 0;
  if (placed) {
    const point a = d.p1, b = d.p2;
    const double distance = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    const std::string shown = cvdisst(distance);
    const int32_t font = GetFontIndex(d.dimfont.str(), d.fontkind);
    const double width = txt_width(shown, font, d.dimtxtsz, d.dmaspct == 0 ? 1 : d.dmaspct, 0);
    const double along = std::atan2(pts[3].y - pts[2].y, pts[3].x - pts[2].x) + d.txtangle2;
    const point t = d.p4;
    rec.p[3] = ExportPoint(point{t.x + width / 2 * std::cos(along), t.y + width / 2 * std::sin(along), t.z});
  } else {
    rec.p[3] = ExportPoint(pts[5]);
  }
  rec.flags = (d.txtmode == 2 ? 1 : 0) + 32 + (placed ? 128 : 0);
  rec.rotation = d.txtmode == 1 ? kPi / 2 : d.txtmode == 3 ? d.txtangle : 0;
  rec.dimText = AnnDimensionWords(e).text;
  return true;
}

// ---- paragraph text ----

namespace {

// The letters that make a backslash an MTEXT code. Paragraph text keeps its
// formatting in these codes already (a paragraph break is "\P", a
// backslash of the text "\\"), and an imported MTEXT keeps the codes it
// came with: they go out as they are. A backslash before anything else is
// one of the text's own characters.
bool AnnMTextCode(const std::string& s, size_t backslash) {
  if (backslash + 1 >= s.size()) return false;
  switch (s[backslash + 1]) {
    case 'P': case 'N': case 'X': case '~': case '\\': case '{': case '}':
    case 'L': case 'l': case 'O': case 'o': case 'K': case 'k':
    case 'A': case 'C': case 'c': case 'F': case 'f': case 'H': case 'Q':
    case 'T': case 'W': case 'S': case 'p':
      return true;
    case 'U':  // \U+0041, a character by its number
    case 'M':  // \M+nXXXX, a double-byte character
      return backslash + 2 < s.size() && s[backslash + 2] == '+';
    default:
      return false;
  }
}

}  // namespace

std::string ExportMTextCodes(const std::string& text, uint8_t fontKind) {
  std::string out;
  const std::string coded = ExportTextCodes(text, fontKind);
  for (size_t i = 0; i < coded.size(); ++i) {
    const char c = coded[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < coded.size() && coded[i + 1] == '\n') ++i;
      out += "\\P";
    } else if (c == '\\' && AnnMTextCode(coded, i)) {
      out += c;
      out += coded[++i];
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      out += c;
    }
  }
  return out;
}

namespace {

// Paragraph text as MTEXT; false for an empty text.
bool AnnParagraphText(const EntRecord& src, ExportEntityRec& rec) {
  EntRecord e = src;
  TKVRTFText* obj = ParaTextOf(e);
  if (!obj && !isnil(e.addr) && ent_getin(e, AnnSpace(e), e.addr, true)) obj = ParaTextOf(e);
  point first;
  if (!obj || obj->GetText().empty() || !obj->points.GetPoint(0, first)) return false;
  std::string text = obj->GetText();
  obj->ConvertCodes(1, text);
  const ParaBlock1 b1 = obj->Block1;
  const ParaBlock2 b2 = obj->Block2;
  const mat4 m = obj->header.matrix;
  const double s = ExportScale();
  // The insertion point is where the MTEXT's attachment stands on the
  // words: a margin in from the left edge, a margin back from the right
  // one, and down a margin for text hung from its top; a paragraph of no
  // width has its origin at its left edge whatever its alignment, so its
  // point moves to the middle or the end of its lines. The moves are
  // along the text's own direction.
  const double margin = std::isfinite(b1.Margin) ? b1.Margin : 0.0;
  const bool unwrapped = !(std::isfinite(obj->WrapWidth) && obj->WrapWidth > 0);
  double along = b1.HAlign == 0 ? margin : b1.HAlign == 2 ? -margin : 0.0;
  if (unwrapped && (b1.HAlign == 1 || b1.HAlign == 2))
    along = ParaUnwrappedAlignOffset(*obj, (e.scaledep & 1) != 0, ParaLineFeedIsHeight(e));
  const double across = b1.VAlign == 3 ? -margin : 0.0;
  const double angle = std::isfinite(b1.Angle) ? b1.Angle : 0.0;
  first.x += along * std::cos(angle) - across * std::sin(angle);
  first.y += along * std::sin(angle) + across * std::cos(angle);
  point scales;
  mat_scales(m, scales);
  point angles;
  mat_rotangs(m, angles);
  const double scale = (std::fabs(scales.x) + std::fabs(scales.y)) / 2;
  rec.type = kExpMtext;
  rec.attachment = MtextAttachmentOf(b1.HAlign, b1.VAlign);
  rec.p[0] = ExportPoint(AnnXform(first, m));
  const double direction = angles.z + b1.Angle;
  rec.p[1] = point{std::cos(direction), std::sin(direction), 0};
  rec.lineSpacing = b1.LineSpacing > 0 ? b1.LineSpacing : 1;
  rec.referenceWidth = std::fabs(scales.x) * obj->WrapWidth / s * (b1.HAlign == 1 ? 2 : 1);
  // The style from the object's own font, height and proportions.
  EntRecord shape;
  std::memset(&shape, 0, sizeof shape);
  shape.kind = kEntText;
  shape.color = e.color;
  shape.weight = static_cast<uint8_t>(std::clamp(b2.Weight, 0, 255));
  shape.space = e.space;
  EntText t = shape.text;
  t.size = b2.TextHeight;
  t.aspect = b2.Aspect;
  t.slant = b2.Slant;
  t.font.set(obj->GetFontName().substr(0, 80));
  t.fontkind = b2.FontKind;
  t.ttf = b2.TTFFill;
  shape.text = t;
  rec.style = ExportTextStyle(shape, point{scale, scale, 1}, 0);
  rec.text = ExportMTextCodes(text, b2.FontKind);
  return true;
}

}  // namespace

bool ExportObject(const EntRecord& e, ExportEntityRec& rec) {
  if ((e.kind == kEntPlainText || e.kind == kEntRtfText) && AnnParagraphText(e, rec)) return true;
  // Everything else (and an empty paragraph text) only as the entities it
  // shows, on its extraction layers.
  ExportExtractedObject(e);
  return false;
}

// ---- knock-outs ----

bool ExportHasKnockOut(const EntRecord& e) {
  switch (e.kind) {
    case kEntText:
    case kEntAtrText:
      return e.text.knockout != 0;
    case kEntCircle:
    case kEntArc:
    case kEntEllipse:
    case kEntDimension:
    case kEntPolygon:
    case kEntSlab:
    case kEntPolyline:
    case kEntPlainText:
    case kEntRtfText:
      return ent_knockout(e) != 0;
    default:
      return false;
  }
}

namespace {

// The knock-out of paragraph text: the frame's extent in the text's own
// direction, its base lowered by 2 % of its height, then widened 1.2 times
// and heightened 1.35 times from its lower-left corner, turned back.
bool AnnParagraphOutline(const EntRecord& src, std::vector<point>& outline) {
  EntRecord e = src;
  TKVRTFText* obj = ParaTextOf(e);
  if (!obj && !isnil(e.addr) && ent_getin(e, AnnSpace(e), e.addr, true)) obj = ParaTextOf(e);
  if (!obj) return false;
  const double angle = obj->Block1.Angle;
  point c[4];
  point lo{0, 0, 0}, hi{0, 0, 0};
  auto extent = [&]() {
    ParaFrameCorners(*obj, c);
    const double ca = std::cos(-angle), sa = std::sin(-angle);
    for (int i = 0; i < 4; ++i) {
      const double x = c[i].x - c[0].x, y = c[i].y - c[0].y;
      const point q{x * ca - y * sa, x * sa + y * ca, 0};
      if (i == 0) lo = hi = q;
      lo = point{std::min(lo.x, q.x), std::min(lo.y, q.y), 0};
      hi = point{std::max(hi.x, q.x), std::max(hi.y, q.y), 0};
    }
  };
  extent();
  if (lo.x == hi.x && lo.y == hi.y) {
    obj->Build(nullptr);
    extent();
  }
  if (!(hi.x > lo.x) || !(hi.y > lo.y)) return false;
  lo.y -= 0.02 * (hi.y - lo.y);
  hi.x = lo.x + 1.2 * (hi.x - lo.x);
  hi.y = lo.y + 1.35 * (hi.y - lo.y);
  const double ca = std::cos(angle), sa = std::sin(angle);
  for (const point q : {lo, point{hi.x, lo.y, 0}, hi, point{lo.x, hi.y, 0}})
    outline.push_back(point{c[0].x + q.x * ca - q.y * sa, c[0].y + q.x * sa + q.y * ca, c[0].z});
  return true;
}

}  // namespace

bool ExportKnockOut(ExportEntityRec& rec, const EntRecord& e) {
  std::vector<point> outline;
  if (e.kind == kEntText || e.kind == kEntAtrText) {
    EntRecord copy = e;
    EntText t = copy.text;
    t.size *= 1.25;
    copy.text = t;
    std::array<point, 4> box;
    txt_extent(copy, box, false, true);
    outline.assign(box.begin(), box.end());
  } else if (e.kind == kEntPlainText || e.kind == kEntRtfText) {
    if (!AnnParagraphOutline(e, outline)) return false;
  } else {
    EntRecord poly;
    std::memset(&poly, 0, sizeof poly);
    ent_to_polygon(e, poly);
    if (poly.kind != kEntPolygon) return false;
    const int32_t n = poly.poly.nverts;
    for (int32_t i = 0; i < n && i < kPolyMaxVerts; ++i) {
      const point p = poly.poly.verts[i];
      outline.push_back(p);
    }
  }
  if (outline.size() < 3) return false;
  rec.type = kExpWipeout;
  rec.points.clear();
  for (const point& p : outline) rec.points.push_back(ExportPoint(p));
  return true;
}

}  // namespace krvn::dxf
