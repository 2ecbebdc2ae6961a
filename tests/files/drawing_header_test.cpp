#include <cstring>
#include <random>

#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "files/drawing_header.h"
#include "files/drawing_names.h"
#include "files/settings_trailer.h"
#include "support/drawing_test.h"

namespace krvn::test {
namespace {

class DrawingHeaderTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    // As every drawing file: the header page holds no records.
    uint8_t* frame = nullptr;
    addrSpcLoadPage(&space, 0, frame, true);
    for (int32_t slot = 1; slot < kSlotsPerPage; ++slot) addrSpcSlotMark(&space, 0, slot, true);
    UseDefaultProps();
    UseLayer();
  }

  uint8_t* Page0() {
    uint8_t* p = nullptr;
    addrSpcLoadPage(&space, 0, p, false);
    return p;
  }

  // Fills every stored record with noise that a reader must keep as it is.
  void FillRecords(uint32_t seed) {
    std::mt19937 rng(seed);
    auto noise = [&](void* p, size_t n) {
      auto* b = static_cast<uint8_t*>(p);
      for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(rng());
    };
    const lgl_addr layer = SavevarCurrentLayer();
    noise(Savevar.bytes, kSavevarStoredSize);
    std::memset(Savevar.bytes + kSavevarStoredSize, 0, kSavevarSize - kSavevarStoredSize);
    for (const ExtTextField& f : kExtTextFields) {
      std::string t(static_cast<size_t>(rng() % (f.max + 1)), 'x');
      for (char& c : t) c = static_cast<char>('a' + rng() % 26);
      Savevar.SetShortString(f.offset, f.max, t);
    }
    // Bytes a reader normalises, and the chains the writer itself follows.
    for (size_t off : {size_t{1288}, size_t{1289}, size_t{1290}, size_t{1540}}) Savevar.bytes[off] = rng() % 2;
    for (size_t off : {size_t{1326}, size_t{1334}, kSvrExtTextBlock, kSvrArchRecord})
      Savevar.Set<lgl_addr>(off, NilAddr());
    SetSavevarCurrentLayer(layer);
    noise(Sv.bytes, kSvSize);
    noise(&SelSetTable, sizeof SelSetTable);
    EntProps props;
    noise(&props, sizeof props);
    props.winltype = 1;
    props.spacing = 12.0;
    std::memcpy(&StateRec.props, &props, sizeof props);
    noise(&ScaleTable, sizeof ScaleTable);
    ScaleTable.currentIndex = 0;  // the reader's factor recalculation stays out of it
    for (double& f : ScaleTable.factors) f = 0.0;
    noise(&ValueList1, sizeof ValueList1);
    noise(&ValueList2, sizeof ValueList2);
    noise(&ValueList3, sizeof ValueList3);
    noise(&ObjEntDefaults, sizeof ObjEntDefaults);
    ObjEntDefaults.styleChain = NilAddr();
  }

  void ZeroRecords() {
    std::memset(Savevar.bytes, 0, kSavevarSize);
    std::memset(Sv.bytes, 0, kSvSize);
    std::memset(&SelSetTable, 0, sizeof SelSetTable);
    std::memset(&StateRec.props, 0, sizeof(EntProps));
    std::memset(&ScaleTable, 0, sizeof ScaleTable);
    ValueList1 = ValueList2 = ValueList3 = ValueListRecord{};
    std::memset(&ObjEntDefaults, 0, sizeof ObjEntDefaults);
  }

  int HistoryAttributes(std::string* value) {
    int n = 0;
    AtrRecord r;
    for (lgl_addr a = SavevarHeaderAtrFirst(); !isnil(a) && atr_get(r, a); a = r.next)
      if (AtrName(r) == VersionHistoryName()) {
        ++n;
        if (value) *value = AtrString(r);
      }
    return n;
  }
};

