#include "edit2d/stretch.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "commands/cursor_snap.h"
#include "commands/drag_shapes.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/shared_ops.h"
#include "commands/state_machine.h"
#include "core/cleanup_settings.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "core/text_composers.h"
#include "database/entity_copy.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/object_entities.h"
#include "database/region_walk.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "commands/entity_highlight.h"
#include "display/drawing_surface.h"
#include "display/entity_pick.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "edit2d/fence.h"
#include "geometry/vectors.h"
#include "geometry/view_pixel.h"
#include "commands/point3d_entry.h"

namespace krvn {

namespace {

constexpr int32_t kCaptionStretch = 29;
constexpr int32_t kStretchCaptionExclude = 1591;
constexpr int32_t kStretchPromptFirst = 339;
constexpr int32_t kStretchPromptSecond = 340;
constexpr int32_t kPromptRegion = 126;
constexpr int32_t kPromptCorner = 687;
constexpr int32_t kPromptSuffix = 341;
constexpr int32_t kPromptFence = 94;
constexpr int32_t kPromptPickEnd = 5744;
constexpr int32_t kStretchPromptNewEnd = 5745;
constexpr int32_t kStretchPromptExclude = 6603;
constexpr int32_t kMsgOffset = 1470;
constexpr int32_t kStretchMsgAngleWord = 846;
constexpr int32_t kStretchMsgNothingPicked = 101;
constexpr int32_t kStretchMsgNoMask = 1535;
constexpr int32_t kStretchMsgCopyOn = 5501;
constexpr int32_t kStretchMsgCopyOff = 5502;
constexpr int32_t kStretchDragRotatedBox = 114;

enum : int32_t {
  kStretchStepDone = 0,
  kStretchStepFirst = 1,
  kStretchStepSecond = 2,
  kStepRegion = 3,
  kStepCorner = 4,
  kStepFence = 5,
  kStepMask = 6,
  kStepPickEnd = 7,
  kStretchStepNewEnd = 8,
  kStretchStepExclude = 9,
};

bool CrosshairRotatedStretch() { return Cursor().snap_rotation.angle != 0.0; }
bool AreaRotatedStretch() { return CrosshairRotatedStretch() && SavevarSelAreaRotated(); }

void stretch_report(const point& d) {
  std::string s;
  strcpyi(s, kShortMax, kMsgOffset);
  strcat_dis(s, kShortMax, std::hypot(d.x, d.y));
  strcati(s, kShortMax, kStretchMsgAngleWord);
  strcat_ang(s, kShortMax, false, std::atan2(d.y, d.x));
  strappend(s, kShortMax, ".");
  wrterr(s, true);
}

// A new displacement: taken when finite, reported and remembered.
void TakeDispStretch(StretchState& s, point d) {
  if (!OffsetFinite(d)) return;
  s.disp = d;
  s.length = std::hypot(d.x, d.y);
  stretch_report(d);
  SetLastOffset(d);
}

void stretch_region_step(StretchState& s) { s.step = StretchMode() == kStretchFence ? kStepFence : kStepRegion; }

void stretch_order_corners(StretchState& s) {
  double lo = 0, hi = 0;
  order2(s.corner1.x, s.corner2.x, lo, hi);
  s.corner1.x = lo;
  s.corner2.x = hi;
  order2(s.corner1.y, s.corner2.y, lo, hi);
  s.corner1.y = lo;
  s.corner2.y = hi;
}

void stretch_erase_fence(StretchState& s) {
  const int32_t n = std::clamp<int32_t>(int32_t{s.fence.count}, 0, kFenceMaxPoints);
  if (StretchMode() != kStretchFence || n <= 0) return;
  for (int32_t i = 1; i < n; ++i) ent_draw_line(point{s.fence.points[i - 1]}, point{s.fence.points[i]}, 0);
}

void ToggleCopy() {
  bool on = SvStretchCopy();
  msgtoggle(on, kStretchMsgCopyOn, kStretchMsgCopyOff);
  SetSvStretchCopy(on);
}

bool MaskInUse() { return Read_Ini_Bool("Mask", "UseGlobalMask", false) && FilterActive() != nullptr; }

bool Skipped(const StretchState& s, const EntRecord& e) {
  if (s.exclude && ssMember(kSetHilite, e)) return true;
  return s.mask != nullptr && !FilterMatch(e, s.mask);
}

void stretch_labels(StretchState& s) {
  wrtlvli(kCaptionStretch);
  s.modeMarks[0] = s.modeMarks[1] = s.modeMarks[2] = 0;
  Lblsinit();
  lblsetti(6, 15, SavevarLayerSearch());
  lblsetti(7, kStretchCaptionExclude, s.exclude != 0);
  Lblseti(8, 165);
  Lblseti(9, 174);
  Lblseti(10, 1411);
  Lblseti(16, 1428);
  Lblseti(17, 1429);
  lblsetti(12, 581, SvStretchCopy());
  if (SvStretchCopy()) lblsetti(18, 1280, SavevarCopyKeepsGroups());
  s.modeMarks[StretchMode()] = 1;
  lblsetti(1, 285, s.modeMarks[0] != 0);
  lblsetti(3, 286, s.modeMarks[1] != 0);
  lblsetti(4, 287, s.modeMarks[2] != 0);
  if (MaskInUse()) lblsetti(5, 1146, s.mask != nullptr && s.mask->active);
  lblson1();
}

void stretch_first_labels() {
  Lblsinit();
  Lblseti(1, 1531);
  Lblseti(5, 623);
  Lblseti(8, 1428);
  Lblseti(9, 1429);
  lblson1();
}

void SetMode(StretchState& s, int32_t mode) {
  stretch_erase_fence(s);
  s.fence.count = 0;
  s.restartFence = 1;
  s.modeMarks[StretchMode()] = 0;
  SetSavevarStretchMode(mode);
  s.modeMarks[mode] = 1;
  stretch_region_step(s);
}

void stretch_keys(StretchState& s, int32_t key) {
  switch (key) {
    case kKeyF1: SetMode(s, kStretchPointBox); break;
    case kKeyF1 + 2: SetMode(s, kStretchWindow); break;
    case kKeyF1 + 3: SetMode(s, kStretchFence); break;
    case kKeyF1 + 4:
      if (MaskInUse() && s.mask) {
        s.mask->active = s.mask->active ? 0 : 1;
        if (s.mask->active) s.step = kStepMask;
        else wrterri(kStretchMsgNoMask, true);
      }
      break;
    case kKeyF1 + 5: {
      bool on = SavevarLayerSearch();
      msgtoggle(on, 542, 543);
      SetSavevarLayerSearch(on);
      lbl_refresh_toggles();
      break;
    }
    case kKeyF1 + 6:
      if (!s.exclude) {
        s.exclude = 1;
        s.savedStep = s.step;
        s.step = kStretchStepExclude;
      } else {
        s.exclude = 0;
        ClearHighlights();
      }
      break;
    case kKeyF1 + 7:
      s.restartFence = 1;
      stretch_erase_fence(s);
      s.step = kStretchStepFirst;
      break;
    case kKeyF1 + 8: TakeDispStretch(s, point{-s.disp.x, -s.disp.y, -s.disp.z}); break;
    case kKeyF1 + 9: TakeDispStretch(s, vec_rot90(s.disp)); break;
    case kKeyShiftF1 + 1: ToggleCopy(); break;
    case kKeyShiftF1 + 5: TakeDispStretch(s, Scaled(s.disp, 0.5)); break;
    case kKeyShiftF1 + 6: TakeDispStretch(s, Scaled(s.disp, 2.0)); break;
    case kKeyShiftF1 + 7:
      if (SvStretchCopy()) ToggleKeepGroups();
      break;
    case kKeyExitCode:
      ClearHighlights();
      s.step = kStretchStepDone;
      break;
    default: break;
  }
}

// The mode that walks every entity on an unlocked layer.
ModeRecord AllUnlocked() {
  ModeRecord m;
  mode_init1(m);
  mode_lyrlocked(m, false);
  return m;
}

// The walk of a run: every entity on an unlocked layer, passing over the
// stretches of the chain whose lines, circles and arcs lie wholly outside
// the region (grown a little, so that an arc end computed another way than
// its extent is not lost).
ModeRecord RunWalk(const StretchState& s) {
  ModeRecord m = AllUnlocked();
  const double size = std::max({1.0, std::fabs(s.corner1.x), std::fabs(s.corner1.y), std::fabs(s.corner2.x),
                                std::fabs(s.corner2.y)});
  const double grow = 1e-9 * size;
  mode_region(m, point{std::min(s.corner1.x, s.corner2.x) - grow, std::min(s.corner1.y, s.corner2.y) - grow, 0.0},
              point{std::max(s.corner1.x, s.corner2.x) + grow, std::max(s.corner1.y, s.corner2.y) + grow, 0.0});
  return m;
}

// Of a polyline's outline, the vertex nearest p; first and last tell where
// it lies in the outline, neighbour is the vertex beside it.
bool NearestEndVertex(const EntRecord& e, point p, PvertRecord& out, point& neighbour) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  const lgl_addr first = e.pline.vfirst;
  lgl_addr at = first;
  PvertRecord v, prev{};
  double best = INFINITY;
  bool found = false, have = false;
  int32_t index = 0, bestIndex = -1, count = 0;
  point bestNeighbour{};
  for (int32_t guard = 0; !isnil(at) && guard < 1000000 && polyvert_read(v, at, first, space); ++guard, ++index) {
    const double d = std::hypot(v.pnt.x - p.x, v.pnt.y - p.y);
    if (d < best) {
      best = d;
      out = v;
      bestIndex = index;
      bestNeighbour = index == 0 ? point{v.nextPnt} : point{prev.pnt};
      found = true;
    }
    prev = v;
    have = true;
    ++count;
    if (isnil(v.next)) break;
    at = v.next;
  }
  if (!found || !have) return false;
  neighbour = bestNeighbour;
  return bestIndex == 0 || bestIndex == count - 1;
}

// The point-box fallback: the entity nearest the point, its nearer end,
// point or vertex moved by the displacement.
void Fallback(StretchState& s) {
  const point pick{(s.corner1.x + s.corner2.x) / 2, (s.corner1.y + s.corner2.y) / 2, 0.0};
  ModeRecord m = AllUnlocked();
  EntRecord e;
  if (!ent_pick_near(e, pick, m, 0, false)) {
    wrterri(kStretchMsgNothingPicked, true);
    return;
  }
  if (s.exclude && ssMember(kSetHilite, e)) return;
  EntRecord w = e;
  if (SvStretchCopy() && !ent_copy(e, w, false, true)) return;
  auto nearer1 = [&](point a, point b) {
    return std::hypot(a.x - pick.x, a.y - pick.y) < std::hypot(b.x - pick.x, b.y - pick.y);
  };
  const point d = s.disp;
  switch (w.kind) {
    case kEntLine:
    case kEntLine3D: {
      if (!SvStretchCopy()) ent_draw_dl(w, 0, true);
      const point p1{w.line.p1}, p2{w.line.p2};
      if (nearer1(p1, p2)) w.line.p1 = point{p1.x + d.x, p1.y + d.y, p1.z};
      else w.line.p2 = point{p2.x + d.x, p2.y + d.y, p2.z};
      ent_update(w);
      ent_draw_dl(w, 1, true);
      break;
    }
    case kEntPolyline: {
      ent_draw_dl(w, 0, true);
      PvertRecord v;
      point n{};
      TKVAddrSpace* space = AddrSpaceFromId(w.space);
      // Any vertex of the outline, not only its ends.
      lgl_addr at = w.pline.vfirst;
      double best = INFINITY;
      bool found = false;
      PvertRecord r;
      for (int32_t guard = 0; !isnil(at) && guard < 1000000 && polyvert_read(r, at, w.pline.vfirst, space); ++guard) {
        const double dist = std::hypot(r.pnt.x - pick.x, r.pnt.y - pick.y);
        if (dist < best) {
          best = dist;
          v = r;
          found = true;
        }
        if (isnil(r.next)) break;
        at = r.next;
      }
      (void)n;
      if (found) {
        v.pnt = point{v.pnt.x + d.x, v.pnt.y + d.y, v.pnt.z};
        polyvert_update(v);
      }
      ent_draw_dl(w, 1, true);
      break;
    }
    case kEntDimension: {
      ent_draw_dl(w, 0, true);
      std::array<point, 10> box{};
      txt_box_pts(w, box, false, false);
      EntDimension dim = w.dim;
      if (nearer1(box[2], box[3])) dim.p1 = point{dim.p1.x + d.x, dim.p1.y + d.y, dim.p1.z};
      else dim.p2 = point{dim.p2.x + d.x, dim.p2.y + d.y, dim.p2.z};
      w.dim = dim;
      ent_update(w);
      ent_draw_dl(w, 1, true);
      break;
    }
    case kEntWall: {
      TKVEntityObj* obj = ObjectFromId(w.obj.obj);
      if (!obj) obj = objent_attach(w, w.kind, true, false);
      point p0, p1;
      if (!obj || obj->points.Count() < 2 || !obj->points.GetPoint(0, p0) || !obj->points.GetPoint(1, p1)) break;
      // A copy is not on the screen yet: erasing it would take the source's
      // picture away.
      if (!SvStretchCopy()) ent_draw_dl(w, 0, true);
      const int32_t i = nearer1(p0, p1) ? 0 : 1;
      const point p = i == 0 ? p0 : p1;
      obj->points.SetPoint(i, point{p.x + d.x, p.y + d.y, p.z});
      ent_update(w);
      ent_draw_dl(w, 1, true);
      break;
    }
    default: break;
  }
}

// ---- display -----------------------------------------------------------------------------------

int32_t AskPointStretch(StretchState& s) {
  int32_t next = kResultDone;
  callGetpoint(0, &s.request.pick, 0, &next);
  return next;
}

int32_t ShowStretch(StretchState& s) {
  int32_t next = kResultDone;
  // While the region is marked the cursor stays off the grid: two corners in
  // one grid cell would snap to one point and mark nothing.
  SetEntityPickActive(s.step == kStepRegion || s.step == kStepCorner || s.step == kStepFence);
  if (s.step != kStretchStepExclude) wrtlvli(kCaptionStretch);
  switch (s.step) {
    case kStretchStepFirst:
      stretch_first_labels();
      wrtmsgi(kStretchPromptFirst, true);
      return AskPointStretch(s);
    case kStretchStepSecond:
      wrtmsgi(kStretchPromptSecond, true);
      Cursor().ref_point = s.corner1;
      Cursor().rubber_line = 1;
      return AskPointStretch(s);
    case kStepRegion: {
      SetLastOffset(s.disp);
      stretch_labels(s);
      std::string t;
      strcpyi(t, kShortMax, kPromptRegion);
      const int32_t m = StretchMode();
      strcati(t, kShortMax, m == 0 ? 685 : m == 1 ? 686 : 688);
      strcati(t, kShortMax, kPromptSuffix);
      strappend(t, kShortMax, ".");
      wrtmsg(t, true);
      return AskPointStretch(s);
    }
    case kStepCorner: {
      Lblsinit();
      if (CrosshairRotatedStretch()) lblsetti(2, 1232, SavevarSelAreaRotated());
      lblson1();
      std::string t;
      strcpyi(t, kShortMax, kPromptCorner);
      strcati(t, kShortMax, kPromptSuffix);
      strappend(t, kShortMax, ".");
      wrtmsg(t, true);
      Cursor().ref_point = s.corner1;
      if (AreaRotatedStretch()) drag_mode = kStretchDragRotatedBox;
      else Cursor().rubber_box = 1;
      return AskPointStretch(s);
    }
    case kStepFence:
      SetLastOffset(s.disp);
      stretch_labels(s);
      menuSub1058(&s.restartFence, kPromptFence, "", &s.fence, &next);
      return next;
    case kStepMask:
      callMask(s.mask, &s.request.mask, &next);
      return next;
    case kStepPickEnd:
    case kStretchStepNewEnd:
      Lblsinit();
      lblsetti(12, 581, SvStretchCopy());
      lblson1();
      wrtmsgi(s.step == kStepPickEnd ? kPromptPickEnd : kStretchPromptNewEnd, true);
      if (s.step == kStretchStepNewEnd) Cursor().rubber_line = 1;
      return AskPointStretch(s);
    case kStretchStepExclude:
      wrtlvli(kStretchCaptionExclude);
      Lblsinit();
      callSelEntsMsg(kStretchPromptExclude, &s.exclMode, s.selPoints, &s.request.sel, &next);
      return next;
    default:
      Cursor().rubber_line = 0;
      Cursor().rubber_box = 0;
      drag_mode = 0;
      ClearHighlights();
      s.step = kStretchStepDone;
      return kResultDone;
  }
}

// ---- continue ----------------------------------------------------------------------------------

void AfterRun(StretchState& s) {
  wrtcountmsg(s.count);
  s.count = 0;
  Cursor().rubber_box = 0;
  s.restartFence = 1;
}

void OnFirstStretch(StretchState& s) {
  const PointRequest& p = s.request.pick;
  if (p.kind == 0) {
    const point q = PickedPoint(p);
    if (!OffsetFinite(q)) return;
    s.corner1 = s.from = q;
    s.step = kStretchStepSecond;
    return;
  }
  switch (p.key) {
    case kKeyF1: s.step = kStepPickEnd; break;
    case kKeyF1 + 4:
      TakeDispStretch(s, LastOffset());
      stretch_region_step(s);
      break;
    case kKeyF1 + 7:
      TakeDispStretch(s, Scaled(LastOffset(), 0.5));
      stretch_region_step(s);
      break;
    case kKeyF1 + 8:
      TakeDispStretch(s, Scaled(LastOffset(), 2.0));
      stretch_region_step(s);
      break;
    case kKeyExitCode: s.step = kStretchStepDone; break;
    default: break;
  }
}

void OnSecondStretch(StretchState& s) {
  const PointRequest& p = s.request.pick;
  Cursor().rubber_line = 0;
  drag_mode = 0;
  if (p.kind == 0) {
    const point q = PickedPoint(p);
    if (!OffsetFinite(q)) return;
    TakeDispStretch(s, point{q.x - s.corner1.x, q.y - s.corner1.y, 0.0});
    s.to = q;
    stretch_region_step(s);
  } else if (p.key == kKeyExitCode) {
    s.step = kStretchStepFirst;
  }
}

void OnRegion(StretchState& s) {
  const PointRequest& p = s.request.pick;
  if (p.kind != 0) {
    stretch_keys(s, p.key);
    return;
  }
  const point q = PickedPoint(p);
  if (!OffsetFinite(q)) return;
  if (StretchMode() == kStretchPointBox) {
    const double px = pixsize();
    s.corner1 = point{q.x - px, q.y - px, 0.0};
    s.corner2 = point{q.x + px, q.y + px, 0.0};
    s.runMode = kStretchPointBox;
    stretch_run(s);
    AfterRun(s);
  } else {
    s.corner1 = q;
    s.step = kStepCorner;
  }
}

void OnCorner(StretchState& s) {
  const PointRequest& p = s.request.pick;
  Cursor().rubber_box = 0;
  drag_mode = 0;
  if (p.kind != 0) {
    if (p.key == kKeyF1 + 1 && CrosshairRotatedStretch()) SetSavevarSelAreaRotated(!SavevarSelAreaRotated());
    else if (p.key == kKeyExitCode) stretch_region_step(s);
    return;
  }
  const point q = PickedPoint(p);
  if (!OffsetFinite(q)) return;
  s.corner2 = q;
  s.runMode = kStretchWindow;
  if (AreaRotatedStretch()) {
    const point arm = Cursor().cross_hair.arm1;
    const double len = std::hypot(arm.x, arm.y);
    const double ux = len > 0 ? arm.x / len : 1.0, uy = len > 0 ? arm.y / len : 0.0;
    const point a = s.corner1;
    const double dx = q.x - a.x, dy = q.y - a.y;
    const double along = dx * ux + dy * uy, across = -dx * uy + dy * ux;
    s.poly[0] = a;
    s.poly[1] = point{a.x + along * ux, a.y + along * uy, 0.0};
    s.poly[2] = q;
    s.poly[3] = point{a.x - across * uy, a.y + across * ux, 0.0};
    s.polyCount = 4;
    poly_fix(s.poly, 4, s.corner1, s.corner2);
    for (int32_t i = 0; i < 4; ++i) s.fence.points[i] = s.poly[i];
    s.fence.count = 4;
    s.runMode = kStretchFence;
  } else {
    stretch_order_corners(s);
  }
  stretch_run(s);
  SetSavevarStretchMode(kStretchWindow);
  AfterRun(s);
  stretch_region_step(s);
}

void OnFence(StretchState& s) {
  const Fence1058Request& f = s.fence;
  if (f.result == 2) {
    stretch_keys(s, f.key);
    return;
  }
  const int32_t n = std::clamp<int32_t>(int32_t{s.fence.count}, 0, kFenceMaxPoints);
  if (n < 3) return;
  // The request is a packed record: the points are put in order in the
  // state's aligned copy and written back.
  for (int32_t i = 0; i < n; ++i) s.poly[i] = point{f.points[i].x, f.points[i].y, f.points[i].z};
  s.polyCount = n;
  poly_fix(s.poly, n, s.corner1, s.corner2);
  for (int32_t i = 0; i < n; ++i) s.fence.points[i] = s.poly[i];
  s.runMode = kStretchFence;
  stretch_run(s);
  AfterRun(s);
}

void OnPickEnd(StretchState& s) {
  const PointRequest& p = s.request.pick;
  if (p.kind != 0) {
    if (p.key == kKeyShiftF1 + 1) ToggleCopy();
    else if (p.key == kKeyExitCode) s.step = kStretchStepFirst;
    return;
  }
  const point q = PickedPoint(p);
  s.movingEnd = 0;
  ModeRecord m = AllUnlocked();
  if (!ent_pick_near(s.work, q, m, 0, false)) {
    wrterri(kStretchMsgNothingPicked, true);
    return;
  }
  EntRecord& e = s.work;
  if (e.kind == kEntLine || e.kind == kEntLine3D) {
    const point p1{e.line.p1}, p2{e.line.p2};
    if (std::hypot(p2.x - q.x, p2.y - q.y) > std::hypot(p1.x - q.x, p1.y - q.y)) {
      Cursor().ref_point = p2;
      s.movingEnd = 1;
    } else {
      Cursor().ref_point = p1;
      s.movingEnd = 2;
    }
    hi_lite(true, e, false, true);
    s.step = kStretchStepNewEnd;
  } else if (e.kind == kEntPolyline && (ent_hasarrow(e) || !e.pline.closed)) {
    point neighbour{};
    if (NearestEndVertex(e, q, s.vertexPick, neighbour)) {
      hi_lite(true, e, false, true);
      Cursor().ref_point = neighbour;
      s.step = kStretchStepNewEnd;
    }
  }
}

void OnNewEnd(StretchState& s) {
  const PointRequest& p = s.request.pick;
  Cursor().rubber_line = 0;
  if (p.kind != 0) {
    if (p.key == kKeyShiftF1 + 1) {
      ToggleCopy();
    } else if (p.key == kKeyExitCode) {
      hi_lite(false, s.work, false, true);
      s.step = kStepPickEnd;
    }
    return;
  }
  const point q = PickedPoint(p);
  if (!OffsetFinite(q)) return;
  hi_lite(false, s.work, false, true);
  EntRecord& e = s.work;
  if (e.kind == kEntLine || e.kind == kEntLine3D) {
    EntRecord target = e;
    if (SvStretchCopy()) {
      if (!ent_copy(e, target, false, true)) return;
    } else {
      ent_draw_dl(e, 0, true);
    }
    if (s.movingEnd == 1) target.line.p1 = q;
    else target.line.p2 = q;
    ent_update(target);
    ent_draw_dl(target, 1, true);
  } else if (e.kind == kEntPolyline) {
    PvertRecord v = s.vertexPick;
    const point old{v.pnt};
    if (SvStretchCopy()) {
      v.pnt = q;
      polyvert_update(v);
      EntRecord c;
      const bool copied = ent_copy(e, c, false, true);
      v.pnt = old;
      polyvert_update(v);
      ent_fetch(e, e.addr);
      ent_draw_dl(e, 1, true);
      if (copied) ent_draw_dl(c, 1, true);
    } else {
      ent_draw_dl(e, 0, true);
      v.pnt = q;
      polyvert_update(v);
      ent_draw_dl(e, 1, true);
    }
  }
  UndoSetStopPoint(GetCurrentUndoBuf());
  s.step = kStepPickEnd;
}

void OnExclude(StretchState& s) {
  const SelEntsMsgRec& sel = s.request.sel;
  if (sel.result == 0) FlipHighlights(s.exclMode);
  else if (sel.result == 2 && sel.key == kKeyExitCode) s.step = s.savedStep;
}

}  // namespace

