#include "architecture/wall_edges.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "architecture/opening.h"
#include "architecture/walls.h"
#include "core/preferences.h"
#include "core/short_strings.h"
#include "database/object_lists.h"
#include "geometry/constants.h"
#include "geometry/intersections.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

// Splits and joins recurse once per crossing found; a segment that would
// recurse deeper than any drawing needs is stored as it stands.
constexpr int kMaxAddDepth = 200;

uint64_t gPass = 1;

// ---- the index ------------------------------------------------------------------

constexpr double kCell = 1000.0;
// An edge or a query spanning more cells than this uses the list of large
// edges / a walk over all edges.
constexpr int64_t kMaxCells = 1024;
constexpr double kReach = 1.0 + 1e-3;

struct EdgeGrid {
  std::unordered_map<int64_t, std::vector<TArchEdge*>> cells;
  std::unordered_set<TArchEdge*> large;
  std::unordered_set<TArchEdge*> all;
};

std::unordered_map<AddrSpaceId, EdgeGrid>& Grids() {
  static auto* grids = new std::unordered_map<AddrSpaceId, EdgeGrid>();
  return *grids;
}

int64_t CellOf(double v) {
  if (!std::isfinite(v)) return std::numeric_limits<int32_t>::max();
  const double c = std::floor(v / kCell);
  return static_cast<int64_t>(std::clamp(c, -1e9, 1e9));
}

int64_t Key(int64_t cx, int64_t cy) { return (cx << 32) ^ (cy & 0xffffffff); }

bool CellRange(point lo, point hi, int64_t (&r)[4]) {
  r[0] = CellOf(std::min(lo.x, hi.x) - kReach);
  r[1] = CellOf(std::min(lo.y, hi.y) - kReach);
  r[2] = CellOf(std::max(lo.x, hi.x) + kReach);
  r[3] = CellOf(std::max(lo.y, hi.y) + kReach);
  const int64_t big = std::numeric_limits<int32_t>::max();
  if (r[0] == big || r[1] == big || r[2] == big || r[3] == big) return false;
  return (r[2] - r[0] + 1) * (r[3] - r[1] + 1) <= kMaxCells;
}

void EraseFrom(std::vector<TArchEdge*>& v, TArchEdge* e) {
  const auto it = std::find(v.begin(), v.end(), e);
  if (it == v.end()) return;
  *it = v.back();
  v.pop_back();
}

// ---- join rules ------------------------------------------------------------------

double WallHeight(const TKVArch* a) {
  const auto* w = dynamic_cast<const TKVWalls*>(a);
  return w ? w->Height() : 0.0;
}

bool SameMatrix(const TKVArch* a, const TKVArch* b) {
  const mat4 ma = a->header.matrix, mb = b->header.matrix;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (std::fabs(ma.m[i][j] - mb.m[i][j]) >= 1e-6) return false;
  return true;
}

bool SameLayer(const TKVArch* a, const TKVArch* b) {
  return a->OwnerLayer.page == b->OwnerLayer.page && a->OwnerLayer.offset == b->OwnerLayer.offset;
}

double DirectionDifference(double a, double b) {
  double d = std::fmod(a - b, twopi);
  if (d < 0) d += twopi;
  return d;
}

// The pass-local cache of CanJoin for one inserting owner.
class JoinCache {
 public:
  explicit JoinCache(TKVArch* owner) : owner_(owner) {}
  bool Joins(TKVArch* other) {
    const auto it = known_.find(other);
    if (it != known_.end()) return it->second;
    const bool j = CanJoin(owner_, other, false);
    known_.emplace(other, j);
    return j;
  }

 private:
  TKVArch* owner_;
  std::unordered_map<TKVArch*, bool> known_;
};

