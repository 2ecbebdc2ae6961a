// A workbook placed as a reference from its menu item, as a user places
// one: the file dialog answered with a workbook, a click for the insertion
// point; the reference shows the workbook's converted table.
#include <QtCore/QRect>

#include <fstream>

#include "files/xls_object.h"
#include "database/entity_record.h"
#include "files/xls_convert.h"
#include "files/xref_spaces.h"
#include "support/drawing_test.h"
#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

#include "attributes/properties/object_properties_form.h"
#include "controls/property_item.h"
#include "database/entity_store.h"
#include "database/object_entities.h"
#include "platform/paths.h"
#include "commands/key_input.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class XlsGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    // A table of one row of two cells: the grid is what the canvas shows.
    WorkbookReader() = [](const std::string& file, XlsWorkbook& out, int32_t&) {
      out = XlsWorkbook{};
      out.version = 8;
      out.fonts.push_back(XlsFont{});
      out.formatFonts.push_back(1);
      XlsSheet sheet;
      sheet.columns = 2;
      XlsRow row;
      row.cells.push_back(XlsCell{0, "Cost", 0, 0});
      row.cells.push_back(XlsCell{1, "Total", 0, 0});
      // The sales book has a third, wide column.
      if (file.find("Sales") != std::string::npos) {
        sheet.columns = 3;
        row.cells.push_back(XlsCell{2, "Sales of the whole year", 0, 0});
      }
      sheet.rows.push_back(row);
      out.sheets.push_back(sheet);
      return true;
    };
  }
  void TearDown() override {
    WorkbookReader() = &ReadXlsWorkbook;
    XlsChooseFileHook() = nullptr;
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
  menu("mEditUndo");
  settle();
  EXPECT_EQ(tables(), 0);
  moveTo(QPoint(2, canvas()->height() - 3));
  EXPECT_EQ(inkCount(screen(), right), inkCount(before, right));
}

// A placed table double-clicked opens the properties window; its workbook
// row chooses another workbook, and after OK the canvas shows that
// workbook's wider table.
TEST_F(XlsGuiTest, TheWorkbookRowOfADoubleClickedTableShowsAnotherWorkbook) {
  ASSERT_NE(newDrawing("Plan.kvd"), nullptr);
  gridSnapOff();
  const std::string costs = drawingFile("Costs.xls"), sales = drawingFile("Sales.xls");
  std::ofstream(costs) << "book";
  std::ofstream(sales) << "book";
  DispatchKey(kMenuXlsPlace);
  settle();
  const QPoint first(150, 300), second(350, 300);
  answerFileDialog(costs);
  click(first);
  settle();
  click(second);
  settle();
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage placed = screen();
  const QRect all(0, 0, canvas()->width(), canvas()->height());
  // The table's top line runs right from the first point.
  QPoint onLine;
  for (int x = first.x() + 10; x < first.x() + 80 && onLine.isNull(); ++x)
    for (int dy : {0, -1, 1})
      if (placed.pixel(x, first.y() + dy) != background()) onLine = QPoint(x, first.y() + dy);
  ASSERT_FALSE(onLine.isNull()) << "the table's top line";

  XlsChooseFileHook() = [&](std::string& file) {
    file = platform::FromNativePath(sales);
    return true;
  };
  bool opened = false;
  whenModalShows([&](QWidget* w) {
    auto* form = dynamic_cast<TObjectPropertiesForm*>(w);
    ASSERT_NE(form, nullptr) << "the properties window was expected";
    opened = true;
    TKRVNMenuItem* book = FindPropItem(&form->Items(), kCapXlsChooseFile);
    ASSERT_NE(book, nullptr);
    auto* button = qobject_cast<QPushButton*>(book->Editor ? book->Editor : book->Button);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(form);
    QTest::mouseClick(form->BtnOk(), Qt::LeftButton);
  });
  moveTo(onLine);
  QTest::mouseDClick(canvas(), Qt::LeftButton, Qt::NoModifier, onLine);
  settle();
  ASSERT_TRUE(opened);

  std::vector<EntRecord> tables;
  for (const EntRecord& e : StoredEntities())
    if (e.kind == kEntSpreadsheet) tables.push_back(e);
  ASSERT_EQ(tables.size(), 1u);
  auto* obj = dynamic_cast<TKVXLS*>(objent_attach(tables[0], tables[0].kind, true, false));
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->workbook, platform::FromNativePath(sales));
  moveTo(QPoint(2, canvas()->height() - 3));
  EXPECT_GT(inkCount(screen(), all), inkCount(placed, all)) << "the wider table shows";
}

}  // namespace
}  // namespace krvn::test
