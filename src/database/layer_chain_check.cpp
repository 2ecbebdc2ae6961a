#include "database/layer_chain_check.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <queue>
#include <system_error>
#include <thread>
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
#include "database/pages_shown.h"
#include "platform/page_memory.h"
#include "platform/threads.h"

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
  size_t place = 0;      // entities the entity walk visited
  bool checking = false;  // the check goes on
  ChainChecked check;
};

// What a walk read of one page: the slots it found used (and the digest of
// the part of each that the walk takes: the links, the kind and line type,
// the layer and the attributes) and the slots it found free. A page the
// walk read only where the drawing's own file shows it (see FileShown)
// gets no digest while it is walked: its used blocks still lie there as it
// read them, and only a page written since needs one (Digest).
struct PageSeen {
  uint64_t used[2] = {0, 0};
  uint64_t free[2] = {0, 0};
  uint64_t digest = 0;
  bool inFile = false;  // every used block read where the file shows it, no digest taken yet
};

uint64_t BlockDigest(const uint8_t* b, uint32_t slot) {
  uint64_t h = (Get<uint64_t>(b, 0) * 0x9E3779B97F4A7C15ull) ^ (Get<uint64_t>(b, 8) * 0xC2B2AE3D27D4EB4Full) ^
               (Get<uint64_t>(b, 16) * 0x165667B19E3779F9ull) ^ (Get<uint64_t>(b, 32) * 0xD6E8FEB86659FD93ull) ^ slot;
  h ^= h >> 29;
  return h * 0xBF58476D1CE4E5B9ull;
}

// The digest of the used blocks of a page as its bytes show them.
uint64_t Digest(const uint8_t* page, const uint64_t (&used)[2]) {
  uint64_t digest = 0;
  for (int w = 0; w < 2; ++w)
    for (uint64_t bits = used[w]; bits != 0; bits &= bits - 1) {
      const uint32_t slot = static_cast<uint32_t>(w * 64 + __builtin_ctzll(bits));
      digest += BlockDigest(page + static_cast<size_t>(slot) * kBlockSize, slot);
    }
  return digest;
}

// Reads blocks where StoredBlockRead would read them, in place, and null
// where that read fails; a pointer given holds until the next block is
// asked for. Most blocks lie on a page whose frame is resident and marked:
// those cost a few tests in line, and only a page to load costs a call.
// What each page showed is noted for a later walk (WalkEntitiesButBareLines).
class BlockCursor {
 public:
  BlockCursor(TKVAddrSpace* space, std::vector<PageSeen>& seen, std::vector<int32_t>& missing)
      : space_(space), collecting_(CollectingBlockPages() != nullptr), open_(space->isOpen),
        inPlace_(open_ && !collecting_), seen_(seen), missing_(missing) {
    seen_.assign(static_cast<size_t>(std::max(space->pageCount, 0)), PageSeen{});
    if (inPlace_) shown_ = ShownFromFile(space);
  }
  // The file the pages marked inFile were read from.
  const FileShown& shown() const { return shown_; }
  // Whether blocks are read in place (nothing collects the pages read).
  bool inPlace() const { return inPlace_; }
  // False when a page could not be loaded: what the walk saw then says
  // nothing of a later one.
  bool sure() const { return sure_; }

  [[gnu::always_inline]] const uint8_t* At(lgl_addr a) {
    // One test for an offset inside the page on a block's start.
    const uint32_t offset = static_cast<uint32_t>(a.offset);
    if (!inPlace_ || static_cast<uint32_t>(a.page) >= static_cast<uint32_t>(space_->pageCount) ||
        (offset & ~static_cast<uint32_t>(kPageSize - kBlockSize)) != 0 || (a.page == 0 && offset == 0))
      return Slow(a);
    // The blocks of one record mostly share a page: its frame is looked up
    // once for them.
    if (a.page == lastPage_) return Used(a.page, lastFrame_, offset);
    const PageSlot& page = space_->pages[static_cast<size_t>(a.page)];
    if ((page.info & kPageExists) == 0) return Missing(a.page);
    const int32_t f = page.frame;
    if (f < 0 || space_->frameRef[static_cast<size_t>(f)] != space_->refEpoch) return Slow(a);
    lastPage_ = a.page;
    lastFrame_ = space_->frames[static_cast<size_t>(f)];
    return Used(a.page, lastFrame_, offset);
  }
  // A step of the walk begins: what ran since the last (a visit, a record
  // read whole) may have moved or dropped frames.
  void NewStep() { lastPage_ = -1; }

