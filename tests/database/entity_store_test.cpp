#include "database/entity_store.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/blocks.h"
#include "database/db_errors.h"
#include "database/entity_init.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/stored_entity.h"
#include "database/undo_hooks.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

using platform::Panel;

// Records what the database reports, by name and entity address.
class RecordingUndo : public UndoRecorder {
 public:
  struct Call {
    std::string what;
    lgl_addr addr;
  };
  bool RecordingAllowed() const override { return true; }
  void EntAdded(const EntRecord& e) override { calls.push_back({"EntAdded", e.addr}); }
  void EntDeleted(const EntRecord& e) override { calls.push_back({"EntDeleted", e.addr}); }
  bool EntChanged(const EntRecord& e) override {
    calls.push_back({"EntChanged", e.addr});
    return true;
  }
  bool EntHdrChanged(const EntRecord& e) override {
    calls.push_back({"EntHdrChanged", e.addr});
    return true;
  }
  void EntLayerChanged(const EntRecord& e, lgl_addr oldLayer, lgl_addr, lgl_addr, lgl_addr newLayer) override {
    calls.push_back({"EntLayerChanged", e.addr});
    layerMoves.push_back({oldLayer, newLayer});
  }
  void EntsLinked(const EntRecord& moved, const EntRecord&) override { calls.push_back({"EntsLinked", moved.addr}); }
  void EntGroupEndSet(TKVAddrSpace*, lgl_addr addr, bool) override { calls.push_back({"EntGroupEndSet", addr}); }
  void LyrChanged(const LyrRecord& r) override { calls.push_back({"LyrChanged", r.addr}); }

  int Count(const std::string& what) const {
    int n = 0;
    for (const Call& c : calls) n += c.what == what;
    return n;
  }
  std::vector<Call> calls;
  std::vector<std::pair<lgl_addr, lgl_addr>> layerMoves;
};

class EntityStoreTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    ASSERT_EQ(lyr_new(l1), 0);
    ASSERT_EQ(lyr_new(l2), 0);
    SetSavevarCurrentLayer(l1.addr);
    SetUndoRecorder(&undo);
  }
  void TearDown() override {
    SetUndoRecorder(nullptr);
    DrawingTest::TearDown();
  }

  lgl_addr AddLine(lgl_addr layer, double x = 1.0) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{x, 0, 0};
    e.line.p2 = point{x, 5, 0};
    EXPECT_TRUE(ent_add2lyr(e, StateRec.props, layer));
    return e.addr;
  }
  std::vector<lgl_addr> AddLines(lgl_addr layer, int n) {
    std::vector<lgl_addr> v;
    for (int i = 0; i < n; ++i) v.push_back(AddLine(layer, i));
    return v;
  }
  // Checks the layer's chain in both directions, its anchors and its count
  // against the expected order, and that every entity names the layer.
  void ExpectChain(lgl_addr layer, const std::vector<lgl_addr>& expected) {
    LyrRecord r;
    ASSERT_TRUE(lyr_get(layer, r));
    EXPECT_EQ(Copy(r.entcount), static_cast<int32_t>(expected.size()));
    if (expected.empty()) {
      EXPECT_TRUE(isnil(r.entfirst));
      EXPECT_TRUE(isnil(r.entlast));
      return;
    }
    EXPECT_TRUE(eq_lgl_addr(r.entfirst, expected.front()));
    EXPECT_TRUE(eq_lgl_addr(r.entlast, expected.back()));
    for (size_t i = 0; i < expected.size(); ++i) {
      const EntRecord e = ReadEntity(expected[i]);
      EXPECT_TRUE(eq_lgl_addr(e.layer, layer)) << i;
      if (i == 0) {
        EXPECT_TRUE(isnil(e.prev)) << i;
      } else {
        EXPECT_TRUE(eq_lgl_addr(e.prev, expected[i - 1])) << i;
      }
      if (i + 1 == expected.size()) {
        EXPECT_TRUE(isnil(e.next)) << i;
      } else {
        EXPECT_TRUE(eq_lgl_addr(e.next, expected[i + 1])) << i;
      }
    }
  }

  LyrRecord l1, l2;
  RecordingUndo undo;
};

