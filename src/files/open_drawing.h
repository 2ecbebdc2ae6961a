// Loading a drawing: the drawing file is never edited in place. It is copied
// (or unpacked) into its working file, which is opened as the drawing's
// address space, its header read and its fix-ups run. A new drawing gets an
// empty working file with its first layer and palette.
#pragma once

#include <cstdint>
#include <string>

namespace krvn {

// Copies the drawing file into the working file. A working file left behind
// (by a window that crashed or was abandoned) holds the only copy of its
// edits: it is moved into PATH_RECOVERY first, never deleted. Any failure
// removes the working file and writes message 1838 on the error line.
bool CopyToWorkFile(const std::string& file, const std::string& workFile);
// Copies or unpacks, opens and reads the drawing into a fresh active space.
// A damaged file gives its message and leaves no working file behind; the
// drawing file is never changed.
bool LoadDrawing(const std::string& file, const std::string& workFile, bool full, bool isDrawing);
// The new-drawing sequence of a drawing window: space, working file, drawing
// state, first layer, palette, viewer defaults; message 2672 on a failure.
bool CreateNewDrawing(const std::string& workFile);

inline constexpr int32_t kMsgWorkFileCopy = 1838;
inline constexpr int32_t kMsgUnpackFailed = 4573;
inline constexpr int32_t kMsgNotPageFile = 4503;
inline constexpr int32_t kMsgNewDrawingFailed = 2672;
inline constexpr int32_t kMsgHeaderDamaged = 7301;
inline constexpr int32_t kMsgDrawingDamaged = 7304;

}  // namespace krvn
