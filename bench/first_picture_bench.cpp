// The first picture of an opened drawing, on a headless 1920 x 1080 plan
// window at the view the drawing was saved with: the open as File > Open
// runs it (LoadDrawing), then the first redraw from an empty display list,
// as the drawing window makes it once it is shown. The drawing is a file
// the big-drawing tool made, whose saved detail view shows about 10,000 of
// its lines:
//
//   krvn_big_drawing lines1m.kvd 1000000
//   KRVN_OPEN_FILE=lines1m.kvd first_picture_bench
//
//   FirstPicture  open_ms, first_picture_ms (the first redraw after the
//                 open, wall clock) and their cpu_ counterparts (the
//                 thread's processor time); replay_ms, the same view drawn
//                 again from the list the first picture left; extents_ms,
//                 the layers' extents taken anew after it, as the View
//                 menu's zoom to extents takes them (the first picture's
//                 walk measures the layers of lines for it); whole_walk_ms,
//                 the same first picture by the walk that lists the whole
//                 drawing (the way before the first view's box was listed
//                 alone). The target is a first picture within 2 s of
//                 the open's end. The first
//                 picture is compared pixel for pixel with the same view
//                 drawn by a whole walk from an empty list (differing_pixels);
//                 with KRVN_BENCH_PICTURES set to a folder it is kept there
//                 as first_picture.png, to be compared with another build's
//                 (ImageMagick's compare -metric AE).
//
//   first_zoom_ms the zoom to extents right after the first picture, as the
//                 View menu's item makes it (the drawing's extents, then the
//                 zoom window onto them): the list then holds the first
//                 view's box alone. next_zoom_ms, the zoom to extents again
//                 from a view zoomed in by four. rss_mib, the process's
//                 resident memory after the zooms, and the display list's
//                 bytes a listed entity by kind (dl_memory); peak_mib, its
//                 highest mark over the run, and file_mib, the file's size
//                 (target: the file plus 250 bytes a line). The pictures of both
//                 zooms are compared pixel for pixel with the extents drawn
//                 by a whole walk from an empty list. Targets: first zoom
//                 <= 2 s, next zoom <= 1 s at ten million lines.
//
//   first_zoom_shown_ms the part of first_zoom_ms until the last copy to the
//                 window that changed its picture (the copies as the
//                 window's owner sees them). lay_out_ms, the lay-out of the
//                 whole list the first zoom left to the window's next wait
//                 (dwg_list_while_idle), before the next zoom.
//
//   idle_listing_ms (with KRVN_BENCH_ZOOM_ONLY and KRVN_BENCH_IDLE, below)
//                 the rest of the drawing listed after the first picture as
//                 the window lists it while it waits for input, slice by
//                 slice (dwg_list_while_idle, 40 ms a slice), until its list
//                 takes the box's place; first_zoom_ms is then the zoom
//                 that replays it, whose picture is kept as first_zoom.png
//                 to be compared with the whole run's. listed_ms, the part
//                 of it until every layer is listed and the lay-out starts
//                 on its own thread, which the window looks at every 20 ms
//                 meanwhile (as here).
//
//   cpu_all_zoom_ms, cpu_all_idle_ms, cpu_all_listed_ms: the processor time
//                 of all the program's threads in the first zoom, in the
//                 listing while the window waits and in its part until the
//                 lay-out. On a machine shared with other work they vary
//                 less than the times on the clock.
//
// With KRVN_BENCH_FIRST_ONLY=1 only the open and the first picture run (no
// replay, no reference, no comparison): for a profile of the first picture.
// With KRVN_BENCH_ZOOM_ONLY=1 only the open, the first picture and the first
// zoom run: for a profile of the first zoom; with KRVN_BENCH_IDLE=1 as
// well, the listing while the window waits comes before that zoom; with
// KRVN_BENCH_IDLE=n (2 and up) only its first n slices, as when the zoom
// comes while the window lists.
//
// Run it from a copy of the build's bin folder (the program's support tree
// lies beside it). A file of ten million lines opens in a few GB: run it
// under the shared lock, flock /tmp/krvn-10m.lock.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <malloc.h>

