// The style lists of a drawing: find or create, defaults, the stored chain,
// purging and the macro path of the style dialogs.
#include <array>
#include <cstring>

#include "core/key_queue.h"
#include "core/settings.h"
#include "database/blocks.h"
#include "files/drawing_chains.h"
#include "styles/arch/style_lists.h"
#include "styles/arch_style_fixture.h"

namespace krvn::test {
namespace {

class ArchStyleLists : public ArchStyleTest {
 protected:
  // The blocks of a stored chain, each as its eight addresses.
  std::vector<std::array<lgl_addr, 8>> Chain(lgl_addr anchor) {
    std::vector<std::array<lgl_addr, 8>> out;
    for (lgl_addr a = anchor; !isnil(a) && out.size() < 100;) {
      std::array<lgl_addr, 8> b;
      std::memcpy(b.data(), Block(a), sizeof b);
      out.push_back(b);
      a = b[0];
    }
    return out;
  }
  void AddWalls(int n) {
    for (int i = 0; i < n; ++i) {
      std::string name = "W" + std::to_string(i);
      Lists().Walls().GetStyle(name);
    }
  }
};

TEST_F(ArchStyleLists, GetStyleByNameAndEmptyName) {
  TStyleStringList& doors = Lists().Doors();
  std::string name;
  TStyleStringListObject* standard = doors.GetStyle(name);
  EXPECT_EQ(name, "Standard");
  ASSERT_NE(standard, nullptr);
  std::string other = "standard";
  EXPECT_EQ(doors.GetStyle(other), standard);
  std::string cut;
  Lists().Walls().GetStyle(cut, 4);
  EXPECT_EQ(cut, "Stan");
  EXPECT_EQ(doors.Count(), 1);
}

TEST_F(ArchStyleLists, DefaultStyleFromTheIniAndItsFile) {
  Write_Ini_String("Custom Settings", "Default Door Type", "");
  EXPECT_EQ(GetDefaultStyleFile(kStyleDoor, false), "Standard Door");
  EXPECT_EQ(GetDefaultStyleFile(kStyleDoor, true), TypesPath("Standard Door.kdr"));
  Write_Ini_String("Custom Settings", "Default Door Type", "Oak");
  StyleFile("Oak.kdr", "[General]\r\nDoor Type=2\r\nDoorHeight=2000\r\n");
  EXPECT_EQ(GetDefaultStyleFile(kStyleDoor, false), "Oak");
  // A style a drawing lacks takes the default file's values.
  std::string name = "New";
  auto* door = dynamic_cast<TDoorStyleObj*>(Lists().Doors().GetStyle(name));
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(door->Rec().doorType, 2);
  EXPECT_EQ(door->Rec().doorHeight, 2000.0);
  EXPECT_EQ(GetDefaultStyleFile(40, true), "");
}

TEST_F(ArchStyleLists, StoredChainHoldsSevenStylesABlock) {
  lgl_addr anchor = NilAddr();
  AddWalls(7);
  ASSERT_TRUE(Lists().StoreStyleLists(anchor));
  auto chain = Chain(anchor);
  ASSERT_EQ(chain.size(), 1u);
  for (int k = 1; k <= 7; ++k) EXPECT_FALSE(isnil(chain[0][k])) << k;

  std::string oak = "Oak";
  Lists().Windows().GetStyle(oak);
  ASSERT_TRUE(Lists().StoreStyleLists(anchor));
  chain = Chain(anchor);
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_FALSE(isnil(chain[1][1]));
  for (int k = 2; k <= 7; ++k) EXPECT_TRUE(isnil(chain[1][k])) << k;
  std::string bytes;
  ASSERT_TRUE(blob_readsafe(&space, chain[1][1], bytes));
  EXPECT_EQ(static_cast<uint8_t>(bytes[0]), kStyleWindow);

  Lists().Walls().Clear();
  Lists().Windows().Clear();
  const lgl_addr first = anchor;
  ASSERT_TRUE(Lists().StoreStyleLists(anchor));
  EXPECT_TRUE(isnil(anchor));
  uint8_t freed[kBlockSize];
  EXPECT_FALSE(StoredBlockRead(&space, first, freed));
}

// A drawing whose style blob linked into the style chain's own block could
// not be saved: storing the styles freed that block with the blob and again
// with the chain, database error 3 at every save.
TEST_F(ArchStyleLists, StoringOverAChainWhoseBlobRunsIntoItFreesNoBlockTwice) {
  lgl_addr anchor = NilAddr();
  AddWalls(2);
  ASSERT_TRUE(Lists().StoreStyleLists(anchor));
  const lgl_addr blob = Chain(anchor)[0][1];
  std::memcpy(Block(blob), &anchor, sizeof anchor);
  std::vector<lgl_addr> blocks;
  EXPECT_FALSE(StyleChainBlocks(&space, anchor, blocks));
  const lgl_addr damaged = anchor;
  EXPECT_NO_THROW(EXPECT_TRUE(Lists().StoreStyleLists(anchor)));
  EXPECT_FALSE(eq_lgl_addr(anchor, damaged));
  uint8_t block[kBlockSize];
  EXPECT_TRUE(StoredBlockRead(&space, damaged, block)) << "left where it lies";

  // A sound chain is freed whole, every block of it once.
  ASSERT_TRUE(StyleChainBlocks(&space, anchor, blocks));
  EXPECT_GE(blocks.size(), 3u);
  ASSERT_TRUE(Lists().StoreStyleLists(anchor));
  for (lgl_addr b : blocks) EXPECT_FALSE(StoredBlockRead(&space, b, block));
}

TEST_F(ArchStyleLists, StoredStylesReadBackFieldForField) {
  std::string w = "Brick", d = "Oak", d2 = "Pine", n = "Sash";
  auto* wall = dynamic_cast<TWallStyleObj*>(Lists().Walls().GetStyle(w));
  wall->SetLineCount(3);
  wall->Settings().coversInheritInside = 1;
  wall->Settings().capsInheritOutside = 0;
  wall->SetWallSide(-2);
  dynamic_cast<TDoorStyleObj*>(Lists().Doors().GetStyle(d))->Rec().doorType = 5;
  dynamic_cast<TDoorStyleObj*>(Lists().Doors().GetStyle(d2))->Rec().fixedWidth = 700;
  dynamic_cast<TWindowStyleObj*>(Lists().Windows().GetStyle(n))->Rec().quantity = 4;

  lgl_addr anchor = NilAddr();
  ASSERT_TRUE(Lists().StoreStyleLists(anchor));
  TStyleListObject back(&space);
  back.LoadStyleLists(anchor);
  for (uint8_t kind : {kStyleWall, kStyleDoor, kStyleWindow}) {
    TStyleStringList& a = *Lists().List(kind);
    TStyleStringList& b = *back.List(kind);
    ASSERT_EQ(a.Count(), b.Count());
    for (int i = 0; i < a.Count(); ++i) {
      EXPECT_EQ(a.Name(i), b.Name(i));
      EXPECT_TRUE(SameStyleValues(*a.StyleAt(i), *b.StyleAt(i))) << a.Name(i);
    }
  }
}

TEST_F(ArchStyleLists, OlderKindBytesAndDamagedChains) {
  // One block naming blobs of kinds 4, 5, 6, an unknown kind, a nil slot and
  // an address that is no block; its link names the block itself.
  lgl_addr head = NilAddr();
  ASSERT_TRUE(blk_alloc(&space, head, 1, true));
  std::vector<std::vector<uint8_t>> blobs = {TWallStyleObj(&space).SaveToBuffer("A"),
                                             TDoorStyleObj(&space).SaveToBuffer("B"),
                                             TWindowStyleObj(&space).SaveToBuffer("C"), {9, 0, 0}};
  blobs[0][0] = 4;
  blobs[1][0] = 5;
  blobs[2][0] = 6;
  std::vector<lgl_addr> slots;
  for (auto& b : blobs) {
    lgl_addr a = NilAddr();
    ASSERT_TRUE(blob_write(&space, a, b.data(), true, static_cast<int32_t>(b.size())));
    slots.push_back(a);
  }
  slots.push_back(NilAddr());
  slots.push_back(lgl_addr{5000, 64});
  uint8_t* p = Block(head);
  std::memcpy(p, &head, sizeof head);
  for (size_t k = 0; k < slots.size(); ++k) std::memcpy(p + 8 * (k + 1), &slots[k], sizeof(lgl_addr));

  Lists().LoadStyleLists(head);
  EXPECT_EQ(Lists().Walls().Count(), 1);
  EXPECT_EQ(Lists().Doors().Count(), 1);
  EXPECT_EQ(Lists().Windows().Count(), 1);
  EXPECT_EQ(Lists().Doors().Name(0), "B");
}

TEST_F(ArchStyleLists, PurgeKeepsTheUnusedDefault) {
  Write_Ini_String("Custom Settings", "Default Door Type", "");
  std::string def = "Standard Door";
  Lists().Doors().GetStyle(def);
  EXPECT_FALSE(StyleHasUnused(&space, kStyleDoor));
  EXPECT_EQ(PurgeUnusedStyles(kStyleDoor, true, &space), 0);
  EXPECT_EQ(Lists().Doors().Count(), 1);
  EXPECT_EQ(LastDialog(), "0 doors purged");

  std::string oak = "Oak";
  Lists().Doors().GetStyle(oak);
  EXPECT_TRUE(StyleHasUnused(&space, kStyleDoor));
  EXPECT_EQ(PurgeUnusedStyles(kStyleDoor, false, &space), 1);
  ASSERT_EQ(Lists().Doors().Count(), 1);
  EXPECT_EQ(Lists().Doors().Name(0), "Standard Door");
}

TEST_F(ArchStyleLists, MacroPlaybackLoadsTheNamedStyle) {
  StyleFile("ABC.kdr", "[General]\r\nDoor Type=3\r\n");
  for (int key : {int{'A'}, int{'B'}, int{'C'}, 13}) keyqueue_put(key);
  bool shown = false;
  RunStyleDialog([&] { shown = true; }, Lists().Doors(), ".kdr");
  EXPECT_FALSE(shown);
  ASSERT_EQ(Lists().Doors().IndexOf("ABC"), 0);
  EXPECT_EQ(SavevarDoorStyle(), "ABC");
  EXPECT_EQ(dynamic_cast<TDoorStyleObj*>(Lists().Doors().StyleAt(0))->Rec().doorType, 3);

  // A name leaving the types folder is refused; a missing file is reported.
  for (char key : std::string("..\\ABC\r")) keyqueue_put(key);
  RunStyleDialog([&] { shown = true; }, Lists().Doors(), ".kdr");
  EXPECT_EQ(LastDialog(), "Name refused");
  EXPECT_FALSE(Lists().Doors().LoadStyleFile("Nothing", ".kdr"));
  EXPECT_EQ(LastDialog(), "Cannot read " + TypesPath("Nothing.kdr"));
  EXPECT_EQ(Lists().Doors().Count(), 1);
  EXPECT_EQ(SavevarDoorStyle(), "ABC");

  RunStyleDialog([&] { shown = true; }, Lists().Doors(), ".kdr");
  EXPECT_TRUE(shown);
}

TEST_F(ArchStyleLists, EnsureDefaultStylesCompletesTheCurrentNames) {
  SetSavevarWallStyle("");
  SetSavevarDoorStyle("Oak");
  Lists().EnsureDefaultStyles();
  EXPECT_EQ(SavevarWallStyle(), "Standard");
  EXPECT_EQ(Lists().Walls().Count(), 1);
  EXPECT_EQ(Lists().Doors().IndexOf("oak"), 0);
  EXPECT_EQ(Lists().Windows().Count(), 1);
}

}  // namespace
}  // namespace krvn::test
