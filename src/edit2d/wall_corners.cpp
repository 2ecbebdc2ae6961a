#include "core/math_constants.h"
#include "edit2d/wall_corners.h"

#include <cmath>

#include "architecture/walls.h"
#include "core/bits_dates.h"
#include "database/entity_copy.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "display/entity_pick.h"
#include "display/redraw.h"
#include "edit2d/cleanup_common.h"
#include "edit2d/corner_geometry.h"
#include "edit2d/corner_picks.h"
#include "geometry/intersections.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {


point P1(const EntRecord& e) { return point{e.line.p1}; }
point P2(const EntRecord& e) { return point{e.line.p2}; }
point Centre(const EntRecord& e) { return point{e.circle.centre}; }
double Dist2(point a, point b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }
point OnCircle(const EntRecord& arc, double a) {
  const point c = Centre(arc);
  const double r = arc.circle.radius;
  return point{c.x + r * std::cos(a), c.y + r * std::sin(a), c.z};
}

// Extension candidates accumulate: recorded when nothing is held yet, or no
// on-segment candidate is and this one reaches less far.
bool Accepts(const CornerCandidate& c, double reach) { return !c.found || (!c.onSegment && reach < c.reach); }

void Record(CornerCandidate& c, const EntRecord& e, bool onSeg, bool selector, double reach, point x, double angle) {
  c.found = 1;
  c.entity = e;
  c.onSegment = onSeg ? 1 : 0;
  c.endSelector = selector ? 1 : 0;
  c.reach = reach;
  c.corner = x;
  c.angle = angle;
}

// Step 2 of the line-line corner for one line against the corner point x.
void LineStep(const EntRecord& line, point pick, point x, CornerCandidate& c) {
  const point p1 = P1(line), p2 = P2(line);
  if (between(p1, p2, x, 0) >= 0) {
    const double dot = (pick.x - x.x) * (p1.x - x.x) + (pick.y - x.y) * (p1.y - x.y);
    Record(c, line, true, !(dot > 0), 0, x, 0);
    return;
  }
  const double d1 = Dist2(x, p1), d2 = Dist2(x, p2);
  if (Accepts(c, d1)) Record(c, line, false, true, d1, x, 0);
  if (!c.onSegment && d2 < c.reach) Record(c, line, false, false, d2, x, 0);
}

// Steps 4 and 5 of the line-arc corner: the arc's candidate from its two
// crossings (a1 <= a2, already in the arc's window). False when the pick's
// angle cannot be brought into the window.
bool ArcStep(const EntRecord& arc, point p1, point p2, double a1, double a2, point pick, CornerCandidate& c) {
  const double start = arc.circle.startang, end = arc.circle.endang;
  const point s = OnCircle(arc, start), e = OnCircle(arc, end);
  const int32_t which = arc_nearest_of4(arc, p1, p2, pick);
  switch (which) {
    case 1:
      if (a2 > end) {
        while (a2 > start) a2 -= kTwoPi;
        const double reach = Dist2(p2, s);
        if (Accepts(c, reach)) Record(c, arc, false, true, reach, p2, a2);
      }
      return true;
    case 2:
      if (a2 > end) {
        const double reach = Dist2(p1, e);
        const bool p1OnArc = a1 < end;
        if (Accepts(c, reach)) Record(c, arc, false, false, reach, p1OnArc ? p2 : p1, p1OnArc ? a2 : a1);
      }
      return true;
    default: {
      const bool third = which == 3;
      const point cen = Centre(arc);
      double t = atan2_snap(pick.x - cen.x, pick.y - cen.y);
      if (!ang_into_window(t, start, end)) return false;
      const point x = third ? p1 : p2;
      const double ax = third ? a1 : a2;
      Record(c, arc, true, t > ax, 0, x, ax);
      return true;
    }
  }
}

}  // namespace

double line_foot_distsq(point a, point b, point p, point& foot) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  if (len2 < 1e-24) return Dist2(p, a);
  const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
  foot.x = a.x + t * dx;
  foot.y = a.y + t * dy;
  return Dist2(p, foot);
}

double pnt_toward(point a, point b, point& out, double d) {
  const double ang = atan2_snap(b.x - a.x, b.y - a.y);
  out.x = a.x + d * std::cos(ang);
  out.y = a.y + d * std::sin(ang);
  return std::fabs(std::sqrt(Dist2(a, b)) - d);
}

bool ang_into_window(double& angle, double start, double end) {
  if (!(start < end) || !std::isfinite(angle) || !std::isfinite(start)) return false;
  while (angle > start) angle -= kTwoPi;
  while (angle < start) angle += kTwoPi;
  return true;
}

