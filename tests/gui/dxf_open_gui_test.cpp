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
#include "files/xref_instances.h"
#include "shell/drawform.h"
#include "database/symbol_table.h"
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

// A DXF file whose reference names another DXF file beside it.
void WriteReferencingFiles(const std::string& mainFile, const std::string& siteFile) {
  const std::string site =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
      "0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n11\n10.0\n21\n5.0\n31\n0.0\n0\nENDSEC\n0\nEOF\n";
  const std::string main =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n"
      "0\nBLOCK\n8\n0\n2\nSITE\n70\n4\n10\n0.0\n20\n0.0\n30\n0.0\n1\nSITE.DXF\n0\nENDBLK\n8\n0\n"
      "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
      "0\nINSERT\n8\n0\n2\nSITE\n10\n2.0\n20\n3.0\n30\n0.0\n"
      "0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n11\n1.0\n21\n1.0\n31\n0.0\n0\nENDSEC\n0\nEOF\n";
  ASSERT_EQ(platform::WriteWholeFile(platform::FromNativePath(siteFile), site), 0);
  ASSERT_EQ(platform::WriteWholeFile(platform::FromNativePath(mainFile), main), 0);
}

// File > Import of a DXF file that references a DXF file: the referenced
// file becomes a drawing of its own, saved beside it, its window closed
// again, and the importing drawing shows the reference loaded.
TEST_F(DxfOpenGuiTest, AReferencedDxfFileIsConvertedIntoItsDrawing) {
  ASSERT_NE(newDrawing("Plan.kvd"), nullptr);
  WriteReferencingFiles(drawingFile("Main.dxf"), drawingFile("SITE.DXF"));
  const size_t windows = DrawingWindows().size();
  answerFileDialog(drawingFile("Main.dxf"));
  menu("mImport");
  settle();
  EXPECT_TRUE(platform::FileExists(platform::FromNativePath(drawingFile("SITE")) + DwgExtension(true, false)));
  EXPECT_EQ(DrawingWindows().size(), windows);
  int loaded = 0;
  for (const EntRecord& e : XrefInstances()) loaded += xref_loaded(e) ? 1 : 0;
  EXPECT_EQ(loaded, 1);
}

// A drawing of the referenced file's name is never written over.
TEST_F(DxfOpenGuiTest, AnExistingDrawingOfTheReferenceIsNotReplaced) {
  ASSERT_NE(newDrawing("Plan.kvd"), nullptr);
  WriteReferencingFiles(drawingFile("Main.dxf"), drawingFile("SITE.DXF"));
  const std::string kept = platform::FromNativePath(drawingFile("SITE")) + DwgExtension(true, false);
  ASSERT_EQ(platform::WriteWholeFile(kept, "not to be replaced"), 0);
  answerFileDialog(drawingFile("Main.dxf"));
  menu("mImport");
  settle();
  std::string bytes;
  ASSERT_EQ(platform::ReadWholeFile(kept, bytes), 0);
  EXPECT_EQ(bytes, "not to be replaced");
}

}  // namespace
}  // namespace krvn::test
