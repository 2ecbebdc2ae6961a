#include "platform/threads.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

namespace krvn::platform {

int ProcessorsAvailable() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? static_cast<int>(n) : 1;
}

bool LowerThisThreadsPriority() {
  // The nice value of one thread: Linux keeps it for each thread.
  return setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19) == 0;
}

bool IdleThisThread() {
  // Like the nice value, the scheduling policy is the thread's own.
  const sched_param none{};
  return sched_setscheduler(0, SCHED_IDLE, &none) == 0;
}

void RunOverBlockInParts(const void* base, size_t bytes, size_t perThread, int most,
                         const std::function<void(size_t from, size_t to)>& part) {
  if (!base || bytes == 0) return;
  const int threads = static_cast<int>(std::clamp<size_t>(bytes / std::max<size_t>(perThread, 1), 1,
                                                          static_cast<size_t>(std::max(1, std::min(most, ProcessorsAvailable())))));
  constexpr uintptr_t kTableSpan = uintptr_t{2} << 20;
  const uintptr_t at0 = reinterpret_cast<uintptr_t>(base);
  std::vector<size_t> bounds{0};
  for (int k = 1; k < threads; ++k) {
    const uintptr_t at =
        (at0 + bytes / static_cast<size_t>(threads) * static_cast<size_t>(k) + kTableSpan - 1) & ~(kTableSpan - 1);
    const size_t from = static_cast<size_t>(at - at0);
    if (from > bounds.back() && from < bytes) bounds.push_back(from);
  }
  bounds.push_back(bytes);
  std::vector<std::thread> others;
  size_t left = bytes;  // from here on no thread of its own runs the parts
  for (size_t k = 1; k + 1 < bounds.size(); ++k) {
    try {
      others.emplace_back(part, bounds[k], bounds[k + 1]);
    } catch (const std::system_error&) {
      left = bounds[k];
      break;
    }
  }
  part(0, bounds[1]);
  if (left < bytes) part(left, bytes);
  for (std::thread& t : others) t.join();
}

}  // namespace krvn::platform