int32_t StretchMode() {
  const int32_t m = SavevarStretchMode();
  // A damaged drawing's mode would index the mode marks: it reads as the
  // window.
  return m >= kStretchPointBox && m <= kStretchFence ? m : kStretchWindow;
}

int32_t stretch_run(StretchState& s) {
  EditPass pass(false, {kSetStretchSources});
  {
    TimeTrack track;
    if (!SvStretchCopy()) {
      ModeRecord m = RunWalk(s);
      lgl_addr a;
      EntRecord e;
      for (ent_first(a, m); !isnil(a) && ent_get(e, a, false);) {
        ent_next(a, e, m);
        if (Skipped(s, e)) continue;
        stretch_entity(s, e);
        if (brkchk() != 0) break;
      }
    } else {
      ssClear(kSetStretchSources);
      ModeRecord m = RunWalk(s);
      lgl_addr a;
      EntRecord e;
      for (ent_first(a, m); !isnil(a) && ent_get(e, a, false);) {
        ent_next(a, e, m);
        if (!stretch_hits(s, e)) continue;
        ssAdd(kSetStretchSources, e);
        ent_setunused(e, true);
      }
      const bool keep = SavevarCopyKeepsGroups();
      bool broken = false;
      ForEachInSet(kSetStretchSources, [&](EntRecord& src) {
        if (!broken && !Skipped(s, src)) {
          EntRecord c;
          if (ent_copy(src, c, false, true)) {
            ent_setunused(c, false);
            stretch_entity(s, c);
            if (keep && ent_isgrpend(AddrSpaceFromId(src.space), src.addr))
              ent_setgrpendin(AddrSpaceFromId(c.space), c.addr, true);
            if (s.erased) {
              ent_draw_dl(src, 0, true);
              ent_draw_dl(src, 1, true);
            }
          }
          broken = brkchk() != 0;
        }
        ent_setunused(src, false);
        return true;
      });
      ss_clearunused();
    }
    if (s.count == 0 && s.runMode == kStretchPointBox && s.modeMarks[0]) Fallback(s);
  }
  MyBitBlast();
  ssHilite(kSetHilite, true, true, true, true);
  // Each run is one undo step.
  UndoSetStopPoint(GetCurrentUndoBuf());
  return s.count;
}

