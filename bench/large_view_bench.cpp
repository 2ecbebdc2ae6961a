// Views of a large drawing on a headless 1920 x 1080 plan window: a
// memory-stream drawing of 1 or 10 million short lines (2 to 40 pixels long
// at the detail view, any direction, fixed seed) spread evenly over a square
// so that the detail view, at the scale list's entry 14 (1" = 1'), shows
// about 10,000 of them. The lines go round-robin to 100 layers of seven
// colours.
//
//   LargeView/N  in one run, through the operations a user's keys run:
//     regen_ms   the first regeneration: the walk over every line from an
//                empty display list, at the view of the drawing's extents,
//                with the laying out of the list by place that ends it;
//     detail_ms  the step from there to the detail view (a replay at a new
//                scale);
//     pan_ms     an arrow-key pan of a quarter screen (KeyPan with the pan
//                fraction at 0.25) at the detail view;
//     zoom_ms    a zoom in by one step of the scale list (ZoomStep(1), from
//                1" = 1' to 1 1/2" = 1', a factor of 1.5);
//   each against the same pan and zoom of a drawing that holds only the
//   lines meeting the detail view (ref_pan_ms, ref_zoom_ms), as averages
//   of 20 steps, in wall-clock and in the thread's processor time (cpu_
//   counters). Targets: pan
//   and zoom at most 50 ms and at most 2 times the reference. The pictures
//   of the pan and of the zoom are compared pixel for pixel with a full
//   redraw of the same view from an empty display list (same_pan,
//   same_zoom: 1 when identical; the differing pixels are named on the
//   error stream).
//
// Ten million lines take about 5 GB (a default run stays under 1 GB): the
// 10M case is registered only with KRVN_BENCH_10M=1 in the environment, and
// is then run alone under the shared lock (flock /tmp/krvn-10m.lock), e.g.
// KRVN_BENCH_10M=1 flock /tmp/krvn-10m.lock large_view_bench
// --benchmark_filter=LargeView/10000000.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <ctime>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QtGui/QImage>

#include "core/drawing_state.h"
#include "core/palette.h"
#include "database/address_space.h"
#include "database/drawing_init.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "display/display_hooks.h"
#include "display/display_list.h"
#include "display/drawing_surface.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "memory_drawing.h"
#include "platform/draw_device.h"
#include "views3d/view_steps.h"

namespace {

using namespace krvn;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kLayers = 100;
constexpr int kDetailEntry = 14;  // 1" = 1'
constexpr int kShown = 10000;     // lines the detail view is to show
constexpr int32_t kKeyRight = 333;
constexpr int32_t kKeyLeft = 331;
constexpr size_t kSavevarPanFraction = 318;
// Timed pans and zooms per drawing; KRVN_LARGE_VIEW_STEPS asks for more
// (to profile them).
int Steps() {
  const char* v = std::getenv("KRVN_LARGE_VIEW_STEPS");
  const int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : 20;
}

using bench::Clock;
using bench::Seconds;

struct Drawing {
  bench::MemoryDrawing mem;
  std::vector<lgl_addr> layers;
  std::unique_ptr<DrawingSurface> surface;
  bool ok = false;
};

struct LineSpec {
  point p1, p2;
};

bool LoadScaleList() {
  char exe[PATH_MAX] = {};
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return false;
  std::string dir(exe, static_cast<size_t>(n));
  dir.resize(dir.rfind('/') + 1);
  return ReadScaleListFile(dir + "Support Files/Program Defaults/KRVNWIN.SCL", true, Savevar, ScaleTable) == 0 &&
         SavevarScaleCount() > kDetailEntry;
}

bool MakeDrawing(Drawing& d, const char* name, const std::vector<LineSpec>& lines) {
  PaletteSetRGB(1, 0x0000ff);
  InstallDisplayHooks();
  if (!bench::OpenMemoryDrawing(d.mem, name)) return false;
  if (!LoadScaleList()) return false;
  for (int i = 0; i < kLayers; ++i) {
    LyrRecord r;
    if (lyr_new(r) != 0) return false;
    r.sflag2 = r.sflag3 = 0;  // no grids
    r.color = 1 + i % 7;
    lyr_put(r);
    d.layers.push_back(r.addr);
  }
  SetSavevarCurrentLayer(d.layers[0]);
  EntRecord e;
  for (size_t i = 0; i < lines.size(); ++i) {
    ent_init(e, kEntLine);
    e.line.p1 = lines[i].p1;
    e.line.p2 = lines[i].p2;
    StateRec.props.color = 1 + static_cast<int32_t>(i % kLayers) % 7;
    if (!ent_add2lyr(e, StateRec.props, d.layers[i % kLayers])) return false;
  }
  d.surface = std::make_unique<DrawingSurface>(kWidth, kHeight, 0xffffff);
  d.ok = true;
  return true;
}

void Activate(Drawing& d) {
  SetActiveAddrSpace(&d.mem.space);
  SetActiveSurface(d.surface.get());
  view_window_set(0, 0, kWidth, kHeight);
  view_clip_select(1);
  view_setup();
  Savevar.Set<double>(kSavevarPanFraction, 0.25);
}

// The view at a list entry with its corner at (x, y), redrawn.
void ShowEntry(int entry, double x, double y) {
  ScaleTable.currentIndex = entry;
  ScaleTable.currentFactor = ScaleEntryFactor(entry);
  ScaleTable.cornerX = x;
  ScaleTable.cornerY = y;
  RedrawScaleTableView();
}

void ShowFree(double scale, double x, double y) {
  ScaleTable.currentIndex = 0;
  ScaleTable.currentFactor = scale;
  ScaleTable.cornerX = x;
  ScaleTable.cornerY = y;
  RedrawScaleTableView();
}

QImage Picture(Drawing& d) { return d.surface->BackBuffer().convertToFormat(QImage::Format_RGB32); }

// The same view drawn again from an empty list.
QImage FullRedraw(Drawing& d) {
  dl_clear(*d.surface->display_list);
  RedrawScaleTableView();
  return Picture(d);
}

int Differing(const QImage& a, const QImage& b, const char* what) {
  if (a.size() != b.size()) return INT_MAX;
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) {
        if (n < 5) std::fprintf(stderr, "%s: pixel (%d, %d) %08x against %08x\n", what, x, y, a.pixel(x, y), b.pixel(x, y));
        ++n;
      }
  if (n > 0) std::fprintf(stderr, "%s: %d pixels differ from the full redraw\n", what, n);
  return n;
}

