#include "exchange/dwg/dxf_library.h"

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "support/krvn_test.h"

namespace krvn::dxf {
namespace {

class DxfLibraryTest : public test::KrvnTest {
 protected:
  std::string Fixture(const std::string& name) { return std::string(KRVN_TEST_FIXTURES_DIR) + "/dxf/" + name; }
};

TEST_F(DxfLibraryTest, ImportPullsLayersThenSpaceRecordsInFileOrder) {
  DxfDwgRec rec;
  ASSERT_EQ(InitAcadR(Fixture("r12_kinds.dxf"), programDir(), rec), kDxfOpenNoUnits);
  EXPECT_TRUE(rec.opened);
  EXPECT_EQ(AcadNumEntities(rec), 27);

  std::vector<DxfLayer> layers;
  std::string current;
  ASSERT_EQ(GetAcadLayers(layers, current), 2);
  EXPECT_EQ(current, "0");
  std::vector<DxfFontNode> fonts = GetFontList();
  ASSERT_EQ(fonts.size(), 2u);
  EXPECT_EQ(fonts[1].sourceName, "arial");
  EXPECT_TRUE(fonts[1].sourceTrueType);
  FreeFontList(fonts);
  FreeLayerMem(layers);

  SetMoveOrigin(false, 2.0);
  ASSERT_GE(ReadBlocks(nullptr), 1);
  ASSERT_EQ(ReadSpace("*MODEL_SPACE", rec), 0);
  int32_t status = 1;
  std::vector<int16_t> kinds;
  int firstUses = 0;
  while (const DxfEntity* e = GetEntity(status)) {
    if (kinds.empty()) {
      EXPECT_DOUBLE_EQ(e->p[1].x, 20.0);  // scaled by the import's scale
    }
    kinds.push_back(e->kind);
    firstUses += e->blockFirstUse;
    FreeEntity(e);
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(kinds.size(), 27u);
  EXPECT_EQ(kinds.front(), kDxfLine);
  EXPECT_EQ(firstUses, 1);
  EXPECT_EQ(ReadSpace("*OTHER", rec), -1);
  EXPECT_EQ(getAutoCADSheetCount(), 0);

  CloseAllR(rec);
  EXPECT_FALSE(rec.opened);
  EXPECT_EQ(GetEntity(status), nullptr);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(AcadNumEntities(rec), -1);
}

TEST_F(DxfLibraryTest, SheetsComeFromLayoutsWithTheirOwnRecords) {
  DxfDwgRec rec;
  ASSERT_EQ(InitAcadR(Fixture("v2000_kinds.dxf"), programDir(), rec), kDxfOpenMetric);
  ASSERT_EQ(getAutoCADSheetCount(), 2);
  std::vector<DxfSheetRec> sheets = importSheets();
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0].name, "Layout1");
  EXPECT_EQ(sheets[1].number, 2);
  freeSheets(sheets);
  std::string buffer;
  int32_t status = 0;
  ASSERT_TRUE(startSheetEntityGet(0, buffer));
  int n = 0;
  while (GetEntity(status)) ++n;
  EXPECT_EQ(n, 2);
  ASSERT_TRUE(startSheetEntityGet(1, buffer));
  n = 0;
  while (GetEntity(status)) ++n;
  EXPECT_EQ(n, 1);
  EXPECT_FALSE(startSheetEntityGet(2, buffer));
  EXPECT_FALSE(startSheetEntityGet(-1, buffer));
  CloseAllR(rec);
}

TEST_F(DxfLibraryTest, RefusedAndDamagedFilesFailWithTheirTextInTheRecord) {
  writeFile("PLAN.DWG", "AC1018 whatever");
  writeFile("BROKEN.DXF", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nx\n0\nENDSEC\n0\nEOF\n");
  DxfDwgRec rec;
  EXPECT_EQ(InitAcadR(programDir() + "PLAN.DWG", programDir(), rec), -1);
  EXPECT_FALSE(rec.opened);
  EXPECT_FALSE(rec.messageText.empty());
  rec = DxfDwgRec{};
  EXPECT_EQ(InitAcadR(programDir() + "broken.dxf", programDir(), rec), -1);
  EXPECT_NE(rec.messageText.find(" 8: "), std::string::npos) << rec.messageText;
  EXPECT_EQ(AcadNumEntities(rec), -1);
}

}  // namespace
}  // namespace krvn::dxf
