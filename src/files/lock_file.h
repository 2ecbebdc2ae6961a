// The in-use file beside an open drawing: an INI text naming who opened it,
// held open by the drawing window with an open-file-description write lock.
// "In use" means exactly that the lock cannot be taken, so a file left
// behind by a crashed program blocks nobody, while one held by a running
// window (of this or another process) does. The working file of a drawing is
// held the same way, so two windows never share one.
#pragma once

#include <string>
#include <vector>

#include "platform/file_io.h"

namespace krvn {

// Writes the in-use file of the drawing and returns it held open (read and
// write, locked); invalid when it cannot be written or another holder has it.
platform::FileDescriptor CreateLockFile(const std::string& drawingName);
// Opens an existing file (access: O_RDONLY or O_RDWR) and, for writing, takes
// the lock; invalid when it cannot be opened or the lock is held elsewhere.
platform::FileDescriptor OpenLockFile(const std::string& name, int access);
// Whether another open file holds the lock of an existing file.
bool FileLockedElsewhere(const std::string& name);
// Takes the lock on an open descriptor; false when another holder has it.
bool LockDescriptor(int fd);

// The in-use file's lines (split at line ends, trimmed).
std::vector<std::string> ReadLockFile(const std::string& drawingName);
// The value of a key of those lines, ignoring case; "" when missing.
std::string LockFileValue(const std::vector<std::string>& lines, const std::string& key);
// True when the in-use file names this user, this workstation and this
// program version.
bool IsOwnLock(const std::string& drawingName);

// The logged-on user's and the computer's names, upper case.
std::string CurrentUserName();
std::string CurrentWorkstationName();

}  // namespace krvn
