// The arcs, cylinders, cones, domes, tori, curves, meshes and surfaces of
// revolution as a user reaches them in the real main window: the Create
// menu's items, their base circles clicked on the canvas through the
// circle input, the wireframe on the canvas, and Undo from the Edit menu.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <cmath>
#include <string>

#include "core/circle_input_settings.h"
#include "core/drawing_state.h"
#include "core/modelling_settings.h"
#include "database/entity_record.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class RoundSolidsGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Solids3D.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  void Exit() { key(Qt::Key_F10, Qt::ShiftModifier); }
  QImage restingScreen() {
    moveTo(QPoint(2, canvas()->height() - 3));
    return screen();
  }
  static size_t Count(int32_t kind) {
    size_t n = 0;
    for (const EntRecord& e : StoredEntities())
      if (Copy(e.kind) == kind) ++n;
    return n;
  }
};

TEST_F(RoundSolidsGuiTest, AConeFromTheMenuStandsUprightOnTwoClicksIsShownAndUndone) {
  // A new drawing: circles by centre and rim point, cones upright.
  EXPECT_EQ(SvCircMethod(), kCircMethodDefault);
  EXPECT_TRUE(SvConeApexAbove());
  const QPoint centre(300, 250), rim(420, 250);
  const QImage before = restingScreen();
  EXPECT_LT(inkAlong(before, centre, rim), 0.1);
  menu("mCone");
  click(centre);
  click(rim);
  ASSERT_EQ(Count(kEntCone), 1u);
  EntRecord cone;
  for (const EntRecord& e : StoredEntities())
    if (Copy(e.kind) == kEntCone) cone = e;
  const point apex = Copy(cone.cone.apex);
  EXPECT_EQ(apex.x, 0);
  EXPECT_EQ(apex.y, 0);
  EXPECT_DOUBLE_EQ(apex.z, SavevarZHeight() - SavevarZBase());
  // In plan the generator at angle 0 runs from the rim to the centre.
  const QImage shown = restingScreen();
  EXPECT_GT(inkAlong(shown, centre, rim), 0.9);
  Exit();
  menu("mEditUndo");
  EXPECT_EQ(Count(kEntCone), 0u);
  EXPECT_LT(inkAlong(restingScreen(), centre, rim), 0.1);
}

TEST_F(RoundSolidsGuiTest, EveryOtherCommandStoresItsEntityFromItsMenuItem) {
  const QPoint c(300, 250), r(400, 250), t(350, 150);
  const double ring = std::hypot(drawingAt(r).x - drawingAt(c).x, drawingAt(r).y - drawingAt(c).y);
  SetSvTubeRadius(ring / 4);
  struct Case {
    const char* item;
    int32_t kind;
    std::vector<QPoint> clicks;
    int exits;  // exit keys that finish the entity
  } cases[] = {
      {"m2ptarc3d", kEntArc3D, {c, r, t}, 0},
      {"mRadCirc3d", kEntArc3D, {c, r}, 0},
      {"mVertCyl", kEntCylinder, {c, r}, 0},
      {"mHorzCyl", kEntCylinder, {c, r}, 0},
      {"mTruncCone", kEntTruncCone, {c, r, t}, 0},
      {"mSphere", kEntSphere, {c, r}, 0},
      {"mTorus", kEntTorus, {c, r}, 0},
      {"mContour", kEntSpline, {c, r, t, QPoint(250, 150)}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.item);
    const size_t before = Count(k.kind);
    menu(k.item);
    for (const QPoint& p : k.clicks) click(p);
    for (int i = 0; i < k.exits; ++i) Exit();
    EXPECT_EQ(Count(k.kind), before + 1);
  }
  // The mesh as a box of two corners.
  menu("mMeshSurface");
  key(Qt::Key_F1);
  click(QPoint(200, 300));
  click(QPoint(400, 150));
  EXPECT_EQ(Count(kEntPatch), 1u);
  // The surface of revolution of a drawn open profile about a vertical axis.
  SetSvRevType(0);
  menu("mrevsurf");
  click(QPoint(420, 300));
  click(QPoint(460, 200));
  Exit();  // the profile is finished
  click(QPoint(380, 320));
  click(QPoint(380, 120));
  EXPECT_EQ(Count(kEntRevolution), 1u);
  Exit();
  // Something of each is on the canvas.
  EXPECT_GT(inkCount(restingScreen(), QRect(180, 100, 300, 250)), 500);
}

}  // namespace
}  // namespace krvn::test
