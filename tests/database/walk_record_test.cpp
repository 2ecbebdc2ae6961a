#include <functional>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

// A walk decides where to go from what it reads of the stored entities;
// the caller reads the entity it is handed afterwards. Whatever was written
// in between is what the caller must see.
class WalkRecordTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    layer = NewLayer();
    // Lines around boxes, so that a plain walk both learns runs and ends
    // them at an entity of another kind.
    for (int i = 0; i < 6; ++i) {
      EntRecord e;
      const bool box = i == 2 || i == 3;
      ent_init(e, box ? kEntBox : kEntLine);
      const double x = i * 100.0;
      if (box) {
        EntBox b{};
        b.corners[0] = point{x, 0, 0};
        b.corners[1] = point{x + 10, 0, 0};
        b.corners[2] = point{x, 10, 0};
        b.corners[3] = point{x, 0, 10};
        e.box = b;
      } else {
        e.line.p1 = point{x, 0, 0};
        e.line.p2 = point{x + 5, 5, 0};
      }
      ASSERT_TRUE(ent_add2lyr(e, StateRec.props, layer.addr));
      addrs.push_back(e.addr);
    }
  }

  int IndexOf(lgl_addr a) const {
    for (size_t i = 0; i < addrs.size(); ++i)
      if (eq_lgl_addr(addrs[i], a)) return static_cast<int>(i);
    return -1;
  }

  // Walks the layer; before each entity is read, change(i) may write the
  // drawing. Gives the colours read, in walk order.
  std::vector<int> WalkColours(const std::function<void(int next)>& change) {
    ModeRecord m;
    mode_init(m);
    mode_1lyr(m, layer.addr);
    std::vector<int> seen;
    lgl_addr a;
    EntRecord e;
    int guard = 0;
    for (ent_first(a, m); guard++ < 20;) {
      if (change && !isnil(a)) change(IndexOf(a));
      if (!ent_get(e, a, false)) break;
      ent_next(a, e, m);
      const int32_t colour = e.color;
      seen.push_back(colour);
    }
    return seen;
  }

  void SetColour(int i, int colour) {
    EntRecord e;
    ASSERT_TRUE(ent_get(e, addrs[static_cast<size_t>(i)], false));
    e.color = static_cast<int16_t>(colour);
    ASSERT_TRUE(ent_update(e));
  }

  LyrRecord layer;
  std::vector<lgl_addr> addrs;
};

TEST_F(WalkRecordTest, TheCallerReadsWhatWasWrittenAfterTheStep) {
  // Twice: the second walk goes over what the first one learnt.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    // Each entity changed between the step that found it and its read.
    const std::vector<int> seen = WalkColours([&](int next) { SetColour(next, 10 * round + next); });
    ASSERT_EQ(seen.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], 10 * round + i);
  }
  // A write elsewhere in between (the entity after the next one) is seen
  // when the walk comes to it.
  const std::vector<int> seen = WalkColours([&](int next) {
    if (next + 1 < 6) SetColour(next + 1, 50 + next + 1);
  });
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0], 20);
  for (int i = 1; i < 6; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], 50 + i);
}

}  // namespace
}  // namespace krvn
