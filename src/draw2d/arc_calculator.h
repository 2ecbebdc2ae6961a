// The arc calculator (menu 379): the user enters whichever quantities of a
// circular arc are known (centre, start and end points, the crossing of the
// end tangents, included angle, radius, tangent length, chord, arc length,
// the tangent and radial directions at both ends), each on its own key, and
// the relations of the arc fill in the rest until the arc is determined;
// then one key stores it. Two small states serve it: menu 380 asks for one
// point with the caller's caption and prompt, menu 381 shows the cursor at
// a known point until a key is pressed.
//
// The arc runs clockwise from the start point to the end point: the radial
// direction at a point is its tangent direction plus a quarter turn, and
// the end's radial direction is the start's less the included angle.
#pragma once

#include <cstdint>

#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "draw2d/curve_records.h"

namespace krvn {


// The quantities, in the order of their keys.
enum ArcValue : int32_t {
  kArcCentre,
  kArcStart,
  kArcEnd,
  kArcTangentCross,
  kArcTheta,   // included angle
  kArcRadius,
  kArcTangent, // tangent length
  kArcChord,
  kArcLength,
  kArcTanA,    // tangent direction at the start
  kArcTanB,    // tangent direction at the end
  kArcRadA,    // radial direction at the start
  kArcRadB,    // radial direction at the end
  kArcValueCount
};
inline constexpr int32_t kArcPointCount = 4;

// The quantities and which of them are known.
struct ArcValues {
  point pts[kArcPointCount];                   // only x and y are used
  double reals[kArcValueCount - kArcPointCount];
  uint8_t known[kArcValueCount];
  uint8_t contradiction;
  uint8_t build;
  uint8_t complete;
};

void arcvalues_reset(ArcValues& v);
// Applies the arc's relations until nothing changes or they contradict
// each other; true when the arc is complete (its points, angle, radius,
// tangent, chord and length known, and the centre and both radial
// directions the stored arc is built from).
bool arcvalues_solve(ArcValues& v);
// sin x / cos x, or 1e20 where the cosine vanishes.
double tan_guarded(double x);

struct ArcValuesState {
  int32_t state;
  EntRecord arc;
  ArcValues values;
  // The request area of the sub-states.
  int32_t asking;  // the quantity being entered
  double entry;
  point entry_pt;
  uint8_t picked;
  PointRequest req;
  DisRequest dis;
  GetpointMsgRec point_msg;
  ShowpointRec show;
};

struct GetPointMsgState {
  int32_t state;
  uint8_t saved_marks;
  PointRequest req;
};

struct ShowPointState {
  int32_t state;
  int32_t key;
};

int32_t ArcValuesCommand(int32_t menu, uint8_t action, void** record, void** args);
int32_t GetPointMsgCommand(int32_t menu, uint8_t action, void** record, void** args);
int32_t ShowPointCommand(int32_t menu, uint8_t action, void** record, void** args);

void RegisterArcCalculatorStates();

}  // namespace krvn
