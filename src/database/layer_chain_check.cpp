#include "database/layer_chain_check.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <queue>
#include <utility>

#include "core/lgl_addr.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/blocks.h"
#include "database/byte_fields.h"
#include "database/db_errors.h"
#include "database/entity_layout.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/chain_runs.h"
#include "database/layers.h"

namespace krvn {

namespace {

// What the check found of one chain: whether it was whole up to its nil
// link, the entities it could read there and the last of them.
struct ChainChecked {
  lgl_addr layer{-1, 0};
  lgl_addr first{-1, 0};
  bool endedAtNil = false;
  int32_t readable = 0;
  lgl_addr previous{-1, 0};
};

// The check the last walk of the open made, and the store's state then:
// LayerChainFaults takes it in place of a walk of its own while the store
// has not been written since.
struct KnownCheck {
  const TKVAddrSpace* space = nullptr;
  AddrSpaceId id = 0;
  TTimeStamp stamp{0, 0};
  uint64_t clock = 0;
  std::vector<ChainChecked> chains;
};
KnownCheck& LastCheck() {
  static KnownCheck known;
  return known;
}

void KeepCheck(const TKVAddrSpace* space, std::vector<ChainChecked> chains) {
  KnownCheck& k = LastCheck();
  k.space = space;
  k.id = space->id;
  k.stamp = space->stamp;
  k.clock = space->writeClock;
  k.chains = std::move(chains);
}

// The kept check for these chains, once: false when there is none or the
// store changed since it was made (out is then left as it was).
bool TakeKnownCheck(const TKVAddrSpace* space, const std::vector<lgl_addr>& layers, const std::vector<lgl_addr>& firsts,
                    std::vector<ChainChecked>& out) {
  KnownCheck& k = LastCheck();
  bool same = k.space == space && k.id == space->id && k.stamp.date == space->stamp.date &&
              k.stamp.counter == space->stamp.counter && k.clock == space->writeClock &&
              k.chains.size() == layers.size();
  for (size_t i = 0; same && i < layers.size(); ++i)
    same = eq_lgl_addr(k.chains[i].layer, layers[i]) && eq_lgl_addr(k.chains[i].first, firsts[i]);
  if (same) out = std::move(k.chains);
  LastCheck() = KnownCheck{};
  return same;
}

// One chain of the walk: where it stands and what each of its two readers
// (the check's and the entity walk's) still follows. Both follow the same
// links, so they stand on the same entity while both go on.
struct WalkedChain {
  lgl_addr at{-1, 0};
  lgl_addr first{-1, 0};
  // The entities passed so far, while every address came above the one
  // before: a loop needs an address met again, so no table is kept until
  // an address comes lower (a chain drawn in order never does).
  uint64_t lastKey = 0;
  int64_t passed = 0;
  std::unique_ptr<ChainWalkGuard> guard;
  bool walking = false;  // the entity walk goes on
  bool checking = false;  // the check goes on
  ChainChecked check;
};

// Reads blocks where StoredBlockRead would read them, in place, and null
// where that read fails. The page of the last block read is kept: the
// blocks of one record, and the records the walk takes up on one page, then
// cost no look-up of their page. A pointer given holds until the next
// block is asked for; whatever else may load a page is followed by Forget.
class BlockCursor {
 public:
  explicit BlockCursor(TKVAddrSpace* space)
      : space_(space), collecting_(CollectingBlockPages() != nullptr), open_(space->isOpen) {}

  const uint8_t* At(lgl_addr a) {
    if (a.page != page_ || collecting_) return Load(a);
    if (a.offset < 0 || a.offset >= kPageSize || a.offset % kBlockSize != 0 || (a.page == 0 && a.offset == 0))
      return nullptr;
    return Used(a.offset) ? frame_ + a.offset : nullptr;
  }
  void Forget() { page_ = -1; }

 private:
  bool Used(int32_t offset) const {
    const int32_t slot = offset / kBlockSize;
    const uint32_t word = Get<uint32_t>(frame_, static_cast<size_t>(slot / 32) * 4);
    return (word & (1u << (slot % 32))) != 0;
  }
  const uint8_t* Load(lgl_addr a) {
    if (collecting_) return StoredBlockRead(space_, a, copy_) ? copy_ : nullptr;
    if (!open_ || a.page < 0 || a.page >= space_->pageCount || a.offset < 0 || a.offset >= kPageSize ||
        a.offset % kBlockSize != 0 || (a.page == 0 && a.offset == 0))
      return nullptr;
    const PageSlot& page = space_->pages[static_cast<size_t>(a.page)];
    if ((page.info & kPageExists) == 0) return nullptr;
    const uint8_t* frame = nullptr;
    if (const int32_t f = page.frame; f >= 0 && space_->frameRef[static_cast<size_t>(f)] == space_->refEpoch) {
      frame = space_->frames[static_cast<size_t>(f)];
    } else {
      // A load may take the frame of the page kept.
      page_ = -1;
      const bool quiet = DbErrQuiet;
      DbErrQuiet = true;
      try {
        frame = addrSpcPtr(space_, lgl_addr{a.page, 0}, false);
      } catch (const EKorvaneInvalidOperation&) {
        frame = nullptr;
      }
      DbErrQuiet = quiet;
      if (!frame) return nullptr;
    }
    page_ = a.page;
    frame_ = frame;
    return Used(a.offset) ? frame_ + a.offset : nullptr;
  }