TEST_F(EntityStoreTest, AddsAtTheEndWithCountsAndUndo) {
  const std::vector<lgl_addr> a = AddLines(l1.addr, 3);
  ExpectChain(l1.addr, a);
  ExpectChain(l2.addr, {});
  EXPECT_EQ(undo.Count("EntAdded"), 3);
  EXPECT_GE(undo.Count("LyrChanged"), 3);

  // ent_add takes the current layer.
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p2 = point{1, 1, 0};
  SetSavevarCurrentLayer(l2.addr);
  ASSERT_TRUE(ent_add(e));
  ExpectChain(l2.addr, {e.addr});
}

TEST_F(EntityStoreTest, AddWithSelectionWordJoinsTheSet) {
  SetSavevarSelSetBits((1 << 15) | 0x0C);  // lowest bit of the low byte: set 2
  const lgl_addr a = AddLine(l1.addr);
  EXPECT_EQ(ssLength(2), 1);
  EXPECT_TRUE(ssMember(2, ReadEntity(a)));
}

TEST_F(EntityStoreTest, AddToLockedLayerIsRefused) {
  lyr_lock(l1.addr, true);
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p2 = point{1, 1, 0};
  EXPECT_FALSE(ent_add2lyr(e, StateRec.props, l1.addr));
  EXPECT_EQ(sink.numbers(Panel::Error), std::vector<int>{kMsgLayerLocked});
  ExpectChain(l1.addr, {});
}

TEST_F(EntityStoreTest, DeleteFirstMiddleLastKeepsChain) {
  for (int which = 0; which < 3; ++which) {
    SCOPED_TRACE(which);
    std::vector<lgl_addr> a = AddLines(l2.addr, 3);
    const int32_t usedBefore = space.usedTotal;
    EntRecord e = ReadEntity(a[static_cast<size_t>(which)]);
    ASSERT_TRUE(ent_del(e));
    EXPECT_TRUE(isnil(e.addr));
    EXPECT_LT(space.usedTotal, usedBefore);
    a.erase(a.begin() + which);
    ExpectChain(l2.addr, a);
    // Empty the layer again for the next case.
    for (lgl_addr x : a) {
      EntRecord r = ReadEntity(x);
      ASSERT_TRUE(ent_del(r));
    }
    ExpectChain(l2.addr, {});
  }
  EXPECT_EQ(undo.Count("EntDeleted"), 9);
}

TEST_F(EntityStoreTest, DeletingGroupEndMovesItToPrevious) {
  const std::vector<lgl_addr> a = AddLines(l1.addr, 3);
  ent_setgrpendin(&space, a[1], true);
  EntRecord e = ReadEntity(a[1]);
  ASSERT_TRUE(ent_del(e));
  EXPECT_TRUE(ent_isgrpend(&space, a[0]));
  ExpectChain(l1.addr, {a[0], a[2]});
}

TEST_F(EntityStoreTest, DeleteOnLockedLayerChangesNothing) {
  const std::vector<lgl_addr> a = AddLines(l1.addr, 2);
  lyr_lock(l1.addr, true);
  EntRecord e = ReadEntity(a[0]);
  EXPECT_FALSE(ent_del(e));
  EXPECT_EQ(sink.numbers(Panel::Error), std::vector<int>{kMsgLayerLocked});
  ExpectChain(l1.addr, a);
}

