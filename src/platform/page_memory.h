// Memory for the page frames of the drawing store: one zero-filled block per
// ring, taken from the system directly so that a ring of thousands of frames
// costs one mapping, not thousands of heap blocks that each must be cleared,
// and is backed by large pages where the system offers them.
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace krvn::platform {

// A zero-filled block of at least the given size, aligned to 4,096 bytes;
// nullptr when it cannot be had.
void* AllocZeroedBlock(size_t bytes);
// Gives back a block of AllocZeroedBlock with the size it was asked for;
// nullptr is ignored.
void FreeZeroedBlock(void* block, size_t bytes);

// Asks the system to back a block (aligned to a large page, of whole large
// pages) by large pages. A hint only: small pages still work.
void AdviseLargePages(void* block, size_t bytes);

// Backs a writable block by memory now, a page at a time on several threads
// side by side. Memory the system hands out is cleared by the thread that
// first writes it; in a virtual machine whose host must back it too, one
// thread filling a fresh array of a gigabyte spent more than a second
// there, where parts faulted side by side take a fraction of that. A zero
// is written into each page: only for blocks whose contents are not needed
// yet (fresh from the system, or the unused room of an array).
void FaultInBlock(void* block, size_t bytes);

// Backs a writable block by memory on a thread of its own, front to back,
// while the caller goes on: each page is written without changing what it
// holds, so the block may be written meanwhile, and the thread that writes
// it first finds most of its pages there. For a block that stays mapped
// for good (the thread is not waited for). Where no thread can be had,
// nothing is done.
void FaultInBlockAside(void* block, size_t bytes);

// Backs writable blocks by memory on a thread of their own, one after the
// other, as FaultInBlockAside does, for blocks that are given back later:
// Stop (and the destructor) returns once the thread touches none of them,
// which must come before any is unmapped.
class FaultsAside {
 public:
  struct Block {
    void* block;
    size_t bytes;
  };
  explicit FaultsAside(std::vector<Block> blocks);
  ~FaultsAside() { Stop(); }
  FaultsAside(const FaultsAside&) = delete;
  FaultsAside& operator=(const FaultsAside&) = delete;
  void Stop();
  // Whether block is one of those given.
  bool Fills(const void* block) const;

 private:
  std::vector<Block> blocks_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Hands the general heap's free pages back to the system. The heap keeps
// what is freed inside it for the next request, and a block freed between
// blocks still in use stays resident: after a walk of millions that holds
// the memory of every array the walk grew and let go. Cheap against such a
// walk, not for every small request.
void ReturnFreeHeapPages();

}  // namespace krvn::platform
