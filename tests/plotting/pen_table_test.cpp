// The pen table as the print job meets it: files read and written, older
// pen files converted, and the pens the printer gets.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/palette.h"
#include "core/plot_settings.h"
#include "platform/paths.h"
#include "plotting/setup/pen_table.h"
#include "plotting/setup/print_setup.h"
#include "plotting/setup/printer_attrs.h"
#include "plotting/setup/printer_routines.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class PenTableTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    EnsureApplication();
    setMessageTexts("KrvnWin.Msg",
                    {{2618, "KRVNWIN.KPF"}, {4217, "KPF"}, {7680, "NEITHER FORM: "}, {7681, "CUT SHORT: "},
                     {14208, "DAMAGED: "}, {14209, ", LINE "}});
  }
  // A pen-table file in the pen-table folder; its program path.
  std::string table(const std::string& name, const std::string& text) {
    writeFile("Support Files/Pen Tables/" + name, text);
    return path("Support Files/Pen Tables/" + name);
  }
  static std::string header() { return "[Korvane Pen Assignment File]\nVersion=2.00\n"; }
};

// 0.5 mm at 600 dots per inch is 11.8 dots; density 50 lightens pure red
// to (255, 127, 127).
TEST_F(PenTableTest, AMappedPenAtHalfDensityPrintsLightRedTwelveDotsWide) {
  const std::string file = table("Red.KPF", header() +
                                                "[Pen 3]\nMap To Color=TRUE\nMapped Color=clRed\nThickness=0.5\n"
                                                "Density=50\n[Color 5]\nPen Assignment=3\n");
  LoadPenTable(file);
  ASSERT_TRUE(LoadColorAssignments(file));
  EXPECT_EQ(Copy(ColorPens.pens[4]), 3);
  PrinterDotsPerMm = 600 * 10.0 / 254.0;
  SelectPlotPen(5, 1, {}, 0);
  EXPECT_EQ(PlotPen().colour, 0x7F7FFFu);  // 0x00BBGGRR
  EXPECT_EQ(PlotPen().width, 12);
  // A line weight adds its width less one; a true colour prints one dot wide.
  SelectPlotPen(5, 5, {}, 0);
  EXPECT_EQ(PlotPen().width, 16);
  SelectPlotPen(1000 + 0x00FF00, 1, {}, 0);
  EXPECT_EQ(PlotPen().colour, 0x00FF00u);
  EXPECT_EQ(PlotPen().width, 1);
  // Fills take the pen's colour and density only with map fill colours on.
  PenTable.mapFillColors = true;
  EXPECT_EQ(PlotFillColor(5), 0x7F7FFFu);
  PenTable.mapFillColors = false;
  uint8_t r = 0, g = 0, b = 0;
  KRVNPenToRGB(5, r, g, b);
  const uint32_t palette = r | (g << 8) | (b << 16);
  EXPECT_EQ(PlotFillColor(5), palette == 0xFFFFFFu ? 0u : palette);
  // All black: lines and fills print black whatever the pen's colour.
  SetSavevarColourPrinting(false);
  SelectPlotPen(5, 1, {}, 0);
  EXPECT_EQ(PlotPen().colour, 0u);
  EXPECT_EQ(PlotFillColor(5), 0u);
}

TEST_F(PenTableTest, NormalisersReadCommasAndClampDensities) {
  const std::pair<const char*, const char*> thickness[] = {{"0,35", "0.35"}, {"0.35", "0.35"}, {"x", "0.25"}, {"1", "1"}};
  for (const auto& [in, out] : thickness) EXPECT_EQ(NormalizeThickness(in), out) << in;
  const std::pair<const char*, const char*> density[] = {
      {"150", "100"}, {"-5", "0"}, {"", "100"}, {"49.5", "50"}, {"50.5", "50"}, {"abc", "100"}};
  for (const auto& [in, out] : density) EXPECT_EQ(NormalizeDensity(in), out) << in;
  EXPECT_EQ(FormatAssignment(1, "3").substr(26), " [  3]");
  EXPECT_EQ(AssignmentPenText(FormatAssignment(1, "12")), "12");
}

