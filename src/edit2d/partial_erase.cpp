#include "core/math_constants.h"
#include "edit2d/partial_erase.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "architecture/wall_erase.h"
#include "database/entity_copy.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/selection_sets.h"
#include "display/entity_pick.h"
#include "display/redraw.h"
#include "edit2d/erase.h"
#include "geometry/arc_angles.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

// Break points closer than this to an end count as that end.
constexpr double kPartialEraseEndTol = 1e-9;
// An ellipse whose second radius is below this has no interior to cut.
constexpr double kRadiusTol = 1e-9;
constexpr double kAngleTol = 1e-9;
constexpr int32_t kKeyLayerSearch = kKeyF1 + 5;  // F6
constexpr int32_t kLabelLevel = 156;
constexpr int32_t kPartialEraseLabelLayerSearch = 15;
constexpr int32_t kWallLineTag = 100;

enum PeraseStep : int32_t {
  kPeraseEnd = 0,
  kPerasePick = 1,
  kPeraseFirst = 2,
  kPeraseSecond = 3,
  kPeraseSide = 4,
};

bool Cuttable(int32_t kind) {
  return kind == kEntLine || kind == kEntCircle || kind == kEntArc || kind == kEntEllipse || kind == kEntLine3D ||
         kind == kEntWall;
}


// The stored picture is taken off before the changed record replaces it.
void Store(EntRecord& e) {
  EntRecord old;
  const lgl_addr addr = e.addr;
  if (ent_get(old, addr, false)) ent_draw_dl(old, 0, true);
  if (ent_update(e)) ent_draw_dl(e, 1, true);
}

// A copy of e (already changed and stored) that the caller shapes, stored
// and linked directly after e.
template <typename Shape>
void SplitOff(EntRecord& e, Shape shape) {
  EntRecord copy;
  if (!ent_copy(e, copy, false, false)) return;
  shape(copy);
  if (!ent_update(copy)) return;
  EntRecord a, b;
  if (ent_get(a, e.addr, false) && ent_get(b, copy.addr, false)) ent_relink(a, b);
  if (ent_get(b, copy.addr, false)) ent_draw_dl(b, 1, true);
}

point FootPartialErase(const point& p1, const point& p2, const point& p) {
  const double dx = p2.x - p1.x, dy = p2.y - p1.y;
  const double len2 = dx * dx + dy * dy;
  if (!(len2 > 0)) return p1;
  const double t = ((p.x - p1.x) * dx + (p.y - p1.y) * dy) / len2;
  return point{p1.x + t * dx, p1.y + t * dy, p.z};
}

// The new end at the plan position q: a 3D line takes its z along the
// line, a 2D line keeps the z (base or top) of the end it replaces.
point NewEnd(const EntRecord& e, const point& q, double keptZ) {
  const point p1 = e.line.p1, p2 = e.line.p2;
  return point{q.x, q.y, e.kind == kEntLine3D ? line_z_at(p1, p2, q) : keptZ};
}

void perase_line(EntRecord& e, const point& second, const point& first) {
  const point p1 = e.line.p1, p2 = e.line.p2;
  const point q1 = FootPartialErase(p1, p2, first), q2 = FootPartialErase(p1, p2, second);
  const int32_t c1 = between(p1, p2, q1, kPartialEraseEndTol), c2 = between(p1, p2, q2, kPartialEraseEndTol);
  const bool in1 = c1 == 0, in2 = c2 == 0;
  if (!in1 && !in2) return;
  if (in1 != in2) {
    const point inside = in1 ? q1 : q2;
    const int32_t out = in1 ? c2 : c1;
    if (out == 2 || out == -2) {
      e.line.p2 = NewEnd(e, inside, p2.z);
    } else {
      e.line.p1 = NewEnd(e, inside, p1.z);
    }
    Store(e);
    return;
  }
  const bool firstNearer = pnt_distsq(p1, q1) <= pnt_distsq(p1, q2);
  const point n = firstNearer ? q1 : q2, f = firstNearer ? q2 : q1;
  const EntRecord source = e;
  e.line.p2 = NewEnd(source, n, p2.z);
  Store(e);
  SplitOff(e, [&](EntRecord& c) {
    c.line.p1 = NewEnd(source, f, p1.z);
    c.line.p2 = p2;
  });
}

void perase_circle(EntRecord& e, const point& second, const point& first, const point& side) {
  const point c = e.circle.centre;
  double a1 = angle(c, first), a2 = angle(c, second);
  perase_order_breaks(a1, a2, angle(c, side));
  double start = a2, end = a1;
  arc_fixangs(start, end);
  e.kind = kEntArc;
  e.circle.startang = start;
  e.circle.endang = end;
  Store(e);
}

