#include "display/line_marker_output.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/drawing_state.h"
#include "core/preferences.h"
#include "database/address_space.h"
#include "display/display_settings.h"
#include "display/line_output.h"
#include "style_tables/linetypes/line_type_table.h"
#include "display_fixture.h"
#include "geometry/polygon_set.h"

namespace krvn {
namespace {

using test::Emitted;
using test::kNaN;
using test::P;

double Len(const Emitted& e) { return std::hypot(e.p2.x - e.p1.x, e.p2.y - e.p1.y); }

class LineCallbackTest : public test::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    SetSavevarLineTypesShown(true);
    SetSavevarLineWeightsShown(true);
    ctx = Recording();
  }
  void TearDown() override {
    for (line_desc*& d : space.lineTypes) {
      delete d;
      d = nullptr;
    }
    DisplayTest::TearDown();
  }
  void Line(point a, point b, const PipePen& pen, int32_t mode = 1) {
    pipe_line_cb(ctx, a, b, Ident(), pen, mode, &space);
  }
  // User type 5: a dash of half the step, then a pen-up half step.
  void UserType(uint16_t endCorrection) {
    auto* d = new line_desc;
    d->number = 5;
    d->count = 2;
    d->endCorrection = endCorrection;
    d->segments = {{0.5, 0}, {100.5, 0}};
    space.lineTypes[5] = d;
  }

  TKVAddrSpace space;
  PipeCtx ctx;
};

TEST_F(LineCallbackTest, SubPixelSegmentIsOneSolidPieceWithItsWeightAsWidth) {
  UserType(0);
  Line(P(10, 10), P(10.5, 10), Pen(1, 5, 5, 4.0));
  ASSERT_EQ(emitted.size(), 1u);
  EXPECT_EQ(emitted[0].width, 5);
  EXPECT_DOUBLE_EQ(Len(emitted[0]), 0.5);
}

TEST_F(LineCallbackTest, OldLineWeightsDrawStrokesOnePixelApart) {
  Prefs.OldLineWeights = true;
  pipe_ctx_draw(ctx);  // half a pixel between strokes, put back to one by the weight
  ctx.line_out = &Record;
  ctx.owner = &emitted;
  const struct { int weight; size_t strokes; } cases[] = {{1, 1}, {2, 3}, {3, 5}, {4, 5}, {6, 9}};
  for (const auto& k : cases) {
    emitted.clear();
    Line(P(10, 50), P(100, 50), Pen(1, 1, k.weight));
    ASSERT_EQ(emitted.size(), k.strokes) << "weight " << k.weight;
    for (const Emitted& e : emitted) EXPECT_EQ(Copy(e.width), 1);
    if (k.strokes > 1) {
      EXPECT_DOUBLE_EQ(emitted[1].p1.y - emitted[0].p1.y, 1.0);
    }
  }
}

TEST_F(LineCallbackTest, DashedShortLineIsSolidInTheFirstGapAndTwoHalvesInTheNextDash) {
  const double step = 20;  // half dash h = 20 / 1.7 / 2, about 5.9
  Line(P(0, 50), P(10, 50), Pen(1, 3, 1, step));
  ASSERT_EQ(emitted.size(), 1u);
  EXPECT_DOUBLE_EQ(Len(emitted[0]), 10);

  emitted.clear();
  Line(P(0, 50), P(17, 50), Pen(1, 3, 1, step));
  ASSERT_EQ(emitted.size(), 2u);
  EXPECT_NEAR(Len(emitted[0]), step / 1.7 / 2, 1e-9);
  EXPECT_NEAR(emitted[1].p1.x, step - step / 1.7 / 2, 1e-9);
  EXPECT_DOUBLE_EQ(emitted[1].p2.x, 17);
}

TEST_F(LineCallbackTest, UserTypeWithEndCorrectionFitsWholePeriods) {
  UserType(1);
  Line(P(0, 50), P(7, 50), Pen(1, 5, 1, 10));  // below 0.75 period: solid
  ASSERT_EQ(emitted.size(), 1u);
  EXPECT_DOUBLE_EQ(Len(emitted[0]), 7);

  emitted.clear();
  Line(P(0, 50), P(95, 50), Pen(1, 5, 1, 10));  // 9.5 periods round to 10 of 9.5
  ASSERT_EQ(emitted.size(), 11u);
  EXPECT_DOUBLE_EQ(emitted[1].p1.x, 9.5);
  EXPECT_DOUBLE_EQ(Len(emitted[1]), 4.75);
  EXPECT_DOUBLE_EQ(Len(emitted[10]), 0);  // the closing piece at the end
}

