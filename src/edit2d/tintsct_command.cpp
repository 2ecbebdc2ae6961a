#include "edit2d/tintsct_command.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "architecture/walls.h"
#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "core/cleanup_settings.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "database/address_space.h"
#include "database/entity_copy.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "display/entity_pick.h"
#include "display/redraw.h"
#include "edit2d/cleanup_common.h"
#include "edit2d/corner_picks.h"
#include "edit2d/edit_common.h"
#include "edit2d/wall_corners.h"
#include "geometry/intersections.h"
#include "geometry/vectors.h"
#include "geometry/view_pixel.h"

namespace krvn {

namespace {

constexpr int32_t kCaptionTint = 419;
constexpr int32_t kTintsctCommandPromptFirst = 982;
constexpr int32_t kTintsctCommandPromptSecond = 983;
constexpr int32_t kPromptThrough = 1355;
constexpr int32_t kPromptStem = 2157;
constexpr int32_t kPromptThroughLine = 2158;
constexpr int32_t kTintsctCommandMaxLines = 4;

point P1TintsctCommand(const EntRecord& e) { return point{e.line.p1}; }
point P2TintsctCommand(const EntRecord& e) { return point{e.line.p2}; }
bool WritableTintsctCommand(const EntRecord& e) { return lyr_writable(e.layer, AddrSpaceFromId(e.space)); }

struct Stem {
  EntRecord e;
  bool p1Inside;
};

bool MeetTintsctCommand(point a1, point a2, point b1, point b2, point& x) {
  const double tol = pixsize() * pixsize();
  if (lines_parallel(a1, a2, b1, b2, tol)) return false;
  return intr_lines(a1, a2, b1, b2, x);
}

// The nearest line at p, passing the set-aside entities by.
bool PickLine(point p, EntRecord& e) {
  ModeRecord m;
  mode_init1(m);
  m.kindOn = 1;
  std::memset(m.kinds, 0, sizeof m.kinds);
  m.kinds[kEntLine - 1] = 1;
  mode_ignore(m);
  return ent_pick_near(e, p, m, 0, false) && e.kind == kEntLine;
}

void SetAside(std::vector<Stem>& l, bool on) {
  for (Stem& s : l) {
    EntRecord e;
    if (ent_get(e, s.e.addr, false)) ent_setunused(e, on);
  }
}

void MoveInsideEnd(const Stem& s, point x) {
  EntRecord e;
  if (!ent_get(e, s.e.addr, false)) return;
  ent_draw_dl(e, 0, true);
  point p = s.p1Inside ? P1TintsctCommand(e) : P2TintsctCommand(e);
  p.x = x.x;
  p.y = x.y;
  if (s.p1Inside) e.line.p1 = p;
  else e.line.p2 = p;
  ent_update(e);
  ent_draw_dl(e, 1, true);
}

// T opened between xa and xb: T keeps its first part, its copy the rest.
void line_split_between(const EntRecord& t0, point xa, point xb) {
  EntRecord t, t2;
  if (!ent_get(t, t0.addr, false)) return;
  ent_draw_dl(t, 0, true);
  if (!ent_copy(t, t2, false, false)) {
    ent_draw_dl(t, 1, true);
    return;
  }
  if (!ent_get(t, t0.addr, false)) return;
  ent_relink(t, t2);
  if (!ent_get(t, t0.addr, false) || !ent_get(t2, t2.addr, false)) return;
  const point a = P1TintsctCommand(t);
  const bool aNearer = pnt_distsq(xa, a) <= pnt_distsq(xb, a);
  const point near = aNearer ? xa : xb, far = aNearer ? xb : xa;
  t.line.p2 = point{near.x, near.y, P2TintsctCommand(t).z};
  t2.line.p1 = point{far.x, far.y, P1TintsctCommand(t2).z};
  ent_update(t);
  ent_update(t2);
  ent_draw_dl(t, 1, true);
  ent_draw_dl(t2, 1, true);
}

void WallLinesRunTintsctCommand(std::vector<Stem>& l, int32_t counted, point pick, bool error) {
  const int32_t n = counted;
  if (!error) {
    for (const Stem& s : l)
      if (!is_wall_code(s.e.pen)) {
        wrterri(kMsgNotWallLine, true);
        error = true;
        break;
      }
  }
  const int32_t c = l.empty() ? 0 : wall_code_class(l[0].e.pen);
  if (!error && !l.empty() && c + 1 != n) {
    wrterri(kMsgWallClassMismatch, true);
    error = true;
  }
  for (const Stem& s : l)
    if (!WritableTintsctCommand(s.e)) {
      wrterri(kMsgLayerNotChangeable, true);
      error = true;
    }
  if (error) return;
  if (n < 2) {
    wrterri(kMsgTintTooFew, true);
    return;
  }
  if (n > kTintsctCommandMaxLines) {
    wrterri(kMsgTintTooMany, true);
    return;
  }
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = i + 1; j < n; ++j)
      if (crossz(P1TintsctCommand(l[i].e), P2TintsctCommand(l[i].e), P1TintsctCommand(l[j].e)) > 0) std::swap(l[i], l[j]);
  SetAside(l, true);
  EntRecord f, h;
  bool haveF = PickLine(pick, f), haveH = true;
  if (haveF && n > 2) {
    ent_setunused(f, true);
    haveH = PickLine(pick, h);
    EntRecord back;
    if (ent_get(back, f.addr, false)) ent_setunused(back, false);
  }
  SetAside(l, false);
  if (!haveF || !haveH) {
    wrterri(kMsgTintNoThrough, true);
    return;
  }
  const bool sameType = wall_code_class(f.pen) == c && (n != 4 || wall_code_class(h.pen) == c);
  point x[kTintsctCommandMaxLines];
  if (sameType) {
    // The outer stem lines end on the near line, the inner ones reach the
    // second line of the through wall.
    const EntRecord* target[kTintsctCommandMaxLines] = {&f, &f, &f, &f};
    if (c == 2) target[1] = &h;
    if (c == 3) target[1] = target[2] = &h;
    for (int32_t i = 0; i < n; ++i)
      if (!MeetTintsctCommand(P1TintsctCommand(l[i].e), P2TintsctCommand(l[i].e), P1TintsctCommand(*target[i]), P2TintsctCommand(*target[i]), x[i])) {
        wrterri(kMsgTintNoCorner, true);
        return;
      }
    if (!WritableTintsctCommand(f) || (c == 3 && !WritableTintsctCommand(h))) {
      wrterri(kMsgLayerNotChangeable, true);
      return;
    }
  } else {
    for (int32_t i = 0; i < n; ++i)
      if (!MeetTintsctCommand(P1TintsctCommand(l[i].e), P2TintsctCommand(l[i].e), P1TintsctCommand(f), P2TintsctCommand(f), x[i])) {
        wrterri(kMsgTintNoCorner, true);
        return;
      }
  }
  TimeTrack track;
  for (int32_t i = 0; i < n; ++i) MoveInsideEnd(l[i], x[i]);
  if (!sameType) return;
  line_split_between(f, x[0], x[n - 1]);
  if (c == 3) line_split_between(h, x[1], x[2]);
}

// A smart wall whose end lies in the box runs onto the wall at the pick.
void tint_walls(const EntRecord& w1in, int32_t v, point pick) {
  EntRecord w1 = w1in;
  TKVWalls* o1 = CleanupWallOf(w1);
  const int32_t n1 = o1->points.Count();
  if (v != 0 && v != n1 - 1) return;
  const int32_t s0 = v == 0 ? 0 : v - 1;
  point a0, a1;
  o1->points.GetPoint(s0, a0);
  o1->points.GetPoint(s0 + 1, a1);
  EntRecord w2;
  ModeRecord m;
  mode_init1(m);
  m.kindOn = 1;
  std::memset(m.kinds, 0, sizeof m.kinds);
  m.kinds[kEntWall - 1] = 1;
  mode_lyrlocked(m, false);
  mode_ignore(m);
  if (!ent_pick_near(w2, pick, m, 0, false) || !ent_get(w2, w2.addr, true) || !SmartWallSound(w2)) {
    wrterri(kMsgTintNoWall, true);
    return;
  }
  TKVWalls* o2 = CleanupWallOf(w2);
  const bool same = eq_lgl_addr(w1.addr, w2.addr);
  if (same && s0 == 0) return;
  // The segment of the through wall at the pick (its first one when the
  // pick lies beyond both ends).
  int32_t seg = 0;
  if (!o2->SegmentAt(pick, seg, true) || seg < 0 || seg + 1 >= o2->points.Count()) seg = 0;
  point b0, b1;
  o2->points.GetPoint(seg, b0);
  o2->points.GetPoint(seg + 1, b1);
  point x;
  if (!MeetTintsctCommand(a0, a1, b0, b1, x)) return;
  if (!WritableTintsctCommand(w1) || !WritableTintsctCommand(w2)) {
    wrterri(kMsgLayerNotChangeable, true);
    return;
  }
  if (SavevarLayerSearch()) {
    o1->LayerJoin = 1;
    o2->LayerJoin = 1;
  }
  const int32_t c = between(b0, b1, x, 1e-12);
  const int32_t pos = samepnt2(x, b0, 1e-12) ? 1 : samepnt2(x, b1, 1e-12) ? 2 : c == 0 ? 0 : c < 0 ? -1 : -2;
  point pv;
  o1->points.GetPoint(v, pv);
  o1->points.SetPoint(v, point{x.x, x.y, pv.z});
  MarkWallPoint(*o1, v, true, false, true);
  StoreWall(w1);
  if (same) return;
  if (!ent_get(w2, w2.addr, true) || !(o2 = CleanupWallOf(w2))) return;
  const int32_t n2 = o2->points.Count();
  int32_t moved = -1;
  if (pos == 1) {
    MarkWallPoint(*o2, seg, true, false, false);
  } else if (pos == 2) {
    MarkWallPoint(*o2, seg + 1, true, false, false);
  } else if (pos == -1 && seg == 0) {
    moved = 0;
  } else if (pos == -2 && seg + 1 == n2 - 1) {
    moved = n2 - 1;
  }
  if (moved >= 0) {
    point q;
    o2->points.GetPoint(moved, q);
    o2->points.SetPoint(moved, point{x.x, x.y, q.z});
    MarkWallPoint(*o2, moved, true, false, false);
  }
  StoreWall(w2);
}

}  // namespace

