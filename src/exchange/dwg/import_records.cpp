#include "exchange/dwg/import_records.h"

#include "core/drawing_state.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/upcalls.h"

namespace krvn::dxf {

void DxfViewportRecConvert(const DxfEntity& viewport, int32_t sheetIndex, DxfViewportRec& out) {
  out = DxfViewportRec{};
  out.frozenLayers = viewport.frozenLayers;
  out.frozenCount = static_cast<int32_t>(out.frozenLayers.size());
  out.number = viewport.viewportId;
  out.centre = viewport.p[0];
  out.width = viewport.viewWidth;
  out.height = viewport.viewHeight;
  out.flag = viewport.viewHeightModel > 0 ? 1 : 0;
  out.viewCentre = viewport.p[1];
  out.viewTarget = viewport.p[2];
  out.viewDirection = viewport.p[3];
  out.viewHeight = viewport.viewHeightModel;
  out.sheetIndex = sheetIndex;
}

void DxfSheetRecConvert(const DxfSheetRec& sheet, DxfProgramSheet& out) {
  out = DxfProgramSheet{};
  out.name = sheet.name.substr(0, 80);
  out.number = sheet.layout.tabOrder;
  out.paperWidth = sheet.layout.paperWidth;
  out.paperHeight = sheet.layout.paperHeight;
  out.layoutFlags = sheet.layout.flags;
  out.limitsMin = sheet.layout.limitsMin;
  out.limitsMax = sheet.layout.limitsMax;
  out.insertionBase = sheet.layout.insertionBase;
  out.extentsMin = sheet.layout.extentsMin;
  out.extentsMax = sheet.layout.extentsMax;
}

int32_t CountImportedDwgIn(TKVAddrSpace* space) {
  if (!space) return 0;
  int32_t n = 0;
  ChainWalkGuard guard;
  AtrRecord a;
  for (lgl_addr cur = SavevarHeaderAtrFirst(); !isnil(cur) && guard.Visit(cur); cur = a.next) {
    if (!ReadAttribRecord(a, space, cur)) break;
    if (SameTextIgnoringCase(AtrName(a), "IMP_DWG")) ++n;
  }
  return n;
}

int32_t CountImportedDwg() {
  if (!Shell().HasActiveDrawing()) return 0;
  return CountImportedDwgIn(ActiveAddrSpace());
}

}  // namespace krvn::dxf
