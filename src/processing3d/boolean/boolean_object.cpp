// The Boolean solid: its mesh, the progress line, face splitting and face
// classification. The output into a symbol is in boolean_symbol.cpp.
#include "processing3d/boolean/boolean_object.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/global_state.h"

namespace krvn {

namespace {

inline point Sub(point a, point b) { return point{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline double Dot(point a, point b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double Len(point a) { return std::sqrt(Dot(a, a)); }
inline point Unit(point a) {
  const double l = Len(a);
  return l > 1e-12 ? point{a.x / l, a.y / l, a.z / l} : a;
}

inline int32_t SignOf(double d) { return d > kBoolTol ? 1 : d < -kBoolTol ? -1 : 0; }

// ---- progress ------------------------------------------------------------------------

struct BoolProgressState {
  int32_t lastPercent = 0;
  uint8_t pollCount = 0;
};
BoolProgressState g_progress;
std::string g_word1, g_word2;

void ResetProgressState() {
  g_progress = BoolProgressState{};
  g_word1.clear();
  g_word2.clear();
}
KRVN_GLOBAL_RESET(&ResetProgressState);

// A pass that keeps appending faces past this count is cutting slivers in
// a tolerance cycle; it stops instead of running out of memory.
int32_t RunawayLimit(int32_t start) { return std::max<int32_t>(200000, start * 64); }

// The other object's face boxes in a bounding-volume tree, built once per
// splitting pass (the other object does not change during it). A query
// gives every face whose box overlaps the given one by the pass's own box
// test, in ascending face order, so that the faces are tried in the same
// order as by a walk over all of them.
class FaceBoxTree {
 public:
  explicit FaceBoxTree(const TKVObject3D& object) {
    const int32_t n = object.FaceCount();
    boxes_.resize(static_cast<size_t>(n));
    order_.resize(static_cast<size_t>(n));
    centres_.resize(static_cast<size_t>(n));
    for (int32_t j = 0; j < n; ++j) {
      Box& b = boxes_[static_cast<size_t>(j)];
      object.GetFace(j)->GetBound(b.mn, b.mx);
      order_[static_cast<size_t>(j)] = j;
      centres_[static_cast<size_t>(j)] = Centre(b);
    }
    if (n > 0) {
      nodes_.reserve(static_cast<size_t>(4 * (n / kLeaf + 1)));
      nodes_.resize(1);
      Build(0, 0, n);
    }
    centres_.clear();
    centres_.shrink_to_fit();
  }

  void Query(point mn, point mx, std::vector<int32_t>& out) const {
    out.clear();
    if (nodes_.empty()) return;
    int32_t stack[128];
    int32_t top = 0;
    stack[top++] = 0;
    while (top > 0) {
      const Node& node = nodes_[static_cast<size_t>(stack[--top])];
      if (!TKVObject3D::BoxesOverlap(mn, mx, node.box.mn, node.box.mx)) continue;
      if (node.count > 0) {
        for (int32_t k = node.first; k < node.first + node.count; ++k) {
          const int32_t j = order_[static_cast<size_t>(k)];
          const Box& b = boxes_[static_cast<size_t>(j)];
          if (TKVObject3D::BoxesOverlap(mn, mx, b.mn, b.mx)) out.push_back(j);
        }
      } else {
        stack[top++] = node.first;
        stack[top++] = node.first + 1;
      }
    }
    std::sort(out.begin(), out.end());
  }

 private:
  struct Box {
    point mn, mx;
  };
  // A leaf holds count faces of order_ from first; an inner node (count 0)
  // has its two children at first and first + 1.
  struct Node {
    Box box;
    int32_t first = 0, count = 0;
  };
  static constexpr int32_t kLeaf = 6;

  // Fills node `index` with faces order_[begin, end), split at the median
  // of the box centres along the axis where they spread most. A node's box
  // is the exact union of its faces' boxes, so that a box test failing on
  // a node fails on every face below it.
  void Build(int32_t index, int32_t begin, int32_t end) {
    struct Job {
      int32_t index, begin, end;
    };
    std::vector<Job> jobs{{index, begin, end}};
    while (!jobs.empty()) {
      const Job job = jobs.back();
      jobs.pop_back();
      Box box = boxes_[static_cast<size_t>(order_[static_cast<size_t>(job.begin)])];
      point cmin{1.7e308, 1.7e308, 1.7e308}, cmax{-1.7e308, -1.7e308, -1.7e308};
      for (int32_t k = job.begin; k < job.end; ++k) {
        const auto j = static_cast<size_t>(order_[static_cast<size_t>(k)]);
        const Box& b = boxes_[j];
        box.mn = point{std::min(box.mn.x, b.mn.x), std::min(box.mn.y, b.mn.y), std::min(box.mn.z, b.mn.z)};
        box.mx = point{std::max(box.mx.x, b.mx.x), std::max(box.mx.y, b.mx.y), std::max(box.mx.z, b.mx.z)};
        const point c = centres_[j];
        cmin = point{std::min(cmin.x, c.x), std::min(cmin.y, c.y), std::min(cmin.z, c.z)};
        cmax = point{std::max(cmax.x, c.x), std::max(cmax.y, c.y), std::max(cmax.z, c.z)};
      }
      Node& node = nodes_[static_cast<size_t>(job.index)];
      node.box = box;
      if (job.end - job.begin <= kLeaf) {
        node.first = job.begin;
        node.count = job.end - job.begin;
        continue;
      }
      const point spread = Sub(cmax, cmin);
      const int axis = spread.x >= spread.y && spread.x >= spread.z ? 0 : spread.y >= spread.z ? 1 : 2;
      const int32_t mid = job.begin + (job.end - job.begin) / 2;
      auto first = order_.begin() + job.begin;
      std::nth_element(first, order_.begin() + mid, order_.begin() + job.end, [&](int32_t p, int32_t q) {
        return Axis(centres_[static_cast<size_t>(p)], axis) < Axis(centres_[static_cast<size_t>(q)], axis);
      });
      const auto left = static_cast<int32_t>(nodes_.size());
      nodes_.resize(nodes_.size() + 2);
      nodes_[static_cast<size_t>(job.index)].first = left;
      jobs.push_back({left + 1, mid, job.end});
      jobs.push_back({left, job.begin, mid});
    }
  }

  static point Centre(const Box& b) { return point{(b.mn.x + b.mx.x) / 2, (b.mn.y + b.mx.y) / 2, (b.mn.z + b.mx.z) / 2}; }
  static double Axis(point p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

  std::vector<Box> boxes_;
  std::vector<int32_t> order_;
  std::vector<point> centres_;  // while building
  std::vector<Node> nodes_;
};

}  // namespace

void ResetBooleanProgress() { ResetProgressState(); }

void ReportBooleanProgress(int32_t& status, int32_t stage, double fraction) {
  const int32_t percent = static_cast<int32_t>(std::lround(fraction * 100.0));
  if (percent != g_progress.lastPercent) {
    char buf[600];
    std::snprintf(buf, sizeof buf, "%s %d   %d%% %s.", g_word1.c_str(), stage, percent, g_word2.c_str());
    std::string text(buf);
    if (text.size() > 255) text.resize(255);
    wrterr(text, true);
    g_progress.lastPercent = percent;
  }
  ++g_progress.pollCount;
  if (status == 0 && g_progress.pollCount % 25 == 0) {
    status = brkchk();
    g_progress.pollCount = 0;
  }
}

// ---- the vertex list -----------------------------------------------------------------

const TKVVertexList::Entry& TKVVertexList::Find(int32_t i) const {
  const size_t r = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), i) - starts_.begin()) - 1;
  hint_ = r;
  return runs_[r][static_cast<size_t>(i - starts_[r])];
}

TKVVertex* TKVVertexList::FindOrAdd(point p, uint16_t tag, uint16_t status) {
  // CompareVertices(p, tag, vertex): x decides from the run's copy when it
  // differs by the tolerance or more.
  auto compare = [&](const Entry& e) {
    const double dx = p.x - e.x;
    if (std::fabs(dx) >= kBoolVertexTol) return dx >= 0 ? 1 : -1;
    return CompareVertices(p, tag, e.v->position, e.v->tag);
  };
  int32_t low = 0, high = count_ - 1;
  while (low <= high) {
    const int32_t mid = (low + high) / 2;
    const Entry& m = At(mid);
    const int32_t c = compare(m);
    if (c < 0) {
      high = mid - 1;
    } else if (c > 0) {
      low = mid + 1;
    } else {
      m.v->SetStatus(status);
      return m.v;
    }
  }
  for (int32_t dir : {-1, 1}) {
    for (int32_t k = dir < 0 ? low - 1 : low; k >= 0 && k < count_; k += dir) {
      const Entry& m = At(k);
      if (std::fabs(m.x - p.x) >= 2 * kBoolVertexTol) break;
      if (compare(m) == 0) {
        m.v->SetStatus(status);
        return m.v;
      }
    }
  }
  if (blocks_.empty() || blocks_.back()->size() == kBlock) {
    blocks_.push_back(std::make_unique<std::vector<TKVVertex>>());
    blocks_.back()->reserve(kBlock);
  }
  TKVVertex* v = &blocks_.back()->emplace_back(p, tag, status);
  Insert(low, v);
  return v;
}

void TKVVertexList::Insert(int32_t at, TKVVertex* v) {
  if (runs_.empty()) {
    runs_.emplace_back();
    starts_.push_back(0);
  }
  size_t r = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), at) - starts_.begin()) - 1;
  auto& run = runs_[r];
  run.insert(run.begin() + (at - starts_[r]), Entry{v->position.x, v});
  ++count_;
  for (size_t k = r + 1; k < starts_.size(); ++k) ++starts_[k];
  if (run.size() > kRunMax) {
    const auto half = static_cast<std::ptrdiff_t>(run.size() / 2);
    std::vector<Entry> upper(run.begin() + half, run.end());
    run.resize(static_cast<size_t>(half));
    runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(r + 1), std::move(upper));
    starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(r + 1), starts_[r] + static_cast<int32_t>(half));
  }
}

