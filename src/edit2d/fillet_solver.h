// The fillet between a straight line and a circle or arc: an arc of the
// drawing's FilletRadius that touches both, placed by a point near the line
// and a point near the circle. It is stored on the current layer with the
// line's properties and, with FilletTrim on, the line and the arc are cut
// back to the touching points (a full circle is never cut). The fillet
// command and the polyline corner fillet both name the line first.
//
// All tests are plan tests; z is carried. The tolerance t is bnd_pixtol.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

// Results of fillet_linarc.
inline constexpr int32_t kFilletMade = 0;
inline constexpr int32_t kFilletNone = -1;
inline constexpr int32_t kFilletRadiusTooLarge = 1;
inline constexpr int32_t kFilletRadiusTooSmall = 2;
// The largest radius a fillet may have.
inline constexpr double kFilletRadiusMax = 1e8;

// The working record of one call.
struct LinArcFilletRec {
  int32_t count;        // centres the inside case found
  double inRadius;      // suggested inner radius
  double gapRadius;     // suggested gap radius
  uint8_t fullCircle;
  uint8_t isArc;
  EntRecord line;
  EntRecord circle;
  point ref;            // pA (selector 1) or pB
  point pA;
  point pB;
  double Rf;
  point C;
  double a0;
  double a1;
  point T;              // touching point on the line
  point K;              // crossing nearest C (inside case)
  point Ip;             // crossings of the endless line with the circle
  point Im;
  point Qp;             // candidate centres
  point Qm;
  double mid;
  int32_t source;
  uint8_t inside;
  uint8_t beyondIp;
  uint8_t beyondIm;
  uint8_t apart;
  uint8_t orient;
  point F;              // foot of the circle's centre on the line
};

// Crossings of the endless line q1-q2 (or the segment) with the circle:
// first towards q2. The touching tolerance is (|radius| + 1e-12) / 1e6, at
// least bnd_pixtol (the tolerance of intr_lincrc).
int32_t lincrc_pts(point m, point q1, point q2, double radius, point& first, point& second, bool segmentOnly);
point pnt_foot(point q1, point q2, point p);
double dot2(point u, point v);
// Direction of to - from in [0, 2 pi].
double ang_to(point from, point to);
void swap_dbl(double& a, double& b);
// p against the segment p1-p2: 1 at p1, 2 at p2 (within tol), 0 between,
// -1 before p1, -2 beyond p2; a negative place within tol of the segment
// counts as 0.
int32_t pnt_segpos(point p1, point p2, point p, double tol);

void fillet_ctxinit(LinArcFilletRec& rec, const EntRecord& line, const EntRecord& circle, point pA, point pB,
                    int32_t source);
// kFilletMade (stored unless the current layer refused it), kFilletNone,
// kFilletRadiusTooLarge (also a radius that is not a number) or
// kFilletRadiusTooSmall (below t, negative included); only a made fillet
// changes the drawing. setNo < 0: no set.
int32_t fillet_linarc(const EntRecord& line, const EntRecord& circle, point pA, point pB, int32_t source,
                      bool secondIsCircle, double* suggested, bool addToSet, int32_t setNo, bool draw);
// The line already touches the circle: |distance of the centre - radius|
// below 0.1 drawing units.
bool line_tangent_crc(const EntRecord& line, const EntRecord& circle);

}  // namespace krvn
