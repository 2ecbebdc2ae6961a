// The steps the arc and circle commands of the Curves menu share: taking the
// menu's request on entry, asking for a point, handing a finished curve to
// the arc store (362), ending a preview, and building the arc record.
#pragma once

#include <cstdint>
#include <numbers>

#include "draw2d/curve_records.h"

namespace krvn {

inline constexpr double kArcPi = std::numbers::pi;
// Points nearer than this in plan are one point to the arc commands: a
// radius or chord that short would give no arc the store accepts.
inline constexpr double kArcTol = 1e-12;

// On entry: the options and the pick mode of the Curves menu's request
// (pickMode may be null for a command that takes none). A command entered
// without a request keeps its zeroed options.
void curve_take_request(void* const* args, CurveOptions& options, int32_t* pickMode);
// A point request with the command's pick mode: the state's result.
int32_t curve_ask_point(PointRequest& request, int32_t pickMode);
// The curve handed to the arc store with a new group and the command's
// options: the state's result.
int32_t curve_store(EntRecord& curve, const CurveOptions& options, ArcStoreRec& store);
// Ends the arc preview and the rubber band, and lets go of the preview's data.
void curve_stop_drag();

// The direction from one point to another in plan.
double plan_direction(const point& from, const point& to);
// An arc record (kind 4) about the centre from start to end, counter-clockwise.
void arc_record(EntRecord& e, const point& centre, double radius, double start, double end);
// Only the arc's own fields of the record (the preview keeps the rest).
void arc_fields(EntRecord& e, const point& centre, double radius, double start, double end);

}  // namespace krvn
