#include "database/layers.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/blocks.h"
#include "database/db_errors.h"
#include "database/undo_buffer.h"
#include "layers_symbols/layer_delete.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

class LayersTest : public test::DrawingTest {
 protected:
  LyrRecord NewLayer(const std::string& name = "") {
    LyrRecord r;
    EXPECT_EQ(lyr_new(r), 0);
    if (!name.empty()) {
      SetLyrName(r, name);
      lyr_put(r);
    }
    return r;
  }
  // The n-th block (0-based) of the chain at a.
  lgl_addr BlockAddr(lgl_addr a, int n) {
    for (int i = 0; i < n; ++i) std::memcpy(&a, Block(a), sizeof a);
    return a;
  }
  int CountAtrs(const LyrRecord& r, const char* name) {
    int n = 0;
    AtrRecord a;
    for (lgl_addr x = r.atrfirst; !isnil(x) && n < 50; x = a.next) {
      if (!ReadAttribRecord(a, &space, x)) break;
      if (SameTextIgnoringCase(AtrName(a), name)) ++n;
    }
    return n;
  }
};

TEST_F(LayersTest, NewLayerReadsBackWithTheDefaults) {
  lgl_addr a;
  ASSERT_TRUE(lyr_init(a));
  LyrRecord r = ReadLayer(a);
  EXPECT_EQ(LyrName(r), "INVALID*");
  EXPECT_EQ(Copy(r.on), 1);
  EXPECT_EQ(Copy(r.mark), 1);
  EXPECT_EQ(Copy(r.lock), -1);
  EXPECT_EQ(Copy(r.color), 1);
  EXPECT_EQ(Copy(r.sint), 4);
  EXPECT_EQ(Copy(r.ordinal), -1);
  EXPECT_EQ(Copy(r.extmin.z), -1);
  EXPECT_EQ(Copy(r.extmax.x), 1);
  EXPECT_EQ(Copy(r.extmax.z), 1);
  EXPECT_TRUE(isnil(r.next) && isnil(r.atrfirst) && isnil(r.entfirst));
  EXPECT_EQ(Copy(r.space), space.id);
  EXPECT_EQ(blk_count(&space, a), kLayerBlocks);
  EXPECT_EQ(numlayer(), 0);  // made, not linked
}

// The five stored blocks of a layer, byte for byte; the short name is padded
// with blanks.
TEST_F(LayersTest, StoredLayoutGoldenBytes) {
  LyrRecord r;
  ASSERT_TRUE(lyr_initin(r));
  SetLyrName(r, "AB");
  r.mark = 0;
  r.material = 7;
  r.ordinal = 2;
  r.entcount = 3;
  r.color = 5;
  r.settingA = point{1, 2, 3};
  r.settingB = point{4, 5, 99};  // z is not stored
  r.settingC = point{6, 7, 0};
  r.settingD = point{8, 9, 0};
  r.sflag2 = 1;
  r.sint = 6;
  r.sreal = 0.5;
  r.sword = 0x11223344;
  r.lock = 1;
  r.extmin = point{-1, -2, -3};
  r.extmax = point{10, 20, 30};
  r.spnt = point{0, 0, 1};
  r.grpcounter = 9;
  lyr_put(r);
  const char* golden[kLayerBlocks] = {
      "ffffffff00000000ffffffff00000000000007000200000003000000000000000100000005000000ffffffff00000000ffffffff"
      "00000000",
      "41422020202020200000000000000000000000000000f03f000000000000004000000000000008400000000000000000ffffffff"
      "00000000",
      "0000000000001040000000000000144000000000000018400000000000001c4000000000000020400000000000002240ffffffff"
      "00000000",
      "00000000010000000000000006000000000000000000e03f4433221101000000000000000000f0bf00000000000000c000000000"
      "000008c0",
      "0000000000002440000000000000344000000000000000000000000000000000000000000000f03f0000000000003e4009000000"
      "00000000",
  };
  for (int i = 0; i < kLayerBlocks; ++i)
    EXPECT_EQ(Hex(Block(BlockAddr(r.addr, i)) + 8, 56), golden[i]) << "block " << i + 1;

  const LyrRecord back = ReadLayer(r.addr);
  EXPECT_EQ(LyrName(back), "AB      ");
  EXPECT_EQ(Copy(back.settingB.z), 0);
  EXPECT_EQ(Copy(back.sword), 0x11223344);
  EXPECT_EQ(Copy(back.extmax.z), 30);
  EXPECT_EQ(Copy(back.material), 7);
}