bool circle_line_isect(const EntRecord& arc, const EntRecord& line, point& p1, point& p2, double& a1,
                       double& a2) {
  const point c = Centre(arc);
  point i1, i2;
  // The shared crossing gives the point further along p1 -> p2 first.
  if (intr_lincrc(c, arc.circle.radius, P1(line), P2(line), i1, i2, false) != 2) return false;
  p1 = i2;
  p2 = i1;
  a1 = std::atan2(p1.y - c.y, p1.x - c.x);
  a2 = std::atan2(p2.y - c.y, p2.x - c.x);
  if (a1 < 0) a1 += kTwoPi;
  if (a2 < 0) a2 += kTwoPi;
  if (a1 > a2) {
    std::swap(p1, p2);
    std::swap(a1, a2);
  }
  return true;
}

bool circle_circle_isect(const EntRecord& a, const EntRecord& b, double& a1, double& a2, double& b1,
                         double& b2) {
  const point ca = Centre(a), cb = Centre(b);
  const double ra = a.circle.radius, rb = b.circle.radius;
  const double d = std::sqrt(Dist2(ca, cb));
  if (!(ra + rb > d) || d == 0 || !std::isfinite(d)) return false;
  const double alpha = arccos_clamp((d * d + ra * ra - rb * rb) / (2 * d * ra));
  const double beta = arccos_clamp((d * d + rb * rb - ra * ra) / (2 * d * rb));
  const double ta = std::atan2(cb.y - ca.y, cb.x - ca.x), tb = std::atan2(ca.y - cb.y, ca.x - cb.x);
  a1 = ta + alpha;
  a2 = ta - alpha;
  b1 = tb + beta;
  b2 = tb - beta;
  return true;
}

int32_t arc_nearest_of4(const EntRecord& arc, point q3, point q4, point pick) {
  const point cand[4] = {OnCircle(arc, arc.circle.startang), OnCircle(arc, arc.circle.endang), q3, q4};
  int32_t which = 1;
  double best = Dist2(cand[0], pick);
  for (int32_t i = 1; i < 4; ++i) {
    const double d = Dist2(cand[i], pick);
    if (d < best) {
      best = d;
      which = i + 1;
    }
  }
  return which;
}

bool wall_line_pick(point pick, EntRecord& e) {
  ModeRecord m;
  mode_init1(m);
  if (!ent_pick_near(e, pick, m, 0, false)) return false;
  if (!IsWallLineOrArc(e)) return false;
  return e.kind == kEntLine || CircularSound(e);
}

bool wall_group_first(const EntRecord& e, EntRecord& head) {
  EntRecord h;
  if (!ent_get(h, e.addr, false)) return false;
  // A wall on a locked layer still answers from the entity itself.
  ent_group(h);
  head = h;
  return true;
}

bool wall_group_next(EntRecord& cur) {
  if (isnil(cur.next)) return false;
  EntRecord n;
  if (!ent_get(n, cur.next, false)) return false;
  cur = n;
  return true;
}

bool wall_side_of_pick(const EntRecord& e, point pick, int32_t& side) {
  bool haveNeg = false, havePos = false;
  double dNeg = 0, dPos = 0;
  point fNeg{}, fPos{};
  ForEachInWallGroup(e, [&](const EntRecord& g) {
    if (g.kind != kEntLine && g.kind != kEntArc) return;
    const int32_t pos = WallLinePos(g);
    if (pos == 0 || (pos < 0 && haveNeg) || (pos > 0 && havePos)) return;
    point foot = pick;
    double d;
    if (g.kind == kEntLine) {
      d = std::sqrt(line_foot_distsq(P1(g), P2(g), pick, foot));
    } else {
      d = pnt_toward(Centre(g), pick, foot, g.circle.radius);
    }
    if (pos < 0) {
      haveNeg = true;
      dNeg = d;
      fNeg = foot;
    } else {
      havePos = true;
      dPos = d;
      fPos = foot;
    }
  });
  if (!haveNeg || !havePos) return false;
  if (between(fNeg, fPos, pick, 0) >= 0) return false;
  side = dNeg < dPos ? -1 : 1;
  return true;
}

void corner_line_line(const EntRecord& a, const EntRecord& b, point pickA, point pickB, CornerPair& pair) {
  point x{};
  if (!intr_lines_tol(P1(a), P2(a), P1(b), P2(b), x, 1e-24)) return;
  LineStep(a, pickA, x, pair.first);
  LineStep(b, pickB, x, pair.second);
}

