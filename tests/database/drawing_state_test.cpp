#include "database/drawing_init.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/bits_dates.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/blocks.h"
#include "database/viewer_defaults.h"
#include "database/views.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

using platform::Panel;

constexpr double kPi = 3.14159265358979323846;
constexpr const char* kDefaults = "Support Files/Program Defaults/";

lgl_addr Addr(int32_t page, int32_t offset) { return lgl_addr{page, offset}; }

bool IsNil(lgl_addr a) { return a.page == -1 && a.offset == 0; }

class DrawingStateTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    // The names of the support lists and the default names come from the
    // message file.
    setMessages({{275, "View "},
                 {526, "KRVNWIN.SCL"},
                 {804, "KRVNWIN.ANG"},
                 {805, "KRVNWIN.DIS"},
                 {865, "KRVNWIN.DEC"},
                 {1384, "Set "},
                 {4734, "Standard Wall"},
                 {4735, "Standard Door"},
                 {4736, "Standard Window"}});
    StateRec.windowWidth = 800;
    StateRec.windowHeight = 600;
  }


  void setMessages(const std::vector<std::pair<int, std::string>>& texts) {
    setMessageTexts("KrvnWin.Msg", {texts.begin(), texts.end()});
  }

  void writeList(const std::string& name, const std::string& text) { writeFile(kDefaults + name, text); }

  // The lists the program ships.
  void installShippedLists() {
    for (const char* name : {"KRVNWIN.SCL", "KRVNWIN.ANG", "KRVNWIN.DIS", "KRVNWIN.DEC"}) {
      std::ifstream in(fixturePath(std::string("../../support/Support Files/Program Defaults/") + name),
                       std::ios::binary);
      ASSERT_TRUE(in) << name;
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      writeList(name, bytes);
    }
  }

  // Small lists of our own.
  void installLists() {
    std::string scl = "Scales\r\n";
    for (int n = 1; n <= 12; ++n) scl += std::to_string(n) + "\r\nS" + std::to_string(n) + "\r\n";
    writeList("KRVNWIN.SCL", scl);
    writeList("KRVNWIN.ANG", "Angles\r\n1.0\r\n");
    writeList("KRVNWIN.DIS", "Distances\r\n32\r\n");
    writeList("KRVNWIN.DEC", "Reals\r\n0.5\r\n");
  }

  std::vector<int> errorNumbers() const { return sink.numbers(Panel::Error); }

  void clearTables() {
    std::memset(Savevar.bytes, 0, sizeof Savevar.bytes);
    ScaleTable = ScaleTableRecord{};
    ValueList1 = ValueListRecord{};
    ValueList2 = ValueListRecord{};
    ValueList3 = ValueListRecord{};
    EraseLayer = lgl_addr{0, 0};
  }
};

// ---- New drawing ---------------------------------------------------------------

TEST_F(DrawingStateTest, NewDrawingFromTheShippedLists) {
  installShippedLists();
  ASSERT_EQ(InitDrawingState(true), 0);

  EXPECT_EQ(SavevarVersion(), 210308);
  EXPECT_TRUE(IsNil(SavevarHeaderAtrFirst()));
  EXPECT_TRUE(IsNil(SavevarHeaderAtrLast()));

  // Scale table: entry 10 is current and the window is centred on the origin.
  EXPECT_EQ(SavevarScaleCount(), 18);
  EXPECT_EQ(Copy(ScaleTable.currentIndex), 10);
  const double v = 0.25 / 12.0;
  EXPECT_DOUBLE_EQ(ScaleEntryFactor(10), v / 0.4725);
  EXPECT_DOUBLE_EQ(ScaleEntryPaperFactor(10), 32.0 / v);
  EXPECT_EQ(ScaleEntryName(10), "1/4\"=1'");
  EXPECT_DOUBLE_EQ(Copy(ScaleTable.currentFactor), ScaleEntryFactor(10));
  EXPECT_DOUBLE_EQ(Copy(ScaleTable.cornerX), -400.0 * ScaleTable.currentFactor);
  EXPECT_DOUBLE_EQ(Copy(ScaleTable.cornerY), -300.0 * ScaleTable.currentFactor);
  EXPECT_EQ(SavevarPlotScaleIndex(), 10);
  for (int n = 1; n < 18; ++n) EXPECT_LT(ScaleEntryPaperFactor(n + 1), ScaleEntryPaperFactor(n)) << n;

  EXPECT_EQ(ValueList1.count, 12);
  EXPECT_NEAR(ValueList1.values[8], kPi / 2, 1e-12);
  EXPECT_EQ(ValueList2.count, 16);
  EXPECT_DOUBLE_EQ(ValueList2.values[8], 384.0);
  EXPECT_EQ(ValueList3.count, 12);

  // Ten view slots at the window with scale 10.
  for (int32_t n = 1; n <= 10; ++n) {
    const ViewSlot slot = SavevarViewSlot(n);
    EXPECT_DOUBLE_EQ(slot.x, Copy(ScaleTable.cornerX));
    EXPECT_DOUBLE_EQ(slot.y, Copy(ScaleTable.cornerY));
    EXPECT_EQ(slot.scaleIndex, 10);
    EXPECT_EQ(ViewSlotName(slot), "View " + std::to_string(n));
    EXPECT_EQ(slot.layerPos, 0);
  }
  EXPECT_TRUE(errorNumbers().empty());
}

