// The rubber band of the control-point curves: while a curve command
// collects control points, the curve the points so far would make, with
// the cursor as the next point, follows the cursor (drag mode 53). The
// command hands the points over once per new point; the drag engine calls
// the preview on every cursor move.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"
#include "display/pipeline.h"

namespace krvn {

inline constexpr int32_t kDragCtlCurve = 53;

// The drag data of mode 53.
struct CurveDragData {
  point pts[kCurveMaxPoints];
  int32_t param;  // the curve's order field
  int32_t kind;   // 3 or 9
  int32_t count;  // points given so far
  PipeCtx ctx;
};

CurveDragData& CurveDrag();

// Copies the twenty points of the caller's array (only the first `count`
// belong to the curve), the order, the kind and the count, prepares the
// drag context and selects drag mode 53.
void CurveDragStart(const point* pts, int32_t param, int32_t kind, int32_t count);
// The preview of mode 53 with the cursor as the last point; drawn twice it
// takes itself off again.
void CurveDragDraw(const point& cursor, uint8_t draw);

// Binds the preview to drag mode 53.
void RegisterCurveDrag();

}  // namespace krvn
