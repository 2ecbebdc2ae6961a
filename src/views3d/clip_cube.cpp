#include "views3d/clip_cube.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/drag_shapes.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "commands/status_readouts.h"
#include "core/distances.h"
#include "core/expressions.h"
#include "core/global_state.h"
#include "core/lgl_addr.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/upcalls.h"
#include "database/views.h"
#include "display/drawing_surface.h"
#include "display/entity_draw.h"
#include "display/line_marker_output.h"
#include "display/line_output.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

enum ClipState : int32_t {
  kClipEnd = 0,
  kClipMain = 1,
  kClipFirst = 2,
  kClipSecond = 3,
  kClipBottomIn = 4,
  kClipTopIn = 5,
  kClipEscape = 6,
  kClipRefs = 7,
  kClipSymbols = 8,
  kClipStepIn = 9,
};

constexpr double kFlat = 1e-12;
// The outline's dashes: 4 pixels squared.
constexpr double kOutlinePatternPx = 16.0;
// Drawing mode of the pipeline that exclusive-ors the outline onto the
// window and keeps it out of the display list.
constexpr int32_t kXorMode = -2;

// The outline now on screen, so that it is taken off exactly once.
struct ShownOutline {
  bool shown = false;
  point lo{0, 0, 0};
  point hi{0, 0, 0};
  bool noHeight = false;
};
ShownOutline g_outline;

bool FinitePoint(point p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

void ResetClipCube() { g_outline = ShownOutline{}; }
KRVN_GLOBAL_RESET(&ResetClipCube);

// The box's edges as the current view shows them: the plan rectangle in
// plan, else through the matrix in force (the four edges at the bottom
// height without height limits, the twelve edges of the box otherwise).
std::vector<std::array<point, 2>> OutlineSegments(point lo, point hi, bool noHeight) {
  std::vector<std::array<point, 2>> segs;
  const bool plan = SvViewMode() == kViewPlan;
  const mat4 m = CurMat;
  auto shown = [&](point p) {
    if (plan) return point{p.x, p.y, 0};
    point q;
    pnt_xform(p, q, m);
    return q;
  };
  if (plan || noHeight) {
    const point v[4] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}};
    for (int i = 0; i < 4; ++i) segs.push_back({shown(v[i]), shown(v[(i + 1) % 4])});
    return segs;
  }
  const point c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                      {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
  for (int i = 0; i < 4; ++i) {
    segs.push_back({shown(c[i]), shown(c[(i + 1) % 4])});
    segs.push_back({shown(c[4 + i]), shown(c[4 + (i + 1) % 4])});
    segs.push_back({shown(c[i]), shown(c[4 + i])});
  }
  return segs;
}

// While the command runs its outline is kept on the window image, over
// whatever the window draws anew.
void OutlineHide() {
  if (!g_outline.shown) return;
  g_outline.shown = false;
  window_overlay_clear();
}

void OutlineShow(point lo, point hi, bool noHeight) {
  if (!FinitePoint(lo) || !FinitePoint(hi)) {
    OutlineHide();
    return;
  }
  window_overlay_set(OutlineSegments(lo, hi, noHeight), StateRec.props.color);
  g_outline = ShownOutline{true, lo, hi, noHeight};
}


// The view modes with a slot flag of their own; the elevations share the
// parallel one.
int32_t FlagMode(int32_t mode) { return mode >= 5 ? kViewParallel : mode; }

void RefreshClipButton() {
  Shell().ClipCubeButtonRefresh();
}

// ---- the state ----

void ReadAtEntry(ClipCubeRecord& r) {
  const int32_t mode = SvViewMode();
  r.modeAtEntry = mode;
  r.planSwitched = 0;
  view_savecurrslot();
  bool on = false, noHeight = false;
  point lo, hi;
  clip_slot_read(mode, on, lo, hi, noHeight);
  r.modeClipOn = on ? 1 : 0;
  r.modeLo = lo;
  r.modeHi = hi;
  // The display copy is the mode's own no-height flag.
  noHeight = SvViewDisplay();
  bool planOn = false, planNoHeight = false;
  point planLo, planHi;
  clip_slot_read(kViewPlan, planOn, planLo, planHi, planNoHeight);
  r.planClipOn = planOn ? 1 : 0;
  r.planNoHeight = planNoHeight ? 1 : 0;
  r.planLo = planLo;
  r.planHi = planHi;
  r.currentLo = r.drawnLo = lo;
  r.currentHi = r.drawnHi = hi;
  r.outlineNoHeight = r.storedNoHeight = noHeight ? 1 : 0;
}

