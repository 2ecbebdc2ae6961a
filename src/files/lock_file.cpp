#include "files/lock_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <QtCore/QDateTime>
#include <QtCore/QLocale>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "core/folders.h"
#include "core/ini_file.h"
#include "files/drawing_names.h"
#include "platform/cp1252.h"
#include "platform/paths.h"

namespace krvn {

namespace {

std::string UpperLockFile(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

std::string Local(const QString& s) { return platform::Utf8ToCp1252(s.toStdString()); }

}  // namespace

bool LockDescriptor(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;
  while (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool FileLockedElsewhere(const std::string& name) {
  const platform::FileDescriptor fd = platform::OpenFile(platform::ToNativePath(name), O_RDONLY | O_CLOEXEC);
  if (!fd.valid()) return false;
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  if (::fcntl(fd.get(), F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

platform::FileDescriptor OpenLockFile(const std::string& name, int access) {
  platform::FileDescriptor fd = platform::OpenFile(platform::ToNativePath(name), access | O_CLOEXEC);
  if (fd.valid() && (access & O_ACCMODE) != O_RDONLY && !LockDescriptor(fd.get())) fd.reset();
  return fd;
}

platform::FileDescriptor CreateLockFile(const std::string& drawingName) {
  const std::string name = LockFileName(drawingName);
  // Unlike the system this comes from, a file held open can still be
  // deleted here: an in-use file that a running window holds is never
  // replaced.
  if (FileLockedElsewhere(name)) return {};
  platform::DeleteFile(name);
  if (!FileWritable(name, false)) return {};
  const QDateTime now = QDateTime::currentDateTime();
  try {
    TKVIniFile ini(name);
    ini.WriteString("General", "Time opened", Local(QLocale::system().toString(now.time(), QLocale::ShortFormat)));
    ini.WriteString("General", "Date opened", Local(QLocale::system().toString(now.date(), QLocale::ShortFormat)));
    ini.WriteString("General", "User name", CurrentUserName());
    ini.WriteString("General", "Workstation name", CurrentWorkstationName());
    ini.WriteString("General", "Version", ProductVersionText());
  } catch (const EIniFileError&) {
    return {};
  }
  return OpenLockFile(name, O_RDWR);
}

std::vector<std::string> ReadLockFile(const std::string& drawingName) {
  std::vector<std::string> lines;
  std::string bytes;
  if (platform::ReadWholeFile(LockFileName(drawingName), bytes, int64_t{1} << 20) != 0) return lines;
  size_t start = 0;
  while (start <= bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = Trim(bytes.substr(start, end - start));
    if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string LockFileValue(const std::vector<std::string>& lines, const std::string& key) {
  const std::string k = UpperLockFile(key);
  for (const std::string& line : lines) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (UpperLockFile(Trim(line.substr(0, eq))) == k) return Trim(line.substr(eq + 1));
  }
  return {};
}

bool IsOwnLock(const std::string& drawingName) {
  const std::vector<std::string> lines = ReadLockFile(drawingName);
  return LockFileValue(lines, "User Name") == CurrentUserName() &&
         LockFileValue(lines, "Workstation name") == CurrentWorkstationName() &&
         LockFileValue(lines, "Version") == ProductVersionText();
}

std::string CurrentUserName() {
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return UpperLockFile(pw->pw_name);
  if (const char* u = std::getenv("USER")) return UpperLockFile(u);
  return {};
}

std::string CurrentWorkstationName() {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) return {};
  return UpperLockFile(host);
}

}  // namespace krvn