TEST_F(DrawingStateTest, NewDrawingRecordsAndSessionValues) {
  installLists();
  Write_Ini_String("SymbolBrowser", "SymbolFolder", "C:\\Symbols\\Doors");
  Write_Ini_String("SymbolBrowser", "TemplateFile", "browse.tpl");
  std::memset(static_cast<void*>(&StateRec.props), 0xEE, sizeof StateRec.props);
  SetColorPen(7, 5);
  SelSetTable.sets[3].length = 9;
  StateRec.pausedMinutes = 4;
  StateRec.paused = 1;
  int32_t before = 0, after = 0;
  timestamp_now(before);
  ASSERT_EQ(InitDrawingState(true), 0);
  timestamp_now(after);

  const EntProps& p = StateRec.props;
  EXPECT_EQ(Copy(p.color), 1);
  EXPECT_EQ(Copy(p.ltype), 1);
  EXPECT_EQ(Copy(p.weight), 1);
  EXPECT_EQ(Copy(p.pen), 0);
  EXPECT_EQ(Copy(p.spacing), 384.0);
  EXPECT_EQ(Copy(p.overshoot), 0.0);
  EXPECT_EQ(Copy(p.winltype), 1);
  EXPECT_EQ(Copy(p.factor), 8.0);
  EXPECT_EQ(Copy(p.material), 0);
  EXPECT_EQ(Copy(p.options), 0);
  for (uint8_t b : p.reserved) EXPECT_EQ(b, 0);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(SavevarLineTypeSpacing(i), 384.0);

  for (int32_t stamp : {StateRec.startStamp, StateRec.activeStamp, StateRec.pauseStamp})
    EXPECT_TRUE(stamp == before || stamp == after);
  EXPECT_EQ(StateRec.pausedMinutes, 0);
  EXPECT_EQ(StateRec.paused, 0);

  for (int32_t c = 1; c <= 255; ++c) ASSERT_EQ(ColorPen(c), 1) << c;
  for (const SelSetEntry& e : SelSetTable.sets) {
    EXPECT_TRUE(IsNil(e.first));
    EXPECT_TRUE(IsNil(e.last));
    EXPECT_EQ(e.length, 0);
    EXPECT_EQ(e.fill, 7);
  }
  EXPECT_EQ(Copy(TextFontProps.flag1), 1);
  EXPECT_EQ(Copy(TextFontProps.flag2), 1);
  EXPECT_EQ(Copy(TextFontProps.fillColor), -1);
  EXPECT_EQ(Copy(TextFontProps.outlineColor), -1);
  const uint8_t fill[8] = {1, 1, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(std::memcmp(FillOptions.options, fill, 8), 0);
  EXPECT_EQ(SavevarPerspOptions(), 4);

  // Session strings.
  EXPECT_EQ(SavevarText3648(), "steel");
  EXPECT_EQ(SavevarText3904(), "steel");
  for (int32_t n = 0; n < 8; ++n) EXPECT_EQ(SavevarSelSetName(n), "Set " + std::to_string(n + 1) + "   ");
  EXPECT_EQ(SavevarFontName(), "romans");
  EXPECT_EQ(SavevarFontName3(), "romans");
  EXPECT_EQ(SavevarText4852(), "");
  EXPECT_EQ(SavevarSymbolFolderPath(), GetPathFolder(PATH_SYMBOL, false).substr(0, 81));
  EXPECT_EQ(SavevarText5025(), "---");
  EXPECT_EQ(SavevarArticleKey(), "KRVN");
  EXPECT_EQ(SavevarSymbolBrowserFolder(), "C:\\Symbols\\Doors");
  EXPECT_EQ(SavevarSymbolBrowserTemplate(), "browse.tpl");
  EXPECT_EQ(SavevarText7046(), "");

  // Object-entity defaults of version 0 include the older-version fields.
  EXPECT_EQ(SavevarWallStyle(), "Standard Wall");
  EXPECT_EQ(SavevarWindowStyle(), "Standard Window");
  EXPECT_TRUE(IsNil(ObjEntDefaults.styleChain));
  EXPECT_EQ(ObjEntDefaults.lastOption, 1);
}

TEST_F(DrawingStateTest, StoredAddressesAreNilAndOtherBytesKeepTheirValues) {
  installLists();
  for (size_t offset : {1628, 1636, 1662, 1670, 1680, 1688, 1787, 1326, 1334})
    Savevar.Set<lgl_addr>(offset, Addr(3, 128));
  SetSavevarCurrentLayer(Addr(2, 64));  // the current layer is not set here
  Savevar.Set<uint8_t>(1191, 0x5A);     // no default names these bytes
  Sv.Set<uint8_t>(760, 0x5A);
  Savevar.Set<uint8_t>(3000, 0x5A);
  ASSERT_EQ(InitDrawingState(true), 0);
  for (size_t offset : {1628, 1636, 1662, 1670, 1680, 1688, 1787, 1326, 1334})
    EXPECT_TRUE(IsNil(Savevar.Get<lgl_addr>(offset))) << offset;
  EXPECT_EQ(SavevarCurrentLayer().page, 2);
  EXPECT_EQ(Savevar.Get<uint8_t>(1191), 0x5A);
  EXPECT_EQ(Sv.Get<uint8_t>(760), 0x5A);
  EXPECT_EQ(Savevar.Get<uint8_t>(3000), 0x5A);
}

TEST_F(DrawingStateTest, EraseLayerIsANewLayerOutsideTheChain) {
  installLists();
  space.firstLayer = Addr(5, 64);  // left by the drawing before
  space.lastLayer = Addr(5, 128);
  ASSERT_EQ(InitDrawingState(true), 0);
  EXPECT_TRUE(IsNil(space.firstLayer));
  EXPECT_TRUE(IsNil(space.lastLayer));
  ASSERT_FALSE(isnil(EraseLayer));

  // Its five blocks in the stored layer layout, with a new layer's values.
  lgl_addr at = EraseLayer;
  std::vector<std::vector<uint8_t>> copies;
  for (int i = 0; i < 5; ++i) {
    ASSERT_FALSE(isnil(at)) << i;
    const uint8_t* b = addrSpcPtr(&space, at, false);
    copies.emplace_back(b, b + 64);
    std::memcpy(&at, b, sizeof at);
  }
  EXPECT_TRUE(IsNil(at));
  auto i32 = [&](int block, size_t offset) {
    int32_t v;
    std::memcpy(&v, copies[static_cast<size_t>(block - 1)].data() + offset, 4);
    return v;
  };
  auto f64 = [&](int block, size_t offset) {
    double v;
    std::memcpy(&v, copies[static_cast<size_t>(block - 1)].data() + offset, 8);
    return v;
  };
  EXPECT_EQ(i32(1, 8), -1);   // next nil
  EXPECT_EQ(i32(1, 16), -1);  // prev nil
  EXPECT_EQ(copies[0][24], 1);
  EXPECT_EQ(i32(1, 28), -1);  // ordinal
  EXPECT_EQ(i32(1, 32), 0);   // entity count
  EXPECT_EQ(i32(1, 40), 1);   // on
  EXPECT_EQ(i32(1, 44), 1);   // colour
  EXPECT_EQ(i32(1, 48), -1);  // no entities
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(copies[1].data() + 8), 8), "INVALID*");
  EXPECT_EQ(i32(2, 56), -1);  // no attributes
  EXPECT_EQ(i32(3, 56), -1);
  EXPECT_EQ(i32(4, 20), 4);   // sint
  EXPECT_EQ(i32(4, 36), -1);  // unlocked
  EXPECT_EQ(f64(4, 40), -1.0);
  EXPECT_EQ(f64(5, 8), 1.0);
  EXPECT_EQ(f64(5, 48), 1.0);
}

