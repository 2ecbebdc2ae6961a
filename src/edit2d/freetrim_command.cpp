#include "core/math_constants.h"
#include "edit2d/freetrim_command.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "architecture/walls.h"
#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "core/cleanup_settings.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/entity_copy.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "commands/entity_highlight.h"
#include "display/entity_pick.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "edit2d/cleanup_common.h"
#include "edit2d/corner_picks.h"
#include "edit2d/edit_common.h"
#include "geometry/intersections.h"
#include "geometry/vectors.h"
#include "geometry/view_pixel.h"

namespace krvn {

namespace {

constexpr int32_t kSetGroup = 15;
constexpr int32_t kCaptionFreeTrim = 705;
constexpr int32_t kPromptSelect = 1894;
constexpr int32_t kPromptTrim = 1895;
constexpr int32_t kLabelTrimNow = 125;
constexpr int32_t kLabelOldPick = 1416;
constexpr int32_t kLabelNewPick = 1417;
constexpr int32_t kMsgNoPiece = 101;
constexpr const char* kIniSection = "General";
constexpr const char* kIniNewFreeTrim = "New FreeTrim";

point P1(const EntRecord& e) { return point{e.line.p1}; }
point P2(const EntRecord& e) { return point{e.line.p2}; }
point Centre(const EntRecord& e) { return point{e.circle.centre}; }
bool NewFreeTrim() { return Read_Ini_Bool(kIniSection, kIniNewFreeTrim, false); }

struct Cut {
  point at;
  double angle;
  double dist;
};

// Sorted by distance, neighbours closer than the merge threshold as one.
void SortAndMerge(std::vector<Cut>& cuts) {
  std::stable_sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.dist < b.dist; });
  for (size_t i = 0; i + 1 < cuts.size();) {
    if (std::fabs(cuts[i + 1].dist - cuts[i].dist) < kFreeTrimMerge) cuts.erase(cuts.begin() + static_cast<long>(i) + 1);
    ++i;
  }
}

bool ftrim_seg_cross(point a, point b, point c, point d, point& x) {
  const double tol = pixsize() * pixsize();
  if (lines_parallel(a, b, c, d, tol) || !intr_lines(a, b, c, d, x)) return false;
  return seg_pos_dot(a, b, x) >= 0 && seg_pos_dot(c, d, x) >= 0;
}

double arc_angle_from(point x, point o, double start) {
  double a = atan2_snap(x.x - o.x, x.y - o.y);
  if (a < 0) a += kTwoPi;
  if (a < start) a += kTwoPi;
  return a;
}

}  // namespace

void freetrim_redraw(EntRecord& e) {
  if (ssMember(kSelSetHighlight, e)) hi_lite(true, e, true, true);
  else ent_draw_dl(e, 1, true);
}
void freetrim_erase(EntRecord& e) {
  if (ssMember(kSelSetHighlight, e)) hi_lite(false, e, true, false);
  ent_draw_dl(e, 0, true);
}

void freetrim_toggle(EntRecord& e) {
  if (ssMember(kSetGroup, e)) {
    ssDel(kSetGroup, e);
    hi_lite(false, e, false, false);
  } else if (ssAdd(kSetGroup, e)) {
    hiliteEnt(true, e, true, false, true, false);
  }
}

// A copy made by a split joins the group when its source is in it.
void freetrim_show_copy(const EntRecord& source, EntRecord& copy) {
  if (ssMember(kSetGroup, source)) freetrim_toggle(copy);
  else freetrim_redraw(copy);
  ent_setgrpend(copy, true);
}

