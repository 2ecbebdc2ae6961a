// The DWG/DXF import into the active drawing: the file opened through the
// reading service, the options and assignment applied, the file's layers
// made, both spaces' records converted, all in one nested undo step.
#pragma once

#include <string>

namespace krvn::dxf {

inline constexpr int32_t kMsgImportTableMissing = 2789;
inline constexpr int32_t kMsgImportTableMissingHint = 2790;
inline constexpr int32_t kMsgImportOpening = 2792;
inline constexpr int32_t kMsgImportReading = 2838;
inline constexpr int32_t kMsgImportTryR14 = 6442;
inline constexpr int32_t kMsgImportTryR12 = 6443;
inline constexpr int32_t kMsgImportFailed = 6444;
inline constexpr int32_t kMsgImportOptions = 2768;
inline constexpr int32_t kMsgImportBlocks = 2823;
inline constexpr int32_t kMsgImportBlocksDone = 2824;
inline constexpr int32_t kMsgImportProgress = 1909;
inline constexpr int32_t kMsgImportProgressTail = 957;
inline constexpr const char* kImportLayerLimitText = "Could not add more layers to drawing";

// True when the file was opened and the End key was not pressed while it
// opened; a failure while reading layers or spaces does not change it.
bool ImportDwgFile(const std::string& fileName);

}  // namespace krvn::dxf
