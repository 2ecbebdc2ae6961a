#include "plotting/plot_scale_paper.h"

#include <cmath>

#include "core/drawing_state.h"

namespace krvn {

namespace {

constexpr double kPaperUnitsPerInch = 32.0;

bool HasPaperFactor(int32_t index) {
  const double f = ScaleEntryPaperFactor(index);
  return std::isfinite(f) && f > 0;
}

}  // namespace

double PlotPaperRatio(int32_t scaleIndex) {
  // The scale table's other factor is the screen's (pixels per drawing
  // unit): it changes with the calibration and never sizes a plot.
  int32_t index = scaleIndex;
  if (!HasPaperFactor(index)) index = SavevarPlotScaleIndex();
  if (!HasPaperFactor(index)) return 1.0;
  return ScaleEntryPaperFactor(index) / kPaperUnitsPerInch;
}

double PaperOnDrawing(double paper, int32_t scaleIndex) { return paper * PlotPaperRatio(scaleIndex); }

}  // namespace krvn
