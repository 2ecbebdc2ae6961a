#include "geometry/polygon_set.h"

#include <polyclipping/clipper.hpp>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "geometry/constants.h"
#include "geometry/intersections.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

constexpr int32_t kGrowStep = 25;   // slots added when a contour is full
constexpr int32_t kMaxSlack = 3;    // CloseContour trims more slack than this

Point2D* ResizeBlock(Point2D* block, int32_t n) {
  if (n <= 0) {
    std::free(block);
    return nullptr;
  }
  void* p = std::realloc(block, static_cast<size_t>(n) * sizeof(Point2D));
  if (p == nullptr) throw std::bad_alloc();
  return static_cast<Point2D*>(p);
}

}  // namespace

// ---- lifetime -----------------------------------------------------------------

Tgpc_polygon::Tgpc_polygon(int32_t n) { SetNumContours(n); }

Tgpc_polygon::~Tgpc_polygon() { FreeAll(); }

Tgpc_polygon::Tgpc_polygon(Tgpc_polygon&& other) noexcept
    : hole_(std::move(other.hole_)), contour_(std::move(other.contour_)) {
  other.hole_.clear();
  other.contour_.clear();
}

Tgpc_polygon& Tgpc_polygon::operator=(Tgpc_polygon&& other) noexcept {
  if (this != &other) {
    FreeAll();
    hole_ = std::move(other.hole_);
    contour_ = std::move(other.contour_);
    other.hole_.clear();
    other.contour_.clear();
  }
  return *this;
}

void Tgpc_polygon::FreeAll() noexcept {
  for (Tgpc_vertex_list& c : contour_) std::free(c.vertex);
  contour_.clear();
  hole_.clear();
}

Point2D* Tgpc_polygon::AllocVertices(int32_t n) { return ResizeBlock(nullptr, n); }

void Tgpc_polygon::FreeVertices(Point2D* block) { std::free(block); }

void Tgpc_polygon::Reallocate(Tgpc_vertex_list& c, int32_t n) {
  c.vertex = ResizeBlock(c.vertex, n);
  c.capacity = n < 0 ? 0 : n;
}

// ---- construction and editing ---------------------------------------------------

void Tgpc_polygon::SetNumContours(int32_t n) {
  if (n < 0) n = 0;
  const size_t count = static_cast<size_t>(n);
  if (count == contour_.size()) return;
  for (size_t i = count; i < contour_.size(); ++i) std::free(contour_[i].vertex);
  contour_.resize(count);
  hole_.resize(count, 0);
}

void Tgpc_polygon::NewContour() { SetNumContours(ContourCount() + 1); }

void Tgpc_polygon::AddVertex(double x, double y) {
  if (contour_.empty()) SetNumContours(1);
  Tgpc_vertex_list& c = contour_.back();
  if (c.num_vertices >= c.capacity) {
    if (c.capacity > std::numeric_limits<int32_t>::max() - kGrowStep) throw std::bad_alloc();
    Reallocate(c, c.capacity + kGrowStep);
  }
  c.vertex[c.num_vertices] = Point2D{x, y};
  ++c.num_vertices;
}

void Tgpc_polygon::AddPoint(const point& p) { AddVertex(p.x, p.y); }

void Tgpc_polygon::AddVertexNoDup(const Point2D& v) {
  if (!contour_.empty()) {
    const Tgpc_vertex_list& c = contour_.back();
    if (c.num_vertices > 0) {
      const Point2D& last = c.vertex[c.num_vertices - 1];
      if (last.x == v.x && last.y == v.y) return;
    }
  }
  AddVertex(v.x, v.y);
}

