#include "files/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/file_io.h"
#include "platform/paths.h"

namespace krvn {

namespace {

std::string NativeFolderOf(const std::string& native) {
  const size_t slash = native.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : native.substr(0, slash);
}

}  // namespace

AtomicFileWriter::~AtomicFileWriter() { Abandon(); }

int AtomicFileWriter::Open(const std::string& target) {
  Abandon();
  targetNative_ = platform::ToNativePath(target);
  struct stat st;
  mode_ = ::stat(targetNative_.c_str(), &st) == 0 ? static_cast<int32_t>(st.st_mode & 07777) : -1;
  std::string pattern = targetNative_ + ".XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const int fd = ::mkostemp(buf.data(), O_CLOEXEC);
  if (fd < 0) return platform::WinErrorForPath(errno, target);
  fd_ = fd;
  tempNative_ = buf.data();
  // mkostemp makes the file private; a new target gets the usual mode.
  if (mode_ >= 0) {
    ::fchmod(fd_, static_cast<mode_t>(mode_));
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
  }
  return 0;
}

bool AtomicFileWriter::DiskFull() const { return lastError_ == platform::kErrDiskFull; }

int AtomicFileWriter::Write(const void* data, int64_t n) {
  if (fd_ < 0) return platform::kErrInvalidHandle;
  const platform::IoResult r = platform::WriteFull(fd_, data, static_cast<size_t>(n));
  return r.error == 0 ? 0 : Fail(platform::WinErrorFromErrno(r.error));
}

int AtomicFileWriter::CopyFrom(int sourceFd, int64_t n) {
  if (fd_ < 0) return platform::kErrInvalidHandle;
  int64_t left = n;
  bool kernel = true;
  std::vector<char> buf;
  while (n < 0 || left > 0) {
    const size_t want = static_cast<size_t>(n < 0 ? (int64_t{1} << 30) : std::min<int64_t>(left, int64_t{1} << 30));
    ssize_t got = -1;
    if (kernel) {
      got = ::copy_file_range(sourceFd, nullptr, fd_, nullptr, want, 0);
      if (got < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
        kernel = false;
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
    } else {
      if (buf.empty()) buf.resize(1 << 20);
      got = platform::ReadSome(sourceFd, buf.data(), std::min(want, buf.size()));
      if (got > 0) {
        if (const int e = Write(buf.data(), got); e != 0) return e;
      }
    }
    if (got < 0) return Fail(platform::WinErrorFromErrno(errno));
    if (got == 0) return n < 0 ? 0 : Fail(platform::kErrHandleEof);
    left -= got;
  }
  return 0;
}

int AtomicFileWriter::Commit() {
  if (fd_ < 0) return platform::kErrInvalidHandle;
  if (::fsync(fd_) != 0) return Fail(platform::WinErrorFromErrno(errno));
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    const int e = errno;
    ::unlink(tempNative_.c_str());
    tempNative_.clear();
    return Fail(platform::WinErrorFromErrno(e));
  }
  if (::rename(tempNative_.c_str(), targetNative_.c_str()) != 0) {
    const int e = errno;
    ::unlink(tempNative_.c_str());
    tempNative_.clear();
    return Fail(platform::WinErrorFromErrno(e));
  }
  tempNative_.clear();
  // The new name lasts only once the folder is on the disk too; some file
  // systems cannot flush a folder, and the file is in place by then.
  const int dir = ::open(NativeFolderOf(targetNative_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return 0;
}

void AtomicFileWriter::Abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!tempNative_.empty()) ::unlink(tempNative_.c_str());
  tempNative_.clear();
}

int CopyFileAtomic(const std::string& source, const std::string& target) {
  const platform::FileDescriptor in = platform::OpenFile(platform::ToNativePath(source), O_RDONLY | O_CLOEXEC);
  if (!in.valid()) return platform::WinErrorForPath(errno, source);
  struct stat st;
  if (::fstat(in.get(), &st) != 0) return platform::WinErrorFromErrno(errno);
  if (S_ISDIR(st.st_mode)) return platform::kErrAccessDenied;
  AtomicFileWriter out;
  if (const int e = out.Open(target); e != 0) return e;
  if (const int e = out.CopyFrom(in.get(), -1); e != 0) return e;
  return out.Commit();
}

}  // namespace krvn
