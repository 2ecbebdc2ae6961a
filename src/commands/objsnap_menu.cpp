#include "commands/objsnap_menu.h"

#include <cmath>
#include <string>

#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/snap_settings.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "display/redraw.h"

namespace krvn {

namespace {

constexpr int32_t kLevelObjSnap = 433;
constexpr int32_t kLevelObjSnap2 = 1366;
constexpr int32_t kPromptKey = 1002;
constexpr int32_t kPromptCount = 1001;
constexpr int32_t kPromptAperture = 188;
constexpr int32_t kPromptDistance = 4992;

constexpr int32_t kLabelNearest = 421;
constexpr int32_t kLabelDivision = 432;
constexpr int32_t kLabelPage2First = 630;
constexpr int32_t kLabelPage2Second = 631;
constexpr int32_t kLabelQuick = 429;
constexpr int32_t kLabelSelSet = 622;

// Page 1's function keys F1..F10: the bit each flips and its label.
struct SnapKey {
  int32_t bit;
  int32_t label;
};
constexpr SnapKey kPage1[10] = {{0, 421}, {1, 422},  {2, 423}, {11, 432}, {3, 424},
                                {5, 425}, {6, 426}, {8, 427}, {9, 428},  {12, 1112}};

int32_t RawKey(int32_t code) {
  if (code >= kKeyF1 && code <= kKeyF1 + 9) return code - kKeyF1 + 1;
  if (code >= kKeyShiftF1 && code <= kKeyShiftF1 + 9) return code - kKeyShiftF1 + 11;
  return 0;
}

bool BitSet(int32_t bit) { return (SavevarSnapModes() >> bit) & 1; }

void FlipByte(bool (*get)(), void (*set)(bool), int32_t on, int32_t off) {
  bool v = get();
  msgtoggle(v, on, off);
  set(v);
}

void Page1Key(ObjSnapRecord& r, int32_t key) {
  if (key >= 1 && key <= 10) {
    const SnapKey k = kPage1[key - 1];
    snap_bit_flip(k.bit);
    if (k.bit == 11 && BitSet(11))
      r.sub = kObjSnapCount;
    else
      snap_bit_msg(k.bit, k.label);
    return;
  }
  switch (key) {
    case 11: {
      FlipByte(&SavevarSnapOffsetOn, &SetSavevarSnapOffsetOn, 4993, 4994);
      const double d = SavevarSnapOffset();
      if (SavevarSnapOffsetOn() && !(std::fabs(d) >= 1e-12)) r.sub = kObjSnapDistance;
      return;
    }
    case 12:
      SetSavevarSnapModes(0);
      SetSavevarSnapOffsetOn(false);
      return;
    case 13: FlipByte(&SavevarSnapOnScreen, &SetSavevarSnapOnScreen, 5011, 5012); return;
    case 14: r.sub = kObjSnapAperture; return;
    case 15: r.sub = kObjSnapDistance; return;
    case 16: r.sub = kObjSnapPage2; return;
    case 17: FlipByte(&SavevarSnapSwitch1315, &SetSavevarSnapSwitch1315, 1511, 1512); return;
    case 18:
      FlipByte(&SavevarSnapHatchLines, &SetSavevarSnapHatchLines, 204, 205);
      if (SavevarSnapHatchLines() && !SavevarHatchShown()) pen1_redraw();
      return;
    case 19: SetSavevarPickMarker(!SavevarPickMarker()); return;
    case 20: r.sub = kObjSnapDone; return;
    default: return;
  }
}

void Page2Key(ObjSnapRecord& r, int32_t key) {
  switch (key) {
    case 1: {
      bool v = SnapSwitches.fast_symbol != 0;
      msgtoggle(v, 1536, 1537);
      SnapSwitches.fast_symbol = v ? 1 : 0;
      return;
    }
    case 2: ToggleFlagMsg(SnapSwitches.fast_3d, 484, 485); return;
    case 3:
      snap_bit_flip(10);
      snap_bit_msg(10, kLabelQuick);
      return;
    case 4:
      snap_bit_flip(15);
      snap_bit_msg(15, kLabelSelSet);
      return;
    case 20: r.sub = kObjSnapPage1; return;
    default: return;
  }
}

void Page1Labels() {
  Lblsinit();
  for (int32_t key = 1; key <= 10; ++key) snap_key_label(key, kPage1[key - 1].bit, kPage1[key - 1].label);
  lblsetti(11, 1367, SavevarSnapOffsetOn());
  Lblseti(12, 430);
  lblsetti(13, 1389, SavevarSnapOnScreen());
  Lblseti(14, 72);
  Lblseti(15, 1368);
  Lblseti(16, 1366);
  lblsetti(17, -222, SavevarSnapSwitch1315());
  lblsetti(18, 77, SavevarSnapHatchLines());
  lblsetti(19, 601, SavevarPickMarker());
}

void Page2Labels() {
  Lblsinit();
  lblsetti(1, kLabelPage2First, SnapSwitches.fast_symbol != 0);
  lblsetti(2, kLabelPage2Second, SnapSwitches.fast_3d != 0);
  snap_key_label(3, 10, kLabelQuick);
  snap_key_label(4, 15, kLabelSelSet);
}

int32_t ShowObjsnapMenu(ObjSnapRecord& r) {
  int32_t next = kResultDone;
  switch (r.sub) {
    case kObjSnapPage1:
      Page1Labels();
      lblson1();
      wrtlvli(kLevelObjSnap);
      wrtmsgi(kPromptKey, true);
      callGetesc(0, &r.request.key, &next);
      return next;
    case kObjSnapCount:
      r.count = SavevarSnapCount();
      wrtlvli(kLevelObjSnap);
      callGetint(kPromptCount, &r.count, 10, 0, &r.request.integer, &next);
      return next;
    case kObjSnapAperture:
      wrtlvli(kLevelObjSnap);
      r.aperture = SavevarPickBoxHalfSize();
      callGetint(kPromptAperture, &r.aperture, 10, 0, &r.request.integer, &next);
      return next;
    case kObjSnapPage2:
      wrtlvli(kLevelObjSnap2);
      Page2Labels();
      lblson1();
      wrtmsgi(kPromptKey, true);
      callGetesc(0, &r.request.key, &next);
      return next;
    case kObjSnapDistance:
      wrtlvli(kLevelObjSnap);
      r.distance = SavevarSnapOffset();
      callGetDis(kPromptDistance, &r.distance, 0, &r.request.distance, &next);
      return next;
    default:
      return kResultDone;
  }
}

void ContinueObjsnapMenu(ObjSnapRecord& r) {
  switch (r.sub) {
    case kObjSnapPage1: Page1Key(r, RawKey(r.request.key.KeyCode)); return;
    case kObjSnapPage2: Page2Key(r, RawKey(r.request.key.KeyCode)); return;
    case kObjSnapCount:
      snap_bit_msg(11, kLabelDivision);
      if (r.count > 0) {
        SetSavevarSnapCount(r.count);
        r.sub = kObjSnapPage1;
      }
      return;
    case kObjSnapAperture:
      SetSavevarPickBoxHalfSize(r.aperture <= 0 ? 1 : r.aperture);
      r.sub = kObjSnapPage1;
      return;
    case kObjSnapDistance:
      if (std::isfinite(r.distance)) SetSavevarSnapOffset(r.distance);
      r.sub = kObjSnapPage1;
      return;
    default:
      r.sub = kObjSnapDone;
      return;
  }
}

}  // namespace

void snap_key_label(int32_t key, int32_t bit, int32_t label) { lblsetti(key, label, BitSet(bit)); }

void snap_bit_flip(int32_t bit) { SetSavevarSnapModes(SavevarSnapModes() ^ (1 << bit)); }

void snap_bit_msg(int32_t bit, int32_t label) {
  std::string caption = lbl_caption(label);
  while (!caption.empty() && caption.back() == ' ') caption.pop_back();
  wrterr("\"" + caption + "\"" + msg_get(BitSet(bit) ? kMsgSnapBitOn : kMsgSnapBitOff), true);
}

void pen1_redraw() {
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkLayersOn);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); ent_get(e, a, false);) {
    ent_next(a, e, m);
    if (e.pen == 1) {
      SetSavevarHatchShown(true);
      ent_draw_dl(e, 1, true);
    }
    if (brkchk() != 0) break;
  }
}

