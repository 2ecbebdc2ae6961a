#include "platform/file_io.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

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

FileDescriptor OpenFile(const std::string& nativePath, int flags, int mode) {
  for (;;) {
    const int fd = ::open(nativePath.c_str(), flags, static_cast<mode_t>(mode));
    if (fd >= 0 || errno != EINTR) return FileDescriptor(fd);
  }
}

FileDescriptor OpenFile(const std::string& nativePath, FileAccess access, unsigned options, int mode) {
  int flags = access == FileAccess::Read ? O_RDONLY : access == FileAccess::Write ? O_WRONLY : O_RDWR;
  if (options & kOpenCreate) flags |= O_CREAT;
  if (options & kOpenTruncate) flags |= O_TRUNC;
  if (options & kOpenExclusive) flags |= O_EXCL;
  if (options & kOpenNonBlocking) flags |= O_NONBLOCK;
  if (options & kOpenNoFollow) flags |= O_NOFOLLOW;
  if (!(options & kOpenInheritable)) flags |= O_CLOEXEC;
  return OpenFile(nativePath, flags, mode);
}

bool FlagsAskForWriting(int flags) { return (flags & O_ACCMODE) != O_RDONLY; }

int WithCloseOnExec(int flags) { return flags | O_CLOEXEC; }

int CloseDescriptor(int fd) { return ::close(fd) == 0 ? 0 : errno; }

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

int64_t ReadSome(int fd, void* buf, size_t n) {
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
    const int64_t k = ReadSome(fd, chunk, sizeof chunk);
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

// ---- positions, flushes and room ----------------------------------------------------

int SeekTo(int fd, int64_t pos) { return ::lseek(fd, static_cast<off_t>(pos), SEEK_SET) < 0 ? errno : 0; }

void ClearNonBlocking(int fd) {
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
}

int FlushToDisk(int fd) { return ::fsync(fd) == 0 ? 0 : errno; }

int FlushDataToDisk(int fd) { return ::fdatasync(fd) == 0 ? 0 : errno; }

int SetFileSize(int fd, int64_t size) { return ::ftruncate(fd, static_cast<off_t>(size)) == 0 ? 0 : errno; }

void FlushFolder(const std::string& nativeFolder) {
  if (FileDescriptor dir = OpenFile(nativeFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir.valid())
    ::fsync(dir.get());
}

int ReserveFileSpace(int fd, int64_t size) {
  return ::fallocate(fd, 0, 0, static_cast<off_t>(size)) == 0 ? 0 : errno;
}

int64_t CopyFileRange(int fromFd, int toFd, size_t n) {
  for (;;) {
    const ssize_t k = ::copy_file_range(fromFd, nullptr, toFd, nullptr, n, 0);
    if (k >= 0 || errno != EINTR) return k;
  }
}

// ---- names and permissions ---------------------------------------------------------

int RemoveNativeFile(const std::string& nativePath) { return ::unlink(nativePath.c_str()) == 0 ? 0 : errno; }

int SetPermissions(const std::string& nativePath, int permissions) {
  return ::chmod(nativePath.c_str(), static_cast<mode_t>(permissions)) == 0 ? 0 : errno;
}

int SetDescriptorPermissions(int fd, int permissions) {
  return ::fchmod(fd, static_cast<mode_t>(permissions)) == 0 ? 0 : errno;
}

int CreationMask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<int>(mask);
}

FileDescriptor CreateUniqueFile(std::string& pattern, int suffixLength, bool closeOnExec) {
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const int fd = ::mkostemps(buf.data(), suffixLength, closeOnExec ? O_CLOEXEC : 0);
  if (fd >= 0) pattern.assign(buf.data(), pattern.size());
  return FileDescriptor(fd);
}

FileDescriptor OpenUnnamedFile(const std::string& nativeFolder, int mode) {
  return FileDescriptor(::open(nativeFolder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, static_cast<mode_t>(mode)));
}

int LinkOpenFile(int fd, const std::string& nativePath) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, nativePath.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

bool SystemRandom(void* buf, size_t n) { return ::getentropy(buf, n) == 0; }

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
  FlushFolder(FolderOf(nativeTarget));
  return 0;
}

}  // namespace krvn::platform
