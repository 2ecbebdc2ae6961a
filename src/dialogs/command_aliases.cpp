// Looking aliases up, playing them, and the alias command (menu 1114).
#include "dialogs/command_aliases.h"

#include <algorithm>
#include <cstring>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/state_machine.h"
#include "core/folders.h"
#include "core/ini_file.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "dialogs/alias_forms.h"
#include "dialogs/key_macros.h"
#include "platform/paths.h"

namespace krvn {

namespace {

constexpr int32_t kKeyF1 = 315;
constexpr int32_t kKeyBreakIn = 3;

std::string NameOf(const AliasCommandRecord& r) {
  const size_t n = std::min<size_t>(r.name[0], kAliasNameMax);
  return std::string(reinterpret_cast<const char*>(r.name + 1), n);
}

void SetName(AliasCommandRecord& r, const std::string& name) {
  const size_t n = std::min(name.size(), kAliasNameMax);
  r.name[0] = static_cast<uint8_t>(n);
  std::memcpy(r.name + 1, name.data(), n);
}

void ShowAskLabels() {
  Lblsinit();
  Lblseti(1, kLabelAliasManager);
  lblson1();
  wrtlvli(kMsgAliasCaption);
  wrtmsgi(kMsgAliasPrompt, true);
}

void AfterText(AliasCommandRecord& r) {
  const std::string name = NameOf(r);
  if (name.empty()) {
    r.stage = 0;
  } else if (name == "?" || name == "/") {
    r.stage = 2;
  } else {
    r.stage = 0;
    AliasPlay(name);
  }
}

void AfterKey(AliasCommandRecord& r) {
  const int32_t key = r.request.key;  // copied: the request is packed
  if (key == kKeyF1) ShowAliasManager();
  else if (key == kKeyExit) r.stage = 0;
}

}  // namespace

std::string AliasFilePath() { return GetPathFolder(PATH_SUPPORT, true) + kAliasFileName; }

std::string AliasLookup(const std::string& name) {
  const std::string file = AliasFilePath();
  if (!platform::FileExists(file)) return {};
  try {
    return TKVIniFile(file).ReadString(name, kAliasKeySequence, "");
  } catch (const EIniFileError&) {
    return {};
  }
}

void AliasPlay(const std::string& name) {
  if (name.empty()) return;
  const std::string sequence = AliasLookup(name);
  if (sequence.empty()) return;
  KeyMacroPlay(sequence);
  keyqueue_push(kKeyBreakIn);
}

void RunAliasFromList() {
  std::string name = ShowAliasList();
  if (name.size() > kAliasNameMax) name.resize(kAliasNameMax);
  AliasPlay(name);
}

int32_t AliasCommandState(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = sizeof(AliasCommandRecord);
    return kResultDone;
  }
  auto& r = *static_cast<AliasCommandRecord*>(*record);
  if (action == kActionEnter) {
    SetName(r, "");
    r.stage = 1;
  } else if (action == kActionCancel) {
    r.stage = 0;
  } else if (r.stage == 1) {
    if (r.request.answerKind == 2) AfterKey(r);
    else AfterText(r);
  } else if (r.stage == 2) {
    std::string picked = ShowAliasList();
    SetName(r, picked);
    r.stage = 0;
    AliasPlay(NameOf(r));
  } else {
    r.stage = 0;
  }
  if (r.stage == 0) return kResultDone;
  ShowAskLabels();
  if (r.stage == 2) return kResultAgain;
  int32_t next = kResultDone;
  callDgetstr132(r.name, kAliasNameTyped, &r.request, &next);
  return next;
}

void RegisterAliasStates() { RegisterStateProc(kMenuAlias, &AliasCommandState); }

}  // namespace krvn
