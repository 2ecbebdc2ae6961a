// How a plot scale lays the paper on the drawing: at a scale of 1:n, n
// drawing inches make one inch on the paper, whatever the screen's
// calibration. The plot window, the sheet display of the layout mode, the
// layout views plotted from it and the composed sheets all take their sizes
// from here, so that what the sheet shows is what the page gets.
#pragma once

#include <cstdint>

namespace krvn {

// The drawing units one paper unit (1/32 inch) covers at the scale-table
// entry: its paper factor / 32, 1 at Full size. An entry without a paper
// factor (an index outside the table) takes the drawing's plot scale, and
// Full size when that has none either.
double PlotPaperRatio(int32_t scaleIndex);
// A length on the paper (paper units) as a length on the drawing.
double PaperOnDrawing(double paper, int32_t scaleIndex);

}  // namespace krvn
