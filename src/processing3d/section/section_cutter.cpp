// The polygon cutter and the assembly of the cut segments.
#include "processing3d/section/section_cutter.h"

#include <algorithm>
#include <cmath>
#include <list>

#include "core/math_constants.h"
#include "database/blocks.h"
#include "database/entity_voids.h"
#include "geometry/poly_location.h"
#include "processing3d/section/section_background.h"

namespace krvn {

namespace {

constexpr double kSame = 1e-12;
constexpr double kParallel = 1e-24;
constexpr double kOnLine = 0.001;
constexpr double kJoin = 0.1;
constexpr double kVerticalArea = 200;
constexpr double kAngleSame = 1e-6;
constexpr int32_t kMaxVoids = 4096;

bool SamePoint(point a, point b) {
  return std::fabs(a.x - b.x) <= kSame && std::fabs(a.y - b.y) <= kSame && std::fabs(a.z - b.z) <= kSame;
}

// Squared plan distance of p from the line through a and b.
double LineDist2(point p, point a, point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  if (len2 <= 0) return (p.x - a.x) * (p.x - a.x) + (p.y - a.y) * (p.y - a.y);
  const double c = dx * (p.y - a.y) - dy * (p.x - a.x);
  return c * c / len2;
}

// Squared plan distance of p from the segment a-b.
double SegDist2(point p, point a, point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double qx = a.x + t * dx - p.x, qy = a.y + t * dy - p.y;
  return qx * qx + qy * qy;
}

// Where p lies along S-E in plan: 0 at S, 1 at E.
double PieceParam(point p, point S, point E) {
  const double dx = E.x - S.x, dy = E.y - S.y;
  const double len2 = dx * dx + dy * dy;
  return len2 > 0 ? ((p.x - S.x) * dx + (p.y - S.y) * dy) / len2 : 0;
}

// The z at the plan position of `at` along the edge a-b: by x when the edge
// runs more in x than in y, else by y; a's z when the edge has no extent.
double ZAlong(point a, point b, point at) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  if (std::fabs(dx) >= std::fabs(dy)) {
    if (std::fabs(dx) <= kSame) return a.z;
    return a.z + (at.x - a.x) / dx * (b.z - a.z);
  }
  return a.z + (at.y - a.y) / dy * (b.z - a.z);
}

// The plan crossing of the edge a-b with the line through S and E, on the
// edge (ends included).
bool EdgeCut(point a, point b, point S, point E, point& out) {
  const double ex = b.x - a.x, ey = b.y - a.y;
  const double lx = E.x - S.x, ly = E.y - S.y;
  const double den = ex * ly - ey * lx;
  if (std::fabs(den) < kParallel) return false;
  const double t = ((S.x - a.x) * ly - (S.y - a.y) * lx) / den;
  if (t < -kSame || t > 1 + kSame) return false;
  out.x = a.x + t * ex;
  out.y = a.y + t * ey;
  out.z = ZAlong(a, b, out);
  return true;
}

// The cut points of one ring: the set grows as far as the ring needs (a
// polygon with voids may give more than one ring's worth).
void RingCuts(const point* v, int32_t n, point S, point E, std::vector<point>& pts) {
  auto add = [&pts](point p) {
    for (const point& q : pts)
      if (SamePoint(p, q)) return;
    pts.push_back(p);
  };
  const double lx = E.x - S.x, ly = E.y - S.y;
  const double len2 = lx * lx + ly * ly;
  // Squared distance from the piece's line below kOnLine, without a
  // division per vertex.
  auto onLine = [&](point p) {
    const double c = lx * (p.y - S.y) - ly * (p.x - S.x);
    return c * c < kOnLine * len2;
  };
  for (int32_t i = 0; i < n; ++i) {
    const point a = v[i], b = v[(i + 1) % n];
    if (onLine(a) && onLine(b)) {
      add(a);
      add(b);
      continue;
    }
    point c;
    if (EdgeCut(a, b, S, E, c)) add(c);
  }
}

point Section2D(point p) { return point{-p.y, p.z, 0}; }

// The z of the polygon's plane over the plan point; false for a vertical
// polygon.
bool PlaneZ(const SectPolygon& poly, point p, double& z) {
  point N{0, 0, 0};
  for (int32_t i = 0; i < poly.count; ++i) {
    const point a = poly.v[i], b = poly.v[(i + 1) % poly.count];
    N.x += (a.y - b.y) * (a.z + b.z);
    N.y += (a.z - b.z) * (a.x + b.x);
    N.z += (a.x - b.x) * (a.y + b.y);
  }
  if (std::fabs(N.z) < kSame) return false;
  const point o = poly.v[0];
  z = o.z - (N.x * (p.x - o.x) + N.y * (p.y - o.y)) / N.z;
  return true;
}

}  // namespace