 private:
  [[gnu::always_inline]] const uint8_t* Used(int32_t pageNo, const uint8_t* frame, uint32_t offset) {
    const uint32_t slot = offset / kBlockSize;
    const uint32_t word = Get<uint32_t>(frame, static_cast<size_t>(slot / 32) * 4);
    PageSeen& seen = seen_[static_cast<size_t>(pageNo)];
    const uint64_t bit = uint64_t{1} << (slot % 64);
    if ((word & (1u << (slot % 32))) == 0) {
      seen.free[slot / 64] |= bit;
      return nullptr;
    }
    return Note(pageNo, slot, frame + offset);
  }
  [[gnu::always_inline]] const uint8_t* Note(int32_t pageNo, uint32_t slot, const uint8_t* b) {
    PageSeen& seen = seen_[static_cast<size_t>(pageNo)];
    const uint64_t bit = uint64_t{1} << (slot % 64);
    if ((seen.used[slot / 64] & bit) == 0) {
      const bool inFile = reinterpret_cast<uintptr_t>(b) - reinterpret_cast<uintptr_t>(shown_.base) < shown_.bytes;
      if (!inFile || !seen.inFile) {
        if (inFile && (seen.used[0] | seen.used[1]) == 0)
          seen.inFile = true;  // the page's first block: no digest while it is all in the file
        else
          DigestHere(pageNo, seen, b, slot);
      }
      seen.used[slot / 64] |= bit;
    }
    return b;
  }
  // A block digested where it lies, and first what was left undigested of
  // its page, from the file that still shows it as the walk read it.
  [[gnu::noinline]] void DigestHere(int32_t pageNo, PageSeen& seen, const uint8_t* b, uint32_t slot) {
    if (seen.inFile) {
      seen.digest = Digest(shown_.base + static_cast<size_t>(pageNo) * kPageSize, seen.used);
      seen.inFile = false;
    }
    seen.digest += BlockDigest(b, slot);
  }
  const uint8_t* Missing(int32_t pageNo) {
    if (missing_.empty() || missing_.back() != pageNo) missing_.push_back(pageNo);
    return nullptr;
  }
  [[gnu::noinline]] const uint8_t* Slow(lgl_addr a) {
    lastPage_ = -1;  // a page loaded may take the frame looked up last
    if (!open_ || a.page < 0 || a.page >= space_->pageCount || a.offset < 0 || a.offset >= kPageSize ||
        a.offset % kBlockSize != 0 || (a.page == 0 && a.offset == 0))
      return nullptr;
    if ((space_->pages[static_cast<size_t>(a.page)].info & kPageExists) == 0) return Missing(a.page);
    if (collecting_) {
      // A free slot and a page that fails to load look alike here.
      if (StoredBlockRead(space_, a, copy_)) return Note(a.page, static_cast<uint32_t>(a.offset) / kBlockSize, copy_);
      sure_ = false;
      return nullptr;
    }
    const uint8_t* frame = LoadPageQuietly(space_, a.page);
    if (!frame) {
      sure_ = false;
      return nullptr;
    }
    return Used(a.page, frame, static_cast<uint32_t>(a.offset));
  }

  TKVAddrSpace* space_;
  bool collecting_;
  bool open_;
  bool inPlace_;  // blocks are read where the frames show them
  bool sure_ = true;
  int32_t lastPage_ = -1;
  const uint8_t* lastFrame_ = nullptr;
  FileShown shown_;
  std::vector<PageSeen>& seen_;
  std::vector<int32_t>& missing_;
  uint8_t copy_[kBlockSize] = {};
};

// An entity of the last walk that a walk taking up its record reads again:
// any but a line without attributes.
struct KeptEntity {
  size_t chain = 0;
  size_t place = 0;
  lgl_addr addr{-1, 0};
  lgl_addr next{-1, 0};
  bool line = false;  // a line, given from its head
  bool read = false;  // not a line: ent_getin read it
  int32_t ltype = 0;
  lgl_addr atrfirst{-1, 0};
};

// At most so many kept: a drawing of more reads its chains again.
constexpr size_t kKeptEntities = 4096;

