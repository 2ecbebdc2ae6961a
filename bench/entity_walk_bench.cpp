// Entity walks over a large drawing: a million lines on 100 layers, walked
// whole, one layer at a time, through a selection set of 10,000 and with a
// kind filter. Each walk is the usual loop (ent_first, then ent_get and
// ent_next per entity), so the rates include reading every entity; the
// counters give entities per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/selection_sets.h"

namespace {

using namespace krvn;

constexpr int kLayers = 100;
constexpr int kLines = 1000000;
constexpr int kSetSize = 10000;
constexpr int kSetNumber = 3;

struct Drawing {
  TKVMemoryStream stream;
  TKVAddrSpace space;
  std::vector<lgl_addr> layers;
  int added = 0;
  double addSeconds = 0.0;
  bool ready = false;
};

// The drawing is made once, by whichever benchmark runs first.
Drawing& TheDrawing() {
  static Drawing d;
  if (d.ready) return d;
  d.ready = true;
  if (!addrSpcCreate("walkbench", &d.space, &d.stream)) return d;
  SetActiveAddrSpace(&d.space);
  ss_resetall(SelSetTable);
  for (int i = 0; i < kLayers; ++i) {
    LyrRecord r;
    if (lyr_new(r) != 0) return d;
    d.layers.push_back(r.addr);
  }
  SetSavevarCurrentLayer(d.layers[0]);

  const auto t0 = std::chrono::steady_clock::now();
  EntRecord e;
  // Layer by layer, as drawings are mostly drawn.
  for (int i = 0; i < kLines; ++i) {
    ent_init(e, kEntLine);
    const double x = static_cast<double>(i % 1000);
    const double y = static_cast<double>(i / 1000);
    e.line.p1 = point{x, y, 0.0};
    e.line.p2 = point{x + 0.5, y + 0.5, 0.0};
    if (!ent_add2lyr(e, StateRec.props, d.layers[static_cast<size_t>(i / (kLines / kLayers))])) break;
    ++d.added;
    if (i % (kLines / kSetSize) == 0) ssAdd(kSetNumber, e);
  }
  d.addSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return d;
}

// Runs the mode's walk; the entities visited.
int64_t WalkMode(ModeRecord& m) {
  int64_t n = 0;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); ent_get(e, a, false);) {
    ent_next(a, e, m);
    ++n;
  }
  return n;
}

void Report(benchmark::State& state, int64_t visited, int64_t expected) {
  state.counters["entities/s"] = benchmark::Counter(static_cast<double>(visited), benchmark::Counter::kIsRate);
  state.counters["per walk"] = static_cast<double>(expected);
}

// Walks the mode that setUp prepares on every iteration and checks that each
// walk visits `expected` entities.
template <typename SetUp>
void RunWalk(benchmark::State& state, int64_t expected, SetUp setUp) {
  int64_t visited = 0;
  int64_t perWalk = 0;
  for (auto _ : state) {
    ModeRecord m;
    mode_init(m);
    setUp(m);
    perWalk = WalkMode(m);
    visited += perWalk;
  }
  if (perWalk != expected) state.SkipWithError("the walk missed entities");
  Report(state, visited, perWalk);
}

void BM_AddLines(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(TheDrawing().added);
  const Drawing& d = TheDrawing();
  if (d.added != kLines) state.SkipWithError("the drawing could not be made");
  state.counters["lines"] = d.added;
  state.counters["lines/s"] = d.addSeconds > 0 ? d.added / d.addSeconds : 0.0;
  state.counters["seconds"] = d.addSeconds;
}
BENCHMARK(BM_AddLines)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WalkAllLayers(benchmark::State& state) {
  TheDrawing();
  RunWalk(state, kLines, [&](ModeRecord& m) {
    mode_lyr(m, kWalkAllLayers);
  });
}
BENCHMARK(BM_WalkAllLayers)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_WalkAllLayersKindFilter(benchmark::State& state) {
  TheDrawing();
  RunWalk(state, kLines, [&](ModeRecord& m) {
    mode_lyr(m, kWalkAllLayers);
    mode_enttype(m, kEntLine);
  });
}
BENCHMARK(BM_WalkAllLayersKindFilter)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_WalkOneLayer(benchmark::State& state) {
  const Drawing& d = TheDrawing();
  RunWalk(state, kLines / kLayers, [&](ModeRecord& m) {
    mode_1lyr(m, d.layers[kLayers / 2]);
  });
}
BENCHMARK(BM_WalkOneLayer)->Unit(benchmark::kMillisecond);

void BM_WalkSelectionSet(benchmark::State& state) {
  TheDrawing();
  RunWalk(state, kSetSize, [&](ModeRecord& m) {
    mode_ss(m, kSetNumber);
  });
}
BENCHMARK(BM_WalkSelectionSet)->Unit(benchmark::kMillisecond);

}  // namespace
