// The polygon cut engine.
#include "processing3d/polycut/cut_engine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/poly_vertices.h"
#include "geometry/constants.h"
#include "geometry/intersections.h"
#include "display/redraw.h"
#include "geometry/planes.h"
#include "geometry/poly_location.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

constexpr double kTwoPi = 6.28318530717958647692;
constexpr size_t kPolyVertsOffset = offsetof(EntRecord, poly) + offsetof(EntPolygon, verts);
constexpr size_t kPolyFlagsOffset = offsetof(EntRecord, poly) + offsetof(EntPolygon, edgeflags);
constexpr size_t kPolyCountOffset = offsetof(EntRecord, poly) + offsetof(EntPolygon, nverts);

int32_t PolyCount(const EntRecord& e) {
  int32_t n = 0;
  std::memcpy(&n, reinterpret_cast<const uint8_t*>(&e) + kPolyCountOffset, sizeof n);
  return n;
}
void SetPolyCount(EntRecord& e, int32_t n) {
  std::memcpy(reinterpret_cast<uint8_t*>(&e) + kPolyCountOffset, &n, sizeof n);
}
void GetPolyVerts(const EntRecord& e, point* out, int32_t n) {
  std::memcpy(out, reinterpret_cast<const uint8_t*>(&e) + kPolyVertsOffset, sizeof(point) * static_cast<size_t>(n));
}
void SetPolyVerts(EntRecord& e, const point* v, int32_t n) {
  std::memcpy(reinterpret_cast<uint8_t*>(&e) + kPolyVertsOffset, v, sizeof(point) * static_cast<size_t>(n));
}
void GetPolyFlags(const EntRecord& e, uint8_t* out) {
  std::memcpy(out, reinterpret_cast<const uint8_t*>(&e) + kPolyFlagsOffset, kPolyMaxVerts);
}
void SetPolyFlags(EntRecord& e, const uint8_t* f) {
  std::memcpy(reinterpret_cast<uint8_t*>(&e) + kPolyFlagsOffset, f, kPolyMaxVerts);
}

