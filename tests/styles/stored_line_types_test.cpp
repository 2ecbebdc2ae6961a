#include "style_tables/linetypes/stored_line_types.h"

#include <QByteArray>
#include <cstring>

#include "core/drawing_state.h"
#include "database/blocks.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "files/drawing_header.h"
#include "styles/line_type_fixture.h"

namespace krvn {
namespace {

class StoredLineTypeTest : public test::LineTypeTest {
 protected:
  void TearDown() override {
    if (file.isSetUp) addrSpcClose(&file, false, true);
    LineTypeTest::TearDown();
  }
  // A drawing on a working file of the program folder, with the line-type
  // services' tables set up.
  void CreateFileDrawing() {
    ASSERT_TRUE(addrSpcCreate(path("saved.dwg"), &file, nullptr));
    InstallBuiltinWinLineStyles(&file);
  }
  // Writes every page back, closes, and opens the file again in the same
  // record: the tables start empty, as after opening a drawing.
  void SaveAndReopen() {
    addrSpcClose(&file, true, false);
    ASSERT_EQ(addrSpcOpen(path("saved.dwg"), &file, nullptr), 0);
    InstallBuiltinWinLineStyles(&file);
  }
  LineTypeRenumbering Load(bool discard = false, std::vector<int32_t> extra = {}) {
    return LoadStoredLineTypes(&file, NilAddr(), NilAddr(), extra, text, last, first, discard, NilAddr());
  }
  static WinLineStyle Style(const std::string& name, std::vector<int32_t> dashes, int32_t code = 7) {
    WinLineStyle w;
    w.name = name;
    w.style = code;
    w.count = static_cast<int32_t>(dashes.size());
    w.dashes = std::move(dashes);
    return w;
  }
  // A window-style blob holding the zlib stream of a text (Qt's compressed
  // form is the stream behind a 4-byte length).
  void PutText(const std::string& raw) {
    const QByteArray packed =
        qCompress(QByteArray(raw.data(), static_cast<qsizetype>(raw.size())), 6).mid(4);
    text = NilAddr();
    ASSERT_TRUE(blob_write(&file, text, packed.constData(), true, static_cast<int32_t>(packed.size())));
  }

