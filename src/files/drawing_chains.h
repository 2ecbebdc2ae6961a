// The chains of a drawing that saving it rewrites or frees where they lie:
// the blobs the header names, the header's attribute chain, the current
// view's record, the stored styles and the stored line types. Reading passes over a damaged link and keeps the defaults,
// but saving writes along these chains: a damaged one makes every save of
// the drawing fail with a database error, or lets the save write into blocks
// that hold other data. Opening checks them, so that such a drawing is
// refused with a clear message while the user's file is still as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/lgl_addr.h"
#include "database/block_chains.h"

namespace krvn {

struct TKVAddrSpace;

// The chains of the active drawing that the next save writes along or
// frees, checked after its header was read: false when one of them is
// damaged.
bool SavedChainsSound(TKVAddrSpace* space);

// A layer whose entity chain does not hold what its record says: the
// entities that can be read along the chain and the count the record keeps.
struct LayerChainLoss {
  std::string layer;
  int32_t readable = 0;
  int32_t stored = 0;
};
// The layers of the drawing whose entity chains are damaged: a record that
// cannot be read, a link back or to the layer that disagrees, a kind out of
// range, a loop, a chain that ends before the layer's last entity or holds
// another number of entities than the layer counts. A layer chain that
// cannot be walked whole is listed under an empty name. Opening refuses
// such a drawing: its next save would write the loss into the file.
std::vector<LayerChainLoss> DamagedLayerChains(TKVAddrSpace* space);

}  // namespace krvn
