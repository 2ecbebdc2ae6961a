#include "database/selection_sets.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/blocks.h"
#include "database/db_errors.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/undo_hooks.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

class SelectionSetsTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    ss_resetall(SelSetTable);
    ASSERT_EQ(lyr_new(layer), 0);
    for (int i = 0; i < 20; ++i) ents.push_back(NewEntity());
  }
  void TearDown() override {
    SetUndoRecorder(nullptr);
    DrawingTest::TearDown();
  }

  // A stored line: its four header blocks with the kind byte set.
  EntRecord NewEntity() {
    EntRecord e;
    std::memset(&e, 0, sizeof e);
    lgl_addr head;
    setnil(head);
    EXPECT_TRUE(blk_alloc(&space, head, 4, true));
    addrSpcPtr(&space, head, true)[32] = kEntLine;
    e.kind = kEntLine;
    e.addr = head;
    e.space = space.id;
    e.layer = layer.addr;
    return e;
  }
  int32_t StoredBits(const EntRecord& e) {
    int32_t bits;
    std::memcpy(&bits, addrSpcPtr(&space, e.addr, false) + 28, sizeof bits);
    return bits;
  }
  int32_t StoredFlags(const EntRecord& e) {
    int32_t flags;
    std::memcpy(&flags, addrSpcPtr(&space, e.addr, false) + 60, sizeof flags);
    return flags;
  }
  // The set's members in walk order, as indexes into ents.
  std::vector<int> Walk(int32_t n) {
    std::vector<int> order;
    SelSetCursor c;
    lgl_addr a;
    for (ss_first(n, c, a); !isnil(a) && order.size() < 100; ss_next(c, a)) {
      int index = -1;
      for (size_t i = 0; i < ents.size(); ++i)
        if (eq_lgl_addr(ents[i].addr, a)) index = static_cast<int>(i);
      order.push_back(index);
    }
    return order;
  }
  SelSetBlock Block(lgl_addr a) {
    SelSetBlock b;
    std::memcpy(&b, addrSpcPtr(&space, a, false), sizeof b);
    return b;
  }
  void AddRange(int32_t n, int from, int to) {
    for (int i = from; i < to; ++i) ASSERT_TRUE(ssAdd(n, ents[i])) << i;
  }

  LyrRecord layer;
  std::vector<EntRecord> ents;
};

TEST_F(SelectionSetsTest, EightAddsMakeTwoBlocks) {
  AddRange(2, 0, 8);
  const SelSetEntry& e = SelSetTable.sets[2];
  EXPECT_EQ(ssLength(2), 8);
  EXPECT_EQ(e.fill, 1);
  EXPECT_EQ(blk_count(&space, e.first), 2);
  EXPECT_TRUE(eq_lgl_addr(Block(e.first).link, e.last));
  EXPECT_TRUE(isnil(Block(e.last).link));
  EXPECT_TRUE(eq_lgl_addr(Block(e.last).entries[0], ents[7].addr));
  EXPECT_TRUE(isnil(Block(e.last).entries[1]));
  EXPECT_EQ(Walk(2), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  for (int i = 0; i < 8; ++i) {
    EXPECT_TRUE(ssMember(2, ents[i]));
    EXPECT_EQ(StoredBits(ents[i]), 1 << 2);
  }
  EXPECT_FALSE(ssMember(2, ents[8]));

  // A second add of a member changes nothing.
  EXPECT_TRUE(ssAdd(2, ents[3]));
  EXPECT_EQ(ssLength(2), 8);
  EXPECT_EQ(SelSetTable.sets[2].fill, 1);
  // Other sets are apart; bit 15 is the last.
  ASSERT_TRUE(ssAdd(15, ents[3]));
  EXPECT_EQ(StoredBits(ents[3]), (1 << 2) | (1 << 15));
  EXPECT_EQ(Walk(15), std::vector<int>{3});
  EXPECT_EQ(ssLength(0), 0);
}

TEST_F(SelectionSetsTest, RemovingTheSingleEntryOfTheLastBlockFreesIt) {
  AddRange(4, 0, 8);
  const SelSetEntry before = SelSetTable.sets[4];
  const int32_t used = space.usedTotal;
  EXPECT_TRUE(ssDel(4, ents[7]));
  const SelSetEntry& e = SelSetTable.sets[4];
  EXPECT_EQ(space.usedTotal, used - 1);
  EXPECT_TRUE(eq_lgl_addr(e.last, before.first));
  EXPECT_TRUE(isnil(Block(e.first).link));
  EXPECT_EQ(e.fill, 7);
  EXPECT_EQ(e.length, 7);
  EXPECT_FALSE(ssMember(4, ents[7]));
  EXPECT_EQ(StoredBits(ents[7]), 0);
  EXPECT_FALSE(ssDel(4, ents[7]));  // not a member any more

  // The next addition starts a new block.
  ASSERT_TRUE(ssAdd(4, ents[8]));
  EXPECT_EQ(blk_count(&space, e.first), 2);
  EXPECT_EQ(e.fill, 1);
  EXPECT_EQ(Walk(4), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 8}));
}

