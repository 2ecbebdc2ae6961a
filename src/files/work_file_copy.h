// The copy of a drawing file into its working file, made while the drawing
// is already open and read from the drawing file itself (see
// PendingWorkFile). The working file's name is taken and locked at once, as
// an empty file: no other window or program takes it for free or for left
// over, and a start after a crash finds nothing in it worth keeping. The
// copy goes into a temporary file beside it (AtomicFileWriter) and replaces
// that empty file only when it is whole and on the disk, so a killed
// program never leaves a working file that holds part of a drawing.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "database/address_space.h"

namespace krvn {

// What StartWorkFileCopy gives instead of a copy where the file system
// cannot set the room for the whole copy aside: the copy is made before
// the open, as it always was.
inline constexpr int kWorkCopyNotInBackground = -1;

// While set, a copy started waits before its first byte: tests hold it to
// see a drawing that is ready while its copy is still being made.
extern std::atomic<bool> work_copy_held;

// Starts copying file into workFile, whose name must be free (a left-over
// working file rescued first). The room for the whole copy is taken before
// it returns, so that a full disk fails the open as it did when the copy was
// made first. nullptr with error set (a Windows code, or
// kWorkCopyNotInBackground) when it cannot start; the name is then left
// free again.
std::unique_ptr<PendingWorkFile> StartWorkFileCopy(const std::string& file, const std::string& workFile, int& error);

}  // namespace krvn
