#include "edit2d/chamfer_command.h"

#include <cmath>
#include <string>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/request_functions.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/short_strings.h"
#include "core/text_composers.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/undo_buffer.h"
#include "commands/entity_highlight.h"
#include "display/redraw.h"
#include "architecture/walls.h"
#include "database/entity_copy.h"
#include "database/object_entities.h"
#include "edit2d/cleanup_common.h"
#include "edit2d/corner_geometry.h"
#include "edit2d/corner_picks.h"
#include "edit2d/fillet_command.h"
#include "commands/selection.h"
#include "edit2d/wall_corners.h"

namespace krvn {

namespace {

constexpr int32_t kCaptionChamfer = 396;
constexpr int32_t kLabelDistances = 402;
constexpr int32_t kPromptFirst = 931;
constexpr int32_t kPromptSecond = 932;
constexpr int32_t kPromptDist1 = 933;
constexpr int32_t kPromptDist2 = 934;
constexpr int32_t kMsgFirstDist = 952;
constexpr int32_t kMsgSecondDist = 953;

enum : int32_t { kStepDone = 0, kStepFirst = 1, kStepSecond = 2, kStepDist1 = 3, kStepDist2 = 4 };

void Labels() {
  Lblsinit();
  Lblseti(1, kLabelDistances);
  lblsetti(2, kLabelTrimToggle, SavevarFilletTrim());
  lblsetti(6, kLabelLayerSearch, SavevarLayerSearch());
  lblson1();
}

bool chamfer_pick(point p, EntRecord& e) { return CornerPick(p, e, {kEntLine, kEntWall}); }

void OnKey(ChamferState& r, int32_t key, int32_t exitTarget) {
  switch (key) {
    case kKeyF1:
      r.savedStep = r.step;
      r.dist = SavevarChamferDist1();
      r.step = kStepDist1;
      break;
    case kKeyF1 + 1: ToggleFilletTrim(); break;
    case kKeyF1 + 5: ToggleLayerSearch(); break;
    case kKeyExitCode: r.step = exitTarget; break;
    default: break;
  }
}

int32_t Show(ChamferState& r) {
  int32_t next = kResultDone;
  wrtlvli(kCaptionChamfer);
  switch (r.step) {
    case kStepFirst:
      Labels();
      wrtmsgi(kPromptFirst, true);
      unhilite_all(true, true, false);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kStepSecond:
      Labels();
      wrtmsgi(kPromptSecond, true);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kStepDist1:
      callGetDis_r(kPromptDist1, &r.dist, 1, &next, &r.request.dis);
      return next;
    case kStepDist2:
      callGetDis_r(kPromptDist2, &r.dist, 1, &next, &r.request.dis);
      return next;
    default:
      unhilite_all(true, true, false);
      r.step = kStepDone;
      return kResultDone;
  }
}

// A typed distance: taken when sane, else refused with the one in force
// kept.
bool TakeDistance(double v, void (*set)(double)) {
  if (!SaneLength(v)) {
    wrterri(kMsgCornerValueTooLarge, true);
    return false;
  }
  set(std::fabs(v));
  return true;
}

// The bevel of two smart walls at their first segments: a new wall of two
// points, copied from the first wall with an object of its own.
void chamfer_walls(ChamferState& r) {
  EntRecord w1, w2;
  if (!ent_get(w1, r.first.addr, true) || !ent_get(w2, r.second.addr, true)) return;
  if (!SmartWallSound(w1) || !SmartWallSound(w2)) return;
  TKVWalls* o1 = CleanupWallOf(w1);
  TKVWalls* o2 = CleanupWallOf(w2);
  point a0, a1, b0, b1;
  o1->points.GetPoint(0, a0);
  o1->points.GetPoint(1, a1);
  o2->points.GetPoint(0, b0);
  o2->points.GetPoint(1, b1);
  corner::Corner c;
  if (!corner::corner_2lines(a0, a1, b0, b1, r.pick1, r.pick2, c)) return;
  const double d1 = SavevarChamferDist1(), d2 = SavevarChamferDist2();
  const point p1{c.x.x - d1 * std::cos(c.d1), c.x.y - d1 * std::sin(c.d1), 0};
  const point p2{c.x.x - d2 * std::cos(c.d2), c.x.y - d2 * std::sin(c.d2), 0};
  if (SavevarFilletTrim()) {
    wall_set_end(w1, c.f1, p1);
    wall_set_end(w2, c.f2, p2);
  }
  if (d1 == 0.0 && d2 == 0.0) return;
  const lgl_addr layer = SavevarCurrentLayer();
  lyr_endgroup(layer);
  // A copy of the first wall's record alone would share its object: the new
  // wall is copied with an object of its own.
  EntRecord bevel;
  if (!ent_get(w1, r.first.addr, true) || !ent_copy(w1, bevel, true, false)) return;
  if (TKVWalls* o = CleanupWallOf(bevel)) {
    const double z = objent_basez(o);
    while (o->points.Count() > 2) o->points.Delete(o->points.Count() - 1);
    o->points.SetPoint(0, point{p1.x, p1.y, z});
    o->points.SetPoint(1, point{p2.x, p2.y, z});
    if (!c.f1) wall_flip(*o);
    StoreWall(bevel);
  }
  lyr_endgroup(layer);
}

}  // namespace

void chamfer_msg() {
  std::string s;
  strcpyi(s, 255, kMsgFirstDist);
  strcat_dis(s, 255, SavevarChamferDist1());
  strcati(s, 255, kMsgSecondDist);
  strcat_dis(s, 255, SavevarChamferDist2());
  wrterr(s, true);
}

void chamfer_do(ChamferState& r) {
  if (!ent_unchanged(r.first)) return;
  if (eq_lgl_addr(r.first.addr, r.second.addr)) {
    wrterri(kMsgSameEntityTwice, true);
    return;
  }
  if (r.first.kind != r.second.kind) {
    wrterri(kMsgChamferKinds, true);
    return;
  }
  if (r.first.kind == kEntWall) {
    chamfer_walls(r);
    return;
  }
  if (r.first.kind != kEntLine) return;
  const lgl_addr a1 = r.first.addr;
  ent_get(r.first, a1, false);
  corner::Corner c;
  if (!corner::corner_2lines_ent(r.first, r.second, r.pick1, r.pick2, c)) return;
  const double d1 = SavevarChamferDist1(), d2 = SavevarChamferDist2();
  const point p1{c.x.x - d1 * std::cos(c.d1), c.x.y - d1 * std::sin(c.d1), 0};
  const point p2{c.x.x - d2 * std::cos(c.d2), c.x.y - d2 * std::sin(c.d2), 0};
  corner::lines_to_points(r.first, r.second, c.f1, SavevarFilletTrim(), p2, p1, c.f2);
  if (d1 == 0.0 && d2 == 0.0) return;
  const lgl_addr layer = SavevarCurrentLayer();
  lyr_endgroup(layer);
  EntRecord bevel;
  EntInitDefault(bevel, kEntLine, 0);
  bevel.line.p1 = point{p1.x, p1.y, SavevarZBase()};
  bevel.line.p2 = point{p2.x, p2.y, SavevarZHeight()};
  const EntProps props = CurrentState()->props;
  if (ent_add2lyr(bevel, props, layer)) ent_draw_dl(bevel, 1, true);
  lyr_endgroup(layer);
}

int32_t chamfer_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(ChamferState));
    return kResultDone;
  }
  ChamferState& r = OwnRecord<ChamferState>(record);
  if (action == kActionCancel) {
    r.step = kStepDone;
    return kResultDone;
  }
  if (action == kActionEnter) {
    r.step = kStepFirst;
    chamfer_msg();
    return Show(r);
  }
  const PointRequest& p = r.request.pick;
  switch (r.step) {
    case kStepFirst:
      if (p.kind == 0) {
        r.pick1 = PickedPoint(p);
        if (chamfer_pick(r.pick1, r.first)) {
          hi_lite(true, r.first, true, true);
          r.step = kStepSecond;
        }
      } else {
        OnKey(r, p.key, kStepDone);
      }
      break;
    case kStepSecond:
      if (p.kind == 0) {
        r.pick2 = PickedPoint(p);
        if (chamfer_pick(r.pick2, r.second)) {
          unhilite_all(true, true, false);
          chamfer_do(r);
          UndoSetStopPoint(GetCurrentUndoBuf());
        }
        r.step = kStepFirst;
      } else {
        OnKey(r, p.key, kStepFirst);
      }
      break;
    case kStepDist1:
      // The second distance starts as the first.
      if (TakeDistance(r.dist, &SetSavevarChamferDist1)) {
        SetSavevarChamferDist2(SavevarChamferDist1());
        r.dist = SavevarChamferDist2();
        r.step = kStepDist2;
      } else {
        r.step = r.savedStep;
      }
      break;
    case kStepDist2:
      TakeDistance(r.dist, &SetSavevarChamferDist2);
      r.step = r.savedStep;
      chamfer_msg();
      break;
    default: r.step = kStepDone; break;
  }
  return Show(r);
}

void RegisterChamferStates() { RegisterStateProc(kMenuChamfer, &chamfer_state); }

}  // namespace krvn
