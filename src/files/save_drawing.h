// Saving a drawing: the working file is brought up to date (header and dirty
// pages), the previous drawing file is kept as the backup, and the working
// file is written over the drawing file, compressed or plain, always through
// a temporary file renamed over it. The automatic save writes the working
// file to an autosave file beside the drawing; a closing save keeps a
// numbered session copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace krvn {

// Header and dirty pages into the working file of the active drawing; the
// editing-time counters are stored with the minutes since the window's
// stamps and go on counting in memory. False when the header cannot be
// written (an unknown save format): nothing is flushed then.
bool FlushDrawing(bool keepView);
// FlushDrawing as the drawing window makes it between commands, to keep
// the working file whole for a crash: no save, so the version history
// keeps the time of the last one.
bool CommitDrawing();
// The two editing-time counters of the drawing settings as a save stores
// them: the minutes since the window's stamps, less the idle minutes, added
// to the counters in memory (which go on counting from the stamps).
void EditingMinutesNow(int32_t& minutes1, int32_t& minutes2);
// INI General "PurgeDrawingsOnExit" (default 1), read once: bit 0 set makes
// the save that a closing window runs purge the drawing in place first.
int32_t PurgeDrawingsOnExit();
void SetPurgeDrawingsOnExit(int32_t value);  // tests; below 0 reads the INI again
// True when the target's file system has room for the file the save
// writes; otherwise (and when it cannot be asked) the disk-space message.
// A plain copy writes the working file as it is. A compressed file is much
// smaller than the working file, and how much only the compressing tells:
// here only its header must fit, and the compressor gives the same message
// when the disk fills while it writes (files/file_compressor.h).
bool CheckDiskSpace(const std::string& workFile, const std::string& target);
// Messages 4628, 4625 and 4626 in a warning box.
void ShowDiskSpaceMessage();
// When the drawing's folder no longer exists (removed while the drawing was
// open), says so (messages 5886, the folder, 5887 and 7384) and is true: the
// save goes on to Save As, which the user must know why.
bool ReportMissingDrawingFolder(const std::string& drawingName);
// Backup of the drawing file, then the working file written over it (steps
// of Save after the flush): 1 saved, 2 failed. A closing save also makes the
// session copy and removes the autosave files.
int32_t WriteDrawingFile(const std::string& drawingName, const std::string& workFile, bool closing);
// The automatic save, only while the in-use file is this user's. False
// when nothing was written; `error` is then the Windows code of the failure,
// or 0 when there was none (the drawing is someone else's).
bool AutosaveDrawing(const std::string& drawingName, const std::string& workFile, int32_t* error = nullptr);
// The error-line text of a failed automatic save: the file it went to and,
// in the user's words, why it failed.
std::string AutosaveFailureText(const std::string& drawingName, int32_t error);
void DeleteAutosaves(const std::string& drawingName);
// The session copy of a closing save (INI General "Create Session Files",
// "Drawing Sessions").
void DrawingSessions(const std::string& drawingName);
std::string SessionFolder(const std::string& drawingName);
std::string SessionCopyName(const std::string& drawingName, int32_t k);
void RenameCompanions(const std::string& oldName, const std::string& newName);
// The extension of the preview picture beside a drawing, with its point
// (INI File Dialog "Extension", default "png").
std::string PreviewExtension();

// The two editing-time counters of the drawing settings (minutes).
inline constexpr size_t kSvrEditMinutes2 = 596;
inline constexpr size_t kSvrEditMinutes1 = 600;

inline constexpr int32_t kMsgSaveBackupFailed = 2667;
inline constexpr int32_t kMsgAutosaved = 4583;
inline constexpr int32_t kMsgAutosaveFailed = 14100;
inline constexpr int32_t kMsgAutosaveDiskFull = 14101;
inline constexpr int32_t kMsgAutosaveNoPermission = 14102;
inline constexpr int32_t kMsgAutosaveNotWritten = 14103;
inline constexpr int32_t kMsgDiskSpaceCaption = 4628;
inline constexpr int32_t kMsgDiskSpace1 = 4625;
inline constexpr int32_t kMsgDiskSpace2 = 4626;
inline constexpr int32_t kMsgSaveElsewhere = 7384;
inline constexpr int32_t kMsgSessionFolder = 4659;
inline constexpr int32_t kMsgSessionSuffix = 4114;
inline constexpr int32_t kMsgNumberEnd = 4110;
inline constexpr int32_t kMsgSessionsFolder = 4129;

}  // namespace krvn
