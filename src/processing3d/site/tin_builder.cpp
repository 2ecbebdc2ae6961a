// The network builder: gathering, duplicate elimination, the search with
// its per-point bookkeeping, the threshold, the pruning and the output.
#include "processing3d/site/tin_builder.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <string>

#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/short_strings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "display/redraw.h"
#include "geometry/intersections.h"
#include "geometry/vectors.h"
#include "platform/dialogs.h"

namespace krvn {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kFreeTol = 1.1e-6;
constexpr double kJoinTol = 2.2e-6;

template <class P>
double PlanAngle(const P& from, const P& to) {
  double a = angle(point{from.x, from.y, 0}, point{to.x, to.y, 0});
  if (a < 0) a += kTwoPi;
  return a;
}

template <class P>
double PlanDist2(const P& a, const P& b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

int64_t RoundEven(double v) { return static_cast<int64_t>(std::nearbyint(v)); }

bool InClosed(double v, double lo, double hi) { return v >= lo && v <= hi; }

// Sorts (key, place) pairs by key, stably, a byte of the key at a time from
// the lowest; bytes that all keys share take no pass.
void RadixSortPairs(std::vector<std::pair<uint64_t, int32_t>>& a) {
  uint64_t same = ~uint64_t{0}, first = a.empty() ? 0 : a[0].first;
  for (const auto& e : a) same &= ~(e.first ^ first);
  std::vector<std::pair<uint64_t, int32_t>> b(a.size());
  for (int shift = 0; shift < 64; shift += 8) {
    if (((same >> shift) & 0xff) == 0xff) continue;
    size_t count[257] = {};
    for (const auto& e : a) ++count[((e.first >> shift) & 0xff) + 1];
    for (int d = 0; d < 256; ++d) count[d + 1] += count[d];
    for (const auto& e : a) b[count[(e.first >> shift) & 0xff]++] = e;
    a.swap(b);
  }
}

// The pair order of the elimination: i < j in gathering order, each point
// meeting only the later points within the duplicate distance. The pairs
// come from one sweep over the points sorted by their plan grid cell (cells
// of the duplicate distance, so a pair lies in the same or neighbouring
// cells), then run in the gathering order the rule needs.
void EliminateDuplicates(std::vector<TinPlanPoint>& pts, double d) {
  if (!(d >= 0) || pts.size() < 2) return;
  const double cell = d > 0 ? d : 1.0;
  auto cellOf = [cell](double v) {
    const double c = std::floor(v / cell);
    return static_cast<int64_t>(std::clamp(c, -4e18, 4e18));
  };
  struct GridEntry {
    int64_t cx, cy;
    int32_t i;
  };
  auto before = [](const GridEntry& a, const GridEntry& b) {
    return a.cx != b.cx ? a.cx < b.cx : a.cy != b.cy ? a.cy < b.cy : a.i < b.i;
  };
  const int32_t n = static_cast<int32_t>(pts.size());
  std::vector<GridEntry> grid(pts.size());
  int64_t lox = INT64_MAX, hix = INT64_MIN, loy = INT64_MAX, hiy = INT64_MIN;
  for (int32_t i = 0; i < n; ++i) {
    GridEntry& g = grid[static_cast<size_t>(i)];
    g = {cellOf(pts[i].x), cellOf(pts[i].y), i};
    lox = std::min(lox, g.cx), hix = std::max(hix, g.cx), loy = std::min(loy, g.cy), hiy = std::max(hiy, g.cy);
  }
  // The sweep needs the cells in order, not the points within one: where
  // the cells span less than 2^32 a side, one integer per cell sorts them.
  if (hix - lox < (int64_t{1} << 32) && hiy - loy < (int64_t{1} << 32)) {
    std::vector<std::pair<uint64_t, int32_t>> packed(grid.size());
    for (size_t q = 0; q < grid.size(); ++q)
      packed[q] = {static_cast<uint64_t>(grid[q].cx - lox) << 32 | static_cast<uint64_t>(grid[q].cy - loy), grid[q].i};
    RadixSortPairs(packed);
    for (size_t q = 0; q < grid.size(); ++q) {
      const int32_t i = packed[q].second;
      grid[q] = {static_cast<int64_t>(packed[q].first >> 32) + lox,
                 static_cast<int64_t>(packed[q].first & 0xffffffffu) + loy, i};
    }
  } else {
    std::sort(grid.begin(), grid.end(), before);
  }

  const double d2 = d * d;
  auto near = [&pts, d, d2](int32_t i, int32_t j) {
    const TinPlanPoint& a = pts[i];
    const TinPlanPoint& b = pts[j];
    return !(std::fabs(a.x - b.x) > d || std::fabs(a.y - b.y) > d || PlanDist2(a, b) > d2);
  };
  std::vector<std::pair<int32_t, int32_t>> pairs;
  const size_t m = grid.size();
  size_t row = 0;  // the first entry of the next column at or above cy - 1
  for (size_t e = 0; e < m; ++e) {
    const GridEntry& g = grid[e];
    auto take = [&](const GridEntry& h) {
      if (near(g.i, h.i)) pairs.emplace_back(std::min(g.i, h.i), std::max(g.i, h.i));
    };
    // The same column: the entries after it up to the cell above.
    for (size_t f = e + 1; f < m && grid[f].cx == g.cx && grid[f].cy <= g.cy + 1; ++f) take(grid[f]);
    // The next column, cells cy - 1 to cy + 1; its start only moves forward.
    if (row < e + 1) row = e + 1;
    while (row < m && (grid[row].cx < g.cx + 1 || (grid[row].cx == g.cx + 1 && grid[row].cy < g.cy - 1))) ++row;
    for (size_t f = row; f < m && grid[f].cx == g.cx + 1 && grid[f].cy <= g.cy + 1; ++f) take(grid[f]);
  }
  if (pairs.empty()) return;
  std::sort(pairs.begin(), pairs.end());

  std::vector<uint8_t> deleted(pts.size(), 0);
  for (size_t q = 0; q < pairs.size();) {
    const int32_t i = pairs[q].first;
    size_t end = q;
    while (end < pairs.size() && pairs[end].first == i) ++end;
    for (; q < end && !deleted[i]; ++q) {
      const int32_t j = pairs[q].second;
      if (deleted[j]) continue;
      if (pts[j].z >= pts[i].z) {
        deleted[j] = 1;
      } else {
        deleted[i] = 1;
      }
    }
    q = end;
  }
  size_t kept = 0;
  for (size_t q = 0; q < pts.size(); ++q)
    if (!deleted[q]) pts[kept++] = pts[q];
  pts.resize(kept);
}

// The five largest second-smallest values, largest first.
void EnterTopFive(double s2, double t[5]) {
  for (int q = 0; q < 5; ++q) {
    if (s2 > t[q]) {
      for (int m = 4; m > q; --m) t[m] = t[m - 1];
      t[q] = s2;
      return;
    }
  }
}

double EdgeMultiplier(int32_t edgeFactor) {
  if (edgeFactor == 50) return 1000;
  return std::pow(50.0, edgeFactor / 50.0);
}

bool AskLongRun(int32_t minutes) {
  std::string text = msg_get(-1789);
  strcat_int(text, 255, minutes);
  strcati(text, 255, -1790);
  const std::string caption = msg_get(-1791);
  return platform::ShowMessageDialog(caption.empty() ? text : caption + "\n" + text, platform::kMtConfirmation,
                                     platform::kMbYesNo) == platform::kMrYes;
}

void StoreTinTriangle(const point v[3], const TinRunSettings& s) {
  EntRecord e;
  EntInitDefault(e, kEntPolygon, 0);
  point pts[3] = {v[0], v[1], v[2]};
  point mn{}, mx{};
  poly_fix(pts, 3, mn, mx);
  if (s.ColourSliceOn && s.SliceSize >= 1) {
    ColourSliceTriangle(pts, s);
    return;
  }
  e.poly.nverts = 3;
  std::memcpy(reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, poly) + offsetof(EntPolygon, verts), pts,
              sizeof pts);
  if (ent_add2lyr(e, StateRec.props, SavevarCurrentLayer())) ent_draw_dl(e, 1, true);
}

}  // namespace

