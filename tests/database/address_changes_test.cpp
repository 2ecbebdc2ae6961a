#include "database/address_changes.h"

#include <string>
#include <vector>

#include "support/krvn_test.h"

namespace krvn {
namespace {

const lgl_addr A{1, 64};
const lgl_addr B{2, 128};
const lgl_addr C{3, 192};
const lgl_addr D{4, 256};

bool Same(lgl_addr x, lgl_addr y) { return eq_lgl_addr(x, y); }

class AddressChangesTest : public test::KrvnTest {
 protected:
  TAddressChanges log;
};

// The list: 0 stop, 1 delete of A, 2 stop.
TEST_F(AddressChangesTest, ADeletedObjectFollowsItsAddressesThroughUndoAndRedo) {
  // Undo of the deletion (at index 1) re-creates the object at B; the
  // records from 0 to 1 reach it.
  log.Add(A, B, false, 0, 1);
  EXPECT_TRUE(Same(log.Resolve(A, 0), B));
  EXPECT_TRUE(Same(log.Resolve(A, 1), B));
  EXPECT_TRUE(Same(log.Resolve(A, 2), A));  // a later record meant another object
  EXPECT_TRUE(Same(log.Resolve(C, 1), C));
  lgl_addr nil{};
  setnil(nil);
  EXPECT_TRUE(isnil(log.Resolve(nil, 1)));
  EXPECT_EQ(log.shortenedCount, 0);

  // Redo deletes it again through the log: the change is discarded.
  log.NoteRemoved(B, 1, true);
  EXPECT_EQ(log.Count(), 0u);
  EXPECT_TRUE(Same(log.Resolve(A, 1), A));

  // Undo again: a new change maps the first address to the newest one.
  log.Add(A, C, false, 0, 1);
  EXPECT_TRUE(Same(log.Resolve(A, 1), C));
}

// The list: 0 stop, 1 add (A), 2 stop, 3 change, 4 stop.
TEST_F(AddressChangesTest, ARecordMadeAfterARedoReachesTheObjectThroughAnAddedLife) {
  // Undo removed A (no change exists yet), redo re-added it at B; the change
  // covers the redo's record to the end of the list and is shortened.
  log.NoteRemoved(A, 1, false);
  log.Add(A, B, true, 2, 1);
  ASSERT_EQ(log.Count(), 1u);
  EXPECT_TRUE(log.At(0).shortened);
  EXPECT_EQ(log.shortenedCount, 1);
  // The change record at index 3 was made holding B.
  EXPECT_TRUE(Same(log.Resolve(B, 3), B));

  // Undo twice: the add's undo at index 1 finds the object (A maps to B) and
  // removes it.
  EXPECT_TRUE(Same(log.Resolve(A, 1), B));
  log.NoteRemoved(B, 1, false);
  EXPECT_TRUE(isnil(log.At(0).newAddr));
  EXPECT_TRUE(Same(log.At(0).deadAddr, B));
  EXPECT_TRUE(isnil(log.Resolve(A, 1)));  // removed again: nothing to fetch

  // Redo twice: re-added at C; the change merges and gains a life for B.
  log.Add(A, C, true, 4, 1);
  ASSERT_EQ(log.Count(), 1u);
  const TAddressChange& c = log.At(0);
  ASSERT_EQ(c.lives.size(), 2u);
  EXPECT_TRUE(Same(c.lives[1].oldAddr, B));
  EXPECT_EQ(c.lives[1].endIndex, 4u);
  EXPECT_TRUE(Same(log.Resolve(B, 3), C));
  EXPECT_TRUE(Same(log.Resolve(A, 1), C));
  EXPECT_TRUE(Same(log.Resolve(A, 3), A));  // A's life ended at 2
}

TEST_F(AddressChangesTest, DiscardingTheRedoTailCutsLivesBack) {
  log.Add(A, B, true, 6, 2);  // covers 2..6
  log.Add(C, D, true, 3, 1);  // covers 1..3
  log.TrimAfter(4);
  ASSERT_EQ(log.Count(), 2u);
  EXPECT_EQ(log.At(0).LastEnd(), 4u);
  EXPECT_EQ(log.At(1).LastEnd(), 3u);  // already below: untouched
  EXPECT_TRUE(Same(log.Resolve(A, 5), A));
  EXPECT_TRUE(Same(log.Resolve(A, 4), B));

  // A cut to before a change's start removes its lives, and the change.
  log.TrimAfter(1);
  ASSERT_EQ(log.Count(), 1u);
  EXPECT_TRUE(Same(log.At(0).newAddr, D));
  log.TrimAfter(0);
  EXPECT_EQ(log.Count(), 0u);
  EXPECT_EQ(log.shortenedCount, 0);
}

TEST_F(AddressChangesTest, ANewDeletionEndsAShortenedChange) {
  // Nothing happens while no change is shortened.
  log.Add(A, B, false, 0, 3);
  log.NoteDeleted(B, 5);
  EXPECT_TRUE(Same(log.At(0).newAddr, B));

  log.Add(C, D, true, 4, 2);  // shortened, 2..4
  log.NoteDeleted(D, 7);
  const TAddressChange& c = log.At(1);
  ASSERT_EQ(c.lives.size(), 2u);
  EXPECT_TRUE(Same(c.lives[1].oldAddr, D));
  EXPECT_EQ(c.lives[1].endIndex, 7u);
  EXPECT_TRUE(isnil(c.newAddr));
  EXPECT_TRUE(Same(c.deadAddr, D));
}

TEST_F(AddressChangesTest, AChangeToTheSameAddressIsNotLogged) {
  log.Add(A, A, false, 0, 2);
  EXPECT_EQ(log.Count(), 0u);
}

TEST_F(AddressChangesTest, TheWindowShowsOneNumberedLinePerLife) {
  log.Add(A, B, false, 0, 1);
  log.Add(C, D, true, 3, 2);
  log.NoteDeleted(D, 5);
  log.Add(C, B, true, 3, 2);  // merges: D gets a life, the change now names B
  const std::vector<std::string> lines = log.ShowIn();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "1: Changed address from (1, 64) to (2, 128), lifespan: 0 to 1");
  EXPECT_EQ(lines[1], "2: SHORTENED* : Changed address from (3, 192) to (2, 128), lifespan: 2 to 3");
  EXPECT_EQ(lines[2], "2: -------------Changed address from (4, 256) to (2, 128), lifespan: 4 to 5");
}

}  // namespace
}  // namespace krvn