point Mid(point a, point b) { return point{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; }

void PlanBox(const point* p, size_t n, point& lo, point& hi) {
  lo = hi = n ? p[0] : point{};
  for (size_t i = 1; i < n; ++i) {
    lo.x = std::min(lo.x, p[i].x);
    lo.y = std::min(lo.y, p[i].y);
    hi.x = std::max(hi.x, p[i].x);
    hi.y = std::max(hi.y, p[i].y);
  }
}

// Plan boxes that meet, or come within the plan tolerance of each other.
bool BoxesMeet(point lo1, point hi1, point lo2, point hi2) {
  return hi1.x + kPlanTol >= lo2.x && lo1.x - kPlanTol <= hi2.x && hi1.y + kPlanTol >= lo2.y &&
         lo1.y - kPlanTol <= hi2.y;
}

bool StrictlyInside(point p, const PlanPoints& poly) {
  return pnt_in_poly(p, poly.data(), static_cast<int32_t>(poly.size()), nullptr, nullptr) == 1;
}

// A kind-14 polygon of the piece, drawn as a preview.
void DrawPreview(const CutPiece& piece, int32_t colour, const uint8_t* visible) {
  EntRecord e;
  EntInitDefault(e, kEntPolygon, 0);
  const int32_t n = std::min(piece.Count(), kPolyMaxVerts);
  SetPolyCount(e, n);
  SetPolyVerts(e, piece.pts.data(), n);
  uint8_t flags[kPolyMaxVerts] = {};
  std::memcpy(flags, visible, static_cast<size_t>(n));
  SetPolyFlags(e, flags);
  e.color = colour;
  ent_draw_dl(e, 1, false);
}

void WriteAdd(PlyCutRun& run, const CutPiece& piece, const CutPiece* before, const uint8_t* visible, uint8_t role,
              int32_t colour, lgl_addr cut) {
  if (!run.files) return;
  static CutRecord rec;
  const int32_t n = std::min(piece.Count(), kCutRecordVerts);
  std::memcpy(rec.verts, piece.pts.data(), sizeof(point) * static_cast<size_t>(n));
  std::memcpy(rec.visible, visible, static_cast<size_t>(n));
  rec.count = n;
  rec.role = role;
  rec.colour = colour;
  rec.addr = cut;
  // A side face writes no vertices before the change: the buffer keeps
  // what the last record left there.
  if (before) std::memcpy(rec.before, before->pts.data(), sizeof(point) * static_cast<size_t>(n));
  uint8_t* buf = run.files->add.Buffer();
  EncodeAddRecord(rec, buf);
  run.files->add.Append(buf);
}

void WriteDelete(PlyCutRun& run, lgl_addr addr) {
  if (!run.files) return;
  uint8_t* buf = run.files->del.Buffer();
  EncodeDeleteRecord(addr, buf);
  run.files->del.Append(buf);
}

void ApplyHeight(CutPiece& piece, const PlyCutSettings& s) {
  for (point& p : piece.pts) {
    if (s.EditType == kCutIndent)
      p.z -= s.IndentDepth;
    else if (s.EditType == kCutUplift)
      p.z += s.UpliftHeight;
    else if (s.EditType == kCutLevel)
      p.z = s.ZLevel;
  }
}

// Samples the arc of vertex a (to b) on the fixed angular grid about its
// centre.
void SampleArc(const PathVertex& a, point b, const PlyCutSettings& s, PlanPoints& out) {
  point c{};
  double r = 0, s0 = 0, s1 = 0;
  bool ccw = true;
  bulgearc_calc(a.pnt, b, a.bulge, c, r, s0, s1, ccw);
  if (!(r > 0)) return;
  double a0 = angle(c, a.pnt), a1 = angle(c, b);
  if (a0 < 0) a0 += kTwoPi;
  if (a1 < 0) a1 += kTwoPi;
  // Values outside the dialog's hint would never end the sampling (below
  // 1) or flood the outline: the run keeps to the hint's range.
  const int32_t divs = s.PlineArcDivs;
  int32_t n = std::clamp(divs, kArcDivsMin, kArcDivsMax);
  if (s.MaxCordLen > 1e-12) {
    const double g = 2 * std::asin(std::clamp(s.MaxCordLen / (2 * r), -1.0, 1.0));
    if (g > 0) {
      const double need = std::ceil(kTwoPi / g);
      if (need > n) n = static_cast<int32_t>(std::min(need, 1e6));
    }
  }
  const double step = kTwoPi / n;
  constexpr double eps = 1e-9;
  if (ccw) {
    if (a1 < a0) a1 += kTwoPi;
    for (double k = std::floor(a0 / step + eps) + 1;; ++k) {
      const double ang = k * step;
      if (ang >= a1 - eps) break;
      out.push_back(point{c.x + r * std::cos(ang), c.y + r * std::sin(ang), c.z});
    }
  } else {
    if (a0 < a1) a0 += kTwoPi;
    for (double k = std::ceil(a0 / step - eps) - 1;; --k) {
      const double ang = k * step;
      if (ang <= a1 + eps) break;
      out.push_back(point{c.x + r * std::cos(ang), c.y + r * std::sin(ang), c.z});
    }
  }
}

// The right copy's vertices appended to line in reverse: each takes the
// kind and negated bulge of the vertex before it; the first goes straight.
void AppendReversed(PathLine& line, const PathLine& copy) {
  const size_t n = copy.verts.size();
  for (size_t k = n; k-- > 0;) {
    PathVertex v{copy.verts[k].pnt, 0, 0.0};
    if (k > 0) {
      v.shape = copy.verts[k - 1].shape;
      v.bulge = -copy.verts[k - 1].bulge;
    }
    line.verts.push_back(v);
  }
}

void CloseRing(PathLine& copy) {
  if (!copy.verts.empty()) copy.verts.push_back(PathVertex{copy.verts.front().pnt, 0, 0.0});
}

PathLine PathOfRecord(const PlyCutInput& in) {
  PathLine line;
  if (!in.path) return line;
  const EntRecord& e = *in.path;
  if (in.settings.CutFromEntity && (e.kind == kEntPolygon || e.kind == kEntSlab)) {
    const int32_t n = PolyCount(e);
    if (n < 1 || n > kPolyMaxVerts) return line;
    point v[kPolyMaxVerts];
    GetPolyVerts(e, v, n);
    for (int32_t i = 0; i < n; ++i) line.verts.push_back(PathVertex{v[i], 0, 0.0});
    line.closed = true;
    return line;
  }
  ReadPathLine(e, line);
  return line;
}

// Splits the working piece at the chain; false when the chain's ends are
// not both on its edges.
bool SplitPiece(const PlanPoints& w, const PlanPoints& chain, PlanPoints& a, PlanPoints& b) {
  const int32_t m = static_cast<int32_t>(w.size());
  if (m < 2 || chain.size() < 2) return false;
  const point f = chain.front(), l = chain.back();
  auto wrap = [m](int32_t i) { return ((i % m) + m) % m; };
  int32_t fs = 0, fe = 0, p = 0, q = 0;
  bool hasF = false, hasL = false;
  auto bracket = [&](point pt, int32_t i, int32_t j, int32_t& lo, int32_t& hi) {
    if (SamePlanPoint(pt, w[static_cast<size_t>(i)])) {
      lo = wrap(i - 1);
      hi = j;
    } else if (SamePlanPoint(pt, w[static_cast<size_t>(j)])) {
      lo = i;
      hi = wrap(j + 1);
    } else {
      lo = i;
      hi = j;
    }
  };
  for (int32_t i = 0; i < m && !(hasF && hasL); ++i) {
    const int32_t j = wrap(i + 1);
    const point s = w[static_cast<size_t>(i)], e = w[static_cast<size_t>(j)];
    if (dis_from_seg(s, e, f) < kPlanTol) {
      bracket(f, i, j, fs, fe);
      hasF = true;
    }
    if (dis_from_seg(s, e, l) < kPlanTol) {
      bracket(l, i, j, p, q);
      hasL = true;
    }
  }
  if (!(hasF && hasL)) return false;
  auto run = [&](int32_t from, int32_t to, PlanPoints& out) {
    for (int32_t k = from, guard = 0; guard <= m; k = wrap(k + 1), ++guard) {
      out.push_back(w[static_cast<size_t>(k)]);
      if (k == to) break;
    }
  };
  a.clear();
  b.clear();
  if (fs == p && fe == q) {
    a = chain;
    run(q, fs, b);
    const point v = w[static_cast<size_t>(fs)];
    if (pnt_distsq(v, l) < pnt_distsq(v, f))
      b.insert(b.end(), chain.rbegin(), chain.rend());
    else
      b.insert(b.end(), chain.begin(), chain.end());
  } else {
    run(q, fs, a);
    a.insert(a.end(), chain.begin(), chain.end());
    run(fe, p, b);
    b.insert(b.end(), chain.rbegin(), chain.rend());
  }
  return true;
}

void AddSideFaces(const PlanPoints& pts, bool closed, double h, CutPieceList& faces) {
  const size_t n = pts.size();
  for (size_t k = 1; k < n + (closed ? 1 : 0); ++k) {
    const point a = pts[k - 1], b = pts[k % n];
    faces.push_back(CutPiece{{a, b, point{b.x, b.y, b.z + h}, point{a.x, a.y, a.z + h}}});
  }
}

}  // namespace