#include <QtCore/QString>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>

#include "core/global_state.h"
#include "core/program_folder.h"
#include "database/address_space.h"
#include "database/extents.h"
#include "display/display_hooks.h"
#include "display/display_list.h"
#include "display/drawing_surface.h"
#include "display/first_view_walk.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "files/new_drawing.h"
#include "files/open_drawing.h"
#include "platform/input_pump.h"
#include "platform/paths.h"
#include "platform/virtual_keys.h"
#include "shell/startup.h"
#include "views3d/view_steps.h"
#include "views3d/zoom_window.h"
#include "zoom_steps.h"

namespace {

using namespace krvn;
using bench::LayOutWhileIdle;
using bench::ZoomExtents;
using bench::ZoomIn;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double WallMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// With KRVN_BENCH_MARKS set, the monotonic clock's reading at a step's start
// and end goes to the error stream: a profile recorded on that clock
// (perf record -k CLOCK_MONOTONIC) is cut to the step with perf report's
// --time.
void Mark(const char* what) {
  const char* v = std::getenv("KRVN_BENCH_MARKS");
  if (!v || !*v) return;
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  std::fprintf(stderr, "mark %s %ld.%06ld\n", what, static_cast<long>(t.tv_sec), t.tv_nsec / 1000);
}

bool Ready(std::string& missing) {
  static int argc = 1;
  static char name[] = "first_picture_bench";
  static char* argv[] = {name, nullptr};
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  (void)app;
  ResetGlobalState();
  InstallProgramServices();
  return SettleProgramFolder(missing) && PrepareSession(missing);
}

// Pixels that differ.
int64_t Differing(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return static_cast<int64_t>(a.width()) * a.height();
  int64_t n = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* p = reinterpret_cast<const uint32_t*>(a.constScanLine(y));
    const auto* q = reinterpret_cast<const uint32_t*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) n += (p[x] & 0xffffff) != (q[x] & 0xffffff);
  }
  return n;
}

void SavePicture(const QImage& image, const char* what) {
  const char* folder = std::getenv("KRVN_BENCH_PICTURES");
  if (!folder || !*folder) return;
  image.save(QString::fromUtf8(folder) + "/" + what + ".png");
}

// KRVN_BENCH_FIRST_ONLY set: the first picture alone, for a profile of it.
bool FirstOnly() {
  const char* v = std::getenv("KRVN_BENCH_FIRST_ONLY");
  return v && *v && *v != '0';
}

bool ZoomOnly() {
  const char* v = std::getenv("KRVN_BENCH_ZOOM_ONLY");
  return v && *v && *v != '0';
}

bool IdleFirst() {
  const char* v = std::getenv("KRVN_BENCH_IDLE");
  return v && *v && *v != '0';
}

// The slices to list before the zoom: KRVN_BENCH_IDLE's number from 2 up,
// every one otherwise.
int64_t IdleSlices() {
  const char* v = std::getenv("KRVN_BENCH_IDLE");
  const long long n = v ? std::atoll(v) : 0;
  return n >= 2 ? n : std::numeric_limits<int64_t>::max();
}

// The slices the window's timer runs while it waits, to the last. While
// the lay-out runs on its own thread the timer looks every 20 ms: looking
// without a pause took a processor from the lay-out.
constexpr int32_t kIdleSliceMs = 40;
constexpr int32_t kIdleLayOutLookMs = 20;
struct IdleTimes {
  double wall = 0;
  double cpu = 0;
  double listedWall = 0;  // until the lay-out starts
  double listedCpu = 0;
};
IdleTimes ListWhileIdle() {
  const double t0 = WallMs();
  const double c0 = ProcessCpuMs();
  IdleTimes times;
  bool listed = false;
  for (int64_t n = IdleSlices(); n > 0 && dwg_list_while_idle(kIdleSliceMs); --n) {
    if (!dwg_idle_listing_laying_out()) continue;
    if (!listed) {
      listed = true;
      times.listedWall = WallMs() - t0;
      times.listedCpu = ProcessCpuMs() - c0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kIdleLayOutLookMs));
  }
  times.wall = WallMs() - t0;
  times.cpu = ProcessCpuMs() - c0;
  if (!listed) {
    times.listedWall = times.wall;
    times.listedCpu = times.cpu;
  }
  return times;
}