void TKVVertexList::Scale(double factor) {
  for (auto& run : runs_) {
    for (Entry& e : run) {
      point& q = e.v->position;
      q = point{q.x * factor, q.y * factor, q.z * factor};
      e.x = q.x;
    }
  }
}

// ---- the mesh ------------------------------------------------------------------------

TKVObject3D::TKVObject3D()
    : ownRandom_(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())) {
  g_word1 = msg_get(kMsgBooleanProgress1);
  g_word2 = msg_get(kMsgBooleanProgress2);
}

TKVObject3D::~TKVObject3D() = default;

TKVVertex* TKVObject3D::AddVertex(point p, uint16_t tag, uint16_t st) { return vertices_.FindOrAdd(p, tag, st); }

TKVFace* TKVObject3D::AddFace(TKVVertex* v1, TKVVertex* v2, TKVVertex* v3) {
  auto f = std::make_unique<TKVFace>(v1, v2, v3);
  if (f->Area() <= kBoolMinArea) return nullptr;
  faces_.push_back(std::move(f));
  return faces_.back().get();
}

void TKVObject3D::AddTriangle(point p1, point p2, point p3, uint16_t tag) {
  TKVVertex* a = AddVertex(p1, tag, kVertUnknown);
  TKVVertex* b = AddVertex(p2, tag, kVertUnknown);
  TKVVertex* c = AddVertex(p3, tag, kVertUnknown);
  AddFace(a, b, c);
}

