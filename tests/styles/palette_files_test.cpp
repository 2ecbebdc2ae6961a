// Palette files, the palette stored in the drawing, the palette name a
// drawing records, and per-colour value tables.

#include <string>

#include "core/drawing_state.h"
#include "core/palette.h"
#include "core/settings.h"
#include "database/attributes.h"
#include "database/stored_texts.h"
#include "platform/paths.h"
#include "style_tables/colours/palette_files.h"
#include "support/drawing_test.h"

namespace krvn::test {
namespace {

class PaletteFilesTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    writeDrawingDefaults();
    PaletteInit(Palette);
  }
  static void SetEntry(int n, uint8_t r, uint8_t g, uint8_t b, const std::string& name) {
    TPaletteEntry& e = Palette[static_cast<size_t>(n)];
    e.red = r;
    e.green = g;
    e.blue = b;
    SetPaletteEntryName(e, name);
  }
  static std::string Entry(int n) {
    const TPaletteEntry& e = Palette[static_cast<size_t>(n)];
    return std::to_string(e.red) + "," + std::to_string(e.green) + "," + std::to_string(e.blue) + " " +
           PaletteEntryName(e);
  }
  static std::string AllEntries() {
    std::string out;
    for (int n = 0; n < kPaletteEntries; ++n) out += Entry(n) + "\n";
    return out;
  }
  static std::string Line(const std::string& text, int n) {
    size_t at = 0;
    for (int i = 0; i < n; ++i) at = text.find("\r\n", at) + 2;
    return text.substr(at, text.find("\r\n", at) + 2 - at);
  }
  static constexpr const char* kFolder = "Support Files/Color Palettes/";
};

TEST_F(PaletteFilesTest, WrittenFileReadsBackEntryForEntry) {
  SetEntry(5, 5, 10, 200, "Sky");
  SetEntry(0, 0, 0, 0, "Black");
  ASSERT_TRUE(PaletteWrite("Test.pal", true, false));
  const std::string text = readFile(std::string(kFolder) + "Test.pal");
  EXPECT_EQ(Line(text, 5), "  5  10 200 Sky\r\n");
  EXPECT_EQ(Line(text, 0), "  0   0   0 Black\r\n");
  EXPECT_EQ(Read_Ini_String("PaletteFile", "RGBFile"), "TEST.PAL");
  const std::string written = AllEntries();

  PaletteInit(Palette);
  SetEntry(5, 1, 2, 3, "Other");
  ASSERT_TRUE(PaletteLoad("Test.pal", false, false, false, false));
  EXPECT_EQ(AllEntries(), written);

  // Writing again replaces the file whole.
  SetEntry(5, 7, 7, 7, "Grey");
  ASSERT_TRUE(PaletteWrite("Test.pal", false, false));
  EXPECT_EQ(Line(readFile(std::string(kFolder) + "Test.pal"), 5), "  7   7   7 Grey\r\n");
}

TEST_F(PaletteFilesTest, ShortOrDamagedFileKeepsTheLaterEntries) {
  SetEntry(2, 9, 9, 9, "Kept");
  writeFile(std::string(kFolder) + "Short.pal", "1 2 3 First\r\n300 4 5  Second  \r\nx 1 2 Bad\r\n4 4 4 Late\r\n");
  ASSERT_TRUE(PaletteLoad("Short.pal", false, false, false, false));
  EXPECT_EQ(Entry(0), "1,2,3 First");
  EXPECT_EQ(Entry(1), "44,4,5 Second");  // the low byte of 300
  EXPECT_EQ(Entry(2), "9,9,9 Kept");
}

TEST_F(PaletteFilesTest, ANameEndsAtItsFirstNulSoTheStoredNamesKeepTheirPlaces) {
  // Found by fuzzing (byte 0 chooses the palette reader): "Re\0d" once kept
  // its NUL, which the drawing's stored names use as their separator.
  std::string input;
  ASSERT_EQ(platform::ReadWholeFile(fixturePath("repro/supportfiles-palette-name-nul.bin"), input), 0);
  ASSERT_EQ(input[0], '\0');
  writeFile(std::string(kFolder) + "Nul.pal", input.substr(1));
  ASSERT_TRUE(PaletteLoad("Nul.pal", false, false, true, false));
  EXPECT_EQ(Entry(1), "255,0,0 Re");
  EXPECT_EQ(Entry(2), "0,255,0 Green");
  const std::string loaded = AllEntries();
  PaletteInit(Palette);
  ASSERT_TRUE(PaletteReadFromDrawing(false));
  EXPECT_EQ(AllEntries(), loaded);

  // A NUL that reaches the table another way is cut on storing as well.
  SetEntry(4, 1, 1, 1, std::string("Tw\0o", 4));
  SetEntry(5, 2, 2, 2, "Five");
  PaletteStoreInDrawing();
  PaletteInit(Palette);
  ASSERT_TRUE(PaletteReadFromDrawing(false));
  EXPECT_EQ(Entry(4), "1,1,1 Tw");
  EXPECT_EQ(Entry(5), "2,2,2 Five");
}