void Tgpc_polygon::CloseContour(bool dropdup, int32_t mincount) {
  if (contour_.empty()) return;
  Tgpc_vertex_list& c = contour_.back();
  if (dropdup) {
    while (c.num_vertices > 1 && c.vertex[c.num_vertices - 1].x == c.vertex[0].x &&
           c.vertex[c.num_vertices - 1].y == c.vertex[0].y)
      --c.num_vertices;
  }
  if (c.num_vertices < mincount) {
    SetNumContours(ContourCount() - 1);
  } else if (c.capacity - c.num_vertices > kMaxSlack) {
    Reallocate(c, c.num_vertices);
  }
}

void Tgpc_polygon::SetContourLength(int32_t i, int32_t n) {
  if (n < 0) n = 0;
  Tgpc_vertex_list& c = contour_[static_cast<size_t>(i)];
  const int32_t kept = c.num_vertices < n ? c.num_vertices : n;
  Reallocate(c, n);
  c.num_vertices = n;
  // Fresh slots hold (0, 0) rather than whatever the allocator left there.
  if (n > kept) std::memset(c.vertex + kept, 0, static_cast<size_t>(n - kept) * sizeof(Point2D));
}

void Tgpc_polygon::AdoptContour(int32_t n, Point2D* block) {
  try {
    contour_.reserve(contour_.size() + 1);
    hole_.reserve(hole_.size() + 1);
  } catch (...) {
    std::free(block);
    throw;
  }
  Tgpc_vertex_list c;
  if (n > 0 && block != nullptr) {
    c.num_vertices = n;
    c.capacity = n;
    c.vertex = block;
  } else {
    std::free(block);
  }
  contour_.push_back(c);
  hole_.push_back(0);
  CloseContour(false, 3);
}

void Tgpc_polygon::DropLastVertex() {
  if (contour_.empty()) return;
  Tgpc_vertex_list& c = contour_.back();
  if (c.num_vertices > 0) --c.num_vertices;
}

void Tgpc_polygon::SetPoint(int32_t i, int32_t j, const point& p) {
  contour_[static_cast<size_t>(i)].vertex[j] = Point2D{p.x, p.y};
}

void Tgpc_polygon::Assign(const Tgpc_polygon* src) {
  if (src == this) {
    // Clearing first would lose the very contours to be copied.
    std::fill(hole_.begin(), hole_.end(), 0);
    return;
  }
  Clear();
  if (src == nullptr) return;
  SetNumContours(src->ContourCount());
  for (size_t i = 0; i < contour_.size(); ++i) {
    const Tgpc_vertex_list& from = src->contour_[i];
    Tgpc_vertex_list& to = contour_[i];
    if (from.num_vertices <= 0) continue;
    Reallocate(to, from.num_vertices);
    std::memcpy(to.vertex, from.vertex, static_cast<size_t>(from.num_vertices) * sizeof(Point2D));
    to.num_vertices = from.num_vertices;
  }
}

void Tgpc_polygon::Clear() { SetNumContours(0); }

// ---- queries ------------------------------------------------------------------------

int32_t Tgpc_polygon::TotalVertices() const {
  int32_t total = 0;
  for (const Tgpc_vertex_list& c : contour_) total += c.num_vertices;
  return total;
}

void Tgpc_polygon::GetPoint(int32_t i, int32_t j, point& p, double z) const {
  const Point2D& v = contour_[static_cast<size_t>(i)].vertex[j];
  p.x = v.x;
  p.y = v.y;
  p.z = z;
}

void Tgpc_polygon::GetVertex(int32_t i, int32_t j, Point2D& v) const {
  v = contour_[static_cast<size_t>(i)].vertex[j];
}

bool Tgpc_polygon::GetExtents(Point2D& lo, Point2D& hi, bool init) const {
  if (init) {
    lo = Point2D{bigreal, bigreal};
    hi = Point2D{-bigreal, -bigreal};
  }
  bool any = false;
  for (const Tgpc_vertex_list& c : contour_) {
    for (int32_t j = 0; j < c.num_vertices; ++j) {
      const Point2D& v = c.vertex[j];
      if (v.x < lo.x) lo.x = v.x;
      if (v.y < lo.y) lo.y = v.y;
      if (v.x > hi.x) hi.x = v.x;
      if (v.y > hi.y) hi.y = v.y;
    }
    any = any || c.num_vertices > 0;
  }
  return any;
}

