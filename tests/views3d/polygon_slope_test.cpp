// A polygon's or slab's slope set while its lowest or highest horizontal
// edge stays: heights rescaled about it, plan positions kept.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "database/entity_init.h"
#include "database/entity_record.h"
#include "views3d/polygon_slope.h"

namespace krvn {
namespace {

// A 100 x 50 rectangle whose corners have the given heights.
EntRecord Rect(std::vector<double> z, int32_t kind = kEntPolygon) {
  EntRecord e;
  ent_init(e, kind);
  EntPolygon p = e.poly;
  p.nverts = 4;
  const double xy[4][2] = {{0, 0}, {0, 50}, {100, 50}, {100, 0}};
  for (int i = 0; i < 4; ++i) p.verts[i] = point{xy[i][0], xy[i][1], z[static_cast<size_t>(i)]};
  p.isslab = kind == kEntSlab ? 1 : 0;
  e.poly = p;
  return e;
}

std::vector<double> Heights(const EntRecord& e) {
  const EntPolygon p = e.poly;
  std::vector<double> z;
  const int32_t n = p.nverts;
  for (int i = 0; i < n; ++i) z.push_back(double{p.verts[i].z});
  return z;
}

TEST(PolygonSlopeTest, TheKeptEdgeStaysAndTheOthersFollowTheSlope) {
  struct Case {
    bool keepHigh;
    double slope;
    std::vector<double> after;
  };
  // Corners at 0, 0, 10, 10 over a run of 100: slope 0.1.
  const Case cases[] = {
      {false, 0.5, {0, 0, 50, 50}},
      {true, 0.5, {-40, -40, 10, 10}},
      {false, -0.1, {0, 0, -10, -10}},  // tilted the other way
  };
  for (const Case& c : cases) {
    EntRecord e = Rect({0, 0, 10, 10});
    EXPECT_TRUE(PolySetSlope(e, c.keepHigh, false, c.slope));
    const std::vector<double> z = Heights(e);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(z[i], c.after[i], 1e-9) << c.keepHigh << " " << c.slope << " " << i;
    const EntPolygon p = e.poly;
    EXPECT_DOUBLE_EQ(double{p.verts[2].x}, 100.0);  // plan positions kept
  }
}

TEST(PolygonSlopeTest, FlatVerticalAndEdgelessPolygonsKeepTheirShape) {
  // Flat: no slope to scale; true, nothing changes.
  EntRecord flat = Rect({0, 0, 0, 0});
  EXPECT_TRUE(ent_hashorizedge(flat));
  EXPECT_TRUE(PolySetSlope(flat, false, false, 0.5));
  EXPECT_EQ(Heights(flat), (std::vector<double>{0, 0, 0, 0}));
  // No two neighbours at one height: false.
  EntRecord twisted = Rect({0, 5, 10, 20});
  EXPECT_FALSE(ent_hashorizedge(twisted));
  EXPECT_FALSE(PolySetSlope(twisted, false, false, 0.5));
  EXPECT_EQ(Heights(twisted), (std::vector<double>{0, 5, 10, 20}));
  // Heights within half a unit count as one level.
  EXPECT_TRUE(ent_hashorizedge(Rect({0, 0.4, 10, 20})));
  // Other kinds have no horizontal edge to keep.
  EntRecord line;
  ent_init(line, kEntLine);
  EXPECT_FALSE(PolySetSlope(line, false, false, 0.5));
}

TEST(PolygonSlopeTest, ASlabsTopFollowsAtItsThickness) {
  EntRecord slab = Rect({0, 0, 10, 10}, kEntSlab);
  EntPolygon p = slab.poly;
  p.top = point{0, 0, 20};  // vertex 1 raised: a vertical extrusion of 20
  slab.poly = p;
  ASSERT_TRUE(PolySetSlope(slab, false, false, 0.5));
  p = slab.poly;
  EXPECT_NEAR(double{p.top.x}, 0.0, 1e-9);
  EXPECT_NEAR(double{p.top.z}, 20.0, 1e-9);
}

}  // namespace
}  // namespace krvn
