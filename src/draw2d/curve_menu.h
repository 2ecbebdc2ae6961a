// The Curves menu (360), from which every curve command starts, and its
// first command, the arc by centre, start point and end direction (361)
// with its preview (drag mode 7).
#pragma once

#include "core/lgl_addr.h"
#include "draw2d/curve_records.h"

namespace krvn {

inline constexpr int32_t kCaptionCurves = 30;
inline constexpr int32_t kMsgCurvesPrompt = 471;
inline constexpr int32_t kLabelKnockOut = 1506;
inline constexpr int32_t kMsgKnockOutOn = 5639;
inline constexpr int32_t kMsgKnockOutOff = 5640;

inline constexpr int32_t kCaptionArcCentre = 41;
inline constexpr int32_t kMsgArcCentre = 454;
inline constexpr int32_t kMsgArcStart = 455;
inline constexpr int32_t kMsgArcEnd = 456;
inline constexpr int32_t kLabelClockwise = -272;

struct CurvesState {
  int32_t subState;
  uint8_t plineStart;     // handed to the polyline input
  lgl_addr firstVertex;
  lgl_addr lastVertex;
  uint8_t mode;
  uint8_t* filled;
  uint8_t* closed;
  // The request area the sub-states share.
  union {
    EscapeRequest escape;
    PointRequest point;
    CurveReqRec curve;
    PlineRequest pline;
    uint8_t bezbsp;
  } request;
};
static_assert(std::is_trivially_copyable_v<CurvesState>);

struct Arc2ptState {
  int32_t subState;
  uint8_t ccw;
  point centre;
  point start;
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
static_assert(std::is_trivially_copyable_v<Arc2ptState>);

int32_t curves_state(int32_t menu, uint8_t action, void** record, void** args);
int32_t arc2pt_state(int32_t menu, uint8_t action, void** record, void** args);
// Drag mode 7: the arc from the start point about the centre to the
// cursor's direction, and the line from the centre to its moving end.
void arc2pt_drag(const point& pt, uint8_t draw);

}  // namespace krvn
