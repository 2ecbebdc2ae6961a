// A workbook placed as a reference from its menu item, as a user places
// one: the file dialog answered with a workbook, a click for the insertion
// point; the reference shows the workbook's converted table.
#include <QtCore/QRect>

#include <fstream>

#include "database/entity_record.h"
#include "files/xls_convert.h"
#include "files/xref_spaces.h"
#include "support/drawing_test.h"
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

}  // namespace
}  // namespace krvn::test
