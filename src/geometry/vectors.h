// Points, vectors and angles: the bottom layer of the geometry library.
//
// Everything here is a pure function of its arguments and of the program-wide
// constants; nothing raises, allocates or keeps state. Degenerate input has a
// fixed answer (see each routine). Tolerance tests are strict: values are
// equal when abs(difference) < tol. Routines that return squared distances
// are meant to be compared with squared tolerances.
//
// Points are taken by value (so a result may alias an argument) and results
// come back through reference parameters. Plan routines use x and y only.
// Angles are radians, counter-clockwise from +x in plan; an arc runs
// counter-clockwise from its start angle to its end angle.
#pragma once

#include <cstdint>

#include "core/point.h"

namespace krvn {

// ---- construction and arithmetic ------------------------------------------

void mkpoint(point& p, double x, double y, double z);
void mkpoint2d(Point2D& p, double x, double y);
void setpoint2d(Point2D& p, double v);
void clrpoint2d(Point2D& p);

void pnt_add(point p, point q, point& r);   // r := p + q
void pnt_sub(point p, point q, point& r);   // r := p - q
void pnt_mul(point p, double s, point& r);  // r := p * s
void pnt_mid(point p, point q, point& r);   // r := (p + q) / 2
void vec_neg(point& p);

// x := p.x + d cos a; y := p.y + d sin a.
void pnt_polar(point p, double d, double a, double& x, double& y);
// r := (p.x + d cos a, p.y + d sin a, z), z being the drawing's base
// elevation for new entities (the Savevar setting at 352).
void pnt_polarz(point p, double d, double a, point& r);

// Quarter turn counter-clockwise of the plan vector, plan length kept; z
// unchanged.
void vec_perp(point& p);

// r := unit vector of (x, y, z). A vector shorter than fuzz (or one with a
// NaN or infinite component) leaves r exactly as it was.
void unitvec(double x, double y, double z, point& r);
// r := unitvec(v) * len; for a zero v that is r's previous value times len.
void vec_setlen(point v, point& r, double len);
double vec_len(point v);

double skalarProdukt(double x1, double y1, double z1, double x2, double y2, double z2);
double vec_dot(const point& v, const point& w);
void kreuzProdukt(point& r, double x1, double y1, double z1, double x2, double y2, double z2);
void vec_cross(const point& v, const point& w, point& r);
// n := (p2 - p1) x (p3 - p2), the unnormalised normal of the turn p1, p2, p3.
void crossprod(point p1, point p2, point p3, point& n);
// Plan (p2 - p1) . (p3 - p1).
double dotprod(point p1, point p2, point p3);
// Plan turn of p1, p2, p3: positive when they turn left.
double crossz(point p1, point p2, point p3);

// ---- distances (plan unless 3D; "sq" results are squared) ------------------

double pnt_distsq(point p, point q);
double pnt_dist(point p, point q);
// Squared 3D distance, despite the name.
double linelen3(double x1, double y1, double z1, double x2, double y2, double z2);
double distance3(point p1, point p2);
// Squared plan distance from p to the segment p1-p2 / to the infinite line.
// A zero-length segment gives the squared distance from p1.
double dis_from_seg(point p1, point p2, point p);
double dis_from_line(point p1, point p2, point p);

// Position of p along the segment p1-p2: 1 level with p1, 2 level with p2,
// 0 between the ends (or within tol of the segment), -1 before p1, -2
// beyond p2. The end tests compare tol with dot products; tol = 0 makes the
// tests exact.
int32_t between(point p1, point p2, point p, double tol);

// ---- comparison, ordering, swapping ----------------------------------------

bool samepnt2(point p, point q, double tol);
bool samepnt3(point p, point q, double tol);
bool samereal(double a, double b, double tol);
// Sorts the corners so that lo <= hi on each axis; true when they differed
// by at least fuzz in both x and y beforehand.
bool box_order(point& lo, point& hi);
void order2(double a, double b, double& lo, double& hi);
double minval(double a, double b);
double maxval(double a, double b);
double maximum3(double a, double b, double c);
double mean(double a, double b);
void swapaFloat(double& a, double& b);
void swapasInt(int32_t& a, int32_t& b);
void SwapPnt(point& a, point& b);

// ---- angles ------------------------------------------------------------------

// Plan angle of the direction p1 -> p2, in (-pi, pi].
double angle(point p1, point p2);
// Angle of the plan vector (x, y) in (-pi, pi]. Components below 1e-6 in
// magnitude count as +0, so near-axis directions snap exactly and -pi never
// occurs. The zero vector, and a vector with a NaN component, give 0.
double atan2_snap(double x, double y);
double arcsin_clamp(double s);
double arccos_clamp(double c);
double degrees(double a);
double radians(double a);
void sincos(double r, double a, double& x, double& y);
double tan(double a);

// Normalisers. A NaN or infinite angle becomes 0; very large ones are first
// reduced modulo 2 pi so that the stepping loops stay short.
void angnormalize(double& a);               // into [0, 2 pi]
void fixangs(double& start, double& end);   // start in [0, 2pi), end in (start, start + 2pi]
void chkangs(double& start, double& end);   // equal angles -> full circle 0..2pi
// Predicates answer false for a NaN or infinite argument.
bool ang_leftward(double a);
bool ang_ispi(double tol, double a);
// True when a lies within 0.001 of start or of end, measured round the turn
// (an angle just below 0 is near an end at 0).
bool ang_nearend(double a, double start, double end);
bool ang_inarc(double a, double start, double end);
// Angle at p2 between p2 -> p1 and p2 -> p3, in [0, pi]; 0 when either arm
// has no length.
double ang_at_vertex(point p1, point p2, point p3);

// ---- coordinate conversions --------------------------------------------------

void cylind_cart(double r, double a, double z, double& x, double& y, double& zout);
void cart_cylind(double x, double y, double z, double& r, double& a, double& zout);
void sphere_cart(double r, double a1, double a2, double& x, double& y, double& z);
// On the z axis r is the signed z, a1 = 0 and a2 = halfpi; the origin gives
// r = 0.
void cart_sphere(double x, double y, double z, double& r, double& a1, double& a2);

// ---- numeric utilities -------------------------------------------------------

// Round to nearest, halves to even, after clamping to 32767 / -32768. NaN
// gives 0.
int32_t round_smallint(double x);
// The same with the bounds 2147483647 and -2147483647. NaN gives 0.
int32_t round_int(double x);
// x rounded to n decimals as the fixed-notation text with 15 significant
// digits would show it. n is taken within 0..18; NaN and infinities come
// back unchanged.
double round_decimals(int32_t n, double x);

}  // namespace krvn
