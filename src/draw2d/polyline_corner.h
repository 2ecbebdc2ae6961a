// The polyline editor's corner fillet (Shift+F6) and chamfer (Shift+F7):
// the user picks two adjacent segments of one polyline, and the
// corner between them is rounded with the drawing's FilletRadius or bevelled
// with ChamferDist1 (along the first pick's segment) and ChamferDist2.
//
// The polyline is not edited in place: it is exploded into lines and arcs,
// the two pieces at the corner are filleted or chamfered with the line and
// arc engines, and the pieces are joined again into a polyline that gets
// back the old one's voids, attributes, hatch, solid flag, elevations and
// matrix. The whole change is one undo step; a corner that fails after the
// explode is taken back whole, voids included.
//
// A fillet may also join a straight segment to an arc segment, or two arc
// segments. A chamfer needs two straight segments (error 5175).
#pragma once

#include <cstdint>

#include "database/entity_record.h"
#include "draw2d/polyline_edit.h"
#include "draw2d/polyline_voids.h"

namespace krvn {

// Sub-states of the editor.
inline constexpr int32_t kPeCornerFirst = 20;
inline constexpr int32_t kPeCornerSecond = 21;
inline constexpr int32_t kPeCornerRadius = 22;
inline constexpr int32_t kPeCornerDist1 = 23;
inline constexpr int32_t kPeCornerDist2 = 24;
// The fillet between two arc segments, worked out at once with the polyline
// shown picked.
inline constexpr int32_t kPeCornerArcs = 27;

inline constexpr int32_t kMsgCornerTooLarge = 3590;
inline constexpr int32_t kMsgCornerTooSmall = 3591;
inline constexpr int32_t kMsgCornerVoidFirst = 3608;
inline constexpr int32_t kMsgCornerVoidSecond = 3609;
inline constexpr int32_t kMsgCornerOtherPline = 3610;
inline constexpr int32_t kMsgCornerPromptFillet = 3626;
inline constexpr int32_t kMsgCornerPromptChamfer = 3627;
inline constexpr int32_t kMsgCornerPromptSecond = 3628;
inline constexpr int32_t kMsgCornerNotAdjacent = 5174;
inline constexpr int32_t kMsgCornerNotStraight = 5175;
inline constexpr int32_t kMsgCornerParallel = 451;

// Shift+F6 (fillet) or Shift+F7 (chamfer) in the editor's main sub-state.
void pline_corner_start(PolyEditState& s, bool fillet);
// Labels, prompt and request of the corner sub-states.
int32_t pline_corner_show(PolyEditState& s);
// What the request of a corner sub-state brought back.
void pline_corner_input(PolyEditState& s);
// The corner between the editor's two picked segments (corner1 at pick1,
// corner2 at pick2); false with its error written when refused, the
// drawing then as it was.
bool pline_corner_run(PolyEditState& s);

// ---- the pieces of the corner operation ----

// The selection sets the operation works with.
inline constexpr int32_t kSetCornerPieces = 15;
inline constexpr int32_t kSetCornerVoids = 14;
inline constexpr int32_t kSetCornerScratch = 12;

// The end point pieces a and b share: a's start when it lies on b's start
// or end (within bnd_pixtol), else a's end when it does; false otherwise.
bool corner_commonpt(const EntRecord& a, const EntRecord& b, point& out);
// The point a tenth of the way along the line or arc from the given end;
// false (out at the origin) when the point is neither end.
bool ent_tenthpt(const EntRecord& piece, point end, point& out);
// Explodes the outline (the closing segment only when closed) into lines
// and arcs with the polyline's properties, z base and z height, on its
// layer, each drawn and added to the set; the pieces of the two segment
// records come back in pieceA and pieceB. The polyline is deleted. True
// when both segments were found; a damaged chain explodes nothing (error
// 41 of the second file).
bool pline_explode_set(EntRecord& pline, int32_t set, const PvertRecord& first, const PvertRecord& second,
                       EntRecord& pieceA, EntRecord& pieceB);
// The corner of two lines: the crossing x of the endless lines and the
// direction from x along each towards its picked part; sides bit 0 when
// the turn from dirA to dirB is counter-clockwise. False with error 451
// when a line is shorter than 1 or the two are parallel.
bool corner_analyse(const EntRecord& a, const EntRecord& b, point pA, point& x, double& dirA, double& dirB,
                    int32_t& sides, point pB);
// The fillet of FilletRadius between two lines: 0 made (a radius of 0 only
// trims the lines to meet), 1 the radius does not fit the lines, 2 the
// corner analysis failed or the radius is not usable. With addToSet the
// arc joins the set.
int32_t fillet_linlin(EntRecord& a, EntRecord& b, point pA, int32_t set, bool addToSet, point pB);
// Fillet results 1 and 2 as errors 3590 and 3591.
void corner_errmsg(int32_t result);
// Fillets two pieces (line-line, line-arc either way, arc-arc) with
// FilletTrim forced on; the fillet joins the pieces set. False with the
// error written when it could not be made.
bool corner_fillet(EntRecord& a, EntRecord& b, point ref, PolyEditState& s);
// Chamfers two lines by ChamferDist1 (along a) and ChamferDist2.
bool corner_chamfer(EntRecord& a, EntRecord& b, PolyEditState& s);
// A point a tenth of the way along a piece of set a from an end no other
// piece of the set shares (set b is scratch); false when every end is
// shared.
bool chain_freeend(int32_t a, int32_t b, point& out);
// Joins the pieces of the set into polylines again (an open chain from
// its free end), giving each the voids of set 14, the collected
// attributes, the hatch, the solid flag and the elevations the editor
// saved. draw: each rebuilt polyline is drawn with its hatch.
bool corner_rejoin(int32_t pieces, int32_t scratch, bool draw, PolyEditState& s);

}  // namespace krvn
