#include "views3d/curve_mesh_commands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/state_machine.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/modelling_settings.h"
#include "database/entity_init.h"
#include "database/layers.h"
#include "display/redraw.h"
#include "geometry/vectors.h"
#include "views3d/modelling_common.h"
#include "views3d/polygon_commands.h"

namespace krvn {

namespace {

constexpr int32_t kPickMode = 4;
constexpr double kTiny = 1e-12;

point Picked(const PointRequest& req) {
  point p;
  std::memcpy(&p, reinterpret_cast<const uint8_t*>(&req) + offsetof(PointRequest, point), sizeof p);
  return p;
}

bool Finite(point p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// A temporary segment in the current properties, drawn or erased.
void TempLine(point a, point b, int32_t mode) {
  EntRecord e;
  EntInitDefault(e, kEntLine3D, 0);
  ent_setprops(StateRec.props, e);
  std::memcpy(reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, line) + offsetof(EntLine, p1), &a, sizeof a);
  std::memcpy(reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, line) + offsetof(EntLine, p2), &b, sizeof b);
  ent_draw_dl(e, mode, false);
}

// The Z the selected mode names moved by a step; the layer's Z follows.
void RaiseZ(int32_t mode, double by) {
  switch (mode) {
    case 1: SetSvSymElevation1(SvSymElevation1() + by); break;
    case 2: SetSvSymElevation2(SvSymElevation2() + by); break;
    case 3: SetSavevarZHeight(SavevarZHeight() + by); break;
    default: SetSavevarZBase(SavevarZBase() + by); break;
  }
  lyr_reapplyz();
}

// ---- 3D curve (1041) ----------------------------------------------------------------------------

enum : int32_t {
  kCDone = 0,
  kCPoints = 1,
  kCView = 2,
  kCDivs = 4,
  kCTension = 5,
  kCUserZ1 = 6,
  kCUserZ2 = 7,
  kCZStep = 8,
  kCExtra1 = 9,
  kCExtra2 = 10,
};

void CurveTemp(const Curve3DRecord& r, int32_t mode) {
  const int32_t stored = r.count;
  const int32_t n = std::min(stored, kSplineMaxPoints);
  for (int32_t i = 1; i < n; ++i) TempLine(r.pts[i - 1], r.pts[i], mode);
  if (SvCurveType() == 2 && r.extraSet && n > 0) TempLine(r.extra1, r.pts[0], mode);
}

void CurveLabels(const Curve3DRecord& r) {
  const int32_t type = SvCurveType();
  const int32_t zmode = SvCurveZMode();
  Lblsinit();
  lblsetti(1, -238, type == 0);
  lblsetti(2, -202, type == 1);
  lblsetti(3, 318, type == 2);
  Lblseti(4, 62);
  Lblseti(5, -220);
  lblsetti(6, -171, r.entry3d);
  lblsetti(7, -203, SvCurveSetZ());
  Lblseti(8, -205);
  Lblseti(9, -204);
  Lblseti(10, -206);
  lblsetti(11, -107, zmode == 0);
  lblsetti(12, -109, zmode == 1);
  lblsetti(13, -113, zmode == 2);
  lblsetti(14, -108, zmode == 3);
  Lblseti(15, -110);
  Lblseti(16, -114);
  Lblseti(17, -55);
  if (r.count >= 4) Lblseti(18, 231);
  Lblseti(19, -49);
  Lblseti(20, r.count >= 4 ? 257 : 233);
  lblson1();
  wrtlvli(-200);
}

int32_t AskPoint(Curve3DRecord& r) {
  int32_t next = kResultDone;
  if (r.entry3d)
    menu3dPoint(&r.pick, &next);
  else
    callGetpoint(kPickMode, &r.pick, 0, &next);
  return next;
}

int32_t ShowCurve(Curve3DRecord& r) {
  int32_t next = kResultDone;
  Cursor().rubber_line = 0;
  switch (r.state) {
    case kCPoints:
      CurveLabels(r);
      PointNumberPrompt(r.count + 1, PointSeqKind::Curve);
      if (r.count > 0) {
        Cursor().ref_point = r.pts[r.count - 1];
        Cursor().rubber_line = 1;
      }
      return AskPoint(r);
    case kCExtra1:
    case kCExtra2:
      CurveLabels(r);
      wrtmsgi(r.state == kCExtra1 ? 551 : 552, true);
      return AskPoint(r);
    case kCView: SetNextMenu(kMenuView3dKeys, &next); return next;
    case kCDivs:
      r.ivalue = SvCurveDivs();
      callGetint(409, &r.ivalue, 4, 0, &r.intreq, &next);
      return next;
    case kCTension:
    case kCUserZ1:
    case kCUserZ2:
    case kCZStep: {
      static constexpr int32_t kPrompts[] = {412, 188, 195, 419};
      const int32_t i = r.state - kCTension;
      r.value = r.state == kCTension  ? SvCurveTension()
                : r.state == kCUserZ1 ? SvSymElevation1()
                : r.state == kCUserZ2 ? SvSymElevation2()
                                      : SvZStep();
      callGetDis(kPrompts[i], &r.value, 0, &r.dis, &next);
      return next;
    }
    default: return kResultDone;
  }
}

void DropPoints(Curve3DRecord& r) {
  CurveTemp(r, 0);
  r.count = 0;
}

void FinishCurve(Curve3DRecord& r) {
  const bool entry3d = r.entry3d != 0;
  const int32_t stored = r.count;
  const int32_t n = std::min(stored, kSplineMaxPoints);
  CurveTemp(r, 0);
  EntRecord e;
  EntInitDefault(e, kEntSpline, 0);
  const double z = ZModeValue(SvCurveZMode());
  auto prepare = [&](point p) {
    if (!entry3d && SvCurveSetZ()) p.z = z;
    if (!entry3d) p = ViewToModel(p);
    return p;
  };
  uint8_t* base = reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, spline);
  for (int32_t i = 0; i < n; ++i) {
    const point p = prepare(r.pts[i]);
    std::memcpy(base + offsetof(EntSpline, pts) + sizeof(point) * static_cast<size_t>(i), &p, sizeof p);
  }
  const point t1 = SvCurveType() == 2 ? prepare(r.extra1) : r.extra1;
  const point t2 = SvCurveType() == 2 ? prepare(r.extra2) : r.extra2;
  std::memcpy(base + offsetof(EntSpline, tan1), &t1, sizeof t1);
  std::memcpy(base + offsetof(EntSpline, tan2), &t2, sizeof t2);
  e.spline.npts = n;
  e.spline.endmode = SvCurveType();
  e.spline.divs = SvCurveDivs();
  e.spline.tension = SvCurveTension();
  StoreNew3D(e, StoreNew3DOptions{});
  r.count = 0;
  r.extraSet = 0;
}