void TKVObject3D::AddFaceCopy(const TKVFace& f) {
  TKVVertex* a = AddVertex(f.c1->position, f.c1->tag, kVertUnknown);
  TKVVertex* b = AddVertex(f.c2->position, f.c2->tag, kVertUnknown);
  TKVVertex* c = AddVertex(f.c3->position, f.c3->tag, kVertUnknown);
  AddFace(a, b, c);
}

void TKVObject3D::ScaleObject(double factor) {
  vertices_.Scale(factor);
  for (auto& f : faces_) f->ScaleCache(factor);
}

void TKVObject3D::GetBounds(point& mn, point& mx) const {
  mn = mx = point{0, 0, 0};
  if (vertices_.empty()) return;
  mn = mx = vertices_[0]->position;
  vertices_.ForEach([&](const TKVVertex& v) {
    const point p = v.position;
    mn = point{std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z)};
    mx = point{std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z)};
  });
}

bool TKVObject3D::BoxesOverlap(point amin, point amax, point bmin, point bmax) {
  return bmax.x + kBoolTol >= amin.x && bmin.x - kBoolTol <= amax.x && bmax.y + kBoolTol >= amin.y &&
         bmin.y - kBoolTol <= amax.y && bmax.z + kBoolTol >= amin.z && bmin.z - kBoolTol <= amax.z;
}

