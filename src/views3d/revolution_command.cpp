#include "views3d/revolution_command.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/angles.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/math_constants.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/modelling_settings.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/poly_vertices.h"
#include "database/undo_buffer.h"
#include "display/entity_pick.h"
#include "display/redraw.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"
#include "views3d/modelling_common.h"
#include "views3d/polygon_commands.h"
#include "views3d/round_solid_common.h"

namespace krvn {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int32_t kPickMode = 4;
// Axis points closer than this give no direction.
constexpr double kMinAxis = 1e-9;
// No profile has more vertices than this, whatever its links say.
constexpr int32_t kMaxProfile = 1 << 20;

enum : int32_t {
  kDone = 0,
  kProfile = 1,
  kView = 3,
  kAxisStart = 4,
  kAxisEnd = 5,
  kDivisions1 = 7,
  kStartAngle = 9,
  kEndAngle = 10,
  kDivisions2 = 13,
  kPickProfile = 14,
};

point Picked(const PointRequest& req) {
  point p;
  std::memcpy(&p, reinterpret_cast<const uint8_t*>(&req) + offsetof(PointRequest, point), sizeof p);
  return p;
}

std::string Angle(double a) {
  std::string text;
  cvangst(a, text, 40);
  return text;
}

void AngleReadout() {
  wrterr(msg_get(-238) + Angle(SvRevStart()) + msg_get(-406) + Angle(SvRevEnd()) + msg_get(-291), true);
}

void Labels(int32_t state) {
  Lblsinit();
  const int32_t type = SvRevType();
  if (state == kProfile || state == kPickProfile) {
    lblsetti(9, -495, type == 0);
    lblsetti(10, -274, type == 1);
    lblsetti(11, -81, type == 2);
    Lblseti(13, -466);
    Lblseti(15, -142);
    Lblseti(16, -143);
  } else {
    Lblseti(1, -121);
    Lblseti(2, -122);
    Lblseti(4, -148);
    Lblseti(5, -145);
    Lblseti(6, -146);
    Lblseti(7, -147);
    lblsetti(9, -495, type == 0);
    lblsetti(10, -274, type == 1);
    lblsetti(11, -81, type == 2);
    lblsetti(13, -107, SvObjZMode() != 2);
    lblsetti(14, -108, SvObjZMode() == 2);
    Lblseti(16, -142);
    Lblseti(17, -143);
  }
  Lblseti(19, -49);
  Lblseti(20, 233);
  lblson1();
  wrtlvli(-47);
}

void OpenTransaction(RevolutionRecord& r) {
  if (r.inTransaction) return;
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  r.inTransaction = undo && undo->StartTransaction() ? 1 : 0;
}

void CloseTransaction(RevolutionRecord& r) {
  if (!r.inTransaction) return;
  if (TKVUndoBuf* undo = GetCurrentUndoBuf()) undo->EndTransaction();
  r.inTransaction = 0;
}

// Leaves the shown profile: a drawn one inside this command's transaction
// is forgotten (undo takes it), any other drawn one loses its vertices; a
// picked polyline stays as it is.
void DropProfile(RevolutionRecord& r) {
  if (r.haveProfile && !r.picked && !r.inTransaction) {
    lgl_addr first = r.first, last = r.last;
    polyvert_delall(ActiveAddrSpace(), first, last);
  }
  r.haveProfile = 0;
  r.picked = 0;
  r.first = r.last = NilAddr();
  CloseTransaction(r);
}

bool ValidSettings() {
  return NonZeroSpan(SvRevStart(), SvRevEnd()) && SvSegCount() > 3 && SvSegCount2() > 3;
}

void Build(RevolutionRecord& r) {
  // Everything that can refuse the surface is tested before the profile
  // is touched: an invalid surface leaves a picked polyline as it was.
  if (!ValidSettings() || !r.haveProfile) {
    wrtmsgi(kMsgBadRevolution, true);
    return;
  }
  TKVAddrSpace* space = ActiveAddrSpace();
  EntRecord pl;
  if (r.picked && (!ent_get(pl, r.pickedAddr, false) || pl.kind != kEntPolyline)) {
    wrtmsgi(kMsgBadRevolution, true);
    return;
  }
  const point s = r.axisStart, e = r.axisEnd;
  const double z = ObjBaseZ();
  double a = atan2_snap(e.x - s.x, e.y - s.y);
  if (a == -kPi / 2) a = -a;
  a = kPi / 2 - a;
  mat4 m;
  setrotate(m, -kPi / 2, 0);
  catrotate(m, -a, 2);
  cattran(m, s.x, s.y, z);
  if (ParallelViewInput()) catmat(m, ViewInverse());
  // The profile in the surface's own system: the axis along y.
  mat4 toAxis;
  settran(toAxis, -s.x, -s.y, 0);
  catrotate(toAxis, a, 2);
  auto moved = [&](PvertRecord& v) {
    point q;
    pnt_xform(v.pnt, q, toAxis);
    q.z = 0;
    v.pnt = q;
  };
  const lgl_addr first = r.first;
  lgl_addr newFirst = NilAddr(), newLast = NilAddr();
  lgl_addr at = first;
  for (int32_t n = 0; n < kMaxProfile && !isnil(at); ++n) {
    PvertRecord v;
    if (!polyvert_read(v, at, first, space)) break;
    const lgl_addr next = v.next;
    moved(v);
    if (r.picked) {
      // A picked polyline keeps its own chain, so that undo gives it back
      // whole; the surface takes a copy.
      PvertRecord c = v;
      c.addr = NilAddr();
      c.next = NilAddr();
      c.prev = NilAddr();
      if (!polyvert_add(c, newFirst, newLast)) break;
    } else {
      polyvert_update(v);
    }
    if (isnil(next) || (next.page == first.page && next.offset == first.offset)) break;
    at = next;
  }
  if (r.picked) {
    ent_draw_dl(pl, 0, true);
    ent_del(pl);
    r.first = newFirst;
    r.last = newLast;
  }
  EntRecord ent;
  EntInitDefault(ent, kEntRevolution, 0);
  SetMatrix(ent, m);
  ent.rev.revval1 = SvRevStart();
  ent.rev.revval2 = SvRevEnd();
  ent.rev.divs1 = SvSegCount();
  ent.rev.divs2 = SvSegCount2();
  ent.rev.vfirst = r.first;
  ent.rev.vlast = r.last;
  ent.rev.revflag = SvRevType();
  StoreNew3D(ent, StoreNew3DOptions{});
  r.haveProfile = 0;
  r.picked = 0;
}

int32_t Show(RevolutionRecord& r) {
  int32_t next = kResultDone;
  Cursor().rubber_line = 0;
  switch (r.state) {
    case kProfile:
      Labels(r.state);
      r.startNew = 1;
      callGetPlin(-717, kPickMode, 1, SvRevType() == 1 ? 1 : 0, &r.startNew, &r.closed, &r.first, &r.last, &r.filled,
                  &r.inputMode, 0, &r.pline, &next);
      return next;
    case kPickProfile:
      Labels(r.state);
      wrtmsgi(718, true);
      callGetpoint(kPickMode, &r.pick, 0, &next);
      return next;
    case kAxisStart:
    case kAxisEnd:
      Labels(r.state);
      wrtmsgi(r.state == kAxisStart ? 632 : 633, true);
      if (r.state == kAxisEnd) {
        Cursor().ref_point = r.axisStart;
        Cursor().rubber_line = 1;
      }
      callGetpoint(kPickMode, &r.pick, 0, &next);
      return next;
    case kView: SetNextMenu(kMenuView3dKeys, &next); return next;
    case kDivisions1:
    case kDivisions2:
      r.count = r.state == kDivisions1 ? SvSegCount() : SvSegCount2();
      callGetint(r.state == kDivisions1 ? 264 : 265, &r.count, 4, 0, &r.intreq, &next);
      return next;
    case kStartAngle:
    case kEndAngle:
      r.value = r.state == kStartAngle ? SvRevStart() : SvRevEnd();
      callGetang(r.state == kStartAngle ? 723 : 724, &r.value, 0, &r.dis, &next);
      return next;
    default: return kResultDone;
  }
}

void SetRange(double start, double end, int32_t message) {
  SetSvRevStart(start);
  SetSvRevEnd(end);
  wrterri(message, true);
  AngleReadout();
}

void SetType(int32_t type) {
  SetSvRevType(type);
  wrterri(725 + type, true);
}

// Keys of the profile steps; false when the command ends.
bool ProfileKey(RevolutionRecord& r, int32_t f) {
  switch (f) {
    case 9:
    case 10:
    case 11: SetType(f - 9); break;
    case 13: r.state = kPickProfile; break;
    case 15: r.saved = r.state; r.state = kDivisions1; break;
    case 16: r.saved = r.state; r.state = kDivisions2; break;
    case 18: DropProfile(r); return false;
    case 19: r.saved = r.state; r.state = kView; break;
    case kExitKey:
      if (r.state == kPickProfile) {
        r.state = kProfile;
        break;
      }
      DropProfile(r);
      return false;
    default: break;
  }
  return true;
}

void AxisKey(RevolutionRecord& r, int32_t f) {
  switch (f) {
    case 1: r.saved = r.state; r.state = kStartAngle; break;
    case 2: r.saved = r.state; r.state = kEndAngle; break;
    case 4: SetRange(0, kTwoPi, 719); break;
    case 5: SetRange(0, kPi, 720); break;
    case 6: SetRange(kPi, kTwoPi, 721); break;
    case 7: SetRange(-kPi / 2, kPi / 2, 722); break;
    case 9:
    case 10:
    case 11: SetType(f - 9); break;
    case 13:
      SetSvObjZMode(1);
      wrterr(msg_get(-304) + cvdisst(SavevarZBase()), true);
      break;
    case 14:
      SetSvObjZMode(2);
      wrterr(msg_get(-305) + cvdisst(SavevarZHeight()), true);
      break;
    case 16: r.saved = r.state; r.state = kDivisions1; break;
    case 17: r.saved = r.state; r.state = kDivisions2; break;
    case 19: r.saved = r.state; r.state = kView; break;
    case kExitKey:
      if (r.state == kAxisEnd) {
        r.state = kAxisStart;
      } else {
        DropProfile(r);
        r.state = kProfile;
      }
      break;
    default: break;
  }
}

int32_t RevolutionState(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = sizeof(RevolutionRecord);
    return kResultDone;
  }
  auto& r = *static_cast<RevolutionRecord*>(*record);
  if (action == kActionEnter) {
    r.state = kProfile;
    r.first = r.last = r.pickedAddr = NilAddr();
    AngleReadout();
    return Show(r);
  }
  if (action == kActionCancel) {
    DropProfile(r);
    Cursor().rubber_line = 0;
    r.state = kDone;
    return kResultDone;
  }
  switch (r.state) {
    case kProfile: {
      const PlineRequest pl = r.pline;
      if (pl.result == 2) {
        if (!ProfileKey(r, FnKeyConv(pl.key_code))) {
          r.state = kDone;
          return kResultDone;
        }
        break;
      }
      if (pl.result != 0 || isnil(r.first)) break;
      r.haveProfile = 1;
      r.picked = 0;
      OpenTransaction(r);
      r.state = kAxisStart;
      break;
    }
    case kPickProfile: {
      if (r.pick.kind != 0) {
        if (!ProfileKey(r, FnKeyConv(r.pick.key))) {
          r.state = kDone;
          return kResultDone;
        }
        break;
      }
      const point p = Picked(r.pick);
      ModeRecord m;
      mode_init1(m);
      EntRecord e;
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !ent_pick_near(e, p, m, 0, true) ||
          e.kind != kEntPolyline || isnil(e.pline.vfirst))
        break;
      const lgl_addr first = e.pline.vfirst, last = e.pline.vlast, picked = e.addr;
      r.first = first;
      r.last = last;
      r.closed = e.pline.closed;
      r.pickedAddr = picked;
      r.picked = 1;
      r.haveProfile = 1;
      OpenTransaction(r);
      r.state = kAxisStart;
      break;
    }
    case kAxisStart:
    case kAxisEnd: {
      if (r.pick.kind != 0) {
        AxisKey(r, FnKeyConv(r.pick.key));
        break;
      }
      const point p = Picked(r.pick);
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) break;
      if (r.state == kAxisStart) {
        r.axisStart = p;
        r.state = kAxisEnd;
        break;
      }
      r.axisEnd = p;
      if (pnt_dist(r.axisStart, r.axisEnd) <= kMinAxis) {
        r.state = kAxisStart;
        break;
      }
      Build(r);
      if (r.haveProfile) {
        // Refused: the profile stays for another try with other settings.
        r.state = kAxisStart;
        break;
      }
      CloseTransaction(r);
      r.state = kProfile;
      break;
    }
    case kDivisions1: SetSvSegCount(ClampDivisions(r.count)); r.state = r.saved; break;
    case kDivisions2: SetSvSegCount2(ClampDivisions(r.count)); r.state = r.saved; break;
    case kStartAngle:
    case kEndAngle:
      if (FiniteValue(r.value)) {
        double s = r.state == kStartAngle ? r.value : SvRevStart();
        double e = r.state == kEndAngle ? r.value : SvRevEnd();
        fixangs(s, e);
        chkangs(s, e);
        SetSvRevStart(s);
        SetSvRevEnd(e);
      }
      AngleReadout();
      r.state = r.saved;
      break;
    case kView: r.state = r.saved; break;
    default: r.state = kProfile; break;
  }
  return Show(r);
}

}  // namespace

void RegisterRevolutionState() { RegisterStateProc(kMenuRevolution, &RevolutionState); }

}  // namespace krvn
