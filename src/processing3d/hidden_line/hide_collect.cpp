// The collection pass. Entities, faces and segments outside the tile are
// dropped as early as they can be: the entity's projected extent first,
// then each face's plan box, then segment clipping.
#include "processing3d/hidden_line/hide_collect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/key_queue.h"
#include "core/messages.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "display/entity_extent.h"
#include "geometry/clipping.h"
#include "layers_symbols/layer_delete.h"
#include "processing3d/hidden_line/hide_settings.h"
#include "processing3d/tessellation/poly3_ent.h"

namespace krvn {

namespace {

constexpr double kHideCubeSlack = 0.12;
constexpr double kHideNearSame = 1e-24;

// What the pass keeps while it runs.
struct CollectPass {
  PipeCtx ctx;
  HideTileRect tile;
  mat4 tess;          // the tessellation matrix
  mat4 cubeMatrix;    // the view matrix of the cube, for the perspective step
  int32_t viewKind = 0;
  bool useCube = false;
  point cubeMin;
  point cubeMax;
};
CollectPass g_collect;
HideState g_collectState;

bool FlatKind(int32_t kind) { return kind == 0 || kind == 1 || kind == 2 || (kind >= 5 && kind <= 8); }

bool BoxBesideTile(double minX, double minY, double maxX, double maxY, const HideTileRect& t) {
  return minX >= t.maxX || minY >= t.maxY || maxX <= t.minX || maxY <= t.minY;
}

point Sub(point a, point b) { return point{a.x - b.x, a.y - b.y, a.z - b.z}; }

double Axis(const point& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// One pass of the cube clip: keeps the side of coordinate `axis` against
// `bound` (upper: <= bound, else >= bound).
void ClipPass(std::vector<point>& pts, int axis, double bound, bool upper) {
  const size_t n = pts.size();
  if (n == 0) return;
  std::vector<point> out;
  out.reserve(n + n / 2 + 2);
  for (size_t k = 0; k < n; ++k) {
    const point a = pts[k];
    const point b = pts[(k + 1) % n];
    const double ca = Axis(a, axis);
    const double cb = Axis(b, axis);
    const bool inside = upper ? ca <= bound + kHideCubeSlack : ca >= bound - kHideCubeSlack;
    if (inside) out.push_back(a);
    const double diff = cb - ca;
    if (std::fabs(diff) > kHideCubeSlack) {
      const double t = (bound - ca) / diff;
      if (t > 0 && t < 1) out.push_back(point{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)});
    }
  }
  pts.swap(out);
}

void AddItemToGroup(HideGroupBuild& g, const HideItem& item) {
  if (g.boxEmpty) {
    g.boxMin = item.boxMin;
    g.boxMax = item.boxMax;
    g.boxEmpty = false;
    return;
  }
  g.boxMin.x = std::min(g.boxMin.x, item.boxMin.x);
  g.boxMin.y = std::min(g.boxMin.y, item.boxMin.y);
  g.boxMax.x = std::max(g.boxMax.x, item.boxMax.x);
  g.boxMax.y = std::max(g.boxMax.y, item.boxMax.y);
}

bool ItemBesideTile(const HideItem& item) {
  return SvHideClipToView() &&
         BoxBesideTile(item.boxMin.x, item.boxMin.y, item.boxMax.x, item.boxMax.y, g_collect.tile);
}

void WriteFailed() {
  // Any record the store cannot take means the store is full: the run
  // ends with the message of a failed write, not that of a break.
  SetSvHideWriteFailed(1);
  SetSvHideAbort(1);
}

// The perspective face: each edge cut at the near plane, then projected.
bool NearPlaneFace(const std::vector<point>& verts, const std::vector<uint8_t>& edges, const mat4& T,
                   std::vector<point>& outV, std::vector<uint8_t>& outE) {
  const PipeCtx& c = g_collect.ctx;
  auto append = [&](point p, double w, uint8_t flag) {
    point q;
    double wq = 1;
    pnt4_xform(c.proj_matrix, p, q, wq, w);
    if (wq != 0) {
      q.x /= wq;
      q.y /= wq;
      q.z /= wq;
    }
    if (!outV.empty()) {
      const point d = Sub(q, outV.back());
      if (d.x * d.x + d.y * d.y + d.z * d.z <= kHideNearSame) return true;
    }
    if (outV.size() >= static_cast<size_t>(kHideMaxVerts)) return false;
    outV.push_back(q);
    outE.push_back(flag);
    return true;
  };
  const size_t n = verts.size();
  for (size_t k = 0; k < n; ++k) {
    point a, b;
    double wa = 1, wb = 1;
    pnt4_xform(T, verts[k], a, wa, 1.0);
    pnt4_xform(T, verts[(k + 1) % n], b, wb, 1.0);
    const int32_t r = seg_clipz(a, b, wa, c.eye_dist, wb);
    if (r == -1) continue;
    if (!append(a, wa, edges[k])) return false;
    if (r == 2 && !append(b, wb, 1)) return false;
  }
  return outV.size() >= 3;
}

}  // namespace

// ---- geometry helpers ----

int32_t HidePlanOrientation(const point* v, int32_t n, double tol, bool& convex) {
  convex = true;
  if (n < 3) return 0;
  if (n == 3) {
    const double z = (v[1].x - v[0].x) * (v[2].y - v[1].y) - (v[1].y - v[0].y) * (v[2].x - v[1].x);
    return z > tol ? 1 : z < -tol ? -1 : 0;
  }
  int32_t pos = 0, neg = 0;
  for (int32_t k = 0; k < n; ++k) {
    const point prev = v[(k + n - 1) % n];
    const point cur = v[k];
    const point next = v[(k + 1) % n];
    const double z = (cur.x - prev.x) * (next.y - cur.y) - (cur.y - prev.y) * (next.x - cur.x);
    if (z > tol)
      ++pos;
    else if (z < -tol)
      ++neg;
  }
  convex = !(pos > 0 && neg > 0);
  if (pos == 0 && neg == 0) return 0;
  return neg > pos ? -1 : 1;
}

void HideCubeClip(std::vector<point>& pts, point size, bool segment) {
  if (segment && pts.size() != 2) return;
  for (int axis = 0; axis < 3 && !pts.empty(); ++axis) {
    ClipPass(pts, axis, 0.0, false);
    ClipPass(pts, axis, Axis(size, axis), true);
  }
  if (segment && pts.size() > 2) pts.resize(2);
  if (segment && pts.size() < 2) pts.clear();
}

HideTileRect HideTileOf(const ViewBoxRec& r, int32_t i, int32_t j) {
  if (!SvHideTiles()) return HideTileRect{r.left, r.bottom, r.right, r.top};
  const double nx = std::max(1, SvHideTilesX());
  const double ny = std::max(1, SvHideTilesY());
  return HideTileRect{r.left + (r.right - r.left) * i / nx, r.bottom + (r.top - r.bottom) * j / ny,
                      r.left + (r.right - r.left) * (i + 1) / nx, r.bottom + (r.top - r.bottom) * (j + 1) / ny};
}

// ---- per polygon ----

bool hide_face_prep(const EntRecord& poly, const mat4& T, HideItem& out) {
  int32_t n = poly.poly.nverts;
  if (n < 1 || n > kHideMaxVerts) return false;
  // The working lists live on from face to face: a model of many small
  // faces would otherwise make and free them for every one.
  static std::vector<point> verts, cube, view;
  static std::vector<uint8_t> edges, viewEdges, turned;
  verts.resize(static_cast<size_t>(n));
  edges.resize(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) {
    const point v = poly.poly.verts[k];  // by value: the record is packed
    verts[static_cast<size_t>(k)] = v;
    edges[static_cast<size_t>(k)] = poly.poly.edgeflags[k];
  }
  HideState& st = *HideCurrentState;
  if (g_collect.useCube) {
    mat4 toCube;
    matmmat(T, st.cubeInverse, toCube);
    cube.resize(verts.size());
    point mn{1e300, 1e300, 1e300}, mx{-1e300, -1e300, -1e300};
    for (size_t k = 0; k < verts.size(); ++k) {
      pnt_xform(verts[k], cube[k], toCube);
      mn = point{std::min(mn.x, cube[k].x), std::min(mn.y, cube[k].y), std::min(mn.z, cube[k].z)};
      mx = point{std::max(mx.x, cube[k].x), std::max(mx.y, cube[k].y), std::max(mx.z, cube[k].z)};
    }
    const point lo = g_collect.cubeMin, hi = g_collect.cubeMax;
    if (mx.x < lo.x || mx.y < lo.y || mx.z < lo.z || mn.x > hi.x || mn.y > hi.y || mn.z > hi.z) return false;
    const bool inside = mn.x >= lo.x && mn.y >= lo.y && mn.z >= lo.z && mx.x <= hi.x && mx.y <= hi.y && mx.z <= hi.z;
    mat4 back;
    double det = 0;
    bool singular = false;
    mat_invert_det(toCube, back, det, singular);
    // Without a way back from cube coordinates the face stays unclipped.
    if (!inside && !singular) {
      for (point& p : cube) p = Sub(p, lo);
      HideCubeClip(cube, Sub(hi, lo), false);
      if (cube.empty()) return false;
      if (cube.size() > static_cast<size_t>(kHideMaxVerts)) return false;
      verts.resize(cube.size());
      edges.assign(cube.size(), 1);
      for (size_t k = 0; k < cube.size(); ++k) {
        const point q{cube[k].x + lo.x, cube[k].y + lo.y, cube[k].z + lo.z};
        pnt_xform(q, verts[k], back);
      }
    }
  }
  view.clear();
  viewEdges.clear();
  if (g_collect.viewKind == 3) {
    if (!NearPlaneFace(verts, edges, T, view, viewEdges)) return false;
  } else {
    view.resize(verts.size());
    for (size_t k = 0; k < verts.size(); ++k) pnt_xform(verts[k], view[k], T);
    viewEdges = edges;
  }
  n = static_cast<int32_t>(view.size());
  if (n < 1 || n > kHideMaxVerts) return false;

  point mn = view[0], mx = view[0];
  for (const point& p : view) {
    mn = point{std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z)};
    mx = point{std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z)};
  }
  const double tol = SvHideTolerance();
  bool convex = true;
  const int32_t orient = HidePlanOrientation(view.data(), n, tol, convex);
  if (orient < 0) {
    // Turned round with each edge flag staying on its own edge.
    std::reverse(view.begin(), view.end());
    turned.resize(viewEdges.size());
    for (int32_t i = 0; i < n; ++i)
      turned[static_cast<size_t>(i)] = viewEdges[static_cast<size_t>(i < n - 1 ? n - 2 - i : n - 1)];
    viewEdges.swap(turned);
  }
  // Newell's normal; its length is twice the area.
  double a = 0, b = 0, c = 0;
  for (int32_t k = 0; k < n; ++k) {
    const point p = view[static_cast<size_t>(k)];
    const point q = view[static_cast<size_t>((k + 1) % n)];
    a += (p.y - q.y) * (p.z + q.z);
    b += (p.z - q.z) * (p.x + q.x);
    c += (p.x - q.x) * (p.y + q.y);
  }
  a *= 0.5;
  b *= 0.5;
  c *= 0.5;
  if (c < 0) {
    a = -a;
    b = -b;
    c = -c;
  }
  const point v0 = view[0];
  out.kind = kHideItemFace;
  out.plane[0] = a;
  out.plane[1] = b;
  out.plane[2] = c;
  out.plane[3] = -(a * v0.x + b * v0.y + c * v0.z);
  out.facing = std::fabs(c) >= tol ? (orient != 0 ? 1 : 0) : 0;
  out.convex = convex ? 1 : 0;
  out.count = n;
  out.blocks = (n + 1) / 2;
  const lgl_addr source = poly.addr;  // by value: the record is packed
  out.source = source;
  out.boxMin = mn;
  out.boxMax = mx;
  out.cuts = NilAddr();
  // The lowest vertex (then the leftmost) first.
  int32_t start = 0;
  for (int32_t k = 1; k < n; ++k) {
    const point p = view[static_cast<size_t>(k)];
    const point s = view[static_cast<size_t>(start)];
    if (p.y < s.y || (p.y == s.y && p.x < s.x)) start = k;
  }
  for (int32_t k = 0; k < n; ++k) {
    out.verts[k] = view[static_cast<size_t>((k + start) % n)];
    out.edges[k] = viewEdges[static_cast<size_t>((k + start) % n)];
  }
  return true;
}

