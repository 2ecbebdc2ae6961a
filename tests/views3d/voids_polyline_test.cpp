// The 3D voids command through the driver (the slab menu's F5): voids added
// from a selection, the host among the candidates, a void released as a
// slab of its own. Polygons and slabs turned into polylines in their plane,
// and the re-slope of a built record kept off outlines without a slope.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "database/entity_voids.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "draw2d/incline_builder.h"
#include "support/geometry_expect.h"
#include "views3d/edit3d_fixture.h"
#include "views3d/poly_to_polyline.h"
#include "views3d/voids_command.h"

namespace krvn::test {
namespace {

class Voids3DTest : public Edit3DTest {
 protected:
  void SetUp() override {
    Edit3DTest::SetUp();
    SetVoidMode3D(0);
    SetSavevarPickBoxHalfSize(5);  // the pick aperture, in pixels
  }
  EntRecord Square(int32_t kind, double x, double y, double side, double z = 0, int32_t colour = 1,
                   int32_t ltype = 1) {
    EntRecord e;
    EntInitDefault(e, kind, 0);
    e.poly.nverts = 4;
    e.poly.isslab = kind == kEntSlab ? 1 : 0;
    e.poly.closed = 1;
    const point v[4] = {{x, y, z}, {x + side, y, z}, {x + side, y + side, z}, {x, y + side, z}};
    for (int i = 0; i < 4; ++i) SetPolyVert(e, i, v[i]);
    SetPolyTop(e, kind == kEntSlab ? point{x, y, z + 20} : point{0, 0, 0});
    AddEntity(e, layer.addr);
    // The store gives the current properties; the host's own come after.
    e.color = colour;
    e.ltype = ltype;
    EXPECT_TRUE(ent_update(e));
    return e;
  }
  static EntRecord Reread(const EntRecord& e) { return Reread(Copy(e.addr)); }
  static EntRecord Reread(lgl_addr a) {
    EntRecord r;
    EXPECT_TRUE(ent_get(r, a, false));
    return r;
  }
  static bool Present(const EntRecord& e) {
    for (const EntRecord& s : Stored())
      if (eq_lgl_addr(s.addr, e.addr)) return true;
    return false;
  }
};

TEST_F(Voids3DTest, ASelectedPolygonBecomesAVoidAndAReleasedVoidASlabOfTheHostsProperties) {
  StateRec.props.color = 1;
  StateRec.props.ltype = 1;
  const EntRecord host = Square(kEntSlab, 0, 0, 100, 0, 5, 2);
  const EntRecord hole = Square(kEntPolygon, 40, 40, 20);
  OpenSlabs(5);
  ASSERT_EQ(Waiting(), kMenuVoids3D);
  Click(0, 50);  // the host, by its edge
  Window(30, 30, 70, 70);
  EXPECT_EQ(void_count(Reread(host)), 1);
  EXPECT_FALSE(Present(hole)) << "the candidate is now the void";

  FnKey(10);  // release
  EXPECT_EQ(VoidMode3D(), 2);
  Click(40, 50);  // the void, by its edge
  EXPECT_EQ(void_count(Reread(host)), 0);
  std::vector<EntRecord> slabs;
  for (const EntRecord& e : OfKind(kEntSlab))
    if (!eq_lgl_addr(e.addr, host.addr)) slabs.push_back(e);
  ASSERT_EQ(slabs.size(), 1u);
  const EntRecord& freed = slabs[0];
  EXPECT_EQ(+freed.kind, kEntSlab);
  EXPECT_EQ(Copy(freed.color), 5);
  EXPECT_EQ(Copy(freed.ltype), 2);
  EXPECT_TRUE(eq_lgl_addr(Copy(freed.layer), SavevarCurrentLayer()));
  EXPECT_EQ(Copy(freed.poly.nverts), 4);
}

TEST_F(Voids3DTest, TheHostAmongTheCandidatesAddsNothing) {
  const EntRecord host = Square(kEntPolygon, 0, 0, 100);
  const std::string before = Model();
  OpenPolygons(5);
  Click(0, 50);
  Window(-10, -10, 110, 110);  // the host alone
  EXPECT_EQ(void_count(Reread(host)), 0);
  EXPECT_TRUE(Present(host));
  Exit();  // leaves the host
  Exit();  // leaves the command
  EXPECT_FALSE(StateOnStack(kMenuVoids3D));
  EXPECT_EQ(Model(), before);
}

// A candidate is deleted only once it is a void: when the host takes no
// void (here a host that cannot hold voids), the candidate stays whole.
TEST_F(Voids3DTest, ACandidateThatCannotBecomeAVoidIsKept) {
  EntRecord host = Reread(Line3D({0, 0, 0}, {100, 0, 0}));
  EntRecord hole = Square(kEntPolygon, 40, 40, 20);
  int32_t count = 0;
  void_absorb(host, hole, count);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(Present(hole));
  EXPECT_EQ(Copy(Reread(hole).poly.nverts), 4);
}

TEST_F(Voids3DTest, ASlabWhoseTopLiesAboveItsPlaneBecomesAPolylineOfThatThickness) {
  const EntRecord slab = Square(kEntSlab, 0, 0, 100);
  ASSERT_TRUE(PolyToPolyline(Reread(slab)));
  std::vector<EntRecord> lines = OfKind(kEntPolyline);
  ASSERT_EQ(lines.size(), 1u);
  const EntPolyline p = lines[0].pline;
  EXPECT_EQ(+p.closed, 1);
  EXPECT_NEAR(p.z2 - p.z1, 20.0, 1e-9);
}

// A tilted polygon with two voids: one closed polyline whose own matrix
// takes its vertices back onto the polygon's, with two voids.
TEST_F(Voids3DTest, ATiltedPolygonWithTwoVoidsGivesOnePolylineInItsPlaneWithTwoVoids) {
  EntRecord e;
  EntInitDefault(e, kEntPolygon, 0);
  e.poly.nverts = 4;
  const point v[4] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 100}, {0, 100, 100}};
  for (int i = 0; i < 4; ++i) SetPolyVert(e, i, v[i]);
  AddEntity(e, layer.addr);
  for (double x : {20.0, 60.0}) {
    EntRecord hole = e;
    const point h[3] = {{x, 20, 20}, {x + 10, 20, 20}, {x, 30, 30}};
    hole.poly.nverts = 3;
    for (int i = 0; i < 3; ++i) SetPolyVert(hole, i, h[i]);
    ASSERT_TRUE(void_add(e, hole));
  }
  ASSERT_TRUE(PolyToPolyline(Reread(e)));
  const std::vector<EntRecord> lines = OfKind(kEntPolyline);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(plvoid_count(lines[0]), 2);
  const mat4 m = Copy(lines[0].matrix);
  const EntPolyline p = lines[0].pline;
  std::vector<point> back;
  for (const PvertRecord& pv : polyvert_readchain(ActiveAddrSpace(), p.vfirst)) {
    point q;
    pnt_xform(Copy(pv.pnt), q, m);
    back.push_back(q);
  }
  ASSERT_EQ(back.size(), 4u);
  for (const point& q : back) {
    bool match = false;
    for (const point& o : v) match = match || (std::fabs(q.x - o.x) + std::fabs(q.y - o.y) + std::fabs(q.z - o.z) < 1e-6);
    EXPECT_TRUE(match) << q.x << "," << q.y << "," << q.z;
  }
}

// Collinear picks leave no plane, and a vertical outline no run: the
// record keeps its heights, with no value that is not a number.
TEST(PolyResloped, OutlinesWithoutAUsableSlopeKeepTheirHeights) {
  struct Case {
    const char* name;
    point v[3];
  } cases[] = {{"collinear", {{0, 0, 0}, {50, 0, 10}, {100, 0, 20}}},
               {"vertical", {{0, 0, 0}, {100, 0, 0}, {100, 0, 50}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntRecord e;
    ent_init(e, kEntPolygon);
    e.poly.nverts = 3;
    for (int i = 0; i < 3; ++i) SetPolyVert(e, i, c.v[i]);
    poly_reslope(e, false, 0.5);
    for (int i = 0; i < 3; ++i) EXPECT_POINT_NEAR(PolyVert(e, i), c.v[i], 0);
  }
}

}  // namespace
}  // namespace krvn::test
