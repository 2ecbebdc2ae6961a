#include "edit2d/gapclose_command.h"

#include <cstring>
#include <vector>

#include "architecture/walls.h"
#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/shared_ops.h"
#include "core/cleanup_settings.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "database/address_space.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "commands/entity_highlight.h"
#include "display/redraw.h"
#include "edit2d/cleanup_common.h"
#include "edit2d/corner_picks.h"
#include "edit2d/edit_common.h"
#include "edit2d/weld_command.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

constexpr int32_t kMaxLines = 8;

point P1(const EntRecord& e) { return point{e.line.p1}; }
point P2(const EntRecord& e) { return point{e.line.p2}; }
bool Writable(const EntRecord& e) { return lyr_writable(e.layer, AddrSpaceFromId(e.space)); }

// Whether an entity that lies within the box's extent lies within the
// turned box itself: a line by its two ends, anything else by the corners
// of its extent. An entity whose extent reaches past a side stays, though
// its outline might not.
bool WithinTurnedBox(const CleanupBox& box, const EntRecord& e) {
  if (e.kind == kEntLine) return box.Where(P1(e)) >= 0 && box.Where(P2(e)) >= 0;
  point lo{}, hi{};
  ent_extentacc(e, lo, hi, true);
  const point corners[4] = {lo, point{hi.x, lo.y, lo.z}, hi, point{lo.x, hi.y, lo.z}};
  for (const point& c : corners)
    if (box.Where(c) < 0) return false;
  return true;
}

// Takes what lies in the box out of the drawing into set 15 for the run.
// Entities on layers that may not change stay where they are. A turned box
// is walked over its extent and each entity then tested against the box.
void TakeOut(const CleanupBox& box) {
  ModeRecord m;
  mode_init1(m);
  mode_box_pt(m, box.min, box.max);
  const bool turned = CleanupAreaRotated();
  lgl_addr a;
  EntRecord e;
  std::vector<lgl_addr> found;
  for (ent_first(a, m); !isnil(a) && ent_get(e, a, false);) {
    ent_next(a, e, m);
    if (!turned || WithinTurnedBox(box, e)) found.push_back(e.addr);
  }
  for (lgl_addr at : found) {
    if (!ent_get(e, at, false) || !Writable(e)) continue;
    ent_draw_dl(e, 0, true);
    if (ssAdd(kSetScratch15, e)) ent_setunused(e, true);
  }
}

void PutBack(bool deleteThem) {
  ModeRecord m;
  mode_init(m);
  mode_ss(m, kSetScratch15);
  if (deleteThem) {
    ForEachInSet(kSetScratch15, [](EntRecord& e) {
      ent_setunused(e, false);
      return true;
    });
    EraseByMode(m, false, false, false);
  } else {
    ForEachInSet(kSetScratch15, [](EntRecord& e) {
      ent_setunused(e, false);
      EntRecord now;
      if (ent_get(now, e.addr, false)) ent_draw_dl(now, 1, true);
      return true;
    });
  }
  ssClear(kSetScratch15);
}

}  // namespace

void gapclose_labels(int32_t caption, bool secondCorner) {
  tint_labels(secondCorner);
  wrtlvli(caption);
}

void gapclose_keys(int32_t key, int32_t& step, int32_t& savedStep, int32_t exitStep, int32_t escapeStep) {
  const int32_t at = step;
  // F2 turns the box only at its second corner; elsewhere it is a key for
  // the escape menus like any other.
  const bool f2Elsewhere = key == kKeyF1 + 1 && at != 2;
  if (f2Elsewhere || !tint_keys(key, step, exitStep)) {
    savedStep = at;
    step = escapeStep;
  }
}

void line_bridge(EntRecord& t, const EntRecord& s) {
  const point t1 = P1(t), t2 = P2(t), s1 = P1(s), s2 = P2(s);
  const double d[4] = {pnt_distsq(t1, s1), pnt_distsq(t1, s2), pnt_distsq(t2, s1), pnt_distsq(t2, s2)};
  int32_t k = 0;
  for (int32_t i = 1; i < 4; ++i)
    if (d[i] < d[k]) k = i;
  const point to = (k == 0 || k == 2) ? s2 : s1;
  if (k < 2) t.line.p1 = point{to.x, to.y, t1.z};
  else t.line.p2 = point{to.x, to.y, t2.z};
}

