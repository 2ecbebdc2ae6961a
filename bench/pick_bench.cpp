// Picking and dragging over a large drawing: a million lines on 100 layers
// (the drawing of the entity-walk benchmarks) in a headless 1920 x 1080
// plan view of the whole drawing. Each selecting walk is set against the
// plain walk of all layers measured in the same run:
//   - a window (mode_box_pt) over a tenth of the drawing, target at most 2x;
//   - a crossing fence of 100 points round a tenth of it, at most 3x;
//   - ent_pick_near without a display list, at most 1.5x.
// One mouse move of the entity-move drag over the 10,000 lines of one layer
// is set against drawing those lines once through the pipeline (at most 2x).
// The counters named ratio_* are those quotients, of the quickest runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "commands/cursor_snap.h"
#include "commands/drag_sets.h"
#include "core/palette.h"
#include "database/settings_defaults.h"
#include "display/display_hooks.h"
#include "display/display_list.h"
#include "display/drawing_surface.h"
#include "display/entity_draw.h"
#include "display/entity_pick.h"
#include "display/line_marker_output.h"
#include "display/line_output.h"
#include "display/pipeline.h"
#include "display/view_window.h"
#include "line_drawing.h"

namespace {

using namespace krvn;
using Clock = std::chrono::steady_clock;

constexpr int kLayers = 100;
constexpr int kLines = 1000000;
constexpr int kPerLayer = kLines / kLayers;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFencePoints = 100;

struct Drawing {
  bench::LineDrawing lines;
  std::unique_ptr<DrawingSurface> surface;
  bool ok = false;
};

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The entities the mode visits.
int64_t Walk(ModeRecord m) {
  return bench::WalkEntities(m, [](const EntRecord&) { return true; });
}

ModeRecord AllLayers() {
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkAllLayers);
  return m;
}

// Made once, by whichever benchmark runs first; left to the end of the
// process.
Drawing& Ready() {
  static Drawing& d = *new Drawing;
  static bool made = false;
  if (made) return d;
  made = true;
  PaletteSetRGB(1, 0x0000ff);
  InstallDisplayHooks();
  bench::MakeLineDrawing(d.lines, "pickbench", kLayers, kLines, [](EntRecord&, int) {});
  if (d.lines.added != kLines) return d;
  SavevarApplyDefaults(Savevar, ScaleTable);
  SvApplyDefaults(Sv, Savevar);
  SetSavevarCurrentLayer(d.lines.layers[0]);
  entprops_init(StateRec.props);
  StateRec.props.color = 1;
  d.surface = std::make_unique<DrawingSurface>(kWidth, kHeight, 0xffffff);
  // Picks measure the drawing's entities themselves.
  d.surface->display_list.reset();
  SetActiveSurface(d.surface.get());
  // The drawing spans (0, 0)-(1000, 1000); the window shows all of it.
  view_window_set(-400.0, -6.25, 1400.0, 1006.25);
  view_clip_select(1);
  view_setup();
  Cursor().options.markers_suppressed = 1;
  Cursor().rubber_line = 0;
  RegisterDragSets();
  // Every page read once, so that no benchmark pays for the first reads.
  d.ok = Walk(AllLayers()) == kLines;
  return d;
}


// Times the plain walk of all layers once.
double PlainWalkSeconds() {
  const Clock::time_point t0 = Clock::now();
  benchmark::DoNotOptimize(Walk(AllLayers()));
  return Seconds(t0);
}

// Runs work() once per iteration, timing it and, paused, the plain walk.
template <typename Work>
void AgainstWalk(benchmark::State& state, Work work) {
  Drawing& d = Ready();
  if (!d.ok) {
    state.SkipWithError("the drawing could not be made");
    return;
  }
  // The machine may be shared: the quickest run of each stands for it.
  double walk = 1e30, own = 1e30;
  int64_t found = 0;
  for (auto _ : state) {
    state.PauseTiming();
    walk = std::min(walk, PlainWalkSeconds());
    state.ResumeTiming();
    const Clock::time_point t0 = Clock::now();
    found = work();
    own = std::min(own, Seconds(t0));
  }
  state.counters["own_ms"] = own * 1000.0;
  state.counters["walk_ms"] = walk * 1000.0;
  state.counters["ratio_to_walk"] = own / walk;
  state.counters["found"] = static_cast<double>(found);
}

