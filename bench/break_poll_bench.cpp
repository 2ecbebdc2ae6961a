// The interruption poll that long loops call between items. With nothing
// pending it must cost next to nothing (at least 20 million calls a second),
// and a walk over a million entities with one poll per entity must stay
// within a tenth of the walk alone. The walk is the usual loop (ent_first,
// then ent_get and ent_next per entity) over a drawing of a million lines.
#include <benchmark/benchmark.h>

#include <QtGui/QGuiApplication>

#include "core/key_queue.h"
#include "line_drawing.h"

namespace {

using namespace krvn;

constexpr int kLines = 1000000;

void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char arg0[] = "break_poll_bench";
  static char* argv[] = {arg0, nullptr};
  new QGuiApplication(argc, argv);
}

bench::LineDrawing& TheDrawing() {
  static bench::LineDrawing d;
  static bool ready = false;
  if (!ready) {
    ready = true;
    bench::MakeLineDrawing(d, "pollbench", 1, kLines, [](const EntRecord&, int) {});
  }
  return d;
}

void BM_BrkchkNothingPending(benchmark::State& state) {
  EnsureApplication();
  for (auto _ : state) benchmark::DoNotOptimize(brkchk());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BrkchkNothingPending);

template <bool Poll>
void BM_EntityWalk(benchmark::State& state) {
  EnsureApplication();
  if (TheDrawing().added != kLines) {
    state.SkipWithError("the drawing could not be made");
    return;
  }
  int64_t visited = 0;
  for (auto _ : state) {
    ModeRecord m;
    mode_init(m);
    mode_lyr(m, kWalkAllLayers);
    visited += bench::WalkEntities(m, [](const EntRecord&) {
      if constexpr (Poll) return brkchk() == 0;
      return true;
    });
  }
  state.SetItemsProcessed(visited);
}
BENCHMARK(BM_EntityWalk<false>)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EntityWalk<true>)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
