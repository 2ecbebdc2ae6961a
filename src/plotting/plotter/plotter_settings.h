// The plotter's drawing settings: the pen width, the layer-order switch,
// the cumulative plotting time and the byte that says the plotter runs.
// They are saved with the drawing; the single-pass switch is the header
// byte the entity drawing already reads.
//
//   Savevar  2380    int32   pen width, at least 1 while plotting (default 1)
//   Savevar  2384    byte    layer order: with the single pass, layer by layer
//   Savevar  2385    byte    1 while the plotter command runs
//   Savevar  2386    int32   cumulative plotting time in seconds
#pragma once

#include <cstdint>
#include <string>

#include "core/drawing_state.h"
#include "core/record_fields.h"

namespace krvn {

KRVN_RECORD_VALUE(Savevar, PlotPenWidth, int32_t, 2380)
KRVN_RECORD_FLAG(Savevar, PlotLayerOrder, 2384)
KRVN_RECORD_FLAG(Savevar, InPlotter, 2385)
KRVN_RECORD_VALUE(Savevar, PlottingTime, int32_t, 2386)

bool PlotterSinglePass();
void SetPlotterSinglePass(bool on);
inline bool PlotterLayerOrder() { return SavevarPlotLayerOrder(); }

// Seconds between two times of day (seconds since midnight); an end
// before the start passed midnight.
int32_t PlotElapsed(int32_t start, int32_t end);
// "hh:mm:ss", each part at least two digits.
std::string PlotElapsedText(int32_t seconds);

}  // namespace krvn
