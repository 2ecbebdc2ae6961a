// The display list's address index (entity addresses to slots, a row of
// slots per page of the store) and the slots themselves.

#include "display/display_list.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/bit_count.h"
#include "database/address_space.h"

namespace krvn {

// ---- address index -----------------------------------------------------------------

namespace {

constexpr int32_t kNoSlot = -1;

// A block of a page the rows hold.
bool Paged(lgl_addr a, int32_t maxPage) {
  return a.page >= 0 && a.page < maxPage && a.offset >= 0 && a.offset < kPageSize && a.offset % kBlockSize == 0;
}

struct RowBits {
  uint64_t low, high;  // blocks 0-63, 64-127
};

RowBits BitsOf(const uint32_t* row) {
  RowBits b;
  std::memcpy(&b, row, sizeof b);
  return b;
}

int32_t HeadsOf(const RowBits& b) { return BitCount(b.low) + BitCount(b.high); }

// Whether the block is a head, and the number of heads before it.
bool Rank(const RowBits& b, int32_t block, int32_t& rank) {
  if (block < 64) {
    const uint64_t below = (uint64_t{1} << block) - 1;
    rank = BitCount(b.low & below);
    return (b.low >> block) & 1;
  }
  const int32_t bit = block - 64;
  const uint64_t below = (uint64_t{1} << bit) - 1;
  rank = BitCount(b.low) + BitCount(b.high & below);
  return (b.high >> bit) & 1;
}

}  // namespace

static_assert(kPageSize / kBlockSize == 128, "one bit per block of a page");

uint32_t* DLAddrIdxList::TakeRow(int32_t cls) {
  const size_t words = kHeadWords + static_cast<size_t>(cls + 1) * kRowStep;
  live_words_ += words;
  if (uint32_t* row = free_[static_cast<size_t>(cls)]) {
    uint32_t* next = nullptr;
    std::memcpy(&next, row, sizeof next);
    free_[static_cast<size_t>(cls)] = next;
    free_words_ -= words;
    return row;
  }
  if (chunks_.empty() || chunk_used_ + words > chunks_.back().size()) {
    chunks_.emplace_back(kChunkWords);
    chunk_used_ = 0;
  }
  uint32_t* row = chunks_.back().data() + chunk_used_;
  chunk_used_ += words;
  return row;
}

void DLAddrIdxList::GiveRow(uint32_t* row, int32_t cls) {
  const size_t words = kHeadWords + static_cast<size_t>(cls + 1) * kRowStep;
  live_words_ -= words;
  free_words_ += words;
  uint32_t* next = free_[static_cast<size_t>(cls)];
  std::memcpy(row, &next, sizeof next);
  free_[static_cast<size_t>(cls)] = row;
}

void DLAddrIdxList::Compact() {
  std::vector<DLLargeVector<uint32_t>> old;
  old.swap(chunks_);
  chunk_used_ = 0;
  free_.fill(nullptr);
  free_words_ = 0;
  live_words_ = 0;
  for (uint32_t*& row : pages_) {
    if (!row) continue;
    const int32_t cls = (HeadsOf(BitsOf(row)) + kRowStep - 1) / kRowStep - 1;
    uint32_t* moved = TakeRow(cls);
    std::memcpy(moved, row, (kHeadWords + static_cast<size_t>(cls + 1) * kRowStep) * sizeof(uint32_t));
    row = moved;
  }
}

uint32_t* DLAddrIdxList::RowForOneMore(int32_t page) {
  const size_t p = static_cast<size_t>(page);
  if (p >= pages_.size()) {
    // By an eighth, not doubled: the pages of a large store run to hundreds
    // of thousands.
    if (p >= pages_.capacity()) pages_.reserve(std::max(p + 1, pages_.size() + pages_.size() / 8 + 1024));
    pages_.resize(p + 1, nullptr);
  }
  uint32_t*& row = pages_[p];
  if (!row) {
    row = TakeRow(0);
    std::memset(row, 0, kHeadWords * sizeof(uint32_t));
    return row;
  }
  const int32_t heads = HeadsOf(BitsOf(row));
  if (heads % kRowStep != 0) return row;
  // Packed first: the packing leaves every row without room to spare.
  if (free_words_ > (size_t{1} << 16) && free_words_ > live_words_ / 2) Compact();
  const int32_t cls = heads / kRowStep - 1;
  uint32_t* moved = TakeRow(cls + 1);
  std::memcpy(moved, row, (kHeadWords + static_cast<size_t>(heads)) * sizeof(uint32_t));
  GiveRow(row, cls);
  row = moved;
  return row;
}

void DLAddrIdxList::AddHead(uint32_t* row, int32_t block, int32_t slot) {
  RowBits bits = BitsOf(row);
  int32_t rank = 0;
  Rank(bits, block, rank);
  uint32_t* slots = row + kHeadWords;
  const int32_t heads = HeadsOf(bits);
  std::memmove(slots + rank + 1, slots + rank, static_cast<size_t>(heads - rank) * sizeof(uint32_t));
  slots[rank] = static_cast<uint32_t>(slot);
  if (block < 64)
    bits.low |= uint64_t{1} << block;
  else
    bits.high |= uint64_t{1} << (block - 64);
  std::memcpy(row, &bits, sizeof bits);
}

size_t DLAddrIdxList::Home(lgl_addr a) const {
  const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(a.page)) << 32) |
                       static_cast<uint32_t>(a.offset);
  return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (table_.size() - 1);
}

