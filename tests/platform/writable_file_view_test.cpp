// A copy into a file's shared mapping whose file went from under it (cut
// shorter by someone else, or a disk that cannot give the page back): the
// copy fails and the program goes on; any other bus error still ends the
// program, or reaches the handler that was there before.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>

#include "platform/writable_file_view.h"

namespace krvn::platform {
namespace {

// A file of four system pages, mapped whole, then cut to its first page
// with the mapping kept.
class CutMapping {
 public:
  CutMapping() {
    page_ = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    fd_ = ::memfd_create("cut mapping", 0);
    if (fd_ < 0 || ::ftruncate(fd_, static_cast<off_t>(4 * page_)) != 0) return;
    view_ = MapFileForWriting(fd_, 4 * page_);
    if (view_ && ::ftruncate(fd_, static_cast<off_t>(page_)) != 0) view_ = nullptr;
  }
  ~CutMapping() {
    ReleaseWritableView(view_, 4 * page_);
    if (fd_ >= 0) ::close(fd_);
  }
  CutMapping(const CutMapping&) = delete;
  CutMapping& operator=(const CutMapping&) = delete;

  uint8_t* view() const { return view_; }
  size_t page() const { return page_; }
  // The file's bytes as a reader through the descriptor finds them.
  std::string Read(size_t at, size_t n) const {
    std::string out(n, '\0');
    return ::pread(fd_, out.data(), n, static_cast<off_t>(at)) == static_cast<ssize_t>(n) ? out : std::string();
  }

 private:
  int fd_ = -1;
  size_t page_ = 0;
  uint8_t* view_ = nullptr;
};

TEST(GuardedCopy, PastTheEndOfACutFileFailsAndTheProgramGoesOn) {
  CutMapping m;
  ASSERT_NE(m.view(), nullptr);
  const size_t page = m.page();
  const std::string bytes(2 * page, 'x');
  struct Case {
    const char* what;
    size_t at;    // where in the mapping
    size_t n;
    bool into;    // into the mapping, else out of it
    bool copied;
  } cases[] = {
      {"into the page the file still has", 16, page - 16, true, true},
      {"into the pages cut off", 2 * page, page, true, false},
      {"across the new end", page / 2, page, true, false},
      {"out of the pages cut off", 3 * page, 64, false, false},
      {"again into the pages cut off", page, 8, true, false},  // a second fault is met as the first
      {"out of the page the file still has", 0, page, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out(c.n, '\0');
    const bool copied = c.into ? CopyGuarded(m.view() + c.at, bytes.data(), c.n)
                               : CopyGuarded(out.data(), m.view() + c.at, c.n);
    EXPECT_EQ(copied, c.copied);
  }
  // What the copies could put in the file's page is the file's.
  EXPECT_EQ(m.Read(16, page - 16), std::string(page - 16, 'x'));
  // Another thread's copy is guarded as well.
  bool other = true;
  std::thread([&] { other = CopyGuarded(m.view() + 2 * page, bytes.data(), 8); }).join();
  EXPECT_FALSE(other);
}

// Outside a guarded copy a bus error goes where it went before: to the
// handler the program had, or, with none, it ends the program.
int g_previousCalls = 0;
void Previous(int) { ::_exit(40 + g_previousCalls); }

void FaultAfterAGuardedCopy(bool withHandler) {
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  // With none, none at all: not even one a sanitizer put there.
  struct sigaction sa {};
  sa.sa_handler = withHandler ? Previous : SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGBUS, &sa, nullptr);
  CutMapping m;
  if (!m.view()) ::_exit(2);
  const std::string bytes(64, 'y');
  g_previousCalls = 1;  // a guarded copy that reached the handler before exits 41
  if (CopyGuarded(m.view() + 2 * m.page(), bytes.data(), bytes.size())) ::_exit(3);
  g_previousCalls = 2;
  volatile uint8_t* unguarded = m.view() + 3 * m.page();
  *unguarded = 1;
  ::_exit(0);
}

TEST(GuardedCopy, ABusErrorOutsideTheCopyGoesWhereItWentBefore) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(FaultAfterAGuardedCopy(true), testing::ExitedWithCode(42), "");
  EXPECT_EXIT(FaultAfterAGuardedCopy(false), testing::KilledBySignal(SIGBUS), "");
}

}  // namespace
}  // namespace krvn::platform