void hide_edge_seg(point p, point q, const mat4& T) {
  HideState& st = *HideCurrentState;
  if (g_collect.useCube) {
    mat4 toCube;
    matmmat(T, st.cubeInverse, toCube);
    std::vector<point> s(2);
    pnt_xform(p, s[0], toCube);
    pnt_xform(q, s[1], toCube);
    const point lo = g_collect.cubeMin;
    for (point& x : s) x = Sub(x, lo);
    HideCubeClip(s, Sub(g_collect.cubeMax, lo), true);
    if (s.size() != 2) return;
    for (point& x : s) x = point{x.x + lo.x, x.y + lo.y, x.z + lo.z};
    pnt_xform(s[0], p, st.cube);
    pnt_xform(s[1], q, st.cube);
    if (g_collect.viewKind == 3) {
      mat4 I;
      setident(I);
      if (!pipe_seg_clip(g_collect.ctx, p, q, true, I)) return;
    }
  } else if (g_collect.viewKind == 3) {
    if (!pipe_seg_clip(g_collect.ctx, p, q, true, T)) return;
  } else {
    pnt_xform(p, p, T);
    pnt_xform(q, q, T);
  }
  if (SvHideClipToView()) {
    const HideTileRect& t = g_collect.tile;
    if (!clip(p, q, t.minX, t.minY, 0, t.maxX, t.maxY, 0, false)) return;
  }
  HideItem& seg = st.seg;
  seg.kind = kHideItemSegment;
  seg.verts[0] = p;
  seg.verts[1] = q;
  if (!StoreFace(seg, st.edge.items)) {
    WriteFailed();
    return;
  }
  st.edge.holds = true;
  SetSvHideItemTotal(SvHideItemTotal() + 1);
}

