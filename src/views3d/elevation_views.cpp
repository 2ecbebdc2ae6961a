#include "views3d/elevation_views.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "commands/command_state.h"
#include "commands/drag_shapes.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/math_constants.h"
#include "core/message_lines.h"
#include "database/entity_init.h"
#include "database/extents.h"
#include "database/iteration_modes.h"
#include "database/views.h"
#include "commands/entity_highlight.h"
#include "display/entity_pick.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "geometry/intersections.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"
#include "architecture/walls.h"
#include "views3d/saved_views.h"
#include "views3d/view_display.h"
#include "views3d/view_rotation.h"

namespace krvn {

namespace {

enum ElevationState : int32_t {
  kElevEnd = 0,
  kElevMenu = 1,
  kElevEye = 2,
  kElevTarget = 3,
  kElevHeight = 4,
  kElevOtherKey = 5,
  kElevName = 6,
  kElevFirstLine = 7,
  kElevSecondLine = 8,
};

enum EditPlaneState : int32_t {
  kPlaneEnd = 0,
  kPlaneEye = 1,
  kPlaneTarget = 2,
  kPlaneHeight = 3,
  kPlaneOtherKey = 4,
  kPlaneName = 5,
};

constexpr int32_t kViewNameMax = 80;
constexpr int32_t kExitLabel = 233;
constexpr double kLineTolerance = 1e-24;
constexpr double kSame = 1e-12;

constexpr int32_t kKeyF3 = kKeyF1 + 2;
constexpr int32_t kKeyF4 = kKeyF1 + 3;
constexpr int32_t kKeyF5 = kKeyF1 + 4;
constexpr int32_t kKeyF6 = kKeyF1 + 5;
constexpr int32_t kKeyShiftF8 = kKeyShiftF1 + 7;
constexpr int32_t kKeyShiftF9 = kKeyShiftF1 + 8;

point RequestPoint(const PointRequest& p) { return point{p.point[0], p.point[1], p.point[2]}; }

// The turn of both commands: E -> T becomes +y, the view tips to look
// level along it with z up, and E lands on the window's middle.
mat4 LevelLook(point eye, point target) {
  const double x = angle(eye, target);
  const point c{ScreenBox.centre.x, ScreenBox.centre.y, 0};
  mat4 m;
  settran(m, -eye.x, -eye.y, -eye.z);
  catrotate(m, kHalfPi - x, 2);
  catrotate(m, -kHalfPi, 0);
  cattran(m, eye.x, eye.y, eye.z);
  cattran(m, -(eye.x - c.x), -(eye.y - c.y), -(eye.z - c.z));
  return m;
}

std::string FieldText(const uint8_t* s) {
  const size_t n = std::min<size_t>(s[0], kViewNameMax);
  return std::string(reinterpret_cast<const char*>(s + 1), n);
}

// The eye marker while the target is picked, or a plain rubber line when
// the drawing asks for no dynamic shapes.
void StartTargetDrag(point eye) {
  Cursor().ref_point = point{eye.x, eye.y, 0};
  if (SvDragFeedback()) {
    Cursor().rubber_line = 0;
    drag_mode_set(-kDragEyeMarker, 1);
  } else {
    drag_mode_set(0, 0);
    Cursor().rubber_line = 1;
  }
}

void StopDrag() {
  drag_mode_set(0, 0);
  Cursor().rubber_line = 0;
}

// ---- entity mode: the eye where two line-like entities meet ----

// The two defining points of a line-like entity; false for any other kind.
bool LinePoints(const EntRecord& e, point& p, point& q) {
  switch (e.kind) {
    case kEntLine:
    case kEntLine3D:
    case kEntConstLine: {
      const EntLine l = e.line;
      p = l.p1;
      q = l.p2;
      return true;
    }
    case kEntDimension: {
      std::array<point, 10> box{};
      txt_box_pts(e, box, false, false);
      p = box[2];
      q = box[3];
      return true;
    }
    case kEntWall: return WallFirstPoints(e, p, q);
    default: return false;
  }
}

double FoldToPi(double a) {
  while (a > kPi) a -= kPi;
  return a;
}

// The entity nearest the pick among those on layers that are on.
bool PickNearest(point at, EntRecord& e) {
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkLayersOn);
  return ent_pick_near(e, at, m, 0, true);
}

void SaveCursorState(ElevationRecord& r) {
  r.savedRotation = Cursor().snap_rotation;
  r.savedAnchors[0] = Cursor().ref_point;
  r.savedAnchors[1] = Drag().drag_pts[1];
}

void RestoreCursorState(const ElevationRecord& r) {
  Cursor().snap_rotation = r.savedRotation;
  Cursor().ref_point = r.savedAnchors[0];
  Drag().drag_pts[1] = r.savedAnchors[1];
}

}  // namespace

