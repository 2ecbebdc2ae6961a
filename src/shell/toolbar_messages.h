// Messages of the toolbars that the message files add for this program's
// own checks.
#pragma once

#include <cstdint>

#include "controls/toolbar_settings.h"

namespace krvn {

// A toolbar file that is not readable text, or holds lines that are neither
// section heads nor key=value pairs; followed by the file's name.
inline constexpr int32_t kMsgToolbarFileDamaged = 7840;
// The question before a toolbar button starts a program the first time;
// followed by the command line.
inline constexpr int32_t kMsgRunProgramAsk = 7841;
// The types toolbar while no drawing offers wall, door and window types.
inline constexpr int32_t kMsgTypesNone = 7843;

}  // namespace krvn
