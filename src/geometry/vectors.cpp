#include "geometry/vectors.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "core/drawing_state.h"
#include "geometry/constants.h"

namespace krvn {

namespace {

// Components of a plan vector below this magnitude count as +0 when its
// angle is taken, so near-axis directions snap to exact axis angles.
constexpr double kSnap = 1e-6;
// Slack of the arc-end test.
constexpr double kArcEndTol = 0.001;
// One degree of slack for the readability test of text directions.
constexpr double kVectorsOneDegree = 0.017453292;
// Beyond this magnitude the normalising loops would step too often (or,
// once adding 2 pi no longer changes the value, forever): reduce first.
constexpr double kLoopLimit = 1e4;

bool finite(double a) { return std::isfinite(a); }

// Brings an angle into reach of the stepping loops; NaN and infinities have
// no direction and become 0.
double reduce_angle(double a) {
  if (!finite(a)) return 0.0;
  if (std::fabs(a) > kLoopLimit) a = std::fmod(a, twopi);
  return a;
}

// The reduction of the arc tests: down while above 2 pi, then up while
// below 0. The caller has checked the value is finite.
double into_turn(double a) {
  if (std::fabs(a) > kLoopLimit) a = std::fmod(a, twopi);
  while (a > twopi) a -= twopi;
  while (a < 0) a += twopi;
  return a;
}

}  // namespace

// ---- construction and arithmetic ------------------------------------------

void mkpoint(point& p, double x, double y, double z) {
  p.x = x;
  p.y = y;
  p.z = z;
}

void mkpoint2d(Point2D& p, double x, double y) {
  p.x = x;
  p.y = y;
}

void setpoint2d(Point2D& p, double v) { p.x = p.y = v; }

void clrpoint2d(Point2D& p) { p.x = p.y = 0.0; }

void pnt_add(point p, point q, point& r) { r = {p.x + q.x, p.y + q.y, p.z + q.z}; }

void pnt_sub(point p, point q, point& r) { r = {p.x - q.x, p.y - q.y, p.z - q.z}; }

void pnt_mul(point p, double s, point& r) { r = {p.x * s, p.y * s, p.z * s}; }

void pnt_mid(point p, point q, point& r) {
  r = {(p.x + q.x) * half, (p.y + q.y) * half, (p.z + q.z) * half};
}

void vec_neg(point& p) { p = {-p.x, -p.y, -p.z}; }

void pnt_polar(point p, double d, double a, double& x, double& y) {
  const double nx = p.x + d * std::cos(a);
  const double ny = p.y + d * std::sin(a);
  x = nx;
  y = ny;
}

void pnt_polarz(point p, double d, double a, point& r) {
  double x = 0.0;
  double y = 0.0;
  pnt_polar(p, d, a, x, y);
  r = {x, y, SavevarZBase()};
}

void vec_perp(point& p) {
  const double a = atan2_snap(p.x, p.y) + halfpi;
  const double len = std::sqrt(p.x * p.x + p.y * p.y);
  p.x = len * std::cos(a);
  p.y = len * std::sin(a);
}

void unitvec(double x, double y, double z, point& r) {
  const double m = maximum3(std::fabs(x), std::fabs(y), std::fabs(z));
  if (m > one) {
    // Keeps the squares in range for very long vectors.
    const double inv = one / m;
    x *= inv;
    y *= inv;
    z *= inv;
  }
  const double len = std::sqrt(x * x + y * y + z * z);
  // NaN fails this test too, so a damaged vector leaves r alone.
  if (std::fabs(len) > fuzz) r = {x / len, y / len, z / len};
}

void vec_setlen(point v, point& r, double len) {
  unitvec(v.x, v.y, v.z, r);
  pnt_mul(r, len, r);
}

double vec_len(point v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

double skalarProdukt(double x1, double y1, double z1, double x2, double y2, double z2) {
  return x1 * x2 + y1 * y2 + z1 * z2;
}

double vec_dot(const point& v, const point& w) { return v.x * w.x + v.y * w.y + v.z * w.z; }

void kreuzProdukt(point& r, double x1, double y1, double z1, double x2, double y2, double z2) {
  r = {y1 * z2 - z1 * y2, z1 * x2 - x1 * z2, x1 * y2 - y1 * x2};
}

void vec_cross(const point& v, const point& w, point& r) {
  kreuzProdukt(r, v.x, v.y, v.z, w.x, w.y, w.z);
}

void crossprod(point p1, point p2, point p3, point& n) {
  kreuzProdukt(n, p2.x - p1.x, p2.y - p1.y, p2.z - p1.z, p3.x - p2.x, p3.y - p2.y,
               p3.z - p2.z);
}

double dotprod(point p1, point p2, point p3) {
  return (p2.x - p1.x) * (p3.x - p1.x) + (p2.y - p1.y) * (p3.y - p1.y);
}

double crossz(point p1, point p2, point p3) {
  return (p2.x - p1.x) * (p3.y - p2.y) - (p2.y - p1.y) * (p3.x - p2.x);
}

// ---- distances ---------------------------------------------------------------

double pnt_distsq(point p, point q) {
  const double dx = q.x - p.x;
  const double dy = q.y - p.y;
  return dx * dx + dy * dy;
}

double pnt_dist(point p, point q) { return std::sqrt(pnt_distsq(p, q)); }

double linelen3(double x1, double y1, double z1, double x2, double y2, double z2) {
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  const double dz = z2 - z1;
  return dx * dx + dy * dy + dz * dz;
}

double distance3(point p1, point p2) {
  return std::sqrt(linelen3(p1.x, p1.y, p1.z, p2.x, p2.y, p2.z));
}

double dis_from_seg(point p1, point p2, point p) {
  const double L = pnt_distsq(p1, p2);
  if (std::fabs(L) < fuzz2) return pnt_distsq(p1, p);
  const double t = dotprod(p1, p2, p) / L;
  if (t < 0) return pnt_distsq(p1, p);
  if (t > 1) return pnt_distsq(p2, p);
  const point f{p1.x + t * (p2.x - p1.x), p1.y + t * (p2.y - p1.y), 0.0};
  return pnt_distsq(p, f);
}

double dis_from_line(point p1, point p2, point p) {
  const double L = pnt_distsq(p1, p2);
  if (std::fabs(L) < fuzz2) return pnt_distsq(p1, p);
  const double t = dotprod(p1, p2, p) / L;
  const point f{p1.x + t * (p2.x - p1.x), p1.y + t * (p2.y - p1.y), 0.0};
  return pnt_distsq(p, f);
}

int32_t between(point p1, point p2, point p, double tol) {
  const double dx = p2.x - p1.x;
  const double dy = p2.y - p1.y;
  const double r = (p.x - p1.x) * dx + (p.y - p1.y) * dy;
  if (std::fabs(r) <= tol) return 1;
  const double s = (p.x - p2.x) * dx + (p.y - p2.y) * dy;
  if (std::fabs(s) <= tol) return 2;
  if (r * s <= 0) return 0;
  const int32_t result = r > 0 ? -2 : -1;
  if (std::sqrt(dis_from_seg(p1, p2, p)) < tol) return 0;
  return result;
}

// ---- comparison, ordering, swapping ----------------------------------------

bool samepnt2(point p, point q, double tol) {
  return std::fabs(p.x - q.x) < tol && std::fabs(p.y - q.y) < tol;
}

bool samepnt3(point p, point q, double tol) {
  return std::fabs(p.x - q.x) < tol && std::fabs(p.y - q.y) < tol &&
         std::fabs(p.z - q.z) < tol;
}

bool samereal(double a, double b, double tol) { return std::fabs(a - b) < tol; }

bool box_order(point& lo, point& hi) {
  const bool distinct = std::fabs(hi.x - lo.x) >= fuzz && std::fabs(hi.y - lo.y) >= fuzz;
  if (lo.x > hi.x) std::swap(lo.x, hi.x);
  if (lo.y > hi.y) std::swap(lo.y, hi.y);
  if (lo.z > hi.z) std::swap(lo.z, hi.z);
  return distinct;
}

void order2(double a, double b, double& lo, double& hi) {
  if (a < b) {
    lo = a;
    hi = b;
  } else {
    lo = b;
    hi = a;
  }
}

double minval(double a, double b) { return a < b ? a : b; }

double maxval(double a, double b) { return a > b ? a : b; }

double maximum3(double a, double b, double c) {
  double m = a;
  if (b > m) m = b;
  if (c > m) m = c;
  return m;
}

double mean(double a, double b) { return (a + b) * half; }

void swapaFloat(double& a, double& b) { std::swap(a, b); }

void swapasInt(int32_t& a, int32_t& b) { std::swap(a, b); }

void SwapPnt(point& a, point& b) { std::swap(a, b); }

// ---- angles ------------------------------------------------------------------

double angle(point p1, point p2) { return atan2_snap(p2.x - p1.x, p2.y - p1.y); }

double atan2_snap(double x, double y) {
  if (std::isnan(x) || std::isnan(y)) return 0.0;
  // +0, never -0: a direction along -x then gives +pi, never -pi.
  if (std::fabs(x) < kSnap) x = 0.0;
  if (std::fabs(y) < kSnap) y = 0.0;
  if (x == 0.0 && y == 0.0) return 0.0;
  return std::atan2(y, x);
}

double arcsin_clamp(double s) {
  if (s >= 1) return halfpi;
  if (s <= -1) return -halfpi;
  return atan2_snap(std::sqrt(1 - s * s), s);
}

double arccos_clamp(double c) { return halfpi - arcsin_clamp(c); }

double degrees(double a) { return a * 180.0 / pi; }

double radians(double a) { return a * pi / 180.0; }

void sincos(double r, double a, double& x, double& y) {
  const double nx = r * std::cos(a);
  const double ny = r * std::sin(a);
  x = nx;
  y = ny;
}

double tan(double a) { return std::tan(a); }

void angnormalize(double& a) {
  double v = reduce_angle(a);
  while (v < 0) v += twopi;
  while (v > twopi) v -= twopi;
  a = v;
}

void fixangs(double& start, double& end) {
  double s = reduce_angle(start);
  double e = reduce_angle(end);
  while (s < 0) s += twopi;
  while (e < 0) e += twopi;
  while (s >= twopi) s -= twopi;
  while (e > twopi) e -= twopi;
  while (e <= s) e += twopi;
  start = s;
  end = e;
}

void chkangs(double& start, double& end) {
  if (std::fabs(start - end) < fuzz) {
    start = 0.0;
    end = twopi;
  }
}

bool ang_leftward(double a) {
  if (!finite(a)) return false;
  a = reduce_angle(a);
  while (a < 0) a += twopi;
  while (a >= twopi) a -= twopi;
  return halfpi + kVectorsOneDegree < a && a <= onehalfpi + kVectorsOneDegree;
}

bool ang_ispi(double tol, double a) { return std::fabs(a - pi) < tol; }

bool ang_nearend(double a, double start, double end) {
  if (!finite(a) || !finite(start) || !finite(end)) return false;
  start = into_turn(start);
  end = into_turn(end);
  a = into_turn(a);
  // Each angle is brought into [0, 2pi] on its own, so an angle just below
  // 0 lands near 2pi: measure round the turn, or an end at 0 would never be
  // near anything before it.
  auto near = [](double x, double y) {
    const double d = std::fabs(x - y);
    return d < kArcEndTol || d > twopi - kArcEndTol;
  };
  return near(a, start) || near(a, end);
}

bool ang_inarc(double a, double start, double end) {
  if (!finite(a) || !finite(start) || !finite(end)) return false;
  start = into_turn(start);
  end = into_turn(end);
  a = into_turn(a);
  if (std::fabs(start - end) < 2 * fuzz) return true;  // a full circle
  while (end < start) end += twopi;
  while (a < start) a += twopi;
  return start <= a && a <= end;
}

double ang_at_vertex(point p1, point p2, point p3) {
  const double a = pnt_dist(p1, p2);
  const double b = pnt_dist(p3, p2);
  const double l = 2 * a * b;
  double cosv = 1.0;
  if (!(std::fabs(l) <= 1e-6)) {
    const double c = pnt_dist(p3, p1);
    cosv = (a * a + b * b - c * c) / l;
    if (cosv > 1) cosv = 1;
    if (cosv < -1) cosv = -1;
  }
  return arccos_clamp(cosv);
}

// ---- coordinate conversions --------------------------------------------------

void cylind_cart(double r, double a, double z, double& x, double& y, double& zout) {
  const double nx = r * std::cos(a);
  const double ny = r * std::sin(a);
  x = nx;
  y = ny;
  zout = z;
}

void cart_cylind(double x, double y, double z, double& r, double& a, double& zout) {
  const double nr = std::sqrt(x * x + y * y);
  const double na = atan2_snap(x, y);
  r = nr;
  a = na;
  zout = z;
}

void sphere_cart(double r, double a1, double a2, double& x, double& y, double& z) {
  const double nx = r * std::cos(a1) * std::cos(a2);
  const double ny = r * std::sin(a1) * std::cos(a2);
  const double nz = r * std::sin(a2);
  x = nx;
  y = ny;
  z = nz;
}

void cart_sphere(double x, double y, double z, double& r, double& a1, double& a2) {
  const double nr = std::sqrt(x * x + y * y + z * z);
  const double rp = std::sqrt(x * x + y * y);
  if (rp > 0) {
    // The elevation comes out unsigned, in [0, halfpi].
    const double na2 = arccos_clamp(rp / nr);
    const double na1 = atan2_snap(x, y);
    r = nr;
    a1 = na1;
    a2 = na2;
  } else {
    r = z;
    a1 = 0.0;
    a2 = halfpi;
  }
}

// ---- numeric utilities -------------------------------------------------------

int32_t round_smallint(double x) {
  if (std::isnan(x)) return 0;
  if (x > 32766.99) return 32767;
  if (x < -32767.99) return -32768;
  return static_cast<int32_t>(std::nearbyint(x));
}

int32_t round_int(double x) {
  if (std::isnan(x)) return 0;
  if (x > 2147483646.99) return 2147483647;
  if (x < -2147483646.99) return -2147483647;
  return static_cast<int32_t>(std::nearbyint(x));
}

double round_decimals(int32_t n, double x) {
  if (!finite(x)) return x;
  if (n < 0) n = 0;
  if (n > 18) n = 18;
  // The text keeps 15 significant digits and n decimals, whichever cut
  // comes first; converting it back gives the rounded value.
  char buf[400];
  auto sci = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
  if (sci.ec != std::errc()) return std::nearbyint(x * 10000) / 10000;
  double sig15 = 0.0;
  std::from_chars(buf, sci.ptr, sig15);
  int exponent = 0;
  for (const char* c = buf; c < sci.ptr; ++c) {
    if (*c == 'e') {
      const char* e = c + 1;
      if (e < sci.ptr && *e == '+') ++e;
      std::from_chars(e, sci.ptr, exponent);
      break;
    }
  }
  const int intDigits = exponent + 1;
  if (intDigits + n > 15) return sig15;
  auto fix = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, n);
  if (fix.ec != std::errc()) return std::nearbyint(x * 10000) / 10000;
  double value = 0.0;
  if (std::from_chars(buf, fix.ptr, value).ec != std::errc())
    return std::nearbyint(x * 10000) / 10000;
  return value;
}

}  // namespace krvn