std::unique_ptr<TArchEdge> MakeLinkedEdge(TKVArch* owner, point p1, point p2, uint8_t sf, uint8_t ef,
                                          int16_t segment) {
  auto e = std::make_unique<TArchEdge>(owner, p1, p2, sf, ef, segment);
  e->madeInPass = gPass;
  TKVAddrSpace* space = owner->Drawing();
  if (space) {
    JoinCache joins(owner);
    for (point p : {p1, p2}) {
      const point lo{p.x - 1e-6, p.y - 1e-6, 0}, hi{p.x + 1e-6, p.y + 1e-6, 0};
      for (TArchEdge* f : EdgeIndexQuery(space, lo, hi)) {
        if (!f->Touches(p, 1e-6) || !joins.Joins(f->Owner)) continue;
        if (std::find(e->Links.begin(), e->Links.end(), f) != e->Links.end()) continue;
        f->Owner->MarkChanged();
        e->Link(f);
        f->Link(e.get());
      }
    }
    e->indexSpace = AddrSpaceIdOf(space);
    EdgeIndexInsert(e.get());
  }
  return e;
}

size_t PositionOf(const TArchEdgeList& list, const TArchEdge* e) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == e) return i;
  return list.size();
}

void AddEdgeAt(TKVArch* owner, point p1, point p2, uint8_t x, uint8_t y, int16_t z, int depth);

}  // namespace

// ---- plan geometry ------------------------------------------------------------------

bool NearlyEqual(double tol, double a, double b) { return std::fabs(a - b) < tol; }
bool ZNearlyEqual(point p, point q, double tol) { return std::fabs(p.z - q.z) < tol; }

bool InRangeTol(double low, double high, double v) {
  return (low <= v && v <= high) || std::fabs(v - low) < 1e-6 || std::fabs(v - high) < 1e-6;
}

int32_t PntPosOnSeg(point a, point b, point p, double tol) {
  if (samepnt2(p, a, tol)) return 1;
  if (samepnt2(p, b, tol)) return 2;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double t1 = (p.x - a.x) * dx + (p.y - a.y) * dy;
  const double t2 = (p.x - b.x) * dx + (p.y - b.y) * dy;
  int32_t r = 0;
  if (t1 * t2 > 0) r = t1 > 0 ? -2 : -1;
  if (r < 0 && std::sqrt(dis_from_seg(a, b, p)) < tol) r = 0;
  return r;
}

bool PointOnEdge(point a, point b, point p, double tol) {
  if (std::sqrt(dis_from_line(a, b, p)) >= tol) return false;
  return PntPosOnSeg(a, b, p, 1e-6) >= 0;
}

bool IntersectEdges(point a1, point a2, point b1, point b2, point& out) {
  point r;
  if (intr_lines_tol(a1, a2, b1, b2, r, 0.001)) {
    out = point{r.x, r.y, a1.z};
    return true;
  }
  if (samepnt2(a1, b2, 1e-6) || samepnt2(a1, b1, 1e-6)) {
    out = a1;
    return true;
  }
  if (samepnt2(a2, b2, 1e-6) || samepnt2(a2, b1, 1e-6)) {
    out = point{a2.x, a2.y, a1.z};
    return true;
  }
  return false;
}

// ---- the index -------------------------------------------------------------------

void EdgeIndexInsert(TArchEdge* e) {
  if (e->indexed || e->indexSpace == 0) return;
  EdgeGrid& g = Grids()[e->indexSpace];
  g.all.insert(e);
  int64_t r[4];
  if (!CellRange(e->StartPt, e->EndPt, r)) {
    g.large.insert(e);
    e->indexCells[0] = 1;
    e->indexCells[2] = 0;  // an empty range marks a large edge
  } else {
    for (int64_t cx = r[0]; cx <= r[2]; ++cx)
      for (int64_t cy = r[1]; cy <= r[3]; ++cy) g.cells[Key(cx, cy)].push_back(e);
    std::copy(r, r + 4, e->indexCells);
  }
  e->indexed = true;
}

void EdgeIndexRemove(TArchEdge* e) {
  if (!e->indexed) return;
  const auto git = Grids().find(e->indexSpace);
  e->indexed = false;
  if (git == Grids().end()) return;
  EdgeGrid& g = git->second;
  g.all.erase(e);
  if (e->indexCells[2] < e->indexCells[0]) {
    g.large.erase(e);
  } else {
    for (int64_t cx = e->indexCells[0]; cx <= e->indexCells[2]; ++cx)
      for (int64_t cy = e->indexCells[1]; cy <= e->indexCells[3]; ++cy) {
        const auto it = g.cells.find(Key(cx, cy));
        if (it == g.cells.end()) continue;
        EraseFrom(it->second, e);
        if (it->second.empty()) g.cells.erase(it);
      }
  }
  if (g.all.empty()) Grids().erase(git);
}

