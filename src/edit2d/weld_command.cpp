#include "edit2d/weld_command.h"

#include <cmath>
#include <memory>

#include "architecture/walls.h"
#include "core/bits_dates.h"
#include "database/address_space.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/streams.h"
#include "display/redraw.h"
#include "edit2d/cleanup_common.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

point At(const TKRVNPointList& l, int32_t i) {
  point p{};
  l.GetPoint(i, p);
  return p;
}
double D2(point a, point b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }
bool Writable(const EntRecord& e) { return lyr_writable(e.layer, AddrSpaceFromId(e.space)); }

}  // namespace

bool collinear_tol(point p1, point p2, point p3, double tol) { return std::fabs(crossz(p1, p2, p3)) < tol; }

bool walls_weld(const EntRecord& e1in, const EntRecord& e2in, int32_t s1, int32_t s2, bool check) {
  EntRecord e1 = e1in, e2 = e2in;
  if (!SmartWallSound(e1) || !SmartWallSound(e2)) return false;
  TKVWalls* w1 = CleanupWallOf(e1);
  TKVWalls* w2 = CleanupWallOf(e2);
  const int32_t n1 = w1->points.Count(), n2 = w2->points.Count();
  if ((s1 != 0 && s1 != n1 - 2) || (s2 != 0 && s2 != n2 - 2)) return false;
  if (check && !(collinear_tol(At(w1->points, s1), At(w1->points, s1 + 1), At(w2->points, s2), 0.0001) &&
                 collinear_tol(At(w1->points, s1), At(w1->points, s1 + 1), At(w2->points, s2 + 1), 0.0001)))
    return false;
  if (eq_lgl_addr(e1.addr, e2.addr)) {
    // A wall closed on itself must keep more than two points.
    if (s1 == s2 || !Writable(e1) || n1 - 2 <= 2) return false;
    ent_draw_dl(e1, 0, true);
    w1->points.Delete(n1 - 1);
    w1->points.Delete(0);
    if (w1->points.GetItem(0)) w1->points.InsertCopy(w1->points.Count(), *w1->points.GetItem(0));
    return StoreWall(e1);
  }
  if (!Writable(e1) || !Writable(e2)) return false;
  ent_draw_dl(e2, 0, true);
  TKRVNPointList l2(w2->points.OptA(), w2->points.OptB(), w2->points.DataClass());
  PointListAssign(l2, w2->points);
  if (!ent_del(e2)) return false;
  if (!ent_get(e1, e1.addr, true)) return false;
  w1 = CleanupWallOf(e1);
  if (!w1) return false;
  ent_draw_dl(e1, 0, true);
  TKRVNPointList& l1 = w1->points;
  if (n1 == 2 && n2 == 2) {
    const double d00 = D2(At(l1, 0), At(l2, 0)), d01 = D2(At(l1, 0), At(l2, 1));
    const double d10 = D2(At(l1, 1), At(l2, 0)), d11 = D2(At(l1, 1), At(l2, 1));
    const double m = std::min(std::min(d00, d01), std::min(d10, d11));
    if (d00 == m) l1.SetPoint(0, At(l2, 1));
    else if (d01 == m) l1.SetPoint(0, At(l2, 0));
    else if (d10 == m) l1.SetPoint(1, At(l2, 1));
    else l1.SetPoint(1, At(l2, 0));
  } else if (n1 > 2 && n2 > 2) {
    if (s1 == 0) {
      l1.Delete(0);
    } else {
      l1.Delete(n1 - 1);
      l1.Reverse();
    }
    if (s2 == 0) {
      l2.Delete(0);
    } else {
      l2.Delete(n2 - 1);
      l2.Reverse();
    }
    // The wall runs from the second wall's far end straight on into the
    // first.
    for (int32_t i = 0; i < l2.Count(); ++i)
      if (const TStreamablePointObject* p = l2.GetItem(i)) l1.InsertCopy(0, *p);
  } else if (n2 == 2) {
    const int32_t e = s1 == 0 ? 1 : n1 - 2, f = s1 == 0 ? 0 : n1 - 1;
    l1.SetPoint(f, D2(At(l1, e), At(l2, 0)) < D2(At(l1, e), At(l2, 1)) ? At(l2, 1) : At(l2, 0));
  } else {
    const int32_t e = s2 == 0 ? 1 : n2 - 2, f = s2 == 0 ? 0 : n2 - 1;
    l2.SetPoint(f, D2(At(l2, e), At(l1, 0)) < D2(At(l2, e), At(l1, 1)) ? At(l1, 1) : At(l1, 0));
    PointListAssign(l1, l2);
  }
  TTimeStampTrackerObjectList& tracker = TimeStampTracker();
  tracker.Push(1, tracker.CurrentStamp());
  const bool stored = StoreWall(e1);
  tracker.Pop();
  return stored;
}

}  // namespace krvn