double TKVObject3D::PlaneDistance(const TKVVertex& v, const TKVFace& f) {
  return Dot(f.normal, v.position) - Dot(f.normal, f.c1->position);
}

void TKVObject3D::RemoveFace(int32_t i) {
  if (i >= 0 && i < FaceCount()) faces_.erase(faces_.begin() + i);
}

// ---- splitting -------------------------------------------------------------------------

void TKVObject3D::SplitFaces(int32_t& st, int32_t stage, const TKVObject3D& other) {
  point amin, amax, bmin, bmax;
  GetBounds(amin, amax);
  other.GetBounds(bmin, bmax);
  if (!BoxesOverlap(amin, amax, bmin, bmax)) return;
  const int32_t limit = RunawayLimit(FaceCount() + other.FaceCount());
  const FaceBoxTree tree(other);
  std::vector<int32_t> candidates;
  // A face that its pieces replace is only emptied here, and the list is
  // closed up after the pass: taking it out at once would move every later
  // face, once per split. Every emptied slot lies before i, so that i less
  // `gone` and the size less `gone` are the index and the count the face
  // would have and the list would hold with each face taken out at once.
  size_t i = 0, gone = 0;
  while (i < faces_.size()) {
    const auto count = static_cast<int32_t>(faces_.size() - gone);
    ReportBooleanProgress(st, stage, static_cast<double>(i - gone) / count);
    if (st != 0) break;
    if (count > limit) {
      st = kBoolRunaway;
      break;
    }
    point fmin, fmax;
    faces_[i]->GetBound(fmin, fmax);
    if (BoxesOverlap(fmin, fmax, bmin, bmax)) {
      // Only the faces whose boxes overlap face i's are tried, in their order.
      tree.Query(fmin, fmax, candidates);
      for (const int32_t j : candidates) {
        TKVFace& fi = *faces_[i];
        const TKVFace& fj = *other.GetFace(j);
        const int32_t s1 = SignOf(PlaneDistance(*fi.c1, fj));
        const int32_t s2 = SignOf(PlaneDistance(*fi.c2, fj));
        const int32_t s3 = SignOf(PlaneDistance(*fi.c3, fj));
        if (s1 == s2 && s2 == s3) continue;
        const int32_t t1 = SignOf(PlaneDistance(*fj.c1, fi));
        const int32_t t2 = SignOf(PlaneDistance(*fj.c2, fi));
        const int32_t t3 = SignOf(PlaneDistance(*fj.c3, fi));
        if (t1 == t2 && t2 == t3) continue;
        const TKVLine line = TKVLine::CreateFromFaces(fi, fj);
        TKVSegment seg1, seg2;
        seg1.Create(line, fi, s1, s2, s3);
        seg2.Create(line, fj, t1, t2, t3);
        if (!seg1.Overlaps(seg2) || !SplitFace(static_cast<int32_t>(i), seg1, seg2)) continue;
        // The last face lies after face i: the slots emptied so far lie before it.
        const TKVFace& last = *faces_.back();
        if (&last != &fi && last.SameAs(fi)) {
          faces_.pop_back();
          continue;
        }
        faces_[i].reset();
        ++gone;
        break;
      }
    }
    ++i;
  }
  if (gone > 0) faces_.erase(std::remove(faces_.begin(), faces_.end(), nullptr), faces_.end());
}

