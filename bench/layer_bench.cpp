// The cost of making and naming layers. Menu 523 making 10,000 layers is
// compared with the records it must write for them, written bare on the
// same kind of drawing: per layer lyr_new and the store of its settings,
// and for a name over 8 characters the continuation attribute made and
// linked, the layer stored, read back and stored with its short name, and
// the attribute's text updated. The menu may cost at most twice that (its
// own work is the naming: no check per new layer may walk the layers); its
// ratio to plain lyr_new calls is reported beside it. One LayerNameCheck
// over 10,000 layers is compared with reading each layer record once (at
// most twice as much). Each benchmark reports its ratio and fails when the
// ratio is missed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>

#include "commands/layer_menus.h"
#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "layers_symbols/layer_delete.h"
#include "layers_symbols/layer_manager.h"
#include "layers_symbols/layer_select.h"

namespace {

using namespace krvn;
using Clock = std::chrono::steady_clock;

constexpr int kLayers = 10000;

// A fresh drawing in memory with one current layer.
struct Drawing {
  TKVMemoryStream stream;
  TKVAddrSpace space;
  bool ok = false;
  // reserve: bytes of the stream taken up front, so that growing it does
  // not copy it in the middle of a timed run.
  explicit Drawing(const char* name, int64_t reserve = 0) {
    if (reserve > 0 && !stream.Reserve(reserve)) return;
    if (!addrSpcCreate(name, &space, &stream)) return;
    SetActiveAddrSpace(&space);
    LyrRecord r;
    if (lyr_new(r) != 0) return;
    SetSavevarCurrentLayer(r.addr);
    ok = true;
  }
};

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The records menu 523 writes for layer number (the layer count after it
// was made) with its default name, written without the menu's naming.
bool BareNamedLayer(int32_t number) {
  LyrRecord r;
  if (lyr_new(r) != 0) return false;
  lyr_put(r);
  const std::string name = LayerDefaultName(number);
  if (static_cast<int>(name.size()) <= kLayerNameWidth) {
    SetLyrName(r, name);
    lyr_put(r);
    return true;
  }
  TKVAddrSpace* space = ActiveAddrSpace();
  AtrRecord cont;
  atr_init(cont, kAtrString);
  SetAtrName(cont, kLyrAtrNameContinuation);
  if (!atr_link2lyrin(cont, r, space)) return false;
  lyr_put(r);
  lyr_fetchin(r, space, r.addr);
  SetLyrName(r, name.substr(0, kLayerNameWidth));
  lyr_put(r);
  SetAtrString(cont, name.substr(kLayerNameWidth, kLayerNameContinuationWidth));
  return atr_update(cont);
}

void BM_NewLayersMenu(benchmark::State& state) {
  double menu = 0.0, plain = 0.0, records = 0.0;
  for (auto _ : state) {
    {
      auto d = std::make_unique<Drawing>("layerbench1");
      if (!d->ok) state.SkipWithError("no drawing");
      const auto t0 = Clock::now();
      for (int i = 0; i < kLayers; ++i) {
        LyrRecord r;
        if (lyr_new(r) != 0) state.SkipWithError("lyr_new failed");
      }
      plain += Seconds(t0);
      SetActiveAddrSpace(nullptr);
    }
    {
      auto d = std::make_unique<Drawing>("layerbench3");
      if (!d->ok) state.SkipWithError("no drawing");
      const auto t0 = Clock::now();
      for (int i = 0; i < kLayers; ++i)
        if (!BareNamedLayer(i + 2)) state.SkipWithError("the bare records could not be written");
      records += Seconds(t0);
      SetActiveAddrSpace(nullptr);
    }
    {
      auto d = std::make_unique<Drawing>("layerbench2");
      const auto t0 = Clock::now();
      NewLayersNumbered(kLayers);
      menu += Seconds(t0);
      if (numlayer() != kLayers + 1) state.SkipWithError("the menu made too few layers");
      SetActiveAddrSpace(nullptr);
    }
  }
  state.counters["ratio_to_lyr_new"] = menu / plain;
  const double ratio = menu / records;
  state.counters["ratio"] = ratio;
  // A failed run shows no counters: the message carries the figures.
  if (ratio > 2.0)
    state.SkipWithError(("menu 523 costs " + std::to_string(ratio) + " times its bare records (" +
                         std::to_string(menu) + " s against " + std::to_string(records) + " s), more than 2")
                            .c_str());
}
BENCHMARK(BM_NewLayersMenu)->Unit(benchmark::kMillisecond)->Iterations(3);

// The cost of one new layer at 1,000 and at 10,000 layers, by lyr_new and
// by menu 523: what making 2N layers in a fresh drawing costs more than
// making N, for each of the N layers between (from the 1,000th on the
// default names are all too long for the layer record, so that both counts
// name their layers alike; a span of N layers takes in the growth steps of
// the drawing's and the undo buffer's memory evenly). Neither may walk the
// chain for each new layer, so the 10,000th layer may cost at most 1.2
// times the 1,000th. The menu is measured both ways a user meets it: asked
// for all the layers at once, and asked again for one layer at a time, so
// that nothing it learns of the drawing's names may cost a walk per call.
// Processor time: on a busy machine the time a run waits for a core would
// swamp the small differences measured here.
double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

enum class Making { kLyrNew, kMenuAll, kMenuEach };

double SecondsToMake(int count, Making how) {
  Drawing d("layerbench7", int64_t{128} << 20);
  if (!d.ok) return -1;
  const double t0 = CpuSeconds();
  if (how == Making::kMenuAll) {
    NewLayersNumbered(count - 1);
  } else if (how == Making::kMenuEach) {
    for (int i = 1; i < count; ++i) NewLayersNumbered(1);
  } else {
    for (int i = 1; i < count; ++i) {
      LyrRecord r;
      if (lyr_new(r) != 0) return -1;
    }
  }
  const double s = CpuSeconds() - t0;
  const bool made = numlayer() == count;
  SetActiveAddrSpace(nullptr);
  return made ? s : -1;
}

// The cheapest of five, so that a busy machine disturbs less.
double SecondsPerLayerAt(int count, Making how) {
  double low = 1e9, high = 1e9;
  for (int k = 0; k < 5; ++k) {
    const double a = SecondsToMake(count, how), b = SecondsToMake(2 * count, how);
    if (a < 0 || b < 0) return -1;
    low = std::min(low, a);
    high = std::min(high, b);
  }
  return (high - low) / count;
}

void BM_LayerCostAtCount(benchmark::State& state) {
  const auto how = static_cast<Making>(state.range(0));
  double at1k = 0, at10k = 0;
  for (auto _ : state) {
    const double a = SecondsPerLayerAt(1000, how), b = SecondsPerLayerAt(10000, how);
    if (a <= 0 || b <= 0) return state.SkipWithError("no layers made");
    at1k = a;
    at10k = b;
  }
  state.counters["us_per_layer_1k"] = at1k * 1e6;
  state.counters["us_per_layer_10k"] = at10k * 1e6;
  const double ratio = at10k / at1k;
  state.counters["ratio"] = ratio;
  if (ratio > 1.2)
    state.SkipWithError(("the 10,000th layer costs " + std::to_string(ratio) + " times the 1,000th (" +
                         std::to_string(at10k * 1e6) + " us against " + std::to_string(at1k * 1e6) +
                         " us), more than 1.2")
                            .c_str());
}
// 0: lyr_new, 1: menu 523 for all the layers, 2: menu 523 once a layer.
BENCHMARK(BM_LayerCostAtCount)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LayerNameCheck(benchmark::State& state) {
  Drawing d("layerbench3");
  NewLayersNumbered(kLayers - 1);
  double check = 0.0, read = 0.0;
  int64_t found = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (lgl_addr at = lyr_first(); !isnil(at);) {
      LyrRecord r;
      if (!lyr_get(at, r)) break;
      at = r.next;
      ++found;
    }
    read += Seconds(t0);
    t0 = Clock::now();
    benchmark::DoNotOptimize(LayerNameCheck("No such layer"));
    check += Seconds(t0);
  }
  const double ratio = check / read;
  state.counters["ratio"] = ratio;
  state.counters["layers"] = static_cast<double>(found) / static_cast<double>(state.iterations());
  if (ratio > 2.0)
    state.SkipWithError(
        ("LayerNameCheck costs " + std::to_string(ratio) + " times reading each layer, more than 2").c_str());
  SetActiveAddrSpace(nullptr);
}
BENCHMARK(BM_LayerNameCheck)->Unit(benchmark::kMillisecond);

}  // namespace

