// The interactive perspective set-up, menu 1073: in a hidden plan view the
// user picks the eye and the point looked at, with a preview of the line of
// sight and the view cone, may change the two heights, the cone angle (typed
// or from eight lens presets) and the length of the drawn cone, and chooses
// whether the cone angle or the eye-centre distance fixes the perspective.
// PersApply, which makes a perspective of a centre and an eye current, and
// the three option bits serve the walk-through as well.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/request_functions.h"
#include "core/point.h"

namespace krvn {

inline constexpr int32_t kMenuSetPersp = 1073;
inline constexpr int32_t kDragPersPreview = -29;

// Messages (negative: the second file) and labels.
inline constexpr int32_t kLabelPersLevel = -134;
inline constexpr int32_t kMsgPersPickEye = -244;
inline constexpr int32_t kMsgPersPickCentre = -245;
inline constexpr int32_t kMsgPersEyeHeight = -108;
inline constexpr int32_t kMsgPersCentreHeight = -109;
inline constexpr int32_t kMsgPersConeAngle = -449;
inline constexpr int32_t kMsgPersPresetChoice = -734;
inline constexpr int32_t kMsgPersConeLength = -684;
inline constexpr int32_t kMsgPersTooClose = -566;
inline constexpr int32_t kMsgPersConeOn = -730;
inline constexpr int32_t kMsgPersConeOff = -731;
inline constexpr int32_t kMsgPersPresetNames = -732;
inline constexpr int32_t kMsgPersPresetAngles = -733;
inline constexpr int32_t kMsgPersPresetIs = -735;
inline constexpr int32_t kMsgPersAngleIs = -736;
inline constexpr int32_t kMsgPersSeparator = -291;
inline constexpr int32_t kMsgPersLengthIs = -685;
inline constexpr int32_t kLabelPersEyeHeight = -59;
inline constexpr int32_t kLabelPersCentreHeight = -195;
inline constexpr int32_t kLabelPersApply = -478;
inline constexpr int32_t kLabelPersConeLength = -273;
inline constexpr int32_t kLabelPersCone = -275;
inline constexpr int32_t kLabelPersTypeAngle = -276;
inline constexpr int32_t kLabelPersPresets = -277;
inline constexpr int32_t kLabelPersCentreFixed = 1095;
inline constexpr int32_t kLabelPersOrbit = 1096;
inline constexpr int32_t kLabelPersZoom = 1097;

// The cone angle a stored one outside the usable range becomes (60 degrees),
// and the cone length one of no length becomes (one foot).
inline constexpr double kDefaultConeAngle = 3.14159265358979323846 / 3;
inline constexpr double kDefaultConeLength = 384.0;

// The perspective option bits of the drawing.
void PersOptionsSet(bool centreFixed, bool orbit, bool zoom);
bool PersCentreFixed();
bool PersOrbit();
// ZoomInPerspective is the zoom window's (views3d/zoom_window.h).
void PersOptionLabels();
void PersOptionToggle(int32_t key);

// A stored cone angle is checked with view_checklens (database/views.h),
// which puts 60 degrees in place of one that cannot be used.

// Makes the perspective of the centre and eye current; fromSetUp: the
// set-up view is stored and the perspective slot's view installed first.
void PersApply(point centre, point eye, bool fromSetUp);
// The new cone angle into the perspective slot's view and the drawing.
void PersSetConeAngle(double angle);

// Drag mode -29: the preview with the cursor as eye or as centre.
void PersDrag(const point& cursor, uint8_t draw);

struct PersRecord {
  int32_t state;
  int32_t returnState;
  point dragFixed;     // the fixed end of the rubber band
  uint8_t dragEye;     // 1: the cursor is the eye, 0: the centre
  point first;         // picked eye
  point second;        // picked centre
  int32_t modeAtEntry;
  double lengthValue;
  double angleValue;
  double heightValue;  // eye or centre height being typed
  double presetAngles[8];
  char presetNames[8][9];
  union {
    PointRequest pick;
    DisRequest value;
    ValueRequest forward;
  } request;
};
static_assert(std::is_trivially_copyable_v<PersRecord>);

int32_t PersCommand(int32_t menu, uint8_t action, void** record, void** args);

void RegisterPerspectiveSetUp();

}  // namespace krvn
