// The drawing's entities as SketchUp faces, groups and instances: the kind
// table, the program's tessellation and outline drawing collected through
// callbacks, outlines with holes and extrusions, and the loop rules.
#include <cmath>
#include <set>
#include <utility>

#include "skp_exporter.h"

namespace skp {

using krvn::EntRecord;
using krvn::lgl_addr;
using krvn::mat4;
using krvn::PipeCtx;
using krvn::point;

namespace {

constexpr double kSamePoint = 1e-6;
// The model welds vertices closer than this: a loop must keep three corners
// apart by more.
constexpr double kWeld = 0.001;

bool Finite(const point& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

uint64_t AddrKey(lgl_addr a) {
  return static_cast<uint64_t>(static_cast<uint32_t>(a.page)) << 32 | static_cast<uint32_t>(a.offset);
}

bool Apart(const SUPoint3D& a, const SUPoint3D& b) {
  return std::fabs(a.x - b.x) >= kWeld || std::fabs(a.y - b.y) >= kWeld || std::fabs(a.z - b.z) >= kWeld;
}

bool SpansThreeCorners(const std::vector<SUPoint3D>& pts) {
  std::vector<SUPoint3D> corners;
  for (const SUPoint3D& p : pts) {
    bool fresh = true;
    for (const SUPoint3D& c : corners) fresh = fresh && Apart(p, c);
    if (fresh) corners.push_back(p);
    if (corners.size() >= 3) return true;
  }
  return false;
}

SUPoint3D ToSu(const point& p) { return SUPoint3D{p.x, p.y, p.z}; }

SUPoint3D Moved(const SUPoint3D& p, const point& e) { return SUPoint3D{p.x + e.x, p.y + e.y, p.z + e.z}; }

std::vector<SUPoint3D> AllButLast(const std::vector<SUPoint3D>& pts) {
  return pts.empty() ? pts : std::vector<SUPoint3D>(pts.begin(), pts.end() - 1);
}

mat4 Identity() {
  mat4 m{};
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1;
  return m;
}

}  // namespace

size_t& RunningVertexIndex() {
  static size_t index = 0;
  return index;
}

// The program's callbacks: the exporter is the context's user slot. A
// failure is kept for the exporter until the program's call returns.
struct SkpExportCallbacks {
  static SkpExporter* Of(const PipeCtx& ctx) { return static_cast<SkpExporter*>(ctx.owner); }

  static void Polygon(PipeCtx& ctx, const EntRecord& poly, const EntRecord& /*normals*/, uint8_t, uint8_t, uint8_t,
                      const mat4* transform) {
    SkpExporter* x = Of(ctx);
    if (!x || x->pending_) return;
    try {
      x->AddPolygonFace(poly, transform ? *transform : Identity());
    } catch (...) {
      x->pending_ = std::current_exception();
    }
  }

  static void Segment(PipeCtx& ctx, point a, point b, const mat4& m, const krvn::PipePen&, int32_t,
                      krvn::TKVAddrSpace*) {
    SkpExporter* x = Of(ctx);
    if (!x || x->pending_) return;
    try {
      x->CollectSegment(ctx, a, b, m);
    } catch (...) {
      x->pending_ = std::current_exception();
    }
  }

  static void NoPoint(PipeCtx&, point, int32_t, const mat4&, const krvn::PipePen&, int32_t) {}

