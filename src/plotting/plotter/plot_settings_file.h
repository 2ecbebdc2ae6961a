// Plot settings files (".KPS"): one complete plot set-up (printers, papers,
// orientations, check plot, plot scale, plot centre, rotation, pen table)
// saved from the plotter and loaded again, by hand or automatically into
// every new or opened drawing (INI Printer "Settings Auto Load").
//
// The rotation belongs to the plotter's placement of the paper on the
// drawing; it is kept here, per drawing, until the plotter command takes it
// over. The plot centre is the drawing's own: the sheet placement moves it
// and the plot is laid about it.
#pragma once

#include <cstdint>
#include <string>

#include "core/point.h"

namespace krvn {

struct PlotPlacementRecord {
  uint8_t rotated = 0;
  double angle = 0;    // radians
  point rotationCentre{0, 0, 0};
};
extern PlotPlacementRecord PlotPlacement;
void RegisterPlotPlacementContext();

// The centre of the plot window on the drawing (drawing units), saved with
// the drawing.
point PlotCentre();
void SetPlotCentre(double x, double y);

// Message numbers.
inline constexpr int32_t kMsgSavePlotSettingsTitle = 4861;
inline constexpr int32_t kMsgPlotSettingsFilter = 4862;
inline constexpr int32_t kMsgOpenPlotSettingsTitle = 4863;

// The printer name made fit for a file name: its own name without a
// network path, "<" and ">" as brackets, quotes, slashes and bars as "-".
std::string PlotSettingsSafeName(const std::string& printer);

// Writes the current set-up into the file (an existing file is updated,
// its other content kept); false when it cannot be written.
bool WritePlotSettingsFile(const std::string& fileName);
// Reads a file; true when the printer named in it was found and selected.
bool LoadPlotSettingsFile(const std::string& fileName, bool loadCentre, bool keepScale);
// The save dialog, the question before replacing a file, the write.
void SavePlotSettings();
// The open dialog and the load (with the centre, making the scale current).
bool OpenPlotSettings();
// A name without a folder is looked up in the plot settings folder; a
// missing file is skipped.
bool LoadPlotSettingsByName(const std::string& name, bool keepScale);
// New and opened drawings: the file of INI Printer "Settings Auto Load".
void AutoLoadPlotSettings(bool newDrawing);

}  // namespace krvn
