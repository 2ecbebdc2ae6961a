#include "platform/writable_file_view.h"

#include <sys/mman.h>

namespace krvn::platform {

uint8_t* MapFileForWriting(int fd, size_t bytes) {
  if (bytes == 0) return nullptr;
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
}

void ReleaseWritableView(uint8_t* view, size_t bytes) {
  if (view) ::munmap(view, bytes);
}

}  // namespace krvn::platform
