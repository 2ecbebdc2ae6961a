#include "layers_symbols/symbol_templates.h"

#include <string>
#include <vector>

#include "core/messages.h"
#include "platform/paths.h"
#include "support/krvn_test.h"

namespace krvn {
namespace {

class SymbolTemplatesTest : public test::KrvnTest {
 protected:
  std::string path() const { return programDir() + "DOORS.KTP"; }
  std::string Header(int cols, int rows) const {
    return msg_get(kMsgTemplateSignature) + "\r\nnote\r\n" + std::to_string(cols) + "\r\n" + std::to_string(rows) +
           "\r\nSMAKER\r\n#COUNT\r\n*\r\n";
  }
  void Write(const std::string& text) { ASSERT_EQ(platform::WriteWholeFile(path(), text), 0); }
  std::string Read() {
    std::string t;
    EXPECT_EQ(platform::ReadWholeFile(path(), t), 0);
    return t;
  }
};

TEST_F(SymbolTemplatesTest, RemovingCellThreeOfSixMovesTheLaterEntriesUp) {
  Write(Header(3, 2) + "D0\r\nD1\r\nD2\r\nD3|P3\r\nD4\r\nD5\r\n");
  std::string removed;
  int32_t error = 0;
  ASSERT_EQ(TemplateRemoveEntry(path(), 3, removed, error), TemplateRemoveResult::Removed);
  EXPECT_EQ(removed, "D3|P3");
  EXPECT_EQ(Read(), Header(3, 2) + "D0\r\nD1\r\nD2\r\nD4\r\nD5\r\n");
  EXPECT_FALSE(platform::PathExists(TemplateScratchName(path())));
  std::string first, second;
  SplitTemplateEntry(removed, first, second);
  EXPECT_EQ(first, "D3");
  EXPECT_EQ(second, "P3");
  SplitTemplateEntry("ONE", first, second);
  EXPECT_EQ(second, "ONE");
}

TEST_F(SymbolTemplatesTest, EmptyCellsAndCellsPastTheEntriesRemoveNothing) {
  const std::string text = Header(3, 2) + "D0\r\n   \r\nD2\r\n";
  Write(text);
  std::string removed;
  int32_t error = 0;
  for (int32_t cell : {1, 3, 99, -1}) {
    EXPECT_EQ(TemplateRemoveEntry(path(), cell, removed, error), TemplateRemoveResult::EmptyCell) << cell;
  }
  EXPECT_EQ(Read(), text);
}

// The template is replaced by renaming the scratch over it: while the
// scratch cannot be written (a folder stands in its place), the template
// stays whole.
TEST_F(SymbolTemplatesTest, AFailedRewriteLeavesTheTemplateWhole) {
  const std::string text = Header(3, 2) + "D0\r\nD1\r\n";
  Write(text);
  ASSERT_EQ(platform::MakeFolder(TemplateScratchName(path())), 0);
  std::string removed;
  int32_t error = 0;
  EXPECT_EQ(TemplateRemoveEntry(path(), 0, removed, error), TemplateRemoveResult::Failed);
  EXPECT_NE(error, 0);
  EXPECT_FALSE(TemplateSetGrid(path(), 4, 4));
  EXPECT_EQ(Read(), text);
}

TEST_F(SymbolTemplatesTest, GridChangesOnlyForNewPositiveSides) {
  Write(Header(3, 2) + "D0\r\n");
  EXPECT_FALSE(TemplateSetGrid(path(), 3, 2));
  EXPECT_FALSE(TemplateSetGrid(path(), 0, 5));
  EXPECT_FALSE(TemplateSetGrid(path(), 4, -1));
  EXPECT_EQ(Read(), Header(3, 2) + "D0\r\n");
  EXPECT_TRUE(TemplateSetGrid(path(), 4, 5));
  EXPECT_EQ(Read(), Header(4, 5) + "D0\r\n");
  EXPECT_EQ(TemplateWindowState.columns, 4);
  EXPECT_EQ(TemplateWindowState.rows, 5);
}

TEST_F(SymbolTemplatesTest, ReaderRefusesWrongSignaturesAndBoundsDamage) {
  const std::string sig = msg_get(kMsgTemplateSignature);
  const std::string longLine(300, 'x');
  struct Case {
    std::string text;
    int32_t rc;
  } cases[] = {
      {Header(3, 2) + "A\nB\rC\r\n", 0},
      {"x" + Header(3, 2), kMsgTemplateBadSignature},
      // Matching only after the 80th character is no match.
      {std::string(80, ' ') + sig + "\r\n\r\n3\r\n2\r\n*\r\n", kMsgTemplateBadSignature},
      {sig + "\r\n\r\n3\r\n", kMsgTemplateDamaged},
      {sig + "\r\n\r\nabc\r\n2\r\n*\r\n", kMsgTemplateDamaged},
      {sig + "\r\n\r\n3\r\n0\r\n*\r\n", kMsgTemplateDamaged},
      {sig + "\r\n\r\n3\r\n99999999\r\n*\r\n", kMsgTemplateDamaged},
      {sig + "\r\n\r\n3\r\n2\r\nSNAME\r\n", kMsgTemplateDamaged},  // no separator
      {Header(3, 2) + longLine + "\r\n", 0},
  };
  for (const Case& c : cases) {
    Write(c.text);
    TemplateContents got;
    EXPECT_EQ(ReadTemplateFile(path(), got), c.rc) << c.text.substr(0, 40);
    if (c.rc == 0) {
      EXPECT_EQ(got.fieldLines, (std::vector<std::string>{"SMAKER", "#COUNT"}));
      for (const std::string& e : got.entries) EXPECT_LE(e.size(), kTemplateLineWidth);
    }
  }
  Write(Header(3, 2) + "A\nB\rC\r\n");
  TemplateContents got;
  ASSERT_EQ(ReadTemplateFile(path(), got), 0);
  EXPECT_EQ(got.entries, (std::vector<std::string>{"A", "B", "C"}));
  TemplateWindowStateRecord st{};
  ASSERT_EQ(ReadTemplateHeader(path(), st), 0);
  EXPECT_EQ(st.columns, 3);
  EXPECT_EQ(st.rows, 2);
  EXPECT_EQ(ReadTemplateHeader(programDir() + "NONE.KTP", st), 2);
}

TEST_F(SymbolTemplatesTest, CellAtNumbersRowsFromTheTopAndHasNoCellPastTheGrid) {
  const TemplateArea area{10, 40, 0, 20};  // 3 x 2 cells of 10 x 10
  struct Case {
    double x, y;
    int32_t cell;
  } cases[] = {
      {11, 19, 0}, {39, 19, 2}, {11, 1, 3}, {39, 1, 5}, {25, 15, 1},
      {10, 5, -1},   // on the left edge
      {45, 5, -1},   // right of the grid
      {15, 25, -1},  // above
      {15, -0.5, -1}, // just below
  };
  for (const Case& c : cases) EXPECT_EQ(TemplateCellAt(c.x, c.y, area, 3, 2), c.cell) << c.x << "," << c.y;
}

TEST_F(SymbolTemplatesTest, NewGridKeepsCellsAboutSquare) {
  int32_t cols = 0, rows = 0;
  TemplateNewGrid(300, 700, cols, rows);
  EXPECT_EQ(cols, 3);
  EXPECT_EQ(rows, 7);
  TemplateNewGrid(300, 250, cols, rows);
  EXPECT_EQ(rows, 2);  // 2.5 rounds to even
}

TEST_F(SymbolTemplatesTest, ScratchNameReplacesTheExtension) {
  EXPECT_EQ(TemplateScratchName("C:\\LIB\\DOORS.KTP"), "C:\\LIB\\DOORS" + msg_get(kMsgScratchExt));
  EXPECT_EQ(TemplateScratchName("C:\\LIB.D\\DOORS"), "C:\\LIB.D\\DOORS" + msg_get(kMsgScratchExt));
}

}  // namespace
}  // namespace krvn