TEST_F(PenTableTest, NonPrintingPensAndColours) {
  const std::string file = table("Np.KPF", header() + "[Pen 2]\nThickness=0\n[Pen 4]\nDensity=0\n"
                                                      "[Color 1]\nPen Assignment=0\n[Color 2]\nPen Assignment=2\n"
                                                      "[Color 3]\nPen Assignment=4\n[Color 4]\nPen Assignment=16\n");
  LoadPenTable(file);
  ASSERT_TRUE(LoadColorAssignments(file));
  EXPECT_FALSE(IsPrintableColor(1));
  EXPECT_FALSE(IsPrintableColor(2));
  EXPECT_FALSE(IsPrintableColor(3));
  EXPECT_TRUE(IsPrintableColor(4));  // pen 16: 0.25 mm at full density
  EXPECT_TRUE(IsPrintableColor(5));
}

// A colour whose pen is not a number changes nothing at all; pens outside
// 0..16 are clamped as the editor clamps them.
TEST_F(PenTableTest, ABadAssignmentChangesNothingAndOutOfRangePensAreClamped) {
  const std::string good = table("Good.KPF", header() + "[Color 1]\nPen Assignment=25\n[Color 2]\nPen Assignment=-3\n"
                                                        "[Color 3]\nPen Assignment=7\n");
  ASSERT_TRUE(LoadColorAssignments(good));
  EXPECT_EQ(Copy(ColorPens.pens[0]), 16);
  EXPECT_EQ(Copy(ColorPens.pens[1]), 0);
  EXPECT_EQ(Copy(ColorPens.pens[2]), 7);
  LoadPenTable(good);
  const std::string before = PenTable.lines[2];

  const std::string bad = table("Bad.KPF", header() + "[Pen 1]\nThickness=2\n[Color 1]\nPen Assignment=4\n"
                                                      "[Color 200]\nPen Assignment=abc\n");
  EXPECT_FALSE(LoadColorAssignments(bad));
  EXPECT_EQ(Copy(ColorPens.pens[0]), 16);
  EXPECT_FALSE(ReadPenAssignmentFile(bad));
  EXPECT_EQ(PenTable.lines[2], before);
  EXPECT_EQ(PenTable.pens[0].thickness, "0.25");
  EXPECT_NE(sink.line(platform::Panel::Error).find("Color 200"), std::string::npos);
}

TEST_F(PenTableTest, MissingDensityAndNonNumbersTakeTheDefaults) {
  const std::string file = table("Def.KPF", header() + "[Pen 1]\nThickness=wide\n[Pen 2]\nThickness=0.7\n"
                                                       "[Bitmaps and Fills]\nOrder=9\n");
  LoadPenTable(file);
  EXPECT_EQ(PenTable.pens[0].thickness, "0.25");
  EXPECT_EQ(PenTable.pens[1].thickness, "0.7");
  EXPECT_EQ(PenTable.pens[1].density, "100");
  EXPECT_EQ(PenTable.order, 2);
}

// Saving goes through a temporary file renamed over the table, and keeps
// what the program does not write.
TEST_F(PenTableTest, SavingKeepsForeignSectionsAndLeavesNoTemporaryFile) {
  const std::string file = table("Keep.KPF", header() + "[Notes]\nWho=drafter\n[Pen 1]\nThickness=0.5\n");
  LoadPenTable(file);
  SetPenDensity(1 + kPenCount, "40");
  ASSERT_TRUE(SavePenAssignmentFile(file));
  const std::string text = readFile("Support Files/Pen Tables/Keep.KPF");
  EXPECT_NE(text.find("Who=drafter"), std::string::npos);
  EXPECT_NE(text.find("Density=40"), std::string::npos);
  EXPECT_FALSE(platform::FileExists(file + ".tmp"));
  LoadPenTable(file);
  EXPECT_EQ(PenTable.pens[0].density, "40");
}

