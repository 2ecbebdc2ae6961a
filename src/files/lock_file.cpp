#include "files/lock_file.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "core/folders.h"
#include "core/ini_file.h"
#include "files/drawing_names.h"
#include "platform/cp1252.h"
#include "platform/file_lock.h"
#include "platform/paths.h"
#include "platform/user_account.h"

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

bool LockDescriptor(int fd) { return platform::LockWholeFile(fd); }

bool FileLockedElsewhere(const std::string& name) {
  const platform::FileDescriptor fd = platform::OpenFile(platform::ToNativePath(name), platform::FileAccess::Read);
  if (!fd.valid()) return false;
  return platform::WholeFileLockedElsewhere(fd.get());
}

namespace {

// A file opened for writing is held only with the lock.
platform::FileDescriptor LockedForWriting(platform::FileDescriptor fd, bool writing) {
  if (fd.valid() && writing && !LockDescriptor(fd.get())) fd.reset();
  return fd;
}

}  // namespace

platform::FileDescriptor OpenLockFile(const std::string& name, int access) {
  return LockedForWriting(platform::OpenFile(platform::ToNativePath(name), platform::WithCloseOnExec(access)),
                          platform::FlagsAskForWriting(access));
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
  return LockedForWriting(platform::OpenFile(platform::ToNativePath(name), platform::FileAccess::ReadWrite), true);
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
  if (std::string account; platform::AccountName(account)) return UpperLockFile(account);
  if (const char* u = std::getenv("USER")) return UpperLockFile(u);
  return {};
}

std::string CurrentWorkstationName() {
  std::string host;
  if (!platform::HostName(host)) return {};
  return UpperLockFile(host);
}

}  // namespace krvn
