#include "architecture/arch_emit.h"

#include <algorithm>
#include <cmath>

#include "database/entity_init.h"
#include "database/entity_voids.h"
#include "database/object_entities.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

point Xf(point p, const mat4& m) {
  point r;
  pnt_xform(p, r, m);
  return r;
}

TKVAddrSpace* SpaceOf(const EmitTarget& t) { return t.owner ? t.owner->WorkSpace() : nullptr; }

void Init(const EmitTarget& t, EntRecord& e, int32_t kind) {
  if (TKVAddrSpace* ws = SpaceOf(t))
    EntInitIn(ws, e, kind, 0);
  else
    EntInitDefault(e, kind, 0);
}

bool Store(const EmitTarget& t, EntRecord& e, const EntProps& props) { return t.sink && t.sink(t.owner, e, props); }

EntPolygon PolygonOf(const point* verts, int32_t count, const mat4& m) {
  EntPolygon poly{};
  const int32_t n = std::clamp<int32_t>(count, 0, kPolyMaxVerts);
  poly.nverts = n;
  for (int32_t i = 0; i < n; ++i) {
    poly.verts[i] = Xf(verts[i], m);
    poly.edgeflags[i] = 1;
  }
  poly.voidfirst = NilAddr();
  poly.voidlast = NilAddr();
  poly.closed = 1;
  return poly;
}

}  // namespace

bool ObjectSink(TKVEntityObj* owner, EntRecord& e, const EntProps& props) {
  return owner && owner->AddEntity(e, props);
}

void EntPropsWithColour(EntProps& props, int32_t colour) {
  entprops_init(props);
  props.color = colour;
}

EntProps EntPropsPlan(const EntProps& props) {
  EntProps p = props;
  p.options = kViewPlanOnly;
  return p;
}

EntProps EntPropsModel(const EntProps& props) {
  EntProps p = props;
  p.options = kViewModelOnly;
  return p;
}

bool EmitMarker(point p, const EntProps& props, const EmitTarget& t) {
  EntRecord e;
  Init(t, e, kEntPoint);
  EntMarker mk = e.marker;
  mk.p1 = Xf(p, t.m);
  e.marker = mk;
  return Store(t, e, props);
}

bool EmitHiddenMarker(point p, const EntProps& props, const EmitTarget& t) {
  // Hidden by its view class: whatever the background becomes later, no
  // view shows it.
  EntProps hidden = props;
  hidden.options = kViewNowhere;
  return EmitMarker(p, hidden, t);
}

bool EmitArc(point centre, double radius, double start, double end, double elevation, const EntProps& props,
             const EmitTarget& t) {
  EntRecord e;
  Init(t, e, kEntArc);
  // The arc's end points and centre, placed by the matrix, give the placed
  // arc: the matrices here keep plan shapes (rotations, moves, mirrors).
  const point c = Xf(centre, t.m);
  const point s = Xf(point{centre.x + radius * std::cos(start), centre.y + radius * std::sin(start), centre.z}, t.m);
  const point f = Xf(point{centre.x + radius * std::cos(end), centre.y + radius * std::sin(end), centre.z}, t.m);
  double a0 = std::atan2(s.y - c.y, s.x - c.x), a1 = std::atan2(f.y - c.y, f.x - c.x);
  if (mat_mirror2d(t.m)) std::swap(a0, a1);
  auto norm = [](double a) {
    const double twoPi = 2 * 3.14159265358979323846;
    while (a < 0) a += twoPi;
    while (a >= twoPi) a -= twoPi;
    return a;
  };
  EntCircle arc = e.circle;
  arc.centre = point{c.x, c.y, elevation};
  arc.radius = std::sqrt(pnt_distsq(s, c));
  arc.startang = norm(a0);
  arc.endang = norm(a1);
  arc.z1 = elevation;
  arc.z2 = elevation;
  e.circle = arc;
  return Store(t, e, props);
}

bool EmitLine3D(point a, point b, const EntProps& props, const EmitTarget& t) {
  EntRecord e;
  Init(t, e, kEntLine3D);
  EntLine l = e.line;
  l.p1 = Xf(a, t.m);
  l.p2 = Xf(b, t.m);
  e.line = l;
  return Store(t, e, props);
}

bool EmitPlanLine(point a, point b, double elevation, const EntProps& props, const EmitTarget& t) {
  EntRecord e;
  Init(t, e, kEntLine);
  point p = Xf(a, t.m), q = Xf(b, t.m);
  p.z = elevation;
  q.z = elevation;
  EntLine l = e.line;
  l.p1 = p;
  l.p2 = q;
  e.line = l;
  return Store(t, e, props);
}

bool EmitBox(point corner, point xEnd, point yEnd, point zEnd, const EntProps& props, const EmitTarget& t) {
  EntRecord e;
  Init(t, e, kEntBox);
  EntBox b = e.box;
  b.corners[0] = Xf(corner, t.m);
  b.corners[1] = Xf(xEnd, t.m);
  b.corners[2] = Xf(yEnd, t.m);
  b.corners[3] = Xf(zEnd, t.m);
  e.box = b;
  return Store(t, e, props);
}

bool EmitSlab(const point* verts, int32_t count, point extrusion, const EntProps& props, const EmitTarget& t) {
  EntRecord e;
  Init(t, e, kEntSlab);
  EntPolygon poly = PolygonOf(verts, count, t.m);
  poly.isslab = 1;
  poly.top = Xf(extrusion, t.m);
  e.poly = poly;
  return Store(t, e, props);
}

