#include "commands/layer_request.h"

#include <algorithm>
#include <cstring>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "commands/value_entry.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/upcalls.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "display/entity_pick.h"
#include "layers_symbols/layer_select.h"
#include "platform/dialogs.h"

namespace krvn {

namespace {

constexpr int32_t kPrevKey = 16;
constexpr int32_t kNextKey = 17;
constexpr int32_t kLabelNextPage = 52;
constexpr int32_t kLabelPrevPage = 53;
constexpr int32_t kLabelNextGroup = 897;
constexpr int32_t kLabelPrevGroup = 898;
constexpr int32_t kLabelReturnKey = 1514;
constexpr int32_t kLabelPickMode = 361;
constexpr int32_t kLabelNameMode = 1430;
constexpr int32_t kLabelMaskKey = 896;
constexpr int32_t kKeyMouseClick = -10;
constexpr int32_t kGlobalEscapeMenu = 6000;

enum SelectState : int32_t {
  kSelDone = 0,
  kSelName = 1,
  kSelNameEscape = 2,
  kSelPickA = 3,
  kSelPickB = 4,
  kSelMask = 5,
  kSelPickBEscape = 6,
};

int32_t ReadCell(const void* cell) {
  int32_t v = 0;
  if (cell) std::memcpy(&v, cell, sizeof v);
  return v;
}
void WriteCell(void* cell, int32_t v) {
  if (cell) std::memcpy(cell, &v, sizeof v);
}

std::string ShortTextLayerRequest(const uint8_t* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }
void SetShortTextLayerRequest(uint8_t* s, const std::string& text) {
  const size_t n = std::min<size_t>(text.size(), 255);
  s[0] = static_cast<uint8_t>(n);
  std::memcpy(s + 1, text.data(), n);
}

// The position of the page: a cell below 0 (a damaged drawing) reads as 0.
int32_t PagePosition(const void* cell) { return std::max(ReadCell(cell), 0); }

LayerTextRequest& Req(void** args) { return *static_cast<LayerTextRequest*>(*args); }

// The request's fields sit unaligned in a packed record: copied out once.
struct SelectArgs {
  std::string prompt;
  bool fromMessage;
  void* position;
  int32_t* modeCell;
  bool allowEmpty;
  int32_t filterKind;
  int32_t filterMessage;
  bool returnShiftF6;
};
SelectArgs ReadArgs(const LayerTextRequest& q) {
  SelectArgs a;
  a.prompt = q.prompt.str();
  a.fromMessage = q.option != 0;
  a.position = q.position;
  a.modeCell = q.modeCell;
  a.allowEmpty = q.allowEmpty != 0;
  a.filterKind = q.filterKind;
  a.filterMessage = q.filterMessage;
  a.returnShiftF6 = q.returnShiftF6 != 0;
  return a;
}

void* PositionCell(LayerSelectRecord& r, const SelectArgs& a) { return a.position ? a.position : &r.ownPosition; }
int32_t* ModeCell(LayerSelectRecord& r, const SelectArgs& a) { return a.modeCell ? a.modeCell : &r.ownMode; }

int32_t FinishLayerRequest(LayerSelectRecord& r, void** args, uint8_t kind, lgl_addr layer, int32_t key) {
  LayerTextRequest& q = Req(args);
  q.result = kind;
  q.layer = layer;
  q.key = key;
  r.state = kSelDone;
  keyqueue_endcomment(r.comment);
  return kResultDone;
}

// The number of matching layers, bounded by the chain guard.
int32_t MatchingCount(const std::string& mask) {
  int32_t n = 0;
  ForEachLayer([&](const LyrRecord& l) {
    if (LyrMaskMatch(LyrName(l), mask)) ++n;
    return true;
  });
  return n;
}

bool PrevPage(void* cell) {
  const int32_t pos = PagePosition(cell);
  if (pos <= 0) return false;
  WriteCell(cell, std::max(pos - LyrKeysPerPage(), 0));
  return true;
}

bool NextPage(void* cell) {
  const int32_t pos = PagePosition(cell);
  if (pos + LyrKeysPerPage() >= MatchingCount(LyrMaskInForce())) return false;
  WriteCell(cell, pos + LyrKeysPerPage());
  return true;
}

// A group step works on the stored mask and puts it in force.
bool GroupStep(void* cell, bool forward) {
  std::string mask = LyrMaskText();
  if (!LyrMaskGroupStep(mask, forward)) return false;
  SetLyrMaskText(mask);
  SetLyrMaskActive(mask != kAllWildMask);
  WriteCell(cell, 0);
  LyrMaskShow();
  return true;
}

// The entity nearest the cursor on a layer that is on; its layer when one
// is found and passes the filter.
bool PickLayer(const SelectArgs& a, point at, lgl_addr& layer) {
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkLayersOn);
  EntRecord e;
  if (!ent_pick_near(e, at, m, 0, true)) return false;
  const lgl_addr found = e.layer;
  if (!lyr_filter(found, a.filterKind, a.filterMessage)) return false;
  std::string text;
  strcati(text, kShortMax, kMsgPickedLayerHead);
  text += GetLayerNameAt(found, true);
  strcati(text, kShortMax, kMsgPickedLayerTail);
  wrterr(text, true);
  layer = found;
  return true;
}

int32_t ShowLayerRequest(LayerSelectRecord& r, void** args) {
  const SelectArgs a = ReadArgs(Req(args));
  void* cell = PositionCell(r, a);
  int32_t next = kResultWait;
  switch (r.state) {
    case kSelPickA:
      lblsinit1();
      wrtmsgi(kMsgPickLayerEntity, true);
      callGetpoint(5, &r.point, 0, &next);
      return next;
    case kSelMask: {
      lblsinit1();
      wrtmsgi(kMsgMaskPrompt, true);
      SetShortTextLayerRequest(r.text, LyrMaskInForce());
      callDgetstr132(r.text, kLayerNameWidth, &r.field, &next);
      return next;
    }
    default:
      break;
  }
  Lblsinit();
  LyrKeysLabel(cell, LyrMaskInForce(), a.returnShiftF6);
  const bool name = r.state == kSelName;
  Lblseti(18, name ? kLabelPickMode : kLabelNameMode);
  lblsetti(19, kLabelMaskKey, LyrMaskActive());
  lblson1();
  if (a.fromMessage) {
    std::string text;
    strcati(text, kShortMax, kMsgLayerPromptHead);
    text += a.prompt;
    strcati(text, kShortMax,
            !name ? kMsgLayerPromptTailPick : LyrMaskActive() ? kMsgLayerPromptTailMask : kMsgLayerPromptTailNoMask);
    wrtmsg(text, true);
  } else {
    wrtmsg(a.prompt, true);
  }
  if (name) {
    r.text[0] = 0;
    callDGetstr255(r.text, 255, &r.field, &next);
    UndoSetStopPoint(GetCurrentUndoBuf());
    return next;
  }
  callGetpoint(5, &r.point, 0, &next);
  // The pick's input flag is the opposite of the scroll-keys setting.
  r.point.callFlag = r.scrollKeys ? 0 : 1;
  return next;
}

// A typed text: a layer's full name, a mask, an accepted empty entry, or
// message 131 and a beep.
int32_t NameText(LayerSelectRecord& r, void** args, const SelectArgs& a, const std::string& text) {
  const std::string trimmed = TrimBlanks(text);
  lgl_addr match = NilAddr();
  ForEachLayer([&](const LyrRecord& l) {
    if (!SameTextIgnoringCase(GetFullLayerName(l), trimmed)) return true;
    match = l.addr;
    return false;
  });
  if (!isnil(match) && lyr_filter(match, a.filterKind, a.filterMessage))
    return FinishLayerRequest(r, args, kLayerChosen, match, 0);
  if (LyrMaskSet(text)) {
    WriteCell(PositionCell(r, a), 0);
    LyrMaskShow();
    return ShowLayerRequest(r, args);
  }
  if (a.allowEmpty && text.size() <= 8 && trimmed.empty()) return FinishLayerRequest(r, args, kLayerEmptyEntry, NilAddr(), 0);
  wrterri(kMsgNoSuchLayer, true);
  platform::Beep(3);
  return ShowLayerRequest(r, args);
}

// Keys shared by name mode and pick mode B. False when the key is not one
// of them.
bool PageKey(LayerSelectRecord& r, void** args, const SelectArgs& a, int32_t key, int32_t& result) {
  void* cell = PositionCell(r, a);
  const bool scroll = !Prefs.NoScrollKeys;
  const int32_t f = FnKeyConv(key);
  const bool shiftDown = r.state == kSelPickB && IsShiftDown();
  if ((f == 16 && scroll) || key == kKeyPageUp) {
    if (key == kKeyPageUp && shiftDown) {
      ViewSteps().ZoomStep(1);
    } else if (!PrevPage(cell) && !GroupStep(cell, false)) {
      const bool returns = f == 16 || r.state == kSelPickB;
      if (returns && a.returnShiftF6) {
        result = FinishLayerRequest(r, args, kLayerKeyEnded, NilAddr(), key);
        return true;
      }
    }
    result = ShowLayerRequest(r, args);
    return true;
  }
  if ((f == 17 && scroll) || key == kKeyPageDown) {
    if (key == kKeyPageDown && shiftDown)
      ViewSteps().ZoomStep(-1);
    else if (!NextPage(cell))
      GroupStep(cell, true);
    result = ShowLayerRequest(r, args);
    return true;
  }
  if (f == 19) {
    SetLyrMaskActive(!LyrMaskActive());
    LyrMaskShow();
    result = ShowLayerRequest(r, args);
    return true;
  }
  const int32_t p = LyrKeysPerPage();
  if (f >= 1 && f <= p) {
    const lgl_addr layer = LyrKeyLayer(PagePosition(cell), f, LyrMaskInForce());
    if (!isnil(layer) && lyr_filter(layer, a.filterKind, a.filterMessage))
      result = FinishLayerRequest(r, args, kLayerChosen, layer, 0);
    else
      result = ShowLayerRequest(r, args);
    return true;
  }
  if (f >= 1 && f <= kExitKey && f != 18) {
    result = FinishLayerRequest(r, args, kLayerKeyEnded, NilAddr(), key);
    return true;
  }
  return false;
}

int32_t Pick(LayerSelectRecord& r, void** args, const SelectArgs& a, point at) {
  lgl_addr layer;
  if (PickLayer(a, at, layer)) return FinishLayerRequest(r, args, kLayerChosen, layer, 0);
  return ShowLayerRequest(r, args);
}

int32_t NameInput(LayerSelectRecord& r, void** args, const SelectArgs& a) {
  const FieldRequest answer = r.field;
  if (answer.answerKind == kAnswerText) return NameText(r, args, a, ShortTextLayerRequest(r.text));
  const int32_t key = answer.key;
  if (key == kKeyMouseClick) return Pick(r, args, a, cursor_point);
  if (FnKeyConv(key) == 18) {
    *ModeCell(r, a) = 1;
    r.state = kSelPickA;
    return ShowLayerRequest(r, args);
  }
  int32_t result = 0;
  if (PageKey(r, args, a, key, result)) return result;
  r.state = kSelNameEscape;
  r.escape.value = key;
  int32_t next = kGlobalEscapeMenu;
  callGlobalesc(key, &r.escape, &next);
  return next;
}

point RequestPointLayerRequest(const PointRequest& req) {
  point p;
  std::memcpy(&p, reinterpret_cast<const uint8_t*>(&req) + offsetof(PointRequest, point), sizeof p);
  return p;
}

int32_t PickBInput(LayerSelectRecord& r, void** args, const SelectArgs& a) {
  const PointRequest req = r.point;
  if (req.kind == 0) return Pick(r, args, a, RequestPointLayerRequest(req));
  const int32_t key = req.key;
  if (key == kKeyMouseClick) return Pick(r, args, a, cursor_point);
  if (FnKeyConv(key) == 18) {
    r.state = kSelMask;
    return ShowLayerRequest(r, args);
  }
  int32_t result = 0;
  if (PageKey(r, args, a, key, result)) return result;
  if (!r.scrollKeys) return ShowLayerRequest(r, args);
  r.state = kSelPickBEscape;
  int32_t next = kGlobalEscapeMenu;
  callGlobalesc(key, &r.escape, &next);
  return next;
}

int32_t SelectInput(LayerSelectRecord& r, void** args) {
  const SelectArgs a = ReadArgs(Req(args));
  switch (r.state) {
    case kSelName:
      return NameInput(r, args, a);
    case kSelNameEscape:
      r.state = kSelName;
      return ShowLayerRequest(r, args);
    case kSelPickBEscape:
      r.state = kSelPickB;
      return ShowLayerRequest(r, args);
    case kSelPickA: {
      const PointRequest req = r.point;
      if (req.kind == 0) return Pick(r, args, a, RequestPointLayerRequest(req));
      if (FnKeyConv(req.key) == kExitKey) {
        *ModeCell(r, a) = 0;
        r.state = kSelName;
      }
      return ShowLayerRequest(r, args);
    }
    case kSelPickB:
      return PickBInput(r, args, a);
    case kSelMask: {
      const FieldRequest answer = r.field;
      r.state = kSelPickB;
      if (answer.answerKind != kAnswerText) return ShowLayerRequest(r, args);
      const std::string text = ShortTextLayerRequest(r.text);
      if (LyrMaskSet(text)) {
        WriteCell(PositionCell(r, a), 0);
      } else if (a.allowEmpty && TrimBlanks(text).empty()) {
        return FinishLayerRequest(r, args, kLayerEmptyEntry, NilAddr(), 0);
      }
      return ShowLayerRequest(r, args);
    }
    default:
      return kResultDone;
  }
}

void SelectEnter(LayerSelectRecord& r, void** args) {
  const SelectArgs a = ReadArgs(Req(args));
  keyqueue_showcomment(r.comment);
  int32_t* mode = ModeCell(r, a);
  bool noCommandLine = Read_Ini_Bool("General", "No Command Line in Layer Menus", false);
  if (IsCtrlDown()) noCommandLine = !noCommandLine;
  if (*mode == 1) {
    r.state = kSelPickA;
  } else if (*mode == 2) {
    r.state = kSelPickB;
  } else if (noCommandLine) {
    *mode = 2;
    r.state = kSelPickB;
  } else {
    r.state = kSelName;
  }
  r.scrollKeys = Read_Ini_Bool("General", "Scroll Keys in Layer Menus", false) ? 1 : 0;
  LyrMaskNormalise();
}

}  // namespace

