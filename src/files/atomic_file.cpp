#include "files/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>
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

std::string NativeNameOf(const std::string& native) {
  const size_t slash = native.rfind('/');
  return slash == std::string::npos ? native : native.substr(slash + 1);
}

constexpr const char* kTempMark = ".krvntmp-";
constexpr size_t kTempRandom = 6;

// The hidden name's start without its folder: ".NAME.krvntmp-", with NAME
// cut where the whole name would pass the file system's 255 bytes (a long
// drawing name still gets its temporary file).
std::string TempStem(const std::string& targetNative) {
  constexpr size_t kNameMax = 255;
  std::string name = NativeNameOf(targetNative);
  const size_t room = kNameMax - 1 - std::char_traits<char>::length(kTempMark) - kTempRandom;
  if (name.size() > room) name.resize(room);
  return "." + name + kTempMark;
}

// The stem in the target's folder; the random part follows.
std::string TempPrefix(const std::string& targetNative) {
  const std::string folder = NativeFolderOf(targetNative);
  return (folder == "/" ? std::string() : folder) + "/" + TempStem(targetNative);
}

std::string RandomPart() {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string out(kTempRandom, 'A');
  uint64_t v = 0;
  if (::getentropy(&v, sizeof v) != 0) v = static_cast<uint64_t>(::getpid()) * 2654435761u ^ static_cast<uint64_t>(::time(nullptr));
  for (char& c : out) {
    c = kChars[v % (sizeof kChars - 1)];
    v /= sizeof kChars - 1;
  }
  return out;
}

// Gives an open file a hidden temporary name beside the target; 0 or errno.
int LinkUnder(int fd, const std::string& targetNative, std::string& linked) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = TempPrefix(targetNative) + RandomPart();
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      linked = name;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

void SyncFolderOf(const std::string& native) {
  // The new name lasts only once the folder is on the disk too; some file
  // systems cannot flush a folder, and the file is in place by then.
  const int dir = ::open(NativeFolderOf(native).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

void RemoveStaleTemps(const std::string& targetNative) {
  const std::string folder = NativeFolderOf(targetNative);
  const std::string prefix = TempStem(targetNative);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> stale;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name.size() != prefix.size() + kTempRandom || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string full = (folder == "/" ? std::string() : folder) + "/" + name;
    // Only a plain file of ours whose writer no longer holds it.
    const int fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) stale.push_back(full);
    ::close(fd);
  }
  ::closedir(dir);
  for (const std::string& f : stale) ::unlink(f.c_str());
}

}  // namespace

AtomicFileWriter::~AtomicFileWriter() { Abandon(); }

int AtomicFileWriter::Open(const std::string& target) {
  Abandon();
  lastError_ = 0;
  targetNative_ = platform::ToNativePath(target);
  RemoveStaleTemps(targetNative_);
  struct stat st;
  mode_ = ::stat(targetNative_.c_str(), &st) == 0 ? static_cast<int32_t>(st.st_mode & 07777) : -1;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const mode_t mode = mode_ >= 0 ? static_cast<mode_t>(mode_) : static_cast<mode_t>(0666 & ~mask);
  int fd = ::open(NativeFolderOf(targetNative_).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  unnamed_ = fd >= 0;
  if (!unnamed_) {
    // No unnamed files here: a hidden name, held locked while it lives.
    std::string pattern = TempPrefix(targetNative_) + "XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0) return platform::WinErrorForPath(errno, target);
    tempNative_ = buf.data();
  }
  fd_ = fd;
  ::flock(fd_, LOCK_EX | LOCK_NB);
  ::fchmod(fd_, mode);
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
  if (unnamed_) {
    // Named only now that it is whole, and renamed over the target at once.
    if (const int e = LinkUnder(fd_, targetNative_, tempNative_); e != 0) return Fail(platform::WinErrorFromErrno(e));
  }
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
  SyncFolderOf(targetNative_);
  return 0;
}

void AtomicFileWriter::Abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  unnamed_ = false;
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

int LinkOrCopyAtomic(const std::string& source, const std::string& target) {
  const std::string sourceNative = platform::ToNativePath(source);
  const std::string targetNative = platform::ToNativePath(target);
  RemoveStaleTemps(targetNative);
  const platform::FileDescriptor in = platform::OpenFile(sourceNative, O_RDONLY | O_CLOEXEC);
  if (!in.valid()) return platform::WinErrorForPath(errno, source);
  struct stat st;
  if (::fstat(in.get(), &st) != 0) return platform::WinErrorFromErrno(errno);
  if (S_ISDIR(st.st_mode)) return platform::kErrAccessDenied;
  if (NativeFolderOf(sourceNative) == NativeFolderOf(targetNative)) {
    std::string linked;
    if (LinkUnder(in.get(), targetNative, linked) == 0) {
      if (::rename(linked.c_str(), targetNative.c_str()) == 0) {
        SyncFolderOf(targetNative);
        return 0;
      }
      ::unlink(linked.c_str());
    }
  }
  return CopyFileAtomic(source, target);
}

void RemoveStaleTempFiles(const std::string& target) { RemoveStaleTemps(platform::ToNativePath(target)); }

}  // namespace krvn