void OutlineBands::Build(const PlanPoints& outline) {
  outline_ = &outline;
  bands_.clear();
  const size_t n = outline.size();
  if (n < 2) return;
  point lo{}, hi{};
  PlanBox(outline.data(), n, lo, hi);
  const int32_t count = static_cast<int32_t>(std::clamp<size_t>(n / 2, 1, 256));
  y0_ = lo.y - kPlanTol;
  step_ = std::max((hi.y - lo.y + 2 * kPlanTol) / count, 1e-9);
  bands_.assign(static_cast<size_t>(count), {});
  for (size_t i = 0; i < n; ++i) {
    const point a = outline[i], b = outline[(i + 1) % n];
    const int32_t first = BandOf(std::min(a.y, b.y) - kPlanTol), last = BandOf(std::max(a.y, b.y) + kPlanTol);
    for (int32_t k = first; k <= last; ++k) bands_[static_cast<size_t>(k)].push_back(static_cast<int32_t>(i));
  }
}

int32_t OutlineBands::BandOf(double y) const {
  const double k = std::floor((y - y0_) / step_);
  return static_cast<int32_t>(std::clamp(k, 0.0, static_cast<double>(bands_.size() - 1)));
}

bool OutlineBands::Near(point lo, point hi) const {
  const PlanPoints& o = *outline_;
  const size_t n = o.size();
  for (int32_t k = BandOf(lo.y - kPlanTol), last = BandOf(hi.y + kPlanTol); k <= last; ++k)
    for (const int32_t i : bands_[static_cast<size_t>(k)]) {
      point slo{}, shi{};
      const point ends[2] = {o[static_cast<size_t>(i)], o[(static_cast<size_t>(i) + 1) % n]};
      PlanBox(ends, 2, slo, shi);
      if (BoxesMeet(slo, shi, lo, hi)) return true;
    }
  return false;
}

