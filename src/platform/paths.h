// The path layer. The program's own paths are Windows-1252 text with backslash
// separators, as the settings and drawing files store them: "X:\..." with a
// drive letter, "\\host\share\..." or "\..." from the root, anything else
// relative to the current folder. Only this layer turns them into native
// (UTF-8, '/') paths, resolving every existing file and folder name without
// regard to letter case, because stored names are often upper-cased.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_io.h"

namespace krvn::platform {

// The Windows code for an errno value met on a path: ENOENT is "path not
// found" when a folder on the way is missing, else "file not found".
int WinErrorForPath(int err, std::string_view programPath);

// Program path -> native path. Existing components are matched without
// regard to case (an exact match wins); the first missing component and
// everything after it are kept as given so that new files can be created.
// A drive letter is dropped: drives map onto the root of the file system.
std::string ToNativePath(std::string_view programPath);

// Native path -> program form (backslashes, Windows-1252).
std::string FromNativePath(std::string_view nativePath);

// A program path as a message shows it to the user: the name the file
// system holds (its separators, every existing name in its own case), as
// program text.
std::string ShownPath(std::string_view programPath);

// Separators only, no disk access: '/' becomes '\'.
std::string ToBackslashes(std::string_view path);

// The folder of the running executable, in program form with a trailing '\'.
std::string ExecutableFolder();

// The process's current folder in program form, without trailing '\'.
std::string CurrentFolder();

// The user's documents folder (the desktop's own, else "Documents" in the
// home folder) in program form with a trailing '\'; "" when the system
// names no home folder. It need not exist.
std::string DocumentsFolder();

// Disk queries on program paths.
bool FileExists(std::string_view programPath);     // a file, not a folder
bool FolderExists(std::string_view programPath);
bool PathExists(std::string_view programPath);     // either
int64_t FileSize(std::string_view programPath);    // -1 when missing
bool IsReadOnly(std::string_view programPath);     // no write permission, or unreadable attributes

// Creates one folder; 0 or a Windows code.
int MakeFolder(std::string_view programPath);
// Removes an empty folder; makes a folder the process's current one. 0 or a
// Windows code.
int RemoveFolder(std::string_view programPath);
int ChangeFolder(std::string_view programPath);
// Deletes, renames, copies (replacing the target); 0 or a Windows code.
int DeleteFile(std::string_view programPath);
int RenameFile(std::string_view from, std::string_view to);
int CopyFile(std::string_view from, std::string_view to);

// Reads a whole file into bytes; 0 or a Windows code. Refuses files above
// maxBytes with kErrNotEnoughMemory so a damaged or hostile file cannot
// exhaust memory.
int ReadWholeFile(std::string_view programPath, std::string& out,
                  int64_t maxBytes = kMaxWholeFileBytes);
// Writes bytes through a temporary file renamed over the target, so the old
// file survives a failed write; 0 or a Windows code.
int WriteWholeFile(std::string_view programPath, std::string_view data);

}  // namespace krvn::platform
