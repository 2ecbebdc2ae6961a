#include "views3d/edit3d_stretch_rules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_store.h"
#include "database/entity_transform.h"
#include "database/entity_voids.h"
#include "database/extents.h"
#include "display/entity_inside.h"
#include "display/redraw.h"
#include "geometry/poly_location.h"
#include "geometry/vectors.h"
#include "display/hatch_records.h"
#include "views3d/edit3d_common.h"
#include "views3d/modelling_common.h"

namespace krvn {

namespace {

// A chain longer than this is a damaged drawing, not a list to follow.
constexpr int32_t kStretchChainGuard = 100000;

point Mapped(point p, const mat4& m) {
  point r;
  pnt_xform(p, r, m);
  return r;
}

double Distance3(point a, point b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

int32_t PolyCount(const EntRecord& e) { return std::clamp(int32_t{e.poly.nverts}, 0, kPolyMaxVerts); }
int32_t SplineCount(const EntRecord& e) { return std::clamp(int32_t{e.spline.npts}, 0, kSplineMaxPoints); }

bool SolidFrameKind(int32_t kind) { return kind == kEntCylinder || kind == kEntTruncCone; }

// The base and top of a cylinder or truncated cone, in world terms.
void SolidEnds(const EntRecord& e, point& base, point& top) {
  const mat4 own = e.matrix;
  if (e.kind == kEntCylinder) {
    const double h = e.cyl.height;
    base = Mapped(point{0, 0, 0}, own);
    top = Mapped(point{0, 0, h}, own);
  } else {
    const point t = e.tcone.topcentre;
    top = Mapped(t, own);
    base = Mapped(point{t.x, t.y, 0}, own);
  }
}

// The transformation of a whole entity; attribute positions follow when
// asked, the hatch origin by the common step.
void TransformWhole(EntRecord& e, const mat4& M, bool attributes, bool store) {
  ent_tranmat(e, M, store, attributes, false, true, true, true);
}

bool IsPointKind(int32_t kind) {
  switch (kind) {
    case kEntLine:
    case kEntPoint:
    case kEntLine3D:
    case kEntSpline:
    case kEntPatch:
    case kEntBox: return true;
    default: return false;
  }
}

// The corner rule of a 2D line: the vertical rectangle over its plan
// segment, P and Q its ends at z1 and z2, A above P at z2, B below Q at z1.
bool StretchLine2D(const Stretch3DRun& run, EntRecord& e) {
  const point P = e.line.p1;
  const point Q = e.line.p2;
  const point A{P.x, P.y, Q.z};
  const point B{Q.x, Q.y, P.z};
  const bool p = stretch_point_inside(run, P), q = stretch_point_inside(run, Q);
  const bool a = stretch_point_inside(run, A), b = stretch_point_inside(run, B);
  point p1 = P, p2 = Q;
  if (p && q && a && b) {
    p1 = Mapped(P, run.M);
    p2 = Mapped(Q, run.M);
  } else if (p && a && b) {
    p1 = Mapped(P, run.M);
  } else if (p && a && q) {
    std::swap(p1.z, p2.z);
    p1 = Mapped(p1, run.M);
  } else if (q && b && a) {
    p2 = Mapped(Q, run.M);
  } else if (q && b && p) {
    std::swap(p1.z, p2.z);
    p2 = Mapped(p2, run.M);
  } else if (p && a) {
    p1 = Mapped(P, run.M);
    p1.z = P.z;
  } else if (q && b) {
    p2 = Mapped(Q, run.M);
    p2.z = Q.z;
  } else if (p && b) {
    p1 = Mapped(P, run.M);
    p1.x = P.x;
    p1.y = P.y;
  } else if (q && a) {
    p2 = Mapped(Q, run.M);
    p2.x = Q.x;
    p2.y = Q.y;
  } else {
    return false;
  }
  e.line.p1 = p1;
  e.line.p2 = p2;
  return true;
}

// Every listed point inside moves; true when one did.
template <typename Get, typename Set>
bool MovePoints(const Stretch3DRun& run, int32_t n, Get get, Set set) {
  bool moved = false;
  for (int32_t i = 0; i < n; ++i) {
    const point p = get(i);
    if (!stretch_point_inside(run, p)) continue;
    set(i, Mapped(p, run.M));
    moved = true;
  }
  return moved;
}

bool StretchPoints(const Stretch3DRun& run, EntRecord& e) {
  switch (e.kind) {
    case kEntLine: return StretchLine2D(run, e);
    case kEntPoint: {
      const point p = e.marker.p1;
      if (!stretch_point_inside(run, p)) return false;
      e.marker.p1 = Mapped(p, run.M);
      return true;
    }
    case kEntLine3D: {
      const point p1 = e.line.p1, p2 = e.line.p2;
      const bool in1 = stretch_point_inside(run, p1), in2 = stretch_point_inside(run, p2);
      if (in1) e.line.p1 = Mapped(p1, run.M);
      if (in2) e.line.p2 = Mapped(p2, run.M);
      return in1 || in2;
    }
    case kEntSpline: {
      bool moved = MovePoints(
          run, SplineCount(e), [&](int32_t i) { return point{e.spline.pts[i]}; },
          [&](int32_t i, point p) { e.spline.pts[i] = p; });
      if (e.spline.endmode == 2) {
        const point t1 = e.spline.tan1, t2 = e.spline.tan2;
        if (stretch_point_inside(run, t1)) {
          e.spline.tan1 = Mapped(t1, run.M);
          moved = true;
        }
        if (stretch_point_inside(run, t2)) {
          e.spline.tan2 = Mapped(t2, run.M);
          moved = true;
        }
      }
      return moved;
    }
    case kEntPatch:
      return MovePoints(
          run, 16, [&](int32_t i) { return point{e.patch.cpts[i]}; },
          [&](int32_t i, point p) { e.patch.cpts[i] = p; });
    case kEntBox:
      return MovePoints(
          run, 4, [&](int32_t i) { return point{e.box.corners[i]}; },
          [&](int32_t i, point p) { e.box.corners[i] = p; });
    default: return false;
  }
}

bool PolyOutlineMoves(const Stretch3DRun& run, EntRecord& e) {
  bool moved = MovePoints(
      run, PolyCount(e), [&](int32_t i) { return PolyVert(e, i); }, [&](int32_t i, point p) { SetPolyVert(e, i, p); });
  if (e.kind == kEntSlab) {
    const point top = PolyTop(e);
    if (stretch_point_inside(run, top)) {
      SetPolyTop(e, Mapped(top, run.M));
      moved = true;
    }
  }
  return moved;
}

bool AnyVoidVertexInside(const Stretch3DRun& run, const EntRecord& e) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  lgl_addr at = e.poly.voidfirst;
  EntRecord v;
  for (int32_t guard = 0; guard < kStretchChainGuard && !isnil(at) && void_read(v, at, space); ++guard) {
    for (int32_t i = 0; i < PolyCount(v); ++i)
      if (stretch_point_inside(run, PolyVert(v, i))) return true;
    at = v.next;
  }
  return false;
}

void StretchPolygon(Stretch3DRun& run, EntRecord& e) {
  const bool touched = stretch_touches(run, e) || AnyVoidVertexInside(run, e);
  if (!touched) return;
  if (!run.andCopy) draw_ent_pipe(run.draw, e, 0, true);
  if (PolyOutlineMoves(run, e)) ent_update(e);
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  lgl_addr at = e.poly.voidfirst;
  EntRecord v;
  for (int32_t guard = 0; guard < kStretchChainGuard && !isnil(at) && void_read(v, at, space); ++guard) {
    const lgl_addr next = v.next;
    if (PolyOutlineMoves(run, v)) void_update(v);
    at = next;
  }
  ent_fetch(e, e.addr);
  draw_ent_pipe(run.draw, e, 1, true);
  ++run.count;
  run.name = ReportName(e);
}

// Cylinders and truncated cones. True when the entity changed.
bool StretchSolid(Stretch3DRun& run, EntRecord& e, bool& attributesFollowed) {
  const bool fence = run.kind == kStretch3DFence;
  if (stretch_whole_inside(run, e)) {
    if (!run.andCopy) draw_ent_pipe(run.draw, e, 0, true);
    TransformWhole(e, run.M, fence, true);
    attributesFollowed = fence;
    return true;
  }
  if (e.kind == kEntCylinder && !Stretch3DAxesAgree(run.plane, mat4{e.matrix})) return false;
  point base, top;
  SolidEnds(e, base, top);
  const bool topIn = stretch_point_inside(run, top), baseIn = stretch_point_inside(run, base);
  if (!topIn && !baseIn) return false;
  if (!run.andCopy) draw_ent_pipe(run.draw, e, 0, true);
  if (topIn && baseIn) {
    TransformWhole(e, run.M, true, true);
    attributesFollowed = true;
    return true;
  }
  const mat4 own0 = e.matrix;
  if (e.kind == kEntCylinder) {
    if (topIn) {
      e.cyl.height = Distance3(base, Mapped(top, run.M));
    } else {
      TransformWhole(e, run.M, false, false);
      e.cyl.height = Distance3(base, Mapped(top, run.Minv));
    }
  } else {
    // The top is kept in the cone's own frame: it moves through the world
    // and back, so a turned cone's top follows the displacement.
    const point t = e.tcone.topcentre;
    if (topIn) {
      mat4 inv;
      setident(inv);
      mat_invert(own0, inv);
      e.tcone.topcentre = Mapped(Mapped(top, run.M), inv);
    } else {
      TransformWhole(e, run.M, false, false);
      const mat4 own1 = e.matrix;
      mat4 inv;
      setident(inv);
      mat_invert(own1, inv);
      e.tcone.topcentre = Mapped(Mapped(t, own0), inv);
    }
  }
  ent_update(e);
  return true;
}

// The hatch origin moves when it lies inside and follows its entity.
void HatchStep(Stretch3DRun& run, EntRecord& e) {
  if (!e.hatched || (e.hatchopts & 2) == 0) return;
  HatchRec h;
  if (!GetEntHatchDef(e, h)) return;
  const point o = h.origin;
  if (!stretch_point_inside(run, o)) return;
  h.origin = Mapped(o, run.M);
  SetEntHatch(e, h, false);
}

// Shown attributes whose text lies inside move.
void AttributeStep(Stretch3DRun& run, EntRecord& e) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  lgl_addr at = e.atrfirst;
  AtrRecord a;
  for (int32_t guard = 0; guard < kStretchChainGuard && !isnil(at) && ReadAttribRecord(a, space, at); ++guard) {
    at = a.next;
    if (!a.visible) continue;
    EntRecord t;
    t.kind = kEntNone;
    atr2text(a, t);
    if (t.kind != kEntAtrText || !stretch_whole_inside(run, t)) continue;
    draw_ent_pipe(run.draw, e, 0, true);
    const point d = a.dispPnt;
    a.dispPnt = Mapped(d, run.M);
    atr_update(a);
    draw_ent_pipe(run.draw, e, 1, true);
    ++run.count;
    run.name = ReportName(e);
  }
}

}  // namespace

