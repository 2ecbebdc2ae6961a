#include "core/math_constants.h"
#include "display/entity_draw.h"
#include "display/primitive_wireframes.h"
#include "display/hatch_draw.h"

#include <cmath>
#include <numbers>

#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/palette.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/dimension_scale.h"
#include "database/entity_attributes.h"
#include "database/entity_text.h"
#include "database/object_entities.h"
#include "database/object_lists.h"
#include "database/undo_hooks.h"
#include "display/cached_drawing.h"
#include "display/curve_draw.h"
#include "display/display_list.h"
#include "display/drawing_surface.h"
#include "display/entity_flags.h"
#include "display/entity_visibility.h"
#include "display/fill_draw.h"
#include "display/line_marker_output.h"
#include "display/line_output.h"
#include "display/surface_list_port.h"
#include "display/view_window.h"
#include "geometry/clipping.h"
#include "geometry/matrix.h"
#include "style_tables/colours/pen_widths.h"
#include "style_tables/fills/fill_attributes.h"

namespace krvn {

namespace {


TKVAddrSpace* SpaceOf(const EntRecord& e) { return AddrSpaceFromId(e.space); }

void PollBreak(PipeCtx& c) { ent_poll_break(c); }

mat4 Identity() {
  mat4 m;
  setident(m);
  return m;
}

// Kinds whose routine belongs to a subsystem not built yet (dimensions,
// instances, curved 3D primitives) draw nothing until
// their routines join the table; texts register theirs.
EntDrawFn kRoutines[kEntKindMax + 1] = {
    nullptr,          // 0
    &ent_draw_lin,    // 1 2D line
    &ent_draw_lt,     // 2 circle
    &curve_draw,      // 3 Bezier curve
    &ent_draw_lt,     // 4 arc
    &ent_draw_pnt,    // 5 point marker
    &ent_draw_ell,    // 6 ellipse
    nullptr,          // 7 text
    &ent_draw_lin3,   // 8 3D line
    &curve_draw,      // 9 B-spline
    nullptr,          // 10 dimension
    nullptr,          // 11 symbol
    nullptr,          // 12 external reference
    &ent_draw_arc3,   // 13 3D arc
    &poly3d_draw,     // 14 polygon
    nullptr,          // 15 attribute text
    &ent_draw_cyl,    // 16 cylinder
    &cone_draw,       // 17 cone
    &spline_draw,     // 18 spline
    &torus_draw,      // 19 torus
    &sphere_draw,     // 20 sphere
    &patch_draw,      // 21 Bezier patch
    &box_draw,        // 22 box
    &slab_draw,       // 23 slab
    &tcone_draw,      // 24 truncated cone
    &ent_draw_pline,  // 25 polyline
    &revol_draw,      // 26 surface of revolution
    &ent_draw_cline,  // 27 construction line
};

constexpr size_t kPrintByColour = 1946;
constexpr size_t kFillsShown = 1948;
constexpr size_t kOvershootSetting = 1728;
constexpr size_t kConstructionLinesHidden = 2045;

bool NewSmartObjectGeneration() {
  static const bool on = Read_Ini_Bool("General", "New Smart Object Generation", true);
  return on;
}

bool NewDimensionAttributePositions() {
  static const bool on = Read_Ini_Bool("General", "New Dimension Visible Attribute Positioning", false);
  return on;
}

bool IsSmartText(int32_t kind) { return kind == kEntPlainText || kind == kEntRtfText; }

void InvalidateSmart(const EntRecord& e) {
  TKVAddrSpace* space = SpaceOf(e);
  if (space && space->objects) space->objects->InvalidateAddr(e.addr);
}

// The kind table's own conditions beyond the routine.
bool KindDrawn(const PipeCtx& c, const EntRecord& e) {
  const int32_t kind = e.kind;
  const int32_t pen = e.pen;
  if (kind == kEntLine || kind == kEntLine3D) return c.show_hatch || pen != 1;
  if (kind == kEntConstLine)
    return !c.alt_output && !plot_output && !c.in_xref && !Savevar.Flag(kConstructionLinesHidden) &&
           e.options == 0 && c.view_mode == 0;
  return true;
}

// The colour and line-type overrides of an enclosing reference or symbol.
void InstanceOverrides(const PipeCtx& c, EntRecord& e) {
  if (c.in_xref && c.xref_override) {
    if (c.xref_colour != 0) e.color = c.xref_colour;
    if (c.xref_ltype != 0) {
      e.ltype = c.xref_ltype;
      if (c.xref_ltype_factor != 0) e.spacing = c.xref_ltype_factor;
    } else {
      e.spacing = e.spacing * c.ltype_scale;
    }
    e.overshoot = e.overshoot * c.ltype_scale;
  } else if (c.in_xref && !c.in_symbol) {
    e.spacing = e.spacing * c.ltype_scale;
    e.overshoot = e.overshoot * c.ltype_scale;
  }
  if (c.in_symbol) e.spacing = e.spacing * c.inst_ltype_scale;
}

// Whether InstanceOverrides can change a field: the record is copied only
// then, because a copy costs more than drawing a small entity.
bool OverridesApply(const PipeCtx& c) {
  if (c.in_xref && c.xref_override) return true;
  if (c.in_xref && !c.in_symbol && c.ltype_scale != 1) return true;
  return c.in_symbol && c.inst_ltype_scale != 1;
}

// Texts, dimensions and instances exempt from the clip cube draw with the
// projection alone.
bool CubeExempt(const PipeCtx& c, const EntRecord& e) {
  const int32_t kind = e.kind;
  if (kind != kEntText && kind != kEntDimension && kind != kEntSymbol && kind != kEntXRef) return false;
  if (c.in_xref || c.nest_depth > 0 || !ent_cube_exempt(e)) return false;
  if (kind == kEntSymbol) return true;
  if (!c.clip_cube) return false;
  if (kind == kEntXRef && c.view_mode == 0) {
    AtrRecord a;
    if (atr_findin(SpaceOf(e), e.atrfirst, "KV-XCLIP_ON", a)) return false;
  }
  return true;
}

void DrawKind(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt) {
  if (!KindDrawn(c, e)) return;
  const int32_t kind = e.kind;
  if (kind == kEntPoint && c.printing && e.marker.style == 4) {
    // A dot marker prints as a dot of the line's weight.
    const point at = e.marker.p1;
    EntRecord dot = e;
    dot.kind = kEntLine;
    dot.line.p1 = at;
    dot.line.p2 = at;
    const uint8_t overshoot = c.global_overshoot;
    c.global_overshoot = Savevar.Flag(kOvershootSetting) ? 1 : 0;
    ent_draw_lin(c, dot, mode, m, line, pt);
    c.global_overshoot = overshoot;
    return;
  }
  EntDrawFn routine = ent_draw_routine(kind);
  if (!routine) return;
  if (CubeExempt(c, e)) {
    const uint8_t cube = c.clip_cube;
    c.clip_cube = 0;
    const mat4 proj = c.proj_matrix;
    routine(c, e, mode, proj, line, pt);
    c.clip_cube = cube;
    return;
  }
  if (kind == kEntLine && e.pen == 1 && c.global_overshoot) {
    const uint8_t overshoot = c.show_overshoot;
    c.show_overshoot = Savevar.Flag(kOvershootSetting) ? 1 : 0;
    routine(c, e, mode, m, line, pt);
    c.show_overshoot = overshoot;
    return;
  }
  routine(c, e, mode, m, line, pt);
}

// A replay draws what the list holds, not what the window shows, so the
// list must follow every stored entity that is drawn or erased in the
// window without it: an erased entity that stayed listed would come back
// with the next replay, one drawn unlisted would vanish. An erased one
// leaves the list; one drawn unlisted leaves the list incomplete, and the
// next redraw builds it anew from the drawing.
void ListFollowsUnlistedDraw(KVDispList& l, const EntRecord& e, int32_t mode) {
  if (!dl_is_on(l)) return;
  if (mode == 0) {
    dl_ent_drop(l, e.addr, false);
  } else if (mode == 1 && !dl_entity_at(l, e.addr)) {
    dl_set_incomplete(l);
  }
}

}  // namespace

EntDrawFn ent_draw_routine(int32_t kind) {
  if (kind < 0 || kind >= static_cast<int32_t>(std::size(kRoutines))) return nullptr;
  return kRoutines[kind];
}

void set_ent_draw_routine(int32_t kind, EntDrawFn fn) {
  if (kind < 0 || kind >= static_cast<int32_t>(std::size(kRoutines))) return;
  kRoutines[kind] = fn;
}

namespace {
const ObjDrawPipeline* g_objPipeline = nullptr;
}  // namespace

const ObjDrawPipeline* obj_draw_pipeline() { return g_objPipeline; }

bool ent_draw_obj(PipeCtx& c, const EntRecord& e, bool list, int32_t mode, const mat4& m, PipeLineFn line,
                  PipePointFn pt) {
  if (!ent_hasobj(e)) return false;
  TKVEntityObj* obj = ObjectFromId(e.obj.obj);
  if (!obj) return false;
  if (IsSmartText(e.kind) && NewSmartObjectGeneration() && !c.printing && ent_knockout(e) != 0)
    obj->ClearEntities(false, true);
  ObjDrawContext ctx;
  const bool exempt = !c.in_xref && c.nest_depth <= 0 && ent_cube_exempt(e) && c.clip_cube;
  ctx.matrix = exempt ? c.proj_matrix : m;
  const uint8_t cube = c.clip_cube;
  if (exempt) c.clip_cube = 0;
  // Each generated entity is drawn inside the object's own list record.
  ctx.callback = [&](const EntRecord& g, ObjDrawContext& oc) {
    if (c.break_code != 0) return;
    ++c.nest_depth;
    draw_ent(c, g, mode, list, oc.matrix, line, pt);
    --c.nest_depth;
  };
  const ObjDrawPipeline pipeline{&c, mode};
  struct Scope {
    const ObjDrawPipeline* outer = g_objPipeline;
    explicit Scope(const ObjDrawPipeline* p) { g_objPipeline = p; }
    ~Scope() { g_objPipeline = outer; }
  } scope(&pipeline);
  obj->Draw(e, ctx, -1);
  c.clip_cube = cube;
  return true;
}

void ent_draw_attrs(PipeCtx& c, TKVAddrSpace* space, lgl_addr first, PipePointFn pt, PipeLineFn line,
                    const EntRecord& e, const mat4& m, int32_t mode) {
  if (isnil(first)) return;  // most entities: no chain to guard
  ChainWalkGuard guard;
  AtrRecord a;
  for (lgl_addr at = first; !isnil(at) && c.break_code == 0 && guard.Visit(at) && ReadAttribRecord(a, space, at);
       at = a.next) {
    if (!a.visible) continue;
    // A dimension kept at paper scale places its attributes from its own
    // points when asked to.
    if (e.kind == kEntDimension && ent_annot(e) == 1 && NewDimensionAttributePositions()) {
      const point at = a.dispPnt;
      a.dispPnt = ent_scalepoint(at, e, false, false);
    }
    EntRecord text;
    atr2text(a, text);
    text.scaledep = e.scaledep;
    draw_ent(c, text, mode, false, m, line, pt, false);
  }
}

bool ent_fill_draw(PipeCtx& c, const mat4& m, const EntRecord& e, int32_t mode) {
  if (c.highlight || !Savevar.Flag(kFillsShown)) return false;
  // An entity painted with a fill of its own (before its kind routine) is
  // opaque already: the knock-out would paint over that fill.
  AtrRecord own;
  const int32_t kind = dl_fill_kind(e, own);
  if ((kind == 1 && SavevarFillsShown()) || (kind == 2 && SavevarImageFillsShown())) return true;
  const uint32_t rgb = c.printing ? 0xffffff : window_background() & 0xffffff;
  const int32_t colour = RGBtoKRVNRGB(rgb);
  AtrRecord atr;
  InitSolidFillAttribute(atr, colour, 0, colour);
  atr.marked = 0;
  bool painted = false;
  ent_fill_attr_draw(c, e, mode, m, 1, atr, &painted);
  return painted;
}

namespace {

void DrawEntity(PipeCtx& c, const EntRecord& e, int32_t mode, bool list, const mat4& m, PipeLineFn line,
                PipePointFn pt);

// The draw mode of the print pass's fill passes.
constexpr int32_t kDrawInnerFills = 10;

// Draw mode 10: the parts of symbol instances and references come back
// here in the same mode, and of them only the fills and bitmaps are drawn;
// their lines belong to the pass of their pen.
void DrawInnerFills(PipeCtx& c, const EntRecord& e, const mat4& m, PipeLineFn line, PipePointFn pt) {
  const int32_t kind = e.kind;
  if (kind == kEntSymbol || kind == kEntXRef) {
    DrawKind(c, e, kDrawInnerFills, m, line, pt);
    return;
  }
  TKVAddrSpace* space = SpaceOf(e);
  if (space && addrSpcValid(space, e.addr) && dl_fill_test2(e)) ent_fill_step(c, e, 1, m);
}

}  // namespace

void draw_ent(PipeCtx& c, const EntRecord& e, int32_t mode, bool list, const mat4& m, PipeLineFn line,
              PipePointFn pt, bool force) {
  const int32_t kind = e.kind;
  if (!force && ent_ispspace(e, false)) return;
  if (mode == -3 && IsSmartText(kind) && (c.in_xref || c.nest_depth > 0)) {
    if (TKVEntityObj* obj = ent_hasobj(e) ? ObjectFromId(e.obj.obj) : nullptr) obj->ClearEntities(false, true);
    return;
  }
  if (c.printing) {
    if (ent_no_print(e)) return;
    // The pen table leaves out the colours it does not print (pen 0, or a
    // pen without width or density); dimensions, symbols, references and
    // the objects whose parts carry their own colours are let through.
    const int32_t colour = e.color;
    if (colour >= 1 && colour <= 255 && !ent_penadmits(e, IsPrintableColor(colour) ? 1 : 0)) return;
    if (Savevar.Flag(kPrintByColour) && !ent_printable(e, true)) return;
  }
  if (mode == kDrawInnerFills) {
    DrawInnerFills(c, e, m, line, pt);
    return;
  }
  if ((c.printing || plot_output) && IsSmartText(kind) && ent_annot(e) != 0) InvalidateSmart(e);
  if (!OverridesApply(c)) {
    DrawEntity(c, e, mode, list, m, line, pt);
    return;
  }
  EntRecord own = e;
  InstanceOverrides(c, own);
  DrawEntity(c, own, mode, list, m, line, pt);
}

namespace {

// The dispatcher past its filters, with the instance overrides applied.
void DrawEntity(PipeCtx& c, const EntRecord& e, int32_t mode, bool list, const mat4& m, PipeLineFn line,
                PipePointFn pt) {
  const int32_t kind = e.kind;
  if (c.printing && kind != kEntDimension && kind != kEntSymbol && kind != kEntXRef && !ArrowHasHead(e) &&
      !ent_is_boxed_obj(e)) {
    const int32_t colour = e.color;
    if (colour < 0 || colour > 255) return;
  }

  KVDispList* l = ActiveDispList();
  TKVAddrSpace* space = SpaceOf(e);
  const bool stored = space && addrSpcValid(space, e.addr);
  const bool top = c.nest_depth == 0;
  if (top) {
    if (list && l && dl_ent_vis(*l, e) == 0) return;
    if (c.undo_track && stored) UndoHooks().AddDrawEnt(e, mode, list);
  }
  // Erasing a listed entity is the list's job: it knows the pixels it drew.
  if (list && mode == 0 && top && !c.keep_listed && l && dl_ent_drop(*l, e.addr, true)) {
    InvalidateSmart(e);
    return;
  }

  // An entity is listed only while it is drawn: a record made while it is
  // erased would bring it back with the next replay.
  const bool opened = mode != -2 && l && dl_ent_begin(*l, e, m, c, list && mode != 0);
  bool outline = true;
  if (c.break_code == 0 && stored) outline = ent_fill_step(c, e, mode, m);
  if (c.break_code == 0) {
    // A hatch that is drawn decides about the outline in the fill's place.
    const bool hatchOutline = ent_hatch_draw(c, e, mode, m, line, pt);
    if (c.show_hatch && e.hatched && stored) outline = hatchOutline;
    if (opened) dl_hatch_close(*l);
  }
  if (c.break_code == 0 && outline && !ent_draw_obj(c, e, list, mode, m, line, pt)) DrawKind(c, e, mode, m, line, pt);
  if (c.show_attributes && c.break_code == 0) ent_draw_attrs(c, space, e.atrfirst, pt, line, e, m, mode);
  if (opened) dl_ent_end(*l, c, mode);

  if (top && (mode == 0 || mode == -1) && l && !dl_is_on(*l)) dl_ent_drop(*l, e.addr, false);
  if (top && !list && stored && !c.printing && l) ListFollowsUnlistedDraw(*l, e, mode);
  if (c.count_entities && c.break_code == 0 && ++c.entity_counter % max_entities() == 0) {
    c.break_code = brkchk();
    c.entity_counter = 0;
  }
}

}  // namespace

bool wall_test(const PipeCtx& c, const mat4& m, bool lineRule) {
  if (!c.plan_simplify) return true;
  if (c.drag_mode != 0) return false;
  if (c.view_mode != 0 || c.clip_cube) return true;
  if (c.xform_depth != 0 && (!lineRule || mat_tilted(m))) return true;
  return c.nest_depth != 0 && mat_tilted(m);
}

void line_draw_h(PipeCtx& c, point a, point b, const mat4& m, const PipePen& pen, int32_t mode, PipeLineFn line,
                 TKVAddrSpace* space, bool closing) {
  if (!wall_test(c, m, true)) {
    line(c, a, b, m, pen, mode, space);
    return;
  }
  line(c, a, point{b.x, b.y, a.z}, m, pen, mode, space);
  if (std::fabs(a.z - b.z) <= 1e-12) return;
  line(c, point{a.x, a.y, b.z}, b, m, pen, mode, space);
  line(c, a, point{a.x, a.y, b.z}, m, pen, mode, space);
  if (closing) line(c, point{b.x, b.y, a.z}, b, m, pen, mode, space);
}

namespace {

// A line's segment placed in the plan as line_draw_h's single segment:
// at the start's height under the wall rule. False where that rule would
// not draw it as one segment.
bool PlanSegment(PipeCtx& c, const EntRecord& e, const mat4& m, point& a, point& b) {
  point p = e.line.p1;  // copies: the record is packed
  point q = e.line.p2;
  if (wall_test(c, m, true)) {
    if (std::fabs(p.z - q.z) > 1e-12) return false;
    q.z = p.z;
  }
  pipe_plan_xform(c, p, q, m);
  a = p;
  b = q;
  return true;
}

// A plain line of a walk that lists it goes to the open record directly:
// where line_draw_h would make one call of pipe_line_cb and that call would
// only place the segment and hand it to the list, the segment is placed and
// listed here. False when it must take the callback.
bool ListPlanLine(PipeCtx& c, const EntRecord& e, const mat4& m, const PipePen& pen, PipeLineFn line) {
  if (line != &pipe_line_cb) return false;
  // A shown weight of 1 draws one stroke of width 1 on screen, as no weight
  // does; the callback then only sets the stroke step, which is done here.
  const int32_t weight = pen.weight;  // a copy: the pen is a packed record
  const bool unitWeight = c.show_weights && weight == 1 && !c.printing && !c.to_clipboard;
  PipePen plain = pen;
  if (unitWeight) plain.weight = 0;
  KVDispList* list = pipe_line_cb_list(c, plain);
  if (!list) return false;
  point a, b;
  if (!PlanSegment(c, e, m, a, b)) return false;
  // The callback draws nothing of geometry without a position.
  if (!pnt_finite(a) || !pnt_finite(b)) return true;
  if (unitWeight && !c.single_stroke) c.stroke_step = ScreenBox.stroke_px;
  return dl_add_line(*list, a, b);
}

}  // namespace

void ent_draw_lin(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn /*pt*/) {
  PipePen pen;
  pipe_pen_set(c, pen, e);
  // The crossing window of a selection preview is drawn as lines that the
  // clip cube must not cut.
  const uint8_t cube = c.clip_cube;
  if (drag_mode == 1000 && ent_cube_exempt(e)) c.clip_cube = 0;
  if (!ListPlanLine(c, e, m, pen, line)) line_draw_h(c, e.line.p1, e.line.p2, m, pen, mode, line, SpaceOf(e), true);
  c.clip_cube = cube;
}

bool ent_list_plain_line(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m) {
  // Where draw_ent would reach ent_draw_lin with nothing before it (not
  // printed, no instance overrides, no undo, no fill, hatch, object or
  // attributes) and ListPlanLine would hand the one segment to the open
  // record: then the record is made with the segment at once, without
  // opening a level for it. Most of a large plan is such lines.
  if (e.kind != kEntLine || mode != 1 || c.printing || plot_output || c.nest_depth != 0 || c.undo_track ||
      c.keep_listed || c.break_code != 0 || OverridesApply(c))
    return false;
  const int32_t pen = e.pen;  // copies: the record is packed
  const int32_t weight = e.weight;
  const int32_t ltype = e.ltype;
  if (!(c.show_hatch || pen != 1) || (pen == 1 && c.global_overshoot) || (c.show_hatch && e.hatched)) return false;
  // A shown weight of 1 draws as no weight, one stroke of the screen's step.
  const bool unitWeight = c.show_weights && weight == 1 && !c.to_clipboard;
  if ((c.show_weights && weight > 0 && !unitWeight) || (c.show_ltypes && ltype != 1)) return false;
  if (c.colour_filter || c.view_mode != 0 || c.clip_cube || c.alt_output || c.show_overshoot || c.to_clipboard ||
      !(c.clip_is_box || !c.clip_poly) || c.line_out != &pipe_default_sink)
    return false;
  if (ent_draw_routine(kEntLine) != &ent_draw_lin || ent_ispspace(e, false) || ent_hasobj(e)) return false;
  const DrawingSurface* s = ActiveSurface();
  if (!s || s->preview_drawing || s->mirror || !DisplayListPortIsList()) return false;
  KVDispList* l = ActiveDispList();
  if (!l) return false;
  point a, b;
  if (!PlanSegment(c, e, m, a, b) || !pnt_finite(a) || !pnt_finite(b)) return false;
  const double step = c.stroke_step;
  if (unitWeight && !c.single_stroke) c.stroke_step = ScreenBox.stroke_px;
  if (!dl_list_line(*l, e, c, mode, a, b)) {
    c.stroke_step = step;
    return false;
  }
  if (c.count_entities && c.break_code == 0 && ++c.entity_counter % max_entities() == 0) {
    // The window's events may draw or redraw: the lines handed aside are
    // kept and drawn first.
    if (brkpoll_due()) dl_aside_settle(*l);
    c.break_code = brkchk();
    c.entity_counter = 0;
  }
  return true;
}

void ent_draw_lin3(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn /*pt*/) {
  PipePen pen;
  pipe_pen_set(c, pen, e);
  line(c, e.line.p1, e.line.p2, m, pen, mode, SpaceOf(e));
}

void ent_draw_cline(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn /*pt*/) {
  PipePen pen;
  pipe_pen_set(c, pen, e);
  pen.ltype = 1;
  const uint8_t cube = c.clip_cube;
  c.clip_cube = 0;
  point p1 = e.line.p1;
  point p2 = e.line.p2;
  const point lo{ScreenBox.left, ScreenBox.bottom, 0};
  const point hi{ScreenBox.right, ScreenBox.top, 0};
  if (infline_clip(p1, p2, ScreenBox.centre, ScreenBox.right - ScreenBox.left, lo, hi))
    line(c, p1, p2, m, pen, mode, SpaceOf(e));
  c.clip_cube = cube;
}

double arc_step(const PipeCtx& c, double radius) {
  const double rpx = radius / c.pixel;
  double n = 1.515 * std::pow(rpx, 0.6442);
  if (c.curve_quality > 1e-12) n /= c.curve_quality;
  return std::max(std::fabs(n / rpx), std::numbers::pi / 10800);
}

void arc_draw_chords(PipeCtx& c, const ArcStepRec& a, const mat4& m, const PipePen& pen, int32_t mode,
                     PipeLineFn line, TKVAddrSpace* space, bool closing) {
  const int32_t levels = wall_test(c, m, false) && std::fabs(a.z1 - a.z2) > 1e-12 ? 2 : 1;
  const mat4 ident = Identity();
  const bool direct = c.builtin_lt_switch && pen.ltype < 5;
  // Where pipe_line would pass a chord on unchanged to the list's open
  // record (plan view, nothing to clip, cut or filter, the default sink),
  // the chords go there at once: the same segments, one call each.
  KVDispList* list = nullptr;
  if (direct && !c.colour_filter && c.view_mode == 0 && !c.clip_cube && c.xform_depth == 0 && !c.printing &&
      !c.alt_output && (c.clip_is_box || !c.clip_poly) && c.line_out == &pipe_default_sink)
    list = ent_pipe_line_list();
  auto put = [&](point p, point q) {
    if (list && dl_add_line(*list, p, q)) return;
    if (direct)
      pipe_line(c, p, q, ident, pen, mode, space);
    else
      line(c, p, q, ident, pen, mode, space);
  };
  for (int32_t level = 0; level < levels && c.break_code == 0; ++level) {
    point zimg;
    pnt_xform(point{0, 0, level == 0 ? a.z1 : a.z2}, zimg, m);
    auto image = [&](double dx, double dy) {
      point r{0, 0, zimg.z};
      pnt_xform_plan(point{a.cx + dx, a.cy + dy, 0}, r, m);
      return r;
    };
    const point first = image(a.radius * std::cos(a.start), a.radius * std::sin(a.start));
    const point last = image(a.radius * std::cos(a.end), a.radius * std::sin(a.end));
    double dx = a.radius * std::cos(a.start);
    double dy = a.radius * std::sin(a.start);
    point prev = first;
    bool drew = false;
    PollBreak(c);
    for (double angle = a.start; angle < a.end - a.step && c.break_code == 0; angle += a.step) {
      const double nx = dx * a.cos_step - dy * a.sin_step;
      dy = dx * a.sin_step + dy * a.cos_step;
      dx = nx;
      const point next = image(dx, dy);
      put(prev, next);
      drew = true;
      prev = next;
      PollBreak(c);
    }
    if (c.break_code != 0) break;
    put(prev, last);
    if (closing && drew) put(first, last);
  }
}

}  // namespace krvn