bool DLAddrIdxList::Find(lgl_addr a, int32_t& slot) const {
  Settle();
  if (Paged(a, kMaxPagedPage)) {
    if (static_cast<size_t>(a.page) >= pages_.size()) return false;
    const uint32_t* row = pages_[static_cast<size_t>(a.page)];
    if (!row) return false;
    int32_t rank = 0;
    if (!Rank(BitsOf(row), a.offset / kBlockSize, rank)) return false;
    slot = static_cast<int32_t>(row[kHeadWords + rank]);
    return true;
  }
  if (table_.empty()) return false;
  const size_t mask = table_.size() - 1;
  for (size_t i = Home(a);; i = (i + 1) & mask) {
    const DLEntIndex& e = table_[i];
    if (e.slot < 0) return false;
    if (e.page == a.page && e.offset == a.offset) {
      slot = e.slot;
      return true;
    }
  }
}

void DLAddrIdxList::Prefetch(lgl_addr a) const {
  if (deferred_slots_) return;  // nothing to fetch, and the keeper's thread settles nothing
  if (!Paged(a, kMaxPagedPage) || static_cast<size_t>(a.page) >= pages_.size()) return;
  if (const uint32_t* row = pages_[static_cast<size_t>(a.page)]) {
    // The bits, and the slots of a page of lines as far as its middle.
    __builtin_prefetch(row);
    __builtin_prefetch(row + 16);
  }
}

void DLAddrIdxList::Grow() {
  std::vector<DLEntIndex> old;
  old.swap(table_);
  table_.assign(old.empty() ? 64 : old.size() * 2, DLEntIndex{0, 0, kNoSlot});
  const size_t mask = table_.size() - 1;
  for (const DLEntIndex& e : old) {
    if (e.slot < 0) continue;
    size_t i = Home(lgl_addr{e.page, e.offset});
    while (table_[i].slot >= 0) i = (i + 1) & mask;
    table_[i] = e;
  }
}

void DLAddrIdxList::Insert(lgl_addr a, int32_t slot) {
  Settle();
  slot = std::max(slot, 0);
  if (Paged(a, kMaxPagedPage)) {
    const int32_t block = a.offset / kBlockSize;
    if (static_cast<size_t>(a.page) < pages_.size()) {
      if (uint32_t* row = pages_[static_cast<size_t>(a.page)]) {
        int32_t rank = 0;
        if (Rank(BitsOf(row), block, rank)) {
          row[kHeadWords + rank] = static_cast<uint32_t>(slot);
          return;
        }
      }
    }
    AddHead(RowForOneMore(a.page), block, slot);
    ++count_;
    return;
  }
  // At most half full, so that probes stay short.
  if (static_cast<size_t>(other_ + 1) * 2 > table_.size()) Grow();
  const size_t mask = table_.size() - 1;
  size_t i = Home(a);
  for (; table_[i].slot >= 0; i = (i + 1) & mask) {
    // A listed address takes the new slot rather than a second entry that
    // Find would never reach.
    if (table_[i].page == a.page && table_[i].offset == a.offset) {
      table_[i].slot = slot;
      return;
    }
  }
  table_[i] = DLEntIndex{a.page, a.offset, slot};
  ++other_;
  ++count_;
}

int32_t DLAddrIdxList::FindOrAdd(lgl_addr a, TEntTList& slots) {
  Settle();
  if (Paged(a, kMaxPagedPage)) {
    const int32_t block = a.offset / kBlockSize;
    if (static_cast<size_t>(a.page) < pages_.size()) {
      if (uint32_t* row = pages_[static_cast<size_t>(a.page)]) {
        int32_t rank = 0;
        if (Rank(BitsOf(row), block, rank)) {
          uint32_t& at = row[kHeadWords + rank];
          if (static_cast<int32_t>(at) < slots.Count()) return static_cast<int32_t>(at);
          at = static_cast<uint32_t>(slots.Add());
          return static_cast<int32_t>(at);
        }
      }
    }
    const int32_t slot = slots.Add();
    AddHead(RowForOneMore(a.page), block, slot);
    ++count_;
    return slot;
  }
  int32_t slot = -1;
  if (Find(a, slot) && slot >= 0 && slot < slots.Count()) return slot;
  slot = slots.Add();
  Insert(a, slot);
  return slot;
}

void DLAddrIdxList::Clear() {
  // New arrays, not cleared ones: a cleared vector keeps its room.
  pages_ = std::vector<uint32_t*>();
  chunks_ = std::vector<DLLargeVector<uint32_t>>();
  chunk_used_ = 0;
  free_.fill(nullptr);
  free_words_ = 0;
  live_words_ = 0;
  table_ = std::vector<DLEntIndex>();
  other_ = 0;
  count_ = 0;
  deferring_ = false;
  deferred_slots_ = nullptr;
  deferred_from_ = deferred_to_ = 0;
  twice_ = false;
}

