// The walk-through, menu 1065: the perspective eye moves through the model
// by function keys (forward and back, turning, up and down, sideways,
// tilting the line of sight), each by a step the user can change. With the
// centre fixed the eye approaches or orbits the point looked at; otherwise
// the centre is carried along. The steps serve the navigation keys, the
// wheel and mouse panning of a perspective as well.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/request_functions.h"
#include "core/drawing_state.h"
#include "core/point.h"

namespace krvn {

inline constexpr int32_t kMenuWalkThru = 1065;

// The walk steps of the drawing (see the table in core/drawing_state.h).
KRVN_RECORD_VALUE(Sv, WalkStep, double, 772)
KRVN_RECORD_VALUE(Sv, WalkTurnAngle, double, 780)
KRVN_RECORD_VALUE(Sv, WalkRiseStep, double, 922)
KRVN_RECORD_VALUE(Sv, WalkTiltAngle, double, 930)
KRVN_RECORD_VALUE(Sv, PanWalkStep, double, 1065)

// The steps as used: a value a damaged drawing stored as not finite is
// taken as the new drawing's.
double WalkStep();
double WalkTurnAngle();
double WalkRiseStep();
double WalkTiltAngle();
double PanWalkStep();

// Direction bits of walk_shift.
inline constexpr int32_t kWalkUp = 1;
inline constexpr int32_t kWalkDown = 2;
inline constexpr int32_t kWalkRight = 4;
inline constexpr int32_t kWalkLeft = 8;

// The step operations; each makes the moved perspective current.
void walk_move(bool forward);
void walk_turn(bool right);
void walk_shift(int32_t bits, point direction, double vertical, double horizontal);
void walk_shiftstep(int32_t bits);
void walk_tilt(bool negative);
// Moves the eye on the sphere about the centre by an arc length.
void walk_orbit(bool vertical, bool negative, point& eye, double arc, point centre);
// The message followed by the value on the error line.
void walk_report(int32_t msg, double value, bool angle);

// Global key codes 2007-2016: the walk steps from menu items and buttons.
void WalkStepKey(int32_t code);

// Messages (negative: the second file) and labels.
inline constexpr int32_t kLabelWalkLevel = -257;
inline constexpr int32_t kMsgWalkPrompt = -756;
inline constexpr int32_t kMsgWalkStepIn = -562;
inline constexpr int32_t kMsgWalkTurnIn = -561;
inline constexpr int32_t kMsgWalkRiseIn = -332;
inline constexpr int32_t kMsgWalkTiltIn = -389;
inline constexpr int32_t kMsgWalkViewName = -436;
inline constexpr int32_t kMsgWalkPanStepIn = -1322;
inline constexpr int32_t kMsgWalkStepIs = -686;
inline constexpr int32_t kMsgWalkTurnIs = -687;
inline constexpr int32_t kMsgWalkRiseIs = -688;
inline constexpr int32_t kMsgWalkTiltIs = -689;
inline constexpr int32_t kMsgWalkPanStepIs = -1321;

inline constexpr int32_t kWalkNameMax = 80;

struct WalkRecord {
  int32_t state;
  int32_t returnState;
  uint8_t viewName[133];  // short string: the name the view is saved under (up to 80)
  double value;           // the value being typed
  union {
    PointRequest pick;
    DisRequest dis;
    FieldRequest field;
  } request;
};
static_assert(std::is_trivially_copyable_v<WalkRecord>);

int32_t WalkCommand(int32_t menu, uint8_t action, void** record, void** args);
void RegisterWalkThrough();

}  // namespace krvn