// What the last walk learnt, kept for WalkEntitiesButBareLines: it holds
// while none of the pages it read was written since, the table has as many
// pages and the chains walked are the same.
struct WalkRecord {
  const TKVAddrSpace* space = nullptr;
  AddrSpaceId id = 0;
  TTimeStamp stamp{0, 0};
  uint64_t clock = 0;
  int32_t pageCount = 0;
  bool usable = false;
  std::vector<lgl_addr> firsts;
  std::vector<lgl_addr> layers;  // empty when the walk checked nothing
  std::vector<PageSeen> seen;     // each page of the table
  FileShown shown;                // where the pages marked inFile were read
  std::vector<int32_t> missing;   // pages asked of that did not exist
  std::vector<KeptEntity> kept;
  std::vector<bool> whole;
  std::vector<ChainChecked> checked;
};
WalkRecord& LastWalk() {
  static WalkRecord record;
  return record;
}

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
               const WalkConstants& k, const std::function<bool(size_t, const EntityHead&)>& visit,
               WalkRecord& record) {
  const lgl_addr a = c.at;
  // An address addrSpcValid refuses is one the block read refuses too.
  if (!FirstVisit(space, c, a)) return false;
  blocks.NewStep();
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
      // The blocks a line's read steps through, each met once (a nil link
      // is a block the read refuses too).
      if (kind == kEntLine && c.walking) {
        const uint64_t k1 = lgl_addr_key(a), k2 = lgl_addr_key(second2);
        if (k.lineBlocks == 5) {
          // The stored layout of a line: three blocks more, in line.
          bool whole = false;
          const uint64_t k3 = lgl_addr_key(link);
          if (const uint8_t* b3 = k3 != k1 && k3 != k2 ? blocks.At(link) : nullptr) {
            link = Get<lgl_addr>(b3, 0);
            const uint64_t k4 = lgl_addr_key(link);
            if (const uint8_t* b4 = k4 != k1 && k4 != k2 && k4 != k3 ? blocks.At(link) : nullptr) {
              link = Get<lgl_addr>(b4, 0);
              const uint64_t k5 = lgl_addr_key(link);
              whole = k5 != k1 && k5 != k2 && k5 != k3 && k5 != k4 && blocks.At(link) != nullptr;
            }
          }
          if (!whole) c.walking = false;
        } else {
          uint64_t seen[8] = {k1, k2};
          int32_t read = 2;
          const int32_t want = k.lineBlocks;
          while (read < want && read < 8) {
            const uint64_t key = lgl_addr_key(link);
            bool again = false;
            for (int32_t n = 0; n < read; ++n) again |= seen[n] == key;
            if (again) break;
            const uint8_t* bk = blocks.At(link);
            if (!bk) break;
            seen[read++] = key;
            link = Get<lgl_addr>(bk, 0);
          }
          if (read < want) c.walking = false;
        }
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
    h.place = c.place++;
    const bool line = kind == kEntLine && second;
    if (line) {
      h.kind = kind;
      h.ltype = ltype;
      h.atrfirst = atrfirst;
    } else if (ent_getin(e, space, a, false)) {
      h.kind = e.kind;
      h.ltype = e.ltype;
      h.atrfirst = e.atrfirst;
      h.record = &e;
    } else {
      c.walking = false;
    }
    if (record.usable && (!line || !isnil(atrfirst))) {
      if (record.kept.size() < kKeptEntities)
        record.kept.push_back({i, h.place, a, next, line, h.record != nullptr, h.ltype, h.atrfirst});
      else
        record.usable = false;
    }
    if (c.walking && !visit(i, h)) {
      c.walking = false;
      record.usable = false;  // a walk the visit ended says nothing of the rest
    }
  }
  c.at = next;
  if (isnil(next)) {
    if (c.checking) c.check.endedAtNil = true;
    return false;
  }
  return c.walking || c.checking;
}

// Pages ahead of the walk whose bytes are fetched while it reads the page
// it stands on: the chains take up a page's records in no order of their
// addresses, which the processor's own fetching ahead does not foresee.
constexpr int32_t kPagesAhead = 4;
// Keeps the loads ahead of FetchPage from being left out.
volatile uint32_t FetchSink = 0;

void FetchPage(const TKVAddrSpace* space, int32_t q) {
  // Loads, not prefetch hints: the hints were seen to be dropped for pages
  // of the mapping, and the walk waited on memory all the same.
  if (const uint8_t* p = addrSpcPageBytes(space, q)) {
    uint32_t sum = 0;
    for (int32_t at = 0; at < kPageSize; at += kBlockSize) sum += p[at];
    FetchSink = FetchSink + sum;
  }
}

// The fetches ahead spread over the walk's steps, a few blocks after each
// entity, where the file's mapping shows the pages: a whole page fetched
// at once kept the walk waiting until its last block came in, where single
// fetches between the steps come in while the walk goes on. They are hints,
// not loads: the open fills the mapping's page tables before it walks, so
// the hints are not dropped, and a load ahead held up the walk's own steps
// until its block came in (more than half the walk's time at a million
// lines). The mapping stays where it is for the walk (a copy that settles
// keeps the old one).
class FetchAhead {
 public:
  explicit FetchAhead(const TKVAddrSpace* space)
      : base_(space ? space->fileView : nullptr), pages_(base_ ? static_cast<int32_t>(space->fileViewBytes / kPageSize) : 0) {}
  bool on() const { return base_ != nullptr; }
  // The walk stands on page.
  void At(int32_t page) {
    if (q_ <= page) {
      q_ = page + 1;
      block_ = 0;
    }
  }
  // After a step of the walk standing on page.
  [[gnu::always_inline]] void Step(int32_t page) {
    for (int n = 0; n < kBlocksPerStep && q_ <= page + kPagesAhead && q_ < pages_; ++n) {
      __builtin_prefetch(base_ + static_cast<size_t>(q_) * kPageSize + static_cast<size_t>(block_) * kBlockSize, 0, 3);
      if (++block_ == kSlotsPerPage) {
        block_ = 0;
        ++q_;
      }
    }
  }

 private:
  // A line is five blocks: a little more than a line's keeps ahead.
  static constexpr int kBlocksPerStep = 8;
  const uint8_t* base_;
  int32_t pages_;
  int32_t q_ = 0;
  int32_t block_ = 0;
};

// ---- the walk's second thread ------------------------------------------------
//
// A large drawing whose pages a file's mapping shows (its own while its
// working file is still being copied, the working file's once the copy
// settled: ShownToThreads) has every other chain walked by a second
// thread while this one walks the others. That thread touches nothing this
// one does: it reads the mapping, and copies of the few pages frames of
// their own hold, taken before it starts; it
// takes only the plain step of a line, its five blocks whole and its
// addresses rising. At anything else (another kind, a block it cannot
// take, an address met lower) it leaves the chain where it stood, and this
// thread goes on with it afterwards as the walk of one thread would. Its
// visits wait and are made here, each chain's in chain order, before its
// chain goes on; what it read of each page joins what this thread read. A
// write made here meanwhile into a page it read makes its walk stale: its
// chains are then walked here from their start.

