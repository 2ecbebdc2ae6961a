#include "database/kept_lines.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <system_error>
#include <utility>

#include "database/byte_fields.h"
#include "database/stored_entity.h"
#include "platform/page_memory.h"

namespace krvn {

namespace {

int64_t g_read = 0;

// The readings aside under way, begun and ended on the store's thread.
std::vector<KeptLines*>& ReadingAside() {
  static std::vector<KeptLines*> reading;
  return reading;
}

// Distinct heads kept at most: a drawing whose lines differ in more than
// their ends this often is read from the store, as before.
constexpr size_t kMostHeads = size_t{1} << 16;
// From this size the room is filled in by a thread of its own while the
// walk writes it: memory fresh from the system costs a virtual machine
// about a second a gigabyte.
constexpr size_t kFaultAsideFrom = size_t{4} << 20;

// The bytes of a line's five blocks its read takes but for the links, the
// neighbours in the chain and the ends' plan coordinates, in words: the
// rest of the first block from the colour on, the other head blocks after
// their links, and the ends' elevations.
constexpr size_t kKeyWordCount = 28;
constexpr std::array<size_t, kKeyWordCount> KeyOffsets() {
  constexpr struct {
    size_t at, words;
  } kRanges[] = {
      {24, 5}, {kBlockSize + 8, 7}, {2 * kBlockSize + 8, 7}, {3 * kBlockSize + 8, 7}, {4 * kBlockSize + 24, 1},
      {4 * kBlockSize + 48, 1},
  };
  std::array<size_t, kKeyWordCount> offsets{};
  size_t n = 0;
  for (const auto& r : kRanges)
    for (size_t w = 0; w < r.words; ++w) offsets[n++] = r.at + 8 * w;
  return offsets;
}
constexpr std::array<size_t, kKeyWordCount> kKeyOffsets = KeyOffsets();

// Every line of a plan is keyed: spelt out word by word, the comparison
// compiles to straight loads.
template <size_t... I>
[[gnu::always_inline]] inline uint64_t KeyDiffers(const uint64_t* key, const uint8_t* blocks,
                                                  std::index_sequence<I...>) {
  return ((key[I] ^ Get<uint64_t>(blocks, kKeyOffsets[I])) | ...);
}

}  // namespace

[[gnu::always_inline]] inline bool KeptLines::SameKey(const Key& key, const uint8_t* blocks) {
  static_assert(kKeyWords == kKeyWordCount);
  return KeyDiffers(key.data(), blocks, std::make_index_sequence<kKeyWords>()) == 0;
}

void KeptLines::KeyOf(const uint8_t* blocks, Key& key) {
  for (size_t n = 0; n < kKeyWords; ++n) key[n] = Get<uint64_t>(blocks, kKeyOffsets[n]);
}

size_t KeptLines::KeyHash::operator()(const Key& k) const {
  uint64_t h = 0x9e3779b97f4a7c15ULL;
  for (const uint64_t w : k) h = (h ^ w) * 0xff51afd7ed558ccdULL;
  return static_cast<size_t>(h ^ (h >> 29));
}

int64_t KeptLinesRead() { return g_read; }

KeptLines::KeptLines() = default;

KeptLines::~KeptLines() { Free(); }

void KeptLines::Free() {
  Stop();
  space_ = nullptr;
  handed_.clear();
  spent_.clear();
  fed_ = {};
  view_ = PagesForThreads{};
  // The thread filling the room in must be done with it first.
  faults_.reset();
  platform::FreeZeroedBlock(block_, bytes_);
  block_ = nullptr;
  bytes_ = 0;
  pieces_ = nullptr;
  pieceCount_ = 0;
  piecesTaken_ = 0;
  chains_.clear();
  stages_.clear();
  keys_.clear();
  heads_.clear();
  byKey_.clear();
  full_ = false;
}

bool KeptLines::Reserve(const std::vector<size_t>& counts) {
  Free();
  size_t pieces = 0;
  for (const size_t n : counts) pieces += (n + kPieceLines - 1) / kPieceLines;
  if (pieces == 0 || pieces >= kNoPiece) return false;
  bytes_ = pieces * sizeof(Piece);
  block_ = platform::AllocZeroedBlock(bytes_);
  if (!block_) {
    bytes_ = 0;
    return false;
  }
  if (bytes_ >= kFaultAsideFrom)
    faults_ = std::make_unique<platform::FaultsAside>(std::vector<platform::FaultsAside::Block>{{block_, bytes_}});
  pieces_ = static_cast<Piece*>(block_);
  pieceCount_ = static_cast<uint32_t>(pieces);
  chains_.resize(counts.size());
  stages_.assign(counts.size(), Stage{});
  for (size_t i = 0; i < counts.size(); ++i) {
    Chain& c = chains_[i];
    c.count = counts[i];
    c.pieces.assign((counts[i] + kPieceLines - 1) / kPieceLines, kNoPiece);
    c.last = NilAddr();
    c.lastNext = NilAddr();
  }
  return true;
}

uint32_t KeptLines::HeadOf(Chain& c, const uint8_t* blocks, lgl_addr addr) {
  constexpr size_t kRecent = std::size(Chain{}.recent);
  for (size_t r = 0; r < kRecent && c.recent[r] != 0; ++r) {
    const uint32_t h = c.recent[r];
    if (!SameKey(keys_[h - 1], blocks)) continue;
    std::rotate(c.recent, c.recent + r, c.recent + r + 1);
    return h;
  }
  Key key;
  KeyOf(blocks, key);
  uint32_t h = 0;
  if (const auto it = byKey_.find(key); it != byKey_.end()) {
    h = it->second;
  } else {
    if (heads_.size() >= kMostHeads) {
      full_ = true;
      return 0;
    }
    EntRecord e;
    if (!ReadLineFromBlocks(e, addr, spaceId_, blocks)) return 0;
    e.addr = NilAddr();
    e.next = NilAddr();
    e.prev = NilAddr();
    e.line.p1.x = e.line.p1.y = e.line.p2.x = e.line.p2.y = 0;
    Head head;
    std::memcpy(head.record, &e, kLineBytes);
    heads_.push_back(head);
    keys_.push_back(key);
    h = static_cast<uint32_t>(heads_.size());
    byKey_.emplace(key, h);
  }
  std::copy_backward(c.recent, c.recent + kRecent - 1, c.recent + kRecent);
  c.recent[0] = h;
  return h;
}

void KeptLines::Visit(size_t chain, size_t at, lgl_addr addr, const uint8_t* blocks) {
  if (chain >= chains_.size()) return;
  Chain& c = chains_[chain];
  if (at >= c.count) return;
  // The line before is the chain's only if it links to this entity.
  if (c.lastKept && (at == 0 || !eq_lgl_addr(c.lastNext, addr))) Drop(chain, c.lastAt);
  c.lastKept = false;
  const lgl_addr prev = at == 0 ? NilAddr() : c.last;
  c.last = addr;
  c.lastAt = at;
  if (!blocks || full_ || blocks[32] != kEntLine || !eq_lgl_addr(Get<lgl_addr>(blocks, 16), prev) ||
      !GivenLineLinksHold(addr, blocks))
    return;
  if (at < c.stageFrom) return;
  if (at >= c.stageFrom + kStaged) {
    Unstage(chain);
    c.stageFrom = at - at % kStaged;
  }
  // Most lines take the head their chain took last.
  const uint32_t recent = c.recent[0];
  const uint32_t h = recent != 0 && SameKey(keys_[recent - 1], blocks) ? recent : HeadOf(c, blocks, addr);
  if (h == 0) return;
  const uint8_t* kind = blocks + 4 * kBlockSize;
  Stage& stage = stages_[chain];
  stage.heads[at - c.stageFrom] = h;
  stage.ends[at - c.stageFrom] =
      Ends{Get<double>(kind, 8), Get<double>(kind, 16), Get<double>(kind, 32), Get<double>(kind, 40)};
  stage.any = true;
  ++c.kept;
  c.lastKept = true;
  c.lastNext = Get<lgl_addr>(blocks, 8);
}

void KeptLines::Unstage(size_t chain) {
  Chain& c = chains_[chain];
  Stage& stage = stages_[chain];
  if (!stage.any) return;
  uint32_t& p = c.pieces[c.stageFrom / kPieceLines];
  if (p == kNoPiece && piecesTaken_ < pieceCount_) p = piecesTaken_++;
  if (p == kNoPiece) {
    for (const uint32_t h : stage.heads) c.kept -= h != 0;
  } else {
    Piece& piece = pieces_[p];
    const size_t at = c.stageFrom % kPieceLines;
    std::memcpy(&piece.ends[at], stage.ends, sizeof stage.ends);
    std::memcpy(&piece.heads[at], stage.heads, sizeof stage.heads);
  }
  // The ends of a place without a line are never read.
  std::memset(stage.heads, 0, sizeof stage.heads);
  stage.any = false;
}

void KeptLines::Finish() {
  for (size_t i = 0; i < chains_.size(); ++i) {
    Chain& c = chains_[i];
    if (c.lastKept && (c.lastAt + 1 != c.count || !isnil(c.lastNext))) Drop(i, c.lastAt);
    c.lastKept = false;
    Unstage(i);
    c.stageFrom = c.count;
  }
  stages_ = {};
}

bool KeptLines::Begin(TKVAddrSpace* space, const std::vector<size_t>& counts) {
  Free();
  if (!space || !space->isOpen) return false;
  const FileShown shown = ShownToThreads(space);
  if (!shown.base || !Reserve(counts)) return false;
  space_ = space;
  spaceId_ = AddrSpaceIdOf(space);
  shown_ = shown;
  const int32_t pages =
      static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(std::max(space->pageCount, 0)), shown_.bytes / kPageSize));
  ShowPagesToThreads(space, shown_, pages, view_);
  stop_.store(false);
  done_.store(false);
  read_.store(0);
  fedCount_ = 0;
  ended_ = false;
  fed_.reserve(kFedAtOnce);
  try {
    aside_ = std::thread(&KeptLines::ReadShown, this);
  } catch (const std::system_error&) {
    Free();
    return false;
  }
  ReadingAside().push_back(this);
  return true;
}

