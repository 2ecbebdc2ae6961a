#include "views3d/perspective_setup.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/drag_shapes.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/state_machine.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/expressions.h"
#include "core/global_state.h"
#include "core/math_constants.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/angles.h"
#include "core/short_strings.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/upcalls.h"
#include "database/views.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "views3d/view_projection.h"
#include "views3d/view_settings.h"
#include "views3d/zoom_window.h"

namespace krvn {

namespace {

enum PersState : int32_t {
  kPersEnd = 0,
  kPersEye = 2,
  kPersCentre = 3,
  kPersEyeHeightIn = 4,
  kPersCentreHeightIn = 5,
  kPersOtherKey = 6,
  kPersAngleIn = 7,
  kPersPresets = 8,
  kPersLengthIn = 12,
};

constexpr int32_t kKeyShiftF2 = 341;
constexpr int32_t kKeyShiftF3 = 342;
constexpr int32_t kKeyShiftF4 = 343;
constexpr int32_t kPersPresetWidth = 8;
constexpr double kOneDegree = kPi / 180.0;
constexpr double kPreviewCircleRadiusPx = 6.0;
constexpr double kPreviewPatternPx = 20.0;

// The rubber band's record; the arena never moves, so the pointer stays good
// while the command runs.
PersRecord* g_dragRecord = nullptr;

// What the preview on the drawing shows, so that it is erased exactly once.
bool g_previewShown = false;
point g_previewEye{0, 0, 0};
point g_previewCentre{0, 0, 0};

void ResetPerspectiveSetUp() {
  g_dragRecord = nullptr;
  g_previewShown = false;
}
KRVN_GLOBAL_RESET(&ResetPerspectiveSetUp);

double PlanDist(point a, point b) { return std::hypot(b.x - a.x, b.y - a.y); }

point RotateAbout(point p, point about, double c, double s) {
  const double dx = p.x - about.x, dy = p.y - about.y;
  return point{about.x + dx * c - dy * s, about.y + dx * s + dy * c, p.z};
}

// The lines of the preview for eye E and centre C, and the point the circle
// is drawn around.
struct PreviewShape {
  std::array<std::array<point, 2>, 6> lines{};
  int count = 0;
  void add(point a, point b) {
    if (count < static_cast<int>(lines.size())) lines[static_cast<size_t>(count++)] = {a, b};
  }
};

// Where the segment a-b meets the segment c-d; false when they do not.
bool SegmentsMeet(point a, point b, point c, point d, point& at) {
  const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
  const double den = rx * sy - ry * sx;
  if (std::fabs(den) < 1e-300) return false;
  const double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / den;
  const double u = ((c.x - a.x) * ry - (c.y - a.y) * rx) / den;
  if (t < 0 || t > 1 || u < 0 || u > 1) return false;
  at = point{a.x + t * rx, a.y + t * ry, 0};
  return true;
}

PreviewShape BuildPreview(point e, point c) {
  PreviewShape s;
  const double t = std::atan2(c.y - e.y, c.x - e.x);
  const double ct = std::cos(t), st = std::sin(t);
  const double width = ScreenBox.right - ScreenBox.left;
  const double length = SvConeLength();
  point edge1, edge2, far1, far2, sight = c;
  if (SvPersCone() && PlanDist(e, c) > 1e-12) {
    const double half = std::tan(SvLensAngle() / 2);
    const double d = width / (2 * half);
    sight = RotateAbout(point{e.x + d, e.y, e.z}, e, ct, st);
    edge1 = RotateAbout(point{e.x + d, e.y + half * d, 0}, e, ct, st);
    edge2 = RotateAbout(point{e.x + d, e.y - half * d, 0}, e, ct, st);
    far1 = RotateAbout(point{e.x + length, e.y + half * d, 0}, e, ct, st);
    far2 = RotateAbout(point{e.x + length, e.y - half * d, 0}, e, ct, st);
  } else {
    const double h = width / 2;
    edge1 = RotateAbout(point{c.x, c.y + h, 0}, c, ct, st);
    edge2 = RotateAbout(point{c.x, c.y - h, 0}, c, ct, st);
    far1 = RotateAbout(point{e.x + length, e.y + h, 0}, e, ct, st);
    far2 = RotateAbout(point{e.x + length, e.y - h, 0}, e, ct, st);
  }
  const point flatE{e.x, e.y, 0};
  auto twice = [&](point p) { return point{e.x + 2 * (p.x - e.x), e.y + 2 * (p.y - e.y), 0}; };
  s.add(flatE, twice(edge1));
  s.add(flatE, twice(edge2));
  s.add(flatE, point{sight.x, sight.y, 0});
  s.add(edge1, edge2);
  point m1, m2;
  if (SegmentsMeet(far1, far2, flatE, edge1, m1) && SegmentsMeet(far1, far2, flatE, edge2, m2)) s.add(m1, m2);
  return s;
}

EntRecord PreviewLine(point a, point b) {
  EntRecord l;
  ent_init(l, kEntLine);
  l.ltype = 3;
  l.spacing = kPreviewPatternPx * ScreenBox.pixel;
  l.line.p1 = a;
  l.line.p2 = b;
  return l;
}

void PreviewThrough(point e, point c, int32_t mode) {
  const PreviewShape s = BuildPreview(e, c);
  for (int i = 0; i < s.count; ++i) {
    const auto seg = s.lines[static_cast<size_t>(i)];
    ent_draw_dl(PreviewLine(seg[0], seg[1]), mode, false);
  }
  EntRecord circle;
  ent_init(circle, kEntCircle);
  circle.circle.centre = point{c.x, c.y, 0};
  circle.circle.radius = kPreviewCircleRadiusPx * ScreenBox.pixel;
  circle.circle.startang = 0;
  circle.circle.endang = kTwoPi;
  ent_draw_dl(circle, mode, false);
}

void PreviewErase() {
  if (!g_previewShown) return;
  g_previewShown = false;
  PreviewThrough(g_previewEye, g_previewCentre, 0);
}

void PreviewShow() {
  PreviewErase();
  g_previewEye = SvEyePoint();
  g_previewCentre = SvTargetPoint();
  g_previewShown = true;
  PreviewThrough(g_previewEye, g_previewCentre, 1);
}

template <typename R>
R& Own(void** record) {
  return *static_cast<R*>(*record);
}

lgl_addr PerspectiveSlot() {
  lgl_addr a;
  view_slotaddr(view_slots(), kViewPerspective, a);
  return a;
}

point WindowCentre() {
  return point{(ScreenBox.left + ScreenBox.right) / 2, (ScreenBox.bottom + ScreenBox.top) / 2, 0};
}

// ---- entering: the hidden plan view in which eye and centre are picked ----

void EnterSetUpView() {
  const bool noPerspective = SvViewModeFlag(kViewPerspective);
  const bool planCurrent = SvViewMode() == kViewPlan;
  view_savecurrslot();
  const lgl_addr setUp = SvFifthView();
  if (noPerspective && !isnil(setUp)) {
    ViewRecord plan, hidden;
    if (view_readslot(plan, kViewPlan) && view_get(hidden, setUp)) {
      // The projection and window of the plan, the identity of the hidden view.
      constexpr size_t kFrom = offsetof(ViewRecord, mode), kTo = offsetof(ViewRecord, keepFlag);
      std::memcpy(reinterpret_cast<uint8_t*>(&hidden) + kFrom, reinterpret_cast<const uint8_t*>(&plan) + kFrom,
                  kTo - kFrom);
      hidden.lens = plan.lens;
      SetViewName(hidden, "");
      view_update(hidden, false);
    }
  }
  view_savecurrslot();
  if (isnil(setUp)) return;
  view_applyat(setUp);
  if (!(noPerspective && planCurrent)) Display().RegenAll();
}

// ---- labels and prompts ----

void MainLabels() {
  Lblsinit();
  Lblseti(1, kLabelPersEyeHeight);
  Lblseti(2, kLabelPersCentreHeight);
  Lblseti(4, kLabelPersApply);
  Lblseti(6, kLabelPersConeLength);
  lblsetti(8, kLabelPersCone, SvPersCone());
  if (SvPersCone()) {
    Lblseti(9, kLabelPersTypeAngle);
    Lblseti(10, kLabelPersPresets);
  }
  PersOptionLabels();
  lblson1();
  wrtlvli(kLabelPersLevel);
}

// The eight lens presets: names and angles of eight characters each.
void LoadPresets(PersRecord& r) {
  const std::string names = msg_get(kMsgPersPresetNames);
  const std::string angles = msg_get(kMsgPersPresetAngles);
  for (size_t i = 0; i < 8; ++i) {
    const size_t at = i * kPersPresetWidth;
    const std::string name = at < names.size() ? TrimBlanks(names.substr(at, kPersPresetWidth)) : std::string();
    std::memset(r.presetNames[i], 0, sizeof r.presetNames[i]);
    std::memcpy(r.presetNames[i], name.data(), std::min<size_t>(name.size(), kPersPresetWidth));
    double degrees = 0;
    const std::string field = at < angles.size() ? TrimBlanks(angles.substr(at, kPersPresetWidth)) : std::string();
    // A field that is not a number keeps the cone angle in use.
    r.presetAngles[i] =
        !strtorl(field, degrees) && std::isfinite(degrees) ? degrees * kOneDegree : SvLensAngle();
  }
}

void PresetLabels(const PersRecord& r) {
  Lblsinit();
  for (int32_t i = 0; i < 8; ++i) Lblset(i + 1, r.presetNames[i], "");
  lblson1();
  wrtlvli(kLabelPersLevel);
}

void DragFrom(PersRecord& r, point fixed, bool cursorIsEye) {
  r.dragFixed = fixed;
  r.dragEye = cursorIsEye ? 1 : 0;
  LastPickedPoint = fixed;
  g_dragRecord = &r;
  Cursor().rubber_line = 0;
  drag_mode_set(SvDragFeedback() ? -kDragPersPreview : 0, SvDragFeedback() ? 1 : 0);
}

int32_t AskPoint(PersRecord& r, int32_t prompt) {
  wrtmsgi(prompt, true);
  int32_t next = kResultDone;
  callGetpoint(5, &r.request.pick, 0, &next);
  return next;
}

int32_t PersEnd(PersRecord& r) {
  r.state = kPersEnd;
  PreviewErase();
  drag_mode_set(0, 0);
  g_dragRecord = nullptr;
  return kResultDone;
}

int32_t PersShow(PersRecord& r) {
  int32_t next = kResultDone;
  switch (r.state) {
    case kPersEye:
      MainLabels();
      PreviewShow();
      DragFrom(r, SvTargetPoint(), true);
      return AskPoint(r, kMsgPersPickEye);
    case kPersCentre:
      MainLabels();
      PreviewShow();
      DragFrom(r, r.first, false);
      return AskPoint(r, kMsgPersPickCentre);
    case kPersEyeHeightIn:
      wrtlvli(kLabelPersLevel);
      r.heightValue = SvEyeHeight();
      callGetDis(kMsgPersEyeHeight, &r.heightValue, 0, &r.request.value, &next);
      return next;
    case kPersCentreHeightIn:
      wrtlvli(kLabelPersLevel);
      r.heightValue = SvCentreHeight();
      callGetDis(kMsgPersCentreHeight, &r.heightValue, 0, &r.request.value, &next);
      return next;
    case kPersOtherKey:
      callGlobalesc(r.request.forward.value, &r.request.forward, &next);
      return next;
    case kPersAngleIn:
      wrtlvli(kLabelPersLevel);
      callGetang(kMsgPersConeAngle, &r.angleValue, 0, &r.request.value, &next);
      return next;
    case kPersPresets:
      LoadPresets(r);
      PresetLabels(r);
      return AskPoint(r, kMsgPersPresetChoice);
    case kPersLengthIn:
      MainLabels();
      r.lengthValue = SvConeLength();
      // The prompt and the input share one message.
      callGetDis(kMsgPersConeLength, &r.lengthValue, 0, &r.request.value, &next);
      return next;
    default:
      return PersEnd(r);
  }
}

// Eye and centre picked: the perspective, or -566 when they meet in plan.
int32_t ApplyPick(PersRecord& r, point eye, point centre) {
  if (!(PlanDist(eye, centre) > ScreenBox.pixel)) {
    wrterri(kMsgPersTooClose, true);
    return PersShow(r);
  }
  PreviewErase();
  SetSvEyePoint(eye);
  SetSvTargetPoint(centre);
  drag_mode_set(0, 0);
  PersApply(centre, eye, true);
  return PersEnd(r);
}

int32_t ExitFirstPick(PersRecord& r) {
  PreviewErase();
  if (SvViewModeFlag(kViewPerspective)) {
    view_mode_set(kViewPlan);
  } else {
    view_saveat(SvFifthView());
    const lgl_addr slot = PerspectiveSlot();
    if (!isnil(slot)) {
      view_applyat(slot);
      Display().RegenAll();
    }
  }
  return PersEnd(r);
}

int32_t OnPickKey(PersRecord& r, int32_t key) {
  const int32_t here = r.state;
  switch (key) {
    case kKeyF1:
      r.returnState = here;
      r.state = kPersEyeHeightIn;
      break;
    case kKeyF1 + 1:
      r.returnState = here;
      r.state = kPersCentreHeightIn;
      break;
    case kKeyF1 + 5:
      r.returnState = here;
      r.state = kPersLengthIn;
      break;
    case kKeyF1 + 9:
      if (!SvPersCone()) break;
      r.returnState = here;
      r.state = kPersPresets;
      break;
    case kKeyF1 + 3: {
      point e = SvEyePoint(), c = SvTargetPoint();
      e.z = SvEyeHeight();
      c.z = SvCentreHeight();
      SetSvEyePoint(e);
      SetSvTargetPoint(c);
      PreviewErase();
      drag_mode_set(0, 0);
      PersApply(c, e, true);
      return PersEnd(r);
    }
    case kKeyF1 + 7:
      PreviewErase();
      SetSvPersCone(!SvPersCone());
      wrterri(SvPersCone() ? kMsgPersConeOn : kMsgPersConeOff, true);
      break;
    case kKeyF1 + 8:
      if (!SvPersCone()) break;
      r.returnState = here;
      r.angleValue = SvLensAngle();
      r.state = kPersAngleIn;
      break;
    case kKeyShiftF2:
    case kKeyShiftF3:
    case kKeyShiftF4:
      PersOptionToggle(key);
      break;
    case kKeyExitCode:
      if (here == kPersCentre) {
        r.state = kPersEye;
        break;
      }
      return ExitFirstPick(r);
    default:
      if (isFnKey(key)) break;
      r.returnState = here;
      r.request.forward.value = key;
      r.state = kPersOtherKey;
      return PersShow(r);
  }
  if (here == kPersCentre && r.state == kPersCentre && PersCentreFixed()) return ApplyPick(r, r.first, SvTargetPoint());
  return PersShow(r);
}

int32_t OnPick(PersRecord& r) {
  const PointRequest& pick = r.request.pick;
  if (pick.kind != 0) return OnPickKey(r, pick.key);
  point p{pick.point[0], pick.point[1], pick.point[2]};
  if (r.state == kPersEye) {
    p.z = SvEyeHeight();
    r.first = p;
    if (PersCentreFixed()) return ApplyPick(r, r.first, SvTargetPoint());
    r.state = kPersCentre;
    return PersShow(r);
  }
  p.z = SvCentreHeight();
  r.second = p;
  return ApplyPick(r, r.first, r.second);
}

int32_t OnPreset(PersRecord& r) {
  const PointRequest& pick = r.request.pick;
  if (pick.kind == 0) return PersShow(r);
  if (pick.key == kKeyExitCode) {
    r.state = r.returnState;
    return PersShow(r);
  }
  const int32_t fn = FnKeyConv(pick.key);
  if (fn < 1 || fn > 8) return PersShow(r);
  const size_t i = static_cast<size_t>(fn - 1);
  PreviewErase();
  PersSetConeAngle(r.presetAngles[i]);
  const std::string sep = msg_get(kMsgPersSeparator);
  wrterr(msg_get(kMsgPersPresetIs) + r.presetNames[i] + sep + msg_get(kMsgPersAngleIs) +
             cvangstx(true, true, SvLensAngle()) + sep,
         true);
  r.state = r.returnState;
  return PersShow(r);
}

int32_t OnValue(PersRecord& r) {
  switch (r.state) {
    case kPersEyeHeightIn:
      if (std::isfinite(r.heightValue)) SetSvEyeHeight(r.heightValue);
      r.first.z = SvEyeHeight();
      break;
    case kPersCentreHeightIn:
      if (std::isfinite(r.heightValue)) SetSvCentreHeight(r.heightValue);
      r.second.z = SvCentreHeight();
      break;
    case kPersAngleIn: {
      const double a = r.angleValue;
      if (a > kOneDegree && a < kPi - kOneDegree) {
        PreviewErase();
        PersSetConeAngle(a);
        wrterr(msg_get(kMsgPersAngleIs) + cvangstx(true, true, a) + msg_get(kMsgPersSeparator), true);
      }
      break;
    }
    case kPersLengthIn:
      if (r.lengthValue != 0 && std::isfinite(r.lengthValue)) {
        PreviewErase();
        SetSvConeLength(std::fabs(r.lengthValue));
        wrterr(msg_get(kMsgPersLengthIs) + cvdisst(SvConeLength()), true);
      }
      break;
    default:
      break;
  }
  r.state = r.returnState;
  return PersShow(r);
}

}  // namespace

// ---- the option bits ----------------------------------------------------------------------

void PersOptionsSet(bool centreFixed, bool orbit, bool zoom) {
  uint8_t bits = static_cast<uint8_t>((centreFixed ? 2 : 0) + (orbit ? 4 : 0));
  // One of the two ways of moving the eye is always on.
  if (bits == 0) bits = 2;
  if (zoom) bits = static_cast<uint8_t>(bits + 1);
  SetSavevarPerspOptions(bits);
}

bool PersCentreFixed() {
  const uint8_t bits = SavevarPerspOptions();
  return (bits & 2) != 0 || bits == 0;
}

bool PersOrbit() { return (SavevarPerspOptions() & 4) != 0; }

void PersOptionLabels() {
  lblsetti(12, kLabelPersCentreFixed, PersCentreFixed());
  lblsetti(13, kLabelPersOrbit, PersOrbit());
  lblsetti(14, kLabelPersZoom, ZoomInPerspective());
}

void PersOptionToggle(int32_t key) {
  bool c = PersCentreFixed(), o = PersOrbit(), z = ZoomInPerspective();
  if (key == kKeyShiftF2) {
    if (c && !o) {
      c = false;
      o = true;
    } else {
      c = !c;
    }
  } else if (key == kKeyShiftF3) {
    if (o && !c) c = true;
    o = !o;
  } else if (key == kKeyShiftF4) {
    z = !z;
  } else {
    return;
  }
  PersOptionsSet(c, o, z);
  PersOptionLabels();
  lblson1();
}

void PersSetConeAngle(double angle) {
  view_checklens(angle);
  ViewRecord v;
  const lgl_addr slot = PerspectiveSlot();
  if (!isnil(slot) && view_get(v, slot)) {
    v.lens = angle;
    view_update(v, false);
  }
  SetSvLensAngle(angle);
}

void PersApply(point centre, point eye, bool fromSetUp) {
  SetSvViewModeFlag(kViewPerspective, false);
  const int32_t index = ScaleTable.currentIndex;
  point winCentre = WindowCentre();
  if (fromSetUp) {
    view_saveat(SvFifthView());
    const lgl_addr slot = PerspectiveSlot();
    if (!isnil(slot)) view_applyat(slot);
  }
  SetSvViewTilt(-kHalfPi);
  ViewRecord v;
  view_init(v);
  view_getcurr(v);
  if (SvPersCone()) {
    double lens = SvLensAngle();
    view_checklens(lens);
    view_calcpers(v, eye, centre, lens, winCentre, index);
  } else {
    view_setmodein(kViewPerspective, false);
    view_calcpers2(v, centre, eye, false, index, winCentre, -kHalfPi, 0);
  }
  view_setcurr(v, true, true);
}

void PersDrag(const point& cursor, uint8_t /*draw*/) {
  const PersRecord* r = g_dragRecord;
  if (!r) return;
  const point eye = r->dragEye ? cursor : r->dragFixed;
  const point centre = r->dragEye ? r->dragFixed : cursor;
  const PreviewShape s = BuildPreview(eye, centre);
  for (int i = 0; i < s.count; ++i) drag_line2(s.lines[static_cast<size_t>(i)][0], s.lines[static_cast<size_t>(i)][1]);
  const double radius = kPreviewCircleRadiusPx * ScreenBox.pixel;
  constexpr int kChords = 16;
  for (int i = 0; i < kChords; ++i) {
    const double a0 = kTwoPi * i / kChords, a1 = kTwoPi * (i + 1) / kChords;
    drag_line2(point{centre.x + radius * std::cos(a0), centre.y + radius * std::sin(a0), 0},
               point{centre.x + radius * std::cos(a1), centre.y + radius * std::sin(a1), 0});
  }
}

int32_t PersCommand(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(PersRecord));
    return kResultDone;
  }
  auto& r = Own<PersRecord>(record);
  if (action == kActionCancel) return PersEnd(r);
  if (action == kActionEnter) {
    if (!(SvConeLength() > 0)) SetSvConeLength(kDefaultConeLength);
    double lens = SvLensAngle();
    if (view_checklens(lens)) SetSvLensAngle(lens);
    point eye = SvEyePoint();
    const point centre = SvTargetPoint();
    if (!(PlanDist(eye, centre) >= 1e-12)) {
      eye.y = centre.y + 100.0;
      SetSvEyePoint(eye);
    }
    r.modeAtEntry = SvViewMode();
    EnterSetUpView();
    r.state = kPersEye;
    return PersShow(r);
  }
  switch (r.state) {
    case kPersEye:
    case kPersCentre:
      return OnPick(r);
    case kPersPresets:
      return OnPreset(r);
    case kPersEyeHeightIn:
    case kPersCentreHeightIn:
    case kPersAngleIn:
    case kPersLengthIn:
      return OnValue(r);
    case kPersOtherKey:
      r.state = r.returnState;
      return PersShow(r);
    default:
      return PersEnd(r);
  }
}

void RegisterPerspectiveSetUp() {
  RegisterStateProc(kMenuSetPersp, &PersCommand);
  set_drag_routine(kDragPersPreview, &PersDrag);
}

}  // namespace krvn
