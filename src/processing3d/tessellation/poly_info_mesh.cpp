#include "processing3d/tessellation/poly_info_mesh.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "commands/shared_ops.h"
#include "core/global_state.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/blocks.h"
#include "database/entity_init.h"
#include "database/entity_voids.h"
#include "database/polyline_voids.h"
#include "display/entity_draw.h"
#include "processing3d/tessellation/scene_triangle.h"
#include "geometry/intersections.h"
#include "geometry/planes.h"
#include "geometry/vectors.h"
#include "processing3d/tessellation/d3d_scene_export.h"

namespace krvn {

namespace {

constexpr double kCloseEnd = 0.001;
constexpr double kCoplanarMove = 0.01;
constexpr double kDropClose = 0.01;
// Arcs of a traced polyline are cut four times finer than on screen.
constexpr double kTraceCurveFactor = 4.0;

point MeshAdd(point a, point b) { return point{a.x + b.x, a.y + b.y, a.z + b.z}; }
point MeshSub(point a, point b) { return point{a.x - b.x, a.y - b.y, a.z - b.z}; }
point MeshScale(point a, double s) { return point{a.x * s, a.y * s, a.z * s}; }
point MeshCross(point a, point b) { return point{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double MeshDot(point a, point b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double MeshLen(point a) { return std::sqrt(MeshDot(a, a)); }
bool MeshFinite(point p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool MeshFinite(const mat4& m) {
  for (const auto& row : m.m)
    for (double v : row)
      if (!std::isfinite(v)) return false;
  return true;
}

mat4 MeshIdentity() {
  mat4 m;
  setident(m);
  return m;
}

// ---- tracing a polyline ------------------------------------------------------------------

// The line output of the trace: each piece's start point goes to the
// collector, its edge visible unless the polyline marks it hidden. A ring
// is traced closed, so the starts of its pieces are all its points, except
// where the drawing leaves out a closing piece that would only retrace the
// last one (a ring of two points): then the last piece's end is the ring's
// last point. A piece of no length (an arc smaller than a pixel drawn as a
// dot) is no point of the outline.
struct MeshTrace {
  TPolyInfoData* data;
  bool started;
  point first;
  point lastEnd;
  bool lastVisible;
};

void MeshTraceLine(PipeCtx& c, point p1, point p2, const mat4& m, const PipePen& /*pen*/, int32_t /*mode*/,
                   TKVAddrSpace* /*space*/) {
  auto* t = static_cast<MeshTrace*>(c.owner);
  point a;
  point b;
  pnt_xform(p1, a, m);
  pnt_xform(p2, b, m);
  if (a.x == b.x && a.y == b.y && a.z == b.z) return;
  const bool visible = c.flag_b == 0;
  if (!t->started) t->first = a;
  t->started = true;
  t->lastEnd = b;
  t->lastVisible = visible;
  t->data->AddVertex(a, visible);
}

}  // namespace

MeshSettingsRec MeshSettings;

namespace {
void ResetMeshSettings() { MeshSettings = MeshSettingsRec{}; }
const GlobalResetRegistration kResetMeshSettings(ResetMeshSettings);
}  // namespace

void ReadMeshSettings() {
  MeshSettings.coplanarCheck = Read_Ini_Bool("General", "CoplanarCheck", false);
  MeshSettings.polygonNormalsGLFix = Read_Ini_Bool("General", "Polygon Normals GL Fix", true);
}

// ---- collecting ------------------------------------------------------------------------------

void PolyInfoCollectPolygon(const EntRecord& e, TPolyInfoData& data) {
  const int32_t n = e.poly.nverts;
  if (n < 1 || n > kPolyMaxVerts) return;
  for (int32_t i = 0; i < n; ++i) data.AddVertex(e.poly.verts[i], e.poly.edgeflags[i] != 0);
  data.EndPoly(kPrimTriangles);
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  ChainWalkGuard guard;
  EntRecord v;
  for (lgl_addr at = e.poly.voidfirst; !isnil(at) && guard.Visit(at) && void_read(v, at, space); at = v.next) {
    const int32_t k = v.poly.nverts;
    if (k < 1 || k > kPolyMaxVerts) continue;
    for (int32_t i = 0; i < k; ++i) data.AddVertex(v.poly.verts[i], e.poly.edgeflags[i] != 0);
    data.EndPoly(kPrimTriangles);
  }
}

namespace {

// Traces the polyline's outline, then each of its voids, into data (flat,
// closed, in the polyline's own coordinates); atRingEnd runs after each
// ring while the ring's points are still the open contour of data.
template <typename AtRingEnd>
void MeshTraceRings(const EntRecord& pline, TPolyInfoData& data, AtRingEnd atRingEnd) {
  EntRecord copy = pline;
  copy.pline.z1 = 0;
  copy.pline.z2 = 0;
  copy.pline.closed = 1;
  copy.pline.hasvoids = 0;
  copy.pline.voidfirst = NilAddr();
  copy.pline.voidlast = NilAddr();
  copy.matrix = MeshIdentity();
  PipeCtx c;
  pipe_ctx_clear(c);
  c.curve_quality = kTraceCurveFactor;
  MeshTrace trace{&data, false, {0, 0, 0}, {0, 0, 0}, true};
  c.owner = &trace;
  const mat4 ident = MeshIdentity();
  auto endRing = [&] {
    const point f = trace.first, e = trace.lastEnd;
    if (trace.started && std::sqrt((f.x - e.x) * (f.x - e.x) + (f.y - e.y) * (f.y - e.y) + (f.z - e.z) * (f.z - e.z)) >= 0.001)
      data.AddVertex(e, trace.lastVisible);
    trace.started = false;
    atRingEnd();
  };

  ring_draw(c, copy, copy, 1, ident, &MeshTraceLine, &pipe_null_point);
  endRing();
  TKVAddrSpace* space = AddrSpaceFromId(pline.space);
  ChainWalkGuard guard;
  EntRecord v;
  for (lgl_addr at = pline.pline.voidfirst; !isnil(at) && guard.Visit(at) && plvoid_read(v, at, space);
       at = v.next) {
    EntRecord ring = copy;
    // By value: both records are packed.
    const lgl_addr first = v.pline.vfirst, last = v.pline.vlast;
    ring.pline.vfirst = first;
    ring.pline.vlast = last;
    ring_draw(c, copy, ring, 1, ident, &MeshTraceLine, &pipe_null_point);
    endRing();
  }
}

}  // namespace

void PolyInfoCollectPolyline(const EntRecord& pline, TPolyInfoData& data) {
  const int32_t start = data.VertexCount();
  MeshTraceRings(pline, data, [&data] { data.EndPoly(kPrimTriangles); });
  const double base = pline.pline.z1;
  for (int32_t i = start; i < data.VertexCount(); ++i) {
    point p = data.GetVertex(i);
    p.z = base;
    data.SetVertex(i, p);
  }
}

// ---- face helpers ----------------------------------------------------------------------------

point PolyInfoNormal(TPolyInfoData& data, int32_t first, int32_t count, bool coplanarCheck) {
  point n{0, 0, 0};
  point middle{0, 0, 0};
  bool unit = false;
  for (int32_t i = 0; i + 1 < count; ++i) {
    const point a = data.GetVertex(first + i);
    const point b = data.GetVertex(first + i + 1);
    const point c = data.GetVertex(first + (i + 2) % count);
    n = MeshCross(MeshSub(a, b), MeshSub(c, b));
    const double len = MeshLen(n);
    if (len > 1e-5) {
      n = MeshScale(n, 1.0 / len);
      middle = b;
      unit = true;
      break;
    }
  }
  if (coplanarCheck && unit && MeshDot(n, n) > 0 && count >= 4) {
    for (int32_t i = 0; i < count; ++i) {
      const point p = data.GetVertex(first + i);
      const double d = MeshDot(MeshSub(p, middle), n);
      if (std::fabs(d) > kCoplanarMove) data.SetVertex(first + i, MeshSub(p, MeshScale(n, d)));
    }
  }
  return n;
}

namespace {

// The way the outline faces, by the right-hand rule over its corners in
// order: the turn normal of PolyInfoNormal, (a - b) x (c - b), points the
// other way at a convex corner and the same way at a reflex one, so its sign
// is taken from the outline's area vector (Newell's sum), which no start
// corner changes.
point PolyInfoFacing(TPolyInfoData& data, point turn) {
  const int32_t n = data.ContourCount() > 0 ? data.Contour(0).count : 0;
  point area{0, 0, 0};
  for (int32_t i = 0; i < n; ++i) {
    const point p = data.GetVertex(i);
    const point q = data.GetVertex((i + 1) % n);
    area.x += (p.y - q.y) * (p.z + q.z);
    area.y += (p.z - q.z) * (p.x + q.x);
    area.z += (p.x - q.x) * (p.y + q.y);
  }
  return MeshDot(turn, area) > 0 ? turn : MeshScale(turn, -1.0);
}

}  // namespace

bool PolyInfoQuadCrosses(const EntRecord& face) {
  point v[4];
  for (int32_t i = 0; i < 4; ++i) {
    const point p = face.poly.verts[i];  // by value: the record is packed
    v[i] = p;
  }
  for (int32_t i = 0; i < 4; ++i) {
    for (int32_t j = i + 1; j < 4; ++j) {
      const point a1 = v[i], a2 = v[(i + 1) % 4];
      const point b1 = v[j], b2 = v[(j + 1) % 4];
      point r{0, 0, 0};
      if (intr_lines_tol(a1, a2, b1, b2, r, 1e-24) && (between(a1, a2, r, 1e-6) == 0 || between(b1, b2, r, 1e-6) == 0))
        return true;
    }
  }
  return false;
}

void PolyInfoReverseFace(EntRecord& face) {
  const int32_t n = face.poly.nverts;
  if (n < 3 || n > kPolyMaxVerts) return;
  for (int32_t i = 1, j = n - 1; i < j; ++i, --j) {
    const point a = face.poly.verts[i];
    {
      const point copy = face.poly.verts[j];  // by value: the record is packed
      face.poly.verts[i] = copy;
    }
    face.poly.verts[j] = a;
  }
  for (int32_t i = 0, j = n - 1; i < j; ++i, --j) {
    const uint8_t f = face.poly.edgeflags[i];
    face.poly.edgeflags[i] = face.poly.edgeflags[j];
    face.poly.edgeflags[j] = f;
  }
}

void PolyInfoDropCloseVertices(const EntRecord& source, EntRecord& target) {
  if (&source != &target) target = source;
  const int32_t n = source.poly.nverts;
  if (n < 1 || n > kPolyMaxVerts) {
    target.poly.nverts = 0;
    return;
  }
  // Read from aligned copies: target may be source.
  point v[kPolyMaxVerts];
  uint8_t f[kPolyMaxVerts];
  for (int32_t i = 0; i < n; ++i) {
    {
      const point copy = target.poly.verts[i];  // by value: the record is packed
      v[i] = copy;
    }
    f[i] = target.poly.edgeflags[i];
  }
  int32_t k = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (MeshLen(MeshSub(v[(i + 1) % n], v[i])) <= kDropClose) continue;
    target.poly.verts[k] = v[i];
    target.poly.edgeflags[k] = f[i];
    ++k;
  }
  target.poly.nverts = k;
}

// ---- the builder -----------------------------------------------------------------------------

namespace {

class MeshBuilder {
 public:
  MeshBuilder(const EntRecord& e, bool keepSlabs, MeshFaceCallback cb, bool passWhole, const mat4& m,
              const PipeCtx& c)
      : src_(e), ctx_(c), matrix_(m), cb_(cb), keepSlabs_(keepSlabs), passWhole_(passWhole) {}

  int32_t Run();

 private:
  void InitFace(EntRecord& f, int32_t kind) const;
  bool PolyInfoOrientFace(EntRecord& f);
  void Deliver(const EntRecord& f) { cb_(ctx_, f, f, 0, 0, 0, &matrix_); }
  void PolyInfoEmitFace(EntRecord& f);
  void EmitTriangle(point a, point b, point c, uint8_t fa, uint8_t fb, uint8_t fc);
  void PolyInfoPolylineWalls();
  bool SourceFinite() const;

  EntRecord src_;
  PipeCtx ctx_;
  mat4 matrix_;
  MeshFaceCallback cb_;
  bool keepSlabs_;
  bool passWhole_;
  bool byRefPoint_ = true;
  bool isPline_ = false;
  bool extruded_ = false;
  point extrusion_{0, 0, 0};
  // The extrusion where the face being emitted is delivered.
  point placedExtrusion_{0, 0, 0};
  // The faces' own coordinates to the delivered ones: the polyline's
  // placement (the scene's coordinates while the scene export runs).
  bool placeFaces_ = false;
  mat4 placement_{};
  point contourNormal_{0, 0, 0};
  bool refSet_ = false;
  point ref_{0, 0, 0};
  bool exporting_ = false;
  SceneFaceOut scene_{nullptr, 0, {0, 0, 0}};
  int32_t count_ = 0;
  TPolyInfoData source_;
  TPolyInfoData tess_;
  EntRecord face_;
  EntRecord top_;
  EntRecord side_;
};

void MeshBuilder::InitFace(EntRecord& f, int32_t kind) const {
  EntInitIn(AddrSpaceFromId(src_.space), f, kind, 0);
  ent_props_copy(src_, f);
  f.layer = src_.layer;
  f.matrix = MeshIdentity();
  SetPolyRole(f, kPolyRoleFace);
  SetOpenChain(f, 0);
  f.poly.voidfirst = NilAddr();
  f.poly.voidlast = NilAddr();
}

bool MeshBuilder::SourceFinite() const {
  for (int32_t i = 0; i < source_.VertexCount(); ++i)
    if (!MeshFinite(source_.GetVertex(i))) return false;
  return MeshFinite(extrusion_) && MeshFinite(placement_);
}

// The face's normal from its first turn of successive corners that is not
// degenerate; false (the face is not delivered) when it has none. By
// reference point, the first face of an emission sets the point (inside the
// prism for an extruded face) and later faces turn away from it; by source
// normal a face turns to agree with the outline's normal.
bool MeshBuilder::PolyInfoOrientFace(EntRecord& f) {
  const int32_t n = f.poly.nverts;
  if (n < 3 || n > kPolyMaxVerts) return false;
  point unit{0, 0, 0};
  bool found = false;
  for (int32_t i = 0; i < n && !found; ++i) {
    const point a = f.poly.verts[i];
    const point b = f.poly.verts[(i + 1) % n];
    const point c = f.poly.verts[(i + 2) % n];
    const point v = MeshCross(MeshSub(b, a), MeshSub(c, b));
    if (std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}) <= 1e-6) continue;
    const double len = MeshLen(v);
    if (!(len > 0)) continue;
    unit = MeshScale(v, 1.0 / len);
    found = MeshLen(unit) >= 1e-6;
  }
  if (!found) return false;
  const point p0 = f.poly.verts[0];
  const point p1 = f.poly.verts[1];
  const point p2 = f.poly.verts[2];
  if (byRefPoint_) {
    if (!refSet_) {
      const point centre = MeshScale(MeshAdd(MeshAdd(p0, p1), p2), 1.0 / 3.0);
      ref_ = MeshAdd(centre, MeshScale(placedExtrusion_, 0.5));
      refSet_ = true;
      return true;
    }
    Plane pl;
    calcplane(p0, p1, p2, pl);
    if (pl.A * ref_.x + pl.B * ref_.y + pl.C * ref_.z + pl.D > 0) PolyInfoReverseFace(f);
    return true;
  }
  // Both normals follow the corners' order by the right-hand rule; a face
  // turned against the outline's facing is reversed.
  if (MeshDot(unit, contourNormal_) < 0) PolyInfoReverseFace(f);
  return true;
}

void MeshBuilder::PolyInfoEmitFace(EntRecord& f) {
  refSet_ = false;
  const int32_t n = f.poly.nverts;
  placedExtrusion_ = extrusion_;
  if (placeFaces_ && n >= 1 && n <= kPolyMaxVerts) {
    // Placed first, so that every face is oriented where it is delivered
    // (a mirroring placement keeps the prism's faces outward).
    const point base = f.poly.verts[0];
    point placedBase;
    point placedTop;
    pnt_xform(base, placedBase, placement_);
    pnt_xform(MeshAdd(base, extrusion_), placedTop, placement_);
    for (int32_t i = 0; i < n; ++i) {
      point p;
      pnt_xform(f.poly.verts[i], p, placement_);
      f.poly.verts[i] = p;
    }
    placedExtrusion_ = MeshSub(placedTop, placedBase);
  }
  const point e = placedExtrusion_;
  const bool oriented = PolyInfoOrientFace(f);
  if (!extruded_ || keepSlabs_) {
    if (extruded_) {
      const point p0 = f.poly.verts[0];
      f.poly.top = MeshAdd(p0, e);
      f.poly.isslab = 1;
    }
    if (oriented) {
      if (exporting_)
        SceneWriteFace(scene_, src_, f, e, false);
      else
        Deliver(f);
    }
    ++count_;
    return;
  }
  // Slab faces: the face is the bottom, the top is it moved by the
  // extrusion, and every visible edge raises a side.
  if (exporting_) {
    if (oriented) SceneWriteFace(scene_, src_, f, e, true);
    count_ += 2;
    return;
  }
  top_ = f;
  for (int32_t i = 0; i < n; ++i) top_.poly.verts[i] = MeshAdd(f.poly.verts[i], e);
  if (oriented) {
    if (PolyInfoOrientFace(top_)) Deliver(top_);
    side_ = f;
    if (PolyInfoOrientFace(side_)) Deliver(side_);
  }
  count_ += 2;
  if (n < 3 || n > kPolyMaxVerts) return;
  side_ = f;
  side_.poly.nverts = 4;
  for (int32_t i = 0; i < n; ++i) {
    if (!f.poly.edgeflags[i]) continue;
    const point p = f.poly.verts[i];
    const point q = f.poly.verts[(i + 1) % n];
    side_.poly.verts[0] = MeshAdd(p, e);
    side_.poly.verts[1] = MeshAdd(q, e);
    side_.poly.verts[2] = q;
    side_.poly.verts[3] = p;
    for (int32_t k = 0; k < 4; ++k) side_.poly.edgeflags[k] = 1;
    if (PolyInfoOrientFace(side_)) Deliver(side_);
    ++count_;
  }
}

void MeshBuilder::EmitTriangle(point a, point b, point c, uint8_t fa, uint8_t fb, uint8_t fc) {
  const uint8_t any = source_.AnyEdgeVisible() ? 1 : 0;
  face_.poly.nverts = 3;
  face_.poly.verts[0] = a;
  face_.poly.verts[1] = b;
  face_.poly.verts[2] = c;
  face_.poly.edgeflags[0] = fa & any;
  face_.poly.edgeflags[1] = fb & any;
  face_.poly.edgeflags[2] = fc & any;
  PolyInfoEmitFace(face_);
}

// Walls of an open or uncapped polyline: one quad (q, p, p + e, q + e) per
// segment, the closing segment of an open polyline's outline left out.
// The rings are traced here rather than collected: a collector drops a
// contour of two points, and an open polyline of one segment is a wall.
void MeshBuilder::PolyInfoPolylineWalls() {
  // A polyline of no height has no walls: a quad of no width would reach
  // the receivers as a face without a normal.
  if (!extruded_) return;
  std::vector<std::vector<point>> rings;
  TPolyInfoData trace;
  const double base = src_.pline.z1;
  MeshTraceRings(src_, trace, [&] {
    const int32_t n = trace.OpenLength();
    std::vector<point> ring;
    for (int32_t k = trace.VertexCount() - n; k < trace.VertexCount(); ++k) {
      point p = trace.GetVertex(k);
      p.z = base;
      ring.push_back(p);
    }
    if (ring.size() >= 2) rings.push_back(std::move(ring));
    trace.EndPoly(kPrimTriangles);
  });
  for (const std::vector<point>& r : rings)
    for (point p : r)
      if (!MeshFinite(p)) return;
  const mat4 placement = src_.matrix;
  if (!MeshFinite(placement)) return;
  const bool open = src_.pline.closed == 0;
  const uint8_t flag = trace.AnyEdgeVisible() ? 1 : 0;
  InitFace(face_, kEntPolygon);
  face_.poly.nverts = 4;
  for (int32_t k = 0; k < 4; ++k) face_.poly.edgeflags[k] = flag;
  for (size_t c = 0; c < rings.size(); ++c) {
    const std::vector<point>& r = rings[c];
    const size_t n = r.size();
    const size_t segments = c == 0 && open ? n - 1 : n;
    for (size_t i = 0; i < segments; ++i) {
      const point p = r[i];
      const point q = r[(i + 1) % n];
      const point corners[4] = {q, p, MeshAdd(p, extrusion_), MeshAdd(q, extrusion_)};
      for (int32_t k = 0; k < 4; ++k) {
        point placed;
        pnt_xform(corners[k], placed, placement);
        face_.poly.verts[k] = placed;
      }
      Deliver(face_);
      if (exporting_)
        SceneWriteWall(scene_, src_, face_.poly.verts[0], face_.poly.verts[1], face_.poly.verts[2],
                       face_.poly.verts[3], flag);
    }
  }
}

int32_t MeshBuilder::Run() {
  const int32_t kind = src_.kind;
  if (kind != kEntPolygon && kind != kEntSlab && kind != kEntPolyline) return 0;
  if (!cb_) return 0;
  byRefPoint_ = kind != kEntPolygon || MeshSettings.polygonNormalsGLFix;
  exporting_ = D3DExportActive() && D3DSceneStream() != nullptr;
  if (exporting_) scene_ = SceneFaceOut{D3DSceneStream(), D3DCurMaterial, D3DTextureOrigin};
  placement_ = MeshIdentity();

  if (kind != kEntPolyline) {
    keepSlabs_ = false;
    const int32_t n = src_.poly.nverts;
    if (n < 1 || n > kPolyMaxVerts) return 0;
    const point top = src_.poly.top;
    const point first = src_.poly.verts[0];
    extrusion_ = MeshSub(top, first);
    extruded_ = src_.poly.isslab != 0;
    if (!extruded_) extrusion_ = point{0, 0, 0};
    if (exporting_) {
      const mat4 placement = src_.matrix;  // by value: the record is packed
    placement_ = placement;
      placeFaces_ = true;
    }
    PolyInfoCollectPolygon(src_, source_);
  } else {
    isPline_ = true;
    const double z1 = src_.pline.z1;
    const double z2 = src_.pline.z2;
    const double height = std::fabs(z2 - z1);
    extrusion_ = point{0, 0, height};
    extruded_ = height > 1e-12;
    if (z2 < z1) src_.pline.z1 = z2;
    const mat4 placement = src_.matrix;  // by value: the record is packed
    placement_ = placement;
    if (exporting_) {
      mat4 both;
      matmmat(placement_, matrix_, both);
      placement_ = both;
    }
    placeFaces_ = true;
    if (src_.pline.closed == 0 || src_.pline.plflag2 == 0) {
      PolyInfoPolylineWalls();
      return 0;
    }
    PolyInfoCollectPolyline(src_, source_);
  }
  if (!SourceFinite()) return 0;
  if (source_.VertexCount() < 3 || source_.ContourCount() < 1) return 0;

  InitFace(face_, extruded_ && keepSlabs_ ? kEntSlab : kEntPolygon);
  contourNormal_ = PolyInfoFacing(source_, PolyInfoNormal(source_, 0, source_.Contour(0).count, MeshSettings.coplanarCheck));

  // Direct path: a triangle, a quad the context accepts, or a polyline
  // passed whole (when the face record can hold it; a longer outline is
  // tessellated instead).
  const int32_t total = source_.VertexCount();
  const bool whole = isPline_ && source_.ContourCount() == 1 && passWhole_ && total <= kPolyMaxVerts;
  if (total == 3 || (total == 4 && AcceptQuads(ctx_)) || whole) {
    const uint8_t any = source_.AnyEdgeVisible() ? 1 : 0;
    int32_t n = total;
    for (int32_t i = 0; i < n; ++i) {
      face_.poly.verts[i] = source_.GetVertex(i);
      face_.poly.edgeflags[i] = source_.EdgeFlag(i) & any;
    }
    const point a = source_.GetVertex(0);
    const point z = source_.GetVertex(n - 1);
    if (std::fabs(a.x - z.x) < kCloseEnd && std::fabs(a.y - z.y) < kCloseEnd && std::fabs(a.z - z.z) < kCloseEnd) --n;
    face_.poly.nverts = n;
    if (n != 4 || !PolyInfoQuadCrosses(face_)) {
      PolyInfoEmitFace(face_);
      return count_;
    }
  }

  source_.Tessellate(tess_, kTessWindingOdd);
  int32_t at = 0;
  for (int32_t c = 0; c < tess_.ContourCount(); ++c) {
    const PolyContour contour = tess_.Contour(c);
    const int32_t n = contour.count;
    auto v = [&](int32_t k) { return tess_.GetVertex(at + k); };
    auto f = [&](int32_t k) { return tess_.EdgeFlag(at + k); };
    if (contour.kind == kPrimTriangles) {
      for (int32_t k = 0; k + 2 < n; k += 3) EmitTriangle(v(k), v(k + 1), v(k + 2), f(k), f(k + 1), f(k + 2));
    } else if (contour.kind == kPrimTriangleStrip) {
      for (int32_t k = 2; k < n; ++k) EmitTriangle(v(k - 2), v(k - 1), v(k), f(k - 2), f(k - 1), f(k));
    } else if (contour.kind == kPrimTriangleFan) {
      for (int32_t k = 2; k < n; ++k) EmitTriangle(v(0), v(k - 1), v(k), f(0), f(k - 1), f(k));
    }
    at += n;
  }
  return count_;
}

}  // namespace

int32_t PolyInfoMesh(const EntRecord& entity, bool keepSlabs, MeshFaceCallback cb, bool passWhole, const mat4& matrix,
                     const PipeCtx& ctx) {
  // The builder holds three face records besides its copies: on the heap.
  auto builder = std::make_unique<MeshBuilder>(entity, keepSlabs, cb, passWhole, matrix, ctx);
  return builder->Run();
}

}  // namespace krvn
