#include "database/entity_settings.h"

#include <cmath>
#include <vector>

#include "core/drawing_state.h"
#include "core/preferences.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "support/drawing_test.h"
#include "support/geometry_expect.h"

namespace krvn {
namespace {

using test::P;

constexpr double kDeg = M_PI / 180.0;

class EntitySettingsTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    layer = UseLayer().addr;
  }
  EntRecord Line(point a, point b, int kind = kEntLine) {
    EntRecord e;
    ent_init(e, kind);
    e.line.p1 = a;
    e.line.p2 = b;
    AddEntity(e, layer);
    return e;
  }
  std::vector<lgl_addr> Chain() {
    std::vector<lgl_addr> out;
    ModeRecord m;
    mode_init(m);
    mode_1lyr(m, layer);
    lgl_addr a;
    EntRecord e;
    for (ent_first(a, m); ent_get(e, a, false) && out.size() < 50;) {
      ent_next(a, e, m);
      out.push_back(e.addr);
    }
    return out;
  }
  lgl_addr layer;
};

TEST(EntityAngles, NormaliseAnglesAndFixScales) {
  point a{-M_PI / 2, 5 * M_PI, 2 * M_PI};
  ang3_norm(a);
  EXPECT_POINT_NEAR(a, P(3 * M_PI / 2, M_PI, 0), 1e-12);
  point s{0.0, 1e-13, -2.0};
  scale3_fix(s);
  EXPECT_POINT_NEAR(s, P(1, 1, -2), 0.0);
}

TEST(EntityAngles, RotationKeepsTranslationAndDropsScale) {
  EntRecord e;
  ent_init(e, kEntSymbol);
  mat4 m;
  setscale(m, 2, 2, 2);
  catrotate(m, 30 * kDeg, 2);
  cattran(m, 5, 6, 7);
  e.matrix = m;
  ent_setrotation(e, P(0, 0, 30 * kDeg));
  EXPECT_MAT_NEAR(mat4{e.matrix}, m, 0.0);  // same angles: unchanged

  ent_setrotation(e, P(0, 0, 45 * kDeg));
  mat4 want;
  setrotate(want, 45 * kDeg, 2);
  cattran(want, 5, 6, 7);
  EXPECT_MAT_NEAR(mat4{e.matrix}, want, 1e-12);

  ent_setrotscale(e, P(3, 0, 1), P(0, 0, 45 * kDeg));  // a zero factor counts as 1
  mat4 scaled;
  setscale(scaled, 3, 1, 1);
  catrotate(scaled, 45 * kDeg, 2);
  cattran(scaled, 5, 6, 7);
  EXPECT_MAT_NEAR(mat4{e.matrix}, scaled, 1e-12);
}

TEST_F(EntitySettingsTest, FlattenPutsEachKindAtElevationZeroAndWritesIt) {
  EntRecord l3 = Line(P(0, 0, 3), P(1, 0, 4), kEntLine3D);
  ent_flatten(l3, false, false);
  EntRecord stored = ReadEntity(l3.addr);
  EXPECT_EQ(Copy(stored.kind), kEntLine3D);
  EXPECT_DOUBLE_EQ(Copy(point(stored.line.p1).z), 3.0);
  ent_flatten(l3, true, false);
  stored = ReadEntity(l3.addr);
  EXPECT_EQ(Copy(stored.kind), kEntLine);
  EXPECT_DOUBLE_EQ(Copy(point(stored.line.p2).z), 0.0);

  EntRecord inst;
  ent_init(inst, kEntSymbol);
  mat4 m;
  settran(m, 1, 2, 9);
  inst.matrix = m;
  AddEntity(inst, layer);
  EntRecord up = Line(P(0, 0, 5), P(1, 1, 6));
  ent_flattenall(false, false);
  EXPECT_DOUBLE_EQ(point(ReadEntity(up.addr).line.p2).z, 0.0);
  EXPECT_DOUBLE_EQ(ReadEntity(inst.addr).matrix.m[3][2], 9.0);  // instances are left
  inst_zeroinsertion();
  EXPECT_DOUBLE_EQ(ReadEntity(inst.addr).matrix.m[3][2], 0.0);
  EXPECT_DOUBLE_EQ(ReadEntity(inst.addr).matrix.m[3][0], 1.0);
}

TEST_F(EntitySettingsTest, GroupMovesToTheEndOfItsLayerAsOneGroup) {
  const EntRecord a = Line(P(0, 0), P(1, 0));
  const EntRecord b = Line(P(0, 1), P(1, 1));
  ent_setgrpend(b, true);  // a and b form a group
  const EntRecord c = Line(P(0, 2), P(1, 2));
  ent_setgrpend(c, true);
  EntRecord pick = ReadEntity(a.addr);
  ASSERT_TRUE(ent_groupop(pick));
  const std::vector<lgl_addr> chain = Chain();
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_TRUE(eq_lgl_addr(chain[0], c.addr));
  EXPECT_TRUE(eq_lgl_addr(chain[1], a.addr));
  EXPECT_TRUE(eq_lgl_addr(chain[2], b.addr));
  EXPECT_TRUE(ent_isgrpend(&space, c.addr));
  EXPECT_FALSE(ent_isgrpend(&space, a.addr));
  EXPECT_TRUE(ent_isgrpend(&space, b.addr));
  EXPECT_EQ(wall_fitopenings_all(a), 0);
}

}  // namespace
}  // namespace krvn
