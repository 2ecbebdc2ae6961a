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
    shippedMeasure = XlsMeasure();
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
    XlsMeasure() = shippedMeasure;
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
    out.precision(12);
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
  XlsTextMeasure shippedMeasure;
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

// Sheets with rows but no cell, or columns but no row, draw nothing and
// move nothing; a sheet whose counts run past what a workbook can hold is
// cut at 65,536 rows and 16,384 columns, and a cell far out costs that cell,
// not a grid of every row and column.
TEST_F(XlsConvertTest, EmptySheetsDrawNothingAndHugeCountsAreBounded) {
  NewDrawing(path("Host.kvd"));
  book.version = 8;
  book.fonts = {XlsFont{"Arial", 10}};
  book.formatFonts = {1};
  XlsSheet rowsOnly;
  rowsOnly.rows.resize(3);
  XlsSheet columnsOnly;
  columnsOnly.columns = 4;
  XlsSheet far;
  far.columns = 1 << 30;
  far.rows.resize(70000);
  far.rows[65535].cells = {Cell(16383, "end")};
  far.rows[69999].cells = {Cell(0, "beyond")};
  book.sheets = {rowsOnly, columnsOnly, far};
  ASSERT_TRUE(XlsToDrawing(path("Far.xls"), path("Far.kvd")));

  std::istringstream in(Converted(path("Far.kvd")));
  std::string line, texts;
  int lines = 0;
  std::string top;
  while (std::getline(in, line)) {
    if (line.rfind("line ", 0) == 0) {
      if (lines == 65536) top = line;  // after one line per row
      ++lines;
    } else if (line[0] != '[') {
      texts += line + "\n";
    }
  }
  // Column 16,383 starts after 16,383 columns of 16 and their gaps; row
  // 65,536 ends 65,536 rows of 320 down, the empty sheets before it having
  // moved nothing.
  EXPECT_EQ(texts, "end 524344 -20971440 j0\n");
  EXPECT_EQ(lines, 65536 + 2 + 16384);
  EXPECT_EQ(top.substr(top.size() - 6), ",0 0,0") << top;
}

}  // namespace
}  // namespace krvn::test

namespace krvn::test {
namespace {

// A small binary workbook: a compound file of one stream holding BIFF8
// records.
class XlsFileWriter {
 public:
  void Record(uint16_t id, const std::string& data) {
    U16(stream_, id);
    U16(stream_, static_cast<uint16_t>(data.size()));
    stream_ += data;
  }
  static std::string Short(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + '\0' + s; }
  static std::string Long(const std::string& s) {
    std::string out;
    U16(out, static_cast<uint16_t>(s.size()));
    return out + '\0' + s;
  }
  static void U16(std::string& b, uint16_t v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>(v >> 8);
  }
  static void U32(std::string& b, uint32_t v) {
    U16(b, static_cast<uint16_t>(v & 0xFFFF));
    U16(b, static_cast<uint16_t>(v >> 16));
  }
  static std::string Cell(uint16_t row, uint16_t col, uint16_t xf) {
    std::string b;
    U16(b, row);
    U16(b, col);
    U16(b, xf);
    return b;
  }
  size_t Size() const { return stream_.size(); }
  void PatchU32(size_t at, uint32_t v) {
    std::string b;
    U32(b, v);
    stream_.replace(at, 4, b);
  }
  // The compound file: header, one allocation sector, one directory sector,
  // then the stream (at least 4,096 bytes, so that it lies in full sectors).
  std::string File(bool loopingChain = false) const {
    std::string s = stream_;
    while (s.size() < 4096) s += '\0';
    const uint32_t sectors = static_cast<uint32_t>((s.size() + 511) / 512);
    s.resize(sectors * 512, '\0');
    std::string h;
    const unsigned char sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    h.append(reinterpret_cast<const char*>(sig), 8);
    h.append(16, '\0');
    U16(h, 0x3E);
    U16(h, 3);
    U16(h, 0xFFFE);
    U16(h, 9);
    U16(h, 6);
    h.append(10, '\0');
    U32(h, 1);            // allocation sectors
    U32(h, 1);            // directory start
    U32(h, 0);
    U32(h, 4096);         // mini cut-off
    U32(h, 0xFFFFFFFE);   // no mini table
    U32(h, 0);
    U32(h, 0xFFFFFFFE);   // no further allocation lists
    U32(h, 0);
    U32(h, 0);            // the allocation sector is sector 0
    while (h.size() < 512) U32(h, 0xFFFFFFFF);
    std::string fat;
    U32(fat, 0xFFFFFFFD);
    U32(fat, 0xFFFFFFFE);
    for (uint32_t i = 0; i < sectors; ++i)
      U32(fat, i + 1 < sectors ? 2 + i + 1 : (loopingChain ? 2 : 0xFFFFFFFE));
    while (fat.size() < 512) U32(fat, 0xFFFFFFFF);
    std::string dir;
    auto entry = [&](const std::string& name, uint8_t type, uint32_t start, uint32_t size) {
      std::string e;
      for (char c : name) U16(e, static_cast<uint16_t>(c));
      U16(e, 0);
      e.resize(64, '\0');
      U16(e, static_cast<uint16_t>((name.size() + 1) * 2));
      e += static_cast<char>(type);
      e += '\1';
      U32(e, 0xFFFFFFFF);
      U32(e, 0xFFFFFFFF);
      U32(e, type == 5 ? 1 : 0xFFFFFFFF);
      e.resize(116, '\0');
      U32(e, start);
      U32(e, size);
      U32(e, 0);
      dir += e;
    };
    entry("Root Entry", 5, 0xFFFFFFFE, 0);
    entry("Workbook", 2, 2, static_cast<uint32_t>(s.size()));
    dir.resize(512, '\0');
    return h + fat + dir + s;
  }

