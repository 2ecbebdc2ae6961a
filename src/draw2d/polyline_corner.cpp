// The polyline editor's corner fillet and chamfer; see the header.
#include "core/math_constants.h"
#include "draw2d/polyline_corner.h"

#include <algorithm>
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
#include "database/attributes.h"
#include "database/entity_copy.h"
#include "database/entity_init.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "commands/entity_highlight.h"
#include "display/entity_pick.h"
#include "display/redraw.h"
#include "draw2d/polyline_join.h"
#include "draw2d/polyline_pick.h"
#include "draw2d/polyline_vertex_edits.h"
#include "edit2d/corner_geometry.h"
#include "edit2d/corner_picks.h"
#include "edit2d/fillet_solver.h"
#include "commands/selection.h"
#include "geometry/intersections.h"
#include "geometry/vectors.h"
#include "geometry/view_pixel.h"
#include "display/hatch_records.h"

namespace krvn {

namespace {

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
  if (IsPdfBitmapEnt(e) && UpdatePdfBitmapFrame(e, false)) ent_get(e, lgl_addr{e.addr}, false);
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
  s.step = kPeCornerFirst;
}

double Dist(point a, point b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The point at distance d from x in direction a; a direction along an
// axis gives exact coordinates.
point Along(point x, double a, double d) {
  double c = std::cos(a), s = std::sin(a);
  if (std::fabs(c) < 1e-14) c = 0.0;
  if (std::fabs(s) < 1e-14) s = 0.0;
  return point{x.x + d * c, x.y + d * s, x.z};
}

// Ends are compared in plan: a 2D line keeps its z base in its start and
// its z height in its end.
bool SamePlan(point a, point b) { return samepnt3(point{a.x, a.y, 0.0}, point{b.x, b.y, 0.0}, bnd_pixtol()); }

point ArcPoint(const EntRecord& arc, double a) {
  const EntCircle c = arc.circle;
  return point{c.centre.x + c.radius * std::cos(a), c.centre.y + c.radius * std::sin(a), c.centre.z};
}

bool IsLine(const EntRecord& e) { return e.kind == kEntLine; }
bool IsArc(const EntRecord& e) { return e.kind == kEntArc; }

bool Reread(EntRecord& e) {
  const lgl_addr a = e.addr;
  return !isnil(a) && ent_get(e, a, false);
}

// The members of a selection set, in set order.
std::vector<lgl_addr> Members(int32_t set) {
  std::vector<lgl_addr> out;
  SelSetCursor cur{};
  lgl_addr a = NilAddr();
  for (ss_first(set, cur, a); !isnil(a); ss_next(cur, a)) out.push_back(a);
  return out;
}

// The end of the line on the side of x that dir points to, and how far
// along dir it lies from x.
point KeptEnd(const EntRecord& line, point x, double dir, double& reach) {
  const point p1{line.line.p1}, p2{line.line.p2};
  const double c = std::cos(dir), s = std::sin(dir);
  const double r1 = (p1.x - x.x) * c + (p1.y - x.y) * s, r2 = (p2.x - x.x) * c + (p2.y - x.y) * s;
  reach = std::max(r1, r2);
  return r1 >= r2 ? p1 : p2;
}

// The end of a piece that is not the corner point.
point FarEnd(const EntRecord& e, point corner) {
  point a{}, b{};
  ent_endpts(e, a, b);
  return Dist(a, corner) > Dist(b, corner) ? a : b;
}

// The piece still ends at its far end: a fillet or chamfer that does not
// fit would have cut it beyond it, or away.
bool KeepsFarEnd(EntRecord& e, point far) {
  if (!Reread(e) || (e.kind != kEntLine && e.kind != kEntArc)) return false;
  point a{}, b{};
  ent_endpts(e, a, b);
  if (SamePlan(a, b)) return false;
  return SamePlan(a, far) || SamePlan(b, far);
}

void DrawMembers(int32_t set, int32_t mode) {
  EntRecord e;
  for (const lgl_addr a : Members(set))
    if (ent_get(e, a, false)) ent_draw_dl(e, mode, true);
}

}  // namespace

void pline_corner_start(PolyEditState& s, bool fillet) {
  s.cornerKind = fillet ? 1 : 0;
  s.showSettings = 1;
  s.step = kPeCornerFirst;
}

int32_t pline_corner_show(PolyEditState& s) {
  int32_t next = kResultDone;
  // The fillet of two arcs runs within the second pick.
  if (s.step == kPeCornerArcs) s.step = kPeCornerFirst;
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

// ---- the pieces --------------------------------------------------------------------------------

bool corner_commonpt(const EntRecord& a, const EntRecord& b, point& out) {
  point as{}, ae{}, bs{}, be{};
  ent_endpts(a, as, ae);
  ent_endpts(b, bs, be);
  if (SamePlan(as, bs) || SamePlan(as, be)) {
    out = as;
    return true;
  }
  if (SamePlan(ae, bs) || SamePlan(ae, be)) {
    out = ae;
    return true;
  }
  return false;
}

bool ent_tenthpt(const EntRecord& piece, point end, point& out) {
  out = point{0.0, 0.0, 0.0};
  point s{}, e{};
  ent_endpts(piece, s, e);
  const bool atStart = SamePlan(s, end);
  if (!atStart && !SamePlan(e, end)) return false;
  if (piece.kind == kEntLine) {
    const point from = atStart ? s : e, to = atStart ? e : s;
    out = point{from.x + (to.x - from.x) / 10.0, from.y + (to.y - from.y) / 10.0, from.z + (to.z - from.z) / 10.0};
    return true;
  }
  if (piece.kind != kEntArc) return false;
  const EntCircle c = piece.circle;
  double sa = c.startang, ea = c.endang;
  fixangs(sa, ea);
  const double span = ea - sa;
  out = ArcPoint(piece, atStart ? sa + span / 10.0 : ea - span / 10.0);
  return true;
}

bool pline_explode_set(EntRecord& pl, int32_t set, const PvertRecord& first, const PvertRecord& second,
                       EntRecord& pieceA, EntRecord& pieceB) {
  std::vector<PvertRecord> chain;
  const lgl_addr vfirst = pl.pline.vfirst;
  if (!pline_readbound(vfirst, chain)) {
    ShowErrMsg41();
    return false;
  }
  const bool closed = pl.pline.closed != 0;
  // Both segments must be outline segments that explode to a piece.
  auto segmentAt = [&](const PvertRecord& v) -> long {
    for (size_t i = 0; i < chain.size(); ++i)
      if (eq_lgl_addr(lgl_addr{chain[i].addr}, lgl_addr{v.addr})) return chain[i].isLast && !closed ? -1 : long(i);
    return -1;
  };
  const long ia = segmentAt(first), ib = segmentAt(second);
  if (ia < 0 || ib < 0) return false;
  EntProps props;
  ent_getprops(props, pl);
  const lgl_addr layer = pl.layer;
  const double z1 = pl.pline.z1, z2 = pl.pline.z2;
  ent_draw_dl(pl, 0, true);
  bool ok = true;
  for (size_t i = 0; i < chain.size(); ++i) {
    const PvertRecord& v = chain[i];
    if (v.isLast && !closed) break;
    EntRecord e;
    polyvert2ent(v, e);
    if (e.kind == kEntArc) {
      e.circle.z1 = z1;
      e.circle.z2 = z2;
    } else {
      point a{e.line.p1}, c{e.line.p2};
      a.z = z1;
      c.z = z2;
      e.line.p1 = a;
      e.line.p2 = c;
    }
    if (!ent_add2lyr(e, props, layer)) {
      ok = false;
      continue;
    }
    ent_draw_dl(e, 1, true);
    ssAdd(set, e);
    if (long(i) == ia) pieceA = e;
    if (long(i) == ib) pieceB = e;
  }
  if (eq_lgl_addr(LastPline(), lgl_addr{pl.addr})) SetLastPline(NilAddr());
  ent_del(pl);
  return ok;
}

bool corner_analyse(const EntRecord& a, const EntRecord& b, point pA, point& x, double& dirA, double& dirB,
                    int32_t& sides, point pB) {
  const point a1{a.line.p1}, a2{a.line.p2}, b1{b.line.p1}, b2{b.line.p2};
  const double la = Dist(a1, a2), lb = Dist(b1, b2);
  const double ux = (a2.x - a1.x) / la, uy = (a2.y - a1.y) / la, vx = (b2.x - b1.x) / lb, vy = (b2.y - b1.y) / lb;
  const double cross = ux * vy - uy * vx;
  if (!(la >= 1.0) || !(lb >= 1.0) || std::fabs(cross) < 1e-9) {
    wrterri(kMsgCornerParallel, true);
    return false;
  }
  const double t = ((b1.x - a1.x) * vy - (b1.y - a1.y) * vx) / cross;
  x = point{a1.x + t * ux, a1.y + t * uy, a1.z};
  // Towards the picked part: the pick's foot, or the line's end farther
  // from the crossing when the pick lies at the crossing itself.
  auto towards = [&](point p1, point p2, double dx, double dy, point pick) {
    double along = (pick.x - x.x) * dx + (pick.y - x.y) * dy;
    if (std::fabs(along) <= bnd_pixtol()) {
      const double r1 = (p1.x - x.x) * dx + (p1.y - x.y) * dy, r2 = (p2.x - x.x) * dx + (p2.y - x.y) * dy;
      along = std::fabs(r1) > std::fabs(r2) ? r1 : r2;
    }
    return along >= 0.0 ? std::atan2(dy, dx) : std::atan2(-dy, -dx);
  };
  dirA = towards(a1, a2, ux, uy, pA);
  dirB = towards(b1, b2, vx, vy, pB);
  const double turn = std::cos(dirA) * std::sin(dirB) - std::sin(dirA) * std::cos(dirB);
  sides = turn > 0.0 ? 1 : 0;
  return true;
}

int32_t fillet_linlin(EntRecord& a, EntRecord& b, point pA, int32_t set, bool addToSet, point pB) {
  point x{};
  double ta = 0.0, tb = 0.0;
  int32_t sides = 0;
  if (!Reread(a) || !Reread(b) || !IsLine(a) || !IsLine(b)) return kFilletRadiusTooSmall;
  if (!corner_analyse(a, b, pA, x, ta, tb, sides, pB)) return kFilletRadiusTooSmall;
  const double r = SavevarFilletRadius();
  if (!std::isfinite(r) || r < 0.0) return kFilletRadiusTooSmall;
  // The inner angle at the crossing, and how far from it the fillet
  // touches each line.
  const double alpha = std::acos(std::clamp(std::cos(ta) * std::cos(tb) + std::sin(ta) * std::sin(tb), -1.0, 1.0));
  const double d = r / std::tan(alpha / 2.0);
  double reachA = 0.0, reachB = 0.0;
  const point keepA = KeptEnd(a, x, ta, reachA), keepB = KeptEnd(b, x, tb, reachB);
  const double tol = bnd_pixtol();
  if (!std::isfinite(d) || d >= reachA - tol || d >= reachB - tol) return kFilletRadiusTooLarge;
  const point fa = Along(x, ta, d), fb = Along(x, tb, d);
  // The centre lies where the lines offset by r towards each other cross:
  // on the bisector of the two directions.
  const double bis = std::atan2(std::sin(ta) + std::sin(tb), std::cos(ta) + std::cos(tb));
  const double h = r / std::sin(alpha / 2.0);
  const point c = Along(x, bis, h);
  const bool trim = SavevarFilletTrim();
  if (trim) {
    corner::line_trim_to(a, keepA, fa);
    corner::line_trim_to(b, keepB, fb);
    ent_draw_dl(a, 1, true);
    ent_draw_dl(b, 1, true);
  }
  if (r <= tol) return kFilletMade;
  EntRecord arc;
  ent_init(arc, kEntArc);
  double s0 = std::atan2(fa.y - c.y, fa.x - c.x), e0 = std::atan2(fb.y - c.y, fb.x - c.x);
  fixangs(s0, e0);
  // The arc is the one facing the crossing.
  double toX = std::atan2(x.y - c.y, x.x - c.x);
  while (toX < s0) toX += 2.0 * kPi;
  if (toX > e0) {
    std::swap(s0, e0);
    fixangs(s0, e0);
  }
  arc.circle.centre = c;
  arc.circle.radius = r;
  arc.circle.startang = s0;
  arc.circle.endang = e0;
  const point as{a.line.p1}, ae{a.line.p2};
  arc.circle.z1 = as.z;
  arc.circle.z2 = ae.z;
  EntProps props;
  ent_getprops(props, a);
  if (!ent_add2lyr(arc, props, SavevarCurrentLayer())) return kFilletNone;
  if (addToSet && set >= 0) ssAdd(set, arc);
  ent_draw_dl(arc, 1, true);
  return kFilletMade;
}

void corner_errmsg(int32_t result) {
  if (result == kFilletRadiusTooLarge) wrterri(kMsgCornerTooLarge, true);
  if (result == kFilletRadiusTooSmall) wrterri(kMsgCornerTooSmall, true);
}

bool corner_fillet(EntRecord& a, EntRecord& b, point ref, PolyEditState& s) {
  (void)ref;
  const bool trim = SavevarFilletTrim();
  SetSavevarFilletTrim(true);
  bool made = false;
  if (IsLine(a) && IsLine(b)) {
    const int32_t r = fillet_linlin(a, b, s.pick1, kSetCornerPieces, true, s.pick2);
    // The corner analysis has written its own error.
    if (r == kFilletRadiusTooLarge) corner_errmsg(r);
    made = r == kFilletMade;
  } else if ((IsLine(a) && IsArc(b)) || (IsArc(a) && IsLine(b))) {
    EntRecord& line = IsLine(a) ? a : b;
    EntRecord& arc = IsLine(a) ? b : a;
    point pl = IsLine(a) ? s.pick1 : s.pick2, pc = IsLine(a) ? s.pick2 : s.pick1;
    point p{};
    if (corner_commonpt(line, arc, p)) {
      ent_tenthpt(line, p, pl);
      ent_tenthpt(arc, p, pc);
    }
    if (line_tangent_crc(line, arc)) {
      made = true;  // they already touch: nothing to round
    } else {
      const int32_t r = fillet_linarc(line, arc, pl, pc, 1, false, nullptr, true, kSetCornerPieces, true);
      corner_errmsg(r);
      made = r == kFilletMade;
      if (r == kFilletNone) wrterri(kMsgCornerTooLarge, true);
    }
  } else if (IsArc(a) && IsArc(b)) {
    EntRecord f{};
    if (corner::fillet_arcs_calc(a, b, f, s.pick1, s.pick2, true, true)) {
      const double z1 = SavevarZBase(), z2 = SavevarZHeight();
      f.circle.z1 = z1;
      f.circle.z2 = z2;
      if (ent_add2lyr(f, StateRec.props, SavevarCurrentLayer())) {
        ssAdd(kSetCornerPieces, f);
        ent_draw_dl(f, 1, true);
        made = true;
      }
    }
  }
  SetSavevarFilletTrim(trim);
  return made;
}

bool corner_chamfer(EntRecord& a, EntRecord& b, PolyEditState& s) {
  if (!IsLine(a) || !IsLine(b)) {
    wrterri(kMsgCornerNotStraight, true);
    return false;
  }
  point x{};
  double ta = 0.0, tb = 0.0;
  int32_t sides = 0;
  if (!corner_analyse(a, b, s.pick1, x, ta, tb, sides, s.pick2)) return false;
  const double d1 = SavevarChamferDist1(), d2 = SavevarChamferDist2();
  if (!std::isfinite(d1) || !std::isfinite(d2) || d1 < 0.0 || d2 < 0.0) {
    wrterri(kMsgCornerTooSmall, true);
    return false;
  }
  double reachA = 0.0, reachB = 0.0;
  const point keepA = KeptEnd(a, x, ta, reachA), keepB = KeptEnd(b, x, tb, reachB);
  const double tol = bnd_pixtol();
  if (d1 >= reachA - tol || d2 >= reachB - tol) {
    wrterri(kMsgCornerTooLarge, true);
    return false;
  }
  const point c1 = Along(x, ta, d1), c2 = Along(x, tb, d2);
  const bool trim = SavevarFilletTrim();
  SetSavevarFilletTrim(true);
  corner::line_trim_to(a, keepA, c1);
  corner::line_trim_to(b, keepB, c2);
  SetSavevarFilletTrim(trim);
  ent_draw_dl(a, 1, true);
  ent_draw_dl(b, 1, true);
  if (d1 <= tol && d2 <= tol) return true;
  const lgl_addr layer = SavevarCurrentLayer();
  lyr_endgroup(layer);
  EntRecord l;
  ent_init(l, kEntLine);
  l.line.p1 = point{c1.x, c1.y, SavevarZBase()};
  l.line.p2 = point{c2.x, c2.y, SavevarZHeight()};
  const bool ok = ent_add2lyr(l, StateRec.props, layer);
  if (ok) {
    ssAdd(kSetCornerPieces, l);
    ent_draw_dl(l, 1, true);
  }
  lyr_endgroup(layer);
  return ok;
}

bool chain_freeend(int32_t a, int32_t b, point& out) {
  ssClear(b);
  const std::vector<lgl_addr> pieces = Members(a);
  EntRecord e;
  for (const lgl_addr p : pieces)
    if (ent_get(e, p, false)) ssAdd(b, e);
  std::vector<std::pair<point, point>> ends;
  for (const lgl_addr p : pieces) {
    point s{}, f{};
    if (ent_get(e, p, false)) ent_endpts(e, s, f);
    ends.emplace_back(s, f);
  }
  auto shared = [&](size_t self, point q) {
    for (size_t j = 0; j < ends.size(); ++j)
      if (j != self && (SamePlan(ends[j].first, q) || SamePlan(ends[j].second, q))) return true;
    return false;
  };
  bool found = false;
  const std::vector<lgl_addr> walk = Members(b);
  for (size_t i = 0; i < walk.size() && !found; ++i) {
    size_t k = 0;
    while (k < pieces.size() && !eq_lgl_addr(pieces[k], walk[i])) ++k;
    if (k == pieces.size()) continue;
    point s = ends[k].first, f = ends[k].second;
    if (shared(k, s)) {
      if (shared(k, f)) continue;
      std::swap(s, f);
    }
    // A tenth of the way along the piece itself, so that an arc's point
    // lies on the arc.
    if (!ent_get(e, walk[i], false) || !ent_tenthpt(e, s, out)) out = point{s.x + (f.x - s.x) / 10.0, s.y + (f.y - s.y) / 10.0, s.z};
    found = true;
  }
  ssClear(b);
  return found;
}

bool corner_rejoin(int32_t pieces, int32_t scratch, bool draw, PolyEditState& s) {
  const uint8_t keep = s.keepJoined;
  s.keepJoined = 0;
  bool any = false;
  bool first = true;
  while (ssLength(pieces) > 0) {
    const std::vector<lgl_addr> left = Members(pieces);
    EntRecord start;
    if (left.empty() || !ent_get(start, left.front(), false)) break;
    point at{};
    bool picked = false;
    if (first && !s.closed && chain_freeend(pieces, scratch, at)) {
      // An open polyline is rebuilt from its free end.
      ModeRecord m;
      mode_init(m);
      mode_ss(m, pieces);
      EntRecord near;
      if (ent_pick_near(near, at, m, 0, false) && ssMember(pieces, near)) {
        start = near;
        picked = true;
      }
      if (!picked) {
        // The point is a tenth of the way along one piece: that one.
        for (const lgl_addr a : left) {
          EntRecord e;
          point s0{}, e0{}, q{};
          if (!ent_get(e, a, false)) continue;
          ent_endpts(e, s0, e0);
          if ((ent_tenthpt(e, s0, q) && SamePlan(q, at)) || (ent_tenthpt(e, e0, q) && SamePlan(q, at))) {
            start = e;
            picked = true;
            break;
          }
        }
      }
    }
    if (!picked) {
      point e0{};
      ent_endpts(start, at, e0);
    }
    if (!first && draw && !isnil(lgl_addr{s.pline.addr})) ent_draw_dl(s.pline, 1, true);
    first = false;
    s.joinEnt = start;
    s.pick1 = at;
    s.pline.addr = NilAddr();
    join_run(s, false, true, pieces);
    EntRecord pl;
    const lgl_addr pa = s.pline.addr;
    if (isnil(pa) || !ent_get(pl, pa, false)) {
      // Nothing could be joined: the piece stays as it is.
      ssDel(pieces, start);
      continue;
    }
    any = true;
    if (draw) ent_draw_dl(pl, 0, true);
    if (s.hasVoids && ssLength(kSetCornerVoids) > 0) {
      ssClear(kSetAbsorbTarget);
      ssAdd(kSetAbsorbTarget, pl);
      ModeRecord m;
      mode_init(m);
      mode_ss(m, kSetCornerVoids);
      int32_t count = 0;
      plvoid_absorb_set(pl, m, count);
      ssClear(kSetAbsorbTarget);
      ent_get(pl, pa, false);
      if (!draw) ent_draw_dl(pl, 0, true);
    }
    // The collected attributes go to the first polyline rebuilt.
    EntRecord holder;
    const lgl_addr ha = s.cornerPline.addr;
    if (!isnil(ha) && ent_get(holder, ha, false)) {
      lgl_addr af = pl.atrfirst, al = pl.atrlast;
      TKVAddrSpace* space = AddrSpaceFromId(pl.space);
      atr_copychain(holder.atrfirst, af, al, false, false, kAtrOwnerEntity, pl.addr, space, space);
      pl.atrfirst = af;
      pl.atrlast = al;
      ent_del(holder);
      s.cornerPline.addr = NilAddr();
      HatchRec h;
      if (s.cornerPline.hatched && GetEntHatchDef(pl, h)) pl.hatched = 1;
    }
    EntPolyline p = pl.pline;
    p.plflag2 = s.savedFlag;
    p.z1 = s.savedZ1;
    p.z2 = s.savedZ2;
    pl.pline = p;
    const mat4 m = s.savedMatrix;
    pl.matrix = m;
    ent_update(pl);
    SetLastPline(pl.addr);
    s.pline = pl;
    if (draw) ent_draw_dl(pl, 1, true);
  }
  s.keepJoined = keep;
  return any;
}

// ---- the operation -----------------------------------------------------------------------------

bool pline_corner_run(PolyEditState& s) {
  EntRecord pl;
  const lgl_addr pa = s.pline.addr;
  if (!ent_get(pl, pa, false) || pl.kind != kEntPolyline) return false;
  // A damaged chain is refused before anything changes.
  std::vector<PvertRecord> chain;
  const lgl_addr vf = pl.pline.vfirst;
  if (!pline_readbound(vf, chain) || chain.size() < 2) {
    ShowErrMsg41();
    return false;
  }
  const bool fillet = s.cornerKind != 0;
  if (eq_lgl_addr(lgl_addr{s.corner1.addr}, lgl_addr{s.corner2.addr})) {
    wrterri(fillet ? kMsgCornerNotAdjacent : kMsgCornerVoidSecond, true);
    return false;
  }
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  if (buf != nullptr) UndoSetStopPoint(buf);
  const bool own = buf != nullptr && buf->StartTransaction();

  // 1. What the rebuilt polyline gets back. The polyline is erased with
  // its hatch first; its attributes are then unlinked from it, so that
  // they are not deleted with it and go over to the rebuilt one.
  s.closed = pl.pline.closed;
  ent_draw_dl(pl, 0, true);
  s.savedFlag = pl.pline.plflag2;
  s.savedZ1 = pl.pline.z1;
  s.savedZ2 = pl.pline.z2;
  const mat4 m = pl.matrix;
  s.savedMatrix = m;
  // The picks are where the user saw the segments; the pieces lie in the
  // polyline's own coordinates, so the picks are taken there too.
  if (!mat_isident(m)) {
    mat4 inv;
    setident(inv);
    mat_invert(m, inv);
    for (point* q : {&s.pick1, &s.pick2}) {
      point own{};
      pnt_xform_xy(point{q->x, q->y, 0.0}, own, inv);
      q->x = own.x;
      q->y = own.y;
    }
  }
  // 2. The voids become polylines of their own for the while.
  s.hasVoids = pline_voidcount(pl) > 0 ? 1 : 0;
  ssClear(kSetCornerVoids);
  if (s.hasVoids) {
    // Taken out from the last, so that an Undo, which puts each back at
    // the end of the chain, restores their order; set 14 keeps the order
    // they had, and the rebuilt polyline gets them back in it.
    std::vector<EntRecord> voids;
    ChainWalkGuard guard;
    EntRecord v;
    for (lgl_addr va = pl.pline.voidfirst; !isnil(va) && guard.Visit(va) && plvoid_get(v, va); va = v.next)
      voids.push_back(v);
    std::vector<EntRecord> made(voids.size());
    for (size_t i = voids.size(); i-- > 0;) {
      if (!void_topline(pl, voids[i], false, -1, false, &made[i])) made[i].addr = NilAddr();
    }
    for (EntRecord& m : made)
      if (!isnil(lgl_addr{m.addr})) ssAdd(kSetCornerVoids, m);
  }
  // The attributes are copied to an undrawn copy of the polyline, which
  // hands them on to the rebuilt one and goes: every step of it is
  // recorded, so Undo and Redo bring each polyline back with its own.
  const uint8_t wasHatched = pl.hatched;
  EntInitDefault(s.cornerPline, kEntPolyline, 0);
  s.cornerPline.addr = NilAddr();
  if (!isnil(lgl_addr{pl.atrfirst}) && ent_get(pl, pa, false)) {
    EntRecord holder;
    if (ent_copy(pl, holder, false, false)) s.cornerPline = holder;
  }
  s.cornerPline.hatched = wasHatched;
  // 3.-4. The explode.
  ssClear(kSetCornerPieces);
  bool ok = pline_explode_set(pl, kSetCornerPieces, s.corner1, s.corner2, s.piece1, s.piece2);
  if (!ok) wrterri(fillet ? kMsgCornerNotAdjacent : kMsgCornerVoidSecond, true);
  // 5.-7. The corner.
  point p{};
  if (ok && !corner_commonpt(s.piece1, s.piece2, p)) {
    wrterri(fillet ? kMsgCornerNotAdjacent : kMsgCornerVoidSecond, true);
    ok = false;
  }
  point farA{}, farB{};
  if (ok) {
    farA = FarEnd(s.piece1, p);
    farB = FarEnd(s.piece2, p);
  }
  if (ok && !fillet) {
    ok = corner_chamfer(s.piece1, s.piece2, s);
  } else if (ok) {
    const bool arcs = IsArc(s.piece1) && IsArc(s.piece2);
    if (arcs) s.step = kPeCornerArcs;
    ok = corner_fillet(s.piece1, s.piece2, arcs ? s.pick2 : point{0.0, 0.0, 0.0}, s);
  }
  // Both pieces must still reach their far ends.
  if (ok && (!KeepsFarEnd(s.piece1, farA) || !KeepsFarEnd(s.piece2, farB))) {
    wrterri(kMsgCornerTooLarge, true);
    ok = false;
  }
  if (ok) {
    // 8. The rejoin.
    ok = corner_rejoin(kSetCornerPieces, kSetCornerScratch, false, s);
    EntRecord holder;
    const lgl_addr ha = s.cornerPline.addr;
    if (!isnil(ha) && ent_get(holder, ha, false)) ent_del(holder);
    ssClear(kSetCornerVoids);
    ssClear(kSetCornerScratch);
    ssClear(kSetCornerPieces);
    if (ok) {
      s.readoutMsg = kMsgPePicked;
      polyedit_readout(s, true);
      if (own) buf->EndTransaction();
      if (buf != nullptr) UndoSetStopPoint(buf);
      return true;
    }
  }
  // 9. Failure: what the corner drew goes, and the undo step takes the
  // drawing back to the polyline as it was, voids and attributes included.
  if (own) {
    DrawMembers(kSetCornerPieces, 0);
    DrawMembers(kSetCornerVoids, 0);
    ssClear(kSetCornerVoids);
    ssClear(kSetCornerScratch);
    ssClear(kSetCornerPieces);
    buf->CancelTransaction();
  } else {
    // Inside a caller's transaction: the pieces are joined again, with the
    // voids, attributes and settings the polyline had.
    corner_rejoin(kSetCornerPieces, kSetCornerScratch, true, s);
    ssClear(kSetCornerVoids);
    ssClear(kSetCornerScratch);
    ssClear(kSetCornerPieces);
    if (buf != nullptr) UndoSetStopPoint(buf);
    return false;
  }
  EntRecord back;
  if (ent_get(back, pa, false) && back.kind == kEntPolyline) {
    ent_draw_dl(back, 1, true);
    s.pline = back;
  }
  return false;
}

}  // namespace krvn
