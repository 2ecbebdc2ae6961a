// The drawing password: the header's short text that a drawing must be
// opened, imported or bound with. It is kept exactly as the header stores
// it and never logged, shown or written anywhere else.
//
//   record   offset  type          name
//   Savevar  4188    string[11]    the drawing password (the extended text
//                                  block's field of that width; empty: none)
#pragma once

#include <functional>
#include <string>

#include "core/drawing_state.h"

namespace krvn {

KRVN_RECORD_STRING(Savevar, DrawingPassword, 4188, 11)

inline std::string DrawingPasswordOf(const SavevarRecord& s) {
  return s.ShortString(kSavevarDrawingPassword, kSavevarDrawingPasswordWidth);
}

// Message numbers of the password questions.
inline constexpr int32_t kMsgPasswordCaption = 6497;
inline constexpr int32_t kMsgPasswordOpen = 279;
inline constexpr int32_t kMsgPasswordBind = 6494;
inline constexpr int32_t kMsgPasswordImport = 6495;
inline constexpr int32_t kMsgPasswordLayerSet = 6496;

// The password dialog: false when cancelled. Tests and the headless program
// replace it; without a window system it answers as cancelled.
using PasswordAsker = std::function<bool(const std::string& caption, const std::string& prompt, int maxLength,
                                         std::string& answer)>;
bool AskPassword(const std::string& caption, const std::string& prompt, int maxLength, std::string& answer);
// nullptr restores the window-system dialog.
void SetPasswordAsker(PasswordAsker asker);

// Up to three tries until an answer equals stored exactly; a cancelled try
// counts as a failed one. True at once for an empty stored password.
bool AskForPassword(const std::string& stored, const std::string& prompt, int maxLength);

}  // namespace krvn
