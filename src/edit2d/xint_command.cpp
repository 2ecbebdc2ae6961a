#include "edit2d/xint_command.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "architecture/walls.h"
#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/request_functions.h"
#include "core/bits_dates.h"
#include "core/cleanup_settings.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "database/address_space.h"
#include "database/entity_copy.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "display/redraw.h"
#include "edit2d/cleanup_common.h"
#include "edit2d/corner_picks.h"
#include "edit2d/edit_common.h"
#include "edit2d/wall_corners.h"
#include "geometry/constants.h"
#include "geometry/intersections.h"
#include "geometry/poly_location.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

constexpr int32_t kCaptionXint = 664;
constexpr int32_t kCaptionWallLines = 419;
constexpr int32_t kXintCommandPromptFirst = 1640;
constexpr int32_t kXintCommandPromptSecond = 1641;
constexpr int32_t kXintCommandPromptThird = 5614;
constexpr int32_t kPromptPickA = 2161;
constexpr int32_t kPromptPickB = 2162;

constexpr int32_t kXintCommandMaxLines = 8;
constexpr int32_t kMaxPoints = 4;

point P1XintCommand(const EntRecord& e) { return point{e.line.p1}; }
point P2XintCommand(const EntRecord& e) { return point{e.line.p2}; }

struct HeldWall {
  EntRecord e;
  int32_t segment;
};

// The lines of the two walls, grouped: those parallel to the first line
// first, the others after them. Grouping by direction keeps the lines of a
// wall together whichever way each was drawn.
void GroupByWall(EntRecord* l, int32_t n) {
  const point d0{P2XintCommand(l[0]).x - P1XintCommand(l[0]).x, P2XintCommand(l[0]).y - P1XintCommand(l[0]).y, 0};
  const double len0 = std::hypot(d0.x, d0.y);
  auto parallel = [&](const EntRecord& e) {
    const double dx = P2XintCommand(e).x - P1XintCommand(e).x, dy = P2XintCommand(e).y - P1XintCommand(e).y;
    const double len = std::hypot(dx, dy);
    if (!(len0 > 0) || !(len > 0)) return false;
    return std::fabs((d0.x * dy - d0.y * dx) / (len0 * len)) < 1e-6;
  };
  int32_t put = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (!parallel(l[i])) continue;
    const EntRecord t = l[i];
    for (int32_t k = i; k > put; --k) l[k] = l[k - 1];
    l[put++] = t;
  }
}

// Orders one wall's lines across the wall.
void xint_group_sort(EntRecord* l, int32_t from, int32_t to) {
  for (int32_t i = from; i < to; ++i)
    for (int32_t j = i; j < to; ++j)
      if (crossz(P1XintCommand(l[i]), P2XintCommand(l[i]), P1XintCommand(l[j])) > 0) std::swap(l[i], l[j]);
}

// The crossings inside the box of the four lines among themselves.
int32_t CrossPoints(const CleanupBox& box, const EntRecord* s[4], point* out) {
  int32_t count = 0;
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t j = i; j < 4; ++j) {
      point x;
      if (intr_segs(P1XintCommand(*s[i]), P2XintCommand(*s[i]), P1XintCommand(*s[j]), P2XintCommand(*s[j]), x, 0) && box.Inside(x)) {
        if (count < kMaxPoints) out[count] = x;
        ++count;
      }
    }
  return count;
}

// Exactly four crossings open the four lines; otherwise message 1644 or
// 1645.
bool CrossCountFits(int32_t count) {
  if (count < 4) {
    wrterri(kMsgXintTooFewCrossings, true);
    return false;
  }
  if (count > 4) {
    wrterri(kMsgXintTooManyCrossings, true);
    return false;
  }
  return true;
}