// A point for the curve; at the last place the curve is finished.
void TakeCurvePoint(Curve3DRecord& r, point p) {
  if (!r.entry3d) p.z = ZModeValue(SvCurveZMode());
  if (r.state == kCExtra1) {
    r.extra1 = p;
    r.extraSet = 1;
    r.state = kCPoints;
    return;
  }
  if (r.state == kCExtra2) {
    r.extra2 = p;
    FinishCurve(r);
    r.state = kCExtra1;
    return;
  }
  if (r.count > 0) {
    const point q = r.pts[r.count - 1];
    if (pnt_dist(p, q) < kTiny) {
      wrterri(kMsgCurveRepeat, true);
      return;
    }
  }
  if (r.count >= kSplineMaxPoints) return;
  r.pts[r.count++] = p;
  if (r.count > 1) TempLine(r.pts[r.count - 2], p, 1);
  if (r.count == kSplineMaxPoints) {
    wrterri(kMsgCurveFull, true);
    if (SvCurveType() == 2) {
      r.state = kCExtra2;
    } else {
      FinishCurve(r);
    }
  }
}

// The exit key: below 4 points they are dropped (none: the command
// leaves); from 4 the curve is finished. False when the command ends.
bool CurveExit(Curve3DRecord& r) {
  if (r.count == 0) return false;
  if (r.count < 4) {
    DropPoints(r);
    return true;
  }
  if (SvCurveType() == 2) {
    r.state = kCExtra2;
    return true;
  }
  FinishCurve(r);
  return true;
}

