#include "files/archive.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstring>

#include "core/folders.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/upcalls.h"
#include "files/atomic_file.h"
#include "files/drawing_names.h"
#include "files/zlib_streams.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace krvn {

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool IsAbsoluteName(const std::string& name) {
  return (name.size() >= 3 && name[1] == ':' && name[2] == '\\') || (!name.empty() && name[0] == '\\');
}

bool HasDotDot(const std::string& name) {
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return true;
    start = end + 1;
  }
  return false;
}

std::string Extension(const std::string& name) {
  const std::string file = FileNameOf(name);
  const size_t dot = file.rfind('.');
  return dot == std::string::npos ? std::string() : Upper(file.substr(dot));
}

bool ReadInt32(int fd, int64_t& pos, int32_t& v) {
  const platform::IoResult r = platform::ReadFullAt(fd, &v, 4, pos);
  if (r.error != 0 || r.bytes != 4) return false;
  pos += 4;
  return true;
}

}  // namespace

ArchiveStatus WriteArchive(const std::vector<std::string>& files, const std::string& archive, std::string* failed) {
  if (files.empty()) return ArchiveStatus::Ok;
  AtomicFileWriter out;
  if (out.Open(archive) != 0) {
    if (failed) *failed = archive;
    return ArchiveStatus::FileError;
  }
  const int32_t count = static_cast<int32_t>(files.size());
  if (out.Write(&count, 4) != 0) return ArchiveStatus::FileError;
  for (const std::string& file : files) {
    const platform::FileDescriptor in = platform::OpenFile(platform::ToNativePath(file), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (!in.valid() || ::fstat(in.get(), &st) != 0 || st.st_size > INT32_MAX) {
      if (failed) *failed = file;
      return ArchiveStatus::FileError;
    }
    const std::string stored = IsAbsoluteName(file) ? file : GetPathFolder(INSTALL_DIR, false) + file;
    const int32_t length = static_cast<int32_t>(stored.size());
    const int32_t size = static_cast<int32_t>(st.st_size);
    // Each file is deflated straight into the archive's own temporary file:
    // no scratch file is shared with anything else.
    if (out.Write(&length, 4) != 0 || out.Write(stored.data(), length) != 0 || out.Write(&size, 4) != 0 ||
        DeflateInto(in.get(), size, out) != ZStatus::Ok) {
      if (failed) *failed = file;
      return ArchiveStatus::FileError;
    }
  }
  if (out.Commit() != 0) {
    if (failed) *failed = archive;
    return ArchiveStatus::FileError;
  }
  return ArchiveStatus::Ok;
}

int32_t ArchiveDestinationMode() {
  if (Read_Ini_Bool("PakNGo", "Current Folder", false)) return 0;
  if (Read_Ini_Bool("PakNGo", "To Sub-Folder", false)) return 1;
  return 2;
}

std::string ArchiveTargetName(const std::string& archive, const std::string& stored, int32_t mode) {
  if (stored.empty() || HasDotDot(stored)) return {};
  const std::string file = FileNameOf(stored);
  if (mode == 0 || mode == 1) {
    // Only a plain file name stays inside the destination folder.
    if (file.empty() || file.find('/') != std::string::npos || file == ".") return {};
    std::string folder = FolderOf(archive);
    if (folder.empty()) folder = GetPathFolder(PATH_TEMP, false);
    if (mode == 0) return folder + file;
    return folder + FileTitleOf(archive) + "\\" + file;
  }
  if (IsAbsoluteName(stored)) return stored;
  const std::string ext = Extension(stored);
  if (ext == ".KPF" || ext == ".PEN") return GetPathFolder(PATH_PENTABLE, false) + file;
  if (ext == ".SHX") return GetPathFolder(PATH_FONT, false) + file;
  return GetPathFolder(INSTALL_DIR, false) + stored;
}

std::string PrepareArchiveTarget(const std::string& target) {
  const std::string folder = FolderOf(target);
  if (folder.empty() || ForceFolder(folder)) return target;
  const std::string install = GetPathFolder(INSTALL_DIR, false);
  std::string rest = target;
  if (target.size() >= 3 && target[1] == ':' && target[2] == '\\') {
    rest = target.substr(3);
  } else if (target.rfind("\\\\", 0) == 0) {
    const size_t server = target.find('\\', 2);
    rest = server == std::string::npos ? target.substr(2) : target.substr(server + 1);
  } else if (!target.empty() && target[0] == '\\') {
    rest = target.substr(1);
  }
  const std::string moved = install + rest;
  ForceFolder(FolderOf(moved));
  return moved;
}

bool ArchiveBackupSwitch(const std::string& target) {
  const std::string ext = Extension(target);
  if (ext == ".KPF" || ext == ".PEN") return Read_Ini_Bool("PakNGo", "Backup Pen Tables", false);
  if (ext == ".SHX") return Read_Ini_Bool("PakNGo", "Backup Fonts", false);
  if (ext == ".INI") return Read_Ini_Bool("PakNGo", "Backup Materials", false);
  if (ext == ".AEC" || ext == ".XLS") return Read_Ini_Bool("PakNGo", "Backup XREFs", false);
  return Read_Ini_Bool("PakNGo", "Backup Bitmaps", false);
}

bool BackupExistingFile(const std::string& name) {
  if (!platform::FileExists(name)) return true;
  const std::string folder = FolderOf(name), file = FileNameOf(name);
  std::string backup = folder + msg_get(kMsgBackupPrefix) + msg_get(kMsgBackupOf) + file;
  for (int n = 2; platform::PathExists(backup); ++n)
    backup = folder + msg_get(kMsgBackupPrefix) + "(" + std::to_string(n) + ") " + msg_get(kMsgBackupOf) + file;
  return platform::RenameFile(name, backup) == 0;
}

bool ExtractArchive(const std::string& archive, std::string& drawingName, ArchiveStatus* status) {
  ArchiveStatus dummy;
  ArchiveStatus& st = status ? *status : dummy;
  st = ArchiveStatus::Ok;
  const int32_t mode = ArchiveDestinationMode();
  const platform::FileDescriptor in = platform::OpenFile(platform::ToNativePath(archive), O_RDONLY | O_CLOEXEC);
  struct stat fs;
  if (!in.valid() || ::fstat(in.get(), &fs) != 0) {
    st = ArchiveStatus::FileError;
    return false;
  }
  const int64_t fileSize = fs.st_size;
  int64_t pos = 0;
  int32_t count = 0;
  if (!ReadInt32(in.get(), pos, count) || count < 0 || count > kArchiveMaxEntries) {
    st = ArchiveStatus::Damaged;
    return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    int32_t length = 0, size = 0;
    if (!ReadInt32(in.get(), pos, length) || length <= 0 || length > kArchiveMaxNameLength ||
        length > fileSize - pos) {
      st = ArchiveStatus::Damaged;
      return false;
    }
    std::string stored(static_cast<size_t>(length), '\0');
    const platform::IoResult r = platform::ReadFullAt(in.get(), stored.data(), stored.size(), pos);
    pos += length;
    if (r.error != 0 || r.bytes != length || stored.find('\0') != std::string::npos ||
        !ReadInt32(in.get(), pos, size) || size < 0) {
      st = ArchiveStatus::Damaged;
      return false;
    }
    std::string target = ArchiveTargetName(archive, stored, mode);
    if (target.empty()) {
      st = ArchiveStatus::RefusedName;
      return false;
    }
    if (Files().FindOpenDrawing(target, false)) {
      drawingName = target;
      st = ArchiveStatus::OpenDrawing;
      return false;
    }
    target = PrepareArchiveTarget(target);
    if (i == 0) drawingName = target;
    // An existing file is replaced only after its backup; without the
    // backup switch of its kind it is kept and the entry only read past.
    const bool keep = platform::FileExists(target) && (!ArchiveBackupSwitch(target) || !BackupExistingFile(target));
    AtomicFileWriter out;
    if (!keep && out.Open(target) != 0) {
      st = ArchiveStatus::FileError;
      return false;
    }
    const ZStatus z = InflateFrom(in.get(), pos, size, keep ? nullptr : &out);
    if (z != ZStatus::Ok) {
      st = z == ZStatus::WriteError ? ArchiveStatus::FileError : ArchiveStatus::Damaged;
      return false;
    }
    if (!keep && out.Commit() != 0) {
      st = ArchiveStatus::FileError;
      return false;
    }
  }
  return true;
}

}  // namespace krvn
