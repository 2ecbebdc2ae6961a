// The polyline editor's vertex and segment edits: insert, delete and move a
// vertex, move a vertex with its two segments, move a segment parallel, bend
// a segment into an arc through a point, straighten or reshape an arc, and
// raise or lower the z base or z height. A segment or vertex of a void
// changes the void's chain and the void record is written instead of the
// polyline. Each edit is one undo step.
//
// Every check runs before the chain changes, so a failed edit leaves the
// polyline as it was. Deleting a vertex of a triangular void deletes the
// void: two vertices enclose nothing.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/poly_vertices.h"
#include "draw2d/polyline_edit.h"

namespace krvn {

inline constexpr int32_t kMsgPeInserted = 3594;
inline constexpr int32_t kMsgPeDeleted = 3596;
inline constexpr int32_t kMsgPeMoved = 3597;
inline constexpr int32_t kMsgPeStraightened = 3598;
inline constexpr int32_t kMsgPeBulged = 3601;
inline constexpr int32_t kMsgPeReshaped = 3602;
inline constexpr int32_t kMsgPeSegmentsMoved = 3605;
inline constexpr int32_t kMsgPeCheckFailed = 3606;
inline constexpr int32_t kMsgPeCollinear = 3607;
inline constexpr int32_t kMsgPeNoVertex = 3613;
inline constexpr int32_t kMsgPeArcSegment = 3615;
inline constexpr int32_t kMsgPeStraightSegment = 3616;
inline constexpr int32_t kMsgPeNoSegment = 3621;
inline constexpr int32_t kMsgPePlineDeleted = 3579;

// The first pick of a two-pick mode, made at the editor's first pick point:
// the segment or vertex it needs, checked. True when the mode now waits for
// its second pick; false when it is done (F9 straightening an arc) or
// refused (its error written).
bool pline_firstpick(PolyEditState& s);
// Takes the live preview of the second pick off the drag engine.
void pline_preview_stop();
// The second pick: the mode's operation at the second pick point.
void pline_secondpick(PolyEditState& s);
// Delete vertex: the vertex nearest the first pick point goes at once.
void pline_delete_at(PolyEditState& s);

bool pline_vtxinsert(PolyEditState& s);
bool pline_vtxdelete(PolyEditState& s);
bool pline_vtxmove(PolyEditState& s);
bool pline_cornercheck(PolyEditState& s);
bool pline_cornermove(PolyEditState& s);
bool pline_segcheck(PolyEditState& s);
bool pline_segmove(PolyEditState& s);
bool pline_segarc(PolyEditState& s);
void pline_segstraight(PolyEditState& s);
bool pline_elevation(PolyEditState& s);
// The bulges of the two arcs an arc segment from start to end (bulge b)
// splits into at q.
void pline_bulgesplit(point start, point end, double b, point q, double& b1, double& b2);
// Outline area and length (voids counted when they can be); 0 and 0 for
// anything that is not a polyline with vertices.
void pline_readout_base(const EntRecord& pline, double& perimeter, double& area);
// The readout less the length and signed area terms of the given segments:
// all four, or those of the three whose flags are set.
void pline_readout_less4(const PvertRecord segs[4], double& perimeter, double& area);
void pline_readout_less(const PvertRecord segs[3], double& perimeter, double& area, bool use1, bool use2,
                        bool use3);
// A temporary point marker (not stored) at p: where a check found the
// chain unfit for the edit. The next redraw takes it off.
void pline_marker(point p);
// Exchanges of two values (swap_addr: two 8-byte values, such as an arc's
// two angles; swap_dbl is the fillet solver's).
void swap_pt(point& a, point& b);
void swap_addr(double& a, double& b);

}  // namespace krvn
