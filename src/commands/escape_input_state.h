// Menu 11, the escape-key input state: a state that wants the user to choose
// the next action by function key asks for it here and continues when this
// state returns, the key in the request's KeyCode. The caller's labels stay
// as they are while it waits. Clicks do nothing yet: the lines and walls
// drawn from click to click come with the architectural objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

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

// The state's own record; the arena zero-fills it.
struct EscapeInputRecord {
  int32_t SubState;
  char SavedPrompt[256];  // short string: the message-line text on entry
  SelfRequest Request;    // the next event lands here
  ValueRequest Forward;   // a display key handed to the global key handler
};
static_assert(std::is_trivially_copyable_v<EscapeInputRecord>);

int32_t EscapeInputState(int32_t menu, uint8_t action, void** record, void** args);

}  // namespace krvn