TEST_F(PaletteFilesTest, ANameThatDiffersFromTheStandardNameOnlyInCaseKeepsItsCase) {
  // Found by fuzzing (byte 0 chooses the palette reader): "YEllow" for colour
  // 2 came back from the drawing as the standard "Yellow".
  std::string input;
  ASSERT_EQ(platform::ReadWholeFile(fixturePath("repro/supportfiles-palette-name-case-changed.bin"), input), 0);
  ASSERT_EQ(input[0], '\0');
  writeFile(std::string(kFolder) + "Case.pal", input.substr(1));
  ASSERT_TRUE(PaletteLoad("Case.pal", false, false, true, false));
  EXPECT_EQ(Entry(2), "255,255,0 YEllow");
  const std::string loaded = AllEntries();
  PaletteInit(Palette);
  ASSERT_TRUE(PaletteReadFromDrawing(false));
  EXPECT_EQ(AllEntries(), loaded);

  // The standard names in their own spelling are still stored empty.
  PaletteInit(Palette);
  SetEntry(3, 0, 255, 0, "GREEN");
  SetEntry(200, 1, 1, 1, "color_200");
  PaletteStoreInDrawing();
  const std::string stored = ReadStoredStr(&space, SavevarPaletteAddr());
  EXPECT_EQ(stored.substr(765), std::string(2, '\0') + "GREEN" + std::string(197, '\0') + "color_200" +
                                    std::string(56, '\0'));
  PaletteInit(Palette);
  ASSERT_TRUE(PaletteReadFromDrawing(false));
  EXPECT_EQ(Entry(3), "0,255,0 GREEN");
  EXPECT_EQ(Entry(200), "1,1,1 color_200");
  EXPECT_EQ(Entry(4), "0,0,0 " + PaletteDefaultName(4));
}

TEST_F(PaletteFilesTest, NamesThatLeaveThePalettesFolderNeverBecomeFiles) {
  writeFile("Support Files/x", "9 9 9 Outside\r\n");
  for (const std::string name : {"..\\x", "../x", "a/b.pal", "c:\\x.pal", "..", ""}) {
    const std::string before = AllEntries();
    EXPECT_FALSE(PaletteLoad(name, false, false, false, false)) << name;
    EXPECT_EQ(AllEntries(), before) << name;
    EXPECT_FALSE(PaletteWrite(name, false, false)) << name;
  }
  EXPECT_EQ(readFile("Support Files/x"), "9 9 9 Outside\r\n");

  // A drawing naming such a file falls back to the INI's palette.
  PaletteNameStore("..\\x");
  Write_Ini_String("PaletteFile", "RGBFile", "");
  PaletteOnOpen(true);
  EXPECT_NE(Entry(0), "9,9,9 Outside");
  AtrRecord a;
  ASSERT_TRUE(atr_find(SavevarHeaderAtrFirst(), kAtrPaletteName, a));
  EXPECT_EQ(AtrString(a), CurrentPaletteName());
  EXPECT_NE(CurrentPaletteName(), "..\\x");
}

TEST_F(PaletteFilesTest, DrawingKeepsItsOwnPalette) {
  PaletteFixNames();
  PaletteStoreInDrawing();
  const std::string stored = ReadStoredStr(&space, SavevarPaletteAddr());
  // Default names are stored empty: colours then 255 zero bytes.
  EXPECT_EQ(stored.size(), 1020u);
  EXPECT_EQ(stored.substr(765), std::string(255, '\0'));

  SetEntry(7, 1, 2, 3, "  Brick ");
  PaletteStoreInDrawing();
  const std::string mine = AllEntries();
  PaletteInit(Palette);
  ASSERT_TRUE(PaletteReadFromDrawing(false));
  EXPECT_EQ(Entry(7), "1,2,3 Brick");
  SetEntry(7, 1, 2, 3, "  Brick ");
  PaletteFixNames();
  EXPECT_EQ(AllEntries(), mine);

  // A drawing without one reads none.
  SetSavevarPaletteAddr(NilAddr());
  EXPECT_FALSE(PaletteReadFromDrawing(false));
}

TEST_F(PaletteFilesTest, ColourTablesKeepTheColoursWithValues) {
  lgl_addr at = NilAddr();
  ClrIndexTable table{};
  table[3] = 0x1234;
  table[255] = 7;
  ASSERT_TRUE(WriteClrIndexTable(&space, at, table));
  EXPECT_EQ(ReadStoredStr(&space, at), std::string("\x03\x34\x12\xff\x07\x00", 6));
  ClrIndexTable back{};
  EXPECT_EQ(ReadClrIndexTable(&space, at, back), 3);
  EXPECT_EQ(back, table);

  // Seven bytes hold two records; a record for colour 0 is not taken.
  lgl_addr raw = NilAddr();
  ASSERT_TRUE(WriteStoredStr(&space, raw, std::string("\x01\x02\x00\x00\x09\x00\x05", 7)));
  EXPECT_EQ(ReadClrIndexTable(&space, raw, back), 3);
  EXPECT_EQ(back[1], 2);
  EXPECT_EQ(back[0], 0);
  EXPECT_EQ(ReadClrIndexTable(&space, NilAddr(), back), 0);
}

}  // namespace
}  // namespace krvn::test