bool CurveKey(Curve3DRecord& r, int32_t f) {
  const int32_t zmode = SvCurveZMode();
  switch (f) {
    case 1:
    case 2:
      SetSvCurveType(f - 1);
      r.state = kCPoints;
      wrterri(f == 1 ? 423 : 422, true);
      break;
    case 3:
      if (SvCurveType() != 2) {
        DropPoints(r);
        r.extraSet = 0;
        r.state = kCExtra1;
      }
      SetSvCurveType(2);
      wrterri(550, true);
      break;
    case 4: r.saved = r.state; r.state = kCDivs; break;
    case 5: r.saved = r.state; r.state = kCTension; break;
    case 6:
      DropPoints(r);
      r.entry3d = r.entry3d ? 0 : 1;
      wrterri(r.entry3d ? 424 : 425, true);
      break;
    case 7:
      if (!r.entry3d) {
        SetSvCurveSetZ(!SvCurveSetZ());
        wrterri(SvCurveSetZ() ? 424 : 425, true);
      }
      break;
    case 8:
      if (!r.entry3d) {
        r.saved = r.state;
        r.state = kCZStep;
      }
      break;
    case 9:
    case 10:
      if (!r.entry3d) {
        RaiseZ(zmode, f == 9 ? SvZStep() : -SvZStep());
        CurveZReadout(zmode, false);
      }
      break;
    case 11:
    case 12:
    case 13:
    case 14:
      if (!r.entry3d) {
        SetSvCurveZMode(f - 11);
        CurveZReadout(f - 11, false);
      }
      break;
    case 15: r.saved = r.state; r.state = kCUserZ1; break;
    case 16: r.saved = r.state; r.state = kCUserZ2; break;
    case 17:
      if (r.count > 0) {
        CurveTemp(r, 0);
        --r.count;
        CurveTemp(r, 1);
      } else if (SvCurveType() == 2) {
        r.state = kCExtra1;
      }
      break;
    case 18:
      if (r.count >= 4) DropPoints(r);
      break;
    case 19: r.saved = r.state; r.state = kCView; break;
    case kExitKey:
      if (r.state == kCExtra2) {
        r.state = kCPoints;
        break;
      }
      return CurveExit(r);
    default: break;
  }
  return true;
}

int32_t Curve3DState(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = sizeof(Curve3DRecord);
    return kResultDone;
  }
  auto& r = *static_cast<Curve3DRecord*>(*record);
  if (action == kActionEnter) {
    r.state = SvCurveType() == 2 ? kCExtra1 : kCPoints;
    return ShowCurve(r);
  }
  if (action == kActionCancel) {
    CurveTemp(r, 0);
    Cursor().rubber_line = 0;
    r.state = kCDone;
    return kResultDone;
  }
  switch (r.state) {
    case kCPoints:
    case kCExtra1:
    case kCExtra2: {
      if (r.pick.kind != 0) {
        if (!CurveKey(r, FnKeyConv(r.pick.key))) {
          Cursor().rubber_line = 0;
          r.state = kCDone;
          return kResultDone;
        }
        break;
      }
      const point p = Picked(r.pick);
      if (Finite(p)) TakeCurvePoint(r, p);
      break;
    }
    case kCDivs: SetSvCurveDivs(ClampDivisions(r.ivalue)); r.state = r.saved; break;
    case kCTension:
    case kCUserZ1:
    case kCUserZ2:
    case kCZStep:
      if (FiniteValue(r.value)) {
        if (r.state == kCTension) SetSvCurveTension(r.value);
        if (r.state == kCUserZ1) SetSvSymElevation1(r.value);
        if (r.state == kCUserZ2) SetSvSymElevation2(r.value);
        if (r.state == kCZStep) SetSvZStep(r.value);
      }
      r.state = r.saved;
      break;
    case kCView: r.state = r.saved; break;
    default: r.state = kCPoints; break;
  }
  return ShowCurve(r);
}

// ---- mesh (1022) --------------------------------------------------------------------------------

enum : int32_t {
  kMDone = 0,
  kMPoints = 1,
  kMView = 2,
  kMDivs1 = 4,
  kMDivs2 = 5,
  kMUserZ1 = 6,
  kMUserZ2 = 7,
  kMZStep = 8,
  kMCorner1 = 9,
  kMCorner2 = 10,
  kMVertical = 11,
};

int32_t RowOf(int32_t n) { return (n - 1) / 4 + 1; }
int32_t ColumnOf(int32_t n) { return n - 4 * ((n - 1) / 4); }

void MeshTemp(const MeshRecord& r, int32_t mode) {
  for (int32_t n = 1; n < r.number && n <= 16; ++n) {
    if (ColumnOf(n) > 1) TempLine(r.pts[n - 2], r.pts[n - 1], mode);
    if (RowOf(n) > 1) TempLine(r.pts[n - 5], r.pts[n - 1], mode);
  }
}

