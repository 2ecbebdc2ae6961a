// 3D Copy's array copy as the command runs it after the selection: a window
// over 1,000 3D lines and 1,000 slabs, counts 2, 2, 2 (seven copies of each
// source, 14,000 copies a pass): the selection walked once, each copy
// stored, transformed, drawn on a headless plan view through one pipeline
// context and given the copies-keep-groups step. Beside it a plain loop
// makes the same copies with ent_copy and ent_tranmat alone. The counters
// give copies per second; the command may cost at most 1.5 times the plain
// loop. Each pass starts from the drawing as it was made (untimed).
//
// 3D Stretch with a box around 1% of a drawing of 20,000 entities (3D lines,
// slabs, cylinders) on a headless plan view: the whole operation as the
// command runs it, beside a walk that reads every entity and tests its
// stored extents against the box. The counters give entities per second and
// the ratio of the two; the stretch may cost at most 3 times the walk.
#include <benchmark/benchmark.h>

#include <chrono>

#include <memory>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/entity_copy.h"
#include "database/entity_transform.h"
#include "database/extents.h"
#include "database/iteration_modes.h"
#include "database/settings_defaults.h"
#include "display/display_hooks.h"
#include "display/drawing_surface.h"
#include "display/view_window.h"
#include "line_drawing.h"
#include "views3d/edit3d_move.h"
#include "views3d/edit3d_stretch.h"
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

// ---- 3D Stretch ----------------------------------------------------------------------------------

constexpr int kStretchEntities = 20000;
constexpr int kStretchColumns = 200;
// Cells 0..19 by 0..9 of the 200 by 100 grid: 200 entities, 1%.
const point kStretchLo{-5, -5, 0};
const point kStretchHi{195, 95, 0};

std::unique_ptr<Drawing3D> MakeStretchDrawing() {
  InstallDisplayHooks();
  auto d = std::make_unique<Drawing3D>();
  SavevarApplyDefaults(Savevar, ScaleTable);
  SvApplyDefaults(Sv, Savevar);
  entprops_init(StateRec.props);
  d->store.stream.Reserve(static_cast<int64_t>(kStretchEntities) * 8 * 7000);
  bench::MakeLineDrawing(d->store, "stretch3dbench", 1, 0, [](const EntRecord&, int) {});
  d->surface = std::make_unique<DrawingSurface>(1000, 1000, 0xffffff);
  SetActiveSurface(d->surface.get());
  view_window_set(0, 0, 2000, 1000);
  view_clip_select(1);
  view_setup();
  SetSvViewMode(0);
  EntRecord e;
  for (int i = 0; i < kStretchEntities; ++i) {
    const double x = 10.0 * (i % kStretchColumns), y = 10.0 * (i / kStretchColumns);
    switch (i % 3) {
      case 0:
        ent_init(e, kEntLine3D);
        e.line.p1 = point{x, y, 0.0};
        e.line.p2 = point{x + 2, y + 2, 30.0};
        break;
      case 1: {
        ent_init(e, kEntSlab);
        e.poly.nverts = 4;
        e.poly.isslab = 1;
        e.poly.closed = 1;
        const point v[4] = {{x, y, 0}, {x + 5, y, 0}, {x + 5, y + 5, 0}, {x, y + 5, 0}};
        for (int k = 0; k < 4; ++k) SetPolyVert(e, k, v[k]);
        SetPolyTop(e, point{x, y, 20});
        break;
      }
      default: {
        ent_init(e, kEntCylinder);
        e.cyl.divs = 24;
        e.cyl.radius = 2;
        e.cyl.height = 10;
        e.cyl.startang = 0;
        e.cyl.endang = 6.283185307179586;
        mat4 m;
        settran(m, x + 2, y + 2, 0);
        e.matrix = m;
        break;
      }
    }
    if (!ent_add2lyr(e, StateRec.props, d->store.layers[0])) return nullptr;
  }
  return d;
}

ModeRecord EveryEntity() {
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, 2);
  return m;
}

// The walk the stretch is measured against: every entity read, its stored
// extents tested against the box.
int64_t ExtentsWalk() {
  ModeRecord m = EveryEntity();
  int64_t inside = 0;
  bench::WalkEntities(m, [&](const EntRecord& e) {
    point lo, hi;
    if (ent_extent_record(e, lo, hi, true) && lo.x < kStretchHi.x && hi.x > kStretchLo.x && lo.y < kStretchHi.y &&
        hi.y > kStretchLo.y)
      ++inside;
    return true;
  });
  return inside;
}

void BM_Stretch3DBox(benchmark::State& state) {
  auto d = MakeStretchDrawing();
  if (!d) {
    state.SkipWithError("drawing not made");
    return;
  }
  SetSvStretch3DAndCopy(false);
  int64_t entities = 0;
  double stretchSeconds = 0, walkSeconds = 0;
  double sign = 1;
  for (auto _ : state) {
    // There and back again: the same 1% lies in the box every pass.
    Stretch3DRun run;
    run.kind = kStretch3DBox;
    run.lo = kStretchLo;
    run.hi = kStretchHi;
    settran(run.M, sign * 0.5, 0, 0);
    setident(run.plane);
    sign = -sign;
    const auto t0 = std::chrono::steady_clock::now();
    const int32_t n = Stretch3DOperation(run, nullptr, false);
    const auto t1 = std::chrono::steady_clock::now();
    if (n != kStretchEntities / 100) {
      state.SkipWithError(("stretched " + std::to_string(n)).c_str());
      break;
    }
    state.PauseTiming();
    const auto w0 = std::chrono::steady_clock::now();
    const int64_t inside = ExtentsWalk();
    const auto w1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(inside);
    state.ResumeTiming();
    stretchSeconds += std::chrono::duration<double>(t1 - t0).count();
    walkSeconds += std::chrono::duration<double>(w1 - w0).count();
    entities += kStretchEntities;
  }
  state.counters["entities/s"] = benchmark::Counter(static_cast<double>(entities), benchmark::Counter::kIsRate);
  state.counters["stretch/walk"] = walkSeconds > 0 ? stretchSeconds / walkSeconds : 0;
  Finish();
}
BENCHMARK(BM_Stretch3DBox)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
