// Menu 106: sets or removes the drawing password. The password is typed
// twice; only two equal entries of at most 11 characters replace it. The
// dialog never starts filled with the stored password, since the drawing
// keeps only its digest (files/drawing_password.h).
#pragma once

#include <cstdint>

#include "edit2d/settings_menu.h"

namespace krvn {

inline constexpr int32_t kMsgPasswordFirst = 184;
inline constexpr int32_t kMsgPasswordAgain = 185;
inline constexpr int32_t kMsgPasswordSet = 186;
inline constexpr int32_t kMsgPasswordDiffer = 187;
inline constexpr int32_t kMsgPasswordTooLong = 4258;
inline constexpr int kPasswordEntryRoom = 133;

struct PasswordMenuState {
  int32_t step;  // 0 end, 1 first entry, 2 second entry
  char buffer[kPasswordEntryRoom + 1];
  char first[82];
  char second[82];
  uint8_t dialog;  // 0 OK, 2 cancelled
};

int32_t PasswordMenu(int32_t menu, uint8_t action, void** record, void** args);
void RegisterPasswordMenu();

}  // namespace krvn