// The arc part of an arc or elliptic arc: from its start to its end, cut
// between a1 and a2 (ordered by the side point). setAngles writes a pair
// into an entity.
template <typename Set>
void CutArc(EntRecord& e, double start, double end, double a1, double a2, Set setAngles) {
  const ArcPieces k = perase_arc_pieces(start, end, a1, a2);
  if (k.count == 0) return;
  setAngles(e, k.start[0], k.end[0]);
  Store(e);
  if (k.count == 2) SplitOff(e, [&](EntRecord& copy) { setAngles(copy, k.start[1], k.end[1]); });
}

void SetCircleAngles(EntRecord& e, double s, double t) {
  e.circle.startang = s;
  e.circle.endang = t;
}

void SetEllipseAngles(EntRecord& e, double s, double t) {
  e.ellipse.startang = s;
  e.ellipse.endang = t;
}

void perase_arc(EntRecord& e, const point& second, const point& first, const point& side) {
  const point c = e.circle.centre;
  double a1 = angle(c, first), a2 = angle(c, second);
  perase_order_breaks(a1, a2, angle(c, side));
  CutArc(e, e.circle.startang, e.circle.endang, a1, a2, SetCircleAngles);
}

void perase_ellipse(EntRecord& e, const point& second, const point& first, const point& side) {
  const double xr = e.ellipse.xrad, yr = e.ellipse.yrad;
  if (!(std::fabs(yr) >= kRadiusTol) || !(std::fabs(xr) >= kRadiusTol)) return;
  const point c = e.ellipse.centre;
  // Into the ellipse's own frame, where it is a circle of radius xrad.
  const double cr = std::cos(e.ellipse.rotang), sr = std::sin(e.ellipse.rotang);
  auto local = [&](const point& p) {
    const double qx = p.x - c.x, qy = p.y - c.y;
    const double x = qx * cr + qy * sr, y = (-qx * sr + qy * cr) * (xr / yr);
    return angle(point{0, 0, 0}, point{x, y, 0});
  };
  double a1 = local(first), a2 = local(second);
  perase_order_breaks(a1, a2, local(side));
  const double s0 = e.ellipse.startang, e0 = e.ellipse.endang;
  const bool full = std::fabs(s0) < kAngleTol && std::fabs(e0 - kTwoPi) < kAngleTol;
  if (full) {
    double start = a2, end = a1;
    arc_fixangs(start, end);
    SetEllipseAngles(e, start, end);
    Store(e);
    return;
  }
  CutArc(e, s0, e0, a1, a2, SetEllipseAngles);
}

int32_t AskPointPartialErase(PeraseState& s, int32_t prompt) {
  wrtlvli(kLabelLevel);
  wrtmsgi(prompt, true);
  int32_t next = kResultDone;
  callGetpoint(0, &s.request, 0, &next);
  return next;
}

void EndCleanup() {
  ss_clearunused();
  erase_unhilite_all(true, true);
  ssClear(kSelSetPartialErase);
}

int32_t ShowPartialErase(PeraseState& s) {
  switch (s.step) {
    case kPerasePick:
      Lblsinit();
      lblsetti(6, kPartialEraseLabelLayerSearch, SavevarLayerSearch());
      lblson1();
      return AskPointPartialErase(s, kMsgPartialPick);
    case kPeraseFirst:
      lblsinit1();
      return AskPointPartialErase(s, kMsgPartialFirst);
    case kPeraseSecond:
      lblsinit1();
      return AskPointPartialErase(s, kMsgPartialSecond);
    case kPeraseSide:
      lblsinit1();
      return AskPointPartialErase(s, s.kind == kEntEllipse ? kMsgPartialSideEllipse : kMsgPartialSide);
    default:
      EndCleanup();
      return kResultDone;
  }
}

void Pick(PeraseState& s, const point& p) {
  ModeRecord m;
  mode_init1(m);
  m.kindOn = 1;
  std::memset(m.kinds, 0, sizeof m.kinds);
  for (int32_t k : {kEntLine, kEntLine3D, kEntArc, kEntCircle, kEntEllipse, kEntWall}) m.kinds[k - 1] = 1;
  mode_lyrlocked(m, false);
  mode_ignore(m);
  EntRecord e;
  if (!ent_pick_near(e, p, m, 0, true)) {
    ss_clearunused();
    return;
  }
  if (e.extra[0] == kWallLineTag) {
    wrterri(kMsgPartialWallLine, true);
    return;
  }
  if (!Cuttable(e.kind)) {
    wrterri(kMsgPartialCannotCut, true);
    return;
  }
  erase_hilite_one(true, e, true, true);
  ssClear(kSelSetPartialErase);
  ssAdd(kSelSetPartialErase, e);
  s.step = kPeraseFirst;
}