void KeptLines::Feed(size_t chain, size_t at, lgl_addr addr) {
  ++fedCount_;
  fed_.push_back(Fed{static_cast<uint32_t>(chain), static_cast<uint32_t>(at), addr});
  if (fed_.size() == kFedAtOnce) Hand(false);
}

void KeptLines::Hand(bool last) {
  std::vector<Fed> next;
  {
    const std::lock_guard<std::mutex> held(lock_);
    if (!fed_.empty()) handed_.push_back(std::move(fed_));
    if (last) ended_ = true;
    // A batch the thread is done with serves again: each new one cost the
    // walk its pages' faults.
    if (!last && !spent_.empty()) {
      next = std::move(spent_.back());
      spent_.pop_back();
    }
  }
  handedMore_.notify_one();
  next.clear();
  fed_ = std::move(next);
  if (!last) fed_.reserve(kFedAtOnce);
}

void KeptLines::EndFeed() {
  if (aside_.joinable() && !ended_) Hand(true);
}

void KeptLines::ReadAside(TKVAddrSpace* space, const std::vector<std::vector<lgl_addr>>& chains) {
  std::vector<size_t> counts;
  size_t most = 0;
  for (const std::vector<lgl_addr>& c : chains) {
    counts.push_back(c.size());
    most = std::max(most, c.size());
  }
  if (!Begin(space, counts)) return;
  for (size_t at = 0; at < most; ++at)
    for (size_t c = 0; c < chains.size(); ++c)
      if (at < chains[c].size()) Feed(c, at, chains[c][at]);
  EndFeed();
}

