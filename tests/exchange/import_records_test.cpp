#include "exchange/dwg/import_records.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <optional>

#include "database/attributes.h"
#include "exchange/dwg/dxf_reader.h"
#include "support/drawing_test.h"

namespace krvn::dxf {
namespace {

class ImportRecordsTest : public test::DrawingTest {};

TEST_F(ImportRecordsTest, SheetsAndViewportsOfTheFileBecomeImportRecords) {
  DxfDwgRec rec;
  ASSERT_GT(InitAcadR(std::string(KRVN_TEST_FIXTURES_DIR) + "/dxf/v2000_kinds.dxf", programDir(), rec), 0);
  std::vector<DxfSheetRec> sheets = importSheets();
  ASSERT_FALSE(sheets.empty());
  sheets[0].name = std::string(100, 'S');
  DxfProgramSheet sheet;
  sheet.paperWidth = 99;  // cleared first
  DxfSheetRecConvert(sheets[0], sheet);
  EXPECT_EQ(sheet.name, std::string(80, 'S'));
  EXPECT_EQ(sheet.number, sheets[0].layout.tabOrder);
  EXPECT_DOUBLE_EQ(sheet.paperWidth, sheets[0].layout.paperWidth);
  EXPECT_DOUBLE_EQ(sheet.limitsMax.x, sheets[0].layout.limitsMax.x);

  // The paper space's VIEWPORT, as the sheet's records deliver it.
  std::string name;
  ASSERT_TRUE(startSheetEntityGet(0, name));
  int32_t status = 0;
  // A delivered record lives until the next one is asked for: kept by copy.
  std::optional<DxfEntity> viewport;
  while (const DxfEntity* e = GetEntity(status))
    if (e->kind == kDxfViewport) viewport = *e;
  ASSERT_TRUE(viewport.has_value());
  DxfViewportRec vp;
  DxfViewportRecConvert(*viewport, 2, vp);
  EXPECT_EQ(vp.sheetIndex, 2);
  EXPECT_EQ(vp.number, 2);
  EXPECT_DOUBLE_EQ(vp.centre.x, viewport->p[0].x);
  EXPECT_DOUBLE_EQ(vp.width, viewport->viewWidth);
  // Frozen in it: layer "0" by its handle; a handle of no layer is left out.
  EXPECT_EQ(vp.frozenCount, 1);
  EXPECT_EQ(vp.frozenLayers, std::vector<std::string>{"0"});
  CloseAllR(rec);
}

TEST_F(ImportRecordsTest, ImportsAreCountedByTheirSystemAttributes) {
  for (const char* name : {"IMP_DWG", "OTHER", "imp_dwg"}) {
    AtrRecord a;
    atr_init(a, kAtrInteger);
    SetAtrName(a, name);
    ASSERT_TRUE(atr_add2sys(a));
  }
  EXPECT_EQ(CountImportedDwgIn(&space), 2);
  // Without a drawing window there is nothing to count.
  EXPECT_EQ(CountImportedDwg(), 0);
}

}  // namespace
}  // namespace krvn::dxf
