#include "views3d/line_marker.h"

#include <cstddef>
#include <cstring>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/state_machine.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/modelling_settings.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/views.h"
#include "geometry/matrix.h"
#include "views3d/modelling_common.h"
#include "views3d/polygon_commands.h"

namespace krvn {

namespace {

constexpr int32_t kPickMode = 4;
// The marker's own prompt and 3D-entry notice: the numbers its menu was
// given also ask for the spacing of grid 1 and the grid minimum.
constexpr int32_t kPromptMarker = 7770;
constexpr int32_t kMsgMarker3DEntry = 7771;

enum LineState : int32_t { kLDone = 0, kLFirst = 1, kLSecond = 2, kLView = 3, kLUserZ1 = 4, kLUserZ2 = 5 };
enum MarkerState : int32_t { kMDone = 0, kMPoint = 1, kMView = 2 };

point RequestPoint(const PointRequest& req) {
  point p;
  std::memcpy(&p, reinterpret_cast<const uint8_t*>(&req) + offsetof(PointRequest, point), sizeof p);
  return p;
}

void SetRequestPoint(PointRequest& req, point p) {
  std::memcpy(reinterpret_cast<uint8_t*>(&req) + offsetof(PointRequest, point), &p, sizeof p);
}

// ---- 3D line -----------------------------------------------------------------------------------

void BuildLine(Line3DRecord& r) {
  const int32_t mode = SvLineZMode();
  point a = r.p1, b = r.p2;
  switch (mode) {
    case 1: a.z = b.z = SvSymElevation1(); break;
    case 2: a.z = b.z = SvSymElevation2(); break;
    case 3: a.z = b.z = SavevarZHeight(); break;
    case 4:
      a.z = SavevarZBase();
      b.z = SavevarZHeight();
      break;
    case 5: break;
    default: a.z = b.z = SavevarZBase(); break;
  }
  if (mode != 5) {
    a = ViewToModel(a);
    b = ViewToModel(b);
  }
  EntRecord e;
  EntInitDefault(e, kEntLine3D, 0);
  std::memcpy(reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, line) + offsetof(EntLine, p1), &a, sizeof a);
  std::memcpy(reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, line) + offsetof(EntLine, p2), &b, sizeof b);
  StoreNew3DOptions opt;
  opt.endGroupBefore = false;
  opt.endGroupAfter = false;
  opt.undoStop = true;
  StoreNew3D(e, opt);
}

void LineLabels() {
  const int32_t mode = SvLineZMode();
  Lblsinit();
  lblsetti(1, -107, mode == 0);
  lblsetti(2, -109, mode == 1);
  lblsetti(3, -113, mode == 2);
  lblsetti(4, -108, mode == 3);
  lblsetti(5, -170, mode == 4);
  lblsetti(6, -171, mode == 5);
  lblsetti(8, -194, SvChainLines());
  Lblseti(16, -110);
  Lblseti(17, -114);
  Lblseti(19, -49);
  Lblseti(20, 233);
  lblson1();
  wrtlvli(-39);
}

int32_t ShowLine(Line3DRecord& r) {
  int32_t next = kResultDone;
  switch (r.state) {
    case kLFirst:
      lyr_endgroup(SavevarCurrentLayer());
      Cursor().rubber_line = 0;
      LineLabels();
      wrtmsgi(339, true);
      break;
    case kLSecond:
      LineLabels();
      wrtmsgi(340, true);
      Cursor().ref_point = r.p1;
      Cursor().rubber_line = 1;
      break;
    case kLUserZ1:
    case kLUserZ2:
      r.value = r.state == kLUserZ1 ? SvSymElevation1() : SvSymElevation2();
      callGetDis(r.state == kLUserZ1 ? 188 : 195, &r.value, 0, &r.dis, &next);
      return next;
    default:
      Cursor().rubber_line = 0;
      return kResultDone;
  }
  if (SvLineZMode() == 5) {
    if (r.state == kLSecond) {
      // The 3D entry's anchor is the first point as the view shows it.
      point anchor;
      pnt_xform(r.p1, anchor, CurViewMat);
      anchor.z = 0;
      SetRequestPoint(r.pick, anchor);
      Cursor().ref_point = anchor;
    }
    menu3dPoint(&r.pick, &next);
    return next;
  }
  callGetpoint(kPickMode, &r.pick, 0, &next);
  return next;
}

void LeaveLine(Line3DRecord& r) {
  r.state = kLDone;
  Cursor().rubber_line = 0;
  SetSvEntry3DActive(0);
}

