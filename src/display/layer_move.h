// Moving every entity of a layer to another layer, drawing each one where
// it now belongs.
#pragma once

#include <cstdint>

#include "core/lgl_addr.h"

namespace krvn {

// Moves the entities of the source layer to the target layer (byAttribute:
// an entity carrying the attribute of message 166 goes to the layer that
// attribute names, or the current layer, and loses the attribute) and
// draws them (draw: straight through the dispatcher in drawing
// coordinates). count grows by every entity met. An entity that cannot be
// stored stays on the source layer, which is then not cleared; the answer
// is the number of such entities.
int32_t lyr_move_ents(lgl_addr source, lgl_addr target, int32_t& count, bool byAttribute, bool draw);

}  // namespace krvn
