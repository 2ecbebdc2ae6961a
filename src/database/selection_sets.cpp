#include "database/selection_sets.h"

#include <algorithm>
#include <cstring>

#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/db_errors.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/undo_hooks.h"

namespace krvn {

namespace {

// Header block 1 of a stored entity.
constexpr size_t kStoredSsBits = 28;
constexpr size_t kStoredKind = 32;
constexpr size_t kStoredFlags = 60;
constexpr int32_t kStoredUnusedBit = 2;

bool ReadEntityHeader(TKVAddrSpace* space, lgl_addr addr, uint8_t (&b)[kBlockSize]) {
  return !isnil(addr) && StoredBlockRead(space, addr, b) && b[kStoredKind] >= kEntKindMin &&
         b[kStoredKind] <= kEntKindMax;
}

bool ReadBits(TKVAddrSpace* space, lgl_addr addr, int32_t& bits) {
  uint8_t b[kBlockSize];
  if (!ReadEntityHeader(space, addr, b)) return false;
  std::memcpy(&bits, b + kStoredSsBits, sizeof bits);
  return true;
}

// Writes the bits straight into the stored header.
bool StoreBits(TKVAddrSpace* space, lgl_addr addr, int32_t bits) {
  uint8_t b[kBlockSize];
  if (!ReadEntityHeader(space, addr, b)) return false;
  std::memcpy(addrSpcPtr(space, addr, true) + kStoredSsBits, &bits, sizeof bits);
  return true;
}

// Membership bits change in the header only; the undo buffer sees the
// header as it will be.
bool WriteBits(TKVAddrSpace* space, lgl_addr addr, int32_t bits) {
  uint8_t b[kBlockSize];
  if (!ReadEntityHeader(space, addr, b)) return false;
  if (UndoHooks().RecordingAllowed()) {
    EntRecord e;
    if (ent_getin(e, space, addr, false)) {
      e.ssbits = bits;
      UndoHooks().EntHdrChanged(e);
    }
  }
  return StoreBits(space, addr, bits);
}

bool SetUnused(TKVAddrSpace* space, lgl_addr addr, bool on) {
  uint8_t b[kBlockSize];
  if (!ReadEntityHeader(space, addr, b)) return false;
  int32_t flags;
  std::memcpy(&flags, b + kStoredFlags, sizeof flags);
  flags = on ? (flags | kStoredUnusedBit) : (flags & ~kStoredUnusedBit);
  std::memcpy(addrSpcPtr(space, addr, true) + kStoredFlags, &flags, sizeof flags);
  return true;
}

bool ValidSet(int32_t n) { return n >= 0 && n < kSelSetCount; }

int32_t Bit(int32_t n) { return static_cast<int32_t>(1u << n); }

bool ReadSetBlock(TKVAddrSpace* space, lgl_addr addr, SelSetBlock& blk) {
  uint8_t b[kBlockSize];
  if (isnil(addr) || !StoredBlockRead(space, addr, b)) return false;
  std::memcpy(&blk, b, sizeof blk);
  return true;
}

void WriteSetBlock(TKVAddrSpace* space, lgl_addr addr, const SelSetBlock& blk) {
  std::memcpy(addrSpcPtr(space, addr, true), &blk, sizeof blk);
}

void WriteLink(TKVAddrSpace* space, lgl_addr block, lgl_addr link) {
  std::memcpy(addrSpcPtr(space, block, true) + offsetof(SelSetBlock, link), &link, sizeof link);
}

void WriteSlot(TKVAddrSpace* space, lgl_addr block, int32_t slot, lgl_addr value) {
  std::memcpy(addrSpcPtr(space, block, true) + offsetof(SelSetBlock, entries) + sizeof(lgl_addr) * (slot - 1), &value,
              sizeof value);
}

void SetEmpty(SelSetEntry& e) {
  e.first = NilAddr();
  e.last = NilAddr();
  e.length = 0;
  e.fill = kSelSetSlots;
}

// Unlocks the entity's layer for the lifetime of the object (without undo)
// and locks it again afterwards, also when a database error ends the work.
class LayerUnlock {
 public:
  LayerUnlock(TKVAddrSpace* space, lgl_addr layer, bool unlock) : space_(space), layer_(layer) {
    if (unlock && space && !isnil(layer)) wasLocked_ = lyr_clearlock(space, layer, 0);
  }
  ~LayerUnlock() {
    if (!wasLocked_) return;
    try {
      lyr_setlock(space_, layer_, 0);
    } catch (const EKorvaneInvalidOperation&) {
      // The layer was readable a moment ago; an error now must not replace
      // the one that is already on its way.
    }
  }
  LayerUnlock(const LayerUnlock&) = delete;
  LayerUnlock& operator=(const LayerUnlock&) = delete;