bool TKVObject3D::SplitFace(int32_t index, const TKVSegment& a, const TKVSegment& b) {
  const TKVFace& f = *faces_[static_cast<size_t>(index)];
  point startPos, endPos;
  int32_t startKind, endKind;
  double startDist, endDist;
  if (a.startDist + kBoolTol < b.startDist) {
    startDist = b.startDist;
    startPos = b.startPos;
    startKind = a.middleKind;
  } else {
    startDist = a.startDist;
    startPos = a.startPos;
    startKind = a.startKind;
  }
  if (a.endDist - kBoolTol > b.endDist) {
    endDist = b.endDist;
    endPos = b.endPos;
    endKind = a.middleKind;
  } else {
    endDist = a.endDist;
    endPos = a.endPos;
    endKind = a.endKind;
  }
  TKVVertex* sv = a.startVertex;
  TKVVertex* ev = a.endVertex;
  const int32_t middle = a.middleKind;
  if (startKind == kSegVertex && sv) sv->status = kVertBoundary;
  if (endKind == kSegVertex && ev) ev->status = kVertBoundary;
  if (startKind == kSegVertex && endKind == kSegVertex) return false;
  TKVVertex *v1 = f.c1, *v2 = f.c2, *v3 = f.c3;
  if (middle == kSegEdge) {
    int32_t edge = 3;
    if ((sv == v1 && ev == v2) || (sv == v2 && ev == v1))
      edge = 1;
    else if ((sv == v2 && ev == v3) || (sv == v3 && ev == v2))
      edge = 2;
    if (startKind == kSegVertex)
      BreakFaceInTwo(index, endPos, edge);
    else if (endKind == kSegVertex)
      BreakFaceInTwo(index, startPos, edge);
    else if (startDist == endDist)
      BreakFaceInTwo(index, endPos, edge);
    else if ((sv == v1 && ev == v2) || (sv == v2 && ev == v3) || (sv == v3 && ev == v1))
      BreakFaceInThreeOnEdge(index, startPos, endPos, edge);
    else
      BreakFaceInThreeOnEdge(index, endPos, startPos, edge);
    return true;
  }
  if (startKind == kSegVertex && endKind == kSegEdge) {
    BreakFaceInTwoByVertex(index, endPos, ev);
  } else if (startKind == kSegEdge && endKind == kSegVertex) {
    BreakFaceInTwoByVertex(index, startPos, sv);
  } else if (startKind == kSegVertex && endKind == kSegFace) {
    BreakFaceInThreeFromVertex(index, endPos, sv);
  } else if (startKind == kSegFace && endKind == kSegVertex) {
    BreakFaceInThreeFromVertex(index, startPos, ev);
  } else if (startKind == kSegEdge && endKind == kSegEdge) {
    BreakFaceInThreeAcrossEdges(index, startPos, endPos, sv, ev);
  } else if (startKind == kSegEdge && endKind == kSegFace) {
    BreakFaceInFour(index, startPos, endPos, sv);
  } else if (startKind == kSegFace && endKind == kSegEdge) {
    BreakFaceInFour(index, endPos, startPos, ev);
  } else if (startKind == kSegFace && endKind == kSegFace) {
    const point d = Sub(startPos, endPos);
    if (std::fabs(d.x) < kBoolTol && std::fabs(d.y) < kBoolTol && std::fabs(d.z) < kBoolTol) {
      BreakFaceInThreeAtPoint(index, startPos);
    } else {
      double w[3];
      const TKVVertex* vs[3] = {v1, v2, v3};
      for (int k = 0; k < 3; ++k) w[k] = std::fabs(Dot(d, Unit(Sub(endPos, vs[k]->position))));
      int32_t lined = 3;
      if (w[0] > w[1] && w[0] > w[2])
        lined = 1;
      else if (w[1] > w[2] && w[1] > w[0])
        lined = 2;
      const point lp = vs[lined - 1]->position;
      if (Len(Sub(lp, startPos)) > Len(Sub(lp, endPos)))
        BreakFaceInFive(index, startPos, endPos, lined);
      else
        BreakFaceInFive(index, endPos, startPos, lined);
    }
  } else {
    // Kinds the segment builder never makes (an end left unset by a line
    // that missed its edge): nothing to break.
    return false;
  }
  return true;
}

