// A DXF file opened as a drawing from File > Open: the import fills a new
// window named after the file and the window shows what it holds; a file
// the import cannot read leaves no window behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/settings.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "exchange/dwg/assign_table.h"
#include "files/drawing_names.h"
#include "layers_symbols/symbol_table.h"
#include "platform/paths.h"
#include "shell/drawform.h"
#include "shell/main_window.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

class DxfOpenGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    ASSERT_EQ(platform::WriteWholeFile(dxf::AssignSettingsFilePath(), "[DEFAULTS]\r\n"), 0);
    Write_Ini_Bool("DXF_DWG", "Interactive", false);
    fs::create_directories(fs::path(drawingFile("x")).parent_path());
  }
};

TEST_F(DxfOpenGuiTest, OpeningADxfFileMakesItsDrawingWindow) {
  fs::copy_file(std::string(KRVN_TEST_FIXTURES_DIR) + "/dxf/r12_blocks.dxf", drawingFile("Blocks.dxf"),
                fs::copy_options::overwrite_existing);
  TDrawform* w = openDrawing("Blocks.dxf");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(AnsiUpperCase(FileNameOf(w->Caption())), "BLOCKS" + DwgExtension(true, true));
  SymRec door;
  EXPECT_TRUE(FindSymbolByName(ActiveAddrSpace(), "DOOR", door));
  settle();
  EXPECT_GT(inkCount(screen(), canvas()->rect()), 50);
}

TEST_F(DxfOpenGuiTest, ADamagedDxfFileLeavesNoWindow) {
  ASSERT_EQ(platform::WriteWholeFile(platform::FromNativePath(drawingFile("Broken.dxf")),
                                     "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nx\n0\nENDSEC\n0\nEOF\n"),
            0);
  const size_t before = DrawingWindows().size();
  openDrawing("Broken.dxf");
  EXPECT_EQ(DrawingWindows().size(), before);
}

}  // namespace
}  // namespace krvn::test
