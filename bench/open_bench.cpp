// Opening a drawing file as File > Open does before the first redraw: the
// copy into the working file, the store opened on it, the header read and
// every fix-up of the open (LoadDrawing), then the drawing closed and its
// working file removed. The drawing is a file the big-drawing tool made:
//
//   krvn_big_drawing lines1m.kvd 1000000
//   KRVN_OPEN_FILE=lines1m.kvd open_bench
//
//   Open  open_ms (wall clock) and cpu_ms (the thread's processor time) of
//         one open; pages, the drawing's pages. One open a run; more with
//         --benchmark_repetitions.
//
// Run it from a copy of the build's bin folder (the program's support tree
// lies beside it). A file of ten million lines opens in a few GB: run it
// under the shared lock, flock /tmp/krvn-10m.lock.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QtGui/QGuiApplication>

#include "core/global_state.h"
#include "core/program_folder.h"
#include "database/address_space.h"
#include "files/new_drawing.h"
#include "files/open_drawing.h"
#include "platform/paths.h"
#include "shell/startup.h"

namespace {

using namespace krvn;

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

bool Ready(std::string& missing) {
  static int argc = 1;
  static char name[] = "open_bench";
  static char* argv[] = {name, nullptr};
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  (void)app;
  ResetGlobalState();
  InstallProgramServices();
  return SettleProgramFolder(missing) && PrepareSession(missing);
}

void BM_Open(benchmark::State& state) {
  const char* given = std::getenv("KRVN_OPEN_FILE");
  if (!given || !*given) {
    state.SkipWithError("KRVN_OPEN_FILE names no drawing file");
    return;
  }
  std::string missing;
  if (!Ready(missing)) {
    state.SkipWithError(("the installation: " + missing).c_str());
    return;
  }
  const std::filesystem::path path = std::filesystem::absolute(given);
  const std::string file = platform::FromNativePath(path.string());
  const std::string work = platform::FromNativePath(path.string() + ".open_bench.kvw");
  double wall = 0, cpu = 0;
  int32_t pages = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = ThreadCpuMs();
    const bool opened = LoadDrawing(file, work, true, true);
    cpu += ThreadCpuMs() - c0;
    wall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!opened) {
      state.SkipWithError("the drawing did not open");
      break;
    }
    state.PauseTiming();
    pages = ActiveAddrSpace()->pagesMade;
    addrSpcClose(ActiveAddrSpace(), false, true);
    FreeDrawingSpace();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  if (n > 0) {
    state.counters["open_ms"] = wall / n;
    state.counters["cpu_ms"] = cpu / n;
    state.counters["pages"] = pages;
  }
}
// One open an iteration: repetitions give more (--benchmark_repetitions).
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