TEST_F(EntityStoreTest, UpdateMovesFirstMiddleLastToOtherLayer) {
  std::vector<lgl_addr> a = AddLines(l1.addr, 3);
  std::vector<lgl_addr> b = AddLines(l2.addr, 1);
  for (size_t which : {size_t{2}, size_t{0}, size_t{0}}) {
    EntRecord e = ReadEntity(a[which]);
    e.layer = lgl_addr{l2.addr};
    e.line.p2.x = 42.0;
    ASSERT_TRUE(ent_update(e));
    b.push_back(a[which]);
    a.erase(a.begin() + static_cast<std::ptrdiff_t>(which));
    ExpectChain(l1.addr, a);
    ExpectChain(l2.addr, b);
    EXPECT_DOUBLE_EQ(ReadEntity(b.back()).line.p2.x, 42.0);
  }
  ASSERT_EQ(undo.layerMoves.size(), 3u);
  EXPECT_TRUE(eq_lgl_addr(undo.layerMoves[0].first, l1.addr));
  EXPECT_TRUE(eq_lgl_addr(undo.layerMoves[0].second, l2.addr));
}

TEST_F(EntityStoreTest, MovingGroupEndGivesItToPrevious) {
  const std::vector<lgl_addr> a = AddLines(l1.addr, 2);
  ent_setgrpendin(&space, a[1], true);
  EntRecord e = ReadEntity(a[1]);
  ASSERT_TRUE(ent_movelyr(e, l2.addr));
  EXPECT_TRUE(ent_isgrpend(&space, a[0]));
  ExpectChain(l1.addr, {a[0]});
  ExpectChain(l2.addr, {a[1]});
}

// Snapshot of everything a failed update must leave alone.
struct Snapshot {
  std::vector<uint8_t> bytes;
  int32_t used;
};

TEST_F(EntityStoreTest, FailedUpdateIsReportedAndChangesNothing) {
  const std::vector<lgl_addr> a = AddLines(l1.addr, 3);
  auto snap = [&]() {
    addrSpcFlush(&space);
    const std::span<const uint8_t> bytes = stream.Bytes();
    return Snapshot{std::vector<uint8_t>(bytes.begin(), bytes.end()), space.usedTotal};
  };
  struct Case {
    const char* name;
    bool lockTarget;
    bool invalid;
  };
  for (const Case& c : {Case{"locked target layer", true, false}, Case{"invalid record", false, true}}) {
    SCOPED_TRACE(c.name);
    lyr_lock(l2.addr, c.lockTarget);
    const Snapshot before = snap();
    EntRecord e = ReadEntity(a[1]);
    e.layer = lgl_addr{l2.addr};
    if (c.invalid) e.line.p1.x = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(ent_update(e));
    const Snapshot after = snap();
    EXPECT_EQ(after.used, before.used);
    EXPECT_TRUE(after.bytes == before.bytes);
    ExpectChain(l1.addr, a);
    ExpectChain(l2.addr, {});
  }
  EXPECT_EQ(sink.numbers(Panel::Error), std::vector<int>{kMsgLayerLocked});
}

TEST_F(EntityStoreTest, UpdateResizesTheChainBothWays) {
  EntRecord t;
  ent_init(t, kEntText);
  t.text.size = 10.0;
  t.text.text.set("short");
  ASSERT_TRUE(ent_add2lyr(t, StateRec.props, l1.addr));
  const int32_t shortBlocks = blk_count(&space, t.addr);
  t.text.text.set(std::string(200, 'x'));
  ASSERT_TRUE(ent_update(t));
  EXPECT_GT(blk_count(&space, t.addr), shortBlocks);
  EXPECT_EQ(ReadEntity(t.addr).text.text.str(), std::string(200, 'x'));
  const int32_t usedLong = space.usedTotal;
  t.text.text.set("short");
  ASSERT_TRUE(ent_update(t));
  EXPECT_EQ(blk_count(&space, t.addr), shortBlocks);
  EXPECT_LT(space.usedTotal, usedLong);
  ExpectChain(l1.addr, {t.addr});
}

