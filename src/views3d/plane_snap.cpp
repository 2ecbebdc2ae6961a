#include "views3d/plane_snap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/math_constants.h"
#include "core/message_lines.h"
#include "database/extents.h"
#include "database/views.h"
#include "display/entity_extent.h"
#include "display/line_output.h"
#include "display/pipeline.h"
#include "display/view_window.h"
#include "geometry/planes.h"
#include "geometry/vectors.h"
#include "views3d/saved_views.h"
#include "views3d/view_projection.h"
#include "views3d/view_rotation.h"

namespace krvn {

namespace {

enum PlaneSnapState : int32_t {
  kSnapEnd = 0,
  kSnapFirst = 1,
  kSnapSecond = 2,
  kSnapThird = 3,
  kSnapName = 4,
};

constexpr double kCollinear = 1e-12;
constexpr int32_t kViewNameMax = 80;
constexpr int32_t kExitLabel = 233;
constexpr int32_t kMarkColour = 7;
constexpr double kMarkPx = 2.0;

point Xform(point p, const mat4& m) {
  point r;
  pnt_xform(p, r, m);
  return r;
}

// The window's centre, in the units the view's matrix maps into.
point WindowCentre() { return point{ScreenBox.centre.x, ScreenBox.centre.y, 0}; }

// The current view after the switch to parallel projection.
void ParallelView(ViewRecord& v) {
  view_setmodein(kViewParallel, false);
  view_init(v);
  view_getcurr(v);
}

// The view's window centred on p at the current scale.
void CentreWindowOn(ViewRecord& v, point p) {
  const double s = ScaleTable.currentFactor > 0 ? ScaleTable.currentFactor : 1.0;
  v.winX = p.x - view_areawidth() / 2 / s;
  v.winY = p.y - view_areaheight() / 2 / s;
}

bool EntityMidpoint(const EntRecord& e, point& c) {
  point lo, hi;
  if (!ent_extent(e, lo, hi, true)) return false;
  c = point{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
  return true;
}

// The picks so far, marked on the window until the view changes.
void ShowMarks(const PlaneSnapRecord& r) {
  std::vector<std::array<point, 2>> segs;
  const double a = kMarkPx * ScreenBox.pixel;
  const int32_t n = r.state == kSnapThird ? 2 : r.state == kSnapSecond ? 1 : 0;
  for (int32_t i = 0; i < n; ++i) {
    const point p = Xform(i == 0 ? r.first : r.second, view_matrix);
    segs.push_back({point{p.x - a, p.y, 0}, point{p.x + a, p.y, 0}});
    segs.push_back({point{p.x, p.y - a, 0}, point{p.x, p.y + a, 0}});
  }
  if (segs.empty())
    window_overlay_clear();
  else
    window_overlay_set(segs, kMarkColour);
}

int32_t End(PlaneSnapRecord& r) {
  window_overlay_clear();
  r.state = kSnapEnd;
  return kResultDone;
}

int32_t Show(PlaneSnapRecord& r) {
  int32_t next = kResultDone;
  Lblsinit();
  if (r.state == kSnapName) {
    lblson1();
    wrtlvli(kLabelPlaneSnapLevel);
    wrtmsgi(kMsgPlaneSnapViewName, true);
    r.request.field = FieldRequest{};
    callDgetstr132(r.viewName, kViewNameMax, &r.request.field, &next);
    return next;
  }
  Lblseti(18, -480);
  Lblseti(19, -35);
  Lblseti(20, kExitLabel);
  lblson1();
  wrtlvli(kLabelPlaneSnapLevel);
  ShowMarks(r);
  const int32_t prompt = r.state == kSnapFirst    ? kMsgPlaneSnapFirst
                         : r.state == kSnapSecond ? kMsgPlaneSnapSecond
                                                  : kMsgPlaneSnapThird;
  wrtmsgi(prompt, true);
  menu3dPoint(&r.request.pick, &next);
  return next;
}

int32_t OnKey(PlaneSnapRecord& r, int32_t key) {
  switch (key) {
    case kKeyShiftF1 + 7:
      view_resetparallel();
      wrterri(kMsgControlsReset, true);
      break;
    case kKeyShiftF1 + 8:
      std::memset(r.viewName, 0, sizeof r.viewName);
      r.returnState = r.state;
      r.state = kSnapName;
      break;
    case kKeyExitCode: return End(r);
    default: break;
  }
  return Show(r);
}

}  // namespace

void normal_to_rotation(point n, mat4& m) {
  const double h = std::hypot(n.x, n.y);
  setrotate(m, -atan2_snap(n.x, n.y), 2);
  catrotate(m, atan2_snap(h, n.z) - kHalfPi, 1);
}

bool view_planesnap(point a, point b, point c, int32_t sense) {
  point n;
  crossprod(a, b, c, n);
  if (std::fabs(n.x) < kCollinear && std::fabs(n.y) < kCollinear && std::fabs(n.z) < kCollinear) return false;
  ViewRecord v;
  ParallelView(v);
  const point wc = WindowCentre();
  Plane plane;
  if (sense == 0)
    calcplane(a, b, c, plane);
  else
    calcplane(b, a, c, plane);
  mat4 m, turn;
  settran(m, -a.x, -a.y, -a.z);
  normal_to_rotation(point{plane.A, plane.B, plane.C}, turn);
  catmat(m, turn);
  cattran(m, a.x, a.y, a.z);
  cattran(m, -(a.x - wc.x), -(a.y - wc.y), -(a.z - wc.z));

  const point a1 = Xform(a, m), b1 = Xform(b, m), c1 = Xform(c, m);
  const double h = angle(a1, b1);
  catrotate(m, sense == 0 ? -h : h, 2);
  // The points keep their turning sense on the screen.
  const double t = crossz(a1, b1, c1);
  if ((sense == 0 && t < 0) || (sense != 0 && t > 0)) catrotate(m, kPi, 0);

  const point a2 = Xform(a, m), b2 = Xform(b, m), c2 = Xform(c, m);
  const point mid{(a2.x + b2.x) / 2, (a2.y + c2.y) / 2, a2.z};
  cattran(m, -(mid.x - wc.x), -(mid.y - wc.y), -(mid.z - wc.z));

  view_setmatrix(v, m);
  v.eyePnt = a;
  if (SvViewModeFlag(kViewParallel)) view_syncslot(v);
  view_setcurr(v, true, true);
  return true;
}

bool view_planesnap3(point p, point q, point r) {
  return view_planesnap(p, q, point{q.x + r.x - p.x, q.y + r.y - p.y, q.z + r.z - p.z}, 0);
}

void view_alongentity(const EntRecord& e) {
  point c;
  if (!EntityMidpoint(e, c)) return;
  const mat4 own = e.matrix;
  mat4 inv;
  double det = 0;
  bool singular = false;
  mat_invert_det(own, inv, det, singular);
  if (singular) return;
  ViewRecord v;
  ParallelView(v);
  view_setmatrix(v, inv);
  const point c1 = Xform(c, inv);
  if (SvViewModeFlag(kViewParallel)) view_syncslot(v);
  v.eyePnt = c1;
  CentreWindowOn(v, c1);
  view_setcurr(v, true, true);
}

void view_centreonentity(const EntRecord& e) {
  if (e.kind == kEntLine3D || e.kind == kEntSpline) return;
  point c;
  if (!EntityMidpoint(e, c)) return;
  view_setmodein(kViewPlan, false);
  ViewRecord v;
  view_init(v);
  view_getcurr(v);
  CentreWindowOn(v, c);
  view_setcurr(v, true, true);
}

void ViewOntoEntity(const EntRecord& e) {
  switch (e.kind) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10:
    case 15: case 18: case 21: case 27: case 29:
      view_centreonentity(e);
      return;
    case kEntPolygon:
    case kEntSlab:
    case kEntVoid: {
      const EntPolygon poly = e.poly;
      const int32_t n = std::min<int32_t>(poly.nverts, kPolyMaxVerts);
      if (n < 3) return;
      bool convex = false;
      int32_t orientation = 0;
      // The record's vertices are packed: the test reads an aligned copy.
      std::vector<point> verts(static_cast<size_t>(n));
      std::memcpy(verts.data(), poly.verts, sizeof(point) * verts.size());
      poly_orient(verts.data(), n, convex, orientation);
      const point v0 = verts[0], v1 = verts[1], last = verts[static_cast<size_t>(n) - 1];
      if (orientation < 0)
        view_planesnap(v1, v0, last, 0);
      else
        view_planesnap(v0, v1, last, 0);
      return;
    }
    case kEntBox: {
      const EntBox box = e.box;
      view_planesnap3(box.corners[0], box.corners[1], box.corners[2]);
      return;
    }
    default:
      view_alongentity(e);
      return;
  }
}

int32_t PlaneSnapCommand(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(PlaneSnapRecord));
    return kResultDone;
  }
  auto& r = *static_cast<PlaneSnapRecord*>(*record);
  if (action == kActionCancel) return End(r);
  if (action == kActionEnter) {
    r.state = kSnapFirst;
    return Show(r);
  }
  if (r.state == kSnapName) {
    const size_t n = std::min<size_t>(r.viewName[0], kViewNameMax);
    const std::string name(reinterpret_cast<const char*>(r.viewName + 1), n);
    // A name the drawing refuses keeps the field for another try.
    if (r.request.field.answerKind == 0 && !name.empty() && !AddNamedView(name)) return Show(r);
    r.state = kSnapFirst;
    return Show(r);
  }
  const PointRequest& pick = r.request.pick;
  if (pick.kind != 0) return OnKey(r, pick.key);
  const point p{pick.point[0], pick.point[1], pick.point[2]};
  switch (r.state) {
    case kSnapFirst:
      r.first = p;
      r.state = kSnapSecond;
      break;
    case kSnapSecond:
      r.second = p;
      r.state = kSnapThird;
      break;
    default:
      r.third = p;
      window_overlay_clear();
      if (!view_planesnap(r.first, r.second, r.third, 1)) wrterri(kMsgPlaneSnapCollinear, true);
      r.state = kSnapFirst;
      break;
  }
  return Show(r);
}

void RegisterPlaneSnap() { RegisterStateProc(kMenuPlaneSnap, &PlaneSnapCommand); }

}  // namespace krvn
