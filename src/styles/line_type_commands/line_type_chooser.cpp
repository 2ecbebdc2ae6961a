#include "styles/line_type_commands/line_type_chooser.h"

#include <algorithm>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_adapters.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/external_style_lists.h"
#include "core/settings.h"
#include "core/drawing_state.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "styles/line_type_commands/linetype_manager.h"
#include "style_tables/linetypes/line_type_table.h"
#include "styles/line_type_commands/style_preview.h"

namespace krvn {

namespace {

// The function key (1..20) of a key code; the exit code is key 20.
int32_t FunctionKey(int32_t code) { return code == kKeyExitCode ? 20 : FnKeyConv(code); }

constexpr int32_t kCaptionLineTypes = 31;
constexpr int32_t kCaptionWinStyles = 1349;
constexpr int32_t kCaptionSpacing = 98;
constexpr int32_t kLabelNextPage = 52;
constexpr int32_t kLabelPrevPage = 53;
constexpr int32_t kLabelWinSpacing = 1351;
constexpr int32_t kLabelManager = 1209;
constexpr int32_t kManagerKey = 18;
constexpr int32_t kLabelExit = 233;
constexpr int32_t kPromptWinStyle = 4720;
constexpr int32_t kPromptWinSpacing = 4721;
constexpr int32_t kChooserExitKey = 20;
constexpr int32_t kPreviewLineTypes = 2;

bool NoScrollKeys() { return Read_Ini_Bool("General", "No Scroll Keys", false); }

// The name of the current entity properties' line type (a built-in one's
// message text, a user type's stored name); empty when none is loaded.
std::string CurrentLineTypeName() {
  const int32_t n = StateRec.props.ltype;
  if (n >= 1 && n < kFirstUserLineType) return BuiltinLineTypeName(n);
  const line_desc* d = LineTypeSlot(ActiveAddrSpace(), n);
  return d ? d->name : std::string();
}
int32_t KeysPerPage(bool noScroll) { return noScroll ? 17 : 15; }

std::vector<std::string> LineTypeNames() {
  std::vector<std::string> names;
  GetLoadedLines(&names, true, ShowExternalLineTypes());
  return names;
}

// Name keys are bounded to the keys a page has; a caller's count outside
// them would index past the list or the labels.
int32_t NameKeys(int32_t n) { return std::clamp(n, 0, 19); }

// The list position (0-based) key d of page p names; -1 for none.
int32_t Position(int32_t page, int32_t d, int32_t nameKeys, bool noScroll) {
  if (page <= 0) return d >= 1 && d <= nameKeys ? d - 1 : -1;
  const int32_t per = KeysPerPage(noScroll);
  if (d < 1 || d > per) return -1;
  return (page - 1) * per + nameKeys + d - 1;
}

// Resolves a name into the caller's answer; the chooser ends either way.
void Resolve(const std::string& name, LineTypeChooserRequest& caller) {
  int32_t number = 1;
  if (!GetLineTypeNum(name, number)) return;
  caller.answerKind = kChooserTaken;
  if (caller.answer) *caller.answer = number;
}

void PassKey(int32_t d, LineTypeChooserRequest& caller) {
  caller.answerKind = kChooserKey;
  if (caller.answer) *caller.answer = d;
}

void SetPage(LineTypeChooserRequest& caller, int32_t page) {
  if (caller.page) *caller.page = std::max(0, page);
}

}  // namespace

ChooserPage LineTypeChooserPage(const std::vector<std::string>& names, int32_t page, int32_t nameKeys,
                                bool noScrollKeys) {
  ChooserPage out;
  const int32_t n = NameKeys(nameKeys);
  const int32_t count = static_cast<int32_t>(names.size());
  if (page <= 0) {
    for (int32_t k = 1; k <= n && k <= count; ++k) out.captions[k] = names[size_t(k - 1)];
    if (count > n) {
      out.morePages = true;
      if (!noScrollKeys && n + 2 <= 20) out.labels[n + 2] = kLabelNextPage;
    }
  } else {
    const int32_t per = KeysPerPage(noScrollKeys);
    const int32_t from = (page - 1) * per + n;
    for (int32_t k = 1; k <= per && from + k - 1 < count; ++k) out.captions[k] = names[size_t(from + k - 1)];
    const bool more = from + per < count;
    if (!noScrollKeys) {
      out.labels[16] = kLabelPrevPage;
      if (more) out.labels[17] = kLabelNextPage;
    }
    out.morePages = more;
  }
  out.labels[kManagerKey] = kLabelManager;
  return out;
}

void LineTypeChooserLabels(int32_t page, int32_t prompt, int32_t nameKeys, bool& morePages) {
  const ChooserPage p = LineTypeChooserPage(LineTypeNames(), page, nameKeys, NoScrollKeys());
  if (prompt != 0) wrtmsgi(prompt, true);
  // Later pages are the chooser's alone, but the exit key stays the caller's.
  if (page > 0) {
    for (int32_t k = 1; k < kChooserExitKey; ++k) Lblset(k, "", "");
  }
  for (int32_t k = 1; k < kChooserExitKey; ++k) {
    if (!p.captions[k].empty()) Lblset(k, p.captions[k], "");
    else if (p.labels[k] != 0) Lblseti(k, p.labels[k]);
  }
  morePages = p.morePages;
  lblson1();
}

bool IsValidLineTypeName(const std::string& text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= 31 || c == '*' || c == '?' || c == '>' || c == '<';
  });
}

