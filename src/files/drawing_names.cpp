#include "files/drawing_names.h"

#include <cctype>
#include <cstdio>

#include "core/folders.h"
#include "core/messages.h"
#include "database/upcalls.h"
#include "files/atomic_file.h"
#include "files/lock_file.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace krvn {

namespace {

// The drawing's name, put into INSTALL_DIR when it has no folder.
std::string BesideDrawing(const std::string& drawingName, const std::string& ext) {
  std::string name = ChangeFileExt(drawingName, ext);
  if (FolderOf(name).empty()) name = GetPathFolder(INSTALL_DIR, false) + name;
  return name;
}

}  // namespace

std::string WorkFileName(const std::string& drawingName) {
  // An unset entry names the program folder itself: the working files and
  // the logs beside them go into its temporary-files folder, never loose
  // among the program's own files.
  const std::string folder = GetPathFolderDef(PATH_SWAP, PathDefaultFolder(PATH_SWAP));
  std::string base = FileTitleOf(drawingName);
  const std::string ext = msg_get(kMsgWorkFileExt);
  // The address space keeps its file's name as a short string of 255: a
  // long drawing name gets a working file whose whole name fits, with room
  // for the numbers below (the name is the program's own, never shown).
  constexpr size_t kShortMax = 255, kNumberRoom = 4;
  const size_t fixed = folder.size() + ext.size() + kNumberRoom;
  if (fixed + base.size() > kShortMax) base.resize(fixed < kShortMax ? kShortMax - fixed : 1);
  std::string name = folder + base + ext;
  // A working file that another window holds, or that cannot be written,
  // belongs to someone else: take the next free number.
  for (int n = 0; platform::FileExists(name) && (!FileWritable(name, false) || FileLockedElsewhere(name)); ++n)
    name = folder + base + std::to_string(n) + ext;
  return name;
}

std::string LockFileName(const std::string& drawingName) { return BesideDrawing(drawingName, ".u$r"); }
std::string DrawingXRefsFileName(const std::string& drawingName) {
  return GetPathFolder(PATH_TEMP, true) + ChangeFileExt(FileNameOf(drawingName), ".XRefs");
}
std::string AutosaveFileName(const std::string& drawingName) {
  return BesideDrawing(drawingName, msg_get(kMsgAutosaveExt));
}
std::string PrevAutosaveFileName(const std::string& drawingName) {
  return BesideDrawing(drawingName, msg_get(kMsgPrevAutosaveExt));
}
std::string BackupFileName(const std::string& drawingName) {
  return ChangeFileExt(drawingName, msg_get(kMsgBackupExt));
}

std::string NumberedFreeName(const std::string& prefix, const std::string& suffix) {
  for (int n = 1;; ++n) {
    char num[16];
    std::snprintf(num, sizeof num, "%.2d", n);
    const std::string name = prefix + num + suffix;
    if (!platform::FileExists(name) && !Files().FindOpenDrawing(name, false)) return name;
  }
}

int32_t CopyErrorMessage(int code) {
  switch (code) {
    case platform::kErrAccessDenied:
    case 12:  // invalid access
      return 45;
    case platform::kErrWriteProtect:
    case platform::kErrWriteFault:
      return 561;
    case 23: return 555;   // CRC
    case platform::kErrSeek: return 557;
    case 27: return 559;   // sector not found
    case 53: return 1712;  // bad network path
    case 54: return 1711;  // network busy
    case 64: return 1721;  // network name deleted
    case 65: return 1728;  // network access denied
    case 67: return 1724;  // bad network name
    case platform::kErrDiskFull:
    case platform::kErrHandleDiskFull:
      return 48;
    default: return 563;
  }
}

namespace {

bool ReportCopy(int code, const std::string& target, int32_t msgNo) {
  if (code == 0) return true;
  std::string text;
  if (msgNo != 0) {
    text = msg_get(msgNo) + std::to_string(code);
  } else if (code == platform::kErrPathNotFound) {
    text = msg_get(kMsgCopyPathNotFound1) + FolderOf(target) + msg_get(kMsgCopyPathNotFound2);
  } else {
    text = msg_get(CopyErrorMessage(code)) + std::to_string(code);
  }
  platform::ShowMessageDialog(text, platform::kMtError, platform::kMbOK);
  return false;
}

}  // namespace

bool CopyFileReport(const std::string& source, const std::string& target, int32_t msgNo) {
  return ReportCopy(CopyFileAtomic(source, target), target, msgNo);
}

bool BackupFileReport(const std::string& drawingName) {
  const std::string backup = BackupFileName(drawingName);
  return ReportCopy(LinkOrCopyAtomic(drawingName, backup), backup, 0);
}

}  // namespace krvn
