// The import of the records that carry other records or name other files:
// block inserts (their definitions become symbols on first use), inserts
// of external references (which become reference instances and may bring
// further drawings into the import's pending list), dimensions and
// paper-space viewports (which become saved views). The dispatch of
// import_entity.cpp hands them here.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/lgl_addr.h"
#include "exchange/dwg/dxf_records.h"
#include "geometry/matrix.h"

namespace krvn::dxf {

// Blocks nested deeper than this are damaged data: the insert is dropped.
inline constexpr size_t kImportMaxBlockDepth = 256;
// The cells an insert array makes at most: a damaged count of columns and
// rows should not fill the memory.
inline constexpr int32_t kImportMaxArrayCells = 100000;

// Saved-view and attribute names the import gives.
inline constexpr const char* kImportViewportView = "PAPERSPACE_VIEWPORT";
inline constexpr const char* kImportViewportFile = "VP_ACAD";
inline constexpr const char* kImportViewportFrozen = "VP_FL_NAME";
inline constexpr const char* kImportSheetFile = "SHEET_ACAD";

// The line-type spacing of one foot, which the instances an import placed
// take per unit of their X scale once the file is read.
inline constexpr double kImportInstanceSpacing = 384.0;

// What the block conversions of one import share.
struct DxfBlockImportState {
  // The blocks whose definitions are being converted, outermost first, in
  // upper case: an insert of one of them is cut there.
  std::vector<std::string> defining;
  // Blocks whose definitions gave no entity (upper case): later inserts of
  // them make nothing without converting them again.
  std::set<std::string> emptyBlocks;
  // Referenced drawings that were not loaded: the import converts them
  // after the file itself. Each path once, in the order found.
  std::vector<std::string> pendingXrefs;
  // The imported file's folder (with its separator) and name.
  std::string importFolder;
  std::string importedName;
  // The full upper-case names of the import layers that depend on a
  // reference and are on.
  std::vector<std::string> xrefLayers;
  // The symbol instances the import placed.
  std::vector<lgl_addr> instances;
  // What each symbol's definition holds for its instances, looked up on
  // its first insert: whether it is a placeholder of the drawing itself,
  // and the identifiers of its attribute definitions that take values, in
  // entity order. Every insert of a block would read its definition again.
  struct SymbolFacts {
    bool selfReference = false;
    std::vector<int32_t> valueParts;
  };
  std::map<std::pair<int32_t, int32_t>, SymbolFacts> symbolFacts;
};

DxfBlockImportState& DxfBlockImport();
// Clears the state of an earlier file and names the file being imported
// (empty when records are converted without a file). The pending list and
// the import folder outlive it: the imports of referenced drawings add to
// the outermost import's list, whose folder they keep.
void ImportBlocksBegin(const std::string& fileName);
// Empties the pending list and forgets the import folder.
void ImportPendingXrefsReset();

// The matrix of an instance placed by the insert record: scale, rotation
// about Z, the insertion point, then the OCS of any normal but world Z.
mat4 ImportInsertMatrix(const DxfEntity& r, int cls, const mat4& ocs);

void ImportInsert(const DxfEntity& r, int cls, const mat4& ocs);
void ImportXrefInsert(const DxfEntity& r, int cls, const mat4& ocs);
void ImportDimension(const DxfEntity& r);
void ImportViewport(const DxfEntity& r, int32_t sheetIndex);

}  // namespace krvn::dxf