TinRunSettings TinRunFrom(const TinParams& p) {
  TinRunSettings s;
  s.EdgeFactor = p.EdgeFactor;
  s.DupMissDist = p.DupMissDist;
  s.ElimDups = p.ElimDups != 0;
  s.DivFlag = p.DivFlag;
  s.NumDivs = p.NumDivs;
  s.DivSize = p.DivSize;
  std::memcpy(s.SliceColours, p.SliceColours, sizeof s.SliceColours);
  s.NumSliceClrs = ClampSliceColours(p.NumSliceClrs);
  s.SliceSize = p.SliceSize;
  s.SliceBase = p.SliceBase;
  s.AutoCalc = p.AutoCalc != 0;
  s.ColourSliceOn = p.ColourSliceOn != 0;
  return s;
}

// ---- the building blocks -------------------------------------------------------------

namespace {

// Lays one triangle's wedge at a point: the directions al and be of its two
// edges from the point, m the triangle's longest squared plan edge.
void LayWedge(TinPointBook& p, double al, double be, double m) {
  if (p.s1 == 0 || m < p.s1) {
    p.s3 = p.s2;
    p.s2 = p.s1;
    p.s1 = m;
  } else if (p.s2 == 0 || m < p.s2) {
    p.s3 = p.s2;
    p.s2 = m;
  } else if (p.s3 == 0 || m < p.s3) {
    p.s3 = m;
  }
  const double ga = be >= al ? be : be + kTwoPi;
  if (ga - al > std::numbers::pi) std::swap(al, be);
  std::pair<double, double> pieces[2];
  int count = 0;
  if (al > be) {
    pieces[count++] = {al, kTwoPi};
    pieces[count++] = {0, be};
  } else {
    pieces[count++] = {al, be};
  }
  p.covered = true;
  for (int q = 0; q < count; ++q) {
    double s = pieces[q].first, e = pieces[q].second;
    for (auto& iv : p.cover) {
      if (std::fabs(iv.first - e) < kJoinTol) {
        iv.first = s;
        s = e;
      } else if (std::fabs(iv.second - s) < kJoinTol) {
        iv.second = e;
        s = e;
      }
    }
    if (s != e) p.cover.emplace_back(s, e);
  }
  if (p.cover.size() > 1) {
    for (size_t x = 0; x < p.cover.size(); ++x) {
      auto& A = p.cover[x];
      if (A.first == A.second) continue;
      for (size_t y = x + 1; y < p.cover.size(); ++y) {
        auto& B = p.cover[y];
        if (B.first == B.second) continue;
        if (std::fabs(A.second - B.first) < kJoinTol) {
          A.second = B.second;
          B.first = B.second;
        } else if (std::fabs(A.first - B.second) < kJoinTol) {
          A.first = B.first;
          B.first = B.second;
        }
      }
    }
  }
  p.cover.erase(std::remove_if(p.cover.begin(), p.cover.end(), [](const auto& iv) { return iv.first == iv.second; }),
                p.cover.end());
}

bool CoverIsClosed(const TinPointBook& p) {
  return p.cover.size() == 1 && p.cover[0].first <= 1e-12 && p.cover[0].second >= kTwoPi - 1e-12;
}

}  // namespace


