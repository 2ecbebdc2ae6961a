#include <cstdint>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

class PageUseTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
  }
  // Pages the store holds after n lines go round-robin to the given
  // number of layers, beyond those it held before.
  int32_t PagesFor(int layers, int n) {
    const std::vector<lgl_addr> addrs = test::NumberedLayers(layers);
    if (addrs.size() != static_cast<size_t>(layers)) return -1;
    const int32_t before = space.pagesMade;
    for (int k = 0; k < n; ++k) {
      EntRecord e;
      ent_init(e, kEntLine);
      e.line.p2 = point{1.0 + k, 1.0, 0};
      EXPECT_TRUE(ent_add2lyr(e, StateRec.props, addrs[static_cast<size_t>(k % layers)]));
    }
    return space.pagesMade - before;
  }
};

// A drawing whose lines go to many layers in turn fills its pages as one
// drawn on a single layer does: linking each line behind its layer's last
// one loads pages all over the store, and that must not leave pages half
// used (a short line takes five blocks, about 330 bytes of pages), with
// the default ring of frames or a ring too small to hold the pages the
// links touch.
TEST_F(PageUseTest, LinesOverManyLayersFillPagesAsOverOne) {
  for (const int32_t frames : {0, 4}) {
    SCOPED_TRACE(frames);
    addrSpcClose(&space, false, false);
    stream.Clear();
    SetPageFramesPerSpace(frames);
    ASSERT_TRUE(addrSpcCreate("drawing", &space, &stream));
    SetActiveAddrSpace(&space);
    const int n = 20000;
    const int32_t one = PagesFor(1, n);
    const int32_t many = PagesFor(100, n);
    EXPECT_LE(many, one + one / 50 + 1);
    EXPECT_LE(static_cast<int64_t>(many) * kPageSize / n, 400);
  }
  SetPageFramesPerSpace(0);
}

}  // namespace
}  // namespace krvn
