#include "database/block_chains.h"

#include <cstring>

#include "database/address_space.h"
#include "database/blocks.h"

namespace krvn {

namespace {

lgl_addr LinkOf(const uint8_t (&block)[kBlockSize]) {
  lgl_addr a;
  std::memcpy(&a, block, sizeof a);
  return a;
}

}  // namespace

bool BlockChainSound(TKVAddrSpace* space, lgl_addr head) {
  ChainWalkGuard guard;
  uint8_t block[kBlockSize];
  for (lgl_addr a = head; !isnil(a); a = LinkOf(block))
    if (!guard.Visit(a) || !StoredBlockRead(space, a, block)) return false;
  return true;
}

bool StyleChainBlocks(TKVAddrSpace* space, lgl_addr anchor, std::vector<lgl_addr>& blocks) {
  blocks.clear();
  ChainWalkGuard guard;
  std::vector<lgl_addr> blobs;
  uint8_t block[kBlockSize];
  for (lgl_addr a = anchor; !isnil(a) && addrSpcValid(space, a) && guard.Visit(a) && StoredBlockRead(space, a, block);
       a = LinkOf(block)) {
    blocks.push_back(a);
    for (int32_t k = 1; k <= kStyleChainSlots; ++k) {
      lgl_addr slot;
      std::memcpy(&slot, block + 8 * k, sizeof slot);
      if (!isnil(slot) && addrSpcValid(space, slot)) blobs.push_back(slot);
    }
  }
  // A blob is freed while its links are addresses: each of its blocks must
  // be one the drawing stores and no other part of the styles holds.
  for (const lgl_addr head : blobs)
    for (lgl_addr b = head; addrSpcValid(space, b); b = LinkOf(block)) {
      if (!guard.Visit(b) || !StoredBlockRead(space, b, block)) return false;
      blocks.push_back(b);
    }
  return true;
}

}  // namespace krvn
