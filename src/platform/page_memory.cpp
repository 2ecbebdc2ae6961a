#include "platform/page_memory.h"

#include <sys/mman.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/threads.h"

namespace krvn::platform {

namespace {

constexpr size_t kLargePage = size_t{2} << 20;

size_t SystemPage() {
  const long sys = ::sysconf(_SC_PAGESIZE);
  return sys > 0 ? static_cast<size_t>(sys) : 4096;
}

// Fills in the block's pages front to back, a large page at a time between
// looks at stop; false where stop is set. Each page takes a write that
// leaves its byte as it is, a single locked instruction, so that a block
// being written meanwhile keeps what is written. Not asked of the system
// (MADV_POPULATE_WRITE): that holds the address space's lock through each
// large page, and a filler at idle priority preempted there kept the
// window's thread waiting in brk for the rest of its time slice, 12 ms
// each, 0.3-0.4 s of a first picture at ten million lines. A fault takes
// the lock of its own mapping alone.
bool PopulateWritable(void* block, size_t bytes, const std::atomic<bool>* stop) {
  auto* const base = static_cast<uint8_t*>(block);
  const size_t page = SystemPage();
  for (size_t at = 0; at < bytes; at += kLargePage) {
    if (stop && stop->load(std::memory_order_relaxed)) return false;
    const size_t end = std::min(bytes, at + kLargePage);
    for (size_t p = at; p < end; p += page) std::atomic_ref<uint8_t>(base[p]).fetch_or(0, std::memory_order_relaxed);
  }
  return true;
}

// The pages filled in aside are for work still to come: they take the
// processors only while the work of now leaves them idle. Beside it, on
// two processors, the fillers for the list to come (a gigabyte and more at
// ten million lines, where the system gives memory slowly) took half the
// first picture's processor time from its walk; at the lowest nice value
// the picture still came 0.3-0.5 s later than at this priority.
void FillAtLowestPriority() { (void)IdleThisThread(); }

}  // namespace

void* AllocZeroedBlock(size_t bytes) {
  if (bytes == 0) return nullptr;
  // Blocks of a few large pages and more are mapped with room to start on a
  // large-page boundary; the system may then back them by large pages, which
  // take one fault per 2 MiB instead of one per 4 KiB.
  const bool large = bytes >= 2 * kLargePage;
  const size_t mapped = large ? bytes + kLargePage : bytes;
  void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  if (!large) return p;
  const uintptr_t base = reinterpret_cast<uintptr_t>(p);
  const uintptr_t start = (base + kLargePage - 1) & ~(kLargePage - 1);
  const size_t head = start - base;
  const size_t tail = mapped - head - bytes;
  if (head > 0) ::munmap(p, head);
  if (tail > 0) ::munmap(reinterpret_cast<void*>(start + bytes), tail);
  ::madvise(reinterpret_cast<void*>(start), bytes, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(start);
}

void FreeZeroedBlock(void* block, size_t bytes) {
  if (block && bytes > 0) ::munmap(block, bytes);
}

void AdviseLargePages(void* block, size_t bytes) {
#if defined(MADV_HUGEPAGE)
  if (block && bytes > 0) (void)::madvise(block, bytes, MADV_HUGEPAGE);
#else
  (void)block;
  (void)bytes;
#endif
}

void FaultInBlock(void* block, size_t bytes) {
  // Below, another thread costs more than it takes.
  constexpr size_t kBytesPerThread = size_t{32} << 20;
  constexpr int kMostThreads = 8;
  if (!block || bytes == 0) return;
  const size_t page = SystemPage();
  auto* const base = static_cast<volatile uint8_t*>(block);
  RunOverBlockInParts(block, bytes, kBytesPerThread, kMostThreads, [&](size_t from, size_t to) {
    // A write a page's length apart meets every page of the part; the last
    // byte, the page it ends in.
    for (size_t at = from; at < to; at += page) base[at] = 0;
    base[to - 1] = 0;
  });
}

void FaultInBlockAside(void* block, size_t bytes) {
  if (!block || bytes == 0) return;
  try {
    std::thread([block, bytes] {
      FillAtLowestPriority();
      (void)PopulateWritable(block, bytes, nullptr);
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the pages are filled in as they are written.
  }
}

FaultsAside::FaultsAside(std::vector<Block> blocks) : blocks_(std::move(blocks)) {
  try {
    thread_ = std::thread([this] {
      FillAtLowestPriority();
      for (const Block& b : blocks_)
        if (b.block && !PopulateWritable(b.block, b.bytes, &stop_)) return;
    });
  } catch (const std::system_error&) {
    // No thread to be had: the pages are filled in as they are written.
  }
}

void FaultsAside::Stop() {
  stop_.store(true, std::memory_order_relaxed);
  if (thread_.joinable()) thread_.join();
}

bool FaultsAside::Fills(const void* block) const {
  return std::any_of(blocks_.begin(), blocks_.end(), [block](const Block& b) { return b.block == block; });
}

void ReturnFreeHeapPages() {
#if defined(__GLIBC__)
  (void)::malloc_trim(0);
#endif
}

}  // namespace krvn::platform
