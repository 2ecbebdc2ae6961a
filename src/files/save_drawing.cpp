#include "files/save_drawing.h"

#include <algorithm>
#include <cstdio>

#include "core/bits_dates.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/global_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/undo_scopes.h"
#include "database/upcalls.h"
#include "database/views.h"
#include "files/atomic_file.h"
#include "files/drawing_header.h"
#include "files/drawing_names.h"
#include "files/file_compressor.h"
#include "files/lock_file.h"
#include "platform/dialogs.h"
#include "platform/disk_space.h"
#include "platform/paths.h"

namespace krvn {

namespace {

struct PurgeSetting {
  int32_t value = 0;
  bool known = false;
};
PurgeSetting& Purge() {
  static PurgeSetting s;
  return s;
}
const GlobalResetRegistration kResetPurge([] { Purge() = PurgeSetting(); });

}  // namespace

int32_t PurgeDrawingsOnExit() {
  PurgeSetting& s = Purge();
  if (!s.known) {
    s.value = Read_Ini_Integer("General", "PurgeDrawingsOnExit", 1);
    s.known = true;
  }
  return s.value;
}

void SetPurgeDrawingsOnExit(int32_t value) {
  Purge().value = value;
  Purge().known = value >= 0;
}

void EditingMinutesNow(int32_t& minutes1, int32_t& minutes2) {
  minutes1 = Savevar.Get<int32_t>(kSvrEditMinutes1);
  minutes2 = Savevar.Get<int32_t>(kSvrEditMinutes2);
  int32_t now = 0;
  timestamp_now(now);
  int32_t idle = StateRec.pausedMinutes;
  if (StateRec.paused) idle += timestamp_diff(now, StateRec.pauseStamp);
  if (StateRec.startStamp != 0) minutes1 += timestamp_diff(now, StateRec.startStamp) - idle;
  if (StateRec.activeStamp != 0) minutes2 += timestamp_diff(now, StateRec.activeStamp) - idle;
}

std::string PreviewExtension() {
  std::string ext = Read_Ini_String("File Dialog", "Extension");
  const size_t first = ext.find_first_not_of(" \t");
  const size_t last = ext.find_last_not_of(" \t");
  ext = first == std::string::npos ? std::string() : ext.substr(first, last - first + 1);
  if (ext.empty()) ext = "png";
  if (ext[0] != '.') ext.insert(ext.begin(), '.');
  return ext;
}

namespace {

bool WriteHeaderAndPages(bool keepView, bool forSave) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return false;
  // The header, the line types and the view are written as they stand, no
  // step of the user's: recorded, the next Undo would take back these
  // writes (a commit comes about a second after a command) in place of the
  // user's own last step.
  QuietUndo quiet;
  // Asked before the header is written, which is no change of the user's.
  const bool unsaved = addrSpcModified(space);
  const uint64_t clock = space->writeClock;
  Files().StoreLineTypes(*space);
  const int32_t minutes1 = Savevar.Get<int32_t>(kSvrEditMinutes1);
  const int32_t minutes2 = Savevar.Get<int32_t>(kSvrEditMinutes2);
  const int32_t history = ScaleTable.historyCount;
  int32_t now1 = 0, now2 = 0;
  EditingMinutesNow(now1, now2);
  Savevar.Set<int32_t>(kSvrEditMinutes1, now1);
  Savevar.Set<int32_t>(kSvrEditMinutes2, now2);
  if (!keepView) view_savecurrslot();
  bool ok = PutVarsGlobal(forSave);
  // The line types, the view and the header hold no entity: the layers'
  // extents the display measured hold on, or the first zoom after a commit
  // would read the whole drawing again.
  Display().LayerExtentsStored(space, clock, space->writeClock);
  // Header and pages written make the working file whole: what a crash
  // now leaves. A journal that cannot be written never holds a save up.
  if (ok && space->journal) addrSpcCommit(space, unsaved);
  else if (ok) addrSpcFlush(space);
  Savevar.Set<int32_t>(kSvrEditMinutes1, minutes1);
  Savevar.Set<int32_t>(kSvrEditMinutes2, minutes2);
  ScaleTable.historyCount = history;
  return ok;
}

}  // namespace

bool FlushDrawing(bool keepView) { return WriteHeaderAndPages(keepView, true); }

bool CommitDrawing() { return WriteHeaderAndPages(false, false); }

void ShowDiskSpaceMessage() {
  platform::ShowMessageDialog(msg_get(kMsgDiskSpaceCaption) + "\n" + msg_get(kMsgDiskSpace1) + "\r" +
                                  msg_get(kMsgDiskSpace2),
                              platform::kMtWarning, platform::kMbOK);
}

bool ReportMissingDrawingFolder(const std::string& drawingName) {
  const std::string folder = FolderOf(drawingName);
  if (folder.empty() || platform::FolderExists(folder)) return false;
  platform::ShowMessageDialog(msg_get(kMsgCopyPathNotFound1) + folder + msg_get(kMsgCopyPathNotFound2) + "\n" +
                                  msg_get(kMsgSaveElsewhere),
                              platform::kMtWarning, platform::kMbOK);
  return true;
}

bool CheckDiskSpace(const std::string& workFile, const std::string& target) {
  int64_t size = platform::FileSize(workFile);
  if (size >= 0 && GetFileCompressor().compress) size = kCompressedHeaderSize;
  std::string folder = FolderOf(target);
  if (folder.empty()) folder = platform::CurrentFolder();
  // Asked anew every time: a retry after the user made room sees the room.
  uint64_t avail = 0;
  if (size >= 0 && platform::AvailableDiskBytes(platform::ToNativePath(folder), avail)) {
    if (static_cast<uint64_t>(size) < avail) return true;
  }
  ShowDiskSpaceMessage();
  return false;
}

