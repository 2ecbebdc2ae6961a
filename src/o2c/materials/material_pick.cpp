#include "o2c/materials/material_pick.h"

#include <algorithm>
#include <cstring>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "commands/state_machine.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "o2c/materials/material_files.h"
#include "database/material_record.h"
#include "database/material_table.h"

namespace krvn {

namespace {

constexpr int32_t kCaptionMaterial = 1384;
constexpr int32_t kLabelNextPage = 52;
constexpr int32_t kLabelPrevPage = 53;
constexpr int32_t kLabelLoadFiles = 1387;
constexpr int32_t kLoadKey = 18;
constexpr int32_t kExitKey = 20;

struct MatPickState {
  int32_t state;  // 1 while listing
  int32_t page;
  uint8_t morePages;
  uint8_t macroComment;
  uint8_t text[256];  // the typed name, a short string
  FieldRequest field;
};

bool NoScrollKeys() { return Read_Ini_Bool("General", "No Scroll Keys", false); }
int32_t KeysPerPage() { return NoScrollKeys() ? 17 : 15; }

// The function key (1..20) of a key code; the exit code is key 20.
int32_t FunctionKeyOf(int32_t code) { return code == kKeyExitCode ? kExitKey : FnKeyConv(code); }

// The caller's record holds the number in and out; its result cell takes
// what happened.
int16_t Current(const MaterialRequest* caller) { return caller ? caller->material : int16_t{0}; }

void Store(MaterialRequest* caller, int32_t number) {
  if (caller) caller->material = static_cast<int16_t>(number);
}

void SetResult(MaterialRequest* caller, uint8_t result) {
  if (caller && caller->result) *caller->result = result;
}

// The number of the active drawing's material of that name; false for a
// name the table lacks.
bool NumberOfName(const std::string& name, int32_t& number) {
  MaterialRec m;
  if (!matFindName(ActiveAddrSpace(), name, m)) return false;
  number = m.number;
  return true;
}

std::string CurrentName(const MaterialRequest* caller) {
  MaterialRec m;
  const int16_t n = Current(caller);
  if (n != 0 && matFindNum(ActiveAddrSpace(), n, m)) return MatName(m);
  return msg_get(kMsgNoMaterial);
}

void ShowPage(MatPickState& s, const MaterialRequest* caller) {
  if (caller && caller->prompt != 0) wrtmsgi(caller->prompt, true);
  Lblsinit();
  const bool noScroll = NoScrollKeys();
  bool more = false;
  const std::vector<std::string> keys = MaterialPickPage(GetLoadedMaterials(true, true), s.page, KeysPerPage(), more);
  for (size_t k = 0; k < keys.size(); ++k) Lblset(static_cast<int32_t>(k) + 1, keys[k], keys[k]);
  // Page Down turns the page with or without the scroll keys.
  s.morePages = more ? 1 : 0;
  if (!noScroll) {
    if (s.page > 0) Lblseti(16, kLabelPrevPage);
    if (more) Lblseti(17, kLabelNextPage);
  }
  Lblseti(kLoadKey, kLabelLoadFiles);
  lblson1();
  wrtlvli(kCaptionMaterial);
}

// One answer of the string input; the state word after it.
int32_t Answer(MatPickState& s, MaterialRequest* caller) {
  auto result = [caller](uint8_t r) { SetResult(caller, r); };
  result(kMatPickOther);
  const FieldRequest f = s.field;
  if (f.answerKind == 0) {
    std::string text(reinterpret_cast<const char*>(s.text + 1), s.text[0]);
    text = TrimBlanks(text);
    int32_t number = 0;
    if (!text.empty() && !NumberOfName(text, number)) return 1;
    Store(caller, number);
    result(kMatPickChosen);
    return 0;
  }
  const bool noScroll = NoScrollKeys();
  const int32_t per = KeysPerPage();
  const int32_t key = FunctionKeyOf(f.key);
  if (key >= 1 && key <= per) {
    const std::vector<std::string> names = GetLoadedMaterials(true, true);
    const size_t at = static_cast<size_t>(key - 1 + s.page * per);
    if (at >= names.size()) return 1;
    // Entry 0 is the none entry: it names nothing and keeps the number.
    int32_t number = 0;
    if (at > 0 && NumberOfName(names[at], number)) Store(caller, number);
    s.page = 0;
    result(kMatPickChosen);
    return 0;
  }
  if ((key == 16 && !noScroll) || f.key == kKeyPageUp) {
    if (s.page > 0) {
      --s.page;
      result(kMatPickPaged);
    }
    return 1;
  }
  if ((key == 17 && !noScroll) || f.key == kKeyPageDown) {
    if (s.morePages) {
      ++s.page;
      result(kMatPickPaged);
    }
    return 1;
  }
  if (key == kLoadKey) {
    int32_t number = Current(caller);
    MatLoadIniFilesToCombo(nullptr, &number);
    if (number == Current(caller)) return 1;
    Store(caller, number);
    result(kMatPickChosen);
    return 0;
  }
  if (key == kExitKey) return 0;
  return 1;
}

}  // namespace

std::vector<std::string> MaterialPickPage(const std::vector<std::string>& names, int32_t page, int32_t keysPerPage,
                                          bool& morePages) {
  std::vector<std::string> out;
  const size_t from = static_cast<size_t>(std::max(0, page)) * static_cast<size_t>(keysPerPage);
  for (size_t i = from; i < names.size() && out.size() < static_cast<size_t>(keysPerPage); ++i) out.push_back(names[i]);
  morePages = from + static_cast<size_t>(keysPerPage) < names.size();
  return out;
}

int32_t matPick(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(MatPickState));
    return kResultDone;
  }
  auto& s = *static_cast<MatPickState*>(*record);
  auto* caller = args ? static_cast<MaterialRequest*>(*args) : nullptr;
  switch (action) {
    case kActionEnter:
      keyqueue_showcomment(s.macroComment);
      s.state = 1;
      s.page = 0;
      s.morePages = 0;
      SetResult(caller, kMatPickOther);
      break;
    case kActionCancel:
      s.state = 0;
      break;
    default:
      s.state = s.state == 1 ? Answer(s, caller) : 0;
      break;
  }
  if (s.state == 1) {
    ShowPage(s, caller);
    PutShortString(s.text, sizeof s.text, CurrentName(caller), 255);
    int32_t next = kResultWait;
    callDGetstr255(s.text, 255, &s.field, &next);
    return next;
  }
  keyqueue_endcomment(s.macroComment);
  return kResultDone;
}

void RegisterMaterialPickState() { RegisterStateProc(kMenuMaterialPick, &matPick); }

}  // namespace krvn
