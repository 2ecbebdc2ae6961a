// The stored layout of every entity kind: where each field of an EntRecord
// lies in the kind's own blocks (K1 onwards, after the four header blocks),
// and the walkers that read and write those blocks along an entity's chain.
//
// The fixed fields of every kind are rows of one table (kind, block, offset,
// type, conversion, field) that both the reader and the writer follow, so an
// offset is written down once. What no fixed row can say stays code: counts
// and the point lists they govern, texts and font names, stored strings of
// symbol and reference instances, the flag byte of polylines and the live
// objects of object entities.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/lgl_addr.h"
#include "database/address_space.h"
#include "database/blocks.h"
#include "database/entity_record.h"

namespace krvn {

inline constexpr int32_t kEntHeaderBlocks = 4;

// Reads the blocks of one stored entity in chain order. A block is taken only
// when it is a used slot that the walk has not visited before, so a damaged
// link or a loop ends the read instead of reading leftovers or going round.
class ChainReader {
 public:
  ChainReader(TKVAddrSpace* space, lgl_addr first) : space_(space), next_(first) {}
  // The chain's first count blocks are given, read ahead where the store
  // showed them (RecordGather): they are taken in place of the store's,
  // with every test but the store's, and the rest read from the store.
  ChainReader(TKVAddrSpace* space, lgl_addr first, const uint8_t* given, int32_t count)
      : space_(space), next_(first), given_(given), givenLeft_(count) {}

  // Reads the next block into b(); false when there is none to read.
  bool Step();
  const uint8_t* b() const { return block_; }
  lgl_addr next() const { return next_; }
  TKVAddrSpace* space() const { return space_; }
  // Whether at least n readable blocks follow, without moving.
  bool HasAhead(int32_t n) const;

 private:
  TKVAddrSpace* space_;
  lgl_addr next_;
  bool started_ = false;
  const uint8_t* given_ = nullptr;
  int32_t givenLeft_ = 0;
  ChainWalkGuard guard_;
  uint8_t block_[kBlockSize] = {};
};

// Asks the processor for a record at offset of a page's bytes: the page's
// slot bitmap and the blocks a record made in one piece takes, its first
// and those below it (a run of slots is chained from its top down), up to
// blocks in all. Hints: it reads nothing, and a wrong guess costs nothing.
inline void PrefetchRecordBlocks(const uint8_t* page, uint32_t offset, uint32_t blocks) {
  __builtin_prefetch(page);
  for (uint32_t b = offset, n = 0; b >= static_cast<uint32_t>(kBlockSize) && n < blocks; b -= kBlockSize, ++n) {
    __builtin_prefetch(page + b);
    // The compiler counts hints as no effect, and a loop of nothing else
    // as one it may drop: inlined into a lambda, the whole fetch went, and
    // the gathering threads waited on memory for every record.
    asm volatile("");
  }
}

// Whether a walk asks the processor for the next entity's record while it
// reads one (on unless a test compares a walk without it).
void SetWalkFetchAhead(bool on);

// Writes the blocks of an existing chain in order. The pointer of one block
// is used up before the next is asked for, since loading a page may move
// frames.
class ChainWriter {
 public:
  ChainWriter(TKVAddrSpace* space, lgl_addr first) : space_(space), next_(first) {}
  uint8_t* Next();
  lgl_addr next() const { return next_; }
  TKVAddrSpace* space() const { return space_; }

 private:
  TKVAddrSpace* space_;
  lgl_addr next_;
};

// Whether the kind has a stored layout: 1 to 45 but 29.
bool HasStoredLayout(int32_t kind);
// Blocks of the kind's own part of e, K1 onwards; 0 for a kind without a
// stored layout.
int32_t KindBlockCount(const EntRecord& e);

// Colours as read: negative ones become 1, anything that is neither a
// palette entry nor a true colour becomes 255.
int32_t StoredColour(int32_t c);

// Reads the kind blocks into e, r standing on K1 and e.kind the stored kind.
// False when the chain ends before the kind's blocks do (the fields of the
// blocks read stay) or, for object entities, when an older drawing's class
// offset is past the object kinds (kind 0). loadObject: an object entity's
// live object loads itself from its data.
bool ReadKindBlocks(EntRecord& e, ChainReader& r, bool loadObject);

// Writes the kind blocks of e from w's position (K1). The record takes what
// is stored where the writer normalises (arc angles, symbol address and
// option, the stored strings' addresses, a polyline with voids closed).
// undo: the font attributes of text-like kinds are changed with undo.
void WriteKindBlocks(EntRecord& e, ChainWriter& w, bool undo);

// The instance values a symbol instance about to be added is stored with:
// while one is set, the first write of an instance without values stores
// the text right after the instance's name, where a write of the values
// and an update of the instance just after the add would have put it, and
// the instance takes its address. written says whether that happened.
struct SymbolValuesForAdd {
  std::string_view text;
  bool written = false;
};
class SymbolValuesForAddScope {
 public:
  explicit SymbolValuesForAddScope(SymbolValuesForAdd& values);
  ~SymbolValuesForAddScope();
  SymbolValuesForAddScope(const SymbolValuesForAddScope&) = delete;
  SymbolValuesForAddScope& operator=(const SymbolValuesForAddScope&) = delete;

 private:
  SymbolValuesForAdd* before_;
};

}  // namespace krvn