TEST_F(DrawingStateTest, NoAddressSpaceGivesFiveAndSetsNothing) {
  installLists();
  SetActiveAddrSpace(nullptr);
  EXPECT_EQ(InitDrawingState(true), 5);
  EXPECT_EQ(SavevarScaleCount(), 12);  // the loaders ran
  EXPECT_EQ(SavevarVersion(), 0);
  EXPECT_EQ(Copy(ScaleTable.currentIndex), 0);
  EXPECT_EQ(StateRec.props.color, 0);
  EXPECT_EQ(Sv.Get<uint8_t>(0), 0);
}

TEST_F(DrawingStateTest, WithoutSupportTheTablesKeepTheirValues) {
  // No list files at all: nothing is read.
  ScaleTable.factors[9] = 2.5;
  ValueList2.count = 3;
  SetSavevarScaleCount(9);
  ASSERT_EQ(InitDrawingState(false), 0);
  EXPECT_EQ(Copy(ScaleTable.currentFactor), 2.5);
  EXPECT_EQ(ValueList2.count, 3);
  EXPECT_EQ(SavevarScaleCount(), 9);
  EXPECT_EQ(SavevarVersion(), 210308);
  EXPECT_TRUE(errorNumbers().empty());
}

// A missing list stops the start with its result: the lists before it are
// loaded, the ones after it and the defaults are left as they were.
TEST_F(DrawingStateTest, MissingListStopsWithItsResult) {
  struct Case {
    const char* missing;
    int32_t result;
  };
  const Case cases[] = {{"KRVNWIN.SCL", 1}, {"KRVNWIN.ANG", 2}, {"KRVNWIN.DIS", 3}, {"KRVNWIN.DEC", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    clearTables();
    installLists();
    std::remove(nativePath(std::string(kDefaults) + c.missing).c_str());
    ValueList3.count = 77;
    sink.writes.clear();
    EXPECT_EQ(InitDrawingState(true), c.result);
    EXPECT_NE(sink.line(Panel::Error).find(c.missing), std::string::npos) << sink.line(Panel::Error);
    EXPECT_EQ(SavevarScaleCount(), c.result > 1 ? 12 : 0);
    EXPECT_EQ(ValueList1.count, c.result > 2 ? 1 : 0);
    EXPECT_EQ(ValueList3.count, 77);
    EXPECT_EQ(SavevarVersion(), 0);
    EXPECT_TRUE(isnil(EraseLayer));
  }
}

// ---- Support lists ------------------------------------------------------------------

TEST_F(DrawingStateTest, ScaleListEntriesNamesAndLimits) {
  // Three entries: the rest of the table is cleared to factor 0, paper 1.
  for (int n = 1; n <= 18; ++n) scale_setentry(ScaleTable, n, 1.0);
  writeList("KRVNWIN.SCL",
            "Scales\r\n0.25\r\nQuarter\r\n12\r\nA name longer than twelve\r\n1.5\r\nexactly12chr\r\n");
  ASSERT_TRUE(LoadScaleList(Savevar, ScaleTable, kMsgScaleListFile));
  EXPECT_EQ(SavevarScaleCount(), 3);
  EXPECT_DOUBLE_EQ(ScaleEntryPaperFactor(1), 32.0 / (0.25 / 12.0));
  EXPECT_DOUBLE_EQ(ScaleEntryFactor(2), 1.0 / 0.4725);
  EXPECT_EQ(std::string(ScaleTable.names[0], 12), "Quarter     ");
  EXPECT_EQ(std::string(ScaleTable.names[1], 12), "A name longe");
  EXPECT_EQ(std::string(ScaleTable.names[2], 12), "exactly12chr");
  for (int n = 4; n <= 18; ++n) {
    EXPECT_EQ(ScaleEntryFactor(n), 0.0) << n;
    EXPECT_EQ(ScaleEntryPaperFactor(n), 1.0) << n;
  }

  // More than 18 keeps the first 18.
  std::string many = "Scales\r\n";
  for (int n = 1; n <= 20; ++n) many += std::to_string(n) + "\r\nS" + std::to_string(n) + "\r\n";
  writeList("KRVNWIN.SCL", many);
  ASSERT_TRUE(LoadScaleList(Savevar, ScaleTable, kMsgScaleListFile));
  EXPECT_EQ(SavevarScaleCount(), 18);
  EXPECT_EQ(ScaleEntryName(18), "S18");
  EXPECT_DOUBLE_EQ(ScaleEntryPaperFactor(18), 32.0 / 1.5);

  // The end mark, a word that is no number and the end of the file all end
  // the list without an error.
  for (const char* tail : {"-1\r\nS9\r\n3\r\nS3\r\n", "abc\r\nS9\r\n", ""}) {
    writeList("KRVNWIN.SCL", std::string("Scales\r\n1\r\nOne\r\n2\r\nTwo\r\n") + tail);
    ASSERT_TRUE(LoadScaleList(Savevar, ScaleTable, kMsgScaleListFile)) << tail;
    EXPECT_EQ(SavevarScaleCount(), 2) << tail;
    EXPECT_EQ(ScaleEntryPaperFactor(3), 1.0) << tail;
  }

  // A last scale whose name line is missing still counts, with a blank name.
  writeList("KRVNWIN.SCL", "Scales\r\n1\r\nOne\r\n2\r\nTwo\r\n12\r\n");
  ASSERT_TRUE(LoadScaleList(Savevar, ScaleTable, kMsgScaleListFile));
  EXPECT_EQ(SavevarScaleCount(), 3);
  EXPECT_EQ(std::string(ScaleTable.names[2], 12), std::string(12, ' '));

  // A file with its header alone leaves the table as it is.
  writeList("KRVNWIN.SCL", "Scales\r\n");
  ASSERT_TRUE(LoadScaleList(Savevar, ScaleTable, kMsgScaleListFile));
  EXPECT_EQ(SavevarScaleCount(), 3);
  EXPECT_EQ(ScaleEntryName(1), "One");
  EXPECT_EQ(ScaleEntryName(3), "");
  EXPECT_TRUE(errorNumbers().empty());
}

TEST_F(DrawingStateTest, ValueListsRoundingEndMarksAndLimits) {
  // Angles pass through degrees in single precision, shown with seven
  // digits, and back.
  writeList("KRVNWIN.ANG", "Angles\r\n1.0\r\n0.785398163397448\r\n0.3\r\n2\r\n");
  ASSERT_TRUE(LoadValueList1(ValueList1));
  ASSERT_EQ(ValueList1.count, 4);
  EXPECT_DOUBLE_EQ(ValueList1.values[0], 57.29578 * kPi / 180.0);
  EXPECT_DOUBLE_EQ(ValueList1.values[1], 45.0 * kPi / 180.0);
  EXPECT_DOUBLE_EQ(ValueList1.values[2], 17.18873 * kPi / 180.0);
  EXPECT_DOUBLE_EQ(ValueList1.values[3], 114.5916 * kPi / 180.0);

  // -1 ends lists 1 and 2; list 3 keeps it as a value.
  writeList("KRVNWIN.DIS", "Distances\r\n32\r\n-1\r\n64\r\n");
  writeList("KRVNWIN.DEC", "Reals\r\n0.5\r\n-1\r\n2.5\r\n");
  ASSERT_TRUE(LoadValueList2(ValueList2));
  ASSERT_TRUE(LoadValueList3(ValueList3));
  EXPECT_EQ(ValueList2.count, 1);
  ASSERT_EQ(ValueList3.count, 3);
  EXPECT_EQ(ValueList3.values[1], -1.0);
  EXPECT_EQ(ValueList3.values[2], 2.5);

  // Limits: 17 angles, 18 reals; a word that is no number ends a list.
  std::string many = "Values\r\n";
  for (int n = 1; n <= 25; ++n) many += std::to_string(n) + "\r\n";
  writeList("KRVNWIN.ANG", many);
  writeList("KRVNWIN.DEC", many);
  writeList("KRVNWIN.DIS", "Distances\r\n1\r\n2\r\nthree\r\n4\r\n");
  ASSERT_TRUE(LoadValueList1(ValueList1));
  ASSERT_TRUE(LoadValueList3(ValueList3));
  ASSERT_TRUE(LoadValueList2(ValueList2));
  EXPECT_EQ(ValueList1.count, 17);
  EXPECT_EQ(ValueList3.count, 18);
  EXPECT_EQ(ValueList3.values[17], 18.0);
  EXPECT_EQ(ValueList2.count, 2);

  // A last line without its line end counts.
  writeList("KRVNWIN.DIS", "Distances\r\n8\r\n9");
  ASSERT_TRUE(LoadValueList2(ValueList2));
  EXPECT_EQ(ValueList2.count, 2);
  EXPECT_TRUE(errorNumbers().empty());
}

// ---- INI settings -----------------------------------------------------------------------

TEST_F(DrawingStateTest, PdfImageSettingsFromTheIni) {
  struct Case {
    const char* resolution;
    const char* type;
    uint8_t code;
    int32_t dpi;
    uint8_t typeCode;
  };
  const Case cases[] = {
      {nullptr, nullptr, 3, 150, 4}, {"250", "jpg", 0, 250, 3}, {"50", "BMP", 0, 72, 1},
      {"5000", "Tif", 0, 1200, 5},   {"300", "gif", 3, 150, 2}, {"100", "PNG", 1, 150, 4},
      {"600", "", 6, 150, 4},        {"abc", "jpeg", 3, 150, 4}, {"0", "xyz", 3, 150, 4},
      {"-20", "png ", 0, 72, 4},
  };
  installLists();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resolution ? c.resolution : "(missing)");
    if (c.resolution) Write_Ini_String("PDF", "Default Image Resolution", c.resolution);
    if (c.type) Write_Ini_String("PDF", "Default Image Type", c.type);
    Savevar.Set<int32_t>(2124, 999);
    ASSERT_EQ(InitDrawingState(true), 0);
    EXPECT_EQ(SavevarPdfImageResolutionCode(), c.code);
    EXPECT_EQ(SavevarPdfImageResolution(), c.dpi);
    EXPECT_EQ(SavevarPdfImageType(), c.typeCode);
  }
}