std::vector<TArchEdge*> EdgeIndexQuery(TKVAddrSpace* space, point lo, point hi) {
  std::vector<TArchEdge*> out;
  const auto git = Grids().find(AddrSpaceIdOf(space));
  if (git == Grids().end()) return out;
  const EdgeGrid& g = git->second;
  int64_t r[4];
  if (!CellRange(lo, hi, r)) {
    out.assign(g.all.begin(), g.all.end());
  } else {
    std::unordered_set<TArchEdge*> seen;
    for (int64_t cx = r[0]; cx <= r[2]; ++cx)
      for (int64_t cy = r[1]; cy <= r[3]; ++cy) {
        const auto it = g.cells.find(Key(cx, cy));
        if (it == g.cells.end()) continue;
        for (TArchEdge* e : it->second)
          if (seen.insert(e).second) out.push_back(e);
      }
    for (TArchEdge* e : g.large)
      if (seen.insert(e).second) out.push_back(e);
  }
  std::sort(out.begin(), out.end(), [](const TArchEdge* a, const TArchEdge* b) { return a->serial < b->serial; });
  return out;
}

int64_t EdgeIndexCount(TKVAddrSpace* space) {
  const auto git = Grids().find(AddrSpaceIdOf(space));
  return git == Grids().end() ? 0 : static_cast<int64_t>(git->second.all.size());
}

// ---- the network -------------------------------------------------------------------

std::vector<TKVArch*> ArchObjectsOf(TKVAddrSpace* space) {
  std::vector<TKVArch*> out;
  if (!space || !space->objects) return out;
  // Every change of a wall's edges walks the drawing's objects: the base's
  // own answer is far cheaper than a cast through the type information.
  for (int32_t i = 0; i < space->objects->Count(); ++i) {
    TKVEntityObj* o = space->objects->Items(i);
    if (o && o->IsArch()) out.push_back(static_cast<TKVArch*>(o));
  }
  return out;
}

bool CanJoin(TKVArch* a, TKVArch* b, bool force) {
  if (!a || !b) return false;
  if (a->stamp[0] != b->stamp[0] || a->stamp[1] != b->stamp[1]) return false;
  if (!a->IsWall() || !b->IsWall()) {
    TKVArchOpening* o = OpeningOf(a->IsWall() ? b : a);
    if (!o || !(a->IsWall() || b->IsWall())) return false;
    auto* w = static_cast<TKVWalls*>(a->IsWall() ? a : b);
    if (!WallOpeningFit(*w, *o, force)) return false;
    return SameMatrix(a, b);
  }
  const bool crossLayer = a->LayerJoin && b->LayerJoin;
  if (Prefs.NewWallZCheck && a->points.Count() > 0 && b->points.Count() > 0) {
    if (!SameLayer(a, b) && !crossLayer) return false;
    const double za = objent_basez(a), zb = objent_basez(b);
    if (!SameTextIgnoringCase(a->StyleName.text, b->StyleName.text) && !NearlyEqual(1e-6, za, zb)) return false;
    if (!InRangeTol(za, za + WallHeight(a), zb) && !InRangeTol(zb, zb + WallHeight(b), za)) return false;
  } else {
    if (!NearlyEqual(1e-6, objent_basez(a), objent_basez(b))) return false;
    if (!SameLayer(a, b) && !crossLayer) return false;
  }
  return SameMatrix(a, b);
}

void ClearNewMarks() { ++gPass; }
bool NewMarked(const TArchEdge& e) { return e.madeInPass == gPass; }

TArchEdge* NewEdge(TKVArch* owner, point p1, point p2, bool append, uint8_t startFlags, uint8_t endFlags,
                   int16_t segment) {
  std::unique_ptr<TArchEdge> e = MakeLinkedEdge(owner, p1, p2, startFlags, endFlags, segment);
  TArchEdge* raw = e.get();
  // An edge not appended has no owner to keep it: it stays in the list all
  // the same, after the others, so that it is never leaked.
  (void)append;
  owner->Edges.push_back(std::move(e));
  return raw;
}

