#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>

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

void PrefaultFileView(const uint8_t* view, size_t bytes) {
#if defined(MADV_POPULATE_READ)
  if (view && bytes > 0) (void)::madvise(const_cast<uint8_t*>(view), bytes, MADV_POPULATE_READ);
#else
  (void)view;
  (void)bytes;
#endif
}

void DropFileViewPages(const uint8_t* view, size_t bytes) {
  // The view is shared and read-only: no page of it holds bytes of its own
  // that dropping it could lose.
  if (view && bytes > 0) ::madvise(const_cast<uint8_t*>(view), bytes, MADV_DONTNEED);
}

}  // namespace krvn::platform
