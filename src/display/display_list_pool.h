// The storage a display list keeps its recorded entities and vectors in.
//
// A regeneration replaces every entity of the list: one entity record and
// one vector object (its vertices included) per entity, freed again by the
// next regeneration or the next clear. Taken from the heap one by one, that
// was a large part of a walk's time, and a clear gave whole pages back that
// the next walk then faulted in again. The pool takes memory from the heap in
// large blocks and keeps it: storage given back is reused by the next record
// of the same size, and a clear makes every block free again at once, so the
// walk after it writes into memory that is already mapped.
//
// Storage is handed out in multiples of kAlign bytes, aligned to kAlign, so
// that any record with doubles or pointers can live in it. Requests larger
// than kMaxPooled go to the heap directly and back to it when given back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace krvn {

class DLPool {
 public:
  static constexpr size_t kAlign = 16;
  static constexpr size_t kMaxPooled = 4096;
  static constexpr size_t kBlockSize = size_t{1} << 20;

  DLPool() = default;
  ~DLPool();
  DLPool(const DLPool&) = delete;
  DLPool& operator=(const DLPool&) = delete;

  // Storage for bytes (at least 1), aligned to kAlign.
  void* Take(size_t bytes);
  // Gives back what Take(bytes) returned, with the same byte count.
  void Give(void* p, size_t bytes);
  // Everything taken becomes free at once; the blocks stay for reuse. Only
  // after every object in the pool has been destroyed.
  void Reset();

  // Bytes held in blocks (for the statistics of tests and benchmarks).
  size_t BlockBytes() const { return blocks_.size() * kBlockSize; }

 private:
  static size_t Rounded(size_t bytes) { return (bytes + kAlign - 1) & ~(kAlign - 1); }

  struct FreeItem {
    FreeItem* next;
  };
  // Free storage by size class (bytes / kAlign - 1).
  std::array<FreeItem*, kMaxPooled / kAlign> free_{};
  std::vector<std::byte*> blocks_;
  size_t block_ = 0;  // the block being carved
  size_t used_ = 0;   // bytes carved from it
};

}  // namespace krvn
