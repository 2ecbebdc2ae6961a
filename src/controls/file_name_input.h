// The two standard input states that ask for a file name: menu 505 takes
// the file-type specification as text, menu 504 builds it from message
// numbers and starts in (and afterwards remembers) a folder of the folder
// table. A command fills a request record, enters the state and reads back
// a name, its folder and its full path, or a cancel. The name comes from a
// dialog, or, while a keyboard macro plays back, from the macro's queued
// keys without one.
#pragma once

#include <QtCore/QStringList>

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "commands/request_functions.h"

namespace krvn {

inline constexpr int32_t kMenuFileNameInputMessages = 504;
inline constexpr int32_t kMenuFileNameInput = 505;
inline constexpr int32_t kMsgNameTooLong1 = 4121;
inline constexpr int32_t kMsgNameTooLong2 = 4122;
// A short string in a record: a length byte, then at most 255 characters.
using ShortStringBuffer = char[256];
std::string ReadShortString(const char* s);
void WriteShortString(char* s, const std::string& text);

// The requests of menus 505 (FileNameSpecRequest) and 504 (FileNameRequest)
// are the ones the request functions fill (commands/request_functions.h).

// The program-wide file-dialog mode (FileDialogMode, SetFileDialogMode)
// is the request functions' (commands/request_functions.h).

// The default extension of a filter: up to three characters after the
// first "." that follows the first "|"; empty without "|".
std::string FilterDefaultExt(const std::string& filter);

// A filter of description|patterns pairs (patterns separated by ";") as
// Qt's name filters, one "Text (*.a *.b)" per pair.
QStringList NameFilters(const std::string& filter);

// Which dialog asks.
enum class FileDialogKind { PreviewOpen, FileSelectOpen, OldPreviewOpen, OldFileSelectOpen, Save };

struct FileDialogQuestion {
  FileDialogKind kind;
  std::string defaultExt;  // lower case, without "."
  std::string title;
  std::string filter;      // description|patterns pairs
  int32_t filterIndex;     // 1-based
  std::string folder;
  std::string fileName;    // offered name
};
// Asks; true with the chosen program path and filter index when confirmed.
using FileDialogRunner = std::function<bool(const FileDialogQuestion& q, std::string& chosen, int32_t& filterIndex)>;
// Null puts the program's dialogs back.
void SetFileDialogRunner(FileDialogRunner runner);
// Asks the question through the runner (the program's dialogs without one),
// outside the input states: for dialogs with a save button of their own.
bool AskFileDialog(const FileDialogQuestion& q, std::string& chosen, int32_t& filterIndex);

struct FileNameInput {
  std::string spec;
  int32_t titleMessage = 0;
  std::string folder;
  std::string name;
  std::string fullPath;
  int32_t capacity = 255;
  bool keepExtension = false;
  uint8_t resultKind = 0;
  int32_t keyCode = 0;
  int32_t filterIndex = 0;
  bool cut = false;
  bool done = false;
};
void GetFileNameInput(FileNameInput& io);

int32_t FileNameInputState(int32_t menu, uint8_t action, void** record, void** args);
int32_t FileNameMessagesInputState(int32_t menu, uint8_t action, void** record, void** args);

// Binds the states of the dialogs subsystem; start-up calls it once after
// the command states, as does the test fixture that drives them.
void RegisterDialogStates();

}  // namespace krvn
