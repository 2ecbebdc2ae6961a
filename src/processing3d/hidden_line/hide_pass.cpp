// The visibility pass and the writing of its pieces.
//
// Each edge meets only the face groups whose plan box it may overlap: the
// pass indexes the face groups of its tile in a grid of plan cells once,
// keeping each group's place in the chain, so that a segment scans the
// groups its box touches in chain order without reading the others.
#include "processing3d/hidden_line/hide_pass.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/blocks.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "display/line_marker_output.h"
#include "geometry/clipping.h"
#include "processing3d/hidden_line/hide_settings.h"

namespace krvn {

namespace {

constexpr double kHideShort = 0.12;
constexpr double kHideShortSq = 0.0144;
constexpr double kHideSameCrossing = 0.24;
constexpr int32_t kHideMaxCrossings = 256;

// ---- the plan index of the face groups ----

struct GroupEntry {
  lgl_addr addr;
  lgl_addr firstItem;  // the header's item chain, read once here
  double minX, minY, maxX, maxY;
};

class GroupIndex {
 public:
  void Build() {
    groups_.clear();
    ordinals_.clear();
    cells_.clear();
    HideGroupView g;
    ChainWalkGuard guard;
    walked_ = 0;
    for (lgl_addr a = SvHideFaceGroups(); !isnil(a) && guard.Visit(a) && HideReadGroup(a, g); a = g.next) {
      ++walked_;
      if (g.faceless) continue;
      ordinals_.emplace(lgl_addr_key(a), static_cast<int32_t>(groups_.size()));
      groups_.push_back(GroupEntry{a, g.firstItem, g.boxMin.x, g.boxMin.y, g.boxMax.x, g.boxMax.y});
    }
    if (groups_.empty()) return;
    minX_ = groups_[0].minX;
    minY_ = groups_[0].minY;
    double maxX = groups_[0].maxX, maxY = groups_[0].maxY;
    for (const GroupEntry& e : groups_) {
      minX_ = std::min(minX_, e.minX);
      minY_ = std::min(minY_, e.minY);
      maxX = std::max(maxX, e.maxX);
      maxY = std::max(maxY, e.maxY);
    }
    const double side = std::sqrt(static_cast<double>(groups_.size()));
    nx_ = std::clamp(static_cast<int32_t>(side), 1, 512);
    ny_ = nx_;
    cw_ = std::max((maxX - minX_) / nx_, 1e-9);
    ch_ = std::max((maxY - minY_) / ny_, 1e-9);
    cells_.assign(static_cast<size_t>(nx_) * static_cast<size_t>(ny_), {});
    for (int32_t k = 0; k < static_cast<int32_t>(groups_.size()); ++k) {
      const GroupEntry& e = groups_[static_cast<size_t>(k)];
      int32_t x0, y0, x1, y1;
      Cells(e.minX, e.minY, e.maxX, e.maxY, x0, y0, x1, y1);
      for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) cells_[static_cast<size_t>(y * nx_ + x)].push_back(k);
    }
  }
  // The ordinals, in chain order, of the groups a plan box may meet, from
  // ordinal `from` on.
  void Query(double x0, double y0, double x1, double y1, int32_t from, std::vector<int32_t>& out) const {
    out.clear();
    if (groups_.empty() || x1 < minX_ || y1 < minY_) return;
    int32_t cx0, cy0, cx1, cy1;
    Cells(x0, y0, x1, y1, cx0, cy0, cx1, cy1);
    // Each cell lists its groups in chain order: one cell's list is the
    // answer as it stands.
    if (cx0 == cx1 && cy0 == cy1) {
      for (int32_t k : cells_[static_cast<size_t>(cy0 * nx_ + cx0)])
        if (k >= from) out.push_back(k);
      return;
    }
    int32_t lo = INT32_MAX, hi = -1;
    for (int32_t y = cy0; y <= cy1; ++y)
      for (int32_t x = cx0; x <= cx1; ++x)
        for (int32_t k : cells_[static_cast<size_t>(y * nx_ + x)])
          if (k >= from) {
            out.push_back(k);
            lo = std::min(lo, k);
            hi = std::max(hi, k);
          }
    if (out.size() < 2) return;
    // Groups near each other in plan are near each other in the chain, so
    // the ordinals taken mostly span a short range: they are put in order
    // and taken once through a bit per ordinal of that range.
    const int32_t span = hi - lo + 1;
    if (span > kBitSpan) {
      std::sort(out.begin(), out.end());
      out.erase(std::unique(out.begin(), out.end()), out.end());
      return;
    }
    for (int32_t k : out) bits_[static_cast<size_t>((k - lo) >> 6)] |= uint64_t{1} << ((k - lo) & 63);
    out.clear();
    const int32_t words = (span + 63) >> 6;
    for (int32_t w = 0; w < words; ++w) {
      uint64_t b = bits_[static_cast<size_t>(w)];
      bits_[static_cast<size_t>(w)] = 0;
      while (b) {
        out.push_back(lo + (w << 6) + __builtin_ctzll(b));
        b &= b - 1;
      }
    }
  }
  const GroupEntry& At(int32_t k) const { return groups_[static_cast<size_t>(k)]; }
  // How many headers the walk of the face-group chain read before it
  // ended (at a nil link, a link met before or an unreadable header).
  int32_t Walked() const { return walked_; }
  // The first ordinal of the group at a, or 0 when no group is there.
  int32_t OrdinalOf(lgl_addr a) const {
    const auto it = ordinals_.find(lgl_addr_key(a));
    return it == ordinals_.end() ? 0 : it->second;
  }

