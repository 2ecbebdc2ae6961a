// A walk of 100,000 lines through the exported API as a plug-in makes it
// (ent_first, ent_get and ent_next bound by name through the host record, with
// the boundary at every entry) against the same walk by direct calls. The
// bound walk is to cost at most 1.2 times the direct one; the ratio counter
// of BM_WalkBoundByName gives it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

#include "krvn_api.h"
#include "line_drawing.h"
#include "macro/api/api_exports.h"

namespace {

using namespace krvn;

constexpr int kLines = 100000;

bench::LineDrawing& TheApiDrawing() {
  static bench::LineDrawing d;
  static bool ready = false;
  if (!ready) {
    ready = true;
    bench::MakeLineDrawing(d, "apibench", 10, kLines, [](EntRecord&, int) {});
    RegisterProgramExports();
  }
  return d;
}

int64_t DirectWalk() {
  static ModeRecord m;
  static EntRecord e;
  mode_init(m);
  mode_lyr(m, kWalkAllLayers);
  lgl_addr a{};
  int64_t n = 0;
  for (ent_first(a, m); ent_get(e, a, false);) {
    ++n;
    ent_next(a, e, m);
  }
  return n;
}

struct BoundWalk {
  krvn_api::ent_first_fn first = KRVN_BIND(TheKrvnHost(), ent_first);
  krvn_api::ent_next_fn next = KRVN_BIND(TheKrvnHost(), ent_next);
  krvn_api::ent_get_fn get = KRVN_BIND(TheKrvnHost(), ent_get);
  krvn_api::mode_init_fn init = KRVN_BIND(TheKrvnHost(), mode_init);
  krvn_api::mode_lyr_fn lyr = KRVN_BIND(TheKrvnHost(), mode_lyr);

  bool bound() const { return first && next && get && init && lyr; }
  int64_t operator()() const {
    static ModeRecord m;
    static EntRecord e;
    init(m);
    lyr(m, kWalkAllLayers);
    lgl_addr a{};
    int64_t n = 0;
    for (first(a, m); get(e, a, false);) {
      ++n;
      next(a, e, m);
    }
    return n;
  }
};

double SecondsPerWalk(const std::function<int64_t()>& walk, int rounds) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) benchmark::DoNotOptimize(walk());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

void BM_WalkDirect(benchmark::State& state) {
  TheApiDrawing();
  int64_t n = 0;
  for (auto _ : state) n = DirectWalk();
  if (n != kLines) state.SkipWithError("the walk missed entities");
  state.counters["entities/s"] = benchmark::Counter(static_cast<double>(n) * state.iterations(),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WalkDirect)->Unit(benchmark::kMillisecond);

void BM_WalkBoundByName(benchmark::State& state) {
  TheApiDrawing();
  const BoundWalk bound;
  if (!bound.bound()) {
    state.SkipWithError("a name did not bind");
    return;
  }
  int64_t n = 0;
  for (auto _ : state) n = bound();
  if (n != kLines) state.SkipWithError("the walk missed entities");
  state.counters["entities/s"] = benchmark::Counter(static_cast<double>(n) * state.iterations(),
                                                    benchmark::Counter::kIsRate);
  // Both walks timed alike, interleaved, for the ratio.
  double direct = 0, byName = 0;
  for (int i = 0; i < 3; ++i) {
    direct += SecondsPerWalk(DirectWalk, 3);
    byName += SecondsPerWalk(bound, 3);
  }
  state.counters["direct ms"] = direct / 3 * 1000;
  state.counters["by name ms"] = byName / 3 * 1000;
  state.counters["ratio"] = direct > 0 ? byName / direct : 0.0;
}
BENCHMARK(BM_WalkBoundByName)->Unit(benchmark::kMillisecond);

}  // namespace