// The mode's corners and no-height flag as its slot holds them now.
void Reread(ClipCubeRecord& r) {
  bool on = false, noHeight = false;
  point lo, hi;
  clip_slot_read(r.modeAtEntry, on, lo, hi, noHeight);
  r.currentLo = lo;
  r.currentHi = hi;
  r.outlineNoHeight = noHeight ? 1 : 0;
}

// The switches keep the no-height display copy.
void SwitchKeepingNoHeight(int32_t mode, bool on, bool redraw) {
  const bool noHeight = SvViewDisplay();
  clip_switch(mode, on, redraw);
  SetSvViewDisplay(noHeight);
}

void EnterPlanPicking(ClipCubeRecord& r) {
  if (r.planSwitched) return;
  r.planSwitched = 1;
  OutlineHide();
  if (r.modeAtEntry != kViewPlan) {
    SwitchKeepingNoHeight(kViewPlan, false, true);
  } else {
    const bool wasOn = SvClipCubeOn();
    SwitchKeepingNoHeight(kViewPlan, false, wasOn);
  }
}

void LeavePlanPicking(ClipCubeRecord& r) {
  if (!r.planSwitched) return;
  r.planSwitched = 0;
  OutlineHide();
  if (r.modeAtEntry != kViewPlan) {
    SwitchKeepingNoHeight(kViewPlan, r.planClipOn != 0, false);
    SwitchKeepingNoHeight(r.modeAtEntry, r.modeClipOn != 0, true);
  } else {
    SwitchKeepingNoHeight(kViewPlan, r.modeClipOn != 0, r.modeClipOn != 0);
  }
}

void MainLabels(const ClipCubeRecord& r) {
  const bool on = SvClipCubeOn();
  const bool noHeight = r.outlineNoHeight != 0;
  Lblsinit();
  lblsetti(1, -167, on);
  Lblseti(2, -251);
  if (!noHeight) {
    Lblseti(4, -168);
    Lblseti(5, -169);
  }
  lblsetti(6, -509, noHeight);
  lblsetti(7, 79, SvClipRedraw());
  Lblseti(10, 1099);
  Lblseti(11, 1294);
  if (on) {
    Lblseti(13, -566);
    Lblseti(14, -565);
    Lblseti(15, -563);
    Lblseti(16, -564);
    if (!noHeight) {
      Lblseti(17, -561);
      Lblseti(18, -562);
    }
    Lblseti(19, -560);
  }
  Lblseti(20, 233);
  lblson1();
}

void PickLabels(const ClipCubeRecord& r) {
  const bool noHeight = r.outlineNoHeight != 0;
  Lblsinit();
  if (!noHeight) {
    Lblseti(4, -168);
    Lblseti(5, -169);
  }
  lblsetti(6, -509, noHeight);
  Lblseti(20, 233);
  lblson1();
}

int32_t End(ClipCubeRecord& r) {
  if (r.entered) {
    r.entered = 0;
    LeavePlanPicking(r);
    OutlineHide();
    if (r.modeAtEntry != kViewPlan)
      clip_slot_write(kViewPlan, r.planClipOn != 0, r.planLo, r.planHi, r.outlineNoHeight != 0);
    view_mode_set(r.modeAtEntry);
  }
  drag_mode_set(0, 0);
  Cursor().rubber_box = 0;
  r.state = kClipEnd;
  return kResultDone;
}