 private:
  void Cells(double x0, double y0, double x1, double y1, int32_t& cx0, int32_t& cy0, int32_t& cx1,
             int32_t& cy1) const {
    auto cl = [](double v, int32_t n) { return std::clamp(static_cast<int32_t>(std::floor(v)), 0, n - 1); };
    cx0 = cl((x0 - minX_) / cw_, nx_);
    cx1 = cl((x1 - minX_) / cw_, nx_);
    cy0 = cl((y0 - minY_) / ch_, ny_);
    cy1 = cl((y1 - minY_) / ch_, ny_);
  }
  std::vector<GroupEntry> groups_;
  // Each group's ordinal by its address: a piece resumes its tests at the
  // group that cut it.
  std::unordered_map<uint64_t, int32_t> ordinals_;
  int32_t walked_ = 0;
  std::vector<std::vector<int32_t>> cells_;
  double minX_ = 0, minY_ = 0, cw_ = 1, ch_ = 1;
  int32_t nx_ = 1, ny_ = 1;
  // The ordinals a query of several cells has taken, a bit each from the
  // lowest; all clear between queries.
  static constexpr int32_t kBitSpan = 1 << 14;
  mutable std::vector<uint64_t> bits_ = std::vector<uint64_t>(kBitSpan / 64, 0);
};

// What the convex inside test divides the cross product of each edge by:
// the edge's 3D length, or 100 when that is within the tolerance.
void HideConvexDivisors(const point* v, int32_t n, double* divisors) {
  const double tol = SvHideTolerance();
  for (int32_t k = 0; k < n; ++k) {
    const point a = v[k];
    const point b = v[k + 1 < n ? k + 1 : 0];
    const double ex = b.x - a.x, ey = b.y - a.y, ez = b.z - a.z;
    const double len = std::sqrt(ex * ex + ey * ey + ez * ez);
    divisors[k] = len <= tol ? 100.0 : len;
  }
}

// HideConvexInside with each edge's divisor taken from a face kept in the
// cache.
int32_t ConvexInsideBy(point p, const point* v, const double* divisors, int32_t n) {
  bool onEdge = false;
  for (int32_t k = 0; k < n; ++k) {
    const point a = v[k];
    const point b = v[k + 1 < n ? k + 1 : 0];
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double cross = ex * (p.y - b.y) - ey * (p.x - b.x);
    const double dist = cross / divisors[k];
    if (std::fabs(dist) < 0.01) {
      onEdge = true;
      continue;
    }
    if (dist < 0) return -1;
  }
  return onEdge ? 0 : 1;
}

// A face as the face test reads it: its plane and corners where they are
// kept (the face cache or a record read from the store), not copied.
struct FaceRef {
  lgl_addr own;
  lgl_addr cuts;
  const double* plane;
  const double* scaled;       // the plane times 0.001
  const point* verts;
  const double* divisors;     // the convex test's, when kept with the corners
  int32_t count;
  uint8_t convex;
};

// ---- the faces a segment meets, kept between segments ----

// Every edge is tested against the faces of the groups around it, so a face
// is met again by each edge near it: its two header blocks and its corners
// are read from the store once and kept here while they are met, instead of
// being read and unpacked block by block for every edge. A fixed number of
// places, each holding the face whose address falls to it, so the memory
// stays the same whatever the model's size and the store still holds the
// model. The faces of a tile do not change while its pass runs (the pass
// writes only pending pieces, in blocks of their own), so a kept face is
// what the store holds; the cache is emptied when a pass starts.
class FaceCache {
 public:
  // A face's fields as the segment test reads them.
  struct Face {
    uint64_t key;           // the item's address; kEmpty when the place is free
    lgl_addr next;
    int32_t kind;
    int32_t facing;
    int32_t count;
    uint8_t convex;
    int8_t corners;         // 0 not read yet, 1 read, -1 unreadable
    lgl_addr cuts;
    lgl_addr firstVertex;
    lgl_addr source;
    double minX, minY, maxX, maxY;
    double plane[4];
    double scaled[4];       // the plane times 0.001, as the side test takes it
    point verts[8];         // the corners of a face of at most 8
    double divisors[8];     // what the convex test divides each edge's cross product by
    uint8_t edges[8];
  };
  static constexpr int32_t kKeptCorners = 8;

  void Clear() {
    if (faces_.empty()) faces_.resize(kPlaces);
    for (Face& f : faces_) f.key = kEmpty;
  }
  // The item at a as HideReadItem without its corners reads it; null when it
  // cannot be read (as HideReadItem giving false).
  const Face* Item(lgl_addr a, HideItem& scratch) {
    const uint64_t key = lgl_addr_key(a);
    Face& f = faces_[Place(key)];
    if (f.key == key && key != kEmpty) return &f;
    if (!HideReadItem(a, scratch, false)) return nullptr;
    f.key = key;
    f.next = scratch.next;
    f.kind = scratch.kind;
    f.corners = 0;
    if (scratch.kind == kHideItemFace) {
      f.facing = scratch.facing;
      f.count = scratch.count;
      f.convex = scratch.convex;
      f.cuts = scratch.cuts;
      f.firstVertex = scratch.firstVertex;
      f.source = scratch.source;
      f.minX = scratch.boxMin.x;
      f.minY = scratch.boxMin.y;
      f.maxX = scratch.boxMax.x;
      f.maxY = scratch.boxMax.y;
      std::memcpy(f.plane, scratch.plane, sizeof f.plane);
      for (int k = 0; k < 4; ++k) f.scaled[k] = f.plane[k] * 0.001;
    }
    return &f;
  }
  // The face with its corners, as HideReadItem with its vertices gives it:
  // in the cache, or read into item; false when its corners cannot be read.
  bool Corners(const Face& face, lgl_addr own, HideItem& item, FaceRef& ref) {
    Face& f = const_cast<Face&>(face);
    ref.own = own;
    ref.cuts = f.cuts;
    ref.count = f.count;
    ref.convex = f.convex;
    ref.plane = f.plane;
    ref.scaled = f.scaled;
    if (f.corners == 1) {
      ref.verts = f.verts;
      ref.divisors = f.divisors;
      return true;
    }
    if (f.corners < 0) return false;
    item.kind = f.kind;
    item.own = own;
    item.count = f.count;
    item.blocks = (f.count + 1) / 2;
    item.firstVertex = f.firstVertex;
    if (!HideReadItemVertices(item)) {
      f.corners = -1;
      return false;
    }
    if (f.count <= kKeptCorners) {
      std::memcpy(f.verts, item.verts, sizeof(point) * static_cast<size_t>(f.count));
      std::memcpy(f.edges, item.edges, static_cast<size_t>(f.count));
      HideConvexDivisors(f.verts, f.count, f.divisors);
      f.corners = 1;
      ref.verts = f.verts;
      ref.divisors = f.divisors;
    } else {
      ref.verts = item.verts;
      ref.divisors = nullptr;
    }
    return true;
  }

 private:
  static constexpr uint64_t kEmpty = ~uint64_t{0};
  // 16,384 places of about 420 bytes: some 7 MB, whatever the model.
  static constexpr int32_t kPlaceBits = 14;
  static constexpr int32_t kPlaces = 1 << kPlaceBits;
  static size_t Place(uint64_t key) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - kPlaceBits)); }
  std::vector<Face> faces_;
};

// The items of the groups a segment meets, each group's chain walked once
// and kept as a list of the faces that can hide (address and plan box), so
// that a segment runs down a short list instead of the chain. A fixed
// number of groups are kept, each in the place its ordinal falls to; a
// group of more items than kLongGroup is walked in the store every time.
class GroupItems {
 public:
  struct Entry {
    lgl_addr addr;
    double minX, minY, maxX, maxY;
  };

  void Clear() {
    if (places_.empty()) places_.resize(kPlaces);
    for (Place& p : places_) p.ordinal = -1;
  }
  // The faces of the group whose chain starts at first, in chain order, as
  // a walk of the chain meets them (a walk ends at an unreadable item or
  // a link met before); null for a long group.
  const std::vector<Entry>* Faces(int32_t ordinal, lgl_addr first, FaceCache& faces, HideItem& scratch) {
    Place& p = places_[static_cast<size_t>(ordinal) & (kPlaces - 1)];
    if (p.ordinal == ordinal) return p.isLong ? nullptr : &p.faces;
    p.ordinal = ordinal;
    p.isLong = false;
    p.faces.clear();
    ChainWalkGuard guard;
    int32_t items = 0;
    for (lgl_addr a = first; !isnil(a) && guard.Visit(a);) {
      if (++items > kLongGroup) {
        p.isLong = true;
        std::vector<Entry>().swap(p.faces);
        return nullptr;
      }
      const FaceCache::Face* c = faces.Item(a, scratch);
      if (!c) break;
      if (c->kind == kHideItemFace && c->facing != 0) p.faces.push_back(Entry{a, c->minX, c->minY, c->maxX, c->maxY});
      a = lgl_addr{c->next};
    }
    return &p.faces;
  }

