// Registration of the 3D modelling states: the 3D entity and edit menus,
// the 3D settings menu, the 3D line and marker, the polygon and slab
// commands and the deferred shading states.
#pragma once

namespace krvn {

void RegisterModellingStates();

}  // namespace krvn
