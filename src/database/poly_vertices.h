// Polyline vertices: the doubly linked vertex chains that polylines (and
// each of their voids) keep in their address space. The owner holds the
// addresses of the first and last vertex. Every vertex starts a segment that
// runs to the next vertex, and from the last vertex back to the first; a
// segment is straight or a circular arc given by its bulge, the tangent of a
// quarter of its included angle (positive: counter-clockwise).
//
// Records are handled by value: read into a PvertRecord, changed, written
// back. A vertex occupies one 64-byte block of its own.
//
// Reading never trusts the drawing: every walk over a chain stops at a link
// that does not name a used block and at a link back to a vertex it has
// already visited, so a damaged chain ends instead of looping or reading
// leftovers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/db_errors.h"
#include "database/entity_record.h"

namespace krvn {

// Sets the step code a database error names (StepCode) for the length of
// an operation and puts the previous one back when the operation ends.
class StepCodeScope {
 public:
  explicit StepCodeScope(int32_t code) : saved_(StepCode) { StepCode = code; }
  ~StepCodeScope() { StepCode = saved_; }
  void Set(int32_t code) { StepCode = code; }
  StepCodeScope(const StepCodeScope&) = delete;
  StepCodeScope& operator=(const StepCodeScope&) = delete;

 private:
  int32_t saved_;
};

// ---- The vertex record ------------------------------------------------------------------

inline constexpr int32_t kPvertStraight = 0;
inline constexpr int32_t kPvertArc = 1;

#pragma pack(push, 1)
struct PvertRecord {
  AddrSpaceId addrSpace;  // the space that holds the vertex
  lgl_addr addr;          // its block
  lgl_addr next;          // nil for the last vertex
  lgl_addr prev;          // nil for the first vertex
  int32_t shape;          // kPvertStraight or kPvertArc
  point pnt;              // the vertex
  double bulge;           // 0.0 for a straight segment
  point nextPnt;          // end of the segment (filled on reading, not stored)
  uint8_t isLast;         // 1: nextPnt came from the first vertex (not stored)
  uint8_t segFlag;        // 0 or 1, a flag of the segment kept for the polyline commands
};
#pragma pack(pop)
static_assert(sizeof(PvertRecord) == 90 && std::is_trivially_copyable_v<PvertRecord>);
static_assert(offsetof(PvertRecord, addr) == 4 && offsetof(PvertRecord, shape) == 28);
static_assert(offsetof(PvertRecord, pnt) == 32 && offsetof(PvertRecord, bulge) == 56);
static_assert(offsetof(PvertRecord, nextPnt) == 64 && offsetof(PvertRecord, isLast) == 88);

// The stored vertex, one block: link (unused) at 0, next 8, prev 16, shape
// byte 24, segment flag byte 26, bulge 32, point 40.
inline constexpr size_t kPvertStoredNext = 8;
inline constexpr size_t kPvertStoredPrev = 16;
inline constexpr size_t kPvertStoredShape = 24;
inline constexpr size_t kPvertStoredFlag = 26;
inline constexpr size_t kPvertStoredBulge = 32;
inline constexpr size_t kPvertStoredPoint = 40;

// An arc whose bulge is smaller than this in magnitude reads as straight.
inline constexpr double kPvertMinBulge = 1e-10;

// ---- Records --------------------------------------------------------------------------------

// Nil addresses, the active drawing's space, straight, points at the origin.
void polyvert_init(PvertRecord& v);
void polyvert_initin(TKVAddrSpace* space, PvertRecord& v);

// Reads the vertex at addr of the chain that starts at first. nextPnt is the
// next vertex's point or, for the last vertex, the first vertex's (isLast 1;
// a first vertex that cannot be read gives the vertex's own point). False
// for a nil or unreadable address, and for a next link that names no
// readable vertex: the chain ends before that vertex. While the repair
// switch is on such a link counts as nil instead (polyvert_readsafe), so the
// last readable vertex closes to the first.
bool polyvert_read(PvertRecord& v, lgl_addr addr, lgl_addr first, TKVAddrSpace* space);
bool polyvert_readsafe(PvertRecord& v, lgl_addr addr, lgl_addr first, TKVAddrSpace* space);
// In the active drawing.
bool polyvert_get(PvertRecord& v, lgl_addr addr, lgl_addr first);
// The same, raising database error 704 when the vertex cannot be read.
void polyvert_getorfail(PvertRecord& v, lgl_addr addr, lgl_addr first);
void polyvert_readorfail(PvertRecord& v, lgl_addr addr, lgl_addr first, TKVAddrSpace* space);

// Writes the stored fields into the vertex's block; withUndo records the
// change first.
void polyvert_write(const PvertRecord& v, bool withUndo);
void polyvert_update(const PvertRecord& v);

// ---- Walking a chain ----------------------------------------------------------------------

// Visits the vertices of a chain in order, each read as polyvert_read reads
// it (nextPnt and isLast filled). Ends at the chain's end, at an unreadable
// vertex and at a link back to a vertex already visited.
class PvertWalk {
 public:
  PvertWalk(TKVAddrSpace* space, lgl_addr first);
  // The next vertex; false when the walk has ended.
  bool Next(PvertRecord& v);