 private:
  // At most kPlaces x kLongGroup entries of 40 bytes (about 10 MB) are
  // kept, whatever the model; groups near each other in plan are near each
  // other in the chain, so the groups around a segment fall to different
  // places.
  static constexpr int32_t kPlaces = 1024;
  static constexpr int32_t kLongGroup = 256;
  struct Place {
    int32_t ordinal = -1;
    bool isLong = false;
    std::vector<Entry> faces;
  };
  std::vector<Place> places_;
};

// ---- the plan index of the tile's output lines, for merging ----

// The lines this tile's pass has stored, in the order they were stored (the
// order of the layer's chain), found by plan cells: a new line meets only
// those near it instead of every line of the tile.
class LineIndex {
 public:
  // The stored line's ends and style, as read back from the drawing, so
  // that merging compares them without reading the line again.
  struct Stored {
    point p, q;
    int32_t color;
    int32_t ltype;
    double spacing;
  };

  // lines: about how many lines the tile will hold.
  void Reset(const HideTileRect& t, int64_t lines) {
    lines_.clear();
    stored_.clear();
    seen_.clear();
    stamp_ = 0;
    coarse_.Set(t, kCoarseCells);
    const int32_t fine = static_cast<int32_t>(std::clamp<double>(std::sqrt(static_cast<double>(lines) / 2), kCoarseCells, 1024));
    fine_.Set(t, fine);
    cells_.assign(static_cast<size_t>(fine) * static_cast<size_t>(fine), {});
    wide_.clear();
  }
  void Add(lgl_addr a, const Stored& line) {
    const int32_t id = static_cast<int32_t>(lines_.size());
    Entry e{a, true, false, {}};
    const double x0 = std::min(line.p.x, line.q.x), y0 = std::min(line.p.y, line.q.y);
    const double x1 = std::max(line.p.x, line.q.x), y1 = std::max(line.p.y, line.q.y);
    coarse_.Cells(x0, y0, x1, y1, e.coarse);
    e.wide = (e.coarse[2] - e.coarse[0] + 1) * (e.coarse[3] - e.coarse[1] + 1) > kWideCells;
    lines_.push_back(e);
    stored_.push_back(line);
    seen_.push_back(0u);
    int32_t c[4];
    fine_.Cells(x0, y0, x1, y1, c);
    if ((c[2] - c[0] + 1) * (c[3] - c[1] + 1) > kWideCells) {
      wide_.push_back(id);
      return;
    }
    for (int32_t y = c[1]; y <= c[3]; ++y)
      for (int32_t x = c[0]; x <= c[2]; ++x) cells_[static_cast<size_t>(y * fine_.n + x)].push_back(id);
  }
  void Kill(int32_t id) { lines_[static_cast<size_t>(id)].alive = false; }
  lgl_addr Addr(int32_t id) const { return lines_[static_cast<size_t>(id)].addr; }
  const Stored& Line(int32_t id) const { return stored_[static_cast<size_t>(id)]; }

  // The living lines after id `after`, in the order they were stored, that
  // share one of the tile's 64 x 64 cells with a plan box (the lines a
  // merge may look at) and lie close enough to it to be taken in: the
  // lines are found in a finer grid of their own, which leaves out only
  // lines too far from the box to be merged.
  void Near(double x0, double y0, double x1, double y1, int32_t after, std::vector<int32_t>& out) const {
    out.clear();
    int32_t q[4];
    coarse_.Cells(x0, y0, x1, y1, q);
    auto take = [&](int32_t id) {
      const Entry& e = lines_[static_cast<size_t>(id)];
      if (id <= after || !e.alive) return;
      if (e.wide || (e.coarse[0] <= q[2] && e.coarse[2] >= q[0] && e.coarse[1] <= q[3] && e.coarse[3] >= q[1]))
        out.push_back(id);
    };
    int32_t c[4];
    fine_.Cells(x0 - kReach, y0 - kReach, x1 + kReach, y1 + kReach, c);
    // A cell lists its lines in the order they were stored and a wide line
    // is in no cell: one cell and no wide line give the answer in order;
    // otherwise a line in several cells is taken once (by a stamp) and the
    // few taken are put in order.
    if (c[0] == c[2] && c[1] == c[3] && wide_.empty()) {
      for (int32_t id : cells_[static_cast<size_t>(c[1] * fine_.n + c[0])]) take(id);
      return;
    }
    if (++stamp_ == 0) {
      std::fill(seen_.begin(), seen_.end(), 0u);
      stamp_ = 1;
    }
    for (int32_t y = c[1]; y <= c[3]; ++y)
      for (int32_t x = c[0]; x <= c[2]; ++x)
        for (int32_t id : cells_[static_cast<size_t>(y * fine_.n + x)])
          if (seen_[static_cast<size_t>(id)] != stamp_) {
            seen_[static_cast<size_t>(id)] = stamp_;
            take(id);
          }
    for (int32_t id : wide_) take(id);
    if (out.size() > 32) {
      std::sort(out.begin(), out.end());
      return;
    }
    for (size_t i = 1; i < out.size(); ++i) {
      const int32_t v = out[i];
      size_t j = i;
      for (; j > 0 && out[j - 1] > v; --j) out[j] = out[j - 1];
      out[j] = v;
    }
  }

 private:
  static constexpr int32_t kCoarseCells = 64;
  static constexpr int32_t kWideCells = 256;
  // A line taken in by a merge comes within kHideShort of the merged line
  // across it and along it, so within the square root of two times that of
  // its plan box; twice kHideShort leaves room for rounding.
  static constexpr double kReach = 2 * kHideShort;

  // A grid of n x n cells over the tile.
  struct Grid {
    double minX = 0, minY = 0, cw = 1, ch = 1;
    int32_t n = 1;
    void Set(const HideTileRect& t, int32_t cells) {
      n = cells;
      minX = t.minX;
      minY = t.minY;
      cw = std::max((t.maxX - t.minX) / n, 1e-9);
      ch = std::max((t.maxY - t.minY) / n, 1e-9);
    }
    // The cells x0, y0, x1, y1 a plan box meets.
    void Cells(double x0, double y0, double x1, double y1, int32_t (&c)[4]) const {
      // Clamped before the conversion: a box of a degenerate line (not a
      // number, or far off the tile) converts to no int.
      auto cl = [&](double v) {
        v = std::floor(v);
        return v >= n - 1 ? n - 1 : v > 0 ? static_cast<int32_t>(v) : 0;
      };
      c[0] = cl((x0 - minX) / cw);
      c[1] = cl((y0 - minY) / ch);
      c[2] = cl((x1 - minX) / cw);
      c[3] = cl((y1 - minY) / ch);
    }
  };
  struct Entry {
    lgl_addr addr;
    bool alive;
    bool wide;           // in more than kWideCells of the 64 x 64 cells: near every box
    int32_t coarse[4];   // its cells among the 64 x 64
  };
  std::vector<Entry> lines_;
  std::vector<Stored> stored_;
  // The stamp of the last query that took each line.
  mutable std::vector<uint32_t> seen_;
  mutable uint32_t stamp_ = 0;
  std::vector<int32_t> wide_;
  std::vector<std::vector<int32_t>> cells_;
  Grid coarse_, fine_;
};

// ---- the pass's state ----

