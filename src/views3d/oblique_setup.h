// The oblique view set-up, menu 1005: makes the current view an oblique
// projection, either of the whole drawing (the plan turned by the oblique
// angle, heights drawn straight up the screen scaled by the factor) or along
// a line picked in plan (looking along it, heights upright, depth receding
// at the oblique angle). The view can be saved under a name.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/request_functions.h"
#include "core/drawing_state.h"
#include "core/point.h"

namespace krvn {

inline constexpr int32_t kMenuObliqueSetUp = 1005;
inline constexpr int32_t kDragOblique = 30;

// The oblique settings (see the table in core/drawing_state.h).
KRVN_RECORD_VALUE(Sv, ObliqueAngle, double, 330)
KRVN_RECORD_VALUE(Sv, ObliqueFactor, double, 338)
KRVN_RECORD_VALUE(Sv, ObliqueModeStored, int32_t, 350)

// The mode as used: anything but 1 (a damaged drawing) is the whole drawing.
int32_t oblique_mode();
double oblique_angle();
double oblique_factor();

// Messages (negative: the second file) and labels.
inline constexpr int32_t kLabelObliqueLevel = -52;
inline constexpr int32_t kLabelObliqueLineLevel = 464;
inline constexpr int32_t kMsgObliqueKeys = -78;
inline constexpr int32_t kMsgObliqueAngle = -79;
inline constexpr int32_t kMsgObliqueFactor = -80;
inline constexpr int32_t kMsgObliqueLineStart = -246;
inline constexpr int32_t kMsgObliqueLineEnd = -248;
inline constexpr int32_t kMsgObliqueViewName = -436;
inline constexpr int32_t kMsgObliqueNoLine = 599;

inline constexpr int32_t kObliqueNameMax = 8;

struct ObliqueDrag {
  int32_t kind;
  point p;
};

struct ObliqueState {
  int32_t state;
  int32_t returnState;
  point p1;
  point p2;
  ObliqueDrag drag;
  uint8_t noLine;
  double factorEntry;
  double angleEntry;
  uint8_t viewName[81];    // short string
  uint8_t textBuffer[133];  // short string: the string request's buffer
  union {
    PointRequest pick;
    DisRequest dis;
    RealRequest real;
    FieldRequest field;
  } request;
};
static_assert(std::is_trivially_copyable_v<ObliqueState>);

// Computes the oblique view of the mode and makes it current.
void oblique_build(int32_t mode, point p1, point p2, double angle, double factor);
// Drag mode 30: the picture line through the line start and an arrow to the
// cursor.
void oblique_drag(const point& cursor, uint8_t draw);

int32_t oblique_state(int32_t menu, uint8_t action, void** record, void** args);
void RegisterObliqueSetUp();

}  // namespace krvn
