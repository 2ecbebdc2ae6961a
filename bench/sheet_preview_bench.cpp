// Stage 1 of the plot-sheet preview against a full redraw: a memory-stream
// drawing of 100,000 stored 2D lines on 20 layers, each 2 to 40 pixels long
// anywhere in a headless 1920 x 1080 plan view (fixed seed).
//
//   Preview  the preview's picture: every layer drawn by DrawLayerPreview
//            (the current layer first) and the deferred set after, with
//            the full redraw (dwg_redraw with the display list off, so the
//            walk draws) timed in the same run; the target is preview <=
//            1.3 x full. Entities per second of the preview and the ratio
//            are counters; a missed target is named on the error stream.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "core/drawing_state.h"
#include "core/palette.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/settings_defaults.h"
#include "dialogs/sheet_preview.h"
#include "display/display_hooks.h"
#include "display/display_list.h"
#include "display/drawing_surface.h"
#include "display/redraw.h"
#include "display/view_window.h"

namespace {

using namespace krvn;

constexpr int kLines = 100000;
constexpr int kLayers = 20;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct Drawing {
  TKVMemoryStream stream;
  TKVAddrSpace space;
  std::vector<lgl_addr> layers;
  std::unique_ptr<DrawingSurface> surface;
  bool ok = false;
};

Drawing& Lines() {
  static Drawing& d = *new Drawing;  // left to the end of the process
  static bool ready = false;
  if (ready) return d;
  ready = true;
  PaletteSetRGB(1, 0x0000ff);
  InstallDisplayHooks();
  if (!addrSpcCreate("sheetbench", &d.space, &d.stream)) return d;
  SetActiveAddrSpace(&d.space);
  SavevarApplyDefaults(Savevar, ScaleTable);
  SvApplyDefaults(Sv, Savevar);
  entprops_init(StateRec.props);
  StateRec.props.color = 1;
  for (int i = 0; i < kLayers; ++i) {
    LyrRecord r;
    if (lyr_new(r) != 0) return d;
    r.sflag2 = r.sflag3 = 0;
    lyr_put(r);
    d.layers.push_back(r.addr);
  }
  SetSavevarCurrentLayer(d.layers[0]);
  std::mt19937 rng(20261217);
  std::uniform_real_distribution<double> x(0, kWidth - 1), y(0, kHeight - 1), len(2, 40), dir(0, 6.283185307179586);
  EntRecord e;
  for (int i = 0; i < kLines; ++i) {
    ent_init(e, kEntLine);
    const double a = dir(rng), l = len(rng);
    e.line.p1 = point{x(rng), y(rng), 0};
    e.line.p2 = point{e.line.p1.x + l * std::cos(a), e.line.p1.y + l * std::sin(a), 0};
    if (!ent_add2lyr(e, StateRec.props, d.layers[static_cast<size_t>(i / (kLines / kLayers))])) return d;
  }
  d.surface = std::make_unique<DrawingSurface>(kWidth, kHeight, 0xffffff);
  d.ok = true;
  return d;
}

void Activate(Drawing& d) {
  SetActiveAddrSpace(&d.space);
  SetActiveSurface(d.surface.get());
  view_window_set(0, 0, kWidth, kHeight);
  view_clip_select(1);
  view_setup();
}

void ClearWindow(Drawing& d) { d.surface->BackDevice().FillRect(0, 0, kWidth - 1, kHeight - 1, 0xffffff); }

void BM_Preview(benchmark::State& state) {
  Drawing& d = Lines();
  if (!d.ok) {
    state.SkipWithError("the drawing could not be made");
    return;
  }
  Activate(d);
  KVDispList* list = d.surface->display_list.get();
  double preview = 0, full = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ClearWindow(d);
    // The display list off: the redraw walks and draws every line.
    const uint8_t listState = list ? list->state : 0;
    if (list) {
      dl_clear(*list);
      list->state = kDLOff;
    }
    const Clock::time_point f0 = Clock::now();
    dwg_redraw(1, false, false);
    benchmark::DoNotOptimize(d.surface->BackBuffer().constBits());
    full += Seconds(f0, Clock::now());
    if (list) list->state = listState;
    ClearWindow(d);
    state.ResumeTiming();
    const Clock::time_point t0 = Clock::now();
    DrawSheetPreviewLayers();
    benchmark::DoNotOptimize(d.surface->BackBuffer().constBits());
    preview += Seconds(t0, Clock::now());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["preview_ms"] = preview / n * 1000;
  state.counters["full_ms"] = full / n * 1000;
  state.counters["entities_per_second"] = n * kLines / preview;
  const double ratio = preview / full;
  state.counters["ratio_to_full"] = ratio;
  if (ratio > 1.3)
    std::fprintf(stderr, "target missed: preview / full = %.3f (<= 1.30); %.1f ms against %.1f ms\n", ratio,
                 preview / n * 1000, full / n * 1000);
}
BENCHMARK(BM_Preview)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
