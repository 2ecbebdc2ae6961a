#include "views3d/cone_dome_torus_commands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/math_constants.h"
#include "core/message_lines.h"
#include "core/modelling_settings.h"
#include "database/entity_init.h"
#include "display/redraw.h"
#include "geometry/vectors.h"
#include "views3d/modelling_common.h"
#include "views3d/polygon_commands.h"
#include "views3d/round_solid_common.h"

namespace krvn {

namespace {


constexpr int32_t kPickMode = 4;

point PickedPoint(const PointRequest& req) {
  point p;
  std::memcpy(&p, reinterpret_cast<const uint8_t*>(&req) + offsetof(PointRequest, point), sizeof p);
  return p;
}

// ---- cone (1036) --------------------------------------------------------------------------------

enum : int32_t { kCDone = 0, kCCircle = 1, kCApex = 2, kCView = 3, kCDivisions = 4 };

// The base as a kind-13 arc with the current properties, drawn or erased.
void ConeBaseDraw(ConeRecord& r, int32_t mode) {
  if (mode == 1 && r.baseShown) return;
  if (mode == 0 && !r.baseShown) return;
  EntRecord e;
  EntInitDefault(e, kEntArc3D, 0);
  ent_setprops(StateRec.props, e);
  mat4 m;
  const point c = r.centre;
  settran(m, c.x, c.y, c.z);
  SetMatrix(e, m);
  e.arc3d.divs = SvSegCount();
  e.arc3d.radius = r.radius;
  e.arc3d.startang = r.startang;
  e.arc3d.endang = r.endang;
  e.arc3d.closed = 0;
  ent_draw_dl(e, mode, false);
  r.baseShown = mode == 1 ? 1 : 0;
}

void BuildCone(ConeRecord& r) {
  EntRecord e;
  EntInitDefault(e, kEntCone, 0);
  SetMatrix(e, PlacedAt(r.centre));
  const point apex = r.apex;
  const double radius = r.radius, start = r.startang, end = r.endang;
  e.cone.divs = SvSegCount();
  e.cone.radius = radius;
  std::memcpy(reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, cone) + offsetof(EntCone, apex), &apex, sizeof apex);
  e.cone.startang = start;
  e.cone.endang = end;
  e.cone.closed = SvClosedEnds() ? 1 : 0;
  const double len = std::sqrt(apex.x * apex.x + apex.y * apex.y + apex.z * apex.z);
  if (!Positive(radius) || !Positive(len) || !NonZeroSpan(start, end)) {
    wrterri(kMsgBadCone, true);
    return;
  }
  StoreNew3D(e, StoreNew3DOptions{});
}

void ConeLabels(int32_t state) {
  Lblsinit();
  lblsetti(9, -474, SvClosedEnds());
  lblsetti(10, -84, SvConeApexAbove());
  Lblseti(17, -9);
  Lblseti(19, -49);
  Lblseti(20, 233);
  if (state != kCCircle) lblson1();
  wrtlvli(-42);
}

int32_t ShowCone(ConeRecord& r) {
  int32_t next = kResultDone;
  Cursor().rubber_line = 0;
  switch (r.state) {
    case kCCircle:
      ConeLabels(r.state);
      return AskCircle(r.reset, kPromptCone, r.circle);
    case kCApex:
      ConeLabels(r.state);
      ConeBaseDraw(r, 1);
      wrtmsgi(222, true);
      Cursor().ref_point = r.centre;
      Cursor().rubber_line = 1;
      callGetpoint(kPickMode, &r.pick, 0, &next);
      return next;
    case kCView: SetNextMenu(kMenuView3dKeys, &next); return next;
    case kCDivisions:
      ConeLabels(r.state);
      r.count = SvSegCount();
      callGetint(11, &r.count, 4, 0, &r.intreq, &next);
      return next;
    default: return kResultDone;
  }
}

int32_t ConeKey(ConeRecord& r, int32_t key) {
  switch (FnKeyConv(key)) {
    case 9: SetSvClosedEnds(!SvClosedEnds()); break;
    case 10: SetSvConeApexAbove(!SvConeApexAbove()); break;
    case 17: r.saved = r.state; r.state = kCDivisions; break;
    case 19: r.saved = r.state; r.state = kCView; break;
    case kExitKey:
      if (r.state == kCCircle) {
        r.state = kCDone;
        return kResultDone;
      }
      ConeBaseDraw(r, 0);
      r.state = kCCircle;
      break;
    default: break;
  }
  return ShowCone(r);
}

int32_t ConeState(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = sizeof(ConeRecord);
    return kResultDone;
  }
  auto& r = *static_cast<ConeRecord*>(*record);
  if (action == kActionEnter) {
    r.state = kCCircle;
    r.reset = 1;
    return ShowCone(r);
  }
  if (action == kActionCancel) {
    ConeBaseDraw(r, 0);
    Cursor().rubber_line = 0;
    r.state = kCDone;
    return kResultDone;
  }
  switch (r.state) {
    case kCCircle: {
      CircleRequest c;
      std::memcpy(&c, &r.circle, sizeof c);
      if (c.result == 2) return ConeKey(r, c.key);
      r.reset = 1;
      const point centre = c.centre;
      r.centre = centre;
      r.centre.z = SavevarZBase();
      r.radius = c.radius;
      r.startang = c.startang;
      r.endang = c.endang;
      r.apex = point{0, 0, 0};
      if (SvConeApexAbove()) {
        r.apex = point{0, 0, SavevarZHeight() - SavevarZBase()};
        BuildCone(r);
      } else {
        r.state = kCApex;
      }
      return ShowCone(r);
    }
    case kCApex: {
      if (r.pick.kind != 0) return ConeKey(r, r.pick.key);
      const point p = PickedPoint(r.pick);
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return ShowCone(r);
      r.apex = point{p.x - r.centre.x, p.y - r.centre.y, SavevarZHeight() - SavevarZBase()};
      ConeBaseDraw(r, 0);
      BuildCone(r);
      r.state = kCCircle;
      return ShowCone(r);
    }
    case kCDivisions: SetSvSegCount(ClampDivisions(r.count)); break;
    default: break;
  }
  r.state = r.saved == kCApex ? kCApex : kCCircle;
  return ShowCone(r);
}

