// Deleting layers: a layer leaves the drawing with its entities, the chain
// is renumbered, and everything that names layers by number or address is
// repaired (the layer positions of the ten quick views, the layer lists and
// current layers of the saved views). One deletion is one undo step; Undo
// gives back the layer, its entities and the views as they were.
//
// The saved views a deletion empties are taken out of their chain but keep
// their blocks, so that Undo can link them back with everything they hold.
#pragma once

#include <cstdint>
#include <vector>

#include "core/lgl_addr.h"

namespace krvn {

inline constexpr int32_t kMsgOnlyLayer = 1559;
inline constexpr int32_t kMsgCurrentLayerKept = 1562;

// The number of layers from the first up to and including the one at addr;
// the chain length when it is not in the chain.
int32_t LayerPosition(lgl_addr addr);
// Writes 0, 1, 2, ... into the position fields in chain order, storing only
// the layers whose number changes.
void LayerRenumber(lgl_addr first);
// After the layer at 1-based position p left the chain: the quick views
// holding p take the current layer's number, those above p move down one.
void lyr_fixviewslots(int32_t position);

// Removes the layer with its entities (and, with eraseAttributes, its
// attributes and blocks); addr becomes nil. Refused (false, nothing
// changed) for an unreadable layer, the drawing's only layer, the current
// layer and a layer that may not be changed.
bool LayerRemove(lgl_addr& addr, bool eraseAttributes);
bool lyr_delete(lgl_addr& addr);
// Removes many layers in one undo step with one renumbering pass; the
// layers that cannot be removed are left. Returns how many went.
int32_t LayersRemove(const std::vector<lgl_addr>& addrs);

}  // namespace krvn