void xint_open_line(const EntRecord& t0, const point* pts, int32_t n) {
  EntRecord t;
  if (!ent_get(t, t0.addr, false)) return;
  const point a = P1XintCommand(t), b = P2XintCommand(t);
  int32_t k0 = 0;
  double best = dis_from_line(a, b, pts[0]);
  for (int32_t i = 1; i < n; ++i) {
    const double d = dis_from_line(a, b, pts[i]);
    if (d < best) {
      best = d;
      k0 = i;
    }
  }
  int32_t k1 = (k0 + 1) % n;
  best = dis_from_line(a, b, pts[k1]);
  for (int32_t i = 0; i < n; ++i) {
    if (i == k0) continue;
    const double d = dis_from_line(a, b, pts[i]);
    if (d < best) {
      best = d;
      k1 = i;
    }
  }
  EntRecord copy;
  if (!ent_copy(t, copy, false, false)) return;
  if (!ent_get(t, t0.addr, false)) return;
  ent_relink(t, copy);
  if (!ent_get(t, t0.addr, false) || !ent_get(copy, copy.addr, false)) return;
  ent_draw_dl(t, 0, true);
  auto setXY = [](point p, point to) { return point{to.x, to.y, p.z}; };
  if (pnt_distsq(pts[k1], a) > pnt_distsq(pts[k0], a)) {
    t.line.p2 = setXY(P2XintCommand(t), pts[k0]);
    copy.line.p1 = setXY(P1XintCommand(copy), pts[k1]);
  } else {
    t.line.p1 = setXY(P1XintCommand(t), pts[k0]);
    copy.line.p2 = setXY(P2XintCommand(copy), pts[k1]);
  }
  ent_update(t);
  ent_update(copy);
  ent_draw_dl(t, 1, true);
  ent_draw_dl(copy, 1, true);
}

// Two smart walls crossing: the one not picked is cut at the crossing.
bool CrossSmartWalls(HeldWall* walls, int32_t count, bool overflow, point third) {
  EntRecord picked;
  if (!PickSmartWall(third, picked, false)) return false;
  if (count != 2 || overflow) return true;
  int32_t keep = -1;
  for (int32_t k = 0; k < 2; ++k)
    if (eq_lgl_addr(walls[k].e.addr, picked.addr)) keep = k;
  if (keep < 0) return false;
  TKVWalls* w0 = CleanupWallOf(walls[0].e);
  TKVWalls* w1 = CleanupWallOf(walls[1].e);
  if (!w0 || !w1) return true;
  point a0, a1, b0, b1;
  w0->points.GetPoint(walls[0].segment, a0);
  w0->points.GetPoint(walls[0].segment + 1, a1);
  w1->points.GetPoint(walls[1].segment, b0);
  w1->points.GetPoint(walls[1].segment + 1, b1);
  point x;
  if (!intr_segs(a0, a1, b0, b1, x, fuzz)) return true;
  EntRecord cut = walls[1 - keep].e;
  const int32_t seg = walls[1 - keep].segment;
  if (!lyr_writable(cut.layer, AddrSpaceFromId(cut.space))) {
    wrterri(kMsgLayerNotChangeable, true);
    return true;
  }
  if (SavevarLayerSearch()) {
    for (int32_t k = 0; k < 2; ++k)
      if (TKVWalls* w = CleanupWallOf(walls[k].e)) w->LayerJoin = 1;
  }
  TKVWalls* w = CleanupWallOf(cut);
  const int32_t n = w->points.Count();
  point s0, s1;
  w->points.GetPoint(seg, s0);
  w->points.GetPoint(seg + 1, s1);
  ent_draw_dl(cut, 0, true);
  if (samepnt2(x, s0, 1e-6) && (seg == 0)) {
    MarkWallPoint(*w, seg, true, false, false);
    StoreWall(cut);
    return true;
  }
  if (samepnt2(x, s1, 1e-6) && seg + 1 == n - 1) {
    MarkWallPoint(*w, seg + 1, true, false, false);
    StoreWall(cut);
    return true;
  }
  EntRecord copy;
  if (!ent_copy(cut, copy, false, false)) return true;
  TKVWalls* c = CleanupWallOf(copy);
  if (!c) return true;
  // The wall keeps its points up to the crossing segment and ends at the
  // crossing; the copy begins there and takes the rest.
  // A crossing at an inner point leaves no piece of no length behind.
  for (int32_t i = n - 1; i > seg; --i) w->points.Delete(i);
  w->points.AddPoint(point{x.x, x.y, s1.z});
  w->points.RemoveDuplicates(false);
  MarkWallPoint(*w, w->points.Count() - 1, true, false, true);
  for (int32_t i = seg; i >= 0; --i) c->points.Delete(i);
  c->points.Insert(0, point{x.x, x.y, s1.z});
  c->points.RemoveDuplicates(false);
  MarkWallPoint(*c, 0, true, false, true);
  StoreWall(cut);
  {
    TTimeStampTrackerObjectList& tracker = TimeStampTracker();
    const TTimeStamp stamp = tracker.CurrentStamp();
    tracker.Push(1, stamp);
    StoreWall(copy);
    tracker.Pop();
  }
  EntRecord a, b;
  if (ent_get(a, cut.addr, false) && ent_get(b, copy.addr, false)) ent_relink(a, b);
  if (ent_get(a, cut.addr, false)) ent_draw_dl(a, 1, true);
  return true;
}

