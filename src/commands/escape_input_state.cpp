#include "commands/escape_input_state.h"

#include <cstring>
#include <string>

#include "commands/command_state.h"
#include "commands/dialog_commands.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"

namespace krvn {

namespace {

std::string SavedPrompt(const EscapeInputRecord& r) {
  const auto n = static_cast<uint8_t>(r.SavedPrompt[0]);
  return std::string(r.SavedPrompt + 1, n);
}

void KeepPrompt(EscapeInputRecord& r, const std::string& text) {
  const size_t n = text.size() < 255 ? text.size() : 255;
  r.SavedPrompt[0] = static_cast<char>(n);
  std::memcpy(r.SavedPrompt + 1, text.data(), n);
}

EscapeRequest ReadArgs(void* args) {
  EscapeRequest a{};
  if (args) std::memcpy(&a, args, sizeof a);
  return a;
}

void WriteKeyCode(void* args, int32_t key) {
  if (args) std::memcpy(static_cast<uint8_t*>(args) + offsetof(EscapeRequest, KeyCode), &key, sizeof key);
}

// Shows the prompt and makes the state's own record the pending request.
int32_t AskForKey(EscapeInputRecord& r, void* args) {
  if (ReadArgs(args).StandardPrompts)
    wrtmsgi(SvViewMode() == 0 ? kMsgEscapePromptPlan : kMsgEscapePromptView, true);
  else
    wrtmsg(SavedPrompt(r), true);
  r.Request.flag = 0;
  MState().next_args = &r.Request;
  return kResultWait;
}

}  // namespace

int32_t EscapeInputState(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(EscapeInputRecord);
    return kResultDone;
  }
  auto& r = *static_cast<EscapeInputRecord*>(*record);
  if (action == kActionCancel) return kResultDone;
  if (action == kActionEnter) {
    std::string prompt;
    getmsgline(prompt);
    KeepPrompt(r, prompt);
    r.SubState = 1;
    return AskForKey(r, *args);
  }
  DrawAreaInput in;
  std::memcpy(&in, &r.Request, sizeof in);
  // A function key ends the state; while the input flag is clear so does
  // any key. A key that acts on the display in any state (zoom, pan, view),
  // and the key that runs a pending dialog command, run in the global key
  // handler, which returns here. Everything else asks again.
  if (r.SubState == 1 && in.kind == kInputKey) {
    if (isFnKey(in.value) || MState().call_flag == 0) {
      WriteKeyCode(*args, in.value);
      r.SubState = 0;
      return kResultDone;
    }
    if (IsDisplayKey(in.value) || in.value == kKeyDialogCommand) {
      r.SubState = 2;
      int32_t next = kResultDone;
      callGlobalesc(in.value, &r.Forward, &next);
      return next;
    }
  }
  r.SubState = 1;
  return AskForKey(r, *args);
}

}  // namespace krvn
