// 3D Mirror, 3D Enlarge and 3D Erase through the driver, started from the
// 3D edit menu, each done, undone and redone; the axes of a circle's and an
// ellipse's image under a scaling, also in a turned working plane.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "database/attributes.h"
#include "support/geometry_expect.h"
#include "views3d/edit3d_enlarge.h"
#include "views3d/edit3d_fixture.h"
#include "views3d/edit3d_mirror.h"

namespace krvn::test {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMirrorKey = 4, kEnlargeKey = 6, kEraseKey = 7;

using Edit3DMirrorTest = Edit3DTest;
using Edit3DEnlargeTest = Edit3DTest;
using Edit3DEraseTest = Edit3DTest;

TEST_F(Edit3DMirrorTest, MirrorInPlanReflectsThreeDEntitiesAndLeavesPlanOnesUncounted) {
  const lgl_addr a = Line3D({1, 2, 3}, {20, 20, 3});
  const lgl_addr flat = Line2D({5, 5, 0}, {8, 8, 0});
  const std::string empty = Whole();
  Start(kMirrorKey);
  ASSERT_TRUE(StateOnStack(kMenuMirror3D));
  Click(0, 0);
  Click(10, 0);
  EXPECT_EQ(CountAttributes(kMirrorAtrFirst3D), 1);
  const std::string before = Whole();
  Window(0, 0, 30, 30);
  EXPECT_POINT_NEAR(P1(ReadEntity(a)), (point{1, -2, 3}), 1e-9);
  EXPECT_POINT_NEAR(P2(ReadEntity(a)), (point{20, -20, 3}), 1e-9);
  EXPECT_POINT_NEAR(P1(ReadEntity(flat)), (point{5, 5, 0}), 0);
  const std::string after = Whole();
  ExpectWholeUndoRedo(before, after);
  // The stored mirror was a step of its own.
  undo->UndoStep();
  undo->UndoStep();
  EXPECT_EQ(Whole(), empty);
}

TEST_F(Edit3DMirrorTest, ANewLineReplacesTheStoredMirrorAndTheStoredOneIsOfferedAgain) {
  const lgl_addr a = Line3D({60, 20, 3}, {70, 20, 3});
  Start(kMirrorKey);
  Click(0, 0);
  Click(10, 0);
  FnKey(9);  // F9 (classic): a new mirror line
  Click(50, 0);
  Click(50, 10);  // the vertical line x = 50
  for (const char* name : {kMirrorAtrFirst3D, kMirrorAtrSecond3D, kMirrorAtrMatrix3D, kMirrorAtrPlane3D})
    EXPECT_EQ(CountAttributes(name), 1) << name;
  Exit();
  Exit();  // leaves the command
  FnKey(kMirrorKey);
  const std::string before = Whole();
  FnKey(1);  // F1 (classic): the stored mirror
  Window(25, 10, 75, 30);
  EXPECT_POINT_NEAR(P1(ReadEntity(a)), (point{40, 20, 3}), 1e-9);
  ExpectWholeUndoRedo(before, Whole());
  // Mirroring twice with the same line restores the entity.
  Window(25, 10, 75, 30);
  EXPECT_POINT_NEAR(P1(ReadEntity(a)), (point{60, 20, 3}), 1e-9);
}

TEST_F(Edit3DMirrorTest, AStoredMirrorOfTheWrongKindIsNotOffered) {
  // A matrix attribute whose value is not sixteen doubles.
  mirror_store3d(point{0, 0, 0}, point{10, 0, 0}, mat4{}, mat4{});
  StoredMirror3D s;
  ASSERT_TRUE(StoredMirror3DFull(s));
  AtrRecord r;
  ASSERT_TRUE(atr_find(SavevarHeaderAtrFirst(), kMirrorAtrMatrix3D, r));
  SetAtrStructData(r, "short", 5);
  atr_update(r);
  EXPECT_FALSE(StoredMirror3DFull(s));
  // Points that coincide in plan.
  mirror_store3d(point{3, 3, 0}, point{3, 3, 9}, mat4{}, mat4{});
  EXPECT_FALSE(StoredMirrorLine3D(s));
  // The key does nothing then: the command still asks for the first point.
  const lgl_addr a = Line3D({1, 2, 3}, {20, 20, 3});
  Start(kMirrorKey);
  FnKey(1);
  Window(0, 0, 30, 30);  // two points of a mirror line, not a selection
  EXPECT_POINT_NEAR(P1(ReadEntity(a)), (point{1, 2, 3}), 0);
}

TEST_F(Edit3DEnlargeTest, FactorsAboutABasePointScaleCirclesAndThreeDEntities) {
  // The base point 100, 100 stands for the origin, the circle for one of
  // radius 5 at 10, 0.
  const lgl_addr circle = Circle({110, 100, 0}, 5);
  const lgl_addr line = Line3D({104, 101, 1}, {104, 101, 3});
  const std::string before = Whole();
  Start(kEnlargeKey);
  ASSERT_TRUE(StateOnStack(kMenuEnlarge3D));
  FnKey(16);  // S6: all factors 2
  Click(100, 100);
  Window(103, 94, 116, 106);
  const EntRecord c = ReadEntity(circle);
  ASSERT_EQ(c.kind, kEntCircle);
  ExpectArc(c, 120, 100, 10, 0, 2 * kPi);
  EXPECT_POINT_NEAR(P1(ReadEntity(line)), (point{108, 102, 2}), 1e-9);
  ExpectWholeUndoRedo(before, Whole());
}

TEST_F(Edit3DEnlargeTest, UnequalFactorsTurnACircleIntoAnEllipse) {
  const lgl_addr circle = Circle({50, 50, 0}, 5);
  Start(kEnlargeKey);
  FnKey(11);  // S1: the x factor
  TypeInField("2");
  Click(50, 50);
  Window(40, 40, 60, 60);
  const EntRecord e = ReadEntity(circle);
  ASSERT_EQ(e.kind, kEntEllipse);
  const EntEllipse el = e.ellipse;
  EXPECT_POINT_NEAR(el.centre, (point{50, 50, 0}), 1e-9);
  EXPECT_NEAR(el.xrad, 5, 1e-9);
  EXPECT_NEAR(el.yrad, 10, 1e-9);
  EXPECT_NEAR(el.rotang, kPi / 2, 1e-9);
}

TEST_F(Edit3DEnlargeTest, FactorKeysInvertResetAndRefuseWhatIsNoFactor) {
  Start(kEnlargeKey);
  SetSvEnlarge3DFx(4);
  SetSvEnlarge3DFy(0.5);
  SetSvEnlarge3DFz(1);
  FnKey(14);  // S4: invert
  EXPECT_DOUBLE_EQ(SvEnlarge3DFx(), 0.25);
  EXPECT_DOUBLE_EQ(SvEnlarge3DFy(), 2);
  EXPECT_DOUBLE_EQ(SvEnlarge3DFz(), 1);
  FnKey(17);  // S7: all 0.5
  EXPECT_DOUBLE_EQ(SvEnlarge3DFy(), 0.5);
  FnKey(15);  // S5: all 1
  EXPECT_DOUBLE_EQ(SvEnlarge3DFx(), 1);
  FnKey(12);  // S2: the y factor
  TypeInField("0");
  EXPECT_DOUBLE_EQ(SvEnlarge3DFy(), 1);
  EXPECT_EQ(Errors().back(), -139);
  FnKey(13);  // S3: the z factor
  TypeInField("3");
  EXPECT_DOUBLE_EQ(SvEnlarge3DFz(), 3);
}

TEST(EnlargeAxesTest, ACircleUnderATurnedPlaneGetsItsTrueAxes) {
  // Scaling by (2, 1) along axes turned by 30 degrees: W S W^-1.
  const double t = kPi / 6;
  mat4 W, S, Wi, WS, M;
  setrotate(W, t, 2);
  setrotate(Wi, -t, 2);
  setscale(S, 2, 1, 1);
  matmmat(W, S, WS);
  matmmat(WS, Wi, M);
  const CircleImage img = enlarge_circle_axes(point{0, 0, 0}, 5, M);
  ASSERT_FALSE(img.circle);
  EXPECT_NEAR(std::fmin(img.r1, img.r2), 5, 1e-9);
  EXPECT_NEAR(std::fmax(img.r1, img.r2), 10, 1e-9);
  // The radius of 10 lies along the direction the scaling stretched.
  point longAxis;
  pnt_xform(point{1, 0, 0}, longAxis, Wi);
  const double along = std::fabs(std::cos(img.axisAngle) * longAxis.x + std::sin(img.axisAngle) * longAxis.y);
  EXPECT_NEAR(along, img.r1 > img.r2 ? 1.0 : 0.0, 1e-9);
  // Equal lengths of conjugate radii do not make a circle: a shear that
  // keeps both unit lengths but turns the y axis to 60 degrees.
  mat4 shear;
  setident(shear);
  shear.m[1][0] = 0.5;
  shear.m[1][1] = std::sqrt(3.0) / 2;
  const CircleImage sheared = enlarge_circle_axes(point{0, 0, 0}, 1, shear);
  EXPECT_FALSE(sheared.circle);
  // Axis-aligned factors keep the plain result.
  mat4 plain;
  setscale(plain, 1, 3, 1);
  const CircleImage p = enlarge_circle_axes(point{0, 0, 0}, 2, plain);
  EXPECT_NEAR(p.axisAngle, kPi / 2, 1e-12);
  EXPECT_NEAR(p.r1, 6, 1e-12);
  EXPECT_NEAR(p.r2, 2, 1e-12);
  // An ellipse turned by 30 degrees, scaled along x: its image's axes are
  // perpendicular and its area grows by the factor.
  const EllipseImage e = enlarge_ellipse_axes(point{0, 0, 0}, 4, 2, t, S);
  EXPECT_NEAR(e.r1 * e.r2, 2 * 4 * 2, 1e-6);
  EXPECT_GE(e.r1, e.r2);
}

TEST_F(Edit3DEraseTest, EraseLeavesExcludedEntitiesAlone) {
  const lgl_addr kept = Line3D({10, 10, 0}, {10, 10, 20});
  const lgl_addr gone = Line3D({30, 10, 0}, {30, 10, 20});
  Start(kEraseKey);
  ASSERT_TRUE(StateOnStack(kMenuErase3D));
  FnKey(7);  // exclusion on: select what to keep
  Window(5, 5, 15, 25);
  Exit();
  const std::string before = Whole();
  Window(1, 1, 50, 30);
  EXPECT_TRUE(Exists(kept));
  EXPECT_FALSE(Exists(gone));
  EXPECT_TRUE(ssMember(kSetHilite, ReadEntity(kept)));
  EXPECT_EQ(ssLength(kSetErase3D), 0);
  ExpectWholeUndoRedo(before, Whole());
  // A selection of excluded entities only erases nothing.
  Window(5, 5, 15, 25);
  EXPECT_TRUE(Exists(kept));
  // Off: the highlight goes; the entity is erased like any other.
  FnKey(7);
  EXPECT_EQ(ssLength(kSetHilite), 0);
  Window(5, 5, 15, 25);
  EXPECT_FALSE(Exists(kept));
}

TEST_F(Edit3DEraseTest, EntitiesOnLockedLayersAreNeverErased) {
  const LyrRecord other = NewLayer();
  const lgl_addr locked = Line3D({40, 10, 0}, {40, 10, 20}, other.addr);
  const lgl_addr open = Line3D({30, 10, 0}, {30, 10, 20});
  lyr_lock(other.addr, true);
  SetSavevarLayerSearch(true);  // the selection reaches every layer that is on
  Start(kEraseKey);
  Window(1, 1, 50, 30);
  EXPECT_TRUE(Exists(locked));
  EXPECT_FALSE(Exists(open));
}

}  // namespace
}  // namespace krvn::test