namespace {

// The crossings of the segment a-b with the group, the picked entity left out.
void SegmentCuts(const EntRecord& picked, point a, point b, std::vector<Cut>& cuts) {
  ForEachInSet(kSetGroup, [&](EntRecord& e) {
    if (eq_lgl_addr(e.addr, picked.addr)) return true;
    point x1{}, x2{};
    int32_t n = 0;
    if (e.kind == kEntLine) {
      n = ftrim_seg_cross(a, b, P1(e), P2(e), x1) ? 1 : 0;
    } else if (e.kind == kEntWall) {
      if (TKVWalls* w = CleanupWallOf(e))
        for (int32_t i = 0; i + 1 < w->points.Count(); ++i) {
          point s0, s1, x;
          w->points.GetPoint(i, s0);
          w->points.GetPoint(i + 1, s1);
          if (ftrim_seg_cross(a, b, s0, s1, x) && cuts.size() < kFreeTrimMaxCuts)
            cuts.push_back(Cut{x, 0, pnt_distsq(x, a)});
        }
    } else if (e.kind == kEntArc) {
      n = intr_linarc(Centre(e), e.circle.radius, e.circle.startang, e.circle.endang, a, b, x1, x2, true);
    } else if (e.kind == kEntCircle) {
      n = intr_lincrc(Centre(e), e.circle.radius, a, b, x1, x2, true);
    }
    for (int32_t k = 0; k < n && cuts.size() < kFreeTrimMaxCuts; ++k) {
      const point x = k == 0 ? x1 : x2;
      cuts.push_back(Cut{x, 0, pnt_distsq(x, a)});
    }
    return true;
  });
}

// The index k of the piece that holds distance d (the piece runs from k - 1
// to k); 0 when none does.
size_t PieceAt(const std::vector<Cut>& cuts, double d, bool orEqual) {
  for (size_t k = 1; k < cuts.size(); ++k)
    if (cuts[k].dist > d || (orEqual && cuts[k].dist >= d)) return k;
  return 0;
}

}  // namespace

bool freetrim_line(EntRecord& r, point pick) {
  const point a = P1(r), b = P2(r);
  std::vector<Cut> cuts{{a, 0, 0}, {b, 0, pnt_distsq(b, a)}};
  SegmentCuts(r, a, b, cuts);
  // The two ends stay first and last whatever the merge does.
  SortAndMerge(cuts);
  const size_t n = cuts.size();
  const double dp = pnt_distsq(pick, a);
  const size_t k = PieceAt(cuts, dp, false);
  if (k == 0) return false;
  freetrim_erase(r);
  if (n == 2) {
    ent_del(r);
    return true;
  }
  auto set = [](EntRecord& e, point p1, point p2) {
    e.line.p1 = point{p1.x, p1.y, P1(e).z};
    e.line.p2 = point{p2.x, p2.y, P2(e).z};
  };
  if (k == 1) {
    set(r, cuts[1].at, cuts[n - 1].at);
  } else if (k == n - 1) {
    set(r, cuts[0].at, cuts[n - 2].at);
  } else {
    EntRecord c;
    const bool copied = ent_copy(r, c, false, false);
    EntRecord now;
    if (ent_get(now, r.addr, false)) r = now;
    set(r, cuts[0].at, cuts[k - 1].at);
    if (copied) {
      set(c, cuts[k].at, cuts[n - 1].at);
      ent_update(c);
      freetrim_show_copy(r, c);
    }
  }
  ent_update(r);
  freetrim_redraw(r);
  return true;
}

double arc_snap_end(double a, double start, double end) {
  // Squared chords on the unit circle; a tie goes to the end.
  const double ds = 2 - 2 * std::cos(a - start), de = 2 - 2 * std::cos(a - end);
  return ds < de ? start : end;
}

