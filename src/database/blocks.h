// Blocks and block chains: every stored record is a chain of 64-byte blocks
// whose first 8 bytes link to the next block (nil in the last), leaving 56
// payload bytes per block. On top: length-prefixed byte strings (blobs), the
// segment block and the matrix blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/address_space.h"
#include "geometry/matrix.h"

namespace krvn {

inline constexpr int32_t kBlockPayload = 56;
inline constexpr int32_t kMsgNoBlock = 4584;

#pragma pack(push, 1)
struct TBlock {
  lgl_addr link;  // next block of the chain; nil in the last
  uint8_t payload[56];
};
struct TSegBlock {
  lgl_addr link;
  double p1[3];
  double p2[3];
  uint8_t flag1;  // bit 0
  uint8_t flag2;  // bit 0
  uint8_t unused[6];
};
#pragma pack(pop)
static_assert(sizeof(TBlock) == 64, "a block is 64 bytes");
static_assert(offsetof(TBlock, payload) == 8);
static_assert(sizeof(TSegBlock) == 64, "a segment block is one block");
static_assert(offsetof(TSegBlock, p1) == 8);
static_assert(offsetof(TSegBlock, p2) == 32);
static_assert(offsetof(TSegBlock, flag1) == 56);
static_assert(offsetof(TSegBlock, flag2) == 57);

// ---- chains ----------------------------------------------------------------------

// Puts n new zero-payload blocks in front of what head names (the last one
// made first in the chain); with fresh the head starts nil. When a block
// cannot be had: message 4584 on the error line, the blocks of this call
// released, head as before, false.
bool blk_alloc(TKVAddrSpace* space, lgl_addr& head, int32_t n, bool fresh);
// Blocks of one each (link nil, payload zero) into out, as calls of
// blk_alloc(space, head, 1, true) one after the other would take them, as
// many of n (at most a page's slots) as the page the first is taken from
// holds: the calls would take no other page before it is full. 0, with
// message 4584, when no block can be had.
int32_t blk_allocsingles(TKVAddrSpace* space, lgl_addr* out, int32_t n);
// Releases every block from head until a nil link; head is left as it was.
void blk_free(TKVAddrSpace* space, lgl_addr head);
// Releases blocks while the address is valid, then sets head nil.
void blk_freenil(TKVAddrSpace* space, lgl_addr& head);
// Releases n blocks from addr; addr ends at the link of the last one.
void blk_freen(TKVAddrSpace* space, lgl_addr& addr, int32_t n);
// Makes the chain exactly n (at least 1) blocks long, keeping the first
// blocks; false when the extension cannot be had (the chain unchanged).
// Error 37 when the chain does not end in a nil link.
bool blk_resize(TKVAddrSpace* space, lgl_addr& head, int32_t n);
// Blocks of the chain from head, following valid links; a chain longer than
// the space's used slots (a loop in a damaged file) counts as that many.
int32_t blk_count(TKVAddrSpace* space, lgl_addr head);

// ---- reading damaged chains -------------------------------------------------------

// Reads one block of a stored record without raising: false unless the
// address is a used slot of a page that exists and the page can be loaded.
// A damaged link therefore ends a walk instead of reading leftovers.
bool StoredBlockRead(TKVAddrSpace* space, lgl_addr addr, uint8_t (&block)[kBlockSize]);

// The page's frame, loaded if need be, without raising: null when the page
// cannot be loaded.
const uint8_t* LoadPageQuietly(TKVAddrSpace* space, int32_t page);

// Reads a blob of a drawing that may be damaged, without raising: false
// when the head is not a stored block or the chain ends (or loops) before
// the length the blob claims; out then holds the bytes that were read.
bool blob_readsafe(TKVAddrSpace* space, lgl_addr head, std::string& out);

// Remembers the records a walk has visited, so that a chain whose links loop
// (a damaged drawing) is walked once and then ends.
class ChainWalkGuard {
 public:
  // False when the address was visited before: the walk must stop.
  bool Visit(lgl_addr a) {
    const uint64_t key = lgl_addr_key(a);
    // Most chains (an entity's blocks, a short text) are a handful of
    // blocks: those are checked in place, without a table to build and
    // free for every record read.
    if (table_.empty()) {
      // A chain stored in the order it was made (most of a drawing's) comes
      // in ascending addresses: while it does, an address above the last is
      // new without a look-up, and the walk only lists it.
      if (ascending_ && (count_ == 0 || key > last_)) {
        last_ = key;
        if (count_ < kInPlace)
          first_[count_++] = key;
        else
          later_.push_back(key);
        return true;
      }
      for (int32_t i = 0; i < count_; ++i)
        if (first_[i] == key) return false;
      if (count_ < kInPlace && later_.empty()) {
        ascending_ = false;
        first_[count_++] = key;
        return true;
      }
      Grow(64);
      for (int32_t i = 0; i < count_; ++i) Insert(first_[i]);
      for (const uint64_t k : later_) Insert(k);
      std::vector<uint64_t>().swap(later_);
      ascending_ = false;
    }
    return Insert(key);
  }

