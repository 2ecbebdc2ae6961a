#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/threads.h"

namespace krvn::platform {

bool DescriptorReadOnly(int fd) {
  const int mode = ::fcntl(fd, F_GETFL);
  return mode != -1 && (mode & O_ACCMODE) == O_RDONLY;
}

const uint8_t* MapFileForReading(int fd, size_t bytes) {
  if (bytes == 0) return nullptr;
  void* p = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd, 0);
  return p == MAP_FAILED ? nullptr : static_cast<const uint8_t*>(p);
}

void ReleaseFileView(const uint8_t* view, size_t bytes) {
  if (view) ::munmap(const_cast<uint8_t*>(view), bytes);
}

namespace {

// Keeps the reads of TouchPages from being left out.
volatile uint8_t TouchSink = 0;

// One read in every page of the system: a read that faults has the kernel
// map the cached pages around it too, so most cost no fault.
void TouchPages(const uint8_t* from, const uint8_t* to, size_t page) {
  uint8_t sum = 0;
  for (const volatile uint8_t* p = from; p < to; p += page) sum = static_cast<uint8_t>(sum + *p);
  TouchSink = static_cast<uint8_t>(TouchSink + sum);
}

// Below, another thread costs more than it takes.
constexpr size_t kBytesPerToucher = size_t{64} << 20;
constexpr int kMostTouchers = 4;

}  // namespace

void PrefaultFileView(const uint8_t* view, size_t bytes) {
  if (!view || bytes == 0) return;
  const long sys = ::sysconf(_SC_PAGESIZE);
  const size_t page = sys > 0 ? static_cast<size_t>(sys) : 4096;
  // Read by hand, not asked of the kernel (MADV_POPULATE_READ): the kernel
  // takes every page on its own there, where a fault maps all the cached
  // pages around it at once, and faults in parts of the view run side by
  // side, which the kernel's fill does not.
  RunOverBlockInParts(view, bytes, kBytesPerToucher, kMostTouchers,
                      [&](size_t from, size_t to) { TouchPages(view + from, view + to, page); });
}

void DropFileViewPages(const uint8_t* view, size_t bytes) {
  // The view is shared and read-only: no page of it holds bytes of its own
  // that dropping it could lose.
  if (view && bytes > 0) ::madvise(const_cast<uint8_t*>(view), bytes, MADV_DONTNEED);
}

}  // namespace krvn::platform
