#include "geometry/intersections.h"

#include <cmath>

#include "geometry/constants.h"
#include "geometry/vectors.h"
#include "geometry/view_pixel.h"

namespace krvn {

namespace {

bool FinitePlan(const point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool Finite3(const point& p) { return FinitePlan(p) && std::isfinite(p.z); }

// The coefficients of the line through p1 and p2 as A x + B y = C.
struct LineCoef {
  double A;
  double B;
  double C;
};
LineCoef Coefficients(const point& p1, const point& p2) {
  return {p1.y - p2.y, p2.x - p1.x, p1.y * p2.x - p2.y * p1.x};
}

// The least tolerance of the circle routines: one pixel, at most one unit.
double PixelTolerance() { return std::sqrt(pixtol2()); }

// Drops the kept points when arithmetic on extreme input has run out of
// range, so that no NaN or infinite point is ever handed on.
int32_t KeepFinite(int32_t count, point& i1, point& i2) {
  if ((count >= 1 && !Finite3(i1)) || (count >= 2 && !Finite3(i2))) {
    i1 = origin;
    i2 = origin;
    return 0;
  }
  return count;
}

}  // namespace

double pixtol2() {
  const double s = pixsize();
  const double s2 = s * s;
  return s2 < 1.0 ? s2 : 1.0;
}

// ---- lines and segments -------------------------------------------------------

bool intr_lines_tol(point p1, point p2, point p3, point p4, point& r, double tol) {
  const LineCoef l1 = Coefficients(p1, p2);
  const LineCoef l2 = Coefficients(p3, p4);
  const double det = l1.A * l2.B - l1.B * l2.A;
  if (std::abs(det) < tol) return false;
  const double x = (l2.B * l1.C - l1.B * l2.C) / det;
  const double y = (l1.A * l2.C - l1.C * l2.A) / det;
  // A NaN determinant passes the tolerance test, and a zero one passes a
  // tolerance of 0: neither may produce a point.
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  r = {x, y, 0.0};
  return true;
}

bool intr_lines(point p1, point p2, point p3, point p4, point& r) {
  return intr_lines_tol(p1, p2, p3, p4, r, fuzz2);
}

bool intr_segs(point p1, point p2, point p3, point p4, point& r, double tol) {
  r.z = 0.0;
  if (!intr_lines_tol(p1, p2, p3, p4, r, fuzz2)) return false;
  return between(p1, p2, r, tol) >= 0 && between(p3, p4, r, tol) >= 0;
}

bool interb(point p1, point p2, point p3, point p4, point& r) {
  return intr_segs(p1, p2, p3, p4, r, 0.0);
}

bool lines_parallel(point p1, point p2, point p3, point p4, double tol) {
  const LineCoef l1 = Coefficients(p1, p2);
  const LineCoef l2 = Coefficients(p3, p4);
  return std::abs(l1.A * l2.B - l1.B * l2.A) < tol;
}

bool intr_angang(point p1, point p2, point& r, double a1, double a2) {
  r = origin;
  const double s = std::sin(a2 - a1);
  if (!(std::abs(s) >= 0.01)) return false;  // nearly parallel, or not a number
  const double t = (std::sin(a2) * (p2.x - p1.x) + std::cos(a2) * (p1.y - p2.y)) / s;
  const double x = p1.x + t * std::cos(a1);
  const double y = p1.y + t * std::sin(a1);
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  r.x = x;
  r.y = y;
  return true;
}

int32_t sameside(point p1, point p2, point p3, point p4) {
  const double s3 = (p2.x - p1.x) * (p3.y - p1.y) - (p2.y - p1.y) * (p3.x - p1.x);
  const double s4 = (p2.x - p1.x) * (p4.y - p2.y) - (p2.y - p1.y) * (p4.x - p2.x);
  const double product = s3 * s4;
  if (!(std::abs(product) >= fuzz2b)) return 0;
  return product > zero2 ? 1 : -1;
}

// ---- circles and arcs -----------------------------------------------------------

int32_t arc_keep(point centre, int32_t count, point& i1, point& i2, double start, double end) {
  auto onArc = [&](const point& p) {
    const double a = atan2_snap(p.x - centre.x, p.y - centre.y);
    return ang_nearend(a, start, end) || ang_inarc(a, start, end);
  };
  if (count == 2 && !onArc(i2)) count = 1;
  if (count >= 1 && !onArc(i1)) {
    if (count == 2) i1 = i2;
    --count;
  }
  return count;
}

int32_t intr_lincrc(point c, double r, point p1, point p2, point& i1, point& i2, bool seg) {
  i1 = origin;
  i2 = origin;
  if (!FinitePlan(c) || !FinitePlan(p1) || !FinitePlan(p2) || !std::isfinite(r)) return 0;

  const double pt2 = pixtol2();
  const double d = std::sqrt(std::abs(dis_from_line(p1, p2, c)));
  double tol = (std::abs(r) + fuzz) / 1000000.0;
  if (PixelTolerance() > tol) tol = PixelTolerance();

  const double len2 = pnt_distsq(p1, p2);
  if (r + tol < d || r < tol || len2 <= pt2) return 0;
  if (!std::isfinite(d) || !std::isfinite(len2)) return 0;

  const double dx = p2.x - p1.x;
  const double dy = p2.y - p1.y;
  const double t = dotprod(p1, p2, c) / len2;
  const point f{p1.x + t * dx, p1.y + t * dy, c.z};

  int32_t count;
  if (std::abs(d - r) <= tol) {
    i1 = f;
    count = 1;
    if (seg && between(p1, p2, i1, 0.0) < 0) count = 0;
  } else {
    const double h = std::sqrt(r * r - d * d);
    const double k = h / std::sqrt(len2);
    i1 = {f.x + dx * k, f.y + dy * k, f.z};
    i2 = {f.x - dx * k, f.y - dy * k, f.z};
    count = 2;
    if (seg) {
      if (between(p1, p2, i2, 0.0) < 0) count = 1;
      if (between(p1, p2, i1, 0.0) < 0) {
        --count;
        if (count == 1) i1 = i2;
      }
    }
  }
  return KeepFinite(count, i1, i2);
}

int32_t intr_linarc(point c, double r, double a1, double a2, point p1, point p2, point& i1,
                    point& i2, bool seg) {
  const int32_t count = intr_lincrc(c, r, p1, p2, i1, i2, seg);
  return arc_keep(c, count, i1, i2, a1, a2);
}

int32_t intr_linell(point c, point p1, point p2, bool seg, point& i1, point& i2, double rx,
                    double ry, double a1, double a2, double rot) {
  i1 = origin;
  i2 = origin;
  if (!(std::abs(rx) >= 0.001) || !(std::abs(ry) >= 0.001)) return 0;
  if (!std::isfinite(rx) || !std::isfinite(ry) || !std::isfinite(rot) || !FinitePlan(c)) return 0;

  // Turn the ellipse's own x direction onto +x about c and stretch its y axis
  // so that the ellipse becomes the circle of radius rx; parametric angles
  // are then plain circle angles.
  const double cs = std::cos(rot);
  const double sn = std::sin(rot);
  const double toCircle = rx / ry;
  auto forward = [&](point p) {
    const double x = p.x - c.x;
    const double y = p.y - c.y;
    p.x = c.x + (x * cs + y * sn);
    p.y = c.y + (-x * sn + y * cs) * toCircle;
    return p;
  };
  const double toEllipse = ry / rx;
  auto back = [&](point p) {
    const double x = p.x - c.x;
    const double y = (p.y - c.y) * toEllipse;
    p.x = c.x + (x * cs - y * sn);
    p.y = c.y + (x * sn + y * cs);
    return p;
  };

  int32_t count = intr_lincrc(c, rx, forward(p1), forward(p2), i1, i2, seg);
  count = arc_keep(c, count, i1, i2, a1, a2);
  if (count >= 1) i1 = back(i1);
  if (count >= 2) i2 = back(i2);
  return KeepFinite(count, i1, i2);
}

int32_t intr_crccrc(point c1, point c2, double r1, double r2, point& i1, point& i2) {
  i1 = origin;
  i2 = origin;
  if (!FinitePlan(c1) || !FinitePlan(c2) || !std::isfinite(r1) || !std::isfinite(r2)) return 0;

  const double d = pnt_dist(c1, c2);
  const double dr = std::abs(r1 - r2);
  double tol = (std::abs(r1 + r2) + fuzz) / 2000000.0;
  if (PixelTolerance() > tol) tol = PixelTolerance();

  if (!std::isfinite(d)) return 0;
  if (d < tol || dr - tol > d || r1 + r2 + tol < d || r1 < tol || r2 < tol) return 0;

  const double vx = c2.x - c1.x;
  const double vy = c2.y - c1.y;
  int32_t count;
  if (std::abs(d - r1 - r2) <= tol || std::abs(d - dr) <= tol) {
    // Touching from outside, or the smaller circle touching the larger from
    // inside: the point lies on the line of centres at r1 from c1.
    const double k = (r1 + r2 - 2.0 * tol < d || r1 > r2) ? r1 / d : -r1 / d;
    i1 = {c1.x + vx * k, c1.y + vy * k, 0.0};
    count = 1;
  } else {
    const double a = (r2 * r2 - r1 * r1 + d * d) / (2.0 * d);  // from c2 to the chord
    const double mx = c2.x - vx * a / d;
    const double my = c2.y - vy * a / d;
    const double h = std::sqrt(std::abs(r2 * r2 - a * a));
    const double ex = vx / d;
    const double ey = vy / d;
    i1 = {mx - h * ey, my + h * ex, 0.0};
    i2 = {mx + h * ey, my - h * ex, 0.0};
    count = 2;
  }
  return KeepFinite(count, i1, i2);
}

int32_t intr_crcarc(point c1, point c2, double r1, double r2, double a1, double a2, point& i1,
                    point& i2) {
  const int32_t count = intr_crccrc(c1, c2, r1, r2, i1, i2);
  return arc_keep(c2, count, i1, i2, a1, a2);
}

int32_t intr_arcarc(point c1, point c2, double r1, double r2, double a1, double a2, double b1,
                    double b2, point& i1, point& i2) {
  int32_t count = intr_crccrc(c1, c2, r1, r2, i1, i2);
  count = arc_keep(c1, count, i1, i2, a1, a2);
  return arc_keep(c2, count, i1, i2, b1, b2);
}

int32_t circ3pt(point p1, point p2, point p3, point& c, double& r) {
  if (!Finite3(p1) || !Finite3(p2) || !Finite3(p3)) return 0;
  point n;
  crossprod(p1, p2, p3, n);
  if (std::abs(n.x) < fuzz && std::abs(n.y) < fuzz && std::abs(n.z) < fuzz) return 0;

  // Relative to p1, which keeps the sums below small for distant points.
  const double x1 = 0.0;
  const double y1 = 0.0;
  const double x2 = p2.x - p1.x;
  const double y2 = p2.y - p1.y;
  const double x3 = p3.x - p1.x;
  const double y3 = p3.y - p1.y;

  c = origin;
  r = 0.0;
  int32_t result = 0;
  const double t = x1 * y2 + x2 * y3 + x3 * y1 - x2 * y1 - x3 * y2 - x1 * y3;
  if (std::abs(t) >= fuzz) {
    // The circle x² + y² + A x + B y + C = 0 through the three points.
    const double u1 = x1 * x1 + y1 * y1;
    const double u2 = x2 * x2 + y2 * y2;
    const double u3 = x3 * x3 + y3 * y3;
    const double A = (u1 * (y3 - y2) + u2 * (y1 - y3) + u3 * (y2 - y1)) / t;
    const double B = (u1 * (x2 - x3) + u2 * (x3 - x1) + u3 * (x1 - x2)) / t;
    const double rsq = std::abs((A * A + B * B) / 4.0 -
                                (u1 * (y2 * x3 - x2 * y3) + u2 * (x1 * y3 - x3 * y1) +
                                 u3 * (x2 * y1 - x1 * y2)) / t);
    const double cx = -A / 2.0;
    const double cy = -B / 2.0;
    if (std::isfinite(cx) && std::isfinite(cy) && std::isfinite(rsq)) {
      c.x = cx;
      c.y = cy;
      if (rsq > fuzz2) {
        r = std::sqrt(rsq);
        result = 1;
      }
    }
  }
  c.x += p1.x;
  c.y += p1.y;
  c.z = 0.0;
  if (!std::isfinite(c.x) || !std::isfinite(c.y)) {
    c = {p1.x, p1.y, 0.0};
    r = 0.0;
    result = 0;
  }
  return result;
}

}  // namespace krvn
