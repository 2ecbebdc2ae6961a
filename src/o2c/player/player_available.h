// Whether the scene player can draw here: an off-screen compatibility
// context can be made. Set once at start-up; every host of the player
// tests it first.
#pragma once

namespace krvn {

extern bool PlayerAvailable;
// Tries the context, sets PlayerAvailable and answers it.
bool DetectPlayerAvailable();

}  // namespace krvn
