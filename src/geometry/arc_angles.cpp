#include "geometry/arc_angles.h"

#include <cmath>
#include <utility>

#include "core/math_constants.h"

namespace krvn {

namespace {

constexpr double kAngleTol = 1e-9;

// s lies counter-clockwise from a1 before a2 (all in [0, 2 pi)).
bool betweenangPartialErase(double s, double a1, double a2) {
  return ang_norm(s - a1) <= ang_norm(a2 - a1);
}

// Strictly inside the arc from start to end: between them and equal to
// neither.
bool InsideArc(double a, double start, double end) {
  const double span = end - start;
  const double d = ang_norm(a - start);
  return d > kAngleTol && d < span - kAngleTol;
}

// a1 and a2 ordered so that the piece from a1 counter-clockwise to a2 holds
// the side angle s; a2 raised above a1.
void OrderBreaks(double& a1, double& a2, double s) {
  a1 = ang_norm(a1);
  a2 = ang_norm(a2);
  s = ang_norm(s);
  if (!betweenangPartialErase(s, a1, a2)) std::swap(a1, a2);
  a2 = ang_above(a2, a1);
}

}  // namespace

double ang_norm(double a) {
  if (!std::isfinite(a)) return 0;
  double r = std::fmod(a, kTwoPi);
  if (r < 0) r += kTwoPi;
  if (r >= kTwoPi) r = 0;
  return r;
}

double ang_above(double a, double ref) {
  if (!std::isfinite(a) || !std::isfinite(ref)) return a;
  if (a < ref) a += std::ceil((ref - a) / kTwoPi) * kTwoPi;
  return a;
}

void arc_fixangs(double& start, double& end) {
  start = ang_norm(start);
  end = start + ang_norm(end - start);
  // A full turn stays a full turn.
  if (end == start) end = start + kTwoPi;
}

ArcPieces perase_arc_pieces(double start, double end, double a1, double a2) {
  ArcPieces k{};
  arc_fixangs(start, end);
  const bool in1 = InsideArc(a1, start, end), in2 = InsideArc(a2, start, end);
  if (!in1 && !in2) return k;
  if (in1 && !in2) {
    end = a1;
  } else if (in2 && !in1) {
    start = a2;
  } else if (betweenangPartialErase(ang_norm(end), ang_norm(a1), ang_norm(a2))) {
    start = a2;
    end = a1;
  } else {
    double s2 = a2, e2 = end;
    arc_fixangs(s2, e2);
    end = a1;
    arc_fixangs(start, end);
    k = {2, {start, s2}, {end, e2}};
    return k;
  }
  arc_fixangs(start, end);
  k = {1, {start, 0}, {end, 0}};
  return k;
}

void perase_order_breaks(double& a1, double& a2, double side) { OrderBreaks(a1, a2, side); }

}  // namespace krvn
