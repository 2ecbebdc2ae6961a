// The plan geometry of boundary tracing: the straight and arc elements that
// entities are taken apart into, and the tests the tracer makes on them.
//
// Two rule sets share these routines. The exact rules use the standard
// intersection routines and a tolerance of at most one pixel; the tolerant
// rules use a caller's gap tolerance T and intersection routines of their
// own whose tolerances are generous enough to join elements that nearly
// meet.
#pragma once

#include <cstdint>
#include <vector>

#include "core/point.h"

namespace krvn {

// A straight element from a to b, or an arc about c of radius r running
// counter-clockwise from sa (in [0, 2 pi)) to ea (in (sa, sa + 2 pi]); a and
// b are then the points at sa and ea.
struct TraceElement {
  bool arc = false;
  point a{};
  point b{};
  point c{};
  double r = 0;
  double sa = 0;
  double ea = 0;
};

struct TraceRules {
  double T = 1;          // the gap tolerance
  bool tolerant = false;  // the tolerant rules; otherwise the exact ones
};

// Straight element; z of the points is dropped.
TraceElement TraceLine(point a, point b);
// Arc element; the angles are put in order first.
TraceElement TraceArc(point c, double r, double sa, double ea);

// x and y each within T.
bool TraceSamePoint(point p, point q, double T);

// Where a point lies along a segment.
enum class SegPos { AtA, AtB, Before, Beyond, Between };
SegPos TraceSegPos(point p, point a, point b, const TraceRules& rules);
inline bool TraceOnSeg(SegPos pos) { return pos != SegPos::Before && pos != SegPos::Beyond; }

// The point of an arc element at angle t.
point TraceArcPoint(const TraceElement& e, double t);
// The plan angle of p about c in [0, 2 pi).
double TraceAngleAbout(point c, point p);
// True when the angle a lies within the arc [sa, ea] of an element under the
// rules: the tolerant rules allow 2 degrees past either end (and any angle
// on an arc of less than one degree), the exact ones 0.001 radians.
bool TraceAngleOnArc(const TraceElement& e, double a, const TraceRules& rules);

// Intersections of segment a-b with segment c-d (at most one point).
bool TraceSegSeg(point a, point b, point c, point d, const TraceRules& rules, point& out);
// The tolerant line and circle test; with seg only points on the segment
// a-b remain. Appends the points found.
void TraceLineCircleTol(point c, double r, point a, point b, bool seg, std::vector<point>& out);
// The tolerant circle and circle test. Appends the points found.
void TraceCircleCircleTol(point c1, double r1, point c2, double r2, std::vector<point>& out);

// Every intersection point of two elements as the walk sees them: straight
// with straight by TraceSegSeg; a straight element with an arc by the line
// and circle test with the segment option, kept on the arc; two arcs by the
// circle test kept on both arcs, and, when that keeps nothing, their end
// points that coincide within T.
void TraceIntersect(const TraceElement& e1, const TraceElement& e2, const TraceRules& rules,
                    std::vector<point>& out);

}  // namespace krvn