int32_t LyrKeysPerPage() { return Prefs.NoScrollKeys ? 17 : 15; }

lgl_addr LyrKeyLayer(int32_t position, int32_t k, const std::string& mask) {
  lgl_addr cell = lyr_first();
  LyrRecord l;
  const int32_t wanted = std::max(position, 0) + k;
  for (int32_t n = 1; n <= wanted; ++n) {
    if (!LyrMaskNext(cell, l, mask)) return NilAddr();
    if (n == wanted) return l.addr;
  }
  return NilAddr();
}

LyrKeysPage LyrKeysLabel(void* positionCell, const std::string& mask, bool returnShiftF6) {
  LyrKeysPage page;
  const int32_t p = LyrKeysPerPage();
  const int32_t count = MatchingCount(mask);
  int32_t position = PagePosition(positionCell);
  // A cell past the matching layers (a damaged drawing, or layers deleted
  // since) shows the last page there is.
  if (position >= count) position = count > 0 ? ((count - 1) / p) * p : 0;
  if (ReadCell(positionCell) != position) WriteCell(positionCell, position);
  lgl_addr cell = lyr_first();
  LyrRecord l;
  for (int32_t skipped = 0; skipped < position && LyrMaskNext(cell, l, mask);) ++skipped;
  const lgl_addr current = SavevarCurrentLayer();
  for (int32_t k = 1; k <= p; ++k) {
    if (!LyrMaskNext(cell, l, mask)) break;
    const std::string name = GetFullLayerName(l);
    int32_t style = eq_lgl_addr(l.addr, current) ? 3 : l.on ? 1 : 2;
    if (l.lock == 1) style += 10;
    lblsettf(k, name, style, name);
  }
  page.morePages = LyrMaskNext(cell, l, mask);
  std::string m = mask;
  if (!page.morePages) page.nextGroup = LyrMaskGroupStep(m, true);
  m = mask;
  if (position == 0) page.prevGroup = LyrMaskGroupStep(m, false);
  if (Prefs.NoScrollKeys) return page;
  if (page.morePages)
    Lblseti(kNextKey, kLabelNextPage);
  else if (page.nextGroup)
    Lblseti(kNextKey, kLabelNextGroup);
  if (position > 0)
    Lblseti(kPrevKey, kLabelPrevPage);
  else if (page.prevGroup)
    Lblseti(kPrevKey, kLabelPrevGroup);
  else if (returnShiftF6)
    Lblseti(kPrevKey, kLabelReturnKey);
  return page;
}