int32_t& ParallelFloorPages() {
  static int32_t floor = 0;
  return floor;
}
constexpr int32_t kParallelFloorPages = 1024;  // 8 MB: below, the thread costs more than it takes

// A line the second thread walked, to be visited here. Its attributes'
// link, where it is not the plain nil one, is read again where that thread
// read it (SecondWalk::view, which nothing changes while the walk lives):
// a line kept in fewer bytes costs that thread less fresh memory, which
// the system clears before it gives it.
struct WaitingLine {
  lgl_addr addr{-1, 0};
  uint32_t chain = 0;  // by place in SecondWalk::chains
  uint8_t ltype = 0;
  uint8_t attributed = 0;  // its attributes' link is not NilAddr()
};
static_assert(sizeof(WaitingLine) == 16);

// The lines of the second thread, all its chains' in one block in the
// order it walked them, each chain's in chain order. One block taken from
// the system at once, for as many lines as the pages walked can hold:
// growing an array for each chain had that thread wait on the system for
// fresh memory a page at a time, and copy what it had, while this one
// waited for it. A line past the room (only a damaged drawing, whose
// chains share entities, has more) is left to this thread.
class WaitingLines {
 public:
  WaitingLines() = default;
  WaitingLines(const WaitingLines&) = delete;
  WaitingLines& operator=(const WaitingLines&) = delete;
  ~WaitingLines() { platform::FreeZeroedBlock(lines_, room_ * sizeof(WaitingLine)); }
  // Room for the lines of so many pages; none when it cannot be had.
  void Reserve(int32_t pages) {
    // Five blocks a line, none in a page's header block.
    const size_t room = static_cast<size_t>(std::max(pages, 0)) * (kSlotsPerPage - 1) / 5 + 1;
    lines_ = static_cast<WaitingLine*>(platform::AllocZeroedBlock(room * sizeof(WaitingLine)));
    room_ = lines_ ? room : 0;
  }
  bool Full() const { return count_ == room_; }
  void Add(const WaitingLine& l) { new (lines_ + count_++) WaitingLine(l); }
  const WaitingLine* begin() const { return lines_; }
  const WaitingLine* end() const { return lines_ + count_; }

 private:
  WaitingLine* lines_ = nullptr;
  size_t room_ = 0;
  size_t count_ = 0;
};

struct SecondWalk {
  // In: the mapping, what each page shows, its chains, the kinds with a
  // stored layout.
  const uint8_t* base = nullptr;
  int32_t pages = 0;
  // Each page as it shows when the walk starts; null for a page it leaves
  // to this thread.
  PagesForThreads view;
  std::vector<size_t> chains;
  const bool* layout = nullptr;
  // Out: the lines to visit; for each of its chains (by place in
  // `chains`), how many and whether the chain ended at its nil link.
  WaitingLines lines;
  std::vector<size_t> counts;
  std::vector<uint8_t> ended;
  std::vector<uint64_t> used;  // two words a page: the blocks it read
  bool failed = false;
};

// The block at a as the second thread may take it: used, not a page's
// first block; null otherwise.
[[gnu::always_inline]] inline const uint8_t* SecondBlock(const SecondWalk& w, lgl_addr a) {
  const uint32_t offset = static_cast<uint32_t>(a.offset);
  if (static_cast<uint32_t>(a.page) >= static_cast<uint32_t>(w.pages) ||
      (offset & ~static_cast<uint32_t>(kPageSize - kBlockSize)) != 0 || offset == 0)
    return nullptr;
  const uint8_t* page = w.view.shows[static_cast<size_t>(a.page)];
  if (!page) return nullptr;
  const uint32_t slot = offset / kBlockSize;
  if ((Get<uint32_t>(page, static_cast<size_t>(slot / 32) * 4) & (1u << (slot % 32))) == 0) return nullptr;
  return page + offset;
}

inline void SecondUsed(SecondWalk& w, lgl_addr a) {
  const uint32_t slot = static_cast<uint32_t>(a.offset) / kBlockSize;
  w.used[static_cast<size_t>(a.page) * 2 + slot / 64] |= uint64_t{1} << (slot % 64);
}

enum class SecondStep { kOn, kEnded, kLeft };

