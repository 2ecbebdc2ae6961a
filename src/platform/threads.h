// What the program asks of the system for its few threads of its own: how
// many processors they may run on, and a lower priority for work that may
// wait (a copy made in the background) behind the work the user waits for.
#pragma once

namespace krvn::platform {

// The processors the process may run on (at least 1).
int ProcessorsAvailable();

// Lowers the calling thread, and only it, to the lowest priority it may
// take; false when the system refused (the thread runs on as it was).
bool LowerThisThreadsPriority();

}  // namespace krvn::platform