// ---- dome (1021) and torus (1020) ---------------------------------------------------------------

enum : int32_t {
  kDDone = 0,
  kDCircle = 1,
  kDView = 2,
  kDDivisions1 = 3,
  kDFirstAngle = 4,   // dome: LatStart; torus: TubeStart
  kDSecondAngle = 5,  // dome: LatEnd; torus: TubeEnd
  kDValue = 6,        // dome: Divisions2; torus: TubeRadius
  kDPresets = 7,      // torus only
  kDDivisions2 = 8,   // torus only
};

bool IsDome(int32_t menu) { return menu == kMenuDome; }

void BuildDome(const CircleRequest& c) {
  point centre = c.centre;
  centre.z = ObjBaseZ();
  double start = c.startang, end = c.endang;
  fixangs(start, end);
  chkangs(start, end);
  const double latStart = SvLatStart(), latEnd = SvLatEnd();
  // Equal latitudes are refused as entered: normalised, they would span a
  // whole turn.
  const bool valid = Positive(c.radius) && NonZeroSpan(start, end) && NonZeroSpan(latStart, latEnd);
  double ls = latStart, le = latEnd;
  fixangs(ls, le);
  EntRecord e;
  EntInitDefault(e, kEntSphere, 0);
  SetMatrix(e, PlacedAt(centre));
  const int32_t divs2 = std::max(SvSegCount2(), SvSegMin());
  e.sphere.divs1 = SvSegCount();
  e.sphere.divs2 = divs2;
  e.sphere.radius = c.radius;
  e.sphere.startang1 = start;
  e.sphere.endang1 = end;
  e.sphere.startang2 = ls;
  e.sphere.endang2 = le;
  if (!valid) {
    wrterri(kMsgBadDome, true);
    return;
  }
  StoreNew3D(e, StoreNew3DOptions{});
}

void BuildTorus(const CircleRequest& c) {
  point centre = c.centre;
  centre.z = ObjBaseZ();
  double start = c.startang, end = c.endang;
  double tubeStart = SvTubeStart(), tubeEnd = SvTubeEnd();
  fixangs(start, end);
  fixangs(tubeStart, tubeEnd);
  chkangs(start, end);
  chkangs(tubeStart, tubeEnd);
  const double ring = c.radius, tube = SvTubeRadius();
  EntRecord e;
  EntInitDefault(e, kEntTorus, 0);
  SetMatrix(e, PlacedAt(centre));
  e.torus.divs1 = SvSegCount();
  e.torus.divs2 = SvSegCount2();
  e.torus.radius1 = ring;
  e.torus.radius2 = tube;
  e.torus.startang1 = start;
  e.torus.endang1 = end;
  e.torus.startang2 = tubeStart;
  e.torus.endang2 = tubeEnd;
  if (!Positive(ring) || !Positive(tube) || !(tube < ring) || !NonZeroSpan(start, end) ||
      !NonZeroSpan(tubeStart, tubeEnd)) {
    wrterri(kMsgBadTorus, true);
    return;
  }
  StoreNew3D(e, StoreNew3DOptions{});
}

