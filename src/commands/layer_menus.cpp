#include "commands/layer_menus.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/layer_request.h"
#include "commands/state_machine.h"
#include "commands/status_readouts.h"
#include "commands/value_entry.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layer_erase.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "database/upcalls.h"
#include "dialogs/layer_manager_dialog.h"
#include "display/grid.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "layers_symbols/layer_select.h"

namespace krvn {

namespace {

// Sub-states of menu 519.
enum LayersSub : int32_t {
  kSubKeys = 1,
  kSubEnter = 2,      // a command is about to be entered
  kSubReturned = 3,   // the entered command came back
  kSubThisOnly = 12,
  kSubAllOn = 14,
  kSubLock = 15,
  kSubNewName = 34,
};

constexpr int32_t kLabelLayersTitle = 21;
constexpr int32_t kMsgLayersPrompt = 316;
constexpr int32_t kMsgMenuNewLayerPrompt = 305;
constexpr int32_t kNewNameMax = 88;

struct KeyEntry {
  int32_t key;
  int32_t label;
};
// Labels of the menu's keys (Shift+F2 has none; Shift+F9 is lit by the
// switch; Shift+F10 is the exit key).
constexpr KeyEntry kKeyLabels[] = {{1, 130},   {2, 637},   {3, 1134},  {4, 635},   {5, 939},  {6, 132},
                                   {7, 131},   {8, 1271},  {9, 133},   {10, 137},  {11, 636}, {13, 135},
                                   {14, 136},  {15, 1195}, {16, 632},  {17, 648},  {18, 1089}};
constexpr int32_t kRedrawKey = 19;
constexpr int32_t kLabelRedraw = 562;

std::string ShortText(const uint8_t* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }
void SetShortText(uint8_t* s, size_t width, const std::string& text) {
  const size_t n = std::min(text.size(), width);
  s[0] = static_cast<uint8_t>(n);
  std::memcpy(s + 1, text.data(), n);
}

std::string WithMessage(const std::string& head, int32_t n) {
  std::string text = head;
  strcati(text, kShortMax, n);
  return text;
}

void Grids(bool draw) { grid_draw(draw ? 1 : 0); }

// One undo step around a change a menu makes.
class UndoStep {
 public:
  UndoStep() { UndoBeginNested(GetCurrentUndoBuf(), token_); }
  ~UndoStep() { UndoEndNested(GetCurrentUndoBuf(), token_); }
  UndoStep(const UndoStep&) = delete;
  UndoStep& operator=(const UndoStep&) = delete;

