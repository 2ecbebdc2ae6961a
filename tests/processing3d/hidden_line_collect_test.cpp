// The collection pass of one tile: what it stores of a drawing's faces and
// edges, read back from the store.
#include "processing3d/hidden_line/hide_collect.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "database/entity_init.h"
#include "database/entity_voids.h"
#include "database/iteration_modes.h"
#include "database/settings_defaults.h"
#include "processing3d/hidden_line/hide_settings.h"
#include "processing3d/hidden_line/hide_store.h"
#include "processing3d/tessellation/tess_contract.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

class HideCollectTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    SvApplyDefaults(Sv, Savevar);
    layer = UseLayer().addr;
  }
  void TearDown() override {
    hide_tmp_close();
    HideUseClipCube = 0;
    DrawingTest::TearDown();
  }
  EntRecord Polygon(const std::vector<point>& pts, const std::vector<uint8_t>& flags) {
    EntRecord e;
    ent_init(e, kEntPolygon);
    EntPolygon p = e.poly;
    p.nverts = static_cast<int32_t>(pts.size());
    for (size_t k = 0; k < pts.size(); ++k) {
      p.verts[k] = pts[k];
      p.edgeflags[k] = flags.empty() ? 1 : flags[k];
    }
    p.top = pts[0];
    e.poly = p;
    AddEntity(e, layer);
    return e;
  }
  // Runs the pass over the layer's entities in a 2000 x 2000 rectangle.
  void Collect() {
    ModeRecord m;
    mode_init(m);
    mode_1lyr(m, layer);
    ASSERT_TRUE(hide_tmp_open(m));
    hide_collect(m, 0, 0, true, ViewBoxRec{1000, -1000, 1000, -1000}, 1);
  }
  // The faces of the store, newest group first.
  std::vector<HideItem> Faces() {
    std::vector<HideItem> out;
    HideGroupView g;
    for (lgl_addr ga = SvHideFaceGroups(); !isnil(ga) && HideReadGroup(ga, g); ga = g.next) {
      HideItem it;
      for (lgl_addr a = g.firstItem; !isnil(a) && HideReadItem(a, it, true); a = it.next) out.push_back(it);
    }
    return out;
  }

  lgl_addr layer{-1, 0};
};

// Each edge flag stays on the edge it belonged to, whatever the winding.
TEST_F(HideCollectTest, AClockwiseFaceIsStoredCounterClockwiseWithItsEdgeFlags) {
  // Clockwise in plan: left side up, top to the right, right side down,
  // bottom back; the top edge is not drawn.
  Polygon({{-96, -96, 0}, {-96, 96, 0}, {96, 96, 0}, {96, -96, 0}}, {1, 0, 1, 1});
  Collect();
  const std::vector<HideItem> faces = Faces();
  ASSERT_EQ(faces.size(), 1u);
  const HideItem& f = faces[0];
  ASSERT_EQ(+f.count, 4);
  const point expected[4] = {{-96, -96, 0}, {96, -96, 0}, {96, 96, 0}, {-96, 96, 0}};
  const uint8_t flags[4] = {1, 1, 0, 1};  // bottom, right, top, left
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(+f.verts[k].x, expected[k].x) << k;
    EXPECT_EQ(+f.verts[k].y, expected[k].y) << k;
    EXPECT_EQ(+f.edges[k], flags[k]) << k;
  }
  EXPECT_EQ(+f.facing, 1);
  EXPECT_EQ(+f.convex, 1);
  EXPECT_GE(+f.plane[2], 0);
}

// A slab's cap comes after the outlines of its voids (in the view-dependent
// tessellation the hidden-line command asks for): they become the cap's
// cut-outs, and the faces of its sides have none.
TEST_F(HideCollectTest, TheVoidsOfASlabBecomeTheCutOutsOfItsCap) {
  EntRecord slab;
  ent_init(slab, kEntSlab);
  EntPolygon p = slab.poly;
  const point v[4] = {{-96, -96, 0}, {96, -96, 0}, {96, 96, 0}, {-96, 96, 0}};
  p.nverts = 4;
  for (int k = 0; k < 4; ++k) {
    p.verts[k] = v[k];
    p.edgeflags[k] = 1;
  }
  p.top = point{-96, -96, 24};
  p.isslab = 1;
  slab.poly = p;
  AddEntity(slab, layer);
  EntRecord hole;
  std::memset(&hole, 0, sizeof hole);
  const point h[4] = {{-32, -32, 0}, {32, -32, 0}, {32, 32, 0}, {-32, 32, 0}};
  hole.poly.nverts = 4;
  for (int k = 0; k < 4; ++k) {
    hole.poly.verts[k] = h[k];
    hole.poly.edgeflags[k] = 1;
  }
  ASSERT_TRUE(void_add(slab, hole));
  // As the hidden-line command tessellates.
  ViewDependentTess = 1;
  Collect();
  ViewDependentTess = 0;
  int withCuts = 0;
  for (const HideItem& f : Faces()) {
    if (isnil(f.cuts)) continue;
    ++withCuts;
    HideItem cut;
    ASSERT_TRUE(HideReadCut(f.cuts, cut));
    EXPECT_EQ(+cut.count, 4);
    EXPECT_TRUE(isnil(cut.next));
    for (int k = 0; k < cut.count; ++k) EXPECT_EQ(std::fabs(cut.verts[k].x), 32);
  }
  EXPECT_EQ(withCuts, 1);
}

TEST_F(HideCollectTest, AFaceSeenEdgeOnIsStoredNotFacing) {
  Polygon({{0, -50, 0}, {0, 50, 0}, {0, 50, 100}, {0, -50, 100}}, {});
  Collect();
  const std::vector<HideItem> faces = Faces();
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(+faces[0].facing, 0);
}

// A face of many vertices partly inside the clip cube keeps every vertex
// the cut leaves (the tessellators hand over faces of up to 256).
TEST(HideCubeClipTest, AFaceOfManyVerticesIsCutWhole) {
  std::vector<point> ring;
  for (int k = 0; k < 240; ++k) {
    const double a = 2 * M_PI * k / 240;
    // Relative to the cube's corner at (-1000, -1000, -1000); the cube
    // reaches x = 0 of the ring.
    ring.push_back(point{1000 + 100 * std::cos(a), 1000 + 100 * std::sin(a), 1000});
  }
  HideCubeClip(ring, point{1000, 2000, 2000}, false);
  EXPECT_GE(ring.size(), 121u) << "half the ring and the points of the cut";
  EXPECT_LE(ring.size(), 123u);
  for (const point& p : ring) EXPECT_LE(+p.x, 1000.12);
}

TEST_F(HideCollectTest, AnEntityBesideTheTileIsNotTessellatedForIt) {
  EntRecord e;
  ent_init(e, kEntLine3D);
  e.line.p1 = point{5000, 0, 0};
  e.line.p2 = point{5100, 0, 0};
  AddEntity(e, layer);
  Collect();
  EXPECT_EQ(SvHideEntDone(), 1);
  EXPECT_TRUE(isnil(SvHideEdgeGroups()));
  EXPECT_EQ(SvHideItemTotal(), 0);
}

}  // namespace
}  // namespace krvn