bool OutlineBands::Inside(point p) const {
  const PlanPoints& o = *outline_;
  const size_t n = o.size();
  if (p.y < y0_ || p.y > y0_ + step_ * static_cast<double>(bands_.size())) return false;
  bool in = false;
  for (const int32_t i : bands_[static_cast<size_t>(BandOf(p.y))]) {
    const point a = o[static_cast<size_t>(i)], b = o[(static_cast<size_t>(i) + 1) % n];
    if ((a.y > p.y) != (b.y > p.y) && a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y) > p.x) in = !in;
  }
  return in;
}

bool OutlineBands::EdgeOn(point a, point b) const {
  const PlanPoints& o = *outline_;
  const size_t n = o.size();
  const double reach = std::sqrt(kPlanTol);
  for (int32_t k = BandOf(std::min(a.y, b.y) - reach), last = BandOf(std::max(a.y, b.y) + reach); k <= last; ++k)
    for (const int32_t i : bands_[static_cast<size_t>(k)]) {
      const point s = o[static_cast<size_t>(i)], e = o[(static_cast<size_t>(i) + 1) % n];
      if (dis_from_seg(s, e, a) < kPlanTol && dis_from_seg(s, e, b) < kPlanTol) return true;
    }
  return false;
}

std::vector<OutlineEntry> OutlineToWorkList(const PlanPoints& outline, const point* poly, int32_t count) {
  std::vector<OutlineEntry> w;
  w.reserve(outline.size() * 2);
  if (count <= 0 || !poly) {
    for (point p : outline) w.push_back(OutlineEntry{p, 0});
    return w;
  }
  // poly_zat for every point of the outline, its plane found once: the
  // plane does not depend on the point, and the heights come out as
  // poly_zat gives them, expression for expression.
  auto at = [&](int32_t i) { return poly[(i - 1) % count]; };
  int32_t i = 1;
  while (std::fabs(crossz(at(i), at(i + 1), at(i + 2))) < fuzz && i < count) ++i;
  const point v1 = at(1), a = at(i + 1), b = at(i + 2);
  Plane pl;
  calcplane(v1, a, b, pl);
  const double C = (a.y - b.y) * v1.x + (b.y - v1.y) * a.x + (v1.y - a.y) * b.x;
  const bool flat = !(std::fabs(C) > fuzz);
  for (point p : outline) {
    if (flat) {
      p.z = v1.z;
    } else {
      const double z = -(pl.A * p.x + pl.B * p.y + pl.D) / C;
      p.z = std::isfinite(z) ? z : v1.z;
    }
    w.push_back(OutlineEntry{p, 0});
  }
  return w;
}

