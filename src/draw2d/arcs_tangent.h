// Menu 363, tangent arcs: the user picks a line or an arc; the first arc
// starts at the end of that entity nearest the pick and leaves it
// tangentially, and every further arc starts where the last one ended,
// tangent to it. Each arc is stored at once through the arc store's
// storing routine, as an arc or (curve option mode 1) a polyline; while
// walls are drawn as lines, a second line at the wall width follows it.
//
// Walls picked as the start, smart walls, and the wall-line tags of the
// entity header need the architectural objects: until they exist a picked
// wall is refused like any other kind and `smart_walls` counts as off.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "draw2d/curve_records.h"

namespace krvn {

// Drag mode of the tangent arcs.
inline constexpr int32_t kDragArcTangent = 5;

struct ArcTanState {
  uint8_t firstArc;    // the next arc starts at the picked entity
  double savedRadius;
  point tangentPoint;  // where the next arc starts
  point previousEnd;   // the end of the last arc
  point behind;        // a point behind the tangent point along the curve
  double normal;       // the left normal of the direction the curve goes on in
  EntRecord entity;    // the picked entity, then the arc under construction
  ModeRecord mode;
  int32_t subState;
  ArcDragRec drag;
  int32_t escapeArg;
  int32_t savedSub;
  CurveOptions options;
  PointRequest request;
  ValueRequest escape;
  uint8_t stored;      // the second line of a pair was stored
  uint8_t inTransaction;
};
static_assert(std::is_trivially_copyable_v<ArcTanState>);

int32_t arctan_state(int32_t menu, uint8_t action, void** record, void** args);

// Moves q to the end of the line or arc nearest it; behind and the normal
// angle describe how the curve arrives there.
void tangent_at_end(const EntRecord& e, point& q, point& behind, double& normal);
// The arc from a that leaves it along the normal's tangent and ends at p;
// direction 0 when it turns clockwise (its angles then exchanged). False
// when no such arc exists.
bool arc_tangent_build(const point& a, const point& p, const point& behind, uint8_t& direction, EntRecord& arc,
                       double normal);
void arctan_drag(const point& pt, uint8_t draw);

void RegisterTangentArcs();

}  // namespace krvn