TEST_F(LayersTest, ReadClampsColourKeepsSnapDivisions) {
  const LyrRecord r = NewLayer();
  struct Case {
    int32_t color, sint, wantColor, wantSint;
  };
  for (const Case c : {Case{0, 0, 1, 0}, Case{-5, -2, 1, -2}, Case{7, 3, 7, 3}}) {
    std::memcpy(Block(r.addr) + 44, &c.color, 4);
    std::memcpy(Block(BlockAddr(r.addr, 3)) + 20, &c.sint, 4);
    const LyrRecord back = ReadLayer(r.addr);
    EXPECT_EQ(Copy(back.color), c.wantColor);
    EXPECT_EQ(Copy(back.sint), c.wantSint);
  }
}

TEST_F(LayersTest, ReadAndWriteFailures) {
  LyrRecord r;
  lgl_addr nil;
  setnil(nil);
  r.space = 0;
  EXPECT_FALSE(ReadLayerRecord(&space, nil, r));
  EXPECT_EQ(Copy(r.space), space.id);
  EXPECT_FALSE(ReadLayerRecord(&space, lgl_addr{4000, 64}, r));
  DbErrQuiet = true;
  try {
    lyr_fetch(lgl_addr{4000, 64}, r);
    ADD_FAILURE();
  } catch (const EKorvaneInvalidOperation& e) {
    EXPECT_EQ(e.Code(), kDbErrLayerReadFault);
  }
  r.addr = NilAddr();
  try {
    lyr_put(r);
    ADD_FAILURE();
  } catch (const EKorvaneInvalidOperation& e) {
    EXPECT_EQ(e.Code(), kDbErrLayerNilAddr);
  }
  DbErrQuiet = false;
  // A layer whose fourth block is gone cannot be read.
  const LyrRecord l = NewLayer();
  const lgl_addr third = BlockAddr(l.addr, 2);
  std::memcpy(Block(third), &nil, sizeof nil);
  EXPECT_FALSE(lyr_get(l.addr, r));
}

TEST_F(LayersTest, ChainAddFindIndex) {
  const LyrRecord a = NewLayer("Walls");
  const LyrRecord b = NewLayer("Doors");
  const LyrRecord c = NewLayer("Windows");
  EXPECT_EQ(numlayer(), 3);
  EXPECT_TRUE(eq_lgl_addr(lyr_first(), a.addr));
  lgl_addr last;
  lyr_lastadr(last);
  EXPECT_TRUE(eq_lgl_addr(last, c.addr));
  EXPECT_TRUE(eq_lgl_addr(lyr_next(a.addr), b.addr));
  EXPECT_TRUE(isnil(lyr_next(c.addr)));
  EXPECT_TRUE(eq_lgl_addr(ReadLayer(b.addr).prev, a.addr));
  EXPECT_EQ(lyr_index(c.addr), 2);
  EXPECT_EQ(lyr_index(lgl_addr{1, 64 * 100}), 3);
  EXPECT_EQ(lyr_countfrom(&space, b.addr), 2);
  EXPECT_TRUE(lyr_inspace(&space, b.addr));

  lgl_addr found;
  ASSERT_TRUE(lyr_find("doors", found));
  EXPECT_TRUE(eq_lgl_addr(found, b.addr));
  EXPECT_FALSE(lyr_find("Roof", found));
  EXPECT_TRUE(isnil(found));

  // A long name keeps its first 8 characters in the field, the rest beside.
  ASSERT_TRUE(lyr_create("  Furniture Upper Floor "));
  ASSERT_TRUE(lyr_find("FURNITURE UPPER FLOOR", found));
  const LyrRecord f = ReadLayer(found);
  EXPECT_EQ(LyrName(f), "Furnitur");
  EXPECT_EQ(LyrFullName(f), "Furniture Upper Floor");
  std::string name;
  getlyrname(found, name, 12);
  EXPECT_EQ(name, "Furniture Up");

  std::vector<std::string> list;
  lyr_namelist(list);
  EXPECT_EQ(list, (std::vector<std::string>{"WALLS", "DOORS", "WINDOWS", "FURNITURE UPPER FLOOR"}));
}

TEST_F(LayersTest, UniqueName) {
  const std::vector<std::string> list = {"WALLS", "WALLS (01)", "DOORS"};
  std::string name = " Walls ";
  lyr_uniquename(name, list);
  EXPECT_EQ(name, "Walls (02)");
  name = "Roof";
  lyr_uniquename(name, list);
  EXPECT_EQ(name, "Roof");
  std::vector<std::string> many = {"A"};
  for (int i = 1; i <= 9; ++i) many.push_back("A (0" + std::to_string(i) + ")");
  name = "a";
  lyr_uniquename(name, many);
  EXPECT_EQ(name, "a (10)");
}

