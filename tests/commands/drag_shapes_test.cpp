#include "commands/drag_shapes.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "commands/cursor_snap.h"
#include "commands/pick_state.h"
#include "core/drawing_state.h"
#include "database/export_registry.h"
#include "display/line_output.h"
#include "display/text_cells.h"
#include "display/view_window.h"
#include "support/command_driver.h"
#include "support/real_window.h"
#include "commands/drag_preview_test.h"

namespace krvn::test {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using DragShapesTest = DragPreviewTest;

TEST_F(DragShapesTest, RadiusDragDrawsTheCircleAndTheLineToTheCursor) {
  dragRad(point{0, 0, 0}, 1, 0, 1);
  EXPECT_EQ(drag_mode, kDragRad);
  Move(3, 4);
  for (int k = 0; k < 12; ++k) {
    const double a = k * kPi / 6 + 0.1;
    SCOPED_TRACE(k);
    EXPECT_TRUE(Lit(5 * std::cos(a), 5 * std::sin(a)));
    EXPECT_FALSE(Lit(4 * std::cos(a), 4 * std::sin(a)));
    EXPECT_FALSE(Lit(6 * std::cos(a), 6 * std::sin(a)));
  }
  EXPECT_TRUE(Lit(1.5, 2.0));  // on the segment to the cursor
  EXPECT_TRUE(Lit(0.6, 0.8));

  // Without show-line only the circle.
  drag_preview_hide();
  EXPECT_EQ(Changed(), 0);
  dragRad(point{0, 0, 0}, 0, 0, 1);
  Move(3, 4);
  EXPECT_TRUE(Lit(5, 0));
  EXPECT_FALSE(Lit(1.5, 2.0));
}

TEST_F(DragShapesTest, DrawingAnXorPreviewTwiceLeavesEveryPixel) {
  // Something on the drawing under the preview.
  drawline(-9, 0, 9, 0, 3, 1);
  MyBitBlast();
  before = surface->WindowImage().copy();
  dragRad(point{0, 0, 0}, 1, 0, 1);
  drag_entry(point{3, 4, 0}, 1);
  EXPECT_GT(Changed(), 300);
  drag_entry(point{3, 4, 0}, 1);
  EXPECT_EQ(Changed(), 0);
}

// The drawing's symbol placement: scales (1, yScale), the fixed angle, and
// the switch that leaves the angle to a second point.
void SymbolPlacement(double yScale, double angle, bool noRotation) {
  Savevar.SetFlag(1815, false);  // no uniform scale
  Savevar.Set<double>(462, 1.0);
  Savevar.Set<double>(470, yScale);
  Savevar.Set<double>(396, angle);
  Savevar.SetFlag(1351, noRotation);
}

// Each shape mode set up round the origin, with the cursor at C.
struct ShapeCase {
  const char* name;
  std::function<void()> setup;
  point cursor;
};

std::vector<ShapeCase> ShapeCases() {
  static const point table[4] = {{1, 1, 0}, {4, 1, 0}, {4, 3, 0}, {1, 3, 0}};
  return {
      {"13 arc", [] { drag_arc_ctr(point{0, 0, 0}, 0.0, kPi / 2); }, {3, 3, 0}},
      {"14 circle", [] { drag_circle_ctr(point{1, 1, 0}); }, {4, 1, 0}},
      {"15 offset line", [] { drag_offset_line(point{-5, 0, 0}, point{5, 0, 0}); }, {2, 3, 0}},
      {"19 arc side", [] { drag_arc_side(point{0, 0, 0}, 0.0, kPi / 2); }, {-3, 0, 0}},
      {"54 axes", [] { drag_axes(point{0, 0, 0}, 0.3); }, {4, 3, 0}},
      {"55 ellipse",
       [] {
         double b = 0, e = 2 * kPi, r = 0, ra = 4, rb = 2, d = 0, t = 0;
         drag_ellipse(point{0, 0, 0}, b, e, r, ra, rb, point{1, 0, 0}, d, t);
       },
       {3, 2, 0}},
      {"104 two lines", [] { drag2Pt(point{-5, 0, 0}, point{5, 0, 0}, 0, 1); }, {0, 4, 0}},
      {"105 diameter", [] { dragDia(point{-3, 0, 0}, 1, 0, 1); }, {3, 0, 0}},
      {"106 radius", [] { dragRad(point{0, 0, 0}, 0, 0, 1); }, {3, 0, 0}},
      {"107 three points", [] { dragCrc3(point{-3, 0, 0}, point{3, 0, 0}, 0, 0, 1); }, {0, 3, 0}},
      {"108 table", [] { dragPly(table, 1, 4, point{0, 0, 0}, 1, 0, 1); }, {-2, -2, 0}},
      {"109 turning table",
       [] { dragPlyRot(table, 1, 4, point{0, 0, 0}, point{0, 0, 0}, point{0, 0, 0}, 1, 0, 1, 1, 0.0); },
       {0, 3, 0}},
      {"110 bar", [] { dragBar(point{-4, 0, 0}, 1, 1, 0.5, 0.5, 0, 1); }, {4, 0, 0}},
      {"112 placement",
       [] {
         SymbolPlacement(0.5, kPi / 2, false);
         drag_ply_place(table, 1, 4, point{0, 0, 0}, 1, 0, 1);
       },
       {-3, -3, 0}},
      {"118 two lines", [] { drag_2pt_ent(point{-5, 0, 0}, point{5, 0, 0}, 0, 1); }, {0, 4, 0}},
      {"1010 construction line", [] { drag_offset_xline(point{-5, 0, 0}, point{5, 0, 0}); }, {2, 3, 0}},
  };
}

TEST_F(DragShapesTest, EveryShapeModeDrawsAndIsTakenOffCleanly) {
  for (const ShapeCase& c : ShapeCases()) {
    SCOPED_TRACE(c.name);
    c.setup();
    const int32_t mode = drag_mode;
    Move(c.cursor.x, c.cursor.y);
    EXPECT_GT(Changed(), 20);
    drag_preview_hide();
    EXPECT_EQ(Changed(), 0);
    if (mode <= 1000) {
      drag_entry(c.cursor, 1);
      EXPECT_GT(Changed(), 20);
      drag_entry(c.cursor, 1);
      EXPECT_EQ(Changed(), 0);
    }
    drag_mode = 0;
  }
}

// Erasing a preview takes off what it drew and leaves what was drawn on the
// window image alone outside it, such as a macro's text button: only a
// real restore of the display area wipes that.
TEST_F(DragShapesTest, ErasingAPreviewKeepsTheWindowOnlyGraphicsBesideIt) {
  // Column 0, row 0: the window's top left corner, clear of the shapes
  // drawn round the origin.
  EnsureApplication();  // the button's text needs the font system
  const QImage clean = before;
  textcell_draw(0, 0, "GO", true, 1);
  ASSERT_GT(Changed(), 100);
  before = surface->WindowImage().copy();
  for (const ShapeCase& c : ShapeCases()) {
    SCOPED_TRACE(c.name);
    c.setup();
    Move(c.cursor.x, c.cursor.y);
    EXPECT_GT(Changed(), 20);
    drag_preview_hide();
    EXPECT_EQ(Changed(), 0);
    // Ending the request erases it as well.
    Move(c.cursor.x, c.cursor.y);
    preview_clear();
    EXPECT_EQ(Changed(), 0);
    EXPECT_EQ(drag_mode, 0);
  }
  dwg_restore_image();
  EXPECT_EQ(surface->WindowImage(), clean);
}

TEST_F(DragShapesTest, ShapesLandWhereTheirDefinitionsPutThem) {
  // dragBar widths 1 and 2, extensions 0.5 and 0.25, from (0, 0) to (8, 0):
  // the rectangle (-0.5, -2), (-0.5, 1), (8.25, 1), (8.25, -2).
  dragBar(point{0, 0, 0}, 1, 2, 0.5, 0.25, 0, 1);
  Move(8, 0);
  for (const point p : {point{-0.5, -2, 0}, point{-0.5, 1, 0}, point{8.25, 1, 0}, point{8.25, -2, 0},
                        point{4, 1, 0}, point{4, -2, 0}})
    EXPECT_TRUE(Lit(p.x, p.y)) << p.x << " " << p.y;
  EXPECT_FALSE(Lit(4, 0));
  drag_preview_hide();

  // dragBoxMov corners (0, 0) and (4, 2), anchor (0, 0): the rectangle at
  // the cursor.
  dragBoxMov(point{0, 0, 0}, point{0, 0, 0}, point{4, 2, 0}, 1, 0);
  Move(-3, -1);
  for (const point p : {point{-1, -1, 0}, point{1, 0, 0}, point{-1, 1, 0}, point{-3, 0, 0}})
    EXPECT_TRUE(Lit(p.x, p.y)) << p.x << " " << p.y;
  EXPECT_FALSE(Lit(-1, 0));
  drag_preview_hide();

  // A table entry equal to the offset sits exactly at the cursor.
  const point one[2] = {{10, 5, 7}, {12, 5, 7}};
  dragPly(one, 1, 2, point{10, 5, 0}, 0, 0, 1);
  EXPECT_EQ(Drag().drag_pts[1].z, 0.0);
  Move(1, 1);
  EXPECT_TRUE(Lit(1, 1));
  EXPECT_TRUE(Lit(3, 1));
  drag_preview_hide();

  // Base angle 0, pivot at the centre and the cursor straight above it:
  // the table turns by a quarter about the centre.
  const point arm[2] = {{0, 0, 0}, {4, 0, 0}};
  dragPlyRot(arm, 1, 2, point{0, 0, 0}, point{0, 0, 0}, point{0, 0, 0}, 0, 0, 0, 1, 0.0);
  Move(0, 5);
  EXPECT_TRUE(Lit(0, 3));
  EXPECT_FALSE(Lit(3, 0));
  mat4 m;
  drag_xform_pivot(point{1, 6, 0}, point{1, 1, 0}, 0.0, point{2, 0, 0}, point{1, 1, 0}, m);
  point p{};
  pnt_xform(point{3, 1, 0}, p, m);
  EXPECT_NEAR(p.x, 3.0, 1e-12);  // (1, 3) before the shift
  EXPECT_NEAR(p.y, 3.0, 1e-12);
  drag_preview_hide();

  // The placement outline at the cursor: scaled by (1, 0.5), then turned a
  // quarter, so entries (1, 1) and (4, 1) land at C + (-0.5, 1) and
  // C + (-0.5, 4).
  SymbolPlacement(0.5, kPi / 2, false);
  const point outline[2] = {{1, 1, 0}, {4, 1, 0}};
  drag_ply_place(outline, 1, 2, point{0, 0, 0}, 0, 0, 1);
  Move(-3, -3);
  EXPECT_TRUE(Lit(-3.5, -2));
  EXPECT_TRUE(Lit(-3.5, -0.5));
  EXPECT_TRUE(Lit(-3.5, 1));
  EXPECT_FALSE(Lit(-1.5, -2.5));  // where the unturned outline would lie
  drag_preview_hide();
  // The no-rotation switch leaves the angle out.
  SymbolPlacement(0.5, kPi / 2, true);
  Move(-3, -3.01);
  EXPECT_TRUE(Lit(-1.5, -2.5));
  drag_preview_hide();
  // The uniform scale replaces both factors: (1, 1)-(4, 1) twice as large.
  Savevar.SetFlag(1815, true);
  Savevar.Set<double>(1816, 2.0);
  Move(-3, -3);
  EXPECT_TRUE(Lit(-1, -1));
  EXPECT_TRUE(Lit(5, -1));
  EXPECT_FALSE(Lit(-1.5, -2.5));
  drag_preview_hide();

  // Mode 19 from 0 to a quarter turn: the cursor's side decides the arc.
  drag_arc_side(point{0, 0, 0}, 0.0, kPi / 2);
  Move(3 * std::cos(kPi / 4), 3 * std::sin(kPi / 4));
  EXPECT_TRUE(Lit(0, 3));
  EXPECT_FALSE(Lit(-3, 0));
  drag_preview_hide();
  Move(-3, 0.001);
  EXPECT_TRUE(Lit(-3, 0));
  EXPECT_TRUE(Lit(0, -3));
  EXPECT_FALSE(Lit(3 * std::cos(kPi / 4), 3 * std::sin(kPi / 4)));
  drag_preview_hide();
}

TEST_F(DragShapesTest, EntityShapesFollowTheCursor) {
  const struct {
    const char* name;
    std::function<void()> setup;
    point cursor;
    std::vector<point> lit;
    std::vector<point> dark;
  } cases[] = {
      {"15: parallel through the cursor",
       [] { drag_offset_line(point{-5, 0, 0}, point{5, 0, 0}); },
       {2, 3, 0},
       {{-4.9, 3, 0}, {0, 3, 0}, {4.9, 3, 0}},
       {{0, 0, 0}, {-7, 3, 0}}},
      {"1010: across the whole view",
       [] { drag_offset_xline(point{-5, -1, 0}, point{5, -1, 0}); },
       {2, 3, 0},
       {{-9.5, 3, 0}, {9.5, 3, 0}},
       {{0, -1, 0}}},
      {"55: scaled by the cursor's foot on the reference direction",
       [] {
         double b = 0, e = 2 * kPi, r = 0, ra = 4, rb = 2, d = 0, t = 0;
         drag_ellipse(point{0, 0, 0}, b, e, r, ra, rb, point{1, 0, 0}, d, t);
       },
       {3, 2, 0},
       {{-3, 0, 0}, {0, 1.5, 0}, {0, -1.5, 0}, {1.5, 0, 0}},
       {{0, 2.2, 0}, {-4, 0, 0}}},
      {"105: on the diameter from P1 to the cursor",
       [] { dragDia(point{-4, 0, 0}, 0, 0, 1); },
       {2, 0, 0},
       {{-1, 3, 0}, {-1, -3, 0}},
       {{-1, 0, 0}}},
      {"107: through the three points",
       [] { dragCrc3(point{-3, 0, 0}, point{3, 0, 0}, 0, 0, 1); },
       {0, 3, 0},
       {{0, -3, 0}, {-3, 0, 0}},
       {{0, 0, 0}}},
      {"54: the cursor's offsets along the axes",
       [] { drag_axes(point{0, 0, 0}, 0.0); },
       {4, 3, 0},
       {{2, 0, 0}, {0, 2, 0}},
       {{2, 1.5, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.setup();
    Move(c.cursor.x, c.cursor.y);
    for (const point& p : c.lit) EXPECT_TRUE(Lit(p.x, p.y)) << p.x << " " << p.y;
    for (const point& p : c.dark) EXPECT_FALSE(Lit(p.x, p.y)) << p.x << " " << p.y;
    drag_preview_hide();
    drag_mode = 0;
  }
}

TEST_F(DragShapesTest, PlacementInA3DViewShowsTheAxisTripod) {
  // The view is 15 units high: axes 1.05 long.
  SetSvViewMode(1);
  Sv.SetFlag(984, false);
  const point none[1] = {{0, 0, 0}};
  drag_ply_place(none, 1, 1, point{0, 0, 0}, 0, 0, 1);
  Move(2, 2);
  EXPECT_TRUE(Lit(2.9, 2));
  EXPECT_TRUE(Lit(2, 2.9));
  const int plain = Changed();
  drag_preview_hide();
  Sv.SetFlag(984, true);  // with the axis letters
  Move(2, 2);
  EXPECT_GT(Changed(), plain);
  drag_preview_hide();
  EXPECT_EQ(Changed(), 0);
  SetSvViewMode(0);
}

TEST_F(DragShapesTest, VariantsAndColoursThatMakeNoDifference) {
  auto image = [&](const std::function<void()>& setup, point c) {
    setup();
    Move(c.x, c.y);
    QImage shown = surface->WindowImage().copy();
    drag_preview_hide();
    return shown;
  };
  const QImage plain = image([] { drag2Pt(point{-5, 0, 0}, point{5, 0, 0}, 0, 1); }, point{0, 4, 0});
  const QImage variant = image([] { drag2Pt(point{-5, 0, 0}, point{5, 0, 0}, 1, 1); }, point{0, 4, 0});
  EXPECT_EQ(drag_mode, -kDrag2Pt);
  EXPECT_EQ(plain, variant);

  static const point table[3] = {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}};
  const QImage red = image([] { dragPly(table, 1, 3, point{0, 0, 0}, 1, 0, 1); }, point{1, 1, 0});
  const QImage green = image([] { dragPly(table, 1, 3, point{0, 0, 0}, 1, 0, 3); }, point{1, 1, 0});
  EXPECT_EQ(red, green);

  // Three collinear points: only the segment P1-P2.
  dragCrc3(point{-4, 0, 0}, point{4, 0, 0}, 1, 0, 1);
  Move(6, 0);
  EXPECT_TRUE(Lit(0, 0));
  EXPECT_FALSE(Lit(0, 4));
  EXPECT_FALSE(Lit(0, -4));
}

TEST_F(DragShapesTest, EllipseMissingTheArcKeepsThePreviousReference) {
  double b = 0, e = 2 * kPi, r = 0, ra = 4, rb = 2, d = 0, t = 0;
  drag_ellipse(point{0, 0, 0}, b, e, r, ra, rb, point{0, 1, 0}, d, t);
  EXPECT_NEAR(d, 4.0, 1e-9);  // (0, 2) on the ellipse
  EXPECT_NEAR(t, kPi / 2, 1e-9);
  // The arc from 0 to a tenth of a turn never meets the direction down.
  double b2 = 0, e2 = 0.6, d2 = 0, t2 = 0;
  drag_ellipse(point{0, 0, 0}, b2, e2, r, ra, rb, point{0, -1, 0}, d2, t2);
  EXPECT_EQ(d2, d);
  EXPECT_EQ(t2, t);
}

TEST_F(DragShapesTest, BadValuesFromMacrosDrawNothing) {
  using PlyFn = void (*)(const point*, int32_t, int32_t, point, uint8_t, uint8_t, int32_t);
  using TwoFn = void (*)(point, point, uint8_t, int32_t);
  const PlyFn ply = FindExportAs<PlyFn>("dragPly");
  const TwoFn two = FindExportAs<TwoFn>("drag2Pt");
  ASSERT_NE(ply, nullptr);
  ASSERT_NE(two, nullptr);
  static point table[256];
  for (int i = 0; i < 256; ++i) table[i] = point{std::cos(i * 0.1), std::sin(i * 0.1), 0};
  point nanTable[3] = {{0, 0, 0}, {kNaN, 1, 0}, {2, 2, 0}};
  const struct {
    const char* name;
    std::function<void()> setup;
  } cases[] = {
      {"first index 0", [&] { ply(table, 0, 4, point{0, 0, 0}, 1, 0, 1); }},
      {"last index 257", [&] { ply(table, 1, 257, point{0, 0, 0}, 1, 0, 1); }},
      {"negative indices", [&] { ply(table, -5, -1, point{0, 0, 0}, 1, 0, 1); }},
      {"last below first", [&] { ply(table, 5, 2, point{0, 0, 0}, 1, 0, 1); }},
      {"entry not finite", [&] { ply(nanTable, 1, 3, point{0, 0, 0}, 1, 0, 1); }},
      {"offset not finite", [&] { ply(table, 1, 4, point{kNaN, 0, 0}, 1, 0, 1); }},
      {"point not finite", [&] { two(point{0, kNaN, 0}, point{1, 1, 0}, 0, 1); }},
      {"infinite point", [&] { two(point{0, 0, 0}, point{std::numeric_limits<double>::infinity(), 1, 0}, 0, 1); }},
      {"unknown mode", [&] { drag_mode = 777; }},
      {"unknown negative mode", [&] { drag_mode = -999; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.setup();
    Move(2, 2);
    EXPECT_EQ(Changed(), 0);
    drag_preview_hide();
    drag_mode = 0;
  }
  // A whole table at the limit still draws.
  ply(table, 1, 256, point{0, 0, 0}, 1, 0, 1);
  Move(0, 0);
  EXPECT_GT(Changed(), 20);
}

}  // namespace
}  // namespace krvn::test
