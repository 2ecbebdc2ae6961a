#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace krvn::platform {

int WinErrorFromErrno(int err) {
  switch (err) {
    case 0: return kErrSuccess;
    case ENOENT: return kErrFileNotFound;
    case ENOTDIR: return kErrPathNotFound;
    case EMFILE:
    case ENFILE: return kErrTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR: return kErrAccessDenied;
    case EBADF: return kErrInvalidHandle;
    case ENOMEM: return kErrNotEnoughMemory;
    case ENXIO:
    case ENODEV: return kErrInvalidDrive;
    case EROFS: return kErrWriteProtect;
    case ESPIPE: return kErrSeek;
    case EIO: return kErrGenFailure;
    case ETXTBSY: return kErrSharingViolation;
    case EAGAIN: return kErrLockViolation;
    case EFBIG:
    case ENOSPC:
    case EDQUOT: return kErrDiskFull;
    case EEXIST: return kErrFileExists;
    case EINVAL: return kErrInvalidParameter;
    case EPIPE: return kErrBrokenPipe;
    case EILSEQ: return kErrInvalidName;
    case ENOTEMPTY: return kErrDirNotEmpty;
    case EBUSY: return kErrBusy;
    case ENAMETOOLONG: return kErrFilenameTooLong;
    case ENOSYS:
    case EOPNOTSUPP: return kErrNotSupported;
    default: return kErrGenFailure;
  }
}

// ---- the owned descriptor ------------------------------------------------------

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) reset(other.release());
  return *this;
}

int FileDescriptor::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void FileDescriptor::reset(int fd) {
  if (fd_ >= 0) {
    const int saved = errno;
    ::close(fd_);
    errno = saved;
  }
  fd_ = fd;
}

int FileDescriptor::close() {
  if (fd_ < 0) return 0;
  // Linux frees the descriptor even when close fails, so it is never retried.
  const int rc = ::close(release());
  return rc == 0 ? 0 : errno;
}

FileDescriptor OpenFile(const std::string& nativePath, int flags, mode_t mode) {
  for (;;) {
    const int fd = ::open(nativePath.c_str(), flags, mode);
    if (fd >= 0 || errno != EINTR) return FileDescriptor(fd);
  }
}

// ---- transfers -------------------------------------------------------------------

namespace {

// Calls step(done) until n bytes are moved; step returns what one system call
// moved. A call that moves nothing ends the transfer (the end of a file).
template <typename Step>
IoResult Transfer(size_t n, Step step) {
  IoResult r;
  while (static_cast<size_t>(r.bytes) < n) {
    const ssize_t k = step(static_cast<size_t>(r.bytes));
    if (k < 0) {
      if (errno == EINTR) continue;
      r.error = errno;
      break;
    }
    if (k == 0) break;
    r.bytes += k;
  }
  return r;
}

IoResult WriteResult(IoResult r, size_t n) {
  if (static_cast<size_t>(r.bytes) < n && r.error == 0) r.error = EIO;
  return r;
}

}  // namespace

ssize_t ReadSome(int fd, void* buf, size_t n) {
  for (;;) {
    const ssize_t k = ::read(fd, buf, n);
    if (k >= 0 || errno != EINTR) return k;
  }
}

IoResult ReadFullAt(int fd, void* buf, size_t n, int64_t pos) {
  auto* p = static_cast<char*>(buf);
  return Transfer(n, [&](size_t done) {
    return ::pread(fd, p + done, n - done, static_cast<off_t>(pos + static_cast<int64_t>(done)));
  });
}

int ReadToEnd(int fd, std::string& out, int64_t maxBytes) {
  out.clear();
  char chunk[65536];
  for (;;) {
    const ssize_t k = ReadSome(fd, chunk, sizeof chunk);
    if (k < 0) {
      const int e = errno;
      out.clear();
      return e;
    }
    if (k == 0) return 0;
    if (static_cast<int64_t>(out.size()) + k > maxBytes) {
      out.clear();
      return ENOMEM;
    }
    out.append(chunk, static_cast<size_t>(k));
  }
}

IoResult WriteFull(int fd, const void* buf, size_t n) {
  const auto* p = static_cast<const char*>(buf);
  return WriteResult(Transfer(n, [&](size_t done) { return ::write(fd, p + done, n - done); }), n);
}

IoResult WriteFullAt(int fd, const void* buf, size_t n, int64_t pos) {
  const auto* p = static_cast<const char*>(buf);
  return WriteResult(Transfer(n,
                              [&](size_t done) {
                                return ::pwrite(fd, p + done, n - done,
                                                static_cast<off_t>(pos + static_cast<int64_t>(done)));
                              }),
                     n);
}

// ---- replacing a file --------------------------------------------------------------

namespace {

std::string FolderOf(const std::string& nativePath) {
  const auto slash = nativePath.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return nativePath.substr(0, slash);
}

int Failed(int err, const std::string& tmp) {
  ::unlink(tmp.c_str());
  return err;
}

}  // namespace

int ReplaceFile(const std::string& nativeTarget, std::string_view data) {
  const std::string tmp = nativeTarget + ".krvn-tmp";
  FileDescriptor fd = OpenFile(tmp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC);
  if (!fd.valid()) return errno;
  if (const IoResult w = WriteFull(fd.get(), data.data(), data.size()); w.error != 0) {
    fd.reset();
    return Failed(w.error, tmp);
  }
  // The replacement keeps the target's permissions.
  struct stat st;
  if (::stat(nativeTarget.c_str(), &st) == 0) ::fchmod(fd.get(), st.st_mode & 07777);
  // On the disk before it takes the target's name: after a crash the name
  // holds the old content or the new, never a file cut short.
  if (::fsync(fd.get()) != 0) {
    const int e = errno;
    fd.reset();
    return Failed(e, tmp);
  }
  if (const int e = fd.close(); e != 0) return Failed(e, tmp);
  if (::rename(tmp.c_str(), nativeTarget.c_str()) != 0) return Failed(errno, tmp);
  // The new name is in the folder's data; some file systems cannot flush a
  // folder, and the file is in place by now, so that failure is not one.
  if (FileDescriptor dir = OpenFile(FolderOf(nativeTarget), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      dir.valid())
    ::fsync(dir.get());
  return 0;
}

}  // namespace krvn::platform