bool Stretch3DAxesAgree(const mat4& plane, const mat4& own) {
  point a, b;
  mat_zaxis(plane, a);
  mat_zaxis(own, b);
  point ua{0, 0, 0}, ub{0, 0, 0};
  unitvec(a.x, a.y, a.z, ua);
  unitvec(b.x, b.y, b.z, ub);
  if (vec_len(ua) == 0 || vec_len(ub) == 0) return false;
  return std::fabs(ua.x - ub.x) <= kStretch3DAxisTol && std::fabs(ua.y - ub.y) <= kStretch3DAxisTol &&
         std::fabs(ua.z - ub.z) <= kStretch3DAxisTol;
}

void Stretch3DPrepare(Stretch3DRun& run) {
  pipe_ctx_init(run.view);
  pipe_draw(run.draw);
  setident(run.Minv);
  mat_invert(run.M, run.Minv);
}

bool stretch_point_inside(const Stretch3DRun& run, point p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
  point q = p;
  if (!pipe_pt_xform(run.view, q, view_matrix, false, false)) return false;
  if (run.kind == kStretch3DFence)
    return run.fenceCount >= 3 && pnt_in_poly(q, run.fence, run.fenceCount, &run.lo, &run.hi) == 1;
  return run.lo.x < q.x && q.x < run.hi.x && run.lo.y < q.y && q.y < run.hi.y;
}

