// view_flatten over a parallel view of 10,000 3D lines and 500 closed
// cylinders, against a plain loop that stores as many kind-1 lines on a
// layer with ent_add2lyr: the flattening adds the walk, the pipeline and
// the clip to the stores, and should cost at most twice the plain loop.
// Reports the lines made per second and the ratio. Each side is timed as
// the shortest of three runs, in processor time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <string>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layer_erase.h"
#include "database/layers.h"
#include "database/settings_defaults.h"
#include "database/views.h"
#include "display/view_window.h"
#include "geometry/matrix.h"
#include "views3d/flatten_view.h"

namespace {

using namespace krvn;

constexpr int kLines = 10000;
constexpr int kCylinders = 500;

struct FlattenBenchDrawing {
  TKVMemoryStream stream;
  TKVAddrSpace space;
  lgl_addr model{-1, 0};
  bool ok = false;

  FlattenBenchDrawing() {
    if (!stream.Reserve(int64_t{512} << 20)) return;
    if (!addrSpcCreate("flatten bench", &space, &stream)) return;
    SetActiveAddrSpace(&space);
    SvApplyDefaults(Sv, Savevar);
    entprops_init(StateRec.props);
    LyrRecord r;
    if (lyr_new(r) != 0) return;
    SetSavevarCurrentLayer(r.addr);
    model = r.addr;
    SetSvViewMode(kViewParallel);
    mat4 rz, rx;
    setrotate(rz, 30 * M_PI / 180, 2);
    setrotate(rx, -60 * M_PI / 180, 0);
    matmmat(rz, rx, CurMat);
    view_window_set(-20000, -20000, 20000, 20000);
    view_setup();
    for (int i = 0; i < kLines; ++i) {
      EntRecord e;
      ent_init(e, kEntLine3D);
      const double x = (i % 100) * 100.0, y = (i / 100) * 100.0;
      e.line.p1 = point{x, y, 0};
      e.line.p2 = point{x + 60, y + 30, 90};
      if (!ent_add2lyr(e, StateRec.props, model)) return;
    }
    for (int i = 0; i < kCylinders; ++i) {
      EntRecord e;
      ent_init(e, kEntCylinder);
      EntCylinder c = e.cyl;
      c.divs = 16;
      c.radius = 40;
      c.height = 120;
      c.startang = 0;
      c.endang = 2 * M_PI;
      c.closed = 1;
      e.cyl = c;
      if (!ent_add2lyr(e, StateRec.props, model)) return;
    }
    ok = true;
  }
  ~FlattenBenchDrawing() {
    SetActiveAddrSpace(nullptr);
    addrSpcClose(&space, false, false);
  }

  int32_t made = 0;
  int32_t drawn = 0;
  // One flattening into a fresh layer; its seconds, -1 on failure.
  double Flatten() {
    LyrRecord out;
    if (!lyr_initin(out)) return -1;
    int32_t count = 0;
    const std::clock_t t0 = std::clock();
    const bool done = view_flatten(out.addr, point{0, 0, 0}, false, count);
    const double seconds = static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC;
    lyr_fetch(out.addr, out);
    made = out.entcount;
    drawn = count;
    lyr_erase(out);
    return done ? seconds : -1;
  }
  // As many plain 2D lines stored one by one.
  double Plain(int32_t n) {
    LyrRecord out;
    if (!lyr_initin(out)) return -1;
    const std::clock_t t0 = std::clock();
    for (int32_t i = 0; i < n; ++i) {
      EntRecord e;
      ent_init(e, kEntLine);
      e.line.p1 = point{i * 1.0, 0, 0};
      e.line.p2 = point{i * 1.0, 50, 0};
      if (!ent_add2lyr(e, StateRec.props, out.addr)) return -1;
    }
    const double seconds = static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC;
    lyr_fetch(out.addr, out);
    lyr_erase(out);
    return seconds;
  }
};

template <typename F>
double BestOfThree(F run) {
  double best = -1;
  for (int k = 0; k < 3; ++k) {
    const double t = run();
    if (t < 0) return -1;
    if (best < 0 || t < best) best = t;
  }
  return best;
}

void BM_FlattenParallelView(benchmark::State& state) {
  double flat = 0, plain = 0;
  int32_t made = 0;
  for (auto _ : state) {
    FlattenBenchDrawing d;
    if (!d.ok) return state.SkipWithError("the drawing");
    flat = BestOfThree([&] { return d.Flatten(); });
    made = d.made;
    if (flat < 0) return state.SkipWithError("view_flatten stopped");
    if (made <= 0) return state.SkipWithError(("view_flatten made nothing of " + std::to_string(d.drawn)).c_str());
    plain = BestOfThree([&] { return d.Plain(made); });
    if (plain <= 0) return state.SkipWithError("the plain stores");
  }
  const double ratio = flat / plain;
  state.counters["lines"] = made;
  state.counters["lines_per_s"] = benchmark::Counter(made / flat);
  state.counters["ratio_to_plain_stores"] = ratio;
  state.counters["seconds_flatten"] = flat;
  state.counters["seconds_plain"] = plain;
  if (ratio > 2) state.SkipWithError(("flattening costs " + std::to_string(ratio) + " times the stores").c_str());
}
BENCHMARK(BM_FlattenParallelView)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
