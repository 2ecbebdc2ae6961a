#include "database/record_gather.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <system_error>
#include <vector>

#include "database/byte_fields.h"
#include "database/entity_store.h"
#include "database/stored_entity.h"
#include "geometry/constants.h"
#include "platform/threads.h"

namespace krvn {

int32_t record_gather_from = 16384;

namespace {

int64_t g_taken = 0;

// The gathers alive, made and ended on the walk's thread, which the writes
// they are told of run on too.
std::vector<RecordGather*>& Gathers() {
  static std::vector<RecordGather*> gathers;
  return gathers;
}

// Records a chunk holds: the walk's thread waits for a chunk at most once.
constexpr size_t kChunkRecords = 1024;
// Chunks each thread may fill ahead of the walk.
constexpr size_t kChunksAheadPerThread = 8;
// The threads that gather: the walk's own thread and the list's threads
// aside run beside them. With three, the walk of ten million lines waited
// for them 0.28-0.35 s in all while the window listed the drawing in
// slices (each slice starts its gather anew); with four, 0.05-0.1 s.
constexpr int kMostThreads = 4;
// Records ahead of the one a thread copies whose blocks it asks the
// processor for: each lies on a page of its own, far from the last.
constexpr size_t kFetchAhead = 6;

}  // namespace

int64_t RecordsGathered() { return g_taken; }

struct RecordGather::Chunk {
  std::atomic<size_t> filled{0};  // the chunk's number plus one once it is filled
  Record records[kChunkRecords];
};

RecordGather::RecordGather(TKVAddrSpace* space, const std::vector<std::vector<lgl_addr>>& chains, size_t chain,
                           size_t at, const KeptLines* kept)
    : space_(space), chains_(chains), kept_(kept && kept->ChainCount() == chains.size() ? kept : nullptr) {
  starts_.push_back(0);
  for (const std::vector<lgl_addr>& c : chains_) starts_.push_back(starts_.back() + c.size());
  const size_t records = starts_.back();
  const size_t first = std::min(chain < chains_.size() ? starts_[chain] + at : records, records);
  // The lines kept of the chain it starts in are taken to lie before at.
  size_t wanted = records - first;
  for (size_t c = chain; kept_ && c < chains_.size(); ++c)
    wanted -= std::min(wanted, kept_->Kept(c));
  if (!space_ || !space_->isOpen || wanted < static_cast<size_t>(std::max(record_gather_from, 1))) return;
  shown_ = ShownToThreads(space_);
  if (!shown_.base) return;
  const int available = platform::ProcessorsAvailable();
  if (available < 2) return;
  clock_ = space_->writeClock;
  const int32_t pages =
      static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(std::max(space_->pageCount, 0)), shown_.bytes / kPageSize));
  ShowPagesToThreads(space_, shown_, pages, view_);
  chunks_ = (records + kChunkRecords - 1) / kChunkRecords;
  // The chunks before the first record's are given up from the start.
  const size_t firstChunk = first / kChunkRecords;
  claimed_.store(firstChunk);
  given_up_.store(firstChunk);
  const int threads = static_cast<int>(
      std::min<size_t>(static_cast<size_t>(std::clamp(available - 2, 1, kMostThreads)), chunks_ - firstChunk));
  ring_.reset(new Chunk[static_cast<size_t>(threads) * kChunksAheadPerThread]);
  ringSize_ = static_cast<size_t>(threads) * kChunksAheadPerThread;
  for (int t = 0; t < threads; ++t) {
    try {
      threads_.emplace_back(&RecordGather::Run, this);
    } catch (const std::system_error&) {
      break;  // fewer threads gather, or none: the walk reads the rest itself
    }
  }
  if (!threads_.empty()) Gathers().push_back(this);
}

void RecordGather::NoEntityWritten(const TKVAddrSpace* space, uint64_t before, uint64_t after) {
  for (RecordGather* g : Gathers())
    if (g->space_ == space && g->clock_ == before) g->clock_ = after;
}

void RecordGather::FileUnchanged(const TKVAddrSpace* space, uint64_t before, uint64_t after) {
  for (RecordGather* g : Gathers())
    if (g->space_ == space && g->shown_.savedClock == before) g->shown_.savedClock = after;
}

RecordGather::~RecordGather() {
  std::erase(Gathers(), this);
  stop_.store(true);
  // Wakes the threads waiting for room: the count moves, and they see the
  // stop.
  given_up_.fetch_add(1);
  given_up_.notify_all();
  for (std::thread& t : threads_) t.join();
  // The working file's copy may have settled meanwhile (a walk's input
  // pump commits).
  if (!threads_.empty()) DropPagesReadSinceSettled(space_, shown_);
}

const RecordGather::Record* RecordGather::At(size_t chain, size_t at) {
  if (threads_.empty() || chain >= chains_.size() || at >= chains_[chain].size()) return nullptr;
  const size_t i = starts_[chain] + at;
  const size_t c = i / kChunkRecords;
  const size_t up = given_up_.load(std::memory_order_relaxed);
  if (c < up) return nullptr;
  if (c > up) {
    given_up_.store(c, std::memory_order_release);
    given_up_.notify_all();
  }
  Chunk& chunk = ring_[c % ringSize_];
  for (size_t f = chunk.filled.load(std::memory_order_acquire); f != c + 1;
       f = chunk.filled.load(std::memory_order_acquire))
    chunk.filled.wait(f, std::memory_order_acquire);
  // A write may have reached a page the threads read, and a save the file.
  if (space_->writeClock != clock_ || !space_->isOpen || !StillShown(space_, shown_)) return nullptr;
  const Record& r = chunk.records[i % kChunkRecords];
  if (r.count == 0) return nullptr;
  ++g_taken;
  return &r;
}

