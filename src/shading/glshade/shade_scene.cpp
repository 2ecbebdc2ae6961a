// Gathering of the shade scene: the walk over layers and entities, the
// dispatch by kind, the stroke, tessellation and polygon routes, and the
// facets and segments they end in.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/dimension_settings.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/point.h"
#include "database/entity_copy.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layer_erase.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "display/entity_draw.h"
#include "processing3d/tessellation/poly_info_data.h"
#include "processing3d/tessellation/poly_info_mesh.h"
#include "geometry/planes.h"
#include "geometry/vectors.h"
#include "platform/offscreen_gl.h"
#include "processing3d/tessellation/d3d_scene_export.h"
#include "processing3d/tessellation/poly3_ent.h"
#include "shading/glshade/shade_gl.h"
#include "display/hatch_generator.h"
#include "display/hatch_records.h"
#include "fonts/font_cache.h"
#include "text/commands/ttf_text_to_polys.h"
#include "text/dimensions/dim_regen.h"
#include "views3d/zoom_window.h"
#include "display/view_state_matrices.h"

namespace krvn {

TShadeGL* ActiveShadeGL = nullptr;

namespace {

// Blocks by size class (powers of two from 1 KiB), kept after their scene
// is gone; at most 64 MiB are kept, the rest goes back to the heap.
class SceneBlockCache final : public std::pmr::memory_resource {
 public:
  ~SceneBlockCache() override {
    for (auto& list : free_)
      for (void* p : list.blocks) ::operator delete(p);
  }

 private:
  static constexpr size_t kMinShift = 10;
  static constexpr size_t kClasses = 40;
  static constexpr size_t kKeepBytes = size_t{64} << 20;
  struct FreeList {
    std::vector<void*> blocks;
  };
  static size_t ClassOf(size_t bytes) {
    size_t c = 0;
    while (c + 1 < kClasses && (size_t{1} << (c + kMinShift)) < bytes) ++c;
    return c;
  }
  void* do_allocate(size_t bytes, size_t align) override {
    if (align > alignof(std::max_align_t)) return ::operator new(bytes, std::align_val_t(align));
    const size_t c = ClassOf(bytes);
    if (!free_[c].blocks.empty()) {
      void* p = free_[c].blocks.back();
      free_[c].blocks.pop_back();
      kept_ -= size_t{1} << (c + kMinShift);
      return p;
    }
    return ::operator new(std::max(bytes, size_t{1} << (c + kMinShift)));
  }
  void do_deallocate(void* p, size_t bytes, size_t align) override {
    if (align > alignof(std::max_align_t)) {
      ::operator delete(p, std::align_val_t(align));
      return;
    }
    const size_t c = ClassOf(bytes);
    const size_t size = size_t{1} << (c + kMinShift);
    if (size < bytes || kept_ + size > kKeepBytes) {
      ::operator delete(p);
      return;
    }
    free_[c].blocks.push_back(p);
    kept_ += size;
  }
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

