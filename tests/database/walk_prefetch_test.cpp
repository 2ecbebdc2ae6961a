#include <algorithm>
#include <vector>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

// A walk asks for the entity after the one it reads from what the stored
// block says, before it reads it: the blocks it asked for may by then be
// freed, rewritten, moved to another chain or on a page another frame
// took. What it reads must be what the drawing holds when it gets there.
class WalkPrefetchTest : public test::DrawingTest {
 protected:
  static constexpr int kLayers = 3;
  static constexpr int kLines = 300;

  void SetUp() override {
    // Few frames, so that the pages a walk meets are loaded anew as it goes.
    SetPageFramesPerSpace(4);
    DrawingTest::SetUp();
    for (int l = 0; l < kLayers; ++l) layers.push_back(NewLayer().addr);
    // Round robin over the layers: each chain strides over the pages.
    for (int i = 0; i < kLines; ++i) {
      EntRecord e;
      ent_init(e, kEntLine);
      e.line.p1 = point{static_cast<double>(i), 0, 0};
      e.line.p2 = point{static_cast<double>(i), 1, 0};
      AddEntity(e, layers[static_cast<size_t>(i % kLayers)]);
      addrs.push_back(e.addr);
    }
  }

  void TearDown() override {
    DrawingTest::TearDown();
    SetPageFramesPerSpace(0);
  }

  // Walks every layer; before the entity at position n of the walk is read,
  // change(n) may write the drawing. The x of each line read, in order.
  template <typename Change>
  std::vector<int> WalkXs(Change change) {
    ModeRecord m;
    mode_init(m);
    mode_lyr(m, kWalkAllLayers);
    std::vector<int> xs;
    lgl_addr a;
    EntRecord e;
    int n = 0;
    for (ent_first(a, m); !isnil(a) && n < 2 * kLines; ++n) {
      change(n);
      if (!ent_get(e, a, false)) break;
      ent_next(a, e, m);
      xs.push_back(static_cast<int>(e.line.p1.x));
    }
    return xs;
  }

  // The lines the walk should read: layer by layer, in the order added.
  std::vector<int> Expected(const std::vector<bool>& gone) const {
    std::vector<int> xs;
    for (int l = 0; l < kLayers; ++l)
      for (int i = l; i < kLines; i += kLayers)
        if (!gone[static_cast<size_t>(i)]) xs.push_back(i);
    return xs;
  }

  void Delete(int i) {
    EntRecord e = ReadEntity(addrs[static_cast<size_t>(i)]);
    ASSERT_TRUE(ent_del(e));
  }

  std::vector<lgl_addr> layers;
  std::vector<lgl_addr> addrs;
};

TEST_F(WalkPrefetchTest, AWalkReadsEveryLineAcrossChainEnds) {
  // Each chain's end is followed by the next layer's first entity.
  EXPECT_EQ(WalkXs([](int) {}), Expected(std::vector<bool>(kLines, false)));
}

TEST_F(WalkPrefetchTest, EntitiesFreedOrMovedAheadOfTheWalkAreNotRead) {
  // Line 3k of the first layer is the walk's k-th. Before the 10th (x 30)
  // is read, the walk has asked for it; the next one (x 33) is deleted now,
  // 36 is moved to the second layer's end and 39 rewritten.
  std::vector<bool> gone(kLines, false);
  gone[33] = true;
  gone[36] = true;
  std::vector<int> want = Expected(gone);
  // The moved line ends the second layer's chain, the rewritten one reads
  // its new x.
  const auto at = std::find(want.begin(), want.end(), 298);  // the last line of layer 1 (298 = 3*99+1)
  ASSERT_NE(at, want.end());
  want.insert(at + 1, 36);
  std::replace(want.begin(), want.end(), 39, 1039);
  const std::vector<int> xs = WalkXs([&](int n) {
    if (n != 10) return;
    Delete(33);
    EntRecord moved = ReadEntity(addrs[36]);
    moved.layer = layers[1];
    ASSERT_TRUE(ent_update(moved));
    EntRecord e = ReadEntity(addrs[39]);
    e.line.p1.x = 1039;
    ASSERT_TRUE(ent_update(e));
  });
  EXPECT_EQ(xs, want);
}

}  // namespace
}  // namespace krvn