// Each break operation adds its new vertices (tagged as the face's first
// corner, on the boundary) and then appends its pieces; the face itself
// stays where it is. The vertex pointers are read before anything is
// appended: appending may move the face list, never the vertices.
void TKVObject3D::BreakFaceInTwo(int32_t i, point p, int32_t k) {
  const TKVFace& f = *faces_[static_cast<size_t>(i)];
  TKVVertex *V1 = f.c1, *V2 = f.c2, *V3 = f.c3;
  TKVVertex* N1 = AddVertex(p, V1->tag, kVertBoundary);
  if (k == 1) {
    AddFace(V1, N1, V3);
    AddFace(N1, V2, V3);
  } else if (k == 2) {
    AddFace(V2, N1, V1);
    AddFace(N1, V3, V1);
  } else {
    AddFace(V3, N1, V2);
    AddFace(N1, V1, V2);
  }
}

void TKVObject3D::BreakFaceInTwoByVertex(int32_t i, point p, const TKVVertex* v) {
  const TKVFace& f = *faces_[static_cast<size_t>(i)];
  BreakFaceInTwo(i, p, v == f.c1 ? 1 : v == f.c2 ? 2 : 3);
}

void TKVObject3D::BreakFaceInThreeOnEdge(int32_t i, point p1, point p2, int32_t k) {
  const TKVFace& f = *faces_[static_cast<size_t>(i)];
  TKVVertex *V1 = f.c1, *V2 = f.c2, *V3 = f.c3;
  TKVVertex* N1 = AddVertex(p1, V1->tag, kVertBoundary);
  TKVVertex* N2 = AddVertex(p2, V1->tag, kVertBoundary);
  if (k == 1) {
    AddFace(V1, N1, V3);
    AddFace(N1, N2, V3);
    AddFace(N2, V2, V3);
  } else if (k == 2) {
    AddFace(V2, N1, V1);
    AddFace(N1, N2, V1);
    AddFace(N2, V3, V1);
  } else {
    AddFace(V3, N1, V2);
    AddFace(N1, N2, V2);
    AddFace(N2, V1, V2);
  }
}

void TKVObject3D::BreakFaceInThreeFromVertex(int32_t i, point p, const TKVVertex* v) {
  const TKVFace& f = *faces_[static_cast<size_t>(i)];
  TKVVertex *V1 = f.c1, *V2 = f.c2, *V3 = f.c3;
  TKVVertex* N1 = AddVertex(p, V1->tag, kVertBoundary);
  if (v == V1) {
    AddFace(V1, V2, N1);
    AddFace(V2, V3, N1);
    AddFace(V3, V1, N1);
  } else if (v == V2) {
    AddFace(V2, V3, N1);
    AddFace(V3, V1, N1);
    AddFace(V1, V2, N1);
  } else {
    AddFace(V3, V1, N1);
    AddFace(V1, V2, N1);
    AddFace(V2, V3, N1);
  }
}