// One plain line of chain c, or nothing (kLeft) where the walk of one
// thread would do anything else.
SecondStep SecondLine(SecondWalk& w, WalkedChain& c, size_t j) {
  const lgl_addr a = c.at;
  const uint64_t key = lgl_addr_key(a);
  if (c.guard || !c.walking || (c.passed != 0 && key <= c.lastKey) || w.lines.Full()) return SecondStep::kLeft;
  const uint8_t* b = SecondBlock(w, a);
  if (!b || b[32] != kEntLine) return SecondStep::kLeft;
  const lgl_addr next = Get<lgl_addr>(b, 8);
  const lgl_addr prev = Get<lgl_addr>(b, 16);
  const lgl_addr l2 = Get<lgl_addr>(b, 0);
  if (eq_lgl_addr(l2, a) || isnil(l2)) return SecondStep::kLeft;
  const uint8_t* b2 = SecondBlock(w, l2);
  if (!b2) return SecondStep::kLeft;
  const lgl_addr layer = Get<lgl_addr>(b2, 8);
  const lgl_addr atrfirst = Get<lgl_addr>(b2, 32);
  const lgl_addr l3 = Get<lgl_addr>(b2, 0);
  const uint64_t k2 = lgl_addr_key(l2), k3 = lgl_addr_key(l3);
  if (k3 == key || k3 == k2) return SecondStep::kLeft;
  const uint8_t* b3 = SecondBlock(w, l3);
  if (!b3) return SecondStep::kLeft;
  const lgl_addr l4 = Get<lgl_addr>(b3, 0);
  const uint64_t k4 = lgl_addr_key(l4);
  if (k4 == key || k4 == k2 || k4 == k3) return SecondStep::kLeft;
  const uint8_t* b4 = SecondBlock(w, l4);
  if (!b4) return SecondStep::kLeft;
  const lgl_addr l5 = Get<lgl_addr>(b4, 0);
  const uint64_t k5 = lgl_addr_key(l5);
  if (k5 == key || k5 == k2 || k5 == k3 || k5 == k4 || !SecondBlock(w, l5)) return SecondStep::kLeft;
  // Taken: what the step of one thread does for a whole line.
  c.lastKey = key;
  ++c.passed;
  SecondUsed(w, a);
  SecondUsed(w, l2);
  SecondUsed(w, l3);
  SecondUsed(w, l4);
  SecondUsed(w, l5);
  if (c.checking) {
    if (w.layout[kEntLine] && eq_lgl_addr(prev, c.check.previous) && eq_lgl_addr(layer, c.check.layer)) {
      ++c.check.readable;
      c.check.previous = a;
    } else {
      c.checking = false;
    }
  }
  ++c.place;
  w.lines.Add({a, static_cast<uint32_t>(j), b[33], static_cast<uint8_t>(!eq_lgl_addr(atrfirst, NilAddr()))});
  ++w.counts[j];
  c.at = next;
  if (isnil(next)) {
    if (c.checking) c.check.endedAtNil = true;
    return SecondStep::kEnded;
  }
  return SecondStep::kOn;
}

// The second thread: its chains (chains[j] for w.chains[j], its own while
// it runs) taken up page by page as WalkChains takes them up.
void RunSecondWalk(SecondWalk& w, std::vector<WalkedChain>& chains) {
  try {
    const size_t n = w.chains.size();
    w.lines.Reserve(w.pages);
    w.counts.assign(n, 0);
    w.ended.assign(n, 0);
    w.used.assign(static_cast<size_t>(w.pages) * 2, 0);
    std::vector<int32_t> waiting(static_cast<size_t>(w.pages), -1);
    std::vector<int32_t> after(n, -1);
    std::vector<size_t> now;
    for (size_t j = 0; j < n; ++j) now.push_back(j);
    int32_t q = 0, block = 0;
    for (int32_t page = -1; page < w.pages; ++page) {
      if (q <= page) {
        q = page + 1;
        block = 0;
      }
      if (page >= 0) {
        for (int32_t j = waiting[static_cast<size_t>(page)]; j >= 0; j = after[static_cast<size_t>(j)])
          now.push_back(static_cast<size_t>(j));
        waiting[static_cast<size_t>(page)] = -1;
      }
      while (!now.empty()) {
        const size_t j = now.back();
        now.pop_back();
        WalkedChain& c = chains[j];
        for (;;) {
          const SecondStep step = SecondLine(w, c, j);
          for (int m = 0; m < 8 && q <= page + kPagesAhead && q < w.pages; ++m) {
            __builtin_prefetch(w.base + static_cast<size_t>(q) * kPageSize + static_cast<size_t>(block) * kBlockSize, 0, 3);
            if (++block == kSlotsPerPage) {
              block = 0;
              ++q;
            }
          }
          if (step == SecondStep::kEnded) w.ended[j] = 1;
          if (step != SecondStep::kOn) break;
          if (c.at.page > page && c.at.page < w.pages) {
            after[j] = waiting[static_cast<size_t>(c.at.page)];
            waiting[static_cast<size_t>(c.at.page)] = static_cast<int32_t>(j);
            break;
          }
          // A line of a lower page goes on at once, as in WalkChains.
        }
      }
    }
  } catch (...) {
    w.failed = true;
  }
}

}  // namespace

void SetParallelWalkFloor(int32_t pages) { ParallelFloorPages() = pages; }