void KeptLines::Wait() {
  if (!aside_.joinable()) return;
  EndFeed();
  aside_.join();
  std::erase(ReadingAside(), this);
  // The working file's copy may have settled while the lines were read
  // (the window commits while it waits).
  DropPagesReadSinceSettled(space_, shown_);
  if (!StillShown(space_, shown_)) Free();
}

void KeptLines::SpaceReleased(const TKVAddrSpace* space) {
  for (KeptLines* k : std::vector<KeptLines*>(ReadingAside()))
    if (k->space_ == space) k->Stop();
}

namespace {
[[maybe_unused]] const bool kStopsAsSpacesGo = (AddSpaceReleaseHook(&KeptLines::SpaceReleased), true);
}  // namespace

void KeptLines::Stop() {
  if (!aside_.joinable()) return;
  {
    const std::lock_guard<std::mutex> held(lock_);
    stop_.store(true);
  }
  handedMore_.notify_one();
  Wait();
}

void KeptLines::ReadShown() {
  uint8_t blocks[kBlocks * kBlockSize];
  for (;;) {
    std::vector<Fed> fed;
    {
      std::unique_lock<std::mutex> held(lock_);
      handedMore_.wait(held, [&] { return stop_.load() || ended_ || !handed_.empty(); });
      if (stop_.load() || handed_.empty()) break;
      fed = std::move(handed_.front());
      handed_.pop_front();
    }
    for (size_t k = 0; k < fed.size(); ++k) {
      const Fed& f = fed[k];
      if (k % 1024 == 1023) read_.fetch_add(1024, std::memory_order_relaxed);
      int32_t n = 0;
      for (lgl_addr b = f.addr; n < kBlocks && !isnil(b); ++n) {
        const uint8_t* block = ShownBlock(view_, b);
        if (!block) break;
        std::memcpy(blocks + static_cast<size_t>(n) * kBlockSize, block, kBlockSize);
        b = Get<lgl_addr>(block, 0);
      }
      Visit(f.chain, f.at, f.addr, n == kBlocks ? blocks : nullptr);
    }
    read_.fetch_add(fed.size() % 1024, std::memory_order_relaxed);
    const std::lock_guard<std::mutex> held(lock_);
    spent_.push_back(std::move(fed));
  }
  Finish();
  done_.store(true, std::memory_order_release);
}