// The window's copies while on: when the last that changed the picture
// came, as screenshots of the real window find it. Each copy's part is
// compared with the picture before it, so that a walk's many small copies
// cost little.
class CopyTimes final : public SurfaceOwner {
 public:
  void Repaint(const DevRect& part) override {
    if (!on_ || !surface) return;
    const QImage& now = surface->WindowImage();
    if (now.size() != last_.size() || now.format() != last_.format()) {
      last_ = now.copy();
      changed_ = WallMs();
      return;
    }
    const int x0 = std::max(part.left, 0), x1 = std::min(part.right, now.width());
    const int bytes = (x1 - x0) * 4;
    if (bytes <= 0 || now.depth() != 32) return;
    for (int y = std::max(part.top, 0); y < std::min(part.bottom, now.height()); ++y) {
      const uchar* p = now.constScanLine(y) + static_cast<ptrdiff_t>(x0) * 4;
      uchar* q = last_.scanLine(y) + static_cast<ptrdiff_t>(x0) * 4;
      if (std::memcmp(p, q, static_cast<size_t>(bytes)) != 0) {
        std::memcpy(q, p, static_cast<size_t>(bytes));
        changed_ = WallMs();
      }
    }
  }
  void Start() {
    last_ = surface->WindowImage().copy();
    changed_ = WallMs();
    on_ = true;
  }
  // Ends the watch. Its copy of the picture goes: that is the bench's, not
  // the program's, and would count in the resident memory measured after.
  double LastChange() {
    on_ = false;
    last_ = QImage();
    return changed_;
  }
  DrawingSurface* surface = nullptr;

 private:
  bool on_ = false;
  QImage last_;
  double changed_ = 0;
};

// The process's resident memory, in MiB.
// The process's resident memory (VmRSS) or its highest mark so far (VmHWM).
double RssMib(const char* field = "VmRSS:") {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word)
    if (word == field) {
      double kb = 0;
      status >> kb;
      return kb / 1024;
    }
  return 0;
}

// With KRVN_BENCH_MARKS set, the resident memory by kind (/proc's status)
// and the mappings holding most of it (smaps), on the error stream.
void ShowMemory(const char* what) {
  const char* v = std::getenv("KRVN_BENCH_MARKS");
  if (!v || !*v) return;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS", 0) == 0 || line.rfind("VmHWM", 0) == 0 || line.rfind("RssAnon", 0) == 0 ||
        line.rfind("RssFile", 0) == 0)
      std::fprintf(stderr, "memory %s %s\n", what, line.c_str());
  std::ifstream smaps("/proc/self/smaps");
  std::string head;
  while (std::getline(smaps, line)) {
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find(' ') != std::string::npos &&
        line.find(':') > line.find(' '))
      head = line;
    else if ((line.rfind("Rss:", 0) == 0 && std::atol(line.c_str() + 4) >= 16384) ||
             (line.rfind("FilePmdMapped:", 0) == 0 && std::atol(line.c_str() + 14) > 0))
      std::fprintf(stderr, "memory %s %s | %s\n", what, line.c_str(), head.c_str());
  }
  if (std::strchr(v, 'h')) malloc_info(0, stderr);
  // For a heap profiler: what is live here is what it finds unfreed.
  if (std::strchr(v, 'x')) std::exit(0);
}

// Closes the opened drawing and its window, as the run's next open wants.
void Close(std::unique_ptr<DrawingSurface>& surface) {
  SetActiveSurface(nullptr);
  surface.reset();
  addrSpcClose(ActiveAddrSpace(), false, true);
  FreeDrawingSpace();
}

