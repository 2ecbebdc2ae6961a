#include "views3d/edit3d_rotate.h"

#include <cmath>
#include <cstring>

#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "commands/state_machine.h"
#include "core/distances.h"
#include "core/message_lines.h"
#include "core/short_strings.h"
#include "core/text_composers.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "views3d/edit3d_common.h"

namespace krvn {

namespace {

enum : int32_t {
  kRotDone = 0,
  kRotCentre = 1,
  kRotSelect = 2,
  kRotView = 3,
  kRotCentreZ = 4,
  kRotAngleX = 5,  // 6 y, 7 z
  kRotExclude = 8,
};
constexpr int32_t kRotPickMode = 4;
constexpr int32_t kRotLevel = 26;

void RotLabels(const Rotate3DRecord& r) {
  const bool selecting = r.state == kRotSelect;
  const int32_t axis = Rotate3DAxis();
  Lblsinit();
  if (selecting) lblsetti(7, 1591, r.excluding != 0);
  lblsetti(8, -116, SvRotate3DAndCopy());
  if (selecting) Lblseti(9, 160);
  Lblseti(10, -94);
  Lblseti(11, 164);
  for (int32_t i = 0; i < 3; ++i) lblsetti(12 + i, -91 - i, axis == i);
  for (int32_t i = 0; i < 3; ++i) Lblseti(15 + i, -88 - i);
  if (SvRotate3DAndCopy()) lblsetti(18, 1280, SavevarCopyKeepsGroups3D());
  Lblseti(19, -49);
  Lblseti(20, 233);
}

// The axis and its angle on the error line before the centre and the
// selection are asked; after an operation or a key that read out something
// else, only once not.
void RotationDisplay(Rotate3DRecord& r) {
  if (!r.showRotation) {
    r.showRotation = 1;
    return;
  }
  const int32_t axis = Rotate3DAxis();
  std::string a;
  strcat_ang(a, kShortMax, true, Rotate3DAngle(axis));
  ShowErrorMsgNoStr(402 + axis, a);
}

void Leave(Rotate3DRecord& r) {
  LeaveEdit3D();
  r.excluding = 0;
  r.state = kRotDone;
}

int32_t ShowRotate(Rotate3DRecord& r) {
  int32_t next = kResultDone;
  switch (r.state) {
    case kRotCentre:
      RotationDisplay(r);
      wrtlvli(kRotLevel);
      RotLabels(r);
      lblson(true);
      wrtmsgi(-157, true);
      callGetpoint(kRotPickMode, &r.request.pick, 0, &next);
      return next;
    case kRotSelect:
      RotationDisplay(r);
      wrtlvli(kRotLevel);
      RotLabels(r);
      callSelEntsMsg(-136, &r.mode, r.fence, &r.request.sel, &next);
      return next;
    case kRotView: SetNextMenu(kMenuViewer3D, &next); return next;
    case kRotCentreZ:
      wrtlvli(kRotLevel);
      r.typed = r.centre.z;
      callGetDis(-156, &r.typed, 0, &r.request.dis, &next);
      return next;
    case kRotAngleX:
    case kRotAngleX + 1:
    case kRotAngleX + 2:
      wrtlvli(kRotLevel);
      r.typed = Rotate3DAngle(r.state - kRotAngleX);
      callGetang(-158 - (r.state - kRotAngleX), &r.typed, 1, &r.request.dis, &next);
      return next;
    case kRotExclude: return ShowExclude(r.mode, r.fence, &r.request.sel);
    default: Leave(r); return kResultDone;
  }
}

void SetAngle(int32_t axis, double a) {
  if (axis == 0) SetSvRotate3DAngleX(a);
  else if (axis == 1) SetSvRotate3DAngleY(a);
  else SetSvRotate3DAngleZ(a);
}

void RotKey(Rotate3DRecord& r, int32_t key) {
  const bool selecting = r.state == kRotSelect;
  switch (FnKeyConv(key)) {
    case 7:
      if (selecting) ToggleExclude(r.excluding, r.state, r.excludeReturn, kRotExclude);
      break;
    case 8:
      ToggleAndCopy3D(&SvRotate3DAndCopy, &SetSvRotate3DAndCopy, -190, -191);
      r.showRotation = 0;
      break;
    case 9:
      if (selecting) r.state = kRotCentre;
      break;
    case 10:
      r.returnState = r.state;
      r.state = kRotCentreZ;
      break;
    case 11:
      for (int32_t i = 0; i < 3; ++i) SetAngle(i, -Rotate3DAngle(i));
      ShowErrorMsgNo(141);
      r.showRotation = 0;
      break;
    case 12:
    case 13:
    case 14: SetSvRotate3DAxis(FnKeyConv(key) - 12); break;
    case 15:
    case 16:
    case 17:
      r.returnState = r.state;
      r.state = kRotAngleX + FnKeyConv(key) - 15;
      break;
    case 18: ToggleCopyKeepsGroups3D(); break;
    case 19:
      r.returnState = r.state;
      r.state = kRotView;
      break;
    case kExitKey:
      if (r.excluding) {
        ClearHighlights();
        r.excluding = 0;
      }
      r.state = r.state == kRotCentre ? kRotDone : kRotCentre;
      break;
    default: break;
  }
}

void DoRotate(Rotate3DRecord& r) {
  r.matrix = Rotate3DMatrix(r.centre, r.plane, r.projection);
  // The plan kinds turn about the centre as the plan sees it, by the same
  // signed angle as the matrix: in a clockwise drawing both turn the same way.
  mat4 inv;
  setident(inv);
  mat_invert(r.plane, inv);
  point c;
  pnt_xform(point{r.centre.x, r.centre.y, 0}, c, inv);
  const RotRecord rot = MakeRotRecord(point{c.x, c.y, 0}, Rotate3DSignedAngle());
  std::string name;
  const int32_t n = Rotate3DOperation(r.mode, r.matrix, rot, r.excluding != 0, name);
  Report3D(-99, n, name);
  r.showRotation = 0;
  AfterOperation3D(r.excluding != 0);
}

}  // namespace

int32_t Rotate3DAxis() {
  const int32_t a = SvRotate3DAxis();
  return a >= 0 && a <= 2 ? a : 2;
}

double Rotate3DAngle(int32_t axis) {
  const double a = axis == 0 ? SvRotate3DAngleX() : axis == 1 ? SvRotate3DAngleY() : SvRotate3DAngleZ();
  return std::isfinite(a) ? a : 0.0;
}

double Rotate3DSignedAngle() {
  const double a = Rotate3DAngle(Rotate3DAxis());
  return SavevarAnglesClockwise() ? -a : a;
}

mat4 Rotate3DMatrix(point centre, const mat4& plane, int32_t projection) {
  mat4 M;
  setrotabout(M, centre, Rotate3DAxis(), Rotate3DSignedAngle());
  return InWorkingPlane(M, plane, projection, false);
}

int32_t Rotate3DOperation(ModeRecord& mode, const mat4& M, RotRecord rot, bool excluding, std::string& name) {
  const bool andCopy = SvRotate3DAndCopy();
  // Exactly the z axis onto itself: plan entities can follow.
  const bool keepsZ = M.m[2][0] == 0 && M.m[2][1] == 0 && M.m[2][2] == 1 && M.m[2][3] == 0;
  int32_t n = 0;
  PipeCtx pipe;
  pipe_draw(pipe);
  stopgroup_all();
  auto turn = [&](EntRecord& e) {
    if (ent_transable(e.kind)) {
      Transform3D(e, M);
    } else {
      RotRecord q = rot;
      if (ent_rotatein(e, q, true)) ent_update(e);
    }
  };
  WalkSelection3D(mode, true, excluding, true, [&](EntRecord& e) {
    if (!ent_transable(e.kind) && !keepsZ) return true;
    if (andCopy) {
      EntRecord copy;
      if (!CopyOf3D(e, copy)) return false;
      turn(copy);
      draw_ent_pipe(pipe, copy, 1, true);
      KeepGroupStep3D(e, copy);
    } else {
      draw_ent_pipe(pipe, e, 0, true);
      turn(e);
      draw_ent_pipe(pipe, e, 1, true);
    }
    ++n;
    name = ReportName(e);
    return true;
  });
  if (!SavevarCopyKeepsGroups3D()) stopgroup_all();
  return n;
}

int32_t edit3d_rotate(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = sizeof(Rotate3DRecord);
    return kResultDone;
  }
  auto& r = OwnRecord<Rotate3DRecord>(record);
  if (action == kActionEnter) {
    std::memset(&r, 0, sizeof r);
    r.state = kRotCentre;
    r.showRotation = 1;
    setident(r.plane);
    setident(r.matrix);
    r.projection = CurrentProjection();
    ResetAndCopyUnlessRemembered(&SetSvRotate3DAndCopy);
    ReadCopyKeepsGroups3D();
    return ShowRotate(r);
  }
  if (action == kActionCancel) {
    Leave(r);
    return kResultDone;
  }
  switch (r.state) {
    case kRotCentre:
      if (r.request.pick.kind != 0) {
        RotKey(r, r.request.pick.key);
      } else {
        const point p = PickedPoint(r.request.pick);
        if (std::isfinite(p.x) && std::isfinite(p.y)) {
          r.centre.x = p.x;
          r.centre.y = p.y;
          r.plane = WorkingPlaneMatrix();
          r.projection = CurrentProjection();
          r.state = kRotSelect;
        }
      }
      break;
    case kRotSelect:
      if (r.request.sel.result == 0)
        DoRotate(r);
      else
        RotKey(r, r.request.sel.key);
      break;
    case kRotView: r.state = r.returnState; break;
    case kRotCentreZ:
      if (std::isfinite(r.typed)) r.centre.z = r.typed;
      ShowErrorMsgNoStr(107, cvdisst(r.centre.z));
      r.showRotation = 0;
      r.state = r.returnState;
      break;
    case kRotAngleX:
    case kRotAngleX + 1:
    case kRotAngleX + 2:
      if (std::isfinite(r.typed)) SetAngle(r.state - kRotAngleX, r.typed);
      r.state = r.returnState;
      break;
    case kRotExclude: ContinueExclude(r.request.sel, r.mode, r.state, r.excludeReturn); break;
    default: r.state = kRotDone; break;
  }
  return ShowRotate(r);
}

}  // namespace krvn
