// The background writer of the cut.
#include "processing3d/section/section_background.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include "geometry/matrix.h"
#include "processing3d/section/section_files.h"

namespace krvn {

namespace {

constexpr double kBgSame = 1e-12;
// Two made vertices this close are one (the same crossing reached from
// both edges of a line).
constexpr double kBgDuplicate = 1e-9;
// A crossing this near a diagonal's own end, on an edge meeting there, is
// the corner itself and no crossing.
constexpr double kBgCornerNear = 0.01;
// Below the cut plane by this much even where a vertex lies in it.
constexpr double kBgDepthGap = 0.1;

bool Same(point a, point b) {
  return std::fabs(a.x - b.x) <= kBgDuplicate && std::fabs(a.y - b.y) <= kBgDuplicate &&
         std::fabs(a.z - b.z) <= kBgDuplicate;
}

struct BgRing {
  std::vector<point> v;
  std::vector<uint8_t> f;  // the flag of the edge from each vertex to the next

  void Push(point p, uint8_t flag) {
    // A vertex on the clip line comes out twice: keep one, with the flag
    // of the edge that really leaves it.
    if (!v.empty() && Same(v.back(), p)) {
      f.back() = flag;
      return;
    }
    v.push_back(p);
    f.push_back(flag);
  }
  void CloseUp() {
    if (v.size() > 1 && Same(v.back(), v.front())) {
      v.pop_back();
      f.pop_back();
    }
  }
};

// Keeps the part of the ring where side() is at least 0. A vertex made
// where an edge crosses lies on that edge (x, y and z interpolated along
// it) and takes that edge's flag.
template <typename Side>
BgRing ClipRing(const BgRing& in, Side side) {
  BgRing out;
  const size_t n = in.v.size();
  for (size_t i = 0; i < n; ++i) {
    const point a = in.v[i], b = in.v[(i + 1) % n];
    const double da = side(a), db = side(b);
    if (da >= 0) out.Push(a, in.f[i]);
    if ((da >= 0) != (db >= 0)) {
      const double t = da / (da - db);
      out.Push(point{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)}, in.f[i]);
    }
  }
  out.CloseUp();
  return out;
}

// The two coordinates in which the polygon has its area: the axis its
// normal leans on most is dropped.
void ProjectionAxes(const point* v, int32_t n, int& u, int& w) {
  double nx = 0, ny = 0, nz = 0;
  for (int32_t i = 0; i < n; ++i) {
    const point a = v[i], b = v[(i + 1) % n];
    nx += (a.y - b.y) * (a.z + b.z);
    ny += (a.z - b.z) * (a.x + b.x);
    nz += (a.x - b.x) * (a.y + b.y);
  }
  nx = std::fabs(nx), ny = std::fabs(ny), nz = std::fabs(nz);
  if (nz >= nx && nz >= ny) {
    u = 0, w = 1;
  } else if (ny >= nx) {
    u = 0, w = 2;
  } else {
    u = 1, w = 2;
  }
}

double Axis(point p, int k) { return k == 0 ? p.x : (k == 1 ? p.y : p.z); }

// Whether the diagonal from vertex i to vertex j crosses an edge of the
// polygon, in the polygon's own plane.
bool DiagonalCrosses(const point* v, int32_t n, int32_t i, int32_t j, int u, int w) {
  const double px = Axis(v[i], u), py = Axis(v[i], w);
  const double dx = Axis(v[j], u) - px, dy = Axis(v[j], w) - py;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t l = (k + 1) % n;
    const double qx = Axis(v[k], u), qy = Axis(v[k], w);
    const double ex = Axis(v[l], u) - qx, ey = Axis(v[l], w) - qy;
    const double den = dx * ey - dy * ex;
    const double rx = qx - px, ry = qy - py;
    point at;
    if (std::fabs(den) <= kBgSame) {
      // Parallel: only an overlap along the same line meets.
      if (std::fabs(rx * dy - ry * dx) > kBgSame * (std::fabs(dx) + std::fabs(dy) + 1)) continue;
      const double len2 = dx * dx + dy * dy;
      if (len2 <= 0) continue;
      const double t0 = (rx * dx + ry * dy) / len2, t1 = ((rx + ex) * dx + (ry + ey) * dy) / len2;
      if (std::max(t0, t1) < -kBgSame || std::min(t0, t1) > 1 + kBgSame) continue;
      const double t = std::clamp((t0 + t1) / 2, 0.0, 1.0);
      at = point{px + t * dx, py + t * dy, 0};
    } else {
      const double t = (rx * ey - ry * ex) / den;
      const double s = (rx * dy - ry * dx) / den;
      if (t < -kBgSame || t > 1 + kBgSame || s < -kBgSame || s > 1 + kBgSame) continue;
      at = point{px + t * dx, py + t * dy, 0};
    }
    // On an edge that meets the diagonal's end, a crossing at that end is
    // the shared corner.
    bool corner = false;
    for (const int32_t end : {i, j}) {
      if (k != end && l != end) continue;
      const double cx = Axis(v[end], u) - at.x, cy = Axis(v[end], w) - at.y;
      if (cx * cx + cy * cy <= kBgCornerNear * kBgCornerNear) corner = true;
    }
    if (!corner) return true;
  }
  return false;
}

