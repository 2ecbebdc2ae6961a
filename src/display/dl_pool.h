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
#include <span>
#include <vector>

#include "core/default_init_construct.h"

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

// Takes chunks ahead for blocks of about bytes in all, filled in by the
// system on a thread of its own (platform::FaultInBlockAside) while they
// are cut: for a walk about to list millions of entities, whose thread that
// keeps them spent a fifth of its time waiting for fresh memory to be
// cleared. Below a few chunks it does nothing. Only while no other thread
// takes blocks from the pool.
void dl_pool_reserve(size_t bytes);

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

// The large arrays a walk of millions fills at once (the spatial index's
// boxes by slot, the waiting ones, a lay-out's and a settling's scratch):
// from the general heap each was mapped anew for every walk and faulted in
// 4 KB at a time, and read at random it missed the address cache on almost
// every element. Arrays of a few megabytes and more are mapped on their own
// in large pages instead, and a few given back are kept for the next walk
// (their contents are whatever was left there); smaller ones come from the
// general heap.
void* dl_large_alloc(size_t bytes);
void dl_large_free(void* block, size_t bytes);
// The array at block, once given back, goes back to the system and is not
// kept: scratch of a size that nothing asks for again before the walk
// ends would only stand in memory beside what follows it.
void dl_large_not_kept(const void* block);
// The bytes of the arrays given back and kept, and of those mapped ahead.
size_t dl_large_kept_bytes();
// Maps arrays of these sizes for a walk that is to come, and has a thread
// of its own fill in their pages meanwhile: the next dl_large_alloc of
// about each size takes one. Memory the system hands out anew costs a
// virtual machine about a second a gigabyte to give (the host backs each
// page first), which at ten million lines the walk paid while it listed.
// The arrays an earlier call mapped that nothing took go back first.
void dl_large_ahead(std::span<const size_t> sizes);
// Gives the kept arrays back to the system, and the general heap's free
// pages with them. A walk ends with it: the scratch arrays of its lay-out
// and settling, kept, would stay in memory while the drawing only shows
// (about 250 MB at ten million lines), where the next walk, seconds long,
// faults them in again in hundredths. The arrays a walk of a cleared list
// grows anew (slots, index pages) leave the old ones' blocks free inside
// the heap, and resident: each full redraw of millions of lines held about
// 28 bytes a line more than the one before, and handing them back costs the
// walk a few milliseconds. With ahead, the arrays mapped ahead for a walk
// still to come stay.
void dl_large_release_kept(bool ahead = false);

// Gives a large vector's array back to the system now, not kept: for
// scratch done with (dl_large_not_kept).
template <typename V>
void dl_large_give_back(V& v) {
  dl_large_not_kept(v.data());
  v = V();
}

// Elements made without a value are left as they come (a resize writes
// nothing): every user fills them before reading them, and clearing tens of
// megabytes first cost a walk as much again in writes.
template <typename T>
struct DLLargeAllocator : DefaultInitConstruct {
  using value_type = T;
  DLLargeAllocator() = default;
  template <typename U>
  DLLargeAllocator(const DLLargeAllocator<U>&) {}  // NOLINT: converting, as allocators are
  T* allocate(size_t n) { return static_cast<T*>(dl_large_alloc(n * sizeof(T))); }
  void deallocate(T* p, size_t n) { dl_large_free(p, n * sizeof(T)); }
  template <typename U>
  bool operator==(const DLLargeAllocator<U>&) const {
    return true;
  }
};
static_assert(alignof(std::max_align_t) >= 8);

template <typename T>
using DLLargeVector = std::vector<T, DLLargeAllocator<T>>;

// Backs a block whose contents are not needed yet by memory now, on several
// threads (platform::FaultInBlock): for an array of millions one thread is
// about to fill. Below a few megabytes it does nothing.
void dl_fault_in(void* block, size_t bytes);
// The same for the room a vector holds beyond its elements.
template <typename V>
void dl_fault_in_room(V& v) {
  dl_fault_in(v.data() + v.size(), (v.capacity() - v.size()) * sizeof(typename V::value_type));
}
// Sizes an empty vector to n elements, faulted in first: elements made
// with a value (a pair is made zero) are written by this thread as they
// are made, which would fault them in here one page at a time.
template <typename V>
void dl_resize_faulted_in(V& v, size_t n) {
  v.reserve(n);
  dl_fault_in_room(v);
  v.resize(n);
}

}  // namespace krvn