bool freetrim_arc(EntRecord& r, point pick) {
  const point o = Centre(r);
  const double s = r.circle.startang, e = r.circle.endang, rad = r.circle.radius;
  std::vector<Cut> cuts{{{}, s, 0}, {{}, e, std::fabs(s - e) * rad}};
  ForEachInSet(kSetGroup, [&](EntRecord& g) {
    if (eq_lgl_addr(g.addr, r.addr)) return true;
    point x[2];
    int32_t n = 0;
    if (g.kind == kEntLine) {
      n = intr_linarc(o, rad, s, e, P1(g), P2(g), x[0], x[1], true);
    } else if (g.kind == kEntArc || g.kind == kEntCircle) {
      const double gs = g.kind == kEntCircle ? 0 : g.circle.startang;
      const double ge = g.kind == kEntCircle ? kTwoPi : g.circle.endang;
      n = intr_arcarc(o, Centre(g), rad, g.circle.radius, s, e, gs, ge, x[0], x[1]);
    } else if (g.kind == kEntWall) {
      if (TKVWalls* w = CleanupWallOf(g))
        for (int32_t i = 0; i + 1 < w->points.Count(); ++i) {
          point s0, s1, y[2];
          w->points.GetPoint(i, s0);
          w->points.GetPoint(i + 1, s1);
          const int32_t m = intr_linarc(o, rad, s, e, s0, s1, y[0], y[1], true);
          for (int32_t k = 0; k < m && cuts.size() < kFreeTrimMaxCuts; ++k) {
            const double a = arc_angle_from(y[k], o, s);
            cuts.push_back(Cut{y[k], a, std::fabs(a - s) * rad});
          }
        }
    }
    for (int32_t k = 0; k < n && cuts.size() < kFreeTrimMaxCuts; ++k) {
      const double a = arc_angle_from(x[k], o, s);
      cuts.push_back(Cut{x[k], a, std::fabs(a - s) * rad});
    }
    return true;
  });
  SortAndMerge(cuts);
  const size_t n = cuts.size();
  double a = arc_angle_from(pick, o, s);
  if (a < cuts.front().angle || a > cuts.back().angle) a = arc_snap_end(a, s, e);
  const double d = std::fabs(cuts.front().angle - a) * rad;
  const size_t k = PieceAt(cuts, d, true);
  // A pick at the start angle lies before every piece.
  if (k == 0 || d <= 0) return false;
  freetrim_erase(r);
  if (n == 2) {
    ent_del(r);
    return true;
  }
  if (k == 1) {
    r.circle.startang = cuts[1].angle;
    r.circle.endang = cuts[n - 1].angle;
  } else if (k == n - 1) {
    r.circle.startang = cuts[0].angle;
    r.circle.endang = cuts[n - 2].angle;
  } else {
    EntRecord c;
    const bool copied = ent_copy(r, c, false, false);
    EntRecord now;
    if (ent_get(now, r.addr, false)) r = now;
    r.circle.startang = cuts[0].angle;
    r.circle.endang = cuts[k - 1].angle;
    if (copied) {
      c.circle.startang = cuts[k].angle;
      c.circle.endang = cuts[n - 1].angle;
      ent_update(c);
      freetrim_show_copy(r, c);
    }
  }
  ent_update(r);
  freetrim_redraw(r);
  return true;
}

// A smart wall is cut on its segment at the pick; what remains on each side
// of the removed piece keeps the wall's other points.
bool freetrim_wall(EntRecord& r, point pick) {
  if (!SmartWallSound(r)) return false;
  TKVWalls* w = CleanupWallOf(r);
  const int32_t count = w->points.Count();
  int32_t seg = 0;
  if (!w->SegmentAt(pick, seg, true) || seg < 0 || seg + 1 >= count) return false;
  point a, b;
  w->points.GetPoint(seg, a);
  w->points.GetPoint(seg + 1, b);
  std::vector<Cut> cuts{{a, 0, 0}, {b, 0, pnt_distsq(b, a)}};
  SegmentCuts(r, a, b, cuts);
  SortAndMerge(cuts);
  const size_t n = cuts.size();
  const double dp = pnt_distsq(pick, a);
  const size_t k = PieceAt(cuts, dp, false);
  if (k == 0) return false;
  std::vector<point> pts(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) w->points.GetPoint(i, pts[static_cast<size_t>(i)]);
  std::vector<point> before(pts.begin(), pts.begin() + seg + 1), after(pts.begin() + seg + 1, pts.end());
  if (k > 1) before.push_back(point{cuts[k - 1].at.x, cuts[k - 1].at.y, a.z});
  if (k < n - 1) after.insert(after.begin(), point{cuts[k].at.x, cuts[k].at.y, b.z});
  auto fill = [](TKVWalls& wall, const std::vector<point>& p) {
    while (wall.points.Count() > static_cast<int32_t>(p.size())) wall.points.Delete(wall.points.Count() - 1);
    for (size_t i = 0; i < p.size(); ++i) {
      if (static_cast<int32_t>(i) < wall.points.Count()) wall.points.SetPoint(static_cast<int32_t>(i), p[i]);
      else wall.points.AddPoint(p[i]);
    }
    wall.points.RemoveDuplicates(false);
  };
  const bool keepBefore = before.size() >= 2, keepAfter = after.size() >= 2;
  freetrim_erase(r);
  if (!keepBefore && !keepAfter) {
    ent_del(r);
    return true;
  }
  if (keepBefore && keepAfter) {
    EntRecord c;
    if (ent_copy(r, c, false, false)) {
      if (TKVWalls* cw = CleanupWallOf(c)) {
        // The copy keeps the points after the cut; its first ones go.
        for (int32_t i = 0; i < seg + 1 && cw->points.Count() > 0; ++i) cw->points.Delete(0);
        if (k < n - 1) cw->points.Insert(0, point{cuts[k].at.x, cuts[k].at.y, b.z});
        cw->points.RemoveDuplicates(false);
        StoreWall(c);
        freetrim_show_copy(r, c);
      }
    }
    EntRecord now;
    if (ent_get(now, r.addr, true)) r = now;
    w = CleanupWallOf(r);
    if (!w) return true;
    fill(*w, before);
  } else {
    fill(*w, keepBefore ? before : after);
  }
  StoreWall(r);
  freetrim_redraw(r);
  return true;
}