  // The program hands each part already placed by the call's matrix.
  static void SmartPart(EntRecord part, PipeCtx* pipe, uint8_t*) {
    SkpExporter* x = pipe ? Of(*pipe) : nullptr;
    if (!x || x->pending_) return;
    try {
      x->ConvertEntity(part, *pipe, Identity(), x->smartTarget_, false);
    } catch (...) {
      x->pending_ = std::current_exception();
    }
  }
};

// ---- the walk and the kind table -------------------------------------------------------------

void SkpExporter::ExportGeometry(PipeCtx& ctx, krvn::ModeRecord& mode) {
  const ExportHostApi& h = ExportHost();
  mat4 identity;
  h.setident(identity);
  SUEntitiesRef entities = SU_INVALID;
  Check(SUModelGetEntities(model_, &entities), 31, "Error while getting model entities.");
  lgl_addr scratch{-1, 0}, at{-1, 0};
  h.ent_first_C(scratch, mode, &at);
  std::set<uint64_t> seen;
  EntRecord e;
  while (seen.insert(AddrKey(at)).second && h.ent_get(e, at, false)) {
    lgl_addr next{-1, 0};
    h.ent_next_C(e, mode, &next);
    ConvertEntity(e, ctx, identity, entities, true);
    at = next;
  }
}

void SkpExporter::ConvertEntity(EntRecord e, PipeCtx& ctx, const mat4& m, SUEntitiesRef target, bool assignLayer) {
  const ExportHostApi& h = ExportHost();
  enum class Path { Skip, Tessellate, Outline, Instance, Smart };
  extruded_ = false;
  h.setpoint(extrusion_, 0);
  bool group = true;
  Path path = Path::Tessellate;
  const uint8_t kind = e.kind;
  switch (kind) {
    case krvn::kEntLine: {
      const point a = e.line.p1, b = e.line.p2;
      group = false;
      if (std::fabs(a.z - b.z) < 0.001 || (std::fabs(a.x - b.x) < 0.001 && std::fabs(a.y - b.y) < 0.001))
        path = Path::Skip;
      break;
    }
    case krvn::kEntCircle:
    case krvn::kEntArc: {
      const double z1 = e.circle.z1, z2 = e.circle.z2;
      if (z1 == z2) path = Path::Skip;
      break;
    }
    case krvn::kEntEllipse: {
      const double z1 = e.ellipse.z1, z2 = e.ellipse.z2;
      if (z1 == z2) path = Path::Skip;
      break;
    }
    case krvn::kEntSymbol:
      path = Path::Instance;
      group = false;
      break;
    case krvn::kEntArc3D:
    case krvn::kEntCylinder:
    case krvn::kEntCone:
    case krvn::kEntSpline:
    case krvn::kEntTorus:
    case krvn::kEntSphere:
    case krvn::kEntPatch:
    case krvn::kEntBox:
    case krvn::kEntTruncCone:
    case krvn::kEntRevolution:
      break;
    case krvn::kEntPolygon:
      path = Path::Outline;
      group = false;
      break;
    case krvn::kEntSlab: {
      const point top = e.poly.top, first = e.poly.verts[0];
      point v{0, 0, 0};
      h.subpnt(top, first, &v);
      extrusion_ = v;
      e.kind = krvn::kEntPolygon;
      extruded_ = std::fabs(v.x) > 1e-6 || std::fabs(v.y) > 1e-6 || std::fabs(v.z) > 1e-6;
      path = Path::Outline;
      group = extruded_;
      break;
    }
    case krvn::kEntPolyline: {
      const double z1 = e.pline.z1, z2 = e.pline.z2;
      const double height = z2 - z1;
      extruded_ = std::fabs(height) > 1e-6;
      // The height along the polyline's own Z axis: its matrix's rotation only.
      const mat4 own = e.matrix;
      mat4 turn = Identity();
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) turn.m[r][c] = own.m[r][c];
      point v{0, 0, 0};
      h.xformpt(point{0, 0, height}, &turn, &v);
      extrusion_ = v;
      e.pline.z2 = z1;
      path = Path::Outline;
      group = extruded_;
      break;
    }
    case krvn::kEntWall:
    case krvn::kEntDoor:
    case krvn::kEntWindow:
      path = Path::Smart;
      break;
    default:
      path = Path::Skip;
      break;
  }
  if (path == Path::Skip) return;
  if (path == Path::Smart) {
    // The object itself is needed to break it into its parts.
    EntRecord withObject;
    const lgl_addr own = e.addr;
    if (h.ent_get(withObject, own, true) && withObject.kind == kind) e = withObject;
  }

