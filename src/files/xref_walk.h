// Walks over a referenced drawing's layers and entities that every
// reference operation shares. Chain walks end where a link loops back or a
// record cannot be read, so a damaged referenced file never hangs them.
#pragma once

#include <string>
#include <vector>

#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/blocks.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/stored_entity.h"

namespace krvn {

// The width of a layer name in an instance's "XREF-LAYER" list.
inline constexpr size_t kRefLayerWidth = 80;

// Every layer of a space, in chain order.
inline std::vector<LyrRecord> Layers(TKVAddrSpace* space) {
  std::vector<LyrRecord> out;
  if (!space) return out;
  ChainWalkGuard guard;
  LyrRecord l;
  for (lgl_addr a = space->firstLayer; !isnil(a) && guard.Visit(a) && ReadLayerRecord(space, a, l); a = l.next)
    out.push_back(l);
  return out;
}

// Calls f for every entity of the layer; f returns false to stop. True when
// the walk ended at the chain's nil link, false when f stopped it or the
// chain loops or holds a record that cannot be read.
template <typename F>
bool ForEachEntity(TKVAddrSpace* space, const LyrRecord& l, F f) {
  ChainWalkGuard guard;
  EntRecord e;
  lgl_addr a = l.entfirst;
  for (; !isnil(a) && guard.Visit(a) && ent_getin(e, space, a, false); a = e.next)
    if (!f(e)) return false;
  return isnil(a);
}

// The layer's name as the instance's list holds it.
inline std::string LayerKey(const LyrRecord& l) {
  std::string n = AnsiUpperCase(TrimBlanks(LyrFullName(l)));
  if (n.size() > kRefLayerWidth) n.resize(kRefLayerWidth);
  return n;
}

}  // namespace krvn