double TinSearch::LongestEdge(int32_t i, int32_t j, int32_t k) const {
  return std::max({PlanDist2(p_[i], p_[j]), PlanDist2(p_[i], p_[k]), PlanDist2(p_[j], p_[k])});
}

bool TinSearch::VertexIsClosed(int32_t v) const { return CoverIsClosed(p_[v]); }

bool TinSearch::DirectionIsFree(int32_t i, int32_t j) const {
  const TinPoint& p = p_[i];
  if (!p.covered) return true;
  const double t = PlanAngle(p, p_[j]);
  for (const auto& [s, e] : p.cover)
    if (s + kFreeTol < t && t < e - kFreeTol) return false;
  return true;
}

bool TinSearch::WedgeIsFree(int32_t i, int32_t j, int32_t k) const {
  const TinPoint& p = p_[i];
  if (!p.covered) return true;
  double a = PlanAngle(p, p_[j]);
  double b = PlanAngle(p, p_[k]);
  double span = b - a;
  if (span < 0) span += kTwoPi;
  if (span > std::numbers::pi) std::swap(a, b);
  auto conflicts = [&p](double pa, double pb) {
    for (const auto& [s, e] : p.cover) {
      if (InClosed(s, pa + kFreeTol, pb - kFreeTol) || InClosed(e, pa + kFreeTol, pb - kFreeTol) ||
          InClosed((s + e) / 2, pa + kFreeTol, pb - kFreeTol) || InClosed((pa + pb) / 2, s + kFreeTol, e - kFreeTol) ||
          InClosed(pb, s + kFreeTol, e - kFreeTol))
        return true;
    }
    return false;
  };
  if (a > b) return !conflicts(a, kTwoPi) && !conflicts(0, b);
  return !conflicts(a, b);
}