void SectPolygon::Extents() {
  if (count <= 0) {
    min = max = point{0, 0, 0};
    return;
  }
  min = max = v[0];
  for (int32_t i = 1; i < count; ++i) {
    const point q = v[i];
    min.x = std::min(min.x, q.x);
    min.y = std::min(min.y, q.y);
    min.z = std::min(min.z, q.z);
    max.x = std::max(max.x, q.x);
    max.y = std::max(max.y, q.y);
    max.z = std::max(max.z, q.z);
  }
}

int32_t SectionPointInPolygon(point p, bool zCheck, const SectPolygon& poly) {
  const int32_t n = poly.count;
  if (n < 3) return -1;
  // A corner that turns in plan; without one the polygon stands upright.
  double area2 = 0;
  for (int32_t i = 0; i < n; ++i) {
    const point a = poly.v[i], b = poly.v[(i + 1) % n], c = poly.v[(i + 2) % n];
    const double cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
    if (std::fabs(cross) >= kSame) {
      area2 = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
      break;
    }
  }
  bool plan = std::fabs(area2) > kVerticalArea;
  if (!plan) {
    const point mn = poly.min, mx = poly.max;
    if (mx.x - mn.x <= kSame && mx.y - mn.y <= kSame) {
      const bool on = std::fabs(p.x - mn.x) <= kSame && std::fabs(p.y - mn.y) <= kSame;
      return on && p.z >= mn.z - kSame && p.z <= mx.z + kSame ? 1 : -1;
    }
    bool level = true;
    for (int32_t i = 1; i < n && level; ++i) level = std::fabs(poly.v[i].z - poly.v[0].z) <= kSame;
    plan = level;
  }
  if (plan) {
    const point mn = poly.min, mx = poly.max;
    const int32_t r = pnt_in_poly(p, poly.v, n, &mn, &mx);
    if (r < 0 || !zCheck) return r;
    double z = 0;
    if (PlaneZ(poly, p, z) && std::fabs(p.z - z) > kJoin) return -1;
    return r;
  }
  // Upright: turn the last edge that has a plan length onto X, then tilt by
  // 45 degrees about X, so that the polygon has an area in plan.
  double angle = 0;
  for (int32_t i = n - 1; i >= 0; --i) {
    const point a = poly.v[i], b = poly.v[(i + 1) % n];
    if (std::hypot(b.x - a.x, b.y - a.y) > kSame) {
      angle = std::atan2(b.y - a.y, b.x - a.x);
      break;
    }
  }
  mat4 m;
  setrotate(m, -angle, 2);
  catrotate(m, kPi / 4, 0);
  std::vector<point> turned(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) pnt_xform(poly.v[i], turned[static_cast<size_t>(i)], m);
  point q;
  pnt_xform(p, q, m);
  point mn = turned[0], mx = turned[0];
  for (const point& t : turned) {
    mn.x = std::min(mn.x, t.x), mn.y = std::min(mn.y, t.y);
    mx.x = std::max(mx.x, t.x), mx.y = std::max(mx.y, t.y);
  }
  mn.x -= kSame, mn.y -= kSame, mx.x += kSame, mx.y += kSame;
  return pnt_in_poly(q, turned.data(), n, &mn, &mx);
}

