#include "edit2d/cleanup_common.h"

#include <cmath>
#include <cstring>

#include "architecture/walls.h"
#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "core/cleanup_settings.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "database/address_space.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/iteration_modes.h"
#include "database/object_lists.h"
#include "display/entity_pick.h"
#include "display/redraw.h"
#include "display/line_output.h"
#include "edit2d/corner_picks.h"
#include "edit2d/edit_common.h"
#include "commands/selection.h"
#include "edit2d/wall_corners.h"
#include "geometry/poly_location.h"

namespace krvn {

namespace {
constexpr int32_t kDragRotatedBox = 114;
}

int32_t wall_code_class(int32_t pen) {
  switch (pen) {
    case 5:
    case 100: return 1;
    case 36: return 2;
    case 63: return 3;
    default: return 0;
  }
}

bool is_wall_code(int32_t pen) { return wall_code_class(pen) != 0; }

int32_t CleanupBox::Where(point p) const { return pnt_in_poly(p, poly, 4, &min, &max); }

bool CleanupCrosshairRotated() { return Cursor().snap_rotation.angle != 0.0; }
bool CleanupAreaRotated() { return CleanupCrosshairRotated() && SavevarSelAreaRotated(); }

CleanupBox cleanup_box(point p1, point p2) {
  CleanupBox b{};
  if (CleanupAreaRotated()) {
    const point arm = Cursor().cross_hair.arm1;
    const double len = std::hypot(arm.x, arm.y);
    const double ux = len > 0 ? arm.x / len : 1.0, uy = len > 0 ? arm.y / len : 0.0;
    const double dx = p2.x - p1.x, dy = p2.y - p1.y;
    const double along = dx * ux + dy * uy, across = -dx * uy + dy * ux;
    b.poly[0] = p1;
    b.poly[1] = point{p1.x + along * ux, p1.y + along * uy, p1.z};
    b.poly[2] = p2;
    b.poly[3] = point{p1.x - across * uy, p1.y + across * ux, p1.z};
  } else {
    b.poly[0] = p1;
    b.poly[1] = point{p2.x, p1.y, p1.z};
    b.poly[2] = p2;
    b.poly[3] = point{p1.x, p2.y, p1.z};
  }
  poly_fix(b.poly, 4, b.min, b.max);
  return b;
}

void CleanupBoxDrag(point first) {
  Cursor().ref_point = first;
  if (CleanupAreaRotated()) drag_mode = kDragRotatedBox;
  else Cursor().rubber_box = 1;
}

void CleanupBoxDragOff() {
  Cursor().rubber_box = 0;
  drag_mode = 0;
}

void tint_labels(bool secondCorner) {
  Lblsinit();
  if (secondCorner && CleanupCrosshairRotated()) lblsetti(2, kLabelAreaRotated, SavevarSelAreaRotated());
  lblsetti(6, kLabelLayerSearch, SavevarLayerSearch());
  lblson1();
}

bool tint_keys(int32_t key, int32_t& step, int32_t exitStep) {
  if (key == kKeyF1 + 1) {
    if (step == 2 && CleanupCrosshairRotated()) SetSavevarSelAreaRotated(!SavevarSelAreaRotated());
    return true;
  }
  if (key == kKeyF1 + 5) {
    ToggleLayerSearch();
    return true;
  }
  if (key == kKeyExitCode) {
    step = exitStep;
    return true;
  }
  return false;
}

TKVWalls* CleanupWallOf(const EntRecord& e) {
  if (e.kind != kEntWall) return nullptr;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space || !space->objects) return nullptr;
  return dynamic_cast<TKVWalls*>(space->objects->ObjectOf(e.addr));
}

