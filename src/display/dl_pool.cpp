#include "display/dl_pool.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/page_memory.h"
#include "platform/sanitizer.h"

namespace krvn {

namespace {

// Under the address sanitizer every block comes from the general heap, so
// that a record used after it was freed is still caught there.
#if defined(KRVN_ADDRESS_SANITIZER)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

// Eight bytes: every record is aligned to eight, and a coarser grain cost
// a listed line eight bytes of its entity record.
constexpr size_t kGrain = 8;
constexpr size_t kClasses = kDLPoolLargest / kGrain;
// One huge page of the processor: a chunk aligned to it can be backed by
// one page, so the first walk after a start faults once per chunk and not
// once per 4 KB of new records (in a virtual machine each fault costs about
// as much as writing the page).
constexpr size_t kChunkBytes = size_t{2} << 20;

void* NewChunk() {
  void* chunk = std::aligned_alloc(kChunkBytes, kChunkBytes);
  platform::AdviseLargePages(chunk, kChunkBytes);  // a hint only: small pages still work
  return chunk;
}

struct FreeBlock {
  FreeBlock* next;
};

struct Pool {
  std::array<FreeBlock*, kClasses> free{};
  // The unused tail of the newest chunk.
  char* tail = nullptr;
  size_t tail_left = 0;
  std::vector<void*> chunks;
  size_t tail_chunk = 0;  // the chunk the tail lies in
  int64_t live = 0;
  int64_t live_bytes = 0;
  int64_t free_bytes = 0;
  int64_t large_bytes = 0;
};

// Never destroyed: lists of static windows may give their blocks back
// after the end of main.
Pool& ThePool() {
  static Pool& pool = *new Pool;
  return pool;
}

size_t ClassOf(size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / kGrain; }

// The tail moves to the next chunk: once per 2 MB of blocks, so out of the
// way of the pop or cut that hands out each block.
[[gnu::noinline]] void NextChunk(Pool& p, size_t size) {
  if (p.tail_chunk + 1 < p.chunks.size()) {
    // Chunks the pool took back whole (see dl_pool_free) are used again
    // in the order they were first taken.
    p.tail = static_cast<char*>(p.chunks[++p.tail_chunk]);
  } else {
    void* chunk = NewChunk();
    if (!chunk) {
      --p.live;
      p.live_bytes -= static_cast<int64_t>(size);
      throw std::bad_alloc();
    }
    p.chunks.push_back(chunk);
    p.tail_chunk = p.chunks.size() - 1;
    p.tail = static_cast<char*>(chunk);
  }
  p.tail_left = kChunkBytes;
}

}  // namespace

void* dl_pool_alloc(size_t bytes) {
  Pool& p = ThePool();
  if (!kPooled || bytes > kDLPoolLargest) {
    void* b = ::operator new(bytes);
    ++p.live;
    p.live_bytes += static_cast<int64_t>(bytes);
    p.large_bytes += static_cast<int64_t>(bytes);
    return b;
  }
  const size_t k = ClassOf(bytes);
  const size_t size = (k + 1) * kGrain;
  ++p.live;
  p.live_bytes += static_cast<int64_t>(size);
  if (FreeBlock* b = p.free[k]) {
    p.free[k] = b->next;
    p.free_bytes -= static_cast<int64_t>(size);
    return b;
  }
  if (p.tail_left < size) NextChunk(p, size);
  void* b = p.tail;
  p.tail += size;
  p.tail_left -= size;
  return b;
}

void dl_pool_free(void* block, size_t bytes) {
  if (!block) return;
  Pool& p = ThePool();
  if (!kPooled || bytes > kDLPoolLargest) {
    ::operator delete(block);
    --p.live;
    p.live_bytes -= static_cast<int64_t>(bytes);
    p.large_bytes -= static_cast<int64_t>(bytes);
    return;
  }
  auto* b = static_cast<FreeBlock*>(block);
  const size_t k = ClassOf(bytes);
  b->next = p.free[k];
  p.free[k] = b;
  --p.live;
  const int64_t size = static_cast<int64_t>((k + 1) * kGrain);
  p.live_bytes -= size;
  p.free_bytes += size;
  if (p.live == 0 && !p.chunks.empty()) {
    // Nothing is handed out: every chunk is free again, and the blocks to
    // come are cut from them front to back instead of popped from the free
    // lists. Those lists hold the blocks in the order they were given back,
    // which after a list laid out by place is any order: the walk that
    // lists a drawing anew then missed the cache on every block it took,
    // and left its records as scattered as the lists had them.
    p.free.fill(nullptr);
    p.free_bytes = 0;
    p.tail_chunk = 0;
    p.tail = static_cast<char*>(p.chunks[0]);
    p.tail_left = kChunkBytes;
  }
}

void dl_pool_reserve(size_t bytes) {
  if (!kPooled) return;
  Pool& p = ThePool();
  // The chunks past the tail's are there already.
  const size_t ahead = p.chunks.empty() ? 0 : p.chunks.size() - p.tail_chunk - 1;
  const size_t want = bytes / kChunkBytes;
  constexpr size_t kFewest = 16;
  if (want < ahead + kFewest) return;
  // One block for all of them, cut in chunks: the pool never gives a chunk
  // back. Of two large pages and more it is aligned to one.
  const size_t count = want - ahead;
  auto* block = static_cast<char*>(platform::AllocZeroedBlock(count * kChunkBytes));
  if (!block) return;  // a hint: the walk takes its chunks one at a time
  platform::FaultInBlockAside(block, count * kChunkBytes);
  const bool none = p.chunks.empty();
  p.chunks.reserve(p.chunks.size() + count);
  for (size_t k = 0; k < count; ++k) p.chunks.push_back(block + k * kChunkBytes);
  if (none) {
    p.tail_chunk = 0;
    p.tail = static_cast<char*>(p.chunks[0]);
    p.tail_left = kChunkBytes;
  }
}

void dl_fault_in(void* block, size_t bytes) {
  constexpr size_t kFewest = size_t{8} << 20;
  if (block && bytes >= kFewest) platform::FaultInBlock(block, bytes);
}

int64_t dl_pool_live() { return ThePool().live; }

size_t dl_pool_block_bytes(size_t bytes) {
  if (!kPooled || bytes > kDLPoolLargest) return bytes;
  return (ClassOf(bytes) + 1) * kGrain;
}

namespace {

// From here on an array is mapped by itself: the mapping starts on a large
// page and takes whole ones.
constexpr size_t kLargeArray = size_t{4} << 20;

struct Mapping {
  void* block;
  size_t bytes;  // as mapped
  bool keep = true;
};

// The arrays given back are kept for the next walk, which asks for the same
// sizes again: mapped anew, each was faulted in and cleared by the system
// once more. A few are kept, up to a bound.
constexpr size_t kKeptMappings = 16;
constexpr size_t kKeptBytes = size_t{256} << 20;

// The lay-out makes the index's cells on a second thread, which takes and
// gives back such arrays while this one does: the lists are kept under a
// lock.
struct LargeArrays {
  std::mutex lock;
  std::vector<Mapping> live;
  std::vector<Mapping> kept;
  size_t kept_bytes = 0;
  // Mapped by dl_large_ahead and not taken yet: outside the kept bound,
  // which a walk's own arrays would otherwise push them out of.
  std::vector<Mapping> ahead;
  size_t ahead_bytes = 0;
  // The thread filling in the pages of the last arrays mapped ahead (taken
  // or not), stopped before any of them is unmapped.
  std::unique_ptr<platform::FaultsAside> ahead_faults;
};

LargeArrays& TheLargeArrays() {
  static LargeArrays& arrays = *new LargeArrays;  // never destroyed, as the pool
  return arrays;
}

// Takes out of arrays the smallest of at least bytes, and not half as large
// again; false when none is.
bool TakeFitting(std::vector<Mapping>& arrays, size_t& total, size_t bytes, Mapping& m) {
  size_t best = arrays.size();
  for (size_t i = 0; i < arrays.size(); ++i)
    if (arrays[i].bytes >= bytes && arrays[i].bytes - bytes <= bytes / 2 &&
        (best == arrays.size() || arrays[i].bytes < arrays[best].bytes))
      best = i;
  if (best == arrays.size()) return false;
  m = arrays[best];
  total -= m.bytes;
  arrays.erase(arrays.begin() + static_cast<std::ptrdiff_t>(best));
  return true;
}

void FreeAll(std::vector<Mapping>& arrays, size_t& total) {
  for (const Mapping& m : arrays) platform::FreeZeroedBlock(m.block, m.bytes);
  arrays.clear();
  total = 0;
}

}  // namespace

void* dl_large_alloc(size_t bytes) {
  if (bytes < kLargeArray) return ::operator new(bytes);
  LargeArrays& a = TheLargeArrays();
  const std::lock_guard<std::mutex> held(a.lock);
  Mapping m{nullptr, bytes};
  if (!TakeFitting(a.ahead, a.ahead_bytes, bytes, m) && !TakeFitting(a.kept, a.kept_bytes, bytes, m)) {
    m.block = platform::AllocZeroedBlock(bytes);
    if (!m.block) throw std::bad_alloc();
  }
  a.live.push_back(m);
  return m.block;
}

void dl_large_free(void* block, size_t bytes) {
  if (!block) return;
  if (bytes < kLargeArray) {
    ::operator delete(block);
    return;
  }
  LargeArrays& a = TheLargeArrays();
  const std::lock_guard<std::mutex> held(a.lock);
  // Kept, it may yet be handed out again and given back for good.
  if (a.ahead_faults && a.ahead_faults->Fills(block)) a.ahead_faults.reset();
  Mapping m{block, bytes};
  for (size_t i = 0; i < a.live.size(); ++i)
    if (a.live[i].block == block) {
      m = a.live[i];
      a.live[i] = a.live.back();
      a.live.pop_back();
      break;
    }
  // Under the address sanitizer nothing is kept, as the pool keeps nothing.
  if (kPooled && m.keep && m.bytes <= kKeptBytes) {
    // The oldest kept go first to make room.
    while (!a.kept.empty() && (a.kept.size() == kKeptMappings || a.kept_bytes + m.bytes > kKeptBytes)) {
      platform::FreeZeroedBlock(a.kept.front().block, a.kept.front().bytes);
      a.kept_bytes -= a.kept.front().bytes;
      a.kept.erase(a.kept.begin());
    }
    a.kept.push_back(m);
    a.kept_bytes += m.bytes;
    return;
  }
  platform::FreeZeroedBlock(m.block, m.bytes);
}

void dl_large_not_kept(const void* block) {
  LargeArrays& a = TheLargeArrays();
  const std::lock_guard<std::mutex> held(a.lock);
  for (Mapping& m : a.live)
    if (m.block == block) m.keep = false;
}

size_t dl_large_kept_bytes() {
  LargeArrays& a = TheLargeArrays();
  const std::lock_guard<std::mutex> held(a.lock);
  return a.kept_bytes + a.ahead_bytes;
}

void dl_large_ahead(std::span<const size_t> sizes) {
  LargeArrays& a = TheLargeArrays();
  const std::lock_guard<std::mutex> held(a.lock);
  a.ahead_faults.reset();
  FreeAll(a.ahead, a.ahead_bytes);
  // Under the address sanitizer nothing is kept, as the pool keeps nothing.
  if (!kPooled) return;
  std::vector<platform::FaultsAside::Block> faulted;
  for (const size_t bytes : sizes) {
    if (bytes < kLargeArray) continue;
    void* block = platform::AllocZeroedBlock(bytes);
    if (!block) continue;  // a hint: the walk maps its own
    a.ahead.push_back(Mapping{block, bytes});
    a.ahead_bytes += bytes;
    faulted.push_back({block, bytes});
  }
  if (!faulted.empty()) a.ahead_faults = std::make_unique<platform::FaultsAside>(std::move(faulted));
}

void dl_large_release_kept(bool ahead) {
  {
    LargeArrays& a = TheLargeArrays();
    const std::lock_guard<std::mutex> held(a.lock);
    FreeAll(a.kept, a.kept_bytes);
    if (!ahead) {
      a.ahead_faults.reset();
      FreeAll(a.ahead, a.ahead_bytes);
    }
  }
  platform::ReturnFreeHeapPages();
}

DLPoolMemory dl_pool_memory() {
  const Pool& p = ThePool();
  DLPoolMemory m;
  m.chunk_bytes = static_cast<int64_t>(p.chunks.size() * kChunkBytes);
  m.live_bytes = p.live_bytes;
  m.free_bytes = p.free_bytes;
  m.large_bytes = p.large_bytes;
  return m;
}

}  // namespace krvn