  TKVAddrSpace file;
  lgl_addr first = NilAddr(), last = NilAddr(), text = NilAddr();
};

void ExpectSameDef(const line_desc* got, const line_desc& want, int32_t number) {
  ASSERT_NE(got, nullptr) << number;
  EXPECT_EQ(Copy(got->number), number);
  EXPECT_EQ(got->name, want.name);
  EXPECT_EQ(Copy(got->count), Copy(want.count));
  EXPECT_EQ(Copy(got->endCorrection), Copy(want.endCorrection));
  EXPECT_EQ(got->factor, want.factor);
  ASSERT_EQ(got->segments.size(), want.segments.size());
  for (size_t i = 0; i < want.segments.size(); ++i) {
    EXPECT_EQ(got->segments[i].x, want.segments[i].x) << i;
    EXPECT_EQ(got->segments[i].y, want.segments[i].y) << i;
  }
}

TEST_F(StoredLineTypeTest, SavedAndReopenedTheTypesAndWindowStylesKeepEveryField) {
  CreateFileDrawing();
  const line_desc one = Def("One", 1, 0, 1.0 / 3.0);
  const line_desc seven = Def("Seven segments", 7, 1, 96.5);
  Put(file, 5, one);
  Put(file, 41, seven);
  file.winLineStyles[28] = NewWinLineStyle(Style("Rail", {6, 2, 1, 2}, 0x10207), 28);
  file.winLineStyles[179] = NewWinLineStyle(Style("Empty", {}), 179);
  EXPECT_TRUE(StoreLineTypes(&file, first, last, text).empty());

  EXPECT_EQ(blk_count(&file, first), 2);
  EXPECT_EQ(blk_count(&file, last), 4);
  EXPECT_EQ(StoredLineTypeBlocks(3), 2);
  EXPECT_EQ(StoredLineTypeBlocks(4), 3);

  SaveAndReopen();
  EXPECT_EQ(LineTypeSlot(&file, 5), nullptr);
  EXPECT_TRUE(Load().empty());
  ExpectSameDef(LineTypeSlot(&file, 5), one, 5);
  ExpectSameDef(LineTypeSlot(&file, 41), seven, 41);
  for (int32_t n = 6; n <= kLastLineType; ++n) {
    if (n == 41) continue;
    EXPECT_EQ(LineTypeSlot(&file, n), nullptr) << n;
  }
  ASSERT_NE(file.winLineStyles[28], nullptr);
  EXPECT_EQ(file.winLineStyles[28]->name, "Rail");
  EXPECT_EQ(file.winLineStyles[28]->style, 0x10207);
  EXPECT_EQ(file.winLineStyles[28]->count, 4);
  EXPECT_EQ(file.winLineStyles[28]->dashes, (std::vector<int32_t>{6, 2, 1, 2}));
  ASSERT_NE(file.winLineStyles[179], nullptr);
  EXPECT_EQ(file.winLineStyles[179]->count, 0);
  EXPECT_EQ(file.winLineStyles[12], BuiltinWinLineStyle(12));

  // Storing again replaces the chain: the old records are freed, not kept.
  const int32_t used = file.usedTotal;
  StoreLineTypes(&file, first, last, text);
  EXPECT_EQ(file.usedTotal, used);
}

TEST_F(StoredLineTypeTest, TheDrawingHeaderAnchorsCarryTheChainThroughASave) {
  Put(space, 6, Def("Header", 2));
  StoreDrawingLineTypes(space);
  const lgl_addr stored = Savevar.Get<lgl_addr>(kSvrLineTypeFirst);
  EXPECT_FALSE(isnil(stored));
  EXPECT_TRUE(eq_lgl_addr(stored, Savevar.Get<lgl_addr>(kSvrLineTypeLast)));
  ClearLineTypeTables(&space, true, false);
  LoadDrawingLineTypes(space, 1, 1, 1);
  ASSERT_NE(LineTypeSlot(&space, 6), nullptr);
  EXPECT_EQ(LineTypeSlot(&space, 6)->name, "Header");
}

TEST_F(StoredLineTypeTest, AStoredTypeWhoseSlotHoldsAnotherNameMovesToAFreeSlot) {
  CreateFileDrawing();
  Put(file, 5, Def("Fence", 2));
  Put(file, 6, Def("Rail", 1));
  StoreLineTypes(&file, first, last, text);
  ClearLineTypeTables(&file, true, false);
  // A symbol file's chain read into a drawing whose 5 is another type and
  // whose 6 is the same type.
  Put(file, 5, Def("Hedge", 1));
  Put(file, 6, Def("RAIL", 3));
  const LineTypeRenumbering moved = Load();
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0], std::make_pair(5, 7));
  EXPECT_EQ(LineTypeSlot(&file, 5)->name, "Hedge");
  EXPECT_EQ(LineTypeSlot(&file, 6)->segments.size(), 3u);
  ASSERT_NE(LineTypeSlot(&file, 7), nullptr);
  EXPECT_EQ(LineTypeSlot(&file, 7)->name, "Fence");
  EXPECT_EQ(Copy(LineTypeSlot(&file, 7)->number), 7);
}

TEST_F(StoredLineTypeTest, ATypeThatCannotBeStoredIsNamedOnTheErrorLine) {
  CreateFileDrawing();
  Put(file, 5, Def("Good", 2));
  line_desc none = Def("Hollow", 0);
  Put(file, 8, none);
  const std::vector<std::string> skipped = StoreLineTypes(&file, first, last, text);
  EXPECT_EQ(skipped, (std::vector<std::string>{"Hollow"}));
  const std::string line = sink.line(platform::Panel::Error);
  EXPECT_EQ(line.substr(line.size() - 6), "Hollow");
  EXPECT_TRUE(eq_lgl_addr(first, last));
}

