// The zoom of the whole program: a rectangle given by two corners fills the
// drawing window, at the largest list scale that still shows all of it or,
// with free zoom on, at the scale that fits it (up to the maximum zoom). In
// any projection but plan the corners may be those of a 3D box whose
// projection is fitted. Menu 512 asks the user for the corners (or zooms to
// the drawing's extents); menu 511 zooms to corners another command hands
// over.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/request_functions.h"
#include "core/point.h"

namespace krvn {

inline constexpr int32_t kMenuZoomRect = 511;
inline constexpr int32_t kMenuWindowin = 512;

// Messages and labels.
inline constexpr int32_t kMsgZoomComputingExtents = 74;
inline constexpr int32_t kLabelZoomLevel = 129;
inline constexpr int32_t kMsgZoomFirstCorner = 291;
inline constexpr int32_t kMsgZoomSecondCorner = 292;
inline constexpr int32_t kMsgZoomDegenerate = 294;
inline constexpr int32_t kLabelZoomExtents = 444;
inline constexpr int32_t kLabelZoomRecalcExtents = 560;
inline constexpr int32_t kLabelFreeZoom = 877;
inline constexpr int32_t kLabelFreeZoomPercent = 1230;
inline constexpr int32_t kMsgZoomAtMaximum = 2174;
inline constexpr int32_t kMsgMaxZoomValue = 2175;  // a number here overrides "Max Zoom"
inline constexpr int32_t kMsgFreeZoomOn = 2325;
inline constexpr int32_t kMsgFreeZoomOff = 2326;
inline constexpr int32_t kMsgNoZoomInPerspective = 3804;
inline constexpr int32_t kMsgFreeZoomPercent = 4588;

inline constexpr const char* kIniFreeZoomPercent = "Max Freezoom Screen Percentage";

// The share of the window, in percent, a free-zoomed rectangle fills: the
// INI value, 100 when it lies outside 1 to 100.
int32_t FreeZoomPercent();
// Zooming is allowed while the perspective projection is current.
bool ZoomInPerspective();
// The largest free view scale, in pixels per drawing unit.
double MaxFreeZoomScale();

// Makes the rectangle P-Q fill the window; P becomes the new centre and Q
// is overwritten. With box, in a projection other than plan, the corners
// are those of a 3D box whose projection is fitted.
void ZoomWindow(point& p, point& q, bool box, bool redraw);
// P and Q become the extents of the projection of the box between them.
void ZoomBoxProject(point& p, point& q);

#pragma pack(push, 1)
// The argument record of menu 511 (callMenu511 copies the two corners).
struct ZoomRectArgs {
  point first;
  point second;
  uint8_t box;  // the corners are those of a 3D box
};
#pragma pack(pop)
static_assert(sizeof(ZoomRectArgs) == 49);

// The state record of menu 512. The request is the pick's, the argument
// record handed to menu 511 or the percentage's integer request, never two
// at once.
struct WindowinRecord {
  int32_t state;
  point savedLast;  // the last point for relative input, put back at the end
  point first;
  point second;
  int32_t percentage;
  union {
    PointRequest pick;
    ZoomRectArgs rect;
    IntRequest number;
  } request;
};
static_assert(std::is_trivially_copyable_v<WindowinRecord>);

void WindowinLabels(const WindowinRecord& r);
int32_t ZoomRectState(int32_t menu, uint8_t action, void** record, void** args);
int32_t WindowinCommand(int32_t menu, uint8_t action, void** record, void** args);

// Binds menus 511 and 512 and the exported projection set-ups.
void RegisterZoomWindowStates();

}  // namespace krvn