int32_t LayerSelectState(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(LayerSelectRecord);
    return kResultDone;
  }
  auto& r = *static_cast<LayerSelectRecord*>(*record);
  if (action == kActionCancel) {
    keyqueue_endcomment(r.comment);
    return kResultDone;
  }
  if (!*args) return kResultDone;
  if (action == kActionEnter) {
    SelectEnter(r, args);
    return ShowLayerRequest(r, args);
  }
  if (r.state == kSelDone) return kResultDone;
  return SelectInput(r, args);
}

int32_t LayerRequestState(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(LayerRequestRecord);
    return kResultDone;
  }
  auto& r = *static_cast<LayerRequestRecord*>(*record);
  if (action == kActionCancel || !*args) {
    keyqueue_endcomment(r.comment);
    return kResultDone;
  }
  auto& q = *static_cast<LayerRequest*>(*args);
  if (action == kActionEnter) {
    keyqueue_showcomment(r.comment);
    r.state = 1;
    const int32_t prompt = q.prompt;
    std::string text;
    if (prompt != 0)
      text = msg_get(prompt);
    else
      getmsgline(text);
    r.select = LayerTextRequest{};
    r.select.prompt.set(text);
    r.select.option = prompt != 0 ? 1 : 0;
    r.select.position = q.position;
    r.select.modeCell = q.modeCell;
    r.select.allowEmpty = q.allowEmpty;
    r.select.filterKind = q.filterKind;
    r.select.filterMessage = q.filterMessage;
    r.select.returnShiftF6 = q.returnShiftF6;
    MState().next_args = &r.select;
    return kMenuLayerSelect;
  }
  q.result = r.select.result;
  q.key = r.select.key;
  const lgl_addr chosen = r.select.layer;  // copied: the record is packed
  q.layer = chosen;
  r.state = 0;
  keyqueue_endcomment(r.comment);
  return kResultDone;
}

void RegisterLayerRequestStates() {
  RegisterStateProc(kMenuLayerRequest, &LayerRequestState);
  RegisterStateProc(kMenuLayerSelect, &LayerSelectState);
}

}  // namespace krvn
