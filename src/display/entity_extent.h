// Entity extents: the axis-aligned 3D box an entity occupies in drawing
// coordinates. Kinds with a closed form are measured from their record;
// kinds whose shape is only known once tessellated are drawn through a
// private measuring context of the pipeline into a box-growing callback;
// symbol and external-reference instances are measured from their contents
// or their stored extents and may be cut by their clip box and by the view's
// clip cube.
//
// The empty box is min (+bigreal, +bigreal, +bigreal), max (-bigreal,
// -bigreal, -bigreal). Callers test the result before using a box: an entity
// without extent leaves it at the origin, empty or untouched by kind.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"
#include "geometry/matrix.h"
#include "display/pipeline.h"
#include "layers_symbols/symbol_files.h"

namespace krvn {

// Error line kMsgSymbolHoldsItself (layers_symbols/symbol_files.h, one
// definition for both): a symbol's definition holds an instance of itself
// (directly or deeper), so the instance cannot be measured to the end.

// Clip modes of ent_extent_calc: 0 the entity alone; 1 as displayed (the
// clip cube counts as a box when it is shown); 2 for the drawing's extents
// (the cube counts as a box when extents follow it or it ignores z); 3 cut
// by the clip cube.
inline constexpr int32_t kExtentPlain = 0;
inline constexpr int32_t kExtentDisplay = 1;
inline constexpr int32_t kExtentDrawing = 2;
inline constexpr int32_t kExtentCubeCut = 3;

// The exported form: a paper-space entity gives true with the box untouched
// unless forced; otherwise ent_extent_calc in mode 0.
bool ent_extent(const EntRecord& e, point& min, point& max, bool force);
// The extent with the clip cube's and the instances' clip boxes applied as
// the mode says; false when the entity has none (and for a mode outside
// 0..3).
bool ent_extent_calc(const EntRecord& e, point& min, point& max, int32_t mode, bool force);
// The extent of one entity that is not an instance, by kind.
bool ent_extent_kind(const EntRecord& e, point& min, point& max, bool force);
// A symbol instance: its members' extents through its own matrix, then its
// clip box. found tells whether anything had an extent; the result is true
// when a clip box was applied or the instance is exempt from the clip cube.
// A definition that holds itself is not followed into (error line
// kMsgSymbolHoldsItself); the self-holding member counts for nothing.
bool sym_extent(const EntRecord& inst, point& min, point& max, bool& found, bool clipFlag);
// An external-reference instance: its stored extents through its own
// matrix, then its clip box; result as sym_extent.
bool xref_extent(const EntRecord& inst, point& min, point& max, bool refresh, bool clipFlag);

// The eight corners of the box: bit 0 of the index picks max.x, bit 1
// max.y, bit 2 max.z.
void box8corners(point min, point max, point corners[8]);
// The box of the eight corners of the box mapped by m.
void box_xform(point& min, point& max, const mat4& m);
// The smallest (or with wantMax the largest) coordinate c (0 x, 1 y, 2 z) of
// eight points.
double box_fold(const point* pts, int32_t coord, bool wantMax);
// Grows a plan box to hold p (z is left alone).
void box_extend2d(point& min, point& max, point p);
// The plan box of the counter-clockwise arc from startang to endang; z of
// both corners is the centre's.
void arc_box(point centre, point& min, point& max, double endang, double startang, double radius);
// Grows a 3D box to hold (x, y, z) (exported).
void minmax_xyz(point& min, point& max, double x, double y, double z);

// The owner of a measuring context: first is 1 until the first point
// arrives.
struct BoxGrower {
  uint8_t first;
  point min;
  point max;
};
void box_grow(BoxGrower& g, point p);
// The callbacks of a measuring pass: the owner of the context is a
// BoxGrower; points are mapped by the matrix they come with.
void box_grow_pt(PipeCtx& c, point p, int32_t kind, const mat4& m, const PipePen& pen, int32_t mode);
void box_grow_line(PipeCtx& c, point p1, point p2, const mat4& m, const PipePen& pen, int32_t mode,
                   TKVAddrSpace* space);

// Registers ent_extent and minmax_xyz with the export registry.
void RegisterExtentExports();

}  // namespace krvn
