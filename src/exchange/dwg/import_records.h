// The DXF reader's viewport and sheet records turned into the import's own
// records, from which the saved views of paper space are made, and the
// count of imports a drawing records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/point.h"
#include "database/address_space.h"
#include "exchange/dwg/dxf_library.h"
#include "exchange/dwg/dxf_records.h"

namespace krvn::dxf {

// A paper-space viewport as the saved view "PAPERSPACE_VIEWPORT" needs it.
struct DxfViewportRec {
  std::vector<std::string> frozenLayers;  // owned by the record
  int32_t frozenCount = 0;
  int32_t number = 0;                     // the viewport's id
  point centre{0, 0, 0};                  // on the sheet
  double width = 0;                       // on the sheet
  double height = 0;
  uint8_t flag = 0;                       // 1 when the viewport shows a view (its height in model space is known)
  point viewCentre{0, 0, 0};              // the model-space point at the centre
  point viewTarget{0, 0, 0};
  point viewDirection{0, 0, 1};
  double viewHeight = 0;                  // model-space height shown
  int32_t sheetIndex = 0;
};

// A layout as the saved view of a sheet needs it. The fields filled, in
// this order: the name (cut to 80 characters), the layout's tab order, the
// plot block (paper width and height in millimetres, the layout's flag
// word), the limits (minimum and maximum corner), the insertion base and
// the extents (minimum and maximum corner). A cleared record has empty
// texts, zero numbers and points at (0, 0, 0).
struct DxfProgramSheet {
  std::string name;
  int32_t number = 0;
  double paperWidth = 0;
  double paperHeight = 0;
  int32_t layoutFlags = 0;
  point limitsMin{0, 0, 0};
  point limitsMax{0, 0, 0};
  point insertionBase{0, 0, 0};
  point extentsMin{0, 0, 0};
  point extentsMax{0, 0, 0};
};

void DxfViewportRecConvert(const DxfEntity& viewport, int32_t sheetIndex, DxfViewportRec& out);
void DxfSheetRecConvert(const DxfSheetRec& sheet, DxfProgramSheet& out);

// The imports a drawing records: its system attributes named "IMP_DWG";
// 0 without an open drawing window.
int32_t CountImportedDwg();
// The count in a given drawing.
int32_t CountImportedDwgIn(TKVAddrSpace* space);

}  // namespace krvn::dxf