 private:
  TKVAddrSpace* space_;
  lgl_addr first_;
  lgl_addr cur_;
  ChainWalkGuard guard_;
};

// Every vertex of the chain, as PvertWalk gives them.
std::vector<PvertRecord> polyvert_readchain(TKVAddrSpace* space, lgl_addr first);

// ---- Chains -----------------------------------------------------------------------------------

// Appends the vertex to the chain in space: a fresh block, linked after the
// last vertex (error 701 when that cannot be read). False, with nothing
// linked, when no block can be had.
bool polyvert_addin(PvertRecord& v, lgl_addr& first, lgl_addr& last, TKVAddrSpace* space);
bool polyvert_add(PvertRecord& v, lgl_addr& first, lgl_addr& last);
// polyvert_addin of each of the n records in turn, stopping at the first
// that cannot be added (false then; those before it stay in the chain).
// Each vertex after the first of the run links to the one written just
// before it without reading it back; what is stored is the same.
bool polyvert_addrun(PvertRecord* v, size_t n, lgl_addr& first, lgl_addr& last, TKVAddrSpace* space);
// Links a new vertex of the active drawing after the vertex at after; a nil
// or unreadable after makes it the new first vertex.
bool polyvert_ins(PvertRecord& v, lgl_addr after, lgl_addr& first, lgl_addr& last);
// Unlinks the vertex (read beforehand, in its own space) and releases its
// block. Neighbours that cannot be read are passed over: an anchor then
// becomes nil rather than naming them. False when the vertex's own address
// is not a block that can be released.
bool polyvert_del(PvertRecord& v, lgl_addr& first, lgl_addr& last);
// Deletes the vertices from first until the chain is empty; both anchors
// end nil even when the chain is damaged.
void polyvert_delall(TKVAddrSpace* space, lgl_addr& first, lgl_addr& last);
// Appends a copy of every source vertex to the target chain; false at the
// first vertex that cannot be added.
bool polyvert_copychain(lgl_addr sourceFirst, lgl_addr& targetFirst, lgl_addr& targetLast, TKVAddrSpace* targetSpace,
                        TKVAddrSpace* sourceSpace);
bool polyvert_copy(lgl_addr sourceFirst, lgl_addr& targetFirst, lgl_addr& targetLast, TKVAddrSpace* targetSpace,
                   TKVAddrSpace* sourceSpace);
// Vertices readable from first along the next links (active drawing / space).
int32_t polyvert_count(lgl_addr first);
int32_t polyvert_countin(TKVAddrSpace* space, lgl_addr first);

// ---- Bulge maths ------------------------------------------------------------------------------

// The arc of the segment from p1 to p2 with bulge b: centre (z of p1),
// radius, start angle (towards p1) and end angle (towards p2) through
// fixangs, and whether it runs counter-clockwise (b > 0). A bulge of 0 or
// one that is not a finite number has no arc: centre p1, radius 0, angles
// 0 and 2 pi.
void bulgearc_calc(point p1, point p2, double b, point& centre, double& radius, double& startAng, double& endAng,
                   bool& ccw);
// The bulge and end vertices of the arc of centre and radius from start
// angle s to end angle e; ccw false makes the segment run clockwise from the
// start vertex to the end vertex over the rest of the circle.
void arc2bulge_calc(point centre, double radius, double s, double e, bool ccw, point& startPnt, point& endPnt,
                    double& bulge);
// The exported wrappers.
void bulge_to_arc(point p1, point p2, double b, point& centre, double& radius, double& startAng, double& endAng,
                  bool& ccw);
void arc_to_bulge(point centre, double radius, double s, double e, bool ccw, point& startPnt, point& endPnt,
                  double& bulge);

// ---- Conversions --------------------------------------------------------------------------------

// The segment as a line (kind 1) or an arc (kind 4) of the current
// properties.
void polyvert2ent(const PvertRecord& v, EntRecord& e);
// A line (1, 8), arc (4) or point (5) as a segment; other kinds leave the
// vertex as it is.
void ent2polyvert(const EntRecord& e, PvertRecord& v, bool ccw);

// ---- Distances (squared, in plan) ------------------------------------------------------------

// Squared plan distance from p to the arc of centre and radius running
// counter-clockwise from start to end.
double dis_from_arc(point centre, double radius, double startAng, double endAng, point p);
double disfrompolyvert(const PvertRecord& v, point p);
// The smallest distance over the chain's segments; the closing segment
// counts only with closingToo. 2147483647.0 when no segment counts.
double polyvert_mindist(TKVAddrSpace* space, lgl_addr first, point p, bool closingToo);
// The vertex whose segment is nearest (first of equals); out untouched when
// no segment counts.
void polyvert_nearest(TKVAddrSpace* space, lgl_addr first, PvertRecord& out, point p, bool closingToo);

// ---- Whole chains, polylines and the drawing ---------------------------------------------------

// Deletes (with undo) every vertex whose point equals its segment's end (the
// last vertex is compared with the first). A chain keeps at least one
// vertex. Gives the number deleted.
int32_t polyvert_dedupchain(TKVAddrSpace* space, lgl_addr& first, lgl_addr& last);
// Applies the polyline's own matrix to the vertices of its outline and of
// its voids (with undo), moves z1 and z2 by its z translation, scales the
// size of its arrow attribute and makes the matrix the identity. The caller
// stores the polyline.
void pline_bakematrix(EntRecord& e);
// A text entity (kind 7) for a label kept in an attribute-sized record; the
// text itself is left to the caller.
void atrtext2ent(const AtrRecord& label, const EntRecord& e, EntRecord& text);

// ---- Chains built by input -----------------------------------------------------------------------

// Appends a straight vertex at p behind the chain's last vertex (the
// previous last segment becomes straight). Error 41 of the second message
// file, and false, when it cannot.
bool polyvert_addstraight(point p, lgl_addr& first, lgl_addr& last);
// The four rectangle corners from W and V, unrotated or along the rotated
// snap, normalised counter-clockwise from the lowest corner.
void plin_rect_corners(point w, point v, bool rotated, double snapAngle, point out[4]);

}  // namespace krvn
