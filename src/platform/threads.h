// What the program asks of the system for its few threads of its own: how
// many processors they may run on, and a lower priority for work that may
// wait (a copy made in the background) behind the work the user waits for.
#pragma once

#include <cstddef>
#include <functional>

namespace krvn::platform {

// The processors the process may run on (at least 1).
int ProcessorsAvailable();

// Lowers the calling thread, and only it, to the lowest priority it may
// take; false when the system refused (the thread runs on as it was).
bool LowerThisThreadsPriority();

// Runs the calling thread, and only it, only while the processors would
// otherwise be idle (work done ahead for later, which nothing waits for
// yet); false when the system refused.
bool IdleThisThread();

// Runs part(from, to) over the bytes [0, bytes) of a block at base, cut in
// parts side by side: a thread for every perThread bytes, up to most and the
// processors available. The parts meet where one page table of the process
// ends and the next begins (every 2 MB of addresses), so that no two
// threads fill the same table. The calling thread runs the first part, and
// any that no thread could be had for; it returns when all are done.
void RunOverBlockInParts(const void* base, size_t bytes, size_t perThread, int most,
                         const std::function<void(size_t from, size_t to)>& part);

}  // namespace krvn::platform
