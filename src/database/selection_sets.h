// Selection sets: 16 numbered ordered lists of entity addresses (0..7 the
// user's, which may be named; 8..15 serve the program's commands, 10 the
// highlighted entities and 13 those given the unused mark).
//
// Each set is a chain of set blocks in the active drawing's address space,
// anchored in its entry of SelSetTable (drawing_state.h). A set block is one
// 64-byte block: the link to the next set block, then 7 entries of entity
// addresses. Entities are appended after the last used slot of the last
// block; a removal leaves a nil slot (a gap that is not reused), and a block
// whose seven entries are all nil is released. Every entity also carries one
// membership bit per set (ssbits), stored with the entity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/drawing_state.h"
#include "core/lgl_addr.h"
#include "database/address_space.h"
#include "database/entity_record.h"

namespace krvn {

inline constexpr int32_t kSelSetSlots = 7;
inline constexpr int32_t kSelSetHighlight = 10;
inline constexpr int32_t kSelSetUnused = 13;

#pragma pack(push, 1)
struct SelSetBlock {
  lgl_addr link;                 // next set block, nil in the last
  lgl_addr entries[kSelSetSlots];  // entity addresses; nil is a gap
};
// A walk's position in a set: the current block and its slot 1..7.
struct SelSetCursor {
  lgl_addr block;
  int32_t slot;
};
#pragma pack(pop)
static_assert(sizeof(SelSetBlock) == 64 && offsetof(SelSetBlock, entries) == 8);
static_assert(sizeof(SelSetCursor) == 12 && offsetof(SelSetCursor, slot) == 8);

// ---- The membership bits in the stored entity -------------------------------------------

// The sets keep an entity's membership bits in its stored header block (bits
// at offset 28, unused mark in the flag word at 60); an address that is not
// a readable block of an entity (kind byte 1..45) is no member. A change of
// the bits is recorded for undo as a change of the header.

// ---- Exported ------------------------------------------------------------------------------

// Bit n of the record's ssbits; false for n outside 0..15.
bool ssMember(int32_t n, const EntRecord& ent);
// Adds the entity to set n of the active drawing; true when it is a member
// afterwards. False when no block could be had (message 4584), for n
// outside 0..15, and for an entity that is not stored in the active drawing
// (nil address or another space), which no set of this drawing can hold.
bool ssAdd(int32_t n, EntRecord& ent);
// Removes the entity from set n: true when it was a member and also for an
// entity of another drawing (left alone); false when it was not a member.
// Errors 35 (the chain ends before the entity's slot) and 47 (a first block
// that is not the entry's first).
bool ssDel(int32_t n, EntRecord& ent);
// ssDel for sets 0..15 in order; the result of the last.
bool ssDelAll(EntRecord& ent);
// Empties set n, clearing the members' stored bits, even on locked layers.
void ssClear(int32_t n);
int32_t ssLength(int32_t n);
// The name of set n for 0..7 (cut to maxLen), "" for other numbers.
void ssGetName(int32_t n, std::string& name, int maxLen);
// Stores the name cut to 8 for 0..7; other numbers are ignored.
void ssSetName(int32_t n, std::string_view name);

// ---- Internal ------------------------------------------------------------------------------

// unlockLayer: the entity's layer is unlocked for the duration (without
// undo) and locked again afterwards.
bool ssAddIn(int32_t n, EntRecord& ent, bool unlockLayer, SelSetTableRecord& table);
bool ssDelIn(int32_t n, EntRecord& ent, bool unlockLayer);
// clearBits: clear bit n in the stored bits of every member (directly, no
// record read, no undo). dropChain: forget the chain without walking it.
void ssClearIn(int32_t n, bool clearBits, bool dropChain);

// The set walk: ss_first places the cursor on the first non-nil slot of set
// n, ss_next moves it on past nil entries; addr is that slot's address, nil at
// the end. A block that cannot be read ends the walk, and one call never
// passes more blocks than the space holds.
void ss_first(int32_t n, SelSetCursor& cursor, lgl_addr& addr);
void ss_next(SelSetCursor& cursor, lgl_addr& addr);

// Clears the unused mark of every entity of set 13, then empties set 13.
void ss_clearunused();

}  // namespace krvn