 private:
  TKVAddrSpace* space_;
  lgl_addr layer_;
  bool wasLocked_ = false;
};

// From the cursor's position on to the first non-nil slot; nil at the end
// of the chain, at a block that cannot be read, or after more blocks than
// the space holds (a chain that loops).
void SettleCursor(TKVAddrSpace* space, SelSetCursor& cursor, lgl_addr& addr) {
  int64_t budget = space ? static_cast<int64_t>(space->usedTotal) + 1 : 0;
  SelSetBlock blk;
  while (!isnil(cursor.block) && budget-- > 0 && ReadSetBlock(space, cursor.block, blk)) {
    for (cursor.slot = std::max(int32_t{cursor.slot}, int32_t{1}); cursor.slot <= kSelSetSlots; ++cursor.slot) {
      if (!isnil(blk.entries[cursor.slot - 1])) {
        addr = blk.entries[cursor.slot - 1];
        return;
      }
    }
    cursor.block = blk.link;
    cursor.slot = 1;
  }
  cursor.block = NilAddr();
  cursor.slot = 1;
  setnil(addr);
}

}  // namespace

// ---- Exported -------------------------------------------------------------------------------

bool ssMember(int32_t n, const EntRecord& ent) { return ValidSet(n) && (ent.ssbits & Bit(n)) != 0; }

bool ssAdd(int32_t n, EntRecord& ent) { return ssAddIn(n, ent, true, SelSetTable); }

bool ssDel(int32_t n, EntRecord& ent) { return ssDelIn(n, ent, true); }

bool ssDelAll(EntRecord& ent) {
  bool result = false;
  for (int32_t n = 0; n < kSelSetCount; ++n) result = ssDel(n, ent);
  return result;
}

void ssClear(int32_t n) { ssClearIn(n, true, false); }

int32_t ssLength(int32_t n) { return ValidSet(n) ? SelSetTable.sets[n].length : 0; }

void ssGetName(int32_t n, std::string& name, int maxLen) {
  name = n >= 0 && n <= 7 ? SavevarSelSetName(n) : std::string();
  strcut(name, maxLen);
}

void ssSetName(int32_t n, std::string_view name) {
  if (n >= 0 && n <= 7) SetSavevarSelSetName(n, name.substr(0, std::min<size_t>(name.size(), kSelSetNameWidth)));
}

// ---- Internal -------------------------------------------------------------------------------

bool ssAddIn(int32_t n, EntRecord& ent, bool unlockLayer, SelSetTableRecord& table) {
  if (!ValidSet(n)) return false;
  if (ssMember(n, ent)) return true;
  TKVAddrSpace* space = ActiveAddrSpace();
  int32_t stored = 0;
  // Slots hold addresses of the active drawing only: another drawing's
  // entity (or one not stored yet) would name some other record here.
  if (!space || ent.space != AddrSpaceIdOf(space) || !ReadBits(space, ent.addr, stored)) return false;

  SelSetEntry e = table.sets[n];
  if (isnil(e.first)) SetEmpty(e);
  SelSetBlock blk;
  // A damaged entry (last block unreadable) cannot take another slot or link.
  if (!isnil(e.first) && !ReadSetBlock(space, e.last, blk)) raise_dberr(kDbErrSymbolLookup);

  LayerUnlock unlock(space, ent.layer, unlockLayer);
  if (e.fill < 0 || e.fill >= kSelSetSlots) {
    lgl_addr head = NilAddr();
    if (!blk_alloc(space, head, 1, true)) return false;
    blk.link = NilAddr();
    for (lgl_addr& s : blk.entries) setnil(s);
    WriteSetBlock(space, head, blk);
    if (isnil(e.first)) {
      e.first = head;
    } else {
      WriteLink(space, e.last, head);
    }
    e.last = head;
    e.fill = 0;
  }
  ++e.fill;
  WriteSlot(space, e.last, e.fill, ent.addr);
  ++e.length;
  table.sets[n] = e;

  ent.ssbits |= Bit(n);
  WriteBits(space, ent.addr, ent.ssbits);
  return true;
}

bool ssDelIn(int32_t n, EntRecord& ent, bool unlockLayer) {
  if (!ValidSet(n)) return false;
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space || ent.space != AddrSpaceIdOf(space)) return true;
  if (!ssMember(n, ent)) return false;
  LayerUnlock unlock(space, ent.layer, unlockLayer);

