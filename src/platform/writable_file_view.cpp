#include "platform/writable_file_view.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace krvn::platform {

namespace {

// The copy in progress on a thread: the bytes it may fault on, and where a
// fault there goes back to.
struct CopyGuard {
  const char* toBegin;
  const char* toEnd;
  const char* fromBegin;
  const char* fromEnd;
  sigjmp_buf back;
};

// Read by the signal handler: initial-exec, so that reading it there never
// allocates (the library is loaded with the program, never opened later).
thread_local CopyGuard* t_guard __attribute__((tls_model("initial-exec"))) = nullptr;

struct sigaction g_previous;

bool Within(const char* at, const char* begin, const char* end) { return at >= begin && at < end; }

void OnBusError(int signal, siginfo_t* info, void* context) {
  CopyGuard* guard = t_guard;
  const char* at = info ? static_cast<const char*>(info->si_addr) : nullptr;
  if (guard && at &&
      (Within(at, guard->toBegin, guard->toEnd) || Within(at, guard->fromBegin, guard->fromEnd))) {
    t_guard = nullptr;
    siglongjmp(guard->back, 1);
  }
  // Not a guarded copy's: handled as it was before this handler came.
  if (g_previous.sa_flags & SA_SIGINFO) {
    if (g_previous.sa_sigaction) {
      g_previous.sa_sigaction(signal, info, context);
      return;
    }
  } else if (g_previous.sa_handler == SIG_IGN) {
    // Ignoring one sent by a process is what was asked; a fault cannot be
    // ignored, and goes on to the default below.
    if (!info || info->si_code <= 0) return;
  } else if (g_previous.sa_handler != SIG_DFL) {
    g_previous.sa_handler(signal);
    return;
  }
  // The default: the program stops with this signal, as if there had been
  // no handler. Raised now, it is delivered the moment this handler
  // returns, a fault's or a sent one alike.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  raise(signal);
}

void InstallBusErrorHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction mine {};
    mine.sa_sigaction = OnBusError;
    mine.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&mine.sa_mask);
    sigaction(SIGBUS, &mine, &g_previous);
  });
}

}  // namespace

uint8_t* MapFileForWriting(int fd, size_t bytes) {
  if (bytes == 0) return nullptr;
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
}

void ReleaseWritableView(uint8_t* view, size_t bytes) {
  if (view) ::munmap(view, bytes);
}

bool CopyGuarded(void* to, const void* from, size_t n) {
  if (n == 0) return true;
  InstallBusErrorHandler();
  CopyGuard guard;
  guard.toBegin = static_cast<const char*>(to);
  guard.toEnd = guard.toBegin + n;
  guard.fromBegin = static_cast<const char*>(from);
  guard.fromEnd = guard.fromBegin + n;
  // The signal mask is not saved: that would cost a call into the system
  // on every copy, where a fault is rare. The handler's return by the jump
  // leaves SIGBUS blocked, and only then is it unblocked.
  if (sigsetjmp(guard.back, 0) != 0) {
    sigset_t bus;
    sigemptyset(&bus);
    sigaddset(&bus, SIGBUS);
    pthread_sigmask(SIG_UNBLOCK, &bus, nullptr);
    return false;
  }
  // The fences keep the copy between the guard's setting and its clearing,
  // as the handler sees them: to the compiler the copy has nothing to do
  // with the guard.
  t_guard = &guard;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(to, from, n);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  t_guard = nullptr;
  return true;
}

}  // namespace krvn::platform
