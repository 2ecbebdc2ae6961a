// Points files: the five column layouts, the lines that hold no point, the
// reader over a real file, and the settings record kept in the drawing.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include "core/drawing_state.h"
#include "core/text_files.h"
#include "database/attributes.h"
#include "processing3d/site/points_dialog.h"
#include "processing3d/site/points_file.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class PointsFileTest : public DrawingTest {
 protected:
  static PointsFileParams Params(int32_t type, double unit = 384, bool north = true, bool zenith = true) {
    PointsFileParams p{};
    p.DataType = type;
    p.UnitSize = unit;
    p.NorthClockwise = north ? 1 : 0;
    p.ZeroVertical = zenith ? 1 : 0;
    return p;
  }
};

TEST_F(PointsFileTest, EachLayoutTakesItsColumnsAndScalesByTheUnit) {
  struct Case {
    const char* line;
    PointsFileParams params;
    point expected;
  } cases[] = {
      {"10 20 30", Params(0), {3840, 7680, 11520}},
      {"10,20,30,40", Params(0, 1), {10, 20, 30}},
      {"1 2 3", Params(1, 1), {2, 1, 3}},
      // The letter e ends a token: the numbers are 1.5, 3 and 2.
      {"1.5e3 2 3", Params(0), {1.5 * 384, 3 * 384, 2 * 384}},
      {"  -4.5\t6 7  ", Params(0, 1), {-4.5, 6, 7}},
      {"0 10 5", Params(2, 1), {0, 10, 5}},  // due north
      {"90 10 5", Params(2, 1), {10, 0, 5}},  // due east
      {"10 90 5", Params(3, 1), {10, 0, 5}},
      // Vertical angle 90 from the zenith: level, the slope distance is the
      // horizontal one and z the elevation offset.
      {"0 90 10 2", Params(4, 1), {0, 10, 2}},
      {"0 0 10 2", Params(4, 1, false, false), {10, 0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    point p{};
    ASSERT_EQ(ParsePointsLine(c.line, c.params, p), kPointRead);
    EXPECT_NEAR(p.x, c.expected.x, 1e-9);
    EXPECT_NEAR(p.y, c.expected.y, 1e-9);
    EXPECT_NEAR(p.z, c.expected.z, 1e-9);
  }
}

TEST_F(PointsFileTest, TheFourthLayoutIgnoresTheDrawingsBaseAngleAndTheOthersFollowIt) {
  SetSavevarBaseAngle(std::acos(-1) / 2);
  point p{};
  ASSERT_EQ(ParsePointsLine("0 0 10 0", Params(4, 1, false, false), p), kPointRead);
  EXPECT_NEAR(p.x, 10, 1e-9);
  EXPECT_NEAR(p.y, 0, 1e-9);
  ASSERT_EQ(ParsePointsLine("0 10 0", Params(2, 1, false), p), kPointRead);
  EXPECT_NEAR(p.x, 0, 1e-9);
  EXPECT_NEAR(p.y, 10, 1e-9);
}

TEST_F(PointsFileTest, LinesWithoutAPointAreSkipped) {
  const std::string tooLarge = "1" + std::string(400, '0') + " 2 3";
  for (const std::string& line : {std::string("Easting Northing Height"), std::string("+1 2 3"), std::string(""),
                                  std::string("1 2"), std::string("1-2 3 4"), tooLarge, std::string("\x01\x02\xff"),
                                  std::string("a1 2 3")}) {
    SCOPED_TRACE(line);
    point p{};
    EXPECT_EQ(ParsePointsLine(line, Params(0), p), kPointSkipped);
  }
}

TEST_F(PointsFileTest, TheReaderWalksAFileToItsEndAndCutsLongLines) {
  const std::string name = programDirNative() + "/points.txt";
  {
    std::ofstream f(name, std::ios::binary);
    f << "x y z\r\n1 2 3\r\n\r\n4 5 6\n" << std::string(254, ' ') << "7 8 9\n" << std::string("\0\0\xfe", 3) << "\n10 11 12";
  }
  TFileCtlRec file;
  ASSERT_EQ(f_openfile(file, name, 1, 0, false), 0);
  std::vector<point> read;
  std::vector<int32_t> results;
  for (int guard = 0; guard < 20; ++guard) {
    point p{};
    const int32_t rc = ReadPointsLine(file, Params(0, 1), p);
    results.push_back(rc);
    if (rc == kPointRead) read.push_back(p);
    if (rc == kPointsEnd || rc == kPointsReadError) break;
  }
  f_close(file);
  ASSERT_EQ(read.size(), 3u) << "the line over 255 characters loses its numbers";
  EXPECT_DOUBLE_EQ(read[0].x, 1);
  EXPECT_DOUBLE_EQ(read[1].z, 6);
  EXPECT_DOUBLE_EQ(read[2].y, 11) << "the last line without a line end";
  EXPECT_EQ(results.back(), kPointsEnd);
}

TEST_F(PointsFileTest, ADrawingWithoutTheRecordGetsTheDefaultsStoredAndAnotherLengthIsReplaced) {
  struct Case {
    int32_t units;
    double unit;
  } cases[] = {{0, 384}, {3, 1000 / 0.79375}, {6, 1000 / 0.79375}, {2, 384}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units);
    SetSavevarUnitSystem(c.units);
    AtrRecord other{};
    ASSERT_TRUE(Hdr_AddPut_AtrStruct(other, kPointsFileAttribute, "short", 5));
    PointsFileParams p{};
    LoadPointsFileParams(p);
    EXPECT_EQ(Copy(p.DataType), 0);
    EXPECT_DOUBLE_EQ(Copy(p.UnitSize), c.unit);
    EXPECT_EQ(Copy(p.NorthClockwise), 1);
    EXPECT_EQ(Copy(p.ZeroVertical), 1);
    uint8_t b[24] = {};
    ASSERT_TRUE(Get_AtrStruct(SavevarHeaderAtrFirst(), kPointsFileAttribute, b, 24));
    EXPECT_EQ(std::memcmp(b, &p, 24), 0);
  }
  // The stored record is read back as it is.
  PointsFileParams mine = Params(3, 12.5, false, true);
  ASSERT_TRUE(StorePointsFileParams(mine));
  PointsFileParams back{};
  LoadPointsFileParams(back);
  EXPECT_EQ(std::memcmp(&back, &mine, sizeof mine), 0);
}

TEST_F(PointsFileTest, TheDialogRefusesASmallUnitAndAMissingFileAndStoresItsSettingsWhenCancelled) {
  EnsureApplication();
  setMessageTexts("KrvnWin3.Msg", {{1234, "unit too small"}, {1210, "no such file"}});
  static std::string chosen;
  SetPointsFileChooser([](QWidget*, std::string& name) {
    name = chosen;
    return !chosen.empty();
  });
  {
    TFPntsSettings dlg;
    dlg.Load(Params(0));
    dlg.CBUnitDistance->Edit()->setText("0");
    dlg.BtnOkClick();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs.back().text, "unit too small");
    chosen = programDirNative() + "/missing.txt";
    dlg.CBUnitDistance->Edit()->setText("12");
    dlg.BtnOkClick();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs.back().text, "no such file");
    EXPECT_NE(dlg.result(), QDialog::Accepted);
  }
  // The file choice cancelled after a new layout was chosen: the layout is
  // kept in the drawing, and nothing is imported.
  chosen.clear();
  QTimer::singleShot(0, [] {
    auto* dlg = dynamic_cast<TFPntsSettings*>(QApplication::activeModalWidget());
    if (!dlg) return;
    dlg->DataItems[3]->setChecked(true);
    dlg->BtnOk->click();
  });
  PointsFileParams p = Params(0);
  std::string name;
  EXPECT_FALSE(RunPointsFileDialog(p, name));
  EXPECT_TRUE(name.empty());
  EXPECT_EQ(Copy(p.DataType), 3);
  PointsFileParams stored{};
  LoadPointsFileParams(stored);
  EXPECT_EQ(Copy(stored.DataType), 3);
  SetPointsFileChooser(nullptr);
}

}  // namespace
}  // namespace krvn::test
