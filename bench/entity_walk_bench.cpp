// Entity walks over a large drawing: a million lines on 100 layers, walked
// whole, one layer at a time, through a selection set of 10,000 and with a
// kind filter. Each walk is the usual loop (ent_first, then ent_get and
// ent_next per entity), so the rates include reading every entity; the
// counters give entities per second.
//
//   RoundRobin/N  N lines added to 100 layers in turn, as the big-drawing
//                 tool and the redraw benchmark lay them out, so that a
//                 walk layer by layer meets a page for nearly every line:
//                 ns_per_line of the whole walk at 100,000, 1 million and
//                 3 million lines, which should not grow with the drawing.
//                 Ten million lines held in memory would pass 2 GB: the
//                 open benchmark walks the big-drawing tool's file of them.
//                 KRVN_WALK_ITERATIONS sets its walks a size (a profile
//                 needs more of them than the drawing's making).
#include <benchmark/benchmark.h>

#include <cstdlib>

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

int RoundRobinWalks() {
  const char* v = std::getenv("KRVN_WALK_ITERATIONS");
  const int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : 2;
}

void BM_WalkRoundRobin(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  TKVAddrSpace* const before = ActiveAddrSpace();
  {
    bench::LineDrawing d;
    bench::MakeLineDrawing(d, "walkrr", kLayers, 0, [](EntRecord&, int) {});
    EntRecord e;
    int stored = 0;
    for (int i = 0; i < lines; ++i) {
      ent_init(e, kEntLine);
      const double x = static_cast<double>(i % 1000);
      const double y = static_cast<double>(i / 1000);
      e.line.p1 = point{x, y, 0.0};
      e.line.p2 = point{x + 0.5, y + 0.5, 0.0};
      if (!ent_add2lyr(e, StateRec.props, d.layers[static_cast<size_t>(i % kLayers)])) break;
      ++stored;
    }
    int64_t visited = 0;
    double seconds = 0;
    if (stored != lines) state.SkipWithError("the drawing could not be made");
    for (auto _ : state) {
      ModeRecord m;
      mode_init(m);
      mode_lyr(m, kWalkAllLayers);
      const auto t0 = std::chrono::steady_clock::now();
      visited += bench::WalkEntities(m, [](const EntRecord&) { return true; });
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const double n = static_cast<double>(state.iterations());
    if (visited != static_cast<int64_t>(n) * lines) state.SkipWithError("the walk missed entities");
    state.counters["lines"] = lines;
    state.counters["ns_per_line"] = visited > 0 ? seconds * 1e9 / static_cast<double>(visited) : 0.0;
    addrSpcClose(&d.space, false, false);
  }
  SetActiveAddrSpace(before);
}
BENCHMARK(BM_WalkRoundRobin)->Arg(100000)->Arg(1000000)->Arg(3000000)->Iterations(RoundRobinWalks())->Unit(benchmark::kMillisecond);

}  // namespace
