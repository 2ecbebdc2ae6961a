// A workbook placed as a reference from its menu item, as a user places
// one: the file dialog answered with a workbook, a click for the insertion
// point; the reference shows the workbook's converted table.
#include <QtCore/QRect>

#include <fstream>

#include "architecture/xls_object.h"
#include "database/entity_record.h"
#include "files/xls_convert.h"
#include "files/xref_spaces.h"
#include "support/drawing_test.h"
#include "shell/key_input.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class XlsGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    // A table of one row of two cells: the grid is what the canvas shows.
    WorkbookReader() = [](const std::string&, XlsWorkbook& out, int32_t&) {
      out = XlsWorkbook{};
      out.version = 8;
      out.fonts.push_back(XlsFont{});
      out.formatFonts.push_back(1);
      XlsSheet sheet;
      sheet.columns = 2;
      XlsRow row;
      row.cells.push_back(XlsCell{0, "Cost", 0, 0});
      row.cells.push_back(XlsCell{1, "Total", 0, 0});
      sheet.rows.push_back(row);
      out.sheets.push_back(sheet);
      return true;
    };
  }
  void TearDown() override {
    WorkbookReader() = &ReadXlsWorkbook;
    RealWindowTest::TearDown();
  }
};

TEST_F(XlsGuiTest, TheInsertWorkbookItemPlacesTheConvertedTable) {
  ASSERT_NE(newDrawing("Plan.kvd"), nullptr);
  gridSnapOff();
  const std::string book = drawingFile("Costs.xls");
  std::ofstream(book) << "book";
  answerFileDialog(book);
  menu("mInsertXLS");
  settle();
  const QImage before = screen();
  const QPoint at(300, 300);
  click(at);
  settle();

  std::vector<EntRecord> refs;
  for (const EntRecord& e : StoredEntities())
    if (e.kind == kEntXRef) refs.push_back(e);
  ASSERT_EQ(refs.size(), 1u);
  const int32_t index = refs[0].xref.xrefidx;
  ASSERT_GE(index, 1);
  ASSERT_NE(CurrentXRefList(), nullptr);
  EXPECT_NE(CurrentXRefList()->AddrSpc(index), nullptr);
  // The table's grid is drawn beside the insertion point.
  const QImage after = screen();
  const QRect near(at.x() - 200, at.y() - 200, 400, 400);
  EXPECT_GT(inkCount(after, near), inkCount(before, near));
}

// The table command, reached by its code as a toolbar button or key string
// gives it: a click for the insertion point, the workbook chosen, a click
// for the direction; the table shows to the right of the first click, and
// Edit > Undo takes it away again.
TEST_F(XlsGuiTest, TheTableCommandPlacesATableWithTwoClicksThatUndoTakesAway) {
  ASSERT_NE(newDrawing("Plan.kvd"), nullptr);
  gridSnapOff();
  const std::string book = drawingFile("Costs.xls");
  std::ofstream(book) << "book";
  auto tables = [] {
    int n = 0;
    for (const EntRecord& e : StoredEntities()) n += e.kind == kEntSpreadsheet ? 1 : 0;
    return n;
  };
  DispatchKey(kMenuXlsPlace);
  settle();
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage before = screen();
  const QPoint first(200, 300), second(400, 300);
  answerFileDialog(book);
  click(first);
  settle();
  click(second);
  settle();
  ASSERT_EQ(tables(), 1);
  // The grid lies right of and below the first point, nothing left of it.
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage after = screen();
  const QRect right(first.x() + 2, first.y() - 2, 200, 200);
  const QRect left(first.x() - 150, first.y() - 100, 140, 200);
  EXPECT_GT(inkCount(after, right), inkCount(before, right));
  EXPECT_EQ(inkCount(after, left), inkCount(before, left));

  key(Qt::Key_F10, Qt::ShiftModifier);  // the command ends
  settle();
  menu("mUndo");
  settle();
  EXPECT_EQ(tables(), 0);
  moveTo(QPoint(2, canvas()->height() - 3));
  EXPECT_EQ(inkCount(screen(), right), inkCount(before, right));
}

}  // namespace
}  // namespace krvn::test