struct PassState {
  LyrRecord* out = nullptr;
  bool newLayer = false;
  bool showHidden = false;
  bool quiet = false;
  bool keepColour = false;
  HideTileRect tile{};
  int32_t i = 0, j = 0;
  lgl_addr tileStartLast;     // the layer's last entity when the tile started
  lgl_addr leftFirst;
  lgl_addr lowerFirst;
  int32_t serialLow = 0, serialHigh = 1;
  EntProps groupProps{};
  bool groupChanged = false;
  PipeCtx screen;
  PipePen screenPen{};
  lgl_addr pending;
  GroupIndex index;
  FaceCache faces;
  GroupItems groupFaces;
  std::vector<int32_t> query;
  LineIndex written;
  std::vector<int32_t> near;
  HideItem face;
  HideItem cut;
  HideItem item;
  EntRecord lineTemplate;     // a new line, as EntInitDefault gives it this pass
  EntRecord line;             // the line being written
  bool layerMarked = false;   // the output layer was seen with its rewritten mark
  // Crossing list.
  point xs[kHideMaxCrossings + 2];
  double keys[kHideMaxCrossings + 2];
  uint8_t visible[kHideMaxCrossings + 1];
};
PassState g_pass;
lgl_addr g_runStart{-1, 0};

void PassFailed() {
  SetSvHideWriteFailed(1);
  SetSvHideAbort(1);
}

void PollBreak() {
  if (SvHideAbort()) return;
  SetSvHideBreak(HideBreakPoll());
  SetSvHideAbort(SvHideBreak() != 0 ? 1 : 0);
}

// The point-on-segment class of HidePointOnSegment, with the tolerance
// taken by the caller, so that the crossing loop keeps it in hand.
inline int32_t PointOnSegmentClass(point p, point a, point b, double tol) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double h = (p.x - a.x) * dx + (p.y - a.y) * dy;
  const double g = (p.x - b.x) * dx + (p.y - b.y) * dy;
  if (std::fabs(h) < tol) return 1;
  if (std::fabs(g) < tol) return 2;
  if (h * g < tol) return 0;
  return h < kHideShort ? -1 : -2;
}

double PlanLenSq(point a, point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  return dx * dx + dy * dy;
}

bool SegOverlapsBox(point s, point e, double minX, double minY, double maxX, double maxY) {
  if (s.x < minX && e.x < minX) return false;
  if (s.x > maxX && e.x > maxX) return false;
  if (s.y < minY && e.y < minY) return false;
  if (s.y > maxY && e.y > maxY) return false;
  return true;
}

// The side of points with respect to one face's plane: the coefficients
// scaled and the tolerance taken once for all the points of a face test.
struct PlaneSides {
  double a, b, c, d, tol;
  // scaled: the plane's coefficients times 0.001 (FaceCache::Face::scaled).
  explicit PlaneSides(const double* scaled)
      : a(scaled[0]), b(scaled[1]), c(scaled[2]), d(scaled[3]), tol(SvHideTolerance()) {}
  int32_t Of(point p) const {
    if (c == 0) return 0;
    const double zp = (-a * p.x - b * p.y - d) / c;
    const double diff = p.z - zp;
    if (diff >= tol) return 1;
    if (diff <= -tol) return -1;
    return 0;
  }
};

bool InsideFace(point p, const FaceRef& f) {
  if (f.convex) return (f.divisors ? ConvexInsideBy(p, f.verts, f.divisors, f.count) : HideConvexInside(p, f.verts, f.count)) == 1;
  return HideCrossingInside(p, f.verts, f.count);
}

// ---- pending pieces ----

bool PushPiece(point a, point b, lgl_addr item, lgl_addr face, lgl_addr group) {
  if (StorePiece(a, b, item, face, group, g_pass.pending)) return true;
  PassFailed();
  return false;
}

// Takes the newest piece off the chain and frees its blocks.
bool PopPiece(point& a, point& b, lgl_addr& item, lgl_addr& group) {
  if (isnil(g_pass.pending)) return false;
  HidePieceHead h;
  HidePieceTail t;
  const lgl_addr at = g_pass.pending;
  if (!HideReadBlock(at, &h) || !HideReadBlock(h.link, &t)) {
    g_pass.pending = NilAddr();
    PassFailed();
    return false;
  }
  a = h.p1;
  b = h.p2;
  item = t.item;
  group = t.group;
  g_pass.pending = lgl_addr{t.next};
  lgl_addr f = at;
  blk_freen(HideStore(), f, 2);
  return true;
}

// ---- the face test ----

enum class FaceResult { kNone, kHidden, kReplaced };

// Appends the crossings of the segment with one polygon's edges.
bool AddCrossings(point s, point e, const point* verts, int32_t count, int32_t& n) {
  const double tolSq = SvHideTolSquared();
  const double tol = SvHideTolerance();
  for (int32_t k = 0; k < count; ++k) {
    const point a = verts[k];
    const point b = verts[k + 1 < count ? k + 1 : 0];
    const double dx1 = e.x - s.x, dy1 = e.y - s.y;
    const double dx2 = b.x - a.x, dy2 = b.y - a.y;
    const double cross = dx1 * dy2 - dy1 * dx2;
    if (std::fabs(cross) < 1e-24) continue;
    const double t = ((a.x - s.x) * dy2 - (a.y - s.y) * dx2) / cross;
    point p{s.x + t * dx1, s.y + t * dy1, 0};
    if (PointOnSegmentClass(p, a, b, tol) < 0 || PointOnSegmentClass(p, s, e, tol) < 0) continue;
    if (std::fabs(e.x - s.x) >= tolSq)
      p.z = s.z + (e.z - s.z) * (p.x - s.x) / (e.x - s.x);
    else if (std::fabs(e.y - s.y) >= tolSq)
      p.z = s.z + (e.z - s.z) * (p.y - s.y) / (e.y - s.y);
    else
      p.z = s.z;
    bool same = PlanLenSq(p, s) < tolSq || PlanLenSq(p, e) < tolSq;
    for (int32_t m = 0; m <= n && !same; ++m) same = PlanLenSq(p, g_pass.xs[m]) < kHideSameCrossing;
    if (same) continue;
    if (n >= kHideMaxCrossings) {
      wrterri(-322, false);
      return false;
    }
    ++n;
    g_pass.xs[n] = p;
    g_pass.keys[n] = PlanLenSq(p, s);
  }
  return true;
}

bool ReadCuts(const FaceRef& f, std::vector<HideItem>* cuts) {
  cuts->clear();
  if (isnil(f.cuts)) return true;
  ChainWalkGuard guard;
  for (lgl_addr c = f.cuts; !isnil(c) && guard.Visit(c);) {
    cuts->emplace_back();
    if (!HideReadCut(c, cuts->back())) {
      cuts->pop_back();
      break;
    }
    c = lgl_addr{cuts->back().next};
  }
  return true;
}

std::vector<HideItem> g_cuts;

// Whether the face test's first step lets the segment go on untouched,
// from the plane alone: asked before the face's corners are fetched.
// ss, se: the sides of s and e, for the face test that follows.
bool PlaneLetsThrough(point s, point e, const double* scaled, int32_t& ss, int32_t& se) {
  const PlaneSides side(scaled);
  ss = side.Of(s);
  se = side.Of(e);
  if (!SvHidePierce()) return ss >= 0 && se >= 0 && (ss > 0 || se > 0);
  return ss >= 0 && se >= 0;
}

