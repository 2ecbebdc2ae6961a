// The building half of the inclined polygons and slabs (menu 1015): the
// readout of the slope settings, the two heights of a new outline, the
// slope values taken into the command's record, the re-slope of a built
// record, and the routine that turns the picked outline into a stored 3D
// polygon or slab.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

inline constexpr int32_t kMenuInclPoly = 1015;
inline constexpr int32_t kDragInclPoly = 22;

// The rubber-band shape of a third point: 1 two lines to the cursor, 2 a
// parallelogram, 3 a symmetric trapezoid, 4 a trapezoid's free side.
struct InclPolyDrag {
  int32_t kind;
  point p;
  point q;
  point r;
};

struct InclPolyState {
  int32_t state;
  int32_t saved;       // the state a viewer, key or value returns to
  point pts[4];        // P1..P4; their z are set when the outline is complete
  int32_t count;       // vertices of the outline
  InclPolyDrag drag;
  uint8_t viewPoints;  // the points were taken in the view and go to the model
  double slopeEntry;   // rise, angle or percentage by the slope mode
  int32_t savedAngleType;
  double runEntry;
  PointRequest pick;
  // Beyond the points: the requests of the values and of a foreign key.
  int32_t escapeKey;
  DisRequest dis;
  RealRequest real;
  ValueRequest esc;
  double thickness;    // the slab thickness being typed
};
static_assert(std::is_trivially_copyable_v<InclPolyState>);

// The slope mode of the settings: 0 none, 1 rise over run, 2 angle, 3
// percentage (the first set of percentage, angle and rise when a damaged
// drawing sets more than one).
int32_t SlopeMode();
// The current slope on the error line (or the Z base and Z height without
// a slope mode).
void slope_readout();
// The heights of a new outline: Z base and Z height, pulled 1.0 apart (down
// with lower, else up) when a slope mode is set and they lie within 0.5.
void incl_zrange(double& low, double& high, bool lower);
// The slope values of the current mode into the record; the angle mode sets
// the drawing's angle type to decimal degrees.
void slope_to_record(InclPolyState& s);
// Re-slopes a polygon or slab record in place, the lowest vertex height kept
// (the highest with keepTop). A record without a usable slope (flat,
// vertical, or with no plane) keeps its heights.
void poly_reslope(EntRecord& e, bool keepTop, double slope);
// Builds the polygon or slab of the outline, slopes it by the slope mode,
// maps view points into the model and stores it on the current layer.
// False when the layer refused it.
bool inclpoly_build(InclPolyState& s);
void pnt_swap(point& a, point& b);

}  // namespace krvn
