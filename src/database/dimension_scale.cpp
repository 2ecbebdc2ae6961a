#include "core/math_constants.h"
#include "database/dimension_scale.h"

#include <cmath>
#include <string>

#include "core/angles.h"
#include "core/preferences.h"
#include "database/attributes.h"
#include "database/entity_extents.h"
#include "geometry/constants.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

constexpr double kOneDegree = 0.017453292;

double Norm(double a) {
  angnorm2pi(a);
  return a;
}

// Foot of the perpendicular from p onto the line through a and b (plan);
// a when the line has no direction.
point Foot(point a, point b, point p) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  if (len2 == 0.0) return a;
  const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
  return point{a.x + t * dx, a.y + t * dy, p.z};
}

// Scales the component of p - about along the direction at angle c (plan)
// by f, keeping the component across it.
point ScaleAlong(point p, point about, double c, double f) {
  mat4 M;
  setrotabout(M, about, 2, M_PI / 2.0 - c);
  mat_catscaleabout(M, about, 1.0, f, 1.0);
  catrotabout(M, about, 2, -(M_PI / 2.0 - c));
  point r = p;
  pnt_xform_xy(p, r, M);
  return r;
}

bool FindAtrOf(const EntRecord& e, const char* name, AtrRecord& r) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  return space && !isnil(e.atrfirst) && atr_findin(space, e.atrfirst, name, r);
}

}  // namespace

double dim_textangle(int32_t mode, point p1, point p2, double fixedAngle) {
  switch (mode) {
    case 0:
      return 0.0;
    case 1:
      return M_PI / 2.0;
    case 2:
      return angle(p2, p1);
    case 3:
      return fixedAngle;
    default:
      return 0.0;
  }
}

bool collinear3wide(point a, point b, point c) {
  point n;
  crossprod(a, b, c, n);
  const double t = 1e-6;
  return std::fabs(n.x) < t && std::fabs(n.y) < t && std::fabs(n.z) < t;
}

point ent_scalepoint(point s, const EntRecord& e, bool w, bool t) {
  const point p1 = e.dim.p1, p2 = e.dim.p2, p3 = e.dim.p3;
  if (collinear3wide(p1, p2, p3)) {
    const point h = Foot(p1, p2, s);
    const double d = cvpaperdis(w, t, std::hypot(s.x - h.x, s.y - h.y));
    if (h.x == s.x && h.y == s.y) return s;
    point r;
    pnt_polarz(h, d, angle(h, s), r);
    r.z = s.z;
    return r;
  }
  point r = ScaleAlong(s, p1, angle(p1, p3), cvpaperdis(w, t, 1.0));
  r.z = s.z;
  return r;
}

point ent_dimpointmove(const EntRecord& e, bool w, bool t) {
  point r = e.dim.p3;
  const double f = cvpaperdis(w, t, 1.0);
  AtrRecord a1, a3;
  if (!FindAtrOf(e, kDimAtrFirstPoint1, a1)) {
    const point p5 = e.dim.p5;
    const point q = ScaleAlong(r, p5, angle(p5, r), f);
    r.x = q.x;
    r.y = q.y;
    return r;
  }
  if (FindAtrOf(e, kDimAtrFirstPoint3, a3) && Prefs.ScaleDependentDimPt3) {
    const point b1 = a1.value.pntVal, b3 = a3.value.pntVal;
    const point q = ScaleAlong(b3, b1, angle(b1, b3), f);
    r.x = q.x;
    r.y = q.y;
  }
  return r;
}

void ent_scaleattrs(const EntRecord& e, bool t, bool sizes) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space) return;
  ChainWalkGuard guard;
  lgl_addr a = e.atrfirst;
  AtrRecord r;
  while (!isnil(a) && guard.Visit(a) && ReadAttribRecord(r, space, a)) {
    a = r.next;
    if (!r.visible) continue;
    if (sizes) r.dispGeom[0] = cvpaperdis(false, t, r.dispGeom[0]);
    if (Prefs.NewDimensionVisibleAttributePositioning) r.dispPnt = ent_scalepoint(point(r.dispPnt), e, false, t);
    atr_update(r);
  }
}

void ent_scaledep(EntRecord& e, bool t, bool attrs) {
  if (Prefs.ScaleDependentDimPt3) {
    e.dim.p3 = ent_dimpointmove(e, false, t);
    if (e.dim.txtplaced) {
      AtrRecord off;
      if (e.space == ActiveAddrSpaceId() && FindAtrOf(e, kDimAtrTextOffset, off)) {
        off.value.realVal = cvpaperdis(false, t, off.value.realVal);
        atr_update(off);
      } else {
        e.dim.p4 = ent_scalepoint(point(e.dim.p4), e, false, t);
      }
    }
  }
  if (attrs) ent_scaleattrs(e, t, true);
  e.dim.dmtxtoff = cvpaperdis(false, t, e.dim.dmtxtoff);
  e.dim.dimtxtsz = cvpaperdis(false, t, e.dim.dimtxtsz);
  e.dim.dimexe = cvpaperdis(false, t, e.dim.dimexe);
  e.dim.dimdli = cvpaperdis(false, t, e.dim.dimdli);
  e.dim.dimmovr = cvpaperdis(false, t, e.dim.dimmovr);
  if (t || e.pen == 0) {
    e.dim.dimexo2 = cvpaperdis(false, t, e.dim.dimexo2);
    e.dim.dimexo1 = cvpaperdis(false, t, e.dim.dimexo1);
  } else if (e.pen == kDimPenDerivedOffset) {
    const double f = cvpaperdis(false, false, 1.0);
    const point p1 = e.dim.p1, p2 = e.dim.p2, p3 = e.dim.p3;
    const double a = dim_textangle(e.dim.txtmode, p1, p2, e.dim.txtangle);
    point q;
    pnt_polarz(p3, 100.0, a, q);
    const point d1 = Foot(p3, q, p1), d2 = Foot(p3, q, p2);
    double ea = angle(p2, d2);
    if (ea == angle(d1, d2)) ea = angle(p1, d1);
    point rr;
    pnt_polarz(p1, e.dim.dimexo2 * f, ea, rr);
    const point g = Foot(p2, d2, rr);
    e.dim.dimexo1 = std::hypot(g.x - p2.x, g.y - p2.y);
  }
}

void ang_upright(double& a) {
  a = Norm(a);
  if (a > M_PI / 2.0 && a < 3.0 * M_PI / 2.0) a += M_PI;
}

bool ang_uprightdeg(double& a) {
  a = Norm(a);
  if (a > M_PI / 2.0 + kOneDegree && a <= 3.0 * M_PI / 2.0 + kOneDegree) {
    a += M_PI;
    return true;
  }
  return false;
}

void dim_settxtmode(EntRecord& e) {
  std::array<point, 4> g;
  dim_geometry(e, g);
  double a = angle(g[3], g[2]);
  double b = angle(g[1], g[0]);
  ang_upright(a);
  ang_upright(b);
  const double fz = 1e-12;
  if (std::fabs(a) < fz || std::fabs(a - kTwoPi) < fz) {
    e.dim.txtmode = 0;
  } else if (std::fabs(a - M_PI / 2.0) < fz || std::fabs(a - 3.0 * M_PI / 2.0) < fz) {
    e.dim.txtmode = 1;
  } else if (std::fabs(a - b) < fz) {
    e.dim.txtmode = 2;
  }
}

}  // namespace krvn
