// The ellipse command (menu 368): an ellipse by its bounding box, by its
// centre and the ends of both axes, or by the two ends of its first axis
// and an end of the second. It is stored as one ellipse entity or, with
// ellipse_as_arcs, as a chain of arcs: the first quarter built from arcs
// and mirrored into the other three.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "display/pipeline.h"
#include "geometry/matrix.h"

namespace krvn {

inline constexpr int32_t kDragEllipseBox = 8;
inline constexpr int32_t kDragEllipseAxis = 57;
inline constexpr int32_t kEllipseArcsMin = 2;
inline constexpr int32_t kEllipseArcsMax = 128;

// What the ellipse previews read through the ellipse drag-data pointer.
struct EllipseDragRec {
  point first;
  point second;
  PipeCtx ctx;
};

struct EllipseState {
  int32_t subState;
  point first;
  point second;
  EllipseDragRec drag;
  int32_t escapeReturn;
  int32_t escapeKey;
  double savedSnapBase;
  int32_t savedSnapCount;
  uint8_t savedOrtho;
  int32_t typedCount;
  PointRequest request;
  IntRequest countRequest;
  ValueRequest escape;
};
static_assert(std::is_trivially_copyable_v<EllipseState>);

extern EllipseDragRec* ellipse_drag_data;

int32_t ellipse_state(int32_t menu, uint8_t action, void** record, void** args);
void ellipse_box_drag(const point& pt, uint8_t draw);
void ellipse_axis_drag(const point& pt, uint8_t draw);

// Stores the ellipse as arcs, n (2..128) per quarter; false when the
// ellipse has no size to approximate (nothing is stored then).
bool ellipse_to_arcs(const EntRecord& ellipse, int32_t n);
// Stores the three mirror images of one quarter's arc.
void ellipse_mirror_copies(const EntRecord& ellipse, const EntRecord& arc);
// Transforms the first n entries of both arrays in place.
void pts_xform_pair(point* pts, point* centres, int32_t n, const mat4& m);

void RegisterEllipseState();

}  // namespace krvn
