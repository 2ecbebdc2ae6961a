#include "platform/file_status.h"

#include <sys/stat.h>

#include <cerrno>

namespace krvn::platform {

namespace {

FileStatus FromStat(const struct stat& st) {
  FileStatus s;
  s.kind = S_ISREG(st.st_mode) ? FileKind::Regular : S_ISDIR(st.st_mode) ? FileKind::Folder : FileKind::Other;
  s.permissions = static_cast<int>(st.st_mode & 07777);
  s.size = static_cast<int64_t>(st.st_size);
  s.device = static_cast<uint64_t>(st.st_dev);
  s.number = static_cast<uint64_t>(st.st_ino);
  s.modified = {static_cast<int64_t>(st.st_mtim.tv_sec), static_cast<int64_t>(st.st_mtim.tv_nsec)};
  s.changed = {static_cast<int64_t>(st.st_ctim.tv_sec), static_cast<int64_t>(st.st_ctim.tv_nsec)};
  return s;
}

}  // namespace

int StatusOfPath(const std::string& nativePath, FileStatus& out) {
  struct stat st;
  if (::stat(nativePath.c_str(), &st) != 0) return errno;
  out = FromStat(st);
  return 0;
}

int StatusOfLink(const std::string& nativePath, FileStatus& out) {
  struct stat st;
  if (::lstat(nativePath.c_str(), &st) != 0) return errno;
  out = FromStat(st);
  return 0;
}

int StatusOfFile(int fd, FileStatus& out) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return errno;
  out = FromStat(st);
  return 0;
}

}  // namespace krvn::platform
