#include "exchange/mesh/triangulate.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "commands/shared_ops.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "database/address_space.h"
#include "database/blocks.h"
#include "database/entity_init.h"
#include "database/entity_voids.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

// The drawing's zero tolerance: the real at 36 of Sv.
constexpr size_t kSvZeroTolerance = 36;
constexpr double kSamePoint = 0.001;
constexpr double kFar = 1e25;

point TriSub(point a, point b) { return point{a.x - b.x, a.y - b.y, a.z - b.z}; }
point TriCross(point a, point b) { return point{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double TriDot(point a, point b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
bool TriFinite(point p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// One slot of the node array: a vertex of a ring, or the header of a void
// (placed before the void's vertices).
struct TriNode {
  point p{0, 0, 0};
  uint8_t flag = 0;   // the edge to the next node is visible
  int32_t twin = 0;   // the other copy of a bridged vertex
  int32_t next = 0;
  // Header slots only.
  int32_t vcount = 0;
  int32_t vfirst = 0;
  int32_t vnext = 0;
};

class Triangulator {
 public:
  Triangulator(const EntRecord& src, const TriangleCallback& cb) : src_(src), cb_(cb) {}
  // From the record's outline and void chain, or from given rings.
  int32_t Run(const std::vector<TriangleRing>* given);

 private:
  bool ReadRings();
  void SetUpPlane();
  point ToPlane(point p) const {
    const point d = TriSub(p, t_);
    return point{TriDot(d, u_), TriDot(d, v_), TriDot(d, n_)};
  }
  point ToWorld(point q) const {
    return point{u_.x * q.x + v_.x * q.y + n_.x * q.z + t_.x, u_.y * q.x + v_.y * q.y + n_.y * q.z + t_.y,
                 u_.z * q.x + v_.z * q.y + n_.z * q.z + t_.z};
  }
  int32_t CleanRing(int32_t start, int32_t& count);
  bool Inside(int32_t a, int32_t b, int32_t c, int32_t k) const;
  double LineDistance(int32_t a, int32_t b, int32_t k) const { return std::sqrt(dis_from_line(P(a), P(b), P(k))); }
  point P(int32_t k) const { return nodes_[static_cast<size_t>(k)].p; }
  TriNode& N(int32_t k) { return nodes_[static_cast<size_t>(k)]; }
  const TriNode& N(int32_t k) const { return nodes_[static_cast<size_t>(k)]; }
  void BuildNodes();
  int32_t NearestVoidVertex(int32_t a, int32_t b, int32_t c, bool onlyInside, int32_t& header, double& best) const;
  void Clip();
  void Emit(int32_t a, int32_t b, int32_t c, uint8_t fa, uint8_t fb, uint8_t fc);
  void Join(int32_t cur, int32_t vertex, int32_t header);
  void Unlink(int32_t header);

  const EntRecord& src_;
  const TriangleCallback& cb_;
  EntRecord tri_;
  point extrusion_{0, 0, 0};
  bool slab_ = false;
  std::vector<TriangleRing> rings_;  // the outline, then each void
  point u_{1, 0, 0};
  point v_{0, 1, 0};
  point n_{0, 0, 1};
  point t_{0, 0, 0};
  point area_{0, 0, 0};
  std::vector<TriNode> nodes_;
  int32_t outlineCount_ = 0;
  int32_t voidsLeft_ = 0;
  int32_t nextFree_ = 1;
  int32_t firstVoid_ = 0;
  int32_t lastVoid_ = 0;
  int32_t cur_ = 1;
  int32_t emitted_ = 0;
};

bool Triangulator::ReadRings() {
  const int32_t n = src_.poly.nverts;
  if (n < 1 || n > kPolyMaxVerts) return false;
  TriangleRing outline;
  for (int32_t i = 0; i < n; ++i) {
    const point p = src_.poly.verts[i];  // a copy: the record is packed
    outline.pts.push_back(p);
    outline.flags.push_back(src_.poly.edgeflags[i]);
  }
  rings_.push_back(std::move(outline));
  TKVAddrSpace* space = AddrSpaceFromId(src_.space);
  ChainWalkGuard guard;
  EntRecord v;
  for (lgl_addr at = src_.poly.voidfirst; !isnil(at) && guard.Visit(at) && void_read(v, at, space); at = v.next) {
    const int32_t k = v.poly.nverts;
    if (k < 1 || k > kPolyMaxVerts) continue;
    TriangleRing ring;
    for (int32_t i = 0; i < k; ++i) {
      const point p = v.poly.verts[i];
      ring.pts.push_back(p);
      ring.flags.push_back(v.poly.edgeflags[i]);
    }
    rings_.push_back(std::move(ring));
  }
  return true;
}

void Triangulator::SetUpPlane() {
  const TriangleRing& outline = rings_.front();
  const point raw = PolyAreaNormal(outline.pts.data(), static_cast<int32_t>(outline.pts.size()));
  double len = std::sqrt(TriDot(raw, raw));
  if (len == 0) len = 1;
  n_ = point{raw.x / len, raw.y / len, raw.z / len};
  const double d = -TriDot(raw, outline.pts.back()) / len;
  const double tol = Sv.Get<double>(kSvZeroTolerance);
  if (std::fabs(n_.x) > tol || std::fabs(n_.y) > tol)
    unitvec(-n_.y, n_.x, 0, u_);  // Z x n
  else
    unitvec(n_.z, 0, -n_.x, u_);  // Y x n
  const point w = TriCross(n_, u_);
  unitvec(w.x, w.y, w.z, v_);
  t_ = point{-d * n_.x, -d * n_.y, -d * n_.z};
}

// Removes every node whose predecessor lies within 0.001 of it in plan, in
// one walk round the ring; the ring's start, moved when it was removed.
int32_t Triangulator::CleanRing(int32_t start, int32_t& count) {
  int32_t cur = start;
  const int32_t walk = count;
  for (int32_t step = 0; step < walk && count > 1; ++step) {
    const int32_t nx = N(cur).next;
    if (samepnt2(P(cur), P(nx), kSamePoint)) {
      N(cur).next = N(nx).next;
      --count;
      if (nx == start) start = N(cur).next;
    } else {
      cur = nx;
    }
  }
  return start;
}

// Inside the triangle a, b, c (turning as the outline does) or on its edges.
bool Triangulator::Inside(int32_t a, int32_t b, int32_t c, int32_t k) const {
  const point pa = P(a), pb = P(b), pc = P(c), pk = P(k);
  return TriDot(TriCross(TriSub(pb, pa), TriSub(pk, pa)), area_) >= 0 &&
         TriDot(TriCross(TriSub(pc, pb), TriSub(pk, pb)), area_) >= 0 &&
         TriDot(TriCross(TriSub(pa, pc), TriSub(pk, pc)), area_) >= 0;
}

void Triangulator::Emit(int32_t a, int32_t b, int32_t c, uint8_t fa, uint8_t fb, uint8_t fc) {
  const point w0 = ToWorld(P(a));
  tri_.poly.verts[0] = w0;
  tri_.poly.verts[1] = ToWorld(P(b));
  tri_.poly.verts[2] = ToWorld(P(c));
  tri_.poly.edgeflags[0] = fa;
  tri_.poly.edgeflags[1] = fb;
  tri_.poly.edgeflags[2] = fc;
  tri_.poly.top = slab_ ? point{w0.x + extrusion_.x, w0.y + extrusion_.y, w0.z + extrusion_.z} : point{0, 0, 0};
  ++emitted_;
  cb_(tri_);
}

void Triangulator::Unlink(int32_t header) {
  int32_t prev = 0;
  for (int32_t h = firstVoid_, guard = 0; h != 0 && guard <= static_cast<int32_t>(rings_.size());
       prev = h, h = N(h).vnext, ++guard) {
    if (h != header) continue;
    if (prev == 0)
      firstVoid_ = N(h).vnext;
    else
      N(prev).vnext = N(h).vnext;
    if (lastVoid_ == h) lastVoid_ = prev;
    break;
  }
  --voidsLeft_;
}

// Bridges the void of the header into the outline at cur through the void
// vertex: cur -> vertex, round the void to the vertex's copy, on to cur's
// old next. Emits (cur, old next, vertex) first.
void Triangulator::Join(int32_t cur, int32_t vertex, int32_t header) {
  const int32_t nx = N(cur).next;
  Emit(cur, nx, vertex, N(cur).flag, 0, 0);
  int32_t pred = vertex;
  for (int32_t i = 0; i < N(header).vcount && N(pred).next != vertex; ++i) pred = N(pred).next;
  const int32_t copy = nextFree_++;
  N(copy).p = P(vertex);
  N(copy).twin = vertex;
  N(vertex).twin = copy;
  N(pred).next = copy;
  N(copy).next = nx;
  N(copy).flag = 0;
  N(cur).next = vertex;
  N(cur).flag = 0;
  outlineCount_ += N(header).vcount + 1;
  Unlink(header);
}

int32_t Triangulator::Run(const std::vector<TriangleRing>* given) {
  if (given) {
    for (const TriangleRing& r : *given)
      if (!r.pts.empty() && r.flags.size() == r.pts.size()) rings_.push_back(r);
    if (rings_.empty() || given->front().pts.empty()) return 0;
  } else if (!ReadRings()) {
    return 0;
  }
  for (const TriangleRing& r : rings_)
    for (point p : r.pts)
      if (!TriFinite(p)) return 0;
  slab_ = src_.kind == kEntSlab || src_.poly.isslab != 0;
  if (slab_) {
    const point top = src_.poly.top;
    const point first = src_.poly.verts[0];
    extrusion_ = TriSub(top, first);
  }
  EntInitIn(AddrSpaceFromId(src_.space), tri_, slab_ ? kEntSlab : kEntPolygon, 0);
  ent_props_copy(src_, tri_);
  tri_.poly.nverts = 3;
  tri_.poly.isslab = slab_ ? 1 : 0;
  tri_.poly.voidfirst = NilAddr();
  tri_.poly.voidlast = NilAddr();

  SetUpPlane();
  BuildNodes();
  cur_ = CleanRing(1, outlineCount_);
  for (int32_t h = firstVoid_; h != 0; h = N(h).vnext) N(h).vfirst = CleanRing(N(h).vfirst, N(h).vcount);
  Clip();
  return emitted_;
}

// The outline as nodes 1 .. n, then each void: its header, then its
// vertices, turned to run against the outline.
void Triangulator::BuildNodes() {
  // Room for the outline, every void with its header, and one bridge node
  // per void.
  size_t slots = 1;
  for (const TriangleRing& r : rings_) slots += r.pts.size() + 1;
  nodes_.assign(slots + rings_.size(), TriNode{});

  const TriangleRing& outline = rings_.front();
  const int32_t n = static_cast<int32_t>(outline.pts.size());
  std::vector<point> plane(outline.pts.size());
  for (int32_t i = 0; i < n; ++i) {
    plane[static_cast<size_t>(i)] = ToPlane(outline.pts[static_cast<size_t>(i)]);
    TriNode& node = N(i + 1);
    node.p = plane[static_cast<size_t>(i)];
    node.flag = outline.flags[static_cast<size_t>(i)];
    node.next = i + 1 < n ? i + 2 : 1;
  }
  area_ = PolyAreaNormal(plane.data(), n);
  outlineCount_ = n;
  nextFree_ = n + 1;

  for (size_t r = 1; r < rings_.size(); ++r) {
    const TriangleRing& ring = rings_[r];
    const int32_t k = static_cast<int32_t>(ring.pts.size());
    std::vector<point> pts(ring.pts.size());
    for (int32_t i = 0; i < k; ++i) pts[static_cast<size_t>(i)] = ToPlane(ring.pts[static_cast<size_t>(i)]);
    const bool reverse = TriDot(PolyAreaNormal(pts.data(), k), area_) > 0;
    const int32_t header = nextFree_++;
    const int32_t first = nextFree_;
    for (int32_t i = 0; i < k; ++i) {
      TriNode& node = N(first + i);
      if (reverse) {
        node.p = pts[static_cast<size_t>(k - 1 - i)];
        node.flag = ring.flags[static_cast<size_t>(i < k - 1 ? k - 2 - i : k - 1)];
      } else {
        node.p = pts[static_cast<size_t>(i)];
        node.flag = ring.flags[static_cast<size_t>(i)];
      }
      node.next = i + 1 < k ? first + i + 1 : first;
    }
    nextFree_ += k;
    N(header).vcount = k;
    N(header).vfirst = first;
    if (lastVoid_ == 0)
      firstVoid_ = header;
    else
      N(lastVoid_).vnext = header;
    lastVoid_ = header;
    ++voidsLeft_;
  }

}

// The nearest vertex of the unjoined voids to the line a-b, with its header
// and distance; onlyInside keeps to the vertices inside the corner (a, b,
// c), where ties go to the vertex nearer to a. 0 when there is none.
int32_t Triangulator::NearestVoidVertex(int32_t a, int32_t b, int32_t c, bool onlyInside, int32_t& header,
                                        double& best) const {
  best = kFar;
  int32_t found = 0;
  for (int32_t h = firstVoid_; h != 0; h = N(h).vnext) {
    int32_t k = N(h).vfirst;
    for (int32_t i = 0; i < N(h).vcount; ++i, k = N(k).next) {
      if (onlyInside && !Inside(a, b, c, k)) continue;
      const double d = LineDistance(a, b, k);
      const bool better =
          d < best || (onlyInside && found != 0 && d == best && pnt_dist(P(k), P(a)) < pnt_dist(P(found), P(a)));
      if (!better) continue;
      best = d;
      found = k;
      header = h;
    }
  }
  return found;
}

void Triangulator::Clip() {
  int32_t& cur = cur_;
  int32_t step = 1;
  while (outlineCount_ > 3 || voidsLeft_ > 0) {
    if (outlineCount_ > 3) {
      ++step;
      const int32_t nx = N(cur).next;
      const int32_t af = N(nx).next;
      const point turn = TriCross(TriSub(P(nx), P(cur)), TriSub(P(af), P(nx)));
      bool moved = true;
      if (TriDot(turn, area_) > 0) {
        double bestOutline = kFar;
        bool outlineInside = false;
        int32_t k = N(af).next;
        for (int32_t i = 0; i < outlineCount_ && k != cur; ++i, k = N(k).next) {
          const int32_t tw = N(k).twin;
          if (tw != 0 && (tw == cur || tw == nx || tw == af)) continue;
          if (!Inside(cur, nx, af, k)) continue;
          const double d = LineDistance(cur, nx, k);
          if (d < bestOutline) bestOutline = d;
          outlineInside = true;
        }
        int32_t header = 0;
        double bestVoid = kFar;
        const int32_t vertex = NearestVoidVertex(cur, nx, af, true, header, bestVoid);
        if (!outlineInside || !(bestOutline < bestVoid)) {
          if (vertex != 0) {
            Join(cur, vertex, header);
          } else {
            Emit(cur, nx, af, N(cur).flag, N(nx).flag, 0);
            N(cur).next = af;
            N(cur).flag = 0;
            --outlineCount_;
          }
          step = 1;
          moved = false;
        }
      }
      if (moved) {
        cur = N(cur).next;
        // Also when every convex corner is blocked (a crossing outline):
        // a full round without an ear ends the clipping.
        if (step > outlineCount_) {
          wrterri(kMsgTriangulateNoEar, true);
          return;
        }
      }
    } else {
      if (outlineCount_ < 3) break;
      int32_t header = 0;
      const int32_t nx = N(cur).next;
      double best = kFar;
      const int32_t vertex = NearestVoidVertex(cur, nx, 0, false, header, best);
      if (vertex == 0) break;
      Join(cur, vertex, header);
    }
  }
  if (outlineCount_ != 3) {
    wrterri(kMsgTriangulateUnfinished, true);
    return;
  }
  const int32_t nx = N(cur).next;
  const int32_t af = N(nx).next;
  Emit(cur, nx, af, N(cur).flag, N(nx).flag, N(af).flag);
}

}  // namespace

point PolyAreaNormal(const point* vertices, int32_t count) {
  point s{0, 0, 0};
  if (!vertices || count < 1) return s;
  for (int32_t i = 0; i < count; ++i) {
    const point p = vertices[i];
    const point q = vertices[i == 0 ? count - 1 : i - 1];
    s.x += (q.z + p.z) * (q.y - p.y);
    s.y += (q.x + p.x) * (q.z - p.z);
    s.z += (q.y + p.y) * (q.x - p.x);
  }
  return point{s.x * 0.5, s.y * 0.5, s.z * 0.5};
}

int32_t Triangulate(const EntRecord& polygon, const TriangleCallback& cb) {
  if (!cb || (polygon.kind != kEntPolygon && polygon.kind != kEntSlab)) return 0;
  auto work = std::make_unique<Triangulator>(polygon, cb);
  return work->Run(nullptr);
}

int32_t TriangulateRings(const EntRecord& source, const std::vector<TriangleRing>& rings, const TriangleCallback& cb) {
  if (!cb || rings.empty()) return 0;
  auto work = std::make_unique<Triangulator>(source, cb);
  return work->Run(&rings);
}

}  // namespace krvn
