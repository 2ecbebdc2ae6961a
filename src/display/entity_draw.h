// The entity dispatcher: the one path by which an entity record reaches the
// drawing pipeline (display-list bookkeeping, undo's draw record, the kind's
// drawing routine), and the drawing routines of lines and arcs.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"
#include "display/pipeline.h"

namespace krvn {

// A kind's drawing routine. The entity is the dispatcher's private copy.
using EntDrawFn = void (*)(PipeCtx& c, EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line,
                           PipePointFn pt);

// Modes: 1 draw, 0 erase, -1 erase without list bookkeeping at the top
// level, -2 draw without a display-list record. `list` consults and keeps
// the window's display list; `force` draws paper-space entities too.
void draw_ent(PipeCtx& c, EntRecord e, int32_t mode, bool list, const mat4& m, PipeLineFn line, PipePointFn pt,
              bool force = false);
// The routine of a kind; null for kinds that draw nothing (yet).
EntDrawFn ent_draw_routine(int32_t kind);
// Fills the slot of a kind whose routine lives with its own subsystem (the
// texts' routines, for one); kinds outside 0..45 are ignored.
void set_ent_draw_routine(int32_t kind, EntDrawFn fn);

// Whether two heights make a wall; the line routine asks with its transform.
bool wall_test(const PipeCtx& c, const mat4& m, bool lineRule);
// One segment A (base height) to B (top height), as a wall when the wall
// test holds; `closing` adds the vertical at B.
void line_draw_h(PipeCtx& c, point a, point b, const mat4& m, const PipePen& pen, int32_t mode, PipeLineFn line,
                 TKVAddrSpace* space, bool closing);

void ent_draw_lin(PipeCtx& c, EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt);
void ent_draw_lin3(PipeCtx& c, EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt);
void ent_draw_cline(PipeCtx& c, EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt);

// The chord walker's input, angles in radians counter-clockwise.
struct ArcStepRec {
  double radius;
  double cx;
  double cy;
  double step;
  double cos_step;
  double sin_step;
  double start;
  double end;
  double z1;
  double z2;
};

// One arc as chords, at the base height and, as a wall, at the top height;
// `closing` adds the chord from the start to the end point.
void arc_draw_chords(PipeCtx& c, const ArcStepRec& a, const mat4& m, const PipePen& pen, int32_t mode,
                     PipeLineFn line, TKVAddrSpace* space, bool closing);
// The step angle of a solid arc of the radius (drawing units) at the
// context's pixel size and curve quality; never below one minute of arc.
double arc_step(const PipeCtx& c, double radius);

}  // namespace krvn