  TKVAddrSpace* space_;
  bool collecting_;
  bool open_;
  int32_t page_ = -1;
  const uint8_t* frame_ = nullptr;
  uint8_t copy_[kBlockSize] = {};
};

// Whether the chain meets a for the first time.
bool FirstVisit(TKVAddrSpace* space, WalkedChain& c, lgl_addr a) {
  if (c.guard) return c.guard->Visit(a);
  const uint64_t key = lgl_addr_key(a);
  if (c.passed == 0 || key > c.lastKey) {
    c.lastKey = key;
    ++c.passed;
    return true;
  }
  // The addresses passed are listed now, along the links already read.
  c.guard = std::make_unique<ChainWalkGuard>();
  lgl_addr at = c.first;
  uint8_t b[kBlockSize];
  for (int64_t n = 0; n < c.passed; ++n) {
    c.guard->Visit(at);
    if (n + 1 < c.passed && StoredBlockRead(space, at, b)) std::memcpy(&at, b + 8, sizeof at);
  }
  return c.guard->Visit(a);
}

// Blocks of a stored line.
int32_t LineBlocks() {
  static const int32_t n = [] {
    EntRecord e;
    e.kind = kEntLine;
    return kEntHeaderBlocks + KindBlockCount(e);
  }();
  return n;
}

// One entity of chain c: the check's step and the entity walk's (ent_getin
// and the visit); false when neither goes on.
// What every step asks and the walk knows from its start.
struct WalkConstants {
  AddrSpaceId space = 0;
  int32_t lineBlocks = 0;
  bool layout[256] = {};  // kinds with a stored layout
};

bool StepChain(TKVAddrSpace* space, size_t i, WalkedChain& c, BlockCursor& blocks, EntRecord& e,
               const WalkConstants& k, const std::function<bool(size_t, const EntityHead&)>& visit) {
  const lgl_addr a = c.at;
  if (!c.guard && c.passed > 0 && lgl_addr_key(a) <= c.lastKey) blocks.Forget();  // the guard reads back
  // An address addrSpcValid refuses is one the block read refuses too.
  if (!FirstVisit(space, c, a)) return false;
  const uint8_t* b = blocks.At(a);
  if (!b) return false;
  const lgl_addr next = Get<lgl_addr>(b, 8);
  const lgl_addr prev = Get<lgl_addr>(b, 16);
  const uint8_t kind = b[32];
  const uint8_t ltype = b[33];
  lgl_addr link = Get<lgl_addr>(b, 0);
  const bool layout = k.layout[kind];
  // The second block, unless the first links back to itself.
  lgl_addr layer = NilAddr(), atrfirst = NilAddr();
  bool second = false;
  if (!eq_lgl_addr(link, a) && !isnil(link)) {
    if (const uint8_t* b2 = blocks.At(link)) {
      second = true;
      layer = Get<lgl_addr>(b2, 8);
      atrfirst = Get<lgl_addr>(b2, 32);
      const lgl_addr second2 = link;
      link = Get<lgl_addr>(b2, 0);
      // The blocks a line's read steps through, each met once.
      if (kind == kEntLine && c.walking) {
        lgl_addr seen[8] = {a, second2};
        int32_t read = 2;
        const int32_t want = k.lineBlocks;
        while (read < want && read < 8 && !isnil(link)) {
          bool again = false;
          for (int32_t k = 0; k < read; ++k) again = again || eq_lgl_addr(seen[k], link);
          if (again) break;
          const uint8_t* bk = blocks.At(link);
          if (!bk) break;
          seen[read++] = link;
          link = Get<lgl_addr>(bk, 0);
        }
        if (read < want) c.walking = false;
      }
    }
  }
  if (c.checking) {
    if (layout && eq_lgl_addr(prev, c.check.previous) && second && eq_lgl_addr(layer, c.check.layer)) {
      ++c.check.readable;
      c.check.previous = a;
    } else {
      c.checking = false;
    }
  }
  if (c.walking) {
    EntityHead h;
    h.addr = a;
    h.space = k.space;
    if (kind == kEntLine && second) {
      h.kind = kind;
      h.ltype = ltype;
      h.atrfirst = atrfirst;
    } else if (blocks.Forget(), ent_getin(e, space, a, false)) {
      h.kind = e.kind;
      h.ltype = e.ltype;
      h.atrfirst = e.atrfirst;
      h.record = &e;
    } else {
      c.walking = false;
    }
    if (c.walking) {
      blocks.Forget();
      if (!visit(i, h)) c.walking = false;
    }
  }
  c.at = next;
  if (isnil(next)) {
    if (c.checking) c.check.endedAtNil = true;
    return false;
  }
  return c.walking || c.checking;
}

// Where page q's bytes lie when nothing is loaded: its frame, or the
// store's mapping of the file; null when neither shows it.
const uint8_t* PageBytes(const TKVAddrSpace* space, int32_t q) {
  if (q < 0 || q >= space->pageCount) return nullptr;
  if (const int32_t f = space->pages[static_cast<size_t>(q)].frame; f >= 0) return space->frames[static_cast<size_t>(f)];
  const size_t end = (static_cast<size_t>(q) + 1) * kPageSize;
  if (space->fileView && end <= space->fileViewBytes) return space->fileView + end - kPageSize;
  return nullptr;
}

// Pages ahead of the walk whose bytes are fetched while it reads the page
// it stands on: the chains take up a page's records in no order of their
// addresses, which the processor's own fetching ahead does not foresee.
constexpr int32_t kPagesAhead = 4;
// Keeps the loads ahead from being left out.
volatile uint32_t FetchSink = 0;

void FetchPage(const TKVAddrSpace* space, int32_t q) {
  // Loads, not prefetch hints: the hints were seen to be dropped for pages
  // of the mapping, and the walk waited on memory all the same.
  if (const uint8_t* p = PageBytes(space, q)) {
    uint32_t sum = 0;
    for (int32_t at = 0; at < kPageSize; at += kBlockSize) sum += p[at];
    FetchSink = FetchSink + sum;
  }
}

// The walk: chains waiting for a page are listed under it (each chain in
// one list at most), and the pages are taken up in order, so that the
// store is read once from its start to its end however many chains
// interleave in it. A chain whose next entity lies on this page or below
// goes on at once.
std::vector<bool> WalkChains(TKVAddrSpace* space, const std::vector<lgl_addr>& firsts,
                             const std::function<bool(size_t, const EntityHead&)>& visit,
                             const std::vector<lgl_addr>* layers, std::vector<ChainChecked>* checked) {
  std::vector<bool> whole(firsts.size(), false);
  std::vector<WalkedChain> chains(firsts.size());
  const int32_t pages = space ? space->pageCount : 0;
  std::vector<int32_t> waiting(static_cast<size_t>(std::max(pages, 0)), -1);
  std::vector<int32_t> after(firsts.size(), -1);
  std::vector<size_t> now;
  EntRecord e;
  std::optional<BlockCursor> blocks;
  if (space) blocks.emplace(space);
  WalkConstants k;
  k.space = AddrSpaceIdOf(space);
  k.lineBlocks = LineBlocks();
  for (int32_t kind = 1; kind <= kEntKindMax; ++kind) k.layout[kind] = HasStoredLayout(kind);
  for (size_t i = 0; i < firsts.size(); ++i) {
    WalkedChain& c = chains[i];
    c.at = c.first = firsts[i];
    c.walking = static_cast<bool>(visit);
    c.checking = layers != nullptr;
    c.check.layer = layers ? (*layers)[i] : NilAddr();
    c.check.first = firsts[i];
    c.check.previous = NilAddr();
    if (isnil(c.at)) {
      whole[i] = true;
      c.check.endedAtNil = true;
      continue;
    }
    if (!space) continue;
    now.push_back(i);
  }
  for (int32_t q = 0; q < kPagesAhead && space; ++q) FetchPage(space, q);
  for (int32_t page = -1; page < pages; ++page) {
    if (page >= 0) {
      if (waiting[static_cast<size_t>(page)] >= 0) FetchPage(space, page + kPagesAhead);
      for (int32_t i = waiting[static_cast<size_t>(page)]; i >= 0; i = after[static_cast<size_t>(i)])
        now.push_back(static_cast<size_t>(i));
      waiting[static_cast<size_t>(page)] = -1;
    }
    while (!now.empty()) {
      const size_t i = now.back();
      now.pop_back();
      WalkedChain& c = chains[i];
      for (;;) {
        const bool walking = c.walking;
        const bool on = StepChain(space, i, c, *blocks, e, k, visit);
        if (walking && c.walking && isnil(c.at)) whole[i] = true;
        if (!on) break;
        if (c.at.page > page && c.at.page < pages) {
          after[i] = waiting[static_cast<size_t>(c.at.page)];
          waiting[static_cast<size_t>(c.at.page)] = static_cast<int32_t>(i);
          break;
        }
      }
    }
  }
  if (checked) {
    checked->clear();
    for (const WalkedChain& c : chains) checked->push_back(c.check);
  }
  return whole;
}

}  // namespace

std::vector<LayerChainFault> LayerChainFaults(TKVAddrSpace* space) {
  std::vector<LayerChainFault> out;
  if (!space) return out;
  const bool quiet = DbErrQuiet;
  DbErrQuiet = true;
  std::vector<LyrRecord> layers;
  ChainWalkGuard layerGuard;
  lgl_addr previousLayer = NilAddr();
  bool layersWhole = true;
  LyrRecord l;
  for (lgl_addr a = space->firstLayer; !isnil(a); a = l.next) {
    bool read = false;
    try {
      read = layerGuard.Visit(a) && addrSpcValid(space, a) && ReadLayerRecord(space, a, l);
    } catch (const EKorvaneInvalidOperation&) {
      read = false;
    }
    if (!read) {
      layersWhole = false;
      break;
    }
    layers.push_back(l);
    previousLayer = a;
  }
  std::vector<lgl_addr> addrs, firsts;
  for (const LyrRecord& r : layers) {
    const lgl_addr first = r.entfirst;  // copied: the record is packed
    addrs.push_back(r.addr);
    firsts.push_back(first);
  }
  // What the walk of the open checked stands while nothing was written since.
  std::vector<ChainChecked> checked;
  if (!TakeKnownCheck(space, addrs, firsts, checked)) {
    WalkChains(space, firsts, {}, &addrs, &checked);
  }
  for (size_t i = 0; i < layers.size(); ++i) {
    const LyrRecord& r = layers[i];
    const ChainChecked& c = checked[i];
    const bool whole = c.endedAtNil && eq_lgl_addr(c.previous, r.entlast) && c.readable == r.entcount;
    if (!whole) out.push_back({TrimBlanks(LyrFullName(r)), c.readable, r.entcount});
  }
  if (!layersWhole || !eq_lgl_addr(previousLayer, space->lastLayer)) out.push_back({std::string(), 0, 0});
  DbErrQuiet = quiet;
  return out;
}

std::vector<bool> WalkEntityHeadsInFileOrder(TKVAddrSpace* space, const std::vector<lgl_addr>& firsts,
                                             const std::function<bool(size_t, const EntityHead&)>& visit,
                                             const std::vector<lgl_addr>* layers) {
  std::vector<ChainChecked> checked;
  const uint64_t clock = space ? space->writeClock : 0;
  std::vector<bool> whole = WalkChains(space, firsts, visit, layers, layers ? &checked : nullptr);
  // A record the walk repaired was written after the check read it: the
  // check is then made again.
  if (layers && space && space->writeClock == clock) KeepCheck(space, std::move(checked));
  return whole;
}

std::vector<bool> WalkEntityChainsInFileOrder(TKVAddrSpace* space, const std::vector<lgl_addr>& firsts,
                                              const std::function<bool(size_t, EntRecord&)>& visit) {
  std::vector<bool> whole(firsts.size(), false);
  if (!space) return whole;
  std::vector<lgl_addr> at(firsts);
  std::vector<std::unique_ptr<ChainWalkGuard>> guards;
  guards.reserve(firsts.size());
  using Waiting = std::pair<uint64_t, size_t>;
  std::priority_queue<Waiting, std::vector<Waiting>, std::greater<Waiting>> waiting;
  for (size_t i = 0; i < at.size(); ++i) {
    guards.push_back(std::make_unique<ChainWalkGuard>());
    if (isnil(at[i]))
      whole[i] = true;
    else
      waiting.emplace(lgl_addr_key(at[i]), i);
  }
  EntRecord e;
  while (!waiting.empty()) {
    const size_t i = waiting.top().second;
    waiting.pop();
    if (!guards[i]->Visit(at[i]) || !ent_getin(e, space, at[i], false) || !visit(i, e)) continue;
    at[i] = e.next;
    if (isnil(at[i]))
      whole[i] = true;
    else
      waiting.emplace(lgl_addr_key(at[i]), i);
  }
  return whole;
}

}  // namespace krvn