void ss_rehilite() {
  ForEachInSet(kSetGroup, [](EntRecord& e) {
    hi_lite(true, e, true, true);
    return true;
  });
}

namespace {

void freetrim_end(FreetrimState& s) {
  if (TKVUndoBuf* buf = GetCurrentUndoBuf()) buf->ResetFlags();
  unhilite_all(true, true, false);
  ssClear(kSetGroup);
  s.step = 0;
}

void freetrim_select(FreetrimState& s) {
  TimeTrack track;
  mode_lyrlocked(s.mode, false);
  lgl_addr a;
  EntRecord e;
  std::vector<lgl_addr> found;
  for (ent_first(a, s.mode); !isnil(a) && ent_get(e, a, false);) {
    ent_next(a, e, s.mode);
    found.push_back(e.addr);
  }
  for (lgl_addr at : found) {
    if (!ent_get(e, at, false)) continue;
    if (WallTag(e) == kWallTagLine) {
      wrterri(kMsgWallLinePicked, true);
      continue;
    }
    if (e.kind == kEntLine || e.kind == kEntArc || e.kind == kEntCircle || e.kind == kEntWall) freetrim_toggle(e);
  }
}

}  // namespace

int32_t seg_pos_dot(point p, point q, point x) {
  const double ux = q.x - p.x, uy = q.y - p.y;
  const double h = (x.x - p.x) * ux + (x.y - p.y) * uy;
  const double k = (x.x - q.x) * ux + (x.y - q.y) * uy;
  if (std::fabs(h) < 1) return 1;
  if (std::fabs(k) < 1) return 2;
  if (h * k < 1) return 0;
  return h < 0 ? -1 : -2;
}

