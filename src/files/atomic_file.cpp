#include "files/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/directory_list.h"
#include "platform/file_io.h"
#include "platform/file_lock.h"
#include "platform/file_status.h"
#include "platform/paths.h"
#include "platform/user_account.h"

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
  if (!platform::SystemRandom(&v, sizeof v))
    v = static_cast<uint64_t>(platform::ProcessId()) * 2654435761u ^ static_cast<uint64_t>(std::time(nullptr));
  for (char& c : out) {
    c = kChars[v % (sizeof kChars - 1)];
    v /= sizeof kChars - 1;
  }
  return out;
}

// Gives an open file a hidden temporary name beside the target; 0 or errno.
int LinkUnder(int fd, const std::string& targetNative, std::string& linked) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = TempPrefix(targetNative) + RandomPart();
    const int e = platform::LinkOpenFile(fd, name);
    if (e == 0) {
      linked = name;
      return 0;
    }
    if (e != EEXIST) return e;
  }
  return EEXIST;
}

void SyncFolderOf(const std::string& native) {
  // The new name lasts only once the folder is on the disk too; some file
  // systems cannot flush a folder, and the file is in place by then.
  platform::FlushFolder(NativeFolderOf(native));
}

void RemoveStaleTemps(const std::string& targetNative) {
  const std::string folder = NativeFolderOf(targetNative);
  const std::string prefix = TempStem(targetNative);
  std::vector<std::string> names;
  if (platform::ListFolder(folder, names) != 0) return;
  std::vector<std::string> stale;
  for (const std::string& name : names) {
    if (name.size() != prefix.size() + kTempRandom || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string full = (folder == "/" ? std::string() : folder) + "/" + name;
    // Only a plain file of ours whose writer no longer holds it.
    const platform::FileDescriptor fd = platform::OpenFile(full, platform::FileAccess::Read,
                                                           platform::kOpenNoFollow | platform::kOpenNonBlocking);
    if (!fd.valid()) continue;
    platform::FileStatus st;
    if (platform::StatusOfFile(fd.get(), st) == 0 && st.IsRegular() && platform::TryExclusiveLock(fd.get()))
      stale.push_back(full);
  }
  for (const std::string& f : stale) platform::RemoveNativeFile(f);
}

}  // namespace

AtomicFileWriter::~AtomicFileWriter() { Abandon(); }

int AtomicFileWriter::Open(const std::string& target) {
  Abandon();
  lastError_ = 0;
  targetNative_ = platform::ToNativePath(target);
  RemoveStaleTemps(targetNative_);
  platform::FileStatus st;
  mode_ = platform::StatusOfPath(targetNative_, st) == 0 ? static_cast<int32_t>(st.permissions) : -1;
  const int mode = mode_ >= 0 ? mode_ : 0666 & ~platform::CreationMask();
  platform::FileDescriptor fd = platform::OpenUnnamedFile(NativeFolderOf(targetNative_), 0600);
  unnamed_ = fd.valid();
  if (!unnamed_) {
    // No unnamed files here: a hidden name, held locked while it lives.
    std::string pattern = TempPrefix(targetNative_) + "XXXXXX";
    fd = platform::CreateUniqueFile(pattern);
    if (!fd.valid()) return platform::WinErrorForPath(errno, target);
    tempNative_ = pattern;
  }
  fd_ = fd.release();
  platform::TryExclusiveLock(fd_);
  platform::SetDescriptorPermissions(fd_, mode);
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
    int64_t got = -1;
    if (kernel) {
      got = platform::CopyFileRange(sourceFd, fd_, want);
      if (got < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
        kernel = false;
        continue;
      }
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
  if (const int e = platform::FlushToDisk(fd_); e != 0) return Fail(platform::WinErrorFromErrno(e));
  if (unnamed_) {
    // Named only now that it is whole, and renamed over the target at once.
    if (const int e = LinkUnder(fd_, targetNative_, tempNative_); e != 0) return Fail(platform::WinErrorFromErrno(e));
  }
  const int fd = fd_;
  fd_ = -1;
  if (const int e = platform::CloseDescriptor(fd); e != 0) {
    platform::RemoveNativeFile(tempNative_);
    tempNative_.clear();
    return Fail(platform::WinErrorFromErrno(e));
  }
  if (std::rename(tempNative_.c_str(), targetNative_.c_str()) != 0) {
    const int e = errno;
    platform::RemoveNativeFile(tempNative_);
    tempNative_.clear();
    return Fail(platform::WinErrorFromErrno(e));
  }
  tempNative_.clear();
  SyncFolderOf(targetNative_);
  return 0;
}

void AtomicFileWriter::Abandon() {
  if (fd_ >= 0) platform::CloseDescriptor(fd_);
  fd_ = -1;
  unnamed_ = false;
  if (!tempNative_.empty()) platform::RemoveNativeFile(tempNative_);
  tempNative_.clear();
}

int CopyFileAtomic(const std::string& source, const std::string& target) {
  const platform::FileDescriptor in = platform::OpenFile(platform::ToNativePath(source), platform::FileAccess::Read);
  if (!in.valid()) return platform::WinErrorForPath(errno, source);
  platform::FileStatus st;
  if (const int e = platform::StatusOfFile(in.get(), st); e != 0) return platform::WinErrorFromErrno(e);
  if (st.IsFolder()) return platform::kErrAccessDenied;
  AtomicFileWriter out;
  if (const int e = out.Open(target); e != 0) return e;
  if (const int e = out.CopyFrom(in.get(), -1); e != 0) return e;
  return out.Commit();
}

int LinkOrCopyAtomic(const std::string& source, const std::string& target) {
  const std::string sourceNative = platform::ToNativePath(source);
  const std::string targetNative = platform::ToNativePath(target);
  RemoveStaleTemps(targetNative);
  const platform::FileDescriptor in = platform::OpenFile(sourceNative, platform::FileAccess::Read);
  if (!in.valid()) return platform::WinErrorForPath(errno, source);
  platform::FileStatus st;
  if (const int e = platform::StatusOfFile(in.get(), st); e != 0) return platform::WinErrorFromErrno(e);
  if (st.IsFolder()) return platform::kErrAccessDenied;
  if (NativeFolderOf(sourceNative) == NativeFolderOf(targetNative)) {
    std::string linked;
    if (LinkUnder(in.get(), targetNative, linked) == 0) {
      if (std::rename(linked.c_str(), targetNative.c_str()) == 0) {
        // A target that is already this file (the backup a failed save
        // linked) leaves rename nothing to do, and the hidden name stays.
        platform::FileStatus left;
        if (platform::StatusOfLink(linked, left) == 0) platform::RemoveNativeFile(linked);
        SyncFolderOf(targetNative);
        return 0;
      }
      platform::RemoveNativeFile(linked);
    }
  }
  return CopyFileAtomic(source, target);
}

void RemoveStaleTempFiles(const std::string& target) { RemoveStaleTemps(platform::ToNativePath(target)); }

}  // namespace krvn
