#include "display/view_routines.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "database/entity_init.h"
#include "database/export_registry.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "support/drawing_test.h"
#include "support/geometry_expect.h"
#include "support/krvn_test.h"

namespace krvn {
namespace {

constexpr double kPi = std::numbers::pi;

class ViewRoutinesView : public test::KrvnTest {};

TEST(ViewRoutines, BetweenAngTakesTheCounterClockwiseArc) {
  struct Case {
    double angle, start, end;
    bool want;
  } cases[] = {
      {0, 3 * kPi / 2, kPi / 2, true},   // the arc crosses 0
      {kPi, 3 * kPi / 2, kPi / 2, false},
      {kPi, kPi / 2, 3 * kPi / 2, true},
      {0, kPi / 2, 3 * kPi / 2, false},
      {1.0, 2.0, 2.0, false},            // start equal to end: only that angle
      {2.0, 2.0, 2.0, true},
      {1.0, 2.0, 2.0 + 1e-13, true},     // a full circle
      {2 * kPi, 0, kPi / 2, false},      // 2 pi is not reduced
      {-kPi / 2, 3 * kPi / 2, 7 * kPi / 4, true},
      {5 * kPi, kPi / 2, 3 * kPi / 2, true},
      {std::nan(""), 0, kPi, false},
  };
  for (const Case& k : cases)
    EXPECT_EQ(betweenang(k.angle, k.start, k.end), k.want) << k.angle << " " << k.start << " " << k.end;
}

TEST(ViewRoutines, ProjectDropsThePerpendicularAndSurvivesAPointLine) {
  point p{5, 5, 7};
  project(point{0, 0, 0}, point{10, 0, 0}, p);
  EXPECT_POINT_NEAR(p, test::P(5, 0, 7), 1e-9);
  p = point{5, 5, 7};
  project(point{1, 2, 3}, point{1, 2, 3}, p);
  EXPECT_POINT_NEAR(p, test::P(1, 2, 3), 1e-9);
}

TEST_F(ViewRoutinesView, MarkerRectangleFollowsTheAxisOrTheCrossHair) {
  PointList4 l{};
  marker_pts(l, point{0, 0, 0}, true, point{4, 3, 0});
  ASSERT_EQ(l.count, 4);
  const point axis[4] = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}};
  for (int i = 0; i < 4; ++i) EXPECT_POINT_NEAR(l.pts[i], axis[i], 1e-9);

  crosshair_dir = point{1, 1, 0};
  marker_pts(l, point{0, 0, 0}, false, point{2, 0, 0});
  const point turned[4] = {{1, 1, 0}, {1, 1, 0}, {2, 0, 0}, {1, -1, 0}};
  EXPECT_POINT_NEAR(l.pts[1], turned[1], 1e-9);
  EXPECT_POINT_NEAR(l.pts[3], turned[3], 1e-9);

  crosshair_dir = point{0, 0, 0};
  marker_pts(l, point{0, 0, 0}, false, point{2, 5, 0});
  const point flat[4] = {{0, 0, 0}, {0, 0, 0}, {2, 5, 0}, {2, 5, 0}};
  for (int i = 0; i < 4; ++i) EXPECT_POINT_NEAR(l.pts[i], flat[i], 1e-9);
  crosshair_dir = point{1, 0, 0};
}

TEST(ViewRoutines, NinePointsOfABox) {
  point p[9] = {};
  p[0] = point{0, 0, 0};
  p[2] = point{4, 2, 0};
  box_pts9(p);
  const point want[9] = {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}, {2, 0, 0},
                         {4, 1, 0}, {2, 2, 0}, {0, 1, 0}, {2, 1, 0}};
  for (int i = 0; i < 9; ++i) EXPECT_POINT_NEAR(p[i], want[i], 1e-9);
}

TEST(ViewRoutines, ExportedByName) {
  RegisterDisplayExports();
  using Between = bool (*)(double, double, double);
  const Between fn = FindExportAs<Between>("betweenang");
  ASSERT_NE(fn, nullptr);
  EXPECT_TRUE(fn(kPi, kPi / 2, 3 * kPi / 2));
  for (const char* name : {"project", "gridCalc", "gridsnapto", "ent_draw_dl", "ent_draw_2d"})
    EXPECT_NE(FindExport(name), nullptr) << name;
}

TEST(ViewRoutines, BlankStrings) {
  EXPECT_TRUE(isblank(""));
  EXPECT_TRUE(isblank("   "));
  EXPECT_FALSE(isblank("  a "));
}

class ViewRoutinesDrawing : public test::DrawingTest {};

TEST_F(ViewRoutinesDrawing, EllipseAxisEnds) {
  EntRecord e;
  ent_init(e, kEntEllipse);
  e.ellipse.centre = point{10, 20, 3};
  e.ellipse.xrad = 5;
  e.ellipse.yrad = 2;
  e.ellipse.rotang = kPi / 2;
  point q[4];
  ell_quad_pts(e, q);
  const point want[4] = {{10, 25, 3}, {10, 15, 3}, {8, 20, 3}, {12, 20, 3}};
  for (int i = 0; i < 4; ++i) EXPECT_POINT_NEAR(q[i], want[i], 1e-9);
}

TEST_F(ViewRoutinesDrawing, OnlyLayersOfTheDrawingAreLayers) {
  UseDefaultProps();
  const LyrRecord a = UseLayer();
  const LyrRecord b = NewLayer();
  EXPECT_TRUE(lyr_is_layer(a.addr));
  EXPECT_TRUE(lyr_is_layer(b.addr));
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p2 = point{10, 10, 0};
  AddEntity(e, a.addr);
  EXPECT_FALSE(lyr_is_layer(e.addr));
  lgl_addr nil;
  setnil(nil);
  EXPECT_FALSE(lyr_is_layer(nil));
}

TEST_F(ViewRoutinesView, PixelsAndDrawingUnits) {
  // 200 x 100 pixels show x 50..150, y 0..50: two pixels a unit.
  view_pixwin_set(0, 0, 200, 100);
  view_window_set(50, 0, 150, 50);
  double x = 0, y = 0;
  pix_to_dwg(x, y, 20, 10);
  EXPECT_NEAR(x, 60, 1e-9);
  EXPECT_NEAR(y, 5, 1e-9);
  view_dwg_to_pix(x, y, 60, 5);
  EXPECT_NEAR(x, 20, 1e-9);
  EXPECT_NEAR(y, 10, 1e-9);
  double len = 0;
  px_to_dwg_len(len, 8);
  EXPECT_NEAR(len, 4, 1e-9);
  dwg_to_px_len(len, 4);
  EXPECT_NEAR(len, 8, 1e-9);
}

}  // namespace
}  // namespace krvn
