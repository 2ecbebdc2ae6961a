// The display subsystem's side of the seams below it: the drawing store's
// DisplayHooks (dropping an entity from the active window's display list)
// and the pipeline's DisplayListPort (recording into it, see
// surface_list_port.h). Both answer for the active drawing surface's list
// and do nothing without one.
#pragma once

namespace krvn {

// Installs both, and registers the display's exports; at start-up and in
// the fixtures of tests that draw.
void InstallDisplayHooks();

}  // namespace krvn
