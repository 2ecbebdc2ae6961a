// Voids of 3D polygons and slabs (kinds 14 and 23): holes that are polygons
// of their own. Each void is an entity record of kind 28 stored as a block
// chain in its owner's address space; the owner's voidfirst and voidlast
// anchor a doubly linked chain of them, in the order of their addition.
//
// Stored void: 3 + ceil(n / 2) blocks for n vertices. Block 1 holds the
// links and the properties, block 2 the layer, extra words, selection bits
// and attribute anchors, block 3 the vertex count, flags, the void's own
// void anchors and its top point, and each further block two vertices with
// their edge flags. The count lies in one byte, written as the entity record
// writes the counts of polygons: 256 vertices are stored as byte 0 and read
// back as 256 only from a chain that holds their blocks.
//
// Polyline voids (polyline_voids.h) share the chain handling and block 1
// (void_chains.h).
#pragma once

#include <cstdint>
#include <vector>

#include "core/drawing_state.h"
#include "core/lgl_addr.h"
#include "database/address_space.h"
#include "database/entity_record.h"
#include "database/void_chains.h"

namespace krvn {

// Blocks of a stored void of n vertices (n taken within 0..256).
int32_t void_blockcount(int32_t nverts);

// ---- Voids of polygons and slabs ------------------------------------------------------------

// Fills the void for the owner: the owner's properties and layer, kind 28,
// links and anchors nil, identity matrix, and top kept at the owner's offset
// from the first vertex. clear zeroes the record first. owner may be v.
void void_make(const EntRecord& owner, EntRecord& v, bool clear);
// The exported form: void_make with clearing.
void void_init(const EntRecord& owner, EntRecord& v);
// False for a nil address, an unreadable first block, a kind that is not
// 28, and a chain cut short (v then holds the vertices that were there).
bool void_read(EntRecord& v, lgl_addr addr, TKVAddrSpace* space);
bool void_get(EntRecord& v, lgl_addr addr);
// The same, raising database error 738 when the void cannot be read.
void void_read_or_raise(EntRecord& v, lgl_addr addr, TKVAddrSpace* space);
void void_get_di(EntRecord& v, lgl_addr addr);
// Resizes the void's chain to its vertex count and writes it; false, with
// nothing written, when the chain cannot grow or the count is outside
// 0..256. Unless noUndo the change is recorded first.
bool void_write(EntRecord& v, bool noUndo);
bool void_update(EntRecord& v);
// Appends the void (its address set) to the owner's chain; error 731 when
// the last void cannot be read.
void void_link(EntRecord& v, lgl_addr& first, lgl_addr& last, TKVAddrSpace* space);
// Allocates the void's blocks, links it and writes it; false when no block
// can be had (nothing linked).
bool void_insert(EntRecord& v, lgl_addr& first, lgl_addr& last, lgl_addr owner, TKVAddrSpace* space);
// void_make, void_insert into the owner's chain and the owner stored.
bool void_add(EntRecord& owner, EntRecord& v);
// Unlinks the void (error 738 when a neighbour cannot be read) and frees
// its blocks; the owner changes in memory only.
bool void_del(EntRecord& owner, EntRecord& v);
// Deletes every void of the owner; false when done. The caller stores the
// owner.
bool void_delall(EntRecord& owner);
int32_t void_count(const EntRecord& owner);
// Copies every void of a source chain to the end of a target owner's chain;
// false at the first void that cannot be inserted.
bool void_copyall(lgl_addr sourceFirst, lgl_addr& targetFirst, lgl_addr& targetLast, lgl_addr targetOwner,
                  TKVAddrSpace* targetSpace, TKVAddrSpace* sourceSpace);

}  // namespace krvn