 private:
  static constexpr int32_t kInPlace = 16;
  // The table marks a free place with this key; the address it stands for
  // is remembered on its own.
  static constexpr uint64_t kFree = ~uint64_t{0};

  // A long walk grows one open table by doubling, so that it allocates a
  // few times in all rather than once for every record.
  bool Insert(uint64_t key) {
    if (key == kFree) {
      const bool fresh = !sawFree_;
      sawFree_ = true;
      return fresh;
    }
    if (2 * (used_ + 1) > table_.size()) Grow(2 * table_.size());
    const size_t mask = table_.size() - 1;
    for (size_t at = Hash(key) & mask;; at = (at + 1) & mask) {
      if (table_[at] == key) return false;
      if (table_[at] == kFree) {
        table_[at] = key;
        ++used_;
        return true;
      }
    }
  }
  void Grow(size_t size) {
    std::vector<uint64_t> old(size, kFree);
    old.swap(table_);
    used_ = 0;
    const size_t mask = table_.size() - 1;
    for (const uint64_t key : old) {
      if (key == kFree) continue;
      size_t at = Hash(key) & mask;
      while (table_[at] != kFree) at = (at + 1) & mask;
      table_[at] = key;
      ++used_;
    }
  }
  static size_t Hash(uint64_t key) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 17); }

  uint64_t first_[kInPlace];
  int32_t count_ = 0;
  bool ascending_ = true;  // every address so far above the one before
  uint64_t last_ = 0;
  std::vector<uint64_t> later_;  // the addresses after first_, while ascending
  std::vector<uint64_t> table_;
  size_t used_ = 0;
  bool sawFree_ = false;
};

// ---- movers ----------------------------------------------------------------------

void blk_readdata(TKVAddrSpace* space, lgl_addr start, void* buffer, lgl_addr& nextAddr,
                  lgl_addr& lastBlock, int32_t count);
void blk_writedata(TKVAddrSpace* space, lgl_addr start, const void* buffer, lgl_addr& nextAddr,
                   lgl_addr& lastBlock, int32_t count);
uint8_t* blk_ptr_at(TKVAddrSpace* space, const lgl_addr* addresses, int32_t index, bool forWrite);
// length div 56 + 1 and length mod 56.
void blk_count56(int32_t length, int32_t& blocks, int32_t& rest);

void blk_putseg(TKVAddrSpace* space, lgl_addr& addr, point firstPoint, point secondPoint,
                bool firstFlag, bool secondFlag);
void blk_getseg(TKVAddrSpace* space, lgl_addr& addr, point& firstPoint, point& secondPoint,
                bool& firstFlag, bool& secondFlag);

// Blocks 1 and 2 (and 3 with column 3) of a matrix along an existing chain;
// addr ends at the link after the last block. Without block 3, reading sets
// column 3 to (0, 0, 0, 1).
void mat_putblocks(TKVAddrSpace* space, lgl_addr& addr, const mat4& matrix, bool withColumn3);
void mat_getblocks(TKVAddrSpace* space, lgl_addr& addr, mat4& matrix, bool withColumn3);

// ---- blobs -------------------------------------------------------------------------

// The first block holds the stored length (data length + 4) and 52 data
// bytes, every further block 56.
bool blob_write(TKVAddrSpace* space, lgl_addr& head, const void* data, bool fresh, int32_t length);
int32_t blob_len(TKVAddrSpace* space, lgl_addr head);
// Into a caller's buffer of at least length bytes; length 0 asks for the
// blob's own length first. False for an invalid head or an empty blob, or
// when the chain holds less than asked.
bool blob_read(TKVAddrSpace* space, lgl_addr head, void* buffer, int32_t& length);
// The same into a buffer made for the caller (resized to length).
bool blob_read(TKVAddrSpace* space, lgl_addr head, std::vector<uint8_t>& buffer, int32_t& length);
// A new chain in toSpace; an empty or unreadable source gives true with a
// nil target, an invalid one false with a nil target.
bool blob_copy(TKVAddrSpace* fromSpace, TKVAddrSpace* toSpace, lgl_addr source, lgl_addr& target);

}  // namespace krvn
