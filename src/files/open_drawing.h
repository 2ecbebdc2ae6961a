// Loading a drawing: the drawing file is never edited in place. It is copied
// (or unpacked) into its working file, which is opened as the drawing's
// address space, its header read and its fix-ups run. A new drawing gets an
// empty working file with its first layer and palette.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/drawing_chains.h"

namespace krvn {

// Message 14104, the file's name as the file system holds it, and why it
// cannot be opened (message `why`), in an error box.
void ShowOpenRefused(const std::string& file, int32_t why);
// Copies the drawing file into the working file. A working file left behind
// (by a window that crashed or was abandoned) holds the only copy of its
// edits: one that reads as a drawing is kept in the recovery folder and the
// user told so, one that does not is removed (files/work_file_recovery.h).
// Any failure removes the working file and writes message 1838 on the
// error line.
bool CopyToWorkFile(const std::string& file, const std::string& workFile);
// Copies or unpacks, opens and reads the drawing into a fresh active space.
// A damaged file gives its message and leaves no working file behind; the
// drawing file is never changed.
bool LoadDrawing(const std::string& file, const std::string& workFile, bool full, bool isDrawing);
// The new-drawing sequence of a drawing window: space, working file, drawing
// state, first layer, palette, viewer defaults; message 2672 on a failure.
bool CreateNewDrawing(const std::string& workFile);
// Message 7304 with a line for each damaged layer chain.
std::string LayerLossText(const std::vector<LayerChainLoss>& losses);

inline constexpr int32_t kMsgWorkFileCopy = 1838;
inline constexpr int32_t kMsgUnpackFailed = 4573;
inline constexpr int32_t kMsgOpenRefused = 14104;
inline constexpr int32_t kMsgOpenIsFolder = 14105;
inline constexpr int32_t kMsgOpenNoPermission = 14106;
inline constexpr int32_t kMsgOpenDamaged = 14107;
inline constexpr int32_t kMsgOpenCutShort = 14108;
inline constexpr int32_t kMsgNotPageFile = 4503;
inline constexpr int32_t kMsgNewDrawingFailed = 2672;
inline constexpr int32_t kMsgHeaderDamaged = 7301;
inline constexpr int32_t kMsgDrawingDamaged = 7304;
// The question before opening a drawing of a newer program.
// The layers a damaged drawing loses: "Entities that can be read on layer
// NAME: K of N", and a broken chain of layers.
inline constexpr int32_t kMsgLayerEntitiesRead = 7380;
inline constexpr int32_t kMsgLayerEntitiesOf = 7381;
inline constexpr int32_t kMsgLayerChainBroken = 7382;
inline constexpr int32_t kMsgNewerDrawing1 = 5641;
inline constexpr int32_t kMsgNewerDrawing2 = 5642;
inline constexpr int32_t kMsgNewerDrawing3 = 5643;
inline constexpr int32_t kMsgNewerDrawing4 = 5644;
inline constexpr int32_t kMsgNewerDrawingRefused = 5645;

}  // namespace krvn
