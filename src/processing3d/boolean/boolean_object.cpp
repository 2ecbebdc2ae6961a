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
#include "processing3d/boolean/boolean_index.h"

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

// Below this many faces a ray is traced over all of them.
constexpr int32_t kFacesToIndex = 64;

// A pass that keeps appending faces past this count is cutting slivers in
// a tolerance cycle; it stops instead of running out of memory.
int32_t RunawayLimit(int32_t start) { return std::max<int32_t>(200000, start * 64); }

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
  // CompareVertices(p, tag, vertex): x, then y, decide from the run's
  // copies when they differ by the tolerance or more.
  auto compare = [&](const Entry& e) {
    const double dx = p.x - e.x;
    if (std::fabs(dx) >= kBoolVertexTol) return dx >= 0 ? 1 : -1;
    const double dy = p.y - e.y;
    if (std::fabs(dy) >= kBoolVertexTol) return dy >= 0 ? 1 : -1;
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
  if (blocks_.empty() || blocks_.back()->size() == blocks_.back()->capacity()) {
    // Blocks grow with the list, so that the many small solids of a
    // selection each take little.
    blocks_.push_back(std::make_unique<std::vector<TKVVertex>>());
    blocks_.back()->reserve(std::clamp<size_t>(static_cast<size_t>(count_), 16, kBlock));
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
  run.insert(run.begin() + (at - starts_[r]), Entry{v->position.x, v->position.y, v});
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
      e.y = q.y;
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
  // The other object's face boxes in a tree, built once for the pass (the
  // other object does not change during it).
  const TKVFaceBoxTree tree(other.faces_);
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
  // The other object's faces are indexed for the rays at the first ray
  // (most faces take their status from their vertices, and most runs trace
  // only a few): a trace then tries only the faces the index names.
  std::unique_ptr<TKVRayIndex> index;
  for (int32_t i = 0; i < FaceCount(); ++i) {
    ReportBooleanProgress(st, stage, static_cast<double>(i) / FaceCount());
    if (st != 0) break;
    TKVFace& f = *faces_[static_cast<size_t>(i)];
    if (f.ClassifyByVertices()) continue;
    if (!index && other.FaceCount() > kFacesToIndex) {
      point amin, amax, bmin, bmax;
      GetBounds(amin, amax);
      other.GetBounds(bmin, bmax);
      double scale = 0;
      for (const point p : {amin, amax, bmin, bmax})
        scale = std::max({scale, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
      index = std::make_unique<TKVRayIndex>(other.faces_, scale);
    }
    other.TraceRay(f, index.get());
    if (f.status == kFaceUnknown) continue;
    for (TKVVertex* v : {f.c1, f.c2, f.c3})
      if (v->status == kVertUnknown) v->Mark(f.status);
  }
}

void TKVObject3D::RayTraceClassify(TKVFace& face) const { TraceRay(face, nullptr); }

void TKVObject3D::TraceRay(TKVFace& face, TKVRayIndex* index) const {
  TKVLine ray(face.normal, face.centre);
  std::mt19937& random = random_ ? *random_ : ownRandom_;
  const TKVFace* closest = nullptr;
  double closestDist = 1.7e308;
  // A ray keeps grazing faces only by a run of bad luck; after this many
  // perturbations the grazed faces are passed over so that the trace ends.
  constexpr int kMaxAttempts = 64;
  std::vector<int32_t> candidates;
  for (int attempt = 0;; ++attempt) {
    closestDist = 1.7e308;
    bool again = false;
    // With an index only the faces it names are walked, in list order: no
    // other face could change anything below.
    if (index) index->Candidates(ray, candidates);
    const size_t count = index ? candidates.size() : faces_.size();
    for (size_t k = 0; k < count; ++k) {
      const TKVFace* g = faces_[index ? static_cast<size_t>(candidates[k]) : k].get();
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
          closest = g;
          closestDist = 0;
          break;
        }
        continue;
      }
      if (std::fabs(dot) > kBoolTol && dist > kBoolTol && dist < closestDist && g->ContainsPoint(q)) {
        closest = g;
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
