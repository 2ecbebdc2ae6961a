// Walks over chains of stored blocks that tell whether freeing or writing
// along them is safe: a link into a block the drawing does not store, or
// one met again, would make a save write or free where other data lies.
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

}  // namespace krvn