bool TinSearch::CircleIsEmpty(int32_t i, int32_t j, int32_t k) const {
  point c{};
  double r = 0;
  if (!circ3pt(point{p_[i].x, p_[i].y, 0}, point{p_[j].x, p_[j].y, 0}, point{p_[k].x, p_[k].y, 0}, c, r)) return false;
  if (!(r <= 1e8)) return false;
  const double dC = std::hypot(c.x - r_.x, c.y - r_.y);
  const double tol = r / 1e6;
  double lo = dC - r - tol;
  lo = lo > 0 ? lo * lo : 0;
  const double hi = (dC + r + tol) * (dC + r + tol);
  const double inner = (r - tol) * (r - tol);
  const double dC2 = dC * dC;
  const int32_t n = static_cast<int32_t>(p_.size());
  int32_t low = 0, high = n, mid = 0;
  do {
    mid = (low + high) / 2;
    if (p_[mid].key == dC2) break;
    if (p_[mid].key < dC2)
      low = mid;
    else
      high = mid;
  } while (high - low >= 2);
  const int32_t start = mid;
  bool downDone = false, upDone = false;
  for (int32_t s = 1; !(downDone && upDone) && s <= n + 1; ++s) {
    const int32_t cand[2] = {start - s, start + s - 1};
    for (int side = 0; side < 2; ++side) {
      bool& done = side == 0 ? downDone : upDone;
      if (done) continue;
      const int32_t q = cand[side];
      if (q < 0 || q > n - 1) {
        done = true;
        continue;
      }
      const double key = p_[q].key;
      if ((side == 0 && key < lo) || (side == 1 && key > hi)) {
        done = true;
        continue;
      }
      if (q == i || q == j || q == k) continue;
      const double dx = p_[q].x - c.x, dy = p_[q].y - c.y;
      if (dx * dx + dy * dy < inner) return false;
    }
  }
  return true;
}

void TinSearch::CoverWedge(int32_t v, int32_t a, int32_t b, double m) {
  LayWedge(p_[v], PlanAngle(p_[v], p_[a]), PlanAngle(p_[v], p_[b]), m);
}

// ---- the two searches ----------------------------------------------------------------

namespace {

int32_t PollInterval(int32_t n) { return n < 100 ? 20 : n < 1000 ? 10 : 3; }

void FoundTriangle(TinSearch& s, int32_t i, int32_t j, int32_t k, std::vector<TinTriangle>& out) {
  const double m = s.LongestEdge(i, j, k);
  out.push_back(TinTriangle{m, i, j, k});
  s.CoverWedge(i, j, k, m);
  s.CoverWedge(j, i, k, m);
  s.CoverWedge(k, i, j, m);
}

}  // namespace

