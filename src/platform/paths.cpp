#include "platform/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>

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

std::string ShownPath(std::string_view programPath) { return Utf8ToCp1252(ToNativePath(programPath)); }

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

std::string DocumentsFolder() {
  // Without a home the root would stand in, which is no place for drawings.
  const QString home = QDir::homePath();
  if (home.isEmpty() || home == QDir::rootPath()) return {};
  QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (dir.isEmpty()) dir = home + QStringLiteral("/Documents");
  std::string folder = FromNativePath(dir.toStdString());
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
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

int RemoveFolder(std::string_view programPath) {
  if (::rmdir(ToNativePath(programPath).c_str()) == 0) return 0;
  return WinErrorForPath(errno, programPath);
}

int ChangeFolder(std::string_view programPath) {
  if (::chdir(ToNativePath(programPath).c_str()) == 0) return 0;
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
  const FileDescriptor fd = OpenFile(ToNativePath(programPath), O_RDONLY | O_CLOEXEC);
  if (!fd.valid()) return WinErrorForPath(errno, programPath);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return WinErrorFromErrno(errno);
  if (S_ISDIR(st.st_mode)) return kErrAccessDenied;
  if (st.st_size > maxBytes) return kErrNotEnoughMemory;
  return WinErrorFromErrno(ReadToEnd(fd.get(), out, maxBytes));
}

int WriteWholeFile(std::string_view programPath, std::string_view data) {
  if (const int e = ReplaceFile(ToNativePath(programPath), data); e != 0)
    return WinErrorForPath(e, programPath);
  return 0;
}

}  // namespace krvn::platform
