// Ruled surface generation: matched polylines, point rows, alignment and
// the two ways of tracking two rows.
#include "processing3d/ruled/ruled_surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/poly_vertices.h"
#include "database/undo_buffer.h"
#include "display/redraw.h"
#include "geometry/intersections.h"
#include "geometry/point_curve.h"
#include "geometry/vectors.h"
#include "platform/dialogs.h"
#include "processing3d/polycut/plan_polygon.h"

namespace krvn {

namespace {

constexpr double kRuledPi = std::numbers::pi;
constexpr double kRuledTwoPi = 2 * std::numbers::pi;
constexpr double kRuledEvenSpacing = 1e-12;
constexpr double kRuledSamePoint = 1e-12;
constexpr double kRuledOpenGap = 0.1;
constexpr double kRuledWeightStep = 1.05;
// A segment whose box covers more cells than this is tried for every query
// instead of being listed in each cell.
constexpr int64_t kRuledWideCells = 64;
constexpr int32_t kRuledMaxCellsPerSide = 1024;

double RuledDist2(point a, point b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

bool RuledRowOpen(const PointRow& r) {
  const point f = r.front(), l = r.back();
  return std::fabs(f.x - l.x) > kRuledOpenGap || std::fabs(f.y - l.y) > kRuledOpenGap;
}

bool RuledSamePlan(point a, point b) { return a.x == b.x && a.y == b.y; }

// Whether the segment p-q meets the segment a-b at a point that is neither
// p nor q. A segment that ends at p or q meets the line p-q there and
// nowhere else (or lies along it, which is no crossing either); the
// crossing computed for it misses that end by rounding that grows with the
// coordinates, so it is not computed at all.
bool RuledCrossesSegment(point p, point q, point a, point b) {
  if (RuledSamePlan(a, p) || RuledSamePlan(a, q) || RuledSamePlan(b, p) || RuledSamePlan(b, q)) return false;
  point x{};
  if (!intr_segs(p, q, a, b, x, 0)) return false;
  const bool atP = std::fabs(x.x - p.x) <= kRuledSamePoint && std::fabs(x.y - p.y) <= kRuledSamePoint;
  const bool atQ = std::fabs(x.x - q.x) <= kRuledSamePoint && std::fabs(x.y - q.y) <= kRuledSamePoint;
  return !atP && !atQ;
}

PointRow RuledRowOf(const EntRecord& e, double size) {
  if (e.kind == kEntPolyline) return DividePolyline(e, size);
  if (e.kind == kEntSpline) return DivideCurve18(e, size);
  return {};
}

// A closed row (its last point a copy of the first) made to start at its
// point i.
void RuledRotateClosed(PointRow& r, int32_t i) {
  if (i <= 0 || r.size() < 2) return;
  r.pop_back();
  std::rotate(r.begin(), r.begin() + std::min<std::ptrdiff_t>(i, static_cast<std::ptrdiff_t>(r.size())), r.end());
  r.push_back(r.front());
}

void RuledEvenTracking(const PointRow& a, const PointRow& b, const RuledTriangleSink& emit) {
  const int32_t nA = static_cast<int32_t>(a.size()), nB = static_cast<int32_t>(b.size());
  const int32_t len = nA / nB;
  const int32_t extra = nA - nB * len - 1;
  const double interval = extra >= 1 ? static_cast<double>(nB) / extra : 1.0;
  double acc = 0;
  int32_t ia = 0;
  auto advanceA = [&](int32_t ib) {
    if (ia >= nA - 1) return;
    emit(b[static_cast<size_t>(ib)], a[static_cast<size_t>(ia)], a[static_cast<size_t>(ia + 1)]);
    ++ia;
  };
  for (int32_t ib = 0; ib < nB; ++ib) {
    for (int32_t k = 0; k < len; ++k) advanceA(ib);
    if (extra > 0) {
      while (std::trunc(acc) < ib) acc += interval;
      if (std::trunc(acc) == ib) advanceA(ib);
    }
    if (ib < nB - 1) emit(b[static_cast<size_t>(ib)], a[static_cast<size_t>(ia)], b[static_cast<size_t>(ib + 1)]);
  }
}

// The greedy walk of nearest tracking, from the first points (forward) or
// the last (backward).
void RuledNearestTracking(const PointRow& a, const PointRow& b, const RuledTriangleSink& emit) {
  const int32_t nA = static_cast<int32_t>(a.size()), nB = static_cast<int32_t>(b.size());
  int32_t bi = 0, bj = 0;
  double dmin = 0;
  ClosestPair(a, b, bi, bj, dmin);
  const double d0 = RuledDist2(a.front(), b.front());
  const double dL = RuledDist2(a.back(), b.back());
  bool backward;
  if (d0 <= 1.1 * dmin)
    backward = dL >= d0;
  else if (dL <= 1.1 * dmin)
    backward = true;
  else
    backward = !(nA - bi > bi);

  const RowSegmentIndex indexA(a), indexB(b);
  auto clear = [&](point p, point q) { return !indexA.Crosses(p, q) && !indexB.Crosses(p, q); };
  const int32_t step = backward ? -1 : 1;
  const int32_t endA = backward ? 0 : nA - 1, endB = backward ? 0 : nB - 1;
  int32_t ia = backward ? nA - 1 : 0, ib = backward ? nB - 1 : 0;
  double wA = 1.0, wB = 1.0;
  auto A = [&](int32_t i) { return a[static_cast<size_t>(i)]; };
  auto B = [&](int32_t i) { return b[static_cast<size_t>(i)]; };
  while (ia != endA || ib != endB) {
    bool advanceA;
    if (ia == endA) {
      advanceA = false;
    } else if (ib == endB) {
      advanceA = true;
    } else {
      const point dBp = A(ia), dBq = B(ib + step);
      const point dAp = B(ib), dAq = A(ia + step);
      const bool clearB = clear(dBp, dBq), clearA = clear(dAp, dAq);
      if (!clearB && clearA)
        advanceA = true;
      else if (clearB && !clearA)
        advanceA = false;
      else
        advanceA = wA * RuledDist2(dBp, dBq) >= wB * RuledDist2(dAp, dAq);
      if (advanceA) {
        wB *= kRuledWeightStep;
        wA = 1.0;
      } else {
        wA *= kRuledWeightStep;
        wB = 1.0;
      }
    }
    if (advanceA) {
      emit(A(ia), B(ib), A(ia + step));
      ia += step;
    } else {
      emit(A(ia), B(ib), B(ib + step));
      ib += step;
    }
    // What is left of each row: the walk leans towards the longer rest.
    const int32_t restA = backward ? ia : nA - ia, restB = backward ? ib : nB - ib;
    if (2 * restB < restA)
      wA *= kRuledWeightStep;
    else if (2 * restA < restB)
      wB *= kRuledWeightStep;
  }
}

// The points of the ring from index `from` to index `to` inclusive, forward
// (dir 1) or backward (dir -1), wrapping round.
PointRow RuledRingPart(const PointRow& ring, int32_t from, int32_t to, int32_t dir) {
  PointRow out;
  const int32_t m = static_cast<int32_t>(ring.size());
  for (int32_t k = from, n = 0; n <= m; k = ((k + dir) % m + m) % m, ++n) {
    out.push_back(ring[static_cast<size_t>(k)]);
    if (k == to) break;
  }
  return out;
}

// An open row whose first point lies inside the closed row: the line
// through the open row's ends meets the closed row on both sides, and the
// surface is made in two parts, one along each side of the closed row
// between the two meeting points. False when it does not meet on both.
bool RuledJoinSplit(const PointRow& a, const PointRow& b, bool even, const RuledTriangleSink& emit) {
  // The closed row's distinct points: its closing copy is the first again.
  PointRow ring = b;
  if (ring.size() >= 2 && ring.front().x == ring.back().x && ring.front().y == ring.back().y &&
      ring.front().z == ring.back().z)
    ring.pop_back();
  const int32_t m = static_cast<int32_t>(ring.size());
  if (m < 2) return false;
  const point a0 = a.front(), aL = a.back();
  int32_t first = -1, second = -1;
  for (int32_t k = 0; k < m; ++k) {
    const int32_t k1 = (k + 1) % m;
    const point p = ring[static_cast<size_t>(k)], q = ring[static_cast<size_t>(k1)];
    point x{};
    if (!intr_lines(a0, aL, p, q, x)) continue;
    if (between(p, q, x, 0) < 0) continue;
    const int32_t v = RuledDist2(x, p) < RuledDist2(x, q) ? k : k1;
    switch (between(a0, aL, x, 0)) {
      case -2:
      case 2:
        second = v;
        break;
      case -1:
      case 1:
        first = v;
        break;
      case 0:
        if (first < 0) first = v;
        if (second < 0 || second == first) second = v;
        break;
      default:
        break;
    }
  }
  if (first < 0 || second < 0) return false;
  JoinRows(a, RuledRingPart(ring, first, second, 1), even, emit);
  lyr_endgroup(SavevarCurrentLayer());
  JoinRows(a, RuledRingPart(ring, first, second, -1), even, emit);
  return true;
}

class RuledUndoGroup {
 public:
  RuledUndoGroup() : buf_(GetCurrentUndoBuf()) { UndoBeginNested(buf_, token_); }
  ~RuledUndoGroup() { UndoEndNested(buf_, token_); }
  RuledUndoGroup(const RuledUndoGroup&) = delete;
  RuledUndoGroup& operator=(const RuledUndoGroup&) = delete;

 private:
  TKVUndoBuf* buf_;
  int32_t token_ = 0;
};

void StoreRuledTriangle(point a, point b, point c) {
  EntRecord e;
  EntInitDefault(e, kEntPolygon, 0);
  point v[3] = {a, b, c};
  point mn{}, mx{};
  if (!poly_fix(v, 3, mn, mx)) return;
  e.poly.nverts = 3;
  std::memcpy(reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, poly) + offsetof(EntPolygon, verts), v, sizeof v);
  if (ent_add2lyr(e, StateRec.props, SavevarCurrentLayer())) ent_draw_dl(e, 1, true);
}

}  // namespace

bool IsClosedCurve(const EntRecord& e) {
  if (e.kind == kEntPolyline) return e.pline.closed != 0;
  if (e.kind == kEntSpline) return e.spline.endmode == kPointCurveClosed;
  return false;
}

bool ClosestPair(const PointRow& a, const PointRow& b, int32_t& i, int32_t& j, double& dist2) {
  if (a.empty() || b.empty()) return false;
  size_t bi = 0, bj = 0;
  double best = RuledDist2(a[0], b[0]);
  for (size_t p = 0; p < a.size(); ++p) {
    const double ax = a[p].x, ay = a[p].y;
    for (size_t q = 0; q < b.size(); ++q) {
      const double dx = ax - b[q].x, dy = ay - b[q].y;
      const double d = dx * dx + dy * dy;
      if (d < best) {
        best = d;
        bi = p;
        bj = q;
      }
    }
  }
  i = static_cast<int32_t>(bi);
  j = static_cast<int32_t>(bj);
  dist2 = best;
  return true;
}

bool SegmentCrossesRow(point p, point q, const PointRow& row) {
  for (size_t k = 0; k + 1 < row.size(); ++k)
    if (RuledCrossesSegment(p, q, row[k], row[k + 1])) return true;
  return false;
}

RowSegmentIndex::RowSegmentIndex(const PointRow& row) : row_(row) {
  const int32_t segs = row.size() < 2 ? 0 : static_cast<int32_t>(row.size() - 1);
  seen_.assign(static_cast<size_t>(segs), 0);
  if (segs == 0) {
    cellStart_.assign(2, 0);
    return;
  }
  double x1 = row[0].x, y1 = row[0].y, xmax = x1, ymax = y1;
  double extent = 0;
  for (const point& p : row) {
    x1 = std::min(x1, p.x);
    y1 = std::min(y1, p.y);
    xmax = std::max(xmax, p.x);
    ymax = std::max(ymax, p.y);
    extent = std::max({extent, std::fabs(p.x), std::fabs(p.y)});
  }
  // Crossings are computed, not exact: a box is widened by far more than
  // their rounding so that no crossing found by the plain test is missed.
  margin_ = 1e-9 * (1 + extent);
  x0_ = x1;
  y0_ = y1;
  // Cells of about equal sides, about one segment each: rows are often
  // long and narrow, and square cells keep a short diagonal's query to a
  // few segments.
  const double w = xmax - x1, h = ymax - y1;
  // A damaged point (not finite) leaves one cell: every query then tries
  // every segment, as the plain test does.
  auto cells = [&](double length, double side) {
    const double n = std::ceil(length / side);
    if (!(n >= 1)) return 1;
    return static_cast<int32_t>(std::min(n, double{kRuledMaxCellsPerSide}));
  };
  if (!std::isfinite(w) || !std::isfinite(h)) {
    nx_ = ny_ = 1;
  } else if (w > 0 && h > 0) {
    const double side = std::sqrt(w * h / segs);
    nx_ = cells(w, side);
    ny_ = cells(h, side);
  } else {
    nx_ = w > 0 ? std::min(segs, kRuledMaxCellsPerSide) : 1;
    ny_ = h > 0 ? std::min(segs, kRuledMaxCellsPerSide) : 1;
  }
  cellW_ = w > 0 && std::isfinite(w) ? w / nx_ : 1.0;
  cellH_ = h > 0 && std::isfinite(h) ? h / ny_ : 1.0;
  std::vector<int32_t> count(static_cast<size_t>(nx_) * static_cast<size_t>(ny_) + 1, 0);
  auto visit = [&](int32_t s, auto&& fn) {
    const point a = row[static_cast<size_t>(s)], b = row[static_cast<size_t>(s) + 1];
    int32_t cx0, cx1, cy0, cy1;
    CellRange(std::min(a.x, b.x), std::max(a.x, b.x), x0_, cellW_, nx_, cx0, cx1);
    CellRange(std::min(a.y, b.y), std::max(a.y, b.y), y0_, cellH_, ny_, cy0, cy1);
    if (int64_t{cx1 - cx0 + 1} * (cy1 - cy0 + 1) > kRuledWideCells) return false;
    for (int32_t cy = cy0; cy <= cy1; ++cy)
      for (int32_t cx = cx0; cx <= cx1; ++cx) fn(static_cast<size_t>(cy) * static_cast<size_t>(nx_) + static_cast<size_t>(cx));
    return true;
  };
  for (int32_t s = 0; s < segs; ++s)
    if (!visit(s, [&](size_t c) { ++count[c + 1]; })) wide_.push_back(s);
  for (size_t c = 1; c < count.size(); ++c) count[c] += count[c - 1];
  cellStart_ = count;
  cellSegs_.assign(static_cast<size_t>(count.back()), 0);
  std::vector<int32_t> fill(count.begin(), count.end() - 1);
  for (int32_t s = 0; s < segs; ++s) visit(s, [&](size_t c) { cellSegs_[static_cast<size_t>(fill[c]++)] = s; });
}

void RowSegmentIndex::CellRange(double lo, double hi, double origin, double size, int32_t count, int32_t& first,
                                int32_t& last) const {
  auto cell = [&](double v) {
    const double c = std::floor((v - origin) / size);
    if (!(c >= 0)) return 0;
    if (c >= count - 1) return count - 1;
    return static_cast<int32_t>(c);
  };
  first = cell(lo - margin_);
  last = cell(hi + margin_);
}

bool RowSegmentIndex::Test(int32_t seg, point p, point q) const {
  uint32_t& mark = seen_[static_cast<size_t>(seg)];
  if (mark == tick_) return false;
  mark = tick_;
  return RuledCrossesSegment(p, q, row_[static_cast<size_t>(seg)], row_[static_cast<size_t>(seg) + 1]);
}

bool RowSegmentIndex::Crosses(point p, point q) const {
  if (seen_.empty()) return false;
  if (++tick_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0u);
    tick_ = 1;
  }
  for (int32_t s : wide_)
    if (Test(s, p, q)) return true;
  int32_t cx0, cx1, cy0, cy1;
  CellRange(std::min(p.x, q.x), std::max(p.x, q.x), x0_, cellW_, nx_, cx0, cx1);
  CellRange(std::min(p.y, q.y), std::max(p.y, q.y), y0_, cellH_, ny_, cy0, cy1);
  for (int32_t cy = cy0; cy <= cy1; ++cy)
    for (int32_t cx = cx0; cx <= cx1; ++cx) {
      const size_t c = static_cast<size_t>(cy) * static_cast<size_t>(nx_) + static_cast<size_t>(cx);
      for (int32_t k = cellStart_[c]; k < cellStart_[c + 1]; ++k)
        if (Test(cellSegs_[static_cast<size_t>(k)], p, q)) return true;
    }
  return false;
}