bool Tgpc_polygon::PointInside(double x, double y, double tol, bool edges) const {
  const Point2D p{x, y};
  int32_t crossings = 0;
  for (const Tgpc_vertex_list& c : contour_) {
    for (int32_t j = 0; j < c.num_vertices; ++j) {
      const Point2D& a = c.vertex[j];
      const Point2D& b = c.vertex[j + 1 < c.num_vertices ? j + 1 : 0];
      if (edges && pnt_nearseg2d(p, a, b, tol)) return true;
      if (a.y == b.y) continue;
      const double ylo = a.y < b.y ? a.y : b.y;
      const double yhi = a.y < b.y ? b.y : a.y;
      const double xhi = a.x < b.x ? b.x : a.x;
      if (!(ylo < y && y <= yhi && xhi >= x)) continue;
      if (a.x == b.x || x <= a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y)) ++crossings;
    }
  }
  return (crossings & 1) != 0;
}

bool Tgpc_polygon::IsRectangle() const {
  if (contour_.size() != 1 || contour_[0].num_vertices != 4) return false;
  const Point2D* v = contour_[0].vertex;
  const double dx = std::fabs(v[1].x - v[0].x);
  const double dy = std::fabs(v[1].y - v[0].y);
  const bool axis_parallel = (dx < 1e-6 && dy != 0.0) || (dy < 1e-6 && dx != 0.0);
  if (!axis_parallel) return false;
  auto pt = [](const Point2D& q) { return point{q.x, q.y, 0.0}; };
  return std::fabs(ang_at_vertex(pt(v[0]), pt(v[1]), pt(v[2])) - halfpi) < 1e-6 &&
         std::fabs(ang_at_vertex(pt(v[1]), pt(v[2]), pt(v[3])) - halfpi) < 1e-6;
}

bool Tgpc_polygon::LastEdgeCrosses() const {
  if (contour_.empty()) return false;
  // The boundary is entered into contour 0; reading past its own vertices
  // would run off its block when further contours exist.
  const Tgpc_vertex_list& c = contour_[0];
  const int32_t n = c.num_vertices;
  if (n <= 2) return false;
  auto pt = [&c](int32_t k) { return point{c.vertex[k].x, c.vertex[k].y, 0.0}; };
  const point a = pt(n - 2);
  const point b = pt(n - 1);
  for (int32_t k = 0; k + 3 <= n - 1; ++k) {
    point r;
    if (intr_segs(a, b, pt(k), pt(k + 1), r, 0.0)) return true;
  }
  double last = angle(a, b);
  double before = angle(pt(n - 3), a);
  fixangs(last, before);
  return std::fabs(pi - std::fabs(before - last)) < 1e-6;
}

// ---- the clipper ------------------------------------------------------------------------
//
// Clipper works on 64-bit integers. Each call picks its own scale, a power of
// two 2^shift, from the largest magnitude M among the vertices that take
// part (both sets): the largest power for which M * 2^shift stays below 2^61.
// So the coordinates use 61 bits of integer, more than the 53 bits of a
// double, whatever the size of the drawing: a set 2^40 drawing units across
// (about 900,000 miles) still resolves 2^-21 of a 1/32-inch unit, and a
// typical drawing far finer. Powers of two make the scaling itself exact;
// only the rounding of vertices to the grid moves them, by at most half a
// grid step (M * 2^-62). Vertices that are multiples of the grid step, as
// every coordinate of a whole number of 1/32 inch is up to 2^53 units, come
// back bit for bit. Staying a factor two below Clipper's limit (2^62 - 1)
// keeps intersection points it computes in double inside that limit and
// coordinate differences inside 64 bits.
//
// NaN and infinities have no scale: they make the call fail.

