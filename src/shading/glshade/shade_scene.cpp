// Gathering of the shade scene: the walk over layers and entities, the
// dispatch by kind, the stroke, tessellation and polygon routes, and the
// facets and segments they end in.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "display/entity_draw.h"
#include "exchange/mesh/poly_info_mesh.h"
#include "geometry/planes.h"
#include "geometry/vectors.h"
#include "platform/offscreen_gl.h"
#include "processing3d/tessellation/poly3_ent.h"
#include "shading/glshade/shade_gl.h"
#include "styles/hatch/hatch_generator.h"
#include "styles/hatch/hatch_records.h"
#include "views3d/view_state_matrices.h"

namespace krvn {

TShadeGL* ActiveShadeGL = nullptr;
mat4 SceneMatrix = [] {
  mat4 m;
  setident(m);
  return m;
}();

namespace {

mat4 g_savedScene = SceneMatrix;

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

// A face the mesh builder would hand back unchanged: three or four
// corners, no voids, convex and not folded. Solids' faces are nearly all
// such; taking them as they are spares the builder's tessellator.
bool PlainFace(const EntRecord& poly) {
  const int32_t n = poly.poly.nverts;
  if (n < 3 || n > 4 || !isnil(poly.poly.voidfirst)) return false;
  point v[4];
  for (int32_t k = 0; k < n; ++k) {
    const point p = poly.poly.verts[k];  // by value: the record is packed
    v[k] = p;
  }
  point ref{0, 0, 0};
  for (int32_t k = 0; k < n; ++k) {
    const point a = v[k], b = v[(k + 1) % n], c = v[(k + 2) % n];
    const point u{b.x - a.x, b.y - a.y, b.z - a.z}, w{c.x - b.x, c.y - b.y, c.z - b.z};
    const point x{u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
    const double len = std::sqrt(x.x * x.x + x.y * x.y + x.z * x.z);
    if (!(len > 1e-9)) return false;
    if (k == 0) {
      ref = point{x.x / len, x.y / len, x.z / len};
    } else if ((x.x * ref.x + x.y * ref.y + x.z * ref.z) / len < 0.9999) {
      return false;  // a reflex or off-plane corner
    }
  }
  return true;
}

void GatherTessCallback(PipeCtx& /*c*/, const EntRecord& poly, const EntRecord& /*normals*/, uint8_t solid, uint8_t,
                        uint8_t, const mat4* transform) {
  PushSceneMatrix(transform ? *transform : Identity());
  const int32_t role = PolyRole(poly);
  if (role == kPolyRoleFace && solid && !ent_ispspace(poly, false) && PlainFace(poly)) {
    GatherFacet(poly);
  } else if (role == kPolyRoleFace) {
    GatherPolygonEntity(poly);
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
    glPerspective = perspective;
    clipPerspective = false;
  } else {
    receiverTracking = false;
    glPerspective = false;
    clipPerspective = perspective;
  }
  backgroundImageAllowed = sceneMode == 2;
  CreateContext();
}

void TShadeGL::BeginEntity(const EntRecord& e) {
  TGlEntity s;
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

void TShadeGL::AddFacet(const GlFacet& f) {
  if (f.count < 2 || entities.empty()) return;
  for (int32_t k = 0; k < f.count; ++k) {
    const point p = f.vertices[k];
    if (!boundsSet) {
      boundsMin = boundsMax = p;
      boundsSet = true;
    }
    if (p.x < boundsMin.x) boundsMin.x = p.x; else if (p.x > boundsMax.x) boundsMax.x = p.x;
    if (p.y < boundsMin.y) boundsMin.y = p.y; else if (p.y > boundsMax.y) boundsMax.y = p.y;
    if (p.z < boundsMin.z) boundsMin.z = p.z; else if (p.z > boundsMax.z) boundsMax.z = p.z;
  }
  if (f.count == 2)
    entities.back().lines.push_back(TGlLine{f.vertices[0], f.vertices[1]});
  else
    entities.back().facets.push_back(f);
}

void TShadeGL::Gather(int32_t kind) {
  TShadeGL* previous = ActiveShadeGL;
  ActiveShadeGL = this;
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

void GatherEntity(const EntRecord& source, PipeCtx& c) {
  TShadeGL* s = ActiveShadeGL;
  if (!s) return;
  const EntRecord e = source;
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
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  PipeCtx c;
  pipe_draw(c);
  const mat4 I = Identity();
  if (e.kind == kEntPolygon || e.kind == kEntPolyline) {
    GenEntHatch(c, e, 1, false, I, &GatherStrokeCallback, &NoPoint);
  } else if (e.kind == kEntDimension && !SavevarDimensionsShown()) {
    // dimensions switched off contribute nothing
  } else {
    if (e.kind == kEntText) c.view_mode = 0;
    draw_ent(c, e, 1, false, I, &GatherStrokeCallback, &NoPoint);
  }
  UndoEndNested(undo, token);
}

void GatherTessRoute(const EntRecord& e) {
  if (ent_ispspace(e, false)) return;
  PipeCtx t;
  pipe_init(t);
  poly3_ent(t, e, Identity(), &GatherTessCallback, 0);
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

void FacetCompleteNormal(GlFacet& f) {
  if (f.count < 3) return;
  double nx = 0, ny = 0, nz = 0;
  for (int32_t k = 0; k < f.count; ++k) {
    const point p = f.vertices[k];
    const point q = f.vertices[(k + 1) % f.count];
    nx += (p.y - q.y) * (p.z + q.z);
    ny += (p.z - q.z) * (p.x + q.x);
    nz += (p.x - q.x) * (p.y + q.y);
  }
  double len = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (len == 0) len = 1;
  point n{nx / len, ny / len, nz / len};
  const TShadeGL* s = ActiveShadeGL;
  if (s && s->orientNormals) {
    if (n.x == 0 && n.y == 0 && n.z == 0) n = point{0, 0, 1};
    double t = n.z;
    if (s->glPerspective) {
      const point eye = SvEyePoint();
      const point v = f.vertices[0];
      auto d2 = [&eye](point p) {
        return (p.x - eye.x) * (p.x - eye.x) + (p.y - eye.y) * (p.y - eye.y) + (p.z - eye.z) * (p.z - eye.z);
      };
      t = d2(point{v.x + 2 * n.x, v.y + 2 * n.y, v.z + 2 * n.z}) > d2(point{v.x - 2 * n.x, v.y - 2 * n.y, v.z - 2 * n.z})
              ? -0.1
              : 0.1;
    }
    if (!(t >= 0)) n = point{-n.x, -n.y, -n.z};
  }
  f.normal = n;
  Plane pl;
  calcplane(f.vertices[0], f.vertices[1], f.vertices[2], pl);
  f.plane[0] = pl.A;
  f.plane[1] = pl.B;
  f.plane[2] = pl.C;
  f.plane[3] = pl.D;
}

void GatherFacet(const EntRecord& polygon) {
  TShadeGL* s = ActiveShadeGL;
  if (!s) return;
  const int32_t n = polygon.poly.nverts;
  if (n > 4) {
    GatherPolygonEntity(polygon);
    return;
  }
  if (n < 1) return;
  GlFacet f{};
  for (int32_t i = 0; i < n; ++i) {
    const point v = polygon.poly.verts[i];  // by value: the record is packed
    if (!Finite(v)) return;
  }
  for (int32_t i = 0; i < n; ++i) {
    const point v = polygon.poly.verts[i];
    const uint8_t edge = polygon.poly.edgeflags[i];
    if (!s->clipPerspective) {
      pnt_xform(v, f.vertices[f.count], SceneMatrix);
      f.edgeVisible[f.count] = edge;
      ++f.count;
    } else {
      point a = v;
      point b = polygon.poly.verts[(i + 1) % n];
      if (!SegProjectClip(a, b)) continue;
      AppendVertex(f, a);
      if (f.count > 0) f.edgeVisible[f.count - 1] = edge;
      AppendVertex(f, b);
    }
  }
  FacetCompleteNormal(f);
  s->AddFacet(f);
}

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
  s->AddFacet(f);
}

}  // namespace krvn