void BM_FirstPicture(benchmark::State& state) {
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
  InstallDisplayHooks();
  const std::filesystem::path path = std::filesystem::absolute(given);
  const std::string file = platform::FromNativePath(path.string());
  const std::string work = platform::FromNativePath(path.string() + ".first_picture_bench.kvw");
  double open = 0, first = 0, replay = 0, extents = 0, whole = 0, cpuOpen = 0, cpuFirst = 0;
  double firstZoom = 0, firstZoomShown = 0, layOut = 0, nextZoom = 0, rss = 0;
  double cpuZoom = 0;
  IdleTimes idle;
  DLMemory memory;  // the list's, after the first zoom
  int64_t differing = 0;
  int32_t listed = 0;
  for (auto _ : state) {
    double t0 = WallMs(), c0 = ThreadCpuMs();
    const bool opened = LoadDrawing(file, work, true, true);
    open += WallMs() - t0;
    cpuOpen += ThreadCpuMs() - c0;
    if (!opened) {
      state.SkipWithError("the drawing did not open");
      break;
    }
    // The drawing window as it is shown: its surface, the saved view put in
    // force, then the first redraw.
    CopyTimes copies;
    auto surface = std::make_unique<DrawingSurface>(kWidth, kHeight, 0xffffff, &copies);
    copies.surface = surface.get();
    SetActiveSurface(surface.get());
    surface_layout_changed(*surface);
    view_clip_select(1);
    t0 = WallMs();
    c0 = ThreadCpuMs();
    RedrawScaleTableView();
    QImage picture = surface->WindowImage().copy();
    first += WallMs() - t0;
    cpuFirst += ThreadCpuMs() - c0;
    listed = surface->display_list->slot_list.Count();
    SavePicture(picture, "first_picture");
    state.PauseTiming();
    if (ZoomOnly()) {
      if (IdleFirst()) {
        const IdleTimes one = ListWhileIdle();
        idle.wall += one.wall;
        idle.cpu += one.cpu;
        idle.listedWall += one.listedWall;
        idle.listedCpu += one.listedCpu;
      }
      t0 = WallMs();
      const double zoomCpu0 = ProcessCpuMs();
      copies.Start();
      Mark("first_zoom");
      // With KRVN_BENCH_BREAK set, Delete waits for the zoom's first look at
      // the keys: the zoom is broken off there.
      if (const char* b = std::getenv("KRVN_BENCH_BREAK"); b && *b && *b != '0')
        platform::PostPendingKey(platform::kVkDelete);
      ZoomExtents();
      Mark("first_zoom_end");
      ShowMemory("first_zoom");
      platform::ClearPendingInput();
      firstZoom += WallMs() - t0;
      cpuZoom += ProcessCpuMs() - zoomCpu0;
      firstZoomShown += copies.LastChange() - t0;
      t0 = WallMs();
      LayOutWhileIdle();
      Mark("lay_out_end");
      layOut += WallMs() - t0;
      SavePicture(surface->WindowImage(), "first_zoom");
      rss += RssMib();
      ShowMemory("zoom_only");
      memory = dl_memory(*surface->display_list);
      Close(surface);
      state.ResumeTiming();
      continue;
    }
    if (FirstOnly()) {
      Close(surface);
      state.ResumeTiming();
      continue;
    }
    t0 = WallMs();
    RedrawScaleTableView();
    replay += WallMs() - t0;
    differing += Differing(surface->WindowImage(), picture);
    t0 = WallMs();
    lyr_recalc_extents();
    extents += WallMs() - t0;
    // The reference: the same view from an empty list by the whole walk,
    // as the redraw made it before it listed the first view's box alone.
    dl_clear(*surface->display_list);
    const int32_t from = first_view_walk_from;
    first_view_walk_from = std::numeric_limits<int32_t>::max();
    t0 = WallMs();
    RedrawScaleTableView();
    whole += WallMs() - t0;
    first_view_walk_from = from;
    differing += Differing(surface->WindowImage(), picture);
    // Compared with both: what the zooms leave resident is the program's.
    picture = QImage();
    // The zooms to extents: the first from the list of the first view's
    // box, the next from the whole list it leaves.
    dl_clear(*surface->display_list);
    RedrawScaleTableView();
    t0 = WallMs();
    const double zoomCpu0 = ProcessCpuMs();
    copies.Start();
    Mark("first_zoom");
    ZoomExtents();
    Mark("first_zoom_end");
    firstZoom += WallMs() - t0;
    cpuZoom += ProcessCpuMs() - zoomCpu0;
    firstZoomShown += copies.LastChange() - t0;
    t0 = WallMs();
    LayOutWhileIdle();
    Mark("lay_out_end");
    layOut += WallMs() - t0;
    const QImage zoomed = surface->WindowImage().copy();
    memory = dl_memory(*surface->display_list);
    SavePicture(zoomed, "first_zoom");
    ZoomIn();
    t0 = WallMs();
    ZoomExtents();
    nextZoom += WallMs() - t0;
    rss += RssMib();
    ShowMemory("after_zooms");
    const QImage again = surface->WindowImage().copy();
    dl_clear(*surface->display_list);
    first_view_walk_from = std::numeric_limits<int32_t>::max();
    RedrawScaleTableView();
    first_view_walk_from = from;
    differing += Differing(zoomed, surface->WindowImage()) + Differing(again, surface->WindowImage());
    Close(surface);
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  if (n <= 0) return;
  state.counters["open_ms"] = open / n;
  state.counters["first_picture_ms"] = first / n;
  state.counters["cpu_open_ms"] = cpuOpen / n;
  state.counters["cpu_first_picture_ms"] = cpuFirst / n;
  state.counters["replay_ms"] = replay / n;
  state.counters["extents_ms"] = extents / n;
  state.counters["whole_walk_ms"] = whole / n;
  state.counters["listed"] = listed;
  state.counters["first_zoom_ms"] = firstZoom / n;
  state.counters["first_zoom_shown_ms"] = firstZoomShown / n;
  state.counters["lay_out_ms"] = layOut / n;
  state.counters["next_zoom_ms"] = nextZoom / n;
  state.counters["idle_listing_ms"] = idle.wall / n;
  state.counters["listed_ms"] = idle.listedWall / n;
  state.counters["cpu_all_idle_ms"] = idle.cpu / n;
  state.counters["cpu_all_listed_ms"] = idle.listedCpu / n;
  state.counters["cpu_all_zoom_ms"] = cpuZoom / n;
  state.counters["rss_mib"] = rss / n;
  // At ten million lines the target is 5,460 MiB (a 3,076 MiB file).
  state.counters["peak_mib"] = RssMib("VmHWM:");
  state.counters["file_mib"] = static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
  // The list's bytes a listed entity, by kind, after the first zoom.
  if (memory.entities > 0) {
    const double per = 1.0 / static_cast<double>(memory.entities);
    state.counters["list_bytes_per_entity"] = static_cast<double>(memory.Total()) * per;
    state.counters["entity_bytes_per"] = static_cast<double>(memory.entity_bytes) * per;
    state.counters["vector_bytes_per"] = static_cast<double>(memory.vector_bytes) * per;
    state.counters["slot_bytes_per"] = static_cast<double>(memory.slot_bytes) * per;
    state.counters["index_bytes_per"] = static_cast<double>(memory.index_bytes) * per;
    state.counters["spatial_bytes_per"] = static_cast<double>(memory.spatial_bytes) * per;
    state.counters["row_bytes_per"] = static_cast<double>(memory.row_bytes) * per;
  }
  if (!FirstOnly()) {
    state.counters["differing_pixels"] = static_cast<double>(differing);
    if (differing != 0)
      std::fprintf(stderr, "target missed: %lld pixels differ from the whole walk's picture\n",
                   static_cast<long long>(differing));
  }
  if (firstZoomShown / n > 2000)
    std::fprintf(stderr, "target missed: first zoom to extents shown after %.0f ms (<= 2000 ms)\n",
                 firstZoomShown / n);
  if (!FirstOnly() && !ZoomOnly() && nextZoom / n > 1000)
    std::fprintf(stderr, "target missed: next zoom to extents %.0f ms (<= 1000 ms)\n", nextZoom / n);
  if (first / n > 2000)
    std::fprintf(stderr, "target missed: first picture %.0f ms after the open (<= 2000 ms)\n", first / n);
}
// One open an iteration: repetitions give more (--benchmark_repetitions).
BENCHMARK(BM_FirstPicture)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
