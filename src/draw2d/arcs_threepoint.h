// Four arc constructions of the Curves menu, each handing its arc to the arc
// store (362) and then starting over: through two end points and a point on
// the arc (364, with a preview), and from a start point and a centre with an
// included angle (365), an arc length (366) or a chord (367).
#pragma once

#include "draw2d/curve_records.h"

namespace krvn {

// Drag mode of the arc through three points.
inline constexpr int32_t kDragArc3pt = 6;

struct Arc3ptState {
  int32_t subState;
  point first;
  point second;
  EntRecord arc;
  ArcDragRec drag;
  int32_t escapeArg;
  int32_t savedSub;
  CurveOptions options;
  int32_t pickMode;
  PointRequest request;
  ArcStoreRec store;
  ValueRequest escape;
};
static_assert(std::is_trivially_copyable_v<Arc3ptState>);

struct ArcCentState {
  int32_t subState;
  double value;  // the included angle (365), the arc length (366), the chord (367)
  point start;
  point centre;
  EntRecord arc;
  CurveOptions options;
  int32_t pickMode;
  PointRequest request;
  DisRequest typed;
  ArcStoreRec store;
};
static_assert(std::is_trivially_copyable_v<ArcCentState>);

int32_t arc3pt_state(int32_t menu, uint8_t action, void** record, void** args);
// Menus 365, 366 and 367 share one procedure and one record.
int32_t arccent_state(int32_t menu, uint8_t action, void** record, void** args);

// The arc through p1 and p2 that passes p3, counter-clockwise from start to
// end; false for collinear points, no circle, or p3 at an end's angle.
bool arc_from3pts(const point& p1, const point& p2, const point& p3, EntRecord& arc);

// The preview of drag mode 6 and the temporary arc the arc previews draw.
void arc3pt_drag(const point& pt, uint8_t draw);
void arc_drag_draw(const point& centre, double radius, double start, double end);

void RegisterThreePointArcs();

}  // namespace krvn