void corner_line_arc(const EntRecord& line, const EntRecord& arc, point pickL, point pickC, CornerCandidate& candL,
                     CornerCandidate& candC) {
  point p1, p2;
  double a1, a2;
  if (!circle_line_isect(arc, line, p1, p2, a1, a2)) return;
  const double start = arc.circle.startang, end = arc.circle.endang;
  if (ang_into_window(a1, start, end) && ang_into_window(a2, start, end)) {
    if (a2 < a1) {
      std::swap(p1, p2);
      std::swap(a1, a2);
    }
    ArcStep(arc, p1, p2, a1, a2, pickC, candC);
  }
  if (!candC.found) return;
  LineStep(line, pickL, candC.corner, candL);
}

void corner_arc_arc(const EntRecord& a, const EntRecord& b, point pickA, point pickB, CornerPair& pair) {
  double a1, a2, b1, b2;
  if (!circle_circle_isect(a, b, a1, a2, b1, b2)) return;
  if (ang_into_window(a1, a.circle.startang, a.circle.endang) &&
      ang_into_window(a2, a.circle.startang, a.circle.endang)) {
    if (a2 < a1) std::swap(a1, a2);
    ArcStep(a, OnCircle(a, a1), OnCircle(a, a2), a1, a2, pickA, pair.first);
  }
  if (!pair.first.found) return;
  const double start = b.circle.startang, end = b.circle.endang;
  if (!ang_into_window(b1, start, end) || !ang_into_window(b2, start, end)) return;
  if (b2 < b1) std::swap(b1, b2);
  const point q1 = OnCircle(b, b1), q2 = OnCircle(b, b2);
  const point held = pair.first.corner;
  const bool firstNearer = Dist2(q1, held) < Dist2(q2, held);
  const point q = firstNearer ? q1 : q2;
  double ang = firstNearer ? b1 : b2;
  const point s = OnCircle(b, start), e = OnCircle(b, end);
  const double dS = Dist2(pickB, s), dE = Dist2(pickB, e);
  CornerCandidate& c = pair.second;
  const bool onArc = start <= ang && ang <= end;
  if (dE > dS) {
    if (onArc) {
      Record(c, b, true, false, 0, q, ang);
    } else {
      while (ang > start) ang -= kTwoPi;
      const double reach = Dist2(q, s);
      if (Accepts(c, reach)) Record(c, b, false, true, reach, q, ang);
    }
  } else if (onArc) {
    Record(c, b, true, true, 0, q, ang);
  } else {
    const double reach = Dist2(q, e);
    if (Accepts(c, reach)) Record(c, b, false, false, reach, q, ang);
  }
}

void corner_candidates(const EntRecord& a, const EntRecord& b, point pickA, point pickB, CornerPair& pair) {
  if (a.kind == kEntLine && b.kind == kEntLine) {
    corner_line_line(a, b, pickA, pickB, pair);
  } else if (a.kind == kEntLine && b.kind == kEntArc) {
    corner_line_arc(a, b, pickA, pickB, pair.first, pair.second);
  } else if (a.kind == kEntArc && b.kind == kEntLine) {
    corner_line_arc(b, a, pickB, pickA, pair.second, pair.first);
  } else if (a.kind == kEntArc && b.kind == kEntArc) {
    corner_arc_arc(a, b, pickA, pickB, pair);
  }
}

void corner_apply(CornerCandidate& c, bool report, point& old) {
  EntRecord& e = c.entity;
  if (e.kind == kEntLine) {
    if (report) old = c.endSelector ? P1(e) : P2(e);
    point p = c.endSelector ? P1(e) : P2(e);
    p.x = c.corner.x;
    p.y = c.corner.y;
    if (c.endSelector) e.line.p1 = p;
    else e.line.p2 = p;
  } else if (e.kind == kEntArc) {
    if (report) old = OnCircle(e, c.endSelector ? e.circle.startang : e.circle.endang);
    if (c.endSelector) e.circle.startang = c.angle;
    else e.circle.endang = c.angle;
  }
}

void wall_split(const CornerCandidate& c, const CornerCandidate& other, int32_t wallNo, int32_t pos, int32_t count,
                bool relink) {
  EntRecord old;
  if (!ent_get(old, c.entity.addr, false)) return;
  ent_draw_dl(old, 0, true);
  EntRecord copy;
  if (!ent_copy(old, copy, false, false)) return;
  if (!ent_get(old, c.entity.addr, false)) return;
  if (old.kind == kEntLine) {
    const point p1 = P1(old);
    point op2 = P2(old), cp1 = P1(copy);
    const bool otherFarther = Dist2(other.corner, p1) > Dist2(c.corner, p1);
    const point mine = otherFarther ? c.corner : other.corner;
    const point theirs = otherFarther ? other.corner : c.corner;
    op2.x = mine.x;
    op2.y = mine.y;
    cp1.x = theirs.x;
    cp1.y = theirs.y;
    old.line.p2 = op2;
    copy.line.p1 = cp1;
  } else if (old.kind == kEntArc) {
    const double s = old.circle.startang;
    const bool mineNearer = std::fabs(c.angle - s) < std::fabs(other.angle - s);
    old.circle.endang = mineNearer ? c.angle : other.angle;
    copy.circle.startang = mineNearer ? other.angle : c.angle;
  }
  ent_update(old);
  SetWallGroupNo(copy, wallNo);
  SetWallLinePos(copy, pos);
  SetWallLineCount(copy, count);
  ent_update(copy);
  if (relink) ent_relink(old, copy);
  EntRecord now;
  if (ent_get(now, old.addr, false)) ent_draw_dl(now, 1, true);
  if (ent_get(now, copy.addr, false)) ent_draw_dl(now, 1, true);
}