// ---- menu 563 ----------------------------------------------------------------------------------

int32_t stretch_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(StretchState));
    return kResultDone;
  }
  StretchState& s = *static_cast<StretchState*>(*record);
  if (action == kActionCancel) {
    SetEntityPickActive(false);
    Cursor().rubber_line = 0;
    Cursor().rubber_box = 0;
    drag_mode = 0;
    ClearHighlights();
    ssClear(kSetStretchSources);
    s.step = kStretchStepDone;
    return kResultDone;
  }
  if (action == kActionEnter) {
    s.restartFence = 1;
    if (!Read_Ini_Bool("General", "AndCopyRemembersStatus", true)) SetSvStretchCopy(false);
    ApplyCopyKeepsGroupsIni();
    s.fence.count = 0;
    s.count = 0;
    s.step = kStretchStepFirst;
    s.exclude = 0;
    s.mask = Read_Ini_Bool("Mask", "UseGlobalMask", false) ? FilterActive() : nullptr;
    s.modeMarks[StretchMode()] = 1;
    return ShowStretch(s);
  }
  switch (s.step) {
    case kStretchStepFirst: OnFirstStretch(s); break;
    case kStretchStepSecond: OnSecondStretch(s); break;
    case kStepRegion: OnRegion(s); break;
    case kStepCorner: OnCorner(s); break;
    case kStepFence: OnFence(s); break;
    case kStepMask: stretch_region_step(s); break;
    case kStepPickEnd: OnPickEnd(s); break;
    case kStretchStepNewEnd: OnNewEnd(s); break;
    case kStretchStepExclude: OnExclude(s); break;
    default: s.step = kStretchStepDone; break;
  }
  return ShowStretch(s);
}

void RegisterStretchStates() { RegisterStateProc(kMenuStretch, &stretch_state); }

}  // namespace krvn
