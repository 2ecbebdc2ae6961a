#include "architecture/wall_erase.h"

#include <cmath>

#include "architecture/walls.h"
#include "database/entity_copy.h"
#include "database/entity_store.h"
#include "database/object_lists.h"
#include "database/poly_vertices.h"
#include "display/redraw.h"
#include "geometry/arc_angles.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

constexpr double kEndTol = 1e-9;

TKVWalls* WallOf(const EntRecord& e) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  if (!space || !space->objects) return nullptr;
  return dynamic_cast<TKVWalls*>(space->objects->ObjectOf(e.addr));
}

point Foot(point p1, point p2, point p) {
  const double dx = p2.x - p1.x, dy = p2.y - p1.y;
  const double len2 = dx * dx + dy * dy;
  if (!(len2 > 0)) return p1;
  const double t = ((p.x - p1.x) * dx + (p.y - p1.y) * dy) / len2;
  return point{p1.x + t * dx, p1.y + t * dy, p1.z};
}

// Moves the first or last control point in plan, keeping its z.
void MoveEnd(TKVWalls& w, bool last, point q) {
  const int32_t i = last ? w.points.Count() - 1 : 0;
  point p;
  if (!w.points.GetPoint(i, p)) return;
  w.points.SetPoint(i, point{q.x, q.y, p.z});
}

// Writes the changed wall back, taking it off the screen first.
bool Store(EntRecord& e) {
  EntRecord old;
  if (ent_get(old, e.addr, false)) ent_draw_dl(old, 0, true);
  if (TKVWalls* w = WallOf(e)) w->MarkChanged();
  if (!ent_update(e)) return false;
  ent_draw_dl(e, 1, true);
  return true;
}

}  // namespace

bool wall_is_curved(const EntRecord& e) {
  if (e.kind != kEntWall) return false;
  const TKVWalls* w = WallOf(e);
  return w && w->points.Count() >= 2 && w->PointBulge(0) != 0.0;
}

void perase_wall(EntRecord& e, const point& second, const point& first, const point& side) {
  TKVWalls* w = WallOf(e);
  if (!w || w->points.Count() < 2) return;
  if (w->PointBulge(0) != 0.0) {
    perase_wall_curved(e, second, first, side);
    return;
  }
  point p1, p2;
  w->points.GetPoint(0, p1);
  w->points.GetPoint(w->points.Count() - 1, p2);
  const point q1 = Foot(p1, p2, first), q2 = Foot(p1, p2, second);
  const int32_t c1 = between(p1, p2, q1, kEndTol), c2 = between(p1, p2, q2, kEndTol);
  const bool in1 = c1 == 0, in2 = c2 == 0;
  if (!in1 && !in2) return;
  if (in1 != in2) {
    const int32_t out = in1 ? c2 : c1;
    MoveEnd(*w, out == 2 || out == -2, in1 ? q1 : q2);
    Store(e);
    return;
  }
  const bool firstNearer = pnt_distsq(p1, q1) <= pnt_distsq(p1, q2);
  const point nearPt = firstNearer ? q1 : q2, farPt = firstNearer ? q2 : q1;
  EntRecord copy;
  if (!ent_copy(e, copy, false, false)) return;
  MoveEnd(*w, true, nearPt);
  Store(e);
  TKVWalls* c = WallOf(copy);
  if (!c) return;
  MoveEnd(*c, false, farPt);
  if (!Store(copy)) return;
  EntRecord a, b;
  if (!ent_get(a, e.addr, false) || !ent_get(b, copy.addr, false)) return;
  ent_relink(a, b);
  // Storing the new piece regenerates its neighbours, which takes the
  // first piece off the screen: show it again.
  if (ent_get(a, e.addr, false)) ent_draw_dl(a, 1, true);
}

void perase_wall_curved(EntRecord& e, const point& second, const point& first, const point& side) {
  TKVWalls* w = WallOf(e);
  if (!w || w->points.Count() != 2) return;
  const double bulge = w->PointBulge(0);
  if (bulge == 0.0 || !std::isfinite(bulge)) return;
  point p1, p2;
  w->points.GetPoint(0, p1);
  w->points.GetPoint(1, p2);
  point c;
  double radius = 0, a0 = 0, b0 = 0;
  bool ccw = false;
  bulgearc_calc(p1, p2, bulge, c, radius, a0, b0, ccw);
  if (!(radius > 0) || !std::isfinite(radius)) return;
  // The counter-clockwise arc runs from the wall's first point when the bulge
  // is positive, towards it when negative.
  const double start = ccw ? angle(c, p1) : angle(c, p2);
  const double end = ccw ? angle(c, p2) : angle(c, p1);
  double a1 = angle(c, first), a2 = angle(c, second);
  perase_order_breaks(a1, a2, angle(c, side));
  const ArcPieces k = perase_arc_pieces(start, end, a1, a2);
  if (k.count == 0) return;
  // The piece holding the wall's first point stays in the wall: the first
  // of two for a counter-clockwise wall, the second for a clockwise one.
  const int32_t own = (k.count == 2 && !ccw) ? 1 : 0;
  // Writes piece i into a wall: the bulge keeps its sign, so the wall still
  // runs the way it was drawn and its sides stay where they were.
  auto shape = [&](TKVWalls& wall, int32_t i) {
    point s, t;
    double b = 0;
    arc2bulge_calc(c, radius, k.start[i], k.end[i], true, s, t, b);
    const point from = ccw ? s : t, to = ccw ? t : s;
    wall.points.SetPoint(0, point{from.x, from.y, p1.z});
    wall.points.SetPoint(1, point{to.x, to.y, p2.z});
    wall.SetPointBulge(0, ccw ? b : -b);
  };
  EntRecord copy;
  const bool split = k.count == 2 && ent_copy(e, copy, false, false);
  shape(*w, own);
  Store(e);
  if (!split) return;
  TKVWalls* other = WallOf(copy);
  if (!other) return;
  shape(*other, 1 - own);
  if (!Store(copy)) return;
  EntRecord a, b;
  if (!ent_get(a, e.addr, false) || !ent_get(b, copy.addr, false)) return;
  ent_relink(a, b);
  // Storing the new piece regenerates its neighbours, which takes the
  // first piece off the screen: show it again.
  if (ent_get(a, e.addr, false)) ent_draw_dl(a, 1, true);
}

}  // namespace krvn
