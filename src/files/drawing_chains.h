// The chains of a drawing that saving it rewrites or frees where they lie:
// the blobs the header names, the header's attribute chain and the current
// view's record. Reading passes over a damaged link and keeps the defaults,
// but saving writes along these chains: a damaged one makes every save of
// the drawing fail with a database error, or lets the save write into blocks
// that hold other data. Opening checks them, so that such a drawing is
// refused with a clear message while the user's file is still as it was.
#pragma once

#include <cstdint>
#include <vector>

#include "core/lgl_addr.h"

namespace krvn {

struct TKVAddrSpace;

// The drawing's stored wall, door and window styles: a chain of blocks
// whose slots 1 to 7 each name the blob of one style.
inline constexpr int32_t kStyleChainSlots = 7;

// Every block of the style chain from anchor and of the blobs its slots
// name, each once: the chain's blocks first, then the blobs' in slot order.
// The chain ends where the style reader stops (a nil or invalid link, a
// block that is not stored, a block met again); a slot that is nil or no
// address names no blob. False when a blob runs into a block that is not
// stored or into one met before (its own, another blob's or the chain's):
// freeing the styles would then free a block twice. blocks then holds what
// was met before that.
bool StyleChainBlocks(TKVAddrSpace* space, lgl_addr anchor, std::vector<lgl_addr>& blocks);

// True for nil, or for blocks that are all stored (a used slot of a page
// the drawing has), each met once, ending in a nil link.
bool BlockChainSound(TKVAddrSpace* space, lgl_addr head);

// The chains of the active drawing that the next save writes along or
// frees, checked after its header was read: false when one of them is
// damaged.
bool SavedChainsSound(TKVAddrSpace* space);

}  // namespace krvn