int32_t Show(ClipCubeRecord& r) {
  int32_t next = kResultDone;
  switch (r.state) {
    case kClipMain:
      LeavePlanPicking(r);
      Reread(r);
      OutlineShow(r.currentLo, r.currentHi, r.outlineNoHeight != 0);
      r.drawnLo = r.currentLo;
      r.drawnHi = r.currentHi;
      wrtlvli(kLabelClipLevel);
      MainLabels(r);
      wrtmsgi(kMsgClipPrompt, true);
      if (SvClipCubeOn()) menu3dPoint(&r.request.pick, &next);
      else callGetpoint(5, &r.request.pick, 0, &next);
      return next;
    case kClipFirst:
    case kClipSecond:
      EnterPlanPicking(r);
      Reread(r);
      OutlineShow(r.currentLo, r.currentHi, r.outlineNoHeight != 0);
      r.drawnLo = r.currentLo;
      r.drawnHi = r.currentHi;
      wrtlvli(kLabelClipPickLevel);
      PickLabels(r);
      wrtmsgi(r.state == kClipFirst ? kMsgClipCorner1 : kMsgClipCorner2, true);
      if (r.state == kClipSecond) {
        Cursor().ref_point = r.first;
        LastPickedPoint = r.first;
        drag_mode = 0;
        Cursor().rubber_box = 1;
      } else {
        Cursor().rubber_box = 0;
      }
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kClipBottomIn:
      wrtlvli(kLabelClipLevel);
      r.value = SavevarZBase();
      callGetDis(kMsgClipBottom, &r.value, 0, &r.request.dis, &next);
      return next;
    case kClipTopIn:
      wrtlvli(kLabelClipLevel);
      r.value = SavevarZHeight();
      callGetDis(kMsgClipTop, &r.value, 0, &r.request.dis, &next);
      return next;
    case kClipEscape:
      r.modeBeforeEscape = SvViewMode();
      callGlobalesc(r.request.forward.value, &r.request.forward, &next);
      return next;
    case kClipRefs:
    case kClipSymbols:
      OutlineHide();
      callMenu602(1, NilAddr(), r.state == kClipRefs ? 1281 : 1293, r.state == kClipRefs ? 0 : 1, &r.request.clip,
                  &next);
      return next;
    case kClipStepIn:
      wrtlvli(kLabelClipStepLevel);
      wrtmsgi(kMsgClipBottom, true);
      r.value = SvViewMode() == kViewPlan ? SvClipStepPlan() : SvClipStep3D();
      callGetDis(kMsgClipStep, &r.value, 0, &r.request.dis, &next);
      return next;
    default:
      return End(r);
  }
}

// After the box changed: what the window must show of it.
void AfterBoxChanged(ClipCubeRecord& r) {
  if (SvClipCubeOn()) {
    SwitchKeepingNoHeight(SvViewMode(), true, SvClipRedraw());
  } else if (SvViewMode() != kViewPlan) {
    pipe_redraw_all(false);
    MyBitBlast();
  }
  (void)r;
}

void Move(ClipCubeRecord& r, int axis, double sign) {
  const double s = (SvViewMode() == kViewPlan ? SvClipStepPlan() : SvClipStep3D()) * sign;
  if (!std::isfinite(s)) return;
  point lo = r.currentLo, hi = r.currentHi;
  double* l[] = {&lo.x, &lo.y, &lo.z};
  double* h[] = {&hi.x, &hi.y, &hi.z};
  *l[axis] += s;
  *h[axis] += s;
  if (!clip_set(lo, hi, r.drawnLo, r.outlineNoHeight != 0, r.modeAtEntry, r.drawnHi)) return;
  r.currentLo = lo;
  r.currentHi = hi;
  Display().RegenAll();
}

void ToggleNoHeight(ClipCubeRecord& r) {
  const bool parallel = SvViewMode() != kViewPlan;
  if (parallel && !SvClipCubeOn()) OutlineHide();
  const bool noHeight = !SvViewDisplay();
  SetSvViewDisplay(noHeight);
  ViewRecord v;
  if (view_readslot(v, r.modeAtEntry)) {
    v.dispFlag = noHeight ? 1 : 0;
    view_update(v, false);
  }
  r.outlineNoHeight = r.storedNoHeight = noHeight ? 1 : 0;
  wrterri(noHeight ? kMsgClipNoHeightOn : kMsgClipNoHeightOff, true);
  if (SvClipCubeOn()) {
    SwitchKeepingNoHeight(SvViewMode(), true, SvClipRedraw());
  } else if (parallel) {
    pipe_redraw_all(false);
    MyBitBlast();
  }
}