TArchEdge* SplitEdge(TKVArch* obj, TArchEdge*& e, point i, bool mark) {
  if (e->Touches(i, 1e-6)) return e;
  obj->MarkChanged();
  const point s = e->StartPt, t = e->EndPt;
  const uint8_t sf = static_cast<uint8_t>(e->StartFlags & ~kEdgeMarkBit);
  const uint8_t ef = static_cast<uint8_t>(e->EndFlags & ~kEdgeMarkBit);
  const bool bridged = e->Bridged();
  const int16_t segment = e->Segment;
  size_t pos = PositionOf(obj->Edges, e);
  std::unique_ptr<TArchEdge> old;
  if (pos < obj->Edges.size()) {
    old = std::move(obj->Edges[pos]);
    obj->Edges.erase(obj->Edges.begin() + static_cast<std::ptrdiff_t>(pos));
  }
  std::vector<TArchEdge*> openings;
  e->Unlink(&openings);
  for (size_t k = openings.size(); k-- > 0;) {
    TArchEdge* f = openings[k];
    if (f != e && f->Touches(s, 1e-6) && f->Touches(t, 1e-6)) SplitEdge(f->Owner, f, i, true);
  }
  old.reset();

  auto e1 = MakeLinkedEdge(obj, s, i, sf, kEdgeDefaultFlags, segment);
  e1->SetBridged(bridged);
  e1->madeInPass = mark ? gPass : 0;
  TArchEdge* r1 = e1.get();
  pos = std::min(pos, obj->Edges.size());
  obj->Edges.insert(obj->Edges.begin() + static_cast<std::ptrdiff_t>(pos), std::move(e1));
  auto e2 = MakeLinkedEdge(obj, i, t, kEdgeDefaultFlags, ef, segment);
  e2->madeInPass = mark ? gPass : 0;
  e2->SetBridged(bridged);
  TArchEdge* r2 = e2.get();
  obj->Edges.insert(obj->Edges.begin() + static_cast<std::ptrdiff_t>(pos + 1), std::move(e2));
  e = r1;
  return r2;
}