void hide_poly_cb(PipeCtx& /*c*/, const EntRecord& poly, const EntRecord& /*normals*/, uint8_t /*solid*/,
                  uint8_t /*curved*/, uint8_t /*normalsPresent*/, const mat4* transform) {
  if (!HideCurrentState || SvHideAbort()) return;
  HideState& st = *HideCurrentState;
  mat4 T;
  if (transform)
    T = *transform;
  else
    setident(T);
  const int32_t role = PolyRole(poly);
  const int32_t n = VertexCount(poly);
  if (role == kPolyRoleOutline) {
    const bool open = OpenChain(poly) != 0;
    const int32_t max = open ? std::min(n, kPolyMaxVerts - 1) : std::min(n, kPolyMaxVerts);
    for (int32_t k = 0; k < max && !SvHideAbort(); ++k) {
      const point a = poly.poly.verts[k];
      const point b = poly.poly.verts[open ? k + 1 : (k + 1) % n];
      hide_edge_seg(a, b, T);
    }
    return;
  }
  if (role == kPolyRoleFace) {
    HideItem& f = st.item;
    if (!hide_face_prep(poly, T, f)) return;
    if (ItemBesideTile(f)) return;
    AddItemToGroup(st.face, f);
    st.face.holds = true;
    st.face.faceless = false;
    if (!isnil(poly.poly.voidfirst)) f.convex = 0;
    f.cuts = st.pendingCuts;
    if (!StoreFace(f, st.face.items)) {
      WriteFailed();
      return;
    }
    SetSvHideItemTotal(SvHideItemTotal() + 1);
    return;
  }
  if (role == kPolyRoleCutOut) {
    HideItem& cut = st.cut;
    if (!hide_face_prep(poly, T, cut)) return;
    if (ItemBesideTile(cut)) return;
    AddItemToGroup(st.face, cut);
    if (!StoreFaceList(cut, st.pendingCuts)) WriteFailed();
  }
}