// An older pen file: 15 pen lines (a mapped pen's density follows its "-"),
// then colour lines, the order and the fill-colour switch.
TEST_F(PenTableTest, OlderPenFilesAreConverted) {
  std::string text = "1 0.5;-50:clRed\n2 0.35;\n3 0.7;40\n";
  for (int p = 4; p <= 15; ++p) text += std::to_string(p) + " 0.25;100\n";
  std::string upTo10 = text;
  for (int c = 1; c <= 10; ++c) upTo10 += "Colour " + std::to_string(c) + " [ 3]\n";
  const std::string old = table("Old.pen", upTo10);
  std::string name = old;
  ASSERT_TRUE(WritePenAssignmentFile(name, 255));
  EXPECT_EQ(name.substr(name.size() - 7), "Old.KPF");
  ASSERT_TRUE(LoadColorAssignments(name));
  LoadPenTable(name);
  EXPECT_TRUE(PenTable.pens[0].mapped);
  EXPECT_EQ(PenTable.pens[0].colour, 0x0000FFu);
  EXPECT_EQ(PenTable.pens[0].density, "50");
  EXPECT_EQ(PenTable.pens[1].density, "100");
  EXPECT_EQ(PenTable.pens[2].density, "40");
  EXPECT_EQ(Copy(ColorPens.pens[9]), 3);
  EXPECT_EQ(Copy(ColorPens.pens[10]), 1);

  // Only the pen lines: every colour on pen 1, order 1.
  const std::string pensOnly = table("Pens.pen", text);
  ASSERT_TRUE(LoadColorAssignments(pensOnly));
  EXPECT_EQ(Copy(ColorPens.pens[0]), 1);
  EXPECT_EQ(Copy(ColorPens.pens[254]), 1);
  EXPECT_EQ(PenTable.order, 1);
}

// A table whose header lacks its version is no older pen file: every way
// in refuses it with a message, and neither the file nor the drawing's pen
// table changes. An older file already named as its conversion's result
// is refused the same way.
TEST_F(PenTableTest, AFileOfNeitherFormIsRefusedAndLeftAsItIs) {
  std::string bytes;
  ASSERT_EQ(platform::ReadWholeFile(fixturePath("repro/plotfiles-pentable-no-version-overwritten.kpf"), bytes), 0);
  std::string lines = "1 0.5;100\n";
  for (int p = 2; p <= 15; ++p) lines += std::to_string(p) + " 0.25;100\n";
  for (const auto& [name, text] : {std::pair<std::string, std::string>{"Misspelt.KPF", bytes}, {"Lines.kpf", lines}}) {
    SCOPED_TRACE(name);
    const std::string file = table(name, text);
    pentable_attr_set("Before.KPF");
    EXPECT_FALSE(LoadColorAssignments(file));
    EXPECT_FALSE(ReadPenAssignmentFile(file));
    std::string converted = file;
    EXPECT_FALSE(WritePenAssignmentFile(converted, 255));
    EXPECT_EQ(converted, file);
    LoadPenTable(file);
    EXPECT_EQ(readFile("Support Files/Pen Tables/" + name), text);
    EXPECT_EQ(pentable_file_get(), "Before.KPF");
    EXPECT_NE(PenTable.currentFile, name);
    EXPECT_EQ(sink.line(platform::Panel::Error), "NEITHER FORM: " + name);
  }
}

// Without any pen table the default one is written with default pens.
TEST_F(PenTableTest, AMissingTableMakesTheDefaultOne) {
  LoadPenTable(path("Support Files/Pen Tables/Gone.KPF"));
  EXPECT_TRUE(platform::FileExists(PathInFolder(PATH_PENTABLE, "KRVNWIN.KPF")));
  EXPECT_EQ(PenTable.currentFile, "KRVNWIN.KPF");
  EXPECT_EQ(PenTable.pens[14].thickness, "0.25");
  EXPECT_EQ(AssignmentPenText(PenTable.lines[254]), "1");
}

// A damaged default table is the user's pens: every load that meets it
// (start-up, the pen-table editor, the end of every plot) reports it and
// leaves it byte for byte; the pens in force are the built-in ones.
TEST_F(PenTableTest, ADamagedDefaultTableIsLeftAsItIs) {
  std::string bytes;
  ASSERT_EQ(platform::ReadWholeFile(fixturePath("repro/pentable-default-damaged-reset.kpf"), bytes), 0);
  const std::string def = PathInFolder(PATH_PENTABLE, "KRVNWIN.KPF");
  ASSERT_EQ(platform::WriteWholeFile(def, bytes), 0);
  pentable_attr_set(def);  // the drawing's pen table
  for (const std::string& name : {std::string(), def, path("Support Files/Pen Tables/Gone.KPF")}) {
    SCOPED_TRACE(name);
    sink.writes.clear();
    PenTable.pens[0].thickness = "9";
    LoadPenTable(name);
    std::string now;
    ASSERT_EQ(platform::ReadWholeFile(def, now), 0);
    EXPECT_EQ(now, bytes);
    EXPECT_EQ(sink.line(platform::Panel::Error), "NEITHER FORM: KRVNWIN.KPF");
    EXPECT_EQ(std::count_if(sink.writes.begin(), sink.writes.end(),
                            [](const PanelWrite& w) { return w.panel == platform::Panel::Error; }),
              1)
        << "reported once";
    EXPECT_EQ(PenTable.pens[0].thickness, "0.25");
    EXPECT_EQ(AssignmentPenText(PenTable.lines[254]), "1");
  }
  EXPECT_FALSE(platform::FileExists(def + ".tmp"));
}