bool freetrim_pick(point p) {
  const bool wide = NewFreeTrim();
  // The group is measured member by member, as drawn, so the pick holds to
  // the group and finds an entity trimmed a moment ago whatever the display
  // list still keeps of it. With the wider pick any line or arc of the
  // layer-search scope competes too; a smart wall only from the group.
  PipeCtx c;
  pipe_ctx_reset(c);
  double best = kDistNone;
  lgl_addr at = NilAddr();
  bool found = false;
  ForEachInSet(kSetGroup, [&](EntRecord& e) {
    if (e.kind == kEntLine || e.kind == kEntArc) pick_candidate(c, e, p, best, at, found);
    // A smart wall counts by its axis, where its trim is measured, as well
    // as by its outline.
    if (e.kind != kEntWall) return true;
    pick_candidate(c, e, p, best, at, found);
    EntRecord w;
    TKVWalls* o = ent_get(w, e.addr, true) ? CleanupWallOf(w) : nullptr;
    for (int32_t i = 0; o && i + 1 < o->points.Count(); ++i) {
      point s0, s1;
      o->points.GetPoint(i, s0);
      o->points.GetPoint(i + 1, s1);
      const double d = dis_from_seg(s0, s1, p);
      if (d < best) {
        best = d;
        at = e.addr;
        found = true;
      }
    }
    return true;
  });
  if (wide) {
    ModeRecord m;
    mode_init1(m);
    mode_lyrlocked(m, false);
    m.kindOn = 1;
    std::memset(m.kinds, 0, sizeof m.kinds);
    m.kinds[kEntLine - 1] = 1;
    m.kinds[kEntArc - 1] = 1;
    lgl_addr a;
    EntRecord e;
    for (ent_first(a, m); !isnil(a) && ent_get(e, a, false);) {
      ent_next(a, e, m);
      pick_candidate(c, e, p, best, at, found);
    }
  }
  const int32_t box = SavevarPickBoxHalfSize();
  EntRecord r;
  if (!found || (box != 0 && std::sqrt(std::fabs(best)) > box * pixsize()) || !ent_get(r, at, false)) {
    wrterri(kMsgNoPiece, true);
    return false;
  }
  if (!lyr_writable(r.layer, AddrSpaceFromId(r.space))) {
    wrterri(kMsgLayerNotChangeable, true);
    return false;
  }
  bool done = false;
  {
    TimeTrack track;
    if (r.kind == kEntLine && LineSound(r)) {
      done = freetrim_line(r, p);
    } else if (r.kind == kEntArc && CircularSound(r)) {
      done = freetrim_arc(r, p);
    } else if (r.kind == kEntWall && ent_get(r, r.addr, true)) {
      done = freetrim_wall(r, p);
      ss_rehilite();
    }
  }
  if (!done) {
    wrterri(kMsgNoPiece, true);
    return false;
  }
  UndoSetStopPoint(GetCurrentUndoBuf());
  return true;
}

int32_t freetrim_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(FreetrimState));
    return kResultDone;
  }
  FreetrimState& s = OwnRecord<FreetrimState>(record);
  if (action == kActionEnter) {
    SetEntityPickActive(true);
    s.step = 1;
    ssClear(kSetGroup);
    unhilite_all(true, true, false);
    if (TKVUndoBuf* buf = GetCurrentUndoBuf()) {
      UndoSetStepFlag(buf, 15);
      UndoSetStepFlag(buf, 10);
    }
  } else if (action == kActionCancel) {
    SetEntityPickActive(false);
    freetrim_end(s);
    return kResultDone;
  } else if (s.step == 1) {
    const SelEntsMsgRec& sel = s.request.sel;
    if (sel.result == 0) {
      int32_t token = 0;
      UndoBeginNested(GetCurrentUndoBuf(), token);
      freetrim_select(s);
      UndoEndNested(GetCurrentUndoBuf(), token);
    } else if (sel.key == kKeyShiftF1 + 7 && ssLength(kSetGroup) > 0) {
      s.step = 2;
    } else if (sel.key == kKeyExitCode) {
      freetrim_end(s);
    }
  } else if (s.step == 2) {
    const PointRequest& p = s.request.pick;
    if (p.kind == 0) {
      freetrim_pick(PickedPoint(p));
    } else if (p.key == kKeyF1 && NewFreeTrim()) {
      Write_Ini_Bool(kIniSection, kIniNewFreeTrim, false);
    } else if (p.key == kKeyF1 + 1 && !NewFreeTrim()) {
      Write_Ini_Bool(kIniSection, kIniNewFreeTrim, true);
    } else if (p.key == kKeyExitCode) {
      s.step = 1;
    }
  }
  wrtlvli(kCaptionFreeTrim);
  int32_t next = kResultDone;
  switch (s.step) {
    case 1:
      Lblsinit();
      if (ssLength(kSetGroup) > 0) Lblseti(18, kLabelTrimNow);
      lblson1();
      callSelEntsMsg(kPromptSelect, &s.mode, s.fence, &s.request.sel, &next);
      return next;
    case 2: {
      Lblsinit();
      const bool wide = NewFreeTrim();
      lblsetti(1, kLabelOldPick, !wide);
      lblsetti(2, kLabelNewPick, wide);
      lblson1();
      wrtmsgi(kPromptTrim, true);
      SetEntityPickActive(false);
      callGetpoint(0, &s.request.pick, 0, &next);
      return next;
    }
    default:
      SetEntityPickActive(false);
      s.step = 0;
      return kResultDone;
  }
}

}  // namespace krvn