  const SUMaterialRef material = FindOrExportMaterial(e);
  const SULayerRef layer = assignLayer ? FindEntityLayer(e) : SULayerRef SU_INVALID;
  if (group) {
    SUGroupRef g = SU_INVALID;
    Check(SUGroupCreate(&g), 34, "Error while creating group.");
    Check(SUDrawingElementSetMaterial(SUGroupToDrawingElement(g), material), 35, "Error while setting group's material.");
    if (!SUIsInvalid(layer))
      Check(SUDrawingElementSetLayer(SUGroupToDrawingElement(g), layer), 36, "Error while setting group's layer.");
    Check(SUEntitiesAddGroup(target, g), 37, "Error while adding group to the parent entity.");
    Check(SUGroupGetEntities(g, &target), 38, "Error while get group entities.");
  }

  switch (path) {
    case Path::Tessellate:
      ctx.flag_c = triangulated_ ? 0 : 1;
      FreshGeometryInput();
      badPoint_ = false;
      h.poly3_ent(ctx, e, m, &SkpExportCallbacks::Polygon, 0);
      RethrowPending();
      // An entity that gave no polygon adds nothing.
      if (RunningVertexIndex() > 0)
        Check(SUEntitiesFill(target, input_, true), 41, "Error while populating entities from geometry input object.");
      Check(SUGeometryInputRelease(&input_), 39, "Error while releasing geometry input object.");
      break;
    case Path::Outline:
      ConvertOutline(e, ctx, m, target, material, layer);
      break;
    case Path::Instance:
      ConvertInstance(e, m, layer, target);
      break;
    case Path::Smart: {
      const SUEntitiesRef outer = std::exchange(smartTarget_, target);
      h.SmartEntity2RegularEntities(e, &ctx, &m, &SkpExportCallbacks::SmartPart, false, true);
      smartTarget_ = outer;
      RethrowPending();
      break;
    }
    case Path::Skip:
      break;
  }
}

void SkpExporter::FreshGeometryInput() {
  if (!SUIsInvalid(input_))
    Check(SUGeometryInputRelease(&input_), 39, "Error while releasing geometry input object.");
  Check(SUGeometryInputCreate(&input_), 40, "Error while creating geometry input object.");
  RunningVertexIndex() = 0;
}

void SkpExporter::AddPolygonFace(const EntRecord& poly, const mat4& m) {
  const ExportHostApi& h = ExportHost();
  const int32_t n = poly.poly.nverts;
  if (n < 3 || n > krvn::kPolyMaxVerts) return;
  // Outlines and the outlines of cut-outs come with the faces; only faces
  // become faces.
  if (poly.extra[0] != 1) return;
  std::vector<point> v;
  for (int32_t i = 0; i < n; ++i) {
    const point p = poly.poly.verts[i];
    point t{0, 0, 0}, s{0, 0, 0};
    h.xformpt(p, &m, &t);
    h.mulpnt(t, scale_, &s);
    if (!Finite(s)) return;
    v.push_back(s);
  }
  std::vector<SUPoint3D> kept{ToSu(v[0])};
  for (int32_t i = 1; i < n; ++i) {
    if (h.samepnt3(v[i], v[i - 1], kSamePoint)) continue;
    if (i == n - 1 && h.samepnt3(v[i], v[0], kSamePoint)) continue;
    kept.push_back(ToSu(v[i]));
  }
  if (kept.size() < 3) return;
  size_t face = 0;
  AddLoopFace(kept, face);
}

// ---- outlines --------------------------------------------------------------------------------

void SkpExporter::ConvertOutline(const EntRecord& e, PipeCtx& ctx, const mat4& m, SUEntitiesRef target,
                                 SUMaterialRef material, SULayerRef layer) {
  const ExportHostApi& h = ExportHost();
  badPoint_ = false;
  if (extruded_) {
    point scaled{0, 0, 0};
    h.mulpnt(extrusion_, scale_, &scaled);
    extrusion_ = scaled;
    badPoint_ = !Finite(extrusion_);
  }
  FreshGeometryInput();
  outline_.clear();
  hole_.clear();
  holes_.clear();
  contours_ = 0;
  h.draw_ent(ctx, e, -2, false, m, &SkpExportCallbacks::Segment, &SkpExportCallbacks::NoPoint, false);
  RethrowPending();
  const uint8_t kind = e.kind;
  const uint8_t closed = e.pline.closed, flag2 = e.pline.plflag2;
  const bool keepLast = kind == krvn::kEntPolyline && closed == 0;
  const bool topFace = kind != krvn::kEntPolyline || (closed != 0 && flag2 != 0);
  // A point that is no number leaves the whole entity out.
  if (!badPoint_) {
    size_t face = 0;
    AddOutlineFace(keepLast, face);
    if (extruded_) {
      AddSideFaces(keepLast);
      if (topFace) AddTopFace(keepLast);
    }
  }
  const SUResult filled = SUEntitiesFill(target, input_, true);
  if (filled != SU_ERROR_NONE) {
    if (RunningVertexIndex() == 0) {
      Status(MessageText(42, "Geometry input with no vertices. Skipping."));
      Check(SUGeometryInputRelease(&input_), 39, "Error while releasing geometry input object.");
      return;
    }
    Check(filled, 41, "Error while populating entities from geometry input object.");
  }
  if (!extruded_) {
    size_t count = 0;
    Check(SUEntitiesGetNumFaces(target, &count), 43,
          "Error while getting entities faces count from entities container.");
    if (count > 0) {
      std::vector<SUFaceRef> faces(count, SUFaceRef SU_INVALID);
      Check(SUEntitiesGetFaces(target, count, faces.data(), &count), 44,
            "Error while getting faces from entities container.");
      if (count > 0) {
        const SUFaceRef last = faces[count - 1];
        if (!SUIsInvalid(material)) {
          SUFaceSetFrontMaterial(last, material);
          SUFaceSetBackMaterial(last, material);
        }
        if (!SUIsInvalid(layer)) SetFaceLayer(last, layer);
      }
    }
  }
  Check(SUGeometryInputRelease(&input_), 39, "Error while releasing geometry input object.");
}

void SkpExporter::CollectSegment(PipeCtx& ctx, point a, point b, const mat4& m) {
  const ExportHostApi& h = ExportHost();
  const bool fresh = ctx.drawn != 0;
  ctx.drawn = 0;
  if (fresh) ++contours_;
  point ta{0, 0, 0}, tb{0, 0, 0}, sa{0, 0, 0}, sb{0, 0, 0};
  h.xformpt(a, &m, &ta);
  h.xformpt(b, &m, &tb);
  h.mulpnt(ta, scale_, &sa);
  h.mulpnt(tb, scale_, &sb);
  if (!Finite(sa) || !Finite(sb)) {
    badPoint_ = true;
    return;
  }
  std::vector<SUPoint3D>* list = &outline_;
  if (contours_ > 1) {
    if (contours_ > 2 && fresh) {
      holes_.push_back(hole_);
      hole_.clear();
    }
    list = &hole_;
  }
  const SUPoint3D pa = ToSu(sa), pb = ToSu(sb);
  if (list->empty() || !h.samepnt3(point{list->back().x, list->back().y, list->back().z}, sa, kSamePoint))
    list->push_back(pa);
  if (!h.samepnt3(sb, sa, kSamePoint)) list->push_back(pb);
}

bool SkpExporter::AddOutlineFace(bool keepLast, size_t& face) {
  if (hole_.size() >= 3) holes_.push_back(hole_);
  hole_.clear();
  if (outline_.size() < 4 || !AddLoopFace(keepLast ? outline_ : AllButLast(outline_), face)) {
    Status(MessageText(53, "Degenerate face. Skipped."));
    return false;
  }
  for (const auto& hole : holes_) AddInnerLoop(face, AllButLast(hole));
  return true;
}

void SkpExporter::AddSideFaces(bool keepLast) {
  const point& E = extrusion_;
  auto sides = [&](const std::vector<SUPoint3D>& ring, bool outer) {
    for (size_t i = 0; i < ring.size(); ++i) {
      const SUPoint3D p = ring[i], q = ring[(i + 1) % ring.size()];
      const std::vector<SUPoint3D> loop =
          outer ? std::vector<SUPoint3D>{q, p, Moved(p, E), Moved(q, E)}
                : std::vector<SUPoint3D>{p, q, Moved(q, E), Moved(p, E)};
      size_t face = 0;
      AddLoopFace(loop, face);
    }
  };
  sides(keepLast ? outline_ : AllButLast(outline_), true);
  for (const auto& hole : holes_) sides(AllButLast(hole), false);
}

void SkpExporter::AddTopFace(bool keepLast) {
  if (outline_.size() < 4) return;
  std::vector<SUPoint3D> top;
  for (const SUPoint3D& p : keepLast ? outline_ : AllButLast(outline_)) top.push_back(Moved(p, extrusion_));
  size_t face = 0;
  if (!AddLoopFace(top, face)) return;
  for (const auto& hole : holes_) {
    std::vector<SUPoint3D> inner;
    for (const SUPoint3D& p : AllButLast(hole)) inner.push_back(Moved(p, extrusion_));
    if (!AddInnerLoop(face, inner)) continue;
    Check(SUGeometryInputFaceSetReverse(input_, face, true), 55, "Error while reversing the normal of the face.");
  }
}

void SkpExporter::SetFaceLayer(SUFaceRef face, SULayerRef layer) {
  Check(SUDrawingElementSetLayer(SUFaceToDrawingElement(face), layer), 32, "Error while setting layer of faces.");
  size_t n = 0;
  if (SUFaceGetNumEdges(face, &n) != SU_ERROR_NONE || n == 0) return;
  std::vector<SUEdgeRef> edges(n, SUEdgeRef SU_INVALID);
  if (SUFaceGetEdges(face, n, edges.data(), &n) != SU_ERROR_NONE) return;
  for (size_t i = 0; i < n; ++i) SUDrawingElementSetLayer(SUEdgeToDrawingElement(edges[i]), layer);
}

// ---- the loop rules -------------------------------------------------------------------------

void SkpExporter::AddLoop(const std::vector<SUPoint3D>& pts, SULoopInputRef& loop) {
  Check(SULoopInputCreate(&loop), 49, "Error while creating loop.");
  size_t& index = RunningVertexIndex();
  for (size_t k = 0; k < pts.size(); ++k) {
    Check(SUGeometryInputAddVertex(input_, &pts[k]), 50, "Error while adding vertex to the geometry input object.");
    Check(SULoopInputAddVertexIndex(loop, index + k), 51, "Error while adding vertex index to the loop.");
  }
  index += pts.size();
}

bool SkpExporter::AddLoopFace(const std::vector<SUPoint3D>& pts, size_t& face) {
  if (!SpansThreeCorners(pts)) return false;
  SULoopInputRef loop = SU_INVALID;
  AddLoop(pts, loop);
  Check(SUGeometryInputAddFace(input_, &loop, &face), 52, "Error while adding face to the geometry input object.");
  return true;
}

bool SkpExporter::AddInnerLoop(size_t face, const std::vector<SUPoint3D>& pts) {
  if (!SpansThreeCorners(pts)) return false;
  SULoopInputRef loop = SU_INVALID;
  AddLoop(pts, loop);
  Check(SUGeometryInputFaceAddInnerLoop(input_, face, &loop), 54, "Error while adding inner loop to the face.");
  return true;
}

}  // namespace skp