// ---- the view operations ------------------------------------------------------------------

void view_slotcentre(int32_t slot, point& centre) {
  ViewRecord v;
  view_init(v);
  if (!view_readslot(v, slot)) view_getcurr(v);
  centre = v.eyePnt;
}

void view_setslotheight(double z) {
  ViewRecord v;
  view_init(v);
  if (!view_readslot(v, kViewParallel)) view_getcurr(v);
  point c = v.eyePnt;
  c.z = z;
  v.eyePnt = c;
  view_setcurr(v, true, true);
}

void view_elevation(point eye, point target) {
  ViewRecord v;
  view_init(v);
  if (!view_readslot(v, kViewParallel)) view_getcurr(v);
  v.mode = kViewParallel;
  const mat4 m = LevelLook(eye, target);
  view_syncslot(v);
  view_setmatrix(v, m);
  view_setcurr(v, true, true);
}

void view_editplane(point eye, point target) {
  view_setmodein(kViewParallel, false);
  ViewRecord v;
  view_init(v);
  view_getcurr(v);
  const mat4 turn = LevelLook(eye, target);
  const mat4 cur = v.curMat;
  mat4 m;
  matmmat(cur, turn, m);
  view_setmatrix(v, m);
  view_setcurr(v, true, true);
}

void angle_mod_quarter(double& a) {
  if (!std::isfinite(a)) return;
  while (a < 0) a += kTwoPi;
  while (a > kHalfPi) a -= kHalfPi;
}

void elev_marker_drag(const point& cursor, uint8_t /*draw*/) {
  const point anchor = Cursor().ref_point;
  const point a0{anchor.x, anchor.y, 0};
  if (std::fabs(cursor.x - a0.x) < kSame && std::fabs(cursor.y - a0.y) < kSame) return;
  const double width = ScreenBox.right - ScreenBox.left;
  const double height = ScreenBox.top - ScreenBox.bottom;
  const double a = 0.025 * width;
  const double s = a / 2;
  const double len = 2 * std::hypot(width, height);
  const double d = std::hypot(cursor.x - a0.x, cursor.y - a0.y);
  const double zb = SavevarZBase(), zt = SavevarZHeight();
  mat4 turn;
  setrotabout(turn, a0, 2, angle(a0, cursor));
  auto line = [&](double x1, double y1, double x2, double y2) {
    point p, q;
    pnt_xform(point{a0.x + x1, a0.y + y1, 0}, p, turn);
    pnt_xform(point{a0.x + x2, a0.y + y2, 0}, q, turn);
    drag_line2(p, q);
  };
  line(0, 0, d - a, 0);
  line(d, 0, d - a, s);
  line(d - a, s, d - a, -s);
  line(d - a, -s, d, 0);
  line(0, len, 0, -len);
  line(-zb, 0, -zt, 0);
  line(-zb, -s, -zb, s);
  line(-zt, -s, -zt, s);
}

// ---- the elevation command ------------------------------------------------------------------

