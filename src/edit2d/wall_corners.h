// Where two walls of the wall-line mode meet: the plane routines the T- and
// cross-intersection commands share, the pick of a wall line and of the
// side of its wall, the corner candidates collected over every pair of
// lines of two walls, and the trim, split and clean-up of the lines once
// the candidates are chosen.
//
// In wall-line mode a wall is a group of lines and arcs tagged 100 with the
// wall's number, each line's signed place across the wall (0 for an end
// cap) and the wall's line count in its header words. Only lines and arcs
// take part; every routine passes other kinds by. Everything works in plan;
// z is carried.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

class TKVWalls;

// ---- plane routines ------------------------------------------------------------------------------

// Squared plan distance from p to the endless line a-b, and the foot of
// the perpendicular in x and y of foot. A line shorter than 1e-12 gives the
// squared distance to a and leaves foot as it was.
double line_foot_distsq(point a, point b, point p, point& foot);
// x and y of out := the point at distance d from a towards b; returns the
// difference between the plan distance a-b and d.
double pnt_toward(point a, point b, point& out, double d);
// With start < end, the angle brought into [start, start + 2 pi); false
// (angle untouched) otherwise.
bool ang_into_window(double& angle, double start, double end);
// The crossings of the endless line with the arc's full circle, P1 with the
// smaller angle a1 (both in [0, 2 pi)). False when they do not cross.
bool circle_line_isect(const EntRecord& arc, const EntRecord& line, point& p1, point& p2, double& a1,
                       double& a2);
// The crossing angles of two full circles: a1 on A meets b2 on B, a2 meets
// b1. False unless rA + rB exceeds the centres' distance; concentric circles
// give false. A circle inside the other still gives angles (clamped).
bool circle_circle_isect(const EntRecord& a, const EntRecord& b, double& a1, double& a2, double& b1,
                         double& b2);
// 1 start point, 2 end point, 3 q3, 4 q4: the nearest to pick (a later one
// only when strictly nearer).
int32_t arc_nearest_of4(const EntRecord& arc, point q3, point q4, point pick);

// ---- wall lines ----------------------------------------------------------------------------------

inline bool IsWallLineOrArc(const EntRecord& e) {
  return (e.kind == kEntLine || e.kind == kEntArc) && WallTag(e) == kWallTagLine;
}
// The nearest entity at the pick in the layer-search scope, silently; true
// when it is a tagged wall line or arc whose numbers can be worked.
bool wall_line_pick(point pick, EntRecord& e);
// The side of e's wall (-1, +1) on which the pick lies; false when a side
// has no line or the pick lies inside the wall.
bool wall_side_of_pick(const EntRecord& e, point pick, int32_t& side);

struct CornerCandidate {
  uint8_t found;
  EntRecord entity;
  uint8_t onSegment;
  uint8_t endSelector;  // 1 the first end (p1, start angle), 0 the second
  double reach;
  point corner;
  double angle;
};
struct CornerPair {
  CornerCandidate first;
  CornerCandidate second;
};

void corner_line_line(const EntRecord& a, const EntRecord& b, point pickA, point pickB, CornerPair& pair);
void corner_line_arc(const EntRecord& line, const EntRecord& arc, point pickL, point pickC, CornerCandidate& candL,
                     CornerCandidate& candC);
void corner_arc_arc(const EntRecord& a, const EntRecord& b, point pickA, point pickB, CornerPair& pair);
// Dispatch by kinds; the first candidate always belongs to a.
void corner_candidates(const EntRecord& a, const EntRecord& b, point pickA, point pickB, CornerPair& pair);
// Writes the candidate into its entity copy; with report, old receives the
// end that moves.
void corner_apply(CornerCandidate& c, bool report, point& old);
// Cuts the candidate's entity between its corner and the other's; the far
// piece joins wall number wallNo at position pos with count.
void wall_split(const CornerCandidate& c, const CornerCandidate& other, int32_t wallNo, int32_t pos, int32_t count,
                bool relink);
// Deletes the lines of e's wall that lie beyond the corner x (seen from the
// pick) and the end caps at the old end.
void wall_remove_leftovers(const EntRecord& e, point x, point pick, point old);

// ---- smart walls -----------------------------------------------------------------------------

// The end of a smart wall at its picked segment moves to x (x and y; its z
// kept) and is marked joined: of a two-point wall point 1 when side is set,
// else point 0; of a longer wall point 0 for the first segment, else the
// last point. Stored inside a time-stamp bracket and drawn.
void wall_end_to(EntRecord& wall, int32_t segment, bool side, point x);
// Point 1 (second) or point 0 of a smart wall moves to p in plan; stored
// and drawn.
void wall_set_end(EntRecord& wall, bool second, point p);
// Two smart walls trimmed or extended to the crossing of their picked end
// segments; nothing changes when both picks lie on one segment of one wall
// or a picked segment is not an end segment.
void trim2ln_walls(const EntRecord& w1, const EntRecord& w2, point pick1, point pick2);

// Calls fn for every entity of e's group from its head, read before fn
// runs; stops at the group end, a nil link or an unreadable entity.
template <typename Fn>
void ForEachInWallGroup(const EntRecord& e, Fn&& fn);

// The group walk behind ForEachInWallGroup: at most this many entities.
inline constexpr int32_t kWallGroupMax = 100000;
bool wall_group_first(const EntRecord& e, EntRecord& head);
bool wall_group_next(EntRecord& cur);

template <typename Fn>
void ForEachInWallGroup(const EntRecord& e, Fn&& fn) {
  EntRecord cur;
  if (!wall_group_first(e, cur)) return;
  for (int32_t n = 0; n < kWallGroupMax; ++n) {
    EntRecord here = cur;
    const bool more = !here.grpend && wall_group_next(cur);
    fn(here);
    if (!more) return;
  }
}

// Inverts the wall's flip byte: a wall made from another wall's record
// that runs the other way round keeps the other's sides so.
void wall_flip(TKVWalls& w);

}  // namespace krvn
