// The polyline editor's corner fillet and chamfer; see the header.
#include "draw2d/polyline_corner.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/request_functions.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/short_strings.h"
#include "core/text_composers.h"
#include "database/entity_planes.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/poly_vertices.h"
#include "database/undo_buffer.h"
#include "dialogs/entity_highlight.h"
#include "display/entity_pick.h"
#include "display/redraw.h"
#include "draw2d/polyline_pick.h"
#include "draw2d/polyline_vertex_edits.h"
#include "edit2d/corner_geometry.h"
#include "edit2d/corner_picks.h"
#include "edit2d/selection.h"
#include "geometry/intersections.h"
#include "geometry/vectors.h"
#include "geometry/view_pixel.h"

namespace krvn {

namespace {

// The chain's new ends go into the polyline, and the readout draws it: a
// hatched polyline's hatch is generated anew from its outline there, so the
// new hatch is part of this undo step and an Undo brings back the old
// outline with its hatch.
bool FinishCorner(PolyEditState& s, EntRecord& pl, lgl_addr first, lgl_addr last) {
  pl.pline.vfirst = first;
  pl.pline.vlast = last;
  ent_update(pl);
  SetLastPline(pl.addr);
  s.pline = pl;
  s.readoutMsg = kMsgPePicked;
  polyedit_readout(s, true);
  UndoSetStopPoint(GetCurrentUndoBuf());
  return true;
}

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kViewModePick = 4;
constexpr int32_t kLabelRadius = 40;
constexpr int32_t kLabelDistances = 402;
constexpr int32_t kCaptionRadius = 40;
constexpr int32_t kMsgRadiusIs = 448;
constexpr int32_t kPromptRadius = 446;
constexpr int32_t kPromptDist1 = 933;
constexpr int32_t kPromptDist2 = 934;
constexpr int32_t kMsgDist1Is = 952;
constexpr int32_t kMsgDist2Is = 953;
constexpr int32_t kSetEdited = 12;

// The two chamfer distances on the error line.
void chamfer_showdist() {
  std::string t;
  strcpyi(t, 255, kMsgDist1Is);
  strcat_dis(t, 255, SavevarChamferDist1());
  strcati(t, 255, kMsgDist2Is);
  strcat_dis(t, 255, SavevarChamferDist2());
  wrterr(t, true);
}

void ShowSettings(const PolyEditState& s) {
  if (!s.cornerKind) {
    chamfer_showdist();
    return;
  }
  std::string t;
  strcpyi(t, 255, kMsgRadiusIs);
  strcat_dis(t, 255, SavevarFilletRadius());
  t += ".";
  wrterr(t, true);
}

void Labels(const PolyEditState& s) {
  Lblsinit();
  Lblseti(1, s.cornerKind ? kLabelRadius : kLabelDistances);
  lblsetti(6, kLabelLayerSearch, SavevarLayerSearch());
  Lblseti(20, 233);
  lblson1();
}

void Unhighlight(PolyEditState& s) {
  if (!s.highlighted) return;
  unhilite_all(true, true, false);
  s.highlighted = 0;
}

// Back to the editor's main sub-state.
void Leave(PolyEditState& s) {
  Unhighlight(s);
  ssClear(kSetEdited);
  s.showSettings = 1;
  wrtmsgi(kMsgPePicked, true);
  s.step = kPeMain;
}

bool PickPline(point p, EntRecord& e) {
  ModeRecord m;
  mode_init1(m);
  mode_enttype(m, kEntPolyline);
  return ent_pick_near(e, p, m, 0, false) && e.kind == kEntPolyline;
}

point Pick(const PolyEditState& s) { return point{s.request.point[0], s.request.point[1], s.request.point[2]}; }

void OnFirstPoint(PolyEditState& s) {
  s.pick1 = Pick(s);
  EntRecord e;
  if (!PickPline(s.pick1, e)) {
    wrterri(kMsgPeNoPolyline, true);
    return;
  }
  if (!pline_viewplane(e)) {
    wrterri(kMsgPeWrongPlane, true);
    return;
  }
  EntRecord v;
  if (pline_pickvoid(e, v, s.pick1)) {
    wrterri(kMsgCornerVoidFirst, true);
    return;
  }
  bool inVoid = false;
  if (!pline_pickseg1(e, s.voidRec, s.pick1, false, inVoid, s.corner1)) {
    wrterri(kMsgPeNoSegment, true);
    return;
  }
  hi_lite(true, e, true, true);
  s.highlighted = 1;
  s.pline = e;
  s.savedFlag = e.pline.plflag2;
  s.savedZ1 = e.pline.z1;
  s.savedZ2 = e.pline.z2;
  s.step = kPeCornerFirst + 1;
}

void OnSecondPoint(PolyEditState& s) {
  EntRecord now;
  const lgl_addr pa = s.pline.addr;
  if (!ent_get(now, pa, false) || now.kind != kEntPolyline) {
    Leave(s);
    return;
  }
  s.pick2 = Pick(s);
  EntRecord e;
  if (!PickPline(s.pick2, e)) {
    wrterri(kMsgPeNoPolyline, true);
    return;
  }
  if (!eq_lgl_addr(lgl_addr{e.addr}, pa)) {
    wrterri(kMsgCornerOtherPline, true);
    return;
  }
  EntRecord v;
  if (pline_pickvoid(e, v, s.pick2)) {
    Unhighlight(s);
    wrterri(kMsgCornerVoidSecond, true);
    ssClear(kSetEdited);
    s.step = kPeCornerFirst;
    return;
  }
  bool inVoid = false;
  if (!pline_pickseg1(e, s.voidRec, s.pick2, false, inVoid, s.corner2)) {
    wrterri(kMsgPeNoSegment, true);
    return;
  }
  Unhighlight(s);
  s.pline = e;
  pline_corner_run(s);
  if (s.step != kPeCornerArcs) s.step = kPeCornerFirst;
}

bool Straight(const PvertRecord& v) { return !(v.shape == kPvertArc && std::fabs(double{v.bulge}) >= kPvertMinBulge); }

double Dist(point a, point b) { return std::hypot(b.x - a.x, b.y - a.y); }


bool Bulged(const PvertRecord& v) { return !Straight(v); }

// The fillet of radius r between the straight segment from far to V and
// the arc segment of V (from V to its other end, with bulge b): the
// tangent point on the line, the one on the arc and the fillet's bulge
// from the line's tangent point to the arc's (lineFirst) or back. False
// when no fillet fits within both segments.
bool LineArcFillet(point far, point V, point arcEnd, double b, double r, bool lineFirst, point& tLine, point& tArc,
                   double& bulge) {
  point c0{};
  double r0 = 0.0, s0 = 0.0, e0 = 0.0;
  bool ccw = true;
  bulgearc_calc(V, arcEnd, b, c0, r0, s0, e0, ccw);
  const double len = Dist(far, V);
  if (!(r0 > 0.0) || !(len > 0.0)) return false;
  const point u{(far.x - V.x) / len, (far.y - V.y) / len, 0.0};
  // A point of the arc a tenth of its sweep from V tells the corner's inner
  // side of the line; a point of the line near V whether that side lies
  // inside the arc's circle.
  const double aV = std::atan2(V.y - c0.y, V.x - c0.x);
  double sweep = 4.0 * std::atan(std::fabs(b));
  const double aProbe = aV + (b > 0.0 ? sweep : -sweep) / 10.0;
  const point onArc{c0.x + r0 * std::cos(aProbe), c0.y + r0 * std::sin(aProbe), 0.0};
  const double side = u.x * (onArc.y - V.y) - u.y * (onArc.x - V.x);
  if (std::fabs(side) < 1e-12) return false;
  const point nrm = side > 0.0 ? point{-u.y, u.x, 0.0} : point{u.y, -u.x, 0.0};
  const point nearV{V.x + u.x * len / 10.0, V.y + u.y * len / 10.0, 0.0};
  const bool inside = Dist(nearV, c0) < r0;
  const double rho = inside ? r0 - r : r0 + r;
  if (!(rho > 0.0)) return false;
  const point q1{V.x + nrm.x * r, V.y + nrm.y * r, 0.0}, q2{far.x + nrm.x * r, far.y + nrm.y * r, 0.0};
  point i1{}, i2{};
  const int32_t k = intr_lincrc(c0, rho, q1, q2, i1, i2, false);
  if (k < 1) return false;
  const point f = k > 1 && Dist(i2, V) < Dist(i1, V) ? i2 : i1;
  // The tangent points: the foot of the centre on the line, and the arc's
  // point in the centre's direction.
  const double along = (f.x - V.x) * u.x + (f.y - V.y) * u.y;
  tLine = point{V.x + along * u.x, V.y + along * u.y, V.z};
  const double df = Dist(f, c0);
  if (!(df > 0.0)) return false;
  tArc = point{c0.x + r0 * (f.x - c0.x) / df, c0.y + r0 * (f.y - c0.y) / df, V.z};
  const double t = bnd_pixtol();
  if (!(along > t) || !(along < len - t)) return false;
  // The arc's tangent point must lie within its sweep, short of its far end.
  double at = std::atan2(tArc.y - c0.y, tArc.x - c0.x) - aV;
  if (b < 0.0) at = -at;
  while (at < 0.0) at += 2.0 * kPi;
  while (at >= 2.0 * kPi) at -= 2.0 * kPi;
  if (!(at * r0 > t) || !(at < sweep - t / r0)) return false;
  const point a = lineFirst ? tLine : tArc, e = lineFirst ? tArc : tLine;
  const double ax = a.x - f.x, ay = a.y - f.y, ex = e.x - f.x, ey = e.y - f.y;
  const double theta = std::atan2(std::fabs(ax * ey - ay * ex), ax * ex + ay * ey);
  bulge = std::tan(theta / 4.0) * (ax * ey - ay * ex > 0.0 ? 1.0 : -1.0);
  return std::isfinite(bulge) && bulge != 0.0;
}

// The counter-clockwise arc record of the segment from p1 to p2 with bulge
// b, as the arc-arc fillet takes it.
EntRecord SegmentArc(point p1, point p2, double b) {
  EntRecord a{};
  a.kind = kEntArc;
  point c{};
  double r = 0.0, s0 = 0.0, e0 = 0.0;
  bool ccw = true;
  bulgearc_calc(p1, p2, b, c, r, s0, e0, ccw);
  double sa = std::atan2(p1.y - c.y, p1.x - c.x), ea = std::atan2(p2.y - c.y, p2.x - c.x);
  if (b < 0.0) std::swap(sa, ea);
  fixangs(sa, ea);
  a.circle.centre = c;
  a.circle.radius = r;
  a.circle.startang = sa;
  a.circle.endang = ea;
  return a;
}

// Whether q lies on the segment's arc from p1 to p2 (bulge b) clear of both
// ends by more than the pick tolerance.
bool InsideArc(point p1, point p2, double b, point q) {
  point c{};
  double r = 0.0, s0 = 0.0, e0 = 0.0;
  bool ccw = true;
  bulgearc_calc(p1, p2, b, c, r, s0, e0, ccw);
  if (!(r > 0.0)) return false;
  const double sweep = 4.0 * std::atan(std::fabs(b));
  double at = std::atan2(q.y - c.y, q.x - c.x) - std::atan2(p1.y - c.y, p1.x - c.x);
  if (b < 0.0) at = -at;
  while (at < 0.0) at += 2.0 * kPi;
  while (at >= 2.0 * kPi) at -= 2.0 * kPi;
  const double t = bnd_pixtol() / r;
  return at > t && at < sweep - t;
}

// The fillet where two arc segments meet at the chain's vertex corner: the
// arc-arc fillet chooses the one between the two picks, and both arcs are
// cut back along their own circles to the points it touches. Checked in
// full before the chain changes.
bool ArcArcCorner(PolyEditState& s, EntRecord& pl, const std::vector<PvertRecord>& chain, size_t in, size_t corner,
                  bool firstIsIn) {
  const double r = SavevarFilletRadius();
  if (!std::isfinite(r) || r < 0.0) {
    wrterri(kMsgCornerTooSmall, true);
    return false;
  }
  PvertRecord vp = chain[in], v = chain[corner];
  const point P{vp.pnt}, V{v.pnt}, N{v.nextPnt};
  const double bP = vp.bulge, bV = v.bulge;
  if (r <= bnd_pixtol()) {
    s.readoutMsg = kMsgPePicked;
    polyedit_readout(s, false);
    UndoSetStopPoint(GetCurrentUndoBuf());
    return true;
  }
  EntRecord arcIn = SegmentArc(P, V, bP), arcOut = SegmentArc(V, N, bV);
  const point pickIn = firstIsIn ? s.pick1 : s.pick2, pickOut = firstIsIn ? s.pick2 : s.pick1;
  EntRecord f{};
  // The arcs are cut here in the chain, not by the fillet calculation.
  const bool trim = SavevarFilletTrim();
  SetSavevarFilletTrim(false);
  const bool found = corner::fillet_arcs_calc(arcIn, arcOut, f, pickIn, pickOut, false, false);
  SetSavevarFilletTrim(trim);
  if (!found) {
    wrterri(kMsgCornerTooLarge, true);
    return false;
  }
  const point fc{f.circle.centre};
  const double fr = f.circle.radius, fs = f.circle.startang, fe = f.circle.endang;
  const point e1{fc.x + fr * std::cos(fs), fc.y + fr * std::sin(fs), V.z};
  const point e2{fc.x + fr * std::cos(fe), fc.y + fr * std::sin(fe), V.z};
  // The fillet's end that lies on the incoming arc's circle touches it.
  const point ci{arcIn.circle.centre};
  const double ri = arcIn.circle.radius;
  const bool startOnIn = std::fabs(Dist(e1, ci) - ri) <= std::fabs(Dist(e2, ci) - ri);
  const point tIn = startOnIn ? e1 : e2, tOut = startOnIn ? e2 : e1;
  if (!InsideArc(P, V, bP, tIn) || !InsideArc(V, N, bV, tOut)) {
    wrterri(kMsgCornerTooLarge, true);
    return false;
  }
  double sweep = fe - fs;
  while (sweep <= 0.0) sweep += 2.0 * kPi;
  const double bf = std::tan(sweep / 4.0) * (startOnIn ? 1.0 : -1.0);
  double b1 = 0.0, b2 = 0.0, unused = 0.0;
  pline_bulgesplit(P, V, bP, tIn, b1, unused);
  pline_bulgesplit(V, N, bV, tOut, unused, b2);
  if (b1 == 0.0 || b2 == 0.0 || !std::isfinite(bf) || bf == 0.0) {
    wrterri(kMsgCornerTooLarge, true);
    return false;
  }
  ent_draw_dl(pl, 0, true);
  PvertRecord w;
  polyvert_init(w);
  w.segFlag = v.segFlag;
  w.pnt = tOut;
  w.bulge = b2;
  w.shape = kPvertArc;
  lgl_addr fa = pl.pline.vfirst, la = pl.pline.vlast;
  if (!polyvert_ins(w, v.addr, fa, la) || !polyvert_get(v, lgl_addr{v.addr}, fa) ||
      !polyvert_get(vp, lgl_addr{vp.addr}, fa)) {
    ShowErrMsg41();
    ent_draw_dl(pl, 1, true);
    UndoSetStopPoint(GetCurrentUndoBuf());
    return false;
  }
  vp.bulge = b1;
  polyvert_update(vp);
  v.pnt = tIn;
  v.bulge = bf;
  v.shape = kPvertArc;
  polyvert_update(v);
  return FinishCorner(s, pl, fa, la);
}

// The fillet where a straight segment meets an arc segment at the chain's
// vertex corner. Checked in full before the chain changes.
bool LineArcCorner(PolyEditState& s, EntRecord& pl, const std::vector<PvertRecord>& chain, size_t in, size_t corner,
                   bool arcIn) {
  const double r = SavevarFilletRadius();
  if (!std::isfinite(r) || r < 0.0) {
    wrterri(kMsgCornerTooSmall, true);
    return false;
  }
  PvertRecord vp = chain[in], v = chain[corner];
  const point P{vp.pnt}, V{v.pnt}, N{v.nextPnt};
  if (r <= bnd_pixtol()) {
    s.readoutMsg = kMsgPePicked;
    polyedit_readout(s, false);
    UndoSetStopPoint(GetCurrentUndoBuf());
    return true;
  }
  point tLine{}, tArc{};
  double bf = 0.0, b1 = 0.0, b2 = 0.0;
  bool ok = false;
  if (arcIn) {
    const double bP = vp.bulge;
    ok = LineArcFillet(N, V, P, -bP, r, false, tLine, tArc, bf);
    if (ok) pline_bulgesplit(P, V, bP, tArc, b1, b2);
  } else {
    const double bV = v.bulge;
    ok = LineArcFillet(P, V, N, bV, r, true, tLine, tArc, bf);
    if (ok) pline_bulgesplit(V, N, bV, tArc, b1, b2);
  }
  // The kept piece of the arc must still be an arc.
  if (!ok || (arcIn ? b1 : b2) == 0.0) {
    wrterri(kMsgCornerTooLarge, true);
    return false;
  }
  ent_draw_dl(pl, 0, true);
  PvertRecord w;
  polyvert_init(w);
  w.segFlag = v.segFlag;
  if (arcIn) {
    w.pnt = tLine;
  } else {
    w.pnt = tArc;
    w.bulge = b2;
    w.shape = kPvertArc;
  }
  lgl_addr f = pl.pline.vfirst, l = pl.pline.vlast;
  if (!polyvert_ins(w, v.addr, f, l) || !polyvert_get(v, lgl_addr{v.addr}, f)) {
    ShowErrMsg41();
    ent_draw_dl(pl, 1, true);
    UndoSetStopPoint(GetCurrentUndoBuf());
    return false;
  }
  if (arcIn) {
    if (!polyvert_get(vp, lgl_addr{vp.addr}, f)) {
      ShowErrMsg41();
      ent_draw_dl(pl, 1, true);
      UndoSetStopPoint(GetCurrentUndoBuf());
      return false;
    }
    vp.bulge = b1;
    polyvert_update(vp);
  }
  v.pnt = arcIn ? tArc : tLine;
  v.bulge = bf;
  v.shape = kPvertArc;
  polyvert_update(v);
  return FinishCorner(s, pl, f, l);
}

}  // namespace

void pline_corner_start(PolyEditState& s, bool fillet) {
  s.cornerKind = fillet ? 1 : 0;
  s.showSettings = 1;
  s.step = kPeCornerFirst;
}

int32_t pline_corner_show(PolyEditState& s) {
  int32_t next = kResultDone;
  if (s.step == kPeCornerArcs) {
    // Runs at once, with no input of its own.
    pline_corner_run(s);
    s.step = kPeCornerFirst;
  }
  switch (s.step) {
    case kPeCornerRadius:
      wrtlvli(kCaptionRadius);
      s.cornerValue = SavevarFilletRadius();
      callGetDis_r(kPromptRadius, &s.cornerValue, 1, &next, &s.disRequest);
      return next;
    case kPeCornerDist1:
      s.cornerValue = SavevarChamferDist1();
      callGetDis_r(kPromptDist1, &s.cornerValue, 1, &next, &s.disRequest);
      return next;
    case kPeCornerDist2:
      s.cornerValue = SavevarChamferDist2();
      callGetDis_r(kPromptDist2, &s.cornerValue, 1, &next, &s.disRequest);
      return next;
    default: break;
  }
  Labels(s);
  if (s.step == kPeCornerFirst) {
    if (s.showSettings) {
      ShowSettings(s);
      s.showSettings = 0;
    }
    wrtmsgi(s.cornerKind ? kMsgCornerPromptFillet : kMsgCornerPromptChamfer, true);
  } else {
    wrtmsgi(kMsgCornerPromptSecond, true);
  }
  s.request.directKeys = 0;
  callGetpoint(kViewModePick, &s.request, 0, &next);
  return next;
}

void pline_corner_input(PolyEditState& s) {
  if (s.step == kPeCornerArcs) {
    // Nothing has changed yet: any input gives the corner up.
    Unhighlight(s);
    s.step = kPeCornerFirst;
    return;
  }
  switch (s.step) {
    case kPeCornerRadius:
      // A value that is not a number or beyond any drawing is refused; the
      // one in force stays.
      if (SaneLength(s.cornerValue)) {
        SetSavevarFilletRadius(std::fabs(s.cornerValue));
        ShowSettings(s);
      } else {
        wrterri(kMsgCornerTooLarge, true);
      }
      s.step = s.returnStep;
      return;
    case kPeCornerDist1:
      if (!SaneLength(s.cornerValue)) {
        wrterri(kMsgCornerTooLarge, true);
        s.step = s.returnStep;
        return;
      }
      SetSavevarChamferDist1(std::fabs(s.cornerValue));
      SetSavevarChamferDist2(std::fabs(s.cornerValue));
      s.step = kPeCornerDist2;
      return;
    case kPeCornerDist2:
      if (SaneLength(s.cornerValue))
        SetSavevarChamferDist2(std::fabs(s.cornerValue));
      else
        wrterri(kMsgCornerTooLarge, true);
      ShowSettings(s);
      s.step = s.returnStep;
      return;
    default: break;
  }
  if (s.request.kind == 0) {
    if (s.step == kPeCornerFirst)
      OnFirstPoint(s);
    else
      OnSecondPoint(s);
    return;
  }
  switch (s.request.key) {
    case kKeyF1:
      s.returnStep = s.step;
      s.step = s.cornerKind ? kPeCornerRadius : kPeCornerDist1;
      return;
    case kKeyF1 + 5: ToggleLayerSearch(); return;
    default:
      if (s.step == kPeCornerSecond || s.request.key == kKeyExitCode) Leave(s);
      return;
  }
}

bool pline_corner_run(PolyEditState& s) {
  EntRecord pl;
  const lgl_addr pa = s.pline.addr;
  if (!ent_get(pl, pa, false) || pl.kind != kEntPolyline) return false;
  std::vector<PvertRecord> chain;
  if (!pline_readbound(pl.pline.vfirst, chain) || chain.size() < 2) return false;
  const bool closed = pl.pline.closed != 0;
  const size_t n = chain.size();
  auto index = [&](const PvertRecord& v, size_t& at) {
    for (size_t i = 0; i < n; ++i)
      if (eq_lgl_addr(lgl_addr{chain[i].addr}, lgl_addr{v.addr})) {
        at = i;
        return true;
      }
    return false;
  };
  auto next = [&](size_t i) -> long { return i + 1 < n ? long(i + 1) : (closed ? 0L : -1L); };
  size_t a = 0, b = 0;
  const bool fillet = s.cornerKind != 0;
  const int32_t apart = fillet ? kMsgCornerNotAdjacent : kMsgCornerVoidSecond;
  if (!index(s.corner1, a) || !index(s.corner2, b) || a == b) {
    wrterri(apart, true);
    return false;
  }
  // The corner vertex ends the incoming segment and starts the outgoing one.
  size_t in = 0, corner = 0;
  bool firstIsIn = true;
  if (next(a) == long(b)) {
    in = a;
    corner = b;
  } else if (next(b) == long(a)) {
    in = b;
    corner = a;
    firstIsIn = false;
  } else {
    wrterri(apart, true);
    return false;
  }
  const bool arcIn = Bulged(chain[in]), arcOut = Bulged(chain[corner]);
  if (arcIn && arcOut) {
    if (!fillet) {
      wrterri(kMsgCornerNotStraight, true);
      return false;
    }
    // Two arcs: the fillet between the picks is worked out by sub-state 27,
    // which runs at once.
    if (s.step != kPeCornerArcs) {
      s.step = kPeCornerArcs;
      return true;
    }
    return ArcArcCorner(s, pl, chain, in, corner, firstIsIn);
  }
  if (arcIn || arcOut) {
    if (!fillet) {
      wrterri(kMsgCornerNotStraight, true);
      return false;
    }
    return LineArcCorner(s, pl, chain, in, corner, arcIn);
  }
  PvertRecord v = chain[corner];
  const point V{v.pnt}, P{chain[in].pnt}, N{v.nextPnt};
  const double lenIn = Dist(P, V), lenOut = Dist(V, N);
  const double t = bnd_pixtol();
  if (!(lenIn > t) || !(lenOut > t)) {
    wrterri(kMsgCornerParallel, true);
    return false;
  }
  const point u1{(P.x - V.x) / lenIn, (P.y - V.y) / lenIn, 0.0};
  const point u2{(N.x - V.x) / lenOut, (N.y - V.y) / lenOut, 0.0};
  const double cross = u1.x * u2.y - u1.y * u2.x, dot = u1.x * u2.x + u1.y * u2.y;
  if (std::fabs(cross) < 1e-9) {
    wrterri(kMsgCornerParallel, true);
    return false;
  }

  point c1{}, c2{};
  double bulge = 0.0;
  if (fillet) {
    const double r = SavevarFilletRadius();
    if (!std::isfinite(r) || r < 0.0) {
      wrterri(kMsgCornerTooSmall, true);
      return false;
    }
    const double alpha = std::atan2(std::fabs(cross), dot);  // the inner angle at V
    const double d = r / std::tan(alpha / 2.0);
    if (!std::isfinite(d) || d >= lenIn - t || d >= lenOut - t) {
      wrterri(kMsgCornerTooLarge, true);
      return false;
    }
    if (d <= t) {
      // A radius of 0: the segments already meet at the corner.
      s.readoutMsg = kMsgPePicked;
      polyedit_readout(s, false);
      UndoSetStopPoint(GetCurrentUndoBuf());
      return true;
    }
    c1 = point{V.x + d * u1.x, V.y + d * u1.y, V.z};
    c2 = point{V.x + d * u2.x, V.y + d * u2.y, V.z};
    const double turn = crossz(P, V, N);
    bulge = std::tan((kPi - alpha) / 4.0) * (turn > 0.0 ? 1.0 : -1.0);
  } else {
    const double d1 = SavevarChamferDist1(), d2 = SavevarChamferDist2();
    const double dIn = firstIsIn ? d1 : d2, dOut = firstIsIn ? d2 : d1;
    if (!std::isfinite(dIn) || !std::isfinite(dOut) || dIn < 0.0 || dOut < 0.0) {
      wrterri(kMsgCornerTooSmall, true);
      return false;
    }
    if (dIn >= lenIn - t || dOut >= lenOut - t) {
      wrterri(kMsgCornerTooLarge, true);
      return false;
    }
    if (dIn <= t || dOut <= t) {
      // A distance of 0 leaves the corner sharp: the lines already meet.
      s.readoutMsg = kMsgPePicked;
      polyedit_readout(s, false);
      UndoSetStopPoint(GetCurrentUndoBuf());
      return true;
    }
    c1 = point{V.x + dIn * u1.x, V.y + dIn * u1.y, V.z};
    c2 = point{V.x + dOut * u2.x, V.y + dOut * u2.y, V.z};
  }

  // Every check has passed: the chain changes in one undo step. The new
  // vertex goes in first, so that a chain that cannot take it is left as
  // it was; the corner vertex is read again for its new link.
  ent_draw_dl(pl, 0, true);
  PvertRecord w;
  polyvert_init(w);
  w.pnt = c2;
  w.segFlag = v.segFlag;
  lgl_addr f = pl.pline.vfirst, l = pl.pline.vlast;
  if (!polyvert_ins(w, v.addr, f, l) || !polyvert_get(v, lgl_addr{v.addr}, f)) {
    ShowErrMsg41();
    ent_draw_dl(pl, 1, true);
    UndoSetStopPoint(GetCurrentUndoBuf());
    return false;
  }
  v.pnt = c1;
  v.bulge = bulge;
  v.shape = bulge != 0.0 ? kPvertArc : kPvertStraight;
  polyvert_update(v);
  return FinishCorner(s, pl, f, l);
}

}  // namespace krvn
