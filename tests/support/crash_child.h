// A session of the program that ends as a crash or a kill ends it, for the
// cases that look at what the next start makes of it. The session runs in a
// fresh start of this test program in a child process (the same program
// executed again, running only the current case), never in a fork of the
// running one: a fork of a program with more threads than one inherits the
// locks its other threads held (the allocator's, the font cache's, the
// window system's, Qt's own) and can wait for one of them for ever.
//
// The child takes the test's program folder as its own, and so the test's
// drawings, settings and working files, as a second start of the program
// on the same machine would; it shares nothing the test holds in memory.
//
// A case names its child sessions by role and hands them to
// RunCrashChildSession before it does anything of its own: in the test
// itself that does nothing, and in a child it runs the session of the
// child's role. The test starts the child with CrashChild, waits until the
// session reports that it reached the moment (CrashChildReached) and ends
// it there.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>

namespace krvn::test {

// The role this process plays when it is such a child; empty in the test.
const std::string& CrashChildRole();
// The program folder (native) a child takes over from its test; empty in
// the test.
const std::string& CrashChildProgramFolder();

using CrashChildSessions = std::map<std::string, std::function<void()>>;

// In a child: runs the session of its role, reports it reached its moment
// unless the session did, and waits to be ended; never returns. A role with
// no session, or a session that failed an assertion, ends the child with a
// non-zero status before it reports. In the test: does nothing.
void RunCrashChildSession(const CrashChildSessions& sessions);

// In a child: the session has reached the moment the test ends it at. From
// here a fatal signal ends the child as it ends a crashing program, without
// a core file or a sanitizer's report.
void CrashChildReached();

// A child running the current case in the given role, in the test's program
// folder (native).
class CrashChild {
 public:
  CrashChild(const std::string& role, const std::string& programFolder);
  ~CrashChild();  // a child still running is killed
  CrashChild(const CrashChild&) = delete;
  CrashChild& operator=(const CrashChild&) = delete;

  bool started() const { return pid_ > 0; }
  // Blocks until the session reports its moment; false when the child ended
  // first or the limit passed.
  bool waitReached(std::chrono::milliseconds limit);
  // Sends the signal to a child still running and waits for its end; the
  // wait status. Returns once the child's file locks in the working-files
  // folder are gone too: the system lets them go a moment after it reports
  // the child ended, and the next start has to come later than that.
  int end(int signal);
  // Waits for a child that ends by itself, killing it at the limit; the
  // wait status, returned as end() returns.
  int waitEnded(std::chrono::milliseconds limit);
  // What the child wrote to its output and error, for a failure's message.
  std::string output() const;

 private:
  int reap();

  pid_t pid_ = -1;
  int ready_ = -1;  // read end of the child's report
  int status_ = 0;
  bool reaped_ = false;
  std::string log_;
};

// A wait status in words ("killed by signal 9", "exit status 3").
std::string DescribeWaitStatus(int status);

}  // namespace krvn::test