void JoinRows(PointRow a, PointRow b, bool evenTracking, const RuledTriangleSink& emit) {
  // A row without points (a polyline without vertices, a curve without
  // points) has nothing to pair with.
  if (a.empty() || b.empty() || (a.size() < 2 && b.size() < 2)) return;
  if (RuledRowOpen(a) && RuledRowOpen(b)) {
    const double alpha = angle(a.front(), a.back());
    double beta = angle(b.front(), b.back());
    while (beta < alpha) beta += kRuledTwoPi;
    while (beta > alpha + kRuledTwoPi) beta -= kRuledTwoPi;
    if (alpha + kRuledPi / 2 < beta && beta < alpha + 3 * kRuledPi / 2) std::reverse(b.begin(), b.end());
  }
  if (a.size() < b.size()) std::swap(a, b);
  if (evenTracking)
    RuledEvenTracking(a, b, emit);
  else
    RuledNearestTracking(a, b, emit);
}

bool JoinMatchedPolylines(const EntRecord& p, const EntRecord& q, const RuledSurfSettings& s,
                          const RuledTriangleSink& emit) {
  if (p.kind != kEntPolyline || q.kind != kEntPolyline) return false;
  const EntPolyline pl = p.pline, ql = q.pline;
  if ((pl.closed != 0) != (ql.closed != 0)) return false;
  const std::vector<PvertRecord> pv = polyvert_readchain(ActiveAddrSpace(), pl.vfirst);
  const std::vector<PvertRecord> qv = polyvert_readchain(ActiveAddrSpace(), ql.vfirst);
  // A damaged chain that ends early pairs with nothing.
  if (pv.size() != qv.size()) return false;
  for (size_t k = 0; k < pv.size(); ++k) {
    const PvertRecord a = pv[k], b = qv[k];
    if (a.isLast != b.isLast || a.shape != b.shape) return false;
    const double turn = std::remainder(angle(a.pnt, a.nextPnt) - angle(b.pnt, b.nextPnt), kRuledTwoPi);
    if (!(std::fabs(turn) < kRuledPi / 2)) return false;
  }
  const double zp = pl.z2, zq = ql.z2, size = s.DivSize;
  for (size_t k = 0; k < pv.size(); ++k) {
    const PvertRecord a = pv[k], b = qv[k];
    if (a.isLast && !pl.closed) break;
    const point a0{a.pnt.x, a.pnt.y, zp}, a1{a.nextPnt.x, a.nextPnt.y, zp};
    const point b0{b.pnt.x, b.pnt.y, zq}, b1{b.nextPnt.x, b.nextPnt.y, zq};
    if (a.shape != kPvertArc) {
      emit(a0, a1, b0);
      emit(b0, b1, a1);
      continue;
    }
    PointRow ra, rb;
    DivideVertexSegment(a, ra, false, zp, size);
    DivideVertexSegment(b, rb, false, zq, size);
    ra.push_back(a1);
    rb.push_back(b1);
    JoinRows(std::move(ra), std::move(rb), s.EvenTracking != 0, emit);
  }
  return true;
}