void DomeTorusLabels(int32_t menu, int32_t state) {
  Lblsinit();
  if (state == kDPresets) {
    Lblseti(1, -148);
    Lblseti(2, -145);
    Lblseti(3, -146);
    Lblseti(4, -192);
    Lblseti(5, -193);
    Lblseti(19, -49);
    Lblseti(20, 233);
    lblson1();
    wrtlvli(-45);
    return;
  }
  const int32_t zmode = SvObjZMode();
  if (IsDome(menu)) {
    Lblseti(9, -121);
    Lblseti(10, -122);
    Lblseti(11, -148);
    Lblseti(12, -145);
    Lblseti(13, -146);
    lblsetti(15, -107, zmode != 2);
    lblsetti(16, -108, zmode == 2);
  } else {
    Lblseti(9, -123);
    Lblseti(10, -121);
    Lblseti(11, -122);
    Lblseti(12, -69);
    lblsetti(14, -107, zmode != 2);
    lblsetti(15, -108, zmode == 2);
  }
  Lblseti(17, -142);
  Lblseti(18, -143);
  Lblseti(19, -49);
  Lblseti(20, 233);
  if (state != kDCircle) lblson1();
  wrtlvli(IsDome(menu) ? -44 : -45);
}

int32_t ShowDomeTorus(int32_t menu, DomeTorusRecord& r) {
  int32_t next = kResultDone;
  const bool dome = IsDome(menu);
  switch (r.state) {
    case kDCircle:
      DomeTorusLabels(menu, r.state);
      return AskCircle(r.reset, dome ? kPromptDome : kPromptTorus, r.circle);
    case kDView: SetNextMenu(kMenuView3dKeys, &next); return next;
    case kDDivisions1:
    case kDDivisions2:
      r.count = r.state == kDDivisions1 ? SvSegCount() : SvSegCount2();
      callGetint(r.state == kDDivisions1 ? 264 : 265, &r.count, 4, 0, &r.intreq, &next);
      return next;
    case kDFirstAngle:
      r.value = dome ? SvLatStart() : SvTubeStart();
      callGetang(dome ? 217 : 208, &r.value, 0, &r.dis, &next);
      return next;
    case kDSecondAngle:
      r.value = dome ? SvLatEnd() : SvTubeEnd();
      callGetang(dome ? 218 : 209, &r.value, 0, &r.dis, &next);
      return next;
    case kDValue:
      if (dome) {
        r.count = SvSegCount2();
        callGetint(265, &r.count, 4, 0, &r.intreq, &next);
      } else {
        r.value = SvTubeRadius();
        callGetDis(210, &r.value, 0, &r.dis, &next);
      }
      return next;
    case kDPresets:
      DomeTorusLabels(menu, r.state);
      wrtmsgi(289, true);
      callGetesc(0, &r.esc, &next);
      return next;
    default: return kResultDone;
  }
}

void SetLatitudes(double start, double end, int32_t message) {
  SetSvLatStart(start);
  SetSvLatEnd(end);
  wrterri(message, true);
}

int32_t DomeTorusKey(int32_t menu, DomeTorusRecord& r, int32_t key) {
  const int32_t f = FnKeyConv(key);
  if (IsDome(menu)) {
    switch (f) {
      case 9: r.state = kDFirstAngle; break;
      case 10: r.state = kDSecondAngle; break;
      case 11: SetLatitudes(-kPi / 2, kPi / 2, 102); break;
      case 12: SetLatitudes(0, kPi / 2, 103); break;
      case 13: SetLatitudes(-kPi / 2, 0, 104); break;
      case 15:
      case 16:
        SetSvObjZMode(f - 14);
        ObjZReadout();
        break;
      case 17: r.state = kDDivisions1; break;
      case 18: r.state = kDValue; break;
      case 19: r.state = kDView; break;
      case kExitKey:
        if (r.state == kDCircle) {
          r.state = kDDone;
          return kResultDone;
        }
        r.state = kDCircle;
        break;
      default: break;
    }
  } else {
    switch (f) {
      case 9: r.state = kDValue; break;
      case 10: r.state = kDFirstAngle; break;
      case 11: r.state = kDSecondAngle; break;
      case 12: r.state = kDPresets; break;
      case 14:
      case 15:
        SetSvObjZMode(f - 13);
        ObjZReadout();
        break;
      case 17: r.state = kDDivisions1; break;
      case 18: r.state = kDDivisions2; break;
      case 19: r.state = kDView; break;
      case kExitKey:
        if (r.state == kDCircle) {
          r.state = kDDone;
          return kResultDone;
        }
        r.state = kDCircle;
        break;
      default: break;
    }
  }
  return ShowDomeTorus(menu, r);
}