TEST_F(DrawingHeaderTest, SaveFormat0RoundTripRestoresEveryRecordByteForByte) {
  FillRecords(7);
  space.saveFormat = 0;
  ASSERT_TRUE(PutVars(&space));
  const SavevarRecord savevar = Savevar;
  const SvRecord sv = Sv;
  const SelSetTableRecord sets = SelSetTable;
  const StateRecord state = StateRec;
  ScaleTableRecord scale = ScaleTable;
  const ValueListRecord l1 = ValueList1, l2 = ValueList2, l3 = ValueList3;
  const ObjEntDefaultsRecord arch = ObjEntDefaults;

  ZeroRecords();
  int32_t version = 0;
  ASSERT_TRUE(GetVarsGlobal(version));
  EXPECT_EQ(version, 1500);
  EXPECT_EQ(std::memcmp(Savevar.bytes, savevar.bytes, kSavevarStoredSize), 0);
  for (const ExtTextField& f : kExtTextFields)
    EXPECT_EQ(Savevar.ShortString(f.offset, f.max), savevar.ShortString(f.offset, f.max)) << f.offset;
  EXPECT_EQ(std::memcmp(Sv.bytes, sv.bytes, kSvSize), 0);
  EXPECT_EQ(std::memcmp(&SelSetTable, &sets, sizeof sets), 0);
  EXPECT_EQ(std::memcmp(&StateRec.props, &state.props, sizeof(EntProps)), 0);
  scale.historyCount = 0;  // stored as 0
  EXPECT_EQ(std::memcmp(&ScaleTable, &scale, sizeof scale), 0);
  EXPECT_EQ(std::memcmp(&ValueList1, &l1, sizeof l1), 0);
  EXPECT_EQ(std::memcmp(&ValueList2, &l2, sizeof l2), 0);
  EXPECT_EQ(std::memcmp(&ValueList3, &l3, sizeof l3), 0);
  EXPECT_EQ(std::memcmp(&ObjEntDefaults, &arch, sizeof arch), 0);
}

TEST_F(DrawingHeaderTest, PageZeroCarriesSignatureAnchorsAndScaleTableWithZeroFirstWord) {
  ScaleTable.historyCount = 9;
  ASSERT_TRUE(PutVars(&space));
  const uint8_t* p = Page0();
  EXPECT_EQ(p[64], 36);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p) + 65, 36), "Korvane drawing file. version 15.00 ");
  int32_t layers = 0, first = 0;
  std::memcpy(&layers, p + kHdrLayerCount, 4);
  std::memcpy(&first, p + kHdrScaleTable, 4);
  EXPECT_EQ(layers, 1);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(Copy(ScaleTable.historyCount), 9);  // the global keeps its value
  EXPECT_EQ(SavevarVersion(), 210308);
}

TEST_F(DrawingHeaderTest, TwoSavesLeaveOneVersionHistoryAttributeWithTheLaterTime) {
  ASSERT_TRUE(PutVars(&space));
  AtrRecord r;
  ASSERT_TRUE(atr_find(SavevarHeaderAtrFirst(), VersionHistoryName(), r));
  SetAtrString(r, "an earlier save");
  atr_update(r);
  const std::string before = SaveTimeText();
  ASSERT_TRUE(PutVars(&space));
  const std::string after = SaveTimeText();
  std::string value;
  EXPECT_EQ(HistoryAttributes(&value), 1);
  EXPECT_TRUE(value == before || value == after) << value;
  EXPECT_EQ(VersionHistoryName(), "21.03.08.00");
}

TEST_F(DrawingHeaderTest, SaveFormat1WritesTheOldVersionAndClearsTheNewerFields) {
  FillRecords(3);
  space.saveFormat = 1;
  ASSERT_TRUE(PutVars(&space));
  EXPECT_EQ(SavevarVersion(), 110800);
  EXPECT_EQ(HistoryAttributes(nullptr), 0);
  for (size_t i = 1771; i <= 2878; ++i) ASSERT_EQ(Copy(Savevar.bytes[i]), 0) << i;
  for (size_t i = 1074; i < 1600; ++i) ASSERT_EQ(Copy(Sv.bytes[i]), 0) << i;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Page0()) + 65, 35), "Korvane drawing file. version 11.00");
}

TEST_F(DrawingHeaderTest, UnknownSaveFormatWritesNothingAndFails) {
  const std::vector<uint8_t> page(Page0(), Page0() + kPageSize);
  const SavevarRecord savevar = Savevar;
  space.saveFormat = 9;
  EXPECT_FALSE(PutVars(&space));
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, kSaveHeaderUnknownText);
  EXPECT_EQ(std::memcmp(Page0(), page.data(), page.size()), 0);
  EXPECT_EQ(std::memcmp(Savevar.bytes, savevar.bytes, kSavevarSize), 0);
}

TEST_F(DrawingHeaderTest, ReaderRefusesForeignSignaturesWithoutCopying) {
  ASSERT_TRUE(PutVars(&space));
  SetSavevarUnitSystem(77);
  struct Case {
    uint8_t length;
    const char* version;
    int32_t expected;
  } cases[] = {{35, "15.00", -1}, {36, "02.00", 0}, {36, "15.0x", 0}};
  for (const Case& c : cases) {
    uint8_t* p = nullptr;
    addrSpcLoadPage(&space, 0, p, true);
    p[64] = c.length;
    std::memcpy(p + kHdrVersionText, c.version, 5);
    int32_t version = 99;
    lgl_addr current;
    EXPECT_FALSE(GetVars(&space, true, version, GlobalHeaderRecords(), current)) << c.version;
    EXPECT_EQ(version, c.expected);
    EXPECT_EQ(SavevarUnitSystem(), 77);
  }
  // The layer-set signature passes like a drawing's.
  space.saveFormat = 5;
  ASSERT_TRUE(PutVars(&space));
  int32_t version = 0;
  lgl_addr current;
  EXPECT_TRUE(GetVars(&space, true, version, GlobalHeaderRecords(), current));
  EXPECT_EQ(version, 1500);
}

