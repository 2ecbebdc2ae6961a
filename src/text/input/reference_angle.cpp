#include "core/math_constants.h"
#include "text/input/reference_angle.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/text_composers.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/iteration_modes.h"
#include "database/object_entities.h"
#include "database/address_space.h"
#include "database/poly_vertices.h"
#include "commands/entity_highlight.h"
#include "display/entity_pick.h"
#include "display/redraw.h"
#include "display/view_routines.h"
#include "geometry/intersections.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"
#include "text/paragraph/para_text.h"

namespace krvn {

namespace {

constexpr int32_t kReferenceAngleLabelExit = 233;
constexpr int32_t kMsgReference = 1623;
constexpr int32_t kMsgTooManyDivisions = 211;
constexpr int32_t kMsgDivisionAngle = 212;
constexpr int32_t kMsgDivisionAngleEnd = 924;
constexpr int32_t kMsgNotALine = 447;
constexpr int32_t kReferenceAngleMsgParallel = 516;

enum : int32_t { kReferenceAngleDone = 0, kReferenceAngleMain = 1, kDivisions = 2, kSecondLine = 3, kFirstPoint = 4, kSecondPoint = 5 };

struct RefAngleState {
  int32_t step;
  uint8_t bisector;
  double firstAngle;
  point firstLine[2];
  point first;
  point savedRef;
  uint8_t savedRubber;
  int32_t divisions;
  union {
    PointRequest point;
    IntRequest integer;
  } request;
};

point PickedReferenceAngle(const PointRequest& p) { return point{p.point[0], p.point[1], p.point[2]}; }

void ReportReferenceAngle(double a, bool reduce) {
  if (reduce) {
    while (a < 0) a += 2 * kPi;
    while (a > kPi / 2) a -= kPi / 2;
  }
  std::string s = msg_get(kMsgReference);
  strcat_ang(s, 80, false, a);
  wrterr(s, true);
}

void SetReference(double a) {
  SnapRotation& s = Cursor().snap_rotation;
  s.active = 1;
  s.angle = a;
  s.count = SavevarRefAngleDivisions();
}

// The objects' first two points: walls, doors, windows, cut-outs.
bool ObjectLine(const EntRecord& e, point& a, point& b) {
  const TKVEntityObj* o = ObjectFromId(EntObjectPart(e.obj).obj);
  return o && o->points.Count() >= 2 && o->points.GetPoint(0, a) && o->points.GetPoint(1, b);
}

// A line of a bisector: lines, walls and dimensions (its text-box edge).
bool BisectorLine(const EntRecord& e, point& a, point& b) {
  switch (e.kind) {
    case kEntLine:
    case kEntLine3D:
    case kEntConstLine: {
      const EntLine l = e.line;
      a = l.p1;
      b = l.p2;
      return true;
    }
    case kEntWall: return ObjectLine(e, a, b);
    case kEntDimension: {
      std::array<point, 10> pts;
      txt_box_pts(e, pts, false, false);
      a = pts[2];
      b = pts[3];
      return true;
    }
    default: return false;
  }
}

bool PickNear(point at, bool layerSearch, EntRecord& e) {
  ModeRecord m;
  if (layerSearch) {
    mode_init1(m);
  } else {
    mode_init(m);
    mode_lyr(m, kWalkLayersOn);
  }
  return ent_pick_near(e, at, m, 0, true);
}

void FromEntity(point at) {
  unhilite_all(false, true, false);
  EntRecord e;
  if (!PickNear(at, false, e)) return;
  double a = 0;
  if (!RefAngleOfEntity(e, at, a)) return;
  Cursor().ref_point = at;
  hi_lite(true, e, false, false);
  while (a >= kPi) a -= kPi;
  while (a < 0) a += kPi;
  SetReference(a);
  ReportReferenceAngle(a, true);
}

void BisectorPick(RefAngleState& r, point at, bool second) {
  if (second) unhilite_all(false, true, false);
  EntRecord e;
  point a, b;
  if (!PickNear(at, true, e)) {
    if (second) r.bisector = 0;
    return;
  }
  if (!BisectorLine(e, a, b)) {
    wrterri(kMsgNotALine, true);
    r.bisector = 0;
    r.step = kReferenceAngleMain;
    return;
  }
  double ang = second ? angle(a, b) : atan2_snap(a.x - b.x, a.y - b.y);
  while (ang > kPi) ang -= kPi;
  if (!second) {
    r.firstAngle = ang;
    r.firstLine[0] = a;
    r.firstLine[1] = b;
    hi_lite(true, e, false, false);
    r.step = kSecondLine;
    return;
  }
  r.bisector = 0;
  r.step = kReferenceAngleMain;
  point x;
  if (!intr_lines_tol(r.firstLine[0], r.firstLine[1], a, b, x, 1e-24)) {
    wrterri(kReferenceAngleMsgParallel, true);
    return;
  }
  const double ref = (r.firstAngle + ang) / 2;
  SetReference(ref);
  EntRecord marker;
  EntInitDefault(marker, kEntPoint, 0);
  EntMarker mk = marker.marker;
  mk.p1 = point{x.x, x.y, SavevarZBase()};
  mk.p2 = mk.p1;
  marker.marker = mk;
  ent_draw_dl(marker, 1, false);
  ReportReferenceAngle(ref, true);
}

void LeaveReferenceAngle(const RefAngleState& r) {
  unhilite_all(false, true, false);
  Cursor().ref_point = r.savedRef;
  Cursor().rubber_line = r.savedRubber;
}

}  // namespace

bool ent_nearest_segment(const EntRecord& e, point p, point& a, point& b) {
  switch (e.kind) {
    case kEntLine:
    case kEntLine3D:
    case kEntConstLine: {
      const EntLine l = e.line;
      a = l.p1;
      b = l.p2;
      return true;
    }
    case kEntWall:
    case kEntDoor:
    case kEntWindow:
    case kEntCutOut: return ObjectLine(e, a, b);
    case kEntPolyline: {
      const std::vector<PvertRecord> v = polyvert_readchain(ActiveAddrSpace(), EntPolyline{e.pline}.vfirst);
      const size_t n = v.size();
      if (n < 2) return false;
      const bool closed = EntPolyline{e.pline}.closed != 0;
      double best = 0;
      bool found = false;
      for (size_t i = 0; i + 1 < n || (closed && i < n); ++i) {
        const point s = v[i].pnt, t = v[(i + 1) % n].pnt;
        const double d = dis_from_seg(s, t, p);
        if (!found || d < best) {
          best = d;
          a = s;
          b = t;
          found = true;
        }
      }
      return found;
    }
    default: return false;
  }
}

bool RefAngleOfEntity(const EntRecord& e, point picked, double& a) {
  point s, t;
  switch (e.kind) {
    case kEntLine:
    case kEntLine3D:
    case kEntConstLine:
    case kEntPolyline:
    case kEntWall:
    case kEntDoor:
    case kEntWindow:
    case kEntCutOut:
      if (!ent_nearest_segment(e, picked, s, t)) return false;
      a = angle(s, t);
      return true;
    case kEntCircle:
    case kEntArc: {
      const EntCircle c = e.circle;
      a = vec_angle(picked.x - c.centre.x, picked.y - c.centre.y) + kPi / 2;
      return true;
    }
    case kEntText: a = EntText{e.text}.angle; return true;
    case kEntDimension: {
      std::array<point, 10> pts;
      txt_box_pts(e, pts, false, false);
      a = angle(pts[2], pts[3]);
      return true;
    }
    case kEntSymbol:
    case kEntXRef: {
      mat4 m;
      std::memcpy(&m, reinterpret_cast<const uint8_t*>(&e) + offsetof(EntRecord, matrix), sizeof m);
      a = mat_rotang(m);
      return true;
    }
    case kEntPlainText:
    case kEntRtfText: {
      auto* t = dynamic_cast<TKVRTFText*>(ObjectFromId(EntObjectPart(e.obj).obj));
      if (!t) return false;
      a = ParaBlock1{t->Block1}.Angle;
      return true;
    }
    default: return false;
  }
}

int32_t ReferenceAngleMenu(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(RefAngleState));
    return kResultDone;
  }
  RefAngleState& r = *static_cast<RefAngleState*>(*record);
  if (action == kActionCancel) {
    LeaveReferenceAngle(r);
    return kResultDone;
  }
  if (action == kActionEnter) {
    r = RefAngleState{};
    r.savedRef = Cursor().ref_point;
    r.savedRubber = Cursor().rubber_line;
    if (SavevarRefAngleDivisions() < 1) {
      SetSavevarRefAngleDivisions(4);
      Cursor().snap_rotation.count = 4;
    }
    r.step = kReferenceAngleMain;
  } else {
    const PointRequest& p = r.request.point;
    const bool isPoint = p.kind == 0;
    const int32_t key = p.kind == 2 ? p.key : 0;
    const bool exitKey = key == kKeyExitCode;
    switch (r.step) {
      case kReferenceAngleMain:
        if (isPoint) {
          if (r.bisector) BisectorPick(r, PickedReferenceAngle(p), false);
          else FromEntity(PickedReferenceAngle(p));
        } else if (exitKey) {
          r.step = kReferenceAngleDone;
        } else {
          switch (FnKeyConv(key)) {
            case 1: r.bisector = 1; break;
            case 2: r.step = kDivisions; break;
            case 3:
              if (Cursor().snap_rotation.active) {
                Cursor().snap_rotation.active = 0;
                Cursor().snap_rotation.angle = 0;
              }
              break;
            case 4: r.step = kFirstPoint; break;
            default: break;
          }
        }
        break;
      case kDivisions: {
        int32_t n = r.divisions;
        if (n == 0) n = 4;
        if (n > kRefAngleMaxDivisions) {
          wrterri(kMsgTooManyDivisions, true);
          n = kRefAngleMaxDivisions;
        } else if (n > 0) {
          std::string s = msg_get(kMsgDivisionAngle);
          strcat_ang(s, 80, false, 2 * kPi / n);
          wrterr(s + msg_get(kMsgDivisionAngleEnd), true);
        }
        if (n < 1) n = 4;
        SetSavevarRefAngleDivisions(n);
        Cursor().snap_rotation.count = n;
        r.step = kReferenceAngleMain;
        break;
      }
      case kSecondLine:
        if (isPoint) {
          BisectorPick(r, PickedReferenceAngle(p), true);
        } else if (exitKey) {
          r.bisector = 0;
          r.step = kReferenceAngleMain;
        }
        break;
      case kFirstPoint:
        if (isPoint) {
          r.first = PickedReferenceAngle(p);
          r.step = kSecondPoint;
        } else if (exitKey) {
          r.step = kReferenceAngleMain;
        }
        break;
      case kSecondPoint:
        Cursor().rubber_line = 0;
        if (isPoint) {
          const double a = angle(r.first, PickedReferenceAngle(p));
          SetReference(a);
          ReportReferenceAngle(a, false);
          r.step = kReferenceAngleMain;
        } else if (exitKey) {
          r.step = kFirstPoint;
        }
        break;
      default: r.step = kReferenceAngleDone; break;
    }
  }
  int32_t next = kResultDone;
  switch (r.step) {
    case kReferenceAngleMain:
      Lblsinit();
      if (r.bisector) {
        Lblseti(20, kReferenceAngleLabelExit);
        lblson1();
        wrtlvli(534);
        wrtmsgi(514, true);
      } else {
        Lblseti(1, 534);
        Lblseti(2, 204);
        if (Cursor().snap_rotation.active) Lblseti(3, 231);
        Lblseti(4, 1272);
        Lblseti(20, kReferenceAngleLabelExit);
        lblson1();
        wrtlvli(541);
        wrtmsgi(1157, true);
      }
      callGetpoint(5, &r.request.point, 0, &next);
      return next;
    case kDivisions:
      wrtlvli(204);
      r.divisions = SavevarRefAngleDivisions();
      if (r.divisions == 0) r.divisions = 4;
      callGetint(210, &r.divisions, 2, 1, &r.request.integer, &next);
      return next;
    case kSecondLine:
      wrtmsgi(515, true);
      callGetpoint(5, &r.request.point, 0, &next);
      return next;
    case kFirstPoint:
    case kSecondPoint:
      Lblsinit();
      Lblseti(20, kReferenceAngleLabelExit);
      lblson1();
      wrtmsgi(r.step == kFirstPoint ? 4655 : 4656, true);
      if (r.step == kSecondPoint) {
        Cursor().ref_point = r.first;
        Cursor().rubber_line = 1;
      }
      callGetpoint(5, &r.request.point, 0, &next);
      return next;
    default:
      LeaveReferenceAngle(r);
      return kResultDone;
  }
}

void RegisterReferenceAngleState() { RegisterStateProc(kMenuReferenceAngle, &ReferenceAngleMenu); }

}  // namespace krvn
