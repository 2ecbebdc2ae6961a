// The drawing's plot-sheet preview settings in Savevar: where the sheet
// outline stands, the zoom percentage at which the sheet fills the window,
// the tile columns and rows drawn inside the outline, whether the preview
// shows the drawing's extent box instead of its entities, and the sheet
// size the preview last took from the plot setup. No default row names
// them; they take stored bytes no row or accessor held, and never move.
// An older drawing reads them as zero; the readers below turn the counts
// and the percentage into usable values.
//
//   record   offset  type    name
//   Savevar  2346    double  stored sheet width (32 per inch)
//   Savevar  2354    double  stored sheet height (32 per inch)
//   Savevar  2362    byte    show the extent box
//   Savevar  2363    byte    the sheet centre was placed (0: never set)
//   Savevar  2502    double  sheet centre x
//   Savevar  2510    double  sheet centre y
//   Savevar  2518    int32   zoom percentage
//   Savevar  2522    int32   tile columns
//   Savevar  2526    int32   tile rows
#pragma once

#include <algorithm>

#include "core/drawing_state.h"

namespace krvn {

KRVN_RECORD_VALUE(Savevar, SheetStoredWidth, double, 2346)
KRVN_RECORD_VALUE(Savevar, SheetStoredHeight, double, 2354)
KRVN_RECORD_FLAG(Savevar, SheetShowExtents, 2362)
// Set once the centre was placed: by the user, by a settings file or by
// the first plot, which takes the middle of the drawing.
KRVN_RECORD_FLAG(Savevar, SheetCentrePlaced, 2363)
KRVN_RECORD_VALUE(Savevar, SheetCentreX, double, 2502)
KRVN_RECORD_VALUE(Savevar, SheetCentreY, double, 2510)
KRVN_RECORD_VALUE(Savevar, SheetZoomPercentStored, int32_t, 2518)
KRVN_RECORD_VALUE(Savevar, SheetTileColumnsStored, int32_t, 2522)
KRVN_RECORD_VALUE(Savevar, SheetTileRowsStored, int32_t, 2526)

// A drawing that never set the percentage shows the whole sheet.
inline int32_t SavevarSheetZoomPercent() {
  const int32_t p = SavevarSheetZoomPercentStored();
  return p < 1 ? 100 : p;
}
inline void SetSavevarSheetZoomPercent(int32_t p) { SetSavevarSheetZoomPercentStored(p); }
// Counts below 1 (an older drawing) are read as 1.
inline int32_t SavevarSheetTileColumns() { return std::max(1, SavevarSheetTileColumnsStored()); }
inline int32_t SavevarSheetTileRows() { return std::max(1, SavevarSheetTileRowsStored()); }
inline void SetSavevarSheetTileColumns(int32_t n) { SetSavevarSheetTileColumnsStored(n); }
inline void SetSavevarSheetTileRows(int32_t n) { SetSavevarSheetTileRowsStored(n); }

}  // namespace krvn