namespace {

// A line's record without its matrix: the bytes before it, then those after.
constexpr size_t kMatrixAt = offsetof(EntRecord, matrix);
constexpr size_t kAfterMatrix = kMatrixAt + sizeof(mat4);
constexpr size_t kLineWithoutMatrix = RecordGather::kLineBytes - sizeof(mat4);
static_assert(kAfterMatrix < RecordGather::kLineBytes);

}  // namespace

void RecordGather::Prefetch(size_t chain, size_t at) const {
  if (threads_.empty() || chain >= chains_.size() || at >= chains_[chain].size()) return;
  const size_t i = starts_[chain] + at;
  const auto* r = reinterpret_cast<const char*>(&ring_[(i / kChunkRecords) % ringSize_].records[i % kChunkRecords]);
  // As much as a line without its matrix takes, most records of a plan: a
  // longer one reads the rest itself.
  const size_t bytes = offsetof(Record, line) + kLineWithoutMatrix;
  for (size_t b = 0; b < bytes; b += 64) __builtin_prefetch(r + b);
  __builtin_prefetch(r + bytes - 1);
}

bool RecordGather::Read(const Record& r, EntRecord& e, TKVAddrSpace* space, lgl_addr addr) {
  if (!r.read) return ent_getin(e, space, addr, false, r.blocks[0], r.count);
  if (!r.identity) {
    std::memcpy(&e, r.line, kLineBytes);
    return true;
  }
  auto* to = reinterpret_cast<uint8_t*>(&e);
  std::memcpy(to, r.line, kMatrixAt);
  e.matrix = identmat;
  std::memcpy(to + kAfterMatrix, r.line + kMatrixAt, kLineBytes - kAfterMatrix);
  return true;
}

void RecordGather::Run() {
  for (;;) {
    const size_t c = claimed_.fetch_add(1, std::memory_order_relaxed);
    if (c >= chunks_) return;
    // The chunk's place in the ring is free once the walk gave up the
    // chunk that held it last.
    for (size_t up = given_up_.load(std::memory_order_acquire); c >= up + ringSize_;
         up = given_up_.load(std::memory_order_acquire)) {
      if (stop_.load()) return;
      given_up_.wait(up, std::memory_order_acquire);
    }
    if (stop_.load()) return;
    Chunk& chunk = ring_[c % ringSize_];
    Fill(chunk, c);
    chunk.filled.store(c + 1, std::memory_order_release);
    chunk.filled.notify_all();
  }
}

const uint8_t* RecordGather::Block(lgl_addr a) const { return ShownBlock(view_, a); }

void RecordGather::Fill(Chunk& chunk, size_t c) {
  // The chunk's addresses, from the chains it spans.
  const size_t from = c * kChunkRecords;
  const size_t to = std::min(from + kChunkRecords, starts_.back());
  lgl_addr addrs[kChunkRecords];
  size_t k = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), from) - starts_.begin()) - 1;
  for (size_t i = from; i < to; ++i) {
    while (i >= starts_[k + 1]) ++k;
    addrs[i - from] = chains_[k][i - starts_[k]];
  }
  const auto fetch = [&](lgl_addr a) {
    const uint32_t offset = static_cast<uint32_t>(a.offset);
    if (static_cast<uint32_t>(a.page) >= view_.shows.size() || offset >= static_cast<uint32_t>(kPageSize)) return;
    if (const uint8_t* page = view_.shows[static_cast<size_t>(a.page)]) PrefetchRecordBlocks(page, offset, kBlocks);
  };
  // The records to read, by their place in the chunk: the lines kept are
  // read from there.
  size_t places[kChunkRecords];
  size_t reads = 0;
  k = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), from) - starts_.begin()) - 1;
  for (size_t i = from; i < to; ++i) {
    while (i >= starts_[k + 1]) ++k;
    if (kept_ && kept_->Has(k, i - starts_[k])) {
      chunk.records[i - from].count = 0;
      continue;
    }
    places[reads++] = i - from;
  }
  // A line's record reads from its blocks alone, touching nothing else: its
  // kind has no code of its own and no repair (ReadEntityRecord).
  EntRecord e;
  for (size_t j = 0; j < std::min(kFetchAhead, reads); ++j) fetch(addrs[places[j]]);
  for (size_t j = 0; j < reads; ++j) {
    if (j + kFetchAhead < reads) fetch(addrs[places[j + kFetchAhead]]);
    const size_t i = places[j];
    Record& r = chunk.records[i];
    r.count = 0;
    lgl_addr a = addrs[i];
    for (int32_t n = 0; n < kBlocks && !isnil(a); ++n) {
      const uint8_t* b = Block(a);
      if (!b) break;
      std::memcpy(r.blocks[n], b, kBlockSize);
      r.count = n + 1;
      a = Get<lgl_addr>(b, 0);
    }
    r.read = false;
    r.identity = false;
    if (r.count == kBlocks && r.blocks[0][32] == kEntLine &&
        ReadEntityRecord(e, addrs[i], space_, false, r.blocks[0], r.count) && e.kind == kEntLine) {
      const auto* from = reinterpret_cast<const uint8_t*>(&e);
      if (std::memcmp(&e.matrix, &identmat, sizeof(mat4)) == 0) {
        std::memcpy(r.line, from, kMatrixAt);
        std::memcpy(r.line + kMatrixAt, from + kAfterMatrix, kLineBytes - kAfterMatrix);
        r.identity = true;
      } else {
        std::memcpy(r.line, from, kLineBytes);
      }
      r.read = true;
    }
  }
}

}  // namespace krvn