// A table cut short (here to 64 bytes, and at other lengths with a version)
// is refused by every way in and stays as it is; a whole table without a
// line end at its very end is taken.
TEST_F(PenTableTest, ATableCutShortIsRefusedAndLeftAsItIs) {
  const std::string good = PathInFolder(PATH_PENTABLE, "KRVNWIN.KPF");
  ASSERT_EQ(platform::WriteWholeFile(good, header() + "[Pen 1]\nThickness=0.5\n"), 0);
  LoadPenTable(good);
  ASSERT_TRUE(SavePenAssignmentFile(good));
  std::string whole;
  ASSERT_EQ(platform::ReadWholeFile(good, whole), 0);
  ASSERT_GT(whole.size(), 4000u);
  for (const size_t cut : {size_t{64}, size_t{100}, whole.size() / 2 + 1, whole.size() * 9 / 10}) {
    SCOPED_TRACE(cut);
    const std::string part = whole.substr(0, cut);
    ASSERT_NE(part.back(), '\n');
    const std::string file = table("Cut.KPF", part);
    sink.writes.clear();
    PenTable.pens[0].thickness = "0.7";
    EXPECT_FALSE(LoadColorAssignments(file));
    EXPECT_FALSE(ReadPenAssignmentFile(file));
    EXPECT_EQ(PenTable.pens[0].thickness, "0.7");
    LoadPenTable(file);
    EXPECT_EQ(PenTable.pens[0].thickness, "0.5") << "the drawing's default table is read instead";
    EXPECT_EQ(readFile("Support Files/Pen Tables/Cut.KPF"), part);
    EXPECT_EQ(sink.line(platform::Panel::Error), "CUT SHORT: Cut.KPF");
  }
  // Cut at a line end once the colours have begun, or damaged by a byte
  // that turns a line into no INI line at all (a flipped "=" or bracket, a
  // zeroed stretch): refused by every way in, the file as it was.
  std::string flippedEquals = whole, flippedBracket = whole, zeroed = whole;
  flippedEquals[whole.find("Thickness=") + 9] = '}';
  flippedBracket[whole.find("[Color 17]")] = '{';
  std::fill_n(zeroed.begin() + static_cast<long>(whole.size() / 3), 16, '\0');
  const size_t atLineEnd = whole.find('\n', whole.size() / 2) + 1;
  const struct {
    const char* what;
    std::string bytes;
    std::string error;
  } damaged[] = {
      {"cut at a line end", whole.substr(0, atLineEnd), "CUT SHORT: Cut.KPF"},
      {"a flipped equals sign", flippedEquals, "DAMAGED: Cut.KPF, LINE "},
      {"a flipped bracket", flippedBracket, "DAMAGED: Cut.KPF, LINE "},
      {"16 bytes zeroed", zeroed, "DAMAGED: Cut.KPF, LINE "},
  };
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.what);
    const std::string file = table("Cut.KPF", d.bytes);
    sink.writes.clear();
    PenTable.pens[0].thickness = "0.7";
    EXPECT_FALSE(LoadColorAssignments(file));
    EXPECT_FALSE(ReadPenAssignmentFile(file));
    EXPECT_EQ(PenTable.pens[0].thickness, "0.7");
    LoadPenTable(file);
    EXPECT_EQ(PenTable.pens[0].thickness, "0.5") << "the drawing's default table is read instead";
    EXPECT_EQ(readFile("Support Files/Pen Tables/Cut.KPF"), d.bytes);
    EXPECT_EQ(sink.line(platform::Panel::Error).substr(0, d.error.size()), d.error);
  }
  std::string noEnd = whole;
  while (noEnd.back() == '\n' || noEnd.back() == '\r') noEnd.pop_back();
  const std::string file = table("NoEnd.KPF", noEnd);
  EXPECT_TRUE(ReadPenAssignmentFile(file));
  EXPECT_EQ(PenTable.pens[0].thickness, "0.5");
}

}  // namespace
}  // namespace krvn::test