int32_t LineTypeChooserInput(LineTypeChooserState& s, LineTypeChooserRequest& caller) {
  const FieldRequest r = s.field;
  caller.answerKind = kChooserKey;
  if (r.answerKind == 0) {
    const std::string text(reinterpret_cast<const char*>(s.typed + 1), s.typed[0]);
    if (!IsValidLineTypeName(text)) return 1;
    Resolve(text, caller);
    return 0;
  }
  const bool noScroll = NoScrollKeys();
  const int32_t n = NameKeys(caller.nameKeys);
  const int32_t page = caller.page ? std::max(0, *caller.page) : 0;
  const int32_t d = FunctionKey(r.key);
  const std::vector<std::string> names = LineTypeNames();
  const int32_t count = static_cast<int32_t>(names.size());
  const bool morePages = s.morePages != 0;
  // The manager's answer is a key: the caller's value stays as it was.
  auto manager = [&caller] {
    caller.answerKind = static_cast<uint8_t>(ShowLineTypeManager());
    return 0;
  };
  if (page == 0) {
    if (d >= 1 && d <= n) {
      if (d > count) return 1;
      Resolve(names[size_t(d - 1)], caller);
      return 0;
    }
    if ((d == n + 2 && !noScroll) || r.key == kKeyPageDown) {
      if (!morePages) return 1;
      SetPage(caller, page + 1);
      caller.answerKind = kChooserPage;
      return 2;
    }
    if (d == kManagerKey) return manager();
    if (d >= (noScroll ? n + 1 : n + 2) && d <= 20) {
      PassKey(d, caller);
      return 0;
    }
    return 1;
  }
  const int32_t per = KeysPerPage(noScroll);
  if (d >= 1 && d <= per) {
    const int32_t at = Position(page, d, n, noScroll);
    if (at < 0 || at >= count) return 1;
    SetPage(caller, 0);
    Resolve(names[size_t(at)], caller);
    return 0;
  }
  if ((d == 16 && !noScroll) || r.key == kKeyPageUp) {
    SetPage(caller, page - 1);
    caller.answerKind = kChooserPage;
    return 2;
  }
  if ((d == 17 && !noScroll) || r.key == kKeyPageDown) {
    if (!morePages) return 1;
    SetPage(caller, page + 1);
    caller.answerKind = kChooserPage;
    return 2;
  }
  if (d == kManagerKey) return manager();
  if (d >= 0 && d <= 20) {
    PassKey(d, caller);
    return 0;
  }
  return 1;
}

int32_t LineTypeChooser(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(LineTypeChooserState));
    return kResultDone;
  }
  auto& s = *static_cast<LineTypeChooserState*>(*record);
  auto* caller = args ? static_cast<LineTypeChooserRequest*>(*args) : nullptr;
  switch (action) {
    case kActionEnter:
      keyqueue_showcomment(s.macroComment);
      s.step = 1;
      s.morePages = 0;
      // Until an answer comes, the caller reads none.
      if (caller) caller->answerKind = kChooserKey;
      break;
    case kActionCancel:
      s.step = 0;
      return kResultDone;
    default:
      s.step = s.step == 1 && caller ? LineTypeChooserInput(s, *caller) : 0;
      break;
  }
  if (s.step == 1 && caller) {
    preview_mode_set(kPreviewLineTypes);
    bool more = false;
    LineTypeChooserLabels(caller->page ? std::max(0, *caller->page) : 0, caller->prompt, caller->nameKeys, more);
    // Until the mouse names another, the window shows the current line type.
    preview_show_style(CurrentLineTypeName(), false);
    s.morePages = more ? 1 : 0;
    wrtlvli(kCaptionLineTypes);
    s.typed[0] = 0;
    int32_t next = kResultWait;
    callDGetstr255(s.typed, 255, &s.field, &next);
    return next;
  }
  if (s.step != 2) preview_mode_set(0);
  keyqueue_endcomment(s.macroComment);
  return kResultDone;
}

