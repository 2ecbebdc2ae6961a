#include "edit2d/selset_menu.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "commands/clip_switches.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/shared_ops.h"
#include "commands/state_machine.h"
#include "commands/status_readouts.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "database/entity_store.h"
#include "database/selection_sets.h"
#include "commands/entity_highlight.h"
#include "display/redraw.h"

namespace krvn {

namespace {

constexpr int32_t kUserSets = 8;
constexpr int32_t kFirstSetKey = 376;
constexpr int32_t kSelsetMenuNameWidth = 8;

enum : int32_t {
  kSsDone = 0,
  kSsMain = 1,
  kSsShow = 2,
  kSsChooseAdd = 3,
  kSsClipAdd = 4,
  kSsChooseRemove = 5,
  kSsClipRemove = 6,
  kSsActivate = 7,
  kSsChooseName = 8,
  kSsName = 9,
  kSsActivateView = 10,
  kSsChooseEmpty = 11,
  kSsConfirmEmpty = 12,
  kSsMask = 13,
  kSsClipEntry = 22,
  kSsClipBase = 23,
  kSsSelectView = 24,
  kSsClipRun = 25,
  kSsAdd = 44,
  kSsRemove = 46,
  kSsClipEvery = 50,
};

bool KeySelsetMenu(int32_t key, int32_t n) { return key == (n <= 10 ? kKeyF1 + n - 1 : kKeyShiftF1 + n - 11); }

bool Adding(int32_t step) { return step == kSsClipAdd || step == kSsAdd; }

// The mask the selection passes: the program-wide one while it is on.
EntFilter* Mask(SelSetMenuState& r) { return FilterEnabled() ? FilterActive() : &r.ownMask; }

void SetShortTextSelsetMenu(uint8_t* s, size_t width, const std::string& text) {
  const size_t n = std::min(text.size(), width);
  s[0] = static_cast<uint8_t>(n);
  std::memcpy(s + 1, text.data(), n);
}

std::string ShortTextSelsetMenu(const uint8_t* s, size_t width) {
  return std::string(reinterpret_cast<const char*>(s + 1), std::min<size_t>(s[0], width));
}

std::string SetName(int32_t n) {
  std::string name;
  ssGetName(n, name, kSelsetMenuNameWidth);
  return name;
}

int32_t AskKeySelsetMenu(SelSetMenuState& r, int32_t prompt) {
  int32_t next = kResultDone;
  wrtmsgi(prompt, true);
  setcallflag(0);
  callGetpoint(5, &r.request.pick, 0, &next);
  return next;
}

int32_t ShowSetChoice(SelSetMenuState& r, int32_t caption, int32_t prompt, bool markActive) {
  wrtlvli(caption);
  LabelSetKeys(markActive);
  return AskKeySelsetMenu(r, prompt);
}

constexpr int32_t kMsgClipBasePoint = 3132;

// The keys clipboard mode adds to the add selection.
void ClipboardLabels() {
  const ClipSwitches& clip = GetClipSwitches();
  lblsetti(11, -518, SavevarKeepLayerMaterial());
  lblsetti(12, 1008, clip.pickBasePoint);
  if (clip.pickBasePoint) lblsetti(13, 1466, clip.centreAsBase);
  if (ClipHasSelection()) {
    Lblseti(14, 997);
    Lblseti(15, 998);
  }
}

// A key of those; false for any other key.
bool ClipboardKey(SelSetMenuState& r, int32_t key) {
  ClipSwitches& clip = GetClipSwitches();
  if (KeySelsetMenu(key, 11)) {
    bool on = SavevarKeepLayerMaterial();
    msgtoggle(on, -1640, -1641);
    SetSavevarKeepLayerMaterial(on);
  } else if (KeySelsetMenu(key, 12)) {
    bool on = clip.pickBasePoint;
    msgtoggle(on, 3146, 3133);
    clip.pickBasePoint = on;
    r.savedPick = on ? 1 : 0;
  } else if (KeySelsetMenu(key, 13) && clip.pickBasePoint) {
    bool on = clip.centreAsBase;
    msgtoggle(on, 5309, 5310);
    clip.centreAsBase = on;
  } else if ((KeySelsetMenu(key, 14) || KeySelsetMenu(key, 15)) && ClipHasSelection()) {
    r.command = KeySelsetMenu(key, 14) ? kCmdCut : kCmdCopy;
    r.step = !clip.pickBasePoint || clip.centreAsBase ? kSsClipRun : kSsClipBase;
  } else {
    return false;
  }
  return true;
}

int32_t ShowSelsetMenu(SelSetMenuState& r) {
  int32_t next = kResultDone;
  switch (r.step) {
    case kSsMain:
      wrtlvli(407);
      Lblsinit();
      Lblseti(1, 617);
      Lblseti(2, 618);
      Lblseti(3, 619);
      Lblseti(4, 1147);
      Lblseti(5, 536);
      lblsetti(9, 467, (SavevarSelSetBits() & kSelSetBit15) != 0);
      Lblseti(10, 134);
      Lblseti(20, kLabelExit);
      lblson1();
      return AskKeySelsetMenu(r, 1376);
    case kSsShow: return ShowSetChoice(r, 617, 1371, false);
    case kSsChooseAdd: return ShowSetChoice(r, 618, 1372, false);
    case kSsChooseRemove: return ShowSetChoice(r, 619, 1373, false);
    case kSsActivate: return ShowSetChoice(r, 134, 1377, true);
    case kSsChooseName: return ShowSetChoice(r, 536, 1381, false);
    case kSsChooseEmpty: return ShowSetChoice(r, 1147, 1388, false);
    case kSsName:
      wrtlvli(536);
      lblsinit1();
      wrtmsgi(1383, true);
      SetShortTextSelsetMenu(r.nameInput, kSelsetMenuNameWidth, SetName(r.current));
      callDgetstr132(r.nameInput, kSelsetMenuNameWidth, &r.request.field, &next);
      return next;
    case kSsConfirmEmpty:
      wrtmsgi(kMsgSelSetEmptyQuestion, true);
      r.request.answer.kind = 0;
      callAnswer(0, &r.request.answer, &next);
      return next;
    case kSsClipAdd:
    case kSsClipRemove:
    case kSsAdd:
    case kSsRemove: {
      const bool adding = Adding(r.step);
      wrtlvli(adding ? 618 : 619);
      Lblsinit();
      Lblseti(8, adding ? 619 : 618);
      if (!FilterEnabled()) lblsetti(10, 629, r.ownMask.active != 0);
      if (r.step == kSsClipAdd) ClipboardLabels();
      Lblseti(20, kLabelExit);
      lblson1();
      const int32_t prompt = r.clipboard ? 3147 : adding ? 1374 : 1375;
      setcallflag(0);
      callSelEntsMsg(prompt, &r.mode, r.fence, &r.request.sel, &next);
      r.request.sel.mask = Mask(r);
      return next;
    }
    case kSsMask:
      callMask(&r.ownMask, &r.request.mask, &next);
      return next;
    case kSsClipBase:
      wrterri(kMsgClipBasePoint, true);
      Lblsinit();
      Lblseti(20, kLabelExit);
      lblson1();
      setcallflag(0);
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kSsClipRun: {
      SetClipBaseAtCentre();
      GetClipSwitches().pickBasePoint = false;
      callMenuCmd(r.command, r.commandRecord, &next);
      return next;
    }
    case kSsActivateView:
    case kSsSelectView:
      callGlobalesc(r.pendingKey, &r.request.global, &next);
      return next;
    default: {
      setcallflag(r.savedInput);
      ssClear(kSelSetHighlight);
      r.step = kSsDone;
      return kResultDone;
    }
  }
}

// Adds the selection to the current set, or takes it out; the count goes
// to the error line.
void ApplySelection(SelSetMenuState& r, bool adding) {
  ShowBusyCursor(true);
  mode_lyrlocked(r.mode, false);
  const EntFilter* mask = Mask(r);
  const int32_t set = r.current;
  int32_t count = 0;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, r.mode); !isnil(a) && ent_get(e, a, false);) {
    EntRecord member = e;
    ent_next(a, e, r.mode);
    if (!FilterMatch(member, mask)) continue;
    // In the clipboard's sets a picked entity may ask to go out instead.
    const bool out = !adding || ((r.step == kSsClipAdd || r.step == kSsClipRemove) && !ss_pickadd(set, member));
    if (out) {
      if (ssMember(set, member) && ssDel(set, member)) {
        hi_lite(false, member, false, true);
        ++count;
      }
    } else if (!ssMember(set, member) && ssAdd(set, member)) {
      hi_lite(true, member, false, false);
      ++count;
    }
  }
  ShowBusyCursor(false);
  wrtcountmsg(count);
}

