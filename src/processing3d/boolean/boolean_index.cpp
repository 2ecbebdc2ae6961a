// The face indexes of the Boolean passes.
#include "processing3d/boolean/boolean_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace krvn {

namespace {

inline double Coord(point p, int i) { return i == 0 ? p.x : i == 1 ? p.y : p.z; }
inline double Dot(point a, point b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

constexpr double kInf = std::numeric_limits<double>::infinity();

// Rounding allowances. The trace's own arithmetic on a point of magnitude
// s errs by a few units of 2.2e-16 * s; these are thousands of times that,
// and only ever add faces to an answer.
constexpr double kRelSlack = 1e-12;
constexpr double kEdgeSlack = 4e-15;

template <int D>
typename TKVBoundTree<D>::Bound EmptyBound() {
  typename TKVBoundTree<D>::Bound b;
  b.lo.fill(kInf);
  b.hi.fill(-kInf);
  return b;
}

// [lo, hi] * x.
inline void Scaled(double lo, double hi, double x, double& outLo, double& outHi) {
  if (x >= 0) {
    outLo = lo * x;
    outHi = hi * x;
  } else {
    outLo = hi * x;
    outHi = lo * x;
  }
}

}  // namespace

// ---- the bound tree --------------------------------------------------------------------

namespace {

// The low bits of v spread out to every D-th bit (D = 3: 10 bits to 30;
// D = 4: 8 bits to 32).
template <int D>
uint64_t Spread(uint64_t v);
template <>
uint64_t Spread<3>(uint64_t v) {
  v &= 0x3ff;
  v = (v | (v << 16)) & 0x30000ff;
  v = (v | (v << 8)) & 0x300f00f;
  v = (v | (v << 4)) & 0x30c30c3;
  v = (v | (v << 2)) & 0x9249249;
  return v;
}
template <>
uint64_t Spread<4>(uint64_t v) {
  v &= 0xff;
  v = (v | (v << 12)) & 0xf000f;
  v = (v | (v << 6)) & 0x3030303;
  v = (v | (v << 3)) & 0x11111111;
  return v;
}

}  // namespace

template <int D>
TKVBoundTree<D>::TKVBoundTree(std::vector<Bound> bounds, const std::array<double, D>& weights)
    : bounds_(std::move(bounds)) {
  const auto n = static_cast<int32_t>(bounds_.size());
  if (n == 0) return;
  // The items in the Z order of their centres, each dimension quantised
  // over the centres' range (times its weight, so that a dimension of
  // little weight orders little).
  std::vector<std::array<double, D>> centres(static_cast<size_t>(n));
  std::array<double, D> cmin, cmax;
  cmin.fill(kInf);
  cmax.fill(-kInf);
  for (int32_t j = 0; j < n; ++j) {
    const Bound& b = bounds_[static_cast<size_t>(j)];
    for (int a = 0; a < D; ++a) {
      // An empty bound sorts anywhere: its centre is taken as 0.
      const double c = (b.lo[a] + b.hi[a]) / 2;
      const double v = std::isfinite(c) ? c : 0;
      centres[static_cast<size_t>(j)][a] = v;
      cmin[a] = std::min(cmin[a], v);
      cmax[a] = std::max(cmax[a], v);
    }
  }
  // 30 or 32 bits of Z order above 32 bits of the item's index: one sort
  // of plain integers, ties kept in item order.
  constexpr int kBits = D == 3 ? 10 : 8;
  constexpr double kLevels = (1 << kBits) - 1;
  double spreadMax = 0;
  for (int a = 0; a < D; ++a) spreadMax = std::max(spreadMax, (cmax[a] - cmin[a]) * weights[a]);
  // Each dimension's cells follow its weighted spread.
  std::array<double, D> factor{};
  for (int a = 0; a < D; ++a) {
    const double range = cmax[a] - cmin[a];
    if (range > 0 && spreadMax > 0) factor[a] = kLevels * std::min(1.0, range * weights[a] / spreadMax) / range;
  }
  std::vector<uint64_t> keys(static_cast<size_t>(n));
  for (int32_t j = 0; j < n; ++j) {
    uint64_t code = 0;
    for (int a = 0; a < D; ++a) {
      const double q = std::clamp((centres[static_cast<size_t>(j)][a] - cmin[a]) * factor[a], 0.0, kLevels);
      code |= Spread<D>(static_cast<uint64_t>(q)) << a;
    }
    keys[static_cast<size_t>(j)] = (code << 32) | static_cast<uint32_t>(j);
  }
  std::sort(keys.begin(), keys.end());
  order_.resize(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) order_[static_cast<size_t>(k)] = static_cast<int32_t>(keys[static_cast<size_t>(k)] & 0xffffffffu);
  // Top down, each range split where the highest bit in which its first
  // and last keys differ turns to 1 (a range of equal cells splits within
  // the item order); a node's children follow it, so that going back over
  // the nodes gives every child's bound before its parent's.
  nodes_.reserve(static_cast<size_t>(2 * (n / kLeaf + 1) + 64));
  nodes_.push_back(Node{});
  struct Job {
    int32_t index, begin, end;
  };
  std::vector<Job> jobs{{0, 0, n}};
  while (!jobs.empty()) {
    const Job job = jobs.back();
    jobs.pop_back();
    if (job.end - job.begin <= kLeaf) {
      nodes_[static_cast<size_t>(job.index)].first = job.begin;
      nodes_[static_cast<size_t>(job.index)].count = job.end - job.begin;
      continue;
    }
    const uint64_t first = keys[static_cast<size_t>(job.begin)], last = keys[static_cast<size_t>(job.end - 1)];
    const int bit = 63 - __builtin_clzll(first ^ last);
    const auto at = std::partition_point(keys.begin() + job.begin, keys.begin() + job.end,
                                         [&](uint64_t k) { return ((k >> bit) & 1u) == 0; });
    const auto split = static_cast<int32_t>(at - keys.begin());
    const auto left = static_cast<int32_t>(nodes_.size());
    nodes_.resize(nodes_.size() + 2);
    nodes_[static_cast<size_t>(job.index)].first = left;
    jobs.push_back({left + 1, split, job.end});
    jobs.push_back({left, job.begin, split});
  }
  for (size_t i = nodes_.size(); i-- > 0;) {
    Node& node = nodes_[i];
    if (node.count > 0) {
      node.bound = bounds_[static_cast<size_t>(order_[static_cast<size_t>(node.first)])];
      for (int32_t k = node.first + 1; k < node.first + node.count; ++k) {
        const Bound& b = bounds_[static_cast<size_t>(order_[static_cast<size_t>(k)])];
        for (int a = 0; a < D; ++a) {
          node.bound.lo[a] = std::min(node.bound.lo[a], b.lo[a]);
          node.bound.hi[a] = std::max(node.bound.hi[a], b.hi[a]);
        }
      }
    } else {
      const Node& l = nodes_[static_cast<size_t>(node.first)];
      const Node& r = nodes_[static_cast<size_t>(node.first + 1)];
      for (int a = 0; a < D; ++a) {
        node.bound.lo[a] = std::min(l.bound.lo[a], r.bound.lo[a]);
        node.bound.hi[a] = std::max(l.bound.hi[a], r.bound.hi[a]);
      }
    }
  }
}

template class TKVBoundTree<3>;
template class TKVBoundTree<4>;

// ---- the face box tree -----------------------------------------------------------------

namespace {

// TKVObject3D::BoxesOverlap on bounds: b's maximum + 1e-10 at least a's
// minimum and b's minimum - 1e-10 at most a's maximum on every axis. A node
// that fails it holds no face that passes: its bound encloses theirs.
inline bool Overlaps(const TKVBoundTree<3>::Bound& a, const TKVBoundTree<3>::Bound& b) {
  return b.hi[0] + kBoolTol >= a.lo[0] && b.lo[0] - kBoolTol <= a.hi[0] && b.hi[1] + kBoolTol >= a.lo[1] &&
         b.lo[1] - kBoolTol <= a.hi[1] && b.hi[2] + kBoolTol >= a.lo[2] && b.lo[2] - kBoolTol <= a.hi[2];
}

TKVBoundTree<3>::Bound BoxOf(point mn, point mx) { return {{mn.x, mn.y, mn.z}, {mx.x, mx.y, mx.z}}; }

}  // namespace

TKVFaceBoxTree::TKVFaceBoxTree(const std::vector<std::unique_ptr<TKVFace>>& faces) {
  std::vector<TKVBoundTree<3>::Bound> bounds;
  bounds.reserve(faces.size());
  for (const auto& f : faces) {
    point mn, mx;
    f->GetBound(mn, mx);
    bounds.push_back(BoxOf(mn, mx));
  }
  tree_ = TKVBoundTree<3>(std::move(bounds), {1, 1, 1});
}

void TKVFaceBoxTree::Query(point mn, point mx, std::vector<int32_t>& out) const {
  out.clear();
  const TKVBoundTree<3>::Bound q = BoxOf(mn, mx);
  auto test = [&](const TKVBoundTree<3>::Bound& b) { return Overlaps(q, b); };
  tree_.Collect(test, [&](int32_t, const TKVBoundTree<3>::Bound& b) { return test(b); }, out);
  std::sort(out.begin(), out.end());
}

// ---- the ray index ---------------------------------------------------------------------

namespace {

// The box outside which TKVFace::ContainsPoint holds no point of the
// face's plane. It projects the face along the axis d it picks from the
// normal onto the other two, u and w, and accepts a point whose u lies
// within an edge's u range (exactly) and whose w lies within the tolerance
// of an edge's w there, or between two edges: the projected point lies in
// the triangle widened by delta along w, delta being the tolerance and the
// rounding of the edges' w. On the plane, d then lies within the corners'
// range widened by what delta and the plane's own rounding move it, both
// divided by the normal's d part. False where that is no useful bound: the
// face is then tried for every ray.
bool HitBox(const TKVFace& f, double scale, TKVBoundTree<3>::Bound& out) {
  const point n = f.normal;
  int u = 0, w = 1, d = 2;
  if (std::fabs(n.x) > kBoolTol) {
    u = 1;
    w = 2;
    d = 0;
  } else if (std::fabs(n.y) > kBoolTol) {
    u = 0;
    w = 2;
    d = 1;
  }
  const point corners[3] = {f.c1->position, f.c2->position, f.c3->position};
  for (int a = 0; a < 3; ++a) {
    out.lo[a] = std::min({Coord(corners[0], a), Coord(corners[1], a), Coord(corners[2], a)});
    out.hi[a] = std::max({Coord(corners[0], a), Coord(corners[1], a), Coord(corners[2], a)});
  }
  const double U = std::max(std::fabs(out.lo[u]), std::fabs(out.hi[u]));
  double edgeError = 0;
  for (int e = 0; e < 3; ++e) {
    const point a = corners[e], b = corners[(e + 1) % 3];
    const double au = Coord(a, u), bu = Coord(b, u);
    if (std::fabs(au - bu) <= kBoolTol) continue;
    const double aw = Coord(a, w), bw = Coord(b, w);
    const double k = (bw - aw) / (bu - au);
    edgeError = std::max(edgeError, kEdgeSlack * (2 * std::fabs(k) * U + std::fabs(aw) + std::fabs(bw)));
  }
  const double slack = kRelSlack * (scale + 1);
  const double delta = kBoolTol + edgeError;
  const double nd = std::fabs(Coord(n, d));
  if (!(nd > 1e-9)) return false;
  const double md = (std::fabs(Coord(n, w)) * delta + slack) / nd;
  if (!(md < 0.01 * (scale + 1))) return false;
  out.lo[u] -= slack;
  out.hi[u] += slack;
  out.lo[w] -= delta + slack;
  out.hi[w] += delta + slack;
  out.lo[d] -= md + slack;
  out.hi[d] += md + slack;
  for (int a = 0; a < 3; ++a)
    if (!std::isfinite(out.lo[a]) || !std::isfinite(out.hi[a])) return false;
  return true;
}

// Whether the ray from o along dir meets the box at a parameter of tlo or
// more; inv holds 1 / dir on each axis where dir is not 0 (a product
// rounds as the quotient does, well within the boxes' allowances).
bool RayMeetsBox(point o, point dir, point inv, double tlo, const TKVBoundTree<3>::Bound& b) {
  double t0 = tlo, t1 = kInf;
  for (int a = 0; a < 3; ++a) {
    const double oa = Coord(o, a);
    if (Coord(dir, a) == 0) {
      if (oa < b.lo[a] || oa > b.hi[a]) return false;
      continue;
    }
    const double ia = Coord(inv, a);
    double ta = (b.lo[a] - oa) * ia, tb = (b.hi[a] - oa) * ia;
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (!(t0 <= t1)) return false;
  }
  return true;
}

}  // namespace

TKVRayIndex::TKVRayIndex(const std::vector<std::unique_ptr<TKVFace>>& faces, double scale)
    : scale_(scale), count_(static_cast<int32_t>(faces.size())) {
  hits_.reserve(faces.size());
  planes_.reserve(faces.size());
  for (size_t j = 0; j < faces.size(); ++j) {
    const TKVFace& f = *faces[j];
    TKVBoundTree<3>::Bound h;
    // The offset exactly as the trace works it out (TKVLine::IntersectPlane).
    const double c = Dot(f.normal, f.c1->position);
    const bool finite = std::isfinite(f.normal.x) && std::isfinite(f.normal.y) && std::isfinite(f.normal.z) &&
                        std::isfinite(c);
    if (finite && HitBox(f, scale, h)) {
      hits_.push_back(h);
    } else {
      hits_.push_back(EmptyBound<3>());
      always_.push_back(static_cast<int32_t>(j));
    }
    if (finite)
      planes_.push_back({{f.normal.x, f.normal.y, f.normal.z, c}, {f.normal.x, f.normal.y, f.normal.z, c}});
    else
      planes_.push_back(EmptyBound<4>());
  }
}

TKVRayIndex::~TKVRayIndex() = default;

void TKVRayIndex::Candidates(const TKVLine& ray, std::vector<int32_t>& out) {
  out.assign(always_.begin(), always_.end());
  const point o = ray.pt, dir = ray.dir;
  const double len = std::sqrt(Dot(dir, dir));
  if (!(len > 0) || !std::isfinite(len)) {
    // No direction to follow: every face is tried.
    out.resize(static_cast<size_t>(count_));
    for (int32_t j = 0; j < count_; ++j) out[static_cast<size_t>(j)] = j;
    return;
  }
  const double slack = kRelSlack * (scale_ + 1);
  // A face the trace finds at its origin lies within the tolerance of it,
  // perhaps a little behind.
  const double tlo = -(1e-9 + 2 * slack) / len;
  const point inv{dir.x != 0 ? 1 / dir.x : 0, dir.y != 0 ? 1 / dir.y : 0, dir.z != 0 ? 1 / dir.z : 0};
  auto meets = [&](const TKVBoundTree<3>::Bound& b) { return RayMeetsBox(o, dir, inv, tlo, b); };
  // A plane that holds the ray: the normal at right angles to the
  // direction, and the origin in the plane, both within the tolerance
  // (and the rounding of either product).
  const double denLimit = kBoolTol + kRelSlack * (len + 1);
  const double numLimit = kBoolTol + kRelSlack * (std::fabs(o.x) + std::fabs(o.y) + std::fabs(o.z) + scale_ + 1);
  auto inPlane = [&](const TKVBoundTree<4>::Bound& b) {
    double dlo = 0, dhi = 0, nlo = -b.hi[3], nhi = -b.lo[3];
    const double dv[3] = {dir.x, dir.y, dir.z}, ov[3] = {o.x, o.y, o.z};
    for (int a = 0; a < 3; ++a) {
      double lo, hi;
      Scaled(b.lo[a], b.hi[a], dv[a], lo, hi);
      dlo += lo;
      dhi += hi;
      Scaled(b.lo[a], b.hi[a], ov[a], lo, hi);
      nlo += lo;
      nhi += hi;
    }
    return dlo <= denLimit && dhi >= -denLimit && nlo <= numLimit && nhi >= -numLimit;
  };
  // A few rays are answered by a walk over the faces' bounds, many by
  // trees over them, built once the walks have cost about as much.
  if (!hitTree_ && ++walks_ > kWalksBeforeTrees) {
    hitTree_ = std::make_unique<TKVBoundTree<3>>(hits_, std::array<double, 3>{1, 1, 1});
    planeTree_ = std::make_unique<TKVBoundTree<4>>(planes_, std::array<double, 4>{1, 1, 1, 1 / (scale_ + 1)});
  }
  if (hitTree_) {
    hitTree_->Collect(meets, [&](int32_t, const TKVBoundTree<3>::Bound& b) { return meets(b); }, out);
    planeTree_->Collect(inPlane, [&](int32_t, const TKVBoundTree<4>::Bound& b) { return inPlane(b); }, out);
  } else {
    // The same two tests, written out for single faces (a plane's bound is
    // one point, an empty box meets no ray), as the walk does them for
    // every face.
    const bool flat[3] = {dir.x == 0, dir.y == 0, dir.z == 0};
    const double ov[3] = {o.x, o.y, o.z}, iv[3] = {inv.x, inv.y, inv.z};
    for (int32_t j = 0; j < count_; ++j) {
      const TKVBoundTree<3>::Bound& b = hits_[static_cast<size_t>(j)];
      double t0 = tlo, t1 = kInf;
      bool hit = true;
      for (int a = 0; a < 3; ++a) {
        if (flat[a]) {
          hit = hit && ov[a] >= b.lo[a] && ov[a] <= b.hi[a];
        } else {
          const double ta = (b.lo[a] - ov[a]) * iv[a], tb = (b.hi[a] - ov[a]) * iv[a];
          t0 = std::max(t0, std::min(ta, tb));
          t1 = std::min(t1, std::max(ta, tb));
        }
      }
      if (!(hit && t0 <= t1)) {
        const TKVBoundTree<4>::Bound& q = planes_[static_cast<size_t>(j)];
        const double den = q.lo[0] * dir.x + q.lo[1] * dir.y + q.lo[2] * dir.z;
        if (!(std::fabs(den) <= denLimit)) continue;
        const double num = q.lo[0] * o.x + q.lo[1] * o.y + q.lo[2] * o.z - q.lo[3];
        if (!(std::fabs(num) <= numLimit)) continue;
      }
      out.push_back(j);
    }
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace krvn