namespace {

void AddEdgeAt(TKVArch* owner, point p1, point p2, uint8_t x, uint8_t y, int16_t z, int depth) {
  if (samepnt2(p1, p2, 1e-6)) return;
  owner->MarkChanged();
  TKVAddrSpace* space = owner->Drawing();
  if (space && depth < kMaxAddDepth) {
    const uint8_t d = kEdgeDefaultFlags;
    JoinCache joins(owner);
    const point lo{std::min(p1.x, p2.x), std::min(p1.y, p2.y), 0};
    const point hi{std::max(p1.x, p2.x), std::max(p1.y, p2.y), 0};
    for (TArchEdge* e : EdgeIndexQuery(space, lo, hi)) {
      TKVArch* o = e->Owner;
      if (NewMarked(*e) || !joins.Joins(o)) continue;
      bool collinear = false;
      point i;
      if (IntersectEdges(e->StartPt, e->EndPt, p1, p2, i)) {
        const int32_t g = PntPosOnSeg(e->StartPt, e->EndPt, i, 1.0);
        const int32_t f = PntPosOnSeg(p1, p2, i, 1.0);
        if (g == 0 && f == 0) {
          SplitEdge(o, e, i, true);
          AddEdgeAt(owner, p1, i, x, d, z, depth + 1);
          AddEdgeAt(owner, i, p2, d, y, z, depth + 1);
          return;
        }
        if (g > 0 && f == 0) {
          // The crossing counts as lying at that end of E: the new pieces
          // meet at the end itself, where the links are made.
          const point at = g == 1 ? e->StartPt : e->EndPt;
          AddEdgeAt(owner, p1, at, x, d, z, depth + 1);
          AddEdgeAt(owner, at, p2, d, y, z, depth + 1);
          return;
        }
        if (g == 0 && f > 0) {
          const point at = f == 1 ? p1 : p2;
          SplitEdge(o, e, at, true);
          AddEdgeAt(owner, p1, p2, x, y, z, depth + 1);
          return;
        }
        if (g > 0 && f > 0) {
          const double a = atan2_snap(p2.x - p1.x, p2.y - p1.y);
          const double diff = DirectionDifference(e->EdgeAngle(false), a);
          collinear = diff < 1e-6 || std::fabs(diff - pi) < 1e-6 || std::fabs(diff - twopi) < 1e-6;
        }
        if (!collinear) continue;
      } else {
        collinear = true;
      }
      if (std::sqrt(dis_from_line(e->StartPt, e->EndPt, p1)) >= 1.0) continue;
      const int32_t g1 = PntPosOnSeg(e->StartPt, e->EndPt, p1, 1e-6);
      const int32_t f1 = PntPosOnSeg(e->StartPt, e->EndPt, p2, 1e-6);
      if (g1 == f1 && g1 < 0) continue;
      if (g1 == 0) {
        SplitEdge(o, e, p1, false);
        AddEdgeAt(owner, p1, p2, x, y, z, depth + 1);
        return;
      }
      if (f1 == 0) {
        SplitEdge(o, e, p2, false);
        AddEdgeAt(owner, p1, p2, x, y, z, depth + 1);
        return;
      }
      if (PntPosOnSeg(p1, p2, e->StartPt, 1e-6) == 0) {
        const uint8_t s = static_cast<uint8_t>(e->StartFlags & ~kEdgeMarkBit);
        const point at = e->StartPt;
        AddEdgeAt(owner, p1, at, x, s, z, depth + 1);
        AddEdgeAt(owner, at, p2, s, y, z, depth + 1);
        return;
      }
      if (PntPosOnSeg(p1, p2, e->EndPt, 1e-6) == 0) {
        const uint8_t s = static_cast<uint8_t>(e->EndFlags & ~kEdgeMarkBit);
        const point at = e->EndPt;
        AddEdgeAt(owner, p1, at, x, s, z, depth + 1);
        AddEdgeAt(owner, at, p2, s, y, z, depth + 1);
        return;
      }
      if (e->Touches(p1, 1e-6) && e->Touches(p2, 1e-6) && (!o->IsWall() || !owner->IsWall())) e->SetBridged(true);
    }
  }
  NewEdge(owner, p1, p2, true, x, y, z);
}

}  // namespace

void AddEdge(TKVArch* owner, point p1, point p2, uint8_t x, uint8_t y, int16_t z) {
  AddEdgeAt(owner, p1, p2, x, y, z, 0);
}

void UpdateEdges(TKVArch* owner, bool merge) {
  TKVAddrSpace* space = owner->Drawing();
  if (!space || owner->points.Count() < 2 || !space->objects) return;
  if (merge && owner->Stored()) {
    TArchEdgeList t = owner->BuildEdges();
    for (const auto& e : t) {
      ClearNewMarks();
      AddEdge(owner, e->StartPt, e->EndPt, static_cast<uint8_t>(e->StartFlags & ~kEdgeMarkBit),
              static_cast<uint8_t>(e->EndFlags & ~kEdgeMarkBit), e->Segment);
    }
    // Openings a wall let go of find their wall again: this one or another.
    // This runs for every wall stored, so it walks the drawing's openings,
    // not all its objects; one attached by an earlier one's association is
    // left alone.
    for (TKVArchOpening* op : OpeningsOf(space))
      if (!op->Attached && op->JoinsWalls() && op->Stored()) op->Associate(true);
    return;
  }
  owner->Edges.clear();
  owner->Edges = owner->BuildEdges();
  for (size_t i = 0; i + 1 < owner->Edges.size(); ++i) {
    owner->Edges[i]->Link(owner->Edges[i + 1].get());
    owner->Edges[i + 1]->Link(owner->Edges[i].get());
  }
}

void ReleaseEdges(TKVArch* owner, bool keep) {
  if (keep) {
    owner->Edges.clear();
    owner->EdgesChanged = 0;
    return;
  }
  if (!owner->Edges.empty()) owner->MarkChanged();
  std::vector<TKVArch*> affected{owner};
  for (const auto& e : owner->Edges) {
    for (TArchEdge* f : e->Links) {
      if (f == e.get()) continue;
      f->RemoveLink(e.get());
      if (f->Owner && std::find(affected.begin(), affected.end(), f->Owner) == affected.end()) {
        affected.push_back(f->Owner);
        f->Owner->MarkChanged();
      }
    }
    e->Links.clear();
  }
  owner->Edges.clear();
  for (size_t i = 1; i < affected.size(); ++i)
    if (affected[i]->IsWall())
      MergeEdges(affected[i]);
    else if (TKVArchOpening* o = OpeningOf(affected[i]))
      o->ReleaseOpening();
}