void DLAddrIdxList::Defer(const TEntTList& slots) {
  Settle();
  deferring_ = true;
  deferred_slots_ = &slots;
  deferred_from_ = deferred_to_ = slots.Count();
}

void DLAddrIdxList::EndDefer() {
  if (!deferring_) return;
  deferring_ = false;
  deferred_to_ = deferred_slots_->Count();
}

bool DLAddrIdxList::Settle() const {
  // Reading the index is what settles it: the readers (a pick, an edit's
  // unlisting) hold a list they do not change.
  if (deferred_slots_ && !deferring_) {
    auto* self = const_cast<DLAddrIdxList*>(this);
    if (!self->IndexDeferred()) self->twice_ = true;
  }
  return !twice_;
}

bool DLAddrIdxList::IndexDeferred() {
  const TEntTList& slots = *deferred_slots_;
  const int32_t from = deferred_from_;
  const int32_t to = std::min(deferred_to_, slots.Count());
  deferred_slots_ = nullptr;
  deferred_from_ = deferred_to_ = 0;
  bool once = true;
  // One slot the way each was indexed as it was taken: an address listed
  // already is one the walk met twice.
  const auto one = [&](lgl_addr a, int32_t s) {
    int32_t listed = 0;
    once &= !Find(a, listed);
    Insert(a, s);
  };
  // The slots by page, in slot order within each: counted, then placed.
  std::vector<uint32_t> starts(1, 0);
  for (int32_t s = from; s < to; ++s) {
    const DLEntity* d = slots[s];
    if (!d) continue;
    if (!Paged(d->address, kMaxPagedPage)) {
      one(d->address, s);
      continue;
    }
    const auto p = static_cast<size_t>(d->address.page);
    if (p + 2 > starts.size()) starts.resize(p + 2, 0);
    ++starts[p + 1];
  }
  const size_t pages = starts.size() - 1;
  for (size_t p = 1; p <= pages; ++p) starts[p] += starts[p - 1];
  // Each with its block, so that the rows are made without reading the
  // entities again: by page they lie anywhere in memory.
  DLLargeVector<uint64_t> placed(starts.back());
  {
    std::vector<uint32_t> at(starts.begin(), starts.end() - 1);
    for (int32_t s = from; s < to; ++s)
      if (const DLEntity* d = slots[s]; d && Paged(d->address, kMaxPagedPage))
        placed[at[static_cast<size_t>(d->address.page)]++] =
            static_cast<uint64_t>(d->address.offset / kBlockSize) << 32 | static_cast<uint32_t>(s);
  }
  if (pages_.size() < pages) pages_.resize(pages, nullptr);
  for (size_t p = 0; p < pages; ++p) {
    const uint32_t first = starts[p], last = starts[p + 1];
    if (first == last) continue;
    if (pages_[p]) {
      // A page the index held before the walk: one by one.
      for (uint32_t k = first; k < last; ++k) {
        const auto s = static_cast<int32_t>(static_cast<uint32_t>(placed[k]));
        one(slots[s]->address, s);
      }
      continue;
    }
    // The page's heads in block order, each block's last slot kept: a
    // block met twice is an address the walk listed twice.
    int32_t slotOf[kBlocksPerPage];
    RowBits bits{0, 0};
    for (uint32_t k = first; k < last; ++k) {
      const auto s = static_cast<int32_t>(static_cast<uint32_t>(placed[k]));
      const auto block = static_cast<int32_t>(placed[k] >> 32);
      uint64_t& word = block < 64 ? bits.low : bits.high;
      const uint64_t bit = uint64_t{1} << (block % 64);
      once &= (word & bit) == 0;
      word |= bit;
      slotOf[block] = s;
    }
    const int32_t heads = HeadsOf(bits);
    uint32_t* row = TakeRow((heads + kRowStep - 1) / kRowStep - 1);
    static_assert(kHeadWords * sizeof(uint32_t) == sizeof(RowBits));
    std::memcpy(row, &bits, sizeof bits);
    uint32_t* out = row + kHeadWords;
    for (int32_t block = 0; block < kBlocksPerPage; ++block) {
      const uint64_t word = block < 64 ? bits.low : bits.high;
      if ((word >> (block % 64)) & 1) *out++ = static_cast<uint32_t>(slotOf[block]);
    }
    pages_[p] = row;
    count_ += heads;
  }
  // Eight bytes a slot, a size nothing after it asks for: kept, it stood
  // beside the lay-out that follows a walk's index.
  dl_large_give_back(placed);
  return once;
}

size_t DLAddrIdxList::HeapBytes() const {
  return pages_.capacity() * sizeof(pages_[0]) + table_.capacity() * sizeof(DLEntIndex) +
         chunks_.size() * kChunkWords * sizeof(uint32_t) + chunks_.capacity() * sizeof(chunks_[0]);
}

void TEntTList::Clear() {
  for (DLEntity* d : items_) delete d;
  items_.clear();
}

}  // namespace krvn