namespace {

void ElevationMainLabels() {
  Lblsinit();
  Lblseti(1, -258);
  Lblseti(3, -14);
  Lblseti(4, -15);
  Lblseti(5, -16);
  Lblseti(6, -252);
  Lblseti(19, -35);
  lblson1();
}

int32_t ElevationEnd(ElevationRecord& r) {
  StopDrag();
  if (r.entityMode) unhilite_all(true, true, false);
  RestoreCursorState(r);
  r.entityMode = 0;
  r.state = kElevEnd;
  return kResultDone;
}

int32_t ElevationShow(ElevationRecord& r) {
  int32_t next = kResultDone;
  switch (r.state) {
    case kElevMenu:
      StopDrag();
      ElevationMainLabels();
      wrtlvli(kLabelElevationLevel);
      wrtmsgi(kMsgElevationMenu, true);
      callGetpoint(5, &r.request.pick, 0, &next);
      return next;
    case kElevEye:
      StopDrag();
      Lblsinit();
      Lblseti(1, -94);
      lblsetti(5, kLabelEntityModeLevel, r.entityMode != 0);
      lblson1();
      wrtlvli(kLabelElevationLevel);
      wrtmsgi(kMsgElevationEye, true);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kElevTarget:
      Lblsinit();
      Lblseti(1, -94);
      lblson1();
      wrtlvli(kLabelElevationLevel);
      wrtmsgi(kMsgElevationTarget, true);
      StartTargetDrag(r.eye);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kElevHeight:
      StopDrag();
      ElevationMainLabels();
      wrtlvli(kLabelElevationLevel);
      callGetDis(kMsgEyeHeight, &r.slotCentre.z, 0, &r.request.value, &next);
      return next;
    case kElevOtherKey:
      StopDrag();
      callGlobalesc(r.request.forward.value, &r.request.forward, &next);
      return next;
    case kElevName:
      StopDrag();
      Lblsinit();
      lblson1();
      wrtlvli(kLabelElevationLevel);
      wrtmsgi(kMsgElevationViewName, true);
      r.request.field = FieldRequest{};
      callDgetstr132(r.viewName, kViewNameMax, &r.request.field, &next);
      return next;
    case kElevFirstLine:
    case kElevSecondLine:
      StopDrag();
      Lblsinit();
      lblson1();
      wrtlvli(kLabelEntityModeLevel);
      wrtmsgi(r.state == kElevFirstLine ? kMsgFirstLine : kMsgSecondLine, true);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    default:
      return ElevationEnd(r);
  }
}

// A key the state has no use for goes to the global key handler; function
// keys without a meaning are ignored.
int32_t ElevationOtherKey(ElevationRecord& r, int32_t key) {
  if (isFnKey(key)) return ElevationShow(r);
  r.returnState = r.state;
  r.request.forward.value = key;
  r.state = kElevOtherKey;
  return ElevationShow(r);
}

void StandardElevation(int32_t mode) {
  view_mode_set(mode);
  // They are parallel views: the recorded projection is the parallel one.
  SetSvViewMode(kViewParallel);
  view_install_matrices();
}

int32_t ElevationMenuKey(ElevationRecord& r, int32_t key) {
  switch (key) {
    case kKeyF1:
      r.returnState = kElevMenu;
      r.state = kElevEye;
      break;
    case kKeyF3: StandardElevation(7); break;
    case kKeyF4: StandardElevation(8); break;
    case kKeyF5: StandardElevation(5); break;
    case kKeyF6: StandardElevation(6); break;
    case kKeyShiftF9:
      std::memset(r.viewName, 0, sizeof r.viewName);
      r.state = kElevName;
      break;
    case kKeyExitCode: return ElevationEnd(r);
    default:
      if (isFnKey(key)) break;
      r.returnState = kElevMenu;
      r.request.forward.value = key;
      r.state = kElevOtherKey;
      break;
  }
  return ElevationShow(r);
}

// The first line of entity mode: its points and direction kept, highlighted.
void FirstLine(ElevationRecord& r, point at) {
  unhilite_all(true, true, false);
  EntRecord e;
  if (!PickNearest(at, e)) return;
  point p, q;
  if (!LinePoints(e, p, q)) {
    wrterri(kMsgNotALine, true);
    r.entityMode = 0;
    r.state = kElevMenu;
    return;
  }
  r.firstPts[0] = p;
  r.firstPts[1] = q;
  r.firstAngle = FoldToPi(angle(q, p));
  hi_lite(true, e, true, true);
  r.state = kElevSecondLine;
}

// The second line: where the two meet is the eye, the cursor turned to
// the middle of their directions.
void SecondLine(ElevationRecord& r, point at) {
  EntRecord e;
  if (!PickNearest(at, e)) return;
  point p, q;
  if (!LinePoints(e, p, q)) {
    wrterri(kMsgNotALine, true);
    return;
  }
  unhilite_all(true, true, false);
  const double a2 = FoldToPi(angle(p, q));
  point x;
  if (!intr_lines_tol(r.firstPts[0], r.firstPts[1], p, q, x, kLineTolerance)) {
    wrterri(kMsgParallelLines, true);
    return;
  }
  x.z = 0;
  double turn = (r.firstAngle + a2) / 2;
  angle_mod_quarter(turn);
  SnapRotation rot = r.savedRotation;
  rot.active = 1;
  rot.angle = turn;
  Cursor().snap_rotation = rot;
  EntRecord mark;
  ent_init(mark, kEntPoint);
  EntMarker m = mark.marker;
  m.p1 = x;
  m.p2 = x;
  mark.marker = m;
  ent_draw_dl(mark, 1, false);
  r.eye = x;
  Cursor().ref_point = x;
  Drag().drag_pts[1] = x;
  r.state = kElevTarget;
}

void ApplyElevation(ElevationRecord& r) {
  const double dx = r.target.x - r.eye.x, dy = r.target.y - r.eye.y;
  const double px = ScreenBox.pixel;
  if (dx * dx + dy * dy <= px * px) {
    wrterri(kMsgEyeTooClose, true);
    r.state = kElevEye;
    return;
  }
  StopDrag();
  point c;
  view_slotcentre(kViewParallel, c);
  r.eye.z = c.z;
  view_elevation(r.eye, r.target);
  SetSvViewMode(kViewParallel);
  if (r.entityMode) {
    RestoreCursorState(r);
    r.entityMode = 0;
  }
  r.state = kElevMenu;
}

}  // namespace

