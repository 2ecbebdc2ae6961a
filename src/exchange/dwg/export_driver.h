// The DXF export run: the active drawing written as one DXF file through
// the writer's operations in their fixed order (header, layers, blocks,
// model space, the final layer list, save), then the shape file of the
// program's patterned line types beside it. DWG and DWF files have no
// writer here and are refused before anything is written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace krvn {
struct TKVAddrSpace;
}

namespace krvn::dxf {

inline constexpr int32_t kMsgExportLibraryMissing = 2825;
inline constexpr int32_t kMsgExportReading = 2838;
inline constexpr int32_t kMsgExportSaving = 2849;
inline constexpr int32_t kMsgExportDone = 2820;
inline constexpr int32_t kMsgExportEntities = 1910;
inline constexpr int32_t kMsgExportProgress = 1909;
// Messages of this system (beside "This format is not available yet.").
inline constexpr int32_t kMsgDwgNotWritten = 7493;
inline constexpr int32_t kMsgDwfNotWritten = 7494;
inline constexpr int32_t kMsgReleaseWrittenAs2000 = 7495;
inline constexpr int32_t kMsgNonFiniteSkipped = 7496;
// The records the file's release has no form for, listed by type after it.
inline constexpr int32_t kMsgReleaseLeftOut = 7626;

// The whole export; false when the file was refused or not written.
bool DwgExportRun(const std::string& fileName, int32_t releaseCode, int32_t layerScope);
// One drawing into the file of the settings.
bool DwgExportFile(int32_t layerScope, TKVAddrSpace* space);
// The entities of the scope's layers; false when the End key stopped it.
bool DwgExportBody(TKVAddrSpace* space, int32_t layerScope);
// The viewer export: no outside viewer, so it is refused as a DWG file.
void DwgExportViewerFile();

// DWG and DWF: the refusal message for a file name, 0 for a DXF file.
int32_t DwgExportRefusal(const std::string& fileName, int32_t releaseCode);

// The references written as such, whose drawings "Process XREFs" writes
// next to the file: the reference's name (no folder, no extension) and its
// drawing. Emptied at the start and the end of a run.
struct PendingXref {
  std::string name;
  TKVAddrSpace* drawing = nullptr;
};
std::vector<PendingXref>& ExportPendingXrefs();

}  // namespace krvn::dxf
