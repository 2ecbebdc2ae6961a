// The display list's address index (entity addresses to slots, a slot
// array per page of the store) and the slots themselves.

#include "display/display_list.h"

#include <algorithm>
#include <memory>

#include "database/address_space.h"

namespace krvn {

// ---- address index -----------------------------------------------------------------

namespace {

constexpr int32_t kNoSlot = -1;

}  // namespace

namespace {

// A block of a page the per-page arrays hold.
bool Paged(lgl_addr a, int32_t maxPage) {
  return a.page >= 0 && a.page < maxPage && a.offset >= 0 && a.offset < kPageSize && a.offset % kBlockSize == 0;
}

}  // namespace

static_assert(kPageSize / kBlockSize == 128, "one slot per block of a page");

const int32_t* DLAddrIdxList::PageSlots(lgl_addr a) const {
  if (a.page >= static_cast<int32_t>(pages_.size())) return nullptr;
  return pages_[static_cast<size_t>(a.page)];
}

int32_t* DLAddrIdxList::PageSlots(lgl_addr a, bool make) {
  const size_t page = static_cast<size_t>(a.page);
  if (page >= pages_.size()) {
    if (!make) return nullptr;
    pages_.resize(std::max(page + 1, pages_.size() * 2), nullptr);
  }
  int32_t*& row = pages_[page];
  if (!row && make) {
    if (arenas_.empty() || static_cast<size_t>(arena_rows_) * kBlocksPerPage == arenas_.back().size()) {
      const int32_t rows = std::clamp(rows_, 64, kRowsPerArena);
      arenas_.emplace_back(static_cast<size_t>(rows) * kBlocksPerPage, kNoSlot);
      arena_rows_ = 0;
    }
    row = arenas_.back().data() + static_cast<size_t>(arena_rows_) * kBlocksPerPage;
    ++arena_rows_;
    ++rows_;
  }
  return row;
}

size_t DLAddrIdxList::Home(lgl_addr a) const {
  const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(a.page)) << 32) |
                       static_cast<uint32_t>(a.offset);
  return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (table_.size() - 1);
}

bool DLAddrIdxList::Find(lgl_addr a, int32_t& slot) const {
  if (Paged(a, kMaxPagedPage)) {
    const int32_t* row = PageSlots(a);
    if (!row) return false;
    const int32_t s = row[a.offset / kBlockSize];
    if (s < 0) return false;
    slot = s;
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
  if (!Paged(a, kMaxPagedPage)) return;
  if (const int32_t* row = PageSlots(a)) __builtin_prefetch(row + a.offset / kBlockSize);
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
  slot = std::max(slot, 0);
  if (Paged(a, kMaxPagedPage)) {
    int32_t& at = PageSlots(a, true)[a.offset / kBlockSize];
    if (at < 0) ++count_;
    at = slot;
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
  if (Paged(a, kMaxPagedPage)) {
    int32_t& at = PageSlots(a, true)[a.offset / kBlockSize];
    if (at >= 0 && at < slots.Count()) return at;
    if (at < 0) ++count_;
    at = slots.Add();
    return at;
  }
  int32_t slot = -1;
  if (Find(a, slot) && slot >= 0 && slot < slots.Count()) return slot;
  slot = slots.Add();
  Insert(a, slot);
  return slot;
}

void DLAddrIdxList::Clear() {
  // The arrays stay: the next walk usually lists the same pages again.
  for (DLLargeVector<int32_t>& arena : arenas_) std::fill(arena.begin(), arena.end(), kNoSlot);
  std::fill(table_.begin(), table_.end(), DLEntIndex{0, 0, kNoSlot});
  other_ = 0;
  count_ = 0;
}

size_t DLAddrIdxList::HeapBytes() const {
  // The arrays handed out, as when each page had a heap block of its own.
  return pages_.capacity() * sizeof(pages_[0]) + table_.capacity() * sizeof(DLEntIndex) +
         static_cast<size_t>(rows_) * kBlocksPerPage * sizeof(int32_t);
}

void TEntTList::Clear() {
  for (DLEntity* d : items_) delete d;
  items_.clear();
}

}  // namespace krvn