TEST_F(DrawingHeaderTest, ExtendedTextBlockIsBoundedAndCutPerField) {
  ASSERT_TRUE(PutVars(&space));
  // The block is rewritten in place: page 0 keeps naming it.
  const lgl_addr head = Savevar.Get<lgl_addr>(kSvrExtTextBlock);
  auto store = [&](const std::string& block) {
    lgl_addr h = head;
    ASSERT_TRUE(blob_write(&space, h, block.data(), false, static_cast<int32_t>(block.size())));
    ASSERT_TRUE(eq_lgl_addr(h, head));
  };
  // One long piece without any zero byte: every field empty.
  store(std::string(3000, 'q'));
  int32_t version = 0;
  ASSERT_TRUE(GetVarsGlobal(version));
  for (const ExtTextField& f : kExtTextFields) EXPECT_EQ(Savevar.ShortString(f.offset, f.max), "") << f.offset;

  // A too long first piece is cut to its field; the next piece still lands.
  store(std::string(300, 'a') + '\0' + "second" + '\0');
  ASSERT_TRUE(GetVarsGlobal(version));
  EXPECT_EQ(Savevar.ShortString(2880, 255), std::string(255, 'a'));
  EXPECT_EQ(Savevar.ShortString(3136, 255), "second");
}

TEST(VersionLabels, TextToNumber) {
  const std::pair<const char*, int32_t> cases[] = {{"01.10", 110}, {"06.00", 600}, {"11.00", 1100},
                                                   {"15.00", 1500}, {"02.00", 0},  {"15.0", 0}};
  for (const auto& [text, number] : cases) {
    int32_t n = -5;
    EXPECT_EQ(VersionTextToNumber(text, n), number != 0) << text;
    EXPECT_EQ(n, number) << text;
  }
}

TEST_F(DrawingHeaderTest, ScaleTableEntryOutsideOneToEighteenChangesNothing) {
  const ScaleTableRecord before = ScaleTable;
  SetScaleTableEntry(ScaleTable, 0, 5.0);
  SetScaleTableEntry(ScaleTable, 19, 5.0);
  EXPECT_EQ(std::memcmp(&ScaleTable, &before, sizeof before), 0);
  SetScaleTableEntry(ScaleTable, 18, 4.0);
  EXPECT_DOUBLE_EQ(Copy(ScaleTable.paperFactors[17]), 8.0);
}

TEST_F(DrawingHeaderTest, SettingsTrailerRoundTripAndRefusalOfForeignLengths) {
  const std::string file = programDir() + "layers.lyr";
  writeFile("layers.lyr", std::string(100, 'L'));
  SetSavevarUnitSystem(5);
  AtrRecord a;
  atr_init(a, kAtrString);
  SetAtrName(a, "KEPT");
  SetAtrString(a, "from the file");
  ASSERT_TRUE(atr_add2sys(a));
  ASSERT_TRUE(WriteSettingsTrailer(file));
  const std::string bytes = readFile("layers.lyr");
  ASSERT_EQ(bytes.size(), 100u + 4 + 4 + 7734 + 4 + 1600 + 4 + 370 + 4 + 23552);

  SetSavevarUnitSystem(9);
  const lgl_addr layer = SavevarCurrentLayer();
  ASSERT_TRUE(ReadSettingsTrailer(file, 100));
  EXPECT_EQ(SavevarUnitSystem(), 5);
  EXPECT_TRUE(eq_lgl_addr(SavevarCurrentLayer(), layer));  // the drawing keeps its own chains
  int kept = 0;
  AtrRecord r;
  for (lgl_addr x = SavevarHeaderAtrFirst(); !isnil(x) && atr_get(r, x); x = r.next) kept += AtrName(r) == "KEPT";
  EXPECT_EQ(kept, 1);

  // Any other stored length is refused before anything is taken over.
  for (const int32_t bad : {7733, 7735, -1, 1 << 30}) {
    std::string damaged = bytes;
    std::memcpy(damaged.data() + 104, &bad, 4);
    writeFile("bad.lyr", damaged);
    SetSavevarUnitSystem(9);
    EXPECT_FALSE(ReadSettingsTrailer(programDir() + "bad.lyr", 100)) << bad;
    EXPECT_EQ(SavevarUnitSystem(), 9);
  }
  writeFile("short.lyr", bytes.substr(0, bytes.size() - 10));
  EXPECT_FALSE(ReadSettingsTrailer(programDir() + "short.lyr", 100));
}

}  // namespace
}  // namespace krvn::test
