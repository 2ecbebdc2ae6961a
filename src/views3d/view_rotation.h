// The 3D controls, menu 1060: the parallel view turned step by step about
// the x, y or z axis through the view's centre, about the screen axes or the
// model axes; the centre moved, the step angle set, the view reset to a
// straight plan look. The small view operations here serve the elevation,
// edit-plane and plane-snap commands, the global key handler and the 3D
// view menu as well.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/request_functions.h"
#include "core/point.h"

namespace krvn {

inline constexpr int32_t kMenuControls = 1060;

inline constexpr int32_t kLabelControlsLevel = -243;
inline constexpr int32_t kMsgControlsPrompt = -553;
inline constexpr int32_t kMsgControlsStepAngle = -14;
inline constexpr int32_t kMsgControlsCentrePrompt = -557;
inline constexpr int32_t kMsgControlsScreenAxes = -329;
inline constexpr int32_t kMsgControlsModelAxes = -330;
inline constexpr int32_t kMsgControlsReset = -560;
inline constexpr int32_t kMsgControlsCentreExtents = -602;
inline constexpr int32_t kMsgControlsCentreSet = -266;
inline constexpr int32_t kMsgControlsViewName = -436;

// Rotation kinds.
inline constexpr int32_t kRotateScreenAxes = 1;
inline constexpr int32_t kRotateModelAxes = 2;

void view_resetparallel();
void view_rotatestep(int32_t axis, int32_t kind, bool positive, double angle);
void view_centretoextents();
void view_setcentre(point p);
// Restore: the slot's byte back into the current layer's snap-to-grid flag;
// else the flag into the slot and cleared on the layer.
void view_keeplayerflag(bool restore, uint8_t& slot);
// The step of every rotation; one that is not a usable angle reads as the
// default of new drawings, 5 degrees.
double RotateStepAngle();

struct ControlsRecord {
  int32_t state;
  int32_t returnState;
  uint8_t savedSnap;
  uint8_t kind;
  uint8_t snapHeld;  // the layer's flag is cleared and kept in savedSnap
  double stepValue;
  uint8_t viewName[133];  // short string: the name the view is saved under (up to 80)
  union {
    PointRequest pick;
    DisRequest value;
    ValueRequest forward;
    FieldRequest field;
  } request;
};
static_assert(std::is_trivially_copyable_v<ControlsRecord>);

int32_t ControlsCommand(int32_t menu, uint8_t action, void** record, void** args);
void RegisterViewRotation();

}  // namespace krvn
