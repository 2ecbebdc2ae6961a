// The light markers over a complete picture: the active drawing's and
// those of its loaded references. A single marker is drawn by
// display/light_markers.h.
#pragma once

#include "display/light_markers.h"

namespace krvn {

// After a complete redraw: when the stored show-lights setting is on, the
// markers of the lights that are on, then those of loaded references'
// lights. Reads without creating any attribute.
void DrawAllLightMarkers();
// Puts DrawAllLightMarkers behind the display's redraw and the sun-shading
// command behind the views' key, which stand below shading; the program's
// start-up calls it once.
void InstallShadingHooks();

}  // namespace krvn