void SectionCutPolygon(point S, point E, int32_t count, bool isVoid, SectionPass& pass, const uint8_t* edges,
                       const point* verts) {
  if (std::fabs(S.y - E.y) <= kSame || count < 1) return;
  const int32_t n = std::min(count, kSectPolyVerts);
  // The extents test: nothing far from the piece reaches the edge loop.
  double maxX = verts[0].x, minY = verts[0].y, maxY = verts[0].y;
  for (int32_t i = 1; i < n; ++i) {
    maxX = std::max(maxX, verts[i].x);
    minY = std::min(minY, verts[i].y);
    maxY = std::max(maxY, verts[i].y);
  }
  const double pieceMinX = std::min(S.x, E.x);
  const double pieceMinY = std::min(S.y, E.y), pieceMaxY = std::max(S.y, E.y);
  if (maxX < pieceMinX || maxY < pieceMinY || minY > pieceMaxY) return;
  // The part beyond the cut belongs to the background view; a polygon
  // wholly beyond cannot be cut as well.
  if (pass.background.IsOpen() && SectionBgPart(S, E, n, verts, edges, isVoid, pass)) return;
  if (isVoid) return;

  std::vector<point> pts;
  RingCuts(verts, n, S, E, pts);
  const bool withVoids = !pass.voids.empty();
  for (const auto& v : pass.voids) RingCuts(v->v, v->count, S, E, pts);

  if (pts.size() == 1) {
    const double t = PieceParam(pts[0], S, E);
    if (t >= -kSame && t <= 1 + kSame) {
      SectLine r;
      r.start = r.end = Section2D(pts[0]);
      pass.segments.push_back(r);
    }
    return;
  }
  if (pts.size() < 2) return;
  SectPolygon poly;
  poly.count = n;
  std::copy(verts, verts + n, poly.v);
  poly.Extents();
  // By the distance from S: neighbour swaps until none is needed.
  auto d2 = [&S](point p) { return (p.x - S.x) * (p.x - S.x) + (p.y - S.y) * (p.y - S.y) + (p.z - S.z) * (p.z - S.z); };
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (size_t i = 0; i + 1 < pts.size(); ++i)
      if (d2(pts[i]) > d2(pts[i + 1])) {
        std::swap(pts[i], pts[i + 1]);
        swapped = true;
      }
  }
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    point P = pts[i], Q = pts[i + 1];
    const point mid{(P.x + Q.x) / 2, (P.y + Q.y) / 2, (P.z + Q.z) / 2};
    if (SectionPointInPolygon(mid, false, poly) < 0) continue;
    bool inVoid = false;
    if (withVoids)
      for (const auto& v : pass.voids)
        if (SectionPointInPolygon(mid, true, *v) >= 0) {
          inVoid = true;
          break;
        }
    if (inVoid) continue;
    const double tp = PieceParam(P, S, E), tq = PieceParam(Q, S, E);
    const int cp = tp < -kSame ? -1 : (tp > 1 + kSame ? 1 : 0);
    const int cq = tq < -kSame ? -1 : (tq > 1 + kSame ? 1 : 0);
    if (cp != 0 && cp == cq) continue;
    const point from = P, to = Q;
    auto clip = [&](point& X, int c) {
      if (c == 0) return;
      const point end = c < 0 ? S : E;
      X.x = end.x;
      X.y = end.y;
      X.z = ZAlong(from, to, end);
    };
    clip(P, cp);
    clip(Q, cq);
    SectLine r;
    r.start = Section2D(P);
    r.end = Section2D(Q);
    pass.segments.push_back(r);
  }
}

namespace {

void ToFrame(const EntRecord& ring, const mat4& m, SectPolygon& out, point shift) {
  const int32_t stored = ring.poly.nverts;  // read out of the packed record
  const int32_t n = std::clamp<int32_t>(stored, 0, kSectPolyVerts);
  out.count = n;
  for (int32_t i = 0; i < n; ++i) {
    point v = ring.poly.verts[i];
    v.x += shift.x, v.y += shift.y, v.z += shift.z;
    pnt_xform(v, out.v[i], m);
    out.edges[i] = ring.poly.edgeflags[i] != 0 ? 1 : 0;
  }
  out.Extents();
}

void CutQuad(SectionPass& pass, point S, point E, point a, point b, point c, point d) {
  const point q[4] = {a, b, c, d};
  const uint8_t flags[4] = {1, 1, 1, 1};
  SectionCutPolygon(S, E, 4, false, pass, flags, q);
}

}  // namespace