// Every entity of the layer-search scope on an unlocked layer that passes
// the mask, into the highlighted set.
void TakeEveryEntity(SelSetMenuState& r) {
  mode_init1(r.mode);
  mode_lyrlocked(r.mode, false);
  const EntFilter* mask = Mask(r);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, r.mode); !isnil(a) && ent_get(e, a, false);) {
    EntRecord member = e;
    ent_next(a, e, r.mode);
    if (FilterMatch(member, mask) && !ssMember(r.current, member) && ssAdd(r.current, member))
      hi_lite(true, member, false, false);
  }
}

void ToggleBit15() {
  int32_t bits = SavevarSelSetBits();
  if (bits & kSelSetBit15) {
    SetSavevarSelSetBits(bits & ~kSelSetBit15);
    wrterri(kMsgSelSetBitOff, true);
  } else if ((bits & 0xFF) != 0) {
    SetSavevarSelSetBits(bits | kSelSetBit15);
    wrterri(kMsgSelSetBitOn, true);
  } else {
    wrterri(kMsgSelSetNoneActive, true);
  }
  wrtss();
}

void OnMainKey(SelSetMenuState& r, int32_t key) {
  if (KeySelsetMenu(key, 1)) {
    r.step = kSsShow;
    r.firstShow = 1;
  } else if (KeySelsetMenu(key, 2)) {
    r.adding = 1;
    r.step = kSsChooseAdd;
  } else if (KeySelsetMenu(key, 3)) {
    r.adding = 0;
    r.step = kSsChooseRemove;
  } else if (KeySelsetMenu(key, 4)) {
    r.step = kSsChooseEmpty;
  } else if (KeySelsetMenu(key, 5)) {
    r.step = kSsChooseName;
  } else if (KeySelsetMenu(key, 9)) {
    ToggleBit15();
  } else if (KeySelsetMenu(key, 10)) {
    r.step = kSsActivate;
  } else if (key == kKeyExitCode) {
    r.step = kSsDone;
  }
}