int32_t ElevationCommand(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(ElevationRecord));
    return kResultDone;
  }
  auto& r = *static_cast<ElevationRecord*>(*record);
  if (action == kActionCancel) return ElevationEnd(r);
  if (action == kActionEnter) {
    r.state = kElevMenu;
    r.entityMode = 0;
    SaveCursorState(r);
    return ElevationShow(r);
  }
  switch (r.state) {
    case kElevMenu: {
      const PointRequest& pick = r.request.pick;
      if (pick.kind != 0) return ElevationMenuKey(r, pick.key);
      return ElevationShow(r);
    }
    case kElevEye: {
      const PointRequest& pick = r.request.pick;
      if (pick.kind == 0) {
        r.eye = RequestPoint(pick);
        r.state = kElevTarget;
      } else if (pick.key == kKeyF1) {
        view_slotcentre(kViewParallel, r.slotCentre);
        r.returnState = kElevEye;
        r.state = kElevHeight;
      } else if (pick.key == kKeyF5) {
        r.entityMode = r.entityMode ? 0 : 1;
        if (r.entityMode)
          r.state = kElevFirstLine;
        else
          Cursor().snap_rotation = r.savedRotation;
      } else if (pick.key == kKeyExitCode) {
        r.state = kElevMenu;
      } else {
        return ElevationOtherKey(r, pick.key);
      }
      return ElevationShow(r);
    }
    case kElevTarget: {
      const PointRequest& pick = r.request.pick;
      if (pick.kind == 0) {
        r.target = RequestPoint(pick);
        ApplyElevation(r);
      } else if (pick.key == kKeyF1) {
        view_slotcentre(kViewParallel, r.slotCentre);
        r.returnState = kElevTarget;
        r.state = kElevHeight;
      } else if (pick.key == kKeyExitCode) {
        StopDrag();
        RestoreCursorState(r);
        r.entityMode = 0;
        r.state = kElevEye;
      } else {
        return ElevationOtherKey(r, pick.key);
      }
      return ElevationShow(r);
    }
    case kElevHeight:
      // A height that is no number is refused: the view stays as it was.
      if (std::isfinite(r.slotCentre.z)) view_setslotheight(r.slotCentre.z);
      r.state = r.returnState;
      return ElevationShow(r);
    case kElevOtherKey:
      r.state = r.returnState;
      return ElevationShow(r);
    case kElevName: {
      const std::string name = FieldText(r.viewName);
      // A name the drawing refuses keeps the field for another try.
      if (r.request.field.answerKind == 0 && !name.empty() && !AddNamedView(name)) return ElevationShow(r);
      r.state = kElevMenu;
      return ElevationShow(r);
    }
    case kElevFirstLine:
    case kElevSecondLine: {
      const PointRequest& pick = r.request.pick;
      if (pick.kind == 0) {
        if (r.state == kElevFirstLine)
          FirstLine(r, RequestPoint(pick));
        else
          SecondLine(r, RequestPoint(pick));
      } else if (pick.key == kKeyExitCode) {
        if (r.state == kElevFirstLine) {
          r.entityMode = 0;
          r.state = kElevEye;
        } else {
          unhilite_all(true, true, false);
          r.state = kElevFirstLine;
        }
      }
      return ElevationShow(r);
    }
    default:
      return ElevationEnd(r);
  }
}

// ---- the edit-plane command ------------------------------------------------------------------

