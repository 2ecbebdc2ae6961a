// Stored entity records: how an EntRecord lies in a drawing's address space
// and the routines that move it between the two forms.
//
// An entity is a chain of 64-byte blocks: four header blocks that every
// kind shares, then the kind's own blocks (database/entity_layout.h). The
// layout is part of the drawing-file format, so every offset is fixed. The reader never
// raises on damaged data: an unreadable address, an unknown kind or a broken
// chain gives false, and every count and length it takes from the store is
// bounded by the blocks the chain really holds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/drawing_state.h"
#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/address_space.h"
#include "database/byte_fields.h"
#include "database/entity_layout.h"
#include "database/entity_record.h"

namespace krvn {

// While on, the reader leaves damaged matrices as they are instead of
// repairing them and writing the header back (the cursor-hover search reads
// many entities and must not change the drawing).
extern bool NoEntRepair;

// A pair of extents, minimum and maximum corner.
struct EntExtents {
  point min;
  point max;
};

// ---- block counts ----------------------------------------------------------------

// Blocks of a record of its kind, the four header blocks included. Error 13
// for kind 0, 29 and above 45.
int32_t ent_blockcount(const EntRecord& e);
// 56-character pieces of a text; 0 for an empty one.
int32_t txt_blockcount(std::string_view text);

// ---- texts and reals in blocks ---------------------------------------------------

// Writes length characters of text, 56 per block from offset 8, into the
// chain from start; stops early where the chain ends. start ends at the
// link after the last block written.
void blk_putstr(TKVAddrSpace* space, lgl_addr& start, int32_t length, std::string_view text);
// Reads what blk_putstr wrote: at most maxLen (up to 255) characters, with
// trailing blanks removed. Length 0 or a nil start: empty and true; a start
// that is not a readable block: empty and false; a chain that ends early
// (nil link): empty and true; a damaged link: false with the pieces read.
bool blk_getstr(TKVAddrSpace* space, lgl_addr& start, int32_t length, std::string& text, int32_t maxLen);
// The double at offset 8 x index of a block; 0.0 below 1e-24 in magnitude
// or when it is not a finite number.
double blk_getreal(const uint8_t* block, int32_t index);

// The old justification pair (4, 0) becomes (1, 2).
void txt_fixalign(KnockOutRecord& k);

// ---- font names of text-like entities ---------------------------------------------

// The full font name, kind and TrueType fill from the entity's font
// attributes; fontName comes in as the stored (8-character) name.
void ent_getfontnames(const EntRecord& e, std::string& fontName, uint8_t& fontKind, TTFFillRec& fill);
// Stores the font name (cut to 80) and fill in the entity's font
// attributes; rewrites the header when the ends of its attribute chain moved.
void ent_setfontnames(EntRecord& e, uint8_t fontKind, std::string_view fontName, bool undo,
                      const TTFFillRec& fill);

// ---- reading ---------------------------------------------------------------------

// Reads the entity at addr of space into e. True when it was read whole.
// False with kind 0 for an unreadable address, a kind byte that is no kind
// (0, 29, 46..255) or an old object-kind offset past kind 45;
// false with the fields read so far when the kind blocks are cut short.
// loadObject: an object entity's live object loads itself from its data.
// given: the record's first givenCount blocks, read ahead (ChainReader).
bool ReadEntityRecord(EntRecord& e, lgl_addr addr, TKVAddrSpace* space, bool loadObject,
                      const uint8_t* given = nullptr, int32_t givenCount = 0);

// A line's record at addr of space as ReadEntityRecord reads it from its
// first five blocks given, touching nothing else: false, with e's fields
// undefined, where that reading would not read them as a line alone (the
// kind byte of another kind, a nil or repeated link).
bool ReadLineFromBlocks(EntRecord& e, lgl_addr addr, AddrSpaceId space, const uint8_t* given);

// Whether the links of a record's first five blocks, given one after the
// other (the head's four, then the kind block), are neither nil nor
// repeated. Given so, a line's record reads from them alone. Inline: the
// first picture of a large plan asks it of every line.
inline bool GivenLineLinksHold(lgl_addr addr, const uint8_t* given) {
  uint64_t keys[kEntHeaderBlocks + 1];
  keys[0] = lgl_addr_key(addr);
  for (int32_t i = 1; i <= kEntHeaderBlocks; ++i) {
    const lgl_addr link = Get<lgl_addr>(given + static_cast<size_t>(i - 1) * kBlockSize, 0);
    if (isnil(link)) return false;
    keys[i] = lgl_addr_key(link);
    for (int32_t j = 0; j < i; ++j)
      if (keys[j] == keys[i]) return false;
  }
  return true;
}

// ---- writing ---------------------------------------------------------------------

// Writes the four header blocks of an entity whose chain exists (e.addr in
// e.space); next gets the address of the first kind block.
void ent_writehdr(EntRecord& e, bool undo, lgl_addr& next);
void ent_writehdr_undo(EntRecord& e);
// Writes the whole entity into its existing blocks. A record that fails
// ent_valid is not written (false). With extents, the entity's extents are
// added to extents (and to extents2 when given); count 0 starts them from
// this entity. Error 14 for a kind without a stored layout.
bool ent_write(EntRecord& e, bool withExtents, EntExtents* extents, bool undo, int32_t count,
               EntExtents* extents2);
// ent_write for a record the caller has just found storable (ent_storable,
// knownValid): it is not judged again.
bool ent_write_checked(EntRecord& e, bool withExtents, EntExtents* extents, bool undo, int32_t count,
                       EntExtents* extents2, bool knownValid);
// ent_write with undo; no extents while an undo record is being applied.
bool ent_write_undo(EntRecord& e, bool withExtents, EntExtents* extents, int32_t count, EntExtents* extents2);
// Whether ent_write would store the record in its space (the record's kind
// has a stored layout and it passes ent_valid as it would be written).
// Callers that must not change anything when the write fails ask first.
bool ent_storable(const EntRecord& e);

// Stores e as a new entity of the layer at layerAddr in space: props
// applied, blocks allocated, with append linked at the end of the layer's
// entity chain (layerFirst and layerLast are the layer's anchors; the
// caller stores the layer afterwards), written, and count incremented. addr
// gets the new address. False, with nothing allocated or linked, when the
// layer may not be changed, the record cannot be stored (it fails
// ent_valid) or no blocks can be had (message 4584).
bool WriteNewEntity(TKVAddrSpace* space, EntRecord& e, const EntProps& props, lgl_addr layerAddr, lgl_addr& addr,
                    int32_t& count, EntExtents* extents2, EntExtents* extents, bool withExtents,
                    lgl_addr& layerLast, lgl_addr& layerFirst, bool append);
// WriteNewEntity for a caller that has found the layer writable itself
// (layerWritable: lyr_writable is not asked again). knownValid: the caller
// has just judged e with ent_valid as it stands, and props are e's own, so
// a plain entity is not judged again (the fields set here are no part of
// the judgement).
bool WriteNewEntityIn(TKVAddrSpace* space, EntRecord& e, const EntProps& props, lgl_addr layerAddr, lgl_addr& addr,
                      int32_t& count, EntExtents* extents2, EntExtents* extents, bool withExtents,
                      lgl_addr& layerLast, lgl_addr& layerFirst, bool append, bool layerWritable,
                      bool knownValid = false);

}  // namespace krvn