int32_t ToEscape(ClipCubeRecord& r, int32_t key) {
  r.returnState = r.state;
  r.request.forward.value = key;
  r.state = kClipEscape;
  return Show(r);
}

int32_t MainKey(ClipCubeRecord& r, int32_t key) {
  const bool noHeight = r.outlineNoHeight != 0;
  switch (key) {
    case kKeyF1: {
      const bool on = !SvClipCubeOn();
      clip_switch(SvViewMode(), on, SvClipRedraw());
      wrterri(SvClipCubeOn() ? kMsgClipOn : kMsgClipOff, true);
      break;
    }
    case kKeyF1 + 1: r.state = kClipFirst; break;
    case kKeyF1 + 3:
    case kKeyF1 + 4:
      if (noHeight) break;
      r.returnState = kClipMain;
      r.state = key == kKeyF1 + 3 ? kClipBottomIn : kClipTopIn;
      break;
    case kKeyF1 + 5: ToggleNoHeight(r); break;
    case kKeyF1 + 6:
      SetSvClipRedraw(!SvClipRedraw());
      wrterri(SvClipRedraw() ? kMsgClipRedrawOn : kMsgClipRedrawOff, true);
      break;
    case kKeyF1 + 9: r.state = kClipRefs; break;
    case kKeyShiftF1: r.state = kClipSymbols; break;
    case kKeyShiftF1 + 2: Move(r, 0, 1); break;
    case kKeyShiftF1 + 3: Move(r, 0, -1); break;
    case kKeyShiftF1 + 4: Move(r, 1, 1); break;
    case kKeyShiftF1 + 5: Move(r, 1, -1); break;
    case kKeyShiftF1 + 6:
      if (!noHeight) Move(r, 2, 1);
      break;
    case kKeyShiftF1 + 7:
      if (!noHeight) Move(r, 2, -1);
      break;
    case kKeyShiftF1 + 8: r.state = kClipStepIn; break;
    case kKeyExitCode: return End(r);
    default:
      if (isFnKey(key)) break;
      return ToEscape(r, key);
  }
  return Show(r);
}

int32_t PickKey(ClipCubeRecord& r, int32_t key) {
  switch (key) {
    case kKeyF1 + 3:
    case kKeyF1 + 4:
      if (r.outlineNoHeight) break;
      r.returnState = r.state;
      r.state = key == kKeyF1 + 3 ? kClipBottomIn : kClipTopIn;
      break;
    case kKeyF1 + 5: {
      const bool noHeight = !SvViewDisplay();
      SetSvViewDisplay(noHeight);
      r.outlineNoHeight = r.storedNoHeight = noHeight ? 1 : 0;
      ViewRecord v;
      if (view_readslot(v, r.modeAtEntry)) {
        v.dispFlag = noHeight ? 1 : 0;
        view_update(v, false);
      }
      wrterri(noHeight ? kMsgClipNoHeightOn : kMsgClipNoHeightOff, true);
      if (SvClipCubeOn()) clip_switch(SvViewMode(), true, SvClipRedraw());
      break;
    }
    case kKeyExitCode:
      Cursor().rubber_box = 0;
      LeavePlanPicking(r);
      r.state = kClipMain;
      break;
    default:
      if (isFnKey(key)) break;
      return ToEscape(r, key);
  }
  return Show(r);
}

// The two corners picked: the first at the bottom height, the second at
// the top height.
int32_t TwoPoints(ClipCubeRecord& r) {
  point lo = r.first, hi = r.second;
  lo.z = SavevarZBase();
  hi.z = SavevarZHeight();
  Cursor().rubber_box = 0;
  if (clip_set(lo, hi, r.drawnLo, r.storedNoHeight != 0, r.modeAtEntry, r.drawnHi)) {
    r.currentLo = r.drawnLo;
    r.currentHi = r.drawnHi;
  }
  r.state = kClipFirst;
  return Show(r);
}

