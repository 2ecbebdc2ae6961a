// The rubber-band drag engine and its simple shape drags. A command (or a
// macro library, through the exported set-ups) stores a shape's fixed data
// in the one drag state, and a drag mode selects the routine that draws the
// shape at the cursor on every mouse move (drag_entry of cursor_snap).
//
// Previews draw on the window image only: modes up to 1000 with the XOR pen
// (drawing twice takes them off), modes above 1000 in copy mode over the
// clean image that the drag entry restores first.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"
#include "display/pipeline.h"
#include "geometry/matrix.h"

namespace krvn {

// Entries of the point table, indexed 1..kDragTableSize.
inline constexpr int32_t kDragTableSize = 256;

// Drag modes of this engine.
inline constexpr int32_t kDragArcCtr = 13;
inline constexpr int32_t kDragCircleCtr = 14;
inline constexpr int32_t kDragOffsetLine = 15;
inline constexpr int32_t kDragArcSide = 19;
inline constexpr int32_t kDragAxes = 54;
inline constexpr int32_t kDragEllipse = 55;
inline constexpr int32_t kDrag2Pt = 104;
inline constexpr int32_t kDragDia = 105;
inline constexpr int32_t kDragRad = 106;
inline constexpr int32_t kDragCrc3 = 107;
inline constexpr int32_t kDragPly = 108;
inline constexpr int32_t kDragPlyRot = 109;
inline constexpr int32_t kDragBar = 110;
inline constexpr int32_t kDragPlyPlace = 112;
inline constexpr int32_t kDragPlyTurn = 113;
inline constexpr int32_t kDrag2PtEnt = 118;
inline constexpr int32_t kDragOffsetWall = 203;
inline constexpr int32_t kDragOffsetXLine = 1010;

// The one drag of the program. The first entries of the point table double
// as the storage of the simple shapes: P1 entry 1, P2 entry 2, and the
// scalars a1, a2, a3 in entry 2's three doubles, a4 at the start of entry 3
// (bytes stored there as 0 or 1). A set-up overwrites only what it uses.
struct DragState {
  PipeCtx drag_ctx;
  int32_t drag_pen;                  // palette colour of the preview
  point drag_pts[kDragTableSize + 1];  // entry 0 unused
  int32_t drag_first;
  int32_t drag_last;
  uint8_t drag_closed;     // also the segment last-first
  uint8_t drag_show_line;  // also the line from the pivot to the cursor
  point drag_centre;
  point drag_shift;
  point drag_pivot;
  double drag_base_angle;  // radians; the direction that counts as no rotation
};

DragState& Drag();

// drag_mode := mode, negated when the variant byte is set.
void drag_mode_set(int32_t mode, uint8_t variant);

// ---- exported set-ups -------------------------------------------------------------
void drag2Pt(point p1, point p2, uint8_t variant, int32_t colour);
void dragDia(point p1, uint8_t showLine, uint8_t variant, int32_t colour);
void dragRad(point p1, uint8_t showLine, uint8_t variant, int32_t colour);
void dragCrc3(point p1, point p2, uint8_t showLine, uint8_t variant, int32_t colour);
// Entries first..last of the table (indexed 1..256, table[0] is entry 1),
// less the offset in x and y, z 0.
void dragPly(const point* table, int32_t first, int32_t last, point offset, uint8_t closed, uint8_t variant,
             int32_t colour);
void dragPlyRot(const point* table, int32_t first, int32_t last, point centre, point shift, point pivot,
                uint8_t closed, uint8_t variant, uint8_t showLine, int32_t colour, double baseAngle);
void dragBar(point p1, double left, double right, double back, double front, uint8_t variant, int32_t colour);
void dragBoxMov(point anchor, point a, point b, int32_t colour, uint8_t variant);

// ---- internal set-ups -------------------------------------------------------------
void drag_arc_ctr(point centre, double begin, double end);
void drag_circle_ctr(point centre);
void drag_offset_line(point p1, point p2);
void drag_offset_xline(point p1, point p2);
void drag_offset_wall(point p1, point p2, ObjectId wall);
// The ellipse sized by the cursor: the reference is where the direction
// from the centre to q meets the arc. When it misses the arc the previous
// reference stays. Returns the reference's squared distance and direction.
void drag_ellipse(point centre, double& begin, double& end, double& rotation, double& a, double& b, point q,
                  double& refDistSq, double& refAngle);
void drag_arc_side(point centre, double angle1, double angle2);
void drag_2pt_ent(point p1, point p2, uint8_t variant, int32_t colour);
void drag_axes(point origin, double angle);
void drag_ply_place(const point* table, int32_t first, int32_t last, point offset, uint8_t closed, uint8_t variant,
                    int32_t colour);
void drag_ply_turn(const point* table, int32_t first, int32_t last, point centre, point shift, point pivot,
                   uint8_t closed, uint8_t variant, uint8_t showLine, int32_t colour, double baseAngle);

// ---- drawing routines for the previews of other commands ----------------------------
// The segment P-Q in the current colour.
void drag_line2(point p, point q);
void drag_axis_tripod(point x);
void drag_arrow(point from, point to, int32_t colour);
// Rotation about the centre around z by (direction pivot -> cursor minus
// the base angle), then translation by the shift.
void drag_xform_pivot(point cursor, point centre, double baseAngle, point shift, point pivot, mat4& m);

// The matrix that places a symbol: its base point to the origin, the
// drawing's symbol scales (the uniform one as 1 with unitScale), the mirror
// keys, the rotation about z, with placement the view plane's rotation,
// then to the insertion point.
void sym_place_matrix(mat4& m, point base, point insertion, uint8_t placement, uint8_t unitScale, double rotation);

// Binds the draw routines to their modes and registers the exported set-ups.
void RegisterDragShapes();

}  // namespace krvn