TEST_F(LayersTest, AutoLayerNamedByCount) {
  for (int i = 0; i < 4; ++i) NewLayer();
  lgl_addr a;
  uint8_t flag = 7;
  ASSERT_TRUE(lyr_addauto(a, flag));
  EXPECT_EQ(flag, 0);
  const LyrRecord r = ReadLayer(a);
  EXPECT_EQ(LyrFullName(r), msg_get(kMsgNewLayerName) + "006");
  EXPECT_EQ(Copy(r.ordinal), 4);
  EXPECT_EQ(Copy(r.on), 1);
  EXPECT_EQ(numlayer(), 5);
}

TEST_F(LayersTest, LockAndWritable) {
  const LyrRecord r = NewLayer();
  EXPECT_TRUE(lyr_islocked(r.addr));  // true means unlocked
  EXPECT_TRUE(lyr_setlock(&space, r.addr, 0));
  EXPECT_FALSE(lyr_setlock(&space, r.addr, 0));
  EXPECT_EQ(Copy(ReadLayer(r.addr).lock), 1);
  EXPECT_FALSE(lyr_islocked(r.addr));
  EXPECT_FALSE(lyr_writable(r.addr, &space));
  StateRec.lyrSkipLockTest = 1;
  EXPECT_TRUE(lyr_writable(r.addr, &space));
  StateRec.lyrSkipLockTest = 0;
  EXPECT_TRUE(lyr_clearlock(&space, r.addr, 1));
  EXPECT_TRUE(lyr_writable(r.addr, &space));
  lyr_lock(r.addr, true);
  EXPECT_EQ(Copy(ReadLayer(r.addr).lock), 1);
  lgl_addr nil;
  setnil(nil);
  EXPECT_FALSE(lyr_islocked(nil));
  EXPECT_FALSE(lyr_islocked(lgl_addr{1, 100}));
}

TEST_F(LayersTest, CurrentLayerTakesAndKeepsItsSettings) {
  LyrRecord a = NewLayer("A");
  a.color = 6;
  a.on = 0;
  lyr_put(a);
  const LyrRecord b = NewLayer("B");
  SetSavevarLayerZ(true);
  SetSavevarLineTypeByLayer(true);
  SetSavevarZBase(10);
  SetSavevarZHeight(96);
  StateRec.props.ltype = 3;

  lyr_setcurr(a.addr, false, false);
  lgl_addr cur;
  getlyrcurr(cur);
  EXPECT_TRUE(eq_lgl_addr(cur, a.addr));
  EXPECT_EQ(StateRec.props.color, 6);
  a = ReadLayer(a.addr);
  EXPECT_EQ(a.on, 1);
  AtrRecord z;
  ASSERT_TRUE(atr_findin(&space, a.atrfirst, kLyrAtrZ, z));  // the current values were added
  EXPECT_EQ(Copy(z.value.pntVal.y), 96);
  EXPECT_EQ(lyr_hasltype(&space, a.addr), 3);
  EXPECT_EQ(lyr_ltspacing(&space, a.addr), -1.0);

  LyrRecord br = b;
  lyr_putz(br, false, 5, 7);
  lyr_putz(br, false, 50, 70);
  EXPECT_EQ(CountAtrs(ReadLayer(b.addr), kLyrAtrZ), 1);
  lyr_set(b.addr);
  EXPECT_EQ(SavevarZBase(), 50);
  EXPECT_EQ(SavevarZHeight(), 70);

  lyr_seton(b.addr, false, false);  // the current layer stays on
  EXPECT_TRUE(lyr_ison(b.addr));
  lyr_seton(a.addr, false, false);
  EXPECT_FALSE(lyr_ison(a.addr));
  EXPECT_FALSE(lyr_ontest(a.addr, &space));
  EXPECT_EQ(lyr_colortest(a.addr, &space), 6);
}

