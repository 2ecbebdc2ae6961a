#include "display/pipeline.h"

#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "core/preferences.h"
#include "display/line_marker_output.h"
#include "display/line_output.h"
#include "display_fixture.h"
#include "support/geometry_expect.h"

namespace krvn {
namespace {

using test::P;

class PipelineTest : public test::DisplayTest {};

TEST_F(PipelineTest, ResetTakesTheDrawingSettingsAndTheVisibleBox) {
  SetSvViewMode(3);
  SetSvSegCount(12);
  SetSvEyeDistance(500);
  SetSavevarMinSymbolPixels(7);
  SetSavevarTextShown(true);
  SetSavevarLineWeightsShown(true);
  SetSavevarCurveQuality(2.5);
  SetSvClipCubeMin(P(1, 2, 3));
  StateRec.props.overshoot = 4;
  PipeCtx c;
  pipe_reset(c);
  EXPECT_EQ(Copy(c.line_out), &pipe_default_sink);
  EXPECT_EQ(Copy(c.view_mode), 3);
  EXPECT_EQ(Copy(c.seg_count), 12);
  EXPECT_EQ(Copy(c.min_sym_px), 7);
  EXPECT_EQ(Copy(c.boxed_text), 0);
  EXPECT_EQ(Copy(c.show_weights), 1);
  EXPECT_EQ(Copy(c.max_nest), 50);
  EXPECT_EQ(Copy(c.spare_count), 256);
  EXPECT_DOUBLE_EQ(Copy(c.curve_quality), 2.5);
  EXPECT_DOUBLE_EQ(Copy(c.eye_dist), 500);
  EXPECT_DOUBLE_EQ(Copy(c.cur_overshoot), 4);
  EXPECT_DOUBLE_EQ(Copy(c.xref_ltype_factor), 384);
  EXPECT_PRED_FORMAT3(test::PointsNear, c.cube_min, P(1, 2, 3), 0);
  EXPECT_PRED_FORMAT3(test::PointsNear, c.box_max, P(200, 100, 0), 1e-9);
  EXPECT_DOUBLE_EQ(Copy(c.pixel), 1);
  EXPECT_EQ(Copy(c.last_layer.page), -1);
  EXPECT_EQ(Copy(c.flag_c), 1);
  EXPECT_EQ(Copy(c.nested_flag), 1);
}

TEST_F(PipelineTest, CubeWithoutHeightsReachesTheLimitsOfTheFloats) {
  SetSvViewDisplay(true);
  PipeCtx c;
  pipe_reset(c);
  EXPECT_DOUBLE_EQ(Copy(c.cube_min.z), -1.7e38);
  EXPECT_DOUBLE_EQ(Copy(c.cube_max.z), 1.7e38);
}

TEST_F(PipelineTest, SetUpsChangeOnlyTheirFields) {
  SetSavevarLineWeightsShown(true);
  SetSavevarOvershootsShown(true);
  SetSavevarLineTypesShown(true);
  SetSavevarHatchShown(true);
  SetSvClipCubeOn(true);
  SetSvViewMode(1);
  PipeCtx c;

  pipe_ctx_clear(c);
  EXPECT_EQ(Copy(c.view_mode), 0);
  EXPECT_EQ(Copy(c.clip_cube), 0);
  EXPECT_EQ(c.show_weights + c.show_overshoot + c.show_ltypes + c.show_hatch, 0);
  EXPECT_EQ(Copy(c.select_flag), 1);

  drag_mode = 112;
  pipe_ctx_drag_ent(c, false);
  EXPECT_EQ(Copy(c.drag_mode), 112);
  EXPECT_EQ(c.show_weights + c.show_overshoot + c.show_ltypes + c.show_hatch, 0);
  pipe_ctx_drag_ent(c, true);
  EXPECT_EQ(c.show_weights + c.show_overshoot + c.show_ltypes, 3);
  EXPECT_EQ(Copy(c.show_hatch), 0);

  pipe_ctx_metafile(c);
  EXPECT_EQ(Copy(c.printing), 0);
  EXPECT_EQ(Copy(c.to_clipboard), 1);
  EXPECT_DOUBLE_EQ(Copy(c.curve_quality), 5.0);
  EXPECT_DOUBLE_EQ(Copy(c.stroke_step), 16.0);

  Prefs.OldLineWeights = false;
  pipe_draw(c);
  EXPECT_DOUBLE_EQ(Copy(c.stroke_step), 0.5);
  EXPECT_EQ(Copy(c.skip_hidden_edges), 1);

  c.break_code = -1;
  c.show_weights = 1;
  PipeCtx copy;
  pipe_ctx_copy(c, copy);
  EXPECT_EQ(Copy(copy.break_code), 0);
  EXPECT_EQ(Copy(copy.show_weights), 0);
  EXPECT_EQ(Copy(copy.poll_break), 1);
  EXPECT_EQ(Copy(copy.view_mode), 1);
}

TEST_F(PipelineTest, PerspectiveCutsAtTheNearPlane) {
  PipeCtx c;
  pipe_reset(c);
  c.view_mode = 3;
  c.eye_dist = 10;
  const mat4 I = Ident();

  point a = P(0, 0, -5), b = P(10, 0, -9);
  EXPECT_FALSE(pipe_seg_clip(c, a, b, true, I));  // both in front of z = -10

  a = P(0, 0, 0);
  b = P(10, 0, -20);
  ASSERT_TRUE(pipe_seg_clip(c, a, b, true, I));
  EXPECT_PRED_FORMAT3(test::PointsNear, a, P(5, 0, -10), 1e-12);
  EXPECT_PRED_FORMAT3(test::PointsNear, b, P(10, 0, -20), 1e-12);

  point p = P(1, 1, -5);
  EXPECT_FALSE(pipe_pt_xform(c, p, I, false, false));
  p = P(1, 1, -5);
  EXPECT_TRUE(pipe_pt_xform(c, p, I, true, false));
}

TEST_F(PipelineTest, ProjectionDividesByW) {
  PipeCtx c;
  pipe_reset(c);
  c.view_mode = 3;
  c.eye_dist = 1;
  c.proj_matrix = Ident();
  c.proj_matrix[2][3] = -0.5;  // w = -z / 2
  c.proj_matrix[3][3] = 0;
  point a = P(4, 2, -4), b = P(8, 2, -8);
  ASSERT_TRUE(pipe_persp_seg(c, a, b, false, Ident()));
  EXPECT_DOUBLE_EQ(Copy(a.x), 2);
  EXPECT_DOUBLE_EQ(Copy(b.x), 2);
  EXPECT_DOUBLE_EQ(Copy(b.y), 0.5);
}

TEST_F(PipelineTest, ClipCubeClipsThenProjects) {
  PipeCtx c;
  pipe_reset(c);
  c.clip_cube = 1;
  c.cube_min = P(0, 0, 0);
  c.cube_max = P(10, 10, 10);
  point a = P(-5, 5, 5), b = P(5, 5, 5);
  ASSERT_TRUE(pipe_seg_clip(c, a, b, true, Ident()));
  EXPECT_DOUBLE_EQ(Copy(a.x), 0);
  a = P(1, 1, 20);
  b = P(2, 2, 30);
  EXPECT_FALSE(pipe_seg_clip(c, a, b, true, Ident()));
  c.cube_no_z = 1;
  c.nest_depth = 1;
  a = P(1, 1, 20);
  b = P(2, 2, 30);
  EXPECT_TRUE(pipe_seg_clip(c, a, b, true, Ident()));

  EXPECT_TRUE(pipe_pt_inclip(c, P(5, 5, 99)));
  c.cube_no_z = 0;
  EXPECT_TRUE(pipe_pt_inclip(c, P(5, 5, 10.05)));
  EXPECT_FALSE(pipe_pt_inclip(c, P(5, 5, 10.2)));
  EXPECT_FALSE(pipe_pt_inclip(c, P(11, 5, 5)));
}

TEST_F(PipelineTest, BoxTestRejectsOnlyWhatLiesWhollyToOneSide) {
  const point lo = P(0, 0), hi = P(10, 10);
  EXPECT_FALSE(seg_box_test(P(-2, 0), P(-1, 20), lo, hi));
  EXPECT_FALSE(seg_box_test(P(0, 11), P(20, 12), lo, hi));
  EXPECT_TRUE(seg_box_test(P(-5, 5), P(15, 5), lo, hi));
  EXPECT_TRUE(seg_box_test(P(-5, -5), P(15, 20), lo, hi));
}

TEST_F(PipelineTest, PenOfAnEntityOrOfTheHighlight) {
  EntRecord e{};
  e.color = 3;
  e.ltype = 7;
  e.weight = 4;
  e.pen = 1;
  e.spacing = 24;
  e.overshoot = 2;
  e.winltype = 9;
  e.material = -3;
  PipeCtx c;
  pipe_reset(c);
  PipePen pen{};
  pipe_pen_set(c, pen, e);
  EXPECT_EQ(Copy(pen.ltype), 7);
  EXPECT_DOUBLE_EQ(Copy(pen.overshoot), 2);
  EXPECT_EQ(Copy(pen.header_word), -3);

  SetSavevarSessionOvershoot(true);
  StateRec.props.overshoot = 6;
  c.highlight = 1;
  c.pixel = 0.5;
  pipe_pen_set(c, pen, e);
  EXPECT_EQ(Copy(pen.colour), highlight_colour);
  EXPECT_EQ(Copy(pen.ltype), 1);
  EXPECT_EQ(Copy(pen.weight), 1);
  EXPECT_DOUBLE_EQ(Copy(pen.spacing), 8);
  EXPECT_DOUBLE_EQ(Copy(pen.overshoot), 0);
  EXPECT_EQ(Copy(pen.pen_byte), 1);
  EXPECT_EQ(Copy(pen.display), 9);
  c.highlight = 0;
  pipe_pen_set(c, pen, e);
  EXPECT_DOUBLE_EQ(Copy(pen.overshoot), 6);
}

}  // namespace
}  // namespace krvn