// ---- View slots ------------------------------------------------------------------------

// The view records a new drawing's slots name, read back from the drawing.
std::vector<ViewRecord> ReadSlots() {
  std::vector<ViewRecord> out;
  for (int32_t mode = 0; mode <= 3; ++mode) {
    ViewRecord v;
    if (!IsNil(SvViewSlotAddr(mode)) && view_get(v, SvViewSlotAddr(mode))) out.push_back(v);
  }
  return out;
}

TEST_F(DrawingStateTest, ViewSlotsOnePerViewModeAndAFifth) {
  installLists();
  Sv.Set<int32_t>(2, 3);
  ASSERT_EQ(InitDrawingState(true), 0);
  const std::vector<ViewRecord> slots = ReadSlots();
  ASSERT_EQ(slots.size(), 4u);
  for (int32_t mode = 0; mode <= 3; ++mode) {
    const ViewRecord& v = slots[static_cast<size_t>(mode)];
    EXPECT_EQ(Copy(v.mode), mode);
    EXPECT_EQ(Copy(v.addrSpace), AddrSpaceIdOf(&space));
  }
  ViewRecord fifth;
  ASSERT_TRUE(view_get(fifth, SvFifthView()));
  EXPECT_EQ(fifth.mode, 0);
  std::set<std::pair<int32_t, int32_t>> distinct{{SvFifthView().page, SvFifthView().offset}};
  for (int32_t mode = 0; mode <= 3; ++mode) distinct.insert({SvViewSlotAddr(mode).page, SvViewSlotAddr(mode).offset});
  EXPECT_EQ(distinct.size(), 5u);
  EXPECT_EQ(SvViewMode(), 0);
}

