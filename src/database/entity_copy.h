// Copying an entity with everything it owns, within a drawing or into
// another address space (a symbol file's, a reference's, a scratch space).
// The copy is a new entity at the end of a layer's chain in the target
// space; its vertex chains, voids, stored strings, attributes and object
// data are copies in the target space, never links into the source.
#pragma once

#include "database/address_space.h"
#include "database/entity_record.h"
#include "database/layers.h"

namespace krvn {

// Creates in target a copy of source with all it owns, appended to the
// chain that layer anchors (layer.addr is the layer the copy lies on; its
// entfirst, entlast, entcount and extents follow, and the caller stores the
// record). keepSelection carries selection sets 0 to 7; keepAttributes
// copies the attribute chain. out gets the new entity. False when the
// entity could not be written (locked layer, no room) or an owned chain
// could not be copied: the copy may then lack some of its owned records.
bool ent_copyto(TKVAddrSpace* target, const EntRecord& source, EntRecord& out, bool keepSelection,
                bool referenceCopy, bool keepAttributes, LyrRecord& layer);

// Copies the source into the active drawing, onto the current layer or onto
// the source's own layer (the current one when the source lies in another
// space), and stores that layer.
bool ent_copy(const EntRecord& source, EntRecord& out, bool toCurrentLayer, bool keepSelection);

}  // namespace krvn
