// The window command, menu 4015: two picks on a wall place a window cut into
// it (one pick in centre mode with a fixed-width style); a window that is not
// cut into a wall takes a third pick for its side and thickness. Each stored
// window is a copy of the command's template window and one undo step.
#pragma once

#include <cstdint>

#include "architecture/opening_command.h"

namespace krvn {

inline constexpr int32_t kMenuSmartWindow = 4015;

inline constexpr int32_t kMsgWindowBadWidth = 5045;
inline constexpr int32_t kMsgWindowCannotBuild = -1399;
inline constexpr int32_t kMsgWindowStyleIs = 1192;

using WindowCommandState = OpeningCommandState;

int32_t WindowCommand(int32_t menu, uint8_t action, void** record, void** args);
void menuSmartWindow(int32_t* next);
void SyncWindowFromSettings(OpeningCommandState& s);
void ShowWindowStyleError();

void RegisterWindowStates();

}  // namespace krvn