void TKVObject3D::BreakFaceInThreeAtPoint(int32_t i, point p) {
  const TKVFace& f = *faces_[static_cast<size_t>(i)];
  TKVVertex *V1 = f.c1, *V2 = f.c2, *V3 = f.c3;
  TKVVertex* N1 = AddVertex(p, V1->tag, kVertBoundary);
  AddFace(V1, V2, N1);
  AddFace(V2, V3, N1);
  AddFace(V3, V1, N1);
}

void TKVObject3D::BreakFaceInThreeAcrossEdges(int32_t i, point p1, point p2, const TKVVertex* s,
                                             const TKVVertex* e) {
  const TKVFace& f = *faces_[static_cast<size_t>(i)];
  TKVVertex *V1 = f.c1, *V2 = f.c2, *V3 = f.c3;
  TKVVertex* N1 = AddVertex(p1, V1->tag, kVertBoundary);
  TKVVertex* N2 = AddVertex(p2, V1->tag, kVertBoundary);
  if (s == V1 && e == V2) {
    AddFace(V1, N1, N2);
    AddFace(V1, N2, V3);
    AddFace(N1, V2, N2);
  } else if (s == V2 && e == V1) {
    AddFace(V1, N2, N1);
    AddFace(V1, N1, V3);
    AddFace(N2, V2, N1);
  } else if (s == V2 && e == V3) {
    AddFace(V2, N1, N2);
    AddFace(V2, N2, V1);
    AddFace(N1, V3, N2);
  } else if (s == V3 && e == V2) {
    AddFace(V2, N2, N1);
    AddFace(V2, N1, V1);
    AddFace(N2, V3, N1);
  } else if (s == V3 && e == V1) {
    AddFace(V3, N1, N2);
    AddFace(V3, N2, V2);
    AddFace(N1, V1, N2);
  } else {
    AddFace(V3, N2, N1);
    AddFace(V3, N1, V2);
    AddFace(N2, V1, N1);
  }
}

void TKVObject3D::BreakFaceInFour(int32_t i, point p1, point p2, const TKVVertex* v) {
  const TKVFace& f = *faces_[static_cast<size_t>(i)];
  TKVVertex *V1 = f.c1, *V2 = f.c2, *V3 = f.c3;
  TKVVertex* N1 = AddVertex(p1, V1->tag, kVertBoundary);
  TKVVertex* N2 = AddVertex(p2, V1->tag, kVertBoundary);
  if (v == V1) {
    AddFace(V1, N1, N2);
    AddFace(N1, V2, N2);
    AddFace(V2, V3, N2);
    AddFace(V3, V1, N2);
  } else if (v == V2) {
    AddFace(V2, N1, N2);
    AddFace(N1, V3, N2);
    AddFace(V3, V1, N2);
    AddFace(V1, V2, N2);
  } else {
    AddFace(V3, N1, N2);
    AddFace(N1, V1, N2);
    AddFace(V1, V2, N2);
    AddFace(V2, V3, N2);
  }
}

void TKVObject3D::BreakFaceInFive(int32_t i, point p1, point p2, int32_t k) {
  const TKVFace& f = *faces_[static_cast<size_t>(i)];
  TKVVertex *V1 = f.c1, *V2 = f.c2, *V3 = f.c3;
  TKVVertex* N1 = AddVertex(p1, V1->tag, kVertBoundary);
  TKVVertex* N2 = AddVertex(p2, V1->tag, kVertBoundary);
  if (k == 1) {
    AddFace(V2, V3, N1);
    AddFace(V2, N1, N2);
    AddFace(V3, N2, N1);
    AddFace(V2, N2, V1);
    AddFace(V3, V1, N2);
  } else if (k == 2) {
    AddFace(V3, V1, N1);
    AddFace(V3, N1, N2);
    AddFace(V1, N2, N1);
    AddFace(V3, N2, V2);
    AddFace(V1, V2, N2);
  } else {
    AddFace(V1, V2, N1);
    AddFace(V1, N1, N2);
    AddFace(V2, N2, N1);
    AddFace(V1, N2, V3);
    AddFace(V2, V3, N2);
  }
}