int32_t WriteDrawingFile(const std::string& drawingName, const std::string& workFile, bool closing) {
  if (platform::FileExists(drawingName) && !BackupFileReport(drawingName)) {
    platform::ShowMessageDialog(msg_get(kMsgSaveBackupFailed), platform::kMtWarning, platform::kMbOK);
    return 2;
  }
  if (!CheckDiskSpace(workFile, drawingName)) return 2;
  TKVAddrSpace* space = ActiveAddrSpace();
  const int32_t format = space ? space->saveFormat : 0;
  if (!GetFileCompressor().Compress(workFile, drawingName, format)) return 2;
  if (closing) {
    DrawingSessions(drawingName);
    DeleteAutosaves(drawingName);
  }
  return 1;
}

bool AutosaveDrawing(const std::string& drawingName, const std::string& workFile, int32_t* error) {
  int32_t failure = 0;
  if (error) *error = 0;
  if (!IsOwnLock(drawingName)) return false;
  if (!FlushDrawing(false)) {
    failure = platform::kErrWriteFault;
  } else {
    const std::string autosave = AutosaveFileName(drawingName);
    const std::string previous = PrevAutosaveFileName(drawingName);
    if (platform::FileExists(autosave)) {
      if (platform::FileExists(previous)) platform::DeleteFile(previous);
      platform::RenameFile(autosave, previous);
    }
    failure = CopyFileAtomic(workFile, autosave);
  }
  if (failure != 0) {
    if (error) *error = failure;
    return false;
  }
  wrterri(kMsgAutosaved, true);
  return true;
}

std::string AutosaveFailureText(const std::string& drawingName, int32_t error) {
  int32_t why = kMsgAutosaveNotWritten;
  if (error == platform::kErrDiskFull || error == platform::kErrHandleDiskFull) why = kMsgAutosaveDiskFull;
  else if (error == platform::kErrAccessDenied) why = kMsgAutosaveNoPermission;
  return msg_get(kMsgAutosaveFailed) + platform::ShownPath(AutosaveFileName(drawingName)) + msg_get(why);
}

void DeleteAutosaves(const std::string& drawingName) {
  for (const std::string& name : {AutosaveFileName(drawingName), PrevAutosaveFileName(drawingName)})
    if (platform::FileExists(name)) platform::DeleteFile(name);
}

std::string SessionFolder(const std::string& drawingName) {
  std::string folder = FolderOf(drawingName);
  if (!Read_Ini_Bool("Paths", "Session Files Live With Drawing", true)) {
    const std::string sessions = ReadPathKey(PATH_SESSIONS);
    if (!sessions.empty()) folder = GetPathFolder(PATH_SESSIONS, false);
  }
  return folder + FileTitleOf(drawingName) + msg_get(kMsgSessionsFolder);
}

std::string SessionCopyName(const std::string& drawingName, int32_t k) {
  char num[16];
  std::snprintf(num, sizeof num, "%.2d", k);
  return SessionFolder(drawingName) + FileTitleOf(drawingName) + msg_get(kMsgSessionSuffix) + num +
         msg_get(kMsgNumberEnd) + DwgExtension(true, false);
}

void DrawingSessions(const std::string& drawingName) {
  if (!Read_Ini_Bool("General", "Create Session Files", false)) return;
  const int32_t n = std::max<int32_t>(1, std::min<int32_t>(Read_Ini_Integer("General", "Drawing Sessions", 1), 99));
  const std::string folder = SessionFolder(drawingName);
  if (!platform::FolderExists(folder) && platform::MakeFolder(folder) != 0) {
    platform::ShowMessageDialog(msg_get(kMsgSessionFolder), platform::kMtError, platform::kMbOK);
    return;
  }
  const bool previews = Read_Ini_Bool("File Dialog", "Drawing Preview", true);
  auto preview = [](const std::string& name) { return ChangeFileExt(name, PreviewExtension()); };
  int32_t number = n;
  if (platform::FileExists(SessionCopyName(drawingName, n))) {
    platform::DeleteFile(SessionCopyName(drawingName, 1));
    platform::DeleteFile(preview(SessionCopyName(drawingName, 1)));
    for (int32_t k = 2; k <= n; ++k) {
      const std::string from = SessionCopyName(drawingName, k), to = SessionCopyName(drawingName, k - 1);
      if (platform::RenameFile(from, to) == 0 && platform::FileExists(preview(from)))
        platform::RenameFile(preview(from), preview(to));
    }
  } else {
    for (number = 1; number < n && platform::FileExists(SessionCopyName(drawingName, number));) ++number;
  }
  if (!platform::FileExists(drawingName)) return;
  const std::string copy = SessionCopyName(drawingName, number);
  if (CopyFileAtomic(drawingName, copy) != 0) {
    platform::ShowMessageDialog(msg_get(kMsgSaveBackupFailed), platform::kMtWarning, platform::kMbOK);
    return;
  }
  if (previews && platform::FileExists(preview(drawingName))) CopyFileReport(preview(drawingName), preview(copy), 0);
}

void RenameCompanions(const std::string& oldName, const std::string& newName) {
  const std::string oldAuto = AutosaveFileName(oldName);
  if (!platform::FileExists(oldAuto)) return;
  platform::RenameFile(oldAuto, AutosaveFileName(newName));
  const std::string oldPrev = PrevAutosaveFileName(oldName);
  if (platform::FileExists(oldPrev)) platform::RenameFile(oldPrev, PrevAutosaveFileName(newName));
}

}  // namespace krvn
