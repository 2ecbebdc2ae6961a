// Entity walks over a large drawing: a million lines on 100 layers, walked
// whole, one layer at a time, through a selection set of 10,000 and with a
// kind filter. Each walk is the usual loop (ent_first, then ent_get and
// ent_next per entity), so the rates include reading every entity; the
// counters give entities per second.
#include <benchmark/benchmark.h>

#include "database/selection_sets.h"
#include "line_drawing.h"

namespace {

using namespace krvn;

constexpr int kLayers = 100;
constexpr int kLines = 1000000;
constexpr int kSetSize = 10000;
constexpr int kSetNumber = 3;

// The drawing is made once, by whichever benchmark runs first.
bench::LineDrawing& TheDrawing() {
  static bench::LineDrawing d;
  static bool ready = false;
  if (!ready) {
    ready = true;
    ss_resetall(SelSetTable);
    bench::MakeLineDrawing(d, "walkbench", kLayers, kLines, [](EntRecord& e, int i) {
      if (i % (kLines / kSetSize) == 0) ssAdd(kSetNumber, e);
    });
  }
  return d;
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
    perWalk = bench::WalkEntities(m, [](const EntRecord&) { return true; });
    visited += perWalk;
  }
  if (perWalk != expected) state.SkipWithError("the walk missed entities");
  Report(state, visited, perWalk);
}

void BM_AddLines(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(TheDrawing().added);
  const bench::LineDrawing& d = TheDrawing();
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
  const bench::LineDrawing& d = TheDrawing();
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
