// The polygon and slab edit command through the driver (the polygon menu's
// F6, the slab menu's F6): a vertex inserted into a triangle's closing
// edge, a slab's first vertex deleted, an edge toggled twice, and typed
// slope percentages judged by their magnitude.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/incline_settings.h"
#include "support/geometry_expect.h"
#include "views3d/edit3d_fixture.h"
#include "views3d/poly_edit.h"

namespace krvn::test {
namespace {

class PolyEditTest : public Edit3DTest {
 protected:
  EntRecord Triangle(double x = 0) {
    EntRecord e;
    EntInitDefault(e, kEntPolygon, 0);
    e.poly.nverts = 3;
    const point v[3] = {{x, 0, 0}, {x + 100, 0, 0}, {x + 100, 100, 0}};
    for (int i = 0; i < 3; ++i) SetPolyVert(e, i, v[i]);
    EntPolygon p = e.poly;
    for (int i = 0; i < 3; ++i) p.edgeflags[i] = 1;
    e.poly = p;
    AddEntity(e, layer.addr);
    return e;
  }
  static EntRecord Reread(lgl_addr a) {
    EntRecord r;
    EXPECT_TRUE(ent_get(r, a, false));
    return r;
  }
  static uint8_t Flag(const EntRecord& e, int i) {
    const EntPolygon p = e.poly;
    return p.edgeflags[i];
  }
};

TEST_F(PolyEditTest, InsertingIntoTheClosingEdgeOfATriangleMakesTheNewPointVertexFour) {
  const EntRecord tri = Triangle();
  const std::string before = Model();
  OpenPolygons(6);
  ASSERT_TRUE(StateOnStack(kMenuPolyEdit3D));
  FnKey(1);          // insert
  Click(50, 50);     // on edge 3, vertex 3 to vertex 1
  Click(40, 60);     // the new point
  const EntRecord e = Reread(tri.addr);
  ASSERT_EQ(Copy(e.poly.nverts), 4);
  EXPECT_POINT_NEAR(PolyVert(e, 3), (point{40, 60, 0}), 1e-9);
  EXPECT_POINT_NEAR(PolyVert(e, 2), (point{100, 100, 0}), 1e-9);
  EXPECT_EQ(Flag(e, 3), 1) << "the new edge back to vertex 1 shows";
  ExpectModelUndoRedo(before, Model());
}

TEST_F(PolyEditTest, DeletingASlabsFirstVertexKeepsItsExtrusionAndATriangleKeepsAll) {
  const lgl_addr slab = Slab(0, 0, 100);
  const EntRecord tri = Triangle(300);
  const EntRecord old = Reread(slab);
  const point top0 = PolyTop(old), v0 = PolyVert(old, 0);
  OpenSlabs(6);
  FnKey(2);     // delete
  Click(0, 0);  // vertex 1 of the slab
  const EntRecord e = Reread(slab);
  ASSERT_EQ(Copy(e.poly.nverts), 3);
  const point top = PolyTop(e), v1 = PolyVert(e, 0);
  EXPECT_POINT_NEAR((point{top.x - v1.x, top.y - v1.y, top.z - v1.z}),
                    (point{top0.x - v0.x, top0.y - v0.y, top0.z - v0.z}), 1e-9);
  Click(300, 0);  // vertex 1 of the triangle: three vertices stay
  EXPECT_EQ(Copy(Reread(tri.addr).poly.nverts), 3);
}

TEST_F(PolyEditTest, AnEdgeToggledTwiceIsAsItWas) {
  const EntRecord tri = Triangle();
  OpenPolygons(6);
  FnKey(5);
  Click(50, 0);  // edge 1
  EXPECT_EQ(Flag(Reread(tri.addr), 0), 0);
  Click(50, 0);
  EXPECT_EQ(Flag(Reread(tri.addr), 0), 1);
}

TEST_F(PolyEditTest, ASlopePercentageIsJudgedByItsMagnitudeAndStoredAsTyped) {
  SetSavevarSlopePercent(8);
  OpenPolygons(6);
  FnKey(12);  // Shift+F2: the slope menu
  FnKey(15);  // Shift+F5: percent
  EXPECT_TRUE(SavevarSlopeByPercent());
  for (const char* bad : {"0", "5701"}) {
    SCOPED_TRACE(bad);
    FnKey(11);  // Shift+F1: the value
    const size_t seen = Errors().size();
    TypeInField(bad);
    const std::vector<int> errors = Errors();
    EXPECT_NE(std::find(errors.begin() + static_cast<std::ptrdiff_t>(seen), errors.end(), kMsgEditPercentRange),
              errors.end());
    EXPECT_DOUBLE_EQ(SavevarSlopePercent(), 8.0);
    TypeInField("-20");  // the value is asked again
    EXPECT_DOUBLE_EQ(SavevarSlopePercent(), -20.0);
    SetSavevarSlopePercent(8);
  }
}

// A polygon holds up to 256 vertices: a 255-vertex one takes one more, and
// at 256 the insertion is refused with the polygon unchanged.
TEST_F(PolyEditTest, InsertionFillsAPolygonUpTo256VerticesAndNoFurther) {
  EntRecord e;
  EntInitDefault(e, kEntPolygon, 0);
  e.poly.nverts = 255;
  for (int i = 0; i < 255; ++i) {
    const double a = 2 * 3.141592653589793 * i / 255;
    SetPolyVert(e, i, point{1000 * std::cos(a), 1000 * std::sin(a), 0});
  }
  AddEntity(e, layer.addr);
  ASSERT_TRUE(PolyInsertVertex(e, point{990, 10, 0}, 1));
  EXPECT_EQ(Copy(Reread(e.addr).poly.nverts), 256);
  EXPECT_FALSE(PolyInsertVertex(e, point{980, 20, 0}, 1));
  EXPECT_EQ(Copy(Reread(e.addr).poly.nverts), 256);
}

}  // namespace
}  // namespace krvn::test
