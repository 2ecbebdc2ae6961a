#include "display/first_view_walk.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "core/bits_dates.h"
#include "core/global_state.h"
#include "database/address_space.h"
#include "database/blocks.h"
#include "database/byte_fields.h"
#include "database/entity_extents.h"
#include "database/entity_layout.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/layer_chain_check.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "display/display_list.h"

namespace krvn {

int32_t first_view_walk_from = 100000;

namespace {

// Reads blocks where the store holds them now, null where a is no used
// slot of a page that can be read. A pointer given holds until the next
// block is asked for: loading a page may take another's frame. The blocks
// of one record mostly share a page, whose frame is then looked up once.
class Blocks {
 public:
  explicit Blocks(TKVAddrSpace* s) : s_(s) {}
  const uint8_t* At(lgl_addr a) {
    const uint32_t offset = static_cast<uint32_t>(a.offset);
    if ((offset & ~static_cast<uint32_t>(kPageSize - kBlockSize)) != 0) return nullptr;
    if (a.page != page_ || !frame_) {
      page_ = a.page;
      frame_ = Frame(a.page);
      if (!frame_) return nullptr;
    }
    if (a.page == 0 && offset == 0) return nullptr;
    const uint32_t slot = offset / kBlockSize;
    if ((Get<uint32_t>(frame_, static_cast<size_t>(slot / 32) * 4) & (1u << (slot % 32))) == 0) return nullptr;
    return frame_ + offset;
  }

 private:
  const uint8_t* Frame(int32_t q) {
    if (q < 0 || q >= s_->pageCount) return nullptr;
    const PageSlot& page = s_->pages[static_cast<size_t>(q)];
    if ((page.info & kPageExists) == 0) return nullptr;
    // A page the open read where the drawing's file shows it has no frame:
    // it is read there too, or loading ten thousand pages for a few lines
    // each would cost the first picture more than the walk.
    if (const uint8_t* p = addrSpcPageBytes(s_, q)) return p;
    return LoadPageQuietly(s_, q);
  }

  TKVAddrSpace* s_;
  int32_t page_ = -1;
  const uint8_t* frame_ = nullptr;
};

// A bare line's ends as its read gives them (the elevations as the kind
// block's rows read them), and its overshoot, from its head.
struct BareLine {
  point p1, p2;
  double overshoot;
};

// False when the line at a cannot be read so: the redraw then reads it.
bool ReadBareLine(TKVAddrSpace* s, lgl_addr a, BareLine& l) {
  Blocks blocks(s);
  const uint8_t* b = blocks.At(a);
  if (!b) return false;
  l.overshoot = std::fabs(Get<double>(b, 40));
  lgl_addr link = Get<lgl_addr>(b, 0);
  // The kind block follows the head's four blocks; a link back to the
  // first ends the read as the record's read ends.
  for (int32_t n = 1; n <= kEntHeaderBlocks; ++n) {
    if (eq_lgl_addr(link, a) || !(b = blocks.At(link))) return false;
    link = Get<lgl_addr>(b, 0);
  }
  l.p1 = point{Get<double>(b, 8), Get<double>(b, 16), blk_getreal(b, 3)};
  l.p2 = point{Get<double>(b, 32), Get<double>(b, 40), blk_getreal(b, 6)};
  return true;
}

// Whether the line's ends and overshoot keep every piece it draws outside
// the box.
bool LineClear(const BareLine& l, Point2D lo, Point2D hi) {
  // Comparisons with a value that is not a number are false: such a line is
  // never clear.
  const double r = l.overshoot;
  if (!(r < 1e300)) return false;
  return std::max(l.p1.x, l.p2.x) + r < lo.x || std::min(l.p1.x, l.p2.x) - r > hi.x ||
         std::max(l.p1.y, l.p2.y) + r < lo.y || std::min(l.p1.y, l.p2.y) - r > hi.y;
}

// One layer's extents folded as the whole walk's measure folds a line's
// box (display/redraw), to the same bits: min and max of finite values do
// not depend on the order they come in, but for the sign of a zero, so a
// layer with a negative zero is left to the store.
struct LineFold {
  bool measurable = true;
  bool any = false;
  point min{0, 0, 0};
  point max{0, 0, 0};

