// Menu 1000: the function-key menu of the 3D editing commands in the
// classic interface. It labels the keys, waits for one and enters the chosen
// command; when that command ends the menu shows its keys again, and the
// exit key (Shift+F10) leaves it.
#pragma once

#include <cstdint>

#include "commands/request_functions.h"

namespace krvn {

inline constexpr int32_t kMenuFkey3D = 1000;
// The selection while the menu shows its keys.
inline constexpr int32_t kFkey3DShowing = 42;

struct FkeyMenu3DRecord {
  int32_t selection;  // kFkey3DShowing, else the chosen command's number
  EscapeRequest request;
};

int32_t fkey_menu3d_state(int32_t menu, uint8_t action, void** record, void** args);

}  // namespace krvn
