// Polyline voids: holes of a polyline (kind 25). Each is a polyline record of
// its own, with its own vertex chain (poly_vertices.h), stored as three
// blocks in the owner's address space and chained from the owner's
// voidfirst and voidlast exactly as the voids of polygons are
// (entity_voids.h, whose chain handling they share).
//
// Stored void: block 1 as a polygon void's (links, kind 25, properties);
// block 2 the layer, extra words and selection bits at 8, the attribute
// anchors at 40 and 48 and the group number at 56; block 3 the first and
// last vertex at 8 and 16, a flag byte at 24 (bit 0 closed, bit 1 the void
// has voids of its own, bit 2 plflag2), z1 at 32, z2 at 40 and the void's own
// void anchors at 48 and 56.
#pragma once

#include <cstdint>

#include "core/lgl_addr.h"
#include "database/address_space.h"
#include "database/entity_record.h"
#include "database/void_chains.h"

namespace krvn {

inline constexpr int32_t kPlineVoidBlocks = 3;

// Fills the void for the owner polyline (see the header of the file for
// the fields); fields it does not name keep what the caller put there.
void plvoid_init(EntRecord owner, EntRecord& v);
bool plvoid_get(EntRecord& v, lgl_addr addr);
// The same, raising database error 738 when the void cannot be read.
void plvoid_read_or_raise(EntRecord& v, lgl_addr addr, TKVAddrSpace* space);
// Resizes the void's chain to three blocks and writes it; when the chain
// cannot be resized line 41 of the second message file goes to the error
// line and nothing is written (false). Unless noUndo the change is recorded
// first.
bool plvoid_write(EntRecord& v, bool noUndo);
bool plvoid_update(EntRecord& v);
// Appends the void to the owner's chain (error 731 when the last void
// cannot be read).
void plvoid_link(EntRecord& v, lgl_addr& first, lgl_addr& last, TKVAddrSpace* space);
// Allocates the void's three blocks, links it and writes it; false when no
// block can be had (nothing linked).
bool plvoid_insert(EntRecord& v, lgl_addr& first, lgl_addr& last, lgl_addr owner, TKVAddrSpace* space);
// plvoid_init, plvoid_insert into the owner's chain and the owner stored.
// The vertices are added afterwards with the void's vfirst and vlast as the
// chain's anchors, and the void written back.
bool plvoid_add(EntRecord& owner, EntRecord& v);
// Unlinks the void, releases its vertex chain and attributes and frees its
// blocks; the owner changes in memory only.
bool plvoid_del(EntRecord& owner, EntRecord& v);
// Deletes every void of the owner; false when done.
bool plvoid_delall(EntRecord& owner);
int32_t plvoid_count(const EntRecord& owner);
// Copies a void chain, each void with its vertices and attributes, to the
// end of a target owner's chain; false after the first step that fails.
bool plvoid_copyall(lgl_addr sourceFirst, lgl_addr& targetFirst, lgl_addr targetOwner, lgl_addr& targetLast,
                    TKVAddrSpace* targetSpace, TKVAddrSpace* sourceSpace);


// Moves the source polyline into a new void of the target: the void takes
// the source's vertex chain, group word and attributes, the source is
// deleted (beforeRemoval, when given, sees it just before it changes), the
// target read again and the count incremented. Nothing happens for a
// source that is not a polyline, has voids of its own, is the target
// itself, or when no void can be added.
void plvoid_absorb_into(EntRecord& target, EntRecord& source, int32_t& count,
                        void (*beforeRemoval)(const EntRecord& source) = nullptr);

}  // namespace krvn