// A drawing whose store cannot grow: one page frame, and the backing store
// gone, so that a block past the first page can never be had.
TEST_F(DrawingStateTest, ViewSlotThatCannotBeMadeGivesSixWithTheOtherDefaultsSet) {
  installLists();
  addrSpcClose(&space, false, false);
  SetPageFramesPerSpace(1);
  // First, where the slots fall when the drawing can grow.
  ASSERT_TRUE(addrSpcCreate("drawing", &space, &stream));
  SetActiveAddrSpace(&space);
  ASSERT_EQ(InitDrawingState(true), 0);
  const int32_t usedBefore = space.usedTotal - 5 * kViewBlocks;  // blocks taken before the slots
  addrSpcClose(&space, false, false);

  // Then the same with room left on the first page for two slots only.
  ASSERT_TRUE(addrSpcCreate("drawing", &space, &stream));
  SetActiveAddrSpace(&space);
  lgl_addr filler = NilAddr();
  const int32_t room = kSlotsPerPage - usedBefore - 2 * kViewBlocks;
  ASSERT_GT(room, 0);
  ASSERT_TRUE(blk_alloc(&space, filler, room, true));
  space.stream = nullptr;
  for (int32_t mode = 0; mode <= 3; ++mode) SetSvViewSlotAddr(mode, Addr(9, 64));
  SetSvFifthView(Addr(9, 64));
  EXPECT_EQ(InitDrawingState(true), 6);
  space.stream = &stream;
  EXPECT_FALSE(IsNil(SvViewSlotAddr(0)));
  EXPECT_FALSE(IsNil(SvViewSlotAddr(1)));
  EXPECT_TRUE(IsNil(SvViewSlotAddr(2)));  // never an address of another drawing
  EXPECT_TRUE(IsNil(SvViewSlotAddr(3)));
  EXPECT_TRUE(IsNil(SvFifthView()));
  EXPECT_EQ(SvViewMode(), 0);
  EXPECT_EQ(SavevarVersion(), 210308);
  EXPECT_EQ(Sv.Get<int32_t>(6), 36);
  EXPECT_EQ(Savevar.Get<uint8_t>(541), 1);
  EXPECT_EQ(ObjEntDefaults.lastOption, 1);
}

