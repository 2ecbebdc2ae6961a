// Workbooks as drawings: the cell layout of a sheet (column and row sizes,
// alignment, several lines, cells without a format), sheets stacked with
// their gap, empty sheets, and the refusals of unreadable and .xlsx books.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "core/messages.h"
#include "database/layer_names.h"
#include "files/drawing_names.h"
#include "files/open_drawing.h"
#include "files/xls_convert.h"
#include "files/xref_fixture.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class XlsConvertTest : public XrefTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    XrefTest::SetUp();
    setMessageTexts("KrvnWin3.Msg", {{1560, " Grid"}, {1561, " Text"}});
    // Every character half its size wide.
    XlsMeasure() = [](const std::string&, const std::string& line, double size) {
      return 0.5 * size * static_cast<double>(line.size());
    };
    WorkbookReader() = [this](const std::string&, XlsWorkbook& out, int32_t&) {
      out = book;
      return true;
    };
  }
  void TearDown() override {
    WorkbookReader() = &ReadXlsWorkbook;
    XlsMeasure() = nullptr;
    XrefTest::TearDown();
  }
  static XlsCell Cell(int32_t column, const std::string& text, int32_t format = 0, int32_t align = 0) {
    XlsCell c;
    c.column = column;
    c.text = text;
    c.format = format;
    c.align = align;
    return c;
  }
  // The converted drawing's layers: texts with their place and alignment,
  // lines with their ends.
  std::string Converted(const std::string& name) {
    EXPECT_TRUE(LoadDrawing(name, WorkFileName(name), true, true));
    keepActive();
    std::ostringstream out;
    TKVAddrSpace* space = ActiveAddrSpace();
    LyrRecord l;
    int guard = 0;
    for (lgl_addr la = space->firstLayer; !isnil(la) && ReadLayerRecord(space, la, l) && guard++ < 100;
         la = l.next) {
      out << "[" << GetFullLayerName(l) << "]\n";
      EntRecord e;
      for (lgl_addr a = l.entfirst; !isnil(a) && ent_getin(e, space, a, false); a = e.next) {
        if (e.kind == kEntText) {
          const point p = e.text.p1;
          out << e.text.text.str() << " " << p.x << " " << p.y << " j" << int{e.text.halign} << "\n";
        } else if (e.kind == kEntLine) {
          const point p = e.line.p1, q = e.line.p2;
          out << "line " << p.x << "," << p.y << " " << q.x << "," << q.y << "\n";
        }
      }
    }
    return out.str();
  }

  XlsWorkbook book;
};

TEST_F(XlsConvertTest, SheetsAreLaidOutCellByCellAndStackedWithTheirGap) {
  NewDrawing(path("Host.kvd"));
  AddLines(200);
  book.version = 8;
  book.fonts = {XlsFont{"Arial", 10}, XlsFont{"Arial", -20, true}};
  book.formatFonts = {1, 2};
  XlsSheet first;
  first.columns = 3;
  // Row 1: a left cell, a right-aligned one, one without a format.
  first.rows.push_back({{Cell(0, "ab"), Cell(1, "x", 0, 1), Cell(2, "skipped", -1)}});
  // Row 2: two lines make the row two sizes high.
  first.rows.push_back({{Cell(0, "one\ntwo")}});
  XlsSheet empty;
  XlsSheet last;
  last.rows.push_back({{Cell(0, "z", 0, 2)}});
  book.sheets = {first, empty, last};
  ASSERT_TRUE(XlsToDrawing(path("Budget.xls"), path("Budget.kvd")));

  // Size 320 (10 x 32); columns 480 ("one"), 160 ("x") and the minimum 16.
  // Row 1 is 320 high, row 2 640; the gap is 8 on both sides of a column.
  EXPECT_EQ(Converted(path("Budget.kvd")),
            "[Budget Text]\n"
            "ab 88 -240 j0\n"
            "x 584 -240 j2\n"  // a quarter size before the column's right edge
            "one 88 -560 j0\n"
            "two 88 -880 j0\n"
            "z 88 -1584 j1\n"  // centred in its column; the empty sheet moved nothing
            "[Budget Grid]\n"
            "line 704,-320 0,-320\n"
            "line 704,-960 0,-960\n"
            "line 704,0 0,0\n"
            "line 0,-960 0,0\n"
            "line 496,-960 496,0\n"
            "line 672,-960 672,0\n"
            "line 704,-960 704,0\n"
            "line 176,-1664 0,-1664\n"
            "line 176,-1344 0,-1344\n"
            "line 0,-1664 0,-1344\n"
            "line 176,-1664 176,-1344\n");
}

TEST_F(XlsConvertTest, UnreadableEmptyAndXlsxBooksWriteNothing) {
  NewDrawing(path("Host.kvd"));
  struct Case {
    std::string file;
    int32_t version;
    bool sheets;
    int32_t message;
  };
  for (const Case& c : std::vector<Case>{{"Book.xlsx", 8, true, kMsgXlsxRefused},
                                         {"Book.xls", 0, true, kMsgXlsUnreadable},
                                         {"Book.xls", 8, false, kMsgXlsUnreadable}}) {
    book = XlsWorkbook{};
    book.version = c.version;
    book.fonts = {XlsFont{}};
    book.formatFonts = {1};
    if (c.sheets) book.sheets.push_back(XlsSheet{"S", 1, {XlsRow{{Cell(0, "a")}}}});
    sink.writes.clear();
    EXPECT_FALSE(XlsToDrawing(path(c.file), path("Out.kvd"))) << c.file;
    EXPECT_FALSE(platform::PathExists(path("Out.kvd"))) << c.file;
    const std::vector<int> errors = sink.numbers(platform::Panel::Error);
    EXPECT_NE(std::find(errors.begin(), errors.end(), c.message), errors.end()) << c.file;
  }
  // The reader's own refusal.
  WorkbookReader() = [](const std::string&, XlsWorkbook&, int32_t&) -> bool { throw std::runtime_error("bad"); };
  EXPECT_FALSE(XlsToDrawing(path("Book.xls"), path("Out.kvd")));
  EXPECT_FALSE(platform::PathExists(path("Out.kvd")));
}

}  // namespace
}  // namespace krvn::test