namespace {

constexpr int kIntegerBits = 61;
// Within this range of shifts 2^shift and 2^-shift are normal doubles and a
// multiplication scales exactly; beyond it (sets of magnitude below 2^-900)
// std::ldexp does the work.
constexpr int kFastShift = 1000;

struct GridScale {
  int shift = 0;
  bool fast = true;
  double to_grid = 1.0;
  double from_grid = 1.0;

  ClipperLib::cInt ToInt(double v) const {
    const double s = fast ? v * to_grid : std::ldexp(v, shift);
    return static_cast<ClipperLib::cInt>(std::llrint(s));
  }
  double FromInt(ClipperLib::cInt v) const {
    const double d = static_cast<double>(v);
    return fast ? d * from_grid : std::ldexp(d, -shift);
  }
};

// Only contours of three or more vertices reach the clipper; the others
// neither set the scale nor can spoil it.
bool TakesPart(const Tgpc_vertex_list& c) { return c.num_vertices >= 3 && c.vertex != nullptr; }

// Folds the largest magnitude of the set into maxabs; false when a vertex
// that takes part is NaN or infinite.
bool FoldMagnitude(const Tgpc_polygon& set, double& maxabs) {
  double m = maxabs;
  for (int32_t i = 0; i < set.ContourCount(); ++i) {
    const Tgpc_vertex_list& c = set.Contour(i);
    if (!TakesPart(c)) continue;
    double probe = 0.0;
    for (int32_t j = 0; j < c.num_vertices; ++j) {
      const double ax = std::fabs(c.vertex[j].x);
      const double ay = std::fabs(c.vertex[j].y);
      // Infinity minus itself and NaN make the probe NaN.
      probe += (ax - ax) + (ay - ay);
      m = ax > m ? ax : m;
      m = ay > m ? ay : m;
    }
    if (probe != 0.0) return false;
  }
  maxabs = m;
  return true;
}

GridScale ScaleFor(double maxabs) {
  GridScale g;
  if (maxabs == 0.0) return g;
  int exponent = 0;
  std::frexp(maxabs, &exponent);  // maxabs < 2^exponent
  g.shift = kIntegerBits - exponent;
  g.fast = g.shift >= -kFastShift && g.shift <= kFastShift;
  if (g.fast) {
    g.to_grid = std::ldexp(1.0, g.shift);
    g.from_grid = std::ldexp(1.0, -g.shift);
  }
  return g;
}

void ToPaths(const Tgpc_polygon& set, const GridScale& g, ClipperLib::Paths& out) {
  out.reserve(static_cast<size_t>(set.ContourCount()));
  for (int32_t i = 0; i < set.ContourCount(); ++i) {
    const Tgpc_vertex_list& c = set.Contour(i);
    if (!TakesPart(c)) continue;
    out.emplace_back();
    ClipperLib::Path& path = out.back();
    path.resize(static_cast<size_t>(c.num_vertices));
    for (int32_t j = 0; j < c.num_vertices; ++j) {
      path[static_cast<size_t>(j)].X = g.ToInt(c.vertex[j].x);
      path[static_cast<size_t>(j)].Y = g.ToInt(c.vertex[j].y);
    }
  }
}

ClipperLib::ClipType ClipTypeOf(gpc_op op, bool& known) {
  known = true;
  switch (op) {
    case GPC_DIFF: return ClipperLib::ctDifference;
    case GPC_INT: return ClipperLib::ctIntersection;
    case GPC_XOR: return ClipperLib::ctXor;
    case GPC_UNION: return ClipperLib::ctUnion;
  }
  known = false;
  return ClipperLib::ctIntersection;
}

}  // namespace

