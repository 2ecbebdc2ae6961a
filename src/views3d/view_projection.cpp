#include "views3d/view_projection.h"

#include <algorithm>
#include <cmath>

#include "core/drawing_state.h"
#include "database/export_registry.h"
#include "display/view_window.h"
#include "geometry/constants.h"
#include "geometry/matrix.h"
#include "geometry/planes.h"
#include "geometry/vectors.h"
#include "views3d/view_steps.h"

namespace krvn {

namespace {

// Eye and centre closer than this in plan give no direction to look in.
constexpr double kPlanFuzz = 1e-12;
// A rectangle narrower or lower than this has no scale that fits it.
constexpr double kFitFuzz = 1e-6;

double PlanDistance(point a, point b) { return std::hypot(b.x - a.x, b.y - a.y); }

void Translate(mat4& m, point d) { cattran(m, d.x, d.y, d.z); }

void SetMatrices(ViewRecord& v, const mat4& viewMat, const mat4& persMat) {
  v.viewMat = viewMat;
  v.clipMat = persMat;
  // The set-ups leave the clip cube off: the viewing matrix is in force.
  v.curMat = viewMat;
  mat4 inv;
  setident(inv);
  double det = 0;
  bool singular = false;
  mat_invert_det(viewMat, inv, det, singular);
  if (singular) setident(inv);
  v.invMat = inv;
}

void StoreWindow(ViewRecord& v, point centre, int32_t index) {
  double xmin = 0, scale = 0, ymin = 0;
  view_calcwin(centre, index, xmin, scale, ymin);
  v.winX = xmin;
  v.winY = ymin;
  v.scaleFactor = scale;
  // An entry the list does not have is shown at the current scale, and the
  // record says so rather than pointing at an entry it never used.
  v.scaleIndex = view_entryvalid(index) ? index : 0;
}

}  // namespace

// ---- the scale list ------------------------------------------------------------------------

bool view_entryvalid(int32_t index) {
  return index >= 1 && index <= ScaleEntriesInUse() && UsableViewScale(ScaleEntryFactor(index));
}

double view_entryscale(int32_t index) {
  if (view_entryvalid(index)) return ScaleEntryFactor(index);
  const double current = ScaleTable.currentFactor;
  return UsableViewScale(current) ? current : 1.0;
}

double view_areawidth() { return std::max<int32_t>(draw_rects.width, 0); }
double view_areaheight() { return std::max<int32_t>(draw_rects.height, 0); }

// ---- the window ----------------------------------------------------------------------------

void view_calcwin(point centre, int32_t index, double& xmin, double& scale, double& ymin) {
  const double s = view_entryscale(index);
  xmin = centre.x - view_areawidth() * 0.5 / s;
  ymin = centre.y - view_areaheight() * 0.5 / s;
  scale = s;
}

void view_wincorners(point centre, int32_t index, point& low, point& high) {
  const double s = view_entryscale(index);
  const double hx = view_areawidth() * 0.5 / s;
  const double hy = view_areaheight() * 0.5 / s;
  low = point{centre.x - hx, centre.y - hy, 0};
  high = point{centre.x + hx, centre.y + hy, 0};
}

double view_azimuth(point from, point to) { return std::atan2(to.y - from.y, to.x - from.x); }

bool view_fitscale(point p, point q, int32_t& index, double& xmin, double& scale, double& ymin) {
  const double dx = std::fabs(q.x - p.x);
  const double dy = std::fabs(q.y - p.y);
  const int32_t n = ScaleEntriesInUse();
  if (dx < kFitFuzz || dy < kFitFuzz || n < 1) return false;
  const double w = view_areawidth(), h = view_areaheight();
  // Both extents are at one scale, so their ratio is that of the pixels.
  const bool byWidth = h <= 0 || dx / dy > w / h;
  const double pixels = byWidth ? w : h;
  const double extent = byWidth ? dx : dy;
  int32_t found = n;
  for (int32_t i = 1; i <= n; ++i) {
    const double s = ScaleEntryFactor(i);
    if (UsableViewScale(s) && pixels / s > extent) {
      found = i;
      break;
    }
  }
  const point mid{(p.x + q.x) / 2, (p.y + q.y) / 2, 0};
  view_calcwin(mid, found, xmin, scale, ymin);
  index = view_entryvalid(found) ? found : 0;
  return true;
}

namespace {

// The perspective's second matrix divides by the depth d about the pivot
// and puts the pivot at the window centre; both matrices, the points and the
// window go into the record.
void StorePerspective(ViewRecord& v, const mat4& m, double d, point pivot, point target, point eye, point winCentre,
                      int32_t index) {
  const point p = winCentre;
  mat4 pm;
  settran(pm, 0, 0, d);
  catpers(pm, d);
  Translate(pm, pivot);
  cattran(pm, p.x - pivot.x, p.y - pivot.y, p.z - pivot.z);
  SetMatrices(v, m, pm);
  v.targetPnt = target;
  v.eyePnt = eye;
  v.persValue = d;
  StoreWindow(v, p, index);
}

}  // namespace

// ---- the set-ups -------------------------------------------------------------------------

void view_reset(ViewRecord& v, int32_t mode) {
  v.mode = mode;
  mat4 ident;
  setident(ident);
  v.viewMat = ident;
  v.clipMat = ident;
  v.curMat = ident;
  v.invMat = ident;
  v.eyePnt = point{0, 0, 0};
  v.targetPnt = point{0, 0, 0};
  v.clipMin = point{0, 0, 0};
  v.clipMax = point{0, 0, 0};
  v.persValue = 0;
  v.clipOn = 0;
}

void view_calcorth(ViewRecord& v, point& centre, int32_t index) {
  if (index < 1 || index > kScaleEntries) index = 9;
  view_reset(v, kViewPlan);
  StoreWindow(v, centre, index);
}

void view_calcpara(ViewRecord& v, point& centre, double rotation, double tilt, int32_t index) {
  view_reset(v, kViewParallel);
  const point c = centre;
  mat4 m;
  settran(m, -c.x, -c.y, -c.z);
  catrotate(m, -rotation - halfpi, 2);
  catrotate(m, tilt - halfpi, 0);
  Translate(m, c);
  mat4 ident;
  setident(ident);
  SetMatrices(v, m, ident);
  v.eyePnt = c;
  StoreWindow(v, c, index);
}

void view_calcoblq(ViewRecord& v, point& centre, double a, double b, double k, int32_t kind, int32_t index) {
  view_reset(v, kViewOblique);
  const point c = centre;
  mat4 m;
  settran(m, -c.x, -c.y, -c.z);
  if (kind == 0) {
    catrotate(m, b, 2);
    catobliq(m, halfpi, k);
  } else {
    catrotate(m, a, 2);
    catrotate(m, -halfpi, 0);
    catobliq(m, b - halfpi, k);
  }
  Translate(m, c);
  mat4 ident;
  setident(ident);
  SetMatrices(v, m, ident);
  v.eyePnt = c;
  StoreWindow(v, c, index);
}

void view_calcpers(ViewRecord& v, point& eye, point& centre, double coneAngle, point& winCentre, int32_t index) {
  const point e = eye;
  const point c = centre;
  const double h = PlanDistance(e, c);
  // Straight up or down there is no azimuth to turn the view by.
  if (!(h > kPlanFuzz)) return;
  const double t = std::tan(coneAngle / 2);
  // A cone angle that gives no finite picture plane leaves the view as well.
  if (!std::isfinite(t) || t <= 0) return;
  view_reset(v, kViewPerspective);
  const double w = view_areawidth() / view_entryscale(index);
  const double d = w / (2 * t);
  const double az = atan2_snap(c.x - e.x, c.y - e.y);
  const double tilt = atan2_snap(h, c.z - e.z);
  point onPlane;
  proj_pnt(e, c, d, onPlane);
  centre = onPlane;

  mat4 m;
  settran(m, -onPlane.x, -onPlane.y, -onPlane.z);
  catrotate(m, halfpi - az, 2);
  catrotate(m, -tilt - halfpi, 0);
  cattran(m, 0, 0, -d);

  StorePerspective(v, m, d, onPlane, c, e, winCentre, index);
}

void view_calcpers2(ViewRecord& v, point target, point eye, bool extraRotation, int32_t index, point winCentre,
                    double tiltOffset, double zRotation) {
  view_reset(v, kViewPerspective);
  const point a = target, b = eye;
  const double d = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
  const double h = PlanDistance(b, a);
  const double az = atan2_snap(a.x - b.x, a.y - b.y);
  const double tilt = atan2_snap(h, a.z - b.z);

  mat4 m;
  settran(m, -a.x, -a.y, -a.z);
  catrotate(m, halfpi - az, 2);
  if (extraRotation) catrotate(m, zRotation, 2);
  catrotate(m, -tilt + tiltOffset, 0);
  cattran(m, 0, 0, -d);

  StorePerspective(v, m, d, a, a, b, winCentre, index);
}

void RegisterViewProjectionExports() {
  KRVN_REGISTER_EXPORT("view_calcorth", static_cast<void (*)(ViewRecord&, point&, int32_t)>(&view_calcorth),
                       "void view_calcorth(ViewRecord& v, point& centre, int32_t index)");
  KRVN_REGISTER_EXPORT("view_calcpara", &view_calcpara,
                       "void view_calcpara(ViewRecord& v, point& centre, double rotation, double tilt, int32_t index)");
  KRVN_REGISTER_EXPORT("view_calcoblq", &view_calcoblq,
                       "void view_calcoblq(ViewRecord& v, point& centre, double a, double b, double k, int32_t kind, "
                       "int32_t index)");
  KRVN_REGISTER_EXPORT("view_calcpers", &view_calcpers,
                       "void view_calcpers(ViewRecord& v, point& eye, point& centre, double coneAngle, "
                       "point& winCentre, int32_t index)");
}

}  // namespace krvn
