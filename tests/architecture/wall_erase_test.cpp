// Partial erase of a straight wall: the gap between the two break points
// leaves the wall shorter or split into two walls.
#include "architecture/wall_erase.h"

#include <vector>

#include "architecture/walls.h"
#include "wall_fixture.h"

namespace krvn::test {
namespace {

class WallEraseTest : public WallTest {
 protected:
  // The control lines of the stored walls, in chain order.
  std::vector<std::pair<point, point>> Walls() {
    std::vector<std::pair<point, point>> out;
    for (EntRecord& e : StoredEntities()) {
      if (e.kind != kEntWall) continue;
      auto* w = dynamic_cast<TKVWalls*>(space.objects->ObjectOf(e.addr));
      if (!w || w->points.Count() < 2) continue;
      point a, b;
      w->points.GetPoint(0, a);
      w->points.GetPoint(w->points.Count() - 1, b);
      out.push_back({a, b});
    }
    return out;
  }
  static bool Same(const std::pair<point, point>& s, point a, point b) {
    return samepnt2(s.first, a, 1e-9) && samepnt2(s.second, b, 1e-9);
  }
};

TEST_F(WallEraseTest, AGapInsideSplitsTheWallAndAGapOverAnEndShortensIt) {
  EntRecord e;
  Store({{0, 0, 0}, {1000, 0, 0}}, &e);
  perase_wall(e, {600, 30, 0}, {400, -30, 0}, {0, 0, 0});
  auto w = Walls();
  ASSERT_EQ(w.size(), 2u);
  EXPECT_TRUE(Same(w[0], {0, 0, 0}, {400, 0, 0}));
  EXPECT_TRUE(Same(w[1], {600, 0, 0}, {1000, 0, 0})) << "the piece beyond follows in the chain";

  EntRecord f = ReadEntity(e.addr);
  perase_wall(f, {300, 0, 0}, {-100, 0, 0}, {0, 0, 0});
  w = Walls();
  ASSERT_EQ(w.size(), 2u);
  EXPECT_TRUE(Same(w[0], {300, 0, 0}, {400, 0, 0}));

  // Break points beyond the wall change nothing.
  f = ReadEntity(e.addr);
  perase_wall(f, {-300, 0, 0}, {-100, 0, 0}, {0, 0, 0});
  EXPECT_TRUE(Same(Walls()[0], {300, 0, 0}, {400, 0, 0}));
}

}  // namespace
}  // namespace krvn::test