bool TinExhaustiveSearch(std::vector<TinPoint>& pts, TinCorner r, std::vector<TinTriangle>& out) {
  TinSearch s(pts, r);
  const int32_t n = static_cast<int32_t>(pts.size());
  const int32_t poll = PollInterval(n);
  for (int32_t i = 0; i <= n - 3; ++i) {
    for (int32_t j = i + 1; j <= n - 2; ++j) {
      if (j % poll == 0 && brkchk() == -1) return false;
      if (s.VertexIsClosed(i)) break;
      if (!s.DirectionIsFree(i, j)) continue;
      for (int32_t k = j + 1; k <= n - 1; ++k)
        if (s.WedgeIsFree(i, j, k) && s.CircleIsEmpty(i, j, k)) FoundTriangle(s, i, j, k, out);
    }
  }
  return true;
}

namespace {

// A directed edge's slot among a face's six: from corner q towards corner t.
constexpr int EdgeSlot(int q, int t) { return 2 * q + (t > q ? t - 1 : t); }

// Lays the Delaunay faces in their order (that of the triple search), each
// with the bookkeeping of a found triangle. A directed edge's angle is
// computed once and taken over by the face across it, which holds the same
// edge in both directions, while that face is among the last two thousand
// laid (a neighbour further back computes it again, to the same value).
// at(i) gives a point's plan position; books.Take(i) its bookkeeping, and
// books.Done(i) says no further triangle reaches point i.
template <class PointAt, class Books>
bool LayPlanFaces(int32_t n, const std::vector<TinPlanFace>& faces, PointAt at, Books& books,
                  std::vector<TinTriangle>& out, bool pollBreak = true) {
  const int32_t poll = PollInterval(n);
  const size_t ring = std::bit_ceil(std::clamp<size_t>(faces.size(), 1, 2048));
  std::vector<std::array<double, 6>> angles(ring);
  std::vector<int32_t> laid(ring, -1);  // the face whose angles a slot holds
  size_t t = 0;
  for (int32_t i = 0; i <= n - 3; ++i) {
    if (pollBreak && i % poll == 0 && brkchk() == -1) return false;
    for (; t < faces.size() && faces[t].v[0] == i; ++t) {
      const TinPlanFace& f = faces[t];
      const auto& pa = at(f.v[0]);
      const auto& pb = at(f.v[1]);
      const auto& pc = at(f.v[2]);
      point centre{};
      double radius = 0;
      // The search takes no triangle whose circle is nearly a line.
      if (!circ3pt(point{pa.x, pa.y, 0}, point{pb.x, pb.y, 0}, point{pc.x, pc.y, 0}, centre, radius) ||
          !(radius <= 1e8))
        continue;
      const double m = std::max({PlanDist2(pa, pb), PlanDist2(pa, pc), PlanDist2(pb, pc)});
      out.push_back(TinTriangle{m, f.v[0], f.v[1], f.v[2]});
      std::array<double, 6>& a = angles[t & (ring - 1)];
      for (int q = 0; q < 3; ++q) {
        // The edge facing corner q runs between corners u and w.
        const int u = (q + 1) % 3, w = (q + 2) % 3;
        const int32_t g = f.adj[q];
        if (g >= 0 && static_cast<size_t>(g) < t && laid[static_cast<size_t>(g) & (ring - 1)] == g) {
          const TinPlanFace& h = faces[static_cast<size_t>(g)];
          const std::array<double, 6>& ha = angles[static_cast<size_t>(g) & (ring - 1)];
          const int hu = h.v[0] == f.v[u] ? 0 : h.v[1] == f.v[u] ? 1 : 2;
          const int hw = h.v[0] == f.v[w] ? 0 : h.v[1] == f.v[w] ? 1 : 2;
          a[EdgeSlot(u, w)] = ha[EdgeSlot(hu, hw)];
          a[EdgeSlot(w, u)] = ha[EdgeSlot(hw, hu)];
        } else {
          a[EdgeSlot(u, w)] = PlanAngle(at(f.v[u]), at(f.v[w]));
          a[EdgeSlot(w, u)] = PlanAngle(at(f.v[w]), at(f.v[u]));
        }
      }
      laid[t & (ring - 1)] = static_cast<int32_t>(t);
      LayWedge(books.Take(f.v[0]), a[EdgeSlot(0, 1)], a[EdgeSlot(0, 2)], m);
      LayWedge(books.Take(f.v[1]), a[EdgeSlot(1, 0)], a[EdgeSlot(1, 2)], m);
      LayWedge(books.Take(f.v[2]), a[EdgeSlot(2, 0)], a[EdgeSlot(2, 1)], m);
    }
    books.Done(i);
  }
  for (int32_t i = std::max(n - 2, 0); i < n; ++i) books.Done(i);
  return true;
}

// The bookkeeping kept in the points themselves.
struct TinInlineBooks {
  std::vector<TinPoint>& pts;
  TinPointBook& Take(int32_t i) { return pts[static_cast<size_t>(i)]; }
  void Done(int32_t) {}
};

// What the pruning reads of a point once its triangles are all laid.
struct TinPointEnd {
  double s2 = 0;
  bool closed = false;  // its covers are one full turn
  bool single = false;  // it has one cover interval
};

// The bookkeeping of the points on the search's front only: a point takes a
// book when its first triangle reaches it and hands it back, reduced to
// what the pruning reads, once its own triangles are laid. The front is a
// band of a few hundred points, so the books stay in cache.
class TinFrontBooks {
 public:
  explicit TinFrontBooks(size_t n) : slot_(n, -1), end_(n) {}
  TinPointBook& Take(int32_t i) {
    int32_t& s = slot_[static_cast<size_t>(i)];
    if (s < 0) {
      if (free_.empty()) {
        s = static_cast<int32_t>(pool_.size());
        pool_.emplace_back();
      } else {
        s = free_.back();
        free_.pop_back();
      }
    }
    return pool_[static_cast<size_t>(s)];
  }
  void Done(int32_t i) {
    int32_t& s = slot_[static_cast<size_t>(i)];
    if (s < 0) return;
    TinPointBook& b = pool_[static_cast<size_t>(s)];
    end_[static_cast<size_t>(i)] = {b.s2, CoverIsClosed(b), b.cover.size() == 1};
    b.cover.clear();
    b.covered = false;
    b.s1 = b.s2 = b.s3 = 0;
    free_.push_back(s);
    s = -1;
  }
  std::vector<TinPointEnd>& Ends() { return end_; }

