#include "core/math_constants.h"
#include "edit2d/fillet_constructions.h"

#include <cmath>
#include <utility>

#include "architecture/walls.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "database/entity_copy.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/object_entities.h"
#include "database/poly_vertices.h"
#include "display/redraw.h"
#include "display/view_routines.h"
#include "edit2d/cleanup_common.h"
#include "edit2d/corner_geometry.h"
#include "edit2d/fillet_command.h"
#include "edit2d/wall_corners.h"
#include "geometry/intersections.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {


point Foot(point a, point b, point p) {
  point f = p;
  project(a, b, f);
  return f;
}

double LiftPositive(double a) {
  while (a < 0) a += kTwoPi;
  return a;
}

// A point moved by R at right angles to the direction d, to the left
// (towards the other kept end when e <= pi) or to the right.
point Offset(point k, double d, double R, double e) {
  if (e > kPi) return point{k.x + R * std::sin(d), k.y - R * std::cos(d), k.z};
  return point{k.x - R * std::sin(d), k.y + R * std::cos(d), k.z};
}

bool StoreWithProps(EntRecord& arc, const EntProps& props) {
  if (!ent_add2lyr(arc, props, SavevarCurrentLayer())) return false;
  ent_draw_dl(arc, 1, true);
  return true;
}

// The fillet of two walls: a curved wall of two points copied from the
// first wall with an object of its own, its one segment the arc.
bool StoreWallFillet(const EntRecord& w1, const EntRecord& arc, bool f1, point t1) {
  EntRecord first, copy;
  if (!ent_get(first, w1.addr, true) || !ent_copy(first, copy, true, false)) return false;
  TKVWalls* o = CleanupWallOf(copy);
  if (!o) return false;
  point s, e;
  double bulge = 0;
  arc2bulge_calc(point{arc.circle.centre}, arc.circle.radius, arc.circle.startang, arc.circle.endang, true, s, e,
                 bulge);
  const double z = objent_basez(o);
  while (o->points.Count() > 2) o->points.Delete(o->points.Count() - 1);
  o->points.SetPoint(0, point{s.x, s.y, z});
  o->points.SetPoint(1, point{e.x, e.y, z});
  o->SetPointBulge(0, bulge);
  o->SetPointBulge(1, 0);
  const bool atEnd = std::fabs(t1.x - e.x) <= 1e-5 && std::fabs(t1.y - e.y) <= 1e-5;
  const bool atStart = std::fabs(t1.x - s.x) <= 1e-5 && std::fabs(t1.y - s.y) <= 1e-5;
  if ((f1 && atEnd) || (!f1 && atStart)) wall_flip(*o);
  return StoreWall(copy);
}

}  // namespace

bool fillet_2lines(EntRecord& e1, EntRecord& e2, point pick1, point pick2) {
  const bool walls = e1.kind == kEntWall && e2.kind == kEntWall;
  if (!walls && (e1.kind != kEntLine || e2.kind != kEntLine)) return false;
  point a1, a2, b1, b2;
  if (walls) {
    // Walls take part through their first segments.
    if (!SmartWallSound(e1) || !SmartWallSound(e2)) return false;
    TKVWalls* w1 = CleanupWallOf(e1);
    TKVWalls* w2 = CleanupWallOf(e2);
    if (w1->GetStyleName() != w2->GetStyleName()) {
      wrterri(kMsgFilletWallStyles, true);
      return false;
    }
    w1->points.GetPoint(0, a1);
    w1->points.GetPoint(1, a2);
    w2->points.GetPoint(0, b1);
    w2->points.GetPoint(1, b2);
  } else {
    a1 = point{e1.line.p1.x, e1.line.p1.y, e1.line.p1.z};
    a2 = point{e1.line.p2.x, e1.line.p2.y, e1.line.p2.z};
    b1 = point{e2.line.p1.x, e2.line.p1.y, e2.line.p1.z};
    b2 = point{e2.line.p2.x, e2.line.p2.y, e2.line.p2.z};
  }
  corner::Corner c;
  if (!corner::corner_2lines(a1, a2, b1, b2, pick1, pick2, c)) return false;
  const double R = SavevarFilletRadius();
  const double e1a = LiftPositive(angle(c.k1, c.k2) - c.d1);
  const double e2a = LiftPositive(angle(c.k2, c.k1) - c.d2);
  const point q1 = Offset(c.k1, c.d1, R, e1a), q2 = Offset(c.k2, c.d2, R, e2a);
  point centre;
  if (!intr_angang(q1, q2, centre, c.d1, c.d2)) {
    // Nearly parallel: the offset lines give no centre to build on.
    wrterri(corner::kMsgNoCrossing, true);
    return false;
  }
  const point t1 = Foot(a1, a2, centre), t2 = Foot(b1, b2, centre);
  if (R != 0.0) {
    EntRecord arc;
    EntInitDefault(arc, kEntArc, 0);
    arc.circle.centre = point{centre.x, centre.y, a1.z};
    arc.circle.radius = R;
    double s = angle(centre, t1), e = angle(centre, t2);
    const double m = angle(centre, c.x);
    if (!betweenang(m, s, e)) std::swap(s, e);
    fixangs(s, e);  // the same arc, its angles in the stored ranges
    arc.circle.startang = s;
    arc.circle.endang = e;
    arc.circle.z1 = a1.z;
    arc.circle.z2 = a2.z;
    if (walls) {
      if (!StoreWallFillet(e1, arc, c.f1, t1)) return false;
    } else {
      EntProps props;
      ent_getprops(props, e1);
      if (!StoreWithProps(arc, props)) return false;
    }
    lyr_endgroup(SavevarCurrentLayer());
  }
  if (SavevarFilletTrim()) {
    if (walls) {
      wall_set_end(e1, c.f1, t1);
      wall_set_end(e2, c.f2, t2);
    } else {
      corner::lines_to_points(e1, e2, c.f1, true, t2, t1, c.f2);
    }
  }
  return true;
}