// The thread's processor time: on a machine shared with other work the
// wall-clock figures swing with the load, these much less.
double CpuNow() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct StepTimes {
  double pan = 0, zoom = 0;
  double cpuPan = 0, cpuZoom = 0;
};

// From the detail view: a pan right and back, a zoom in and back, each
// forward step timed.
StepTimes TimeSteps(double cornerX, double cornerY) {
  StepTimes s;
  const int steps = Steps();
  for (int i = 0; i < steps; ++i) {
    double c0 = CpuNow();
    Clock::time_point t0 = Clock::now();
    KeyPan(kKeyRight);
    s.pan += Seconds(t0, Clock::now());
    s.cpuPan += CpuNow() - c0;
    KeyPan(kKeyLeft);
    c0 = CpuNow();
    t0 = Clock::now();
    ZoomStep(1);
    s.zoom += Seconds(t0, Clock::now());
    s.cpuZoom += CpuNow() - c0;
    ShowEntry(kDetailEntry, cornerX, cornerY);
  }
  s.pan /= steps;
  s.zoom /= steps;
  s.cpuPan /= steps;
  s.cpuZoom /= steps;
  return s;
}

void Target(const char* what, double value, double limit) {
  if (value > limit) std::fprintf(stderr, "target missed: %s = %.3f (<= %.2f)\n", what, value, limit);
}