// Vertices i to j (forward, both included); the closing edge j-i is the
// diagonal and is not drawn.
void WritePart(const point* v, const uint8_t* edges, int32_t n, int32_t i, int32_t j, int32_t colour, bool isVoid,
               bool whole, SectionPass& pass) {
  point part[kSecBgndPartMax];
  uint8_t flags[kSecBgndPartMax];
  int32_t m = 0;
  for (int32_t k = i;; k = (k + 1) % n) {
    part[m] = v[k];
    flags[m] = edges[k];
    ++m;
    if (k == j) break;
  }
  flags[m - 1] = 0;
  SectionBgPolygon(m, part, flags, colour, isVoid, whole, pass);
}

}  // namespace

void SectionBgPolygon(int32_t count, const point* verts, const uint8_t* edges, int32_t colour, bool isVoid,
                      bool whole, SectionPass& pass) {
  if (!pass.background.IsOpen() || count < 1) return;
  auto r = std::make_unique<SectBgndPolygon>();
  r->count = std::min(count, kSecBgndVerts);
  if (pass.s.BackgroundOnly) {
    const mat4 frame = pass.s.SectionMatrix;
    if (!pass.bgInverseSet || std::memcmp(&frame, &pass.bgFrame, sizeof frame) != 0) {
      double det = 0;
      bool singular = false;
      mat_invert_det(frame, pass.bgInverse, det, singular);
      if (singular) setident(pass.bgInverse);
      pass.bgFrame = frame;
      pass.bgInverseSet = true;
    }
    for (int32_t i = 0; i < r->count; ++i) pnt_xform(verts[i], r->verts[i], pass.bgInverse);
  } else {
    for (int32_t i = 0; i < r->count; ++i) {
      const point p = verts[i];
      r->verts[i] = point{-p.y, p.z, pass.bgStartX - p.x - kBgDepthGap};
    }
  }
  std::copy(edges, edges + r->count, r->edges);
  r->whole = whole ? 1 : 0;
  r->isVoid = isVoid ? 1 : 0;
  r->colour = colour;
  std::vector<uint8_t> buf(kSecBgndSize);
  EncodeSecBgnd(*r, buf.data());
  pass.background.Write(buf.data());
}

void SectionBgSplit(int32_t count, const point* verts, const uint8_t* edges, int32_t colour, bool isVoid,
                    SectionPass& pass) {
  const int32_t n = count;
  if (n <= kSecBgndWholeMax) {
    SectionBgPolygon(n, verts, edges, colour, isVoid, true, pass);
    return;
  }
  if (n > kSecBgndSplitMax) return;
  int u = 0, w = 1;
  ProjectionAxes(verts, n, u, w);
  std::vector<int32_t> ends;
  for (int32_t i = 0; i < n; ++i) {
    ends.clear();
    for (int32_t step = 2; step <= n - 2; ++step) {
      const int32_t first = step + 1, second = n - step + 1;  // vertices of each part
      if (first <= kSecBgndPartMax && second <= kSecBgndPartMax) ends.push_back((i + step) % n);
    }
    const point a = verts[i];
    auto dist2 = [&](int32_t j) {
      const point b = verts[j];
      return (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z);
    };
    std::stable_sort(ends.begin(), ends.end(), [&](int32_t p, int32_t q) { return dist2(p) < dist2(q); });
    for (const int32_t j : ends) {
      if (DiagonalCrosses(verts, n, i, j, u, w)) continue;
      WritePart(verts, edges, n, i, j, colour, isVoid, true, pass);
      WritePart(verts, edges, n, j, i, colour, isVoid, false, pass);
      return;
    }
  }
}

bool SectionBgPart(point S, point E, int32_t count, const point* verts, const uint8_t* edges, bool isVoid,
                   SectionPass& pass) {
  if (!pass.background.IsOpen() || count < 1) return false;
  pass.bgStartX = S.x;
  double minX = verts[0].x, minY = verts[0].y, maxY = verts[0].y;
  for (int32_t i = 1; i < count; ++i) {
    minX = std::min(minX, verts[i].x);
    minY = std::min(minY, verts[i].y);
    maxY = std::max(maxY, verts[i].y);
  }
  const double pieceMinY = std::min(S.y, E.y), pieceMaxY = std::max(S.y, E.y);
  if (pieceMinY <= minY && pieceMaxY >= maxY && minX > std::max(S.x, E.x)) {
    SectionBgPolygon(count, verts, edges, pass.colour, isVoid, true, pass);
    return true;
  }
  // The start is the end with the larger y; the band lies between the two.
  const point from = S.y >= E.y ? S : E, to = S.y >= E.y ? E : S;
  BgRing ring;
  ring.v.assign(verts, verts + count);
  ring.f.assign(edges, edges + count);
  ring = ClipRing(ring, [&](point p) { return from.y - p.y; });
  ring = ClipRing(ring, [&](point p) { return p.y - to.y; });
  // The far side of the piece's line: cross product of piece and vertex
  // at least 0.
  const double lx = to.x - from.x, ly = to.y - from.y;
  auto far = [&](point p) { return lx * (p.y - from.y) - ly * (p.x - from.x); };
  if (std::any_of(ring.v.begin(), ring.v.end(), [&](point p) { return far(p) < 0; })) ring = ClipRing(ring, far);
  const int32_t m = static_cast<int32_t>(ring.v.size());
  if (m < std::min(count, 3)) return false;
  for (uint8_t& flag : ring.f) flag = flag != 0 ? 1 : 0;
  SectionBgSplit(m, ring.v.data(), ring.f.data(), pass.colour, isVoid, pass);
  return false;
}

}  // namespace krvn