bool fillet_linarc_apart(EntRecord& line, EntRecord& arc, point kl) {
  const point S = line.line.p1, E = line.line.p2;
  const point c = arc.circle.centre;
  const double r = arc.circle.radius;
  const double R = SavevarFilletRadius();
  const point F = Foot(S, E, c);
  const double d = std::sqrt(pnt_distsq(F, c));
  const double q = (r + R) * (r + R) - (d - R) * (d - R);
  const double lineLen = std::sqrt(pnt_distsq(S, E));
  if (!(q >= 0) || !(d > 0) || !(lineLen > 0)) {
    wrterri(corner::kMsgNoCrossing, true);
    return false;
  }
  const double h = std::sqrt(q);
  const double delta = LiftPositive(angle(S, E) - angle(F, kl));
  const bool startSide = kPi / 2 < delta && delta < 3 * kPi / 2;
  const point u{(S.x - E.x) / lineLen, (S.y - E.y) / lineLen, 0};
  const point n{(c.x - F.x) / d, (c.y - F.y) / d, 0};
  const double sign = startSide ? 1.0 : -1.0;
  const point C{F.x + sign * h * u.x + R * n.x, F.y + sign * h * u.y + R * n.y, 0};
  const point T = Foot(S, E, C);
  const double dc = std::sqrt(pnt_distsq(C, c));
  const point U{C.x + R * (c.x - C.x) / dc, C.y + R * (c.y - C.y) / dc, 0};
  double s = angle(C, T), e = angle(C, U);
  if (!betweenang(angle(C, F), s, e)) std::swap(s, e);
  fixangs(s, e);

  EntRecord f;
  EntInitDefault(f, kEntArc, 0);
  f.circle.centre = point{C.x, C.y, SavevarZBase()};
  f.circle.radius = R;
  f.circle.startang = s;
  f.circle.endang = e;
  f.circle.z1 = SavevarZBase();
  f.circle.z2 = SavevarZHeight();
  const EntProps props = CurrentState()->props;
  if (!ent_add2lyr(f, props, SavevarCurrentLayer())) return false;

  if (SavevarFilletTrim()) {
    EntRecord l;
    if (ent_get(l, line.addr, false)) {
      ent_draw_dl(l, 0, true);
      point ls = l.line.p1, le = l.line.p2;
      if (pnt_distsq(kl, le) >= pnt_distsq(kl, ls)) {
        le.x = T.x;
        le.y = T.y;
      } else {
        ls.x = T.x;
        ls.y = T.y;
      }
      l.line.p1 = ls;
      l.line.p2 = le;
      ent_update(l);
      ent_draw_dl(l, 1, true);
      line = l;
    }
    EntRecord a;
    if (ent_get(a, arc.addr, false) && a.kind == kEntArc) {
      ent_draw_dl(a, 0, true);
      const double ang = angle(c, C);
      double as = a.circle.startang, ae = a.circle.endang;
      const double rr = a.circle.radius;
      const point ps{c.x + rr * std::cos(as), c.y + rr * std::sin(as), 0};
      const point pe{c.x + rr * std::cos(ae), c.y + rr * std::sin(ae), 0};
      if (pnt_distsq(T, pe) > pnt_distsq(T, ps)) as = ang;
      else ae = ang;
      fixangs(as, ae);
      a.circle.startang = as;
      a.circle.endang = ae;
      ent_update(a);
      ent_draw_dl(a, 1, true);
      arc = a;
    }
  }
  ent_draw_dl(f, 1, true);
  return true;
}

}  // namespace krvn
