// The dimensions of the active drawing, layer by layer in the chain's
// order, for the tests that read what an import made of a file's
// dimensions.
#pragma once

#include <vector>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_store.h"
#include "database/layers.h"

namespace krvn::test {

inline std::vector<EntRecord> DrawingDimensions() {
  std::vector<EntRecord> dims;
  TKVAddrSpace* s = ActiveAddrSpace();
  LyrRecord l;
  for (lgl_addr la = s->firstLayer; !isnil(la) && ReadLayerRecord(s, la, l); la = l.next) {
    EntRecord e;
    int guard = 0;
    for (lgl_addr a = l.entfirst; !isnil(a) && guard++ < 1000 && ent_getin(e, s, a, false); a = e.next)
      if (e.kind == kEntDimension) dims.push_back(e);
  }
  return dims;
}

}  // namespace krvn::test
