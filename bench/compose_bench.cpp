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

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/settings_defaults.h"
#include "database/views.h"
#include "display/display_hooks.h"
#include "layers_symbols/symbol_create.h"
#include "plotting/layout/layout_settings.h"
#include "plotting/layout/layout_views.h"
#include "plotting/layout/sheet_compose.h"

namespace {

using namespace krvn;

constexpr int kLines = 100000;
constexpr int kLayers = 10;
constexpr int kViews = 10;

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct Drawing {
  TKVMemoryStream stream;
  TKVAddrSpace space;
  bool ok = false;
};

Drawing& Model() {
  static Drawing& d = *new Drawing;  // left to the end of the process
  static bool ready = false;
  if (ready) return d;
  ready = true;
  InstallDisplayHooks();
  if (!addrSpcCreate("composebench", &d.space, &d.stream)) return d;
  SetActiveAddrSpace(&d.space);
  SavevarApplyDefaults(Savevar, ScaleTable);
  SvApplyDefaults(Sv, Savevar);
  entprops_init(StateRec.props);
  std::vector<lgl_addr> layers;
  for (int i = 0; i < kLayers; ++i) {
    LyrRecord r;
    if (lyr_new(r) != 0) return d;
    r.on = 1;
    lyr_put(r);
    const lgl_addr made = r.addr;
    layers.push_back(made);
  }
  SetSavevarCurrentLayer(layers[0]);
  std::mt19937 rng(20261218);
  std::uniform_real_distribution<double> x(0, 2000), y(0, 1000), len(2, 40), dir(0, 6.283185307179586);
  EntRecord e;
  for (int i = 0; i < kLines; ++i) {
    ent_init(e, kEntLine);
    const double a = dir(rng), l = len(rng);
    e.line.p1 = point{x(rng), y(rng), 0};
    e.line.p2 = point{e.line.p1.x + l * std::cos(a), e.line.p1.y + l * std::sin(a), 0};
    if (!ent_add2lyr(e, StateRec.props, layers[static_cast<size_t>(i / (kLines / kLayers))])) return d;
  }
  SetSavevarScaleCount(2);
  ScaleTable.factors[0] = 1.0;
  ScaleTable.factors[1] = 2.0;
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
  const double n = static_cast<double>(state.iterations());
  state.counters["compose_ms"] = compose / n * 1000;
  state.counters["bare_ms"] = bare / n * 1000;
  state.counters["views_per_second"] = n * kViews / compose;
  const double ratio = compose / bare;
  state.counters["ratio_to_bare"] = ratio;
  if (ratio > 1.5)
    std::fprintf(stderr, "target missed: compose / bare = %.3f (<= 1.50); %.1f ms against %.1f ms\n", ratio,
                 compose / n * 1000, bare / n * 1000);
}
BENCHMARK(BM_Compose)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
