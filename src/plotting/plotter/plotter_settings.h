// The plotter's drawing settings that have no place in the drawing header
// yet: the pen width, the layer-order switch, the cumulative plotting time
// and the byte that says the plotter runs. They are per drawing (swapped
// with its window) but not saved with it; the single-pass switch is the
// header byte the entity drawing already reads.
#pragma once

#include <cstdint>
#include <string>

namespace krvn {

struct PlotterSettingsRecord {
  int32_t penWidth = 1;        // at least 1 while plotting
  uint8_t layerOrder = 0;      // with the single pass: layer by layer
  int32_t plottingTime = 0;    // seconds, every plot run adds its duration
  uint8_t inPlotter = 0;       // 1 while the plotter command runs
};
extern PlotterSettingsRecord PlotterSettings;
void RegisterPlotterSettingsContext();

bool PlotterSinglePass();
void SetPlotterSinglePass(bool on);
inline bool PlotterLayerOrder() { return PlotterSettings.layerOrder != 0; }

// Seconds between two times of day (seconds since midnight); an end
// before the start passed midnight.
int32_t PlotElapsed(int32_t start, int32_t end);
// "hh:mm:ss", each part at least two digits.
std::string PlotElapsedText(int32_t seconds);

}  // namespace krvn
