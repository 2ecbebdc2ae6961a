// The drawing the entity-walk benchmarks share: lines laid out on a grid a
// thousand wide, held in memory, spread evenly over the layers asked for,
// layer by layer as drawings are mostly drawn; and the usual walk over it
// (ent_first, then ent_get and ent_next per entity).
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"

namespace krvn::bench {

struct LineDrawing {
  TKVMemoryStream stream;
  TKVAddrSpace space;
  std::vector<lgl_addr> layers;
  int added = 0;
  double addSeconds = 0.0;
};

// Adds `lines` lines to the active drawing on the grid, spread evenly over
// the given layers in order; added(e, i) hears of each line stored. The
// lines stored (fewer when one could not be stored).
template <typename Added>
int AddGridLines(const std::vector<lgl_addr>& layers, int lines, Added added) {
  const int perLayer = lines / static_cast<int>(layers.size());
  EntRecord e;
  int stored = 0;
  for (int i = 0; i < lines; ++i) {
    ent_init(e, kEntLine);
    const double x = static_cast<double>(i % 1000);
    const double y = static_cast<double>(i / 1000);
    e.line.p1 = point{x, y, 0.0};
    e.line.p2 = point{x + 0.5, y + 0.5, 0.0};
    if (!ent_add2lyr(e, StateRec.props, layers[static_cast<size_t>(i / perLayer)])) break;
    ++stored;
    added(e, i);
  }
  return stored;
}

// Adds `count` layers to the active drawing and makes the first current;
// false when one cannot be made.
inline bool AddLayers(std::vector<lgl_addr>& layers, int count) {
  for (int i = 0; i < count; ++i) {
    LyrRecord r;
    if (lyr_new(r) != 0) return false;
    layers.push_back(r.addr);
  }
  if (!layers.empty()) SetSavevarCurrentLayer(layers[0]);
  return true;
}

// Makes d the active drawing with `layers` layers, the first one current,
// and adds `lines` lines; added(e, i) hears of each line stored. d.added
// falls short of `lines` when a line could not be stored.
template <typename Added>
void MakeLineDrawing(LineDrawing& d, const char* name, int layers, int lines, Added added) {
  if (!addrSpcCreate(name, &d.space, &d.stream)) return;
  SetActiveAddrSpace(&d.space);
  if (!AddLayers(d.layers, layers)) return;
  const auto t0 = std::chrono::steady_clock::now();
  d.added = AddGridLines(d.layers, lines, added);
  d.addSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Walks the mode; visit(e) false stops the walk after that entity. The
// entities visited.
template <typename Visit>
int64_t WalkEntities(ModeRecord& m, Visit visit) {
  int64_t n = 0;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); ent_get(e, a, false);) {
    ent_next(a, e, m);
    ++n;
    if (!visit(e)) break;
  }
  return n;
}

}  // namespace krvn::bench