  SelSetEntry& e = SelSetTable.sets[n];
  lgl_addr prev = NilAddr();
  lgl_addr cur = e.first;
  SelSetBlock blk;
  ChainWalkGuard guard;
  int32_t slot = 0;
  while (slot == 0) {
    if (!guard.Visit(cur) || !ReadSetBlock(space, cur, blk)) raise_dberr(kDbErrSelSetChainEnd);
    for (int32_t i = 1; i <= kSelSetSlots && slot == 0; ++i) {
      if (!isnil(blk.entries[i - 1]) && eq_lgl_addr(blk.entries[i - 1], ent.addr)) slot = i;
    }
    if (slot == 0) {
      prev = cur;
      cur = blk.link;
    }
  }

  blk.entries[slot - 1] = NilAddr();
  const bool blockEmpty = std::all_of(std::begin(blk.entries), std::end(blk.entries), [](lgl_addr a) { return isnil(a); });
  if (blockEmpty && isnil(prev) && !eq_lgl_addr(e.first, cur)) raise_dberr(kDbErrSymbolLookup);
  WriteSlot(space, cur, slot, blk.entries[slot - 1]);
  if (blockEmpty) {
    if (isnil(prev)) {
      e.first = blk.link;
    } else {
      WriteLink(space, prev, blk.link);
    }
    if (eq_lgl_addr(e.last, cur)) {
      e.last = prev;
      e.fill = kSelSetSlots;
    }
    addrSpcFreeSlot(space, cur);
    if (isnil(e.first)) SetEmpty(e);
  }

  ent.ssbits &= ~Bit(n);
  WriteBits(space, ent.addr, ent.ssbits);
  e.length = std::max(e.length - 1, 0);
  return true;
}

void ssClearIn(int32_t n, bool clearBits, bool dropChain) {
  if (!ValidSet(n)) return;
  SelSetEntry& e = SelSetTable.sets[n];
  if (dropChain) e.first = NilAddr();
  TKVAddrSpace* space = ActiveAddrSpace();
  ChainWalkGuard guard;
  SelSetBlock blk;
  for (lgl_addr cur = e.first; space && !isnil(cur) && guard.Visit(cur) && ReadSetBlock(space, cur, blk);
       cur = blk.link) {
    if (clearBits) {
      // Straight in the stored header: nothing is read into a record and no
      // undo is recorded, so members on locked layers lose the bit too.
      for (const lgl_addr a : blk.entries) {
        int32_t bits = 0;
        if (!isnil(a) && ReadBits(space, a, bits) && (bits & Bit(n)) != 0)
          StoreBits(space, a, bits & ~Bit(n));
      }
    }
    addrSpcFreeSlot(space, cur);
  }
  SetEmpty(e);
}

void ss_first(int32_t n, SelSetCursor& cursor, lgl_addr& addr) {
  cursor.block = ValidSet(n) ? SelSetTable.sets[n].first : NilAddr();
  cursor.slot = 1;
  SettleCursor(ActiveAddrSpace(), cursor, addr);
}

void ss_next(SelSetCursor& cursor, lgl_addr& addr) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (++cursor.slot > kSelSetSlots) {
    SelSetBlock blk;
    cursor.block = ReadSetBlock(space, cursor.block, blk) ? blk.link : NilAddr();
    cursor.slot = 1;
  }
  SettleCursor(space, cursor, addr);
}

void ss_clearunused() {
  TKVAddrSpace* space = ActiveAddrSpace();
  SelSetCursor cursor;
  lgl_addr a;
  // At most every slot of every block the space holds: a chain that loops
  // (a damaged drawing) ends instead of going round for ever.
  int64_t budget = space ? (static_cast<int64_t>(space->usedTotal) + 1) * kSelSetSlots : 0;
  for (ss_first(kSelSetUnused, cursor, a); !isnil(a) && budget-- > 0; ss_next(cursor, a)) {
    SetUnused(space, a, false);
  }
  ssClear(kSelSetUnused);
}

}  // namespace krvn
