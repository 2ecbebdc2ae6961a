// The plan geometry that the fillet, chamfer and two-line trim commands and
// the polyline corner fillet share: where two lines, arcs or circles meet,
// cutting each back (or extending it) to that point on the side the user
// picked, and the fillet arc of the drawing's fillet radius between two
// arcs or circles.
//
// Everything works in x and y; z is carried. The cutting routines re-read
// the entity by its address before they change it and store it afterwards;
// each says whether it draws. A full circle that must be cut becomes an arc
// and an arc cut to nothing becomes a circle. Two entities that do not meet
// give error 451.
//
// The routines live in their own namespace: partial erase has an angle
// normaliser of the same name that works differently.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"

namespace krvn::corner {

inline constexpr int32_t kMsgNoCrossing = 451;
inline constexpr int32_t kMsgNoRoomForFillet = 5176;
// The shortest line the corner of two lines accepts.
inline constexpr double kCornerMinLength = 0.1;

// ---- angles and positions ----------------------------------------------------------------------

// Direction of (dx, dy) in [0, 2 pi).
double ang360(double dx, double dy);
// One step into [0, 2 pi): a + 2 pi below 0, a - 2 pi from 2 pi on.
double ang_norm(double a);
// a + 2 pi when it lies more than 0.001 below r; ang_lift_hi also when it
// lies less than 0.001 above r.
void ang_lift(double& a, double r);
void ang_lift_hi(double& a, double r);
// X against the segment A-B: -1 at A, 1 at B (within one pixel), 0 between
// them, 2 beyond B, -2 before A.
int32_t seg_pos(point a, point b, point x);
// Start and end point of a line, an arc or a circle.
void ent_ends(const EntRecord& e, point& start, point& end);
double arc_len(const EntRecord& arc);
void ang_norm2pi(double& a);

// ---- cutting -------------------------------------------------------------------------------------

// Keeps the part of the line on pick k's side of p (extends it when p lies
// beyond). Erased and stored, not drawn. False when it could not be read or
// stored.
bool line_trim_to(EntRecord& line, point k, point p);
// The arc cut at (or extended to) the direction of p, keeping the side of
// pick k; a full circle keeps its shape. Erased and stored, not drawn.
bool arc_trim_to(EntRecord& arc, point p, point k);
// The circle becomes the arc between the directions a and b that holds the
// pick k. Erased and stored, not drawn.
bool circle_to_arc(EntRecord& circle, point k, double a, double b);
// Sets the end (which) or start of a stored line to p in plan; erased,
// stored and drawn.
void line_set_end(EntRecord& line, bool which, point p);
// With apply: line 1's end (which1) or start to forL1, then line 2's.
void lines_to_points(EntRecord& line1, EntRecord& line2, bool which1, bool apply, point forL2, point forL1,
                     bool which2);

// ---- crossings -----------------------------------------------------------------------------------

// The corner of two lines: their crossing, the kept end of each and the
// direction from it towards the crossing, and whether the pick lay on the
// first point's side.
struct Corner {
  point x;
  point k1;
  double d1;
  point k2;
  double d2;
  bool f1;
  bool f2;
};
// False without a message for a line of 0.1 or shorter; error 451 for
// parallel lines.
bool corner_2lines(point a1, point a2, point b1, point b2, point pick1, point pick2, Corner& c);
bool corner_2lines_ent(const EntRecord& line1, const EntRecord& line2, point pick1, point pick2, Corner& c);
// The crossing of the endless line with the arc's or circle's circle:
// rule 1 the one nearer s3, rule 2 the one the arc's span and the pick s2
// choose. Error 451 when they do not meet.
bool lincrc_pick(const EntRecord& arc, const EntRecord& line, point s2, int32_t rule, point& out, point s3);
// The same for a circle with the directions of both crossings (b the first,
// a the second; both -1 for a touching line): rule 1 nearer s2, rule 2
// nearer s3.
bool lincrc_pick_ang(const EntRecord& circle, const EntRecord& line, point s2, int32_t rule, point& out, double& a,
                     double& b, point s3);
// The directions of the two crossings on each circle.
struct CrossAngles {
  double t1p, t1m;  // on the first
  double t2p, t2m;  // on the second
};
// The crossing of two circles (or arcs' circles) nearer pick 1, on the
// first; error 451 when they do not meet.
bool crccrc_pick(const EntRecord& e1, const EntRecord& e2, point pick1, point& out, CrossAngles& angles);
// The crossing that arc 1's span and pick 1 choose; arc 1 may become a
// circle (stored) when the pick lies outside both crossings.
bool arcarc_pick(EntRecord& arc1, const EntRecord& arc2, point pick1, point& out);

// ---- the arc-arc fillet --------------------------------------------------------------------------

// One candidate fillet touching both circles: its centre lies on the circles
// of radius r1 + off1 about c1 and r2 + off2 about c2, nearer m.
bool fillet_arcarc_try(const EntRecord& arc1, const EntRecord& arc2, point m, double off1, double off2,
                       point& touch1, point& touch2, EntRecord& out);
// The fillet of FilletRadius between two arcs or circles picked at pick1
// and pick2, in out (not stored); with FilletTrim both arcs are trimmed (a
// circle stays whole). Error 5176 when the two leave no room for it.
bool fillet_arcs_calc(EntRecord& arc1, EntRecord& arc2, EntRecord& out, point pick1, point pick2, bool redraw,
                      bool update);

}  // namespace krvn::corner
