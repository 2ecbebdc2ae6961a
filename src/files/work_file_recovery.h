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
  // What its journal said: the drawing it is of ("" when none named it),
  // and whether it holds work the drawing file does not. A working file
  // without a journal, or with one that broke, may hold anything; an empty
  // one holds nothing.
  std::string drawingName;
  bool unsaved = true;
};

// A left-over working file the user may open: the copy kept in the
// recovery folder and the drawing it is of ("" when unknown).
struct RecoveredDrawing {
  std::string copy;
  std::string drawingName;
};

// The working files that no process holds, oldest first, each brought back
// to the state of its last commit by its journal (which goes).
std::vector<LeftOverWorkFile> FindLeftOverWorkFiles();
// That for one working file, and whether it is the only copy of work the
// drawing file does not hold (false: it may go unasked).
bool SettleLeftOverWorkFile(const std::string& file, LeftOverWorkFile& out);
// Whether a working file still reads as a paged drawing: a version the
// header reader knows and whole pages.
bool UsableWorkFile(const std::string& file);
// The folder recovered copies go to (made when missing): the recovery
// folder of the settings, by default a folder of its own below the
// program's folder, which for an installed program is the user's copy.
std::string RecoveryFolder();
// Moves a working file into the recovery folder under the drawing's base
// name + " (Recovered NN)" + the drawing extension; the new name, or ""
// when it could not be moved (the working file then stays as it is). Its
// journal goes once the file has moved.
std::string KeepRecoveredCopy(const std::string& workFile);
// Removes a left-over working file and its journal; DeleteFile's result
// for the working file.
int RemoveLeftOverWorkFile(const std::string& workFile);

// What the start of the program does with the left-over working files:
// one that holds nothing beyond its drawing file goes unasked; the user is
// asked whether to open the usable ones now (message 14109, the drawings'
// names, 14110); the unusable ones are removed and named (14111). The
// drawings the user wants back, each kept as a recovered copy once the
// answer is Yes; those declined are removed. The caller removes each copy
// once its drawing is open again.
std::vector<RecoveredDrawing> OfferLeftOverWorkFiles();

inline constexpr int32_t kMsgRecoveredFound = 7385;
inline constexpr int32_t kMsgRecoveredOpen = 7386;
inline constexpr int32_t kMsgRecoveredRemoved = 7387;
inline constexpr int32_t kMsgRecoveredKept = 7388;
inline constexpr int32_t kMsgRecoveredAsk = 14109;
inline constexpr int32_t kMsgRecoveredOpenNow = 14110;
inline constexpr int32_t kMsgRecoveredLost = 14111;
inline constexpr int32_t kMsgRecoveredName = 4113;
inline constexpr int32_t kMsgRecoveredNameEnd = 4110;

}  // namespace krvn