// ---- window line styles ---------------------------------------------------------------------

namespace {

int32_t ShowWinStyles(WinStyleChooserState& s, const WinStyleChooserRequest& caller) {
  const bool noScroll = NoScrollKeys();
  Lblsinit();
  wrtlvli(kCaptionWinStyles);
  wrtmsgi(kPromptWinStyle, true);
  s.first = std::clamp(s.first, 1, kBuiltinWinStyles);
  s.last = std::min(s.first + 14 + (noScroll ? 2 : 0), kBuiltinWinStyles);
  for (int32_t k = 1; k <= s.last - s.first + 1; ++k) {
    const WinLineStyle* style = BuiltinWinLineStyle(s.first + k - 1);
    if (style) Lblset(k, style->name, "");
  }
  if (!noScroll) {
    if (s.first > 1) Lblseti(16, kLabelPrevPage);
    if (s.last != kBuiltinWinStyles) Lblseti(17, kLabelNextPage);
  }
  if (caller.spacing) Lblseti(18, kLabelWinSpacing);
  Lblseti(kChooserExitKey, kLabelExit);
  lblson1();
  int32_t next = kResultWait;
  // The pick in key mode: only keys end it.
  getpointp(5, 0, &s.request.point, &next);
  return next;
}

// The new sub-state after a key of the style list.
int32_t WinStyleKey(WinStyleChooserState& s, WinStyleChooserRequest& caller) {
  const PointRequest r = s.request.point;
  if (r.kind != 2) return 1;
  const bool noScroll = NoScrollKeys();
  const int32_t per = KeysPerPage(noScroll);
  const int32_t d = FunctionKey(r.key);
  if (d >= 1 && d <= s.last - s.first + 1) {
    if (caller.style) *caller.style = static_cast<uint8_t>(s.first + d - 1);
    caller.answerKind = kChooserTaken;
    return 0;
  }
  if ((d == 16 && !noScroll) || r.key == kKeyPageUp) {
    if (s.first >= 2) s.first = std::max(1, s.first - per);
    return 1;
  }
  if ((d == 17 && !noScroll) || r.key == kKeyPageDown) {
    if (s.last != kBuiltinWinStyles) s.first += per;
    return 1;
  }
  if (d == 18 && caller.spacing) return 2;
  if (d == kChooserExitKey || r.key == kKeyExitCode) return 0;
  return 1;
}

}  // namespace

int32_t WinLineStyleChooser(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(WinStyleChooserState));
    return kResultDone;
  }
  auto& s = *static_cast<WinStyleChooserState*>(*record);
  auto* caller = args ? static_cast<WinStyleChooserRequest*>(*args) : nullptr;
  switch (action) {
    case kActionEnter:
      s.first = 1;
      s.step = 1;
      if (caller) caller->answerKind = kChooserKey;
      break;
    case kActionCancel:
      s.step = 0;
      return kResultDone;
    default:
      if (!caller) s.step = 0;
      else if (s.step == 1) s.step = WinStyleKey(s, *caller);
      else if (s.step == 2) s.step = 1;
      else s.step = 0;
      break;
  }
  if (caller && s.step == 1) return ShowWinStyles(s, *caller);
  if (caller && s.step == 2) {
    wrtlvli(kCaptionSpacing);
    int32_t next = kResultWait;
    callGetDis_r(kPromptWinSpacing, caller->spacing, 1, &next, &s.request.dis);
    return next;
  }
  preview_mode_set(0);
  return kResultDone;
}

void RegisterLineTypeChoosers() {
  RegisterStateProc(kMenuLineTypeChooser, &LineTypeChooser);
  RegisterStateProc(kMenuWinStyleChooser, &WinLineStyleChooser);
}

}  // namespace krvn