bool WallLinesRunXintCommand(const CleanupBox& box, EntRecord* l, int32_t counted) {
  const int32_t held = std::min(counted, kXintCommandMaxLines);
  for (int32_t i = 0; i < held; ++i)
    if (!is_wall_code(l[i].pen)) {
      wrterri(kMsgNotWallLine, true);
      return true;
    }
  if (counted < 4) {
    wrterri(kMsgTooFewLines, true);
    return true;
  }
  if (counted > kXintCommandMaxLines) {
    wrterri(kMsgTooManyLines, true);
    return true;
  }
  bool locked = false;
  for (int32_t i = 0; i < held; ++i)
    if (!lyr_writable(l[i].layer, AddrSpaceFromId(l[i].space))) {
      wrterri(kMsgLayerNotChangeable, true);
      locked = true;
    }
  if (locked) return true;
  GroupByWall(l, held);
  int32_t m1 = 0, m2 = 0;
  if (!xint_classes(l, counted, m1, m2)) return true;
  xint_group_sort(l, 0, m1);
  xint_group_sort(l, m1, held);
  // The four outer lines (and for two four-line walls the four inner ones)
  // and the middle line that opens between the other wall's outer lines.
  int32_t s[2][4] = {{0, m1 - 1, m1, held - 1}, {-1, -1, -1, -1}};
  int32_t passes = 1, middle = -1;
  bool middleAsLines = false;
  if (m1 == 4 && m2 == 4) {
    passes = 2;
    s[1][0] = 1;
    s[1][1] = 2;
    s[1][2] = 5;
    s[1][3] = 6;
  } else if (m1 == 3 && m2 == 4) {
    middle = 1;
    middleAsLines = true;
  } else if (m1 == 4 && m2 == 3) {
    middle = 5;
  }
  // Everything is worked out first, so that a failed pass changes nothing.
  point pts[2][kMaxPoints];
  int32_t counts[2] = {0, 0};
  for (int32_t p = 0; p < passes; ++p) {
    const EntRecord* sl[4] = {&l[s[p][0]], &l[s[p][1]], &l[s[p][2]], &l[s[p][3]]};
    counts[p] = CrossPoints(box, sl, pts[p]);
    if (!CrossCountFits(counts[p])) return true;
  }
  TimeTrack track;
  if (middle >= 0) {
    point mp[kMaxPoints];
    int32_t count = 0;
    for (int32_t k = 0; k < 4; ++k) {
      const EntRecord& t = l[s[0][k]];
      point x;
      const bool meet = middleAsLines ? intr_lines_tol(P1XintCommand(l[middle]), P2XintCommand(l[middle]), P1XintCommand(t), P2XintCommand(t), x, 1e-24)
                                      : intr_segs(P1XintCommand(l[middle]), P2XintCommand(l[middle]), P1XintCommand(t), P2XintCommand(t), x, 0);
      if (meet && box.Inside(x)) {
        if (count < kMaxPoints) mp[count] = x;
        ++count;
      }
    }
    if (count == 2) xint_open_line(l[middle], mp, 2);
  }
  for (int32_t p = 0; p < passes; ++p) {
    const EntRecord* const sl[4] = {&l[s[p][0]], &l[s[p][1]], &l[s[p][2]], &l[s[p][3]]};
    xint_open_lines(sl, counts[p], pts[p]);
  }
  return true;
}

}  // namespace

