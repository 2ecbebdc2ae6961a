// Small blocks for the display list's records. A walk lists every entity of
// the view, and a full redraw first frees the whole list and then lists it
// again: through the general heap that is millions of blocks freed, joined
// and split anew, which cost the walk more than the drawing itself. The
// pool keeps blocks of each size on a free list of their own and takes
// memory in large chunks, so listing an entity costs a pointer pop.
//
// The chunks are kept for the life of the program (the next walk reuses
// them); blocks above kDLPoolLargest come from the general heap.
#pragma once

#include <cstddef>
#include <cstdint>

namespace krvn {

inline constexpr size_t kDLPoolLargest = 4096;

// A block of at least bytes, aligned to eight bytes; never null (throws
// std::bad_alloc as operator new does).
void* dl_pool_alloc(size_t bytes);
// Gives back a block of dl_pool_alloc with the size it was asked for;
// null is allowed.
void dl_pool_free(void* block, size_t bytes);

// Blocks handed out and not given back, all sizes (for tests and the
// statistics line).
int64_t dl_pool_live();

// What a block asked for with bytes really takes.
size_t dl_pool_block_bytes(size_t bytes);

// The pool's memory: the chunks taken from the heap, the bytes of the blocks
// handed out and not given back (blocks above kDLPoolLargest included), and
// the bytes of blocks waiting on the free lists.
struct DLPoolMemory {
  int64_t chunk_bytes = 0;
  int64_t live_bytes = 0;
  int64_t free_bytes = 0;
  int64_t large_bytes = 0;  // the live blocks from the general heap
};
DLPoolMemory dl_pool_memory();

}  // namespace krvn