TEST_F(EntityStoreTest, StaleRecordDoesNotBreakTheChain) {
  const lgl_addr first = AddLine(l1.addr);
  EntRecord stale = ReadEntity(first);  // read while it is the last
  const lgl_addr second = AddLine(l1.addr);
  stale.line.p2.y = 9.0;
  ASSERT_TRUE(ent_update(stale));
  ExpectChain(l1.addr, {first, second});
  ASSERT_TRUE(ent_store(stale));
  ExpectChain(l1.addr, {first, second});
}

TEST_F(EntityStoreTest, BrokenChainIsRaisedBeforeAnyChange) {
  const std::vector<lgl_addr> a = AddLines(l1.addr, 2);
  LyrRecord r;
  ASSERT_TRUE(lyr_get(l1.addr, r));
  r.entfirst = a[1];  // the anchor disagrees with the first entity's nil prev
  lyr_put(r);
  DbErrQuiet = true;
  EntRecord e = ReadEntity(a[0]);
  try {
    ent_movelyr(e, l2.addr);
    FAIL() << "no error raised";
  } catch (const EKorvaneInvalidOperation& ex) {
    EXPECT_EQ(ex.Code(), kDbErrEntMovePrev);
  }
  try {
    ent_del(e);
    FAIL() << "no error raised";
  } catch (const EKorvaneInvalidOperation& ex) {
    EXPECT_EQ(ex.Code(), kDbErrEntDelPrev);
  }
  ExpectChain(l2.addr, {});
  EXPECT_TRUE(eq_lgl_addr(ReadEntity(a[0]).next, a[1]));
  EXPECT_TRUE(eq_lgl_addr(ReadEntity(a[1]).prev, a[0]));
}

TEST_F(EntityStoreTest, RelinkMovesBehindAndTakesGroupEnd) {
  const std::vector<lgl_addr> a = AddLines(l1.addr, 4);
  ent_setgrpendin(&space, a[0], true);
  EntRecord x = ReadEntity(a[0]), y = ReadEntity(a[3]);
  ent_relink(x, y);
  ExpectChain(l1.addr, {a[0], a[3], a[1], a[2]});
  EXPECT_FALSE(ent_isgrpend(&space, a[0]));
  EXPECT_TRUE(ent_isgrpend(&space, a[3]));
  EXPECT_EQ(undo.Count("EntsLinked"), 1);

  // Already behind: only the flags change.
  ent_setgrpendin(&space, a[2], true);
  x = ReadEntity(a[1]);
  y = ReadEntity(a[2]);
  ent_relink(x, y);
  ExpectChain(l1.addr, {a[0], a[3], a[1], a[2]});
  EXPECT_FALSE(ent_isgrpend(&space, a[1]));
  EXPECT_TRUE(ent_isgrpend(&space, a[2]));

  // From another layer: to the position behind the anchor.
  const lgl_addr other = AddLine(l2.addr);
  x = ReadEntity(a[0]);
  y = ReadEntity(other);
  ent_relink(x, y);
  ExpectChain(l1.addr, {a[0], other, a[3], a[1], a[2]});
  ExpectChain(l2.addr, {});
}

TEST_F(EntityStoreTest, GroupsFirstEntityAndNumbers) {
  const std::vector<lgl_addr> a = AddLines(l1.addr, 7);
  ent_setgrpendin(&space, a[1], true);  // group a[2]..a[6]
  EntRecord e = ReadEntity(a[4]);
  ASSERT_TRUE(ent_group(e));
  EXPECT_TRUE(eq_lgl_addr(e.addr, a[2]));
  lyr_endgroup(l1.addr);
  EXPECT_TRUE(ent_isgrpend(&space, a[6]));

  int32_t n = -1;
  lyr_nextgroupno(l1.addr, n);
  EXPECT_EQ(n, 1);
  lyr_groupno(l1.addr, n);
  EXPECT_EQ(n, 1);
  lyr_groupno(lgl_addr{-1, 0}, n);
  EXPECT_EQ(n, 0);
}