TEST_F(SelectionSetsTest, GapsAreSkippedAndNotReused) {
  AddRange(1, 0, 10);
  ASSERT_TRUE(ssDel(1, ents[1]));
  ASSERT_TRUE(ssDel(1, ents[8]));
  EXPECT_EQ(Walk(1), (std::vector<int>{0, 2, 3, 4, 5, 6, 7, 9}));
  ASSERT_TRUE(ssAdd(1, ents[1]));
  EXPECT_EQ(SelSetTable.sets[1].fill, 4);
  EXPECT_EQ(Walk(1), (std::vector<int>{0, 2, 3, 4, 5, 6, 7, 9, 1}));
  EXPECT_EQ(ssLength(1), 9);

  // Emptying the first block releases it; the second becomes the first.
  const lgl_addr second = Block(SelSetTable.sets[1].first).link;
  for (int i : {0, 2, 3, 4, 5, 6}) ASSERT_TRUE(ssDel(1, ents[i]));
  EXPECT_TRUE(eq_lgl_addr(SelSetTable.sets[1].first, second));
  EXPECT_EQ(Walk(1), (std::vector<int>{7, 9, 1}));
  // Emptying the set leaves the entry empty.
  for (int i : {7, 9, 1}) ASSERT_TRUE(ssDel(1, ents[i]));
  const SelSetEntry& e = SelSetTable.sets[1];
  EXPECT_TRUE(isnil(e.first) && isnil(e.last));
  EXPECT_EQ(e.length, 0);
  EXPECT_EQ(e.fill, 7);
  EXPECT_TRUE(Walk(1).empty());
}

TEST_F(SelectionSetsTest, LockedLayersAndDeleteAll) {
  ASSERT_TRUE(lyr_setlock(&space, layer.addr, 0));
  AddRange(3, 0, 3);
  ASSERT_TRUE(ssAdd(15, ents[0]));
  ASSERT_TRUE(ssAdd(0, ents[1]));
  EXPECT_FALSE(lyr_writable(layer.addr, &space));  // locked again afterwards

  EXPECT_TRUE(ssDelAll(ents[0]));   // member of 15: the last result is true
  EXPECT_FALSE(ssDelAll(ents[1]));  // not a member of 15
  EXPECT_EQ(ents[0].ssbits, 0);
  EXPECT_EQ(StoredBits(ents[1]), 0);
  EXPECT_EQ(Walk(3), std::vector<int>{2});
  EXPECT_EQ(ssLength(0), 0);
  EXPECT_FALSE(lyr_writable(layer.addr, &space));

  // Clearing reaches members on locked layers too, and releases the blocks.
  AddRange(3, 3, 12);
  const int32_t used = space.usedTotal;
  ssClear(3);
  EXPECT_EQ(space.usedTotal, used - 2);
  for (int i = 2; i < 12; ++i) EXPECT_EQ(StoredBits(ents[i]), 0) << i;
  EXPECT_EQ(ssLength(3), 0);
  EXPECT_TRUE(Walk(3).empty());
  ssClear(-1);
  ssClear(16);
}

TEST_F(SelectionSetsTest, EntitiesOfOtherDrawingsAndBadNumbers) {
  EntRecord foreign = ents[0];
  foreign.space = space.id + 1000;
  EXPECT_FALSE(ssAdd(0, foreign));
  foreign.ssbits = 1;
  EXPECT_TRUE(ssDel(0, foreign));  // left alone
  EXPECT_EQ(foreign.ssbits, 1);

  EntRecord unstored = ents[0];
  unstored.addr = NilAddr();
  EXPECT_FALSE(ssAdd(0, unstored));
  EXPECT_FALSE(ssAdd(16, ents[0]));
  EXPECT_FALSE(ssAdd(-1, ents[0]));
  EXPECT_FALSE(ssMember(16, ents[0]));
  EXPECT_EQ(ssLength(16), 0);
  EXPECT_TRUE(Walk(16).empty());
  EXPECT_EQ(SelSetTable.sets[0].length, 0);
}

