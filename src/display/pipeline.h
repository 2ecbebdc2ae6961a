// The drawing pipeline: the record that carries one drawing operation (one
// entity, one redraw, one print job, one drag step) from an entity's drawing
// routine to the device, its set-ups, the entity's pen, and the transform
// and clip stages every 3D segment and marker point passes through.
//
// A drawing routine never draws by itself: it hands 3D segments and points
// to the context's two callbacks (the line and marker output), which
// transform and clip them here and pass plain 2D segments to the context's
// line sink.
//
// PipeCtx is a plain record with native pointers; its fields keep the
// order in which macro libraries know them, its size comes from sizeof.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "geometry/matrix.h"

namespace krvn {

class Tgpc_polygon;
struct TKVAddrSpace;

// The pen of one entity, handed to the two callbacks.
#pragma pack(push, 1)
struct PipePen {
  int32_t colour;      // the highlight colour in highlight mode
  int32_t ltype;       // 1 solid, 2-4 built-in patterns, 5 and above user types
  int32_t weight;
  int32_t pen_byte;
  double spacing;      // line-type period in drawing units
  double overshoot;
  uint8_t display;     // display line style
  double factor;
  int16_t header_word;
};
#pragma pack(pop)
static_assert(sizeof(PipePen) == 43 && std::is_trivially_copyable_v<PipePen>);
static_assert(offsetof(PipePen, spacing) == 16 && offsetof(PipePen, display) == 32);
static_assert(offsetof(PipePen, factor) == 33 && offsetof(PipePen, header_word) == 41);

struct PipeCtx;

// The line sink: every finished 2D segment; the answer is not read.
using PipeLineSink = uint8_t (*)(void* owner, point p1, point p2, int32_t mode, int32_t width, int32_t colour);
// The line callback: a 3D segment of an entity of the given drawing.
using PipeLineFn = void (*)(PipeCtx& ctx, point p1, point p2, const mat4& m, const PipePen& pen, int32_t mode,
                            TKVAddrSpace* space);
// The point callback: a marker of the given kind.
using PipePointFn = void (*)(PipeCtx& ctx, point p, int32_t kind, const mat4& m, const PipePen& pen,
                             int32_t mode);

struct PipeCtx {
  PipeLineSink line_out;        // 1
  void* owner;                  // 2
  void* owner_aux;              // 3
  Tgpc_polygon* clip_poly;      // 4: owned by the instance walker
  uint8_t xclip_on;             // 5
  uint8_t clip_is_box;          // 6
  int32_t view_mode;            // 7: 0 plan, 3 perspective
  int32_t nest_depth;           // 8
  int32_t xform_depth;          // 9
  int32_t max_nest;             // 10
  int32_t drag_mode;            // 11
  int32_t seg_count;            // 12
  int32_t seg_count2;           // 13
  int32_t seg_min;              // 14
  int32_t spare_count;          // 15
  int32_t min_sym_px;           // 16
  int32_t min_text_px;          // 17
  int32_t colour_set[16];       // 18: colour n is bit n mod 16 of word n div 16
  int32_t break_code;           // 19
  int32_t small_text_colour;    // 20
  uint8_t spare_flag;           // 21
  uint8_t xref_override;        // 22
  int32_t xref_colour;          // 23
  int32_t xref_ltype;           // 24
  uint8_t draw_edges;           // 25
  uint8_t poll_break;           // 26
  uint8_t skip_hidden_edges;    // 27
  uint8_t ref_points;           // 28
  uint8_t symbol_contents;      // 29
  uint8_t insert_points;        // 30
  uint8_t control_net;          // 31
  uint8_t control_points;       // 32
  uint8_t show_attributes;      // 33
  uint8_t show_weights;         // 34
  uint8_t show_overshoot;       // 35
  uint8_t show_ltypes;          // 36
  uint8_t spare_flag2;          // 37
  uint8_t clip_cube;            // 38
  uint8_t dim_ext_points;       // 39
  uint8_t boxed_text;           // 40
  uint8_t symbols_as_boxes;     // 41
  uint8_t vertex_markers;       // 42
  uint8_t seg_override;         // 43
  uint8_t patch_surface;        // 44
  uint8_t curved_surfaces;      // 45
  uint8_t key_points;           // 46
  uint8_t spare_setting2;       // 47
  uint8_t show_hatch;           // 48
  uint8_t colour_filter;        // 49
  uint8_t printing;             // 50
  uint8_t to_clipboard;         // 51
  int32_t clip_pen_width;       // 52
  uint8_t width_from_strokes;   // 53
  uint8_t tess_switch;          // 54
  uint8_t spare_setting3;       // 55
  uint8_t spare_setting4;       // 56
  uint8_t builtin_lt_switch;    // 57
  uint8_t show_points;          // 58
  uint8_t plan_simplify;        // 59
  uint8_t highlight;            // 60
  uint8_t arc_segments;         // 61
  uint8_t spare_setting5;       // 62
  uint8_t aux_switch;           // 63
  uint8_t snap_filter;          // 64
  uint8_t undo_track;           // 65
  uint8_t in_xref;              // 66
  uint8_t drawn;                // 67
  double ltype_scale;           // 68
  double xref_ltype_factor;     // 69
  double curve_quality;         // 70
  double pixel;                 // 71
  double stroke_step;           // 72
  double txt_real;              // 73
  double eye_dist;              // 74
  point box_min;                // 75
  point box_max;                // 76
  double plot_x;                // 77
  double plot_y;
  double spare_reals[4];        // 78
  point cube_min;               // 79
  point cube_max;               // 80
  mat4 proj_matrix;             // 81
  uint8_t alt_output;           // 82
  uint8_t spare_flag4;          // 83
  uint8_t global_overshoot;     // 84
  double cur_overshoot;         // 85
  uint8_t count_entities;       // 86
  int32_t entity_counter;       // 87
  uint8_t draw_setting;         // 88
  uint8_t inst_display;         // 89
  uint8_t cube_no_z;            // 90
  uint8_t single_stroke;        // 91
  int32_t point_class;          // 92
  uint8_t flag_a;               // 93
  uint8_t flag_b;
  uint8_t flag_c;
  uint8_t first_only;           // 94
  uint8_t overshoot_plot_units; // 95
  uint8_t flag_e;               // 96
  uint8_t vis_result;           // 97
  uint8_t vis_check;            // 98
  uint8_t inst_display2;        // 99
  uint8_t spare_flag7;
  uint8_t in_symbol;
  uint8_t no_sym_layers;
  uint8_t select_flag;
  uint8_t keep_listed;
  uint8_t flag_g;
  uint8_t flag_h;
  uint8_t flag_i;
  lgl_addr last_layer;          // 100
  uint8_t paper_scale_on;       // 101
  point paper_scale;            // 102
  point paper_origin;           // 103
  uint8_t defer_fills;          // 104
  int32_t sym_nesting;          // 105
  int32_t xref_nesting;         // 106
  uint8_t xref_flag1;           // 107
  uint8_t xref_flag2;
  double inst_ltype_scale;      // 108
  uint8_t inst_scale_feet;      // 109
  uint8_t paper_scale_allowed;  // 110
  EntRecord top_instance;       // 111
  uint8_t select_pass;          // 112
  uint8_t nested_flag;          // 113
  // The second depth counter of the tessellators (0 after a reset): the
  // polyline tessellator raises it together with nest_depth.
  int32_t nest_depth2;
};
static_assert(std::is_trivially_copyable_v<PipeCtx> && std::is_standard_layout_v<PipeCtx>);

// ---- globals read at reset -----------------------------------------------------

// The view matrices; the identity until the 3D views keep them.
extern mat4 proj_matrix;
extern mat4 view_matrix;
extern mat4 view_matrix2;
extern mat4 output_matrix;
extern mat4 output_inverse;

// The program's highlight colour (a palette colour number).
extern int32_t highlight_colour;

// The line sink of clipboard metafiles; null keeps the default sink.
extern PipeLineSink metafile_line_sink;

// ---- set-ups -------------------------------------------------------------------

void pipe_reset(PipeCtx& c);
void pipe_init(PipeCtx& c);
void pipe_draw(PipeCtx& c);
void pipe_ctx_draw(PipeCtx& c);
void pipe_ctx_init(PipeCtx& c);
void pipe_ctx_geom(PipeCtx& c);
void pipe_ctx_drag(PipeCtx& c);
void pipe_ctx_drag_ent(PipeCtx& c, bool full);
void pipe_ctx_reset(PipeCtx& c);
void pipe_ctx_print(PipeCtx& c);
void pipe_ctx_metafile(PipeCtx& c);
void pipe_ctx_clear(PipeCtx& c);
void pipe_ctx_copy(const PipeCtx& src, PipeCtx& dst);

// ---- pen, transform and clip ---------------------------------------------------

void pipe_pen_set(const PipeCtx& c, PipePen& pen, const EntRecord& e);

// Transform and clip a segment in place; false when nothing is visible.
bool pipe_seg_clip(const PipeCtx& c, point& p1, point& p2, bool wantZ, const mat4& m);
bool pipe_persp_seg(const PipeCtx& c, point& p1, point& p2, bool wantZ, const mat4& m);
// Transform a point in place; keep accepts it even when it would be rejected.
bool pipe_pt_xform(const PipeCtx& c, point& p, const mat4& m, bool keep, bool wantZ);
bool pipe_pt_inclip(const PipeCtx& c, const point& p);
// False when both points lie on the same outer side of the box (plan only).
bool seg_box_test(const point& p1, const point& p2, const point& bmin, const point& bmax);

// Cuts a 3D segment at the plane z = -d (see pipe_persp_seg): -1 both ends
// in front of it, 0 both behind, else 1 or 2: the end that was moved.
int32_t seg_clipz(point& p1, point& p2, double& w1, double d, double& w2);

// Colour c is in the context's colour set (colours outside 0..255 never are).
bool pipe_colour_in_set(const PipeCtx& c, int32_t colour);
void pipe_colour_set_add(PipeCtx& c, int32_t colour);

// Polls the break key into the context when it asks for polling.
void ent_poll_break(PipeCtx& c);

void pipe_null_line(PipeCtx& c, point p1, point p2, const mat4& m, const PipePen& pen, int32_t mode,
                    TKVAddrSpace* space);
void pipe_null_point(PipeCtx& c, point p, int32_t kind, const mat4& m, const PipePen& pen, int32_t mode);

}  // namespace krvn