TEST_F(LineCallbackTest, UserTypeWithoutEndCorrectionClosesWithARemainder) {
  UserType(0);
  Line(P(0, 50), P(95, 50), Pen(1, 5, 1, 10));
  ASSERT_EQ(emitted.size(), 10u);  // nine periods and the rest
  EXPECT_DOUBLE_EQ(emitted[9].p1.x, 90);
  EXPECT_DOUBLE_EQ(emitted[9].p2.x, 95);
}

TEST_F(LineCallbackTest, BadSpacingOrUnknownTypeDrawsSolid) {
  UserType(0);
  for (double spacing : {0.0, -10.0, kNaN, test::kInf, 1.0 /* too dense: below 3 pixels */}) {
    for (int ltype : {2, 3, 4, 5}) {
      emitted.clear();
      Line(P(0, 50), P(150, 50), Pen(1, ltype, 1, spacing));
      ASSERT_EQ(emitted.size(), 1u) << "spacing " << spacing << " type " << ltype;
    }
  }
  for (int ltype : {0, -3, 6, 180, 100000}) {
    emitted.clear();
    Line(P(0, 50), P(150, 50), Pen(1, ltype, 1, 10));
    EXPECT_EQ(emitted.size(), 1u) << "type " << ltype;
  }
}

TEST_F(LineCallbackTest, HugeOrNaNGeometryNeverLoopsEndlessly) {
  UserType(0);
  Line(P(-1e300, 50), P(1e300, 50), Pen(1, 2, 1, 10));
  EXPECT_GT(emitted.size(), 10u);
  EXPECT_LT(emitted.size(), 100u);  // only the dots near the window
  for (const Emitted& e : emitted) EXPECT_LT(std::fabs(e.p1.x), 300);

  emitted.clear();
  Line(P(kNaN, 50), P(10, 50), Pen(1, 5, 1, 10));
  mat4 bad = Ident();
  bad[0][0] = kNaN;
  ctx.view_mode = 1;
  pipe_line_cb(ctx, P(0, 50), P(100, 50), bad, Pen(1, 3, 200, 10), 1, &space);
  EXPECT_TRUE(emitted.empty());
}

TEST_F(LineCallbackTest, OvershootNeedsMoreThanOnePixelAndScalesInPlotUnits) {
  SetSavevarOvershootsShown(true);
  pipe_ctx_draw(ctx);
  ctx.line_out = &Record;
  ctx.owner = &emitted;
  PipePen pen = Pen(1);
  pen.overshoot = 1.0;  // exactly one pixel: not applied
  Line(P(10, 50), P(20, 50), pen);
  EXPECT_DOUBLE_EQ(emitted.back().p1.x, 10);

  pen.overshoot = 2.0;
  Line(P(10, 50), P(20, 50), pen);
  EXPECT_DOUBLE_EQ(emitted.back().p1.x, 8);
  EXPECT_DOUBLE_EQ(emitted.back().p2.x, 22);

  ctx.overshoot_plot_units = 1;
  ScaleTable.currentFactor = 4;
  pen.overshoot = 3.0;  // 3 / 4 x 32 / 12 = 2
  Line(P(10, 50), P(20, 50), pen);
  EXPECT_DOUBLE_EQ(emitted.back().p1.x, 8);
}

TEST_F(LineCallbackTest, ColourFilterPassesOnlyItsSet) {
  ctx.colour_filter = 1;
  Line(P(0, 50), P(10, 50), Pen(1));
  EXPECT_TRUE(emitted.empty());
  pipe_colour_set_add(ctx, 1);
  pipe_colour_set_add(ctx, 300);
  Line(P(0, 50), P(10, 50), Pen(1));
  Line(P(0, 50), P(10, 50), Pen(2));
  Line(P(0, 50), P(10, 50), Pen(300));
  Line(P(0, 50), P(10, 50), Pen(1256));
  ASSERT_EQ(emitted.size(), 1u);
  EXPECT_EQ(emitted[0].colour, 1);
}