TEST_F(EntityStoreTest, UnusedMarkLeavesOtherFlags) {
  const lgl_addr a = AddLine(l1.addr);
  ent_setgrpendin(&space, a, true);
  EntRecord e = ReadEntity(a);
  ent_setunused(e, true);
  int32_t flags;
  std::memcpy(&flags, addrSpcPtr(&space, a, false) + 60, sizeof flags);
  EXPECT_EQ(flags & 3, 3);
  ent_setunused(e, false);
  std::memcpy(&flags, addrSpcPtr(&space, a, false) + 60, sizeof flags);
  EXPECT_EQ(flags & 3, 1);
}

TEST_F(EntityStoreTest, ReadsAndFetches) {
  const lgl_addr a = AddLine(l1.addr, 3.0);
  EntRecord e;
  EXPECT_TRUE(ent_get(e, a, false));
  EXPECT_DOUBLE_EQ(e.line.p1.x, 3.0);
  EXPECT_FALSE(ent_get(e, lgl_addr{-1, 0}, false));
  const lgl_addr gone = AddLine(l1.addr);
  EntRecord g = ReadEntity(gone);
  ASSERT_TRUE(ent_del(g));
  EXPECT_FALSE(ent_get(e, gone, false));  // a released slot
  DbErrQuiet = true;
  try {
    ent_fetch(e, gone);
    FAIL() << "no error raised";
  } catch (const EKorvaneInvalidOperation& ex) {
    EXPECT_EQ(ex.Code(), kDbErrEntFetch);
  }
}

TEST_F(EntityStoreTest, DeletingRemovesSelectionMembership) {
  const std::vector<lgl_addr> a = AddLines(l1.addr, 2);
  EntRecord e = ReadEntity(a[0]);
  ASSERT_TRUE(ssAdd(3, e));
  e = ReadEntity(a[0]);
  ASSERT_TRUE(ent_del(e));
  EXPECT_EQ(ssLength(3), 0);
}

// Adds take a layer's record as the last add left it only while nothing
// else has written it: a write through the layer functions, and a raw
// write into the record's blocks, both show in the next add.
TEST_F(EntityStoreTest, AddAfterOtherWritesOfTheLayerKeepsThem) {
  std::vector<lgl_addr> one = AddLines(l1.addr, 2);
  const lgl_addr other = AddLine(l2.addr);
  one.push_back(AddLine(l1.addr, 2));

  LyrRecord r;
  ASSERT_TRUE(lyr_get(l1.addr, r));
  r.color = 9;
  lyr_put(r);
  one.push_back(AddLine(l1.addr, 3));
  ExpectChain(l1.addr, one);
  ASSERT_TRUE(lyr_get(l1.addr, r));
  EXPECT_EQ(Copy(r.color), 9);

  // The extents straight into the fourth and fifth blocks, as no layer
  // function writes them.
  lgl_addr blocks[5] = {l1.addr};
  for (int i = 1; i < 5; ++i) std::memcpy(&blocks[i], addrSpcPtr(&space, blocks[i - 1], false), sizeof(lgl_addr));
  const point low{-100, -100, -100};
  const double high[3] = {100, 100, 100};
  std::memcpy(addrSpcPtr(&space, blocks[3], true) + 40, &low, sizeof low);
  std::memcpy(addrSpcPtr(&space, blocks[4], true) + 8, high, 2 * sizeof(double));
  std::memcpy(addrSpcPtr(&space, blocks[4], true) + 48, high + 2, sizeof(double));
  one.push_back(AddLine(l1.addr, 4));
  ExpectChain(l1.addr, one);
  ExpectChain(l2.addr, {other});
  ASSERT_TRUE(lyr_get(l1.addr, r));
  const point min = r.extmin, max = r.extmax;
  EXPECT_EQ(min.x, -100.0);
  EXPECT_EQ(min.z, -100.0);
  EXPECT_EQ(max.y, 100.0);
  EXPECT_EQ(max.z, 100.0);
  EXPECT_EQ(Copy(r.color), 9);
}

}  // namespace
}  // namespace krvn