 private:
  int32_t token_ = 0;
};

// Switches the layer on and stores it; drawn while the switch is on.
void TurnOn(LyrRecord& l) {
  l.on = 1;
  lyr_put(l);
  if (SvLayerRedraw()) DrawLayerEntities(l.addr, true);
}

bool IsCurrent(lgl_addr addr) { return eq_lgl_addr(addr, SavevarCurrentLayer()); }

bool TargetBuilt(int32_t menu) { return RegisteredStateProc(menu) != nullptr; }

// ---- menu 519 ------------------------------------------------------------------------------

int32_t AskLayer(LayerRequest& req, int32_t prompt, int32_t& position, int32_t& mode) {
  int32_t next = kMenuLayerRequest;
  callGetLyr(prompt, &position, &mode, &req, &next);
  return next;
}

int32_t MenuShow(LayersMenuRecord& r) {
  int32_t next = kResultWait;
  switch (r.sub) {
    case kSubEnter:
      r.sub = kSubReturned;
      return r.enter;
    case kSubThisOnly:
      wrtlvli(635);
      return AskLayer(r.layer, 1558, r.position, r.mode);
    case kSubLock:
      wrtlvli(939);
      return AskLayer(r.layer, 2469, r.position, r.mode);
    case kSubAllOn:
      wrtlvli(637);
      wrtmsgi(1565, true);
      r.answer.answer = 0;
      callAnswer(0, &r.answer, &next);
      return next;
    case kSubNewName:
      lblsinit1();
      wrtlvli(132);
      wrtmsgi(kMsgMenuNewLayerPrompt, true);
      SetShortText(r.typed, kNewNameMax, ShortText(r.proposal));
      callDgetstr132(r.typed, kNewNameMax, &r.field, &next);
      return next;
    default:
      break;
  }
  r.sub = kSubKeys;
  Lblsinit();
  for (const KeyEntry& k : kKeyLabels) Lblseti(k.key, k.label);
  lblsetti(kRedrawKey, kLabelRedraw, SvLayerRedraw());
  lblson1();
  wrtlvli(kLabelLayersTitle);
  wrtmsgi(kMsgLayersPrompt, true);
  callGetesc(0, &r.escape, &next);
  return next;
}

void EnterCommand(LayersMenuRecord& r, int32_t menu) {
  // Targets that come with later parts of the program leave the menu as
  // it is until their states exist.
  if (!TargetBuilt(menu)) return;
  r.enter = menu;
  r.sub = kSubEnter;
}

void StartNewName(LayersMenuRecord& r) {
  const std::string proposal = LayerDefaultName(numlayer() + 1);
  SetShortText(r.proposal, 80, proposal);
  std::string text;
  strcati(text, kShortMax, kMsgNameProposal);
  wrterr(text + proposal, true);
  r.sub = kSubNewName;
}

// Returns false to leave the menu.
bool MenuKey(LayersMenuRecord& r, int32_t key) {
  switch (FnKeyConv(key)) {
    case 1: EnterCommand(r, kMenuLayersOnOff); break;
    case 2: r.sub = kSubAllOn; break;
    case 3: EnterCommand(r, kMenuCurrentLayer); break;
    case 4: r.sub = kSubThisOnly; break;
    case 5: r.sub = kSubLock; break;
    case 6: EnterCommand(r, kMenuLayerRename); break;
    case 7: EnterCommand(r, kMenuLayerColour); break;
    case 8: StartNewName(r); break;
    case 9: EnterCommand(r, kMenuNewLayers); break;
    case 10: EnterCommand(r, kMenuClearLayer); break;
    case 11: EnterCommand(r, 557); break;
    case 13: EnterCommand(r, 528); break;
    case 14:
      if (!lyr_writablecur())
        wrterri(kMsgLayerLocked, true);
      else
        EnterCommand(r, 529);
      break;
    case 16: EnterCommand(r, 580); break;
    case 17: EnterCommand(r, 556); break;
    case 18: ShowLayerManager(); break;
    case 19: {
      bool on = SvLayerRedraw();
      msgtoggle(on, kMsgLayerRedrawOn, kMsgLayerRedrawOff);
      SetSvLayerRedraw(on);
      break;
    }
    case kExitKey:
      return false;
    default:
      // Shift+F5 (layers to files) comes with its own part of the program.
      break;
  }
  return true;
}

void NewLayerNamed(LayersMenuRecord& r) {
  const FieldRequest answer = r.field;
  // The exit key leaves the input without making a layer.
  if (answer.answerKind != kAnswerText && FnKeyConv(answer.key) == kExitKey) {
    r.sub = kSubKeys;
    return;
  }
  const std::string text = TrimBlanks(ShortText(r.typed));
  switch (LayerNameCheck(text)) {
    case kLayerNameBadChar: wrterri(kMsgLayerNameBadChar, true); return;
    case kLayerNameInUse: wrterri(kMsgLayerNameInUse, true); return;
    case kLayerNameEmpty: wrterri(kMsgLayerNameEmpty, true); return;
    default: break;
  }
  SetShortText(r.proposal, 80, text);
  UndoStep step;
  LyrRecord l{};
  if (lyr_new(l) != 0) return;
  lyr_setdefaults(l);
  l.on = 1;
  l.ordinal = numlayer() - 1;
  lyr_put(l);
  const lgl_addr made = l.addr;
  SetFullLayerNameAt(made, true, text, false);
  Grids(false);
  lyr_setcurr(made, true, true);
  Grids(true);
  wrtlyr();
  r.sub = kSubKeys;
}

void ThisLayerOnly(LayersMenuRecord& r) {
  const LayerRequest q = r.layer;
  if (q.result != kLayerChosen) {
    if (q.result == kLayerKeyEnded && FnKeyConv(q.key) == kExitKey) r.sub = kSubKeys;
    return;
  }
  UndoStep step;
  draw_clip_rect();
  std::vector<LyrRecord> all;
  ForEachLayer([&](const LyrRecord& l) {
    all.push_back(l);
    return true;
  });
  for (LyrRecord& l : all) {
    l.on = 0;
    lyr_put(l);
  }
  LyrRecord chosen;
  if (!lyr_get(q.layer, chosen)) return;
  chosen.on = 1;
  lyr_put(chosen);
  lyr_setcurr(chosen.addr, true, true);
  DrawLayerEntities(chosen.addr, true);
  Grids(true);
}

void AllLayersOn(LayersMenuRecord& r) {
  r.sub = kSubKeys;
  if (r.answer.answer != 1) return;
  UndoStep step;
  Display().ShowBusyCursor(true);
  std::vector<LyrRecord> off;
  ForEachLayer([&](const LyrRecord& l) {
    if (!l.on) off.push_back(l);
    return true;
  });
  for (LyrRecord& l : off) TurnOn(l);
  Display().ShowBusyCursor(false);
}

void LockUnlock(LayersMenuRecord& r) {
  const LayerRequest q = r.layer;
  if (q.result != kLayerChosen) {
    if (q.result == kLayerKeyEnded && FnKeyConv(q.key) == kExitKey) r.sub = kSubKeys;
    return;
  }
  LyrRecord l;
  if (!lyr_get(q.layer, l)) return;
  UndoStep step;
  const bool wasLocked = l.lock == 1;
  l.lock = wasLocked ? -1 : 1;
  wrterr(WithMessage(GetFullLayerName(l), wasLocked ? kMsgLayerUnlockedNow : kMsgLayerLockedNow), true);
  lyr_put(l);
  if (IsCurrent(l.addr)) wrtlyr();
}

// Returns false to leave the menu.
bool MenuInput(LayersMenuRecord& r) {
  switch (r.sub) {
    case kSubKeys: {
      const EscapeRequest e = r.escape;
      return MenuKey(r, e.KeyCode);
    }
    case kSubNewName: NewLayerNamed(r); break;
    case kSubThisOnly: ThisLayerOnly(r); break;
    case kSubAllOn: AllLayersOn(r); break;
    case kSubLock: LockUnlock(r); break;
    default: r.sub = kSubKeys; break;
  }
  return true;
}

// ---- menus 522 to 527 --------------------------------------------------------------------------

bool ExitKey(const LayerRequest& q) { return q.result == kLayerKeyEnded && FnKeyConv(q.key) == kExitKey; }

void OnOff(lgl_addr addr) {
  UndoStep step;
  if (IsCurrent(addr)) {
    const lgl_addr former = SavevarCurrentLayer();
    LyrCurrToNextOn();
    if (IsCurrent(former)) {
      wrterri(kMsgOnlyLayerOn, true);
      return;
    }
    LyrTurnOff(former, true);
    Grids(true);
    return;
  }
  LyrRecord l;
  if (!lyr_get(addr, l)) return;
  if (!l.on) {
    l.on = 1;
    lyr_put(l);
    wrterr(WithMessage(GetFullLayerName(l), kMsgLayerTurnedOn), true);
    if (SvLayerRedraw()) DrawLayerEntities(addr, true);
    return;
  }
  LyrTurnOff(addr, false);
}

// The next free default name from number n on, kept in the set of names in
// use (upper-cased).
std::string FreeDefaultName(int32_t& n, std::unordered_set<std::string>& used) {
  for (;; ++n) {
    std::string name = LayerDefaultName(n);
    if (used.insert(AnsiUpperCase(name)).second) return name;
  }
}

int32_t CommandShow(int32_t menu, LayerCommandRecord& r) {
  int32_t next = kResultWait;
  switch (menu) {
    case kMenuLayersOnOff:
      wrtlvli(130);
      return AskLayer(r.layer, 296, r.position, r.mode);
    case kMenuNewLayers:
      wrtlvli(133);
      r.count = 1;
      callGetint_r(kMsgNewLayersPrompt, &r.count, 5, 1, &next, &r.count_request);
      return next;
    case kMenuLayerColour: {
      LyrRecord cur;
      lyr_fetchcurr(cur);
      wrtlvli(131);
      std::string text;
      strcati(text, kShortMax, 617);
      text += GetFullLayerName(cur);
      strcati(text, kShortMax, 924);
      wrtmsg(text, true);
      r.colour = StateRec.props.color;
      callGetclr_r(0, &r.colour, &next, &r.colour_request);
      return next;
    }
    case kMenuLayerRename:
      wrtlvli(132);
      if (r.sub == 2) {
        lblsinit1();
        wrtmsgi(kMsgNewNamePrompt, true);
        callDgetstr132(r.text, kNewNameMax, &r.field, &next);
        return next;
      }
      return AskLayer(r.layer, 303, r.position, r.mode);
    case kMenuCurrentLayer:
      wrtlvli(1134);
      return AskLayer(r.layer, 306, r.position, r.mode);
    case kMenuClearLayer:
      wrtlvli(137);
      if (r.sub == 2) {
        std::string text;
        strcati(text, kShortMax, 677);
        text += GetLayerNameAt(r.chosen, true);
        strcati(text, kShortMax, 678);
        wrtmsg(text, true);
        r.answer.answer = 0;
        callAnswer(0, &r.answer, &next);
        return next;
      }
      return AskLayer(r.layer, 300, r.position, r.mode);
    default:
      return kResultDone;
  }
}

void Rename(LayerCommandRecord& r) {
  if (r.sub == 1) {
    const LayerRequest q = r.layer;
    if (q.result != kLayerChosen) return;
    const lgl_addr chosen = q.layer;  // copied: the request is packed
    r.chosen = chosen;
    const std::string proposal = GetLayerNameAt(r.chosen, true);
    SetShortText(r.text, kNewNameMax, proposal);
    std::string text;
    strcati(text, kShortMax, kMsgNameProposal);
    wrterr(text + proposal, true);
    r.sub = 2;
    return;
  }
  const FieldRequest answer = r.field;
  if (answer.answerKind != kAnswerText) {
    if (FnKeyConv(answer.key) == kExitKey) r.sub = 1;
    return;
  }
  const std::string text = TrimBlanks(ShortText(r.text));
  lgl_addr match;
  const int32_t check = LayerNameCheckAddr(text, match);
  if (check == kLayerNameFree || (check == kLayerNameInUse && eq_lgl_addr(match, r.chosen))) {
    UndoStep step;
    SetFullLayerNameAt(r.chosen, true, text, true);
    if (IsCurrent(r.chosen)) wrtlyr();
    r.sub = 1;
    return;
  }
  wrterri(check == kLayerNameBadChar ? kMsgLayerNameBadChar
                                     : check == kLayerNameInUse ? kMsgLayerNameInUse : kMsgLayerNameEmpty,
          true);
}

// Returns false when the command ends.
bool CommandInput(int32_t menu, LayerCommandRecord& r) {
  const LayerRequest q = r.layer;
  switch (menu) {
    case kMenuLayersOnOff:
      if (ExitKey(q)) return false;
      if (q.result == kLayerChosen) OnOff(q.layer);
      return true;
    case kMenuNewLayers:
      NewLayersNumbered(std::max(r.count, 0));
      return false;
    case kMenuLayerColour: {
      LyrRecord cur;
      lyr_fetchcurr(cur);
      UndoStep step;
      StateRec.props.color = r.colour;
      cur.color = r.colour;
      lyr_put(cur);
      wrtlyr();
      return false;
    }
    case kMenuLayerRename:
      if (r.sub == 1 && ExitKey(q)) return false;
      Rename(r);
      return true;
    case kMenuCurrentLayer: {
      if (q.result != kLayerChosen || IsCurrent(q.layer)) return false;
      LyrRecord l;
      if (!lyr_get(q.layer, l)) return false;
      UndoStep step;
      Grids(false);
      if (!l.on) TurnOn(l);
      lyr_setcurr(l.addr, true, true);
      Grids(true);
      return false;
    }
    case kMenuClearLayer:
      if (r.sub == 1) {
        if (ExitKey(q)) return false;
        if (q.result == kLayerChosen) {
          const lgl_addr chosen = q.layer;  // copied: the request is packed
          r.chosen = chosen;
          r.sub = 2;
        }
        return true;
      }
      r.sub = 1;
      if (r.answer.answer == 1) {
        LyrRecord l;
        if (!lyr_get(r.chosen, l)) return true;
        UndoStep step;
        if (l.on && SvLayerRedraw()) DrawLayerEntities(l.addr, false);
        const std::string name = GetFullLayerName(l);
        if (lyr_clear(l)) wrterr(WithMessage(name, kMsgLayerCleared), true);
      }
      return true;
    default:
      return false;
  }
}

}  // namespace

void NewLayersNumbered(int32_t wanted) {
  UndoStep step;
  int32_t n = numlayer();
  // The names in use are gathered once: a check per new layer would walk
  // every layer each time.
  std::unordered_set<std::string> used;
  ForEachLayer([&](const LyrRecord& l) {
    used.insert(AnsiUpperCase(GetFullLayerName(l)));
    return true;
  });
  int32_t number = n;
  for (int32_t made = 0; made < wanted; ++made) {
    if (n >= LayerLimit) {
      std::string text;
      strcati(text, kShortMax, kMsgLayerLimitHead);
      text += " " + std::to_string(LayerLimit) + " ";
      strcati(text, kShortMax, kMsgLayerLimitTail);
      wrterr(text, true);
      return;
    }
    LyrRecord l{};
    if (lyr_new(l) != 0) return;
    lyr_setdefaults(l);
    l.on = 1;
    l.ordinal = n - 1;
    ++n;
    number = std::max(number + 1, n);
    const std::string name = FreeDefaultName(number, used);
    if (static_cast<int>(name.size()) <= kLayerNameWidth) {
      SetLyrName(l, name);
      lyr_put(l);
    } else {
      lyr_put(l);
      const lgl_addr at = l.addr;
      SetFullLayerNameAt(at, true, name, false);
    }
  }
  std::string text = std::to_string(wanted);
  strcati(text, kShortMax, kMsgLayersMadeHead);
  strcati(text, kShortMax, kMsgLayersMadeTail);
  wrterr(text + std::to_string(n), true);
}

void DrawLayerEntities(lgl_addr layer, bool draw) {
  ModeRecord m;
  mode_init(m);
  mode_1lyr(m, layer);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); ent_get(e, a, false);) {
    ent_next(a, e, m);
    ent_draw_dl(e, draw ? 1 : 0, false);
  }
}

