// The drawing's print settings in Savevar: the colour-printing flag, the
// paper-size index and the custom sheet. No default row names them; they
// take stored bytes no row or accessor held, and never move. An older
// drawing reads them as zero: colour printing, paper index 0 with no custom
// size.
//
//   record   offset  type    name
//   Savevar  2264    byte    all black (the colour-printing flag inverted)
//   Savevar  2268    int32   paper-size index (-1 the printable page, 0 custom)
//   Savevar  2272    double  custom sheet width (inches)
//   Savevar  2280    double  custom sheet length (inches)
#pragma once

#include "core/drawing_state.h"

namespace krvn {

KRVN_RECORD_FLAG(Savevar, PlotAllBlack, 2264)
KRVN_RECORD_VALUE(Savevar, PlotPaperIndex, int32_t, 2268)
KRVN_RECORD_VALUE(Savevar, PlotCustomWidth, double, 2272)
KRVN_RECORD_VALUE(Savevar, PlotCustomLength, double, 2280)

// Colour printing: the inverse of all black.
inline bool SavevarColourPrinting() { return !SavevarPlotAllBlack(); }
inline void SetSavevarColourPrinting(bool on) { SetSavevarPlotAllBlack(!on); }

}  // namespace krvn