namespace krvn::test {
namespace {

// The plan kinds' rules: a 2D line's ends and a text's height, aspect and
// points follow the scaling; the text's angle stays.
TEST(EnlargePlanRulesTest, LinesAndTextsFollowTheFactors) {
  mat4 S;
  mat_setscaleabout(S, point{0, 0, 0}, 2, 2, 3);
  EntRecord line{};
  line.kind = kEntLine;
  line.line.p1 = point{1, 2, 0};
  line.line.p2 = point{3, 4, 0};
  EnlargePlanEntity(line, S);
  EXPECT_POINT_NEAR(point{line.line.p1}, (point{2, 4, 0}), 1e-12);
  EXPECT_POINT_NEAR(point{line.line.p2}, (point{6, 8, 0}), 1e-12);

  EntRecord text{};
  text.kind = kEntText;
  text.text.p1 = point{1, 1, 0};
  text.text.size = 10;
  text.text.aspect = 1;
  text.text.angle = 0.5;
  text.text.z1 = 1;
  text.text.z2 = 2;
  EnlargePlanEntity(text, S);
  EXPECT_NEAR(text.text.size, 20, 1e-9);
  EXPECT_NEAR(text.text.aspect, 1, 1e-9);
  EXPECT_NEAR(text.text.slant, 0, 1e-9);
  EXPECT_NEAR(text.text.angle, 0.5, 0);
  EXPECT_POINT_NEAR(point{text.text.p1}, (point{2, 2, 0}), 1e-12);
  EXPECT_NEAR(text.text.z1, 3, 1e-12);
  EXPECT_NEAR(text.text.z2, 6, 1e-12);
}

// Factors a damaged drawing stored as no number enlarge nothing; a typed
// factor that is no number is refused and the factor kept.
TEST_F(Edit3DEnlargeTest, FactorsThatAreNoNumberAreRefused) {
  const lgl_addr circle = Circle({110, 100, 0}, 5);
  SetSvEnlarge3DFx(NAN);
  const std::string before = Whole();
  Start(kEnlargeKey);
  Click(100, 100);
  Window(103, 94, 116, 106);
  EXPECT_EQ(Whole(), before);
  EXPECT_EQ(ReadEntity(circle).kind, kEntCircle);
  FnKey(15);  // S5: all 1
  FnKey(11);  // S1: the x factor
  TypeInField("1e999");
  EXPECT_DOUBLE_EQ(SvEnlarge3DFx(), 1);
}

}  // namespace
}  // namespace krvn::test
