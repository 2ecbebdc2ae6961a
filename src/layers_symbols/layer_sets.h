// Layer sets on disk: a control file N beside a folder F (N without its
// extension) holding one layer file per layer, named after N's base with
// the layer's number and the layer-file extension. This unit names the
// parts of a set, deletes a set, and writes the points and matrices of the
// control file's older record format.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/point.h"
#include "core/text_files.h"
#include "database/views.h"
#include "geometry/matrix.h"

namespace krvn {

// F: the control file's name without its extension.
std::string LyrSetFolder(const std::string& controlFile);
// F, a backslash, the base name of N, the number, the layer-file extension.
std::string LyrSetLayerFile(const std::string& controlFile, int32_t number);
// Deletes the control file, then every layer file in F, then F itself when
// it is left empty (a folder holding other files stays).
void LyrSetDelete(const std::string& controlFile);

// x, y, z; the status of the last write.
int32_t f_wrpnt(TFileCtlRec& f, const point& p);
// The sixteen elements row by row; the status of the last write.
int32_t f_wrmod(TFileCtlRec& f, const mat4& m);

// ---- The view part of an older control file ---------------------------------------------

// Sheet views (kind 1) read from older control files in this session.
extern int32_t SheetViewCount;

// Bounds of the view part: more is a damaged file.
inline constexpr int32_t kOlderSetMaxViews = 10000;
inline constexpr int32_t kOlderSetMaxListed = 100000;

// One view entry: the view record and, when present, its layer list (the
// full names of its current layer and of the layers that are on).
struct OlderSetView {
  ViewRecord view{};
  bool hasLayers = false;
  std::string currentLayer;
  std::vector<std::string> layersOn;
};

// Everything after the layer-file count: the view mode, the four mode views,
// the saved views, the sheets, the current view and the settings block's
// offset (the int32 that starts it).
struct OlderSetViewPart {
  int32_t viewMode = 0;
  std::array<OlderSetView, 4> modeViews;
  std::vector<OlderSetView> saved;
  std::vector<OlderSetView> sheets;
  OlderSetView current;
  int32_t settingsOffset = 0;
};

// Reads one view entry; false for a short or damaged entry (a count or
// length out of bounds, a mode no view has, a real that is not a number).
bool ReadOlderSetView(TFileCtlRec& f, OlderSetView& entry);
// Reads the whole view part and the settings offset. The caller applies it
// only when all of it is sound, so a damaged file changes no view.
bool ReadOlderSetViewPart(TFileCtlRec& f, OlderSetViewPart& part);
// The mode views made current without redraw, the saved views and sheets
// added to the drawing's chain, the current view shown and taken out of the
// chain again; each entry's layer list applied as it comes.
void ApplyOlderSetViewPart(const OlderSetViewPart& part);

}  // namespace krvn