TEST_F(LayersTest, AttributesOnALayer) {
  LyrRecord r = NewLayer();
  AtrRecord a;
  atr_init(a, kAtrString);
  SetAtrName(a, "Note");
  SetAtrString(a, "kept");
  ASSERT_TRUE(atr_link2lyr(a, r));
  lyr_put(r);
  lyr_setshow2d3d(r, true, false);
  bool s2 = false, s3 = true;
  lyr_show2d3d(ReadLayer(r.addr), s2, s3);
  EXPECT_TRUE(s2);
  EXPECT_FALSE(s3);
  lyr_setshow2d3d(r, true, true);  // both: neither is kept
  lyr_show2d3d(ReadLayer(r.addr), s2, s3);
  EXPECT_FALSE(s2 || s3);

  // A copy takes the settings and the attributes.
  LyrRecord copy;
  ASSERT_TRUE(lyr_addcopy(copy, &space, ReadLayer(r.addr), true, true));
  ASSERT_TRUE(atr_findin(&space, ReadLayer(copy.addr).atrfirst, "NOTE", a));
  EXPECT_EQ(AtrString(a), "kept");

  r = ReadLayer(r.addr);
  ASSERT_TRUE(atr_findin(&space, r.atrfirst, "Note", a));
  atr_unlinklyr(a, r);
  EXPECT_TRUE(isnil(r.atrfirst));
  EXPECT_TRUE(isnil(r.atrlast));
  lyr_put(r);
  LyrRecord c = ReadLayer(copy.addr);
  atr_dellyrall(c);
  EXPECT_TRUE(isnil(c.atrfirst) && isnil(c.atrlast));
}

TEST_F(LayersTest, VisibilityByDisplayScale) {
  SetSavevarScaleCount(4);
  for (int i = 0; i < 4; ++i) ScaleTable.factors[i] = 10.0 * (i + 1);  // 10, 20, 30, 40
  LyrRecord r = NewLayer();
  struct Case {
    int32_t minIdx, maxIdx;
    double scale;
    bool visible;
  };
  const Case cases[] = {
      {0, 0, 1, true},     {3, 0, 34, false}, {3, 0, 35, true},   {4, 0, 39, false},
      {4, 0, 40, true},    {0, 1, 10, true},  {0, 1, 11, false},  {0, 3, 25, true},
      {0, 3, 26, false},   {0, 3, 24, true},  {2, 3, 14, false},  {0, 9, 1000, true},
  };
  for (const Case& c : cases) {
    lyr_setminmaxscale(r, c.minIdx, c.maxIdx);
    ScaleTable.currentFactor = c.scale;
    EXPECT_EQ(lyr_visibleatscale(ReadLayer(r.addr)), c.visible)
        << c.minIdx << " " << c.maxIdx << " at " << c.scale;
  }
  lyr_setminmaxscale(r, 0, 3);
  ScaleTable.currentFactor = 25.5;
  EXPECT_FALSE(lyr_visibleatscale(ReadLayer(r.addr)));
  EXPECT_EQ(CountAtrs(ReadLayer(r.addr), kLyrAtrMinScale), 0);
}

TEST_F(LayersTest, LoopingLayerChainEndsTheWalks) {
  const LyrRecord a = NewLayer("A");
  NewLayer("B");
  const LyrRecord c = NewLayer("C");
  std::memcpy(Block(c.addr) + 8, &a.addr, sizeof a.addr);  // C's next is A again
  EXPECT_EQ(numlayer(), 3);
  lgl_addr found;
  EXPECT_FALSE(lyr_find("missing", found));
  EXPECT_EQ(lyr_index(lgl_addr{7, 64}), 3);
  std::vector<std::string> list;
  lyr_namelist(list);
  EXPECT_EQ(list.size(), 3u);
}

// The limit holds however the count was reached: a drawing at the limit
// refuses a new layer, takes one again after a layer in the middle of the
// chain was erased, and is then full again.
TEST_F(LayersTest, AtTheLayerLimitANewLayerWaitsForOneToGo) {
  std::vector<lgl_addr> made;
  LyrRecord r;
  int32_t result = 0;
  while (made.size() <= static_cast<size_t>(LayerLimit) && (result = lyr_new(r)) == 0) made.push_back(r.addr);
  EXPECT_EQ(result, 1);
  ASSERT_EQ(numlayer(), LayerLimit);
  lgl_addr middle = made[made.size() / 2];
  ASSERT_TRUE(lyr_delete(middle));
  EXPECT_EQ(numlayer(), LayerLimit - 1);
  EXPECT_EQ(lyr_new(r), 0);
  EXPECT_EQ(lyr_new(r), 1);
  EXPECT_EQ(numlayer(), LayerLimit);
  // A layer made again after one went, taken back by Undo, leaves room.
  TKVUndoBuf& undo = UseUndo();
  undo.AddStop();
  middle = made[made.size() / 3];
  ASSERT_TRUE(lyr_delete(middle));
  UndoSetStopPoint(&undo);
  ASSERT_EQ(lyr_new(r), 0);
  UndoSetStopPoint(&undo);
  undo.UndoStep();
  EXPECT_EQ(numlayer(), LayerLimit - 1);
  EXPECT_EQ(lyr_new(r), 0);
  EXPECT_EQ(lyr_new(r), 1);
}

}  // namespace
}  // namespace krvn
