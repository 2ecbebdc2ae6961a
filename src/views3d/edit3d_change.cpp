#include "views3d/edit3d_change.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/modelling_settings.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "database/extents.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "views3d/edit3d_common.h"

namespace krvn {

namespace {

enum : int32_t {
  kCh3Done = 0,
  kCh3Select = 1,
  kCh3View = 2,
  kCh3Colour = 3,
  kCh3LineType = 4,
  kCh3Weight = 5,
  kCh3Spacing = 6,
  kCh3Overshoot = 7,
  kCh3Divs1 = 8,
  kCh3Divs2 = 9,
  kCh3Closed = 11,
  kCh3Curve = 12,
  kCh3Material = 13,
};
constexpr int32_t kCh3Level = 282;
constexpr int32_t kCh3MenuColour = 508;
constexpr int32_t kCh3MaxDivisions = 128;
// A weight is stored in one byte.
constexpr int32_t kCh3MaxWeight = 255;

// Keys of state 1: the flag each toggles, its label and the state that asks
// the value (0: none).
struct Ch3Key {
  int f;
  int32_t flag;
  int32_t label;
  int32_t ask;
};
constexpr Ch3Key kCh3Keys[] = {
    {8, kChg3LineType, 224, kCh3LineType}, {9, kChg3Weight, 229, kCh3Weight},
    {10, kChg3Colour, 226, kCh3Colour},    {11, kChg3Spacing, 225, kCh3Spacing},
    {12, kChg3Overshoot, 410, kCh3Overshoot}, {13, kChg3Divs1, -142, kCh3Divs1},
    {14, kChg3Divs2, -143, kCh3Divs2},     {15, kChg3Curve, -220, kCh3Curve},
    {16, kChg3Closed, 269, kCh3Closed},    {17, kChg3Material, 1384, kCh3Material},
    {18, kChg3Reverse, -536, 0},
};

bool IsSolidFacing(int32_t kind) {
  switch (kind) {
    case kEntCylinder:
    case kEntCone:
    case kEntTorus:
    case kEntSphere:
    case kEntTruncCone:
    case kEntRevolution:
    case kEntSymbol:
    case kEntXRef:
    case kEntPatch: return true;
    default: return false;
  }
}

void ChgLabels(const Change3DRecord& r) {
  Lblsinit();
  for (const Ch3Key& k : kCh3Keys) lblsetti(k.f, k.label, r.v.flags[k.flag] != 0);
  Lblseti(19, -49);
  Lblseti(20, 233);
  lblson1();
}

int32_t ShowChange(Change3DRecord& r) {
  int32_t next = kResultDone;
  switch (r.state) {
    case kCh3Select:
      wrtlvli(kCh3Level);
      ChgLabels(r);
      callSelEntsMsg(-261, &r.mode, r.fence, &r.request.sel, &next);
      return next;
    case kCh3View: SetNextMenu(kMenuViewer3D, &next); return next;
    case kCh3Colour:
      wrtlvli(kCh3Level);
      r.intTyped = r.v.colour;
      // Without the colour chooser the number is typed.
      if (RegisteredStateProc(kCh3MenuColour))
        callGetclr(-240, &r.intTyped, &r.request.clr, &next);
      else
        callGetint(-240, &r.intTyped, 4, 1, &r.request.integer, &next);
      return next;
    case kCh3LineType:
      wrtlvli(kCh3Level);
      wrtmsgi(-239, true);
      Lblsinit();
      Lblseti(20, 233);
      r.chooserValue = r.v.lineType;
      callMenu595(&r.chooserValue, &r.chooserPage, 0, (Read_Ini_Bool("General", "No Scroll Keys", false) ? 2 : 0) + 15,
                  &r.request.lineType, &next);
      return next;
    case kCh3Weight:
      wrtlvli(kCh3Level);
      r.weightTyped = r.v.weight;
      callGetint(-243, &r.weightTyped, 6, 0, &r.request.integer, &next);
      return next;
    case kCh3Spacing:
    case kCh3Overshoot:
      wrtlvli(kCh3Level);
      r.realTyped = r.state == kCh3Spacing ? r.v.spacing : r.v.overshoot;
      callGetDis(r.state == kCh3Spacing ? -241 : -242, &r.realTyped, 0, &r.request.dis, &next);
      return next;
    case kCh3Divs1:
    case kCh3Divs2:
      wrtlvli(kCh3Level);
      r.intTyped = r.state == kCh3Divs1 ? r.v.divs1 : r.v.divs2;
      callGetint(r.state == kCh3Divs1 ? -264 : -265, &r.intTyped, 6, 0, &r.request.integer, &next);
      return next;
    case kCh3Closed:
      wrtlvli(kCh3Level);
      wrtmsgi(-577, true);
      r.request.answer.answer = r.v.closed;
      callAnswer(0, &r.request.answer, &next);
      return next;
    case kCh3Curve:
      wrtlvli(kCh3Level);
      r.realTyped = r.v.curve;
      callGetReal(-412, 8, &r.realTyped, 1, &r.request.real, &next);
      return next;
    case kCh3Material:
      wrtlvli(kCh3Level);
      r.request.material.material = r.v.material;
      callMenu610(-1759, nullptr, &r.request.material, &next);
      return next;
    default: r.state = kCh3Done; return kResultDone;
  }
}

void ChgKeyPressed(Change3DRecord& r, int32_t key) {
  const int f = FnKeyConv(key);
  for (const Ch3Key& k : kCh3Keys) {
    if (k.f != f) continue;
    uint8_t& flag = r.v.flags[k.flag];
    flag = flag ? 0 : 1;
    if (flag && k.ask != 0) {
      if (k.ask == kCh3LineType) r.chooserPage = 0;
      r.state = k.ask;
    }
    return;
  }
  if (f == 19) {
    r.returnState = r.state;
    r.state = kCh3View;
  } else if (f == kExitKey) {
    r.state = kCh3Done;
  }
}

void TakeCh3Value(Change3DRecord& r) {
  switch (r.state) {
    case kCh3Colour:
      if (r.intTyped >= 0) r.v.colour = r.intTyped;
      break;
    case kCh3LineType: {
      const LineTypeChooserRequest q = r.request.lineType;
      if (q.answerKind == kChooserTaken) {
        r.v.lineType = r.chooserValue;
      } else if (!(q.answerKind == kChooserKey && r.chooserValue == kExitKey)) {
        return;  // a page or another key: asked again
      }
      break;
    }
    case kCh3Weight:
      if (r.weightTyped < 1)
        r.v.flags[kChg3Weight] = 0;
      else
        r.v.weight = std::min(r.weightTyped, kCh3MaxWeight);
      break;
    case kCh3Spacing:
    case kCh3Overshoot:
      if (std::isfinite(r.realTyped)) (r.state == kCh3Spacing ? r.v.spacing : r.v.overshoot) = r.realTyped;
      break;
    case kCh3Divs1: r.v.divs1 = ClampDivisions3D(r.intTyped); break;
    case kCh3Divs2: r.v.divs2 = ClampDivisions3D(r.intTyped); break;
    case kCh3Closed: r.v.closed = r.request.answer.answer ? 1 : 0; break;
    case kCh3Curve:
      if (std::isfinite(r.realTyped)) r.v.curve = std::fabs(r.realTyped);
      break;
    case kCh3Material: r.v.material = r.request.material.material; break;
    default: break;
  }
  r.state = kCh3Select;
}

}  // namespace

int32_t ClampDivisions3D(int32_t n) {
  const int32_t lo = std::min(std::max<int32_t>(SvSegMin(), 1), kCh3MaxDivisions);
  return std::clamp(n, lo, kCh3MaxDivisions);
}

void ApplyChange3D(EntRecord& e, const Change3DValues& v) {
  const uint8_t* f = v.flags;
  if (f[kChg3Colour]) e.color = v.colour;
  if (f[kChg3LineType]) e.ltype = v.lineType;
  if (f[kChg3Weight]) e.weight = static_cast<uint8_t>(v.weight);
  if (f[kChg3Spacing]) e.spacing = v.spacing;
  if (f[kChg3Overshoot]) e.overshoot = v.overshoot;
  if (f[kChg3Material]) e.material = v.material;
  const int32_t kind = e.kind;
  if (f[kChg3Divs1]) {
    switch (kind) {
      case kEntArc3D: e.arc3d.divs = v.divs1; break;
      case kEntCylinder: e.cyl.divs = v.divs1; break;
      case kEntCone: e.cone.divs = v.divs1; break;
      case kEntTorus: e.torus.divs1 = v.divs1; break;
      case kEntSphere: e.sphere.divs1 = v.divs1; break;
      case kEntTruncCone: e.tcone.divs = v.divs1; break;
      case kEntSpline: e.spline.divs = v.divs1; break;
      case kEntPatch: e.patch.udivs = v.divs1; break;
      case kEntRevolution: e.rev.divs1 = v.divs1; break;
      default: break;
    }
  }
  if (f[kChg3Divs2]) {
    switch (kind) {
      case kEntTorus: e.torus.divs2 = v.divs2; break;
      case kEntSphere: e.sphere.divs2 = v.divs2; break;
      case kEntPatch: e.patch.vdivs = v.divs2; break;
      case kEntRevolution: e.rev.divs2 = v.divs2; break;
      default: break;
    }
  }
  if (f[kChg3Closed]) {
    switch (kind) {
      case kEntArc3D: e.arc3d.closed = v.closed; break;
      case kEntCylinder: e.cyl.closed = v.closed; break;
      case kEntCone: e.cone.closed = v.closed; break;
      case kEntTorus: e.torus.closed = v.closed; break;
      case kEntSphere: e.sphere.closed = v.closed; break;
      case kEntTruncCone: e.tcone.closed = v.closed; break;
      case kEntRevolution: e.rev.revflag = v.closed ? 2 : 0; break;
      default: break;
    }
  }
  if (f[kChg3Curve] && kind == kEntSpline) e.spline.tension = v.curve;
  if (f[kChg3Reverse]) {
    if (IsSolidFacing(kind))
      e.optbytes[3] = (e.optbytes[3] & 1) == 0 ? 1 : 0;
    else if (kind == kEntPolygon)
      ent_reverse(e);
  }
}

int32_t Change3DOperation(ModeRecord& mode, const Change3DValues& v, std::string& name) {
  int32_t n = 0;
  PipeCtx pipe;
  pipe_draw(pipe);
  WalkSelection3D(mode, false, false, true, [&](EntRecord& e) {
    draw_ent_pipe(pipe, e, 0, true);
    ApplyChange3D(e, v);
    ent_update(e);
    draw_ent_pipe(pipe, e, 1, true);
    name = ReportName(e);
    ++n;
    return true;
  });
  return n;
}

int32_t edit3d_change(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = sizeof(Change3DRecord);
    return kResultDone;
  }
  auto& r = OwnRecord<Change3DRecord>(record);
  if (action == kActionEnter) {
    std::memset(&r, 0, sizeof r);
    r.state = kCh3Select;
    const EntProps p = CurrentState()->props;
    r.v.colour = p.color;
    r.v.lineType = p.ltype;
    r.v.weight = p.weight;
    r.weightTyped = p.weight;
    r.v.spacing = p.spacing;
    r.v.overshoot = p.overshoot;
    r.v.divs1 = SvSegCount();
    r.v.divs2 = SvSegCount2();
    r.v.curve = SvCurveTension();
    r.v.closed = SvClosedEnds() ? 1 : 0;
    r.v.material = 0;
    return ShowChange(r);
  }
  if (action == kActionCancel) {
    r.state = kCh3Done;
    return kResultDone;
  }
  switch (r.state) {
    case kCh3Select:
      if (r.request.sel.result == 0) {
        std::string name;
        const int32_t n = Change3DOperation(r.mode, r.v, name);
        Report3D(-287, n, name);
      } else {
        ChgKeyPressed(r, r.request.sel.key);
      }
      break;
    case kCh3View: r.state = r.returnState; break;
    default: TakeCh3Value(r); break;
  }
  return ShowChange(r);
}

}  // namespace krvn
