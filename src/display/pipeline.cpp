#include "display/pipeline.h"

#include <cmath>
#include <cstring>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/key_queue.h"
#include "core/preferences.h"
#include "database/undo_buffer.h"
#include "display/display_settings.h"
#include "display/line_marker_output.h"
#include "display/line_output.h"
#include "display/view_window.h"
#include "geometry/clipping.h"
#include "geometry/polygon_set.h"

namespace krvn {

mat4 proj_matrix;
mat4 view_matrix;
mat4 view_matrix2;
mat4 output_matrix;
mat4 output_inverse;
int32_t highlight_colour = 0;
PipeLineSink metafile_line_sink = nullptr;

namespace {

constexpr double kEps = 1e-12;
constexpr double kNoZ = 1.7e38;

void ResetPipelineGlobals() {
  setident(proj_matrix);
  setident(view_matrix);
  setident(view_matrix2);
  setident(output_matrix);
  setident(output_inverse);
  // Until the program settings keep it, highlights are drawn in the
  // palette's colour 14 (yellow).
  highlight_colour = 14;
  metafile_line_sink = nullptr;
}

KRVN_GLOBAL_RESET(ResetPipelineGlobals);
const bool kMatricesReady = (ResetPipelineGlobals(), true);

uint8_t B(bool v) { return v ? 1 : 0; }

// Fields 32 (control_points) to 37 (spare_flag2).
void ClearControlToSpare(PipeCtx& c) {
  c.control_points = c.show_attributes = 0;
  c.show_weights = c.show_overshoot = c.show_ltypes = c.spare_flag2 = 0;
}

void XformXY(point& p, const mat4& m) { pnt_xform_xy(p, p, m); }

}  // namespace

// ---- set-ups -------------------------------------------------------------------

void pipe_reset(PipeCtx& c) {
  std::memset(static_cast<void*>(&c), 0, sizeof c);
  c.line_out = pipe_default_sink;
  c.xclip_on = 1;
  c.clip_is_box = 1;
  c.view_mode = SvViewMode();
  c.max_nest = 50;
  c.seg_count = SvSegCount();
  c.seg_count2 = SvSegCount2();
  c.seg_min = SvSegMin();
  c.spare_count = 256;
  c.min_sym_px = SavevarMinSymbolPixels();
  c.min_text_px = SavevarMinTextPixels();
  c.small_text_colour = SavevarSmallTextColour();
  c.draw_edges = 1;
  c.ref_points = B(SvRefPoints());
  c.symbol_contents = 1;
  c.insert_points = B(SavevarSymbolInsertPoints());
  c.control_net = B(SvControlNet());
  c.control_points = B(SvControlPoints());
  c.show_attributes = B(SavevarAttributesShown());
  c.show_weights = B(SavevarLineWeightsShown());
  c.show_overshoot = B(SavevarOvershootsShown());
  c.show_ltypes = B(SavevarLineTypesShown());
  c.spare_flag2 = 1;
  c.clip_cube = B(SvClipCubeOn());
  c.boxed_text = B(!SavevarTextShown());
  c.vertex_markers = B(SvVertexMarkers());
  c.seg_override = B(SvSegOverride());
  c.patch_surface = 1;
  c.curved_surfaces = 1;
  c.spare_setting2 = B(SavevarDimensionsShown());
  c.show_hatch = B(SavevarHatchShown());
  c.clip_pen_width = 1;
  c.width_from_strokes = 1;
  c.spare_setting3 = SvSwitch427();
  c.spare_setting4 = SvSwitch429();
  c.builtin_lt_switch = 1;
  c.show_points = 1;
  c.plan_simplify = 1;
  c.arc_segments = 1;
  c.spare_setting5 = B(SavevarSwitch1366() != 0 && SavevarDimensionsShown());
  c.aux_switch = SavevarSwitch1452();
  c.drawn = 1;
  c.ltype_scale = 1.0;
  c.xref_ltype_factor = 384.0;
  c.curve_quality = SavevarCurveQuality();
  c.pixel = ScreenBox.pixel;
  c.stroke_step = ScreenBox.stroke_px;
  c.txt_real = SavevarTextAspect();
  c.eye_dist = SvEyeDistance();
  c.box_min = point{ScreenBox.left, ScreenBox.bottom, 0};
  c.box_max = point{ScreenBox.right, ScreenBox.top, 0};
  c.plot_x = ScaleTable.cornerX;
  c.plot_y = ScaleTable.cornerY;
  c.cube_min = SvClipCubeMin();
  c.cube_max = SvClipCubeMax();
  c.proj_matrix = proj_matrix;
  c.global_overshoot = B(SavevarSessionOvershoot());
  c.cur_overshoot = StateRec.props.overshoot;
  // The view's display switch makes the clip cube ignore heights.
  c.cube_no_z = B(SvViewDisplay());
  if (c.cube_no_z) {
    c.cube_min.z = -kNoZ;
    c.cube_max.z = kNoZ;
  }
  c.point_class = 1;
  c.flag_c = 1;
  c.overshoot_plot_units = B(SavevarOvershootPlotUnits());
  c.vis_result = 1;
  c.vis_check = 1;
  c.last_layer = lgl_addr{-1, 0};
  c.inst_ltype_scale = 1.0;
  c.paper_scale_allowed = 1;
  c.nested_flag = 1;
}

void pipe_init(PipeCtx& c) { pipe_reset(c); }

void pipe_draw(PipeCtx& c) {
  pipe_reset(c);
  c.skip_hidden_edges = 1;
  const TKVUndoBuf* undo = GetCurrentUndoBuf();
  c.undo_track = B(undo && undo->RecordingAllowed());
  c.stroke_step = Prefs.OldLineWeights ? ScreenBox.stroke_px : ScreenBox.stroke_px / 2;
  c.draw_setting = SavevarSwitch1732();
}

void pipe_ctx_draw(PipeCtx& c) {
  pipe_draw(c);
  c.undo_track = 0;
}

void pipe_ctx_init(PipeCtx& c) {
  pipe_reset(c);
  const bool sv15 = SvSwitch15() != 0;
  c.ref_points = 0;
  c.symbol_contents = 1;
  c.insert_points = 0;
  c.control_net = 0;
  c.control_points = 1;
  c.show_attributes = c.show_weights = c.show_overshoot = c.show_ltypes = c.spare_flag2 = 0;
  c.boxed_text = 1;
  c.curved_surfaces = B(!sv15);
  c.patch_surface = 0;
  c.key_points = B(sv15);
  c.show_hatch = B(SavevarHatchShown());
  c.plan_simplify = 0;
  c.spare_setting5 = 0;
  c.aux_switch = 0;
  c.select_flag = 1;
  c.curve_quality = 1.0;
  c.select_pass = 1;
}

void pipe_ctx_geom(PipeCtx& c) {
  pipe_reset(c);
  c.seg_count = c.seg_count2 = 16;
  c.ref_points = 0;
  c.symbol_contents = 1;
  c.insert_points = 1;
  c.control_net = 0;
  c.control_points = 1;
  // Visible attributes count while a macro runs; no macro runs yet.
  c.show_attributes = 0;
  c.show_weights = c.show_overshoot = c.show_ltypes = c.spare_flag2 = 0;
  c.dim_ext_points = 0;
  c.boxed_text = 1;
  c.symbols_as_boxes = c.vertex_markers = c.seg_override = c.patch_surface = 0;
  c.builtin_lt_switch = 0;
  c.plan_simplify = 0;
  c.spare_setting5 = 0;
  c.aux_switch = 0;
  c.curve_quality = 1.0;
}

void pipe_ctx_drag(PipeCtx& c) {
  pipe_reset(c);
  c.view_mode = 0;
  c.drag_mode = drag_mode;
  c.min_text_px = 0;
  c.min_sym_px = 0;
  c.control_net = 1;
  c.control_points = 0;
  c.show_attributes = B(display_settings().show_attributes_dragging);
  c.show_weights = c.show_overshoot = c.show_ltypes = c.spare_flag2 = 0;
  c.clip_cube = 0;
  c.vertex_markers = 0;
  c.seg_override = 1;
  c.patch_surface = 0;
  c.skip_hidden_edges = 1;
  c.show_hatch = B(Prefs.ShowHatchDuringDrag);
}

void pipe_ctx_drag_ent(PipeCtx& c, bool full) {
  pipe_ctx_drag(c);
  c.show_hatch = 0;
  if (!full) return;
  c.show_weights = B(SavevarLineWeightsShown());
  c.show_overshoot = B(SavevarOvershootsShown());
  c.show_ltypes = B(SavevarLineTypesShown());
  c.spare_flag2 = 1;
  c.skip_hidden_edges = 1;
}

void pipe_ctx_reset(PipeCtx& c) {
  pipe_reset(c);
  const bool sv15 = SvSwitch15() != 0;
  c.ref_points = B(SvRefPoints() || sv15);
  c.symbol_contents = B(!sv15);
  c.insert_points = B(SavevarSymbolInsertPoints() || sv15);
  c.control_net = 1;
  ClearControlToSpare(c);
  c.boxed_text = 1;
  c.vertex_markers = 0;
  c.patch_surface = 0;
  c.curved_surfaces = B(!sv15);
  c.builtin_lt_switch = 0;
  c.spare_setting5 = 0;
  c.aux_switch = 0;
  c.curve_quality = 1.0;
}

void pipe_ctx_print(PipeCtx& c) {
  pipe_reset(c);
  c.skip_hidden_edges = 1;
  c.printing = 1;
  c.colour_filter = 0;
  c.insert_points = 0;
  c.control_net = 0;
  c.control_points = 0;
  c.show_points = 0;
  c.ref_points = 0;
  c.spare_setting5 = 0;
  c.aux_switch = 0;
  if (display_settings().print_overshoots) c.show_overshoot = 1;
}

void pipe_ctx_metafile(PipeCtx& c) {
  pipe_ctx_print(c);
  c.printing = 0;
  c.to_clipboard = 1;
  if (metafile_line_sink) c.line_out = metafile_line_sink;
  c.poll_break = 0;
  c.curve_quality = 5.0;
  c.stroke_step = 16.0;
}

void pipe_ctx_clear(PipeCtx& c) {
  pipe_reset(c);
  c.undo_track = 0;
  c.builtin_lt_switch = 0;
  c.view_mode = 0;
  c.ref_points = 0;
  c.show_weights = c.show_overshoot = c.show_ltypes = c.spare_flag2 = 0;
  c.poll_break = 0;
  c.show_hatch = 0;
  c.aux_switch = 0;
  c.arc_segments = 0;
  c.control_net = c.control_points = c.show_attributes = 0;
  c.clip_cube = 0;
  c.select_flag = 1;
}

void pipe_ctx_copy(const PipeCtx& src, PipeCtx& dst) {
  if (&src != &dst) std::memcpy(static_cast<void*>(&dst), &src, sizeof dst);
  dst.builtin_lt_switch = 0;
  dst.ref_points = 0;
  dst.undo_track = 0;
  dst.show_weights = dst.show_overshoot = dst.show_ltypes = dst.spare_flag2 = 0;
  dst.show_hatch = 0;
  dst.aux_switch = 0;
  dst.arc_segments = 0;
  dst.control_net = dst.control_points = dst.show_attributes = 0;
  dst.poll_break = 1;
  dst.break_code = 0;
}

// ---- pen -----------------------------------------------------------------------

void pipe_pen_set(const PipeCtx& c, PipePen& pen, const EntRecord& e) {
  pen.pen_byte = e.pen;
  if (c.highlight) {
    pen.colour = highlight_colour;
    pen.ltype = 1;
    pen.weight = 1;
    pen.spacing = 16.0 * c.pixel;
    pen.overshoot = 0;
  } else {
    pen.colour = e.color;
    pen.ltype = e.ltype;
    pen.weight = e.weight;
    pen.spacing = e.spacing;
    pen.overshoot = SavevarSessionOvershoot() ? StateRec.props.overshoot : e.overshoot;
  }
  pen.display = e.winltype;
  pen.factor = e.factor;
  pen.header_word = e.material;
}

// ---- transform and clip ----------------------------------------------------------

int32_t seg_clipz(point& p1, point& p2, double& w1, double d, double& w2) {
  const bool in1 = p1.z > -d;
  const bool in2 = p2.z > -d;
  if (in1 && in2) return -1;
  if (!in1 && !in2) return 0;
  const double t = -(d + p1.z) / (p2.z - p1.z);
  const point x{p1.x + t * (p2.x - p1.x), p1.y + t * (p2.y - p1.y), -d};
  const double w = w1 + t * (w2 - w1);
  if (in1) {
    p1 = x;
    w1 = w;
    return 1;
  }
  p2 = x;
  w2 = w;
  return 2;
}

bool pipe_persp_seg(const PipeCtx& c, point& p1, point& p2, bool wantZ, const mat4& m) {
  double w1 = 1, w2 = 1;
  pnt4_xform(m, p1, p1, w1, 1.0);
  pnt4_xform(m, p2, p2, w2, 1.0);
  if (seg_clipz(p1, p2, w1, c.eye_dist, w2) == -1) return false;
  for (int i = 0; i < 2; ++i) {
    point& p = i == 0 ? p1 : p2;
    double w = i == 0 ? w1 : w2;
    double wo = 0;
    pnt4_xform(c.proj_matrix, p, p, wo, w);
    if (wo != 0) {
      p.x /= wo;
      p.y /= wo;
      if (wantZ) p.z /= wo;
    }
  }
  return true;
}

bool pipe_seg_clip(const PipeCtx& c, point& p1, point& p2, bool wantZ, const mat4& m) {
  if (c.view_mode == 3) return pipe_persp_seg(c, p1, p2, wantZ, m);
  if (c.clip_cube) {
    if (c.xform_depth > 0) {
      pnt_xform(p1, p1, m);
      pnt_xform(p2, p2, m);
    }
    const bool withZ = !(c.cube_no_z && (c.in_xref || c.nest_depth > 0));
    if (!clip(p1, p2, c.cube_min.x, c.cube_min.y, c.cube_min.z, c.cube_max.x, c.cube_max.y, c.cube_max.z, withZ))
      return false;
    if (c.view_mode != 0) {
      if (wantZ) {
        pnt_xform(p1, p1, c.proj_matrix);
        pnt_xform(p2, p2, c.proj_matrix);
      } else {
        XformXY(p1, c.proj_matrix);
        XformXY(p2, c.proj_matrix);
      }
    }
    if (c.printing || c.alt_output) {
      XformXY(p1, output_matrix);
      XformXY(p2, output_matrix);
    }
    return true;
  }
  if (c.view_mode == 0 && c.xform_depth == 0) return true;
  if (wantZ) {
    pnt_xform(p1, p1, m);
    pnt_xform(p2, p2, m);
  } else {
    XformXY(p1, m);
    XformXY(p2, m);
  }
  return true;
}

bool pipe_pt_inclip(const PipeCtx& c, const point& p) {
  if (!c.cube_no_z) {
    if (!(p.z >= c.cube_min.z || std::fabs(p.z - c.cube_min.z) < 0.1)) return false;
    if (!(p.z <= c.cube_max.z || std::fabs(c.cube_max.z - p.z) < 0.1)) return false;
  }
  if (c.clip_is_box)
    return c.cube_min.x <= p.x && p.x <= c.cube_max.x && c.cube_min.y <= p.y && p.y <= c.cube_max.y;
  if (c.clip_poly) return c.clip_poly->PointInside(p.x, p.y, kEps, true);
  return true;
}

bool pipe_pt_xform(const PipeCtx& c, point& p, const mat4& m, bool keep, bool wantZ) {
  if (c.view_mode == 3) {
    double w = 1;
    pnt4_xform(m, p, p, w, 1.0);
    if (!(p.z < -c.eye_dist || keep)) return false;
    double wo = 0;
    pnt4_xform(c.proj_matrix, p, p, wo, w);
    if (wo != 0) {
      p.x /= wo;
      p.y /= wo;
      if (wantZ) p.z /= wo;
    }
    return true;
  }
  if (c.clip_cube) {
    if (c.xform_depth > 0) pnt_xform(p, p, m);
    if (!keep && !pipe_pt_inclip(c, p)) return false;
    if (wantZ) {
      pnt_xform(p, p, c.proj_matrix);
    } else {
      XformXY(p, c.proj_matrix);
    }
    if (c.printing || c.alt_output) XformXY(p, output_matrix);
    return true;
  }
  if (c.view_mode == 0 && c.xform_depth == 0) return true;
  if (wantZ) {
    pnt_xform(p, p, m);
  } else {
    XformXY(p, m);
  }
  return true;
}

bool seg_box_test(const point& p1, const point& p2, const point& bmin, const point& bmax) {
  if (p1.x < bmin.x && p2.x < bmin.x) return false;
  if (p1.x > bmax.x && p2.x > bmax.x) return false;
  if (p1.y < bmin.y && p2.y < bmin.y) return false;
  if (p1.y > bmax.y && p2.y > bmax.y) return false;
  return true;
}

bool pipe_colour_in_set(const PipeCtx& c, int32_t colour) {
  if (colour < 0 || colour > 255) return false;
  return (static_cast<uint32_t>(c.colour_set[colour / 16]) >> (colour % 16) & 1u) != 0;
}

void pipe_colour_set_add(PipeCtx& c, int32_t colour) {
  if (colour < 0 || colour > 255) return;
  c.colour_set[colour / 16] = static_cast<int32_t>(static_cast<uint32_t>(c.colour_set[colour / 16]) | 1u << (colour % 16));
}

void ent_poll_break(PipeCtx& c) {
  if (c.poll_break && c.break_code == 0) c.break_code = brkchk();
}

void pipe_null_line(PipeCtx&, point, point, const mat4&, const PipePen&, int32_t, TKVAddrSpace*) {}
void pipe_null_point(PipeCtx&, point, int32_t, const mat4&, const PipePen&, int32_t) {}

}  // namespace krvn