void tint_box_run(point p1, point p2, point pick) {
  const CleanupBox box = cleanup_box(p1, p2);
  std::vector<Stem> lines;
  int32_t counted = 0, vertices = 0, lastVertex = -1;
  EntRecord lastWall{};
  bool error = false;
  cleanup_box_walk(true, [&](EntRecord& e) {
    if (e.kind == kEntWall) {
      if (!SmartWallSound(e)) return true;
      TKVWalls* w = CleanupWallOf(e);
      for (int32_t i = 0; i < w->points.Count(); ++i) {
        point q;
        w->points.GetPoint(i, q);
        if (!box.Inside(q)) continue;
        ++vertices;
        lastVertex = i;
        lastWall = e;
      }
    } else if (e.kind == kEntLine && LineSound(e)) {
      const int32_t ends = cleanup_line_ends(box, e);
      if (ends < 0) {
        error = true;
      } else if (ends > 0) {
        if (counted < kTintsctCommandMaxLines) lines.push_back(Stem{e, ends == 1});
        ++counted;
      }
    }
    return !error;
  });
  if (!error && vertices == 1) tint_walls(lastWall, lastVertex, pick);
  else if (vertices == 0) WallLinesRunTintsctCommand(lines, counted, pick, error);
  UndoSetStopPoint(GetCurrentUndoBuf());
}