void xint_labels(bool secondCorner) {
  tint_labels(secondCorner);
  wrtlvli(kCaptionXint);
}

bool xint_keys(int32_t key, int32_t& step, int32_t exitStep) { return tint_keys(key, step, exitStep); }

bool xint_crosses_box(const CleanupBox& box, point a, point b) {
  if (box.Where(a) != -1 || box.Where(b) != -1) return false;
  return seg_cross_poly(a, b, box.poly, 4);
}

bool xint_classes(const EntRecord* l, int32_t counted, int32_t& m1, int32_t& m2) {
  m1 = wall_code_class(l[0].pen) + 1;
  m2 = 0;
  // No line past the first wall's: there is no second wall to read.
  if (counted <= m1 || counted > kXintCommandMaxLines) {
    wrterri(kMsgWallClassMismatch, true);
    return false;
  }
  m2 = wall_code_class(l[m1].pen) + 1;
  if (counted != m1 + m2) {
    wrterri(kMsgWallClassMismatch, true);
    return false;
  }
  return true;
}

void xint_open_lines(const EntRecord* const lines[4], int32_t count, const point* pts) {
  if (!CrossCountFits(count)) return;
  for (int32_t k = 0; k < 4; ++k) xint_open_line(*lines[k], pts, 4);
}

bool xint_box_run(point p1, point p2, point third, bool thirdGiven) {
  const CleanupBox box = cleanup_box(p1, p2);
  std::vector<EntRecord> lines(kXintCommandMaxLines);
  HeldWall walls[2];
  int32_t lineCount = 0, wallCount = 0;
  bool overflow = false;
  cleanup_box_walk(false, [&](EntRecord& e) {
    if (e.kind == kEntWall) {
      if (!SmartWallSound(e)) return true;
      TKVWalls* w = CleanupWallOf(e);
      for (int32_t i = 0; i + 1 < w->points.Count() && !overflow; ++i) {
        point s0, s1;
        w->points.GetPoint(i, s0);
        w->points.GetPoint(i + 1, s1);
        if (!xint_crosses_box(box, s0, s1)) continue;
        if (wallCount < 2) walls[wallCount++] = HeldWall{e, i};
        else overflow = true;
      }
    } else if (e.kind == kEntLine && LineSound(e) && xint_crosses_box(box, P1XintCommand(e), P2XintCommand(e))) {
      if (lineCount < kXintCommandMaxLines) lines[lineCount] = e;
      else overflow = true;
      ++lineCount;
    }
    return !overflow;
  });
  bool done = true;
  if (wallCount > 0) {
    if (!thirdGiven) return false;
    done = CrossSmartWalls(walls, wallCount, overflow, third);
  } else {
    done = WallLinesRunXintCommand(box, lines.data(), lineCount);
  }
  if (done) UndoSetStopPoint(GetCurrentUndoBuf());
  return done;
}

