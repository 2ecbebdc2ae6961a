// Dimension texts: the value text every dimension shows (one builder for
// the associative regeneration, the leader and the linear command), the
// zero-safe tolerance and limit texts, the width measures, and the plain
// dimension texts that dimensions made of separate entities get.
#pragma once

#include <cstdint>
#include <string>

#include "core/point.h"
#include "database/entity_record.h"
#include "core/dimension_settings.h"

namespace krvn {

inline constexpr int kDimTextWidth = 80;
// The character that leads one tolerance shown for plus and minus alike.
inline constexpr char kDimPlusMinusChar = static_cast<char>(128);

// The value of a dimension as text.
struct DimValueText {
  std::string main;         // prefix and formatted value
  std::string numerator;    // of a stacked fraction (units 0, 4) or the digit of unit 9
  std::string denominator;
  std::string suffix;       // empty without one
  bool suppressed = false;  // the value itself is not shown
  // What the width is measured on: main, then "-" and (with unit marks)
  // "'" for a stacked fraction, then one blank before a suffix when the
  // text is not empty, then the suffix.
  std::string Measuring(bool unitMarks) const;
};

// Formats a value in the unit type with round-off, the fraction parts
// apart; prefix and suffix as given, suppressed leaves the value out.
DimValueText DimFormatValue(double value, int32_t unitType, bool suppressed, const std::string& prefix,
                            const std::string& suffix);
// The same from a dimension's attributes "*Dim_NoDim*", "*Dim_Prefix*"
// and "*Dim_Suffix*". Texts of dimensions without attributes are kept and
// given again while the value, the unit type, every setting the formatter
// reads and the message texts are unchanged.
DimValueText DimEntityValueText(const EntRecord& dim, double value, int32_t unitType);
// The same without a copy: the kept text itself, valid until the next value
// text is asked for, or own holding the text of a dimension with
// attributes (or any text when keep is false: a caller that may be asked
// again while it still holds the text).
const DimValueText& DimEntityValueTextRef(const EntRecord& dim, double value, int32_t unitType, DimValueText& own,
                                          bool keep = true);

// The tolerance text of a value: the distance (or angle) text when it is
// above 0, else a zero of the unit's form (".", places of zeros, the unit
// mark) so that a zero tolerance never vanishes. A negative value reads as
// its magnitude: the caller's sign is put in front.
std::string DimToleranceText(double value, bool angle);
// "+"/"-" and a tolerance text; the sign is kept for a negative value.
std::string DimSignedTolerance(char sign, double value, bool angle);

// Width of a stacked fraction at the text size: "/" at full size and the
// two parts at 0.65 of it, and the inch mark unless unit marks are off.
double DimStackedFractionWidth(const std::string& numerator, const std::string& denominator, int32_t font,
                               double size);
// The larger width of "+plus" and "-minus" at the size and aspect, plus half
// a blank.
double DimToleranceWidth(int32_t font, bool angle, double blank, double minus, double plus, double aspect,
                         double size);

// ---- plain dimension texts ----

// A kind-10 record carrying the current dimension text settings only.
void DimTemplateFromSettings(EntRecord& t);
// Text settings of Savevar into a dimension record; the font index.
int32_t DimSettingsIntoRecord(EntRecord& d);
// x, y moved by the distance along the angle, z the current elevation.
point DimPolarAtElevation(point p, double a, double d);
// Value text of the plain commands: an angle (relative) or a distance.
std::string DimPlainValueText(double value, bool angle);
// The lower and upper limit texts when limits are on and the main text
// is still prefix + value text; false otherwise.
bool DimLimitTexts(std::string& upper, std::string& lower, const std::string& main, bool angle, double minus,
                   double plus, const std::string& prefix, double value);
// Size modes of the plain and associative text pieces.
enum DimSizeMode : int32_t { kDimSizeNormal = 0, kDimSizeFraction = 1, kDimSizeSuper = 2 };
// Adds one plain dimension text to the current layer and draws it; its
// record comes back in out (kind 0 when it could not be added).
bool DimAddPlainText(const EntRecord& templ, const EntProps& props, const std::string& text, point at, double angle,
                     DimSizeMode mode, EntRecord* out = nullptr);
// The plain text layout: main text (or limits), tolerances, superscript and
// stacked fraction as separate texts on the current layer.
void DimPlainTextLayout(const std::string& main, const std::string& numerator, const std::string& denominator,
                        const std::string& prefix, double value, bool angle, double blank, const EntRecord& templ,
                        const EntProps& props, point p, double d);

// Text size of a size mode.
double DimPieceSize(double size, DimSizeMode mode);

}  // namespace krvn