namespace {

void EditPlaneLabels() {
  Lblsinit();
  Lblseti(1, -94);
  Lblseti(18, -479);
  Lblseti(19, -35);
  Lblseti(20, kExitLabel);
  lblson1();
  wrtlvli(kLabelEditPlaneLevel);
}

int32_t EditPlaneEnd(EditPlaneRecord& r) {
  StopDrag();
  r.state = kPlaneEnd;
  return kResultDone;
}

int32_t EditPlaneShow(EditPlaneRecord& r) {
  int32_t next = kResultDone;
  switch (r.state) {
    case kPlaneEye:
    case kPlaneTarget:
      EditPlaneLabels();
      wrtmsgi(r.state == kPlaneEye ? kMsgEditPlaneEye : kMsgEditPlaneTarget, true);
      if (r.state == kPlaneTarget)
        StartTargetDrag(r.eye);
      else
        StopDrag();
      callGetpoint(1, &r.request.pick, 0, &next);
      return next;
    case kPlaneHeight:
      StopDrag();
      EditPlaneLabels();
      wrtlvli(kLabelElevationLevel);
      callGetDis(kMsgEyeHeight, &r.slotCentre.z, 0, &r.request.value, &next);
      return next;
    case kPlaneOtherKey:
      StopDrag();
      callGlobalesc(r.request.forward.value, &r.request.forward, &next);
      return next;
    case kPlaneName:
      StopDrag();
      Lblsinit();
      lblson1();
      wrtlvli(kLabelEditPlaneLevel);
      wrtmsgi(kMsgElevationViewName, true);
      r.request.field = FieldRequest{};
      callDgetstr132(r.viewName, kViewNameMax, &r.request.field, &next);
      return next;
    default:
      return EditPlaneEnd(r);
  }
}

int32_t EditPlaneKey(EditPlaneRecord& r, int32_t key) {
  switch (key) {
    case kKeyF1:
      view_slotcentre(kViewParallel, r.slotCentre);
      r.returnState = r.state;
      r.state = kPlaneHeight;
      break;
    case kKeyShiftF8:
      view_resetparallel();
      wrterri(kMsgControlsReset, true);
      break;
    case kKeyShiftF9:
      std::memset(r.viewName, 0, sizeof r.viewName);
      r.returnState = r.state;
      r.state = kPlaneName;
      break;
    case kKeyExitCode:
      if (r.state == kPlaneEye) return EditPlaneEnd(r);
      r.state = kPlaneEye;
      break;
    default:
      if (isFnKey(key)) break;
      r.returnState = r.state;
      r.request.forward.value = key;
      r.state = kPlaneOtherKey;
      break;
  }
  return EditPlaneShow(r);
}

}  // namespace

int32_t EditPlaneCommand(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(EditPlaneRecord));
    return kResultDone;
  }
  auto& r = *static_cast<EditPlaneRecord*>(*record);
  if (action == kActionCancel) return EditPlaneEnd(r);
  if (action == kActionEnter) {
    r.state = kPlaneEye;
    view_mode_set(kViewParallel);
    return EditPlaneShow(r);
  }
  switch (r.state) {
    case kPlaneEye:
    case kPlaneTarget: {
      const PointRequest& pick = r.request.pick;
      if (pick.kind != 0) return EditPlaneKey(r, pick.key);
      if (r.state == kPlaneEye) {
        r.eye = RequestPoint(pick);
        r.state = kPlaneTarget;
      } else {
        r.target = RequestPoint(pick);
        StopDrag();
        point c;
        view_slotcentre(kViewParallel, c);
        r.eye.z = c.z;
        view_editplane(r.eye, r.target);
        r.state = kPlaneEye;
      }
      return EditPlaneShow(r);
    }
    case kPlaneHeight:
      if (std::isfinite(r.slotCentre.z)) view_setslotheight(r.slotCentre.z);
      r.state = r.returnState;
      return EditPlaneShow(r);
    case kPlaneOtherKey:
      r.state = r.returnState;
      return EditPlaneShow(r);
    case kPlaneName: {
      const std::string name = FieldText(r.viewName);
      if (r.request.field.answerKind == 0 && !name.empty() && !AddNamedView(name)) return EditPlaneShow(r);
      r.state = r.returnState;
      return EditPlaneShow(r);
    }
    default:
      return EditPlaneEnd(r);
  }
}

void RegisterElevationViews() {
  RegisterStateProc(kMenuElevation, &ElevationCommand);
  RegisterStateProc(kMenuEditPlane, &EditPlaneCommand);
  set_drag_routine(kDragEyeMarker, &elev_marker_drag);
}

}  // namespace krvn
