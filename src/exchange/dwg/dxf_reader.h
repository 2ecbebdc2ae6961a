// The DXF reader: one pass over an ASCII DXF file (R12 to 2018) that fills
// the drawing's header values, its LAYER, LTYPE, STYLE and BLOCK_RECORD
// tables, its block definitions, both spaces' entities and the LAYOUT,
// MLINESTYLE and insert clip objects into the plain records of
// dxf_records.h. DWG files and binary DXF files are refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/dwg/dxf_group_reader.h"
#include "exchange/dwg/dxf_records.h"

namespace krvn::dxf {

// Open results, which also pick the import's default unit system.
inline constexpr int32_t kDxfOpenFeet = 1;
inline constexpr int32_t kDxfOpenMetric = 2;
inline constexpr int32_t kDxfOpenInches = 4;
inline constexpr int32_t kDxfOpenNoUnits = 5;

struct DxfDrawing {
  DxfHeader header;
  std::vector<DxfLayer> layers;
  std::vector<DxfLineType> lineTypes;
  std::vector<DxfTextStyle> styles;
  std::vector<DxfBlockRecord> blockRecords;
  std::vector<DxfBlock> blocks;
  std::vector<DxfEntity> modelSpace;
  std::vector<DxfEntity> paperSpace;  // the active layout's entities
  std::vector<DxfLayout> layouts;     // paper-space layouts, by tab order
  std::vector<DxfMlineStyle> mlineStyles;
  int32_t openResult = kDxfOpenNoUnits;
  // Factor the coordinates were multiplied by on reading: 10 for centimetre
  // and 1000 for metre files, which arrive in millimetres.
  double unitFactor = 1;

  const DxfLayer* FindLayer(std::string_view name) const;
  const DxfBlock* FindBlock(std::string_view name) const;
  const DxfMlineStyle* FindMlineStyle(std::string_view name) const;
  // The entities of a layout: the paper space for the active layout, else
  // its block's entities; nullptr when it has none.
  const std::vector<DxfEntity>* LayoutEntities(const DxfLayout& layout) const;
};

// Reads the bytes of a DXF file. On damage the error holds the message and
// the file line, and the drawing is left empty.
DxfError DxfRead(std::string_view bytes, DxfDrawing& drawing);

// Reads a file by name. DWG files (by extension or by their "AC10" opening
// bytes) and binary DXF files are refused with their messages (line 0).
// A file that cannot be read gives message kMsgDxfNotDxf.
DxfError DxfReadFile(const std::string& fileName, DxfDrawing& drawing);

// The report of an error as the import shows it: the message text, with the
// damage's line for damaged files.
std::string DxfErrorText(const DxfError& error);

// Multiplies every length of an entity record (and of its attributes and
// nested records) by f; angles and ratios stay.
void DxfScaleEntity(DxfEntity& e, double f);

}  // namespace krvn::dxf
