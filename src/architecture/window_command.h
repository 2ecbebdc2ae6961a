// The window command, menu 4015: two picks on a wall place a window cut into
// it (one pick in centre mode with a fixed-width style); a window that is not
// cut into a wall takes a third pick for its side and thickness. Each stored
// window is a copy of the command's template window and one undo step.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

inline constexpr int32_t kMenuSmartWindow = 4015;

inline constexpr int32_t kMsgWindowBadWidth = 5045;
inline constexpr int32_t kMsgWindowCannotBuild = -1399;
inline constexpr int32_t kMsgWindowStyleIs = 1192;

struct WindowCommandState {
  int32_t subState;   // 0 end, 1 placing
  int32_t step;       // 1 first pick, 2 second pick, 3 side pick
  point picks[3];     // as placed
  uint8_t complete;   // the side point is in
  uint8_t dragging;
  uint8_t showStyle;
  ObjectId window;    // the template window, owned by the command
  EntRecord templ;    // kind 36, holding the template window
  point first;        // the first point as picked
  PointRequest request;
};
static_assert(std::is_trivially_copyable_v<WindowCommandState>);

int32_t WindowCommand(int32_t menu, uint8_t action, void** record, void** args);
void menuSmartWindow(int32_t* next);
void SyncWindowFromSettings(WindowCommandState& s);
void ShowWindowStyleError();

void RegisterWindowStates();

}  // namespace krvn