void OnShowKey(SelSetMenuState& r, int32_t key) {
  if (key == kKeyExitCode) {
    if (r.shown) HiliteSet(r.lastShown, false, r.shown);
    r.step = kSsMain;
    return;
  }
  const int32_t set = SetIndexOfKey(key);
  if (set < 0) return;
  if (!r.firstShow && set == r.lastShown && r.shown) return;
  if (!r.firstShow && r.shown) HiliteSet(r.lastShown, false, r.shown);
  r.firstShow = 0;
  r.lastShown = set;
  HiliteSet(set, true, r.shown);
}

void OnActivateKey(SelSetMenuState& r, int32_t key) {
  if (key == kKeyExitCode) {
    r.step = kSsMain;
    return;
  }
  const int32_t set = SetIndexOfKey(key);
  if (set < 0) {
    r.pendingKey = key;
    r.step = kSsActivateView;
    return;
  }
  const int32_t bits = SavevarSelSetBits();
  // The active set chosen again leaves none active, and the switch goes too.
  if (bits & (1 << set)) SetSavevarSelSetBits(0);
  else SetSavevarSelSetBits((bits & kSelSetBit15) | (1 << set));
  r.lastShown = set;
  wrtss();
}

void OnNameSelsetMenu(SelSetMenuState& r) {
  const FieldRequest& q = r.request.field;
  if (q.answerKind == 2) {
    if (q.key == kKeyExitCode) r.step = kSsMain;
    return;
  }
  const std::string name = PadSetName(ShortTextSelsetMenu(r.nameInput, kSelsetMenuNameWidth));
  for (int32_t n = 0; n < kUserSets; ++n) {
    if (n != r.current && PadSetName(SetName(n)) == name) {
      wrterri(kMsgSelSetNameTaken, true);
      wrtss();
      return;  // asked again
    }
  }
  ssSetName(r.current, name);
  wrtss();
  r.step = kSsChooseName;
}

