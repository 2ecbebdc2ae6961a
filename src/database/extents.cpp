#include "database/extents.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "database/address_space.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/upcalls.h"
#include "database/views.h"
#include "geometry/constants.h"
#include "geometry/vectors.h"

namespace krvn {

// ---- Modes, layers, the drawing -------------------------------------------------------------

int32_t mode_scan(ModeScanRoutine routine, ModeRecord& mode, void* data) {
  if (!routine) return 0;
  Shell().TrackerStart();
  TKVAddrSpace* space = AddrSpaceFromId(mode.space);
  if (!space) space = ActiveAddrSpace();
  int32_t answer = 0;
  lgl_addr addr;
  ent_first(addr, mode);
  EntRecord e;
  while (!isnil(addr) && ent_getin(e, space, addr, false)) {
    ent_next(addr, e, mode);
    answer = routine(e, data);
    if (answer != 0) break;
  }
  Shell().TrackerStop();
  return answer;
}

namespace {

struct ExtentFold {
  int32_t visMode;
  bool any;
  point min;
  point max;
};

int32_t FoldEntity(EntRecord& e, void* data) {
  auto* f = static_cast<ExtentFold*>(data);
  point lo, hi;
  if (!ent_extent_measure(e, lo, hi, f->visMode, false)) return 0;
  if (!f->any) {
    f->min = lo;
    f->max = hi;
    f->any = true;
  } else {
    pnt_min(lo, f->min);
    pnt_max(hi, f->max);
  }
  return 0;
}

}  // namespace

void mode_extents(ModeRecord& mode, point& min, point& max, int32_t visMode) {
  ExtentFold f{visMode, false, {}, {}};
  ext_empty(f.min, f.max);
  mode_scan(FoldEntity, mode, &f);
  min = f.min;
  max = f.max;
}

void extents_mode(ModeRecord& mode, point& min, point& max) { mode_extents(mode, min, max, 0); }

bool lyr_counts(lgl_addr layer) {
  LyrRecord r;
  return lyr_get(layer, r) && r.on != 0 && r.entcount > 0;
}

bool lyr_extents_all(int32_t visMode) {
  if (SvViewMode() == kViewPerspective && !Views().PerspectiveZoomAllowed()) {
    wrterri(kMsgNoPerspectiveZoom, true);
    return false;
  }
  const bool busy = Display().IsDefaultCursor();
  if (busy) Display().ShowBusyCursor(true);
  TKVAddrSpace* space = ActiveAddrSpace();
  const uint64_t before = space ? space->writeClock : 0;
  // Whether only the layers' records below were written since `before`:
  // what the display knew of the extents then still holds.
  bool onlyLayers = true;
  ChainWalkGuard guard;
  for (lgl_addr a = lyr_first(); !isnil(a) && guard.Visit(a); a = lyr_next(a)) {
    if (!lyr_counts(a)) continue;
    point lo, hi;
    // The display's last walk read the layer's every entity: the store
    // need not be read for it again while nothing was written since.
    if (visMode != 1 || !onlyLayers || !Display().WalkedLayerExtents(space, before, a, lo, hi)) {
      const uint64_t clock = space ? space->writeClock : 0;
      ModeRecord mode;
      mode_init(mode);
      mode_1lyr(mode, a);
      mode_extents(mode, lo, hi, visMode);
      if (space && space->writeClock != clock) onlyLayers = false;
    }
    LyrRecord r;
    if (!lyr_get(a, r)) continue;
    r.extmin = lo;
    r.extmax = hi;
    lyr_put(r);
  }
  if (space && visMode == 1 && onlyLayers) Display().LayerExtentsStored(space, before, space->writeClock);
  if (busy) Display().ShowBusyCursor(false);
  return true;
}

bool lyr_recalc_extents() { return lyr_extents_all(1); }

namespace {

void FoldLayers(point& min, point& max, point& centre) {
  bool any = false;
  ChainWalkGuard guard;
  for (lgl_addr a = lyr_first(); !isnil(a) && guard.Visit(a); a = lyr_next(a)) {
    LyrRecord r;
    if (!lyr_get(a, r) || r.on == 0 || r.entcount <= 0) continue;
    const point lo = r.extmin, hi = r.extmax;
    // Stored extents from a damaged file must not spread into the drawing's,
    // and a layer none of whose entities has an extent holds the empty
    // accumulation, which would turn the drawing's box inside out.
    if (!ext_finite(lo, hi) || lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) continue;
    if (!any) {
      min = lo;
      max = hi;
      any = true;
    } else {
      pnt_min(lo, min);
      pnt_max(hi, max);
    }
  }
  if (!any) {
    setpoint(min, 0.0);
    setpoint(max, 0.0);
  }
  centre = point{(min.x + max.x) / 2.0, (min.y + max.y) / 2.0, (min.z + max.z) / 2.0};
}

}  // namespace

void dwg_extents(point& min, point& max, point& centre, bool recompute) {
  if (recompute) lyr_extents_all(1);
  FoldLayers(min, max, centre);
}

void dwg_extents2(point& min, point& max, point& centre, bool recompute) {
  if (recompute) {
    wrtmsgi(kMsgComputingExtents, true);
    lyr_extents_all(2);
  }
  FoldLayers(min, max, centre);
}

// ---- Polygon records --------------------------------------------------------------------------

namespace {

bool PointIsFinite(point p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool IsPolygonKind(int32_t kind) { return kind == kEntPolygon || kind == kEntSlab || kind == kEntVoid; }

int32_t PolyCount(const EntRecord& e) { return std::clamp(int32_t{e.poly.nverts}, 0, kPolyMaxVerts); }

// The polygon part's vertices and flags are packed fields: work on copies.
struct PolyCopy {
  std::array<point, kPolyMaxVerts> v;
  std::array<uint8_t, kPolyMaxVerts> f;
  int32_t n;

  explicit PolyCopy(const EntRecord& e) : n(PolyCount(e)) {
    std::memcpy(v.data(), e.kindbytes + offsetof(EntPolygon, verts), sizeof(point) * kPolyMaxVerts);
    std::memcpy(f.data(), e.kindbytes + offsetof(EntPolygon, edgeflags), kPolyMaxVerts);
  }
  void Store(EntRecord& e) const {
    std::memcpy(e.kindbytes + offsetof(EntPolygon, verts), v.data(), sizeof(point) * kPolyMaxVerts);
    std::memcpy(e.kindbytes + offsetof(EntPolygon, edgeflags), f.data(), kPolyMaxVerts);
  }
};

}  // namespace

void ent_reverse(EntRecord& e) {
  if (!IsPolygonKind(e.kind)) return;
  PolyCopy p(e);
  pnts_reverse_flags(p.v.data(), p.n, p.f.data());
  p.Store(e);
}

bool ent_nearedge(EntRecord e, int32_t& edge, point p) {
  if (!IsPolygonKind(e.kind)) return false;
  const PolyCopy poly(e);
  const int32_t n = poly.n;
  bool found = false;
  double best = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    point a, b;
    pnt_xform(poly.v[i], a, CurMat);
    pnt_xform(poly.v[(i + 1) % n], b, CurMat);
    if (!PointIsFinite(a) || !PointIsFinite(b)) continue;
    const double d = dis_from_seg(a, b, p);
    if (!std::isfinite(d)) continue;
    if (!found || d < best) {
      best = d;
      edge = i + 1;
      found = true;
    }
  }
  return found;
}

bool ent_tiltedge(EntRecord& e, int32_t& k) {
  if (e.kind != kEntPolygon && e.kind != kEntSlab) return false;
  const int32_t n = PolyCount(e);
  if (n < 3 || k < 1 || k > n) return false;
  {
    const PolyCopy check(e);
    for (int32_t i = 0; i < n; ++i)
      if (!PointIsFinite(check.v[i])) return false;
    if (e.kind == kEntSlab && !PointIsFinite(e.poly.top)) return false;
  }
  EntRecord work = e;
  int32_t edge = k;
  const bool slab = work.kind == kEntSlab;
  double height = 0.0;
  if (slab) {
    height = distance3(work.poly.verts[0], work.poly.top);
    work.kind = kEntPolygon;
    work.poly.isslab = 0;
    PolyCopy p(work);
    bool convex = true;
    int32_t orientation = 0;
    poly_orient(p.v.data(), n, convex, orientation);
    if (orientation == -1) {
      // The flags go with their edges, as in every other reversal.
      pnts_reverse_flags(p.v.data(), n, p.f.data());
      p.Store(work);
      if (edge != n) edge = n - edge;
    }
  }
  PolyCopy before(work);
  const point pivot = edge == n ? before.v[0] : before.v[edge - 1];
  const point from = edge == n ? before.v[n - 1] : before.v[edge - 1];
  const point to = edge == n ? before.v[0] : before.v[edge];
  const double a = angle(from, to);
  mat4 m;
  setrotabout(m, pivot, 2, -a);
  cattran(m, -pivot.x, -pivot.y, -pivot.z);
  catrotate(m, radians(1.0), 0);
  catrotate(m, a, 2);
  cattran(m, pivot.x, pivot.y, pivot.z);
  {
    // The vertices are turned in the record; the rest of the entity follows
    // once entities have a transformation of their own.
    PolyCopy p(work);
    for (int32_t i = 0; i < n; ++i) pnt_xform(before.v[i], p.v[i], m);
    p.Store(work);
  }
  {
    // Only the heights change: the plan outline stays exactly as it was.
    PolyCopy p(work);
    for (int32_t i = 0; i < n; ++i) {
      p.v[i].x = before.v[i].x;
      p.v[i].y = before.v[i].y;
    }
    p.Store(work);
  }
  if (slab) {
    point top = work.poly.verts[0];
    top.z += height;
    work.poly.top = top;
    work.kind = kEntSlab;
    work.poly.isslab = 1;
  }
  // One write of the finished record: a tilt either happens whole or not.
  if (!ent_update(work)) return false;
  e = work;
  k = edge;
  return true;
}

}  // namespace krvn