namespace {

// The walk: chains waiting for a page are listed under it (each chain in
// one list at most), and the pages are taken up in order, so that the
// store is read once from its start to its end however many chains
// interleave in it. A chain whose next entity lies on this page or below
// goes on at once.
std::vector<bool> WalkChains(TKVAddrSpace* space, const std::vector<lgl_addr>& firsts,
                             const std::function<bool(size_t, const EntityHead&)>& visit,
                             const std::vector<lgl_addr>* layers, std::vector<ChainChecked>* checked,
                             WalkThreads threads = WalkThreads::kAny) {
  std::vector<bool> whole(firsts.size(), false);
  // What this walk learns replaces what the last one learnt.
  WalkRecord& record = LastWalk();
  record = WalkRecord{};
  record.usable = space && static_cast<bool>(visit);
  std::vector<WalkedChain> chains(firsts.size());
  const int32_t pages = space ? space->pageCount : 0;
  std::vector<int32_t> waiting(static_cast<size_t>(std::max(pages, 0)), -1);
  std::vector<int32_t> after(firsts.size(), -1);
  std::vector<size_t> now;
  EntRecord e;
  std::optional<BlockCursor> blocks;
  if (space) blocks.emplace(space, record.seen, record.missing);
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
  // The chains of now, taken up page by page from the start of the store.
  const auto walk = [&] {
    FetchAhead ahead(space);
    if (!ahead.on())
      for (int32_t q = 0; q < kPagesAhead && space; ++q) FetchPage(space, q);
    for (int32_t page = -1; page < pages; ++page) {
      if (ahead.on()) ahead.At(page);
      if (page >= 0) {
        if (!ahead.on() && waiting[static_cast<size_t>(page)] >= 0) FetchPage(space, page + kPagesAhead);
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
          const bool on = StepChain(space, i, c, *blocks, e, k, visit, record);
          if (ahead.on()) ahead.Step(page);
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
  };
  const int32_t floor = ParallelFloorPages() > 0 ? ParallelFloorPages() : kParallelFloorPages;
  const FileShown shown = blocks ? blocks->shown() : FileShown{};
  // The second thread reads the drawing's own file, or once the copy has
  // settled the working file's mapping: a page written there meanwhile is
  // one the staleness check below finds.
  const FileShown source = blocks && blocks->inPlace() ? ShownToThreads(space) : FileShown{};
  // Pages past the file's end are none the second thread takes.
  const int32_t inFile = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(std::max(pages, 0)), source.bytes / kPageSize));
  static const bool twoProcessors = platform::ProcessorsAvailable() >= 2;
  const bool parallel =
      threads == WalkThreads::kAny && twoProcessors && space && visit && source.base && k.lineBlocks == 5 &&
      now.size() >= 2 && inFile >= floor;
  if (!parallel) {
    walk();
  } else {
    SecondWalk second;
    second.base = source.base;
    second.pages = inFile;
    second.layout = k.layout;
    // A page a frame of its own holds (written, or not shown where the file
    // holds it) is copied for the other thread, as this thread would read
    // it while nothing is written; the others are read where the file
    // shows them.
    ShowPagesToThreads(space, source, inFile, second.view);
    std::vector<size_t> first;
    for (size_t n = 0; n < now.size(); ++n) (n % 2 ? second.chains : first).push_back(now[n]);
    now = first;
    // Its chains are its own while it runs, apart from this thread's in
    // memory.
    std::vector<WalkedChain> theirs(second.chains.size());
    for (size_t j = 0; j < second.chains.size(); ++j) theirs[j] = std::move(chains[second.chains[j]]);
    const uint64_t clock = space->writeClock;
    std::thread thread;
    try {
      thread = std::thread(RunSecondWalk, std::ref(second), std::ref(theirs));
    } catch (const std::system_error&) {
      second.failed = true;  // no thread to be had: this one walks them all
    }
    struct Joined {
      std::thread& t;
      ~Joined() {
        if (t.joinable()) t.join();
      }
    } joined{thread};
    walk();
    if (thread.joinable()) thread.join();
    for (size_t j = 0; j < second.chains.size(); ++j) chains[second.chains[j]] = std::move(theirs[j]);
    // What this thread wrote where the other read makes what it read stale:
    // its chains are walked here from their start.
    bool stale = second.failed;
    for (int32_t q = 0; !stale && space->writeClock != clock && q < inFile; ++q)
      stale = space->pages[static_cast<size_t>(q)].written > clock &&
              (second.used[static_cast<size_t>(q) * 2] | second.used[static_cast<size_t>(q) * 2 + 1]) != 0;
    if (stale) {
      for (size_t i : second.chains) {
        WalkedChain& c = chains[i];
        c = WalkedChain{};
        c.at = c.first = firsts[i];
        c.walking = true;
        c.checking = layers != nullptr;
        c.check.layer = layers ? (*layers)[i] : NilAddr();
        c.check.first = firsts[i];
        c.check.previous = NilAddr();
        now.push_back(i);
      }
    } else {
      // What it read joins what this thread read of each page.
      for (int32_t q = 0; q < inFile; ++q) {
        const uint64_t u0 = second.used[static_cast<size_t>(q) * 2], u1 = second.used[static_cast<size_t>(q) * 2 + 1];
        if ((u0 | u1) == 0) continue;
        PageSeen& seen = record.seen[static_cast<size_t>(q)];
        const uint8_t* read = second.view.shows[static_cast<size_t>(q)];
        const bool inFileToo = shown.base && read == shown.base + static_cast<size_t>(q) * kPageSize;
        const bool none = (seen.used[0] | seen.used[1]) == 0;
        if (inFileToo && (none || seen.inFile)) {
          seen.inFile = true;
        } else {
          // Digested where the other thread read it: the bytes this thread
          // would have read.
          if (seen.inFile) {
            seen.digest = Digest(shown.base + static_cast<size_t>(q) * kPageSize, seen.used);
            seen.inFile = false;
          }
          const uint64_t added[2] = {u0 & ~seen.used[0], u1 & ~seen.used[1]};
          seen.digest += Digest(read, added);
        }
        seen.used[0] |= u0;
        seen.used[1] |= u1;
      }
      // Its visits, in the order it walked them (each chain's in chain
      // order), before the chains go on here.
      std::vector<size_t> places(second.chains.size());
      std::vector<uint8_t> stopped(second.chains.size(), 0);
      for (size_t j = 0; j < second.chains.size(); ++j) places[j] = chains[second.chains[j]].place - second.counts[j];
      for (const WaitingLine& l : second.lines) {
        const size_t j = l.chain;
        if (stopped[j]) continue;
        const size_t i = second.chains[j];
        const uint8_t* head = second.view.shows[static_cast<size_t>(l.addr.page)] + l.addr.offset;
        EntityHead h;
        h.addr = l.addr;
        h.space = k.space;
        h.place = places[j]++;
        h.kind = kEntLine;
        h.ltype = l.ltype;
        h.atrfirst = NilAddr();
        if (l.attributed) {
          const lgl_addr b2 = Get<lgl_addr>(head, 0);
          h.atrfirst = Get<lgl_addr>(second.view.shows[static_cast<size_t>(b2.page)] + b2.offset, 32);
        }
        if (record.usable && !isnil(h.atrfirst)) {
          if (record.kept.size() < kKeptEntities) {
            // Its next link, as the other thread read it.
            const lgl_addr next = Get<lgl_addr>(head, 8);
            record.kept.push_back({i, h.place, l.addr, next, true, false, l.ltype, h.atrfirst});
          } else {
            record.usable = false;
          }
        }
        if (!visit(i, h)) {
          stopped[j] = 1;
          chains[i].walking = false;
          record.usable = false;  // a walk the visit ended says nothing of the rest
        }
      }
      for (size_t j = 0; j < second.chains.size(); ++j) {
        const size_t i = second.chains[j];
        const WalkedChain& c = chains[i];
        if (second.ended[j]) {
          if (!stopped[j]) whole[i] = true;
        } else if (c.walking || c.checking) {
          now.push_back(i);
        }
      }
    }
    // The chains it left where it could not go on, from where they stand.
    std::reverse(now.begin(), now.end());
    walk();
  }
  if (checked) {
    checked->clear();
    for (const WalkedChain& c : chains) checked->push_back(c.check);
  }
  if (record.usable && blocks && !blocks->sure()) record.usable = false;
  if (record.usable) {
    record.shown = blocks->shown();
    record.space = space;
    record.id = space->id;
    record.stamp = space->stamp;
    record.clock = space->writeClock;
    record.pageCount = space->pageCount;
    record.firsts = firsts;
    if (layers && checked) {
      record.layers = *layers;
      record.checked = *checked;
    }
    record.whole = whole;
  } else {
    record = WalkRecord{};
  }
  return whole;
}

// Whether the page's slots are used and free as the walk found them, the
// used ones holding what it read.
bool PageShowsAsSeen(TKVAddrSpace* space, int32_t page, const PageSeen& was, const FileShown& shown) {
  uint64_t digestWas = was.digest;
  if (was.inFile) {
    if (!StillShown(space, shown) || (static_cast<size_t>(page) + 1) * kPageSize > shown.bytes) return false;
    digestWas = Digest(shown.base + static_cast<size_t>(page) * kPageSize, was.used);
  }
  const uint8_t* frame = LoadPageQuietly(space, page);
  if (!frame) return false;
  uint64_t digest = 0;
  for (uint32_t slot = 0; slot < static_cast<uint32_t>(kSlotsPerPage); ++slot) {
    const uint64_t bit = uint64_t{1} << (slot % 64);
    const bool used = (Get<uint32_t>(frame, static_cast<size_t>(slot / 32) * 4) & (1u << (slot % 32))) != 0;
    if ((was.free[slot / 64] & bit) != 0 && used) return false;
    if ((was.used[slot / 64] & bit) == 0) continue;
    if (!used) return false;
    digest += BlockDigest(frame + slot * kBlockSize, slot);
  }
  return digest == digestWas;
}

// Whether the last walk's record holds for these chains now.
bool RecordHolds(const TKVAddrSpace* space, const std::vector<lgl_addr>& firsts, const std::vector<lgl_addr>* layers) {
  const WalkRecord& r = LastWalk();
  if (!r.usable || !space || r.space != space || r.id != space->id || r.stamp.date != space->stamp.date ||
      r.stamp.counter != space->stamp.counter || r.pageCount != space->pageCount || r.firsts.size() != firsts.size())
    return false;
  for (size_t i = 0; i < firsts.size(); ++i)
    if (!eq_lgl_addr(r.firsts[i], firsts[i])) return false;
  if (layers) {
    if (r.layers.size() != layers->size()) return false;
    for (size_t i = 0; i < layers->size(); ++i)
      if (!eq_lgl_addr(r.layers[i], (*layers)[i])) return false;
  }
  for (int32_t page : r.missing)
    if ((space->pages[static_cast<size_t>(page)].info & kPageExists) != 0) return false;
  // A page written since may still show the walk what it showed it (a
  // layer record or a new record beside the entities read).
  for (size_t page = 0; page < r.seen.size(); ++page) {
    const PageSeen& was = r.seen[page];
    if (space->pages[page].written <= r.clock || (was.used[0] | was.used[1] | was.free[0] | was.free[1]) == 0)
      continue;
    if (!PageShowsAsSeen(const_cast<TKVAddrSpace*>(space), static_cast<int32_t>(page), was, r.shown)) return false;
  }
  return true;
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
    const lgl_addr first = r.entfirst, addr = r.addr;  // copied: the record is packed
    addrs.push_back(addr);
    firsts.push_back(first);
  }
  // What the walk of the open checked stands while nothing was written
  // since, or while the pages it read show what they showed it.
  std::vector<ChainChecked> checked;
  if (!TakeKnownCheck(space, addrs, firsts, checked)) {
    if (RecordHolds(space, firsts, &addrs) && LastWalk().checked.size() == firsts.size())
      checked = LastWalk().checked;
    else
      WalkChains(space, firsts, {}, &addrs, &checked);
  }
  for (size_t i = 0; i < layers.size(); ++i) {
    const LyrRecord& r = layers[i];
    const ChainChecked& c = checked[i];
    const bool whole = c.endedAtNil && eq_lgl_addr(c.previous, r.entlast) && c.readable == r.entcount;
    if (!whole) out.push_back({TrimBlanks(LyrFullName(r)), c.readable, r.entcount});
  }
  if (!layersWhole || !eq_lgl_addr(previousLayer, space->lastLayer)) out.push_back({std::string(), 0, 0});
  // The open asks for this check last: what its walks learnt goes.
  LastWalk() = WalkRecord{};
  DbErrQuiet = quiet;
  return out;
}