void gapclose_run(point p1, point p2, bool remove, bool smartWalls) {
  const CleanupBox box = cleanup_box(p1, p2);
  const bool takeOut = remove && !smartWalls;
  if (takeOut) TakeOut(box);
  std::vector<EntRecord> lines(kMaxLines);
  EntRecord walls[2];
  int32_t wallSeg[2] = {0, 0};
  int32_t lineCount = 0, wallCount = 0;
  bool error = false;
  {
    ModeRecord m;
    mode_init1(m);
    m.kindOn = 1;
    std::memset(m.kinds, 0, sizeof m.kinds);
    m.kinds[kEntLine - 1] = 1;
    if (smartWalls) m.kinds[kEntWall - 1] = 1;
    mode_ignore(m);
    lgl_addr a;
    EntRecord e;
    for (ent_first(a, m); !isnil(a) && !error && ent_get(e, a, true);) {
      ent_next(a, e, m);
      if (e.kind == kEntWall) {
        if (!SmartWallSound(e)) continue;
        TKVWalls* w = CleanupWallOf(e);
        const int32_t n = w->points.Count();
        for (int32_t k = 0; k < n && !error; ++k) {
          point q;
          w->points.GetPoint(k, q);
          if (!box.Inside(q)) continue;
          if (wallCount == 2 || (k != 0 && k != n - 1)) {
            error = true;
            break;
          }
          walls[wallCount] = e;
          wallSeg[wallCount++] = k == 0 ? 0 : n - 2;
        }
      } else if (e.kind == kEntLine && LineSound(e)) {
        const bool in1 = box.Inside(P1(e)), in2 = box.Inside(P2(e));
        if (in1 && in2) {
          wrterri(kMsgBothEndsInBox, true);
          error = true;
        } else if (in1 || in2) {
          if (lineCount < kMaxLines) lines[lineCount] = e;
          else error = true;
          ++lineCount;
        }
      }
    }
  }
  if (wallCount > 0) {
    if (!error && wallCount == 2) walls_weld(walls[0], walls[1], wallSeg[0], wallSeg[1], true);
    UndoSetStopPoint(GetCurrentUndoBuf());
    return;
  }
  const int32_t held = std::min(lineCount, kMaxLines);
  if (!error) {
    int32_t msg = 0;
    if (lineCount < 4) msg = kMsgTooFewLines;
    else if (lineCount > kMaxLines) msg = kMsgTooManyLines;
    for (int32_t i = 0; i < held && msg == 0; ++i)
      if (!is_wall_code(lines[i].pen)) msg = kMsgNotWallLine;
    if (msg) {
      wrterri(msg, true);
      error = true;
    }
  }
  if (!error) {
    point lo{}, hi{};
    for (int32_t i = 0; i < held; ++i) ent_extentacc(lines[i], lo, hi, i == 0);
    const double tol = real_power(10, -5) * pnt_distsq(lo, hi);
    bool used[kMaxLines] = {};
    bool joined = false, skipped = false;
    TimeTrack track;
    for (int32_t i = 0; i < held; ++i)
      for (int32_t j = i + 1; j < held; ++j) {
        if (used[i] || used[j]) continue;
        const EntRecord& li = lines[i];
        const EntRecord& lj = lines[j];
        if (!collinear_tol(P1(li), P2(li), P1(lj), tol) || !collinear_tol(P1(li), P2(li), P2(lj), tol)) continue;
        EntRecord a, b;
        if (!ent_get(a, li.addr, false) || !ent_get(b, lj.addr, false)) continue;
        // A join must not lose the line on the writable layer: a pair with
        // a locked line is left as it is.
        if (!Writable(a) || !Writable(b)) {
          skipped = true;
          continue;
        }
        used[i] = used[j] = true;
        joined = true;
        ent_draw_dl(a, 0, true);
        ent_draw_dl(b, 0, true);
        line_bridge(b, a);
        ent_update(b);
        ent_draw_dl(b, 1, true);
        ent_del(a);
      }
    if (skipped) wrterri(kMsgLayerNotChangeable, true);
    if (!joined && !skipped) wrterri(kMsgNothingCollinear, true);
    if (!joined) error = true;
  }
  if (takeOut) PutBack(!error);
  UndoSetStopPoint(GetCurrentUndoBuf());
}

int32_t gapclose_state(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(GapcloseState));
    return kResultDone;
  }
  GapcloseState& r = OwnRecord<GapcloseState>(record);
  if (action == kActionEnter) {
    const auto* a = static_cast<const uint8_t*>(args ? *args : nullptr);
    r.remove = a ? a[0] : 0;
    r.smartWalls = a ? a[1] : 1;
    SetEntityPickActive(true);
    ssClear(kSetScratch15);
    r.step = 1;
  } else if (action == kActionCancel) {
    CleanupBoxDragOff();
    r.step = 0;
  } else if (r.step == 3) {
    r.step = r.savedStep;
  } else {
    CleanupBoxDragOff();
    const PointRequest& p = r.request;
    if (p.kind == 0) {
      const point q = PickedPoint(p);
      if (r.step == 1) {
        r.first = q;
        r.step = 2;
      } else if (r.step == 2) {
        r.second = q;
        gapclose_run(r.first, r.second, r.remove != 0, r.smartWalls != 0);
        r.step = 1;
      }
    } else {
      gapclose_keys(p.key, r.step, r.savedStep, r.step == 1 ? 0 : 1, 3);
    }
  }
  const int32_t caption = r.remove ? 505 : 506;
  int32_t next = kResultDone;
  switch (r.step) {
    case 1:
      unhilite_all(true, true, false);
      gapclose_labels(caption, false);
      wrtmsgi(r.remove ? 167 : 206, true);
      callGetpoint(0, &r.request, 0, &next);
      return next;
    case 2:
      gapclose_labels(caption, true);
      wrtmsgi(r.remove ? 168 : 207, true);
      CleanupBoxDrag(r.first);
      callGetpoint(0, &r.request, 0, &next);
      return next;
    case 3:
      callGlobalesc(r.request.key, &r.escape, &next);
      return next;
    default:
      SetEntityPickActive(false);
      r.step = 0;
      return kResultDone;
  }
}

}  // namespace krvn