void SectionCutSolid(const EntRecord& e, SectionPass& pass, const mat4& m) {
  const bool slab = e.kind == kEntSlab;
  auto outline = std::make_unique<SectPolygon>();
  ToFrame(e, m, *outline, point{0, 0, 0});
  if (outline->count < 1) return;
  std::vector<EntRecord> rings;
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  {
    ChainWalkGuard guard;
    EntRecord v;
    for (lgl_addr at = e.poly.voidfirst; space && !isnil(at) && static_cast<int32_t>(rings.size()) < kMaxVoids &&
                                         guard.Visit(at) && void_read(v, at, space);
         at = v.next)
      rings.push_back(v);
  }
  pass.voids.clear();
  for (const EntRecord& r : rings) {
    auto v = std::make_unique<SectPolygon>();
    ToFrame(r, m, *v, point{0, 0, 0});
    if (v->count >= 3) pass.voids.push_back(std::move(v));
  }
  // The extrusion: the first vertex rises to `top`.
  const point first = e.poly.verts[0];
  const point top = e.poly.top;
  const point shift{top.x - first.x, top.y - first.y, top.z - first.z};
  std::unique_ptr<SectPolygon> topOutline;
  std::vector<std::unique_ptr<SectPolygon>> topVoids;
  if (slab) {
    topOutline = std::make_unique<SectPolygon>();
    ToFrame(e, m, *topOutline, shift);
    for (const EntRecord& r : rings) {
      auto v = std::make_unique<SectPolygon>();
      ToFrame(r, m, *v, shift);
      if (v->count >= 3) topVoids.push_back(std::move(v));
    }
  }
  std::vector<std::unique_ptr<SectPolygon>> baseVoids = std::move(pass.voids);
  for (const auto& [S, E] : pass.pieces) {
    pass.voids = std::move(baseVoids);
    SectionCutPolygon(S, E, outline->count, false, pass, outline->edges, outline->v);
    for (const auto& v : pass.voids) SectionCutPolygon(S, E, v->count, true, pass, v->edges, v->v);
    baseVoids = std::move(pass.voids);
    pass.voids.clear();
    if (!slab) continue;
    pass.voids = std::move(topVoids);
    SectionCutPolygon(S, E, topOutline->count, false, pass, topOutline->edges, topOutline->v);
    for (const auto& v : pass.voids) SectionCutPolygon(S, E, v->count, true, pass, v->edges, v->v);
    topVoids = std::move(pass.voids);
    pass.voids.clear();
    // Named apart: clang before 16 cannot capture a structured binding.
    const auto& from = S;
    const auto& to = E;
    auto sides = [&](const SectPolygon& base, const SectPolygon& lid, bool allEdges) {
      for (int32_t i = 0; i < base.count; ++i) {
        if (!allEdges && !base.edges[i]) continue;
        const int32_t j = (i + 1) % base.count;
        CutQuad(pass, from, to, base.v[i], base.v[j], lid.v[j], lid.v[i]);
      }
    };
    sides(*outline, *topOutline, false);
    for (size_t k = 0; k < baseVoids.size() && k < topVoids.size(); ++k) sides(*baseVoids[k], *topVoids[k], true);
  }
  pass.voids.clear();
}

bool SectionOpenKind(const EntRecord& e, bool closedPolyline) {
  const int32_t k = e.kind;
  if ((k >= 1 && k <= 10) || k == kEntArc3D || k == kEntPolygon || k == kEntSpline || k == kEntPatch) return true;
  switch (k) {
    case kEntPolyline:
      return !closedPolyline;
    case kEntCylinder:
      return e.cyl.closed == 0;
    case kEntCone:
      return e.cone.closed == 0;
    case kEntTruncCone:
      return e.tcone.closed == 0;
    case kEntRevolution:
      return (e.rev.revflag & 1) == 0;
    case kEntTorus: {
      const double s1 = e.torus.startang1, e1 = e.torus.endang1, s2 = e.torus.startang2, e2 = e.torus.endang2;
      const bool full = std::fabs(s1) <= kSame && std::fabs(e1 - kTwoPi) <= kSame && std::fabs(s2) <= kSame &&
                        std::fabs(e2 - kTwoPi) <= kSame;
      return !(e.torus.closed != 0 || full);
    }
    case kEntSphere: {
      const double s1 = e.sphere.startang1, e1 = e.sphere.endang1, s2 = e.sphere.startang2, e2 = e.sphere.endang2;
      const bool full = std::fabs(s1) <= 1e-6 && std::fabs(e1 - kTwoPi) <= 1e-6 && std::fabs(e2 - s2 - kPi) <= 1e-6;
      return !(e.sphere.closed != 0 || full);
    }
    default:
      return false;
  }
}