void LeaveSelection(SelSetMenuState& r) {
  if (r.shown) HiliteSet(r.current, false, r.shown);
  r.step = r.clipboard ? kSsDone : kSsMain;
}

void OnSelectKeySelsetMenu(SelSetMenuState& r, int32_t key) {
  if (r.step == kSsClipAdd && ClipboardKey(r, key)) return;
  if (KeySelsetMenu(key, 8)) {
    switch (r.step) {
      case kSsAdd: r.step = kSsRemove; break;
      case kSsRemove: r.step = kSsAdd; break;
      case kSsClipAdd: r.step = kSsClipRemove; break;
      default: r.step = kSsClipAdd; break;
    }
    r.adding = Adding(r.step) ? 1 : 0;
  } else if (KeySelsetMenu(key, 10) && !FilterEnabled()) {
    r.ownMask.active = r.ownMask.active ? 0 : 1;
    if (r.ownMask.active) {
      r.maskReturn = r.step;
      r.step = kSsMask;
    } else {
      wrterri(kMsgSelSetMaskOff, true);
    }
  } else if (key == kKeyExitCode) {
    LeaveSelection(r);
  } else {
    // Zoom, pan and the other view keys run inside the menu.
    r.maskReturn = r.step;
    r.pendingKey = key;
    r.step = kSsSelectView;
  }
}

// After a view key: a set key makes its set the current one, and the set
// chosen before loses its active bit.
void AfterSelectView(SelSetMenuState& r) {
  const int32_t key = r.pendingKey;
  r.step = r.maskReturn;
  if (!IsSetKey(key)) return;
  const int32_t set = key - kFirstSetKey;
  if (set != r.current && r.current >= 0 && r.current < kUserSets)
    SetSavevarSelSetBits(SavevarSelSetBits() & ~(1 << r.current));
  r.current = set;
}

void ChooseSet(SelSetMenuState& r, int32_t key, int32_t nextStep) {
  if (key == kKeyExitCode) {
    r.step = kSsMain;
    return;
  }
  const int32_t set = SetIndexOfKey(key);
  if (set < 0) return;
  r.current = set;
  if (nextStep == kSsAdd || nextStep == kSsRemove) HiliteSet(set, true, r.shown);
  r.step = nextStep;
}

void ContinueSelsetMenu(SelSetMenuState& r) {
  const PointRequest& p = r.request.pick;
  const int32_t key = p.kind == 2 ? p.key : 0;
  switch (r.step) {
    case kSsMain: OnMainKey(r, key); break;
    case kSsShow: OnShowKey(r, key); break;
    case kSsChooseAdd: ChooseSet(r, key, kSsAdd); break;
    case kSsChooseRemove: ChooseSet(r, key, kSsRemove); break;
    case kSsActivate: OnActivateKey(r, key); break;
    case kSsActivateView: r.step = kSsActivate; break;
    case kSsChooseName: ChooseSet(r, key, kSsName); break;
    case kSsName: OnNameSelsetMenu(r); break;
    case kSsChooseEmpty: ChooseSet(r, key, kSsConfirmEmpty); break;
    case kSsConfirmEmpty:
      if (r.request.answer.answer == 1) ssClear(r.current);
      r.step = kSsMain;
      break;
    case kSsClipAdd:
    case kSsClipRemove:
    case kSsAdd:
    case kSsRemove: {
      const SelEntsMsgRec& sel = r.request.sel;
      if (sel.result == 0) ApplySelection(r, Adding(r.step));
      else if (sel.result == 2) OnSelectKeySelsetMenu(r, sel.key);
      break;
    }
    case kSsMask:
      r.step = r.maskReturn;
      break;
    case kSsSelectView: AfterSelectView(r); break;
    case kSsClipBase:
      setcallflag(r.savedInput);
      if (p.kind == 0) {
        GetClipSwitches().basePoint = point{p.point[0], p.point[1], 0};
        GetClipSwitches().pickBasePoint = false;
        r.step = kSsClipRun;
      } else if (key == kKeyExitCode) {
        r.step = kSsClipAdd;
      } else {
        r.maskReturn = r.step;
        r.pendingKey = key;
        r.step = kSsSelectView;
      }
      break;
    case kSsClipRun:
      // The command has run: the switch as the user left it, the set back
      // to normal, and the menu ends.
      GetClipSwitches().pickBasePoint = r.savedPick != 0;
      HiliteSet(kSelSetHighlight, false, r.shown);
      r.step = kSsDone;
      break;
    default: r.step = kSsDone; break;
  }
}

}  // namespace