void tint_wall_lines(const EntRecord& a, const EntRecord& b, point p1, point p2) {
  int32_t side = 0;
  if (!wall_side_of_pick(b, p1, side)) {
    wrterri(kMsgTintWallLines, true);
    return;
  }
  CornerPair neg{}, pos{};
  ForEachInWallGroup(b, [&](const EntRecord& g) {
    if (!IsWallLineOrArc(g) || WallLinePos(g) * side <= 0) return;
    ForEachInWallGroup(a, [&](const EntRecord& h) {
      if (!IsWallLineOrArc(h) || WallLinePos(h) == 0) return;
      corner_candidates(h, g, p1, p2, WallLinePos(h) < 0 ? neg : pos);
    });
  });
  if (!neg.first.found || !pos.first.found || !neg.second.found || !pos.second.found || !neg.second.onSegment ||
      !pos.second.onSegment || WallLinePos(neg.second.entity) != WallLinePos(pos.second.entity) ||
      !eq_lgl_addr(neg.second.entity.addr, pos.second.entity.addr)) {
    wrterri(kMsgTintWallLines, true);
    return;
  }
  for (const EntRecord* e : {&neg.first.entity, &pos.first.entity, &neg.second.entity})
    if (!WritableTintsctCommand(*e)) {
      wrterri(kMsgLayerNotChangeable, true);
      return;
    }
  TimeTrack track;
  point old{};
  for (int32_t k = 0; k < 2; ++k) {
    CornerCandidate& c = k == 0 ? neg.first : pos.first;
    EntRecord now;
    if (!ent_get(now, c.entity.addr, false)) continue;
    ent_draw_dl(now, 0, true);
    c.entity = now;
    corner_apply(c, k == 0, old);
    ent_update(c.entity);
    ent_draw_dl(c.entity, 1, true);
  }
  EntRecord l, copy;
  if (!ent_get(l, neg.second.entity.addr, false)) return;
  if (!ent_copy(l, copy, false, false)) return;
  if (!ent_get(l, neg.second.entity.addr, false)) return;
  ent_draw_dl(l, 0, true);
  const point cn = neg.second.corner, cp = pos.second.corner;
  if (l.kind == kEntLine) {
    // L keeps the piece beyond the far corner and its copy the piece before
    // the near one.
    const point lp1 = P1TintsctCommand(l);
    const bool posNearer = pnt_distsq(cp, lp1) < pnt_distsq(cn, lp1);
    const point keep = posNearer ? cn : cp, cut = posNearer ? cp : cn;
    l.line.p1 = point{keep.x, keep.y, lp1.z};
    copy.line.p2 = point{cut.x, cut.y, P2TintsctCommand(copy).z};
  } else {
    const double s = l.circle.startang;
    const bool negNearer = std::fabs(s - neg.second.angle) < std::fabs(s - pos.second.angle);
    l.circle.endang = negNearer ? neg.second.angle : pos.second.angle;
    copy.circle.startang = negNearer ? pos.second.angle : neg.second.angle;
  }
  ent_update(l);
  ent_draw_dl(l, 1, true);
  int32_t count = 0;
  ent_groupcount(l, count);
  SetWallTag(copy, kWallTagLine);
  SetWallGroupNo(copy, WallGroupNo(l));
  SetWallLinePos(copy, side * count);
  SetWallLineCount(copy, count);
  ent_update(copy);
  if (ent_get(l, l.addr, false) && ent_get(copy, copy.addr, false)) ent_relink(l, copy);
  if (ent_get(copy, copy.addr, false)) ent_draw_dl(copy, 1, true);
  if (neg.second.entity.kind == kEntLine) wall_remove_leftovers(pos.first.entity, pos.first.corner, p1, old);
  UndoSetStopPoint(GetCurrentUndoBuf());
}

