#include "platform/page_memory.h"

#include <sys/mman.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdint>

namespace krvn::platform {

namespace {

constexpr size_t kLargePage = size_t{2} << 20;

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

void ReturnFreeHeapPages() {
#if defined(__GLIBC__)
  (void)::malloc_trim(0);
#endif
}

}  // namespace krvn::platform