 private:
  std::vector<int32_t> slot_;
  std::vector<TinPointEnd> end_;
  std::vector<TinPointBook> pool_;
  std::vector<int32_t> free_;
};

// The squared plan distances from the corner, the points sorted by them.
// The sort moves keys with their places only, then gathers the points: the
// same comparisons on the same sequence, so points of equal keys end in the
// same order as sorting the points themselves.
// Keys that are all different (and not NaN) have one sorted order, which
// the radix sort of their bits finds (a non-negative double's bits order as
// the number does); where two keys are equal, only the comparison sort
// gives that sort's order of them.
void SortByKey(std::vector<TinPlanPoint>& pts, TinCorner r) {
  std::vector<std::pair<uint64_t, int32_t>> bits(pts.size());
  bool plain = true;
  for (size_t q = 0; q < pts.size(); ++q) {
    TinPlanPoint& p = pts[q];
    p.key = (p.x - r.x) * (p.x - r.x) + (p.y - r.y) * (p.y - r.y);
    plain = plain && p.key >= 0 && !std::signbit(p.key);
    bits[q] = {std::bit_cast<uint64_t>(p.key), static_cast<int32_t>(q)};
  }
  if (plain) {
    RadixSortPairs(bits);
    for (size_t q = 1; q < bits.size() && plain; ++q) plain = bits[q].first != bits[q - 1].first;
  }
  if (!plain) {
    std::vector<std::pair<double, int32_t>> keys(pts.size());
    for (size_t q = 0; q < pts.size(); ++q) keys[q] = {pts[q].key, static_cast<int32_t>(q)};
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t q = 0; q < keys.size(); ++q) bits[q].second = keys[q].second;
  }
  std::vector<TinPlanPoint> sorted(pts.size());
  for (size_t q = 0; q < bits.size(); ++q) sorted[q] = pts[static_cast<size_t>(bits[q].second)];
  pts.swap(sorted);
}

}  // namespace