TEST_F(SelectionSetsTest, Names) {
  ssSetName(2, "Doors and windows");
  std::string name;
  ssGetName(2, name, 80);
  EXPECT_EQ(name, "Doors an");
  ssGetName(2, name, 3);
  EXPECT_EQ(name, "Doo");
  ssSetName(12, "Hidden");
  ssGetName(12, name, 80);
  EXPECT_EQ(name, "");
  ssGetName(9, name, 80);
  EXPECT_EQ(name, "");
  ssSetName(7, "Last");
  ssGetName(7, name, 80);
  EXPECT_EQ(name, "Last");
}

TEST_F(SelectionSetsTest, ClearUnusedMarks) {
  for (int i = 0; i < 9; ++i) {
    addrSpcPtr(&space, ents[i].addr, true)[60] = 2 | 1;  // unused mark and group end
    ASSERT_TRUE(ssAdd(kSelSetUnused, ents[i]));
  }
  ss_clearunused();
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(StoredFlags(ents[i]), 1) << i;
    EXPECT_EQ(StoredBits(ents[i]), 0) << i;
  }
  EXPECT_EQ(ssLength(kSelSetUnused), 0);
}

// Damaged set chains from a file end the walks, and removals report them.
TEST_F(SelectionSetsTest, DamagedChainsAreBounded) {
  AddRange(5, 0, 10);
  SelSetEntry& e = SelSetTable.sets[5];
  // The last block links back to the first: a loop.
  std::memcpy(addrSpcPtr(&space, e.last, true), &e.first, sizeof(lgl_addr));

  // A member whose address no block holds: the walk reaches the end (the
  // loop counts as the end).
  EntRecord stray = ents[15];
  stray.ssbits = 1 << 5;
  DbErrQuiet = true;
  try {
    ssDel(5, stray);
    ADD_FAILURE() << "no database error";
  } catch (const EKorvaneInvalidOperation& x) {
    EXPECT_EQ(x.Code(), kDbErrSelSetChainEnd);
  }
  DbErrQuiet = false;

  // Clearing ends as well and leaves the entry empty.
  ssClear(5);
  EXPECT_EQ(ssLength(5), 0);
  EXPECT_TRUE(isnil(e.first));

  // A loop of blocks holding only gaps: one step of the walk ends.
  AddRange(7, 0, 8);
  const SelSetEntry g = SelSetTable.sets[7];
  SelSetBlock empty;
  empty.link = g.last;
  for (lgl_addr& a : empty.entries) setnil(a);
  std::memcpy(addrSpcPtr(&space, g.first, true), &empty, sizeof empty);
  empty.link = g.first;
  std::memcpy(addrSpcPtr(&space, g.last, true), &empty, sizeof empty);
  EXPECT_TRUE(Walk(7).empty());

  // A fill outside 1..7 never writes past the block: a new block starts.
  AddRange(6, 0, 2);
  SelSetTable.sets[6].fill = 99;
  ASSERT_TRUE(ssAdd(6, ents[2]));
  EXPECT_EQ(blk_count(&space, SelSetTable.sets[6].first), 2);
  EXPECT_EQ(Walk(6), (std::vector<int>{0, 1, 2}));

  // A last block that is no block: adding raises instead of linking to it.
  SelSetTable.sets[6].last = lgl_addr{40, 640};
  DbErrQuiet = true;
  try {
    ssAdd(6, ents[3]);
    ADD_FAILURE() << "no database error";
  } catch (const EKorvaneInvalidOperation& x) {
    EXPECT_EQ(x.Code(), kDbErrSymbolLookup);
  }
  DbErrQuiet = false;
  EXPECT_FALSE(ssMember(6, ents[3]));
}

// Each change of the stored bits reaches the undo buffer as a header change
// carrying the bits it is about to write.
TEST_F(SelectionSetsTest, MembershipChangesAreRecordedAsHeaderChanges) {
  struct Recorder : UndoRecorder {
    std::vector<int32_t> written;
    bool RecordingAllowed() const override { return true; }
    bool EntHdrChanged(const EntRecord& e) override {
      written.push_back(e.ssbits);
      return true;
    }
  };
  // A whole stored line, so that the header can be read into a record.
  EntRecord line;
  ent_init(line, kEntLine);
  line.line.p2 = point{10, 0, 0};
  EntProps props;
  entprops_init(props);
  ASSERT_TRUE(ent_add2lyr(line, props, layer.addr));
  static Recorder recorder;
  recorder = Recorder{};
  SetUndoRecorder(&recorder);
  ASSERT_TRUE(ssAdd(1, line));
  ASSERT_TRUE(ssAdd(4, line));
  ASSERT_TRUE(ssDel(1, line));
  SetUndoRecorder(nullptr);
  EXPECT_EQ(recorder.written, (std::vector<int32_t>{2, 18, 16}));
  EXPECT_EQ(StoredBits(line), 16);
}

}  // namespace
}  // namespace krvn