void LyrTurnOff(lgl_addr addr, bool wasCurrent) {
  LyrRecord l;
  if (!lyr_get(addr, l)) return;
  l.on = 0;
  lyr_put(l);
  std::string text = WithMessage(GetFullLayerName(l), kMsgLayerTurnedOff);
  if (wasCurrent) strcati(text, kShortMax, kMsgWasCurrent);
  wrterr(text, true);
  if (SvLayerRedraw()) DrawLayerEntities(addr, false);
}

void LyrCurrToNextOn() {
  const lgl_addr current = SavevarCurrentLayer();
  LyrRecord l;
  if (!lyr_get(current, l)) return;
  lgl_addr at = l.next;
  // Each layer is visited at most once: back at the current layer, it stays.
  for (int32_t guard = 0; guard <= LayerLimit; ++guard) {
    if (isnil(at)) at = lyr_first();
    if (isnil(at) || eq_lgl_addr(at, current)) return;
    if (!lyr_get(at, l)) return;
    if (l.on) {
      Grids(false);
      lyr_setcurr(at, true, true);
      return;
    }
    at = l.next;
  }
}

int32_t LayersMenu(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = sizeof(LayersMenuRecord);
    return kResultDone;
  }
  auto& r = *static_cast<LayersMenuRecord*>(*record);
  if (action == kActionCancel) return kResultDone;
  if (action == kActionEnter)
    r.sub = kSubKeys;
  else if (!MenuInput(r))
    return kResultDone;
  return MenuShow(r);
}

int32_t LayerCommand(int32_t menu, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = sizeof(LayerCommandRecord);
    return kResultDone;
  }
  auto& r = *static_cast<LayerCommandRecord*>(*record);
  if (action == kActionCancel) return kResultDone;
  if (action == kActionEnter) {
    r.sub = 1;
    r.position = 0;
    r.mode = 0;
    if (menu != kMenuNewLayers && menu != kMenuLayerColour) LyrMaskShow();
  } else if (!CommandInput(menu, r)) {
    return kResultDone;
  }
  return CommandShow(menu, r);
}

void RegisterLayerMenuStates() {
  RegisterStateProc(kMenuLayers, &LayersMenu);
  for (int32_t menu = kMenuLayersOnOff; menu <= kMenuClearLayer; ++menu) RegisterStateProc(menu, &LayerCommand);
}

}  // namespace krvn