void BuildMesh(const point pts[16]) {
  EntRecord e;
  EntInitDefault(e, kEntPatch, 0);
  for (int32_t i = 0; i < 16; ++i) {
    const point p = ViewToModel(pts[i]);
    std::memcpy(reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, patch) + offsetof(EntPatch, cpts) +
                    sizeof(point) * static_cast<size_t>(i),
                &p, sizeof p);
  }
  e.patch.udivs = SvMeshDivs1();
  e.patch.vdivs = SvMeshDivs2();
  StoreNew3D(e, StoreNew3DOptions{});
}

void MeshLabels(const MeshRecord& r) {
  const int32_t zmode = SvCurveZMode();
  Lblsinit();
  Lblseti(1, -129);
  Lblseti(2, -130);
  Lblseti(3, -103);
  Lblseti(4, -104);
  lblsetti(5, -105, SvControlPoints());
  lblsetti(6, -106, SvControlNet());
  Lblseti(8, -205);
  Lblseti(9, -204);
  Lblseti(10, -206);
  lblsetti(11, -107, zmode == 0);
  lblsetti(12, -109, zmode == 1);
  lblsetti(13, -113, zmode == 2);
  lblsetti(14, -108, zmode == 3);
  Lblseti(15, -110);
  Lblseti(16, -114);
  if (r.number > 2) Lblseti(18, -55);
  Lblseti(19, -49);
  Lblseti(20, 233);
  lblson1();
  wrtlvli(-46);
}

int32_t ShowMesh(MeshRecord& r) {
  int32_t next = kResultDone;
  Cursor().rubber_line = 0;
  Cursor().rubber_box = 0;
  switch (r.state) {
    case kMPoints: {
      MeshLabels(r);
      const int32_t n = std::clamp(r.number, 1, 16);
      wrtmsg(msg_get(-181) + std::to_string(RowOf(n)) + "," + std::to_string(ColumnOf(n)) + "].", true);
      callGetpoint(kPickMode, &r.pick, 0, &next);
      return next;
    }
    case kMCorner1:
    case kMCorner2:
      MeshLabels(r);
      wrtmsgi(r.state == kMCorner1 ? 24 : 25, true);
      if (r.state == kMCorner2) {
        Cursor().ref_point = r.corner1;
        Cursor().rubber_box = 1;
      }
      callGetpoint(kPickMode, &r.pick, 0, &next);
      return next;
    case kMVertical:
      MeshLabels(r);
      wrtmsg(msg_get(-181) + std::to_string(r.baseCount + 1) + "].", true);
      callGetpoint(kPickMode, &r.pick, 0, &next);
      return next;
    case kMView: SetNextMenu(kMenuView3dKeys, &next); return next;
    case kMDivs1:
    case kMDivs2:
      r.ivalue = r.state == kMDivs1 ? SvMeshDivs1() : SvMeshDivs2();
      callGetint(r.state == kMDivs1 ? 186 : 187, &r.ivalue, 4, 0, &r.intreq, &next);
      return next;
    case kMUserZ1:
    case kMUserZ2:
    case kMZStep:
      r.value = r.state == kMUserZ1 ? SvSymElevation1() : r.state == kMUserZ2 ? SvSymElevation2() : SvZStep();
      callGetDis(r.state == kMUserZ1 ? 188 : r.state == kMUserZ2 ? 195 : 419, &r.value, 0, &r.dis, &next);
      return next;
    default: return kResultDone;
  }
}

void TakeMeshPoint(MeshRecord& r, point p) {
  const double z = ZModeValue(SvCurveZMode());
  switch (r.state) {
    case kMPoints: {
      const int32_t n = std::clamp(r.number, 1, 16);
      p.z = z;
      r.pts[n - 1] = p;
      if (ColumnOf(n) > 1) TempLine(r.pts[n - 2], p, 1);
      if (RowOf(n) > 1) TempLine(r.pts[n - 5], p, 1);
      r.number = n + 1;
      if (n == 16) {
        MeshTemp(r, 0);
        BuildMesh(r.pts);
        r.number = 1;
      }
      return;
    }
    case kMCorner1:
      r.corner1 = p;
      r.state = kMCorner2;
      return;
    case kMCorner2: {
      r.corner2 = p;
      const point c1 = r.corner1, c2 = p;
      r.state = kMPoints;
      if (std::fabs(c2.x - c1.x) < kTiny || std::fabs(c2.y - c1.y) < kTiny) return;
      point pts[16];
      for (int32_t i = 1; i <= 4; ++i)
        for (int32_t j = 1; j <= 4; ++j)
          pts[(i - 1) * 4 + (j - 1)] =
              point{c1.x + (i - 1) * (c2.x - c1.x) / 3, c1.y + (j - 1) * (c2.y - c1.y) / 3, z};
      BuildMesh(pts);
      return;
    }
    case kMVertical: {
      r.base[r.baseCount++] = p;
      if (r.baseCount < 4) return;
      const double b = SavevarZBase(), h = SavevarZHeight();
      point pts[16];
      for (int32_t i = 0; i < 4; ++i)
        for (int32_t j = 0; j < 4; ++j) pts[i * 4 + j] = point{r.base[i].x, r.base[i].y, b + j * (h - b) / 3};
      BuildMesh(pts);
      r.baseCount = 0;
      r.state = kMPoints;
      return;
    }
    default: return;
  }
}