// Whatever slots the drawing held before, a new drawing's slots are its own.
TEST_F(DrawingStateTest, ViewSlotsNeverKeepTheAddressesOfTheDrawingBefore) {
  installLists();
  for (int32_t mode = 0; mode <= 3; ++mode) SetSvViewSlotAddr(mode, Addr(9, 64));
  SetSvFifthView(Addr(9, 64));
  ASSERT_EQ(InitDrawingState(true), 0);
  for (int32_t mode = 0; mode <= 3; ++mode) EXPECT_NE(SvViewSlotAddr(mode).page, 9);
  EXPECT_NE(SvFifthView().page, 9);
  EXPECT_EQ(ReadSlots().size(), 4u);
}

// ---- Small records --------------------------------------------------------------------------

TEST_F(DrawingStateTest, EntPropsInitClearsTheWholeRecord) {
  EntProps p;
  std::memset(static_cast<void*>(&p), 0xFF, sizeof p);
  entprops_init(p);
  uint8_t expected[64] = {};
  const int32_t ints[] = {1, 1, 1, 0};
  std::memcpy(expected, ints, 16);
  const double spacing = 384.0, factor = 8.0;
  std::memcpy(expected + 16, &spacing, 8);
  expected[32] = 1;
  std::memcpy(expected + 33, &factor, 8);
  EXPECT_EQ(std::memcmp(&p, expected, 64), 0);
}

