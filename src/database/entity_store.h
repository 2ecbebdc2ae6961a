// Entity storage: adding entities to a layer, reading them back, writing
// changes, moving them between layers, reordering them, grouping them and
// deleting them. Every operation here keeps the layer's entity chain
// (entfirst, entlast and the stored next/prev links), the layer's entity
// count, the group-end flags and the selection-set memberships consistent,
// and reports each change to the undo recorders (database/undo_hooks.h).
//
// The stored entity is touched directly here only in its chain links (first
// block, offsets 8 and 16), its flag word (first block, offset 60: bit 0
// group end, bit 1 unused mark, bit 2 hatched) and its layer (second block,
// offset 8); everything else goes through the stored-entity reader and
// writers (database/stored_entity.h).
#pragma once

#include <cstdint>

#include "core/drawing_state.h"
#include "core/lgl_addr.h"
#include "database/address_space.h"
#include "database/entity_record.h"
#include "database/layers.h"

namespace krvn {

// Flag-word bits of a stored entity.
inline constexpr int32_t kEntFlagGroupEnd = 1;
inline constexpr int32_t kEntFlagUnused = 2;
inline constexpr int32_t kEntFlagHatched = 4;

// ---- reading ---------------------------------------------------------------------------

// Reads the entity at addr of the active drawing. False when the address is
// not valid or holds no entity. A space whose working file is open
// read-only is never written by a read (damaged matrices are repaired in the
// record only).
bool ent_get(EntRecord& e, lgl_addr addr, bool loadObject);
// The same in a given space; given: the record's first givenCount blocks,
// read ahead where the store shows them (RecordGather).
bool ent_getin(EntRecord& e, TKVAddrSpace* space, lgl_addr addr, bool loadObject, const uint8_t* given = nullptr,
               int32_t givenCount = 0);
// Reads with the live object loaded; error 301 when the entity cannot be read.
void ent_fetchin(EntRecord& e, TKVAddrSpace* space, lgl_addr addr);
void ent_fetch(EntRecord& e, lgl_addr addr);

// ---- adding ----------------------------------------------------------------------------

// Stores e as a new entity at the end of the layer's chain in the active
// drawing. False (message 2468 for a locked layer) when nothing was added.
// knownValid: the caller has just judged e with ent_valid as it stands and
// props are e's own (see WriteNewEntityIn).
bool ent_add2lyr(EntRecord& e, const EntProps& props, lgl_addr layerAddr, bool knownValid = false);
// On the current layer with the current entity properties.
bool ent_add(EntRecord& e);

// ---- writing back ----------------------------------------------------------------------

// Writes a changed entity back, following a change of its layer and of its
// size. False when nothing was written: a nil address, a locked layer
// (message 2468), a chain that cannot grow, a record that cannot be stored.
// On failure the stored entity, its blocks and both layers' chains are as
// they were.
bool ent_update(EntRecord& e);
// ent_update with the layer lock test off for the duration.
bool ent_updates(EntRecord& e);
// Writes the entity in its existing blocks, without resizing them and
// without touching the layer's extents; a changed layer moves it first.
bool ent_store(EntRecord& e);
// Moves a stored entity to the end of another layer's chain. False, with
// nothing changed, when either layer may not be changed (message 2468) or
// cannot be read. Errors 32 and 33 for a chain that disagrees with its
// layer's anchors (raised before anything is written).
bool ent_movelyr(EntRecord& e, lgl_addr newLayer);
// Writes the whole entity at addr, keeping its layer's extents and count.
bool ent_rewrite(EntRecord& e, lgl_addr addr);
// Writes the entity in place without touching its layer.
bool ent_writebare(EntRecord& e);

// ---- deleting --------------------------------------------------------------------------

// Unlinks the entity from its layer and releases it. False (message 2468)
// on a locked layer. Errors 27 and 28 for a chain that disagrees with its
// layer's anchors (raised before anything is changed).
bool ent_del(EntRecord& e);
// Releases everything the entity owns and its own blocks and unlinks it
// from its neighbours; the layer's anchors and count are left to the caller.
void ent_freedata(EntRecord& e);
// Releases the vertex chain of a polyline or revolution surface.
bool ent_freechains(EntRecord& e, bool voidMode);

// ---- reordering ------------------------------------------------------------------------

// Moves b directly behind a in a's layer chain; b takes over a's group end.
// Errors 49, 50, 51 for chains that disagree with their layer's anchors.
void ent_relink(EntRecord& a, EntRecord& b);

// ---- groups ----------------------------------------------------------------------------

bool ent_isgrpend(TKVAddrSpace* space, lgl_addr addr);
void ent_setgrpendin(TKVAddrSpace* space, lgl_addr addr, bool value);
void ent_setgrpend(const EntRecord& e, bool value);
void lyr_endgroup(lgl_addr layerAddr);
void stopgroup();
void stopgroup_all();
// Replaces the record by the first entity of its group. False (message 2468)
// when its layer may not be changed.
bool ent_group(EntRecord& e);
void lyr_nextgroupno(lgl_addr layerAddr, int32_t& n);
void lyr_groupno(lgl_addr layerAddr, int32_t& n);
void ent_copygroupno(const EntRecord& source, EntRecord& copy, int32_t& lastSource);
void ent_groupcount(const EntRecord& e, int32_t& n);

// ---- marks -----------------------------------------------------------------------------

void ent_setunused(EntRecord& e, bool on);

}  // namespace krvn
