#include "views3d/plane_snap.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/views.h"
#include "display/view_window.h"
#include "geometry/matrix.h"
#include "support/command_driver.h"
#include "support/geometry_expect.h"
#include "views3d/view_command_fixture.h"
#include "views3d/view_projection.h"

namespace krvn::test {
namespace {

constexpr double kPi = std::numbers::pi;

class PlaneSnapTest : public ViewCommandTest {
 protected:
  void SetUp() override {
    ViewCommandTest::SetUp();
    setMessageTexts("KrvnWin3.Msg", {{554, "first"}, {555, "second"}, {556, "third"}, {436, "name"}});
  }
  static point Shown(point p) {
    point r;
    pnt_xform(p, r, CurMat);
    return r;
  }
  static mat4 Current() { return CurMat; }
  static point WindowMiddle() { return point{ScreenBox.centre.x, ScreenBox.centre.y, 0}; }
  static bool SameMatrix(const mat4& a, const mat4& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
};

// The rotation takes each normal onto +z, keeping its length.
TEST_F(PlaneSnapTest, TheNormalIsTurnedOntoZ) {
  for (const point n : {P(0, 0, 1), P(0, 0, -2), P(1, 0, 0), P(0, -3, 0), P(1, 1, 1), P(-2, 0.5, -1), P(1e-9, 0, 5)}) {
    mat4 m;
    normal_to_rotation(n, m);
    point r, o;
    pnt_xform(n, r, m);
    pnt_xform(P(0, 0, 0), o, m);
    const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    EXPECT_PRED_FORMAT3(PointsNear, P(r.x - o.x, r.y - o.y, r.z - o.z), P(0, 0, len), 1e-9)
        << n.x << " " << n.y << " " << n.z;
  }
}

// A wall face along x, seen face on: the command's sense puts the first to
// second direction to the left, the entity action's to the right; the third
// point is above in both, and the points sit in the window's middle.
TEST_F(PlaneSnapTest, AWallFaceIsSeenFaceOnInBothSenses) {
  const point a = P(0, 0, 0), b = P(10, 0, 0), c = P(10, 0, 10);
  for (const int sense : {1, 0}) {
    ASSERT_TRUE(view_planesnap(a, b, c, sense));
    EXPECT_EQ(SvViewMode(), kViewParallel);
    const point a2 = Shown(a), b2 = Shown(b), c2 = Shown(c);
    EXPECT_NEAR(a2.y, b2.y, 1e-9) << sense << ": level";
    if (sense == 1)
      EXPECT_LT(b2.x, a2.x - 9.99) << "to the left";
    else
      EXPECT_GT(b2.x, a2.x + 9.99) << "to the right";
    EXPECT_NEAR(c2.y - b2.y, 10, 1e-9) << sense << ": the third point above";
    EXPECT_NEAR(a2.z, c2.z, 1e-9) << sense << ": the face is the screen plane";
    EXPECT_NEAR((a2.x + b2.x) / 2, WindowMiddle().x, 1e-9) << sense;
    EXPECT_NEAR((a2.y + c2.y) / 2, WindowMiddle().y, 1e-9) << sense;
    ViewRecord v;
    view_getcurr(v);
    EXPECT_PRED_FORMAT3(PointsNear, Copy(v.eyePnt), a, 0) << sense;
  }
}

// The entity action always ends with the first line level; the command's
// turn goes the other way, so a slanting first line does not end level.
TEST_F(PlaneSnapTest, OnlyTheEntityActionLevelsASlantingFirstLine) {
  const point a = P(0, 0, 0), b = P(10, 5, 0), c = P(0, 10, 0);
  ASSERT_TRUE(view_planesnap(a, b, c, 0));
  EXPECT_NEAR(Shown(a).y, Shown(b).y, 1e-9);
  ASSERT_TRUE(view_planesnap(a, b, c, 1));
  EXPECT_GT(std::fabs(Shown(a).y - Shown(b).y), 1);
}

TEST_F(PlaneSnapTest, ThreeCollinearPicksLeaveTheViewAndSaySo) {
  const int32_t base = Depth();
  mstate_result(kMenuPlaneSnap);
  EXPECT_EQ(Prompts().back(), kMsgPlaneSnapFirst);
  const mat4 before = Current();
  const int32_t mode = SvViewMode();
  Click(10, 10);
  EXPECT_EQ(Prompts().back(), kMsgPlaneSnapSecond);
  Click(50, 50);
  EXPECT_EQ(Prompts().back(), kMsgPlaneSnapThird);
  Click(90, 90);
  EXPECT_EQ(Errors().back(), kMsgPlaneSnapCollinear);
  EXPECT_TRUE(SameMatrix(Current(), before));
  EXPECT_EQ(SvViewMode(), mode);
  EXPECT_EQ(Prompts().back(), kMsgPlaneSnapFirst) << "ready for the next three";
  EXPECT_GT(Depth(), base);
  Exit();
  EXPECT_EQ(Depth(), base);
}

// Three picks in plan: the plan plane, seen from the side the command's
// sense gives, the first line level, the points about the window's middle.
TEST_F(PlaneSnapTest, ThreePicksTurnTheView) {
  mstate_result(kMenuPlaneSnap);
  Click(100, 100);
  Click(160, 100);
  Click(160, 140);
  EXPECT_EQ(SvViewMode(), kViewParallel);
  const point a = Shown(P(100, 100)), b = Shown(P(160, 100)), c = Shown(P(160, 140));
  EXPECT_NEAR(a.y, b.y, 1e-9);
  EXPECT_NEAR((a.x + b.x) / 2, WindowMiddle().x, 1e-9);
  EXPECT_NEAR((a.y + c.y) / 2, WindowMiddle().y, 1e-9);
  EXPECT_NEAR(a.z, c.z, 1e-9) << "the plan is the screen plane";
}

TEST_F(PlaneSnapTest, ResetAndNamedViewKeys) {
  const int32_t base = Depth();
  mstate_result(kMenuPlaneSnap);
  FnKey(18);  // Shift+F8
  EXPECT_EQ(Errors().back(), -560);
  mat4 ident;
  setident(ident);
  EXPECT_PRED_FORMAT3(MatricesNear, Current(), ident, 0);
  FnKey(19);  // Shift+F9
  EXPECT_EQ(Prompts().back(), kMsgPlaneSnapViewName);
  Exit();
  EXPECT_EQ(Prompts().back(), kMsgPlaneSnapFirst) << "the exit key leaves the name, not the command";
  EXPECT_GT(Depth(), base);
}

TEST_F(PlaneSnapTest, TheEntityActionCentresAPlanViewButLeavesThreeDLinesAlone) {
  ScaleTable.currentIndex = 0;
  ScaleTable.currentFactor = 2;
  EntRecord line;
  ent_init(line, kEntLine);
  line.line.p1 = P(1000, 2000, 0);
  line.line.p2 = P(1200, 2400, 0);
  ViewOntoEntity(line);
  EXPECT_EQ(SvViewMode(), kViewPlan);
  EXPECT_NEAR(+ScaleTable.cornerX, 1100 - view_areawidth() / 2 / 2, 1e-9);
  EXPECT_NEAR(+ScaleTable.cornerY, 2200 - view_areaheight() / 2 / 2, 1e-9);

  view_planesnap(P(0, 0, 0), P(10, 0, 0), P(10, 0, 10), 0);
  EntRecord line3;
  ent_init(line3, kEntLine3D);
  line3.line.p1 = P(0, 0, 0);
  line3.line.p2 = P(100, 40, 30);
  const mat4 before = Current();
  const double x = ScaleTable.cornerX, y = ScaleTable.cornerY;
  ViewOntoEntity(line3);
  EXPECT_TRUE(SameMatrix(Current(), before));
  EXPECT_EQ(SvViewMode(), kViewParallel);
  EXPECT_EQ(+ScaleTable.cornerX, x);
  EXPECT_EQ(+ScaleTable.cornerY, y);
}

// Along an entity's own z axis: its matrix undone, centred on it; a matrix
// that cannot be undone changes nothing.
TEST_F(PlaneSnapTest, TheViewAlongAnEntityUndoesItsMatrix) {
  EntRecord arc;
  ent_init(arc, kEntArc3D);
  arc.arc3d.radius = 20;
  mat4 m;
  setrotate(m, kPi / 2, 0);
  cattran(m, 300, 400, 50);
  arc.matrix = m;
  ViewOntoEntity(arc);
  EXPECT_EQ(SvViewMode(), kViewParallel);
  mat4 inv;
  mat_invert(m, inv);
  EXPECT_PRED_FORMAT3(MatricesNear, Current(), inv, 1e-9);

  const mat4 before = Current();
  const double x = ScaleTable.cornerX;
  setscale(m, 1, 0, 1);
  arc.matrix = m;
  view_alongentity(arc);
  EXPECT_TRUE(SameMatrix(Current(), before));
  EXPECT_EQ(+ScaleTable.cornerX, x);
}

// A polygon standing in a vertical plane is seen face on, its first edge
// level, whichever way round its vertices run.
TEST_F(PlaneSnapTest, APolygonIsSeenFaceOn) {
  for (const bool reversed : {false, true}) {
    EntRecord poly;
    ent_init(poly, kEntPolygon);
    const point pts[] = {P(0, 50, 0), P(40, 50, 0), P(40, 50, 30), P(0, 50, 30)};
    EntPolygon pg = poly.poly;
    pg.nverts = 4;
    for (int i = 0; i < 4; ++i) pg.verts[i] = pts[reversed ? 3 - i : i];
    poly.poly = pg;
    ViewOntoEntity(poly);
    const point a = Shown(pg.verts[0]), b = Shown(pg.verts[1]), c = Shown(pg.verts[2]);
    EXPECT_NEAR(a.z, b.z, 1e-9) << reversed;
    EXPECT_NEAR(a.z, c.z, 1e-9) << reversed;
  }
}

}  // namespace
}  // namespace krvn::test
