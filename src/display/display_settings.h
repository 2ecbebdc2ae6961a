// Settings of the main INI file that the drawing code reads once: read on
// first use after start-up (or after the global reset), changed only by
// tests and the settings dialog between drawing passes.
#pragma once

#include <cstdint>

namespace krvn {

struct DisplaySettings {
  // General "Logical Pen Width" and "Logical Pen Width Adjustment".
  bool logical_pen_width = true;
  int32_t logical_pen_adjust = 0;
  // General "Show Visible Attributes When Dragging".
  bool show_attributes_dragging = false;
  // Printer "Print Overshoots".
  bool print_overshoots = false;
  // Display "Auto Adjust Marker Size Percentage" / 100: the marker size
  // unit in pixels.
  double marker_factor = 1.0;
  // General "Aspect Ratio": the screen's vertical factor.
  double aspect = 1.0;
};

DisplaySettings& display_settings();

// The marker factor from INI Display "Auto Adjust Marker Size
// Percentage": the percentage / 100; without the key the screen's pixels
// per inch / 96; a stored value giving 1e-12 or less (or no number) gives
// 1.0 and 100 is written back.
double marker_factor_read();

}  // namespace krvn
