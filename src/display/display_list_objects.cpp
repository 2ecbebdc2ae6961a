// The display list's cached objects: the two vertex formats, and the
// records an entity's vectors are kept in (points, lines, runs of
// vertices, text boxes, fills, instance records), freed by their tag.

#include "display/display_list.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>

namespace krvn {

// ---- vertex formats ------------------------------------------------------------

namespace {

void ReadSingle(const uint8_t* at, double& x, double& y) {
  float v[2];
  std::memcpy(v, at, sizeof v);
  x = v[0];
  y = v[1];
}
void WriteSingle(uint8_t* at, double x, double y) {
  const float v[2] = {static_cast<float>(x), static_cast<float>(y)};
  std::memcpy(at, v, sizeof v);
}
void ReadDouble(const uint8_t* at, double& x, double& y) {
  double v[2];
  std::memcpy(v, at, sizeof v);
  x = v[0];
  y = v[1];
}
void WriteDouble(uint8_t* at, double x, double y) {
  const double v[2] = {x, y};
  std::memcpy(at, v, sizeof v);
}

const DLVertexFormat kFormats[2] = {{8, ReadSingle, WriteSingle}, {16, ReadDouble, WriteDouble}};


}  // namespace

const DLVertexFormat& dl_vertex_format(uint8_t format) { return kFormats[format == kDLSingle ? 0 : 1]; }

// ---- cached objects --------------------------------------------------------------

void dl_object_free(TDLObject* o) {
  if (!o) return;
  switch (o->Tag()) {
    case DLTag::Entity: delete static_cast<DLEntity*>(o); break;
    case DLTag::Point:
    case DLTag::Line:
    case DLTag::PolyPolygon:
    case DLTag::Hatch: delete static_cast<TDLVectorData*>(o); break;
    case DLTag::TextBox: delete static_cast<TDLTxtBoxInfo*>(o); break;
    case DLTag::Fill: delete static_cast<TDLRasterFillData*>(o); break;
    case DLTag::RefInfo: delete static_cast<DLXRefSymbInfo*>(o); break;
  }
}

int32_t TDLVectorData::VertexCount() const {
  switch (Tag()) {
    case DLTag::Point: return 1;
    case DLTag::Line: return 2;
    default: return static_cast<const TDLPolyPolygon*>(this)->vertex_count;
  }
}

int32_t TDLVectorData::MemSize() const {
  const bool single = format == kDLSingle;
  switch (Tag()) {
    case DLTag::Point: return single ? sizeof(TDLSinglePoint) : sizeof(TDLDoublePoint);
    case DLTag::Line: return single ? sizeof(TDLSingleLine) : sizeof(TDLDoubleLine);
    default: return static_cast<const TDLPolyPolygon*>(this)->MemSize();
  }
}

void TDLVectorData::operator delete(TDLVectorData* v, std::destroying_delete_t) {
  const bool single = v->format == kDLSingle;
  auto release = [](auto* o) {
    using T = std::remove_pointer_t<decltype(o)>;
    o->~T();
    dl_pool_free(o, sizeof(T));
  };
  switch (v->Tag()) {
    case DLTag::Point:
      if (single) {
        release(static_cast<TDLSinglePoint*>(v));
      } else {
        release(static_cast<TDLDoublePoint*>(v));
      }
      break;
    case DLTag::Line:
      if (single) {
        release(static_cast<TDLSingleLine*>(v));
      } else {
        release(static_cast<TDLDoubleLine*>(v));
      }
      break;
    case DLTag::Hatch: release(static_cast<TDLHatchVectors*>(v)); break;
    default: release(static_cast<TDLPolyPolygon*>(v)); break;
  }
}

Point2D TDLPoint::At() const {
  if (format == kDLSingle) {
    const auto* p = static_cast<const TDLSinglePoint*>(this);
    return Point2D{p->x, p->y};
  }
  const auto* p = static_cast<const TDLDoublePoint*>(this);
  return Point2D{p->x, p->y};
}

TDLPoint* dl_point_new(uint8_t format, double x, double y, uint8_t style) {
  if (format == kDLSingle) return new TDLSinglePoint(x, y, style);
  return new TDLDoublePoint(x, y, style);
}

void TDLLine::Ends(Point2D& a, Point2D& b) const {
  if (format == kDLSingle) {
    const auto* l = static_cast<const TDLSingleLine*>(this);
    a = Point2D{l->x1, l->y1};
    b = Point2D{l->x2, l->y2};
    return;
  }
  const auto* l = static_cast<const TDLDoubleLine*>(this);
  a = Point2D{l->x1, l->y1};
  b = Point2D{l->x2, l->y2};
}

TDLPolyPolygon::TDLPolyPolygon(uint8_t fmt, int32_t vertices, int32_t runs)
    : TDLPolyPolygon(DLTag::PolyPolygon, fmt, vertices, runs) {}

TDLPolyPolygon::TDLPolyPolygon(DLTag tag, uint8_t fmt, int32_t vertices, int32_t runs)
    : TDLVectorData(tag, fmt), vertex_count(std::max(vertices, 0)), run_count(std::max(runs, 0)) {
  const size_t bytes = static_cast<size_t>(run_count) +
                       static_cast<size_t>(vertex_count) * static_cast<size_t>(dl_vertex_format(fmt).size);
  // Not cleared: the builder writes every run length and every vertex,
  // and clearing first doubled the memory traffic of listing a curve.
  data_bytes_ = static_cast<uint32_t>(std::max<size_t>(bytes, 1));
  data_ = static_cast<uint8_t*>(dl_pool_alloc(data_bytes_));
}

TDLPolyPolygon::~TDLPolyPolygon() { dl_pool_free(data_, data_bytes_); }

int32_t TDLPolyPolygon::MemSize() const {
  return static_cast<int32_t>(sizeof(TDLPolyPolygon)) + run_count + dl_vertex_format(format).size * vertex_count;
}

Point2D TDLPolyPolygon::Vertex(int32_t i) const {
  Point2D p{0, 0};
  const DLVertexFormat& f = dl_vertex_format(format);
  f.read(VertexBytes() + static_cast<size_t>(i) * static_cast<size_t>(f.size), p.x, p.y);
  return p;
}

void TDLPolyPolygon::SetVertex(int32_t i, double x, double y) {
  const DLVertexFormat& f = dl_vertex_format(format);
  f.write(data_ + run_count + static_cast<size_t>(i) * static_cast<size_t>(f.size), x, y);
}

int32_t TDLTxtBoxInfo::MemSize() const { return static_cast<int32_t>(sizeof(TDLTxtBoxInfo)); }

Point2D TDLTxtBoxInfo::Vertex(int32_t i) const {
  Point2D p{0, 0};
  if (i < 0 || i >= std::min(VertexCount(), kMaxVertices)) return p;
  const DLVertexFormat& f = dl_vertex_format(format);
  f.read(vertices + static_cast<size_t>(i) * static_cast<size_t>(f.size), p.x, p.y);
  return p;
}

TDLRasterFillData::TDLRasterFillData(uint8_t fmt)
    : TDLObject(DLTag::Fill), format(fmt), fill_min{1e20, 1e20}, fill_max{-1e20, -1e20} {}

int32_t TDLRasterFillData::MemSize() const {
  int64_t n = sizeof(TDLRasterFillData);
  if (fill) n += dynamic_cast<const TDLBmpInfo*>(fill.get()) ? sizeof(TDLBmpInfo) : sizeof(TDLFillInfo);
  for (const Contour& c : contours) n += static_cast<int64_t>(c.vertices.size());
  return static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
}

Point2D TDLRasterFillData::Vertex(int32_t contour, int32_t i) const {
  Point2D p{0, 0};
  const DLVertexFormat& f = dl_vertex_format(format);
  const Contour& c = contours[static_cast<size_t>(contour)];
  const size_t at = static_cast<size_t>(i) * static_cast<size_t>(f.size);
  if (i >= 0 && at + static_cast<size_t>(f.size) <= c.vertices.size()) f.read(c.vertices.data() + at, p.x, p.y);
  return p;
}

DLEntity::DLEntity() : TDLObject(DLTag::Entity) {}

DLEntity::~DLEntity() { FreeVectors(); }

void DLEntity::AddChild(TDLObject* o) {
  if (!children) {
    // Room for a dimension's or a symbol's first pieces at once: growing one
    // by one cost a dimension's redraw more allocations than its pieces.
    children = new std::vector<TDLObject*>();
    children->reserve(8);
  }
  children->push_back(o);
}

void DLEntity::FreeVectors() {
  plain_line = 0;
  if (main) delete main;
  main = nullptr;
  if (children) {
    for (TDLObject* o : *children) dl_object_free(o);
    delete children;
    children = nullptr;
  }
}

namespace {

// Pairs in pages that never move, so that a reader needs no lock.
constexpr size_t kLimitsPerPage = 256;
struct ScaleLimitsTable {
  std::array<std::unique_ptr<DLScaleLimits[]>, (kDLMostScaleLimits + kLimitsPerPage) / kLimitsPerPage> pages;
  std::atomic<int32_t> count{0};  // pairs held, pair n at n - 1
};
ScaleLimitsTable& Limits() {
  static ScaleLimitsTable table;
  return table;
}
DLScaleLimits& PairAt(ScaleLimitsTable& t, int32_t n) {
  const auto at = static_cast<size_t>(n - 1);
  return t.pages[at / kLimitsPerPage][at % kLimitsPerPage];
}

}  // namespace

uint16_t dl_scale_limits_number(double min_scale, double max_scale) {
  ScaleLimitsTable& t = Limits();
  // A drawing's layers share a few pairs, the newest most often.
  const int32_t held = t.count.load(std::memory_order_relaxed);
  for (int32_t n = held; n >= 1; --n) {
    const DLScaleLimits& p = PairAt(t, n);
    if (dl_same_bits(p.min_scale, min_scale) && dl_same_bits(p.max_scale, max_scale)) return static_cast<uint16_t>(n);
  }
  if (held >= kDLMostScaleLimits) return 0;
  const int32_t n = held + 1;
  auto& page = t.pages[static_cast<size_t>(n - 1) / kLimitsPerPage];
  if (!page) page = std::make_unique<DLScaleLimits[]>(kLimitsPerPage);
  PairAt(t, n) = DLScaleLimits{min_scale, max_scale};
  t.count.store(n, std::memory_order_release);
  return static_cast<uint16_t>(n);
}

const DLScaleLimits& dl_scale_limits(uint16_t n) {
  static const DLScaleLimits none;
  ScaleLimitsTable& t = Limits();
  return n == 0 || n > t.count.load(std::memory_order_acquire) ? none : PairAt(t, n);
}

void DLEntity::Grow(double x, double y) {
  ext_min.x = std::min(ext_min.x, x);
  ext_min.y = std::min(ext_min.y, y);
  ext_max.x = std::max(ext_max.x, x);
  ext_max.y = std::max(ext_max.y, y);
}

}  // namespace krvn