// False when the command ends.
bool MeshKey(MeshRecord& r, int32_t f) {
  const int32_t zmode = SvCurveZMode();
  switch (f) {
    case 1: r.state = kMCorner1; break;
    case 2:
      r.baseCount = 0;
      r.state = kMVertical;
      break;
    case 3: r.saved = r.state; r.state = kMDivs1; break;
    case 4: r.saved = r.state; r.state = kMDivs2; break;
    case 5:
      SetSvControlPoints(!SvControlPoints());
      wrterri(SvControlPoints() ? 182 : 183, true);
      break;
    case 6:
      SetSvControlNet(!SvControlNet());
      wrterri(SvControlNet() ? 184 : 185, true);
      break;
    case 8: r.saved = r.state; r.state = kMZStep; break;
    case 9:
    case 10:
      RaiseZ(zmode, f == 9 ? SvZStep() : -SvZStep());
      CurveZReadout(zmode, true);
      break;
    case 11:
    case 12:
    case 13:
    case 14:
      SetSvCurveZMode(f - 11);
      CurveZReadout(f - 11, true);
      break;
    case 15: r.saved = r.state; r.state = kMUserZ1; break;
    case 16: r.saved = r.state; r.state = kMUserZ2; break;
    case 18:
      if (r.state == kMPoints && r.number > 1) {
        MeshTemp(r, 0);
        --r.number;
        MeshTemp(r, 1);
      }
      break;
    case 19: r.saved = r.state; r.state = kMView; break;
    case kExitKey:
      if (r.state == kMPoints) return false;
      r.state = r.state == kMCorner2 ? kMCorner1 : kMPoints;
      break;
    default: break;
  }
  return true;
}

int32_t MeshState(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = sizeof(MeshRecord);
    return kResultDone;
  }
  auto& r = *static_cast<MeshRecord*>(*record);
  if (action == kActionEnter) {
    r.state = kMPoints;
    r.number = 1;
    return ShowMesh(r);
  }
  if (action == kActionCancel) {
    MeshTemp(r, 0);
    Cursor().rubber_line = 0;
    Cursor().rubber_box = 0;
    r.state = kMDone;
    return kResultDone;
  }
  switch (r.state) {
    case kMPoints:
    case kMCorner1:
    case kMCorner2:
    case kMVertical: {
      if (r.pick.kind != 0) {
        if (!MeshKey(r, FnKeyConv(r.pick.key))) {
          MeshTemp(r, 0);
          r.state = kMDone;
          Cursor().rubber_box = 0;
          return kResultDone;
        }
        break;
      }
      const point p = Picked(r.pick);
      if (Finite(p)) TakeMeshPoint(r, p);
      break;
    }
    case kMDivs1: SetSvMeshDivs1(ClampDivisions(r.ivalue)); r.state = r.saved; break;
    case kMDivs2: SetSvMeshDivs2(ClampDivisions(r.ivalue)); r.state = r.saved; break;
    case kMUserZ1:
    case kMUserZ2:
    case kMZStep:
      if (FiniteValue(r.value)) {
        if (r.state == kMUserZ1) SetSvSymElevation1(r.value);
        if (r.state == kMUserZ2) SetSvSymElevation2(r.value);
        if (r.state == kMZStep) SetSvZStep(r.value);
      }
      r.state = r.saved;
      break;
    case kMView: r.state = r.saved; break;
    default: r.state = kMPoints; break;
  }
  return ShowMesh(r);
}

}  // namespace

void RegisterCurveMeshStates() {
  RegisterStateProc(kMenuCurve3D, &Curve3DState);
  RegisterStateProc(kMenuMesh, &MeshState);
}

}  // namespace krvn
