#include "style_tables/linetypes/line_type_table.h"

#include <clocale>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "core/drawing_state.h"
#include "core/number_format.h"
#include "core/numbers.h"
#include "database/entity_copy.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/export_registry.h"
#include "database/layers.h"
#include "platform/dialogs.h"
#include "styles/line_type_fixture.h"

namespace krvn {
namespace {

using test::LineTypeTest;

TEST_F(LineTypeTest, FileReadingTakesTheKeysPresentAndTheDocumentedDefaults) {
  // Segment 2 has no blank: skipped. No EndCorrection: on. Factor 0: 12.
  WriteType("Three", FileText(3, {"0.5 0", "0.25", "100.5 0.1"}, "Factor=0\r\n"));
  line_desc d;
  ReadLineTypeFile("Three", true, d);
  EXPECT_EQ(Copy(d.count), 2);
  ASSERT_EQ(d.segments.size(), 2u);
  EXPECT_DOUBLE_EQ(d.segments[1].x, 100.5);
  EXPECT_DOUBLE_EQ(d.segments[1].y, 0.1);
  EXPECT_EQ(Copy(d.endCorrection), 1);
  EXPECT_DOUBLE_EQ(d.factor, 12.0);
  EXPECT_EQ(Copy(d.number), 0);
  EXPECT_EQ(d.name, "Three");

  // Either decimal separator reads; a factor that is no finite positive
  // number reads 12; without segments asked for, none are read.
  const struct {
    const char* factor;
    double want;
  } factors[] = {{"-3", 12.0}, {"nan", 12.0}, {"inf", 12.0}, {"1e999", 12.0}, {"2,5", 2.5}, {"7.25", 7.25}};
  for (const auto& f : factors) {
    WriteType("F", FileText(1, {"0,5 0"}, std::string("EndCorrection=0\r\nFactor=") + f.factor + "\r\n"));
    ReadLineTypeFile("F", true, d);
    EXPECT_DOUBLE_EQ(d.factor, f.want) << f.factor;
    EXPECT_EQ(Copy(d.endCorrection), 0);
    ASSERT_EQ(d.segments.size(), 1u);
    EXPECT_DOUBLE_EQ(d.segments[0].x, 0.5);
  }
  ReadLineTypeFile("F", false, d);
  EXPECT_EQ(Copy(d.count), 0);
  EXPECT_TRUE(d.segments.empty());

  // A count far beyond the keys present reads the keys there are.
  WriteType("Huge", FileText(2000000000, {"0.5 0", "100.5 0"}));
  ReadLineTypeFile("Huge", true, d);
  EXPECT_EQ(Copy(d.count), 2);
  ReadLineTypeFile("Missing", true, d);
  EXPECT_EQ(Copy(d.count), 0);
}

TEST_F(LineTypeTest, FilesWriteRealsWithAPointWhateverTheLocaleAndReadBack) {
  SetSystemDecimalSeparator(',');
  line_desc d = Def("Comma", 2, 0, 2.5);
  d.segments[0] = Point2D{0.25, 0.0};
  d.segments[1] = Point2D{100.1, 1.0 / 3.0};
  ASSERT_TRUE(WriteLineTypeFile("", "", d, false));
  const std::string text = readFile("Support Files/Line Types/Comma.klt");
  EXPECT_NE(text.find("Seg1=0.25 0\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Seg2=100.1 0.333333333333333\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Factor=2.5\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("EndCorrection=0\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Segments=2\r\n"), std::string::npos) << text;

  line_desc back;
  ReadLineTypeFile("Comma", true, back);
  EXPECT_EQ(Copy(back.count), 2);
  EXPECT_DOUBLE_EQ(back.factor, 2.5);
  EXPECT_DOUBLE_EQ(back.segments[0].x, 0.25);
  EXPECT_NEAR(back.segments[1].y, 1.0 / 3.0, 1e-14);
  SetSystemDecimalSeparator('.');
}

TEST_F(LineTypeTest, OverwritingAskedAndDeclinedLeavesTheFile) {
  WriteType("Kept", "[Line Definition]\r\nSegments=1\r\nSeg1=1 0\r\n");
  dialogAnswers.push_back(platform::kMrNo);
  EXPECT_FALSE(WriteLineTypeFile("", "Kept", Def("Kept", 3), true));
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].buttons, platform::kMbYesNo);
  EXPECT_EQ(readFile("Support Files/Line Types/Kept.klt"), "[Line Definition]\r\nSegments=1\r\nSeg1=1 0\r\n");
  dialogAnswers.push_back(platform::kMrYes);
  EXPECT_TRUE(WriteLineTypeFile("", "Kept", Def("Kept", 3), true));
  line_desc d;
  ReadLineTypeFile("Kept", true, d);
  EXPECT_EQ(Copy(d.count), 3);
}

TEST_F(LineTypeTest, NamesThatWouldLeaveTheFolderNeverBecomeFileNames) {
  writeFile("Support Files/Outside.klt", FileText(1, {"0.5 0"}));
  for (const char* bad : {"..\\Outside", "../Outside", "a/b", "a\\b", "..", "C:Outside"}) {
    line_desc d;
    ReadLineTypeFile(bad, true, d);
    EXPECT_EQ(Copy(d.count), 0) << bad;
    EXPECT_EQ(LoadLineType(&space, bad, false), 1) << bad;
    EXPECT_FALSE(WriteLineTypeFile("", bad, Def("x", 1), false)) << bad;
  }
  EXPECT_FALSE(std::filesystem::exists(nativePath("x.klt")));
  EXPECT_FALSE(std::filesystem::exists(nativePath("Support Files/a")));
}

TEST_F(LineTypeTest, LoadingTakesTheFirstFreeSlotAndReadsAgainOnlyOnReload) {
  WriteType("Dash", FileText(2, {"0.5 0", "100.5 0"}));
  Put(space, 5, Def("Other", 1));
  EXPECT_EQ(LoadLineType(&space, "dash", false), 6);
  ASSERT_NE(LineTypeSlot(&space, 6), nullptr);
  EXPECT_EQ(LineTypeSlot(&space, 6)->name, "dash");
  EXPECT_EQ(Copy(LineTypeSlot(&space, 6)->number), 6);

  // Loaded: the file is not read again unless asked.
  WriteType("Dash", FileText(3, {"0.5 0", "100.5 0", "0.1 0"}));
  EXPECT_EQ(LoadLineType(&space, "DASH", false), 6);
  EXPECT_EQ(Copy(LineTypeSlot(&space, 6)->count), 2);
  EXPECT_EQ(LoadLineType(&space, "Dash", true), 6);
  EXPECT_EQ(Copy(LineTypeSlot(&space, 6)->count), 3);

  // Missing or empty files and built-in names change nothing.
  WriteType("Empty", FileText(0, {}));
  EXPECT_EQ(LoadLineType(&space, "Missing", false), 1);
  EXPECT_EQ(LoadLineType(&space, "Empty", false), 1);
  EXPECT_EQ(LoadLineType(&space, "Dotted", false), 3);
  EXPECT_EQ(LineTypeSlot(&space, 7), nullptr);

  // A full table gives 1.
  for (int32_t n = 7; n <= kLastLineType; ++n) Put(space, n, Def("T" + std::to_string(n), 1));
  WriteType("Late", FileText(1, {"0.5 0"}));
  EXPECT_EQ(LoadLineType(&space, "Late", false), 1);

  int32_t n = 0;
  EXPECT_TRUE(GetLineTypeNum("  T100 ", n));
  EXPECT_EQ(n, 100);
  n = -5;
  EXPECT_FALSE(GetLineTypeNum("Late", n));
  EXPECT_EQ(n, -5);
}

TEST_F(LineTypeTest, UserTypesAreFoundBeforeBuiltInNames) {
  int32_t n = 0;
  EXPECT_TRUE(FindLineType(&space, "dashed", n));
  EXPECT_EQ(n, 2);
  Put(space, 9, Def("Dashed", 1));
  EXPECT_TRUE(FindLineType(&space, "DASHED", n));
  EXPECT_EQ(n, 9);
  EXPECT_FALSE(FindLineType(&space, "nothing", n));
  EXPECT_EQ(n, 1);

  line_desc d;
  EXPECT_TRUE(GetLineTypeDesc(4, d));
  EXPECT_EQ(d.name, "Dash-dot");
  EXPECT_EQ(Copy(d.number), 4);
  EXPECT_FALSE(GetLineTypeDesc(10, d));
  EXPECT_EQ(Copy(d.number), 1);
  EXPECT_EQ(d.name, "Solid");
}

TEST_F(LineTypeTest, LoadedListsStartWithTheBuiltInNamesAndNameEachTypeOnce) {
  WriteType("Zigzag", FileText(1, {"0.5 0.5"}));
  WriteType("alpha", FileText(1, {"0.5 0"}));
  ASSERT_EQ(LoadLineType(&space, "Zigzag", false), 5);
  Put(space, 6, Def("Middle", 1));
  std::vector<std::string> list;
  GetLoadedLines(&list, true, true);
  EXPECT_EQ(list, (std::vector<std::string>{"Solid", "Dashed", "Dotted", "Dash-dot", "alpha", "Middle", "Zigzag"}));
  GetLoadedLines(&list, false, false);
  EXPECT_EQ(list, (std::vector<std::string>{"Solid", "Dashed", "Dotted", "Dash-dot", "Zigzag", "Middle"}));

  WinLineStyle w;
  w.name = "Rail";
  w.count = 2;
  w.dashes = {4, 2};
  space.winLineStyles[40] = NewWinLineStyle(w, 40);
  GetLoadedWinLines(&list, false, false);
  ASSERT_GE(list.size(), 2u);
  EXPECT_EQ(list.back(), "Rail");
}

TEST_F(LineTypeTest, AWindowStyleCopyOwnsItsDashes) {
  WinLineStyle w;
  w.name = "Rail";
  w.style = 7;
  w.count = 3;
  w.dashes = {6, 2, 1};
  space.winLineStyles[28] = NewWinLineStyle(w, 28);
  WinLineStyle copy;
  ASSERT_TRUE(GetWinLineTypeDesc(28, copy));
  FreeWinLineStyleSlot(28);
  EXPECT_EQ(space.winLineStyles[28], nullptr);
  EXPECT_EQ(copy.dashes, (std::vector<int32_t>{6, 2, 1}));
  EXPECT_EQ(copy.number, 28);

  // Built-in styles stay whatever is freed; unknown numbers give style 1.
  FreeWinLineStyleSlot(5);
  ASSERT_TRUE(GetWinLineTypeDesc(5, copy));
  EXPECT_EQ(copy.number, 5);
  EXPECT_FALSE(GetWinLineTypeDesc(28, copy));
  EXPECT_EQ(copy.number, 1);
  EXPECT_EQ(copy.name, "Solid");
  space.winLineStyles[60] = NewWinLineStyle(w, 60);
  int32_t n = 0;
  EXPECT_TRUE(FindWinLineStyle(&space, "rail", n));
  EXPECT_EQ(n, 60);
}

class LineTypeMapTest : public LineTypeTest {
 protected:
  void SetUp() override {
    LineTypeTest::SetUp();
    ASSERT_TRUE(addrSpcCreate("other", &other, &otherStream));
    InstallBuiltinWinLineStyles(&other);
  }
  void TearDown() override {
    addrSpcClose(&other, false, false);
    LineTypeTest::TearDown();
  }
  TKVMemoryStream otherStream;
  TKVAddrSpace other;
};

TEST_F(LineTypeMapTest, NumbersFollowTheNamesIntoTheOtherDrawing) {
  Put(space, 5, Def("Fence", 4));
  Put(space, 6, Def("Rail", 2));
  Put(other, 5, Def("Hedge", 1));
  Put(other, 9, Def("RAIL", 3));
  WinLineStyle w;
  w.name = "Wavy";
  w.count = 1;
  w.dashes = {3};
  space.winLineStyles[30] = NewWinLineStyle(w, 30);

  const struct {
    int32_t from, want;
  } cases[] = {{3, 3}, {6, 9}, {5, 6}, {7, 1}};
  for (const auto& c : cases) {
    int32_t n = c.from;
    MapLineType(&space, &other, n);
    EXPECT_EQ(n, c.want) << c.from;
  }
  ASSERT_NE(LineTypeSlot(&other, 6), nullptr);
  EXPECT_EQ(LineTypeSlot(&other, 6)->name, "Fence");
  EXPECT_EQ(LineTypeSlot(&other, 6)->segments.size(), 4u);

  uint8_t style = 20;
  MapWinLineStyle(&space, &other, style);
  EXPECT_EQ(style, 20);
  style = 30;
  MapWinLineStyle(&space, &other, style);
  EXPECT_EQ(style, 28);
  EXPECT_EQ(other.winLineStyles[28]->dashes, (std::vector<int32_t>{3}));
  style = 31;
  MapWinLineStyle(&space, &other, style);
  EXPECT_EQ(style, 1);

  // No free slot: 1.
  for (int32_t n = 7; n <= kLastLineType; ++n) {
    if (n != 9) Put(other, n, Def("X" + std::to_string(n), 1));
  }
  Put(space, 8, Def("New", 1));
  int32_t n = 8;
  MapLineType(&space, &other, n);
  EXPECT_EQ(n, 1);
}

TEST_F(LineTypeMapTest, CopyingAnEntityIntoAnotherDrawingCarriesItsLineType) {
  UseDefaultProps();
  const LyrRecord layer = UseLayer();
  Put(space, 7, Def("Fence", 5));
  WinLineStyle w;
  w.name = "Wavy";
  w.count = 2;
  w.dashes = {3, 1};
  space.winLineStyles[33] = NewWinLineStyle(w, 33);
  StateRec.props.ltype = 7;
  StateRec.props.winltype = 33;
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p2 = point{10.0, 0.0, 0.0};
  AddEntity(e, layer.addr);
  ASSERT_EQ(Copy(ReadEntity(e.addr).ltype), 7);

  LyrRecord target;
  ASSERT_EQ(lyr_newin(target, &other), 0);
  EntRecord out;
  ASSERT_TRUE(ent_copyto(&other, ReadEntity(e.addr), out, false, false, true, target));
  EXPECT_EQ(Copy(out.ltype), 5);
  EXPECT_EQ(Copy(out.winltype), 28);
  ASSERT_NE(LineTypeSlot(&other, 5), nullptr);
  EXPECT_EQ(LineTypeSlot(&other, 5)->name, "Fence");
  EXPECT_EQ(other.winLineStyles[28]->name, "Wavy");
}

TEST_F(LineTypeTest, PurgingFreesTypesNoEntityUsesAndReportsTheCount) {
  UseDefaultProps();
  const LyrRecord layer = UseLayer();
  for (int32_t n : {5, 6, 7}) Put(space, n, Def("T" + std::to_string(n), 1));
  StateRec.props.ltype = 6;
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p2 = point{1.0, 1.0, 0.0};
  AddEntity(e, layer.addr);

  EXPECT_TRUE(LineTypeInUse(6, &space));
  EXPECT_FALSE(LineTypeInUse(5, &space));
  EXPECT_TRUE(HasPurgeableLineTypes(&space));
  EXPECT_EQ(PurgeLineTypes(&space, true), 2);
  EXPECT_EQ(LineTypeSlot(&space, 5), nullptr);
  EXPECT_NE(LineTypeSlot(&space, 6), nullptr);
  EXPECT_EQ(LineTypeSlot(&space, 7), nullptr);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text.substr(0, 2), "2 ");
  EXPECT_EQ(dialogs[0].kind, platform::kMtInformation);
  EXPECT_FALSE(HasPurgeableLineTypes(&space));
}

TEST_F(LineTypeTest, ExportedDefinitionsHaveTheRecordLayoutAndAtMost256Segments) {
  RegisterLineTypeExports();
  for (const char* name :
       {"GetLoadedLines", "GetLoadedWinLines", "get_lineType_definition", "get_loaded_lineType_definitions"})
    EXPECT_NE(FindExport(name), nullptr) << name;

  std::vector<ExportedLineDesc> out(8);
  int32_t count = -1;
  get_loaded_lineType_definitions(out.data(), &count);
  EXPECT_EQ(count, 4);

  Put(space, 12, Def("Long", 300, 1, 48.0));
  get_loaded_lineType_definitions(out.data(), &count);
  ASSERT_EQ(count, 5);
  const auto* b = reinterpret_cast<const uint8_t*>(&out[4]);
  EXPECT_EQ(SpacedHex(b, 16), "0c 00 00 00 00 01 01 00 00 00 00 00 00 00 48 40");
  EXPECT_EQ(b[16], 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 17), 4), "Long");
  double x = 0.0, y = 0.0;
  std::memcpy(&x, b + 272 + 255 * 16, 8);
  std::memcpy(&y, b + 272 + 255 * 16 + 8, 8);
  EXPECT_DOUBLE_EQ(x, 0.125 * 256);
  EXPECT_DOUBLE_EQ(y, -0.5);
  const auto* builtin = reinterpret_cast<const uint8_t*>(&out[1]);
  EXPECT_EQ(builtin[0], 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(builtin + 17), builtin[16]), "Dashed");
}

}  // namespace
}  // namespace krvn
