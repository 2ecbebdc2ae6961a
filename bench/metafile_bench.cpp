// The clipboard's metafiles, copy and paste.
//
//   Copy     50,000 selected 2D lines, 2 to 40 pixels long anywhere in a
//            1920 x 1080 plan view (fixed seed), copied into a metafile:
//            both passes of the renderer and the bitmap drawn from the
//            metafile. Against the redraw of the same lines into the
//            window image (dwg_redraw over an empty display list); the
//            target is copy <= 3 x redraw.
//   Measure  The measuring pass of the paste over a metafile of 100,000
//            polyline records of four points, against reading its records
//            with the bare record reader (WalkEmf); the target is
//            measure <= 3 x read.
// Each ratio is a counter, of wall-clock and of processor time; a target
// missed (judged on processor time) is named with its figures on the
// error stream.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QtGui/QGuiApplication>

#include "core/drawing_state.h"
#include "core/palette.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/settings_defaults.h"
#include "display/display_hooks.h"
#include "display/display_list.h"
#include "display/drawing_surface.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "exchange/clipboard/kv_clipboard.h"
#include "exchange/clipboard/metafile_paste.h"
#include "platform/emf_records.h"

namespace {

using namespace krvn;

constexpr int kCopyLines = 50000;
constexpr int kPolyRecords = 100000;
constexpr int kViewWidth = 1920;
constexpr int kViewHeight = 1080;

using BenchClock = std::chrono::steady_clock;
double SecondsBetween(BenchClock::time_point a, BenchClock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// The thread's processor time: on a machine shared with other work the
// wall-clock figures swing with the load, these much less; the targets are
// judged on them.
double ThreadCpuNow() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void TargetCheck(const char* what, double ratio, double limit, double a, double b) {
  if (ratio <= limit) return;
  std::fprintf(stderr, "target missed: %s = %.3f (<= %.2f); %.2f ms against %.2f ms\n", what, ratio, limit, a, b);
}

void EnsureGuiApplication() {
  if (QGuiApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char arg0[] = "metafile_bench";
  static char* argv[] = {arg0, nullptr};
  new QGuiApplication(argc, argv);  // lives for the whole program
}

struct CopyDrawing {
  TKVMemoryStream stream;
  TKVAddrSpace space;
  std::unique_ptr<DrawingSurface> surface;
  bool ok = false;
};

CopyDrawing& SelectedLines() {
  static CopyDrawing& d = *new CopyDrawing;  // left to the end of the process
  static bool ready = false;
  if (ready) return d;
  ready = true;
  EnsureGuiApplication();
  PaletteSetRGB(1, 0x0000ff);
  InstallDisplayHooks();
  if (!addrSpcCreate("metafilebench", &d.space, &d.stream)) return d;
  SetActiveAddrSpace(&d.space);
  SavevarApplyDefaults(Savevar, ScaleTable);
  SvApplyDefaults(Sv, Savevar);
  entprops_init(StateRec.props);
  StateRec.props.color = 1;
  LyrRecord r;
  if (lyr_new(r) != 0) return d;
  r.sflag2 = r.sflag3 = 0;
  lyr_put(r);
  SetSavevarCurrentLayer(r.addr);
  std::mt19937 rng(20261217);
  std::uniform_real_distribution<double> x(0, kViewWidth - 1), y(0, kViewHeight - 1), len(2, 40),
      dir(0, 6.283185307179586);
  EntRecord e;
  for (int i = 0; i < kCopyLines; ++i) {
    ent_init(e, kEntLine);
    const double a = dir(rng), l = len(rng);
    const point p1{x(rng), y(rng), 0};
    e.line = EntLine{p1, point{p1.x + l * std::cos(a), p1.y + l * std::sin(a), 0}};
    if (!ent_add2lyr(e, StateRec.props, r.addr) || !ssAdd(kClipSelectionSet, e)) return d;
  }
  d.surface = std::make_unique<DrawingSurface>(kViewWidth, kViewHeight, 0xffffff);
  SetActiveSurface(d.surface.get());
  view_window_set(0, 0, kViewWidth, kViewHeight);
  view_clip_select(1);
  view_setup();
  d.ok = true;
  return d;
}

void BM_Copy(benchmark::State& state) {
  CopyDrawing& d = SelectedLines();
  if (!d.ok) {
    state.SkipWithError("the drawing could not be made");
    return;
  }
  double copy = 0, redraw = 0, cpuCopy = 0, cpuRedraw = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    const double c0 = ThreadCpuNow();
    const BenchClock::time_point t0 = BenchClock::now();
    const MetafileClipResult r = GetKVClipBoard().CopyMetafile(MetafileCopyOptions{});
    benchmark::DoNotOptimize(r.bitmap.constBits());
    copy += SecondsBetween(t0, BenchClock::now());
    cpuCopy += ThreadCpuNow() - c0;
    bytes = r.metafile.size();
    state.PauseTiming();
    dl_clear(*d.surface->display_list);
    d.surface->BackDevice().FillRect(0, 0, kViewWidth - 1, kViewHeight - 1, 0xffffff);
    const double c1 = ThreadCpuNow();
    const BenchClock::time_point t1 = BenchClock::now();
    dwg_redraw(1, false, false);
    benchmark::DoNotOptimize(d.surface->BackBuffer().constBits());
    redraw += SecondsBetween(t1, BenchClock::now());
    cpuRedraw += ThreadCpuNow() - c1;
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  const double ratio = copy / redraw;
  state.counters["copy_ms"] = copy / n * 1000;
  state.counters["redraw_ms"] = redraw / n * 1000;
  state.counters["metafile_bytes"] = static_cast<double>(bytes);
  state.counters["ratio_copy_to_redraw"] = ratio;
  const double cpuRatio = cpuCopy / cpuRedraw;
  state.counters["cpu_ratio_copy_to_redraw"] = cpuRatio;
  TargetCheck("cpu copy / redraw", cpuRatio, 3.0, cpuCopy / n * 1000, cpuRedraw / n * 1000);
}
BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond)->Iterations(5);

std::string PolylineMetafile() {
  platform::EmfBuilder b(20000, 20000, 96, 96);
  std::mt19937 rng(20261218);
  std::uniform_int_distribution<int> at(0, 19000), step(-200, 200);
  platform::EmfOp op;
  op.type = platform::kEmfPolyline;
  for (int i = 0; i < kPolyRecords; ++i) {
    op.points.clear();
    platform::EmfPt p{at(rng), at(rng)};
    for (int k = 0; k < 4; ++k) {
      op.points.push_back(p);
      p = platform::EmfPt{p.x + step(rng), p.y + step(rng)};
    }
    b.Add(op);
  }
  return b.Finish(1);
}

void BM_Measure(benchmark::State& state) {
  CopyDrawing& d = SelectedLines();
  if (!d.ok) {
    state.SkipWithError("the drawing could not be made");
    return;
  }
  static const std::string emf = PolylineMetafile();
  double measure = 0, read = 0, cpuMeasure = 0, cpuRead = 0;
  for (auto _ : state) {
    MetafileExtents ext;
    bool hasText = false;
    const double c0 = ThreadCpuNow();
    const BenchClock::time_point t0 = BenchClock::now();
    const bool ok = PasteMetafile(emf, point{0, 0, 0}, ext, 1.0, hasText, true, false);
    benchmark::DoNotOptimize(ext);
    measure += SecondsBetween(t0, BenchClock::now());
    cpuMeasure += ThreadCpuNow() - c0;
    if (!ok) {
      state.SkipWithError("the metafile could not be measured");
      return;
    }
    const double c1 = ThreadCpuNow();
    const BenchClock::time_point t1 = BenchClock::now();
    platform::EmfHeader h;
    int64_t points = 0;
    platform::WalkEmf(emf, h, [&points](const platform::EmfOp& op) {
      points += static_cast<int64_t>(op.points.size());
      return true;
    });
    benchmark::DoNotOptimize(points);
    read += SecondsBetween(t1, BenchClock::now());
    cpuRead += ThreadCpuNow() - c1;
  }
  const double n = static_cast<double>(state.iterations());
  const double ratio = measure / read;
  state.counters["measure_ms"] = measure / n * 1000;
  state.counters["read_ms"] = read / n * 1000;
  state.counters["ratio_measure_to_read"] = ratio;
  const double cpuRatio = cpuMeasure / cpuRead;
  state.counters["cpu_ratio_measure_to_read"] = cpuRatio;
  TargetCheck("cpu measure / read", cpuRatio, 3.0, cpuMeasure / n * 1000, cpuRead / n * 1000);
}
BENCHMARK(BM_Measure)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