  void Add(const BareLine& l) {
    const point a = l.p1, b = l.p2;
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return;
    if ((a.x == 0 && std::signbit(a.x)) || (a.y == 0 && std::signbit(a.y)) || (b.x == 0 && std::signbit(b.x)) ||
        (b.y == 0 && std::signbit(b.y))) {
      measurable = false;
      return;
    }
    const point lo{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    const point hi{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
    if (!any) {
      min = lo;
      max = hi;
      any = true;
    } else {
      pnt_min(lo, min);
      pnt_max(hi, max);
    }
  }
};

}  // namespace

void first_view_box(Point2D lo, Point2D hi, double pixel, Point2D& boxMin, Point2D& boxMax) {
  const double reach = kLineReachPixels * std::fabs(pixel) + std::max(hi.x - lo.x, hi.y - lo.y) / 2;
  boxMin = Point2D{lo.x - reach, lo.y - reach};
  boxMax = Point2D{hi.x + reach, hi.y + reach};
}

bool dl_box_holds_view(const KVDispList& l, Point2D lo, Point2D hi, double pixel) {
  if (l.incomplete != kDLListedBox) return false;
  const double reach = kLineReachPixels * std::fabs(pixel);
  // Comparisons with a value that is not a number are false: no such view
  // is held.
  return lo.x - reach >= l.listed_min.x && lo.y - reach >= l.listed_min.y && hi.x + reach <= l.listed_max.x &&
         hi.y + reach <= l.listed_max.y;
}

bool first_view_box_holds_layers(TKVAddrSpace* space, const std::vector<lgl_addr>& layers, Point2D boxMin,
                                 Point2D boxMax) {
  if (!space) return false;
  for (const lgl_addr a : layers) {
    LyrRecord r;
    if (!ReadLayerRecord(space, a, r)) return false;
    if (r.entcount == 0) continue;
    const point lo = r.extmin, hi = r.extmax;  // copies: the record is packed
    // Comparisons with a value that is not a number are false: such
    // extents hold nothing.
    if (!(lo.x >= boxMin.x && lo.y >= boxMin.y && hi.x <= boxMax.x && hi.y <= boxMax.y && lo.x <= hi.x &&
          lo.y <= hi.y))
      return false;
  }
  return true;
}

bool first_view_hits(TKVAddrSpace* space, const std::vector<lgl_addr>& layers, Point2D boxMin, Point2D boxMax,
                     std::vector<std::vector<lgl_addr>>& hits, int64_t& leftOut,
                     std::vector<DLLayerExtents>* measured, std::vector<std::vector<lgl_addr>>* chains,
                     KeptLines* lines) {
  hits.assign(layers.size(), {});
  leftOut = 0;
  if (measured) measured->clear();
  if (chains) chains->assign(layers.size(), {});
  if (!space) return false;
  std::vector<lgl_addr> firsts;
  std::vector<LyrRecord> records(layers.size());
  for (size_t i = 0; i < layers.size(); ++i) {
    if (!ReadLayerRecord(space, layers[i], records[i])) return false;
    const lgl_addr first = records[i].entfirst;  // a copy: the record is packed
    firsts.push_back(first);
  }
  std::vector<int64_t> walked(layers.size(), 0);
  std::vector<lgl_addr> last(layers.size(), NilAddr());
  std::vector<LineFold> folds(measured ? layers.size() : 0);
  // Every line meets a box without bounds: with nothing to measure, no
  // line's ends need reading, and the walk may share the chains with a
  // second thread.
  const double inf = std::numeric_limits<double>::infinity();
  if (!measured && boxMin.x == -inf && boxMin.y == -inf && boxMax.x == inf && boxMax.y == inf) {
    // The second thread's entities come to the visit after the first's:
    // each goes to its place in its chain, which the layer's count bounds.
    constexpr int32_t kMostPlaced = 1 << 26;
    for (size_t i = 0; i < layers.size(); ++i) {
      const int32_t count = records[i].entcount;
      if (count < 0 || count > kMostPlaced) return false;
      hits[i].assign(static_cast<size_t>(count), NilAddr());
    }
    const std::vector<bool> whole = WalkEntityHeadsInFileOrder(space, firsts, [&](size_t i, const EntityHead& h) {
      if (h.place >= hits[i].size() || !isnil(hits[i][h.place])) return false;
      ++walked[i];
      hits[i][h.place] = h.addr;
      return true;
    });
    for (size_t i = 0; i < layers.size(); ++i) {
      const int32_t count = records[i].entcount;
      const lgl_addr entlast = records[i].entlast;
      if (!whole[i] || walked[i] != count || (count > 0 && !eq_lgl_addr(hits[i].back(), entlast))) {
        hits.assign(layers.size(), {});
        return false;
      }
    }
    return true;
  }
  // One thread visits each chain's entities in their order, as many as the
  // layer's count, which bounds the room.
  constexpr int32_t kMostKept = 1 << 26;
  bool keeping = chains != nullptr;
  std::vector<size_t> counts;
  for (size_t i = 0; i < layers.size() && keeping; ++i) {
    const int32_t count = records[i].entcount;
    keeping = count >= 0 && count <= kMostKept;
    if (keeping) (*chains)[i].reserve(static_cast<size_t>(count));
    counts.push_back(static_cast<size_t>(std::max(count, 0)));
  }
  // The lines of the chains are read on a thread of their own behind this
  // walk, from the pages it has just read.
  if (lines && !(keeping && lines->Begin(space, counts))) lines = nullptr;
  const std::vector<bool> whole =
      WalkEntityHeadsInFileOrder(space, firsts, [&](size_t i, const EntityHead& h) {
        ++walked[i];
        last[i] = h.addr;
        if (keeping) {
          std::vector<lgl_addr>& chain = (*chains)[i];
          if (h.place == chain.size() && chain.size() < chain.capacity()) {
            chain.push_back(h.addr);
            if (lines) lines->Feed(i, h.place, h.addr);
          } else {
            keeping = false;
          }
        }
        const bool bare = h.kind == kEntLine && !h.record && isnil(h.atrfirst);
        BareLine l;
        const bool read = bare && ReadBareLine(space, h.addr, l);
        if (measured) {
          if (read)
            folds[i].Add(l);
          else
            folds[i].measurable = false;
        }
        if (!read || !LineClear(l, boxMin, boxMax))
          hits[i].push_back(h.addr);
        else
          ++leftOut;
        return true;
      }, nullptr, WalkThreads::kOne);
  if (lines) {
    if (keeping)
      lines->EndFeed();
    else
      lines->Stop();
  }
  for (size_t i = 0; i < layers.size(); ++i) {
    const int32_t count = records[i].entcount;
    const lgl_addr entlast = records[i].entlast;
    if (!whole[i] || walked[i] != count || !eq_lgl_addr(last[i], entlast)) {
      hits.assign(layers.size(), {});
      leftOut = 0;
      if (measured) measured->clear();
      if (chains) chains->assign(layers.size(), {});
      return false;
    }
  }
  if (chains && !keeping) chains->assign(layers.size(), {});
  if (measured) {
    for (size_t i = 0; i < layers.size(); ++i) {
      if (!folds[i].measurable) continue;
      // An empty layer measures as the whole walk's does: the empty box.
      point lo, hi;
      ext_empty(lo, hi);
      if (folds[i].any) {
        lo = folds[i].min;
        hi = folds[i].max;
      }
      measured->push_back({layers[i], lo, hi});
    }
  }
  return true;
}

namespace {

// The chains change only through a write into a page that holds one of
// their entities (its link to the next) or a layer's record (its first,
// last and count). A zoom writes the view's settings and the layers'
// extents, and a commit the header, into pages the drawing's first
// entities may share: the links of the entities on a page written since
// are read again, and the layers' records.
struct KeptChains {
  AddrSpaceId space = 0;
  TTimeStamp stamp{0, 0};
  uint64_t clock = 0;
  std::vector<lgl_addr> layers;
  std::vector<std::vector<lgl_addr>> chains;
  std::unique_ptr<KeptLines> lines;