// ss, se: the sides of s and e to the face's plane.
FaceResult FaceTest(point& s, point& e, lgl_addr& item, const FaceRef& F, lgl_addr group, int32_t ss, int32_t se) {
  const PlaneSides side(F.scaled);
  bool cutsRead = false;
  if (!SvHidePierce()) {
    if (ss >= 0 && se >= 0 && (ss > 0 || se > 0)) return FaceResult::kNone;
  } else {
    if (ss >= 0 && se >= 0) return FaceResult::kNone;
    if (!(ss <= 0 && se <= 0)) {
      // One end in front, one behind: where the line meets the plane.
      const double nx = F.plane[0], ny = F.plane[1], nz = F.plane[2], d = F.plane[3];
      const double den = nx * (e.x - s.x) + ny * (e.y - s.y) + nz * (e.z - s.z);
      if (std::fabs(den) <= 1e-12) return FaceResult::kNone;
      const double t = -(nx * s.x + ny * s.y + nz * s.z + d) / den;
      const point p{s.x + t * (e.x - s.x), s.y + t * (e.y - s.y), s.z + t * (e.z - s.z)};
      if (HidePointOnSegment(p, s, e) != 0) {
        const double ds = std::fabs(s.x - p.x) + std::fabs(s.y - p.y);
        const double de = std::fabs(e.x - p.x) + std::fabs(e.y - p.y);
        const int32_t far = ds > de ? ss : se;
        if (far >= 0) return FaceResult::kNone;
      } else {
        bool through = !InsideFace(p, F);
        if (!through) {
          ReadCuts(F, &g_cuts);
          cutsRead = true;
          for (const HideItem& c : g_cuts) {
            const bool in = c.convex ? HideConvexInside(p, c.verts, c.count) == 1 : HideCrossingInside(p, c.verts, c.count);
            if (in) {
              through = true;
              break;
            }
          }
        }
        if (!through) {
          if (ss < 0) {
            PushPiece(s, p, item, F.own, group);
            s = p;
          } else {
            PushPiece(p, e, item, F.own, group);
            e = p;
          }
          return FaceResult::kNone;
        }
      }
    }
  }
  if (!cutsRead) ReadCuts(F, &g_cuts);
  int32_t n = 0;
  g_pass.xs[0] = s;
  g_pass.keys[0] = 0;
  if (AddCrossings(s, e, F.verts, F.count, n))
    for (const HideItem& c : g_cuts)
      if (!AddCrossings(s, e, c.verts, c.count, n)) break;
  if (n > 1) HideShellSort(g_pass.keys + 1, g_pass.xs + 1, n);
  g_pass.xs[n + 1] = e;

  bool anyHidden = false;
  for (int32_t k = 0; k <= n; ++k) {
    const point a = g_pass.xs[k], b = g_pass.xs[k + 1];
    const point m{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
    bool vis = true;
    if (side.Of(m) < 0 && InsideFace(m, F)) {
      vis = false;
      for (const HideItem& c : g_cuts) {
        if (!SegOverlapsBox(a, b, c.boxMin.x, c.boxMin.y, c.boxMax.x, c.boxMax.y)) continue;
        const bool in = c.convex ? HideConvexInside(m, c.verts, c.count) >= 0 : HideCrossingInside(m, c.verts, c.count);
        if (in) {
          vis = true;
          break;
        }
      }
    }
    g_pass.visible[k] = vis ? 1 : 0;
    if (!vis) anyHidden = true;
  }
  // Nothing covered: the segment goes on unchanged.
  if (!anyHidden) return FaceResult::kNone;

  // The last visible run goes on at once as the segment, so it is kept
  // here instead of going through the pending chain; the runs before it are
  // pushed, in run order.
  int32_t runs = 0;
  bool held = false;
  point heldA{}, heldB{};
  for (int32_t k = 0; k <= n;) {
    const uint8_t v = g_pass.visible[k];
    int32_t last = k;
    while (last + 1 <= n && g_pass.visible[last + 1] == v) ++last;
    const point a = g_pass.xs[k], b = g_pass.xs[last + 1];
    if (v) {
      if (held && PushPiece(heldA, heldB, item, F.own, group)) ++runs;
      held = true;
      heldA = a;
      heldB = b;
    } else if (g_pass.showHidden) {
      hide_out_line(a, b, true);
    }
    k = last + 1;
  }
  if (!held) return FaceResult::kHidden;
  s = heldA;
  e = heldB;
  return FaceResult::kReplaced;
}

// Tests one segment against the face groups and writes what stays visible.
void TestSegment(point s, point e, lgl_addr item) {
  bool hidden = false;
  int32_t cursor = 0;
  lgl_addr resumeGroup;
  // Every piece is shorter than the segment it came from; the bound only
  // keeps a store damaged under the pass from looping it for ever.
  constexpr int32_t kMaxPiecesPerEdge = 1 << 20;
  for (int32_t pieces = 0; pieces < kMaxPiecesPerEdge; ++pieces) {
    hidden = false;
    if (PlanLenSq(s, e) <= kHideShortSq) {
      hidden = true;
    } else {
      const double bx0 = std::min(s.x, e.x), by0 = std::min(s.y, e.y);
      const double bx1 = std::max(s.x, e.x), by1 = std::max(s.y, e.y);
      g_pass.index.Query(bx0, by0, bx1, by1, cursor, g_pass.query);
      for (int32_t k : g_pass.query) {
        if (hidden || SvHideAbort()) break;
        const GroupEntry& g = g_pass.index.At(k);
        if (!SegOverlapsBox(s, e, g.minX, g.minY, g.maxX, g.maxY)) continue;
        HideItem& F = g_pass.face;
        if (const std::vector<GroupItems::Entry>* list = g_pass.groupFaces.Faces(k, g.firstItem, g_pass.faces, F)) {
          for (const GroupItems::Entry& f : *list) {
            if (hidden) break;
            if (eq_lgl_addr(f.addr, item) || !SegOverlapsBox(s, e, f.minX, f.minY, f.maxX, f.maxY)) continue;
            const FaceCache::Face* c = g_pass.faces.Item(f.addr, F);
            int32_t ss, se;
            if (!c || PlaneLetsThrough(s, e, c->scaled, ss, se)) continue;
            FaceRef ref;
            if (!g_pass.faces.Corners(*c, f.addr, F, ref)) continue;
            if (FaceTest(s, e, item, ref, g.addr, ss, se) == FaceResult::kHidden) hidden = true;
          }
          continue;
        }
        ChainWalkGuard guard;
        for (lgl_addr a = g.firstItem; !isnil(a) && !hidden && guard.Visit(a);) {
          const lgl_addr own = a;
          const FaceCache::Face* c = g_pass.faces.Item(a, F);
          if (!c) break;
          a = lgl_addr{c->next};
          if (c->kind != kHideItemFace || eq_lgl_addr(own, item) || c->facing == 0) continue;
          if (!SegOverlapsBox(s, e, c->minX, c->minY, c->maxX, c->maxY)) continue;
          FaceRef ref;
          if (!g_pass.faces.Corners(*c, own, F, ref)) continue;
          const PlaneSides side(ref.scaled);
          const FaceResult r = FaceTest(s, e, item, ref, g.addr, side.Of(s), side.Of(e));
          if (r == FaceResult::kHidden) hidden = true;
        }
      }
    }
    if (!hidden && !SvHideAbort()) hide_out_line(s, e, false);
    if (isnil(g_pass.pending) || !PopPiece(s, e, item, resumeGroup)) break;
    cursor = g_pass.index.OrdinalOf(resumeGroup);
    PollBreak();
  }
  // A break leaves pieces behind: they are dropped with the store.
  g_pass.pending = NilAddr();
}

void TestPolygonEdges(const HideItem& poly, lgl_addr item) {
  for (int32_t k = 0; k < poly.count && !SvHideAbort(); ++k) {
    if (!(poly.edges[k] & 1)) continue;
    const point a = poly.verts[k];
    const point b = poly.verts[(k + 1) % poly.count];
    TestSegment(a, b, item);
  }
}

// known: how many headers a walk of this chain reads before it ends, when
// the index has walked it already (then no guard is needed); -1 otherwise.
void WalkGroups(lgl_addr head, int32_t known) {
  HideGroupView g;
  ChainWalkGuard groups;
  int32_t counted = 0;
  int32_t read = 0;
  for (lgl_addr ga = head; !isnil(ga) && !SvHideAbort() && (known < 0 ? groups.Visit(ga) : read < known) &&
                           HideReadGroup(ga, g);
       ga = g.next) {
    ++read;
    g_pass.groupChanged = true;
    g_pass.groupProps = g.props;
    ChainWalkGuard items;
    for (lgl_addr a = g.firstItem; !isnil(a) && !SvHideAbort() && items.Visit(a);) {
      PollBreak();
      HideItem& it = g_pass.item;
      if (!HideReadItem(a, it, true)) break;
      a = lgl_addr{it.next};
      SetSvHideItemDone(SvHideItemDone() + 1);
      if (it.kind == kHideItemFace) {
        // The segment tests read their faces into records of their own, so
        // the walked item stays as read while its edges are tested.
        const HideItem& face = it;
        TestPolygonEdges(face, face.own);
        ChainWalkGuard cg;
        for (lgl_addr c = face.cuts; !isnil(c) && !SvHideAbort() && cg.Visit(c);) {
          HideItem& cut = g_pass.cut;
          if (!HideReadCut(c, cut)) break;
          c = lgl_addr{cut.next};
          TestPolygonEdges(cut, face.own);
        }
      } else {
        TestSegment(it.verts[0], it.verts[1], it.own);
      }
      if (++counted % 10 == 0) HideProgressShow(SvHideItemDone(), SvHideItemTotal(), g_pass.quiet);
    }
  }
}

// ---- output lines ----

int32_t TileIndex(int32_t i, int32_t j) { return i * std::max(1, SvHideTilesY()) + j; }

bool SameStyle(int32_t colorA, int32_t ltypeA, double spacingA, const EntRecord& b) {
  const bool colour = colorA == b.color || (SvHideOptions() & kHideIgnoreColour) != 0;
  return colour && ltypeA == b.ltype && (spacingA == b.spacing || ltypeA == 1);
}

bool SameStyle(const EntRecord& a, const EntRecord& b) { return SameStyle(a.color, a.ltype, a.spacing, b); }

// Collinearity and overlap of the line p-q with the line a-b; extends a-b
// over p-q.
bool AbsorbLine(point& a, point& b, point p, point q, bool stylesEqual) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  if (len2 <= 0) return false;
  const double len = std::sqrt(len2);
  const double f = kHideShort / len;
  if (f >= 1) return false;
  const double dp = std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / len;
  const double dq = std::fabs((q.x - a.x) * dy - (q.y - a.y) * dx) / len;
  if (dp >= kHideShort || dq >= kHideShort) return false;
  const double tp = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
  const double tq = ((q.x - a.x) * dx + (q.y - a.y) * dy) / len2;
  if (tp < tq) {
    if (!(tp < 1 + f && tq > -f) || !stylesEqual) return false;
    const point na = tp < 0 ? p : a, nb = tq > 1 ? q : b;
    a = na;
    b = nb;
  } else {
    if (!(tq < 1 + f && tp > -f) || !stylesEqual) return false;
    const point na = tq < 0 ? q : a, nb = tp > 1 ? p : b;
    a = na;
    b = nb;
  }
  return true;
}

