// 3D Copy's array copy as the command runs it after the selection: a window
// over 1,000 3D lines and 1,000 slabs, counts 2, 2, 2 (seven copies of each
// source, 14,000 copies a pass): the selection walked once, each copy
// stored, transformed, drawn on a headless plan view through one pipeline
// context and given the copies-keep-groups step. Beside it a plain loop
// makes the same copies with ent_copy and ent_tranmat alone. The counters
// give copies per second; the command may cost at most 1.5 times the plain
// loop. Each pass starts from the drawing as it was made (untimed).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/entity_copy.h"
#include "database/entity_transform.h"
#include "database/iteration_modes.h"
#include "database/settings_defaults.h"
#include "display/display_hooks.h"
#include "display/drawing_surface.h"
#include "display/view_window.h"
#include "line_drawing.h"
#include "views3d/edit3d_move.h"
#include "views3d/modelling_common.h"

namespace {

using namespace krvn;

constexpr int kEach = 1000;
constexpr int kCopiesPerPass = 2 * kEach * 7;
const point kOffset{3000.0, 3000.0, 100.0};

struct Drawing3D {
  bench::LineDrawing store;
  std::unique_ptr<DrawingSurface> surface;
};

std::unique_ptr<Drawing3D> Make() {
  InstallDisplayHooks();
  auto d = std::make_unique<Drawing3D>();
  SavevarApplyDefaults(Savevar, ScaleTable);
  SvApplyDefaults(Sv, Savevar);
  entprops_init(StateRec.props);
  d->store.stream.Reserve(static_cast<int64_t>(kEach) * 2 * 8 * 7000);
  bench::MakeLineDrawing(d->store, "edit3dbench", 1, 0, [](const EntRecord&, int) {});
  d->surface = std::make_unique<DrawingSurface>(1000, 1000, 0xffffff);
  SetActiveSurface(d->surface.get());
  view_window_set(0, 0, 1000, 1000);
  view_clip_select(1);
  view_setup();
  SetSvViewMode(0);
  SetSavevarCopyKeepsGroups3D(false);
  EntRecord e;
  for (int i = 0; i < kEach; ++i) {
    const double x = 10.0 * (i % 100), y = 10.0 * (i / 100);
    ent_init(e, kEntLine3D);
    e.line.p1 = point{x, y, 0.0};
    e.line.p2 = point{x + 2, y + 2, 30.0};
    if (!ent_add2lyr(e, StateRec.props, d->store.layers[0])) return nullptr;
    ent_init(e, kEntSlab);
    e.poly.nverts = 4;
    e.poly.isslab = 1;
    e.poly.closed = 1;
    const point v[4] = {{x, y + 200, 0}, {x + 5, y + 200, 0}, {x + 5, y + 205, 0}, {x, y + 205, 0}};
    for (int k = 0; k < 4; ++k) SetPolyVert(e, k, v[k]);
    SetPolyTop(e, point{x, y + 200, 20});  // above the first vertex
    if (!ent_add2lyr(e, StateRec.props, d->store.layers[0])) return nullptr;
  }
  return d;
}

// The sources: the copies land beyond it.
ModeRecord Window() {
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, 2);
  mode_box_pt(m, point{-1, -1, 0}, point{1001, 400, 0});
  return m;
}

void Report(benchmark::State& state, int64_t copies) {
  state.counters["copies/s"] = benchmark::Counter(static_cast<double>(copies), benchmark::Counter::kIsRate);
}

void Finish() {
  SetActiveSurface(nullptr);
  SetActiveAddrSpace(nullptr);
}

void BM_Copy3DArrayCommand(benchmark::State& state) {
  auto d = Make();
  if (!d) {
    state.SkipWithError("drawing not made");
    return;
  }
  Displacement3D disp;
  ResetDisplacement3D(disp);
  disp.disp = kOffset;
  const int32_t counts[3] = {2, 2, 2};
  {
    ModeRecord m = Window();
    const int64_t walked = bench::WalkEntities(m, [](const EntRecord&) { return true; });
    if (walked != 2 * kEach) {
      state.SkipWithError(("window holds " + std::to_string(walked)).c_str());
      return;
    }
  }
  int64_t copies = 0;
  for (auto _ : state) {
    // The copies in z lie over their sources in plan: each pass starts
    // from the drawing as it was made.
    state.PauseTiming();
    Finish();
    d = Make();
    state.ResumeTiming();
    ModeRecord m = Window();
    std::string name;
    bool failed = false;
    const int32_t n = Copy3DOperation(m, disp, counts, true, false, name, failed);
    if (failed || n != kCopiesPerPass) {
      state.SkipWithError(("copies missing: " + std::to_string(n) + (failed ? " failed" : "")).c_str());
      break;
    }
    copies += n;
  }
  Report(state, copies);
  Finish();
}
BENCHMARK(BM_Copy3DArrayCommand)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_Copy3DPlainLoop(benchmark::State& state) {
  auto d = Make();
  if (!d) {
    state.SkipWithError("drawing not made");
    return;
  }
  int64_t copies = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Finish();
    d = Make();
    state.ResumeTiming();
    ModeRecord m = Window();
    std::vector<lgl_addr> sources;
    bench::WalkEntities(m, [&](const EntRecord& e) {
      sources.push_back(e.addr);
      return true;
    });
    EntRecord e, c;
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 2; ++k) {
          if (i == 0 && j == 0 && k == 0) continue;
          mat4 T;
          settran(T, i * kOffset.x, j * kOffset.y, k * kOffset.z);
          for (const lgl_addr a : sources) {
            if (!ent_get(e, a, false) || !ent_copy(e, c, false, true)) continue;
            ent_tranmat(c, T, true, true, true, true, true, true);
            ++copies;
          }
        }
  }
  Report(state, copies);
  Finish();
}
BENCHMARK(BM_Copy3DPlainLoop)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