void MergeEdges(TKVArch* w) {
  TArchEdgeList& edges = w->Edges;
  if (edges.empty()) return;
  size_t prevAt = 0;
  size_t i = 1;
  while (i < edges.size()) {
    TArchEdge* prev = edges[prevAt].get();
    TArchEdge* cur = edges[i].get();
    TKVNeighbour n(cur, true);
    const bool joins = n.StartLinks.size() == 1 && n.Edge1 == prev && samepnt2(prev->EndPt, cur->StartPt, 1e-6) &&
                       std::fabs(prev->EdgeAngle(true) - cur->EdgeAngle(true)) < 1e-6;
    if (joins) {
      prev->RemoveLink(cur);
      cur->RemoveLink(prev);
      for (size_t k = cur->Links.size(); k-- > 0;) {
        TArchEdge* f = cur->Links[k];
        f->RemoveLink(cur);
        f->Link(prev);
        prev->Link(f);
      }
      cur->Links.clear();
      prev->EndPt = cur->EndPt;
      prev->EndFlags = cur->EndFlags;
      prev->Moved();
      edges.erase(edges.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      prevAt = i;
      ++i;
    }
    TArchEdge* p = edges[prevAt].get();
    if (p->Bridged()) {
      p->SetBridged(false);
      for (TArchEdge* f : p->Links)
        if (f->Owner && !f->Owner->IsWall()) p->SetBridged(true);
      if (!p->Bridged())
        for (TArchEdge* f : p->Links)
          if (f->Owner) f->Owner->MarkChanged();
    }
  }
}

// ---- neighbours ------------------------------------------------------------------------

namespace {

void PickExtremes(const TArchEdge* e, const std::vector<TArchEdge*>& list, point p, TArchEdge*& lo, double& loAng,
                  TArchEdge*& hi, double& hiAng) {
  loAng = twopi;
  hiAng = 0;
  lo = hi = nullptr;
  const double base = e->AngleFrom(p, true);
  for (TArchEdge* f : list) {
    double a = f->AngleFrom(p, true) - base;
    while (a < 0) a += twopi;
    while (a >= twopi) a -= twopi;
    if (a < loAng) {
      lo = f;
      loAng = a;
      if (!hi) {
        hi = f;
        hiAng = a;
      }
    } else if (a > hiAng) {
      hi = f;
      hiAng = a;
    }
  }
  loAng += base;
  hiAng += base;
}

}  // namespace

TKVNeighbour::TKVNeighbour(TArchEdge* e, bool all) : Edge(e) {
  if (std::sqrt(pnt_distsq(e->StartPt, e->EndPt)) > 1.0 && e->Owner && e->Owner->IsWall()) {
    const bool startJoins = (e->StartFlags & kEdgeJoinEnd) != 0;
    const bool endJoins = (e->EndFlags & kEdgeJoinEnd) != 0;
    for (TArchEdge* f : e->Links) {
      if (f == e) continue;
      const bool considered = all || (!f->Bridged() && f->Owner && f->Owner->IsWall());
      if (!considered) continue;
      if (std::sqrt(pnt_distsq(f->StartPt, f->EndPt)) <= 1.0) continue;
      const bool c = f->Touches(e->StartPt, 1e-6), d = f->Touches(e->EndPt, 1e-6);
      if (c && d) {
        if (all) StartLinks.push_back(f);
      } else if (c) {
        if (startJoins) StartLinks.push_back(f);
      } else if (d) {
        if (endJoins) EndLinks.push_back(f);
      }
    }
  }
  PickExtremes(e, StartLinks, e->StartPt, Edge1, Angle1, Edge2, Angle2);
  PickExtremes(e, EndLinks, e->EndPt, Edge3, Angle3, Edge4, Angle4);
}

}  // namespace krvn
