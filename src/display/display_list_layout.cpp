#include "display/display_list.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "display/dl_pool.h"
#include "display/dl_spatial_index.h"

namespace krvn {

namespace {

// The records go along a grid of tiles over the listed extents, the tiles
// in Morton order and each tile's records in slot order: a detail view
// then reads the records of a few tiles, and a replay of every slot reads
// each tile's records front to back, no more streams at a time than the
// processor keeps pages of at once.
constexpr uint32_t kLayOutTiles = 32;
constexpr uint32_t kNoTile = kLayOutTiles * kLayOutTiles;  // no extents: after every tile

uint32_t Spread(uint32_t v) {
  v &= 0xffff;
  v = (v | (v << 8)) & 0x00ff00ffu;
  v = (v | (v << 4)) & 0x0f0f0f0fu;
  v = (v | (v << 2)) & 0x33333333u;
  v = (v | (v << 1)) & 0x55555555u;
  return v;
}

// Whole records, byte for byte: every field of an entry is a value or an
// owning pointer that goes with it, and both are entries (the same tag), so
// the swap is a copy of their bytes, which cost a tenth of swapping field by
// field.
void SwapEntities(DLEntity& a, DLEntity& b) {
  static_assert(std::is_standard_layout_v<Point2D> && std::is_trivially_destructible_v<lgl_addr>);
  alignas(DLEntity) unsigned char t[sizeof(DLEntity)];
  void* const x = &a;
  void* const y = &b;
  std::memcpy(t, x, sizeof t);
  std::memcpy(x, y, sizeof t);
  std::memcpy(y, t, sizeof t);
}

void SwapLines(TDLDoubleLine& a, TDLDoubleLine& b) {
  std::swap(a.x1, b.x1);
  std::swap(a.y1, b.y1);
  std::swap(a.x2, b.x2);
  std::swap(a.y2, b.y2);
}

// By address, a digit of eleven bits at a time from the lowest: for
// millions of blocks several times quicker than a comparison sort. The
// second array of a sort or a merge goes back to the system once done
// with: kept, it stood beside the arrays of the moving that follows, at the
// lay-out's highest mark.
template <typename T>
using Blocks = DLLargeVector<std::pair<T*, int32_t>>;

template <typename T>
void SortByAddress(Blocks<T>& v) {
  const auto at = [](const std::pair<T*, int32_t>& p) { return reinterpret_cast<uintptr_t>(p.first); };
  if (v.size() < 4096) {
    std::sort(v.begin(), v.end(), [&](const auto& a, const auto& b) { return at(a) < at(b); });
    return;
  }
  uintptr_t lo = std::numeric_limits<uintptr_t>::max(), hi = 0;
  for (const auto& p : v) {
    lo = std::min(lo, at(p));
    hi = std::max(hi, at(p));
  }
  constexpr int kBits = 11;
  constexpr uintptr_t kMask = (uintptr_t{1} << kBits) - 1;
  Blocks<T> into;
  dl_resize_faulted_in(into, v.size());
  for (int shift = 0; shift < 64 && ((hi - lo) >> shift) != 0; shift += kBits) {
    std::vector<size_t> start(kMask + 2, 0);
    for (const auto& p : v) ++start[(((at(p) - lo) >> shift) & kMask) + 1];
    for (size_t d = 1; d < start.size(); ++d) start[d] += start[d - 1];
    for (const auto& p : v) into[start[((at(p) - lo) >> shift) & kMask]++] = p;
    v.swap(into);
  }
  dl_large_give_back(into);
}

// Puts blocks that ascend in a few runs (the pool's chunks, cut front to
// back) in ascending order, and tells whether it did; the blocks stay as
// they were otherwise. Runs whose spans of addresses do not meet are put
// in order; a handful that do are merged. Addresses are never repeated.
template <typename T>
bool InOrderByRuns(Blocks<T>& v) {
  constexpr size_t kMaxRuns = 4096;
  const auto at = [](const std::pair<T*, int32_t>& p) { return reinterpret_cast<uintptr_t>(p.first); };
  std::vector<size_t> starts{0};
  for (size_t i = 1; i < v.size(); ++i)
    if (at(v[i]) < at(v[i - 1])) {
      if (starts.size() == kMaxRuns) return false;
      starts.push_back(i);
    }
  if (starts.size() == 1) return true;
  std::vector<std::pair<size_t, size_t>> runs;  // [first, end)
  runs.reserve(starts.size());
  for (size_t r = 0; r < starts.size(); ++r) runs.emplace_back(starts[r], r + 1 < starts.size() ? starts[r + 1] : v.size());
  std::sort(runs.begin(), runs.end(), [&](const auto& a, const auto& b) { return at(v[a.first]) < at(v[b.first]); });
  bool apart = true;
  for (size_t r = 1; r < runs.size() && apart; ++r) apart = at(v[runs[r].first]) > at(v[runs[r - 1].second - 1]);
  // A walk that follows the list of a first view's box takes its blocks
  // back from the free lists first, in runs that lie among the chunks it
  // goes on cutting: a pass of merging halves the runs, where the sort by
  // address takes three passes.
  constexpr size_t kMostMerged = 8;
  if (!apart && runs.size() > kMostMerged) return false;
  Blocks<T> into;
  dl_resize_faulted_in(into, v.size());
  const auto begin = [](Blocks<T>& b, size_t i) { return b.begin() + static_cast<std::ptrdiff_t>(i); };
  if (apart) {
    size_t to = 0;
    for (const auto& [first, end] : runs) {
      std::copy(begin(v, first), begin(v, end), begin(into, to));
      to += end - first;
    }
    v.swap(into);
    dl_large_give_back(into);
    return true;
  }
  std::sort(runs.begin(), runs.end());  // back in the order they lie
  const auto lower = [&](const auto& a, const auto& b) { return at(a) < at(b); };
  while (runs.size() > 1) {
    std::vector<std::pair<size_t, size_t>> merged;
    for (size_t r = 0; r < runs.size(); r += 2) {
      const auto [first, mid] = runs[r];
      const size_t end = r + 1 < runs.size() ? runs[r + 1].second : mid;
      std::merge(begin(v, first), begin(v, mid), begin(v, mid), begin(v, end), begin(into, first), lower);
      merged.emplace_back(first, end);
    }
    runs.swap(merged);
    v.swap(into);
  }
  dl_large_give_back(into);
  return true;
}

// blocks[k] holds the block of the k-th record in the order wanted, with
// k. The contents move so that the k-th record's lie in the k-th lowest
// of the blocks, which blocks[k] then names, with k.
// `sorted`: the blocks come in ascending order already.
template <typename T, typename Swap>
void Permute(Blocks<T>& blocks, Swap swap, bool sorted = false) {
  if (!sorted) SortByAddress(blocks);
  const int32_t m = static_cast<int32_t>(blocks.size());
  DLLargeVector<int32_t> where;  // the block holding record k
  dl_resize_faulted_in(where, static_cast<size_t>(m));
  for (int32_t j = 0; j < m; ++j) where[static_cast<size_t>(blocks[static_cast<size_t>(j)].second)] = j;
  // The blocks swapped with lie anywhere: fetched ahead, each step from
  // what the step before fetched (a stale guess costs only the fetch).
  constexpr int32_t kAhead = 16;
  for (int32_t k = 0; k < m; ++k) {
    if (k + 2 * kAhead < m) {
      const auto& ahead = blocks[static_cast<size_t>(k + 2 * kAhead)];
      __builtin_prefetch(&blocks[static_cast<size_t>(where[static_cast<size_t>(k + 2 * kAhead)])]);
      __builtin_prefetch(&where[static_cast<size_t>(ahead.second)], 1);
    }
    if (k + kAhead < m) {
      const auto* b = reinterpret_cast<const char*>(blocks[static_cast<size_t>(where[static_cast<size_t>(k + kAhead)])].first);
      __builtin_prefetch(b, 1);
      __builtin_prefetch(b + sizeof(T) - 1, 1);
    }
    const int32_t j = where[static_cast<size_t>(k)];
    if (j == k) continue;
    auto& here = blocks[static_cast<size_t>(k)];
    auto& there = blocks[static_cast<size_t>(j)];
    const int32_t other = here.second;
    swap(*here.first, *there.first);
    there.second = other;
    where[static_cast<size_t>(other)] = j;
    here.second = k;
    where[static_cast<size_t>(k)] = k;
  }
}

}  // namespace

// The index's cells are made on a second thread (DLSpatialIndex::
// SettleAside) while this one makes the rows and the tiles: for a million
// boxes they cost the lay-out nearly as much as moving the records. The
// two threads write apart (the cells there, the rows here) and only the
// boxes are read by both; the cells take the records' new places once the
// records are moved.
DLLayOutStep dl_lay_out_some(KVDispList& l, const std::function<bool()>& enough) {
  if (!l.idle) return DLLayOutStep::kDone;
  std::unique_ptr<DLLayOutSteps>& steps = l.lay_out_steps;
  // What the steps made holds for the list as it was: changed since, the
  // lay-out begins anew.
  if (steps && (steps->changes != l.changes || steps->n != l.slot_list.Count())) steps.reset();
  const auto ongoing = [&] { return enough && enough(); };
  if (!steps) {
    l.lay_out_due = false;
    // The whole walk before it left its slots to index: indexed now, while
    // the window waits.
    if (!l.index.Settle()) {
      dl_set_incomplete(l);
      return DLLayOutStep::kDone;
    }
    // The places come from the index's boxes, kept by slot in one array:
    // reading each entity for its extents would cost as much as moving it.
    Point2D lo;
    Point2D hi;
    if (!l.spatial.Bounds(lo, hi)) return DLLayOutStep::kDone;
    auto made = std::make_unique<DLLayOutSteps>();
    DLLayOutSteps& m = *made;
    m.x0 = lo.x;
    m.y0 = lo.y;
    m.sx = kLayOutTiles / std::max(hi.x - lo.x, 1e-300);
    m.sy = kLayOutTiles / std::max(hi.y - lo.y, 1e-300);
    if (!std::isfinite(m.sx) || !std::isfinite(m.sy)) return DLLayOutStep::kDone;
    m.changes = l.changes;
    m.n = l.slot_list.Count();
    l.spatial.SettleAside();
    // The rows are made anew, by slot: the list has none until they are.
    l.line_rows = DLLargeVector<DLLineRow>();
    // A stable count by tile keeps each tile's slots ascending.
    dl_resize_faulted_in(m.tiles, static_cast<size_t>(m.n));
    m.start.assign(kNoTile + 2, 0);
    m.rows.reserve(static_cast<size_t>(m.n));
    steps = std::move(made);
    l.lay_out_due = true;
    if (ongoing()) return DLLayOutStep::kOngoing;
  }
  DLLayOutSteps& m = *steps;
  const int32_t n = m.n;
  const auto tileOf = [&](int32_t slot) {
    Point2D a;
    Point2D b;
    if (!l.spatial.BoxOf(slot, a, b)) return kNoTile;
    const auto cell = [](double v) {
      return static_cast<uint32_t>(std::clamp(std::isnan(v) ? 0.0 : v, 0.0, kLayOutTiles - 1.0));
    };
    const uint32_t tx = cell((0.5 * (a.x + b.x) - m.x0) * m.sx);
    const uint32_t ty = cell((0.5 * (a.y + b.y) - m.y0) * m.sy);
    return Spread(tx) | (Spread(ty) << 1);
  };
  // The rows are made while the records still lie in the order the walk
  // made them, much as their slots go: read in one stream, before the
  // records are spread over the tiles. Looked up from every so many slots.
  constexpr int32_t kRowAhead = 8;
  constexpr int32_t kSlotsBetweenLooks = 1 << 16;
  // The rows' room (40 bytes a slot) is faulted in side by side ahead of
  // them, a piece at a time between looks: all of it at once held a step
  // half a second at ten million lines.
  constexpr size_t kRoomPiece = size_t{64} << 20;
  while (m.at < n) {
    const int32_t end = std::min(n, m.at + kSlotsBetweenLooks);
    const size_t room = m.rows.capacity() * sizeof(DLLineRow);
    while (m.faulted < std::min(room, static_cast<size_t>(end) * sizeof(DLLineRow))) {
      const size_t piece = std::min(kRoomPiece, room - m.faulted);
      dl_fault_in(reinterpret_cast<char*>(m.rows.data()) + m.faulted, piece);
      m.faulted += piece;
    }
    for (int32_t i = m.at; i < end; ++i) {
      if (i + kRowAhead < n)
        if (const DLEntity* e = l.slot_list[i + kRowAhead]; e && e->main) __builtin_prefetch(e->main);
      DLEntity* d = l.slot_list[i];
      m.rows.push_back(dl_row_of(d));
      if (d) {
        m.tiles[static_cast<size_t>(i)] = static_cast<uint16_t>(tileOf(i));
        ++m.start[m.tiles[static_cast<size_t>(i)] + 1u];
      }
    }
    m.at = end;
    if (ongoing()) return DLLayOutStep::kOngoing;
  }
  // The moving's arrays (three of 16, 4 and 4 bytes a record) wait for the
  // cells: the settling's own (its sort's two of 16 bytes a box, and the
  // waiting boxes) are given back as it ends and serve the moving again.
  // Side by side at ten million lines both took about 150 MB more at once,
  // the program's highest mark, for a lay-out about as quick.
  while (l.spatial.SettlingAside()) {
    if (ongoing()) return DLLayOutStep::kOngoing;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Raised here, before a record moves, where the cells failed.
  l.spatial.WaitAside();
  // From here to the end the records move: no step ends in between.
  std::unique_ptr<DLLayOutSteps> taken = std::move(steps);
  l.lay_out_due = false;
  std::vector<int32_t>& start = m.start;
  for (size_t t = 1; t < start.size(); ++t) start[t] += start[t - 1];
  const int32_t count = start.back();
  Blocks<DLEntity> entities;
  DLLargeVector<int32_t> slotOf;
  dl_resize_faulted_in(entities, static_cast<size_t>(count));
  dl_resize_faulted_in(slotOf, static_cast<size_t>(count));
  // Each block with the record it holds, the k-th in the order wanted,
  // taken by slot: a walk cuts its records from the pool's chunks front to
  // back, so that by slot they mostly ascend in runs, a chunk each.
  int32_t placed = 0;
  for (int32_t i = 0; i < n; ++i)
    if (DLEntity* d = l.slot_list[i]) {
      const int32_t k = start[m.tiles[static_cast<size_t>(i)]]++;
      entities[static_cast<size_t>(placed++)] = {d, k};
      slotOf[static_cast<size_t>(k)] = i;
    }
  dl_large_give_back(m.tiles);  // done with before the merge's second array is made
  const bool ascending = InOrderByRuns(entities);
  Permute(entities, SwapEntities, ascending);
  for (int32_t k = 0; k < count; ++k) l.slot_list.At(slotOf[static_cast<size_t>(k)]) = entities[static_cast<size_t>(k)].first;
  slotOf = DLLargeVector<int32_t>();
  // The entities now lie in order, the lines of those plain lines that keep
  // one anywhere (most keep their ends in their extents): each line is
  // fetched ahead while the entities before it are looked at.
  DLLargeVector<DLEntity*> owners;
  constexpr size_t kAhead = 16;
  for (size_t r = 0; r < entities.size(); ++r) {
    if (r + kAhead < entities.size())
      if (const DLEntity* e = entities[r + kAhead].first; e->plain_line && e->main) __builtin_prefetch(e->main);
    DLEntity* d = entities[r].first;
    if (d->plain_line && d->main && d->main->Tag() == DLTag::Line && d->main->format == kDLDouble) owners.push_back(d);
  }
  entities = Blocks<DLEntity>();
  Blocks<TDLDoubleLine> lines;
  dl_resize_faulted_in(lines, owners.size());
  for (size_t r = 0; r < owners.size(); ++r) lines[r] = {static_cast<TDLDoubleLine*>(owners[r]->main), static_cast<int32_t>(r)};
  Permute(lines, SwapLines);
  for (size_t r = 0; r < owners.size(); ++r) owners[r]->main = lines[r].first;
  l.spatial.Repoint(l.slot_list.Data(), n);
  l.line_rows = std::move(m.rows);
  return DLLayOutStep::kDone;
}

void dl_lay_out(KVDispList& l) { (void)dl_lay_out_some(l, nullptr); }

}  // namespace krvn