// A tube preset key of the preset menu; false for keys that leave it.
bool TubePreset(int32_t f) {
  struct Preset {
    double start, end;
    int32_t message;
  };
  static constexpr Preset kPresets[5] = {{0, kTwoPi, 381},
                                         {0, kPi, 377},
                                         {kPi, kTwoPi, 378},
                                         {kPi / 2, 3 * kPi / 2, 379},
                                         {3 * kPi / 2, kPi / 2, 380}};
  if (f < 1 || f > 5) return false;
  const Preset& p = kPresets[f - 1];
  SetSvTubeStart(p.start);
  SetSvTubeEnd(p.end);
  wrterri(p.message, true);
  return true;
}

int32_t DomeTorusState(int32_t menu, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = sizeof(DomeTorusRecord);
    return kResultDone;
  }
  auto& r = *static_cast<DomeTorusRecord*>(*record);
  const bool dome = IsDome(menu);
  if (action == kActionEnter) {
    r.state = kDCircle;
    r.reset = 1;
    return ShowDomeTorus(menu, r);
  }
  if (action == kActionCancel) {
    r.state = kDDone;
    return kResultDone;
  }
  switch (r.state) {
    case kDCircle: {
      CircleRequest c;
      std::memcpy(&c, &r.circle, sizeof c);
      if (c.result == 2) return DomeTorusKey(menu, r, c.key);
      r.reset = 1;
      if (dome)
        BuildDome(c);
      else
        BuildTorus(c);
      return ShowDomeTorus(menu, r);
    }
    case kDDivisions1: SetSvSegCount(ClampDivisions(r.count)); break;
    case kDDivisions2: SetSvSegCount2(ClampDivisions(r.count)); break;
    case kDFirstAngle:
    case kDSecondAngle:
      if (!FiniteValue(r.value)) break;
      if (dome) {
        if (r.state == kDFirstAngle)
          SetSvLatStart(LatStartEntered(r.value));
        else
          SetSvLatEnd(LatEndEntered(r.value));
      } else {
        double s = r.state == kDFirstAngle ? r.value : SvTubeStart();
        double e = r.state == kDSecondAngle ? r.value : SvTubeEnd();
        fixangs(s, e);
        chkangs(s, e);
        SetSvTubeStart(s);
        SetSvTubeEnd(e);
      }
      break;
    case kDValue:
      if (dome)
        SetSvSegCount2(ClampDivisions(r.count));
      else if (FiniteValue(r.value))
        SetSvTubeRadius(r.value);
      break;
    case kDPresets: {
      const int32_t f = FnKeyConv(r.esc.KeyCode);
      if (f == 19) {
        r.state = kDView;
        r.saved = kDPresets;
        return ShowDomeTorus(menu, r);
      }
      if (f != kExitKey) {
        TubePreset(f);
        return ShowDomeTorus(menu, r);
      }
      break;
    }
    case kDView:
      if (r.saved == kDPresets) {
        r.saved = 0;
        r.state = kDPresets;
        return ShowDomeTorus(menu, r);
      }
      break;
    default: break;
  }
  r.state = kDCircle;
  return ShowDomeTorus(menu, r);
}

}  // namespace

double LatStartEntered(double v) {
  if (v > 3 * kPi / 2) v -= kTwoPi;
  return std::clamp(v, -kPi / 2, kPi / 2);
}

double LatEndEntered(double v) {
  if (v > 3 * kPi / 2) v -= kTwoPi;
  if (v < -kPi / 2) v = -kPi / 2;
  if (v > kPi) v = kPi;
  return v;
}

void RegisterConeDomeTorusStates() {
  RegisterStateProc(kMenuCone, &ConeState);
  RegisterStateProc(kMenuDome, &DomeTorusState);
  RegisterStateProc(kMenuTorus, &DomeTorusState);
}

}  // namespace krvn