bool CutPolygonByOutline(const point* verts, int32_t count, const PlanPoints& outline, CutPieceList& sideFaces,
                         double sideHeight, bool makeSides, CutPieceList& pieces, CutPieceList* inside) {
  if (count < 3 || outline.size() < 3) return false;
  PlanPoints P(verts, verts + count);
  point mn{}, mx{};
  if (!poly_fix(P.data(), count, mn, mx)) return false;
  const int32_t n = count;
  // An outline none of whose segments comes near the polygon's box neither
  // crosses it nor lies inside it: no work list is built for it.
  bool near = false;
  for (size_t i = 0; i < outline.size() && !near; ++i) {
    point slo{}, shi{};
    const point ends[2] = {outline[i], outline[(i + 1) % outline.size()]};
    PlanBox(ends, 2, slo, shi);
    near = BoxesMeet(slo, shi, mn, mx);
  }
  if (!near) return false;
  std::vector<OutlineEntry> W = OutlineToWorkList(outline, P.data(), n);

  // Crossings of the outline with the polygon's edges, marked in the list.
  int32_t marks = 0;
  for (size_t s = 0; s < W.size(); ++s) {
    size_t t = (s + 1) % W.size();
    // A segment that misses the polygon's box crosses none of its edges.
    point slo{}, shi{};
    const point ends[2] = {W[s].p, W[t].p};
    PlanBox(ends, 2, slo, shi);
    if (!BoxesMeet(slo, shi, mn, mx)) continue;
    for (int32_t k = 0; k < n; ++k) {
      const point a = P[static_cast<size_t>(k)], b = P[static_cast<size_t>((k + 1) % n)];
      point x{};
      if (!SegmentsCross(W[s].p, W[t].p, a, b, x) || DirectionsParallel(W[s].p, W[t].p, a, b)) continue;
      if (SamePlanPoint(a, b))
        x.z = a.z;
      else if (std::fabs(b.x - a.x) > std::fabs(b.y - a.y))
        x.z = a.z + (b.z - a.z) * (x.x - a.x) / (b.x - a.x);
      else
        x.z = a.z + (b.z - a.z) * (x.y - a.y) / (b.y - a.y);
      if (SamePlanPoint(x, W[s].p)) {
        if (!W[s].mark) ++marks;
        W[s].mark = 1;
      } else if (SamePlanPoint(x, W[t].p)) {
        if (!W[t].mark) ++marks;
        W[t].mark = 1;
      } else {
        if (t == 0) {
          W.push_back(OutlineEntry{x, 1});
          t = W.size() - 1;
        } else {
          W.insert(W.begin() + static_cast<std::ptrdiff_t>(t), OutlineEntry{x, 1});
        }
        ++marks;
      }
    }
  }
  const size_t N = W.size();

  if (marks == 0) {
    if (pnt_in_poly(W[0].p, P.data(), n, nullptr, nullptr) != 1) return false;
    // The outline lies wholly inside: the polygon becomes a ring about it,
    // joined by a zero-width bridge at the entry nearest its closing edge.
    size_t b = 0;
    double best = 0;
    for (size_t i = 0; i < N; ++i) {
      const double d = dis_from_seg(P[static_cast<size_t>(n - 1)], P[0], W[i].p);
      if (i == 0 || d < best) {
        best = d;
        b = i;
      }
    }
    pieces.push_back(CutPiece{{P[0], P[static_cast<size_t>(n - 1)], W[b].p}});
    PlanPoints ring;
    for (size_t k = 0; k <= N; ++k) ring.push_back(W[(b + k) % N].p);
    const point after = W[(b + 1) % N].p, beforeB = W[(b + N - 1) % N].p;
    point c{};
    const bool reverse =
        intr_lines(P[1], after, W[b].p, beforeB, c) && between(P[1], after, c, 0.0) < 0;
    if (reverse)
      ring.insert(ring.end(), P.rbegin(), P.rend());
    else
      ring.insert(ring.end(), P.begin(), P.end());
    EarClipTriangulate(ring, pieces);
    if (inside) {
      PlanPoints region;
      for (const OutlineEntry& e : W) region.push_back(e.p);
      if (makeSides) AddSideFaces(region, true, sideHeight, sideFaces);
      EarClipTriangulate(region, *inside);
    }
    return true;
  }
  if (marks == 1) return false;

  // The chains of the outline that run inside the polygon, from one mark to
  // the next.
  std::vector<PlanPoints> chains;
  // The marks still set, kept as they are cleared: counting them for every
  // step of the walk would read the whole list each time.
  int32_t liveMarks = 0;
  for (const OutlineEntry& e : W) liveMarks += e.mark ? 1 : 0;
  auto clearMark = [&W, &liveMarks](size_t k) {
    if (W[k].mark) --liveMarks;
    W[k].mark = 0;
  };
  size_t i = 0;
  size_t idle = 0;  // steps since a mark last changed: a walk that no longer changes anything ends
  while (liveMarks > 1 && idle <= 2 * N) {
    const size_t s = i % N;
    if (!W[s].mark) {
      ++i;
      ++idle;
      continue;
    }
    if (StrictlyInside(Mid(W[s].p, W[(s + 1) % N].p), P)) {
      clearMark(s);
      PlanPoints chain{W[s].p};
      size_t e = (s + 1) % N;
      for (size_t guard = 0; guard < N; ++guard) {
        chain.push_back(W[e].p);
        if (W[e].mark) break;
        e = (e + 1) % N;
      }
      chains.push_back(chain);
      if (!StrictlyInside(Mid(W[e].p, W[(e + 1) % N].p), P)) {
        clearMark(e);
        i = e + 1;
      } else {
        i = e;
      }
      if (i < s) i += N;  // the walk wrapped
      idle = 0;
      continue;
    }
    if (!StrictlyInside(Mid(W[(s + N - 1) % N].p, W[s].p), P)) {
      clearMark(s);
      idle = 0;
    } else {
      ++idle;
    }
    ++i;
  }
  if (chains.empty()) return false;

  struct Working {
    PlanPoints pts;
    int32_t first;
  };
  std::vector<Working> work{{P, 0}};
  for (size_t c = 0; c < chains.size(); ++c) {
    for (size_t k = 0; k < work.size(); ++k) {
      if (work[k].first > static_cast<int32_t>(c)) continue;
      PlanPoints a, b;
      if (!SplitPiece(work[k].pts, chains[c], a, b)) continue;
      work[k].first = INT_MAX;
      const int32_t next = static_cast<int32_t>(c) + 1;
      work.push_back(Working{a, next});
      work.push_back(Working{b, next});
      if (makeSides) AddSideFaces(chains[c], false, sideHeight, sideFaces);
      // A chain lies in one piece: the pieces it made are not its to split.
      break;
    }
  }
  for (Working& w : work)
    if (w.first != INT_MAX) EarClipTriangulate(w.pts, pieces);
  return true;
}