bool stretch_whole_inside(const Stretch3DRun& run, const EntRecord& e) {
  if (run.kind == kStretch3DFence)
    return run.fenceCount >= 3 && ent_infence(e, run.fence, run.fenceCount, false, run.lo, run.hi);
  return ent_inbox(e, run.lo, run.hi, false, false, true);
}

bool stretch_touches(const Stretch3DRun& run, const EntRecord& e) {
  auto in = [&](point p) { return stretch_point_inside(run, p); };
  switch (e.kind) {
    case kEntLine: {
      const point P = e.line.p1, Q = e.line.p2;
      const bool p = in(P), q = in(Q), a = in(point{P.x, P.y, Q.z}), b = in(point{Q.x, Q.y, P.z});
      return (p && a) || (q && b) || (p && b) || (q && a);
    }
    case kEntPoint: return in(point{e.marker.p1});
    case kEntLine3D: return in(point{e.line.p1}) || in(point{e.line.p2});
    case kEntPolygon:
    case kEntSlab: {
      for (int32_t i = 0; i < PolyCount(e); ++i)
        if (in(PolyVert(e, i))) return true;
      return e.kind == kEntSlab && in(PolyTop(e));
    }
    case kEntCylinder:
    case kEntTruncCone: {
      if (stretch_whole_inside(run, e)) return true;
      if (e.kind == kEntCylinder && !Stretch3DAxesAgree(run.plane, mat4{e.matrix})) return false;
      point base, top;
      SolidEnds(e, base, top);
      return in(top) || in(base);
    }
    case kEntSpline: {
      for (int32_t i = 0; i < SplineCount(e); ++i)
        if (in(point{e.spline.pts[i]})) return true;
      return e.spline.endmode == 2 && (in(point{e.spline.tan1}) || in(point{e.spline.tan2}));
    }
    case kEntPatch:
      for (int32_t i = 0; i < 16; ++i)
        if (in(point{e.patch.cpts[i]})) return true;
      return false;
    case kEntBox:
      for (int32_t i = 0; i < 4; ++i)
        if (in(point{e.box.corners[i]})) return true;
      return false;
    case kEntPolyline: return ent_inbox(e, run.lo, run.hi, false, false, true);
    default:
      if (!ent_transable(e.kind)) return false;
      if (e.kind == kEntWall && run.kind != kStretch3DFence && run.projection == 0) return false;
      return stretch_whole_inside(run, e);
  }
}