TEST_F(DrawingStateTest, ObjEntDefaultsByVersion) {
  Write_Ini_String("Custom Settings", "Default Wall Type", "C:\\Styles\\Brick Wall.kvw");
  ObjEntDefaultsRecord rec;
  std::memset(static_cast<void*>(&rec), 0xCC, sizeof rec);
  std::memset(Savevar.bytes + 1800, 0xCC, 100);

  // Newer drawings keep their own older-version fields.
  ObjEntDefaultsInit(rec, Savevar, 120000);
  EXPECT_EQ(Savevar.Get<uint8_t>(1814), 0xCC);
  EXPECT_EQ(Savevar.Get<uint8_t>(1888), 0xCC);
  EXPECT_TRUE(IsNil(rec.styleChain));
  const uint8_t flags[9] = {1, 0, 0, 1, 0, 8, 0, 1, 1};
  EXPECT_EQ(std::memcmp(rec.flags, flags, 9), 0);
  EXPECT_EQ(Copy(rec.kept), 0xCC);
  EXPECT_EQ(Copy(rec.knockOut.knockout), 0);
  EXPECT_EQ(Copy(rec.knockOut.valign), 1);
  EXPECT_EQ(Copy(rec.length), 32.0);
  EXPECT_EQ(Copy(rec.scale), 1.0);
  EXPECT_EQ(Copy(rec.option), 0);
  EXPECT_EQ(Copy(rec.value), 0.0);
  EXPECT_EQ(Copy(rec.props.spacing), 384.0);
  EXPECT_EQ(Copy(rec.props.reserved[19]), 0);
  EXPECT_DOUBLE_EQ(Copy(rec.angle), kPi / 180.0);
  EXPECT_EQ(Copy(rec.lastOption), 1);

  ObjEntDefaultsInit(rec, Savevar, 119999);
  EXPECT_TRUE(IsNil(Savevar.Get<lgl_addr>(1825)));
  for (size_t offset : {1814, 1843, 1844}) EXPECT_EQ(Savevar.Get<uint8_t>(offset), 1) << offset;
  EXPECT_EQ(Savevar.Get<uint8_t>(1888), 0);
  EXPECT_EQ(SavevarWallStyle(), "Brick Wall");
  EXPECT_EQ(SavevarDoorStyle(), "Standard Door");
}

