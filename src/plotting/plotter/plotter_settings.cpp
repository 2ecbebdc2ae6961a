#include "plotting/plotter/plotter_settings.h"

#include <cstdio>

#include "core/drawing_state.h"

namespace krvn {

namespace {
// The header byte the entity drawing reads as the single-pass switch.
constexpr size_t kSinglePassFlag = 1946;
constexpr int32_t kDaySeconds = 86400;
}  // namespace

bool PlotterSinglePass() { return Savevar.Flag(kSinglePassFlag); }
void SetPlotterSinglePass(bool on) { Savevar.SetFlag(kSinglePassFlag, on); }

int32_t PlotElapsed(int32_t start, int32_t end) {
  if (end < start) end += kDaySeconds;
  return end - start;
}

std::string PlotElapsedText(int32_t seconds) {
  if (seconds < 0) seconds = 0;
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

}  // namespace krvn
