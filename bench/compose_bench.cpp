// Composing a sheet of 10 layout views over a memory-stream drawing of
// 100,000 stored lines on 10 layers (fixed seed), against making the same
// ten symbols with symCreateFromMode alone (each from the layers that are
// on, based at the origin).
//
//   Compose  ComposeSheet of sheet 0 at the first view's scale, with the
//            bare symbol making timed in the same run; the target is
//            compose <= 1.5 x bare. Views per second of the composition
//            and the ratio are counters; a missed target is named on the
//            error stream.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "database/iteration_modes.h"
#include "database/views.h"
#include "display/display_hooks.h"
#include "layers_symbols/symbol_create.h"
#include "plotting/layout/layout_settings.h"
#include "plotting/layout/layout_views.h"
#include "plotting/layout/sheet_compose.h"
#include "random_line_drawing.h"

namespace {

using namespace krvn;
using namespace krvn::bench;

constexpr int kLines = 100000;
constexpr int kLayers = 10;
constexpr int kViews = 10;

using Drawing = RandomLineDrawing;

Drawing& Model() {
  static Drawing& d = *new Drawing;  // left to the end of the process
  static bool ready = false;
  if (ready) return d;
  ready = true;
  InstallDisplayHooks();
  if (!OpenMemoryDrawing(d, "composebench")) return d;
  if (!AddRandomLineLayers(d, kLayers, [](LyrRecord& r) { r.on = 1; })) return d;
  if (!AddRandomLines(d, kLines, 2000, 1000, 20261218)) return d;
  SetSavevarScaleCount(2);
  scale_setentry(ScaleTable, 1, 32.0 / 1.0);
  scale_setentry(ScaleTable, 2, 32.0 / 2.0);
  for (int i = 0; i < kViews; ++i) {
    ViewRecord v;
    view_init(v);
    view_fromcurr(v);
    v.addr = NilAddr();
    v.next = NilAddr();
    v.prev = NilAddr();
    v.lyrFirst = NilAddr();
    v.lyrLast = NilAddr();
    v.atrFirst = NilAddr();
    v.atrLast = NilAddr();
    SetViewName(v, "View " + std::to_string(i + 1));
    v.isSheet = kLayoutViewKind;
    v.sheetFlag = 0;
    v.scaleIndex = 1 + i % 2;
    v.winX = i * 200.0;
    v.winY = 0;
    if (!view_add(v)) return d;
  }
  d.ok = true;
  return d;
}

void BM_Compose(benchmark::State& state) {
  Drawing& d = Model();
  if (!d.ok) {
    state.SkipWithError("the drawing could not be made");
    return;
  }
  SetActiveAddrSpace(&d.space);
  double compose = 0, bare = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const Clock::time_point b0 = Clock::now();
    for (int i = 0; i < kViews; ++i) {
      ModeRecord m;
      mode_init(m);
      mode_lyr(m, kWalkLayersOn);
      SymRec sym;
      SymCreateOptions options;
      options.keepXrefs = true;
      if (!symCreateFromMode(sym, m, point{0, 0, 0}, options, "Bare " + std::to_string(i + 1))) std::abort();
    }
    bare += Seconds(b0, Clock::now());
    state.ResumeTiming();
    const Clock::time_point t0 = Clock::now();
    if (!ComposeSheet(0, SheetScaleRatio(1))) std::abort();
    compose += Seconds(t0, Clock::now());
  }
  state.counters["views_per_second"] = static_cast<double>(state.iterations()) * kViews / compose;
  ReportRatio(state, "compose", compose, "bare", bare, 1.5);
}
BENCHMARK(BM_Compose)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