bool objsnap_refresh_keys() {
  const std::string first = lbl_caption_get(1);
  if (first == lbl_caption(kLabelNearest)) {
    for (int32_t key = 1; key <= 10; ++key) snap_key_label(key, kPage1[key - 1].bit, kPage1[key - 1].label);
    lblsetti(13, 1389, SavevarSnapOnScreen());
    lblsetti(17, -222, SavevarSnapSwitch1315());
    lblsetti(18, 77, SavevarSnapHatchLines());
    lblsetti(19, 601, SavevarPickMarker());
    return true;
  }
  if (first == lbl_caption(kLabelPage2First)) {
    lblsetti(1, kLabelPage2First, SnapSwitches.fast_symbol != 0);
    lblsetti(2, kLabelPage2Second, SnapSwitches.fast_3d != 0);
    snap_key_label(3, 10, kLabelQuick);
    snap_key_label(4, 15, kLabelSelSet);
    return true;
  }
  return false;
}

int32_t objsnap_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = sizeof(ObjSnapRecord);
    return kResultDone;
  }
  auto& r = *static_cast<ObjSnapRecord*>(*record);
  if (action == kActionEnter) {
    r.sub = kObjSnapPage1;
  } else if (action == kActionCancel) {
    r.sub = kObjSnapDone;
  } else {
    ContinueObjsnapMenu(r);
  }
  return ShowObjsnapMenu(r);
}

void RegisterObjSnapMenu() { RegisterStateProc(kMenuObjSnap, &objsnap_state); }

}  // namespace krvn