bool gpc_polygon_clip(gpc_op op, const Tgpc_polygon& subject, const Tgpc_polygon& clip,
                      Tgpc_polygon& result) {
  bool known = false;
  const ClipperLib::ClipType type = ClipTypeOf(op, known);
  double maxabs = 0.0;
  if (!known || !FoldMagnitude(subject, maxabs) || !FoldMagnitude(clip, maxabs)) {
    result.Clear();
    return false;
  }
  try {
    const GridScale g = ScaleFor(maxabs);
    ClipperLib::Clipper clipper;
    bool any = false;
    {
      ClipperLib::Paths paths;
      ToPaths(subject, g, paths);
      any = clipper.AddPaths(paths, ClipperLib::ptSubject, true);
      paths.clear();
      ToPaths(clip, g, paths);
      any = clipper.AddPaths(paths, ClipperLib::ptClip, true) || any;
    }
    // With nothing that encloses an area on either side the clipper reports
    // failure, but the answer is simply the empty set.
    if (!any) {
      result.Clear();
      return true;
    }
    ClipperLib::PolyTree tree;
    if (!clipper.Execute(type, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd)) {
      result.Clear();
      return false;
    }
    // Built aside so that result may be one of the inputs, and so that a
    // failure half-way leaves no half-written set.
    Tgpc_polygon out;
    out.contour_.reserve(static_cast<size_t>(tree.Total()));
    out.hole_.reserve(static_cast<size_t>(tree.Total()));
    for (const ClipperLib::PolyNode* node = tree.GetFirst(); node != nullptr; node = node->GetNext()) {
      const ClipperLib::Path& path = node->Contour;
      if (path.size() < 3) continue;
      const int32_t n = static_cast<int32_t>(path.size());
      Tgpc_vertex_list c;
      c.vertex = ResizeBlock(nullptr, n);
      c.capacity = n;
      c.num_vertices = n;
      for (int32_t j = 0; j < n; ++j)
        c.vertex[j] = Point2D{g.FromInt(path[static_cast<size_t>(j)].X),
                              g.FromInt(path[static_cast<size_t>(j)].Y)};
      out.contour_.push_back(c);  // capacity reserved: cannot throw
      out.hole_.push_back(node->IsHole() ? 1 : 0);
    }
    result = std::move(out);
    return true;
  } catch (...) {
    result.Clear();
    return false;
  }
}

void Tgpc_polygon::ClipToPolygon(int32_t n, const point* pts) {
  if (n <= 0 || pts == nullptr) {
    Clear();
    return;
  }
  Tgpc_polygon window(1);
  for (int32_t k = 0; k < n; ++k) window.AddVertex(pts[k].x, pts[k].y);
  gpc_polygon_clip(GPC_INT, *this, window, *this);
}

// ---- segments -----------------------------------------------------------------------------

bool pnt_nearseg2d(const Point2D& p, const Point2D& a, const Point2D& b, double tol) {
  const double vx = b.x - a.x, vy = b.y - a.y;
  const double wx = p.x - a.x, wy = p.y - a.y;
  const double len2 = vx * vx + vy * vy;
  double dx = wx, dy = wy;
  if (len2 > 0.0 && std::sqrt(len2) >= tol) {
    double t = (wx * vx + wy * vy) / len2;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    dx = wx - t * vx;
    dy = wy - t * vy;
  }
  return std::sqrt(dx * dx + dy * dy) <= tol;
}

void sort_pts2d(Point2D* pts, int32_t n, int32_t axis, bool ascending) {
  auto key = [axis](const Point2D& q) { return axis == 0 ? q.x : q.y; };
  for (int32_t i = 0; i + 1 < n; ++i)
    for (int32_t j = i + 1; j < n; ++j) {
      const bool swap = ascending ? key(pts[j]) < key(pts[i]) : key(pts[j]) > key(pts[i]);
      if (swap) std::swap(pts[i], pts[j]);
    }
}

