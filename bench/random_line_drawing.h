// The drawing the sheet benchmarks share: a memory-stream drawing with the
// default settings, its layers made one after the other, and short lines of
// random place and direction (fixed seed) spread evenly over those layers in
// order; and the report of a run timed against a baseline in the same loop.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "memory_drawing.h"

namespace krvn::bench {

// Opened with OpenMemoryDrawing.
struct RandomLineDrawing : MemoryDrawing {
  std::vector<lgl_addr> layers;
};

// Adds `count` layers, each record set by set(r) before it is stored, and
// makes the first current; false when one cannot be made.
template <typename Set>
bool AddRandomLineLayers(RandomLineDrawing& d, int count, Set set) {
  for (int i = 0; i < count; ++i) {
    LyrRecord r;
    if (lyr_new(r) != 0) return false;
    set(r);
    lyr_put(r);
    const lgl_addr made = r.addr;
    d.layers.push_back(made);
  }
  SetSavevarCurrentLayer(d.layers[0]);
  return true;
}

// Adds `count` lines 2 to 40 long, starting anywhere in [0, width] x
// [0, height], with the current entity properties; false when one cannot
// be stored.
inline bool AddRandomLines(RandomLineDrawing& d, int count, double width, double height, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> x(0, width), y(0, height), len(2, 40), dir(0, 6.283185307179586);
  const int perLayer = count / static_cast<int>(d.layers.size());
  EntRecord e;
  for (int i = 0; i < count; ++i) {
    ent_init(e, kEntLine);
    const double a = dir(rng), l = len(rng);
    e.line.p1 = point{x(rng), y(rng), 0};
    e.line.p2 = point{e.line.p1.x + l * std::cos(a), e.line.p1.y + l * std::sin(a), 0};
    if (!ent_add2lyr(e, StateRec.props, d.layers[static_cast<size_t>(i / perLayer)])) return false;
  }
  return true;
}

// Counters `<timed>_ms`, `<base>_ms` (per iteration) and `ratio_to_<base>`;
// a ratio over the target is named on the error stream.
inline void ReportRatio(benchmark::State& state, const std::string& timed, double timedSeconds,
                        const std::string& base, double baseSeconds, double target) {
  const double n = static_cast<double>(state.iterations());
  state.counters[timed + "_ms"] = timedSeconds / n * 1000;
  state.counters[base + "_ms"] = baseSeconds / n * 1000;
  const double ratio = timedSeconds / baseSeconds;
  state.counters["ratio_to_" + base] = ratio;
  if (ratio > target)
    std::fprintf(stderr, "target missed: %s / %s = %.3f (<= %.2f); %.1f ms against %.1f ms\n", timed.c_str(),
                 base.c_str(), ratio, target, timedSeconds / n * 1000, baseSeconds / n * 1000);
}

}  // namespace krvn::bench
