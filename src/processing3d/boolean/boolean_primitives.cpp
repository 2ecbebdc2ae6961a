// Vertices, faces, lines and segments of the solid Boolean modeller.
#include "processing3d/boolean/boolean_primitives.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace krvn {

namespace {

inline point Sub(point a, point b) { return point{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline point Add(point a, point b) { return point{a.x + b.x, a.y + b.y, a.z + b.z}; }
inline point Mul(point a, double s) { return point{a.x * s, a.y * s, a.z * s}; }
inline double Dot(point a, point b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline point Cross(point a, point b) { return point{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double Len(point a) { return std::sqrt(Dot(a, a)); }
// A vector of length at most 1e-12 stays as it is.
inline point Unit(point a) {
  const double l = Len(a);
  return l > 1e-12 ? Mul(a, 1.0 / l) : a;
}
inline double Coord(point p, int i) { return i == 0 ? p.x : i == 1 ? p.y : p.z; }

int32_t CompareAxis(double d) { return d >= 0 ? 1 : -1; }

}  // namespace

// ---- vertices ------------------------------------------------------------------------

void TKVVertex::AddAdjacent(TKVVertex* v) {
  // Most vertices of a triangle mesh have about six neighbours.
  if (adjacent.empty()) adjacent.reserve(8);
  if (std::find(adjacent.begin(), adjacent.end(), v) == adjacent.end()) adjacent.push_back(v);
}

void TKVVertex::Mark(int32_t s) {
  status = static_cast<uint16_t>(s);
  // Spreading "unknown" over unknown vertices changes nothing (and would
  // never end).
  if (s == kVertUnknown) return;
  struct Frame {
    TKVVertex* v;
    size_t next;
  };
  std::vector<Frame> stack;
  stack.push_back({this, 0});
  while (!stack.empty()) {
    Frame& f = stack.back();
    TKVVertex* found = nullptr;
    while (f.next < f.v->adjacent.size()) {
      TKVVertex* a = f.v->adjacent[f.next++];
      if (a->status == kVertUnknown) {
        found = a;
        break;
      }
    }
    if (!found) {
      stack.pop_back();
      continue;
    }
    found->status = static_cast<uint16_t>(s);
    stack.push_back({found, 0});
  }
}

int32_t CompareVertices(point a, uint16_t tagA, point b, uint16_t tagB) {
  const double dx = a.x - b.x;
  if (std::fabs(dx) >= kBoolVertexTol) return CompareAxis(dx);
  const double dy = a.y - b.y;
  if (std::fabs(dy) >= kBoolVertexTol) return CompareAxis(dy);
  const double dz = a.z - b.z;
  if (std::fabs(dz) >= kBoolVertexTol) return CompareAxis(dz);
  if (tagA == tagB) return 0;
  return tagA < tagB ? -1 : 1;
}

// ---- faces -------------------------------------------------------------------------------

void TKVFace::ComputePlaneData() {
  const point p1 = c1->position, p2 = c2->position, p3 = c3->position;
  normal = Unit(Cross(Sub(p2, p1), Sub(p3, p1)));
  bmin = bmax = p1;
  for (point p : {p2, p3}) {
    bmin = point{std::min(bmin.x, p.x), std::min(bmin.y, p.y), std::min(bmin.z, p.z)};
    bmax = point{std::max(bmax.x, p.x), std::max(bmax.y, p.y), std::max(bmax.z, p.z)};
  }
  centre = Mul(Add(Add(p1, p2), p3), 0.3333333333333333);
}

bool TKVFace::SameAs(const TKVFace& o) const {
  if (c1 == o.c1) return (c2 == o.c2 && c3 == o.c3) || (c2 == o.c3 && c3 == o.c2);
  if (c1 == o.c2) return (c2 == o.c1 && c3 == o.c3) || (c2 == o.c3 && c3 == o.c1);
  if (c1 == o.c3) return (c2 == o.c1 && c3 == o.c2) || (c2 == o.c2 && c3 == o.c1);
  return false;
}

void TKVFace::Invert() {
  std::swap(c1, c2);
  normal = Mul(normal, -1.0);
}

bool TKVFace::ClassifyByVertices() {
  for (const TKVVertex* v : {c1, c2, c3}) {
    if (v->status == kVertInside || v->status == kVertOutside) {
      status = v->status;
      return true;
    }
  }
  return false;
}

double TKVFace::Area() const {
  return 0.5 * Len(Cross(Sub(c2->position, c1->position), Sub(c3->position, c1->position)));
}

int32_t BoolEdgePosition(point p, point a, point b, int u, int w) {
  const double au = Coord(a, u), bu = Coord(b, u), pu = Coord(p, u);
  if (std::fabs(au - bu) <= kBoolTol) return kEdgeNone;
  if (pu < std::min(au, bu) || pu > std::max(au, bu)) return kEdgeNone;
  const double aw = Coord(a, w), bw = Coord(b, w), pw = Coord(p, w);
  const double k = (bw - aw) / (bu - au);
  const double we = k * pu + (aw - k * au);
  if (we > pw + kBoolTol) return kEdgeAbove;
  if (we < pw - kBoolTol) return kEdgeBelow;
  return kEdgeOn;
}

bool TKVFace::ContainsPoint(point p) const {
  int u = 0, w = 1;
  if (std::fabs(normal.x) > kBoolTol) {
    u = 1;
    w = 2;
  } else if (std::fabs(normal.y) > kBoolTol) {
    u = 0;
    w = 2;
  }
  bool above = false, below = false;
  const TKVVertex* edges[3][2] = {{c1, c2}, {c2, c3}, {c3, c1}};
  for (const auto& e : edges) {
    const int32_t r = BoolEdgePosition(p, e[0]->position, e[1]->position, u, w);
    if (r == kEdgeOn) return true;
    if (r == kEdgeAbove) above = true;
    if (r == kEdgeBelow) below = true;
  }
  return above && below;
}

void TKVFace::ScaleCache(double f) {
  bmin = Mul(bmin, f);
  bmax = Mul(bmax, f);
  centre = Mul(centre, f);
}

// ---- lines -------------------------------------------------------------------------------

TKVLine::TKVLine(point direction, point p) : pt(p), dir(Unit(direction)) {}

TKVLine TKVLine::CreateFromFaces(const TKVFace& f1, const TKVFace& f2) {
  TKVLine l;
  const point n1 = f1.normal, n2 = f2.normal;
  const point d = Cross(n1, n2);
  if (Len(d) >= kBoolTol) {
    const double d1 = -Dot(n1, f1.c1->position);
    const double d2 = -Dot(n2, f2.c1->position);
    if (std::fabs(d.x) > kBoolTol)
      l.pt = point{0, (d2 * n1.z - d1 * n2.z) / d.x, (d1 * n2.y - d2 * n1.y) / d.x};
    else if (std::fabs(d.y) > kBoolTol)
      l.pt = point{(d1 * n2.z - d2 * n1.z) / d.y, 0, (d2 * n1.x - d1 * n2.x) / d.y};
    else
      l.pt = point{(d2 * n1.y - d1 * n2.y) / d.z, (d1 * n2.x - d2 * n1.x) / d.z, 0};
  }
  l.dir = Unit(d);
  return l;
}

double TKVLine::SignedDistance(point p) const {
  const point v = Sub(p, pt);
  const double l = Len(v);
  if (l != 0 && Dot(Unit(v), dir) < 0) return -l;
  return l;
}

bool TKVLine::IntersectLine(const TKVLine& o, point& q) const {
  const point p = pt, d = dir, pp = o.pt, e = o.dir;
  double t;
  const double D1 = d.y * e.x - d.x * e.y;
  const double D2 = -d.x * e.z + d.z * e.x;
  const double D3 = -d.z * e.y + d.y * e.z;
  if (std::fabs(D1) > kBoolTol)
    t = (-p.y * e.x + pp.y * e.x + e.y * p.x - e.y * pp.x) / D1;
  else if (std::fabs(D2) > kBoolTol)
    t = -(-e.z * p.x + e.z * pp.x + e.x * p.z - e.x * pp.z) / D2;
  else if (std::fabs(D3) > kBoolTol)
    t = (e.y * p.z - e.y * pp.z - e.z * p.y + e.z * pp.y) / D3;
  else
    return false;
  q = Add(p, Mul(d, t));
  return true;
}

bool TKVLine::IntersectPlane(point n, point r, point& q) const {
  const double den = Dot(n, dir);
  const double num = Dot(n, pt) - Dot(n, r);
  if (std::fabs(den) >= kBoolTol) {
    q = Add(pt, Mul(dir, -num / den));
    return true;
  }
  if (std::fabs(num) < kBoolTol) {
    q = pt;
    return true;
  }
  return false;
}

void TKVLine::PerturbDirection(std::mt19937& random) {
  std::uniform_real_distribution<double> r(0.0, 1.0);
  dir.x += r(random) * kBoolPerturb;
  dir.y += r(random) * kBoolPerturb;
  dir.z += r(random) * kBoolPerturb;
}

// ---- segments ----------------------------------------------------------------------------

void TKVSegment::Create(const TKVLine& l, const TKVFace& f, int32_t s1, int32_t s2, int32_t s3) {
  line = &l;
  endCount = 0;
  if (s1 == 0) {
    SetVertexEnd(f.c1);
    if (s2 == s3) SetVertexEnd(f.c1);
  }
  if (s2 == 0) {
    SetVertexEnd(f.c2);
    if (s1 == s3) SetVertexEnd(f.c2);
  }
  if (s3 == 0) {
    SetVertexEnd(f.c3);
    if (s1 == s2) SetVertexEnd(f.c3);
  }
  if (endCount != 2) {
    if ((s1 == 1 && s2 == -1) || (s1 == -1 && s2 == 1)) SetEdgeEnd(f.c1, f.c2);
    if ((s2 == 1 && s3 == -1) || (s2 == -1 && s3 == 1)) SetEdgeEnd(f.c2, f.c3);
    if ((s3 == 1 && s1 == -1) || (s3 == -1 && s1 == 1)) SetEdgeEnd(f.c3, f.c1);
  }
}

bool TKVSegment::SetVertexEnd(TKVVertex* v) {
  if (endCount == 0) {
    startVertex = v;
    startKind = kSegVertex;
    startDist = line->SignedDistance(v->position);
    startPos = v->position;
    endCount = 1;
    return true;
  }
  if (endCount == 1) {
    endVertex = v;
    endKind = kSegVertex;
    endDist = line->SignedDistance(v->position);
    endPos = v->position;
    endCount = 2;
    if (startVertex == endVertex)
      middleKind = kSegVertex;
    else if (startKind == kSegVertex)
      middleKind = kSegEdge;
    if (startDist > endDist) SwapEnds();
    return true;
  }
  return false;
}

bool TKVSegment::SetEdgeEnd(TKVVertex* a, TKVVertex* b) {
  if (endCount >= 2) return false;
  const TKVLine edge(Sub(b->position, a->position), a->position);
  if (endCount == 0) {
    startVertex = a;
    startKind = kSegEdge;
    line->IntersectLine(edge, startPos);
    startDist = line->SignedDistance(startPos);
    middleKind = kSegFace;
    endCount = 1;
    return true;
  }
  endVertex = a;
  endKind = kSegEdge;
  line->IntersectLine(edge, endPos);
  endDist = line->SignedDistance(endPos);
  middleKind = kSegFace;
  endCount = 2;
  if (startDist > endDist) SwapEnds();
  return true;
}

void TKVSegment::SwapEnds() {
  std::swap(startDist, endDist);
  std::swap(startKind, endKind);
  std::swap(startVertex, endVertex);
  std::swap(startPos, endPos);
}

bool TKVSegment::Overlaps(const TKVSegment& o) const {
  return !(o.startDist + kBoolTol > endDist || startDist + kBoolTol > o.endDist);
}

// ---- properties ----------------------------------------------------------------------------

int32_t TPolyInfoList::Find(TKVAddrSpace* space, int16_t colour, int16_t material, lgl_addr entity) {
  for (size_t i = 0; i < items_.size(); ++i) {
    const TPolyInfo& p = *items_[i];
    if (p.space == space && p.colour == colour && p.material == material && p.entity.page == entity.page &&
        p.entity.offset == entity.offset)
      return static_cast<int32_t>(i);
  }
  auto p = std::make_unique<TPolyInfo>();
  p->space = space;
  p->colour = colour;
  p->material = material;
  p->layer = currentLayer;
  p->entity = entity;
  items_.push_back(std::move(p));
  return Count() - 1;
}

}  // namespace krvn