int32_t LineKey(Line3DRecord& r, int32_t key) {
  const int f = FnKeyConv(key);
  if (f >= 1 && f <= 6) {
    SetSvLineZMode(f - 1);
    if (f == 6) SetSvEntry3DActive(1);
    LineZReadout(f - 1);
  } else if (f == 8) {
    SetSvChainLines(!SvChainLines());
  } else if (f == 16 || f == 17) {
    r.saved = r.state;
    r.state = f == 16 ? kLUserZ1 : kLUserZ2;
  } else if (f == 19) {
    r.saved = r.state;
    r.state = kLView;
    Cursor().rubber_line = 0;
    int32_t next = kResultDone;
    SetNextMenu(kMenuView3dKeys, &next);
    return next;
  } else if (f == kExitKey) {
    if (r.state == kLSecond) {
      r.state = kLFirst;
    } else {
      LeaveLine(r);
      return kResultDone;
    }
  }
  return ShowLine(r);
}

int32_t Line3DState(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = sizeof(Line3DRecord);
    return kResultDone;
  }
  auto& r = *static_cast<Line3DRecord*>(*record);
  if (action == kActionEnter) {
    r.entered = 1;
    r.state = kLFirst;
    LineZReadout(SvLineZMode());
    return ShowLine(r);
  }
  if (action == kActionCancel) {
    LeaveLine(r);
    return kResultDone;
  }
  switch (r.state) {
    case kLFirst:
    case kLSecond:
      break;
    case kLUserZ1:
    case kLUserZ2:
      if (FiniteValue(r.value)) {
        if (r.state == kLUserZ1)
          SetSvSymElevation1(r.value);
        else
          SetSvSymElevation2(r.value);
      }
      [[fallthrough]];
    default:
      r.state = r.saved == kLSecond ? kLSecond : kLFirst;
      LineZReadout(SvLineZMode());
      return ShowLine(r);
  }
  if (r.pick.kind != 0) return LineKey(r, r.pick.key);
  const point p = RequestPoint(r.pick);
  if (r.state == kLFirst) {
    r.p1 = p;
    r.state = kLSecond;
    return ShowLine(r);
  }
  r.p2 = p;
  BuildLine(r);
  if (SvChainLines()) {
    r.p1 = r.p2;
    r.state = kLSecond;
  } else {
    r.state = kLFirst;
  }
  return ShowLine(r);
}

// ---- marker ------------------------------------------------------------------------------------

int32_t ShowMarker(Marker3DRecord& r) {
  int32_t next = kResultDone;
  if (r.state != kMPoint) return kResultDone;
  const int32_t mode = SvMarkerZMode();
  Lblsinit();
  lblsetti(1, -107, mode == 0);
  lblsetti(2, -108, mode == 1);
  lblsetti(3, -171, mode == 2);
  Lblseti(19, -49);
  Lblseti(20, 233);
  lblson1();
  wrtlvli(-254);
  wrtmsgi(kPromptMarker, true);
  if (mode == 2)
    menu3dPoint(&r.pick, &next);
  else
    callGetpoint(kPickMode, &r.pick, 0, &next);
  return next;
}

void BuildMarker(point p) {
  const int32_t mode = SvMarkerZMode();
  if (mode != 2) {
    p.z = mode == 1 ? SavevarZHeight() : SavevarZBase();
    p = ViewToModel(p);
  }
  EntRecord e;
  EntInitDefault(e, kEntPoint, 0);
  std::memcpy(reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, marker) + offsetof(EntMarker, p1), &p, sizeof p);
  StoreNew3DOptions opt;
  opt.article = false;
  StoreNew3D(e, opt);
}

int32_t MarkerKey(Marker3DRecord& r, int32_t key) {
  const int f = FnKeyConv(key);
  switch (f) {
    case 1:
      SetSvMarkerZMode(0);
      wrterr(msg_get(-304) + cvdisst(SavevarZBase()), true);
      break;
    case 2:
      SetSvMarkerZMode(1);
      wrterr(msg_get(-305) + cvdisst(SavevarZHeight()), true);
      break;
    case 3:
      SetSvMarkerZMode(2);
      wrterri(kMsgMarker3DEntry, true);
      break;
    case 19: {
      r.state = kMView;
      int32_t next = kResultDone;
      SetNextMenu(kMenuView3dKeys, &next);
      return next;
    }
    case kExitKey:
      r.state = kMDone;
      return kResultDone;
    default:
      break;
  }
  return ShowMarker(r);
}

int32_t Marker3DState(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = sizeof(Marker3DRecord);
    return kResultDone;
  }
  auto& r = *static_cast<Marker3DRecord*>(*record);
  if (action == kActionEnter) {
    r.state = kMPoint;
    return ShowMarker(r);
  }
  if (action == kActionCancel) {
    r.state = kMDone;
    return kResultDone;
  }
  if (r.state != kMPoint) {
    r.state = kMPoint;
    return ShowMarker(r);
  }
  if (r.pick.kind != 0) return MarkerKey(r, r.pick.key);
  BuildMarker(RequestPoint(r.pick));
  return ShowMarker(r);
}

}  // namespace

void RegisterLineMarkerStates() {
  RegisterStateProc(kMenuLine3D, &Line3DState);
  RegisterStateProc(kMenuMarker3D, &Marker3DState);
}

}  // namespace krvn