bool AbsorbLine(point& a, point& b, const EntRecord& E, bool stylesEqual) {
  return AbsorbLine(a, b, E.line.p1, E.line.p2, stylesEqual);
}

void ForgetDeleted(const EntRecord& E) {
  if (eq_lgl_addr(E.addr, g_pass.tileStartLast)) g_pass.tileStartLast = lgl_addr{E.prev};
}

// Walks this tile's lines in the order they were stored, from the first
// that may touch the line; each merged one extends the line, so the next
// is looked for around the extended line.
void MergeLines(EntRecord& line) {
  point a = line.line.p1, b = line.line.p2;
  int32_t after = -1;
  EntRecord E;
  for (;;) {
    g_pass.written.Near(std::min(a.x, b.x) - kHideShort, std::min(a.y, b.y) - kHideShort,
                        std::max(a.x, b.x) + kHideShort, std::max(a.y, b.y) + kHideShort, after, g_pass.near);
    if (g_pass.near.empty()) break;
    bool merged = false;
    for (int32_t id : g_pass.near) {
      after = id;
      const LineIndex::Stored& s = g_pass.written.Line(id);
      if (!AbsorbLine(a, b, s.p, s.q, SameStyle(s.color, s.ltype, s.spacing, line))) continue;
      // Only a line that is taken in is read again, for its words and to
      // delete it.
      if (!ent_get(E, g_pass.written.Addr(id), false) || E.kind != kEntLine) {
        SetSvHideAbort(1);
        return;
      }
      line.extra[2] |= E.extra[2];
      if (E.extra[0] != 0) {
        line.extra[0] = E.extra[0];
        line.extra[1] = E.extra[1];
      }
      ForgetDeleted(E);
      g_pass.written.Kill(id);
      ent_del(E);
      merged = true;
      break;
    }
    if (!merged) break;
  }
  line.line.p1 = a;
  line.line.p2 = b;
}

// Offers the neighbour's lines with `flag` from `first` to the line.
void JoinSeam(EntRecord& line, lgl_addr& first, int32_t flag, bool lower) {
  if (isnil(first)) return;
  EntRecord head;
  if (!ent_get(head, first, false)) {
    PassFailed();
    return;
  }
  const int32_t tileIdx = head.extra[3];
  point a = line.line.p1, b = line.line.p2;
  ChainWalkGuard guard;
  EntRecord E;
  for (lgl_addr at = first; !isnil(at) && guard.Visit(at);) {
    if (!ent_get(E, at, false)) {
      PassFailed();
      return;
    }
    if (E.extra[3] != tileIdx) break;
    at = lgl_addr{E.next};
    if (E.kind != kEntLine || !(E.extra[2] & flag) || !SameStyle(E, line)) continue;
    if (!AbsorbLine(a, b, E, true)) continue;
    if (lower && E.extra[0] != 0 && E.extra[1] > 0) {
      line.extra[0] = E.extra[0];
      line.extra[1] = -E.extra[1];
      continue;
    }
    ForgetDeleted(E);
    if (eq_lgl_addr(E.addr, first)) {
      first = lgl_addr{E.next};
      ent_del(E);
      if (!isnil(first)) {
        EntRecord nx;
        if (!ent_get(nx, first, false)) {
          PassFailed();
          return;
        }
        if (nx.extra[3] != E.extra[3]) first = NilAddr();
      }
    } else {
      ent_del(E);
    }
  }
  line.line.p1 = a;
  line.line.p2 = b;
}

