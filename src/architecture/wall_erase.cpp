#include "architecture/wall_erase.h"

#include "architecture/walls.h"
#include "database/entity_copy.h"
#include "database/entity_store.h"
#include "database/object_lists.h"
#include "display/redraw.h"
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

void perase_wall(EntRecord& e, const point& second, const point& first, const point& /*side*/) {
  TKVWalls* w = WallOf(e);
  if (!w || w->points.Count() < 2 || w->PointBulge(0) != 0.0) return;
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
  if (ent_get(a, e.addr, false) && ent_get(b, copy.addr, false)) ent_relink(a, b);
}

}  // namespace krvn