PathLine PlyCutOutlinePath(const PlyCutInput& in) {
  const PlyCutSettings& s = in.settings;
  PathLine path = PathOfRecord(in);
  if (path.verts.empty()) return path;
  if (s.PathType == kPathCenter) {
    PathLine left = OffsetPathLine(true, path, s.PathWidth / 2);
    PathLine right = OffsetPathLine(false, path, s.PathWidth / 2);
    if (path.closed) {
      CloseRing(left);
      CloseRing(right);
    }
    AppendReversed(left, right);
    return left;
  }
  if (s.PathType == kPathSide) {
    const bool left = PointLeftOfPathLine(in.sidePoint, path);
    const PathLine off = OffsetPathLine(left, path, s.PathWidth);
    AppendReversed(path, off);
    return path;
  }
  return path;
}

PlanPoints OutlinePoints(const PathLine& outline, const PlyCutSettings& s) {
  PlanPoints pts;
  const size_t n = outline.verts.size();
  for (size_t i = 0; i < n; ++i) {
    const PathVertex& v = outline.verts[i];
    const point next = outline.verts[(i + 1) % n].pnt;
    if (i + 1 == n || v.pnt.x != next.x || v.pnt.y != next.y) pts.push_back(v.pnt);
    const bool closing = i + 1 == n;
    if (v.shape == 1 && !(closing && !outline.closed) && std::fabs(v.bulge) > 1e-12) SampleArc(v, next, s, pts);
  }
  return pts;
}