int32_t Height(ClipCubeRecord& r) {
  const double v = r.value;
  if (!std::isfinite(v)) {
    wrterri(kMsgClipFlat, true);
  } else {
    if (r.state == kClipBottomIn) SetSavevarZBase(v);
    else SetSavevarZHeight(v);
    point lo = r.currentLo, hi = r.currentHi;
    lo.z = SavevarZBase();
    hi.z = SavevarZHeight();
    if (clip_set(lo, hi, r.drawnLo, r.storedNoHeight != 0, r.modeAtEntry, r.drawnHi)) {
      r.currentLo = r.drawnLo;
      r.currentHi = r.drawnHi;
      AfterBoxChanged(r);
      if (!r.storedNoHeight) clip_report_z(r.currentHi.z, r.currentLo.z);
    }
  }
  r.state = r.returnState;
  return Show(r);
}

int32_t Enter(ClipCubeRecord& r) {
  const int32_t mode = SvViewMode();
  if (SvViewModeFlag(FlagMode(mode))) {
    wrterri(kMsgClipNoView, true);
    r.state = kClipEnd;
    return kResultDone;
  }
  r.entered = 1;
  r.state = kClipMain;
  ReadAtEntry(r);
  return Show(r);
}

int32_t Continue(ClipCubeRecord& r) {
  switch (r.state) {
    case kClipMain:
    case kClipFirst:
    case kClipSecond: {
      const PointRequest pick = r.request.pick;
      if (pick.kind != 0) return r.state == kClipMain ? MainKey(r, pick.key) : PickKey(r, pick.key);
      if (r.state == kClipMain) return Show(r);
      const point p{pick.point[0], pick.point[1], pick.point[2]};
      if (r.state == kClipFirst) {
        r.first = p;
        r.state = kClipSecond;
        return Show(r);
      }
      r.second = p;
      return TwoPoints(r);
    }
    case kClipBottomIn:
    case kClipTopIn:
      return Height(r);
    case kClipEscape: {
      const int32_t mode = SvViewMode();
      if (mode == r.modeAtEntry || mode == r.modeBeforeEscape) {
        r.modeClipOn = SvClipCubeOn() ? 1 : 0;
      } else {
        OutlineHide();
        ReadAtEntry(r);
      }
      r.state = r.returnState;
      return Show(r);
    }
    case kClipStepIn: {
      const double v = r.value;
      if (std::isfinite(v)) {
        if (SvViewMode() == kViewPlan) SetSvClipStepPlan(v);
        else SetSvClipStep3D(v);
      } else {
        wrterri(kMsgClipFlat, true);
      }
      r.state = kClipMain;
      return Show(r);
    }
    case kClipRefs:
    case kClipSymbols:
      r.state = kClipMain;
      return Show(r);
    default:
      return End(r);
  }
}

}  // namespace

// ---- the outline --------------------------------------------------------------------------------

void clip_outline_draw(point lo, point hi, PipeCtx* ctx, bool noHeight, bool draw) {
  (void)draw;  // drawn and erased alike: the outline is exclusive-ored
  if (!FinitePoint(lo) || !FinitePoint(hi)) return;
  PipeCtx c;
  if (ctx) std::memcpy(static_cast<void*>(&c), ctx, sizeof c);
  else pipe_draw(c);
  // The outline lies on the box's faces: the box must not clip it away. It
  // is no stored drawing step.
  c.clip_cube = 0;
  c.undo_track = 0;
  EntRecord e;
  const bool plan = SvViewMode() == kViewPlan;
  mat4 m;
  if (plan) setident(m);
  else m = view_matrix;
  if (plan || noHeight) {
    ent_init(e, kEntPolygon);
    const double z = lo.z;
    point v[4] = {{lo.x, lo.y, z}, {hi.x, lo.y, z}, {hi.x, hi.y, z}, {lo.x, hi.y, z}};
    if (c.alt_output) {
      for (point& p : v) {
        point q;
        pnt_xform(p, q, output_matrix);
        p.x = q.x;
        p.y = q.y;
      }
    }
    e.poly.nverts = 4;
    e.poly.closed = 1;
    for (int i = 0; i < 4; ++i) {
      e.poly.verts[i] = v[i];
      e.poly.edgeflags[i] = 1;
    }
    e.poly.top = v[0];
  } else {
    ent_init(e, kEntBox);
    e.box.corners[0] = lo;
    e.box.corners[1] = point{lo.x, lo.y, hi.z};
    e.box.corners[2] = point{lo.x, hi.y, lo.z};
    e.box.corners[3] = point{hi.x, lo.y, lo.z};
  }
  e.color = StateRec.props.color;
  e.ltype = 3;
  e.spacing = kOutlinePatternPx * ScreenBox.pixel;
  e.weight = 1;
  draw_ent(c, e, kXorMode, false, m, &pipe_line_cb, &pipe_poly_cb);
}

