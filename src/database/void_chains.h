// What the voids of polygons and slabs (database/entity_voids.h) and of
// polylines (database/polyline_voids.h) share: the chain handling, block 1
// and the layer bytes of block 2; and the reading of a polyline void and the
// walk over a polyline's boundaries, which the vertex routines take without
// the void writers above them.
#pragma once

#include <cstdint>
#include <vector>

#include "core/drawing_state.h"
#include "core/lgl_addr.h"
#include "database/address_space.h"
#include "database/entity_record.h"

namespace krvn {

// Step codes of the void operations.
inline constexpr int32_t kStepVoidLinkRead = 731;
inline constexpr int32_t kStepVoidLink = 732;
inline constexpr int32_t kStepVoidInsert = 733;
inline constexpr int32_t kStepVoidResize = 734;
inline constexpr int32_t kStepVoidWrite = 735;
inline constexpr int32_t kStepVoidRead = 736;
inline constexpr int32_t kStepVoidUnlinkPrev = 737;
inline constexpr int32_t kStepVoidUnlinkNext = 738;
inline constexpr int32_t kStepVoidDelAll = 739;

// The flag byte at 24 of a polyline void's block 3.
inline constexpr uint8_t kPlineVoidClosed = 1;
inline constexpr uint8_t kPlineVoidHasVoids = 2;
inline constexpr uint8_t kPlineVoidPl2 = 4;

// The entity properties of an owner (ent_getprops, or the owner's fields).
void VoidOwnerProps(EntProps& props, const EntRecord& owner);

// How a void chain reads and rewrites its members.
struct VoidChainOps {
  bool (*read)(EntRecord& v, lgl_addr addr, TKVAddrSpace* space);
  bool (*update)(EntRecord& v);
  int32_t maxBlocks;  // the longest chain a member can have
};
void VoidChainLink(const VoidChainOps& ops, EntRecord& v, lgl_addr& first, lgl_addr& last, TKVAddrSpace* space);
// Joins the neighbours of v (both read and checked before either is
// written) and sets the anchors.
void VoidChainUnlink(const VoidChainOps& ops, EntRecord& v, lgl_addr& first, lgl_addr& last, TKVAddrSpace* space);
// Releases at most ops.maxBlocks blocks from head, stopping at a link that
// names no used block; true when any was released.
bool VoidChainFree(const VoidChainOps& ops, TKVAddrSpace* space, lgl_addr head);
// Addresses of the chain's members from first, in order; a loop or a link
// that names no used block ends the list.
std::vector<lgl_addr> VoidChainAddrs(TKVAddrSpace* space, lgl_addr first);

// Block 1 of a void: links, kind and properties.
void VoidPutBlock1(uint8_t* b, const EntRecord& v);
void VoidGetBlock1(const uint8_t* b, EntRecord& v);
// Starts reading a void at addr whose block 1 (read into b) carries
// storedKind: a cleared record with block 1's fields, window line type 1,
// factor 8 and the identity matrix. False, with v untouched, for a nil
// address, an unreadable block and another kind.
bool VoidReadBlock1(EntRecord& v, lgl_addr addr, TKVAddrSpace* space, uint8_t storedKind,
                    uint8_t (&b)[kBlockSize]);
// The 28 bytes of layer, extra words and selection bits at 8 of block 2.
void VoidPutLayerBytes(uint8_t* b, const EntRecord& v);
void VoidGetLayerBytes(const uint8_t* b, EntRecord& v);

// ---- polyline voids ------------------------------------------------------------------------

// False for a nil or unreadable address and for a stored kind that is not
// 25; else the three blocks are read.
bool plvoid_read(EntRecord& v, lgl_addr addr, TKVAddrSpace* space);

// Boundary walk over a polyline: the outline first, then every void. The
// first call (firstCall set) gives the polyline's own vertex anchors and sets
// curVoid to its first void; each later call reads the void at curVoid,
// gives its anchors and moves curVoid on. firstCall is cleared by every
// call. False at the end of the chain. A void whose back link does not name
// the void before it ends the walk, so a chain whose links loop is walked
// once.
bool pline_nextbound(bool& firstCall, const EntRecord& pline, lgl_addr& curVoid, lgl_addr& lastVert,
                     lgl_addr& firstVert);

}  // namespace krvn
