#include "files/archive.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <climits>
#include <cstring>

#include "core/folders.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/upcalls.h"
#include "files/atomic_file.h"
#include "files/drawing_names.h"
#include "files/zlib_streams.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/file_status.h"
#include "platform/paths.h"
#include "platform/user_account.h"

namespace krvn {

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A name from another machine may use either separator: "/tmp/x" is as
// absolute as "\\tmp\\x".
bool IsAbsoluteName(const std::string& name) {
  return (name.size() >= 3 && name[1] == ':' && (name[2] == '\\' || name[2] == '/')) ||
         (!name.empty() && (name[0] == '\\' || name[0] == '/'));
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

// The native path with the links of its existing part resolved, so that a
// link on the way cannot carry a target past the checks below.
std::filesystem::path Resolved(const std::string& programPath) {
  std::filesystem::path p = platform::ToNativePath(programPath);
  std::error_code ec;
  if (p.is_relative()) p = std::filesystem::current_path(ec) / p;
  p = p.lexically_normal();
  const std::filesystem::path r = std::filesystem::weakly_canonical(p, ec);
  return ec ? p : r;
}

bool Below(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto f = folder.begin(), p = path.begin();
  for (; f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // the trailing separator of a folder
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

std::filesystem::path HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  return std::filesystem::path(platform::AccountHomeFolder());
}

bool ProtectedPath(const std::filesystem::path& p) {
  static const char* const kSystemFolders[] = {"etc", "usr", "bin", "boot", "dev", "proc", "sys", "var"};
  auto it = p.begin();
  if (it == p.end() || *it != "/") return false;
  if (++it == p.end()) return true;  // the root itself
  for (const char* f : kSystemFolders)
    if (*it == f) return true;
  std::error_code ec;
  std::filesystem::path home = HomeFolder();
  if (home.empty()) return false;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(home, ec);
  for (const std::filesystem::path& h : {home.lexically_normal(), ec ? home : resolved}) {
    if (!Below(p, h)) continue;
    const std::filesystem::path rest = p.lexically_relative(h);
    if (rest.empty() || rest == ".") return true;  // the home folder itself
    if (const std::string first = rest.begin()->string(); !first.empty() && first[0] == '.') return true;
  }
  return false;
}

// One entry of the archive as read and checked before anything is written.
struct ArchiveEntry {
  std::string target;
  int32_t size = 0;
  int64_t stream = 0;  // offset of its zlib stream
};

// Reads every entry's fields and checks its stream to its end; the targets
// are named but nothing is made.
ArchiveStatus ReadEntries(int fd, int64_t fileSize, const std::string& archive, int32_t mode,
                          std::vector<ArchiveEntry>& entries) {
  int64_t pos = 0;
  int32_t count = 0;
  if (!ReadInt32(fd, pos, count) || count < 0 || count > kArchiveMaxEntries) return ArchiveStatus::Damaged;
  for (int32_t i = 0; i < count; ++i) {
    int32_t length = 0, size = 0;
    if (!ReadInt32(fd, pos, length) || length <= 0 || length > kArchiveMaxNameLength || length > fileSize - pos)
      return ArchiveStatus::Damaged;
    std::string stored(static_cast<size_t>(length), '\0');
    const platform::IoResult r = platform::ReadFullAt(fd, stored.data(), stored.size(), pos);
    pos += length;
    if (r.error != 0 || r.bytes != length || stored.find('\0') != std::string::npos || !ReadInt32(fd, pos, size) ||
        size < 0)
      return ArchiveStatus::Damaged;
    ArchiveEntry e;
    e.target = ArchiveTargetName(archive, stored, mode);
    e.size = size;
    e.stream = pos;
    if (e.target.empty()) return ArchiveStatus::RefusedName;
    if (ArchiveTargetProtected(e.target)) return ArchiveStatus::Protected;
    if (InflateFrom(fd, pos, size, nullptr) != ZStatus::Ok) return ArchiveStatus::Damaged;
    entries.push_back(std::move(e));
  }
  return ArchiveStatus::Ok;
}

// The folders of the targets outside the archive's folder, each once, in
// the order the entries name them, as this system names them: "C:\\x\\" and
// "/x/" are one folder.
std::vector<std::string> FoldersOutside(const std::vector<ArchiveEntry>& entries, const std::string& own) {
  std::vector<std::string> folders;
  for (const ArchiveEntry& e : entries) {
    if (ArchiveTargetInside(e.target, own)) continue;
    const std::string folder = platform::ToNativePath(FolderOf(e.target));
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  }
  return folders;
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
    const platform::FileDescriptor in = platform::OpenFile(platform::ToNativePath(file), platform::FileAccess::Read);
    platform::FileStatus st;
    if (!in.valid() || platform::StatusOfFile(in.get(), st) != 0 || st.size > INT32_MAX) {
      if (failed) *failed = file;
      return ArchiveStatus::FileError;
    }
    const std::string stored = IsAbsoluteName(file) ? file : GetPathFolder(INSTALL_DIR, false) + file;
    const int32_t length = static_cast<int32_t>(stored.size());
    const int32_t size = static_cast<int32_t>(st.size);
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
  if (IsAbsoluteName(stored)) return platform::ToBackslashes(stored);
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

bool ArchiveTargetProtected(const std::string& target) {
  std::filesystem::path lexical = platform::ToNativePath(target);
  std::error_code ec;
  if (lexical.is_relative()) lexical = std::filesystem::current_path(ec) / lexical;
  return ProtectedPath(lexical.lexically_normal()) || ProtectedPath(Resolved(target));
}

bool ArchiveTargetInside(const std::string& target, const std::string& folder) {
  return Below(Resolved(target), Resolved(folder));
}

bool ExtractArchive(const std::string& archive, std::string& drawingName, ArchiveStatus* status,
                    const ArchiveRequest& request) {
  ArchiveStatus dummy;
  ArchiveStatus& st = status ? *status : dummy;
  st = ArchiveStatus::Ok;
  const int32_t mode = request.mode == kArchiveModeFromIni ? ArchiveDestinationMode() : request.mode;
  const platform::FileDescriptor in = platform::OpenFile(platform::ToNativePath(archive), platform::FileAccess::Read);
  platform::FileStatus fs;
  if (!in.valid() || platform::StatusOfFile(in.get(), fs) != 0) {
    st = ArchiveStatus::FileError;
    return false;
  }
  std::vector<ArchiveEntry> entries;
  st = ReadEntries(in.get(), fs.size, archive, mode, entries);
  if (st != ArchiveStatus::Ok) return false;

  // An archive from another machine must not write where the user did not
  // agree to: one question names every folder outside the archive's own.
  std::string own = FolderOf(archive);
  if (own.empty()) own = GetPathFolder(PATH_TEMP, false);
  if (const std::vector<std::string> outside = FoldersOutside(entries, own); !outside.empty()) {
    bool agreed = false;
    if (request.userPresent) {
      std::string text = msg_get(kMsgArchiveOutside) + "\n";
      for (const std::string& f : outside) text += "\n" + f;
      text += "\n\n" + msg_get(kMsgArchiveOutsideAsk);
      agreed = platform::ShowMessageDialog(text, platform::kMtConfirmation, platform::kMbYesNo) == platform::kMrYes;
    } else {
      agreed = request.mode == 2;
    }
    if (!agreed) {
      st = ArchiveStatus::NotAgreed;
      return false;
    }
  }

  for (size_t i = 0; i < entries.size(); ++i) {
    const ArchiveEntry& e = entries[i];
    if (Files().FindOpenDrawing(e.target, false)) {
      drawingName = e.target;
      st = ArchiveStatus::OpenDrawing;
      return false;
    }
    const std::string target = PrepareArchiveTarget(e.target);
    // A target moved under INSTALL_DIR is checked again.
    if (target != e.target && ArchiveTargetProtected(target)) {
      st = ArchiveStatus::Protected;
      return false;
    }
    if (i == 0) drawingName = target;
    // An existing file is replaced only after its backup; without the
    // backup switch of its kind it is kept and the entry only read past.
    const bool keep = platform::FileExists(target) && (!ArchiveBackupSwitch(target) || !BackupExistingFile(target));
    if (keep) continue;
    AtomicFileWriter out;
    if (out.Open(target) != 0) {
      st = ArchiveStatus::FileError;
      return false;
    }
    int64_t pos = e.stream;
    const ZStatus z = InflateFrom(in.get(), pos, e.size, &out);
    if (z != ZStatus::Ok) {
      st = z == ZStatus::WriteError ? ArchiveStatus::FileError : ArchiveStatus::Damaged;
      return false;
    }
    if (out.Commit() != 0) {
      st = ArchiveStatus::FileError;
      return false;
    }
  }
  return true;
}

}  // namespace krvn
