#include "display/entity_draw.h"

#include <cmath>
#include <numbers>

#include "core/key_queue.h"
#include "database/address_space.h"
#include "database/undo_hooks.h"
#include "display/cached_drawing.h"
#include "display/display_list.h"
#include "display/line_marker_output.h"
#include "display/view_window.h"
#include "geometry/clipping.h"
#include "geometry/matrix.h"

namespace krvn {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

TKVAddrSpace* SpaceOf(const EntRecord& e) { return AddrSpaceFromId(e.space); }

void PollBreak(PipeCtx& c) {
  if (c.poll_break && c.break_code == 0) c.break_code = brkchk();
}

mat4 Identity() {
  mat4 m;
  setident(m);
  return m;
}

// A closed 3D arc of fixed segment count in the frame T.
void arc_draw_flat(PipeCtx& c, const mat4& t, const mat4& m, const PipePen& pen, int32_t mode, PipeLineFn line,
                   PipePointFn pt, TKVAddrSpace* space, double radius, double start, double end, int32_t segs,
                   bool outlines, bool closing, bool centreMark, bool endMarks) {
  mat4 tm;
  matmmat(t, m, tm);
  ++c.xform_depth;
  const uint8_t overshoot = c.global_overshoot;
  c.global_overshoot = 0;
  auto at = [&](double a) { return point{radius * std::cos(a), radius * std::sin(a), 0}; };
  if (centreMark) pt(c, point{0, 0, 0}, 1, tm, pen, mode);
  if (endMarks) {
    pt(c, at(start), 1, tm, pen, mode);
    pt(c, at(end), 1, tm, pen, mode);
  }
  if (outlines && segs > 0) {
    const double step = kTwoPi / segs;
    double a = start;
    point prev = at(a);
    while (a < end - step && c.break_code == 0) {
      a += step;
      const point next = at(a);
      line(c, prev, next, tm, pen, mode, space);
      prev = next;
      PollBreak(c);
    }
    if (c.break_code == 0) {
      line(c, prev, at(end), tm, pen, mode, space);
      if (closing) line(c, at(end), at(start), tm, pen, mode, space);
    }
  }
  c.global_overshoot = overshoot;
  --c.xform_depth;
}

void ent_draw_arc3(PipeCtx& c, EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt) {
  PipePen pen;
  pipe_pen_set(c, pen, e);
  const mat4 own = e.matrix;
  const int32_t segs = c.seg_override ? c.seg_count : e.arc3d.divs;
  arc_draw_flat(c, own, m, pen, mode, line, pt, SpaceOf(e), e.arc3d.radius, e.arc3d.startang, e.arc3d.endang, segs,
                c.draw_edges && c.curved_surfaces, e.arc3d.closed != 0, c.ref_points != 0, c.key_points != 0);
}

// Kinds without a routine here yet (curves, text, instances, solids, objects)
// draw nothing until their routines join the table.
EntDrawFn kRoutines[kEntKindMax + 1] = {
    nullptr,          // 0
    &ent_draw_lin,    // 1 2D line
    nullptr,          // 2 circle
    nullptr,          // 3 Bezier curve
    nullptr,          // 4 arc
    nullptr,          // 5 point marker
    nullptr,          // 6 ellipse
    nullptr,          // 7 text
    &ent_draw_lin3,   // 8 3D line
    nullptr,          // 9 B-spline
    nullptr,          // 10 dimension
    nullptr,          // 11 symbol
    nullptr,          // 12 external reference
    &ent_draw_arc3,   // 13 3D arc
    nullptr,          // 14 polygon
    nullptr,          // 15
    nullptr,          // 16 cylinder
    nullptr,          // 17 cone
    nullptr,          // 18 spline
    nullptr,          // 19
    nullptr,          // 20
    nullptr,          // 21
    nullptr,          // 22 box
    nullptr,          // 23 slab
    nullptr,          // 24 truncated cone
    nullptr,          // 25 polyline
    nullptr,          // 26
    &ent_draw_cline,  // 27 construction line
};

// The kind table's own conditions beyond the routine.
bool KindDrawn(const PipeCtx& c, const EntRecord& e) {
  const int32_t kind = e.kind;
  const int32_t pen = e.pen;
  if (kind == kEntLine || kind == 8) return c.show_hatch || pen != 1;
  if (kind == 27) return !c.alt_output && !c.in_xref && e.options == 0 && c.view_mode == 0;
  return true;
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

void draw_ent(PipeCtx& c, EntRecord e, int32_t mode, bool list, const mat4& m, PipeLineFn line, PipePointFn pt,
              bool /*force*/) {
  KVDispList* l = ActiveDispList();
  TKVAddrSpace* space = SpaceOf(e);
  const bool stored = space && addrSpcValid(space, e.addr);
  const bool top = c.nest_depth == 0;
  if (top) {
    if (list && l && dl_ent_vis(*l, e) == 0) return;
    if (c.undo_track && stored) UndoHooks().AddDrawEnt(e, mode, list);
  }
  // Erasing a listed entity is the list's job: it knows the pixels it drew.
  if (list && mode == 0 && top && !c.keep_listed && l && dl_ent_drop(*l, e.addr, true)) return;

  const bool opened = mode != -2 && l && dl_ent_begin(*l, e, m, c, list);
  if (c.break_code == 0 && KindDrawn(c, e))
    if (EntDrawFn routine = ent_draw_routine(e.kind)) routine(c, e, mode, m, line, pt);
  if (opened) dl_ent_end(*l, c, mode);

  if (top && (mode == 0 || mode == -1) && l && !dl_is_on(*l)) dl_ent_drop(*l, e.addr, false);
  if (c.count_entities && c.break_code == 0 && ++c.entity_counter % max_entities() == 0) {
    c.break_code = brkchk();
    c.entity_counter = 0;
  }
}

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

void ent_draw_lin(PipeCtx& c, EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn /*pt*/) {
  PipePen pen;
  pipe_pen_set(c, pen, e);
  line_draw_h(c, e.line.p1, e.line.p2, m, pen, mode, line, SpaceOf(e), true);
}

void ent_draw_lin3(PipeCtx& c, EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn /*pt*/) {
  PipePen pen;
  pipe_pen_set(c, pen, e);
  line(c, e.line.p1, e.line.p2, m, pen, mode, SpaceOf(e));
}

void ent_draw_cline(PipeCtx& c, EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn /*pt*/) {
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
  auto put = [&](point p, point q) {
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
