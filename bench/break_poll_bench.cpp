// The interruption poll that long loops call between items. With nothing
// pending it must cost next to nothing (at least 20 million calls a second),
// and a walk over a million entities with one poll per entity must stay
// within a tenth of the walk alone. The walk is the usual loop (ent_first,
// then ent_get and ent_next per entity) over a drawing of a million lines.
#include <benchmark/benchmark.h>

#include <QtGui/QGuiApplication>

#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"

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

struct Drawing {
  TKVMemoryStream stream;
  TKVAddrSpace space;
  int added = 0;
  bool ready = false;
};

Drawing& TheDrawing() {
  static Drawing d;
  if (d.ready) return d;
  d.ready = true;
  if (!addrSpcCreate("pollbench", &d.space, &d.stream)) return d;
  SetActiveAddrSpace(&d.space);
  LyrRecord layer;
  if (lyr_new(layer) != 0) return d;
  SetSavevarCurrentLayer(layer.addr);
  EntRecord e;
  for (int i = 0; i < kLines; ++i) {
    ent_init(e, kEntLine);
    const double x = static_cast<double>(i % 1000);
    const double y = static_cast<double>(i / 1000);
    e.line.p1 = point{x, y, 0.0};
    e.line.p2 = point{x + 0.5, y + 0.5, 0.0};
    if (!ent_add2lyr(e, StateRec.props, layer.addr)) break;
    ++d.added;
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
    lgl_addr a;
    EntRecord e;
    for (ent_first(a, m); ent_get(e, a, false);) {
      ent_next(a, e, m);
      ++visited;
      if constexpr (Poll) {
        if (brkchk() != 0) break;
      }
    }
  }
  state.SetItemsProcessed(visited);
}
BENCHMARK(BM_EntityWalk<false>)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EntityWalk<true>)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
