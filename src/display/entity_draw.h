// The entity dispatcher: the one path by which an entity record reaches the
// drawing pipeline (filters, instance overrides, display-list bookkeeping,
// undo's draw record, object entities, the kind's drawing routine, visible
// attributes), and the per-kind routines of the plain geometric kinds: lines
// and the arc walker here, round kinds in entity_draw_curves.cpp, polylines,
// polygons, slabs and boxes in entity_draw_outlines.cpp.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"
#include "display/pipeline.h"

namespace krvn {

// A kind's drawing routine. The entity is the caller's: a routine that
// changes a field draws from its own copy.
using EntDrawFn = void (*)(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line,
                           PipePointFn pt);

// Modes: 1 draw, 0 erase, -1 erase without list bookkeeping at the top
// level, -2 draw without a display-list record. `list` consults and keeps
// the window's display list; `force` draws paper-space entities too.
void draw_ent(PipeCtx& c, const EntRecord& e, int32_t mode, bool list, const mat4& m, PipeLineFn line, PipePointFn pt,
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

void ent_draw_lin(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt);
// What draw_ent(c, e, mode, true, m, &pipe_line_cb, &pipe_poly_cb) does for
// a plain 2D line of a walk that lists it at the first level, done in one
// step; false, having done nothing, where the line needs the general way.
bool ent_list_plain_line(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m);
void ent_draw_lin3(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt);
void ent_draw_cline(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt);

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
// What the fixed-count 3D arc routines draw: the arc of the radius from
// start to end (radians) in `segs` steps per full turn.
struct Arc3DSpec {
  double radius;
  double start;
  double end;
  int32_t segs;
  bool outlines;
  bool closing;       // the chord (or chords) from the end back to the start
  bool centre_marks;
  bool end_marks;
};
// A 3D arc in the frame t (applied before m).
void arc_draw_flat(PipeCtx& c, const mat4& t, const mat4& m, const PipePen& pen, int32_t mode, PipeLineFn line,
                   PipePointFn pt, TKVAddrSpace* space, const Arc3DSpec& a);
// The same arc as a wall of the height: bottom arc, top arc and verticals.
void arc_draw_wall(PipeCtx& c, const mat4& t, const mat4& m, const PipePen& pen, int32_t mode, PipeLineFn line,
                   PipePointFn pt, TKVAddrSpace* space, const Arc3DSpec& a, double height);

void ent_draw_arc3(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt);
void ent_draw_cyl(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt);
// Circles and arcs (kinds 2 and 4). A mode above 1 asks for walls and
// reaches the callbacks less 100.
void ent_draw_lt(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt);
void ent_draw_ell(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt);
void ent_draw_pnt(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt);
void ent_draw_pline(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt);
// One ring of a polyline: `ring` is the polyline or one of its voids, whose
// first vertex starts the chain; the heights and the closed byte are the
// polyline's.
void ring_draw(PipeCtx& c, const EntRecord& owner, const EntRecord& ring, int32_t mode, const mat4& m,
               PipeLineFn line, PipePointFn pt);
// A PDF page placed as a picture at paper size: the frame that stands for
// the polyline, from the page attributes (sizes converted from paper to
// drawing size, at the plot scale, or the window's while printing). False
// for every other polyline and when an attribute is missing or not finite.
bool pdf_page_frame(const EntRecord& e, bool printing, point& centre, double& width, double& height);

// Outlines of polygons (14), slabs (23) and boxes (22).
void poly3d_draw(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt);
void poly_edges_draw(PipeCtx& c, const EntRecord& outline, const PipePen& pen, int32_t mode, const mat4& m,
                     PipeLineFn line, TKVAddrSpace* space);
void slab_draw(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt);
void slab_outline_draw(PipeCtx& c, const EntRecord& outline, point extrusion, bool topHidden, const PipePen& pen,
                       int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt, TKVAddrSpace* space);
// The twelve edges of a box entity (kind 22), each as its two end points,
// from the box's origin corner and its three neighbours.
void box_edges(const EntRecord& e, point edges[12][2]);
void box_draw(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt);

// An object entity (kinds 30 to 45) drawn through its object, each
// generated entity by draw_ent; false when the entity has no object.
bool ent_draw_obj(PipeCtx& c, const EntRecord& e, bool list, int32_t mode, const mat4& m, PipeLineFn line,
                  PipePointFn pt);
// The pipeline an object entity is being drawn through: what an object's
// own Draw needs to paint through the pipeline itself (a paragraph's
// knock-out under its generated entities). Null outside ent_draw_obj's call
// of the object's Draw; the innermost object's while objects nest.
struct ObjDrawPipeline {
  PipeCtx* c;
  int32_t mode;
};
const ObjDrawPipeline* obj_draw_pipeline();
// The entity's visible attributes, each as a text drawn by draw_ent.
void ent_draw_attrs(PipeCtx& c, TKVAddrSpace* space, lgl_addr first, PipePointFn pt, PipeLineFn line,
                    const EntRecord& e, const mat4& m, int32_t mode);

// The knock-out fill of an entity: its area in the background colour.
// False when nothing was filled: the caller then draws the outline, so an
// entity never vanishes for want of its fill.
bool ent_fill_draw(PipeCtx& c, const mat4& m, const EntRecord& e, int32_t mode);

// The step angle of a solid arc of the radius (drawing units) at the
// context's pixel size and curve quality; never below one minute of arc.
double arc_step(const PipeCtx& c, double radius);

}  // namespace krvn
