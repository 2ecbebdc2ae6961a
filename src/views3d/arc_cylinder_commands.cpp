#include "views3d/arc_cylinder_commands.h"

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
#include "geometry/vectors.h"
#include "views3d/modelling_common.h"
#include "views3d/polygon_commands.h"
#include "views3d/round_solid_common.h"

namespace krvn {

void callMenu378(int32_t* next);

namespace {

constexpr int32_t kPickMode = 4;

enum : int32_t { kDone = 0, kCircle = 1, kView = 2, kDivisions = 3, kExtra = 4 };
enum : int32_t { kFirst = 1, kSecond = 2, kHView = 3, kStart = 4, kEnd = 5, kRadius = 6, kHDivisions = 7 };

bool IsArc(int32_t menu) { return menu == kMenuArc3D; }

void BuildArc(const CircleRequest& c) {
  point centre = c.centre;
  centre.z = ObjBaseZ();
  EntRecord e;
  EntInitDefault(e, kEntArc3D, 0);
  SetMatrix(e, PlacedAt(centre));
  const int32_t divs = SvSegCount();
  const double radius = c.radius, start = c.startang, end = c.endang;
  e.arc3d.divs = divs;
  e.arc3d.radius = radius;
  e.arc3d.startang = start;
  e.arc3d.endang = end;
  e.arc3d.closed = SvClosedEnds() ? 1 : 0;
  if (!Positive(radius) || !NonZeroSpan(start, end) || divs <= 3) {
    wrterri(kMsgBadArc3D, true);
    return;
  }
  StoreNew3D(e, StoreNew3DOptions{});
}

void BuildVertCylinder(const CircleRequest& c) {
  double base = SavevarZBase(), height = SvSlabThickness();
  switch (SvSlabMode()) {
    case 1: break;
    case 2: base = SavevarZHeight(); break;
    default: height = SavevarZHeight() - SavevarZBase(); break;
  }
  double start = c.startang, end = c.endang;
  fixangs(start, end);
  chkangs(start, end);
  EntRecord e;
  EntInitDefault(e, kEntCylinder, 0);
  const point centre = c.centre;
  SetMatrix(e, PlacedAt(point{centre.x, centre.y, base}));
  const int32_t divs = SvSegCount();
  const double radius = c.radius;
  e.cyl.divs = divs;
  e.cyl.radius = radius;
  e.cyl.height = height;
  e.cyl.startang = start;
  e.cyl.endang = end;
  e.cyl.closed = SvClosedEnds() ? 1 : 0;
  if (!Positive(std::fabs(radius)) || !Positive(std::fabs(height)) || !NonZeroSpan(start, end) || divs <= 3) {
    wrterri(kMsgBadCylinder, true);
    return;
  }
  StoreNew3D(e, StoreNew3DOptions{});
}

// ---- menus 1013 and 1016 ------------------------------------------------------------------------

void CircleSolidLabels(int32_t menu, int32_t state) {
  Lblsinit();
  if (IsArc(menu)) {
    lblsetti(9, -472, SvClosedEnds());
    lblsetti(11, -107, SvObjZMode() != 2);
    lblsetti(12, -108, SvObjZMode() == 2);
    Lblseti(14, -492);
  } else {
    lblsetti(9, -473, SvClosedEnds());
    lblsetti(11, -216, SvSlabMode() == 1);
    lblsetti(12, -217, SvSlabMode() == 2);
    lblsetti(13, -170, SvSlabMode() == 3);
    Lblseti(14, -494);
  }
  Lblseti(17, -9);
  Lblseti(19, -49);
  Lblseti(20, 233);
  // The circle input shows the keys itself, with its own F1 to F8.
  if (state != kCircle) lblson1();
  wrtlvli(IsArc(menu) ? -53 : -41);
}

int32_t ShowCircleSolid(int32_t menu, CircleSolidRecord& r) {
  int32_t next = kResultDone;
  switch (r.state) {
    case kCircle:
      CircleSolidLabels(menu, r.state);
      return AskCircle(r.reset, IsArc(menu) ? kPromptArc3D : kPromptCylinder, r.circle);
    case kView:
      SetNextMenu(kMenuView3dKeys, &next);
      return next;
    case kDivisions:
      CircleSolidLabels(menu, r.state);
      r.count = SvSegCount();
      callGetint(11, &r.count, 4, 0, &r.intreq, &next);
      return next;
    case kExtra:
      CircleSolidLabels(menu, r.state);
      if (IsArc(menu)) {
        callMenu378(&next);
        return next;
      }
      r.value = SvSlabThickness();
      callGetDis(331, &r.value, 0, &r.dis, &next);
      return next;
    default:
      return kResultDone;
  }
}

int32_t CircleSolidKey(int32_t menu, CircleSolidRecord& r, int32_t key) {
  const int32_t f = FnKeyConv(key);
  const bool arc = IsArc(menu);
  switch (f) {
    case 9: SetSvClosedEnds(!SvClosedEnds()); break;
    case 11:
    case 12:
      if (arc) {
        SetSvObjZMode(f - 10);
        ObjZReadout();
      } else {
        SetSvSlabMode(f - 10);
        SlabReadout();
      }
      break;
    case 13:
      if (!arc) {
        SetSvSlabMode(3);
        SlabReadout();
      }
      break;
    case 14: r.state = kExtra; break;
    case 17: r.state = kDivisions; break;
    case 19: r.state = kView; break;
    case kExitKey:
      if (r.state == kCircle) {
        r.state = kDone;
        return kResultDone;
      }
      r.state = kCircle;
      break;
    default: break;
  }
  return ShowCircleSolid(menu, r);
}

int32_t CircleSolidState(int32_t menu, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = sizeof(CircleSolidRecord);
    return kResultDone;
  }
  auto& r = *static_cast<CircleSolidRecord*>(*record);
  if (action == kActionEnter) {
    r.state = kCircle;
    r.reset = 1;
    return ShowCircleSolid(menu, r);
  }
  if (action == kActionCancel) {
    r.state = kDone;
    return kResultDone;
  }
  switch (r.state) {
    case kCircle: {
      CircleRequest c;
      std::memcpy(&c, &r.circle, sizeof c);
      if (c.result == 2) return CircleSolidKey(menu, r, c.key);
      r.reset = 1;
      if (IsArc(menu))
        BuildArc(c);
      else
        BuildVertCylinder(c);
      break;
    }
    case kDivisions: SetSvSegCount(ClampDivisions(r.count)); break;
    case kExtra:
      if (!IsArc(menu) && std::fabs(r.value) > 1e-12 && FiniteValue(r.value)) SetSvSlabThickness(r.value);
      break;
    default: break;
  }
  r.state = kCircle;
  return ShowCircleSolid(menu, r);
}

// ---- menu 1017 ----------------------------------------------------------------------------------

void BuildHoriCylinder(HoriCylinderRecord& r) {
  point a = r.first;
  a.z = ObjBaseZ();
  const point b = r.second;
  const double angle = atan2_snap(b.x - a.x, b.y - a.y);
  mat4 m;
  setrotate(m, std::numbers::pi / 2, 0);
  catrotate(m, angle + std::numbers::pi / 2, 2);
  cattran(m, a.x, a.y, a.z);
  if (ParallelViewInput()) catmat(m, ViewInverse());
  EntRecord e;
  EntInitDefault(e, kEntCylinder, 0);
  SetMatrix(e, m);
  const double height = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
  const int32_t divs = SvSegCount();
  const double radius = SvCylRadius(), start = SvCylStart(), end = SvCylEnd();
  e.cyl.divs = divs;
  e.cyl.radius = radius;
  e.cyl.height = height;
  e.cyl.startang = start;
  e.cyl.endang = end;
  e.cyl.closed = SvClosedEnds() ? 1 : 0;
  if (!Positive(std::fabs(radius)) || !Positive(height) || !NonZeroSpan(start, end) || divs <= 3) {
    wrterri(kMsgBadCylinder, true);
    return;
  }
  StoreNew3D(e, StoreNew3DOptions{});
}

void HoriLabels() {
  Lblsinit();
  Lblseti(1, -121);
  Lblseti(2, -122);
  Lblseti(3, -123);
  Lblseti(5, -148);
  Lblseti(6, -145);
  Lblseti(7, -146);
  Lblseti(8, -147);
  lblsetti(9, -473, SvClosedEnds());
  lblsetti(12, -107, SvObjZMode() != 2);
  lblsetti(13, -108, SvObjZMode() == 2);
  Lblseti(17, -9);
  Lblseti(19, -49);
  Lblseti(20, 233);
  lblson1();
  wrtlvli(-177);
}

int32_t ShowHori(HoriCylinderRecord& r) {
  int32_t next = kResultDone;
  Cursor().rubber_line = 0;
  switch (r.state) {
    case kFirst:
    case kSecond:
      HoriLabels();
      wrtmsgi(r.state == kFirst ? 277 : 278, true);
      if (r.state == kSecond) {
        Cursor().ref_point = r.first;
        Cursor().rubber_line = 1;
      }
      callGetpoint(kPickMode, &r.pick, 0, &next);
      return next;
    case kHView: SetNextMenu(kMenuView3dKeys, &next); return next;
    case kStart:
    case kEnd:
      r.value = r.state == kStart ? SvCylStart() : SvCylEnd();
      callGetang(r.state == kStart ? 279 : 280, &r.value, 0, &r.dis, &next);
      return next;
    case kRadius:
      r.value = SvCylRadius();
      callGetDis(281, &r.value, 0, &r.dis, &next);
      return next;
    case kHDivisions:
      r.count = SvSegCount();
      callGetint(11, &r.count, 4, 0, &r.intreq, &next);
      return next;
    default: return kResultDone;
  }
}

void SetCylAngles(double start, double end, int32_t message) {
  SetSvCylStart(start);
  SetSvCylEnd(end);
  wrterri(message, true);
}

int32_t HoriKey(HoriCylinderRecord& r, int32_t key) {
  constexpr double pi = std::numbers::pi;
  const int32_t f = FnKeyConv(key);
  switch (f) {
    case 1: r.saved = r.state; r.state = kStart; break;
    case 2: r.saved = r.state; r.state = kEnd; break;
    case 3: r.saved = r.state; r.state = kRadius; break;
    case 5: SetCylAngles(0, kTwoPi, 282); break;
    case 6: SetCylAngles(0, pi, 283); break;
    case 7: SetCylAngles(pi, kTwoPi, 284); break;
    case 8: {
      double s = pi / 2, e = -pi / 2;
      fixangs(s, e);
      SetCylAngles(s, e, 285);
      break;
    }
    case 9: SetSvClosedEnds(!SvClosedEnds()); break;
    case 12:
    case 13:
      SetSvObjZMode(f - 11);
      ObjZReadout();
      break;
    case 17: r.saved = r.state; r.state = kHDivisions; break;
    case 19: r.saved = r.state; r.state = kHView; break;
    case kExitKey:
      if (r.state == kSecond) {
        r.state = kFirst;
      } else {
        r.state = kDone;
        Cursor().rubber_line = 0;
        return kResultDone;
      }
      break;
    default: break;
  }
  return ShowHori(r);
}

int32_t HoriCylinderState(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = sizeof(HoriCylinderRecord);
    return kResultDone;
  }
  auto& r = *static_cast<HoriCylinderRecord*>(*record);
  if (action == kActionEnter) {
    r.first = point{0, 0, 0};
    r.state = kFirst;
    return ShowHori(r);
  }
  if (action == kActionCancel) {
    Cursor().rubber_line = 0;
    r.state = kDone;
    return kResultDone;
  }
  switch (r.state) {
    case kFirst:
    case kSecond: {
      if (r.pick.kind != 0) return HoriKey(r, r.pick.key);
      point p;
      std::memcpy(&p, reinterpret_cast<const uint8_t*>(&r.pick) + offsetof(PointRequest, point), sizeof p);
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return ShowHori(r);
      if (r.state == kFirst) {
        r.first = p;
        r.state = kSecond;
      } else {
        r.second = p;
        BuildHoriCylinder(r);
        r.state = kFirst;
      }
      return ShowHori(r);
    }
    case kStart:
    case kEnd: {
      if (FiniteValue(r.value)) {
        double s = r.state == kStart ? r.value : SvCylStart();
        double e = r.state == kEnd ? r.value : SvCylEnd();
        fixangs(s, e);
        chkangs(s, e);
        SetSvCylStart(s);
        SetSvCylEnd(e);
      }
      break;
    }
    case kRadius:
      if (FiniteValue(r.value)) SetSvCylRadius(r.value);
      break;
    case kHDivisions: SetSvSegCount(ClampDivisions(r.count)); break;
    default: break;
  }
  r.state = r.saved == kSecond ? kSecond : kFirst;
  return ShowHori(r);
}

}  // namespace

void RegisterArcCylinderStates() {
  RegisterStateProc(kMenuArc3D, &CircleSolidState);
  RegisterStateProc(kMenuCylVert, &CircleSolidState);
  RegisterStateProc(kMenuCylHori, &HoriCylinderState);
}

}  // namespace krvn
