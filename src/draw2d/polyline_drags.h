// The live previews of the polyline editor's vertex and segment edits (drag
// modes 64 to 68): the segments a vertex move, a parallel segment move, a
// corner move, a bend through a point or a vertex insert would change follow
// the cursor in the XOR pen, and the error line shows the length (and area)
// the polyline would get.
//
// A set-up keeps the segments and the measures of the polyline's unmoved
// part in one drag block; the preview adds the moving segments back, so a
// move of the cursor costs a few segments, never a walk of the chain.
//
// The previews draw only with the XOR pen, so taking one off restores every
// pixel; the parallel segment move does not blank the old neighbours first,
// which a later XOR pass could not restore.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"
#include "database/poly_vertices.h"
#include "display/pipeline.h"
#include "geometry/matrix.h"

namespace krvn {

inline constexpr int32_t kDragPlVertex = 64;
inline constexpr int32_t kDragPlSegment = 65;
inline constexpr int32_t kDragPlCorner = 66;
inline constexpr int32_t kDragPlArc3 = 67;
inline constexpr int32_t kDragPlInsert = 68;
// The set-ups of 65 and 66 fall back to this mode, which draws nothing.
inline constexpr int32_t kDragNoPreview = 2;

inline constexpr int32_t kMsgPlRadius = 3574;
inline constexpr int32_t kMsgPlNoArc = 739;

// The drag block of modes 64 to 68.
struct PlDragState {
  // 0 the one before the previous (66), 1 the previous, 2 the dragged, 3 the next.
  PvertRecord seg[4];
  uint8_t hasNext;
  uint8_t hasPrev;
  double restLength;  // the part of the polyline that does not move
  double restArea;    // signed
  int32_t readoutMode;  // 0 none, 1 first message pair, 2 or more second pair
  uint8_t areaSwitch;
  mat4 matrix;        // the polyline's; places the previews
  point p1, p2, p3;   // mode 67
  PipeCtx ctx;
};

PlDragState& PlDrag();

// ---- set-ups ------------------------------------------------------------------------------
void drag_vert_move(const PvertRecord& prev, const PvertRecord& next, uint8_t hasNext, uint8_t hasPrev,
                    int32_t readoutMode, double restArea, double restLength, uint8_t areaSwitch, const mat4& m);
// False, with mode 2 selected, when a neighbour cannot be read or a segment
// is shorter than the pick tolerance.
bool drag_seg_move(const PvertRecord& seg, int32_t readoutMode, uint8_t areaSwitch, double restArea,
                   double restLength);
bool drag_corner_move(const PvertRecord& seg, int32_t readoutMode, uint8_t areaSwitch, double restArea,
                      double restLength, const mat4& m);
void drag_seg_arc(point p1, point p2, point p3, uint8_t areaSwitch, int32_t readoutMode, double restArea,
                  double restLength);
void drag_vert_insert(const PvertRecord& seg, int32_t readoutMode, uint8_t areaSwitch, double restArea,
                      double restLength, const mat4& m);

// The polyline raised or lowered with the cursor (its z height with atTop,
// else its z base): the elevation drag of the entity from the first pick.
void drag_plelev(const EntRecord& pline, point firstPick, uint8_t atTop);

// ---- the previews (the drag-table routines) -------------------------------------------------
void drag_plvertex(const point& pt, uint8_t draw);
void drag_plsegment(const point& pt, uint8_t draw);
void drag_plcorner(const point& pt, uint8_t draw);
void drag_plarc3(const point& pt, uint8_t draw);
void drag_plinsert(const point& pt, uint8_t draw);

// The readout line: length, area (when above 0) and a third value (when
// above 0: the radius of mode 67).
void pldrag_readout(int32_t readoutMode, double length, double area, double third);

// The segments of one boundary, for the readout of the unmoved part:
// perimeter and signed area less the given segments' terms.
void pldrag_less(const PvertRecord* segs, int count, double& perimeter, double& area);

void RegisterPolylineDrags();

}  // namespace krvn