bool TinDelaunaySearch(std::vector<TinPoint>& pts, TinCorner /*r*/, std::vector<TinTriangle>& out) {
  const int32_t n = static_cast<int32_t>(pts.size());
  if (n < 3) return true;
  std::vector<TinPlanPoint> plan(pts.size());
  for (size_t q = 0; q < pts.size(); ++q) plan[q] = {pts[q].x, pts[q].y, pts[q].z, pts[q].key};
  TinInlineBooks books{pts};
  return LayPlanFaces(
      n, PlanDelaunayFaces(plan), [&pts](int32_t i) -> const TinPoint& { return pts[static_cast<size_t>(i)]; }, books,
      out);
}

int32_t EstimateTinMinutes(int64_t n) {
  // The cost per point of the builder that runs, measured once on a random
  // set through the same search.
  static double perPointMs = [] {
    constexpr int kSample = 4000;
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(0, 1e5);
    std::vector<TinPlanPoint> pts(kSample);
    TinCorner r;
    for (TinPlanPoint& p : pts) {
      p = {u(gen), u(gen), 0, 0};
      r.Raise(p.x, p.y);
    }
    const auto t0 = std::chrono::steady_clock::now();
    SortByKey(pts, r);
    TinFrontBooks books(pts.size());
    std::vector<TinTriangle> out;
    LayPlanFaces(
        kSample, PlanDelaunayFaces(pts), [&pts](int32_t i) -> const TinPlanPoint& { return pts[static_cast<size_t>(i)]; },
        books, out, false);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return std::max(ms, 1e-3) / kSample;
  }();
  return static_cast<int32_t>(RoundEven(static_cast<double>(n) * perPointMs / 60000.0) + 1);
}

// ---- the run ---------------------------------------------------------------------------