bool EmitFace(const point* verts, int32_t count, bool twoSided, const EntProps& props, const EmitTarget& t) {
  EntRecord e;
  Init(t, e, kEntPolygon);
  e.poly = PolygonOf(verts, count, t.m);
  const bool first = Store(t, e, props);
  if (!twoSided) return first;
  std::vector<point> rev(verts, verts + std::clamp<int32_t>(count, 0, kPolyMaxVerts));
  std::reverse(rev.begin(), rev.end());
  EntRecord r;
  Init(t, r, kEntPolygon);
  r.poly = PolygonOf(rev.data(), static_cast<int32_t>(rev.size()), t.m);
  return Store(t, r, props) && first;
}

bool EmitFaceEdged(const point* verts, int32_t count, const uint8_t* edges, const EntProps& props,
                   const EmitTarget& t) {
  EntRecord e;
  Init(t, e, kEntPolygon);
  EntPolygon poly = PolygonOf(verts, count, t.m);
  for (int32_t i = 0; i < poly.nverts; ++i) poly.edgeflags[i] = edges[i];
  e.poly = poly;
  return Store(t, e, props);
}

bool EmitFace4(point a, point b, point c, point d, bool twoSided, const EntProps& props, const EmitTarget& t) {
  const point v[4] = {a, b, c, d};
  return EmitFace(v, 4, twoSided, props, t);
}

bool EmitSlab4(point a, point b, point c, point d, point offset, const EntProps& props, const EmitTarget& t) {
  const point v[4] = {a, b, c, d};
  return EmitSlab(v, 4, point{a.x + offset.x, a.y + offset.y, a.z + offset.z}, props, t);
}

bool EmitSlabVoided(const point (&outer)[4], const point (&inner)[4], point extrusion, const EntProps& props,
                    const EmitTarget& t) {
  EntRecord e;
  Init(t, e, kEntSlab);
  EntPolygon poly = PolygonOf(outer, 4, t.m);
  poly.isslab = 1;
  poly.top = Xf(extrusion, t.m);
  e.poly = poly;
  if (!Store(t, e, props) || isnil(e.addr)) return false;
  EntRecord v;
  void_make(e, v, true);
  EntPolygon vp = v.poly;
  vp.nverts = 4;
  for (int i = 0; i < 4; ++i) {
    vp.verts[i] = Xf(inner[i], t.m);
    vp.edgeflags[i] = 1;
  }
  v.poly = vp;
  return void_add(e, v);
}

bool EmitFaceCorners(point a, point b, point c, point d, bool twoSided, const EntProps& props, const EmitTarget& t) {
  const point v[4] = {a, b, c, d};
  return EmitFace(v, 4, twoSided, props, t);
}

namespace {

template <size_t N>
void Pick(const point* table, const int (&idx)[N], point (&out)[N]) {
  for (size_t i = 0; i < N; ++i) out[i] = table[idx[i] - 1];
}

}  // namespace

bool EmitFace4(const point* table, const int (&idx)[4], bool twoSided, const EntProps& props, const EmitTarget& t) {
  point v[4];
  Pick(table, idx, v);
  return EmitFace(v, 4, twoSided, props, t);
}

bool EmitFace8(const point* table, const int (&idx)[8], bool twoSided, const EntProps& props, const EmitTarget& t) {
  point v[8];
  Pick(table, idx, v);
  return EmitFace(v, 8, twoSided, props, t);
}

bool EmitSlab4(const point* table, const int (&idx)[4], point extrusion, const EntProps& props, const EmitTarget& t) {
  point v[4];
  Pick(table, idx, v);
  return EmitSlab(v, 4, extrusion, props, t);
}

bool EmitSlab8(const point* table, const int (&idx)[8], point extrusion, const EntProps& props, const EmitTarget& t) {
  point v[8];
  Pick(table, idx, v);
  return EmitSlab(v, 8, extrusion, props, t);
}

bool EmitSlabVoided8(const point* table, const int (&idx)[8], point extrusion, const EntProps& props,
                     const EmitTarget& t) {
  point v[8];
  Pick(table, idx, v);
  const point outer[4] = {v[0], v[1], v[2], v[3]};
  const point inner[4] = {v[4], v[5], v[6], v[7]};
  return EmitSlabVoided(outer, inner, extrusion, props, t);
}

bool EmitSymbol(const std::string& name, const mat4& placement, const EntProps& props, const EmitTarget& t) {
  EntRecord e;
  Init(t, e, kEntSymbol);
  EntSymbol s = e.sym;
  s.symname.set(name);
  e.sym = s;
  e.matrix = placement;
  return Store(t, e, props);
}

void MirrorByLine(mat4& m, point a, point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  if (len2 <= 0) return;
  // Reflection of row vectors about the line through a with direction d.
  const double c = (dx * dx - dy * dy) / len2, s = 2 * dx * dy / len2;
  mat4 r;
  setident(r);
  r.m[0][0] = c;
  r.m[0][1] = s;
  r.m[1][0] = s;
  r.m[1][1] = -c;
  r.m[3][0] = a.x - (a.x * c + a.y * s);
  r.m[3][1] = a.y - (a.x * s - a.y * c);
  catmat(m, r);
}

void MirrorAboutMidY(mat4& m, point a, point b) {
  const point mid{(a.x + b.x) / 2, (a.y + b.y) / 2, 0};
  MirrorByLine(m, mid, point{mid.x + 1000, mid.y, 0});
}

void MirrorAboutMidX(mat4& m, point a, point b) {
  const point mid{(a.x + b.x) / 2, (a.y + b.y) / 2, 0};
  MirrorByLine(m, mid, point{mid.x, mid.y + 1000, 0});
}

}  // namespace krvn
