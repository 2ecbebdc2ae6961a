// The 3D curve, the mesh surface and the surface of revolution through the
// driver, started from the 3D creation page: points that cannot make a
// curve, the mesh's sixteenth point, and a picked profile that the surface
// takes over in one undo step, or leaves alone when the surface is refused.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/modelling_settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/poly_vertices.h"
#include "support/geometry_expect.h"
#include "views3d/curve_mesh_commands.h"
#include "views3d/modelling_fixture.h"
#include "views3d/revolution_command.h"

namespace krvn::test {
namespace {

constexpr double kPi = std::numbers::pi;

class CurvesRevolutionTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    SetSvSegCount(8);
    SetSvSegCount2(8);
    SetSvCurveType(0);
    SetSvCurveZMode(0);
    SetSvCurveDivs(10);
    SetSvRevStart(0);
    SetSvRevEnd(2 * kPi);
    SetSvRevType(0);
    SetSvObjZMode(1);
    SetSvMeshDivs1(4);
    SetSvMeshDivs2(4);
  }
  // A polyline through the points on the current layer.
  EntRecord AddPolyline(std::initializer_list<point> pts) {
    lgl_addr first = NilAddr(), last = NilAddr();
    for (const point& p : pts) {
      PvertRecord v{};
      v.pnt = p;
      EXPECT_TRUE(polyvert_add(v, first, last));
    }
    EntRecord e;
    EntInitDefault(e, kEntPolyline, 0);
    e.pline.vfirst = first;
    e.pline.vlast = last;
    EXPECT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
    return e;
  }
  bool HasError(int n) const {
    for (int e : Errors())
      if (e == n || e == -n) return true;
    for (int e : Prompts())
      if (e == n || e == -n) return true;
    return false;
  }
};

TEST_F(CurvesRevolutionTest, ACurveNeedsFourPointsAndDropsFewerOnTheExitKey) {
  OpenCreatePage();
  FnKey(14);
  ASSERT_TRUE(StateOnStack(kMenuCurve3D));
  Clicks({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  Exit();  // three points: dropped, the command stays
  EXPECT_TRUE(OfKind(kEntSpline).empty());
  EXPECT_TRUE(StateOnStack(kMenuCurve3D));

  const std::string before = Drawing();
  Clicks({{0, 0, 0}, {10, 0, 0}});
  Click(10, 0);  // the previous point again
  EXPECT_TRUE(HasError(kMsgCurveRepeat));
  Clicks({{10, 10, 0}, {0, 10, 0}});
  Exit();
  ASSERT_EQ(OfKind(kEntSpline).size(), 1u);
  const EntRecord e = OfKind(kEntSpline).back();
  EXPECT_EQ(Copy(e.spline.npts), 4);
  EXPECT_EQ(Copy(e.spline.divs), 10);
  ExpectUndoRedo(before, Drawing());
  Exit();  // no points: the command leaves
  EXPECT_FALSE(StateOnStack(kMenuCurve3D));
}

TEST_F(CurvesRevolutionTest, TheSixteenthMeshPointBuildsTheMeshAndAnEmptyBoxBuildsNothing) {
  OpenCreatePage();
  FnKey(15);
  ASSERT_TRUE(StateOnStack(kMenuMesh));
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) Click(10.0 * k, 10.0 * i);
  ASSERT_EQ(OfKind(kEntPatch).size(), 1u);
  const EntRecord mesh = OfKind(kEntPatch).back();
  EXPECT_POINT_NEAR(Copy(mesh.patch.cpts[5]), (point{10, 10, 0}), 0);
  EXPECT_EQ(Copy(mesh.patch.udivs), 4);

  FnKey(1);  // a box
  Clicks({{0, 0, 0}, {0, 30, 0}});
  EXPECT_EQ(OfKind(kEntPatch).size(), 1u);
  FnKey(1);
  Clicks({{0, 0, 0}, {30, 60, 0}});
  ASSERT_EQ(OfKind(kEntPatch).size(), 2u);
  EXPECT_POINT_NEAR(Copy(OfKind(kEntPatch).back().patch.cpts[15]), (point{30, 60, 0}), 1e-12);
}

TEST_F(CurvesRevolutionTest, APickedProfileGoesWithTheSurfaceAndComesBackInOneUndoStep) {
  undo->AddStop();  // recording starts
  AddPolyline({{3, 0, 0}, {3, 20, 0}});
  OpenCreatePage();
  const std::string before = Drawing();
  FnKey(16);
  ASSERT_TRUE(StateOnStack(kMenuRevolution));
  FnKey(13);  // pick an existing polyline
  Click(3, 10);
  Clicks({{0, 0, 0}, {0, 20, 0}});
  EXPECT_TRUE(OfKind(kEntPolyline).empty());
  ASSERT_EQ(OfKind(kEntRevolution).size(), 1u);
  const EntRecord s = OfKind(kEntRevolution).back();
  EXPECT_DOUBLE_EQ(Copy(s.rev.revval2), 2 * kPi);
  // The profile in the surface's own system: 3 from the axis, 0 and 20 along it.
  PvertRecord v;
  ASSERT_TRUE(polyvert_get(v, Copy(s.rev.vfirst), Copy(s.rev.vfirst)));
  EXPECT_POINT_NEAR(Copy(v.pnt), (point{3, 0, 0}), 1e-9);
  ExpectUndoRedo(before, Drawing());
}

TEST_F(CurvesRevolutionTest, ARefusedSurfaceLeavesThePickedPolylineAsItWas) {
  MessageTexts({{kMsgBadRevolution, "refused"}, {632, "axis start"}, {633, "axis end"}});
  AddPolyline({{3, 0, 0}, {3, 20, 0}});
  SetSvRevEnd(0);  // no sweep
  const std::string before = Drawing();
  OpenCreatePage();
  FnKey(16);
  FnKey(13);
  Click(3, 10);
  Clicks({{0, 0, 0}, {0, 20, 0}});
  EXPECT_TRUE(HasError(kMsgBadRevolution));
  EXPECT_TRUE(OfKind(kEntRevolution).empty());
  Exit();
  Exit();
  EXPECT_EQ(Drawing(), before);
}

}  // namespace
}  // namespace krvn::test
