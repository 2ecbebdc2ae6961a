// The active drawing as the commands and the subsystems above them meet it
// without reaching up into its window: its name and folder, the report of a
// change, the time tracker of a long pass, and the file dialog that chooses
// drawings and the files that go with them. What needs the window itself
// goes through the shell's hooks (database/upcalls.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace krvn {

// The active window's drawing name without folder and extension, and its
// folder (with the trailing backslash); "" without an active window.
std::string DwgFileTitle();
std::string DwgFolder();

// The back buffer cleared and the whole drawing drawn into it again.
void RedrawWholeDrawing();

// SetDrawingChanged: the one call by which the program reports a change of
// the drawing, recorded for undo when asked.
void SetDrawingChanged(uint16_t flags, bool withUndo);

// Brackets a pass whose old-to-new time-stamp mappings stay in a list of
// their own.
void TimeTrackStart();
void TimeTrackStop();

// ---- the file dialog ----

struct DrawingFileDialog {
  bool save = false;
  bool multiSelect = false;
  std::string title;
  std::string filter;  // "text|patterns|text|patterns..."
  std::string folder;
  std::string fileName;  // proposed
  std::string defaultExt;
  // File > New: the open dialog takes a name that does not exist yet and
  // shows the row that chooses the default drawing the new one copies.
  bool newDrawing = false;
};
// What the default-drawing row answered.
struct DefaultDrawingChoice {
  std::string templateFile;
  bool useTemplate = false;
};
// Fills names (program paths) and the filter index (1-based); false when
// cancelled. Without a handler the shell's own dialog asks (without a shell
// the answer is cancel).
using DrawingFileDialogHandler =
    std::function<bool(const DrawingFileDialog& dialog, std::vector<std::string>& names, int& filterIndex)>;
void SetDrawingFileDialogHandler(DrawingFileDialogHandler handler);
// Where a file dialog of one folder-table entry opens: the folder last taken
// there when one was; else the drawing's folder, else the documents folder.
// An unset entry would point at the program's own folder, which holds no
// user files.
std::string FileDialogStartFolder(int32_t pathKey);
// The filter of drawing files the dialogs offer.
inline constexpr int32_t kMsgDrawingFilter = 4069;
bool RunDrawingFileDialog(const DrawingFileDialog& dialog, std::vector<std::string>& names, int& filterIndex,
                          DefaultDrawingChoice* choice = nullptr);

}  // namespace krvn