bool SmartWallSound(const EntRecord& e) {
  TKVWalls* w = CleanupWallOf(e);
  if (!w || w->points.Count() < 2) return false;
  for (int32_t i = 0; i < w->points.Count(); ++i) {
    point p;
    if (!w->points.GetPoint(i, p) || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
  }
  return true;
}

bool PickSmartWall(point p, EntRecord& e, bool report) {
  ModeRecord m;
  mode_init1(m);
  m.kindOn = 1;
  std::memset(m.kinds, 0, sizeof m.kinds);
  m.kinds[kEntWall - 1] = 1;
  mode_ignore(m);
  return ent_pick_near(e, p, m, 0, report) && e.kind == kEntWall;
}

void MarkWallPoint(TKVWalls& w, int32_t i, bool joined, bool butt, bool code8) {
  TWallPointDataObject* d = w.PointData(i);
  if (!d) return;
  if (joined) d->wallData[0] = 1;
  if (butt) d->wallData[1] = 1;
  if (code8) d->SetWidthIndex(0);
}

bool StoreWall(EntRecord& e) {
  EntRecord old;
  if (ent_get(old, e.addr, false)) ent_draw_dl(old, 0, true);
  if (TKVWalls* w = CleanupWallOf(e)) w->MarkChanged();
  if (!ent_update(e)) return false;
  ent_draw_dl(e, 1, true);
  return true;
}

bool LineSound(const EntRecord& e) {
  const point p1{e.line.p1}, p2{e.line.p2};
  for (double v : {p1.x, p1.y, p1.z, p2.x, p2.y, p2.z})
    if (!std::isfinite(v) || std::fabs(v) > 1e15) return false;
  return true;
}

void cleanup_box_walk(bool lockedToo, const std::function<bool(EntRecord&)>& visit) {
  TimeTrack track;
  ModeRecord m;
  mode_init1(m);
  m.kindOn = 1;
  std::memset(m.kinds, 0, sizeof m.kinds);
  m.kinds[kEntLine - 1] = 1;
  m.kinds[kEntWall - 1] = 1;
  if (lockedToo) mode_lyrlocked(m, false);
  mode_ignore(m);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); !isnil(a) && ent_get(e, a, true);) {
    ent_next(a, e, m);
    if (WallTag(e) == kWallTagLine) {
      wrterri(kMsgWallLinePicked, true);
      continue;
    }
    if (!visit(e)) return;
  }
}

int32_t cleanup_line_ends(const CleanupBox& box, const EntRecord& e) {
  const bool in1 = box.Inside(point{e.line.p1}), in2 = box.Inside(point{e.line.p2});
  if (in1 && in2) {
    wrterri(kMsgBothEndsInBox, true);
    return -1;
  }
  return in1 ? 1 : in2 ? 2 : 0;
}

bool cleanup_state_begin(uint8_t action, int32_t& step) {
  if (action == kActionCancel) {
    SetEntityPickActive(false);
    CleanupBoxDragOff();
    step = 0;
    return true;
  }
  if (action == kActionEnter) {
    SetEntityPickActive(true);
    step = 1;
  } else {
    CleanupBoxDragOff();
  }
  return false;
}

int32_t wall_line_pair_state(WallLinePairSteps r, uint8_t action, WallLinePairKeys keys, WallLinePairRun run,
                             int32_t caption, int32_t firstPrompt, int32_t secondPrompt) {
  if (cleanup_state_begin(action, r.step)) return kResultDone;
  if (action != kActionEnter) {
    const PointRequest& p = r.request;
    const point q = PickedPoint(p);
    if (p.kind != 0) {
      keys(p.key, r.step, r.step == 1 ? 0 : 1);
    } else if (r.step == 1) {
      r.first = q;
      if (wall_line_pick(q, r.work)) r.step = 2;
    } else if (r.step == 2) {
      r.second = q;
      EntRecord b;
      if (wall_line_pick(q, b)) run(r.work, b, r.first, r.second);
      r.step = 1;
    }
  }
  if (r.step != 1 && r.step != 2) {
    SetEntityPickActive(false);
    r.step = 0;
    return kResultDone;
  }
  wrtlvli(caption);
  tint_labels(false);
  wrtmsgi(r.step == 1 ? firstPrompt : secondPrompt, true);
  int32_t next = kResultDone;
  callGetpoint(0, &r.request, 0, &next);
  return next;
}

}  // namespace krvn
