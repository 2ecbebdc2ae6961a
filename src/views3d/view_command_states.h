// Binds the view commands of the 3D view menu family (perspective set-up, the 3D view menu and its
// compass) to their menu numbers and drag modes.
#pragma once

namespace krvn {

void RegisterViewCommandStates();

}  // namespace krvn