 private:
  std::string stream_;
};

std::string Workbook(bool loopingChain = false) {
  XlsFileWriter w;
  using W = XlsFileWriter;
  std::string bof;
  W::U16(bof, 0x0600);
  W::U16(bof, 0x0005);
  bof.resize(16, '\0');
  w.Record(0x0809, bof);
  auto font = [&](uint16_t twips, uint16_t weight, bool italic, const std::string& name) {
    std::string f;
    W::U16(f, twips);
    W::U16(f, italic ? 2 : 0);
    W::U16(f, 0x7FFF);
    W::U16(f, weight);
    W::U16(f, 0);
    f += '\0';  // underline
    f += '\0';
    f += '\0';
    f += '\0';
    f += W::Short(name);
    w.Record(0x0031, f);
  };
  font(200, 400, false, "Arial");
  font(240, 700, true, "Verdana");
  auto xf = [&](uint16_t fontIndex, uint8_t align) {
    std::string x;
    W::U16(x, fontIndex);
    W::U16(x, 0);
    W::U16(x, 0);
    x += static_cast<char>(align);
    x.resize(20, '\0');
    w.Record(0x00E0, x);
  };
  xf(0, 0);
  xf(1, 3);  // right
  const size_t sheetAt = w.Size() + 4;
  w.Record(0x0085, std::string(6, '\0') + W::Short("Costs"));
  std::string sst;
  W::U32(sst, 2);
  W::U32(sst, 2);
  sst += W::Long("Item") + W::Long("Total");
  w.Record(0x00FC, sst);
  w.Record(0x000A, "");
  w.PatchU32(sheetAt, static_cast<uint32_t>(w.Size()));
  std::string sbof;
  W::U16(sbof, 0x0600);
  W::U16(sbof, 0x0010);
  sbof.resize(16, '\0');
  w.Record(0x0809, sbof);
  std::string label = W::Cell(0, 0, 0);
  W::U32(label, 0);
  w.Record(0x00FD, label);
  label = W::Cell(0, 1, 1);
  W::U32(label, 1);
  w.Record(0x00FD, label);
  std::string number = W::Cell(1, 1, 1);
  const double v = 2.5;
  number.append(reinterpret_cast<const char*>(&v), 8);
  w.Record(0x0203, number);
  std::string rk = W::Cell(2, 0, 0);
  W::U32(rk, (42u << 2) | 2u);  // the whole number 42
  w.Record(0x027E, rk);
  w.Record(0x0204, W::Cell(2, 2, 0) + W::Long("note"));
  w.Record(0x000A, "");
  return w.File(loopingChain);
}

TEST_F(XlsConvertTest, TheReaderGivesSheetsCellsFormatsAndFontsAndRefusesWhatItCannotRead) {
  ASSERT_EQ(platform::WriteWholeFile(path("Costs.xls"), Workbook()), 0);
  XlsWorkbook book;
  int32_t message = -1;
  ASSERT_TRUE(ReadXlsWorkbook(path("Costs.xls"), book, message));
  EXPECT_EQ(message, 0);
  EXPECT_EQ(book.version, 0x0600);
  ASSERT_GE(book.fonts.size(), 2u);
  EXPECT_EQ(book.fonts[1].name, "Verdana");
  EXPECT_DOUBLE_EQ(book.fonts[1].size, 12);
  EXPECT_TRUE(book.fonts[1].bold);
  EXPECT_TRUE(book.fonts[1].italic);
  EXPECT_EQ(book.formatFonts, (std::vector<int32_t>{1, 2}));
  ASSERT_EQ(book.sheets.size(), 1u);
  const XlsSheet& s = book.sheets[0];
  EXPECT_EQ(s.name, "Costs");
  EXPECT_EQ(s.columns, 3);
  std::ostringstream cells;
  for (size_t r = 0; r < s.rows.size(); ++r)
    for (const XlsCell& c : s.rows[r].cells)
      cells << r << "," << c.column << " " << c.text << " f" << c.format << " a" << c.align << "\n";
  EXPECT_EQ(cells.str(),
            "0,0 Item f0 a0\n"
            "0,1 Total f1 a1\n"
            "1,1 2.5 f1 a1\n"
            "2,0 42 f0 a0\n"
            "2,2 note f0 a0\n");

  // A zipped workbook, a file that is no workbook, and one whose sector
  // chain runs in a circle.
  ASSERT_EQ(platform::WriteWholeFile(path("New.xlsx"), std::string("PK\x03\x04 rest", 9)), 0);
  EXPECT_FALSE(ReadXlsWorkbook(path("New.xlsx"), book, message));
  EXPECT_EQ(message, kMsgXlsxRefused);
  ASSERT_EQ(platform::WriteWholeFile(path("Text.xls"), std::string(600, 'x')), 0);
  EXPECT_FALSE(ReadXlsWorkbook(path("Text.xls"), book, message));
  EXPECT_EQ(message, kMsgXlsUnreadable);
  ASSERT_EQ(platform::WriteWholeFile(path("Loop.xls"), Workbook(true)), 0);
  ReadXlsWorkbook(path("Loop.xls"), book, message);  // ends, whatever it makes of it
  EXPECT_FALSE(ReadXlsWorkbook(path("Missing.xls"), book, message));
}

}  // namespace
}  // namespace krvn::test
