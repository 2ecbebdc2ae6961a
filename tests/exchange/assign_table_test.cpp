#include "exchange/dwg/assign_table.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings.h"
#include "platform/paths.h"
#include "style_tables/linetypes/line_type_table.h"
#include "support/drawing_test.h"

namespace krvn::dxf {
namespace {

class AssignTableTest : public test::DrawingTest {
 protected:
  void WriteSettings(const std::string& text) {
    Write_Ini_String("DXF_DWG", "Settings File", "ASSIGN.INI");
    ASSERT_EQ(platform::WriteWholeFile(AssignSettingsFilePath(), text), 0);
  }
};

TEST_F(AssignTableTest, LineTypesResolveThroughTheFileOrToThemselvesOrToTheDefault) {
  const std::string second = BuiltinLineTypeName(2), third = BuiltinLineTypeName(3);
  WriteSettings("[LINETYPE]\r\nHIDDEN=" + third + "\r\nCENTER=NO SUCH TYPE\r\n");
  EXPECT_EQ(AssignSettingsFileName(), "ASSIGN.INI");
  std::vector<DxfLineType> types(4);
  types[0].name = second;            // absent from the file, a program line type
  types[1].name = "ACAD_ISO02W100";  // neither
  types[2].name = "HIDDEN";
  types[3].name = "CENTER";  // the file names a type that does not exist
  AssignLoad(types, nullptr, true);
  EXPECT_EQ(types[0].programName, second);
  EXPECT_EQ(types[1].programName, BuiltinLineTypeName(1));
  EXPECT_EQ(types[2].programName, third);
  EXPECT_EQ(types[3].programName, BuiltinLineTypeName(1));
  // Set numbers name the chosen types.
  for (const DxfLineType& t : types) {
    ASSERT_GE(t.number, 1);
    ASSERT_LE(t.number, 4);
    EXPECT_EQ(BuiltinLineTypeName(t.number), t.programName) << t.name;
  }
}

TEST_F(AssignTableTest, TrueTypeSourcesAreLookedUpUnderAStar) {
  WriteSettings(
      "[DEFAULTS]\r\nFONTNAME=romans\r\nFONTNAME_TTF=Fallback Family\r\n"
      "[FONTS]\r\n*MyTT=nosuchfont\r\nMyTT=*NoSuchFamily\r\n");
  std::vector<DxfLineType> none;
  std::vector<DxfFontNode> fonts(3);
  fonts[0].sourceName = "MyTT";
  fonts[0].sourceTrueType = true;  // finds "*MyTT": a program font, not installed
  fonts[1].sourceName = "MyTT";    // finds "MyTT": a TrueType family, not installed
  fonts[2].sourceName = std::string(100, 'X');
  AssignLoad(none, &fonts, false);
  EXPECT_EQ(fonts[0].programFont, "romans");
  EXPECT_FALSE(fonts[0].programTrueType);
  EXPECT_EQ(fonts[1].programFont, "Fallback Family");
  EXPECT_TRUE(fonts[1].programTrueType);
  EXPECT_EQ(fonts[2].programFont, "romans");
  EXPECT_LE(fonts[2].programFont.size(), 80u);
}

TEST_F(AssignTableTest, AMissingFileReadsAsEmpty) {
  Write_Ini_String("DXF_DWG", "Settings File", "NOT THERE.INI");
  std::vector<DxfLineType> types(1);
  types[0].name = "DASHDOT";
  AssignLoad(types, nullptr, false);
  EXPECT_EQ(types[0].programName, BuiltinLineTypeName(1));
  EXPECT_EQ(types[0].number, 0);
}

}  // namespace
}  // namespace krvn::dxf
