// Pending input for long operations that run on the GUI thread.
//
// A long loop cannot return to the event loop, yet the user must be able to
// stop it and the windows must keep painting. PumpPendingInput processes the
// events waiting at that moment under a guard: key presses and wheel turns
// are taken out and kept here in arrival order for the caller to read, key
// releases, typed characters, shortcuts and mouse clicks are dropped, so
// nothing can start another command; paints, timers and everything else go
// through. A pump started while one runs does nothing. Key presses and
// wheel turns that no caller has read by the time control is back in the
// event loop were made ahead: they go to their widgets then, as if they had
// waited there, and are no longer there for a later operation's polls.
#pragma once

#include <cstdint>

namespace krvn::platform {

struct PendingInput {
  enum Kind : uint8_t { Key, Wheel };
  Kind kind = Key;
  int32_t virtualKey = 0;  // platform/virtual_keys.h; 0 for keys the tables never name
  int32_t modifiers = 0;   // KeyModifier bits
  int32_t delta = 0;       // wheel: positive away from the user
};

// Processes the pending events once (see above). False when no application
// exists or a pump already runs.
bool PumpPendingInput();
bool PumpRunning();

// The input kept by the pumps, oldest first.
bool HasPendingInput();
bool PeekPendingInput(PendingInput& out);
bool TakePendingInput(PendingInput& out);
void ClearPendingInput();
// Adds a key press behind the kept input, as if the user had pressed it
// during the pump: a long operation that must stop itself later posts the
// End key so that its own End check finds it.
void PostPendingKey(int32_t virtualKey);

// A modal dialog of the program is open; keys then belong to it.
bool ModalDialogOpen();

// Waits in steps of 50 ms while the left mouse button is down, then drops
// the pending mouse clicks.
void WaitMouseUp();

}  // namespace krvn::platform
