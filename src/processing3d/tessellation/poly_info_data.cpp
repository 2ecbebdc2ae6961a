#include "processing3d/tessellation/poly_info_data.h"

#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <new>

namespace krvn {

namespace {

constexpr int32_t kVertexGrowth = 30;
constexpr int32_t kContourGrowth = 10;
constexpr double kMergeDistance = 0.001;
constexpr double kNoBound = 3.4e38;

template <typename T>
T* Regrow(T* p, int32_t n) {
  if (n <= 0) {
    std::free(p);
    return nullptr;
  }
  void* q = std::realloc(p, static_cast<size_t>(n) * sizeof(T));
  if (!q) throw std::bad_alloc();
  return static_cast<T*>(q);
}

bool PolyPointFinite(point p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

TPolyInfoData::~TPolyInfoData() {
  std::free(vertices_);
  std::free(edgeFlags_);
  std::free(contours_);
}

void TPolyInfoData::SetCapacity(int32_t n) {
  if (n < 0) n = 0;
  if (n == vertexCapacity_) return;
  vertices_ = Regrow(vertices_, n);
  edgeFlags_ = Regrow(edgeFlags_, n);
  vertexCapacity_ = n;
  if (vertexCount_ > n) vertexCount_ = n;
  if (openLength_ > vertexCount_) openLength_ = vertexCount_;
  vertexCursor_ = vertices_ ? vertices_ + vertexCount_ : nullptr;
  edgeFlagCursor_ = edgeFlags_ ? edgeFlags_ + vertexCount_ : nullptr;
}

void TPolyInfoData::SetContourCapacity(int32_t n) {
  contours_ = Regrow(contours_, n);
  contourCapacity_ = n;
  contourCursor_ = contours_ ? contours_ + contourCount_ : nullptr;
}

void TPolyInfoData::AddVertex(point p, bool edgeVisible) {
  if (vertexCount_ == vertexCapacity_) SetCapacity(vertexCapacity_ + kVertexGrowth);
  const bool merge = hasLastPoint_ && !atContourStart_ &&
                     std::sqrt((p.x - lastPoint_.x) * (p.x - lastPoint_.x) + (p.y - lastPoint_.y) * (p.y - lastPoint_.y) +
                               (p.z - lastPoint_.z) * (p.z - lastPoint_.z)) < kMergeDistance;
  lastPoint_ = p;
  hasLastPoint_ = true;
  atContourStart_ = false;
  if (merge) return;
  *vertexCursor_++ = p;
  *edgeFlagCursor_++ = edgeVisible ? 1 : 0;
  ++vertexCount_;
  ++openLength_;
  anyEdgeVisible_ = anyEdgeVisible_ || edgeVisible;
}

void TPolyInfoData::EndPoly(int32_t kind) {
  if (contourCount_ == contourCapacity_) SetContourCapacity(contourCapacity_ + kContourGrowth);
  if (openLength_ < 3) {
    vertexCount_ -= openLength_;
    if (vertexCursor_) vertexCursor_ -= openLength_;
    if (edgeFlagCursor_) edgeFlagCursor_ -= openLength_;
  } else {
    *contourCursor_++ = PolyContour{openLength_, kind};
    ++contourCount_;
  }
  openLength_ = 0;
  atContourStart_ = true;
}

bool TPolyInfoData::GetBounds(point& min, point& max) const {
  if (vertexCount_ == 0) {
    min = point{kNoBound, kNoBound, kNoBound};
    max = point{-kNoBound, -kNoBound, -kNoBound};
    return false;
  }
  min = max = vertices_[0];
  for (int32_t i = 1; i < vertexCount_; ++i) {
    const point p = vertices_[i];
    min.x = std::min(min.x, p.x);
    min.y = std::min(min.y, p.y);
    min.z = std::min(min.z, p.z);
    max.x = std::max(max.x, p.x);
    max.y = std::max(max.y, p.y);
    max.z = std::max(max.z, p.z);
  }
  return true;
}

// ---- tessellation ----------------------------------------------------------------------

namespace {

// The state the tessellator's callbacks share during one run; it rides in
// GLU's polygon data, so nothing of it is module-wide.
struct TessRun {
  TPolyInfoData* target;
  GLenum kind = GL_TRIANGLES;
  bool edgeFlag = true;
  bool failed = false;
  // Vertices the tessellator made where outlines cross: three coordinates
  // and three zeros each; a deque keeps their addresses while it grows.
  std::deque<std::array<GLdouble, 6>> combined;
};

void GLAPIENTRY TessBegin(GLenum kind, void* data) {
  auto* run = static_cast<TessRun*>(data);
  run->kind = kind;
  run->edgeFlag = true;
}

void GLAPIENTRY TessEdgeFlag(GLboolean flag, void* data) { static_cast<TessRun*>(data)->edgeFlag = flag != 0; }

void GLAPIENTRY TessVertex(void* vertex, void* data) {
  auto* run = static_cast<TessRun*>(data);
  if (!vertex || run->failed) return;
  const auto* v = static_cast<const GLdouble*>(vertex);
  try {
    run->target->ForgetLastPoint();
    run->target->AddVertex(point{v[0], v[1], v[2]}, run->edgeFlag);
  } catch (...) {
    run->failed = true;
  }
}

void GLAPIENTRY TessCombine(GLdouble coords[3], void* /*vertexData*/[4], GLfloat /*weight*/[4], void** out,
                            void* data) {
  auto* run = static_cast<TessRun*>(data);
  try {
    run->combined.push_back({coords[0], coords[1], coords[2], 0, 0, 0});
    *out = run->combined.back().data();
  } catch (...) {
    run->failed = true;
    *out = nullptr;
  }
  run->edgeFlag = true;
}

void GLAPIENTRY TessEnd(void* data) {
  auto* run = static_cast<TessRun*>(data);
  if (run->failed) return;
  try {
    run->target->EndPoly(static_cast<int32_t>(run->kind));
  } catch (...) {
    run->failed = true;
  }
}

using GluCallback = void(GLAPIENTRY*)();

}  // namespace

void TPolyInfoData::Tessellate(TPolyInfoData& target, int32_t windingRule) const {
  if (&target == this || contourCount_ == 0) return;
  // GLU's arithmetic has no answer for a coordinate that is not a number.
  int32_t stored = 0;
  for (int32_t c = 0; c < contourCount_; ++c) stored += contours_[c].count;
  for (int32_t i = 0; i < stored; ++i)
    if (!PolyPointFinite(vertices_[i])) return;

  GLUtesselator* tess = gluNewTess();
  if (!tess) return;
  TessRun run;
  run.target = &target;
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, static_cast<GLdouble>(windingRule));
  gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<GluCallback>(&TessBegin));
  gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<GluCallback>(&TessEdgeFlag));
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<GluCallback>(&TessVertex));
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<GluCallback>(&TessCombine));
  gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<GluCallback>(&TessEnd));
  gluTessBeginPolygon(tess, &run);
  int32_t at = 0;
  for (int32_t c = 0; c < contourCount_; ++c) {
    gluTessBeginContour(tess);
    for (int32_t k = 0; k < contours_[c].count; ++k) {
      auto* v = reinterpret_cast<GLdouble*>(&vertices_[at + k]);
      gluTessVertex(tess, v, v);
    }
    gluTessEndContour(tess);
    at += contours_[c].count;
  }
  gluTessEndPolygon(tess);
  gluDeleteTess(tess);
}

}  // namespace krvn