void xint_wall_lines(const EntRecord& a, const EntRecord& b, point pickA, point pickB) {
  CornerPair pp{}, pn{}, np{}, nn{};
  ForEachInWallGroup(b, [&](const EntRecord& g) {
    if (!IsWallLineOrArc(g) || WallLinePos(g) == 0) return;
    ForEachInWallGroup(a, [&](const EntRecord& h) {
      if (!IsWallLineOrArc(h) || WallLinePos(h) == 0) return;
      const bool hp = WallLinePos(h) > 0, gp = WallLinePos(g) > 0;
      CornerPair& into = hp ? (gp ? pp : pn) : (gp ? np : nn);
      corner_candidates(h, g, pickA, pickB, into);
    });
  });
  const CornerPair* all[4] = {&pp, &pn, &np, &nn};
  bool ok = true;
  for (const CornerPair* c : all)
    ok = ok && c->first.found && c->second.found && c->first.onSegment && c->second.onSegment;
  ok = ok && WallLinePos(pp.first.entity) == WallLinePos(pn.first.entity) &&
       WallLinePos(np.first.entity) == WallLinePos(nn.first.entity) &&
       WallLinePos(pp.second.entity) == WallLinePos(np.second.entity) &&
       WallLinePos(pn.second.entity) == WallLinePos(nn.second.entity);
  if (!ok) {
    wrterri(kMsgXintWallLines, true);
    return;
  }
  for (const EntRecord* e : {&pp.first.entity, &np.first.entity, &pn.second.entity, &pp.second.entity})
    if (!lyr_writable(e->layer, AddrSpaceFromId(e->space))) {
      wrterri(kMsgLayerNotChangeable, true);
      return;
    }
  TimeTrack track;
  int32_t g = 0;
  lyr_nextgroupno(pp.first.entity.layer, g);
  wall_split(pp.first, pn.first, g, 2, 2, false);
  wall_split(np.first, nn.first, g, -1, 2, false);
  int32_t n = 0;
  ent_groupcount(nn.second.entity, n);
  wall_split(pn.second, nn.second, WallGroupNo(nn.second.entity), -n, n, true);
  ent_groupcount(pp.second.entity, n);
  wall_split(pp.second, np.second, WallGroupNo(pp.second.entity), n, n, true);
  stopgroup_all();
  UndoSetStopPoint(GetCurrentUndoBuf());
}

int32_t xint_wall_line_state(XintState& r, uint8_t action) {
  const WallLinePairSteps steps{r.step, r.first, r.second, r.work, r.request};
  return wall_line_pair_state(steps, action, &xint_keys, &xint_wall_lines,
                              kCaptionWallLines, kPromptPickA, kPromptPickB);
}

int32_t xint_box_state(XintState& r, uint8_t action) {
  if (cleanup_state_begin(action, r.step)) return kResultDone;
  if (action != kActionEnter) {
    const PointRequest& p = r.request;
    const point q = PickedPoint(p);
    const bool isPoint = p.kind == 0;
    switch (r.step) {
      case 1:
        if (isPoint) {
          r.first = q;
          r.step = 2;
        } else {
          xint_keys(p.key, r.step, 0);
        }
        break;
      case 2:
        if (isPoint) {
          r.second = q;
          r.step = xint_box_run(r.first, r.second, r.third, false) ? 1 : 3;
        } else {
          xint_keys(p.key, r.step, 1);
        }
        break;
      case 3:
        if (isPoint) {
          r.third = q;
          if (PickSmartWall(q, r.work, true) && xint_box_run(r.first, r.second, r.third, true)) r.step = 1;
        } else {
          xint_keys(p.key, r.step, 2);
        }
        break;
      default: r.step = 0; break;
    }
  }
  if (r.step < 1 || r.step > 3) {
    SetEntityPickActive(false);
    r.step = 0;
    return kResultDone;
  }
  xint_labels(r.step == 2);
  wrtmsgi(r.step == 1 ? kXintCommandPromptFirst : r.step == 2 ? kXintCommandPromptSecond : kXintCommandPromptThird, true);
  if (r.step == 2) CleanupBoxDrag(r.first);
  int32_t next = kResultDone;
  callGetpoint(0, &r.request, 0, &next);
  return next;
}

int32_t xint_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(XintState));
    return kResultDone;
  }
  XintState& r = OwnRecord<XintState>(record);
  return SvWallLineMode() == 1 ? xint_wall_line_state(r, action) : xint_box_state(r, action);
}

}  // namespace krvn