void ClipOutlineRedrawn(bool /*drag*/) {
  if (!(SvClipCubeOn() && ClipCubeDisplay)) return;
  clip_outline_draw(SvClipCubeMin(), SvClipCubeMax(), nullptr, SvViewDisplay(), true);
}

// ---- the box -------------------------------------------------------------------------------------

bool clip_set(point lo, point hi, point& drawnLo, bool noHeight, int32_t mode, point& drawnHi) {
  box_order(lo, hi);
  if (!FinitePoint(lo) || !FinitePoint(hi) || hi.x - lo.x < kFlat || hi.y - lo.y < kFlat) {
    wrterri(kMsgClipFlat, true);
    return false;
  }
  OutlineHide();
  ViewRecord v;
  if (view_readslot(v, mode)) {
    v.clipMin = lo;
    v.clipMax = hi;
    v.dispFlag = noHeight ? 1 : 0;
    view_update(v, false);
  }
  SetSvClipCubeMin(lo);
  SetSvClipCubeMax(hi);
  OutlineShow(lo, hi, noHeight);
  drawnLo = lo;
  drawnHi = hi;
  if (!noHeight) clip_report_z(hi.z, lo.z);
  return true;
}

void clip_report_z(double top, double bottom) {
  wrterr(msg_get(kMsgClipBottomIs) + cvdisst(bottom) + "   " + msg_get(kMsgClipTopIs) + cvdisst(top), true);
}

void clip_slot_read(int32_t mode, bool& on, point& lo, point& hi, bool& noHeight) {
  ViewRecord v;
  view_init(v);
  if (!view_readslot(v, mode)) view_fromcurr(v);
  on = v.clipOn != 0;
  const point mn = v.clipMin, mx = v.clipMax;  // copied out of the packed record
  lo = mn;
  hi = mx;
  noHeight = v.dispFlag != 0;
}

void clip_slot_write(int32_t mode, bool on, point lo, point hi, bool noHeight) {
  ViewRecord v;
  if (!view_readslot(v, mode)) return;
  v.clipOn = on ? 1 : 0;
  v.clipMin = lo;
  v.clipMax = hi;
  v.dispFlag = noHeight ? 1 : 0;
  if (mode == SvViewMode()) view_setcurr(v, false, true);
  else view_update(v, false);
}

void clip_switch(int32_t mode, bool on, bool redraw) {
  view_setmodein(mode, false);
  ViewRecord v;
  view_init(v);
  view_getcurr(v);
  const mat4 combined = v.curMat;
  v.clipOn = on ? 1 : 0;
  view_setmatrix(v, combined);
  view_setcurr(v, redraw, false);
  RefreshClipButton();
  wrtcoords();
}

void ClipCubeKey(int32_t code) {
  // A perspective has no clip cube.
  if (SvViewMode() == kViewPerspective) return;
  const bool on = code == 213;
  if (SvClipCubeOn() == on) return;
  clip_switch(SvViewMode(), on, true);
}

// ---- the command -----------------------------------------------------------------------------

int32_t ClipCubeCommand(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(ClipCubeRecord));
    return kResultDone;
  }
  auto& r = *static_cast<ClipCubeRecord*>(*record);
  if (action == kActionCancel) return End(r);
  if (action == kActionEnter) return Enter(r);
  return Continue(r);
}

void RegisterClipCube() { RegisterStateProc(kMenuClipCube, &ClipCubeCommand); }

}  // namespace krvn