TEST_F(StoredLineTypeTest, DamagedChainsEndAndTheUsedTypesComeFromTheListFile) {
  CreateFileDrawing();
  Put(file, 5, Def("A", 2));
  Put(file, 6, Def("B", 4));
  StoreLineTypes(&file, first, last, text);
  ClearLineTypeTables(&file, true, false);
  // The second record's next link points back at the first: a loop.
  uint8_t* b = addrSpcPtr(&file, last, true);
  std::memcpy(b + 8, &first, sizeof first);
  writeFile("Support Files/KRVNLTYP.LST", "*LISTED\r\n1.0\r\n0 50\r\n0 -50\r\n");
  Load(false, {5});
  // The loop is seen, the chain is dropped, and the list gives the numbers
  // the drawing uses; slots already filled from the chain stay.
  EXPECT_TRUE(isnil(first));
  EXPECT_TRUE(isnil(last));
  ASSERT_NE(LineTypeSlot(&file, 5), nullptr);
  EXPECT_EQ(LineTypeSlot(&file, 5)->name, "A");

  // A count that claims more segments than the blocks hold reads as damaged.
  ClearLineTypeTables(&file, true, false);
  Put(file, 5, Def("C", 2));
  StoreLineTypes(&file, first, last, text);
  ClearLineTypeTables(&file, true, false);
  const uint16_t lie = 60000;
  std::memcpy(addrSpcPtr(&file, first, true) + 28, &lie, 2);
  MemLine_Desc rec;
  EXPECT_EQ(ReadMemLineDesc(&file, first, rec), 1);
  EXPECT_EQ(ReadMemLineDesc(&file, NilAddr(), rec), 2);
  EXPECT_EQ(ReadMemLineDesc(&file, lgl_addr{9999, 64}, rec), 1);
  Load(false, {5});
  ASSERT_NE(LineTypeSlot(&file, 5), nullptr);
  EXPECT_EQ(LineTypeSlot(&file, 5)->name, "LISTED");
  EXPECT_EQ(LineTypeSlot(&file, 5)->segments.size(), 2u);
}

TEST_F(StoredLineTypeTest, WindowStyleTextIsBoundedBeforeUse) {
  CreateFileDrawing();
  // Slots outside 28..179 and taken slots are ignored; a dash count beyond
  // the fields present takes the fields there are; bad numbers read 0.
  PutText("27,1,Low,0\r\n180,1,High,0\r\n30,5,Thin,9,4,x\r\n30,5,Again,0\r\n  31,2,Short  \r\ngarbage\r\n");
  LoadWinLineStyles(&file, text);
  EXPECT_EQ(file.winLineStyles[27], BuiltinWinLineStyle(27));
  ASSERT_NE(file.winLineStyles[30], nullptr);
  EXPECT_EQ(file.winLineStyles[30]->name, "Thin");
  EXPECT_EQ(file.winLineStyles[30]->dashes, (std::vector<int32_t>{4, 0}));
  EXPECT_EQ(file.winLineStyles[31], nullptr);
  for (int32_t n = 32; n <= kLastWinStyle; ++n) EXPECT_EQ(file.winLineStyles[n], nullptr) << n;

  // A stream that unpacks beyond 1 MiB, or is cut short, gives no user styles.
  PutText("40,1,Big,0\r\n" + std::string(kMaxWinStyleText + 10, ' '));
  LoadWinLineStyles(&file, text);
  EXPECT_EQ(file.winLineStyles[40], nullptr);
  EXPECT_EQ(file.winLineStyles[30], nullptr);
  std::string cut = "x";
  lgl_addr head = NilAddr();
  ASSERT_TRUE(blob_write(&file, head, cut.data(), true, 1));
  LoadWinLineStyles(&file, head);
  EXPECT_EQ(file.winLineStyles[1], BuiltinWinLineStyle(1));
}

TEST_F(StoredLineTypeTest, TheOldestFormatCarriesNoWindowStyles) {
  CreateFileDrawing();
  file.winLineStyles[28] = NewWinLineStyle(Style("Rail", {1, 1}), 28);
  file.saveFormat = 1;
  StoreLineTypes(&file, first, last, text);
  EXPECT_TRUE(isnil(text));
  file.saveFormat = 0;
  LoadWinLineStyles(&file, text);
  EXPECT_EQ(file.winLineStyles[28], nullptr);
}

}  // namespace
}  // namespace krvn