TEST_F(LineCallbackTest, WithoutADisplayListTheDefaultSinkDrawsOnTheBackBuffer) {
  PipeCtx c;
  pipe_ctx_draw(c);
  c.colour_filter = 1;
  pipe_colour_set_add(c, 1);
  pipe_line_cb(c, P(10, 20), P(100, 20), Ident(), Pen(1), 1, &space);
  pipe_line_cb(c, P(10, 30), P(100, 30), Ident(), Pen(5), 1, &space);
  EXPECT_EQ(Copy(surface->vector_count), 1);
  EXPECT_EQ(platform::DevicePixel(surface->BackBuffer(), 50, 20), test::kRed);
  EXPECT_EQ(Inked(surface->BackBuffer()), 91);
}

TEST_F(LineCallbackTest, ClipPolygonCutsSegmentsAndDropsOutsidePoints) {
  Tgpc_polygon poly;
  poly.NewContour();
  poly.AddVertex(20, 0);
  poly.AddVertex(60, 0);
  poly.AddVertex(60, 100);
  poly.AddVertex(20, 100);
  ctx.clip_poly = &poly;
  ctx.clip_is_box = 0;
  Line(P(0, 50), P(100, 50), Pen(1));
  ASSERT_EQ(emitted.size(), 1u);
  EXPECT_NEAR(emitted[0].p1.x, 60, 1e-6);  // emitted from its second vertex
  EXPECT_NEAR(emitted[0].p2.x, 20, 1e-6);

  emitted.clear();
  Line(P(5, 50), P(5, 50), Pen(1));
  Line(P(30, 50), P(30, 50), Pen(1));
  ASSERT_EQ(emitted.size(), 1u);
  EXPECT_DOUBLE_EQ(emitted[0].p1.x, 30);
}

TEST_F(LineCallbackTest, MarkerShapesAndTheDotOfTheStrip) {
  const struct { int kind; int segments; } cases[] = {{0, 4}, {1, 4}, {2, 2}, {3, 4}, {4, 1}, {5, 4},
                                                       {6, 2}, {7, 4}, {8, 4}, {9, 0}, {10, 2}, {-1, 0},
                                                       {11, 0}, {1 << 30, 0}};
  for (const auto& k : cases) EXPECT_EQ(marker_shape(k.kind, 1, P(0, 0)).count, k.segments) << k.kind;
  const MarkerShape cross = marker_shape(7, 2, P(50, 50, 3));
  EXPECT_DOUBLE_EQ(Copy(cross.from[0].x), 44);
  EXPECT_DOUBLE_EQ(Copy(cross.from[2].x), 42);
  EXPECT_DOUBLE_EQ(Copy(cross.to[3].z), 3);

  display_settings().marker_factor = 2;
  pipe_poly_cb(ctx, P(50, 50), 8, Ident(), Pen(1), 1);
  ASSERT_EQ(emitted.size(), 4u);
  EXPECT_DOUBLE_EQ(emitted[0].p1.x, 46);  // half side 2 x 2 pixels

  emitted.clear();
  pipe_poly_cb(ctx, P(50, 50), 9, Ident(), Pen(1), 1);
  pipe_poly_cb(ctx, P(500, 50), 1, Ident(), Pen(1), 1);  // outside the window
  EXPECT_TRUE(emitted.empty());
  draw_rects.active = 3;
  pipe_poly_cb(ctx, P(50, 50), 9, Ident(), Pen(1), 1);
  ASSERT_EQ(emitted.size(), 1u);
  EXPECT_DOUBLE_EQ(Len(emitted[0]), 0);
  EXPECT_FALSE(point_output);
}

TEST_F(LineCallbackTest, PlainLineHasNoPen) {
  PipePen pen = Pen(1, 3, 5, 4);
  pen.overshoot = 10;
  pipe_line(ctx, P(0, 50), P(100, 50), Ident(), pen, 1, &space);
  ASSERT_EQ(emitted.size(), 1u);
  EXPECT_EQ(emitted[0].width, 1);
  EXPECT_DOUBLE_EQ(Len(emitted[0]), 100);
}

}  // namespace
}  // namespace krvn
