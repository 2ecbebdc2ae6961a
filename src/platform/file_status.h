// What the file system says of a file without opening or reading it: its
// kind, size, permissions, identity and times, in the program's own types.
#pragma once

#include <cstdint>
#include <string>

namespace krvn::platform {

enum class FileKind { Regular, Folder, Other };

// A time stamp of the file system: seconds and nanoseconds since 1970 (UTC).
struct FileTime {
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
  bool operator==(const FileTime&) const = default;
};

struct FileStatus {
  FileKind kind = FileKind::Other;
  int permissions = 0;  // the bits 07777
  int64_t size = 0;
  // Which file it is: two names with the same device and number are one file.
  uint64_t device = 0;
  uint64_t number = 0;
  FileTime modified;  // the content's last change
  FileTime changed;   // the last change of content or attributes

  bool IsRegular() const { return kind == FileKind::Regular; }
  bool IsFolder() const { return kind == FileKind::Folder; }
  // The write bit of the file's owner.
  bool OwnerMayWrite() const { return (permissions & 0200) != 0; }
  bool SameFileAs(const FileStatus& o) const { return device == o.device && number == o.number; }
};

// stat(2) of a path, following a symbolic link; 0 or the errno.
int StatusOfPath(const std::string& nativePath, FileStatus& out);
// The same of the link itself (lstat(2)); a link is of kind Other.
int StatusOfLink(const std::string& nativePath, FileStatus& out);
// fstat(2) of an open descriptor; 0 or the errno.
int StatusOfFile(int fd, FileStatus& out);

}  // namespace krvn::platform