// ---- the layer manager and layer deletion ----------------------------------------------------
//
// The layer manager filled with 10,000 layers and applied with no change may
// cost at most twice reading the 10,000 layer records: rows that did not
// change are not read, written or recorded again. Deleting 1,000 empty
// layers of 10,000 through the manager may cost at most three times 1,000
// lyr_delete calls of single layers of the same drawing (each renumbers the
// whole chain): the manager renumbers once for all of them.

namespace {

void BM_LayerManagerApplyUnchanged(benchmark::State& state) {
  Drawing d("layerbench4");
  NewLayersNumbered(kLayers - 1);
  double apply = 0.0, read = 0.0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (lgl_addr at = lyr_first(); !isnil(at);) {
      LyrRecord r;
      if (!lyr_get(at, r)) break;
      at = r.next;
    }
    read += Seconds(t0);
    TLyrMgrList list;
    list.Load();
    if (list.Count() != kLayers) state.SkipWithError("the list lacks layers");
    t0 = Clock::now();
    list.ApplyChanges(false, false, false);
    apply += Seconds(t0);
  }
  const double ratio = apply / read;
  state.counters["ratio"] = ratio;
  if (ratio > 2.0)
    state.SkipWithError(("applying an unchanged list costs " + std::to_string(ratio) +
                         " times reading each layer, more than 2")
                            .c_str());
  SetActiveAddrSpace(nullptr);
}
BENCHMARK(BM_LayerManagerApplyUnchanged)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DeleteEmptyLayers(benchmark::State& state) {
  constexpr int kDeleted = 1000;
  // Single deletions are timed on a sample of the 1,000 and scaled.
  constexpr int kSample = 100;
  double many = 0.0, single = 0.0;
  for (auto _ : state) {
    {
      auto d = std::make_unique<Drawing>("layerbench5");
      NewLayersNumbered(kLayers - 1);
      lgl_addr at = lyr_first();
      for (int i = 0; i < 5 && !isnil(at); ++i) at = lyr_next(at);
      for (int i = 0; i < kSample && !isnil(at); ++i) {
        lgl_addr doomed = at;
        for (int k = 0; k < 9 && !isnil(at); ++k) at = lyr_next(at);
        const auto t0 = Clock::now();
        if (!lyr_delete(doomed)) state.SkipWithError("lyr_delete refused");
        single += Seconds(t0) * (kDeleted / kSample);
      }
      SetActiveAddrSpace(nullptr);
    }
    {
      auto d = std::make_unique<Drawing>("layerbench6");
      NewLayersNumbered(kLayers - 1);
      TLyrMgrList list;
      list.Load();
      for (int i = 0; i < list.Count(); ++i) list.Select(i, i % 10 == 5);
      LayerOp op;
      op.Kind = LayerOp::kDelete;
      list.ApplyLayerOp(op);
      const auto t0 = Clock::now();
      list.ApplyChanges(false, false, false);
      many += Seconds(t0);
      if (numlayer() != kLayers - kDeleted) state.SkipWithError("the manager deleted the wrong number of layers");
      SetActiveAddrSpace(nullptr);
    }
  }
  const double ratio = many / single;
  state.counters["ratio"] = ratio;
  if (ratio > 3.0)
    state.SkipWithError(("deleting 1,000 of 10,000 layers costs " + std::to_string(ratio) +
                         " times 1,000 single deletions, more than 3")
                            .c_str());
}
BENCHMARK(BM_DeleteEmptyLayers)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
