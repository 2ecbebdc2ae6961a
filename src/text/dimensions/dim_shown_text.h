// The text a dimension shows, made as its regeneration makes it, for
// callers that want the words without drawing the pieces; and the number
// format a dimension with units of its own puts in place while its text is
// made (the regeneration uses the same two).
#pragma once

#include <cstdint>
#include <string>

#include "core/drawing_state.h"
#include "database/entity_record.h"

namespace krvn {

// The drawing's distance-formatting settings, kept over a change.
struct DimFormatSettings {
  int32_t unit;
  bool noMarks;
  bool stacked;
  double fraction;
  bool fixed;
  int32_t places;
  static DimFormatSettings Save() {
    return {SavevarUnitSystem(),      SavevarNoUnitMarks(),   SavevarStackedFractions(),
            SavevarFractionFactor(), SavevarFixedDecimals(), SavevarDecimalPlaces()};
  }
  void Restore() const {
    SetSavevarUnitSystem(unit);
    SetSavevarNoUnitMarks(noMarks);
    SetSavevarStackedFractions(stacked);
    SetSavevarFractionFactor(fraction);
    SetSavevarFixedDecimals(fixed);
    SetSavevarDecimalPlaces(places);
  }
};

// Puts a dimension's own units (unit override 100..110) and its own
// fraction, marks and places in the drawing's settings; the unit type its
// text is made in. The caller keeps the drawing's settings and restores
// them.
int32_t DimApplyOwnUnits(const EntDimension& d);

// The value text a dimension shows, pieces joined as they stand on the
// drawing: the main text (prefix and value), the raised digit or the
// stacked fraction, and the suffix after a blank. Empty for a record that
// is no sound dimension.
std::string DimShownText(const EntRecord& dim);
// The length a linear dimension measures: the distance of its two feet on
// the dimension line, whatever the line point and the paper scale.
double DimMeasuredLength(const EntRecord& dim);

}  // namespace krvn