  // A line kept on a page written since is read from the store again.
  bool Stand(TKVAddrSpace* s) {
    const auto written = [&](lgl_addr a) {
      return a.page >= 0 && a.page < s->pageCount && s->pages[static_cast<size_t>(a.page)].written > clock;
    };
    bool any = false;
    for (int32_t q = 0; q < s->pageCount && !any; ++q) any = s->pages[static_cast<size_t>(q)].written > clock;
    if (!any) return true;
    for (size_t i = 0; i < layers.size(); ++i) {
      LyrRecord r;
      if (!ReadLayerRecord(s, layers[i], r)) return false;
      const std::vector<lgl_addr>& chain = chains[i];
      const lgl_addr first = r.entfirst, last = r.entlast;  // copies: the record is packed
      if (r.entcount != static_cast<int32_t>(chain.size())) return false;
      if (!chain.empty() && (!eq_lgl_addr(first, chain.front()) || !eq_lgl_addr(last, chain.back()))) return false;
      EntRecord e;
      for (size_t j = 0; j < chain.size(); ++j) {
        if (!written(chain[j])) continue;
        if (lines) lines->Drop(i, j);
        if (!ent_getin(e, s, chain[j], false)) return false;
        const lgl_addr next = j + 1 < chain.size() ? chain[j + 1] : NilAddr();
        if (!eq_lgl_addr(e.next, next)) return false;
      }
    }
    return true;
  }
};
KeptChains g_kept;
int64_t g_chainsTaken = 0;

// The kept chains' lines may still be read aside from them: the reading
// ends before they go.
void DropKept() {
  if (g_kept.lines) g_kept.lines->Stop();
  g_kept = KeptChains{};
}

const GlobalResetRegistration kResetKeptChains([] { DropKept(); });

}  // namespace

void first_view_keep_chains(const TKVAddrSpace* space, const std::vector<lgl_addr>& layers,
                            std::vector<std::vector<lgl_addr>>&& chains, const uint64_t* clock,
                            std::unique_ptr<KeptLines> lines) {
  DropKept();
  if (!space || chains.size() != layers.size()) return;
  g_kept = KeptChains{space->id, space->stamp, clock ? *clock : space->writeClock, layers, std::move(chains),
                      lines && lines->ChainCount() == layers.size() ? std::move(lines) : nullptr};
}

bool first_view_take_chains(TKVAddrSpace* space, const std::vector<lgl_addr>& layers,
                            std::vector<std::vector<lgl_addr>>& chains, uint64_t* clock,
                            std::unique_ptr<KeptLines>* lines) {
  if (g_kept.lines) g_kept.lines->Wait();
  KeptChains kept = std::exchange(g_kept, KeptChains{});
  if (!space || kept.chains.empty() || kept.space != space->id || !SameTimeStamp(kept.stamp, space->stamp) ||
      !first_view_same_layers(kept.layers, layers) || !kept.Stand(space))
    return false;
  chains = std::move(kept.chains);
  if (lines) *lines = std::move(kept.lines);
  if (clock) *clock = kept.clock;
  ++g_chainsTaken;
  return true;
}

size_t first_view_lines_left() { return g_kept.lines ? g_kept.lines->Left() : 0; }

int64_t FirstViewChainsTaken() { return g_chainsTaken; }

bool first_view_same_layers(const std::vector<lgl_addr>& a, const std::vector<lgl_addr>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](lgl_addr x, lgl_addr y) { return eq_lgl_addr(x, y); });
}

}  // namespace krvn
