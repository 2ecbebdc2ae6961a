#include "views3d/edit3d_enlarge.h"

#include <cmath>
#include <cstring>
#include <string>

#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "commands/state_machine.h"
#include "core/distances.h"
#include "core/message_lines.h"
#include "core/numbers.h"
#include "core/short_strings.h"
#include "core/text_composers.h"
#include "display/redraw.h"
#include "views3d/edit3d_common.h"
#include "views3d/modelling_common.h"

namespace krvn {

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kHalfPiE = 1.5707963267948966192313216916398;
constexpr double kMinFactor = 1e-12;

enum : int32_t {
  kEnlDone = 0,
  kEnlBase = 1,
  kEnlSelect = 2,
  kEnlView = 3,
  kEnlBaseZ = 4,
  kEnlFx = 5,
  kEnlFy = 6,
  kEnlFz = 7,
  kEnlExclude = 8,
};

point Map(point p, const mat4& M) {
  point r;
  pnt_xform(p, r, M);
  return r;
}

double MapZ(double v, const mat4& M) { return Map(point{v, v, v}, M).z; }

point Sub(point a, point b) { return point{a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(point a, point b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Len2(point a) { return Dot(a, a); }
double Dir(point from, point to) { return std::atan2(to.y - from.y, to.x - from.x); }

// Two image radii are axes only when they stand at right angles.
bool Perpendicular(point a, point b) { return std::fabs(Dot(a, b)) <= 1e-9 * (Len2(a) + Len2(b)); }

// The axes of the image of the unit circle under the plan map v -> v L
// (row vectors): the eigenvectors of L^T L, radii the roots of its
// eigenvalues. The first axis is the one nearer the direction toward.
void PlanAxes(const double L[2][2], point toward, double& angle, double& r1, double& r2) {
  const double b00 = L[0][0] * L[0][0] + L[1][0] * L[1][0];
  const double b01 = L[0][0] * L[0][1] + L[1][0] * L[1][1];
  const double b11 = L[0][1] * L[0][1] + L[1][1] * L[1][1];
  const double mean = (b00 + b11) / 2;
  const double spread = std::sqrt((b00 - b11) * (b00 - b11) / 4 + b01 * b01);
  const double l1 = mean + spread, l2 = std::fmax(mean - spread, 0.0);
  const double t1 = 0.5 * std::atan2(2 * b01, b00 - b11);
  const double c1 = std::cos(t1), s1 = std::sin(t1);
  const double along1 = c1 * toward.x + s1 * toward.y;
  const double along2 = -s1 * toward.x + c1 * toward.y;
  if (std::fabs(along1) >= std::fabs(along2)) {
    angle = along1 < 0 ? t1 + M_PI : t1;
    r1 = std::sqrt(l1);
    r2 = std::sqrt(l2);
  } else {
    const double t2 = t1 + kHalfPiE;
    angle = along2 < 0 ? t2 + M_PI : t2;
    r1 = std::sqrt(l2);
    r2 = std::sqrt(l1);
  }
}

// The plan block of M with the unit circle's parameters taken through
// diag(h, l) turned by g first.
void PlanMap(const mat4& M, double h, double l, double g, double L[2][2]) {
  const double cg = std::cos(g), sg = std::sin(g);
  const double P[2][2] = {{h * cg, h * sg}, {-l * sg, l * cg}};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) L[i][j] = P[i][0] * M.m[0][j] + P[i][1] * M.m[1][j];
}

void MapText(EntRecord& e, const mat4& M) {
  const bool attrText = e.kind == kEntAtrText;
  double angle = attrText ? double{e.atext.angle} : double{e.text.angle};
  double slant = attrText ? double{e.atext.slant} : double{e.text.slant};
  const point o = Map(point{0, 0, 0}, M);
  const point u = Map(point{std::cos(angle), std::sin(angle), 0}, M);
  const point v = Map(point{std::cos(angle + kHalfPiE), std::sin(angle + kHalfPiE), 0}, M);
  const point w = Map(point{std::cos(angle + kHalfPiE - slant), std::sin(angle + kHalfPiE - slant), 0}, M);
  const double ov = std::sqrt(Len2(Sub(v, o)));
  const double ou = std::sqrt(Len2(Sub(u, o)));
  const double newSlant = Dir(o, v) - Dir(o, w);
  auto apply = [&](auto& t) {
    const double size = t.size, aspect = t.aspect;
    t.size = size * ov;
    t.slant = newSlant;
    if (ou > 0) t.aspect = aspect * ov / ou;
    t.p1 = Map(point{t.p1}, M);
    t.p2 = Map(point{t.p2}, M);
    t.z1 = MapZ(t.z1, M);
    t.z2 = MapZ(t.z2, M);
  };
  if (attrText)
    apply(e.atext);
  else
    apply(e.text);
}

void MapCircle(EntRecord& e, const mat4& M) {
  const EntCircle c = e.circle;
  const CircleImage img = enlarge_circle_axes(c.centre, c.radius, M);
  const point centre = Map(c.centre, M);
  const double z1 = MapZ(c.z1, M), z2 = MapZ(c.z2, M);
  if (img.circle) {
    EntCircle n = c;
    n.centre = point{centre.x, centre.y, z1};
    n.radius = img.radius;
    n.z1 = z1;
    n.z2 = z2;
    e.circle = n;
    return;
  }
  EntEllipse el;
  std::memset(&el, 0, sizeof el);
  el.centre = point{centre.x, centre.y, z1};
  el.xrad = img.r1;
  el.yrad = img.r2;
  el.rotang = img.axisAngle;
  el.startang = 0;
  el.endang = kTwoPi;
  if (e.kind == kEntArc) {
    const point s = Map(point{c.centre.x + c.radius * std::cos(c.startang), c.centre.y + c.radius * std::sin(c.startang),
                              c.centre.z},
                        M);
    const point t =
        Map(point{c.centre.x + c.radius * std::cos(c.endang), c.centre.y + c.radius * std::sin(c.endang), c.centre.z},
            M);
    el.startang = Dir(centre, s);
    el.endang = Dir(centre, t);
  }
  el.z1 = z1;
  el.z2 = z2;
  e.kind = kEntEllipse;
  e.ellipse = el;
}

void MapEllipse(EntRecord& e, const mat4& M) {
  EntEllipse el = e.ellipse;
  double g = el.rotang;
  for (int i = 0; i < 64 && g > kTwoPi; ++i) g -= kTwoPi;
  const EllipseImage img = enlarge_ellipse_axes(el.centre, el.xrad, el.yrad, g, M);
  const point c = el.centre;
  const point cn = Map(c, M);
  const bool partial = el.startang != 0 || el.endang != kTwoPi;
  if (partial) {
    const double reach = el.xrad + el.yrad;
    for (double* a : {&el.startang, &el.endang}) {
      const point p = Map(point{c.x + reach * std::cos(*a + g), c.y + reach * std::sin(*a + g), c.z}, M);
      *a = Dir(cn, p);
    }
  }
  el.rotang = img.axisAngle;
  el.xrad = img.r1;
  el.yrad = img.r2;
  el.z1 = MapZ(el.z1, M);
  el.z2 = MapZ(el.z2, M);
  el.centre = point{cn.x, cn.y, el.z1};
  e.ellipse = el;
}

// ---- the command -------------------------------------------------------------------------------

void FactorDisplay(Enlarge3DRecord& r) {
  if (!r.showFactors) {
    r.showFactors = 1;
    return;
  }
  std::string s;
  strcpyi(s, kShortMax, -106);
  strcat_real(s, kShortMax, SvEnlarge3DFx());
  strcati(s, kShortMax, -320);
  strcat_real(s, kShortMax, SvEnlarge3DFy());
  strcati(s, kShortMax, -321);
  strcat_real(s, kShortMax, SvEnlarge3DFz());
  wrterr(s, true);
}

double Factor(int i) { return i == 0 ? SvEnlarge3DFx() : i == 1 ? SvEnlarge3DFy() : SvEnlarge3DFz(); }
void SetFactor(int i, double v) {
  if (i == 0)
    SetSvEnlarge3DFx(v);
  else if (i == 1)
    SetSvEnlarge3DFy(v);
  else
    SetSvEnlarge3DFz(v);
}

void EnlargeLabels(const Enlarge3DRecord& r) {
  Lblsinit();
  lblsetti(7, 1591, r.excluding != 0);
  lblsetti(8, -116, SvEnlarge3DAndCopy());
  if (r.state != kEnlBase) Lblseti(9, 160);
  Lblseti(10, -94);
  Lblseti(11, -96);
  Lblseti(12, -97);
  Lblseti(13, -98);
  Lblseti(14, 164);
  Lblseti(15, 492);
  Lblseti(16, -100);
  Lblseti(17, -101);
  Lblseti(19, -49);
  Lblseti(20, 233);
}

void LeaveEnlarge(Enlarge3DRecord& r) {
  LeaveEdit3D();
  r.excluding = 0;
  r.state = kEnlDone;
}

int32_t ShowEnlarge(Enlarge3DRecord& r) {
  int32_t next = kResultDone;
  switch (r.state) {
    case kEnlBase:
    case kEnlSelect:
      wrtlvli(10);
      FactorDisplay(r);
      EnlargeLabels(r);
      if (r.state == kEnlBase) {
        lblson1();
        wrtmsgi(-140, true);
        callGetpoint(4, &r.request.pick, 0, &next);
      } else {
        callSelEntsMsg(-145, &r.mode, r.fence, &r.request.sel, &next);
      }
      return next;
    case kEnlView: SetNextMenu(kMenuViewer3D, &next); return next;
    case kEnlBaseZ:
      wrtlvli(10);
      r.value = r.base.z;
      callGetDis(-138, &r.value, 0, &r.request.dis, &next);
      return next;
    case kEnlFx:
    case kEnlFy:
    case kEnlFz:
      wrtlvli(10);
      r.value = Factor(r.state - kEnlFx);
      callGetReal(-142 - (r.state - kEnlFx), 8, &r.value, 1, &r.request.real, &next);
      return next;
    case kEnlExclude: return ShowExclude(r.mode, r.fence, &r.request.sel);
    default: LeaveEnlarge(r); return kResultDone;
  }
}

void EnlargeKey(Enlarge3DRecord& r, int32_t key) {
  const int f = FnKeyConv(key);
  switch (f) {
    case 7: ToggleExclude(r.excluding, r.state, r.excludeReturn, kEnlExclude); break;
    case 8:
      ToggleAndCopy3D(&SvEnlarge3DAndCopy, &SetSvEnlarge3DAndCopy, -432, -433);
      r.showFactors = 0;
      break;
    case 9: r.state = kEnlBase; break;
    case 10:
      r.returnState = r.state;
      r.state = kEnlBaseZ;
      break;
    case 11:
    case 12:
    case 13:
      r.returnState = r.state;
      r.state = kEnlFx + (f - 11);
      break;
    case 14:
      for (int i = 0; i < 3; ++i) {
        const double v = Factor(i);
        SetFactor(i, std::isfinite(v) && std::fabs(v) >= kMinFactor ? 1.0 / v : 1.0);
      }
      break;
    case 15:
    case 16:
    case 17:
      for (int i = 0; i < 3; ++i) SetFactor(i, f == 15 ? 1.0 : f == 16 ? 2.0 : 0.5);
      break;
    case 19:
      r.returnState = r.state;
      r.state = kEnlView;
      break;
    case kExitKey:
      if (r.state == kEnlBase) {
        ClearHighlights();
        r.state = kEnlDone;
      } else {
        r.state = kEnlBase;
      }
      break;
    default: break;
  }
}

bool FiniteFactors() {
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(Factor(i))) return false;
  return true;
}

void Operate(Enlarge3DRecord& r) {
  r.showFactors = 0;
  // A factor a damaged drawing stored as no number scales nothing.
  if (!FiniteFactors()) {
    FiniteValue(NAN);
    return;
  }
  mat4 S;
  mat_setscaleabout(S, r.base, SvEnlarge3DFx(), SvEnlarge3DFy(), SvEnlarge3DFz());
  r.matrix = InWorkingPlane(S, r.plane, r.projection, false);
  std::string name;
  const int32_t n = Enlarge3DOperation(r.mode, r.matrix, r.excluding != 0, name);
  Report3D(-137, n, name);
  AfterOperation3D(r.excluding != 0);
}

}  // namespace

CircleImage enlarge_circle_axes(point c, double r, const mat4& M) {
  CircleImage out{};
  const point cn = Map(c, M);
  const point a = Sub(Map(point{c.x + r, c.y, c.z}, M), cn);
  const point b = Sub(Map(point{c.x, c.y + r, c.z}, M), cn);
  const double d1 = Len2(a), d2 = Len2(b);
  // Equal lengths alone do not make a circle: under a turned working plane
  // the two images may be conjugate radii of an ellipse.
  if (std::fabs(d1 - d2) < r / 1000 && Perpendicular(a, b)) {
    out.circle = true;
    out.radius = std::sqrt(d1);
    return out;
  }
  out.axisAngle = std::atan2(b.y, b.x);
  out.r1 = std::sqrt(d2);
  const double t2 = out.axisAngle + kHalfPiE;
  const point q = Sub(Map(point{c.x + r * std::cos(t2), c.y + r * std::sin(t2), c.z}, M), cn);
  out.r2 = std::sqrt(Len2(q));
  if (!Perpendicular(b, q)) {
    double L[2][2];
    PlanMap(M, r, r, 0, L);
    PlanAxes(L, b, out.axisAngle, out.r1, out.r2);
  }
  return out;
}

EllipseImage enlarge_ellipse_axes(point c, double h, double l, double g, const mat4& M) {
  const point cn = Map(c, M);
  auto image = [&](double t) {
    const double x = h * std::cos(t), y = l * std::sin(t);
    const point p{c.x + x * std::cos(g) - y * std::sin(g), c.y + x * std::sin(g) + y * std::cos(g), c.z};
    return Sub(Map(p, M), cn);
  };
  // The images of the points at 0 and pi lie equally far from the centre,
  // so the search settles at once on the images at 0 and pi / 2.
  const point a = image(0), b = image(kHalfPiE);
  const point big = Len2(a) >= Len2(b) ? a : b;
  const point small = Len2(a) >= Len2(b) ? b : a;
  EllipseImage out{std::atan2(big.y, big.x), std::sqrt(Len2(big)), std::sqrt(Len2(small))};
  if (!Perpendicular(a, b)) {
    double L[2][2];
    PlanMap(M, h, l, g, L);
    double r1 = 0, r2 = 0, angle = 0;
    PlanAxes(L, big, angle, r1, r2);
    // The first radius is the larger, as the search gives it.
    if (r1 < r2) {
      std::swap(r1, r2);
      angle += kHalfPiE;
    }
    out = EllipseImage{angle, r1, r2};
  }
  return out;
}

void EnlargePlanEntity(EntRecord& e, const mat4& M) {
  switch (e.kind) {
    case kEntLine:
      e.line.p1 = Map(point{e.line.p1}, M);
      e.line.p2 = Map(point{e.line.p2}, M);
      break;
    case kEntBezier:
    case kEntBSpline: {
      const int32_t n = e.curve.npts;
      for (int32_t i = 0; i < n && i < kCurveMaxPoints; ++i) e.curve.pts[i] = Map(point{e.curve.pts[i]}, M);
      e.curve.z1 = MapZ(e.curve.z1, M);
      e.curve.z2 = MapZ(e.curve.z2, M);
      break;
    }
    case kEntDimension:
      e.dim.p1 = Map(point{e.dim.p1}, M);
      e.dim.p2 = Map(point{e.dim.p2}, M);
      e.dim.p3 = Map(point{e.dim.p3}, M);
      e.dim.p4 = Map(point{e.dim.p4}, M);
      e.dim.p5 = Map(point{e.dim.p5}, M);
      break;
    case kEntText:
    case kEntAtrText: MapText(e, M); break;
    case kEntCircle:
    case kEntArc: MapCircle(e, M); break;
    case kEntEllipse: MapEllipse(e, M); break;
    default: break;
  }
}

int32_t Enlarge3DOperation(ModeRecord& mode, const mat4& M, bool excluding, std::string& name) {
  const bool andCopy = SvEnlarge3DAndCopy();
  int32_t n = 0;
  stopgroup_all();
  WalkSelection3D(mode, true, excluding, true, [&](EntRecord& e) {
    EntRecord copy;
    if (andCopy && !CopyOf3D(e, copy)) return false;
    EntRecord& target = andCopy ? copy : e;
    if (!andCopy) ent_draw_dl(e, 0, true);
    if (ent_transable(target.kind)) {
      Transform3D(target, M);
    } else {
      EnlargePlanEntity(target, M);
      ent_update(target);
    }
    ent_draw_dl(target, 1, true);
    ++n;
    name = ReportName(e);
    return true;
  });
  stopgroup_all();
  return n;
}

int32_t edit3d_enlarge(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = sizeof(Enlarge3DRecord);
    return kResultDone;
  }
  auto& r = OwnRecord<Enlarge3DRecord>(record);
  if (action == kActionEnter) {
    std::memset(&r, 0, sizeof r);
    r.state = kEnlBase;
    r.showFactors = 1;
    setident(r.plane);
    setident(r.matrix);
    r.projection = CurrentProjection();
    ResetAndCopyUnlessRemembered(&SetSvEnlarge3DAndCopy);
    return ShowEnlarge(r);
  }
  if (action == kActionCancel) {
    LeaveEnlarge(r);
    return kResultDone;
  }
  switch (r.state) {
    case kEnlBase:
      if (r.request.pick.kind != 0) {
        EnlargeKey(r, r.request.pick.key);
      } else {
        const point p = PickedPoint(r.request.pick);
        r.base.x = p.x;
        r.base.y = p.y;
        r.plane = WorkingPlaneMatrix();
        r.projection = CurrentProjection();
        r.state = kEnlSelect;
      }
      break;
    case kEnlSelect:
      if (r.request.sel.result == 0)
        Operate(r);
      else
        EnlargeKey(r, r.request.sel.key);
      break;
    case kEnlView: r.state = r.returnState; break;
    case kEnlBaseZ:
      if (FiniteValue(r.value)) {
        r.base.z = r.value;
        ShowErrorMsgNoStr(101, cvdisst(r.value));
        r.showFactors = 0;
      }
      r.state = r.returnState;
      break;
    case kEnlFx:
    case kEnlFy:
    case kEnlFz:
      if (FiniteValue(r.value)) {
        if (std::fabs(r.value) >= kMinFactor)
          SetFactor(r.state - kEnlFx, r.value);
        else
          ShowErrorMsgNo(139);
      }
      r.state = r.returnState;
      break;
    case kEnlExclude: ContinueExclude(r.request.sel, r.mode, r.state, r.excludeReturn); break;
    default: r.state = kEnlDone; break;
  }
  return ShowEnlarge(r);
}

}  // namespace krvn