namespace {

bool Near(const Point2D& a, const Point2D& b, double tol) {
  return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol;
}

// Cut points of the segment p1-p2 with the edge d-c, appended to cuts.
void AddEdgeCuts(std::vector<Point2D>& cuts, const Point2D& p1, const Point2D& p2, const Point2D& c,
                 const Point2D& d) {
  const double ux = p2.x - p1.x, uy = p2.y - p1.y;
  const double vx = c.x - d.x, vy = c.y - d.y;
  const double den = ux * vy - uy * vx;
  const double dot = ux * vx + uy * vy;
  if (std::fabs(den) > std::fabs(dot) * 1e-6) {
    const double wx = d.x - p1.x, wy = d.y - p1.y;
    const double t = (wx * vy - wy * vx) / den;  // along p1-p2
    const double s = (wx * uy - wy * ux) / den;  // along d-c
    if (t >= -1e-12 && t <= 1.0 + 1e-12 && s >= -1e-12 && s <= 1.0 + 1e-12)
      cuts.push_back(Point2D{p1.x + t * ux, p1.y + t * uy});
    return;
  }
  // Parallel: the overlap's ends are the cuts.
  const bool has_p1 = pnt_nearseg2d(p1, d, c, 1e-6);
  if (has_p1) cuts.push_back(p1);
  const bool has_p2 = pnt_nearseg2d(p2, d, c, 1e-6);
  if (has_p2) cuts.push_back(p2);
  if (has_p1 && has_p2) return;
  const bool d_differs = !(d.x == p1.x && d.y == p1.y) && !(d.x == p2.x && d.y == p2.y);
  if (d_differs && pnt_nearseg2d(d, p1, p2, 1e-6)) cuts.push_back(d);
  if (has_p1 != has_p2) return;
  if (pnt_nearseg2d(c, p1, p2, 1e-5)) cuts.push_back(c);
}

}  // namespace

Tgpc_polygon gpc_clipsegment(const Tgpc_polygon& set, const point& p1, const point& p2) {
  Tgpc_polygon pieces(1);
  // A segment without a position has no inside part; carrying on would hand
  // its NaN end on as a piece.
  if (!std::isfinite(p1.x) || !std::isfinite(p1.y) || !std::isfinite(p2.x) || !std::isfinite(p2.y))
    return pieces;
  const Point2D a{p1.x, p1.y};
  const Point2D b{p2.x, p2.y};
  std::vector<Point2D> sorted;
  for (int32_t i = 0; i < set.ContourCount(); ++i) {
    const Tgpc_vertex_list& c = set.Contour(i);
    for (int32_t j = 0; j < c.num_vertices; ++j) {
      const Point2D& prev = c.vertex[j > 0 ? j - 1 : c.num_vertices - 1];
      AddEdgeCuts(sorted, a, b, c.vertex[j], prev);
    }
  }

  const bool by_y = std::fabs(b.y - a.y) >= std::fabs(b.x - a.x);
  const bool ascending = by_y ? a.y < b.y : a.x < b.x;
  sort_pts2d(sorted.data(), static_cast<int32_t>(sorted.size()), by_y ? 1 : 0, ascending);
  sorted.push_back(b);

  Point2D s = a;
  bool test = true;
  int32_t k = 0;
  const int32_t count = static_cast<int32_t>(sorted.size());
  while (k < count) {
    const Point2D cur = sorted[static_cast<size_t>(k++)];
    if (Near(cur, s, 1e-6)) {
      test = true;
      continue;
    }
    const bool take =
        !test || set.PointInside((s.x + cur.x) * 0.5, (s.y + cur.y) * 0.5, 1e-6, true);
    if (take) {
      pieces.AddVertex(s.x, s.y);
      pieces.AddVertex(cur.x, cur.y);
      if (k < count) {
        s = sorted[static_cast<size_t>(k++)];
        test = Near(s, cur, 1e-6);
      }
    } else {
      s = cur;
      test = false;
    }
  }
  return pieces;
}

}  // namespace krvn
