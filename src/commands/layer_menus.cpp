#include "commands/layer_menus.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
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
#include "core/global_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layer_erase.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "database/upcalls.h"
#include "display/grid.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "layers_symbols/layer_select.h"
#include "layers_symbols/layer_sets.h"
#include "platform/paths.h"
#include "commands/active_drawing.h"
#include "commands/request_functions.h"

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
  kSubSets = 22,         // layer sets: write, read or delete
  kSubSetOptions = 23,
  kSubSetDelete = 24,
  kSubSetWrite = 30,
  kSubSetRead = 32,
  kSubSetOlder = 33,     // the layer files of a set of the older format
};

constexpr int32_t kMsgSetsPrompt = 4316, kMsgSetOptionsPrompt = 4317;
constexpr int32_t kMsgSetWritePrompt = 4318, kMsgSetReadPrompt = 4319, kMsgSetDeletePrompt = 4320;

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
    case kSubSets:
      Lblsinit();
      Lblseti(1, 1201);
      Lblseti(2, 1202);
      Lblseti(4, 1203);
      lblson1();
      wrtlvli(kLabelLayerSets);
      wrtmsgi(kMsgSetsPrompt, true);
      callGetesc(0, &r.escape, &next);
      return next;
    case kSubSetOptions:
      Lblsinit();
      lblsetti(1, 1196, r.setAll != 0);
      lblsetti(2, 1197, r.setAll == 0);
      lblsetti(4, 1198, r.setViews != 0);
      lblsetti(5, 1199, r.setSheets != 0);
      Lblseti(10, 1200);
      lblson1();
      wrtlvli(kLabelLayerSets);
      wrtmsgi(kMsgSetOptionsPrompt, true);
      callGetesc(0, &r.escape, &next);
      return next;
    case kSubSetWrite:
    case kSubSetRead:
    case kSubSetDelete: {
      Lblsinit();
      lblson1();
      SetShortText(r.setName, 255, r.sub == kSubSetWrite ? DwgFileTitle() : std::string());
      r.setPath[0] = 0;
      SetFileDialogMode(1);
      const int32_t prompt = r.sub == kSubSetWrite  ? kMsgSetWritePrompt
                             : r.sub == kSubSetRead ? kMsgSetReadPrompt
                                                    : kMsgSetDeletePrompt;
      callGetflname255(r.setName, -1, kMsgLayerSetExt, prompt, r.setPath, 1, 0, 0, &r.setFile, &next);
      return next;
    }
    case kSubSetOlder:
      callMenu578(r.setLayer, LyrSetLayerFile(ShortText(r.setPath), r.setCounter), 0, 1, &r.setLoad, &next);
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
    case 18: Dialogs().OpenLayerManager(); break;
    case 15: r.sub = kSubSets; break;
    case 19: {
      bool on = SvLayerRedraw();
      msgtoggle(on, kMsgLayerRedrawOn, kMsgLayerRedrawOff);
      SetSvLayerRedraw(on);
      break;
    }
    case kExitKey:
      return false;
    default:
      break;
  }
  return true;
}

// ---- layer sets ----

// The name the file-name input gave: the dialog's whole path, the typed
// input at least the name.
std::string SetFileGiven(LayersMenuRecord& r) {
  const std::string given = ShortText(r.setPath).empty() ? ShortText(r.setName) : ShortText(r.setPath);
  SetShortText(r.setPath, 255, given);
  return given;
}

void SetsKey(LayersMenuRecord& r) {
  const EscapeRequest e = r.escape;
  switch (FnKeyConv(e.KeyCode)) {
    case 1: r.sub = kSubSetOptions; break;
    case 2: r.sub = kSubSetRead; break;
    case 4: r.sub = kSubSetDelete; break;
    case kExitKey: r.sub = kSubKeys; break;
    default: break;
  }
}

void SetOptionsKey(LayersMenuRecord& r) {
  const EscapeRequest e = r.escape;
  switch (FnKeyConv(e.KeyCode)) {
    case 1: r.setAll = 1; break;
    case 2: r.setAll = 0; break;
    case 4: r.setViews = r.setViews ? 0 : 1; break;
    case 5: r.setSheets = r.setSheets ? 0 : 1; break;
    case 10: r.sub = kSubSetWrite; break;
    case kExitKey: r.sub = kSubSets; break;
    default: break;
  }
}