// ---- Object viewer -------------------------------------------------------------------------

TEST_F(DrawingStateTest, ViewerDefaultsWhenKeysAreMissing) {
  SetSessionBackgroundColor(1000 + 0x202020);
  SetSavevarViewerMaterials(Addr(4, 64));
  ObjViewerDefaults(false);
  EXPECT_EQ(SvViewerObjectsBy(), 1);
  EXPECT_FALSE(SvViewerUseXRefLights());
  EXPECT_EQ(SvViewerSmoothDistance(), 0.0);
  EXPECT_EQ(SvViewerSmoothAngle(), 30.0);
  EXPECT_EQ(SvViewerGroundPlaneEnlarge(), 1.5);
  EXPECT_FALSE(SvViewerGroundPlane());
  EXPECT_TRUE(SvViewerGroundPlaneAtBase());
  EXPECT_EQ(SvViewerGroundPlaneHeight(), 0.0);
  EXPECT_EQ(SavevarViewerGroundMaterialFile(), "Materials\\default.ini");
  EXPECT_EQ(SvViewerBackgroundColor(), 1000 + 0x202020);
  EXPECT_EQ(SavevarViewerBackgroundBitmap(), "");
  EXPECT_EQ(SvViewerLights(), 31);
  EXPECT_FALSE(SvViewerRememberLastView());
  EXPECT_TRUE(IsNil(SavevarViewerMaterials()));
}

TEST_F(DrawingStateTest, ViewerDefaultsFromTheIni) {
  const std::pair<const char*, const char*> keys[] = {
      {"Objects By", "LAYER"},          {"UseXRefLights", "true"},
      {"Smooth Distance", "2.5"},       {"Smooth Angle", "45.5"},
      {"GroundPlaneEnlargeFactor", "2.5"}, {"GroundPlane", "TRUE"},
      {"GroundPlaneAtBase", "no"},      {"GroundPlaneAtHeight", "-96"},
      {"GroundPlaneMaterialFile", "  Materials\\stone.ini  "},
      {"BackGround Color", "7"},        {"BackGround Bitmap", "sky.bmp"},
      {"Lights", "5"},                  {"Remember Last View", "True"},
  };
  for (const auto& [key, value] : keys) Write_Ini_String("o2cViewer", key, value);
  ObjViewerDefaults(false);
  EXPECT_EQ(SvViewerObjectsBy(), 0);
  EXPECT_TRUE(SvViewerUseXRefLights());
  EXPECT_EQ(SvViewerSmoothDistance(), 2.5);
  EXPECT_EQ(SvViewerSmoothAngle(), 45.5);
  EXPECT_EQ(SvViewerGroundPlaneEnlarge(), 2.5);
  EXPECT_TRUE(SvViewerGroundPlane());
  EXPECT_FALSE(SvViewerGroundPlaneAtBase());
  EXPECT_EQ(SvViewerGroundPlaneHeight(), -96.0);
  EXPECT_EQ(SavevarViewerGroundMaterialFile(), "Materials\\stone.ini");
  EXPECT_EQ(SvViewerBackgroundColor(), 7);
  EXPECT_EQ(SavevarViewerBackgroundBitmap(), "sky.bmp");
  EXPECT_EQ(SvViewerLights(), 5);
  EXPECT_TRUE(SvViewerRememberLastView());

  // Objects by entity for any other word; a factor not above 0 is 1.5;
  // "DEFAULT" gives a boolean its default.
  Write_Ini_String("o2cViewer", "Objects By", "Entity");
  Write_Ini_String("o2cViewer", "GroundPlaneEnlargeFactor", "-2");
  Write_Ini_String("o2cViewer", "GroundPlaneAtBase", "DEFAULT");
  ObjViewerDefaults(false);
  EXPECT_EQ(SvViewerObjectsBy(), 1);
  EXPECT_EQ(SvViewerGroundPlaneEnlarge(), 1.5);
  EXPECT_TRUE(SvViewerGroundPlaneAtBase());
}

}  // namespace
}  // namespace krvn