namespace {

bool Near(point a, point b) {
  const double dx = std::fabs(a.x - b.x), dy = std::fabs(a.y - b.y);
  return dx <= kJoin && dy <= kJoin && dx * dx + dy * dy <= kJoin * kJoin;
}

bool Degenerate(const SectLine& r) {
  return std::fabs(r.start.x - r.end.x) <= kSame && std::fabs(r.start.y - r.end.y) <= kSame;
}

double Angle(const SectLine& r) { return std::atan2(r.end.y - r.start.y, r.end.x - r.start.x); }

bool SameDirection(const SectLine& a, const SectLine& b) {
  const double d = std::fabs(Angle(a) - Angle(b));
  return d < kAngleSame || std::fabs(d - kPi) < kAngleSame || std::fabs(d - kTwoPi) < kAngleSame;
}

// Collinear overlapping records of one entity become one.
void Merge(std::vector<SectLine>& recs) {
  for (size_t i = recs.size(); i-- > 0;) {
    if (recs[i].dropped || Degenerate(recs[i])) continue;
    for (size_t j = i; j-- > 0;) {
      SectLine& first = recs[i];
      SectLine& second = recs[j];
      if (second.dropped || Degenerate(second)) continue;
      const bool touches = SegDist2(second.start, first.start, first.end) <= kSame ||
                           SegDist2(second.end, first.start, first.end) <= kSame;
      if (!touches || !SameDirection(first, second)) continue;
      const point a = first.start;
      const double len2 = (first.end.x - a.x) * (first.end.x - a.x) + (first.end.y - a.y) * (first.end.y - a.y);
      auto param = [&](point p) {
        return ((p.x - a.x) * (first.end.x - a.x) + (p.y - a.y) * (first.end.y - a.y)) / len2;
      };
      point lo = first.start, hi = first.end;
      double tlo = 0, thi = 1;
      for (const point p : {second.start, second.end}) {
        const double t = param(p);
        if (t < tlo) tlo = t, lo = p;
        if (t > thi) thi = t, hi = p;
      }
      first.start = lo;
      first.end = hi;
      second.dropped = 1;
    }
  }
}

// The crossing of a with the level y = limit.
point AtLevel(point a, point b, double limit) {
  const double dy = b.y - a.y;
  if (std::fabs(dy) < kParallel) return a;
  const double t = (limit - a.y) / dy;
  return point{a.x + t * (b.x - a.x), limit, 0};
}

void LimitZ(std::vector<SectLine>& recs, double zmin, double zmax) {
  for (SectLine& r : recs) {
    if (r.dropped) continue;
    if ((r.start.y < zmin && r.end.y < zmin) || (r.start.y > zmax && r.end.y > zmax)) {
      r.dropped = 1;
      continue;
    }
    const point a = r.start, b = r.end;
    if (a.y < zmin) r.start = AtLevel(a, b, zmin);
    if (b.y < zmin) r.end = AtLevel(a, b, zmin);
    if (a.y > zmax) r.start = AtLevel(a, b, zmax);
    if (b.y > zmax) r.end = AtLevel(a, b, zmax);
  }
}

void Grow(SectionPass& pass, point p) {
  SectionStateRecord& s = pass.s;
  if (!pass.extentsSet) {
    s.ExtMin = s.ExtMax = point{p.x, p.y, 0};
    pass.extentsSet = true;
    return;
  }
  point mn = s.ExtMin, mx = s.ExtMax;
  mn.x = std::min(mn.x, p.x), mn.y = std::min(mn.y, p.y);
  mx.x = std::max(mx.x, p.x), mx.y = std::max(mx.y, p.y);
  s.ExtMin = mn;
  s.ExtMax = mx;
}

void WriteLine(SectionPass& pass, const SectLine& r) {
  uint8_t buf[kSectLnsSize];
  EncodeSectLine(r, buf);
  if (pass.lines.Write(buf)) pass.s.HasOutput = 1;
}

void WriteFace(SectionPass& pass, const std::vector<point>& chain) {
  uint8_t buf[kSectPlnsSize];
  for (size_t i = 0; i < chain.size(); ++i) {
    SectFaceVertex v;
    v.vertex = chain[i];
    v.first = i == 0 ? 1 : 0;
    v.colour = pass.colour;
    v.stamp = pass.sourceStamp;
    EncodeSectFaceVertex(v, buf);
    if (pass.faces.Write(buf)) pass.s.HasOutput = 1;
  }
}

// Outlines of cut faces: chains of records joined end to end.
void Chains(SectionPass& pass, std::vector<SectLine>& recs) {
  std::list<SectLine> rest(recs.begin(), recs.end());
  std::vector<std::vector<point>> chains;
  while (!rest.empty()) {
    std::vector<point> chain{rest.front().start, rest.front().end};
    rest.pop_front();
    for (bool joined = true; joined;) {
      joined = false;
      for (auto it = rest.begin(); it != rest.end();) {
        if (Near(it->start, chain.back())) {
          chain.push_back(it->end);
        } else if (Near(it->end, chain.back())) {
          chain.push_back(it->start);
        } else if (Near(it->start, chain.front())) {
          chain.insert(chain.begin(), it->end);
        } else if (Near(it->end, chain.front())) {
          chain.insert(chain.begin(), it->start);
        } else {
          ++it;
          continue;
        }
        it = rest.erase(it);
        joined = true;
      }
    }
    if (chain.size() > 1) chains.push_back(std::move(chain));
  }
  // By the y of the end with the smaller x; then two chains that span the
  // same x range from opposite sides close into one face.
  auto key = [](const std::vector<point>& c) { return c.front().x <= c.back().x ? c.front().y : c.back().y; };
  std::stable_sort(chains.begin(), chains.end(),
                   [&](const auto& a, const auto& b) { return key(a) < key(b); });
  auto sameX = [](double a, double b) { return std::fabs(a - b) <= kSame; };
  for (size_t i = 0; i + 1 < chains.size();) {
    auto& c = chains[i];
    auto& d = chains[i + 1];
    const bool flat = sameX(c.front().x, c.back().x) || sameX(d.front().x, d.back().x);
    bool merged = false;
    if (!flat) {
      if (sameX(d.front().x, c.front().x) && sameX(d.back().x, c.back().x)) {
        c.insert(c.end(), d.rbegin(), d.rend());
        merged = true;
      } else if (sameX(d.back().x, c.front().x) && sameX(d.front().x, c.back().x)) {
        c.insert(c.end(), d.begin(), d.end());
        merged = true;
      }
    }
    if (merged)
      chains.erase(chains.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    else
      ++i;
  }
  const SecHtchPrm h = pass.s.Settings.hatch;
  const bool separateOutline = h.AutoHatch && h.HatchOutline == 2;
  for (auto& chain : chains) {
    if (chain.size() == 2) {
      SectLine r;
      r.start = chain[0];
      r.end = chain[1];
      r.colour = pass.colour;
      r.stamp = pass.sourceStamp;
      if (!SamePoint(r.start, r.end)) WriteLine(pass, r);
      continue;
    }
    for (size_t k = 1; k + 1 < chain.size();) {
      if (LineDist2(chain[k], chain[k - 1], chain[k + 1]) < kOnLine)
        chain.erase(chain.begin() + static_cast<std::ptrdiff_t>(k));
      else
        ++k;
    }
    WriteFace(pass, chain);
    if (!separateOutline) continue;
    for (size_t k = 0; k + 1 < chain.size(); ++k) {
      SectLine r;
      r.start = chain[k];
      r.end = chain[k + 1];
      r.colour = pass.colour;
      r.stamp = pass.sourceStamp;
      if (!Degenerate(r)) WriteLine(pass, r);
    }
  }
}

}  // namespace

void SectionCutEntity(SectionPass& pass, const EntRecord& e) {
  const bool single = pass.pieces.size() == 1;
  for (const auto& [S, E] : pass.pieces) {
    for (size_t i = pass.polygons.size(); i-- > 0;) {
      if (!pass.polygons[i]) continue;
      SectionCutPolygon(S, E, pass.polygons[i]->count, false, pass, pass.polygons[i]->edges, pass.polygons[i]->v);
      if (single) pass.Release(pass.polygons[i]);
    }
  }
  for (auto& b : pass.polygons) pass.Release(b);
  pass.polygons.clear();
  std::vector<SectLine> recs;
  recs.swap(pass.segments);
  if (recs.empty()) return;

  Merge(recs);
  const SectnParms p = pass.s.Settings.parms;
  if (p.LimitZ && mat_isident(pass.s.ViewToWorld)) LimitZ(recs, p.Zmin, p.Zmax);
  std::erase_if(recs, [](const SectLine& r) { return r.dropped != 0; });
  for (SectLine& r : recs) {
    r.colour = pass.colour;
    r.stamp = pass.sourceStamp;
    Grow(pass, r.start);
    Grow(pass, r.end);
  }
  if (SectionOpenKind(e, pass.closedPolyline)) {
    for (const SectLine& r : recs) WriteLine(pass, r);
    return;
  }
  Chains(pass, recs);
}

}  // namespace krvn
