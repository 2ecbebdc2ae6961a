// Elevation views, menu 1018, and the edit plane, menu 1061: two points
// picked in plan, an eye and a point looked towards, turn the parallel view
// to look level along that line, the eye on the window's middle. The
// elevation builds the view afresh (or takes one of the four standard
// elevations, or finds the eye where two picked lines meet); the edit plane
// turns the current view further. The eye's height is the z of the parallel
// view's centre, which both commands let the user type.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/cursor_snap.h"
#include "commands/request_functions.h"
#include "core/point.h"

namespace krvn {

inline constexpr int32_t kMenuElevation = 1018;
inline constexpr int32_t kMenuEditPlane = 1061;
inline constexpr int32_t kDragEyeMarker = -28;

inline constexpr int32_t kLabelElevationLevel = -135;
inline constexpr int32_t kLabelEditPlaneLevel = -241;
inline constexpr int32_t kLabelEntityModeLevel = -567;
inline constexpr int32_t kMsgElevationMenu = -595;
inline constexpr int32_t kMsgElevationEye = -246;
inline constexpr int32_t kMsgElevationTarget = -248;
inline constexpr int32_t kMsgEyeHeight = -431;
inline constexpr int32_t kMsgElevationViewName = -436;
inline constexpr int32_t kMsgEditPlaneEye = -29;
inline constexpr int32_t kMsgEditPlaneTarget = -32;
inline constexpr int32_t kMsgFirstLine = -1882;
inline constexpr int32_t kMsgSecondLine = -1883;
inline constexpr int32_t kMsgEyeTooClose = 599;
inline constexpr int32_t kMsgNotALine = 447;
inline constexpr int32_t kMsgParallelLines = 516;

// The centre of the view kept in the slot of a projection mode.
void view_slotcentre(int32_t slot, point& centre);
// The parallel view's centre at height z, made current.
void view_setslotheight(double z);
// The parallel view looking level from eye towards target (the standard
// elevations are view_elevation(mode) in database/views.h).
void view_elevation(point eye, point target);
// The same turn composed onto the current view.
void view_editplane(point eye, point target);
// Drag mode -28: the eye marker from the drag anchor towards the cursor.
void elev_marker_drag(const point& cursor, uint8_t draw);
// The angle brought into [0, pi/2].
void angle_mod_quarter(double& angle);

struct ElevationRecord {
  int32_t state;
  int32_t returnState;
  point eye;
  point target;
  uint8_t viewName[133];  // short string: the name the view is saved under (up to 80)
  point slotCentre;
  double firstAngle;
  point firstPts[2];
  SnapRotation savedRotation;
  uint8_t entityMode;
  point savedAnchors[2];
  union {
    PointRequest pick;
    DisRequest value;
    FieldRequest field;
    ValueRequest forward;
  } request;
};
static_assert(std::is_trivially_copyable_v<ElevationRecord>);

struct EditPlaneRecord {
  int32_t state;
  int32_t returnState;
  point eye;
  point target;
  uint8_t viewName[133];
  point slotCentre;
  union {
    PointRequest pick;
    DisRequest value;
    FieldRequest field;
    ValueRequest forward;
  } request;
};
static_assert(std::is_trivially_copyable_v<EditPlaneRecord>);

int32_t ElevationCommand(int32_t menu, uint8_t action, void** record, void** args);
int32_t EditPlaneCommand(int32_t menu, uint8_t action, void** record, void** args);
void RegisterElevationViews();

}  // namespace krvn