int32_t SetIndexOfKey(int32_t key) {
  return key >= kKeyF1 && key < kKeyF1 + kUserSets ? key - kKeyF1 : -1;
}

bool IsSetKey(int32_t key) { return key >= kFirstSetKey && key < kFirstSetKey + kUserSets; }

std::string PadSetName(const std::string& name) {
  std::string s = name.substr(0, std::min<size_t>(name.size(), kSelsetMenuNameWidth));
  s.append(kSelsetMenuNameWidth - s.size(), ' ');
  return s;
}

void LabelSetKeys(bool markActive) {
  Lblsinit();
  const int32_t bits = SavevarSelSetBits();
  for (int32_t n = 0; n < kUserSets; ++n) {
    const bool active = markActive && (bits & (1 << n)) != 0;
    Lblset(n + 1, (active ? "$" : "") + SetName(n), {});
  }
  Lblseti(20, kLabelExit);
  lblson1();
}

void HiliteSet(int32_t set, bool on, uint8_t& shown) {
  const bool light = on && !shown;
  ssHilite(set, light, !light, false, true);
  shown = light ? 1 : 0;
}

void UnhiliteSetBusy(int32_t set, uint8_t& shown) {
  if (!shown) return;
  ShowBusyCursor(true);
  if (brkchk() == 0) HiliteSet(set, false, shown);
  ShowBusyCursor(false);
}

int32_t SelSetMenu(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(SelSetMenuState));
    return kResultDone;
  }
  SelSetMenuState& r = OwnRecord<SelSetMenuState>(record);
  if (action == kActionCancel) {
    unhilite_all(true, true, false);
    r.step = kSsDone;
    return ShowSelsetMenu(r);
  }
  if (action == kActionEnter) {
    SelSetRequest q{};
    if (args && *args) std::memcpy(&q, *args, sizeof q);
    r.clipboard = q.set != 0 ? 1 : 0;
    r.everyEntity = q.zero != 0 ? 1 : 0;
    FilterInit(r.ownMask);
    r.ownMask.active = 0;
    r.savedInput = in_flag_get();
    r.firstShow = 1;
    r.current = 0;
    r.shown = 0;
    r.firstStep = r.clipboard ? kSsClipEntry : kSsMain;
    r.step = r.firstStep;
    if (r.clipboard) {
      GetClipSwitches().basePoint = point{0, 0, 0};
      r.savedPick = GetClipSwitches().pickBasePoint ? 1 : 0;
      r.adding = 1;
      r.current = kSelSetHighlight;
      HiliteSet(kSelSetHighlight, true, r.shown);
      if (r.everyEntity) TakeEveryEntity(r);
      mode_init(r.mode);
      r.step = kSsClipAdd;
    }
    return ShowSelsetMenu(r);
  }
  setcallflag(r.savedInput);
  ContinueSelsetMenu(r);
  return ShowSelsetMenu(r);
}

void RegisterSelSetMenu() { RegisterStateProc(kMenuSelSetMenu, &SelSetMenu); }

}  // namespace krvn
