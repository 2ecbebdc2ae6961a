#include "text/dimensions/dim_shown_text.h"

#include <algorithm>
#include <cmath>

#include "core/distances.h"
#include "text/dimensions/dim_entity.h"
#include "text/dimensions/dim_text.h"

namespace krvn {

int32_t DimApplyOwnUnits(const EntDimension& d) {
  const int32_t unit = std::clamp(d.dimint2 - 100, 0, static_cast<int32_t>(kUnitGroupedMillimetres));
  SetSavevarUnitSystem(unit);
  SetSavevarNoUnitMarks(d.dimflag4 != 0);
  SetSavevarStackedFractions(d.dimflag5 != 0);
  const double fr = d.dimreal;
  SetSavevarFractionFactor(fr >= 1.0 && fr <= 8.0 ? fr : 1.0);
  SetSavevarFixedDecimals(d.dimflag6 != 0);
  SetSavevarDecimalPlaces(std::clamp(int32_t{d.dimint3}, 0, 12));
  return unit;
}

double DimMeasuredLength(const EntRecord& dim) {
  const EntDimension& d = dim.dim;
  const int32_t mode = d.txtmode < 0 || d.txtmode > 3 ? 2 : d.txtmode;
  const double dir = DimLineDirection(mode, d.p1, d.p2, d.txtangle);
  const point f1 = DimFoot(d.p1, d.p3, dir), f2 = DimFoot(d.p2, d.p3, dir);
  return std::hypot(f2.x - f1.x, f2.y - f1.y);
}

std::string DimShownText(const EntRecord& dim) {
  if (!DimRecordSound(dim)) return {};
  const EntDimension d = dim.dim;
  const double measured = DimMeasuredLength(dim);
  const double shown = d.dimlim ? measured - d.dimtm : measured;

  const DimFormatSettings saved = DimFormatSettings::Save();
  const int32_t override = d.dimint2 < 0 || d.dimint2 > 110 ? 0 : d.dimint2;
  const int32_t unit = override >= 100 ? DimApplyOwnUnits(d) : SavevarUnitSystem();
  const DimValueText v = DimEntityValueText(dim, shown, unit);
  const bool stackedOn = SavevarStackedFractions(), marks = !SavevarNoUnitMarks();
  saved.Restore();

  std::string text = v.main;
  if (!v.suppressed && !v.numerator.empty()) {
    if (unit == kUnitMetresMillimetreDigit) {
      text += v.numerator;
    } else if ((unit == kUnitFeetInchFraction || unit == kUnitInchFraction) && stackedOn) {
      text += v.numerator + "/" + v.denominator;
      if (marks) text += "\"";
    }
  }
  if (!v.suffix.empty()) text += (v.main.empty() ? "" : " ") + v.suffix;
  return text;
}

}  // namespace krvn
