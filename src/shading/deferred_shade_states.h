// The deferred shading states the 3D menus and macros enter: 1074 shades
// the view of a selection, 1076 and 1078 one entity, 1077 without steps.
// Each answers its caller at once and starts the quick shader on the next
// step of the command loop.
#pragma once

namespace krvn {

void RegisterDeferredShadeStates();

}  // namespace krvn
