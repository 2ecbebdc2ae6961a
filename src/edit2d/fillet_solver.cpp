#include "core/math_constants.h"
#include "edit2d/fillet_solver.h"

#include <cmath>
#include <cstring>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/selection_sets.h"
#include "display/redraw.h"
#include "display/view_routines.h"
#include "geometry/intersections.h"
#include "geometry/vectors.h"
#include "geometry/view_pixel.h"

namespace krvn {

namespace {


point Sub(point a, point b) { return point{a.x - b.x, a.y - b.y, a.z - b.z}; }
double PlanLen(point v) { return std::sqrt(v.x * v.x + v.y * v.y); }
double Dist(point a, point b) { return PlanLen(Sub(a, b)); }

void Redraw(const EntRecord& line, const EntRecord& circle) {
  EntRecord e;
  if (ent_get(e, line.addr, false)) ent_draw_dl(e, 1, true);
  if (ent_get(e, circle.addr, false)) ent_draw_dl(e, 1, true);
}

// The candidate centres: the line moved by R towards pB's side crossed
// with the circle of radius S about M. False when pB lies on the line
// (within tol).
bool OffsetCandidates(LinArcFilletRec& r, double R, double S, double tol, int32_t& count) {
  const point p1 = r.line.line.p1, p2 = r.line.line.p2;
  const point t = pnt_foot(p1, p2, r.pB);
  point v = Sub(r.pB, t);
  const double len = PlanLen(v);
  if (tol >= len) return false;
  v = point{v.x * R / len, v.y * R / len, 0};
  const point l1{p1.x + v.x, p1.y + v.y, p1.z}, l2{p2.x + v.x, p2.y + v.y, p2.z};
  count = lincrc_pts(point(r.circle.circle.centre), l1, l2, S, r.Qp, r.Qm, false);
  return true;
}

// The candidate centres for a full circle missed by the line: half-way
// across the gap.
bool fillet_gapradius(LinArcFilletRec& r, double t) {
  const point M = r.circle.circle.centre;
  const double rad = r.circle.circle.radius;
  const point F = pnt_foot(point(r.line.line.p1), point(r.line.line.p2), M);
  const double d = Dist(F, M);
  double g = (d - rad) / 2;
  if (d > t) {
    const point c{F.x + (M.x - F.x) / d * g, F.y + (M.y - F.y) / d * g, F.z};
    r.Qp = c;
    r.Qm = c;
  } else {
    g = 0;
  }
  r.gapRadius = g;
  return g > t;
}

bool fillet_inradius(LinArcFilletRec& r, double t) {
  const point M = r.circle.circle.centre;
  const double rad = r.circle.circle.radius;
  const point p1 = r.line.line.p1, p2 = r.line.line.p2;
  const point F = pnt_foot(p1, p2, M);
  const double d = Dist(F, M);
  double g = 0;
  if (d > t) {
    const point u{(M.x - F.x) / d, (M.y - F.y) / d, 0};
    point c;
    if (sameside(p1, p2, r.pB, M) == 1) {
      g = (rad + d) / 2;
      c = point{F.x + u.x * g, F.y + u.y * g, F.z};
    } else {
      g = (rad - d) / 2;
      c = point{F.x - u.x * g, F.y - u.y * g, F.z};
    }
    r.Qp = c;
    r.Qm = c;
  }
  r.inRadius = g;
  return g > t;
}

// The angles of the fillet once its centre is known: from the touching
// point on the circle (a0 as the case gives it) to the one on the line,
// turned round when the reference direction does not lie between them.
void FinishAngles(LinArcFilletRec& r, point reference) {
  r.T = pnt_foot(point(r.line.line.p1), point(r.line.line.p2), r.C);
  r.a1 = ang_to(r.C, r.T);
  if (r.a1 < r.a0) r.a1 += kTwoPi;
  r.mid = ang_to(r.C, reference);
  if (betweenang(r.mid, r.a0, r.a1)) return;
  r.orient = 0;
  swap_dbl(r.a0, r.a1);
  if (r.a1 < r.a0) r.a1 += kTwoPi;
}

bool CaseApart(LinArcFilletRec& r, double R, double t) {
  const point M = r.circle.circle.centre;
  const double S = std::fabs(R) + r.circle.circle.radius;
  if (t > S) return false;
  int32_t count = 0;
  if (!OffsetCandidates(r, R, S, std::sqrt(t), count)) return false;
  r.F = pnt_foot(point(r.line.line.p1), point(r.line.line.p2), M);
  if (count == 2) {
    r.C = sameside(r.F, M, r.Qp, r.pA) > 0 ? r.Qp : r.Qm;
    r.Rf = std::fabs(R);
  } else if (r.fullCircle && fillet_gapradius(r, t)) {
    r.C = r.Qp;
    r.Rf = r.gapRadius;
  }
  if (std::sqrt(t) >= r.Rf) return false;
  r.apart = 1;
  r.a0 = ang_to(r.C, M);
  FinishAngles(r, r.F);
  return true;
}

bool CaseBeyond(LinArcFilletRec& r, double R, double t, bool plus) {
  const point M = r.circle.circle.centre;
  const double S = std::fabs(R) + r.circle.circle.radius;
  if (t > S) return false;
  int32_t count = 0;
  if (!OffsetCandidates(r, R, S, plus ? std::sqrt(t) : t, count) || count != 2) return false;
  r.C = plus ? r.Qp : r.Qm;
  r.Rf = std::fabs(R);
  const double dp = pnt_distsq(r.Ip, r.C), dm = pnt_distsq(r.Im, r.C);
  point reference;
  if (plus) reference = dm < dp ? r.Im : r.Ip;
  else reference = dp < dm ? r.Ip : r.Im;
  if (plus) r.beyondIp = 1;
  else r.beyondIm = 1;
  r.a0 = ang_to(r.C, M);
  FinishAngles(r, reference);
  return true;
}

bool CaseInside(LinArcFilletRec& r, double R, double t) {
  const point M = r.circle.circle.centre;
  const double S = r.circle.circle.radius - R;
  int32_t count = 0;
  if (std::sqrt(t) <= S) {
    if (!OffsetCandidates(r, R, S, t, count)) return false;
  } else {
    // pB on the line still ends the case.
    const point p1 = r.line.line.p1, p2 = r.line.line.p2;
    if (t >= Dist(r.pB, pnt_foot(p1, p2, r.pB))) return false;
  }
  r.count = count;
  bool isPlus = true;
  if (count == 2) {
    isPlus = !(pnt_distsq(r.Qm, r.ref) < pnt_distsq(r.Qp, r.ref));
  } else if (count == 1) {
    isPlus = sameside(r.Qp, M, r.Ip, r.pA) > 0;
  }
  if (count == 2 && t <= S) {
    r.Rf = std::fabs(R);
    r.C = isPlus ? r.Qp : r.Qm;
  } else if (r.fullCircle && fillet_inradius(r, t)) {
    r.Rf = r.inRadius;
    r.C = r.Qp;
  } else if (count == 1) {
    r.Rf = std::fabs(R);
    r.Qm = r.Qp;
    r.C = r.Qp;
  }
  if (t >= r.Rf) return false;
  const double dp = pnt_distsq(r.Ip, r.C), dm = pnt_distsq(r.Im, r.C);
  if (dp < dm) r.K = r.Ip;
  else if (dm < dp) r.K = r.Im;
  else r.K = isPlus ? r.Ip : r.Im;
  r.inside = 1;
  r.a0 = ang_to(M, r.C);
  FinishAngles(r, r.K);
  return true;
}

// Which end of the line moves to T: 1 the start, 2 the end, 0 none.
int32_t LineEndToMove(const LinArcFilletRec& r, double t) {
  const point p1 = r.line.line.p1, p2 = r.line.line.p2;
  const point M = r.circle.circle.centre;
  if (r.inside) {
    if (r.count == 1) return sameside(r.T, M, p1, r.pA) > 0 ? 1 : 2;
    const point w = Sub(r.T, r.K);
    const double a = dot2(Sub(p1, r.K), w), b = dot2(Sub(p2, r.K), w);
    if (samepnt2(p1, r.K, t)) return 1;
    if (samepnt2(p2, r.K, t)) return 2;
    if (a > 0 && b > 0) return a > b ? 2 : 1;
    return b < 0 ? 2 : 1;
  }
  const point anchor = r.apart ? r.F : (r.beyondIp ? r.Ip : r.Im);
  const point w = Sub(r.T, anchor);
  const double a = dot2(Sub(p1, anchor), w), b = dot2(Sub(p2, anchor), w), c = dot2(w, w);
  const int32_t s = pnt_segpos(p1, p2, r.T, 0.0);
  if (a <= 0 && b <= 0) return 0;
  if (s >= 0) {
    if (a > 0 && b > 0) return a > b ? 2 : 1;
    return a > 0 ? 2 : 1;
  }
  if (a > 0 && b > 0) {
    if (a < c && b < c) return a > b ? 1 : 2;
    return a > b ? 2 : 1;
  }
  return a > 0 ? 1 : 2;
}

void fillet_trim(LinArcFilletRec& r, bool draw, double t) {
  if (draw) {
    ent_draw_dl(r.line, 0, true);
    ent_draw_dl(r.circle, 0, true);
  }
  const int32_t end = LineEndToMove(r, t);
  if (end != 0) {
    point q = end == 1 ? point(r.line.line.p1) : point(r.line.line.p2);
    q.x = r.T.x;
    q.y = r.T.y;
    if (end == 1) r.line.line.p1 = q;
    else r.line.line.p2 = q;
  }
  const double theta = r.orient ? r.a0 : r.a1;
  const point P{r.C.x + r.Rf * std::cos(theta), r.C.y + r.Rf * std::sin(theta), 0};
  double phi = ang_to(point(r.circle.circle.centre), P);
  double s = r.circle.circle.startang, e = r.circle.circle.endang;
  if (phi < s) phi += kTwoPi;
  bool setEnd;
  if (r.inside) {
    bool f = r.orient != 0;
    if (r.count == 1 && sameside(r.T, point(r.circle.circle.centre), r.Ip, r.pA) > 0) f = !f;
    setEnd = f;
  } else {
    setEnd = !r.orient;
  }
  if (setEnd) e = phi;
  else s = phi;
  fixangs(s, e);
  r.circle.circle.startang = s;
  r.circle.circle.endang = e;
  ent_update(r.line);
  ent_update(r.circle);
  if (draw) {
    ent_draw_dl(r.circle, 1, true);
    ent_draw_dl(r.line, 1, true);
  }
}

bool fillet_store(LinArcFilletRec& r, bool addToSet, int32_t setNo) {
  EntRecord f;
  EntInitDefault(f, r.fullCircle ? kEntCircle : kEntArc, 0);
  const EntRecord& from = r.source == 1 ? r.line : r.circle;
  double z1, z2;
  if (r.source == 1) {
    z1 = r.line.line.p1.z;
    z2 = r.line.line.p2.z;
  } else {
    z1 = r.circle.circle.z1;
    z2 = r.circle.circle.z2;
  }
  f.circle.centre = point{r.C.x, r.C.y, z1};
  f.circle.radius = r.Rf;
  if (r.fullCircle) {
    f.circle.startang = 0;
    f.circle.endang = kTwoPi;
  } else {
    double s = r.a0, e = r.a1;
    fixangs(s, e);  // the same arc, its angles in the stored ranges
    f.circle.startang = s;
    f.circle.endang = e;
  }
  f.circle.z1 = z1;
  f.circle.z2 = z2;
  EntProps props;
  ent_getprops(props, from);
  if (!ent_add2lyr(f, props, SavevarCurrentLayer())) return false;
  if (addToSet && setNo >= 0 && setNo <= 15) ssAdd(setNo, f);
  ent_draw_dl(f, 1, true);
  return true;
}

}  // namespace

int32_t lincrc_pts(point m, point q1, point q2, double radius, point& first, point& second, bool segmentOnly) {
  return intr_lincrc(m, radius, q1, q2, first, second, segmentOnly);
}

point pnt_foot(point q1, point q2, point p) {
  point f = p;
  project(q1, q2, f);
  return f;
}

double dot2(point u, point v) { return u.x * v.x + u.y * v.y; }

double ang_to(point from, point to) {
  double a = atan2_snap(to.x - from.x, to.y - from.y);
  angnormalize(a);
  return a;
}

void swap_dbl(double& a, double& b) {
  const double c = a;
  a = b;
  b = c;
}

int32_t pnt_segpos(point p1, point p2, point p, double tol) {
  const point u = Sub(p2, p1);
  const double g = dot2(Sub(p, p1), u), f = dot2(Sub(p, p2), u);
  int32_t res;
  if (std::fabs(g) <= tol) res = 1;
  else if (std::fabs(f) <= tol) res = 2;
  else if (g * f <= 0) res = 0;
  else if (g <= 0) res = -1;
  else res = -2;
  if (res < 0 && std::sqrt(dis_from_seg(p1, p2, p)) < tol) res = 0;
  return res;
}

void fillet_ctxinit(LinArcFilletRec& rec, const EntRecord& line, const EntRecord& circle, point pA, point pB,
                    int32_t source) {
  std::memset(&rec, 0, sizeof rec);
  rec.pA = pA;
  rec.pB = pB;
  rec.source = source;
  rec.ref = source == 1 ? pA : pB;
  rec.orient = 1;
  if (!ent_get(rec.line, line.addr, false)) rec.line = line;
  if (!ent_get(rec.circle, circle.addr, false)) rec.circle = circle;
  rec.isArc = rec.circle.kind != kEntCircle ? 1 : 0;
}

int32_t fillet_linarc(const EntRecord& line, const EntRecord& circle, point pA, point pB, int32_t source,
                      bool secondIsCircle, double* suggested, bool addToSet, int32_t setNo, bool draw) {
  const double R = SavevarFilletRadius();
  const double t = bnd_pixtol();
  if (!(R <= kFilletRadiusMax)) {
    if (draw) Redraw(line, circle);
    return kFilletRadiusTooLarge;
  }
  if (t > R) {
    if (draw) Redraw(line, circle);
    return kFilletRadiusTooSmall;
  }
  static LinArcFilletRec r;
  fillet_ctxinit(r, line, circle, pA, pB, source);
  r.fullCircle = secondIsCircle ? 1 : 0;
  const point p1 = r.line.line.p1, p2 = r.line.line.p2;
  const point M = r.circle.circle.centre;
  const int32_t n = lincrc_pts(M, p1, p2, r.circle.circle.radius, r.Ip, r.Im, false);
  bool made = false;
  if (n == 2) {
    switch (pnt_segpos(r.Ip, r.Im, pA, 0.0)) {
      case 0: made = CaseInside(r, R, t); break;
      case -1: made = CaseBeyond(r, R, t, true); break;
      case -2: made = CaseBeyond(r, R, t, false); break;
      default: break;
    }
  } else {
    r.T = pnt_foot(p1, p2, M);
    made = CaseApart(r, R, t);
  }
  if (suggested) {
    if (r.inRadius > t) *suggested = r.inRadius;
    else if (r.gapRadius > t) *suggested = r.gapRadius;
  }
  if (!made) return kFilletNone;
  if (fillet_store(r, addToSet, setNo) && SavevarFilletTrim()) {
    if (!r.fullCircle) fillet_trim(r, draw, t);
    else if (draw) Redraw(line, circle);
  }
  return kFilletMade;
}

bool line_tangent_crc(const EntRecord& line, const EntRecord& circle) {
  const double d = std::sqrt(dis_from_line(point(line.line.p1), point(line.line.p2), point(circle.circle.centre)));
  return std::fabs(d - circle.circle.radius) < 0.1;
}

}  // namespace krvn