void WriteSet(LayersMenuRecord& r) {
  r.sub = kSubSets;
  if (r.setFile.ResultKind != 0) return;
  const std::string name = SetFileGiven(r);
  // An earlier set of that name is replaced only once the new one is
  // complete: the writer puts the new files under scratch names first, so
  // a failed write leaves the old set whole.
  Display().ShowBusyCursor(true);
  std::error_code ec;
  const std::string folder = platform::ToNativePath(LyrSetFolder(name));
  std::filesystem::create_directories(folder, ec);
  if (std::filesystem::is_directory(folder, ec)) {
    LayerSets().SaveLayerSet(name, r.setAll != 0, r.setSheets != 0, r.setViews != 0);
  } else {
    wrterri(kMsgLayerSetFolderFailed, true);
  }
  Display().ShowBusyCursor(false);
}

// A new layer for the next file of an older set; false when none can be made.
bool NewSetLayer(LayersMenuRecord& r) {
  LyrRecord l{};
  if (lyr_new(l) != 0) return false;
  lyr_setdefaults(l);
  l.on = 1;
  l.ordinal = numlayer() - 1;
  lyr_put(l);
  r.setLayer = l.addr;
  return true;
}

// The drawing-header texts named label 941's caption and 1 to 256: a set
// read into the drawing must not change them.
struct HeaderText {
  std::string name;
  std::string value;
};

std::vector<HeaderText> KeepHeaderTexts() {
  std::vector<HeaderText> kept;
  const std::string base = lbl_caption(941);
  TKVAddrSpace* space = ActiveAddrSpace();
  for (int32_t n = 1; n <= 256 && space; ++n) {
    const std::string name = base + std::to_string(n);
    AtrRecord a;
    if (atr_findin(space, SavevarHeaderAtrFirst(), name, a) && a.atrtype == kAtrString) {
      std::string value = AtrString(a);
      if (value.size() > kAtrStringWidth) value.resize(kAtrStringWidth);
      kept.push_back({name, value});
    }
  }
  return kept;
}

void RestoreHeaderTexts(const std::vector<HeaderText>& kept) {
  TKVAddrSpace* space = ActiveAddrSpace();
  for (const HeaderText& t : kept) {
    AtrRecord a;
    if (atr_findin(space, SavevarHeaderAtrFirst(), t.name, a)) {
      if (a.atrtype == kAtrString && AtrString(a) == t.value) continue;
      atr_delsys(a);
    }
    atr_init(a, kAtrString);
    SetAtrName(a, t.name);
    SetAtrString(a, t.value);
    atr_link2sys(a);
  }
}

void ReadSet(LayersMenuRecord& r) {
  r.sub = kSubSets;
  if (r.setFile.ResultKind != 0) return;
  const std::string name = SetFileGiven(r);
  const std::vector<HeaderText> kept = KeepHeaderTexts();
  {
    const bool read = LayerSets().LoadLayerSet(name);
    RestoreHeaderTexts(kept);
    if (read) return;
  }
  // Not a drawing: a control file of the older format.
  Display().ShowBusyCursor(true);
  r.setControl = TFileCtlRec{};
  int32_t count = 0;
  if (f_openfile(r.setControl, name, 0, 0, true) != 0 || f_rdint(r.setControl, count) != 0) {
    if (r.setControl.handle >= 0) f_close(r.setControl);
    Display().ShowBusyCursor(false);
    return;
  }
  r.setCount = count;
  if (!NewSetLayer(r)) {
    f_close(r.setControl);
    Display().ShowBusyCursor(false);
    return;
  }
  r.setCounter = 1;
  r.sub = kSubSetOlder;
}

// Menu 578 came back with one layer file of an older set read (or passed
// over: a file that cannot be read leaves its layer as the loader left it).
void ReadSetNext(LayersMenuRecord& r) {
  if (r.setCounter < r.setCount) {
    if (NewSetLayer(r)) {
      ++r.setCounter;
      return;
    }
    // No further layer: the layers read stay; the views and settings of
    // the set are not read.
    f_close(r.setControl);
    Display().ShowBusyCursor(false);
    r.sub = kSubSets;
    return;
  }
  // All files read: the view part, then the settings block at the offset
  // that ends it. The view part is read whole before any of it is applied,
  // so a short or damaged control file changes no view and no setting.
  OlderSetViewPart part;
  const bool sound = ReadOlderSetViewPart(r.setControl, part);
  f_close(r.setControl);
  if (sound) {
    ApplyOlderSetViewPart(part);
    LayerSets().ReadSettingsTrailer(ShortText(r.setPath), part.settingsOffset);
  }
  Display().ShowBusyCursor(false);
  r.sub = kSubSets;
}