// The first line after the run's start (nil when none).
lgl_addr RunFirstLine() {
  if (isnil(g_runStart)) {
    LyrRecord l;
    lyr_fetch(g_pass.out->addr, l);
    return l.entfirst;
  }
  EntRecord last;
  if (!ent_get(last, g_runStart, false)) return NilAddr();
  return last.next;
}

void SeamPreparation() {
  const int32_t rows = std::max(1, SvHideTilesY());
  const int32_t left = (g_pass.i - 1) * rows + g_pass.j;
  const int32_t lower = g_pass.i * rows + g_pass.j - 1;
  ChainWalkGuard guard;
  EntRecord E;
  for (lgl_addr at = RunFirstLine(); !isnil(at) && guard.Visit(at);) {
    if (!ent_get(E, at, false)) {
      PassFailed();
      return;
    }
    at = lgl_addr{E.next};
    if (E.kind != kEntLine) continue;
    if (E.extra[1] > g_pass.serialHigh || (E.extra[1] == g_pass.serialHigh && E.extra[0] > g_pass.serialLow)) {
      g_pass.serialHigh = E.extra[1];
      g_pass.serialLow = E.extra[0];
    }
    const int32_t idx = E.extra[3];
    if (g_pass.i > 0 && isnil(g_pass.leftFirst) && idx == left && (E.extra[2] & kHideEdgeRight))
      g_pass.leftFirst = lgl_addr{E.addr};
    if (g_pass.j > 0 && isnil(g_pass.lowerFirst) && idx == lower && (E.extra[2] & kHideEdgeTop))
      g_pass.lowerFirst = lgl_addr{E.addr};
  }
}

void SeamCompletion() {
  const int32_t rows = std::max(1, SvHideTilesY());
  const int32_t from = g_pass.i * rows;
  const int32_t upto = g_pass.i * rows + g_pass.j;
  ChainWalkGuard guard;
  EntRecord L;
  for (lgl_addr at = RunFirstLine(); !isnil(at) && guard.Visit(at);) {
    if (!ent_get(L, at, false)) {
      PassFailed();
      return;
    }
    at = lgl_addr{L.next};
    if (L.kind != kEntLine || L.extra[3] < from || L.extra[0] == 0) continue;
    ChainWalkGuard inner;
    EntRecord M;
    for (lgl_addr m = L.next; !isnil(m) && inner.Visit(m);) {
      if (!ent_get(M, m, false)) {
        PassFailed();
        return;
      }
      m = lgl_addr{M.next};
      if (M.extra[3] > upto) break;
      if (M.kind == kEntLine && M.extra[0] == L.extra[0] && M.extra[1] == -L.extra[1]) {
        L.line.p1 = M.line.p1;
        L.line.p2 = M.line.p2;
        ent_update(L);
        if (eq_lgl_addr(M.addr, at)) at = lgl_addr{M.next};
        ent_del(M);
        break;
      }
    }
  }
}

}  // namespace

// ---- plan tests ----

int32_t HidePointOnSegment(point p, point a, point b) { return PointOnSegmentClass(p, a, b, SvHideTolerance()); }

int32_t HideConvexInside(point p, const point* v, int32_t n) {
  const double tol = SvHideTolerance();
  bool onEdge = false;
  for (int32_t k = 0; k < n; ++k) {
    const point a = v[k];
    const point b = v[k + 1 < n ? k + 1 : 0];
    const double ex = b.x - a.x, ey = b.y - a.y, ez = b.z - a.z;
    const double len = std::sqrt(ex * ex + ey * ey + ez * ez);
    const double cross = ex * (p.y - b.y) - ey * (p.x - b.x);
    const double dist = cross / (len <= tol ? 100.0 : len);
    if (std::fabs(dist) < 0.01) {
      onEdge = true;
      continue;
    }
    if (dist < 0) return -1;
  }
  return onEdge ? 0 : 1;
}

namespace {

int32_t SideOf(point q, point u, point v) {
  const double area2 = (u.x - q.x) * (v.y - q.y) - (u.y - q.y) * (v.x - q.x);
  const double len = std::sqrt(PlanLenSq(u, v));
  const double r = len >= 0.1 ? area2 / len : area2;
  if (std::fabs(r) < 0.01) return 0;
  return r > 0 ? 1 : -1;
}

}  // namespace

bool HideCrossingInside(point p, const point* v, int32_t n) {
  if (n < 3) return false;
  const double tol = SvHideTolerance();
  double mn = p.x, mx = p.x;
  for (int32_t k = 0; k < n; ++k) {
    mn = std::min(mn, v[k].x);
    mx = std::max(mx, v[k].x);
  }
  const point r{p.x + (mx - mn) + 12600.0, p.y, p.z};
  std::vector<int32_t> dir(static_cast<size_t>(n));
  int32_t firstNonLevel = -1;
  for (int32_t k = 0; k < n; ++k) {
    const double dy = v[(k + 1) % n].y - v[k].y;
    dir[static_cast<size_t>(k)] = dy >= tol ? 1 : dy <= -tol ? -1 : 0;
    if (firstNonLevel < 0 && dir[static_cast<size_t>(k)] != 0) firstNonLevel = k;
  }
  if (firstNonLevel < 0) {
    dir[0] = 1;
    firstNonLevel = 0;
  }
  for (int32_t s = 1; s < n; ++s) {
    const int32_t k = (firstNonLevel + s) % n;
    if (dir[static_cast<size_t>(k)] == 0) dir[static_cast<size_t>(k)] = dir[static_cast<size_t>((k + n - 1) % n)];
  }
  int32_t count = 0;
  for (int32_t k = 0; k < n; ++k) {
    const point vk = v[k];
    const point vn = v[(k + 1) % n];
    const int32_t dk = SideOf(vk, p, r);
    const int32_t dPrev = dir[static_cast<size_t>((k + n - 1) % n)];
    const int32_t dK = dir[static_cast<size_t>(k)];
    if (dk != 0) {
      const int32_t dn = SideOf(vn, p, r);
      if (dn != 0 && dk * dn < 0 && SideOf(p, vk, vn) * SideOf(r, vk, vn) <= 0) ++count;
    } else {
      const int32_t sp = SideOf(p, vk, vn);
      const int32_t sr = SideOf(r, vk, vn);
      if (sp == 0 && sr == 0) {
        if ((vk.x + tol >= p.x || vn.x + tol >= p.x) && dK * dPrev == 1) ++count;
      } else if (sp != 0 && sr != 0 && sp == sr) {
      } else if (dK * dPrev == 1) {
        ++count;
      }
    }
  }
  return (count & 1) != 0;
}

void HideShellSort(double* keys, point* pts, int32_t n) {
  if (n < 2) return;
  int32_t h = 1;
  while (3 * h + 1 <= n) h = 3 * h + 1;
  for (; h >= 1; h /= 3) {
    for (int32_t i = h; i < n; ++i) {
      const double k = keys[i];
      const point p = pts[i];
      int32_t j = i;
      while (j >= h && keys[j - h] > k) {
        keys[j] = keys[j - h];
        pts[j] = pts[j - h];
        j -= h;
      }
      keys[j] = k;
      pts[j] = p;
    }
  }
}

void HideSetRunStart(lgl_addr lastBefore) { g_runStart = lastBefore; }

// ---- writing a piece ----

