#include "support/crash_child.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "core/folders.h"
#include "files/lock_file.h"
#include "platform/paths.h"

extern char** environ;

namespace fs = std::filesystem;

namespace krvn::test {

namespace {

constexpr char kRoleVariable[] = "KRVN_CRASH_CHILD";
constexpr char kFolderVariable[] = "KRVN_CRASH_CHILD_FOLDER";
// The descriptor a child reports on: the first after the standard three,
// which a fresh program has free.
constexpr int kReportFd = 3;

std::string Variable(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

struct ChildSide {
  std::string role = Variable(kRoleVariable);
  std::string folder = Variable(kFolderVariable);
  bool reached = false;
  ChildSide() {
    if (role.empty()) return;
    // Nothing the session starts keeps the report open once the child is
    // gone: its end is how the test learns of an early failure.
    ::fcntl(kReportFd, F_SETFD, FD_CLOEXEC);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
  }
};

ChildSide& Child() {
  static ChildSide side;
  return side;
}

bool Starts(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

// A descriptor at or above 10, so that placing it at 0 to 3 in the child
// never closes another of them first.
int Lifted(int fd) {
  const int lifted = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
  ::close(fd);
  return lifted;
}

std::string WorkFolderNative() {
  return platform::ToNativePath(GetPathFolderDef(PATH_SWAP, PathDefaultFolder(PATH_SWAP)));
}

bool AWorkFileIsLocked(const std::string& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), stop; !ec && it != stop; it.increment(ec))
    if (FileLockedElsewhere(platform::FromNativePath(it->path().string()))) return true;
  return false;
}

}  // namespace

const std::string& CrashChildRole() { return Child().role; }
const std::string& CrashChildProgramFolder() { return Child().folder; }

void RunCrashChildSession(const CrashChildSessions& sessions) {
  if (CrashChildRole().empty()) return;
  const auto it = sessions.find(CrashChildRole());
  if (it == sessions.end()) {
    std::fprintf(stderr, "no session for the role %s\n", CrashChildRole().c_str());
    std::fflush(nullptr);
    ::_exit(2);
  }
  it->second();
  if (!Child().reached) CrashChildReached();
  for (;;) ::pause();
}

void CrashChildReached() {
  if (CrashChildRole().empty()) return;
  std::fflush(nullptr);
  if (::testing::Test::HasFailure()) ::_exit(6);
  // Dies of the signal as a crashing program does, whatever handler a
  // sanitizer's runtime put in place to report it.
  struct sigaction fatal {};
  fatal.sa_handler = SIG_DFL;
  for (int s : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL}) ::sigaction(s, &fatal, nullptr);
  Child().reached = true;
  const char r = 'r';
  while (::write(kReportFd, &r, 1) < 0 && errno == EINTR) {
  }
}

CrashChild::CrashChild(const std::string& role, const std::string& programFolder) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!test) return;
  std::error_code ec;
  const std::string exe = fs::read_symlink("/proc/self/exe", ec).string();
  if (ec) return;
  std::string logTemplate = (fs::temp_directory_path() / "krvn-child-XXXXXX").string();
  int log = ::mkostemp(logTemplate.data(), O_CLOEXEC);
  if (log < 0) return;
  log_ = logTemplate;
  log = Lifted(log);
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    ::close(log);
    return;
  }
  ready_ = Lifted(report[0]);
  const int write = Lifted(report[1]);

  const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  std::vector<std::string> args = {exe, filter, "--gtest_color=no"};
  // The child runs its one case whatever shard, output file or repeat the
  // test's own run was given.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (!Starts(v, "GTEST_") && !Starts(v, kRoleVariable)) env.push_back(v);
  }
  env.push_back(std::string(kRoleVariable) + "=" + role);
  env.push_back(std::string(kFolderVariable) + "=" + programFolder);
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, log, 1);
  posix_spawn_file_actions_adddup2(&actions, log, 2);
  posix_spawn_file_actions_adddup2(&actions, write, kReportFd);
  std::fflush(nullptr);
  pid_t pid = -1;
  if (::posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
  // Only the child holds the write end: its end closes the report.
  ::close(write);
  ::close(log);
}

CrashChild::~CrashChild() {
  if (started() && !reaped_) {
    ::kill(pid_, SIGKILL);
    reap();
  }
  if (ready_ >= 0) ::close(ready_);
  if (!log_.empty()) std::remove(log_.c_str());
}

bool CrashChild::waitReached(std::chrono::milliseconds limit) {
  if (!started() || ready_ < 0) return false;
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{ready_, POLLIN, 0};
    const int n = ::poll(&p, 1, static_cast<int>(left.count()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    char r;
    const ssize_t got = ::read(ready_, &r, 1);
    if (got < 0 && errno == EINTR) continue;
    return got == 1;  // none: the child ended before it got there
  }
}

int CrashChild::reap() {
  if (reaped_ || !started()) return status_;
  while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  const std::string folder = WorkFolderNative();
  const auto settled = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (AWorkFileIsLocked(folder) && std::chrono::steady_clock::now() < settled)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return status_;
}

int CrashChild::end(int signal) {
  if (started() && !reaped_) ::kill(pid_, signal);
  return reap();
}

int CrashChild::waitEnded(std::chrono::milliseconds limit) {
  if (!started()) return 0;
  // The report closes when the child ends: read past anything it reported.
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ::kill(pid_, SIGKILL);
      break;
    }
    pollfd p{ready_, POLLIN, 0};
    const int n = ::poll(&p, 1, static_cast<int>(left.count()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) continue;
    char r;
    const ssize_t got = ::read(ready_, &r, 1);
    if (got == 0 || (got < 0 && errno != EINTR)) break;
  }
  return reap();
}

std::string CrashChild::output() const {
  std::ifstream in(log_, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string DescribeWaitStatus(int status) {
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  return "wait status " + std::to_string(status);
}

}  // namespace krvn::test