void wall_remove_leftovers(const EntRecord& e, point x, point pick, point old) {
  const double vx = pick.x - x.x, vy = pick.y - x.y;
  ForEachInWallGroup(e, [&](const EntRecord& g) {
    if (g.kind != kEntLine) return;
    const point p1 = P1(g), p2 = P2(g);
    EntRecord d = g;
    if (vx * (p1.x - x.x) + vy * (p1.y - x.y) < -0.001 ||
        (WallLinePos(g) == 0 && (Dist2(p1, old) <= 0.1 || Dist2(p2, old) <= 0.1))) {
      ent_draw_dl(d, 0, true);
      ent_del(d);
    }
  });
}

void wall_end_to(EntRecord& wall, int32_t segment, bool side, point x) {
  EntRecord now;
  ent_draw_dl(wall, 0, true);
  if (!ent_get(now, wall.addr, true)) {
    ent_draw_dl(wall, 1, true);
    return;
  }
  TKVWalls* w = CleanupWallOf(now);
  if (!w || w->points.Count() < 2) {
    ent_draw_dl(now, 1, true);
    return;
  }
  const int32_t n = w->points.Count();
  const int32_t i = n == 2 ? (side ? 1 : 0) : (segment == 0 ? 0 : n - 1);
  point p;
  w->points.GetPoint(i, p);
  w->points.SetPoint(i, point{x.x, x.y, p.z});
  MarkWallPoint(*w, i, true, false, false);
  TTimeStampTrackerObjectList& tracker = TimeStampTracker();
  tracker.Push(1, tracker.CurrentStamp());
  StoreWall(now);
  tracker.Pop();
  wall = now;
}

void wall_set_end(EntRecord& wall, bool second, point p) {
  EntRecord now;
  if (!ent_get(now, wall.addr, true)) return;
  TKVWalls* o = CleanupWallOf(now);
  if (!o || o->points.Count() < 2) return;
  const int32_t i = second ? 1 : 0;
  point q;
  o->points.GetPoint(i, q);
  o->points.SetPoint(i, point{p.x, p.y, q.z});
  StoreWall(now);
  wall = now;
}

void trim2ln_walls(const EntRecord& w1in, const EntRecord& w2in, point pick1, point pick2) {
  EntRecord w1 = w1in, w2 = w2in;
  TKVWalls* o1 = CleanupWallOf(w1);
  TKVWalls* o2 = CleanupWallOf(w2);
  int32_t s1 = -1, s2 = -1;
  bool changed = false;
  if (o1 && o2 && SmartWallSound(w1) && SmartWallSound(w2) && o1->SegmentAt(pick1, s1, true) &&
      o2->SegmentAt(pick2, s2, true)) {
    const int32_t n1 = o1->points.Count(), n2 = o2->points.Count();
    const bool sameSegment = eq_lgl_addr(w1.addr, w2.addr) && s1 == s2;
    const bool ends = (s1 == 0 || s1 == n1 - 2) && (s2 == 0 || s2 == n2 - 2);
    if (!sameSegment && ends && s1 >= 0 && s2 >= 0) {
      point a0, a1, b0, b1;
      o1->points.GetPoint(s1, a0);
      o1->points.GetPoint(s1 + 1, a1);
      o2->points.GetPoint(s2, b0);
      o2->points.GetPoint(s2 + 1, b1);
      corner::Corner c;
      if (corner::corner_2lines(a0, a1, b0, b1, pick1, pick2, c)) {
        wall_end_to(w1, s1, c.f1, c.x);
        if (eq_lgl_addr(w1.addr, w2.addr)) w2 = w1;
        wall_end_to(w2, s2, c.f2, c.x);
        changed = true;
      }
    }
  }
  if (!changed) {
    EntRecord now;
    if (ent_get(now, w1.addr, false)) ent_draw_dl(now, 1, true);
    if (ent_get(now, w2.addr, false)) ent_draw_dl(now, 1, true);
  }
}

void wall_flip(TKVWalls& w) { w.Rec.flip = w.Rec.flip ? 0 : 1; }

}  // namespace krvn
