// The polyface mesh of the DXF export.
#include "exchange/dwg/export_polyface.h"

#include <cmath>

#include "core/message_lines.h"
#include "exchange/dwg/export_entities.h"
#include "exchange/dwg/export_settings.h"
#include "exchange/dwg/dxf_writer.h"
#include "processing3d/tessellation/poly3_ent.h"
#include "processing3d/tessellation/tess_contract.h"

namespace krvn::dxf {

size_t MeshList::Find(const Cell& c) const {
  const size_t mask = slots_.size() - 1;
  size_t i = (static_cast<uint64_t>(c.x) + static_cast<uint64_t>(c.y) * 0x9E3779B97F4A7C15ull +
              static_cast<uint64_t>(c.z) * 0xC2B2AE3D27D4EB4Full) &
             mask;
  while (slots_[i].head >= 0 && !(slots_[i].cell == c)) i = (i + 1) & mask;
  return i;
}

void MeshList::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
  for (const Slot& s : old)
    if (s.head >= 0) slots_[Find(s.cell)] = s;
}

MeshList::Cell MeshList::CellOf(point p) {
  auto f = [](double v) {
    const double q = std::floor(v / kMeshMergeDistance);
    // Far-away or non-finite coordinates share the edge cells; the distance
    // test decides.
    if (!(q > -9e15)) return static_cast<int64_t>(-9e15);
    if (!(q < 9e15)) return static_cast<int64_t>(9e15);
    return static_cast<int64_t>(q);
  };
  return Cell{f(p.x), f(p.y), f(p.z)};
}

void MeshList::Open() {
  vertices_.clear();
  faces_.clear();
  slots_.clear();
  used_ = 0;
  nextInCell_.clear();
}

// The list is a static one: cleared, it would go on holding the room of the
// export's largest mesh (a sphere of the most divisions is some 32 000
// vertices and faces, megabytes with the cell table) after the export.
void MeshList::Close() { *this = MeshList(); }

int32_t MeshList::AddVertex(point p, bool merge) {
  if ((used_ + 1) * 2 > slots_.size()) Grow();
  const Cell c = CellOf(p);
  if (merge) {
    // Any vertex closer than the cell size lies in one of the 27 cells
    // around; the first stored one is the smallest index among them.
    int32_t best = -1;
    for (int64_t dz = -1; dz <= 1; ++dz)
      for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dx = -1; dx <= 1; ++dx) {
          const Slot& s = slots_[Find(Cell{c.x + dx, c.y + dy, c.z + dz})];
          for (int32_t i = s.head; i >= 0; i = nextInCell_[static_cast<size_t>(i)]) {
            if (best >= 0 && i >= best) continue;
            const point q = vertices_[static_cast<size_t>(i)];
            const double d = std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) + (q.z - p.z) * (q.z - p.z));
            if (d < kMeshMergeDistance) best = i;
          }
        }
    if (best >= 0) return best;
  }
  const auto index = static_cast<int32_t>(vertices_.size());
  vertices_.push_back(p);
  Slot& s = slots_[Find(c)];
  if (s.head < 0) {
    s.cell = c;
    ++used_;
  }
  nextInCell_.push_back(s.head);
  s.head = index;
  return index;
}

bool MeshList::AddFace(const MeshFace& face) {
  faces_.push_back(face);
  return true;
}

MeshList& ExportMeshList() {
  static MeshList list;
  return list;
}

void MeshListOpen() { ExportMeshList().Open(); }
int32_t MeshListAddVertex(point p, bool merge) { return ExportMeshList().AddVertex(p, merge); }
bool MeshListAddFace(const MeshFace& face) { return ExportMeshList().AddFace(face); }
void MeshListClose() { ExportMeshList().Close(); }

void ExportPolyfaceFace(PipeCtx&, const EntRecord& poly, const EntRecord&, uint8_t, uint8_t, uint8_t,
                        const mat4* transform) {
  if (PolyRole(poly) == kPolyRoleCutOut) return;
  const int32_t n = poly.poly.nverts;
  if (n <= 2 || n > kPolyMaxVerts) return;
  EntRecord f = poly;
  f.kind = kEntPolygon;
  for (int32_t i = 0; i < n; ++i) {
    point p = f.poly.verts[i];
    if (transform) pnt_xform(point(p), p, *transform);
    f.poly.verts[i] = p;
    f.poly.edgeflags[i] = 1;
  }
  if (n > 4) {
    f.poly.voidfirst = NilAddr();
    f.poly.voidlast = NilAddr();
    mtxSave(f);
    return;
  }
  MeshFace face;
  face.corners = n;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t index = MeshListAddVertex(f.poly.verts[i], true);
    face.index[i] = index < 0 ? 0 : index;
  }
  if (!MeshListAddFace(face)) wrterri(kMsgMeshFaceFailed, true);
}

void ExportPolyfaceMesh(const EntRecord& e, const MeshList& mesh) {
  if (mesh.Vertices().size() < 3) return;
  ExportEntityRec common;
  // The common part as any entity of its layer gives it.
  ExportEntityRec probe;
  {
    EntRecord line = e;
    line.kind = kEntConstLine;
    ExportEntityRecord(line, probe);
  }
  common = probe;
  common.type = kExpPolyline;
  common.hasExtrusion = false;
  common.thickness = 0;
  common.flags = kExpPolyFace;
  common.vertexCount = static_cast<int32_t>(mesh.Vertices().size());
  common.faceCount = static_cast<int32_t>(mesh.Faces().size());
  ExportEntityRec rec = common;
  ExportAdd(rec);
  for (const point& p : mesh.Vertices()) {
    rec = common;
    rec.type = kExpVertex;
    rec.flags = kExpVertexFaceCorner;
    rec.p[0] = ExportPoint(p);
    ExportAdd(rec);
  }
  for (const MeshFace& f : mesh.Faces()) {
    rec = common;
    rec.type = kExpVertex;
    rec.flags = kExpVertexFace;
    rec.cornerCount = f.corners;
    for (int32_t i = 0; i < 4; ++i) rec.corners[i] = i < f.corners ? f.index[i] + 1 : 0;
    ExportAdd(rec);
  }
  rec = common;
  rec.type = kExpSeqend;
  ExportAdd(rec);
}

void ExportPolyfaceMesh(const EntRecord& e) { ExportPolyfaceMesh(e, ExportMeshList()); }

void ExportPolyfaceEntity(const EntRecord& e) {
  MeshListOpen();
  PipeCtx c;
  pipe_ctx_init(c);
  mat4 ident;
  setident(ident);
  ExportSetCurrentLayer(e.layer);
  poly3_ent(c, e, ident, ExportPolyfaceFace, 0);
  ExportPolyfaceMesh(e);
  MeshListClose();
}

}  // namespace krvn::dxf
