// Files handed to the main window: the command-line arguments of this and
// of every later start (forwarded by the single-instance channel), the
// named temporary drawing copies other parts of the program hand over, and
// files dropped on the main window. Each becomes an action by its extension
// and the modifier keys held: opening a drawing, importing an exchange
// file, inserting or editing a symbol, or a dialog command that takes the
// file. Extensions are message texts, never built into the program.
//
// Forwarded names are worked off from a pending list, in arrival order, by
// the one call that found the list empty; a name that arrives while a
// drawing opens (opening processes events) is only appended.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace krvn {

// Kinds of a hand-over: a file to open, or "name=path" of a temporary copy.
inline constexpr int32_t kHandOverFile = 1;
inline constexpr int32_t kHandOverTempCopy = 2;
// Dispatched after a temporary copy opened.
inline constexpr int32_t kKeyTempCopyOpened = 6500;

// What the hand-over reaches in the drawing-window and command code. The
// defaults do nothing and report failure: an action whose target is not
// there yet does nothing.
class FileHandoffTargets {
 public:
  virtual ~FileHandoffTargets() = default;
  // The active MDI child is a drawing window.
  virtual bool DrawingWindowActive() { return false; }
  virtual bool OpenIfExists(const std::string& /*file*/, bool /*reportMissing*/, bool /*windowFlag*/) {
    return false;
  }
  virtual bool OpenDrawing(const std::string& /*file*/, const std::string& /*templateFile*/, bool /*create*/,
                           bool /*useTemplate*/) {
    return false;
  }
  virtual bool OpenDrawingWindow(const std::string& /*source*/, const std::string& /*name*/, bool /*isNew*/,
                                 bool /*isDrawing*/) {
    return false;
  }
  // The file-crunch window on the file.
  virtual void OpenFileCrunch(const std::string& /*file*/) {}
  // Imports an exchange file into the current drawing.
  virtual void ImportDxfDwg(const std::string& /*file*/) {}
  // Looks the symbol of the file up in the current drawing, inserts the
  // file when missing, and opens the symbol in a symbol-editor window.
  virtual void EditSymbolFile(const std::string& /*file*/) {}
  // Hands the file (with the current insertion record) to dialog command n.
  virtual void RunDialogCommand(int32_t /*n*/, const std::string& /*file*/, bool /*withInsertion*/) {}
};
// The caller keeps ownership; null puts the do-nothing targets back, as
// the global reset does.
void SetFileHandoffTargets(FileHandoffTargets* targets);

// Hand-overs open drawings through the drawing windows; the other actions
// keep doing nothing until their targets exist. Installed at start-up.
void InstallFileHandoffTargets();

// The text as a long, case-resolved path of an existing file; unchanged
// when it names none.
std::string NormalisePath(const std::string& text);

// The file lies in the program's temporary folder (PATH_TEMP) itself.
bool IsInTempFolder(const std::string& file);

// A hand-over of a kind with its characters: the text ends at the first
// zero and is cut to length characters.
void CopyDataReceived(int32_t kind, const std::string& data, int32_t length);
// The forwarded names not yet opened.
const std::vector<std::string>& PendingDrawingList();

// What a dropped file does.
enum class DropKind : uint8_t { None, Open, FileCrunch, DialogCommand, ImportDxfDwg, EditSymbol };
struct DropAction {
  DropKind kind = DropKind::None;
  int32_t command = 0;          // of DialogCommand
  bool withInsertion = false;   // the insertion record goes with it
  bool withoutExtension = false;  // the file name goes without extension
};
// By the extension (with its point), Ctrl, Alt and whether a drawing window
// is active.
DropAction DropActionFor(const std::string& ext, bool ctrl, bool alt, bool drawingWindow);
// Files dropped with the modifier bits of platform/virtual_keys.h, read
// once for all of them. Files that do not exist are skipped.
void FilesDropped(const std::vector<std::string>& files, int32_t modifiers);

}  // namespace krvn