int32_t tint_wall_line_state(TintState& r, uint8_t action) {
  const WallLinePairSteps steps{r.step, r.first, r.second, r.work, r.request};
  return wall_line_pair_state(steps, action, &tint_keys, &tint_wall_lines,
                              kCaptionTint, kPromptStem, kPromptThroughLine);
}

int32_t tint_box_state(TintState& r, uint8_t action) {
  if (cleanup_state_begin(action, r.step)) return kResultDone;
  if (action != kActionEnter) {
    const PointRequest& p = r.request;
    const point q = PickedPoint(p);
    if (p.kind != 0) {
      tint_keys(p.key, r.step, r.step == 1 ? 0 : 1);
    } else if (r.step == 1) {
      r.first = q;
      r.step = 2;
    } else if (r.step == 2) {
      r.second = q;
      r.step = 3;
    } else if (r.step == 3) {
      tint_box_run(r.first, r.second, q);
      r.step = 1;
    }
  }
  if (r.step < 1 || r.step > 3) {
    SetEntityPickActive(false);
    r.step = 0;
    return kResultDone;
  }
  wrtlvli(kCaptionTint);
  tint_labels(r.step == 2);
  wrtmsgi(r.step == 1 ? kTintsctCommandPromptFirst : r.step == 2 ? kTintsctCommandPromptSecond : kPromptThrough, true);
  if (r.step == 2) CleanupBoxDrag(r.first);
  int32_t next = kResultDone;
  callGetpoint(0, &r.request, 0, &next);
  return next;
}

int32_t tintsct_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(TintState));
    return kResultDone;
  }
  TintState& r = OwnRecord<TintState>(record);
  return SvWallLineMode() == 1 ? tint_wall_line_state(r, action) : tint_box_state(r, action);
}

}  // namespace krvn