void hide_out_line(point a, point b, bool hiddenStyle) {
  a.z = 0;
  b.z = 0;
  if (PlanLenSq(a, b) <= 1e-12) return;
  const HideTileRect& t = g_pass.tile;
  if (SvHideClipToView() && !clip(a, b, t.minX, t.minY, 0, t.maxX, t.maxY, 0, false)) return;
  if (g_pass.groupChanged) {
    CurrentState()->props = g_pass.groupProps;
    g_pass.groupChanged = false;
  }
  EntProps style = g_pass.groupProps;
  if (hiddenStyle) {
    if (!g_pass.keepColour) style.color = SvHiddenColour();
    style.ltype = SvHiddenLineType();
    style.spacing = SvHiddenSpacing();
  }
  if (!g_pass.quiet) {
    PipePen pen{};
    pen.colour = style.color;
    pen.ltype = style.ltype;
    pen.weight = style.weight;
    pen.pen_byte = style.pen;
    pen.spacing = style.spacing;
    pen.overshoot = style.overshoot;
    pen.display = style.winltype;
    pen.factor = style.factor;
    mat4 I;
    setident(I);
    pipe_line_cb(g_pass.screen, a, b, I, pen, 1, ActiveAddrSpace());
  }
  if (!g_pass.newLayer) return;

  // Every line starts from the same new record, made once a pass. Storing
  // a line changes its header and its two ends only, so the rest of the
  // record still holds the new record's bytes and only that part is set
  // again.
  EntRecord& line = g_pass.line;
  std::memcpy(static_cast<void*>(&line), &g_pass.lineTemplate, kEntHeaderSize + sizeof(EntLine));
  ent_setprops(CurrentState()->props, line);
  line.color = style.color;
  line.ltype = style.ltype;
  line.spacing = style.spacing;
  line.line.p1 = a;
  line.line.p2 = b;
  int32_t flags = 0;
  if (a.x == t.minX || b.x == t.minX) flags |= kHideEdgeLeft;
  if (a.y == t.minY || b.y == t.minY) flags |= kHideEdgeBottom;
  if (a.x == t.maxX || b.x == t.maxX) flags |= kHideEdgeRight;
  if (a.y == t.maxY || b.y == t.maxY) flags |= kHideEdgeTop;
  line.extra[0] = 0;
  line.extra[1] = 0;
  if ((flags & kHideEdgeTop) && (flags & kHideEdgeRight)) {
    if (g_pass.serialLow < 2147483647) {
      ++g_pass.serialLow;
    } else {
      g_pass.serialLow = 1;
      ++g_pass.serialHigh;
    }
    line.extra[0] = g_pass.serialLow;
    line.extra[1] = g_pass.serialHigh;
  }
  line.extra[2] = flags;
  line.extra[3] = TileIndex(g_pass.i, g_pass.j);

  const int32_t options = SvHideOptions();
  if ((options & kHideMergeLines) && !SvHideAbort()) MergeLines(line);
  if ((options & kHideJoinSeams) && SvHideTiles()) {
    if ((line.extra[2] & kHideEdgeLeft) && !isnil(g_pass.leftFirst))
      JoinSeam(line, g_pass.leftFirst, kHideEdgeRight, false);
    if ((line.extra[2] & kHideEdgeBottom) && !isnil(g_pass.lowerFirst) && !SvHideAbort())
      JoinSeam(line, g_pass.lowerFirst, kHideEdgeTop, true);
  }
  if (SvHideAbort()) return;
  // Storing a new entity clears its four user words: they are written
  // once it is stored.
  EntProps own;
  ent_getprops(own, line);
  const int32_t words[4] = {line.extra[0], line.extra[1], line.extra[2], line.extra[3]};
  if (!ent_add2lyr(line, own, g_pass.out->addr)) {
    PassFailed();
    return;
  }
  for (int k = 0; k < 4; ++k) line.extra[k] = words[k];
  // With its four words 0 the line is stored as the update would leave it,
  // once the layer carries the mark an update gives it (the update writes
  // the same bytes again): the update is left out. Most lines of an untiled
  // run are such lines.
  bool stored = false;
  if ((words[0] | words[1] | words[2] | words[3]) == 0) {
    // Nothing clears the mark while a pass runs: once seen it is not read
    // again.
    if (!g_pass.layerMarked) {
      LyrRecord layer;
      g_pass.layerMarked = ReadLayerRecord(ActiveAddrSpace(), g_pass.out->addr, layer) && layer.mark;
    }
    stored = g_pass.layerMarked;
  }
  if (!stored && !ent_update(line)) {
    PassFailed();
    return;
  }
  // The line as the drawing keeps it (storing it writes the record's own
  // ends and style): what a later merge compares with.
  g_pass.written.Add(line.addr, {line.line.p1, line.line.p2, line.color, line.ltype, line.spacing});
}

// ---- the pass ----

void hide_pass(LyrRecord& out, bool newLayer, bool showHidden, bool quiet, bool keepColour, const ViewBoxRec& rect,
               int32_t tileNo, int32_t j, int32_t i) {
  PassState& p = g_pass;
  p.out = &out;
  p.newLayer = newLayer;
  p.showHidden = showHidden;
  p.quiet = quiet;
  p.keepColour = keepColour;
  p.i = i;
  p.j = j;
  pipe_draw(p.screen);
  p.pending = NilAddr();
  lyr_endgroup(SavevarCurrentLayer());
  if (!quiet) {
    const int32_t tiles = SvHideTiles() ? std::max(1, SvHideTilesX()) * std::max(1, SvHideTilesY()) : 1;
    HideProgressBegin(msg_get(-4) + std::to_string(tileNo) + msg_get(-828) + std::to_string(tiles) + msg_get(-829),
                      msg_get(-6));
  }
  SetSvHideItemDone(0);
  SetSvHideAbort(0);
  HideProgressShow(0, SvHideItemTotal(), quiet);
  p.tile = HideTileOf(rect, i, j);
  p.written.Reset(p.tile, SvHideItemTotal());
  p.tileStartLast = NilAddr();
  if (newLayer) {
    lyr_fetch(out.addr, out);
    p.tileStartLast = lgl_addr{out.entlast};
    if (quiet) {
      std::string name = msg_get(102) + "01";
      if (name.size() > 8) name.resize(8);
      std::memset(out.name, ' ', sizeof out.name);
      out.name[0] = static_cast<uint8_t>(name.size());
      std::memcpy(out.name + 1, name.data(), name.size());
      lyr_put(out);
    }
  }
  p.serialLow = 0;
  p.serialHigh = 1;
  p.leftFirst = NilAddr();
  p.lowerFirst = NilAddr();
  const bool seams = (SvHideOptions() & kHideJoinSeams) && SvHideTiles() && newLayer;
  if (seams) SeamPreparation();

  EntInitDefault(p.lineTemplate, kEntLine, 0);
  std::memcpy(static_cast<void*>(&p.line), &p.lineTemplate, sizeof p.line);
  p.layerMarked = false;
  p.index.Build();
  p.faces.Clear();
  p.groupFaces.Clear();
  if (!SvHideAbort()) WalkGroups(SvHideFaceGroups(), p.index.Walked());
  if (!SvHideAbort()) WalkGroups(SvHideEdgeGroups(), -1);
  HideProgressShow(SvHideItemDone(), SvHideItemTotal(), quiet);

  if (seams && j == std::max(1, SvHideTilesY()) - 1) SeamCompletion();
  lyr_endgroup(SavevarCurrentLayer());
  p.out = nullptr;
}

}  // namespace krvn
