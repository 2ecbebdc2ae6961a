// What the states that wait for a key share with menu 11, the escape-key
// input state (draw2d/root_lines.h): its number, its prompts, and the
// request a state arms with its own record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "commands/input_delivery.h"
#include "commands/request_functions.h"

namespace krvn {

inline constexpr int32_t kMenuEscapeInput = 11;
inline constexpr int32_t kMsgEscapePromptPlan = 546;
inline constexpr int32_t kMsgEscapePromptView = 1548;

// The caller's argument record is EscapeRequest (request_functions.h).
#pragma pack(push, 1)
// The request the state arms with its own record: the event head, then the
// flag of a request made for oneself.
struct SelfRequest {
  DrawAreaInput head;
  uint8_t flag;
};
#pragma pack(pop)

}  // namespace krvn
