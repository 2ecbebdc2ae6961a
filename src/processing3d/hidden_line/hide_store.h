// The hidden-line store: a temporary paged address space made for one run,
// holding what the collection pass projected (face groups with their faces
// and cut-outs, edge groups with their segments) and the pieces the
// visibility pass still has to test. Every record is a chain of 64-byte
// blocks whose first 8 bytes link onwards; a record is put in front of its
// chain, so chains are read newest first.
//
// Each block has its own packed layout below; the writers fill a block in
// memory and copy it into the page, the readers copy it out again, so no
// reference into a page frame outlives one call.
//
// A face's vertex count is kept twice: in its one-byte header field, where
// 256 wraps to 0, and as an int32 in the plane block (cut-outs: in the
// header), which is the one read back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "core/drawing_state.h"
#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/address_space.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "processing3d/tessellation/tess_contract.h"

namespace krvn {

// ---- stored blocks ------------------------------------------------------------------

#pragma pack(push, 1)
struct HideGroupHead {     // block 1 of a group header
  lgl_addr link;           // 0: block 2
  lgl_addr firstItem;      // 8: head of the group's item chain
  int32_t colour;          // 16: negated while the faceless flag is clear
  int32_t ltype;           // 20
  int32_t weight;          // 24
  int32_t pen;             // 28
  double minX;             // 32
  double minY;             // 40
  double maxX;             // 48
  double maxY;             // 56
};
struct HideGroupTail {     // block 2
  lgl_addr next;           // 0: the group stored before this one
  double spacing;          // 8
  double overshoot;        // 16
  double factor;           // 24
  uint8_t display;         // 32
  uint8_t unused[31];
};
struct HideGroupRec {
  HideGroupHead head;
  HideGroupTail tail;
};

struct HideFaceHeader {
  lgl_addr next;           // 0: next item of the group
  lgl_addr plane;          // 8: the plane block
  lgl_addr cuts;           // 16: head of the cut-out chain
  double minX;             // 24
  double maxX;             // 32
  double minY;             // 40
  double maxY;             // 48
  uint8_t kind;            // 56: 2
  uint8_t count;           // 57: low byte of the vertex count
  uint8_t blocks;          // 58: vertex blocks
  uint8_t convex;          // 59
  uint8_t unused[4];
};
struct HideFacePlane {
  lgl_addr firstVertex;    // 0
  double a, b, c, d;       // 8
  int32_t facing;          // 40
  int32_t count;           // 44: the whole vertex count
  lgl_addr source;         // 48
  uint8_t unused[8];
};
struct HideFaceRec {
  HideFaceHeader header;
  HideFacePlane plane;
};

struct HideVertexBlock {
  lgl_addr next;           // 0
  point v1;                // 8: vertex 2k+1
  point v2;                // 32: vertex 2k+2
  uint8_t edge1;           // 56: bit 0, the edge from v1 is drawn
  uint8_t edge2;           // 57
  uint8_t unused[6];
};

struct HideSegRec {
  lgl_addr next;           // 0
  point p1;                // 8
  point p2;                // 32
  uint8_t kind;            // 56: 1
  uint8_t unused[7];
};

struct HideCutRec {
  lgl_addr next;           // 0: next cut-out
  lgl_addr firstVertex;    // 8
  lgl_addr source;         // 16
  uint8_t count;           // 24: low byte of the vertex count
  uint8_t blocks;          // 25
  uint8_t convex;          // 26
  uint8_t unused;          // 27
  int32_t wideCount;       // 28: the whole vertex count
  double minX;             // 32
  double minY;             // 40
  double maxX;             // 48
  double maxY;             // 56
};

struct HidePieceHead {
  lgl_addr link;           // 0: block 2
  point p1;                // 8
  point p2;                // 32
  uint8_t zero[8];         // 56
};
struct HidePieceTail {
  lgl_addr next;           // 0: next pending piece
  lgl_addr item;           // 8: the item the piece comes from
  lgl_addr face;           // 16: the face that split it
  lgl_addr group;          // 24: the group header where testing resumes
  uint8_t zero[32];
};
struct HidePieceRec {
  HidePieceHead head;
  HidePieceTail tail;
};
#pragma pack(pop)

static_assert(sizeof(HideGroupHead) == 64 && sizeof(HideGroupTail) == 64 && sizeof(HideGroupRec) == 128);
static_assert(offsetof(HideGroupHead, colour) == 16 && offsetof(HideGroupHead, minX) == 32);
static_assert(offsetof(HideGroupHead, maxY) == 56 && offsetof(HideGroupTail, spacing) == 8);
static_assert(offsetof(HideGroupTail, factor) == 24 && offsetof(HideGroupTail, display) == 32);
static_assert(sizeof(HideFaceHeader) == 64 && sizeof(HideFacePlane) == 64 && sizeof(HideFaceRec) == 128);
static_assert(offsetof(HideFaceHeader, cuts) == 16 && offsetof(HideFaceHeader, minX) == 24);
static_assert(offsetof(HideFaceHeader, maxY) == 48 && offsetof(HideFaceHeader, kind) == 56);
static_assert(offsetof(HideFaceHeader, convex) == 59 && offsetof(HideFacePlane, a) == 8);
static_assert(offsetof(HideFacePlane, facing) == 40 && offsetof(HideFacePlane, count) == 44);
static_assert(offsetof(HideFacePlane, source) == 48);
static_assert(sizeof(HideVertexBlock) == 64 && offsetof(HideVertexBlock, v2) == 32);
static_assert(offsetof(HideVertexBlock, edge1) == 56 && offsetof(HideVertexBlock, edge2) == 57);
static_assert(sizeof(HideSegRec) == 64 && offsetof(HideSegRec, p2) == 32 && offsetof(HideSegRec, kind) == 56);
static_assert(sizeof(HideCutRec) == 64 && offsetof(HideCutRec, source) == 16);
static_assert(offsetof(HideCutRec, count) == 24 && offsetof(HideCutRec, wideCount) == 28);
static_assert(offsetof(HideCutRec, minX) == 32 && offsetof(HideCutRec, maxY) == 56);
static_assert(sizeof(HidePieceHead) == 64 && sizeof(HidePieceTail) == 64 && sizeof(HidePieceRec) == 128);
static_assert(offsetof(HidePieceTail, group) == 24);

// ---- work records --------------------------------------------------------------------

inline constexpr int32_t kHideItemSegment = 1;
inline constexpr int32_t kHideItemFace = 2;
inline constexpr int32_t kHideMaxVerts = 256;

struct HideItem {
  int32_t kind;            // 1 segment, 2 face
  lgl_addr own;
  lgl_addr next;
  lgl_addr firstVertex;
  lgl_addr cuts;
  lgl_addr source;
  uint8_t convex;
  int32_t count;           // at most 256
  int32_t blocks;
  int32_t facing;
  point boxMax;
  point boxMin;
  double plane[4];
  point verts[kHideMaxVerts];
  uint8_t edges[kHideMaxVerts];
};

// A group header as the passes read it.
struct HideGroupView {
  lgl_addr own;
  lgl_addr next;
  lgl_addr firstItem;
  bool faceless;
  EntProps props;
  point boxMin;
  point boxMax;
};

// The group being built by the collection pass.
struct HideGroupBuild {
  lgl_addr items;
  EntProps props;
  bool faceless;
  bool holds;
  bool boxEmpty;
  point boxMin;
  point boxMax;
};

struct HideState {
  HideGroupBuild edge;
  HideGroupBuild face;
  HideItem seg;
  HideItem cut;
  HideItem item;
  lgl_addr pendingCuts;
  mat4 cube;
  mat4 cubeInverse;
  bool noInverse;
};
// Set by the collection pass while it runs, null otherwise.
extern HideState* HideCurrentState;

// ---- the store ------------------------------------------------------------------------

// The store's address space while a run has it open, else null.
TKVAddrSpace* HideStore();
// Creates the store (in folder entry 11, a file of its own named after
// message -341 with a unique part, removed again by hide_tmp_close), counts the
// mode's entities with a 3D form into HideEntTotal and sets the tolerance
// from their plan extent in the current view. False when the store cannot
// be created.
bool hide_tmp_open(const ModeRecord& mode);
// Closes the store and deletes its file.
void hide_tmp_close();
// The tolerance from a plan extent: the larger side over HideTolDivisor,
// 0.01 when there is none.
void HideSetTolerance(bool any, double width, double height);

// A budget of blocks the store may hand out (0: none). A store on a real
// disk is full only when the disk is; the budget lets a caller meet that
// case without filling one.
void SetHideStoreBlockLimit(int32_t blocks);

// Puts n fresh blocks in a chain of their own; false (message 4584) when
// the store has no room.
bool HideAllocBlocks(lgl_addr& first, int32_t n);
// Copies a block out of or into the store; false when the address is not
// a block of it.
bool HideReadBlock(lgl_addr addr, void* block64);
bool HideWriteBlock(lgl_addr addr, const void* block64);

// ---- writers --------------------------------------------------------------------------

// A face (HideFaceRec and its vertex blocks) or a segment (HideSegRec) in
// front of the chain at head; the item's own and next addresses are set.
// Other kinds, or no room: false, nothing changed.
bool StoreFace(HideItem& item, lgl_addr& head);
// A cut-out (HideCutRec and its vertex blocks) in front of the chain.
bool StoreFaceList(HideItem& item, lgl_addr& head);
// A group header in front of the chain.
bool StorePolygonHead(const HideGroupBuild& group, lgl_addr& head);

// A pending piece (HidePieceRec) in front of the chain at head.
bool StorePiece(point a, point b, lgl_addr item, lgl_addr face, lgl_addr group, lgl_addr& head);

// ---- readers --------------------------------------------------------------------------

bool HideReadGroup(lgl_addr addr, HideGroupView& g);
// The item at addr: its header fields, and with vertices its vertex list.
bool HideReadItem(lgl_addr addr, HideItem& item, bool vertices);
// The corners of a face item that was read without them (same as reading
// the item again with its vertices, without reading its header again).
bool HideReadItemVertices(HideItem& item);
// A cut-out and its vertices.
bool HideReadCut(lgl_addr addr, HideItem& cut);

// ---- break polling ----

// The passes poll for a user break through this; by default the key
// queue's brkpoll. Tests put their own in to break at a chosen point.
using HideBreakPollFn = int32_t (*)();
void SetHideBreakPoll(HideBreakPollFn fn);
int32_t HideBreakPoll();

// ---- progress -------------------------------------------------------------------------

// The progress text of the current pass: text, whose length is remembered,
// then tail, whose first three characters take the percentage.
void HideProgressBegin(const std::string& text, const std::string& tail);
// Writes done x 100 div total into the three places (nothing when total is
// 0, when quiet, or when the percent is the last one shown and not 0).
void HideProgressShow(int32_t done, int32_t total, bool quiet);
std::string HideProgressText();

// ---- the group hooks ------------------------------------------------------------------

// The hook object the tessellators call while a context collects.
TessHideHooks& HideGroupHooks();

// Whether an entity kind has a 3D form (the entities hidden-line removal
// and the quick shader take).
bool isEntType3d(int32_t kind);

}  // namespace krvn