// ---- classification ------------------------------------------------------------------

void TKVObject3D::ClassifyFaces(int32_t& st, int32_t stage, const TKVObject3D& other) {
  for (auto& f : faces_) {
    f->c1->AddAdjacent(f->c2);
    f->c1->AddAdjacent(f->c3);
    f->c2->AddAdjacent(f->c1);
    f->c2->AddAdjacent(f->c3);
    f->c3->AddAdjacent(f->c1);
    f->c3->AddAdjacent(f->c2);
  }
  for (int32_t i = 0; i < FaceCount(); ++i) {
    ReportBooleanProgress(st, stage, static_cast<double>(i) / FaceCount());
    if (st != 0) break;
    TKVFace& f = *faces_[static_cast<size_t>(i)];
    if (f.ClassifyByVertices()) continue;
    other.RayTraceClassify(f);
    if (f.status == kFaceUnknown) continue;
    for (TKVVertex* v : {f.c1, f.c2, f.c3})
      if (v->status == kVertUnknown) v->Mark(f.status);
  }
}

void TKVObject3D::RayTraceClassify(TKVFace& face) const {
  TKVLine ray(face.normal, face.centre);
  std::mt19937& random = random_ ? *random_ : ownRandom_;
  const TKVFace* closest = nullptr;
  double closestDist = 1.7e308;
  // A ray keeps grazing faces only by a run of bad luck; after this many
  // perturbations the grazed faces are passed over so that the trace ends.
  constexpr int kMaxAttempts = 64;
  for (int attempt = 0;; ++attempt) {
    closestDist = 1.7e308;
    bool again = false;
    for (const auto& g : faces_) {
      const double dot = Dot(g->normal, ray.dir);
      point q;
      if (!ray.IntersectPlane(g->normal, g->c1->position, q)) continue;
      const double dist = ray.SignedDistance(q);
      if (std::fabs(dist) < kBoolTol && std::fabs(dot) < kBoolTol) {
        if (attempt < kMaxAttempts) {
          ray.PerturbDirection(random);
          again = true;
          break;
        }
        continue;
      }
      if (std::fabs(dist) < kBoolTol && std::fabs(dot) > kBoolTol) {
        if (g->ContainsPoint(q)) {
          closest = g.get();
          closestDist = 0;
          break;
        }
        continue;
      }
      if (std::fabs(dot) > kBoolTol && dist > kBoolTol && dist < closestDist && g->ContainsPoint(q)) {
        closest = g.get();
        closestDist = dist;
      }
    }
    if (!again) break;
  }
  if (!closest) {
    face.status = kFaceOutside;
    return;
  }
  const double dot = Dot(closest->normal, ray.dir);
  if (std::fabs(closestDist) < kBoolTol) {
    if (dot > kBoolTol)
      face.status = kFaceSame;
    else if (dot < -kBoolTol)
      face.status = kFaceOpposite;
  } else {
    if (dot > kBoolTol)
      face.status = kFaceInside;
    else if (dot < -kBoolTol)
      face.status = kFaceOutside;
  }
}

void TKVObject3D::InvertInsideFaces() {
  for (auto& f : faces_)
    if (f->status == kFaceInside) f->Invert();
}

std::string BooleanTimeStamp(int year, int month, int day, int hour, int minute, int second) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d%02d%02d%02d%02d%02d", day % 100, month % 100, ((year % 100) + 100) % 100,
                hour % 100, minute % 100, second % 100);
  return buf;
}

}  // namespace krvn
