#include "commands/symbol_template_menu.h"

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "commands/symbol_make_state.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/settings.h"
#include "layers_symbols/symbol_browser_settings.h"
#include "layers_symbols/symbol_templates.h"
#include "commands/template_settings.h"

namespace krvn {

namespace {

constexpr char kSymbolTemplateMenuIniSection[] = "TemplateWindow";
constexpr char kIniScaleKey[] = "Symbol Scale by Template";

// Stages: 1 waits for a key; 2 and up stand for the sub-command entered
// (2 the template choice, 3 closing the template, 10 on the others).
enum Stage : int32_t { kStageEnd = 0, kStageAgain = -1, kStageKeys = 1, kStageSelect = 2, kStageClose = 3 };

struct KeyCommand {
  int32_t key;  // 1..10 plain, 11..20 shifted
  int32_t stage;
  int32_t menu;
};
constexpr KeyCommand kCommands[] = {
    {1, kStageSelect, 401}, {2, kStageClose, 402}, {3, 10, 412},  {5, 11, 413},  {6, 14, 419},
    {7, 16, 421},           {8, 15, 420},          {9, 18, 423},  {10, 17, 422}, {11, 19, 424},
    {13, 20, 428},          {14, 21, 426},         {15, 22, 427}, {17, 12, 417}, {18, 13, 404},
};

int32_t MenuOfStage(int32_t stage) {
  for (const KeyCommand& c : kCommands)
    if (c.stage == stage) return c.menu;
  return kResultDone;
}

// The menu's function key number (1..20) of a key code; 0 for others.
int32_t FnKeyNumber(int32_t code) {
  if (code >= kKeyF1 && code <= kKeyF1 + 9) return code - kKeyF1 + 1;
  if (code >= kKeyShiftF1 && code <= kKeyShiftF1 + 9) return code - kKeyShiftF1 + 11;
  return 0;
}

void LabelsSymbolTemplateMenu(const TemplateMenuStateRec& s) {
  Lblsinit();
  Lblseti(1, 195);
  Lblseti(2, 200);
  Lblseti(3, 557);
  lblsetti(4, 633, SavevarTemplateSubFolder());
  Lblseti(5, 198);
  Lblseti(6, 218);
  Lblseti(7, 572);
  Lblseti(8, 573);
  Lblseti(9, 575);
  Lblseti(10, 574);
  Lblseti(11, 579);
  lblsetti(13, 642, SavevarSymRotate());
  Lblseti(14, 267);
  Lblseti(15, 375);
  lblsetti(16, 571, SavevarSymExplode());
  Lblseti(17, 197);
  Lblseti(18, 196);
  lblsetti(19, 1441, s.scaleByTemplate != 0);
  Lblseti(20, 233);
  lblson(true);
}

void ToggleSymbolTemplateMenu(bool (*get)(), void (*set)(bool), int32_t on, int32_t off) {
  bool v = get();
  msgtoggle(v, on, off);
  set(v);
}

void OnKey(TemplateMenuStateRec& s) {
  const int32_t code = s.request.KeyCode;
  if (code == kKeyExitCode) {
    s.stage = kStageEnd;
    return;
  }
  const int32_t key = FnKeyNumber(code);
  for (const KeyCommand& c : kCommands)
    if (c.key == key) {
      s.stage = c.stage;
      return;
    }
  switch (key) {
    case 4: ToggleTemplateSubFolder(); break;
    case 16: ToggleSymbolTemplateMenu(&SavevarSymExplode, &SetSavevarSymExplode, kMsgExplodeOn, kMsgExplodeOff); break;
    case 19:
      s.scaleByTemplate = s.scaleByTemplate ? 0 : 1;
      Write_Ini_Bool(kSymbolTemplateMenuIniSection, kIniScaleKey, s.scaleByTemplate != 0);
      break;
    default: break;
  }
}

int32_t AnswerSymbolTemplateMenu(TemplateMenuStateRec& s) {
  int32_t next = kResultDone;
  if (s.stage == kStageKeys) {
    if (!TemplateWindowState.shown) {
      s.stage = kStageAgain;
      return kResultAgain;
    }
    SymbolStatusLine(SavevarSymRotate());
    LabelsSymbolTemplateMenu(s);
    wrtlvli(kLevelTemplates);
    wrtmsgi(kPromptTemplates, true);
    s.request = EscapeRequest{};
    callGetesc(0, &s.request, &next);
    return next;
  }
  if (s.stage == 17) {
    // Purging from the menu asks first.
    s.purgeTalk = 1;
    return BeginRequest(422, &s.purgeTalk, &next) ? next : kResultDone;
  }
  return s.stage >= kStageSelect ? MenuOfStage(s.stage) : kResultDone;
}

}  // namespace

bool SymbolScaleByTemplate() { return Read_Ini_Bool(kSymbolTemplateMenuIniSection, kIniScaleKey, false); }

int32_t TemplateMenu(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(TemplateMenuStateRec));
    return kResultDone;
  }
  auto& s = *static_cast<TemplateMenuStateRec*>(*record);
  switch (action) {
    case kActionEnter:
      s = TemplateMenuStateRec{};
      s.scaleByTemplate = SymbolScaleByTemplate() ? 1 : 0;
      s.stage = TemplateWindowState.shown ? kStageKeys : kStageSelect;
      break;
    case kActionCancel: s.stage = kStageEnd; break;
    default:
      if (s.stage == kStageAgain) s.stage = kStageSelect;
      else if (s.stage == kStageKeys) OnKey(s);
      // The template choice and the closing: the menu goes on only while
      // a template is shown.
      else if (s.stage == kStageSelect || s.stage == kStageClose)
        s.stage = TemplateWindowState.shown ? kStageKeys : kStageEnd;
      else if (s.stage >= 10) s.stage = kStageKeys;
      break;
  }
  return AnswerSymbolTemplateMenu(s);
}

}  // namespace krvn
