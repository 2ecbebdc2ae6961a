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

#include <memory>

#include "core/palette.h"
#include "dialogs/sheet_preview.h"
#include "display/display_hooks.h"
#include "display/display_list.h"
#include "display/drawing_surface.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "random_line_drawing.h"

namespace {

using namespace krvn;
using namespace krvn::bench;

constexpr int kLines = 100000;
constexpr int kLayers = 20;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct Drawing : RandomLineDrawing {
  std::unique_ptr<DrawingSurface> surface;
};

Drawing& Lines() {
  static Drawing& d = *new Drawing;  // left to the end of the process
  static bool ready = false;
  if (ready) return d;
  ready = true;
  PaletteSetRGB(1, 0x0000ff);
  InstallDisplayHooks();
  if (!OpenMemoryDrawing(d, "sheetbench")) return d;
  StateRec.props.color = 1;
  if (!AddRandomLineLayers(d, kLayers, [](LyrRecord& r) { r.sflag2 = r.sflag3 = 0; })) return d;
  if (!AddRandomLines(d, kLines, kWidth - 1, kHeight - 1, 20261217)) return d;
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
  state.counters["entities_per_second"] = static_cast<double>(state.iterations()) * kLines / preview;
  ReportRatio(state, "preview", preview, "full", full, 1.3);
}
BENCHMARK(BM_Preview)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
