#include "platform/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <vector>

#include "platform/cp1252.h"

namespace krvn::platform {

namespace {

// Case folding for name comparison: ASCII and the Latin letters of UTF-8 alike,
// through the Windows-1252 form of the name.
unsigned char FoldByte(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
  if (c == 0x9A || c == 0x9C || c == 0x9E) return static_cast<unsigned char>(c - 16);
  if (c == 0xFF) return 0x9F;
  return c;
}

bool SameNameIgnoringCase(const std::string& nativeA, const std::string& nativeB) {
  const std::string a = Utf8ToCp1252(nativeA);
  const std::string b = Utf8ToCp1252(nativeB);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldByte(static_cast<unsigned char>(a[i])) != FoldByte(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool NativeExists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

// The entry of folder dir whose name matches name without regard to case;
// an exact match is preferred, then the first match in name order.
bool FindEntry(const std::string& dir, const std::string& name, std::string& found) {
  const std::string probe = (dir.empty() ? std::string(".") : dir);
  if (NativeExists((dir.empty() ? std::string() : (dir == "/" ? dir : dir + "/")) + name)) {
    found = name;
    return true;
  }
  DIR* d = ::opendir(probe.c_str());
  if (!d) return false;
  bool ok = false;
  std::string best;
  while (dirent* e = ::readdir(d)) {
    const std::string entry = e->d_name;
    if (entry == "." || entry == "..") continue;
    if (SameNameIgnoringCase(entry, name) && (!ok || entry < best)) {
      best = entry;
      ok = true;
    }
  }
  ::closedir(d);
  if (ok) found = best;
  return ok;
}

}  // namespace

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

int WinErrorForPath(int err, std::string_view programPath) {
  if (err != ENOENT) return WinErrorFromErrno(err);
  // A missing folder on the way is "path not found", a missing last name "file not found".
  std::string p = ToBackslashes(programPath);
  while (!p.empty() && p.back() == '\\') p.pop_back();
  const auto slash = p.rfind('\\');
  if (slash == std::string::npos) return kErrFileNotFound;
  const std::string parent = p.substr(0, slash + 1);
  return FolderExists(parent) ? kErrFileNotFound : kErrPathNotFound;
}

std::string ToBackslashes(std::string_view path) {
  std::string s(path);
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

std::string ToNativePath(std::string_view programPath) {
  std::string p = ToBackslashes(programPath);
  std::string root;
  size_t pos = 0;
  if (p.size() >= 2 && p[1] == ':' &&
      ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'))) {
    // Drives map onto the root; "C:" alone or "C:name" is taken from the root too.
    root = "/";
    pos = 2;
  } else if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') {
    root = "//";
    pos = 2;
  } else if (!p.empty() && p[0] == '\\') {
    root = "/";
    pos = 1;
  }
  std::vector<std::string> parts;
  while (pos <= p.size()) {
    const size_t next = p.find('\\', pos);
    const size_t end = next == std::string::npos ? p.size() : next;
    if (end > pos) parts.push_back(Cp1252ToUtf8(std::string_view(p).substr(pos, end - pos)));
    if (next == std::string::npos) break;
    pos = next + 1;
  }
  const bool trailing = !p.empty() && p.back() == '\\' && !parts.empty();

  std::string dir = root;  // "" means the current folder
  bool resolving = root != "//";  // network names are not walked
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string name = parts[i];
    if (resolving && name != "." && name != "..") {
      std::string found;
      if (FindEntry(dir, name, found))
        name = found;
      else
        resolving = false;
    }
    if (!dir.empty() && dir.back() != '/') dir += '/';
    dir += name;
  }
  if (dir.empty()) dir = ".";
  if (trailing && dir.back() != '/') dir += '/';
  return dir;
}

std::string FromNativePath(std::string_view nativePath) {
  std::string s = Utf8ToCp1252(nativePath);
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

std::string ExecutableFolder() {
  std::vector<char> buf(PATH_MAX + 1);
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), PATH_MAX);
  std::string exe = n > 0 ? std::string(buf.data(), static_cast<size_t>(n)) : std::string();
  const auto slash = exe.rfind('/');
  std::string dir = slash == std::string::npos ? CurrentFolder() : FromNativePath(exe.substr(0, slash));
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  return dir;
}

std::string CurrentFolder() {
  std::vector<char> buf(PATH_MAX + 1);
  if (!::getcwd(buf.data(), buf.size())) return "\\";
  std::string cwd = FromNativePath(buf.data());
  if (cwd.size() > 1 && cwd.back() == '\\') cwd.pop_back();
  return cwd;
}

bool FileExists(std::string_view programPath) {
  struct stat st;
  return ::stat(ToNativePath(programPath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderExists(std::string_view programPath) {
  struct stat st;
  return ::stat(ToNativePath(programPath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PathExists(std::string_view programPath) { return NativeExists(ToNativePath(programPath)); }

int64_t FileSize(std::string_view programPath) {
  struct stat st;
  if (::stat(ToNativePath(programPath).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool IsReadOnly(std::string_view programPath) {
  const std::string n = ToNativePath(programPath);
  struct stat st;
  if (::stat(n.c_str(), &st) != 0) return true;
  return ::access(n.c_str(), W_OK) != 0;
}

int MakeFolder(std::string_view programPath) {
  const std::string n = ToNativePath(programPath);
  if (::mkdir(n.c_str(), 0777) == 0) return 0;
  return WinErrorForPath(errno, programPath);
}

int DeleteFile(std::string_view programPath) {
  if (::unlink(ToNativePath(programPath).c_str()) == 0) return 0;
  return WinErrorForPath(errno, programPath);
}

int RenameFile(std::string_view from, std::string_view to) {
  if (::rename(ToNativePath(from).c_str(), ToNativePath(to).c_str()) == 0) return 0;
  return WinErrorForPath(errno, from);
}

int CopyFile(std::string_view from, std::string_view to) {
  std::string data;
  if (const int rc = ReadWholeFile(from, data); rc != 0) return rc;
  return WriteWholeFile(to, data);
}

int ReadWholeFile(std::string_view programPath, std::string& out, int64_t maxBytes) {
  out.clear();
  const int fd = ::open(ToNativePath(programPath).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return WinErrorForPath(errno, programPath);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    return WinErrorFromErrno(e);
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return kErrAccessDenied;
  }
  if (st.st_size > maxBytes) {
    ::close(fd);
    return kErrNotEnoughMemory;
  }
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(fd);
      out.clear();
      return WinErrorFromErrno(e);
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
    if (static_cast<int64_t>(out.size()) > maxBytes) {
      ::close(fd);
      out.clear();
      return kErrNotEnoughMemory;
    }
  }
  ::close(fd);
  return 0;
}

int WriteWholeFile(std::string_view programPath, std::string_view data) {
  const std::string target = ToNativePath(programPath);
  const std::string tmp = target + ".krvn-tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return WinErrorForPath(errno, programPath);
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      return WinErrorFromErrno(e);
    }
    done += static_cast<size_t>(n);
  }
  // Keep the target's permissions when it exists.
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
  if (::close(fd) != 0) {
    const int e = errno;
    ::unlink(tmp.c_str());
    return WinErrorFromErrno(e);
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    const int e = errno;
    ::unlink(tmp.c_str());
    return WinErrorFromErrno(e);
  }
  return 0;
}

}  // namespace krvn::platform