bool hide_ent_inview(const EntRecord& e) {
  point mn, mx;
  if (!ent_extent(e, mn, mx, false)) return true;
  point corners[8];
  box8corners(mn, mx, corners);
  const ViewStateRec vs = CurrentViewState();
  bool front = false, behind = false;
  double bx0 = 1e300, by0 = 1e300, bx1 = -1e300, by1 = -1e300;
  for (const point& k : corners) {
    point p;
    if (g_collect.viewKind == 3) {
      point h;
      double w = 1;
      pnt4_xform(g_collect.tess, k, h, w, 1.0);
      double w2 = 1;
      pnt4_xform(vs.ViewMatrixCube, h, p, w2, w);
      if (w2 > 0) {
        p.x /= w2;
        p.y /= w2;
        front = true;
      } else {
        behind = true;
      }
    } else {
      pnt_xform(k, p, g_collect.tess);
    }
    bx0 = std::min(bx0, p.x);
    by0 = std::min(by0, p.y);
    bx1 = std::max(bx1, p.x);
    by1 = std::max(by1, p.y);
  }
  if (!BoxBesideTile(bx0, by0, bx1, by1, g_collect.tile)) return true;
  return front && behind;
}

// ---- the pass ----

void hide_collect(const ModeRecord& mode, int32_t i, int32_t j, bool quiet, const ViewBoxRec& rect, int32_t tileNo) {
  g_collect.tile = HideTileOf(rect, i, j);
  const double depthMin = SvViewDepthMin();
  const double depthMax = SvViewDepthMax();

  PipeCtx& c = g_collect.ctx;
  pipe_ctx_init(c);
  HiddenCollect(c) = 1;
  AcceptQuads(c) = 1;
  c.clip_cube = 0;
  g_collect.viewKind = SvViewMode();
  c.view_mode = g_collect.viewKind;
  if (DepthFromExtents()) {
    lyr_recalc_extents();
    point mn, mx, centre;
    dwg_extents(mn, mx, centre, true);
    SetSvViewDepthMin(mn.z - 384.0);
    SetSvViewDepthMax(mx.z + 384.0);
    c.box_min.z = mn.z - 384.0;
    c.box_max.z = mx.z + 384.0;
  }
  c.box_min.x = g_collect.tile.minX;
  c.box_min.y = g_collect.tile.minY;
  c.box_max.x = g_collect.tile.maxX;
  c.box_max.y = g_collect.tile.maxY;

  HideState& st = g_collectState;
  std::memset(static_cast<void*>(&st), 0, sizeof st);
  st.edge.items = st.face.items = st.pendingCuts = NilAddr();
  HideCurrentState = &st;
  SetSvHideFaceGroups(NilAddr());
  SetSvHideEdgeGroups(NilAddr());
  TessHideHooks* previousHooks = &HideHooks();
  SetHideHooks(&HideGroupHooks());

  if (!quiet) {
    const int32_t tiles = SvHideTiles() ? std::max(1, SvHideTilesX()) * std::max(1, SvHideTilesY()) : 1;
    HideProgressBegin(msg_get(-3) + std::to_string(tileNo) + msg_get(-828) + std::to_string(tiles) + msg_get(-829),
                      msg_get(-6));
  }
  SetSvHideItemTotal(0);
  SetSvHideEntDone(0);
  HideProgressShow(SvHideEntDone(), SvHideEntTotal(), quiet);
  SetSvHideWriteFailed(0);
  SetSvHideAbort(0);
  lyr_endgroup(SavevarCurrentLayer());

  const ViewStateRec vs = CurrentViewState();
  const bool flat = FlatKind(g_collect.viewKind);
  g_collect.useCube = false;
  if (HideUseClipCube && SvClipCubeOn()) {
    st.cube = flat ? vs.ViewMatrixCube : vs.ViewMatrix;
    double det = 0;
    bool singular = false;
    mat_invert_det(st.cube, st.cubeInverse, det, singular);
    st.noInverse = singular;
    // Without the inverse no point can be brought into cube coordinates:
    // the clip cube is left out of this pass.
    g_collect.useCube = !singular;
    g_collect.cubeMin = SvClipCubeMin();
    g_collect.cubeMax = SvClipCubeMax();
  }
  if (SvClipCubeOn())
    g_collect.tess = flat ? vs.ViewMatrixCube : vs.ViewMatrix;
  else
    g_collect.tess = flat ? vs.ViewMatrixFlat : vs.ViewMatrix;

  // The temporary layer of the pass.
  LyrRecord temp;
  bool haveTemp = false;
  if (lyr_initin(temp) && lyr_new(temp) == 0) {
    LyrRecord cur;
    lyr_fetch(SavevarCurrentLayer(), cur);
    lyr_setdefaults(temp);
    temp.on = 1;
    temp.ordinal = numlayer() - 1;
    lyr_put(temp);
    SetFullLayerName(temp, true, "*TEMP*", false);
    haveTemp = true;
  }

  ModeRecord walk = mode;
  lgl_addr at;
  EntRecord e;
  for (ent_first(at, walk); !isnil(at) && !SvHideAbort();) {
    if (!ent_get(e, at, true)) break;
    ent_next(at, e, walk);
    if (!isEntType3d(e.kind)) continue;
    SetSvHideEntDone(SvHideEntDone() + 1);
    if (SvHideClipToView() && !hide_ent_inview(e)) continue;
    poly3_ent(c, e, g_collect.tess, &hide_poly_cb, 0);
    HideProgressShow(SvHideEntDone(), SvHideEntTotal(), quiet);
    if (!SvHideAbort()) {
      SetSvHideBreak(HideBreakPoll());
      SetSvHideAbort(SvHideBreak() != 0 ? 1 : 0);
    }
  }

  if (haveTemp) {
    lgl_addr tempAddr = temp.addr;
    lyr_delete(tempAddr);
  }
  HideProgressShow(SvHideEntDone(), SvHideEntTotal(), quiet);
  SetHideHooks(previousHooks == &HideGroupHooks() ? nullptr : previousHooks);
  HideCurrentState = nullptr;
  SetSvViewDepthMin(depthMin);
  SetSvViewDepthMax(depthMax);
}

}  // namespace krvn