bool Stretch3DMayTouch(const Stretch3DRun& run, const EntRecord& e) {
  if (e.hatched || !isnil(e.atrfirst) || run.view.view_mode == 3) return true;
  switch (e.kind) {
    case kEntLine:
    case kEntPoint:
    case kEntLine3D:
    case kEntPolygon:
    case kEntCylinder:
    case kEntSpline:
    case kEntPatch:
    case kEntBox:
    case kEntTruncCone: break;
    case kEntSlab:
      if (!isnil(e.poly.voidfirst)) return true;
      break;
    default: return true;
  }
  point lo, hi;
  if (!ent_extent_record(e, lo, hi, true)) return true;
  point vlo{INFINITY, INFINITY, 0}, vhi{-INFINITY, -INFINITY, 0};
  for (int i = 0; i < 8; ++i) {
    point c{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    if (!pipe_pt_xform(run.view, c, view_matrix, false, false)) return true;
    vlo.x = std::min(vlo.x, c.x);
    vlo.y = std::min(vlo.y, c.y);
    vhi.x = std::max(vhi.x, c.x);
    vhi.y = std::max(vhi.y, c.y);
  }
  return !(vhi.x < run.lo.x || vlo.x > run.hi.x || vhi.y < run.lo.y || vlo.y > run.hi.y);
}

void stretch_entity(Stretch3DRun& run, EntRecord& e) {
  const int32_t kind = e.kind;
  // Smart walls a box leaves alone in plan are left out of every step.
  if (kind == kEntWall && run.kind != kStretch3DFence && run.projection == 0) return;
  const EntRecord old = e;
  bool pointsMoved = false;
  bool attributesFollowed = false;
  bool changed = false;
  if (IsPointKind(kind)) {
    pointsMoved = StretchPoints(run, e);
  } else if (kind == kEntPolygon || kind == kEntSlab) {
    StretchPolygon(run, e);
  } else if (SolidFrameKind(kind)) {
    changed = StretchSolid(run, e, attributesFollowed);
  } else if (kind == kEntPolyline) {
    if (ent_inbox(e, run.lo, run.hi, false, false, true)) {
      if (!run.andCopy) draw_ent_pipe(run.draw, e, 0, true);
      TransformWhole(e, run.M, false, true);
      changed = true;
    }
  } else if (ent_transable(kind) && stretch_whole_inside(run, e)) {
    const bool fence = run.kind == kStretch3DFence;
    if (!run.andCopy) draw_ent_pipe(run.draw, e, 0, true);
    TransformWhole(e, run.M, fence, true);
    attributesFollowed = fence;
    changed = true;
  }
  if (changed) {
    draw_ent_pipe(run.draw, e, 1, true);
    ++run.count;
    run.name = ReportName(e);
  }
  HatchStep(run, e);
  // Attributes that the transformation took along are not moved twice.
  if (!attributesFollowed) AttributeStep(run, e);
  if (pointsMoved) {
    if (!run.andCopy) draw_ent_pipe(run.draw, old, 0, true);
    ent_update(e);
    draw_ent_pipe(run.draw, e, 1, true);
    ++run.count;
    run.name = ReportName(e);
  }
}

}  // namespace krvn