void BM_PlainWalk(benchmark::State& state) {
  AgainstWalk(state, [] { return Walk(AllLayers()); });
}
BENCHMARK(BM_PlainWalk)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The lowest hundred rows: 100,000 lines.
void BM_WindowWalk(benchmark::State& state) {
  AgainstWalk(state, [] {
    ModeRecord m = AllLayers();
    mode_box_pt(m, point{-0.5, -0.5, 0.0}, point{1000.5, 99.9, 0.0});
    return Walk(m);
  });
}
BENCHMARK(BM_WindowWalk)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// A fence of 100 points round the same tenth, its long sides zigzagging a
// little, taking what crosses it too.
void BM_CrossingFence(benchmark::State& state) {
  static std::vector<point> fence;
  AgainstWalk(state, [] {
    fence.clear();
    constexpr int kSide = kFencePoints / 2;
    for (int i = 0; i < kSide; ++i)
      fence.push_back(point{-1.0 + 1002.0 * i / (kSide - 1), (i % 2 == 0) ? -1.0 : -0.7, 0.0});
    for (int i = 0; i < kSide; ++i)
      fence.push_back(point{1001.0 - 1002.0 * i / (kSide - 1), (i % 2 == 0) ? 100.2 : 99.9, 0.0});
    ModeRecord m = AllLayers();
    mode_fence(m, fence.data(), static_cast<int32_t>(fence.size()));
    mode_boxoption(m);
    return Walk(m);
  });
}
BENCHMARK(BM_CrossingFence)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PickNearWithoutList(benchmark::State& state) {
  AgainstWalk(state, [] {
    EntRecord e;
    const ModeRecord m = AllLayers();
    return static_cast<int64_t>(ent_pick_near(e, point{500.25, 500.2, 0.0}, m, 0, false));
  });
}
BENCHMARK(BM_PickNearWithoutList)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 10,000 lines of the middle layer drawn once, as the redraw draws them.
double DrawLayerOnceSeconds(lgl_addr layer) {
  PipeCtx c;
  pipe_draw(c);
  ModeRecord m;
  mode_init(m);
  mode_1lyr(m, layer);
  const Clock::time_point t0 = Clock::now();
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); ent_get(e, a, false);) {
    ent_next(a, e, m);
    draw_ent(c, e, 1, false, view_matrix, &pipe_line_cb, &pipe_poly_cb);
  }
  benchmark::DoNotOptimize(ActiveSurface()->BackBuffer().constBits());
  return Seconds(t0);
}

// One mouse move: the clean image restored, the layer's lines drawn at the
// cursor.
void BM_DragMoveOneLayer(benchmark::State& state) {
  Drawing& d = Ready();
  if (!d.ok) {
    state.SkipWithError("the drawing could not be made");
    return;
  }
  const lgl_addr layer = d.lines.layers[kLayers / 2];
  ModeRecord m;
  mode_init(m);
  mode_1lyr(m, layer);
  dragModeMove(m, point{500.0, 500.0, 0.0});
  double draw = 1e30, move = 1e30;
  int step = 0;
  for (auto _ : state) {
    state.PauseTiming();
    draw = std::min(draw, DrawLayerOnceSeconds(layer));
    ++step;
    const point at{500.0 + step, 500.0 - step, 0.0};
    state.ResumeTiming();
    const Clock::time_point t0 = Clock::now();
    drag_preview_hide();
    drag_preview_show(at);
    benchmark::DoNotOptimize(d.surface->WindowImage().constBits());
    move = std::min(move, Seconds(t0));
  }
  drag_preview_hide();
  drag_mode = 0;
  state.counters["move_ms"] = move * 1000.0;
  state.counters["draw_once_ms"] = draw * 1000.0;
  state.counters["ratio_to_draw"] = move / draw;
  state.counters["lines"] = kPerLayer;
}
BENCHMARK(BM_DragMoveOneLayer)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
