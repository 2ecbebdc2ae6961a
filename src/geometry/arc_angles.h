// Angles of arcs in radians: bringing them into one turn, ordering the two
// breaks of a cut, and the pieces an arc keeps when a part of it is taken
// out. Partial erase cuts lines, arcs and walls by them.
#pragma once

#include <cstdint>

namespace krvn {

// The pieces an arc from start to end keeps when the part from a1 to a2
// (ordered by perase_order_breaks) is taken out. count 0: the break angles
// miss the arc and nothing changes. With two pieces the first runs from the
// arc's start.
struct ArcPieces {
  int32_t count;
  double start[2];
  double end[2];
};
ArcPieces perase_arc_pieces(double start, double end, double a1, double a2);
// a1 and a2 into [0, 2 pi), swapped unless the side angle lies
// counter-clockwise between them, a2 raised above a1.
void perase_order_breaks(double& a1, double& a2, double side);
// Angles: into [0, 2 pi); raised by 2 pi until not below ref; start into
// [0, 2 pi) and end into [start, start + 2 pi).
double ang_norm(double a);
double ang_above(double a, double ref);
void arc_fixangs(double& start, double& end);

}  // namespace krvn
