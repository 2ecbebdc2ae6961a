// The colour table dialog under the offscreen platform: cells clicked on
// both grids, the direction switched, Save and Close pressed as a user
// does; the mapping shown and the table file checked.

#include "dialogs/colour_table_dialog.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <filesystem>

#include "core/palette.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "style_tables/colours/palette_files.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class ColourTableDialogTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    EnsureApplication();
    writeDrawingDefaults();
    PaletteInit(Palette);
    setMessageTexts("KrvnWin.Msg", {{kMsgColourTableExt, ".act"}, {5200, "Colour: "}, {5201, "AutoCAD colour "}});
    SetCurrentPaletteName("Office.pal");
    TPaletteEntry& red = Palette[1];
    red.red = 255;
    red.green = red.blue = 0;
    platform::SetMessageDialogHandler([this](const std::string& text, int, int) {
      asked.push_back(text);
      return answer;
    });
  }
  void TearDown() override {
    platform::SetMessageDialogHandler(nullptr);
    DrawingTest::TearDown();
  }
  static void Click(QWidget* grid, QPoint at) { QTest::mouseClick(grid, Qt::LeftButton, {}, at); }
  std::vector<std::string> asked;
  int answer = platform::kMrYes;
};

// The middle of cell n of a grid laid out at its minimum size.
QPoint Cell(int32_t n) {
  const int c = (n - 1) % 15, r = (n - 1) / 15;
  return QPoint(c * 16 + 8, r * 16 + 8);
}

TEST_F(ColourTableDialogTest, PickingOnTheRightRemapsTheColourPickedOnTheLeft) {
  TfTbl t;
  t.LeftGrid()->setFixedSize(15 * 16, 17 * 16);
  t.RightGrid()->setFixedSize(15 * 16, 17 * 16);
  t.show();
  // Direction 0 starts on program colour 1, pure red: index 1.
  EXPECT_EQ(t.Direction(), 0);
  EXPECT_EQ(t.LeftCurrent(), 1);
  EXPECT_EQ(t.RightCurrent(), 1);
  EXPECT_EQ(t.Label3->text().toStdString(), "AutoCAD colour 1");
  Click(t.LeftGrid(), Cell(20));
  EXPECT_EQ(t.LeftCurrent(), 20);
  const int32_t was = t.MappedFrom(20);
  EXPECT_EQ(t.RightCurrent(), was) << "the right grid follows without a change";
  Click(t.RightGrid(), Cell(42));
  EXPECT_EQ(t.MappedFrom(20), 42);
  EXPECT_EQ(t.ProgramSide()[20].mapped, 42);
  EXPECT_EQ(t.Label4->text().toStdString().rfind("R: ", 0), 0u);

  // The other direction starts again on colour 1 and its mapped colour.
  t.RGrpToProgram->click();
  EXPECT_EQ(t.Direction(), 1);
  EXPECT_EQ(t.LeftCurrent(), 1);
  EXPECT_EQ(t.RightCurrent(), t.AutocadSide()[1].mapped);
  EXPECT_EQ(t.Label1->text().toStdString(), "AutoCAD colour 1");
  EXPECT_EQ(t.Label3->text().toStdString().rfind("Colour: ", 0), 0u);
  EXPECT_EQ(t.ProgramSide()[20].mapped, 42) << "the edit stays until Save or Close";
}

TEST_F(ColourTableDialogTest, SaveWritesTheTableAndAsksBeforeReplacingAFile) {
  {
    TfTbl t;
    t.AutoCADGridSelectCell(7, true);  // program colour 1 to index 7
    t.BtnClose->click();
  }
  EXPECT_FALSE(std::filesystem::exists(platform::ToNativePath(path("Support Files/Office.act")))) << "Close writes nothing";
  {
    TfTbl t;
    t.AutoCADGridSelectCell(7, true);
    t.BtnSave->click();
    EXPECT_FALSE(t.isVisible());
  }
  EXPECT_TRUE(asked.empty()) << "a new file is written without asking";
  const std::string text = readFile("Support Files/Office.act");
  EXPECT_NE(text.find("D_Color_1=7\r\n"), std::string::npos);
  {
    TfTbl t;
    EXPECT_EQ(t.MappedFrom(1), 7) << "the file's mapping is shown";
    t.AutoCADGridSelectCell(9, true);
    answer = platform::kMrNo;
    t.BtnSave->click();
  }
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("Office.act"), std::string::npos);
  EXPECT_EQ(readFile("Support Files/Office.act"), text) << "No keeps the file";
}

}  // namespace
}  // namespace krvn::test
