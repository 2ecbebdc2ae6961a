// Opening documents and addresses with the program the desktop associates
// with them, for the links and references of a drawing, the slides of a
// presentation and the Help menu's documents.
//
// The desktop sits behind a replaceable launcher. Without one installed
// (tests, the headless program) nothing is ever started: every open reports
// that no program is associated. The program installs the desktop's own
// launcher when it starts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace krvn {

// Result codes of the shell's open, as ShellOpenFile maps them; every code
// above 32 means the document was opened.
inline constexpr int kShellOutOfMemory = 0;
inline constexpr int kShellFileNotFound = 2;
inline constexpr int kShellPathNotFound = 3;
inline constexpr int kShellAccessDenied = 5;
inline constexpr int kShellNoAssociation = 31;
inline constexpr int kShellOpened = 42;

struct DesktopLauncher {
  // Opens a file (program path) or an address; the shell's result code.
  std::function<int(const std::string& target)> open;
  // Offers the desktop's choice of a program for the file; false when no
  // choice could be offered.
  std::function<bool(const std::string& file)> openWith;
  // Asks whether a program, script or desktop entry may be started; the
  // question names its full path. True only for Yes; No is the default.
  std::function<bool(const std::string& question)> confirmStart;
  // The update check of the Help menu (the address from "update.ini" and
  // the open drawings, which the updater reopens after a restart); false
  // when it could not start.
  std::function<bool(const std::string& address, const std::vector<std::string>& drawings)> checkUpdate;
  // Enters a drawing (program path) into the desktop's recently used
  // documents.
  std::function<void(const std::string& file)> addRecentDocument;
};
// Replaces the launcher; a member left empty takes the headless one.
void SetDesktopLauncher(DesktopLauncher launcher);
// The desktop's own launcher (QDesktopServices, QProcess).
void InstallDesktopLauncher();

// A drawing opened or saved, for the desktop's recently used documents.
void AddToDesktopRecentDocuments(const std::string& file);

// The message of a shell result code, "" for none (27 and 31 give the text
// of a missing association).
std::string ShellResultMessage(int code);

// A file that the desktop would start rather than show: a program (ELF,
// Windows executable), a script (by its "#!" line or its extension) or a
// desktop entry.
bool IsStartableFile(const std::string& file);

// Opens a document with its associated program. Codes 27 and 31 (nothing
// associated): with the open-with offer the desktop's choice is offered and
// the result is true; without it the result is false, and with reporting
// the missing association is the message. Other codes are true. A message
// shows only when asked. A program, script or desktop entry is opened only
// after the user said Yes to starting it.
bool ShellOpenFile(const std::string& file, bool offerOpenWith, bool reportNoAssociation, bool showMessage);

// The launcher in force.
const DesktopLauncher& CurrentDesktopLauncher();

// "Do you want to start this program?" before a startable file opens.
inline constexpr int32_t kMsgStartProgram = 7341;

}  // namespace krvn
