// Opening a drawing file as File > Open does before the first redraw: the
// working file's copy started (or, for a compressed file, the file unpacked
// into it), the store opened, the header read and every fix-up of the open
// (LoadDrawing), then the drawing closed and its working file removed. The drawings are files the big-drawing tool made,
// one benchmark each, side by side in one run:
//
//   krvn_big_drawing lines100k.kvd 100000
//   krvn_big_drawing lines10m.kvd 10000000
//   KRVN_OPEN_FILE=lines100k.kvd:lines10m.kvd open_bench
//
//   Open  open_ms (wall clock) and cpu_ms (the thread's processor time) of
//         one open; read_ms, a plain sequential read of the same file just
//         before (its second read, the first warms the system's cache), and
//         open_to_read, the one over the other; pages, the drawing's pages.
//         Then the opened drawing is walked (ent_first, ent_get, ent_next
//         over every layer, twice): walk_ns_per_line, which a larger
//         drawing should keep. Then settle_ms: the wait for the working
//         file's copy (made in the background since the open) to be whole
//         under its name, as the first write or save waits for it. One open
//         a run; more with --benchmark_repetitions.
//
// Run it from a copy of the build's bin folder (the program's support tree
// lies beside it). A file of ten million lines opens in a few GB: run it
// under the shared lock, flock /tmp/krvn-10m.lock.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QtGui/QGuiApplication>

#include "core/global_state.h"
#include "core/program_folder.h"
#include "database/address_space.h"
#include "database/iteration_modes.h"
#include "files/new_drawing.h"
#include "files/open_drawing.h"
#include "platform/paths.h"
#include "shell/startup.h"
#include "line_drawing.h"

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

// A plain sequential read of the file, as a copy program reads it.
double PlainReadMs(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::vector<char> buf(1 << 20);
  const auto t0 = std::chrono::steady_clock::now();
  while (::read(fd, buf.data(), buf.size()) > 0) {
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  ::close(fd);
  return ms;
}

void BM_Open(benchmark::State& state, const std::string& given) {
  std::string missing;
  if (!Ready(missing)) {
    state.SkipWithError(("the installation: " + missing).c_str());
    return;
  }
  const std::filesystem::path path = std::filesystem::absolute(given);
  const std::string file = platform::FromNativePath(path.string());
  const std::string work = platform::FromNativePath(path.string() + ".open_bench.kvw");
  double wall = 0, cpu = 0, read = 0, walk = 0, settle = 0;
  int64_t lines = 0;
  int32_t pages = 0;
  for (auto _ : state) {
    state.PauseTiming();
    PlainReadMs(path.string());
    read += PlainReadMs(path.string());
    state.ResumeTiming();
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
    const auto w0 = std::chrono::steady_clock::now();
    for (int k = 0; k < 2; ++k) {
      ModeRecord m;
      mode_init(m);
      mode_lyr(m, kWalkAllLayers);
      lines = bench::WalkEntities(m, [](const EntRecord&) { return true; });
    }
    walk += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - w0).count() / 2;
    const auto s0 = std::chrono::steady_clock::now();
    if (!addrSpcSettle(ActiveAddrSpace())) {
      state.SkipWithError("the working file could not be made");
      break;
    }
    settle += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s0).count();
    addrSpcClose(ActiveAddrSpace(), false, true);
    FreeDrawingSpace();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  if (n > 0) {
    state.counters["open_ms"] = wall / n;
    state.counters["cpu_ms"] = cpu / n;
    state.counters["read_ms"] = read / n;
    state.counters["open_to_read"] = read > 0 ? wall / read : 0.0;
    state.counters["settle_ms"] = settle / n;
    state.counters["pages"] = pages;
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["walk_ns_per_line"] = lines > 0 ? walk / n / static_cast<double>(lines) : 0.0;
  }
}

// One benchmark a file of KRVN_OPEN_FILE (names parted by colons), one open
// an iteration: repetitions give more (--benchmark_repetitions).
const bool kRegistered = [] {
  const char* given = std::getenv("KRVN_OPEN_FILE");
  std::string list = given ? given : "";
  if (list.empty()) {
    benchmark::RegisterBenchmark("BM_Open", [](benchmark::State& state) {
      state.SkipWithError("KRVN_OPEN_FILE names no drawing file");
    });
    return true;
  }
  for (size_t from = 0; from <= list.size();) {
    const size_t colon = std::min(list.find(':', from), list.size());
    const std::string one = list.substr(from, colon - from);
    from = colon + 1;
    if (one.empty()) continue;
    benchmark::RegisterBenchmark(("BM_Open/" + std::filesystem::path(one).filename().string()).c_str(),
                                 [one](benchmark::State& state) { BM_Open(state, one); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
  }
  return true;
}();

}  // namespace
