#include "files/password_menu.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/request_functions.h"
#include "commands/state_machine.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "files/drawing_password.h"
#include "platform/dialogs.h"
#include "commands/active_drawing.h"

namespace krvn {

namespace {

void Keep(char* to, size_t room, const std::string& text) {
  const size_t n = std::min(text.size(), room - 1);
  std::memcpy(to, text.data(), n);
  std::memset(to + n, 0, room - n);
}

void Wipe(PasswordMenuState& s) {
  std::memset(s.buffer, 0, sizeof s.buffer);
  std::memset(s.first, 0, sizeof s.first);
  std::memset(s.second, 0, sizeof s.second);
}

void Ask(PasswordMenuState& s, int32_t label) {
  Lblsinit();
  lblson1();
  wrtmsgi(label, true);
  std::string answer;
  const bool given = AskPassword(msg_get(kMsgPasswordCaption), msg_get(label), kPasswordEntryRoom, answer);
  Keep(s.buffer, sizeof s.buffer, given ? answer : std::string());
  s.dialog = given ? 0 : 2;
}

void Continue(PasswordMenuState& s) {
  const std::string entry(s.buffer);
  if (s.step == 1) {
    if (s.dialog != 0) {
      s.step = 0;
    } else if (entry.size() > static_cast<size_t>(kSavevarDrawingPasswordWidth)) {
      platform::ShowMessageDialog(msg_get(kMsgPasswordTooLong), platform::kMtError, platform::kMbOK);
    } else {
      Keep(s.first, sizeof s.first, entry);
      s.step = 2;
    }
    return;
  }
  if (s.dialog != 0) {
    s.step = 1;
    return;
  }
  Keep(s.second, sizeof s.second, entry);
  if (std::strcmp(s.first, s.second) == 0) {
    SetDrawingPassword(s.first);
    SetDrawingChanged(0x40, false);
    wrterri(kMsgPasswordSet, true);
  } else {
    wrterri(kMsgPasswordDiffer, true);
  }
  s.step = 0;
}

}  // namespace

int32_t PasswordMenu(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(PasswordMenuState));
    return kResultDone;
  }
  auto& s = *static_cast<PasswordMenuState*>(*record);
  switch (action) {
    case kActionEnter:
      s.step = 1;
      break;
    case kActionCancel:
      s.step = 0;
      break;
    default:
      Continue(s);
      break;
  }
  std::memset(s.buffer, 0, sizeof s.buffer);
  if (s.step == 0) {
    // Typed passwords do not outlive the menu in the state arena.
    Wipe(s);
    return kResultDone;
  }
  Ask(s, s.step == 1 ? kMsgPasswordFirst : kMsgPasswordAgain);
  int32_t next = kResultDone;
  callNone(&next);
  return next;
}

void RegisterPasswordMenu() { RegisterStateProc(kMenuPassword, &PasswordMenu); }

}  // namespace krvn
