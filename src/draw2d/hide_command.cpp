#include "draw2d/hide_command.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "commands/command_state.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/bits_dates.h"
#include "core/drawing_state.h"
#include "core/hide_command_settings.h"
#include "core/settings.h"
#include "core/message_lines.h"
#include "core/short_strings.h"
#include "database/layer_erase.h"
#include "database/undo_buffer.h"
#include "database/views.h"
#include "display/redraw.h"
#include "processing3d/hidden_line/hide_settings.h"
#include "views3d/view_symbols.h"

namespace krvn {

namespace {

enum : int32_t {
  kHideDone = 0,
  kHideKeys = 1,
  kHideViewer = 2,
  kHideRun = 3,
  kHideResult = 4,
  kHideTilesX = 5,
  kHideTilesY = 6,
  kHideTilesOn = 7,
  kHideSettings = 8,
  kHideContinue = 9,
  kHideEscape = 10,
  kHideViewList = 11,
  kHideViewOne = 12,
  kHideViewAll = 13,
};

constexpr int32_t kHidePickMode = 5;
constexpr int32_t kViewModePerspective = 3;

// Set when turning tiles on had to turn clipping on, so that turning them
// off again gives the user back the clipping they had.
uint8_t g_hideClipRemembered = 0;

int32_t ExtraListKeys() { return Read_Ini_Bool("General", "No Scroll Keys", false) ? 2 : 0; }

// A byte setting of the drawing toggled with its pair of messages.
template <typename Get, typename Set>
void ToggleSetting(Get get, Set set, int32_t msgOn, int32_t msgOff) {
  uint8_t flag = get() ? 1 : 0;
  ToggleFlagMsg(flag, msgOn, msgOff);
  set(flag != 0);
}

void ToggleKeep() { ToggleSetting(SvHideNewLayer, SetSvHideNewLayer, 48, 49); }
void ToggleClip() { ToggleSetting(SvHideClipToView, SetSvHideClipToView, 437, 461); }
void ToggleTiles() { ToggleSetting(SvHideTiles, SetSvHideTiles, 791, 792); }

TKVUndoBuf* HideUndo() { return GetCurrentUndoBuf(); }

void HideEndUndo(HideCmdState& s) { UndoEndNested(HideUndo(), s.undoToken); }

// F1: the run's undo group opens here and closes when its result has been
// handed on or thrown away.
void hide_start(HideCmdState& s) {
  int32_t token = 0;
  UndoBeginNested(HideUndo(), token);
  if (!hide_prepare(s)) {
    UndoEndNested(HideUndo(), token);
    s.returnState = s.state;
    s.state = kHideKeys;
    return;
  }
  ShowBusyCursor(true);
  s.returnState = s.state;
  s.state = kHideRun;
  s.undoToken = token;
}

void hide_finish(HideCmdState& s) {
  ShowBusyCursor(false);
  SetSvHideRunning(false);
  int32_t now = 0;
  NowSeconds(now);
  const int32_t elapsed = ElapsedSeconds(s.startTime, now);
  wrtelapsed(elapsed, kMsgHideElapsed);
  SetSavevarHideSeconds(SavevarHideSeconds() + elapsed);
  // A run broken off after its first tile has its result set: what it made
  // is handed on like a finished run's.
  if (s.hide.reserved != 0 && SvHideNewLayer()) {
    s.state = kHideResult;
    return;
  }
  const lgl_addr out = s.output.addr;
  if (!isnil(out)) {
    lyr_fetch(out, s.output);
    lyr_erase(s.output);
  }
  s.state = kHideKeys;
  HideEndUndo(s);
}

lgl_addr ViewOnKey(const HideCmdState& s, int32_t c) {
  if (c < 1 || c > kViewKeys) return NilAddr();
  return s.viewKeys[c - 1];
}

// A key or a typed name of the view-picture list.
void hide_view_answer(HideCmdState& s) {
  const FieldRequest f = s.request.field;
  if (f.answerKind != 2) {
    std::string name(reinterpret_cast<const char*>(s.name + 1), std::min<size_t>(s.name[0], sizeof s.name - 1));
    if (name.size() > static_cast<size_t>(kHideViewNameMax)) name.resize(kHideViewNameMax);
    name.append(kHideViewNameMax - name.size(), ' ');
    lgl_addr found = NilAddr();
    if (view_find(name, found)) {
      s.chosenView = found;
      s.state = kHideViewOne;
    }
    return;
  }
  const int32_t key = f.key;
  if (key == kKeyPageUp && s.earlierViews) {
    view_keys_prev(s.firstListed);
    return;
  }
  if (key == kKeyPageDown && s.laterViews) {
    view_keys_next(s.firstListed);
    return;
  }
  const int32_t c = FnKeyConv(key);
  if (c >= 1 && c <= 10 + ExtraListKeys()) {
    const lgl_addr view = ViewOnKey(s, c);
    if (!isnil(view)) {
      s.chosenView = view;
      s.state = kHideViewOne;
    }
    return;
  }
  if (ExtraListKeys() == 0 && c == 11) {
    if (s.earlierViews) view_keys_prev(s.firstListed);
    return;
  }
  if (ExtraListKeys() == 0 && c == 12) {
    if (s.laterViews) view_keys_next(s.firstListed);
    return;
  }
  if (c == 18) s.state = kHideViewAll;
  else if (c == 20) s.state = s.returnState;
}

void hide_view_one(HideCmdState& s) {
  ShowBusyCursor(true);
  SetSvHideWriteFailed(0);
  SetSvHideBreak(0);
  ShowSavedView(s.chosenView, false);
  lbl_restore(s.savedLabels, true);
  s.state = kHideViewList;
  ShowBusyCursor(false);
}

void hide_view_all(HideCmdState& s) {
  ShowBusyCursor(true);
  SetSvHideWriteFailed(0);
  SetSvHideBreak(0);
  wrterri(-1831, true);
  // A damaged chain that links back to a view met before ends the batch.
  std::set<std::pair<int32_t, int32_t>> seen;
  ViewRecord v;
  for (lgl_addr a = SvFirstView(); !isnil(a) && SvHideBreak() != -1; a = v.next) {
    if (!seen.insert({a.page, a.offset}).second || !view_get(v, a)) break;
    if (v.isSheet == 0) ShowSavedView(a, false);
  }
  clrerr();
  lbl_restore(s.savedLabels, true);
  s.state = kHideKeys;
  ShowBusyCursor(false);
}

int32_t hide_show(HideCmdState& s) {
  int32_t next = kResultDone;
  switch (s.state) {
    case kHideKeys:
      wrtlvli(-1);
      hide_settings_clamp();
      if (SvHideTiles() && !SvHideClipToView()) SetSvHideClipToView(true);
      hide_labels();
      ShowMsgNo(7);
      callGetpoint(kHidePickMode, &s.request.pick, 0, &next);
      s.request.pick.callFlag = 0;
      return next;
    case kHideViewer: menuViewer(&next); return next;
    case kHideRun:
      NowSeconds(s.startTime);
      wrtlvli(-1);
      SetSvHideRunning(true);
      callHideRun(s.output, s.mode, SvHideNewLayer() ? 1 : 0, SvHideShowHidden() ? 1 : 0, 0, &s.hide, &next);
      return next;
    case kHideResult: menu3dView(0, s.output.addr, &s.request.view3d, &next); return next;
    case kHideTilesX:
    case kHideTilesY: {
      const bool x = s.state == kHideTilesX;
      const int32_t prompt = x ? kMsgHideTilesXPrompt : kMsgHideTilesYPrompt;
      wrtlvli(-1);
      ShowMsgNo(-prompt);
      s.value = x ? SvHideTilesX() : SvHideTilesY();
      callGetint_r(prompt, &s.value, 4, 0, &next, &s.request.integer);
      return next;
    }
    case kHideTilesOn:
      g_hideClipRemembered = SvHideClipToView() ? 0 : 1;
      if (!SvHideClipToView()) ToggleClip();
      ToggleTiles();
      hide_tiles_msg();
      callNone(&next);
      return next;
    case kHideSettings:
      wrtlvli(-1);
      callMenu1092(&next);
      return next;
    case kHideContinue: callNone(&next); return next;
    case kHideEscape: callGlobalesc(s.escapeKey, &s.request.escape, &next); return next;
    case kHideViewList:
      lbl_save(s.savedLabels);
      wrtlvli(-533);
      Lblsinit();
      view_keys_list(s.viewKeys, s.firstListed, s.laterViews, false, true, s.earlierViews);
      Lblseti(18, -534);
      Lblseti(20, kExitLabel);
      lblson(false);
      ShowMsgNo(1827);
      s.name[0] = 0;
      callDGetstr_fill(s.name, kHideViewNameMax, &s.request.field, &next);
      return next;
    case kHideViewOne:
    case kHideViewAll:
      Lblsinit();
      lblson(true);
      callNone(&next);
      return next;
    default:
      hide_labels();
      SetSvHideTolerance(s.savedTol);
      HideEndUndo(s);
      s.state = kHideDone;
      return kResultDone;
  }
}

}  // namespace

void callHideRun(const LyrRecord& layer, const ModeRecord& mode, uint8_t keep, uint8_t showHidden,
                 uint8_t fromEntities, HideRequest* rec, int32_t* next) {
  const lgl_addr addr = layer.addr;
  menuSub1034(addr, mode, keep, showHidden, fromEntities, rec, next);
}

void hide_settings_clamp() {
  auto tiles = [](int32_t n) { return n < 1 ? kHideTilesDefault : std::min(n, kHideTilesMax); };
  SetSvHideTilesX(tiles(SvHideTilesX()));
  SetSvHideTilesY(tiles(SvHideTilesY()));
  if (SvHideOptions() < 0 || SvHideOptions() > kHideOptsMax) SetSvHideOptions(0);
  if (SvHideScope() < 0 || SvHideScope() > 2) SetSvHideScope(0);
}

bool hide_mode_init(ModeRecord& mode) {
  mode_init(mode);
  switch (SvHideScope()) {
    case 1: mode_lyr(mode, 0); return true;
    case 2: {
      const auto sets = static_cast<uint32_t>(SavevarSelSetBits() & 0xFF);
      if (sets == 0) return false;
      mode_ss(mode, std::countr_zero(sets));
      return true;
    }
    default: mode_lyr(mode, 1); return true;
  }
}

bool hide_prepare(HideCmdState& s) {
  if (!hide_mode_init(s.mode)) {
    wrterri(kMsgHideScopeNoSet, false);
    return false;
  }
  if (!lyr_initin(s.output)) {
    ShowErrMsg41();
    return false;
  }
  return true;
}

void hide_tiles_msg() {
  std::string text;
  strcpyi(text, kShortMax, kMsgHideTilesGrid);
  strappend(text, kShortMax, std::to_string(SvHideTilesX()) + " x " + std::to_string(SvHideTilesY()) + ")");
  wrterr(text, false);
}

void hide_labels() {
  Lblsinit();
  Lblseti(1, 125);
  lblsetti(3, -6, SvHideNewLayer());
  lblsetti(4, -284, SvHideClipToView());
  lblsetti(5, -301, SvHideTiles());
  if (SvHideTiles()) {
    Lblseti(6, -302);
    Lblseti(7, -303);
  }
  lblsetti(9, -79, SvHidePierce());
  if (SvViewMode() == kViewModePerspective)
    HideUseClipCube = 0;
  else
    lblsetti(10, -287, HideUseClipCube != 0);
  lblsetti(14, -498, SvHideScope() == 0);
  lblsetti(15, -499, SvHideScope() == 1);
  lblsetti(16, -500, SvHideScope() == 2);
  Lblseti(17, -533);
  Lblseti(18, -304);
  Lblseti(19, -49);
  Lblseti(20, kExitLabel);
  lblson(false);
}

void hide_keys(HideCmdState& s, int32_t key) {
  switch (key) {
    case 315: hide_start(s); return;
    case 317: ToggleKeep(); return;
    case 318:
      if (SvHideTiles()) ToggleTiles();
      ToggleClip();
      return;
    case 319:
      s.returnState = s.state;
      if (SvHideTiles()) {
        if (g_hideClipRemembered) ToggleClip();
        ToggleTiles();
        s.state = kHideKeys;
      } else {
        s.state = kHideTilesOn;
      }
      return;
    case 320:
    case 321:
      if (!SvHideTiles()) return;
      s.returnState = s.state;
      s.state = key == 320 ? kHideTilesX : kHideTilesY;
      return;
    case 323: ToggleSetting(SvHidePierce, SetSvHidePierce, 74, 75); return;
    case 324:
      if (SvViewMode() != kViewModePerspective) ToggleFlagMsg(HideUseClipCube, 769, 770);
      return;
    case 343:
    case 344:
    case 345:
      SetSvHideScope(key - 343);
      wrterri(-713 - (key - 343), false);
      return;
    case 346:
      s.returnState = kHideKeys;
      s.state = kHideViewList;
      return;
    case 347:
      s.returnState = s.state;
      s.state = kHideSettings;
      return;
    case 348:
      s.returnState = kHideKeys;
      s.state = kHideViewer;
      return;
    case 349: s.state = kHideDone; return;
    default:
      if (isFnKey(key)) return;
      s.escapeKey = key;
      s.state = kHideEscape;
      return;
  }
}

int32_t hide_state(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(HideCmdState));
    return kResultDone;
  }
  auto& s = *static_cast<HideCmdState*>(*record);
  if (action == kActionEnter) {
    s.earlierViews = 0;
    s.laterViews = ViewCount() > kViewKeys + ExtraListKeys() ? 1 : 0;
    s.firstListed = SvFirstView();
    s.savedTol = SvHideTolerance();
    s.state = kHideKeys;
    return hide_show(s);
  }
  if (action == kActionCancel) {
    SetSvHideTolerance(s.savedTol);
    s.state = kHideDone;
    return hide_show(s);
  }
  switch (s.state) {
    case kHideKeys: {
      const PointRequest pick = s.request.pick;
      if (pick.kind != 0) hide_keys(s, pick.key);
      break;
    }
    case kHideViewer:
      hide_labels();
      s.state = kHideKeys;
      break;
    case kHideRun: hide_finish(s); break;
    case kHideResult:
      s.state = kHideKeys;
      HideEndUndo(s);
      break;
    case kHideTilesX:
    case kHideTilesY: {
      const int32_t n = std::clamp(s.value, 1, kHideTilesMax);
      if (s.state == kHideTilesX)
        SetSvHideTilesX(n);
      else
        SetSvHideTilesY(n);
      if (SvHideTiles()) hide_tiles_msg();
      s.state = kHideContinue;
      break;
    }
    case kHideViewList: hide_view_answer(s); break;
    case kHideViewOne: hide_view_one(s); break;
    case kHideViewAll: hide_view_all(s); break;
    default: s.state = kHideKeys; break;
  }
  return hide_show(s);
}

void RegisterHideCommandStates() {
  RegisterStateProc(kMenuHideCommand, &hide_state);
  RegisterStateProc(kMenuHideSettings, &hideset_state);
}

}  // namespace krvn