void DeleteSet(LayersMenuRecord& r) {
  if (r.setFile.ResultKind != 0) {
    r.sub = kSubSets;
    return;
  }
  const std::string name = SetFileGiven(r);
  if (platform::FileExists(name)) LyrSetDelete(name);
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
    case kSubSets: SetsKey(r); break;
    case kSubSetOptions: SetOptionsKey(r); break;
    case kSubSetWrite: WriteSet(r); break;
    case kSubSetRead: ReadSet(r); break;
    case kSubSetOlder: ReadSetNext(r); break;
    case kSubSetDelete: DeleteSet(r); break;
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

namespace {

// The upper-cased full names of the active drawing's layers, kept from one
// call of menu 523 to the next so that making one layer a call does not read
// every layer's name each time. It holds only for the drawing it was
// gathered from (the space's handle and set-up stamp) while nothing at all
// was written into that drawing since: a rename, a continuation's text, a
// deletion, an Undo or a Redo, a load into the same record all write pages
// and move the write clock, and then the names are gathered again.
struct LayerNameMemo {
  AddrSpaceId space = 0;
  TTimeStamp stamp{0, 0};
  uint64_t clock = 0;
  bool valid = false;
  std::unordered_set<std::string> names;
};
LayerNameMemo g_layerNames;

void ResetLayerNameMemo() {
  g_layerNames.valid = false;
  g_layerNames.names.clear();
}
KRVN_GLOBAL_RESET(&ResetLayerNameMemo);

bool LayerNamesHold(const TKVAddrSpace* space) {
  const LayerNameMemo& m = g_layerNames;
  return m.valid && space && space->id != 0 && m.space == space->id && SameTimeStamp(m.stamp, space->stamp) &&
         m.clock == space->writeClock;
}

// The memo taken over for a change: it stays invalid unless the change
// completes and is noted by RememberLayerNames.
std::unordered_set<std::string>& TakeLayerNames(TKVAddrSpace* space) {
  LayerNameMemo& m = g_layerNames;
  if (!LayerNamesHold(space)) {
    m.names.clear();
    ForEachLayer([&](const LyrRecord& l) {
      m.names.insert(AnsiUpperCase(GetFullLayerName(l)));
      return true;
    });
  }
  m.valid = false;
  return m.names;
}

void RememberLayerNames(const TKVAddrSpace* space) {
  LayerNameMemo& m = g_layerNames;
  if (!space || space->id == 0) return;
  m.space = space->id;
  m.stamp = space->stamp;
  m.clock = space->writeClock;
  m.valid = true;
}

// Returns false when the names gathered no longer match the drawing's.
bool MakeNumberedLayers(int32_t wanted, std::unordered_set<std::string>& used) {
  UndoStep step;
  int32_t n = numlayer();
  int32_t number = n;
  for (int32_t made = 0; made < wanted; ++made) {
    if (n >= LayerLimit) {
      std::string text;
      strcati(text, kShortMax, kMsgLayerLimitHead);
      text += " " + std::to_string(LayerLimit) + " ";
      strcati(text, kShortMax, kMsgLayerLimitTail);
      wrterr(text, true);
      return true;
    }
    LyrRecord l{};
    if (lyr_new(l) != 0) return true;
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
      // The record just stored is the one SetFullLayerNameAt would read.
      // Without room for the continuation the layer holds less than the
      // name noted as in use.
      if (!SetFullLayerName(l, true, name, false)) return false;
    }
  }
  std::string text = std::to_string(wanted);
  strcati(text, kShortMax, kMsgLayersMadeHead);
  strcati(text, kShortMax, kMsgLayersMadeTail);
  wrterr(text + std::to_string(n), true);
  return true;
}

}  // namespace

void NewLayersNumbered(int32_t wanted) {
  TKVAddrSpace* space = ActiveAddrSpace();
  // The names in use are gathered at most once: a check per new layer would
  // walk every layer each time.
  std::unordered_set<std::string>& used = TakeLayerNames(space);
  // Noted after the undo step has closed, so that only a later write counts.
  if (MakeNumberedLayers(wanted, used)) RememberLayerNames(space);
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
  if (action == kActionCancel) {
    // Left while an older set is read: its control file is closed.
    if (r.sub == kSubSetOlder) f_close(r.setControl);
    return kResultDone;
  }
  if (action == kActionEnter) {
    r.sub = kSubKeys;
    r.setAll = 1;
    r.setViews = 1;
    r.setSheets = 1;
  } else if (!MenuInput(r))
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