  FreeList free_[kClasses];
  size_t kept_ = 0;
};

}  // namespace

std::pmr::memory_resource* ShadeSceneBlocks() {
  static SceneBlockCache cache;
  return &cache;
}
mat4 SceneMatrix = [] {
  mat4 m;
  setident(m);
  return m;
}();

namespace {

mat4 g_savedScene = SceneMatrix;

// GatherFacetPoints with what is known of the scene matrix: whether it is
// the identity.
void GatherFacetUnder(const point* v, const uint8_t* edges, int32_t n, bool sceneIsIdentity);

mat4 Identity() {
  mat4 m;
  setident(m);
  return m;
}

// Override codes count a true colour as its nearest palette colour, so that
// it never runs into the next layer's codes.
int32_t CodeColour(int32_t colour) {
  if (colour >= kTrueColorBase) return ColorToPaletteIndex(KRVNRGBtoRGB(colour), false);
  return colour;
}

void GatherStrokeCallback(PipeCtx& /*c*/, point p1, point p2, const mat4& m, const PipePen& pen, int32_t /*mode*/,
                          TKVAddrSpace* /*space*/) {
  point a, b;
  pnt_xform(p1, a, m);
  pnt_xform(p2, b, m);
  GatherSegment(a, b, pen.colour, pen.pen_byte);
}

void GatherPieceCallback(PipeCtx& /*c*/, const EntRecord& face, const EntRecord& /*normals*/, uint8_t, uint8_t,
                         uint8_t, const mat4* /*m*/) {
  if (!ent_ispspace(face, false)) GatherFacet(face);
}

// PolyInfoQuadCrosses reports a crossing only where the lines of two
// edges meet, which it rules out for a determinant below 1e-24 in
// magnitude. Computed here as it computes it, all six below that (as they
// are, at zero, for an upright face with edges along the axes) answer for
// it without its calls.
bool QuadLinesMayMeet(const point (&v)[4]) {
  double A[4], B[4];
  for (int32_t k = 0; k < 4; ++k) {
    const point p = v[k], q = v[(k + 1) & 3];
    A[k] = p.y - q.y;
    B[k] = q.x - p.x;
  }
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t j = i + 1; j < 4; ++j)
      if (!(std::abs(A[i] * B[j] - B[i] * A[j]) < 1e-24)) return true;
  return false;
}

// A face the mesh builder would hand back unchanged: three or four
// corners more than 0.01 apart (the builder merges closer ones), no voids,
// convex, flat and not crossed in plan; and the builder leaves a lone
// face's turn as it is (orientation by reference point, no coplanar
// correction, no scene export writing the faces itself). Solids' faces are
// nearly all such; taking them as they are spares the builder, its three
// face records and its heap block per face.
// The corners come read out of the face already (v, n of them); with n
// fixed, each loop is laid out corner by corner, its values in registers.
template <int32_t n>
bool PlainFace(const EntRecord& poly, const point (&v)[4]) {
  // Each corner's turn must lie within 0.9999 (as a cosine) of the first
  // one's, and the first one's height component above 0.05 of its length
  // spares the crossing test. Both are decided on squares, without a root
  // or a quotient, wherever that is certain: beyond 1e-9 of the bound (the
  // rounding of either way is below 1e-14) and with squares in a range
  // where their products neither overflow nor underflow. Nearer the bound
  // the quotients are taken as ever.
  point first{0, 0, 0};
  double firstSquare = 0;
  point ref{0, 0, 0};
  bool refMade = false;
  const auto makeRef = [&] {
    if (refMade) return;
    const double len = std::sqrt(firstSquare);
    ref = point{first.x / len, first.y / len, first.z / len};
    refMade = true;
  };
  constexpr double kTurnBound = 0.9999, kBand = 1e-9;
  constexpr double kTurnAbove = (kTurnBound + kBand) * (kTurnBound + kBand);
  constexpr double kTurnBelow = (kTurnBound - kBand) * (kTurnBound - kBand);
  // Edge k runs from corner k to the next; corner k turns from edge k to
  // edge k + 1.
  point edge[4];
  for (int32_t k = 0; k < n; ++k) {
    const point a = v[k], b = v[k + 1 < n ? k + 1 : 0];
    edge[k] = point{b.x - a.x, b.y - a.y, b.z - a.z};
  }
  for (int32_t k = 0; k < n; ++k) {
    const point u = edge[k], w = edge[k + 1 < n ? k + 1 : 0];
    if (!(u.x * u.x + u.y * u.y + u.z * u.z > 1e-4)) return false;
    const point x{u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
    // The builder takes a face's first turn with a component above 1e-6.
    if (!(std::max({std::fabs(x.x), std::fabs(x.y), std::fabs(x.z)}) > 1e-6)) return false;
    const double square = x.x * x.x + x.y * x.y + x.z * x.z;
    if (k == 0) {
      first = x;
      firstSquare = square;
      continue;
    }
    if (square < 1e140 && firstSquare < 1e140) {
      const double dot = x.x * first.x + x.y * first.y + x.z * first.z;
      const double both = square * firstSquare;
      if (!(dot > 0)) return false;  // a reflex or off-plane corner
      if (dot * dot >= kTurnAbove * both) continue;
      if (dot * dot <= kTurnBelow * both) return false;
    }
    makeRef();
    if ((x.x * ref.x + x.y * ref.y + x.z * ref.z) / std::sqrt(square) < kTurnBound) return false;
  }
  if (n == 3) return true;
  // A face turned away from the plan plane projects to a convex outline,
  // which no two of its edges cross; only a face on edge in plan is asked.
  constexpr double kTiltBound = 0.05;
  bool tilted = false;
  if (firstSquare < 1e140) {
    const double z2 = first.z * first.z;
    if (z2 >= (kTiltBound + kBand) * (kTiltBound + kBand) * firstSquare) {
      tilted = true;
    } else if (z2 > (kTiltBound - kBand) * (kTiltBound - kBand) * firstSquare) {
      makeRef();
      tilted = std::fabs(ref.z) > kTiltBound;
    }
  } else {
    makeRef();
    tilted = std::fabs(ref.z) > kTiltBound;
  }
  return tilted || !QuadLinesMayMeet(v) || !PolyInfoQuadCrosses(poly);
}

// A plain face straight to the scene, its edge bytes as the builder
// gives them (0 or 1); false, and nothing gathered, for any other face.
// The corners are read out of the record once for the checks and the facet.
bool GatherIfPlainFace(const EntRecord& poly, bool sceneIsIdentity) {
  const int32_t n = poly.poly.nverts;
  if (n < 3 || n > 4 || !isnil(poly.poly.voidfirst)) return false;
  if (!MeshSettings.polygonNormalsGLFix || MeshSettings.coplanarCheck || D3DExportActive()) return false;
  point v[4];
  uint8_t edges[4];
  for (int32_t k = 0; k < n; ++k) {
    const point p = poly.poly.verts[k];  // by value: the record is packed
    v[k] = p;
    edges[k] = poly.poly.edgeflags[k] != 0 ? 1 : 0;
  }
  if (!(n == 3 ? PlainFace<3>(poly, v) : PlainFace<4>(poly, v))) return false;
  GatherFacetUnder(v, edges, n, sceneIsIdentity);
  return true;
}

// The outlines of a face's voids, which the tessellators hand over just
// before the face itself.
struct PendingCut {
  std::vector<point> points;
  std::vector<uint8_t> edges;
};
std::vector<PendingCut> g_pendingCuts;

void KeepCutOut(const EntRecord& poly) {
  PendingCut cut;
  const int32_t n = std::clamp(VertexCount(poly), 0, kPolyMaxVerts);
  for (int32_t k = 0; k < n; ++k) {
    const point p = poly.poly.verts[k];  // by value: the record is packed
    cut.points.push_back(p);
    cut.edges.push_back(poly.poly.edgeflags[k]);
  }
  if (n >= 3) g_pendingCuts.push_back(std::move(cut));
}

// A face with voids goes through the mesh builder's tessellator (odd
// winding: the voids stay open); each triangle keeps the turn of the face.
void GatherFaceWithVoids(const EntRecord& face) {
  TPolyInfoData source, triangles;
  const int32_t n = std::clamp(VertexCount(face), 0, kPolyMaxVerts);
  point outline[kPolyMaxVerts];
  uint8_t outlineEdges[kPolyMaxVerts];
  for (int32_t k = 0; k < n; ++k) {
    const point p = face.poly.verts[k];  // by value: the record is packed
    outline[k] = p;
    outlineEdges[k] = face.poly.edgeflags[k];
    source.AddVertex(p, outlineEdges[k] != 0);
  }
  source.EndPoly(kPrimTriangles);
  for (const PendingCut& cut : g_pendingCuts) {
    for (size_t k = 0; k < cut.points.size(); ++k) source.AddVertex(cut.points[k], cut.edges[k] != 0);
    source.EndPoly(kPrimTriangles);
  }
  g_pendingCuts.clear();
  if (source.ContourCount() < 1) return;
  point turn{0, 0, 0};
  for (int32_t k = 0; k < n; ++k) {
    const point p = outline[k], q = outline[(k + 1) % n];
    turn.x += (p.y - q.y) * (p.z + q.z);
    turn.y += (p.z - q.z) * (p.x + q.x);
    turn.z += (p.x - q.x) * (p.y + q.y);
  }
  source.Tessellate(triangles, kTessWindingOdd);
  int32_t at = 0;
  for (int32_t c = 0; c < triangles.ContourCount(); ++c) {
    const int32_t count = triangles.Contour(c).count;
    for (int32_t k = 0; k + 2 < count; k += 3) {
      point v[3] = {triangles.GetVertex(at + k), triangles.GetVertex(at + k + 1), triangles.GetVertex(at + k + 2)};
      uint8_t e[3] = {triangles.EdgeFlag(at + k), triangles.EdgeFlag(at + k + 1), triangles.EdgeFlag(at + k + 2)};
      const point u{v[1].x - v[0].x, v[1].y - v[0].y, v[1].z - v[0].z};
      const point w{v[2].x - v[0].x, v[2].y - v[0].y, v[2].z - v[0].z};
      const point x{u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
      if (x.x * turn.x + x.y * turn.y + x.z * turn.z < 0) {
        // Turned round: vertex 0 stays, the edge from 0 now runs to 2.
        std::swap(v[1], v[2]);
        const uint8_t e01 = e[0], e12 = e[1], e20 = e[2];
        e[0] = e20;
        e[1] = e12;
        e[2] = e01;
      }
      GatherFacetPoints(v, e, 3);
    }
    at += count;
  }
}

// The scene matrix a tessellated face is gathered under: its placement
// times the scene matrix. A solid hands every face the same placement, so
// the product is kept until either matrix changes (compared bit for bit:
// the kept product is the one the multiplication would give again).
const mat4 kIdentityMatrix = Identity();

struct RouteMatrix {
  mat4 placement;
  mat4 scene;
  mat4 product;
  bool identity = false;
  bool valid = false;
};
RouteMatrix g_routeMatrix;
// Within one tessellation route every face finds the scene matrix the
// route began with (a face that sets it puts it back): the kept one is
// compared with it at the route's first face only.
bool g_routeSceneCompared = false;

const RouteMatrix& RouteProduct(const mat4& placement) {
  RouteMatrix& r = g_routeMatrix;
  const bool sceneChanged = !g_routeSceneCompared && std::memcmp(&r.scene, &SceneMatrix, sizeof(mat4)) != 0;
  g_routeSceneCompared = true;
  if (!r.valid || sceneChanged || std::memcmp(&r.placement, &placement, sizeof(mat4)) != 0) {
    r.placement = placement;
    r.scene = SceneMatrix;
    matmmat(placement, SceneMatrix, r.product);
    r.identity = std::memcmp(&r.product, &kIdentityMatrix, sizeof(mat4)) == 0;
    r.valid = true;
  }
  return r;
}

void GatherTessCallback(PipeCtx& /*c*/, const EntRecord& poly, const EntRecord& /*normals*/, uint8_t /*solid*/, uint8_t,
                        uint8_t, const mat4* transform) {
  const int32_t role = PolyRole(poly);
  if (role == kPolyRoleCutOut) {
    KeepCutOut(poly);
    return;
  }
  // As PushSceneMatrix, without multiplying again for each face.
  const RouteMatrix& route = RouteProduct(transform ? *transform : kIdentityMatrix);
  if (role == kPolyRoleFace && g_pendingCuts.empty()) {
    if (ent_ispspace(poly, false)) return;
    // A plain face under the identity outside a projected perspective reads
    // no scene matrix: it is gathered without the matrix set for it.
    const TShadeGL* s = ActiveShadeGL;
    const bool bare = route.identity && s && !s->clipPerspective;
    if (bare && GatherIfPlainFace(poly, true)) return;
    g_savedScene = SceneMatrix;
    SceneMatrix = route.product;
    if (bare || !GatherIfPlainFace(poly, route.identity)) GatherPolygonEntity(poly);
    PopSceneMatrix();
    return;
  }
  g_savedScene = SceneMatrix;
  SceneMatrix = route.product;
  if (role == kPolyRoleFace) {
    if (!ent_ispspace(poly, false)) GatherFaceWithVoids(poly);
    g_pendingCuts.clear();
  } else if (role == kPolyRoleOutline) {
    // An outline of the tessellators is edges, not a surface.
    const int32_t n = std::clamp(VertexCount(poly), 0, kPolyMaxVerts);
    const bool open = OpenChain(poly) != 0;
    const int32_t edges = open ? std::min(n, kPolyMaxVerts - 1) : n;
    for (int32_t k = 0; k < edges && n > 1; ++k) {
      const point a = poly.poly.verts[k];
      const point b = poly.poly.verts[open ? k + 1 : (k + 1) % n];
      GatherSegment(a, b, poly.color, poly.pen);
    }
  }
  PopSceneMatrix();
}

void NoPoint(PipeCtx&, point, int32_t, const mat4&, const PipePen&, int32_t) {}

bool Finite(const point& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Appends a clipped point unless it repeats the last one.
void AppendVertex(GlFacet& f, const point& p) {
  if (f.count > 0 && samepnt3(p, f.vertices[f.count - 1], 1e-6)) return;
  if (f.count >= kGlFacetMax) return;
  f.vertices[f.count] = p;
  f.edgeVisible[f.count] = 0;
  ++f.count;
}

// Strokes of plan drawing go to the callback, never straight to the
// window's list (the contexts of gathering draw nothing themselves).
void GatherRouteOptions(PipeCtx& c) { c.builtin_lt_switch = 0; }

// A TrueType text is gathered as the filled outlines of its glyphs: a copy
// of it on a scratch layer, which never joins the layer chain, is turned
// into polylines there. The layer goes on every way out; the undo buffer
// records none of it (it would hold a step that changes nothing each time
// a scene is gathered).
void GatherTrueTypeText(const EntRecord& text, PipeCtx& c) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return;
  struct Scratch {
    TKVUndoBuf* undo = GetCurrentUndoBuf();
    int32_t token = 0;
    LyrRecord layer{};
    bool made = false;
    Scratch() { UndoSuspend(undo, token); }
    ~Scratch() {
      try {
        if (made && !isnil(layer.addr)) {
          lyr_fetch(layer.addr, layer);
          lyr_clear(layer);
          lyr_erase(layer);
        }
      } catch (...) {
        // Nothing more can be done for a layer that cannot be read.
      }
      UndoResume(undo, token);
    }
  } scratch;
  if (!lyr_allocin(scratch.layer, space)) return;
  scratch.made = true;
  EntRecord copy;
  if (!ent_copyto(space, text, copy, false, false, true, scratch.layer)) return;
  lyr_put(scratch.layer);
  if (!TTFTextToPolys(copy, true, false, 0, false)) return;
  lyr_fetch(scratch.layer.addr, scratch.layer);
  ModeRecord m;
  mode_init(m);
  mode_1lyr(m, scratch.layer.addr);
  lgl_addr at;
  EntRecord piece;
  int32_t guard = 0;
  for (ent_first(at, m); guard++ < 100000 && ent_get(piece, at, true);) {
    ent_next(at, piece, m);
    if (ent_ispspace(piece, false)) continue;
    // The glyphs are surfaces, as the text is drawn filled.
    if (piece.kind == kEntPolyline) piece.pline.plflag2 = 1;
    GatherEntity(piece, c);
  }
}

// The shade scene takes each piece of a dimension as an entity of its own
// kind.
void GatherDimPiece(PipeCtx& c, const EntRecord& piece, const mat4& /*m*/) { GatherEntity(piece, c); }
constexpr DimPieceSink kGatherSink{&GatherDimPiece, nullptr};

}  // namespace

void PushSceneMatrix(const mat4& m) {
  g_savedScene = SceneMatrix;
  mat4 r;
  matmmat(m, SceneMatrix, r);
  SceneMatrix = r;
}

void PopSceneMatrix() { SceneMatrix = g_savedScene; }

// ---- the object ----

TShadeGL::TShadeGL(int32_t w, uint8_t mode, int32_t h) : sceneMode(mode), width(w), height(h) {
  const bool perspective = SvViewMode() == 3;
  if (sceneMode == 2) {
    receiverTracking = true;
    receiverStack.assign(1, 0);
    // A perspective that may be zoomed has a window OpenGL's frustum does
    // not know: its vertices are projected here instead.
    const bool zoomed = perspective && ZoomInPerspective();
    glPerspective = perspective && !zoomed;
    clipPerspective = zoomed;
  } else {
    receiverTracking = false;
    glPerspective = false;
    clipPerspective = perspective;
  }
  backgroundImageAllowed = sceneMode == 2;
  CreateContext();
}

void TShadeGL::CloseEntity() {
  if (entities.empty()) return;
  TGlEntity& last = entities.back();
  if (!openFacets_.empty()) last.facets.Append(openFacets_);
  if (!openLines_.empty()) last.lines.insert(last.lines.end(), openLines_.begin(), openLines_.end());
  openFacets_.clear();
  openLines_.clear();
}

void TShadeGL::BeginEntity(const EntRecord& e) {
  CloseEntity();
  TGlEntity s(sceneMemory_.get());
  s.colour = colourOverride ? overrideColour : e.color;
  if (receiverTracking)
    s.receivesShadows = EntReceivesShadows(e) || (!receiverStack.empty() && receiverStack.back() != 0);
  entities.push_back(std::move(s));
}

void TShadeGL::PushReceiverFlag(const EntRecord& instance) {
  if (!receiverTracking) return;
  const bool outer = !receiverStack.empty() && receiverStack.back() != 0;
  receiverStack.push_back(outer || EntReceivesShadows(instance) ? 1 : 0);
}

void TShadeGL::PopReceiverFlag() {
  if (receiverTracking && receiverStack.size() > 1) receiverStack.pop_back();
}

GlNormalTurn TShadeGL::NormalTurn() const {
  if (!orientNormals) return GlNormalTurn::None;
  return glPerspective ? GlNormalTurn::ToEye : GlNormalTurn::Up;
}

void TShadeGL::AddFacet(const GlFacet& f) { AddCorners(f.vertices, f.edgeVisible, std::min(f.count, kGlFacetMax)); }

void TShadeGL::AddCorners(const point* v, const uint8_t* edges, int32_t n) {
  if (n < 2 || entities.empty()) return;
  if (!boundsSet) {
    boundsMin = boundsMax = v[0];
    boundsSet = true;
  }
  // The bounds hold min <= max (or NaN on both sides, which no comparison
  // changes), so no point is below the one and above the other: both are
  // taken without a branch.
  point lo = boundsMin, hi = boundsMax;
  for (int32_t k = 0; k < n; ++k) pnt_grow_box(v[k], lo, hi);
  boundsMin = lo;
  boundsMax = hi;
  if (n == 2) {
    const TGlLine l{v[0], v[1]};
    if (collecting_) openLines_.push_back(l); else entities.back().lines.push_back(l);
    return;
  }
  const GlNormalTurn turn = NormalTurn();
  const point eye = turn == GlNormalTurn::ToEye ? SvEyePoint() : point{0, 0, 0};
  (collecting_ ? openFacets_ : entities.back().facets).Append(v, edges, n, turn, eye);
}

// ---- the facet list ----

void GlFacetList::Append(const point* v, const uint8_t* edges, int32_t n, GlNormalTurn turn, const point& eye) {
  Head h{};
  h.first = static_cast<uint32_t>(corners_.size());
  h.count = static_cast<uint8_t>(n);
  h.turn = turn;
  for (int32_t k = 0; k < n; ++k) h.edges[k] = edges[k];
  heads_.push_back(h);
  for (int32_t k = 0; k < n; ++k) corners_.push_back(v[k]);
  if (turn == GlNormalTurn::ToEye) corners_.push_back(eye);
}

void GlFacetList::Append(const GlFacetList& other) {
  if (heads_.empty()) {
    heads_.assign(other.heads_.begin(), other.heads_.end());
    corners_.assign(other.corners_.begin(), other.corners_.end());
    return;
  }
  const uint32_t base = static_cast<uint32_t>(corners_.size());
  heads_.reserve(heads_.size() + other.heads_.size());
  for (Head h : other.heads_) {
    h.first += base;
    heads_.push_back(h);
  }
  corners_.reserve(corners_.size() + other.corners_.size());
  corners_.insert(corners_.end(), other.corners_.begin(), other.corners_.end());
}

point GlFacetList::Normal(size_t k) const {
  const Head& h = heads_[k];
  const point* v = corners_.data() + h.first;
  return FacetNormal(v, h.count, h.turn, h.turn == GlNormalTurn::ToEye ? v[h.count] : point{0, 0, 0});
}

GlFacet GlFacetList::operator[](size_t k) const {
  const Head& h = heads_[k];
  const point* v = corners_.data() + h.first;
  GlFacet f{};
  f.count = h.count;
  for (int32_t i = 0; i < h.count; ++i) {
    f.vertices[i] = v[i];
    f.edgeVisible[i] = h.edges[i];
  }
  f.normal = Normal(k);
  FacetPlane(v, f.plane);
  return f;
}

void TShadeGL::Gather(int32_t kind) {
  TShadeGL* previous = ActiveShadeGL;
  ActiveShadeGL = this;
  // The last entity's lists are complete however the walk ends.
  struct Collecting {
    TShadeGL& s;
    explicit Collecting(TShadeGL& shade) : s(shade) {
      s.CloseEntity();
      s.collecting_ = true;
    }
    ~Collecting() {
      s.CloseEntity();
      s.collecting_ = false;
    }
  } collecting{*this};
  if (sceneMode == 0) {
    twoSided = false;
    orientNormals = true;
    setident(SceneMatrix);
    colourOverride = kind == 2 || kind == 3;
  } else {
    GLMiscRec m;
    ReadGLMisc(m);
    twoSided = m.bothFaces != 0;
    orientNormals = m.orientNormals != 0;
    const ViewStateRec vs = CurrentViewState();
    if (SvClipCubeOn())
      SceneMatrix = vs.ViewMatrixCube;
    else if (glPerspective)
      setident(SceneMatrix);
    else
      SceneMatrix = vs.ViewMatrixFlat;
    colourOverride = false;
  }
  g_savedScene = SceneMatrix;
  LyrRecord current;
  lyr_fetchcurr(current);
  const point extMin = current.extmin, extMax = current.extmax;  // a packed record: copied out
  boundsMin = extMin;
  boundsMax = extMax;
  auto finite = [](const point& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); };
  boundsSet = finite(boundsMin) && finite(boundsMax) && boundsMin.x <= boundsMax.x && boundsMin.y <= boundsMax.y &&
              boundsMin.z <= boundsMax.z;

  PipeCtx c;
  pipe_draw(c);
  int32_t layerOffset = 0;
  bool stop = false;
  lgl_addr at;
  lyr_firstadr(at);
  int32_t guard = 0;
  while (!isnil(at) && !stop && guard++ < 1000000) {
    LyrRecord l;
    if (!lyr_get(at, l)) break;
    at = l.next;
    if (l.on) {
      // One scene entity per entity at least: the list grows at most once
      // per layer rather than by moving every entity gathered so far.
      const int64_t count = l.entcount;
      const size_t needed = entities.size() + static_cast<size_t>(std::clamp<int64_t>(count, 0, 10000000));
      if (needed > entities.capacity()) entities.reserve(std::max(needed, 2 * entities.capacity()));
      ModeRecord m;
      mode_init(m);
      mode_1lyr(m, l.addr);
      lgl_addr ea;
      EntRecord e;
      for (ent_first(ea, m); !stop && ent_get(e, ea, true);) {
        ent_next(ea, e, m);
        if (ent_ispspace(e, false)) continue;
        if (colourOverride) overrideColour = layerOffset + CodeColour(kind == 2 ? l.color : e.color);
        GatherEntity(e, c);
        if (brkpoll() == -1) stop = true;
      }
      layerOffset += 500;
    }
    if (!stop && brkpoll() == -1) stop = true;
  }
  ActiveShadeGL = previous ? previous : this;
}

// ---- dispatch ----

void GatherEntity(const EntRecord& e, PipeCtx& c) {
  TShadeGL* s = ActiveShadeGL;
  if (!s) return;
  // Every caller hands a record of its own that nothing in the routes
  // writes to: no copy of its 6.7 KB is needed.
  if (ent_ispspace(e, false)) return;
  s->BeginEntity(e);
  switch (e.kind) {
    case kEntLine: GatherLine2D(e); break;
    case kEntCircle:
    case kEntArc: GatherCircle(e); break;
    case kEntBezier:
    case kEntBSpline:
      if (std::fabs(e.curve.z1 - e.curve.z2) > 1e-12)
        GatherCurve(e);
      else
        GatherStrokeRoute(e);
      break;
    case kEntEllipse: GatherEllipse(e); break;
    case kEntText:
    case kEntDimension:
    case kEntSpline: GatherStrokeRoute(e); break;
    case kEntLine3D: GatherLine3D(e); break;
    case kEntSymbol:
      s->PushReceiverFlag(e);
      GatherSymbol(e, c);
      s->PopReceiverFlag();
      break;
    case kEntXRef:
      s->PushReceiverFlag(e);
      GatherXref(e, c);
      s->PopReceiverFlag();
      break;
    case kEntArc3D: GatherArc3D(e); break;
    case kEntPolygon:
    case kEntPolyline: {
      HatchRec h;
      if (e.hatched && SavevarHatchShown() && GetEntHatchDef(e, h)) {
        GatherStrokeRoute(e);
        uint8_t bytes[sizeof(HatchRec)];
        std::memcpy(bytes, &h, sizeof bytes);
        if (bytes[2] != 0) GatherPolygonEntity(e);
      } else {
        GatherPolygonEntity(e);
      }
      break;
    }
    case kEntSlab: {
      PipeCtx t;
      pipe_init(t);
      PolyInfoMesh(e, false, &GatherPieceCallback, false, Identity(), t);
      break;
    }
    default: GatherTessRoute(e); break;
  }
}

void GatherStrokeRoute(const EntRecord& e) {
  // The group closes and the drawing's switches come back however the
  // route ends.
  struct Restore {
    TKVUndoBuf* undo = GetCurrentUndoBuf();
    int32_t token = 0;
    int32_t viewMode = SvViewMode();
    int32_t dimOutput = SavevarDimPieceOutput();
    Restore() { UndoBeginNested(undo, token); }
    ~Restore() {
      SetSavevarDimPieceOutput(dimOutput);
      SetSvViewMode(viewMode);
      UndoEndNested(undo, token);
    }
  } restore;
  PipeCtx c;
  pipe_draw(c);
  GatherRouteOptions(c);
  const mat4 I = Identity();
  if (e.kind == kEntPolygon || e.kind == kEntPolyline) {
    GenEntHatch(c, e, 1, false, I, &GatherStrokeCallback, &NoPoint);
  } else if (e.kind == kEntDimension) {
    // Each piece comes back to the dispatch as an entity of its own kind:
    // filled arrow heads become faces, texts take the text routes.
    if (!SavevarDimensionsShown()) return;
    const DimPieceSinkScope sink(kDimOutGather, kGatherSink);
    SetSavevarDimPieceOutput(kDimOutGather);
    draw_ent(c, e, 1, false, I, &GatherStrokeCallback, &NoPoint);
  } else if (e.kind == kEntText) {
    SetSvViewMode(0);
    c.view_mode = 0;
    if (e.text.fontkind == kFontKindTrueType)
      GatherTrueTypeText(e, c);
    else
      draw_ent(c, e, 1, false, I, &GatherStrokeCallback, &NoPoint);
  } else {
    draw_ent(c, e, 1, false, I, &GatherStrokeCallback, &NoPoint);
  }
}

void GatherTessRoute(const EntRecord& e) {
  if (ent_ispspace(e, false)) return;
  PipeCtx t;
  pipe_init(t);
  GatherRouteOptions(t);
  g_pendingCuts.clear();
  g_routeSceneCompared = false;
  poly3_ent(t, e, Identity(), &GatherTessCallback, 0);
  g_routeSceneCompared = false;
  g_pendingCuts.clear();
}

void GatherPolygonEntity(const EntRecord& polygon) {
  if (ent_ispspace(polygon, false)) return;
  PipeCtx t;
  pipe_init(t);
  PolyInfoMesh(polygon, false, &GatherPieceCallback, false, Identity(), t);
}

// ---- facets and segments ----

bool SegProjectClip(point& a, point& b) {
  point ha, hb;
  double wa = 1, wb = 1;
  pnt4_xform(SceneMatrix, a, ha, wa, 1.0);
  pnt4_xform(SceneMatrix, b, hb, wb, 1.0);
  if (seg_clipz(ha, hb, wa, SvEyeDistance(), wb) < 0) return false;
  const mat4 cube = CurrentViewState().ViewMatrixCube;
  double w1 = 1, w2 = 1;
  pnt4_xform(cube, ha, a, w1, wa);
  pnt4_xform(cube, hb, b, w2, wb);
  if (std::fabs(w1) > 1e-6) a = point{a.x / w1, a.y / w1, a.z / w1};
  if (std::fabs(w2) > 1e-6) b = point{b.x / w2, b.y / w2, b.z / w2};
  return true;
}

point FacetNormal(const point* v, int32_t count, GlNormalTurn turn, const point& eye) {
  double nx = 0, ny = 0, nz = 0;
  for (int32_t k = 0; k < count; ++k) {
    const point p = v[k];
    const point q = v[k + 1 < count ? k + 1 : 0];
    nx += (p.y - q.y) * (p.z + q.z);
    ny += (p.z - q.z) * (p.x + q.x);
    nz += (p.x - q.x) * (p.y + q.y);
  }
  double len = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (len == 0) len = 1;
  point n{nx / len, ny / len, nz / len};
  if (turn != GlNormalTurn::None) {
    if (n.x == 0 && n.y == 0 && n.z == 0) n = point{0, 0, 1};
    double t = n.z;
    if (turn == GlNormalTurn::ToEye) {
      const point w = v[0];
      auto d2 = [&eye](point p) {
        return (p.x - eye.x) * (p.x - eye.x) + (p.y - eye.y) * (p.y - eye.y) + (p.z - eye.z) * (p.z - eye.z);
      };
      t = d2(point{w.x + 2 * n.x, w.y + 2 * n.y, w.z + 2 * n.z}) > d2(point{w.x - 2 * n.x, w.y - 2 * n.y, w.z - 2 * n.z})
              ? -0.1
              : 0.1;
    }
    if (!(t >= 0)) n = point{-n.x, -n.y, -n.z};
  }
  return n;
}

void FacetPlane(const point* v, double (&plane)[4]) {
  Plane pl;
  calcplane(v[0], v[1], v[2], pl);
  plane[0] = pl.A;
  plane[1] = pl.B;
  plane[2] = pl.C;
  plane[3] = pl.D;
}

void FacetCompleteNormal(GlFacet& f) {
  if (f.count < 3) return;
  const TShadeGL* s = ActiveShadeGL;
  const GlNormalTurn turn = s ? s->NormalTurn() : GlNormalTurn::None;
  f.normal = FacetNormal(f.vertices, std::min(f.count, kGlFacetMax), turn,
                         turn == GlNormalTurn::ToEye ? SvEyePoint() : point{0, 0, 0});
  FacetPlane(f.vertices, f.plane);
}

void GatherFacet(const EntRecord& polygon) {
  const int32_t n = polygon.poly.nverts;
  if (n > 4) {
    GatherPolygonEntity(polygon);
    return;
  }
  if (n < 1) return;
  point v[4];
  uint8_t edges[4];
  for (int32_t i = 0; i < n; ++i) {
    const point p = polygon.poly.verts[i];  // by value: the record is packed
    v[i] = p;
    edges[i] = polygon.poly.edgeflags[i];
  }
  GatherFacetPoints(v, edges, n);
}

void GatherFacetPoints(const point* v, const uint8_t* edges, int32_t n) {
  GatherFacetUnder(v, edges, n, std::memcmp(&SceneMatrix, &kIdentityMatrix, sizeof(mat4)) == 0);
}

namespace {

void GatherFacetUnder(const point* v, const uint8_t* edges, int32_t n, bool sceneIsIdentity) {
  TShadeGL* s = ActiveShadeGL;
  if (!s || n < 1 || n > 4) return;
  for (int32_t i = 0; i < n; ++i)
    if (!Finite(v[i])) return;
  if (!s->clipPerspective) {
    point w[4];
    if (sceneIsIdentity) {
      // Under the identity (the gather-only mode's scene matrix) the
      // transform gives each coordinate back, a zero of either sign as +0:
      // adding +0 does just that, at a fraction of the cost.
      for (int32_t i = 0; i < n; ++i) w[i] = point{v[i].x + 0.0, v[i].y + 0.0, v[i].z + 0.0};
    } else {
      for (int32_t i = 0; i < n; ++i) pnt_xform(v[i], w[i], SceneMatrix);
    }
    s->AddCorners(w, edges, n);
    return;
  }
  GlFacet f{};
  for (int32_t i = 0; i < n; ++i) {
    point a = v[i];
    point b = v[(i + 1) % n];
    if (!SegProjectClip(a, b)) continue;
    AppendVertex(f, a);
    if (f.count > 0) f.edgeVisible[f.count - 1] = edges[i];
    AppendVertex(f, b);
  }
  s->AddFacet(f);
}

}  // namespace

void GatherSegment(point a, point b, int32_t /*colour*/, int32_t /*style*/) {
  TShadeGL* s = ActiveShadeGL;
  if (!s || !Finite(a) || !Finite(b)) return;
  GlFacet f{};
  if (s->clipPerspective) {
    if (!SegProjectClip(a, b)) return;
    f.vertices[0] = a;
    f.vertices[1] = b;
  } else {
    pnt_xform(a, f.vertices[0], SceneMatrix);
    pnt_xform(b, f.vertices[1], SceneMatrix);
  }
  f.count = 2;
  s->AddCorners(f.vertices, f.edgeVisible, 2);
}

}  // namespace krvn
