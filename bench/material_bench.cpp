// Inserting a symbol's entities into a drawing with and without render
// materials: 10,000 lines of a source space (a symbol file's) are copied
// onto a layer of a fresh drawing, as inserting the symbol file does. With
// materials the source uses 100 of them, each carried over by name, so the
// target's table gets the 100 materials and every entity the target's
// number. The two runs compare the cost of carrying materials; the counter
// gives entities per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_copy.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "o2c/materials/material_services.h"
#include "database/material_table.h"

namespace {

using namespace krvn;

constexpr int kEntities = 10000;
constexpr int kMaterials = 100;

struct Space {
  TKVMemoryStream stream;
  TKVAddrSpace space;
  LyrRecord layer;
  bool Make(const char* name) {
    if (!addrSpcCreate(name, &space, &stream)) return false;
    return lyr_newin(layer, &space) == 0;
  }
  ~Space() { addrSpcClose(&space, false, false); }
};

void BM_InsertSymbolEntities(benchmark::State& state) {
  const bool withMaterials = state.range(0) != 0;
  InstallMaterialTable();
  Space source;
  if (!source.Make("symbol")) {
    state.SkipWithError("no space");
    return;
  }
  SetActiveAddrSpace(&source.space);
  entprops_init(StateRec.props);
  if (withMaterials)
    for (int m = 0; m < kMaterials; ++m) {
      MaterialRec r = MatNoneDefaults();
      SetMatName(r, "Material " + std::to_string(m));
      r.diffusePct = m;
      matTableGet(&source.space, r, false);
    }
  std::vector<EntRecord> entities;
  for (int i = 0; i < kEntities; ++i) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{static_cast<double>(i), 0, 0};
    e.line.p2 = point{static_cast<double>(i), 5, 0};
    if (!ent_add2lyr(e, StateRec.props, source.layer.addr)) continue;
    // Adding takes the current properties; the material is the entity's own.
    e.material = withMaterials ? static_cast<int16_t>(1 + i % kMaterials) : int16_t{0};
    if (withMaterials && !ent_update(e)) continue;
    entities.push_back(e);
  }

  int64_t copied = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto target = std::make_unique<Space>();
    if (!target->Make("drawing")) {
      state.SkipWithError("no space");
      break;
    }
    SetActiveAddrSpace(&target->space);
    state.ResumeTiming();
    for (const EntRecord& e : entities) {
      EntRecord copy;
      if (ent_copyto(&target->space, e, copy, false, false, true, target->layer)) ++copied;
    }
    state.PauseTiming();
    const bool carried = !withMaterials || matList(&target->space).size() == static_cast<size_t>(kMaterials);
    SetActiveAddrSpace(&source.space);
    target.reset();
    if (!carried) {
      state.SkipWithError("materials not carried over");
      break;
    }
    state.ResumeTiming();
  }
  state.counters["entities/s"] = benchmark::Counter(static_cast<double>(copied), benchmark::Counter::kIsRate);
  SetActiveAddrSpace(nullptr);
}
BENCHMARK(BM_InsertSymbolEntities)->Arg(0)->Arg(1)->ArgName("materials")->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
