// Curves given by points: the Bezier and B-spline curves stand as walls
// between their base and top heights, one quad per step of the same walk
// the 2D display draws them with; the point-list curve is an outline per
// Hermite segment through its points, in drawing coordinates.
#include <algorithm>
#include <cmath>

#include "display/curve_draw.h"
#include "geometry/point_curve.h"
#include "processing3d/tessellation/tess_contract.h"
#include "processing3d/tessellation/tessellators.h"

namespace krvn {

namespace {

// A factor beyond this asks for more walls than any view can use (a
// damaged setting).
constexpr double kCurveMaxFactor = 1000.0;

int32_t CurveWallFactor(const PipeCtx& c) {
  const double q = CurveFactor(c);
  if (!(q >= 1.0)) return 1;
  return static_cast<int32_t>(std::nearbyint(std::min(q, kCurveMaxFactor)));
}

struct CurveWalls {
  PipeCtx& c;
  const EntRecord& e;
  const mat4& m;
  TessCallback cb;
  double base;
  double top;
  EntRecord poly;
  EntRecord nrm;

  CurveWalls(PipeCtx& ctx, const EntRecord& ent, const mat4& mm, TessCallback f, double z1, double z2)
      : c(ctx), e(ent), m(mm), cb(f), base(z1), top(z2) {
    TessInitPoly(e, poly);
    TessInitNormals(e, nrm, 0);
    poly.poly.nverts = 4;
    for (int32_t i = 0; i < 4; ++i) poly.poly.edgeflags[i] = 1;
  }

  void Quad(point prev, point cur) {
    HideBracket bracket(c, e, true);
    poly.poly.verts[0] = point{cur.x, cur.y, base};
    poly.poly.verts[1] = point{prev.x, prev.y, base};
    poly.poly.verts[2] = point{prev.x, prev.y, top};
    poly.poly.verts[3] = point{cur.x, cur.y, top};
    cb(c, poly, nrm, 1, 0, 0, &m);
  }
};


// One segment of a point-list curve as an outline of count + 1 points
// along its Hermite cubic (the chord itself for a straight segment).
void hermite_seg(PipeCtx& c, EntRecord& poly, const EntRecord& nrm, const mat4& m, TessCallback cb,
                 const PointCurveSegment& s, int32_t count, bool straight) {
  poly.poly.nverts = count;
  for (int32_t k = 0; k <= count; ++k) {
    poly.poly.verts[k] = straight ? (k == 0 ? s.pa : s.pb)
                                  : hermite_point(s.pa, s.pb, s.ta, s.tb, static_cast<double>(k) / count);
    poly.poly.edgeflags[k] = 1;
  }
  cb(c, poly, nrm, 0, 0, 0, &m);
}
}  // namespace

void tess_ctrlcurve(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t /*normals*/) {
  const EntCurve curve = e.curve;
  // A damaged count never reads past the record's twenty points.
  const int32_t n = std::clamp(curve.npts, 0, kCurveMaxPoints);
  if (n < 2 || !TessFinite(curve.z1) || !TessFinite(curve.z2)) return;
  point pts[kCurveMaxPoints];
  for (int32_t i = 0; i < n; ++i) {
    pts[i] = curve.pts[i];
    if (!TessFinite(pts[i])) return;
  }
  CurveWalls walls(c, e, m, cb, curve.z1, curve.z2);
  const int32_t f = CurveWallFactor(c);
  if (e.kind == kEntBezier) {
    const int32_t steps = 20 * f;
    point prev = bezier_pt(pts, n, 0.0);
    for (int32_t i = 1; i <= steps; ++i) {
      const point p = bezier_pt(pts, n, static_cast<double>(i) / steps);
      walls.Quad(prev, p);
      prev = p;
    }
    return;
  }
  const int32_t order = std::clamp(curve.order, 1, n);
  const int32_t steps = 25 * f;
  const double range = n - order + 1;
  point prev = bspline_pt(pts, n, order, 0.0);
  for (int32_t i = 1; i < steps; ++i) {
    const point p = bspline_pt(pts, n, order, static_cast<double>(i) / steps * range);
    walls.Quad(prev, p);
    prev = p;
  }
  // The basis is zero at the very end of the range: the last wall ends on
  // the last control point.
  walls.Quad(prev, pts[n - 1]);
}

void tess_pointcurve(PipeCtx& c, const EntRecord& e, const mat4& m, TessCallback cb, uint8_t /*normals*/) {
  const EntSpline sp = e.spline;
  // A damaged count never reads past the record's 256 points.
  const int32_t n = std::clamp(sp.npts, 0, kSplineMaxPoints);
  if (n < 1 || !TessFinite(sp.tension) || !TessFinite(sp.tan1) || !TessFinite(sp.tan2)) return;
  point pts[kSplineMaxPoints];
  for (int32_t i = 0; i < n; ++i) {
    pts[i] = sp.pts[i];
    if (!TessFinite(pts[i])) return;
  }
  // The outline holds steps + 1 vertices of the record's 256.
  const int32_t steps = std::clamp(sp.divs, 1, kPolyMaxVerts - 1);
  EntRecord poly, nrm;
  TessInitPoly(e, poly);
  TessInitNormals(e, nrm, 0);
  SetPolyRole(poly, kPolyRoleOutline);
  SetOpenChain(poly, 1);
  const bool straight = n == 2 && sp.endmode != kPointCurveClosed;
  point_curve_segments(pts, n, sp.endmode, sp.tan1, sp.tan2, sp.tension, [&](const PointCurveSegment& s) {
    if (Interrupted(c) != 0) return false;
    HideBracket bracket(c, e, false);
    hermite_seg(c, poly, nrm, m, cb, s, straight ? 1 : steps, straight);
    TessPollBreak(c);
    return true;
  });
}

}  // namespace krvn
