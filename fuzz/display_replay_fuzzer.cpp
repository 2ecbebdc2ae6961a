// Drawing a damaged drawing, and replaying its display list.
//
// Input: byte 0 the view flags (bit 0: a 3D view, so round entities with
// heights are walls; bit 1: line types shown), then a drawing file as on
// disk (paged or compressed).
// Seeds: a new drawing with a line and a circle wall, saved by the program,
// under each combination of flags.
//
// Checks: a drawing that opens is drawn into a headless window and drawn a
// second time from the display list without a crash, an overflow or a hang,
// and the replay puts the very pixels of the first drawing on the back
// buffer: the list stands for the drawing.
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/drawing_state.h"
#include "display/display_hooks.h"
#include "display/drawing_surface.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "files/drawing_names.h"
#include "files/file_compressor.h"
#include "files/open_drawing.h"
#include "fuzz_drawing.h"
#include "fuzz_support.h"

using namespace krvn;
using namespace krvn::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    const std::string drawing = SavedNewDrawing("Seed.kvd", false);
    for (char flags = 0; flags < 4; ++flags) Seed("new-" + std::to_string(flags) + ".bin", std::string(1, flags) + drawing);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  ResetCase();
  const uint8_t flags = data[0];
  WriteCaseFile("In.kvd", std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  const std::string file = CaseDir() + "In.kvd";
  if (LoadDrawing(file, WorkFileName(file), true, true)) {
    InstallDisplayHooks();
    DrawingSurface surface(160, 120, 0xffffff);
    SetActiveSurface(&surface);
    if (flags & 1) SetSvViewMode(3);
    SetSavevarLineTypesShown((flags & 2) != 0);
    view_window_set(0, 0, 160, 120);
    view_clip_select(1);
    view_setup();
    dwg_redraw(1, false, false);
    const QImage drawn = surface.BackBuffer().copy();
    dwg_redraw(1, false, false);  // from the display list
    Check(surface.BackBuffer() == drawn, "the display list replays other pixels than the drawing drew");
    SetActiveSurface(nullptr);
  }
  ReleaseDrawings();
  FreeFileCompressor();
  return 0;
}
