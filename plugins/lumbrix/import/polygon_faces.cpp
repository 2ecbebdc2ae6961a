// The host's polygons into triangle faces of the part under construction:
// triangles and quadrilaterals here, larger polygons handed back to the
// host to be split; corners within 1e-6 on every axis welded into the
// first vertex; the polygon's edge visibility kept, the diagonal of a split
// quadrilateral never visible.
#include <algorithm>
#include <cmath>

#include "lumbrix/import/host_calls.h"
#include "lumbrix/import/model_importer.h"

namespace lumbrix {

using krvn::EntRecord;
using krvn::mat4;
using krvn::PipeCtx;
using krvn::point;

namespace {

constexpr int32_t kMaxPolygonCorners = 256;

bool finite(const point& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Only a polygon the host hands over as a face has a surface: outlines and
// the voids of the next face do not. Counts outside 3..256 and corners
// that are not finite are passed over.
bool usable(const EntRecord& poly, int32_t& n) {
  n = poly.poly.nverts;
  if (n < 3 || n > kMaxPolygonCorners) return false;
  if (krvn::PolyRole(poly) != krvn::kPolyRoleFace) return false;
  for (int32_t i = 0; i < n; ++i) {
    const point p = poly.poly.verts[i];
    if (!finite(p)) return false;
  }
  return true;
}

ModelImporter* importerOf(const PipeCtx& pipe) { return static_cast<ModelImporter*>(pipe.owner); }

mat4 matrixOr(const mat4* m) {
  mat4 out;
  if (m) {
    out = *m;
  } else {
    hostApi().setident(out);
  }
  return out;
}

}  // namespace

void countPolygonCallback(PipeCtx& pipe, const EntRecord& poly, const EntRecord&, uint8_t, uint8_t, uint8_t,
                          const mat4* m) {
  try {
    if (ModelImporter* importer = importerOf(pipe)) importer->countPolygon(pipe, poly, matrixOr(m));
  } catch (...) {
  }
}

void polygonFacesCallback(PipeCtx& pipe, const EntRecord& poly, const EntRecord&, uint8_t, uint8_t, uint8_t,
                          const mat4* m) {
  try {
    if (ModelImporter* importer = importerOf(pipe)) importer->polygonToFaces(pipe, poly, matrixOr(m));
  } catch (...) {
  }
}

bool ModelImporter::vertexLess(const LMX::Vector3Df& a, const LMX::Vector3Df& b) {
  const float tolerance = WeldIndex::kTolerance;
  if (std::fabs(a.x - b.x) > tolerance) return a.x < b.x;
  if (std::fabs(a.y - b.y) > tolerance) return a.y < b.y;
  if (std::fabs(a.z - b.z) > tolerance) return a.z < b.z;
  return false;
}

bool ModelImporter::allDistinct(const std::vector<int32_t>& ids) {
  // A face's few corners are compared pairwise, without a sorted copy.
  if (ids.size() <= 8) {
    for (size_t i = 0; i < ids.size(); ++i)
      for (size_t j = i + 1; j < ids.size(); ++j)
        if (ids[i] == ids[j]) return false;
    return true;
  }
  std::vector<int32_t> sorted = ids;
  std::sort(sorted.begin(), sorted.end());
  return std::unique(sorted.begin(), sorted.end()) == sorted.end();
}

void ModelImporter::clearPart() {
  vertices_.clear();
  faces_.clear();
  weld_.clear();
  polygonIDs_.clear();
}

void ModelImporter::countPolygon(PipeCtx& pipe, const EntRecord& poly, const mat4& m) {
  int32_t n = 0;
  if (!usable(poly, n)) return;
  (void)pipe;
  (void)m;
  // The count only reserves room: a polygon of n corners splits into n - 2
  // triangles, so the larger ones need not be split twice.
  triangleCount_ += n - 2;
}

void ModelImporter::computeTextureCoords(const point* points, int32_t n, LMX::Vector2Df* out) const {
  // Faces have three or four corners; nothing else is asked for.
  if (n < 1 || n > 4) return;
  point metres[4] = {};
  for (int32_t i = 0; i < n; ++i)
    metres[i] = point{points[i].x * kMetresPerUnit, points[i].y * kMetresPerUnit, points[i].z * kMetresPerUnit};
  host::GetTextureUV(metres, n, textureScale_, textureOrigin_);
  for (int32_t i = 0; i < n; ++i) out[i] = LMX::Vector2Df(static_cast<float>(metres[i].x), static_cast<float>(-metres[i].y));
}

void ModelImporter::polygonToFaces(PipeCtx& pipe, const EntRecord& poly, const mat4& m) {
  int32_t n = 0;
  if (!usable(poly, n)) return;
  if (n > 4) {
    host::poly3_ent(pipe, poly, m, &polygonFacesCallback, 1);
    return;
  }
  point corners[4] = {};
  uint8_t edges[4] = {};
  for (int32_t i = 0; i < n; ++i) {
    const point p = poly.poly.verts[i];
    corners[i] = p;
    edges[i] = poly.poly.edgeflags[i];
  }
  // The host's plane mapping reads its settings for every level polygon: it
  // is asked only where a texture will be drawn.
  LMX::Vector2Df tex[4];
  if (textured_) computeTextureCoords(corners, n, tex);

  const HostApi& api = hostApi();
  polygonIDs_.clear();
  for (int32_t i = 0; i < n; ++i) {
    point placed{0, 0, 0};
    api.xformpt(corners[i], &m, &placed);
    const LMX::Vector3Df v(static_cast<float>(placed.x), static_cast<float>(placed.y), static_cast<float>(placed.z));
    // The first vertex met keeps its id for every corner within the
    // tolerance of it.
    int32_t id = weld_.find(v);
    if (id < 0) {
      id = static_cast<int32_t>(vertices_.size());
      weld_.add(v, id);
      vertices_.emplace_back(id, v);
    }
    polygonIDs_.push_back(id);
  }
  if (!allDistinct(polygonIDs_)) return;

  const int32_t a = polygonIDs_[0], b = polygonIDs_[1], c = polygonIDs_[2];
  LMX::Face face(static_cast<int32_t>(faces_.size()), a, b, c);
  if (n == 3) {
    face.setEdgeFlags(edges[0] != 0, edges[1] != 0, edges[2] != 0);
    face.setTexCoords(tex[0], tex[1], tex[2]);
    faces_.push_back(face);
    return;
  }
  face.setEdgeFlags(edges[0] != 0, edges[1] != 0, false);
  face.setTexCoords(tex[0], tex[1], tex[2]);
  faces_.push_back(face);
  LMX::Face second(static_cast<int32_t>(faces_.size()), a, c, polygonIDs_[3]);
  second.setEdgeFlags(false, edges[2] != 0, edges[3] != 0);
  second.setTexCoords(tex[0], tex[2], tex[3]);
  faces_.push_back(second);
}

}  // namespace lumbrix
