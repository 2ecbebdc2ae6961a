// State 362, the arc store: every arc and circle command hands its finished
// curve here. By the curve options and the drawing's settings the curve
// reaches the drawing as itself, as a polyline (mode 1), or, while walls
// are on, as two to four concentric wall lines after the user has shown the
// side. With smart walls on as well, the curve becomes walls of the current
// wall style (architecture/arc_walls). Each stored curve (with its wall
// lines) is one undo step.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/request_functions.h"
#include "core/drawing_state.h"
#include "core/lgl_addr.h"
#include "database/entity_record.h"
#include "draw2d/curve_records.h"

namespace krvn {

// New message of the store: a wall line of the curve would have no radius.
inline constexpr int32_t kMsgWallRingNoRadius = 9100;
inline constexpr int32_t kMsgWallSidePoint = 520;
inline constexpr int32_t kMsgWallFacePoint = 2437;

struct ArcStoreState {
  int32_t subState;
  double savedRadius;
  int32_t mode;
  uint8_t* filled;
  uint8_t* closed;
  uint8_t refLine;        // of the current wall style; 255 for none
  PointRequest request;   // the side point
  EntProps props;         // the current properties on entry
  ArcStoreRec store;      // the request, copied on entry
  uint8_t guideShown;
};
static_assert(std::is_trivially_copyable_v<ArcStoreState>);

int32_t arc_store_state(int32_t menu, uint8_t action, void** record, void** args);

// Adds the curve to the layer with the properties, as itself (mode 0) or as
// a polyline (mode 1), and draws it when draw is set. False when nothing
// was stored.
bool arc_store_one(EntRecord& e, const EntProps& props, lgl_addr layer, bool draw, const CurveOptions& options);

// Curves become smart walls: both walls switches are on.
bool arc_smart_walls();

}  // namespace krvn
