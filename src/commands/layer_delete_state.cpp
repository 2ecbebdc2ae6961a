#include "commands/layer_delete_state.h"

#include <cstring>
#include <string>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/layer_menus.h"
#include "commands/layer_request.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "layers_symbols/layer_delete.h"
#include "layers_symbols/layer_select.h"

namespace krvn {

namespace {

constexpr int32_t kMsgDeleteCaption = 636;
constexpr int32_t kMsgChooseLayer = 1560;
constexpr int32_t kMsgConfirmHead = 1561;
constexpr int32_t kMsgConfirmTail = 678;
constexpr int32_t kMsgDeletingHead = 1563;
constexpr int32_t kMsgDeletingTail = 1564;
constexpr size_t kNameShown = 81;

bool IsCurrent(lgl_addr a) { return eq_lgl_addr(a, SavevarCurrentLayer()); }

// Stage 1: the chosen layer. Returns false when the command ends.
bool Chosen(DeleteLayerRecord& r) {
  const LayerRequest q = r.layer;
  if (q.result == kLayerKeyEnded) return FnKeyConv(q.key) != kExitKey;
  if (q.result != kLayerChosen) return true;
  const lgl_addr chosen = q.layer;  // copied: the request is packed
  if (IsCurrent(chosen)) {
    wrterri(kMsgCurrentLayerKept, true);
  } else if (!lyr_writable(chosen, ActiveAddrSpace())) {
    wrterri(kMsgLayerLocked, true);
  } else {
    r.chosen = chosen;
    r.stage = 2;
  }
  return true;
}

void Confirmed(DeleteLayerRecord& r) {
  r.stage = 1;
  if (r.answer.answer != 1) return;
  if (IsCurrent(r.chosen)) {
    wrterri(kMsgCurrentLayerKept, true);
    return;
  }
  LyrRecord l;
  if (!lyr_get(r.chosen, l)) return;
  std::string text;
  strcati(text, kShortMax, kMsgDeletingHead);
  text += GetFullLayerName(l);
  strcati(text, kShortMax, kMsgDeletingTail);
  wrterr(text, true);
  if (l.on && SvLayerRedraw()) DrawLayerEntities(l.addr, false);
  lgl_addr at = r.chosen;
  lyr_delete(at);
}

int32_t Show(DeleteLayerRecord& r) {
  int32_t next = kResultWait;
  wrtlvli(kMsgDeleteCaption);
  if (r.stage == 2) {
    std::string text;
    strcati(text, kShortMax, kMsgConfirmHead);
    text += GetLayerNameAt(r.chosen, true).substr(0, kNameShown);
    strcati(text, kShortMax, kMsgConfirmTail);
    wrtmsg(text, true);
    r.answer.answer = 0;
    callAnswer(0, &r.answer, &next);
    return next;
  }
  callGetLyr(kMsgChooseLayer, &r.position, &r.mode, &r.layer, &next);
  return next;
}

}  // namespace

void callLyrDelete(lgl_addr* layer, int32_t* next) { BeginRequest(kMenuDeleteLayerAt, layer, next); }

int32_t DeleteLayerState(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = sizeof(DeleteLayerRecord);
    return kResultDone;
  }
  auto& r = *static_cast<DeleteLayerRecord*>(*record);
  if (action == kActionCancel) return kResultDone;
  if (action == kActionEnter) {
    r.position = 0;
    r.mode = 0;
    if (numlayer() <= 1) {
      wrterri(kMsgOnlyLayer, true);
      return kResultDone;
    }
    r.stage = 1;
    LyrMaskShow();
  } else if (r.stage == 1) {
    if (!Chosen(r)) return kResultDone;
  } else if (r.stage == 2) {
    Confirmed(r);
  }
  return Show(r);
}

int32_t DeleteLayerAtState(int32_t /*menu*/, uint8_t action, void** /*record*/, void** args) {
  if (action == kActionSize) {
    MState().local_size = 4;
    return kResultDone;
  }
  if (action != kActionEnter || !args || !*args) return kResultDone;
  lgl_addr at;
  std::memcpy(&at, *args, sizeof at);
  if (!isnil(at) && !IsCurrent(at)) lyr_delete(at);
  return kResultDone;
}

void RegisterLayerDeleteStates() {
  RegisterStateProc(kMenuDeleteLayer, &DeleteLayerState);
  RegisterStateProc(kMenuDeleteLayerAt, &DeleteLayerAtState);
}

}  // namespace krvn