std::vector<bool> WalkEntityHeadsInFileOrder(TKVAddrSpace* space, const std::vector<lgl_addr>& firsts,
                                             const std::function<bool(size_t, const EntityHead&)>& visit,
                                             const std::vector<lgl_addr>* layers, WalkThreads threads) {
  std::vector<ChainChecked> checked;
  const uint64_t clock = space ? space->writeClock : 0;
  std::vector<bool> whole = WalkChains(space, firsts, visit, layers, layers ? &checked : nullptr, threads);
  // A record the walk repaired was written after the check read it: the
  // check is then made again.
  if (layers && space && space->writeClock == clock) KeepCheck(space, std::move(checked));
  return whole;
}

std::vector<bool> WalkEntitiesButBareLines(TKVAddrSpace* space, const std::vector<lgl_addr>& firsts,
                                           const std::function<bool(size_t, const EntityHead&)>& visit,
                                           const std::vector<lgl_addr>* layers) {
  if (RecordHolds(space, firsts, layers)) {
    const WalkRecord& r = LastWalk();
    // The records read whole are read again first, and must read as the
    // walk read them: they may lie on pages the walk did not see.
    std::vector<EntRecord> records;
    bool same = true;
    for (const KeptEntity& k : r.kept) {
      if (k.line) continue;
      EntRecord e;
      const bool read = ent_getin(e, space, k.addr, false);
      same = same && read == k.read && (!read || eq_lgl_addr(e.next, k.next));
      if (!same) break;
      if (read) records.push_back(e);
    }
    if (same) {
      std::vector<bool> whole = r.whole;
      std::vector<bool> ended(firsts.size(), false);
      const std::vector<KeptEntity> kept = r.kept;
      const std::vector<ChainChecked> checked = r.checked;
      const bool check = layers != nullptr;
      size_t n = 0;
      for (const KeptEntity& k : kept) {
        if (!k.line && !k.read) continue;
        EntityHead h;
        h.addr = k.addr;
        h.space = AddrSpaceIdOf(space);
        h.place = k.place;
        if (k.line) {
          h.kind = kEntLine;
          h.ltype = k.ltype;
          h.atrfirst = k.atrfirst;
        } else {
          const EntRecord& e = records[n++];
          h.kind = e.kind;
          h.ltype = e.ltype;
          h.atrfirst = e.atrfirst;
          h.record = &e;
        }
        if (ended[k.chain]) continue;
        if (!visit(k.chain, h)) {
          ended[k.chain] = true;
          whole[k.chain] = false;
        }
      }
      if (check) KeepCheck(space, checked);
      return whole;
    }
  }
  return WalkEntityHeadsInFileOrder(
      space, firsts,
      [&](size_t i, const EntityHead& h) { return (h.kind == kEntLine && !h.record && isnil(h.atrfirst)) || visit(i, h); },
      layers);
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
