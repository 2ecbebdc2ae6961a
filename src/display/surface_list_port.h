// The display list's side of the list port: the DisplayListPort through
// which the pipeline and the line output record into the active drawing
// surface's display list, doing nothing without one. The display's hooks
// install it at start-up and in the fixtures of tests that draw.
#pragma once

namespace krvn {

class DisplayListPort;

// The port onto the active surface's display list.
DisplayListPort& SurfaceListPort();

// Whether lines handed to the pipeline's list port reach the active
// surface's display list (the port above is the one installed).
bool DisplayListPortIsList();

}  // namespace krvn