void BuildRuledSurface(const EntRecord& first, const EntRecord& second, const RuledSurfSettings& s,
                       const RuledTriangleSink& emit) {
  const double size = s.DivSize;
  const bool even = s.EvenTracking != 0;
  const lgl_addr layer = SavevarCurrentLayer();
  if (!(size > kRuledEvenSpacing)) platform::Beep(0);
  if (first.kind == kEntPolyline && second.kind == kEntPolyline && JoinMatchedPolylines(first, second, s, emit))
    return;
  PointRow a = RuledRowOf(first, size);
  if (second.kind == kEntPoint) {
    point apex;
    std::memcpy(&apex, reinterpret_cast<const uint8_t*>(&second) + offsetof(EntRecord, marker) + offsetof(EntMarker, p1),
                sizeof apex);
    lyr_endgroup(layer);
    for (size_t i = 0; i + 1 < a.size(); ++i) emit(apex, a[i], a[i + 1]);
    lyr_endgroup(layer);
    return;
  }
  PointRow b = RuledRowOf(second, size);
  lyr_endgroup(layer);
  if (a.empty() || b.empty()) return;
  bool closedA = IsClosedCurve(first), closedB = IsClosedCurve(second);
  if (closedA && closedB) {
    int32_t i = 0, j = 0;
    double d = 0;
    ClosestPair(a, b, i, j, d);
    RuledRotateClosed(a, i);
    RuledRotateClosed(b, j);
    if (a.size() > 1 && b.size() > 1) {
      const bool t1 = crossz(a[0], b[0], a[1]) > 0, t2 = crossz(a[0], b[0], b[1]) > 0;
      if (t1 != t2) std::reverse(b.begin(), b.end());
    }
  } else if (closedA) {
    std::swap(a, b);
    std::swap(closedA, closedB);
  }
  if (!closedA && closedB && PntInPolyTol(a.front(), b) == 1 && RuledJoinSplit(a, b, even, emit)) {
    lyr_endgroup(layer);
    return;
  }
  JoinRows(std::move(a), std::move(b), even, emit);
  lyr_endgroup(layer);
}

void MakeRuledSurface(const EntRecord& first, const EntRecord& second, const RuledSurfSettings& s) {
  const RuledUndoGroup group;
  BuildRuledSurface(first, second, s, &StoreRuledTriangle);
}

}  // namespace krvn