void PlyCutOnePolygon(const EntRecord& polygon, const PlyCutSettings& s, PlyCutRun& run) {
  if (polygon.kind != kEntPolygon) return;
  const int32_t n = PolyCount(polygon);
  if (n < 3 || n > kPolyMaxVerts) return;
  point verts[kPolyMaxVerts];
  GetPolyVerts(polygon, verts, n);
  if (run.outlineMin.x > run.outlineMax.x) PlanBox(run.outline.data(), run.outline.size(), run.outlineMin, run.outlineMax);
  point lo{}, hi{};
  PlanBox(verts, static_cast<size_t>(n), lo, hi);
  if (!BoxesMeet(lo, hi, run.outlineMin, run.outlineMax)) return;
  if (!run.bands.Built()) run.bands.Build(run.outline);
  // No segment near the polygon: it lies wholly inside or wholly outside,
  // and one of its points tells which.
  const bool far = !run.bands.Near(lo, hi);
  if (far && !run.bands.Inside(verts[0])) return;
  const lgl_addr addr = polygon.addr;
  const uint8_t type = s.EditType;
  const double h = type == kCutUplift ? s.UpliftHeight : type == kCutIndent ? -s.IndentDepth : 0.0;
  const bool sides = type == kCutIndent || type == kCutUplift || type == kCutLevel;

  CutPieceList pieces, inside, faces;
  if (!far && CutPolygonByOutline(verts, n, run.outline, faces, h, sides, pieces,
                                  type == kCutRemove ? nullptr : &inside)) {
    // A piece a polygon cannot hold leaves this polygon as it was.
    for (const CutPieceList* list : {&pieces, &inside})
      for (const CutPiece& p : *list)
        if (p.Count() > kPolyMaxVerts) return;
    run.sideFaces.insert(run.sideFaces.end(), faces.begin(), faces.end());
    ent_draw_dl(polygon, 0, false);
    const int32_t colour = polygon.color;
    struct Taken {
      CutPiece piece;
      int32_t k;
    };
    std::vector<Taken> order;
    for (size_t k = pieces.size(); k-- > 0;) order.push_back(Taken{pieces[k], ClassifyPiece(pieces[k].pts.data(), pieces[k].Count(), run.outline)});
    for (size_t k = inside.size(); k-- > 0;) order.push_back(Taken{inside[k], 1});
    for (Taken& t : order) {
      if (type == kCutRemove && t.k == 1) continue;
      const CutPiece before = t.piece;
      if (t.k == 1) ApplyHeight(t.piece, s);
      uint8_t visible[kCutRecordVerts];
      const int32_t m = t.piece.Count();
      for (int32_t e = 0; e < m; ++e) {
        const point a = before.pts[static_cast<size_t>(e)], b = before.pts[static_cast<size_t>((e + 1) % m)];
        visible[e] = !s.HideEdge || run.bands.EdgeOn(a, b) || EdgeOnPolygonEdge(polygon, a, b) == 1;
      }
      const bool surface = t.k == 1;
      const int32_t c = surface ? s.CutColour : colour;
      DrawPreview(t.piece, c, visible);
      WriteAdd(run, t.piece, &before, visible, surface ? kRoleSurface : kRoleRemaining, c, addr);
    }
    WriteDelete(run, addr);
    return;
  }
  if (!far && ClassifyPiece(verts, n, run.outline) != 1) return;
  EntRecord e;
  if (!ent_get(e, addr, true)) return;
  const int32_t m = PolyCount(e);
  if (m < 3 || m > kPolyMaxVerts) return;
  ent_draw_dl(e, 0, false);
  if (type == kCutRemove) {
    WriteDelete(run, addr);
    return;
  }
  CutPiece p;
  p.pts.resize(static_cast<size_t>(m));
  GetPolyVerts(e, p.pts.data(), m);
  const CutPiece before = p;
  ApplyHeight(p, s);
  SetPolyVerts(e, p.pts.data(), m);
  e.color = s.CutColour;
  ent_draw_dl(e, 1, false);
  if (!run.files) return;
  static CutRecord rec;
  rec.addr = addr;
  std::memcpy(rec.verts, p.pts.data(), sizeof(point) * static_cast<size_t>(m));
  GetPolyFlags(e, rec.visible);
  rec.count = m;
  rec.role = 0;
  rec.colour = s.CutColour;
  std::memcpy(rec.before, before.pts.data(), sizeof(point) * static_cast<size_t>(m));
  uint8_t* buf = run.files->change.Buffer();
  EncodeChangeRecord(rec, buf);
  run.files->change.Append(buf);
}

