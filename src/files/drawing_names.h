// Names of the files that belong to an open drawing: the working file that
// holds its address space, the in-use file, the autosave files, the backup
// and the numbered copies, all built from the drawing's full name. Names are
// program paths (backslashes, Windows-1252).
#pragma once

#include <cstdint>
#include <string>

#include "core/path_parts.h"
#include "core/version_info.h"

namespace krvn {

// The product version of the program ("21.03.08.00"), as in-use files and
// version-history attributes name it, comes from the version block.
// The working file: PATH_SWAP + base name + message 1019. While that file
// exists and cannot be written or is held by another drawing, the base name
// takes the numbers 0, 1, 2 ... appended.
std::string WorkFileName(const std::string& drawingName);
// Beside a working file while the drawing is purged in place: the copy's
// working file, and the second name the old content takes during the
// exchange (both numbered "(1)", "(2)" ... before the extension when taken).
inline constexpr char kCopyWorkExt[] = ".$wp";
inline constexpr char kAsideExt[] = ".sw$";
// Beside the drawing; in INSTALL_DIR when the name has no folder.
std::string LockFileName(const std::string& drawingName);          // ".u$r"
std::string AutosaveFileName(const std::string& drawingName);      // message 29
std::string PrevAutosaveFileName(const std::string& drawingName);  // message 4117
std::string BackupFileName(const std::string& drawingName);        // message 636
// The log of the references an opening loads: the drawing's name with
// ".XRefs" in the temporary folder (made when missing).
std::string DrawingXRefsFileName(const std::string& drawingName);

// prefix + "01" ... + suffix: the first that is neither a file nor the name
// of an open drawing.
std::string NumberedFreeName(const std::string& prefix, const std::string& suffix);

// Copies a file over its target through a temporary file beside it (the old
// target survives a failed copy). On failure reports it: with msgNo not 0
// that message followed by the code, otherwise the message of the code.
bool CopyFileReport(const std::string& source, const std::string& target, int32_t msgNo);
// The drawing file kept as its backup before a save replaces it: a second
// name of the same file where hard links work, which takes no room on the
// disk (the save writes a new file and renames it over the drawing), else a
// copy. A failure is reported as CopyFileReport does.
bool BackupFileReport(const std::string& drawingName);
// The message CopyFileReport shows for a Windows error code (0: the folder
// message pair 5886/5887 without code).
int32_t CopyErrorMessage(int code);

// Message numbers.
inline constexpr int32_t kMsgAutosaveExt = 29;
inline constexpr int32_t kMsgBackupExt = 636;
inline constexpr int32_t kMsgWorkFileExt = 1019;
inline constexpr int32_t kMsgPrevAutosaveExt = 4117;
inline constexpr int32_t kMsgCopyPathNotFound1 = 5886;
inline constexpr int32_t kMsgCopyPathNotFound2 = 5887;

}  // namespace krvn
