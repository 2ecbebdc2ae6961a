// The DWG/DXF import into the active drawing: the file opened through the
// reading service, the options and assignment applied, the file's layers
// made, both spaces' records converted, all in one nested undo step.
#pragma once

#include <cstdint>
#include <map>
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
// The closing report: records read, entities made, records left out and
// why, by kind.
inline constexpr int32_t kMsgImportRead = 7620;
inline constexpr int32_t kMsgImportMade = 7621;
inline constexpr int32_t kMsgImportLeftOut = 7622;
inline constexpr int32_t kMsgImportLeftOutInvalid = 7623;
inline constexpr int32_t kMsgImportLeftOutNotStored = 7624;
inline constexpr int32_t kMsgImportLeftOutNoKind = 7625;
inline constexpr const char* kImportLayerLimitText = "Could not add more layers to drawing";

// True when the file was opened and the End key was not pressed while it
// opened; a failure while reading layers or spaces does not change it.
bool ImportDwgFile(const std::string& fileName);

// The closing report of an import: "Entities read: 12, made: 14, left out:
// 2 (TEXT: 1 not valid; RAY: 1 with no kind in the program)". Unknown
// kinds are those the file had beside what the conversion counted.
struct DxfImportTally;
std::string ImportReport(int32_t read, const DxfImportTally& tally, const std::map<std::string, int32_t>& unknownKinds);

}  // namespace krvn::dxf
