// Working files left behind by a program that ended without closing its
// drawings (a crash, a kill, a power cut). A drawing window holds its
// working file locked for as long as it lives, so a working file in the
// working-file folder that no process holds belongs to no window: it is the
// only copy of the edits made since the last save. One that still reads as
// a drawing is kept in the recovery folder under a numbered "Recovered"
// name and offered to the user; one that does not (cut short by the crash)
// is removed, and the user is told both. Only files of the working-file
// form are looked at: the drawing extension's working counterpart, and the
// conversion's own working files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace krvn {

struct LeftOverWorkFile {
  std::string file;  // program path
  bool usable = false;
};

// The working files that no process holds, oldest first.
std::vector<LeftOverWorkFile> FindLeftOverWorkFiles();
// Whether a working file still reads as a paged drawing: a version the
// header reader knows and whole pages.
bool UsableWorkFile(const std::string& file);
// The folder recovered copies go to (made when missing): the recovery
// folder of the settings, by default a folder of its own below the
// program's folder, which for an installed program is the user's copy.
std::string RecoveryFolder();
// Moves a working file into the recovery folder under the drawing's base
// name + " (Recovered NN)" + the drawing extension; the new name, or ""
// when it could not be moved (the working file then stays as it is).
std::string KeepRecoveredCopy(const std::string& workFile);

// What the start of the program does with the left-over working files:
// the usable ones are kept as recovered copies and, when there are any,
// the user is asked whether to open them now (message 7385, the copies'
// names, 7386); the unusable ones are removed and counted (7387). The
// copies the user wants opened.
std::vector<std::string> OfferLeftOverWorkFiles();

inline constexpr int32_t kMsgRecoveredFound = 7385;
inline constexpr int32_t kMsgRecoveredOpen = 7386;
inline constexpr int32_t kMsgRecoveredRemoved = 7387;
inline constexpr int32_t kMsgRecoveredKept = 7388;
inline constexpr int32_t kMsgRecoveredName = 4113;
inline constexpr int32_t kMsgRecoveredNameEnd = 4110;

}  // namespace krvn