namespace {

double LevelHeight(const PlyCutSettings& s, const CutPieceList& faces) {
  if (s.EditType != kCutLevel) return 0;
  if (!faces.empty() && (s.LevelType == 'f' || s.LevelType == 'c')) {
    double lo = faces[0].pts[0].z, hi = lo;
    for (const CutPiece& f : faces)
      for (int v = 0; v < 2; ++v) {
        lo = std::min(lo, f.pts[static_cast<size_t>(v)].z);
        hi = std::max(hi, f.pts[static_cast<size_t>(v)].z);
      }
    return s.LevelType == 'f' ? lo + s.MaxFill : hi - s.MaxCut;
  }
  return s.ZLevel;
}

void WriteSideFace(PlyCutRun& run, const CutPiece& f, int32_t colour) {
  static const uint8_t kAllVisible[4] = {1, 1, 1, 1};
  DrawPreview(f, colour, kAllVisible);
  WriteAdd(run, f, nullptr, kAllVisible, kRoleSide, colour, NilAddr());
}

}  // namespace

void PlyCutMakeChanges(const PlyCutInput& in, PlyCutRun& run) {
  const PlyCutSettings& s = in.settings;
  run.level = 0;
  run.sideFaces.clear();
  const PathLine outline = PlyCutOutlinePath(in);
  if (outline.verts.empty()) return;
  if (in.path) ent_draw_dl(*in.path, 0, false);
  run.outline = OutlinePoints(outline, s);
  if (run.outline.size() < 3) return;
  PlanBox(run.outline.data(), run.outline.size(), run.outlineMin, run.outlineMax);
  run.bands.Build(run.outline);

  std::vector<lgl_addr> picked;
  ModeRecord m = in.selection;
  lgl_addr at;
  EntRecord e;
  for (ent_first(at, m); ent_get(e, at, false);) {
    ent_next(at, e, m);
    const lgl_addr a = e.addr;
    picked.push_back(a);
  }
  for (const lgl_addr a : picked)
    if (ent_get(e, a, true)) PlyCutOnePolygon(e, s, run);

  run.level = LevelHeight(s, run.sideFaces);

  // The current layer's open group is closed by the apply, not here: a
  // cancelled cut leaves the drawing exactly as it was.
  for (size_t k = run.sideFaces.size(); k-- > 0;) {
    CutPiece f = run.sideFaces[k];
    if (s.EditType == kCutLevel) {
      const double L = run.level;
      f.pts[2].z = L;
      f.pts[3].z = L;
      const point v1 = f.pts[0], v2 = f.pts[1];
      if ((v1.z < L && L < v2.z) || (v1.z > L && L > v2.z)) {
        const double t = (L - v1.z) / (v2.z - v1.z);
        const point x{v1.x + (v2.x - v1.x) * t, v1.y + (v2.y - v1.y) * t, L};
        WriteSideFace(run, CutPiece{{x, v2, f.pts[2]}}, s.SideColour);
        f = CutPiece{{v1, x, f.pts[3]}};
      }
    }
    WriteSideFace(run, f, s.SideColour);
  }
}

}  // namespace krvn
