// Drawings for the harnesses: a new drawing made and saved by the program
// (the seeds), and the release of the spaces a load made.
#pragma once

#include <string>

namespace krvn::fuzz {

// A new drawing with a line, a circle wall and a layer, saved by the
// program under the case folder's name; the file's bytes. compressed picks
// the save through the compressor.
std::string SavedNewDrawing(const std::string& name, bool compressed);

// The drawing file services the drawing window gives the program: line
// types and style lists read at open and stored at save, the fix-ups of an
// opened drawing, and the style services. ResetCase installs them after
// the reset (which removes them).
void InstallDrawingFileHooks();

// Closes and frees the active drawing's space (its working file deleted)
// and every space a load left, as closing the window does.
void ReleaseDrawings();

}  // namespace krvn::fuzz
