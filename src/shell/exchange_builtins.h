// The program's own formats behind the exchange services: ray-trace scenes,
// STL and VRML models, the object import and the object-viewer scenes.
#pragma once

namespace krvn {

// Installed at start-up, before any exchange implementation is used.
void InstallExchangeBuiltins();

}  // namespace krvn