size_t KeptLines::Left() const {
  if (!aside_.joinable() || done_.load(std::memory_order_acquire)) return 0;
  const size_t read = read_.load(std::memory_order_relaxed);
  return fedCount_ > read ? fedCount_ - read : 1;
}

void KeptLines::Drop(size_t chain, size_t at) {
  if (chain >= chains_.size()) return;
  Chain& c = chains_[chain];
  if (at >= c.stageFrom && at < c.stageFrom + kStaged && at < c.count) {
    uint32_t& h = stages_[chain].heads[at - c.stageFrom];
    c.kept -= h != 0;
    h = 0;
    return;
  }
  if (!Has(chain, at)) return;
  pieces_[c.pieces[at / kPieceLines]].heads[at % kPieceLines] = 0;
  --c.kept;
}

size_t KeptLines::Kept(size_t chain) const { return chain < chains_.size() ? chains_[chain].kept : 0; }

bool KeptLines::Read(size_t c, const std::vector<lgl_addr>& chain, size_t at, EntRecord& e) const {
  if (c >= chains_.size() || chains_[c].count != chain.size() || at >= chain.size()) return false;
  const uint32_t p = chains_[c].pieces[at / kPieceLines];
  if (p == kNoPiece) return false;
  const Piece& piece = pieces_[p];
  const uint32_t h = piece.heads[at % kPieceLines];
  if (h == 0) return false;
  std::memcpy(static_cast<void*>(&e), heads_[h - 1].record, kLineBytes);
  e.addr = chain[at];
  e.next = at + 1 < chain.size() ? chain[at + 1] : NilAddr();
  e.prev = at > 0 ? chain[at - 1] : NilAddr();
  const Ends& ends = piece.ends[at % kPieceLines];
  e.line.p1.x = ends.x1;
  e.line.p1.y = ends.y1;
  e.line.p2.x = ends.x2;
  e.line.p2.y = ends.y2;
  ++g_read;
  return true;
}

}  // namespace krvn
