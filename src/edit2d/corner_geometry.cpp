#include "core/math_constants.h"
#include "edit2d/corner_geometry.h"

#include <cmath>

#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/poly_vertices.h"
#include "commands/entity_highlight.h"
#include "display/redraw.h"
#include "display/view_routines.h"
#include "geometry/intersections.h"
#include "geometry/vectors.h"
#include "geometry/view_pixel.h"

namespace krvn::corner {

namespace {

constexpr double kLiftTol = 0.001;

point Plan(point p) { return point{p.x, p.y, 0.0}; }
double Dist(point a, point b) { return std::sqrt(pnt_distsq(a, b)); }
point Mid(point a, point b) { return point{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; }
point OnCircle(point c, double r, double a) { return point{c.x + r * std::cos(a), c.y + r * std::sin(a), c.z}; }
double DirOf(point from, point to) { return ang360(to.x - from.x, to.y - from.y); }

bool IsCircular(const EntRecord& e) { return e.kind == kEntArc || e.kind == kEntCircle; }

// The start and end angle of an arc or circle, the end above the start.
void Span(const EntRecord& e, double& s, double& t) {
  if (e.kind == kEntCircle) {
    s = 0.0;
    t = kTwoPi;
    return;
  }
  s = e.circle.startang;
  t = e.circle.endang;
  fixangs(s, t);
}

bool Reread(EntRecord& e) {
  const lgl_addr at = e.addr;
  return ent_get(e, at, false);
}

// Erased and stored; false when it could not be stored.
bool EraseAndStore(EntRecord& e) {
  EntRecord old;
  const lgl_addr at = e.addr;
  if (ent_get(old, at, false)) ent_draw_dl(old, 0, true);
  return ent_update(e);
}

// The point of the 3D line p1-p2 nearest to the 3D line q1-q2; false for a
// degenerate or parallel pair.
bool line_nearest_pt(point p1, point p2, point q1, point q2, point& out) {
  const point u{p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
  const point v{q2.x - q1.x, q2.y - q1.y, q2.z - q1.z};
  auto tiny = [](const point& w) { return std::fabs(w.x) < 1.1e-16 && std::fabs(w.y) < 1.1e-16 && std::fabs(w.z) < 1.1e-16; };
  if (tiny(u) || tiny(v)) return false;
  const point w{p1.x - q1.x, p1.y - q1.y, p1.z - q1.z};
  const double a = vec_dot(u, u), b = vec_dot(u, v), c = vec_dot(v, v), d = vec_dot(u, w), e = vec_dot(v, w);
  const double den = a * c - b * b;
  if (!(std::fabs(den) > 1e-24 * a * c)) return false;
  const double s = (b * e - c * d) / den;
  out = point{p1.x + s * u.x, p1.y + s * u.y, p1.z + s * u.z};
  return true;
}

// Crossings of the endless line with the circle, error 451 when none.
int32_t LineCircle(const EntRecord& arc, const EntRecord& line, point& x1, point& x2) {
  const int32_t n = intr_lincrc(point(arc.circle.centre), arc.circle.radius, point(line.line.p1),
                                point(line.line.p2), x1, x2, false);
  if (n == 0) wrterri(kMsgNoCrossing, true);
  return n;
}

}  // namespace

// ---- angles and positions ----------------------------------------------------------------------

double ang360(double dx, double dy) {
  double a = atan2_snap(dx, dy);
  if (a < 0) a += kTwoPi;
  return a;
}

double ang_norm(double a) {
  if (a < 0) return a + kTwoPi;
  if (a >= kTwoPi) return a - kTwoPi;
  return a;
}

void ang_lift(double& a, double r) {
  if (r - kLiftTol > a) a += kTwoPi;
}

void ang_lift_hi(double& a, double r) {
  if (r + kLiftTol > a) a += kTwoPi;
}

int32_t seg_pos(point a, point b, point x) {
  const double t = bnd_pixtol();
  if (samepnt2(x, a, t)) return -1;
  if (samepnt2(x, b, t)) return 1;
  const double bx = b.x - a.x, by = b.y - a.y;
  const double u = bx * (x.x - a.x) + by * (x.y - a.y);
  const double v = bx * (x.x - b.x) + by * (x.y - b.y);
  if (u * v >= 0) return u >= 0 ? 2 : -2;
  return 0;
}

void ent_ends(const EntRecord& e, point& start, point& end) {
  if (e.kind == kEntLine || e.kind == kEntLine3D) {
    start = point(e.line.p1);
    end = point(e.line.p2);
    return;
  }
  double s, t;
  Span(e, s, t);
  double bulge = 0;
  arc2bulge_calc(point(e.circle.centre), e.circle.radius, s, t, true, start, end, bulge);
}

double arc_len(const EntRecord& arc) { return (arc.circle.endang - arc.circle.startang) * arc.circle.radius; }

void ang_norm2pi(double& a) {
  if (!std::isfinite(a)) {
    a = 0;
    return;
  }
  while (a < 0) a += kTwoPi;
  while (a >= kTwoPi) a -= kTwoPi;
}

// ---- cutting -------------------------------------------------------------------------------------

bool line_trim_to(EntRecord& line, point k, point p) {
  if (!Reread(line)) return false;
  const point s0 = line.line.p1, e0 = line.line.p2;
  const int32_t a = seg_pos(p, k, e0);
  const int32_t b = seg_pos(k, e0, p);
  point s = s0, e = e0;
  if (a != 0 && b != 0) {
    s.x = p.x;
    s.y = p.y;
  } else {
    e.x = p.x;
    e.y = p.y;
  }
  const double t2 = pix_tol2();
  if (pnt_distsq(p, s0) < t2 || pnt_distsq(p, e0) < t2) {
    s = s0;
    e = e0;
  }
  line.line.p1 = s;
  line.line.p2 = e;
  return EraseAndStore(line);
}

bool arc_trim_to(EntRecord& arc, point p, point k) {
  if (!Reread(arc) || !IsCircular(arc)) return false;
  const point c = arc.circle.centre;
  double s, e;
  Span(arc, s, e);
  double aP = ang360(p.x - c.x, p.y - c.y);
  double aK = ang360(k.x - c.x, k.y - c.y);
  if (aP > kTwoPi) aP -= kTwoPi;
  ang_lift(e, s);
  ang_lift(aK, s);
  ang_lift(aP, s);
  double ns, ne;
  bool toCircle = false;
  if (aP <= e) {
    if (aK < aP) {
      ns = s;
      ne = aP;
    } else {
      ns = aP;
      ne = e;
    }
    toCircle = ns == ne;
  } else if (std::fabs(aK - s) < std::fabs(aK - e)) {
    ns = aP;
    ne = e;
  } else {
    ns = s;
    ne = aP;
  }
  if (ns > ne) ne += kTwoPi;
  if (arc.kind != kEntArc) {
    // A full circle keeps its shape; it is only stored again.
  } else if (toCircle) {
    arc.kind = kEntCircle;
    arc.circle.startang = 0.0;
    arc.circle.endang = kTwoPi;
  } else {
    arc.kind = kEntArc;
    arc.circle.startang = ns;
    arc.circle.endang = ne;
  }
  return EraseAndStore(arc);
}

bool circle_to_arc(EntRecord& circle, point k, double a, double b) {
  if (a > kTwoPi) a -= kTwoPi;
  if (b > kTwoPi) b -= kTwoPi;
  if (!Reread(circle) || !IsCircular(circle)) return false;
  const point c = circle.circle.centre;
  const double aK = ang360(k.x - c.x, k.y - c.y);
  double s, e;
  if ((b <= aK && aK <= a) || (a < b && (aK > b || aK < a))) {
    s = b;
    e = a;
  } else {
    s = a;
    e = b;
  }
  if (e < s) e += kTwoPi;
  circle.kind = kEntArc;
  circle.circle.startang = s;
  circle.circle.endang = e;
  return EraseAndStore(circle);
}

void line_set_end(EntRecord& line, bool which, point p) {
  EntRecord old;
  const lgl_addr at = line.addr;
  if (!ent_get(old, at, false)) return;
  ent_draw_dl(old, 0, true);
  line = old;
  point q = which ? point(line.line.p2) : point(line.line.p1);
  q.x = p.x;
  q.y = p.y;
  if (which) line.line.p2 = q;
  else line.line.p1 = q;
  if (ent_update(line)) ent_draw_dl(line, 1, true);
  else ent_draw_dl(old, 1, true);
}

void lines_to_points(EntRecord& line1, EntRecord& line2, bool which1, bool apply, point forL2, point forL1,
                     bool which2) {
  if (!apply) return;
  line_set_end(line1, which1, forL1);
  line_set_end(line2, which2, forL2);
}

// ---- crossings -----------------------------------------------------------------------------------

bool corner_2lines(point a1, point a2, point b1, point b2, point pick1, point pick2, Corner& c) {
  if (Dist(a1, a2) <= kCornerMinLength || Dist(b1, b2) <= kCornerMinLength) return false;
  point x;
  const double px = pixsize();
  if (!intr_lines(a1, a2, b1, b2, x) || lines_parallel(a1, a2, b1, b2, px * px)) {
    wrterri(kMsgNoCrossing, true);
    return false;
  }
  auto side = [&](point p1, point p2, point pick) {
    double d = angle(p1, p2) - angle(x, pick);
    while (d < 0) d += kTwoPi;
    return kPi / 2 < d && d < 3 * kPi / 2;
  };
  c.x = x;
  c.f1 = side(a1, a2, pick1);
  c.f2 = side(b1, b2, pick2);
  c.k1 = c.f1 ? a1 : a2;
  c.d1 = c.f1 ? angle(a1, a2) : angle(a2, a1);
  c.k2 = c.f2 ? b1 : b2;
  c.d2 = c.f2 ? angle(b1, b2) : angle(b2, b1);
  return true;
}

bool corner_2lines_ent(const EntRecord& line1, const EntRecord& line2, point pick1, point pick2, Corner& c) {
  return corner_2lines(point(line1.line.p1), point(line1.line.p2), point(line2.line.p1), point(line2.line.p2),
                       pick1, pick2, c);
}

bool lincrc_pick(const EntRecord& arc, const EntRecord& line, point s2, int32_t rule, point& out, point s3) {
  const point c = arc.circle.centre;
  double s, e;
  Span(arc, s, e);
  double aS2 = ang360(s2.x - c.x, s2.y - c.y);
  ang_lift(aS2, s);
  point x1, x2;
  const int32_t n = LineCircle(arc, line, x1, x2);
  if (n == 0) return false;
  if (n == 1) {
    out = x1;
    return true;
  }
  double a1 = ang360(x1.x - c.x, x1.y - c.y), a2 = ang360(x2.x - c.x, x2.y - c.y);
  ang_lift_hi(a1, s);
  ang_lift_hi(a2, s);
  if (rule == 1) {
    out = pnt_distsq(x2, s3) < pnt_distsq(x1, s3) ? x2 : x1;
    return true;
  }
  if (a1 >= e && a2 >= e) {
    if (std::fabs(aS2 - s) < std::fabs(aS2 - e)) {
      out = a2 > a1 ? x2 : x1;
    } else {
      ang_lift(a1, e);
      ang_lift(a2, e);
      out = a2 < a1 ? x2 : x1;
    }
    return true;
  }
  out = pnt_distsq(x2, s2) < pnt_distsq(x1, s2) ? x2 : x1;
  return true;
}

bool lincrc_pick_ang(const EntRecord& circle, const EntRecord& line, point s2, int32_t rule, point& out, double& a,
                     double& b, point s3) {
  a = -1;
  b = -1;
  point x1, x2;
  const int32_t n = LineCircle(circle, line, x1, x2);
  if (n == 0) return false;
  if (n == 1) {
    out = x1;
    return true;
  }
  const point c = circle.circle.centre;
  b = ang360(x1.x - c.x, x1.y - c.y);
  a = ang360(x2.x - c.x, x2.y - c.y);
  const point ref = rule == 1 ? s2 : s3;
  out = pnt_distsq(x2, ref) < pnt_distsq(x1, ref) ? x2 : x1;
  return true;
}

namespace {

// The directions of the crossings of two circles, seen from each centre;
// false (error 451) when they do not meet.
bool CrossDirections(const EntRecord& e1, const EntRecord& e2, CrossAngles& ang) {
  const point c1 = e1.circle.centre, c2 = e2.circle.centre;
  const double r1 = e1.circle.radius, r2 = e2.circle.radius;
  point i1, i2;
  if (intr_crccrc(c1, c2, r1, r2, i1, i2) == 0) {
    wrterri(kMsgNoCrossing, true);
    return false;
  }
  const double d = Dist(c1, c2);
  const double al1 = arccos_clamp((d * d + r1 * r1 - r2 * r2) / (2 * d * r1));
  const double al2 = arccos_clamp((d * d + r2 * r2 - r1 * r1) / (2 * d * r2));
  const double phi = ang360(c2.x - c1.x, c2.y - c1.y);
  const double psi = ang360(c1.x - c2.x, c1.y - c2.y);
  ang.t1p = ang_norm(phi + al1);
  ang.t1m = ang_norm(phi - al1);
  ang.t2p = ang_norm(psi + al2);
  ang.t2m = ang_norm(psi - al2);
  return true;
}

}  // namespace

bool crccrc_pick(const EntRecord& e1, const EntRecord& e2, point pick1, point& out, CrossAngles& angles) {
  if (!CrossDirections(e1, e2, angles)) return false;
  const point c1 = e1.circle.centre;
  const double r1 = e1.circle.radius;
  const point pp = OnCircle(c1, r1, angles.t1p), pm = OnCircle(c1, r1, angles.t1m);
  out = pnt_distsq(pm, pick1) < pnt_distsq(pp, pick1) ? pm : pp;
  out.z = 0;
  return true;
}

bool arcarc_pick(EntRecord& arc1, const EntRecord& arc2, point pick1, point& out) {
  CrossAngles ang;
  if (!CrossDirections(arc1, arc2, ang)) return false;
  const point c1 = arc1.circle.centre;
  const double r1 = arc1.circle.radius;
  double s, e;
  Span(arc1, s, e);
  double aK = ang360(pick1.x - c1.x, pick1.y - c1.y);
  double tp = ang.t1p, tm = ang.t1m;
  ang_lift(aK, s);
  ang_lift(tp, s);
  ang_lift(tm, s);
  ang_lift(e, s);
  const double m = tp < tm ? tp : tm, o = tp < tm ? tm : tp;
  double chosen;
  bool becomesCircle = false;
  if (m <= e && o <= e) {
    if (aK < m) {
      if (std::fabs(aK - m) < std::fabs(aK - s)) {
        chosen = m;
      } else {
        chosen = o;
        becomesCircle = true;
      }
    } else if (aK < o) {
      chosen = std::fabs(aK - o) < std::fabs(aK - m) ? o : m;
    } else if (std::fabs(aK - e) < std::fabs(aK - o)) {
      chosen = m;
      becomesCircle = true;
    } else {
      chosen = o;
    }
  } else if (m <= e) {
    if (aK > m) chosen = std::fabs(aK - e) < std::fabs(aK - m) ? o : m;
    else chosen = std::fabs(aK - m) < std::fabs(aK - s) ? m : o;
  } else {
    chosen = std::fabs(aK - e) < std::fabs(aK - s) ? m : o;
  }
  if (becomesCircle && arc1.kind == kEntArc && Reread(arc1)) {
    arc1.kind = kEntCircle;
    arc1.circle.startang = 0.0;
    arc1.circle.endang = kTwoPi;
    EraseAndStore(arc1);
  }
  if (chosen > kTwoPi) chosen -= kTwoPi;
  out = OnCircle(c1, r1, chosen);
  return true;
}

// ---- the arc-arc fillet --------------------------------------------------------------------------

bool fillet_arcarc_try(const EntRecord& arc1, const EntRecord& arc2, point m, double off1, double off2,
                       point& touch1, point& touch2, EntRecord& out) {
  const point c1 = arc1.circle.centre, c2 = arc2.circle.centre;
  const double r1 = arc1.circle.radius, r2 = arc2.circle.radius;
  point i1, i2;
  const int32_t n = intr_crccrc(c1, c2, r1 + off1, r2 + off2, i1, i2);
  if (n == 0) return false;
  const point f = n == 2 && pnt_distsq(i2, m) < pnt_distsq(i1, m) ? i2 : i1;
  const double rf = std::fabs(off1);
  point j1, j2;
  if (intr_crccrc(c1, f, r1, rf, j1, j2) == 0) return false;
  touch1 = j1;
  if (intr_crccrc(c2, f, r2, rf, j1, j2) == 0) return false;
  touch2 = j1;
  EntInitDefault(out, kEntArc, 0);
  out.circle.centre = f;
  out.circle.radius = rf;
  double s = DirOf(f, touch1), t = DirOf(f, touch2);
  fixangs(s, t);
  out.circle.startang = s;
  out.circle.endang = t;
  EntRecord other = out;
  double s2 = DirOf(f, touch2), t2 = DirOf(f, touch1);
  fixangs(s2, t2);
  other.circle.startang = s2;
  other.circle.endang = t2;
  if (arc_len(other) < arc_len(out)) out = other;
  return true;
}

namespace {

// The first crossing of the circle (c, r) with the segment p1-p2.
bool SegmentCrossing(point c, double r, point p1, point p2, point& out) {
  point i2;
  return intr_lincrc(c, r, p1, p2, out, i2, true) > 0;
}

// The far side of circle (c, r) seen from its near crossing y with the
// line of the centres: where that line leaves the circle again, running
// from y through c along v. The search segment (y + 10 v to y + (r1 + r2) v)
// reaches it only while this circle is the smaller one, so the crossing is
// taken straight from the circle: on that line it is the only one the
// segment could find.
point FarSide(point c, double r, point v) { return point{c.x + r * v.x, c.y + r * v.y, 0}; }

// False (error 5176) when the two circles leave no room for a fillet of
// radius R near m. A check whose segment between the centres misses its
// circle cannot measure the room and refuses too.
bool RoomForFillet(point c1, double r1, point c2, double r2, point m, double R) {
  point y1, y2;
  const bool have1 = SegmentCrossing(c1, r1, c1, c2, y1);
  const bool have2 = SegmentCrossing(c2, r2, c1, c2, y2);
  const double dm1 = Dist(m, c1), dm2 = Dist(m, c2);
  const double len = Dist(c1, c2);
  bool ok = true;
  if (dm1 < r1 && dm2 < r2) {
    ok = have1 && have2 && Dist(y1, y2) > 2 * R;
  } else if (dm1 < r1 && dm2 > r2) {
    if (have1 && have2 && len > 0) {
      const point v{(c1.x - c2.x) / len, (c1.y - c2.y) / len, 0};
      ok = Dist(FarSide(c1, r1, v), y2) > 2 * R;
    } else {
      ok = false;
    }
  } else if (dm1 > r1 && dm2 < r2) {
    if (have1 && have2 && len > 0) {
      const point v{(c2.x - c1.x) / len, (c2.y - c1.y) / len, 0};
      ok = Dist(FarSide(c2, r2, v), y1) > 2 * R;
    } else {
      ok = false;
    }
  }
  if (!ok) wrterri(kMsgNoRoomForFillet, true);
  return ok;
}

// The candidate's middle of its touch points, seen along the picks' line,
// lies between the picks.
bool CandidateValid(const EntRecord& arc, point touch1, point touch2, point pick1, point pick2) {
  const point z = Mid(touch1, touch2);
  point v;
  if (!line_nearest_pt(pick1, pick2, point(arc.circle.centre), z, v)) v = z;
  project(pick1, pick2, v);
  return between(pick1, pick2, v, 0.0) >= 0;
}

// Trims an arc so that it ends at its touch point on the fillet's side.
void TrimToTouch(EntRecord& arc, point touch, point p) {
  if (arc.kind != kEntArc) return;  // a full circle stays whole
  const point c = arc.circle.centre;
  double aP = DirOf(c, p), aT = DirOf(c, touch);
  ang_norm2pi(aP);
  ang_norm2pi(aT);
  if (std::fabs(aP - aT) > kPi) {
    if (aP < aT) aP += kTwoPi;
    else aT += kTwoPi;
  }
  double s = arc.circle.startang, e = arc.circle.endang;
  if (aT < aP) e = aT;
  else s = aT;
  fixangs(s, e);
  arc.circle.startang = s;
  arc.circle.endang = e;
}

}  // namespace

bool fillet_arcs_calc(EntRecord& arc1, EntRecord& arc2, EntRecord& out, point pick1, point pick2, bool redraw,
                      bool update) {
  const double R = SavevarFilletRadius();
  const point c1 = arc1.circle.centre, c2 = arc2.circle.centre;
  const double r1 = arc1.circle.radius, r2 = arc2.circle.radius;
  point m = Mid(Plan(pick1), Plan(pick2));
  point x1, x2;
  const int32_t n = intr_crccrc(c1, c2, r1, r2, x1, x2);
  if (n > 0) {
    const point x = n == 2 && pnt_distsq(x2, m) < pnt_distsq(x1, m) ? x2 : x1;
    if (Dist(m, x) > R) m = Mid(m, x);
  }
  if (n == 2 && !RoomForFillet(c1, r1, c2, r2, m, R)) return false;

  const double offs[4][2] = {{R, R}, {-R, -R}, {-R, R}, {R, -R}};
  struct Candidate {
    bool exists;
    point t1, t2;
    EntRecord arc;
  };
  Candidate cand[4];
  for (int i = 0; i < 4; ++i)
    cand[i].exists = fillet_arcarc_try(arc1, arc2, m, offs[i][0], offs[i][1], cand[i].t1, cand[i].t2, cand[i].arc);
  int chosen = -1;
  double best = 1e300;
  for (int i = 0; i < 4; ++i) {
    if (!cand[i].exists) continue;
    const EntRecord& a = cand[i].arc;
    const double dist = dis_from_arc(point(a.circle.centre), a.circle.radius, a.circle.startang, a.circle.endang, m);
    const bool valid = CandidateValid(a, cand[i].t1, cand[i].t2, Plan(pick1), Plan(pick2));
    if (i == 0) {
      best = dist;
      if (valid) chosen = 0;
    } else if (dist < best && valid) {
      chosen = i;
      best = dist;
    }
  }
  if (chosen < 0) return false;
  out = cand[chosen].arc;
  out.circle.z1 = SavevarZBase();
  out.circle.z2 = SavevarZHeight();
  point oc = out.circle.centre;
  oc.z = SavevarZBase();
  out.circle.centre = oc;

  if (redraw) unhilite_all(true, true, false);
  if (update) {
    Reread(arc1);
    Reread(arc2);
  }
  if (redraw) {
    ent_draw_dl(arc1, 0, true);
    ent_draw_dl(arc2, 0, true);
  }
  if (SavevarFilletTrim()) {
    const double mid = (out.circle.startang + out.circle.endang) / 2;
    const point p = OnCircle(point(out.circle.centre), out.circle.radius, mid);
    TrimToTouch(arc1, cand[chosen].t1, p);
    TrimToTouch(arc2, cand[chosen].t2, p);
    if (update) {
      ent_update(arc1);
      ent_update(arc2);
    }
  }
  return true;
}

}  // namespace krvn::corner