// The exit key at the first break point: the entity is skipped for the
// rest of the command.
void Skip(PeraseState& s) {
  EntRecord e;
  if (perase_single(kSelSetPartialErase, e)) {
    ssAdd(kSelSetUnused, e);
    ent_setunused(e, true);
  }
  ssClear(kSelSetPartialErase);
  erase_unhilite_all(true, true);
  s.step = kPerasePick;
}

void BackToPick(PeraseState& s) {
  ssClear(kSelSetPartialErase);
  erase_unhilite_all(true, true);
  s.step = kPerasePick;
}

void CutPartialErase(PeraseState& s, bool withSide) {
  EntRecord& e = s.ent;
  if (!perase_single(kSelSetPartialErase, e)) {
    s.step = kPerasePick;
    return;
  }
  if (!withSide && (e.kind == kEntCircle || e.kind == kEntArc || e.kind == kEntEllipse || wall_is_curved(e))) {
    s.kind = e.kind;
    s.step = kPeraseSide;
    return;
  }
  erase_hilite_one(false, e, true, false);
  ssClear(kSelSetPartialErase);
  // Read again: leaving the sets changed its stored membership bits.
  const lgl_addr addr = e.addr;
  if (ent_get(e, addr, false)) perase_dispatch(e, s.second, s.first, s.side);
  s.step = kPerasePick;
}

}  // namespace

double line_z_at(const point& p1, const point& p2, const point& p) {
  const double dx = p2.x - p1.x, dy = p2.y - p1.y;
  const double len2 = dx * dx + dy * dy;
  if (!(len2 > 0)) return p1.z;
  const double t = ((p.x - p1.x) * dx + (p.y - p1.y) * dy) / len2;
  return p1.z + t * (p2.z - p1.z);
}

bool perase_single(int32_t set, EntRecord& e) {
  if (ssLength(set) == 1) {
    SelSetCursor at{};
    lgl_addr a;
    ss_first(set, at, a);
    if (!isnil(a) && ent_get(e, a, false)) return true;
  }
  wrterri(kMsgPartialNotOne, true);
  return false;
}

void perase_dispatch(EntRecord& e, const point& second, const point& first, const point& side) {
  switch (e.kind) {
    case kEntLine:
    case kEntLine3D:
      perase_line(e, second, first);
      break;
    case kEntCircle:
      perase_circle(e, second, first, side);
      break;
    case kEntArc:
      perase_arc(e, second, first, side);
      break;
    case kEntEllipse:
      perase_ellipse(e, second, first, side);
      break;
    case kEntWall:
      perase_wall(e, second, first, side);
      break;
    default:
      break;
  }
}

int32_t perase_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(PeraseState));
    return kResultDone;
  }
  auto& s = *static_cast<PeraseState*>(*record);
  if (action == kActionCancel) {
    s.step = kPeraseEnd;
    EndCleanup();
    return kResultDone;
  }
  if (action == kActionEnter) {
    s.step = kPerasePick;
    return ShowPartialErase(s);
  }
  const bool isPoint = s.request.kind == 0;
  const point p{s.request.point[0], s.request.point[1], s.request.point[2]};
  const int32_t key = s.request.key;
  switch (s.step) {
    case kPerasePick:
      if (isPoint) {
        Pick(s, p);
      } else if (key == kKeyLayerSearch) {
        SetSavevarLayerSearch(!SavevarLayerSearch());
        lbl_refresh_toggles();
        wrterri(SavevarLayerSearch() ? 542 : 543, true);
      } else if (key == kKeyExitCode) {
        s.step = kPeraseEnd;
      }
      break;
    case kPeraseFirst:
      if (isPoint) {
        s.first = p;
        s.step = kPeraseSecond;
      } else if (key == kKeyExitCode) {
        Skip(s);
      }
      break;
    case kPeraseSecond:
      if (isPoint) {
        s.second = p;
        CutPartialErase(s, false);
      } else if (key == kKeyExitCode) {
        BackToPick(s);
      }
      break;
    case kPeraseSide:
      if (isPoint) {
        s.side = p;
        CutPartialErase(s, true);
      } else if (key == kKeyExitCode) {
        BackToPick(s);
      }
      break;
    default:
      s.step = kPeraseEnd;
      break;
  }
  return ShowPartialErase(s);
}

void RegisterPartialEraseStates() { RegisterStateProc(kMenuPartialErase, &perase_state); }

}  // namespace krvn
