// Smart walls in a drawing: (a) storing one wall that touches nothing, in
// an empty drawing and in one of 2,000 joined walls, which the plan-box
// index of the edge network keeps at the same cost; (b) regenerating every
// wall of a 40 x 40 grid of crossing walls (80 walls, 1,600 crossings) and
// of 80 walls that touch nothing, the counter giving the cost per edge.
#include <benchmark/benchmark.h>

#include <vector>

#include "architecture/walls.h"
#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/object_lists.h"

namespace {

using namespace krvn;

struct Drawing {
  Drawing() {
    ok = addrSpcCreate("wallbench", &space, &stream);
    if (!ok) return;
    SetActiveAddrSpace(&space);
    entprops_init(StateRec.props);
    LyrRecord l;
    lyr_new(l);
    layer = l.addr;
    SetSavevarCurrentLayer(layer);
    InstallArchitecture();
  }
  ~Drawing() {
    if (!ok) return;
    SetActiveAddrSpace(nullptr);
    addrSpcClose(&space, false, false);
  }
  // Stores a two-point wall; its entity record.
  EntRecord Wall(point a, point b) {
    TKVWalls made(nullptr, kEntWall);
    made.AddPointEx(a, true, 8, false, true);
    made.AddPointEx(b, true, 8, false, true);
    made.SetHeight(96);
    EntRecord e;
    EntInitDefault(e, kEntWall, made.Id());
    ent_add2lyr(e, StateRec.props, layer);
    return e;
  }
  TKVMemoryStream stream;
  TKVAddrSpace space;
  lgl_addr layer{-1, 0};
  bool ok = false;
};

void BM_AddOneWall(benchmark::State& state) {
  Drawing d;
  if (!d.ok) {
    state.SkipWithError("no space");
    return;
  }
  // A run of joined walls along a zigzag, far from the wall the case adds.
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    const double x = 1000.0 * (i % 50), y = 1000.0 * (i / 50);
    d.Wall(point{x, y, 0}, point{x + 1000.0, y + (i % 2 ? -500.0 : 500.0), 0});
  }
  for (auto _ : state) {
    EntRecord e = d.Wall(point{-90000, -90000, 0}, point{-85000, -90000, 0});
    state.PauseTiming();
    ent_del(e);
    state.ResumeTiming();
  }
  state.counters["walls"] = n;
}
BENCHMARK(BM_AddOneWall)->Arg(0)->Arg(2000)->ArgName("walls")->Unit(benchmark::kMicrosecond);

void BM_RegenAll(benchmark::State& state) {
  Drawing d;
  if (!d.ok) {
    state.SkipWithError("no space");
    return;
  }
  const bool grid = state.range(0) != 0;
  const double len = 41 * 1000.0;
  for (int i = 0; i < 40; ++i) {
    const double at = 1000.0 * (i + 1);
    if (grid) {
      d.Wall(point{0, at, 0}, point{len, at, 0});
      d.Wall(point{at, 0, 0}, point{at, len, 0});
    } else {
      d.Wall(point{0, at * 3, 0}, point{len, at * 3, 0});
      d.Wall(point{-2 * len, at * 3, 0}, point{-len - 500, at * 3, 0});
    }
  }
  int64_t edges = 0;
  for (int32_t i = 0; i < d.space.objects->Count(); ++i)
    if (auto* w = dynamic_cast<TKVWalls*>(d.space.objects->Items(i))) edges += static_cast<int64_t>(w->Edges.size());
  int64_t made = 0;
  for (auto _ : state) {
    for (int32_t i = 0; i < d.space.objects->Count(); ++i) {
      auto* w = dynamic_cast<TKVWalls*>(d.space.objects->Items(i));
      if (!w) continue;
      w->ClearEntities(false, false);
      w->GenerateEntities();
    }
    made += edges;
  }
  state.counters["edges"] = static_cast<double>(edges);
  state.counters["edges/s"] = benchmark::Counter(static_cast<double>(made), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RegenAll)->Arg(0)->Arg(1)->ArgName("grid")->Unit(benchmark::kMillisecond);

}  // namespace