void BuildTin(bool listMode, const ModeRecord& selection, int32_t& /*errorCode*/, const std::vector<const void*>& input,
              std::vector<TinTriangleBuffer>& output, const TinRunSettings& given) {
  TinRunSettings s = given;
  s.NumSliceClrs = ClampSliceColours(s.NumSliceClrs);
  ShowBusyCursor(true);
  wrterri(-974, false);
  const double F = EdgeMultiplier(s.EdgeFactor);

  // The run keeps the points lean and their bookkeeping apart, and that only
  // for the points on the search's front.
  std::vector<TinPlanPoint> pts;
  TinCorner r;
  if (listMode) {
    pts.reserve(input.size());
    for (const void* item : input) {
      if (!item) continue;
      double xyz[3];
      std::memcpy(xyz, item, sizeof xyz);
      r.Raise(xyz[0], xyz[1]);
      pts.push_back(TinPlanPoint{xyz[0], xyz[1], xyz[2], 0});
    }
  } else {
    std::vector<TinPoint> gathered;
    GatherTinPoints(selection, s, gathered, r);
    pts.reserve(gathered.size());
    for (const TinPoint& p : gathered) pts.push_back(TinPlanPoint{p.x, p.y, p.z, 0});
  }

  auto finish = [] {
    wrterr(std::string(), false);
    ShowBusyCursor(false);
  };

  if (pts.size() > 1000) {
    const int32_t minutes = EstimateTinMinutes(static_cast<int64_t>(pts.size()));
    if (minutes > 5) {
      if (!AskLongRun(minutes)) return finish();
    } else {
      std::string text = msg_get(-1789);
      strcat_int(text, 255, minutes);
      strcati(text, 255, -1792);
      wrtmsg(text, true);
    }
  }

  if (s.ElimDups) EliminateDuplicates(pts, s.DupMissDist);

  if (s.ColourSliceOn && s.AutoCalc && pts.size() > 1) {
    double zmin = pts[0].z, zmax = pts[0].z;
    for (const TinPlanPoint& p : pts) zmin = std::min(zmin, p.z), zmax = std::max(zmax, p.z);
    if (zmax - zmin > 1e-12) {
      s.SliceBase = zmin;
      s.SliceSize = (zmax - zmin) / s.NumSliceClrs + 1e-12;
    }
  }

  SortByKey(pts, r);
  const int32_t n = static_cast<int32_t>(pts.size());
  std::vector<TinTriangle> tris;
  TinFrontBooks front(pts.size());
  if (n >= 3) {
    const std::vector<TinPlanFace> faces = PlanDelaunayFaces(pts);
    tris.reserve(faces.size());
    if (!LayPlanFaces(
            n, faces, [&pts](int32_t i) -> const TinPlanPoint& { return pts[static_cast<size_t>(i)]; }, front, tris))
      return finish();
  }
  std::vector<TinPointEnd>& ends = front.Ends();
  double t[5] = {};
  for (int32_t i = 0; i + 3 <= n; ++i) EnterTopFive(ends[static_cast<size_t>(i)].s2, t);

  const int64_t T = static_cast<int64_t>(tris.size());
  if (T > 0) {
    int64_t E = std::clamp<int64_t>(RoundEven(T / 100.0), 1, 5);
    while (E > 1 && 1.5 * t[E - 1] > t[E - 2]) --E;
    // By value, moving values with their places as sorting the triangles
    // would (equal values keep that sort's order).
    std::vector<std::pair<double, int32_t>> order(tris.size());
    for (size_t q = 0; q < tris.size(); ++q) order[q] = {tris[q].value, static_cast<int32_t>(q)};
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto sorted = [&tris, &order](int64_t q) -> const TinTriangle& {
      return tris[static_cast<size_t>(order[static_cast<size_t>(q)].second)];
    };
    const int64_t from = RoundEven(0.1 * (T - 1)), to = RoundEven(0.9 * (T - 1));
    double sum = 0;
    for (int64_t q = from; q <= to && q < T; ++q) sum += order[static_cast<size_t>(q)].first;
    const int64_t divisor = RoundEven(0.8 * T);
    const double avg = divisor != 0 ? sum / static_cast<double>(divisor) : 0;
    double c = F - 0.5;
    c = c >= 1 ? std::sqrt(c) : 1;
    const double limit = std::max(F * avg, c * t[E - 1]);

    if (listMode) output.reserve(output.size() + static_cast<size_t>(T));
    bool accepted = false;
    for (int64_t q = T - 1; q >= 0; --q) {
      // The triangles come in value order, scattered over the list and the
      // points: fetch those a few steps ahead.
      if (q >= 16) __builtin_prefetch(&sorted(q - 16));
      if (q >= 8) {
        const TinTriangle& ahead = sorted(q - 8);
        for (int32_t v : {ahead.i, ahead.j, ahead.k}) __builtin_prefetch(&pts[static_cast<size_t>(v)]);
      }
      const TinTriangle& tr = sorted(q);
      if (!accepted) {
        accepted = tr.value < limit || (ends[tr.i].closed && ends[tr.j].closed) || q < to;
        if (!accepted) {
          // A point of one cover interval loses it, and with it its closing.
          for (int32_t v : {tr.i, tr.j, tr.k})
            if (ends[v].single) ends[v] = {ends[v].s2, false, false};
          continue;
        }
      }
      const TinPlanPoint& a = pts[tr.i];
      const TinPlanPoint& b = pts[tr.j];
      const TinPlanPoint& c3 = pts[tr.k];
      const point v[3] = {{a.x, a.y, a.z}, {b.x, b.y, b.z}, {c3.x, c3.y, c3.z}};
      if (listMode) {
        TinTriangleBuffer& buf = output.emplace_back();
        point mn{}, mx{};
        std::copy(v, v + 3, buf.verts);
        poly_fix(buf.verts, 3, mn, mx);
        buf.count = 3;
      } else {
        StoreTinTriangle(v, s);
      }
    }
  }
  finish();
}

}  // namespace krvn
