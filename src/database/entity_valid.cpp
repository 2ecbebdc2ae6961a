#include "database/entity_valid.h"

#include <cmath>
#include <cstring>

#include "database/object_entities.h"
#include "geometry/constants.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

constexpr int32_t kTrueColorBase = 1000;
constexpr int32_t kTrueColorMax = kTrueColorBase + 0x00FFFFFF;

// The number tests of one record, run only while asked for and stopping at
// the first failure.
struct NumberCheck {
  bool on;
  bool ok = true;

  void operator()(double v) {
    if (on && ok) ok = float_valid(kNumberLimit, false, v);
  }
  void operator()(point p) {
    (*this)(p.x);
    (*this)(p.y);
    (*this)(p.z);
  }
  void plan(point p) {
    (*this)(p.x);
    (*this)(p.y);
  }
};

// The sweep of an arc after normalisation must not vanish; equal angles make
// a full turn.
bool SweepValid(double start, double end) {
  fixangs(start, end);
  chkangs(start, end);
  return std::fabs(end - start) >= fuzz;
}

// The plan direction of a dimension line by text mode: horizontal, vertical,
// aligned with the measured points, or the fixed text angle.
double DimLineAngle(const EntDimension& d) {
  switch (d.txtmode) {
    case 1:
      return halfpi;
    case 2:
      return std::atan2(d.p1.y - d.p2.y, d.p1.x - d.p2.x);
    case 3:
      return d.txtangle;
    default:
      return 0.0;
  }
}

// The feet of the two measured points on the dimension line lie as far
// apart as the measured points do along that line.
bool DimFeetApart(const EntDimension& d) {
  const double a = DimLineAngle(d);
  const double along = (d.p2.x - d.p1.x) * std::cos(a) + (d.p2.y - d.p1.y) * std::sin(a);
  return std::fabs(along) >= fuzz;
}

// Step 3: the kind's own tests. `finalKind` tells whether the colour test
// ends the check or the object checks follow.
bool KindValid(const EntRecord& e, bool numbers, bool& finalKind) {
  NumberCheck num{numbers};
  bool ok = true;
  finalKind = true;
  switch (e.kind) {
    case kEntLine:
    case kEntConstLine:
    case kEntLine3D: {
      const EntLine l = e.line;
      num(l.p1);
      num(l.p2);
      if (numbers && e.pen != 1) {
        const bool same = e.kind == kEntLine3D ? samepnt3(l.p1, l.p2, fuzz) : samepnt2(l.p1, l.p2, fuzz);
        if (same) ok = false;
      }
      break;
    }
    case kEntCircle:
    case kEntArc: {
      const EntCircle c = e.circle;
      ok = c.radius >= fuzz;
      if (ok && e.kind == kEntArc) ok = SweepValid(c.startang, c.endang);
      num(c.radius);
      num(c.z1);
      num(c.z2);
      break;
    }
    case kEntBezier:
    case kEntBSpline:
      ok = e.curve.npts >= 1 && e.curve.npts <= kCurveMaxPoints;
      num(e.curve.z1);
      num(e.curve.z2);
      break;
    case kEntPoint:
      num(e.marker.p1);
      num(e.marker.p2);
      break;
    case kEntEllipse: {
      const EntEllipse el = e.ellipse;
      ok = std::fabs(el.xrad) >= fuzz && std::fabs(el.yrad) >= fuzz && SweepValid(el.startang, el.endang);
      num(el.xrad);
      num(el.yrad);
      num(el.z1);
      num(el.z2);
      break;
    }
    case kEntText:
    case kEntAtrText:
      ok = e.text.size > fuzz;
      num(e.text.size);
      num(e.text.z1);
      num(e.text.z2);
      break;
    case kEntDimension: {
      const EntDimension d = e.dim;
      ok = !samepnt2(d.p1, d.p2, fuzz) && d.nextra >= 0 && d.nextra <= kDimMaxExtra && DimFeetApart(d) &&
           ent_colorvalid(d.dimtxtclr) && ent_colorvalid(d.dimticclr);
      num.plan(d.p1);
      num.plan(d.p2);
      num.plan(d.p3);
      num.plan(d.p4);
      num(d.dimtxtsz);
      num(d.z1);
      num(d.z2);
      break;
    }
    case kEntSymbol:
    case kEntXRef:
      break;
    case kEntArc3D:
      ok = e.arc3d.radius >= fuzz;
      num(e.arc3d.radius);
      break;
    case kEntCylinder:
      ok = e.cyl.radius >= fuzz;
      num(e.cyl.radius);
      break;
    case kEntSphere:
      ok = e.sphere.radius >= fuzz;
      num(e.sphere.radius);
      break;
    case kEntCone:
      ok = e.cone.radius >= fuzz;
      num(e.cone.radius);
      num(e.cone.apex);
      break;
    case kEntTorus:
      ok = e.torus.radius1 >= fuzz && e.torus.radius2 >= fuzz;
      num(e.torus.radius1);
      num(e.torus.radius2);
      break;
    case kEntTruncCone:
      ok = e.tcone.radius1 >= fuzz && e.tcone.radius2 >= fuzz;
      num(e.tcone.radius1);
      num(e.tcone.radius2);
      num(e.tcone.topcentre);
      break;
    case kEntPolygon:
    case kEntSlab:
    case kEntVoid:
      ok = e.poly.nverts >= 1 && e.poly.nverts <= kPolyMaxVerts;
      num(e.poly.top);
      break;
    case kEntSpline: {
      // The record holds at most 256 points; a larger count would send the
      // number test past the array.
      const int32_t n = e.spline.npts;
      ok = n >= 0 && n <= kSplineMaxPoints;
      num(e.spline.tension);
      num(e.spline.tan1);
      num(e.spline.tan2);
      if (ok)
        for (int32_t i = 0; i < n && num.ok; ++i) num(e.spline.pts[i]);
      break;
    }
    case kEntPatch:
      for (int i = 0; i < 16; ++i) num(e.patch.cpts[i]);
      break;
    case kEntPolyline:
      ok = !isnil(e.pline.vfirst) && !eq_lgl_addr(e.pline.vfirst, e.pline.vlast);
      num(e.pline.z1);
      num(e.pline.z2);
      break;
    case kEntRevolution:
      num(e.rev.revval1);
      num(e.rev.revval2);
      break;
    default:  // 22 and 29..45
      finalKind = false;
      break;
  }
  return ok && num.ok;
}

}  // namespace

bool ent_colorvalid(int32_t color) {
  return (color >= 0 && color <= 255) || (color >= kTrueColorBase && color <= kTrueColorMax);
}

bool ent_valid(const EntRecord& e, bool geometry, bool numbers) {
  if (!ent_iskind(e.kind)) return false;
  bool ok = true;
  if (geometry) {
    bool finalKind = true;
    ok = KindValid(e, numbers, finalKind);
    if (ok) ok = ent_colorvalid(e.color);
    if (finalKind) return ok;
  }
  return objent_check(e, ok, numbers);
}

}  // namespace krvn
