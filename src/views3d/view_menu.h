// The 3D view menu, menu 1001: its keys switch the projection, set the
// isometric view and start the other viewing commands; in parallel and
// perspective projection a click inside the view compass turns the view.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/point.h"

namespace krvn {

inline constexpr int32_t kMenuViewer = 1001;

inline constexpr int32_t kLabelViewMenuLevel = -49;
inline constexpr int32_t kMsgViewMenuPrompt = -750;
inline constexpr int32_t kMsgIsometricSet = -271;
inline constexpr int32_t kMsgNoClipCubeInPerspective = -752;
inline constexpr int32_t kMsgOutsideCompass = 599;

// The isometric tilt: the angle whose tangent is the square root of two.
inline constexpr double kIsometricTilt = 0.955316618;

struct ViewMenuRecord {
  int32_t state;
  int32_t returnState;
  int32_t key;         // kept for the global key handler
  uint8_t controls;    // the current layer's snap-to-grid flag, kept while the compass is up
  uint8_t held;        // the flag is cleared on the layer and kept in controls
  union {
    PointRequest pick;
    ValueRequest forward;
    View3dRequest view3d;
  } request;
};
static_assert(std::is_trivially_copyable_v<ViewMenuRecord>);

void ViewIsometric();
void ViewParallelFromDial(double tilt, double rotation);
void ViewPerspFromDial(point centre, point eye, double tiltOffset, double rotation);
void ViewMenuLabels();
// The next menu for a key of the menu; the record's state says where the
// menu goes on.
int32_t ViewMenuKey(ViewMenuRecord& r, int32_t key);

int32_t ViewMenuCommand(int32_t menu, uint8_t action, void** record, void** args);
void RegisterViewMenu();

}  // namespace krvn
