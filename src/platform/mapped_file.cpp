#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace krvn::platform {

namespace {

int OpenFlags(FileAccess access) {
  switch (access) {
    case FileAccess::kRead:
      return O_RDONLY | O_CLOEXEC;
    case FileAccess::kReadWrite:
      return O_RDWR | O_CLOEXEC;
    case FileAccess::kCreate:
      return O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC;
  }
  return -1;
}

}  // namespace

int OpenFileDescriptor(const std::string& nativePath, FileAccess access) {
  const int flags = OpenFlags(access);
  if (flags == -1) {
    errno = EINVAL;
    return -1;
  }
  int fd;
  do {
    fd = ::open(nativePath.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

void CloseFileDescriptor(int fd) { ::close(fd); }

bool DescriptorReadOnly(int fd) {
  const int mode = ::fcntl(fd, F_GETFL);
  return mode != -1 && (mode & O_ACCMODE) == O_RDONLY;
}

FileFacts DescribeFile(int fd) {
  struct stat st;
  FileFacts facts;
  if (::fstat(fd, &st) != 0) {
    facts.error = errno;
    return facts;
  }
  facts.regular = S_ISREG(st.st_mode);
  facts.size = st.st_size;
  return facts;
}

const uint8_t* MapFileForReading(int fd, size_t bytes) {
  if (bytes == 0) return nullptr;
  void* p = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd, 0);
  return p == MAP_FAILED ? nullptr : static_cast<const uint8_t*>(p);
}

void ReleaseFileView(const uint8_t* view, size_t bytes) {
  if (view) ::munmap(const_cast<uint8_t*>(view), bytes);
}

}  // namespace krvn::platform