void BM_LargeView(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  // The square the lines start in: the detail view's area times count / kShown.
  // The detail view's scale, as the scale list gives it.
  if (!LoadScaleList()) {
    state.SkipWithError("the scale list could not be read");
    return;
  }
  const double unitsPerPixel = 1.0 / ScaleEntryFactor(kDetailEntry);
  const double minLen = 2 * unitsPerPixel, maxLen = 40 * unitsPerPixel;
  const double viewW = kWidth * unitsPerPixel, viewH = kHeight * unitsPerPixel;
  const double side = std::sqrt(static_cast<double>(count) / kShown * viewW * viewH);
  const double cornerX = side / 2 - viewW / 2, cornerY = side / 2 - viewH / 2;
  std::vector<LineSpec> lines;
  std::vector<LineSpec> shown;
  {
    std::mt19937 rng(20261220);
    std::uniform_real_distribution<double> xy(0, side), len(minLen, maxLen), dir(0, 6.283185307179586);
    lines.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      const double x = xy(rng), y = xy(rng), a = dir(rng), l = len(rng);
      const LineSpec s{{x, y, 0}, {x + l * std::cos(a), y + l * std::sin(a), 0}};
      lines.push_back(s);
      const double lox = std::min(s.p1.x, s.p2.x), hix = std::max(s.p1.x, s.p2.x);
      const double loy = std::min(s.p1.y, s.p2.y), hiy = std::max(s.p1.y, s.p2.y);
      if (hix >= cornerX && lox <= cornerX + viewW && hiy >= cornerY && loy <= cornerY + viewH) shown.push_back(s);
    }
  }
  // Both drawings stay to the end of the process: freeing millions of
  // records is no part of what is measured.
  Drawing& big = *new Drawing;
  Drawing& ref = *new Drawing;
  const Clock::time_point m0 = Clock::now();
  if (!MakeDrawing(big, "largeview", lines) || !MakeDrawing(ref, "largeviewref", shown)) {
    state.SkipWithError("the drawings could not be made");
    return;
  }
  const double makeSeconds = Seconds(m0, Clock::now());
  lines = {};

  double regen = 0, detail = 0;
  StepTimes got, want;
  int samePan = 0, sameZoom = 0;
  for (auto _ : state) {
    Activate(big);
    // Zoom to extents, from an empty list: the first regeneration.
    const double scale = std::min(kWidth / (side + 2 * maxLen), kHeight / (side + 2 * maxLen));
    const double ex = side / 2 - kWidth / scale / 2, ey = side / 2 - kHeight / scale / 2;
    dl_clear(*big.surface->display_list);
    Clock::time_point t0 = Clock::now();
    ShowFree(scale, ex, ey);
    regen = Seconds(t0, Clock::now());
    t0 = Clock::now();
    ShowEntry(kDetailEntry, cornerX, cornerY);
    detail = Seconds(t0, Clock::now());
    got = TimeSteps(cornerX, cornerY);

    // The pictures against full redraws of the same views.
    KeyPan(kKeyRight);
    const QImage pan = Picture(big);
    samePan = Differing(pan, FullRedraw(big), "pan") == 0;
    ShowEntry(kDetailEntry, cornerX, cornerY);
    ZoomStep(1);
    const QImage zoom = Picture(big);
    sameZoom = Differing(zoom, FullRedraw(big), "zoom") == 0;

    Activate(ref);
    dl_clear(*ref.surface->display_list);
    ShowEntry(kDetailEntry, cornerX, cornerY);
    want = TimeSteps(cornerX, cornerY);
  }
  state.counters["lines"] = count;
  state.counters["shown"] = static_cast<double>(shown.size());
  state.counters["make_s"] = makeSeconds;
  state.counters["regen_ms"] = regen * 1000;
  state.counters["detail_ms"] = detail * 1000;
  state.counters["pan_ms"] = got.pan * 1000;
  state.counters["zoom_ms"] = got.zoom * 1000;
  state.counters["ref_pan_ms"] = want.pan * 1000;
  state.counters["ref_zoom_ms"] = want.zoom * 1000;
  state.counters["pan_ratio"] = got.pan / want.pan;
  state.counters["zoom_ratio"] = got.zoom / want.zoom;
  state.counters["cpu_pan_ms"] = got.cpuPan * 1000;
  state.counters["cpu_zoom_ms"] = got.cpuZoom * 1000;
  state.counters["cpu_ref_pan_ms"] = want.cpuPan * 1000;
  state.counters["cpu_ref_zoom_ms"] = want.cpuZoom * 1000;
  state.counters["cpu_pan_ratio"] = got.cpuPan / want.cpuPan;
  state.counters["cpu_zoom_ratio"] = got.cpuZoom / want.cpuZoom;
  state.counters["same_pan"] = samePan;
  state.counters["same_zoom"] = sameZoom;
  state.counters["listed"] = big.surface->display_list->slot_list.Count();
  Target("pan ms", got.pan * 1000, 50);
  Target("zoom ms", got.zoom * 1000, 50);
  Target("pan / reference pan", got.pan / want.pan, 2);
  Target("zoom / reference zoom", got.zoom / want.zoom, 2);
  if (!samePan || !sameZoom) std::fprintf(stderr, "target missed: a picture differs from the full redraw\n");
  SetActiveSurface(nullptr);
}

}  // namespace

namespace {
// Both drawings of a case stay to the end of the process, so a default run
// holding the 10M case as well would need about 8 GB.
void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1000000);
  const char* v = std::getenv("KRVN_BENCH_10M");
  if (v && std::string(v) == "1") b->Arg(10000000);
}
}  // namespace

BENCHMARK(BM_LargeView)->Apply(Sizes)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
