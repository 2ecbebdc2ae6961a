// The ruled surface command, menu 1126.
#include "processing3d/ruled/ruled_command.h"

#include <cmath>
#include <cstring>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/menu_entries.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "database/entity_init.h"
#include "commands/entity_highlight.h"
#include "display/entity_pick.h"
#include "platform/dialogs.h"
#include "processing3d/ruled/ruled_surface.h"

namespace krvn {

namespace {

constexpr int32_t kRuledKeyF1 = 315;
constexpr int32_t kRuledKeyF10 = 324;
constexpr int32_t kRuledKeyShiftF3 = 342;
constexpr int32_t kRuledKeyShiftF4 = 343;
constexpr int32_t kRuledKeyShiftF5 = 344;
constexpr int32_t kRuledKeyExit = 349;
constexpr int32_t kRuledPickMode = 5;

RuledSurfaceRecord& OwnRuled(void** record) { return *static_cast<RuledSurfaceRecord*>(*record); }

point RuledRequestPoint(const PointRequest& q) {
  point p;
  std::memcpy(&p, reinterpret_cast<const uint8_t*>(&q) + offsetof(PointRequest, point), sizeof p);
  return p;
}

void ToggleTracking(RuledSurfaceRecord& s) {
  const bool on = s.settings.EvenTracking == 0;
  s.settings.EvenTracking = on ? 1 : 0;
  SaveRuledSettings(s.settings);
  wrterri(on ? -1016 : -1017, false);
}

// The nearest entity of the picked kinds; false (the pick's own message
// written) when none lies within the aperture.
bool PickCurve(RuledSurfaceRecord& s, point p, bool polylinesOnly, bool pointCurvesOnly, EntRecord& out) {
  mode_init1(s.mode);
  if (!polylinesOnly) mode_enttype(s.mode, kEntSpline);
  if (!pointCurvesOnly) mode_enttype(s.mode, kEntPolyline);
  return ent_pick_near(out, p, s.mode, 1, true);
}

void Finish(RuledSurfaceRecord& s) {
  MakeRuledSurface(s.first, s.second, s.settings);
  s.state = kRuledFirst;
  unhilite_all(true, true, false);
}

void FirstInput(RuledSurfaceRecord& s) {
  const PointRequest q = s.request.point;
  if (q.kind != 0) {
    switch (q.key) {
      case kRuledKeyF10:
        ToggleTracking(s);
        break;
      case kRuledKeyShiftF3:
        s.value = s.settings.DivSize;
        s.state = kRuledSizeFromFirst;
        break;
      case kRuledKeyExit:
        unhilite_all(true, true, false);
        s.state = kRuledDone;
        break;
      default:
        break;
    }
    return;
  }
  if (!PickCurve(s, RuledRequestPoint(q), false, false, s.first)) return;
  hiliteEnt(true, s.first, true, true, true, true);
  s.state = kRuledSecond;
}

void SecondInput(RuledSurfaceRecord& s) {
  const PointRequest q = s.request.point;
  if (q.kind != 0) {
    switch (q.key) {
      case kRuledKeyF1:
        s.state = kRuledApex;
        break;
      case kRuledKeyF10:
        ToggleTracking(s);
        break;
      case kRuledKeyShiftF3:
        s.value = s.settings.DivSize;
        s.state = kRuledSizeFromSecond;
        break;
      case kRuledKeyExit:
        s.state = kRuledFirst;
        break;
      default:
        break;
    }
    return;
  }
  const bool polyline = s.first.kind == kEntPolyline;
  if (!PickCurve(s, RuledRequestPoint(q), polyline, !polyline, s.second)) return;
  const lgl_addr a = s.first.addr, b = s.second.addr;
  if (a.page == b.page && a.offset == b.offset) {
    platform::Beep(0);
    return;
  }
  hiliteEnt(true, s.second, true, true, true, true);
  Finish(s);
}

void SizeEntered(RuledSurfaceRecord& s) {
  const double v = std::fabs(s.value);
  if (!(v >= 1) || !std::isfinite(v)) {
    platform::Beep(0);
    s.value = s.settings.DivSize;
    return;  // asked again
  }
  s.settings.DivSize = v;
  SaveRuledSettings(s.settings);
  s.state = s.state == kRuledSizeFromFirst ? kRuledFirst : kRuledSecond;
}

void ApexInput(RuledSurfaceRecord& s) {
  const PointRequest q = s.request.point;
  if (q.kind != 0) {
    const int32_t key = q.key;
    if (key >= kRuledKeyF1 && key <= kRuledKeyF1 + 5 && key != kRuledKeyF1 + 4) {
      s.settings.ApexMode = key - kRuledKeyF1 + 1;
      SaveRuledSettings(s.settings);
    } else if (key == kRuledKeyShiftF4) {
      s.value = SvSymElevation1();
      s.state = kRuledUserZ1;
    } else if (key == kRuledKeyShiftF5) {
      s.value = SvSymElevation2();
      s.state = kRuledUserZ2;
    } else if (key == kRuledKeyExit) {
      s.state = kRuledSecond;
    }
    return;
  }
  point p = RuledRequestPoint(q);
  switch (s.settings.ApexMode) {
    case kApexBaseZ:
      p.z = SavevarZBase();
      break;
    case kApexUserZ1:
      p.z = SvSymElevation1();
      break;
    case kApexUserZ2:
      p.z = SvSymElevation2();
      break;
    case kApexHeightZ:
      p.z = SavevarZHeight();
      break;
    default:  // as entered; a damaged mode reads as that too
      break;
  }
  EntInitDefault(s.second, kEntPoint, 0);
  std::memcpy(reinterpret_cast<uint8_t*>(&s.second) + offsetof(EntRecord, marker) + offsetof(EntMarker, p1), &p,
              sizeof p);
  Finish(s);
}

void UserZEntered(RuledSurfaceRecord& s) {
  const double v = s.value;
  if (std::isfinite(v)) {
    if (s.state == kRuledUserZ1)
      SetSvSymElevation1(v);
    else
      SetSvSymElevation2(v);
  }
  s.state = kRuledApex;
}

int32_t ShowRuled(RuledSurfaceRecord& s) {
  int32_t next = kResultDone;
  switch (s.state) {
    case kRuledFirst:
    case kRuledSecond: {
      wrtlvli(-404);
      Lblsinit();
      if (s.state == kRuledSecond) Lblseti(1, -463);
      Lblseti(13, -389);
      lblsetti(10, -407, s.settings.EvenTracking != 0);
      Lblseti(20, 233);
      lblson1();
      int32_t prompt = -1005;
      if (s.state == kRuledSecond) prompt = s.first.kind == kEntSpline ? -1006 : -1098;
      wrtmsgi(prompt, true);
      callGetpoint(kRuledPickMode, &s.request.point, 0, &next);
      return next;
    }
    case kRuledSizeFromFirst:
    case kRuledSizeFromSecond:
      callGetDis_r(-988, &s.value, 1, &next, &s.request.dis);
      return next;
    case kRuledApex: {
      const int32_t mode = s.settings.ApexMode;
      Lblsinit();
      lblsetti(1, -107, mode == kApexBaseZ);
      lblsetti(2, -109, mode == kApexUserZ1);
      lblsetti(3, -113, mode == kApexUserZ2);
      lblsetti(4, -108, mode == kApexHeightZ);
      lblsetti(6, -171, mode == kApex3DEntry);
      Lblseti(14, -110);
      Lblseti(15, -114);
      Lblseti(20, 233);
      lblson1();
      wrtmsgi(-1099, true);
      if (mode == kApex3DEntry)
        menu3dPoint(&s.request.point, &next);
      else
        callGetpoint(0, &s.request.point, 0, &next);
      return next;
    }
    case kRuledUserZ1:
    case kRuledUserZ2:
      callGetDis_r(s.state == kRuledUserZ1 ? -188 : -195, &s.value, 0, &next, &s.request.dis);
      return next;
    default:
      return kResultDone;
  }
}

}  // namespace

int32_t RuledSurfaceState(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(RuledSurfaceRecord));
    return kResultDone;
  }
  RuledSurfaceRecord& s = OwnRuled(record);
  switch (action) {
    case kActionEnter:
      s.state = kRuledFirst;
      s.cleared = 0;
      LoadRuledSettings(s.settings);
      break;
    case kActionCancel:
      unhilite_all(true, true, false);
      s.state = kRuledDone;
      return kResultDone;
    default:
      switch (s.state) {
        case kRuledFirst:
          FirstInput(s);
          break;
        case kRuledSecond:
          SecondInput(s);
          break;
        case kRuledSizeFromFirst:
        case kRuledSizeFromSecond:
          SizeEntered(s);
          break;
        case kRuledApex:
          ApexInput(s);
          break;
        case kRuledUserZ1:
        case kRuledUserZ2:
          UserZEntered(s);
          break;
        default:
          break;
      }
  }
  return ShowRuled(s);
}

void RegisterRuledStates() { RegisterStateProc(kMenuRuledSurface, &RuledSurfaceState); }

}  // namespace krvn
