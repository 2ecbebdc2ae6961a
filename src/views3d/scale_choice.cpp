#include "views3d/scale_choice.h"

#include <cmath>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/request_functions.h"
#include "commands/state_machine.h"
#include "commands/status_readouts.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "database/upcalls.h"
#include "display/redraw.h"
#include "views3d/view_projection.h"
#include "views3d/view_steps.h"

namespace krvn {

namespace {

constexpr int32_t kScaleExitKey = 20;
// The drawing changed in its view: redraw it whole.
constexpr int32_t kChangedViewScale = 96;

template <typename R>
R& Own(void** record) {
  return *static_cast<R*>(*record);
}

ScaleChoiceArgs* ArgsOf(void** args) { return args ? static_cast<ScaleChoiceArgs*>(*args) : nullptr; }

int32_t ChoiceShow(ScaleChoiceRecord& r) {
  r.state = 1;
  Lblsinit();
  const int32_t n = ScaleEntriesInUse();
  for (int32_t k = 1; k <= n; ++k) Lblset(k, ScaleEntryName(k), "");
  Lblseti(kScaleExitKey, kLabelScaleExit);
  lblson1();
  wrtmsgi(kMsgChooseScale, true);
  int32_t next = 0;
  callGetchar(&r.key, &next);
  return next;
}

int32_t ToScaleAsk(ToScaleRecord& r) {
  wrtlvli(kLabelToScaleLevel);
  r.choice.scale = &r.chosen;
  r.choice.cancelled = 0;
  int32_t next = 0;
  BeginRequest(kMenuScaleChoice, &r.choice, &next);
  return next;
}

int32_t ToScaleEnd(ToScaleRecord& r) {
  r.state = 0;
  if (r.changed) ViewHistoryPush(r.entryIndex, r.entryY, r.entryX, r.entryScale);
  return kResultDone;
}

// Zooms about the window centre to entry k of the list.
void ToScaleApply(ToScaleRecord& r, int32_t k) {
  if (k == ScaleTable.currentIndex || !view_entryvalid(k)) return;
  r.changed = 1;
  const double s0 = ScaleTable.currentFactor;
  r.lastScale = s0;
  dwg_redraw(0, false, true);
  const double s = ScaleEntryFactor(k);
  ScaleTable.currentIndex = k;
  ScaleTable.currentFactor = s;
  // Without a usable scale before, the old centre is unknown: the corner stays.
  if (UsableViewScale(s0)) {
    const double shift = 1 / s0 - 1 / s;
    ScaleTable.cornerX += shift * view_areawidth() / 2;
    ScaleTable.cornerY += shift * view_areaheight() / 2;
  }
  ApplyScaleTableView();
  wrtscl();
  Shell().SetDrawingChanged(kChangedViewScale);
  LayerSymbolWindows().SymbolBrowserRefresh();
}

}  // namespace

int32_t ScaleChoiceState(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(ScaleChoiceRecord));
    return kResultDone;
  }
  auto& r = Own<ScaleChoiceRecord>(record);
  ScaleChoiceArgs* a = ArgsOf(args);
  if (action == kActionCancel) {
    r.state = 0;
    if (a) a->cancelled = 1;
    return kResultDone;
  }
  if (action == kActionEnter) return ChoiceShow(r);
  const int32_t k = FnKeyConv(r.key);
  if (k >= 1 && k <= ScaleEntriesInUse()) {
    if (a) {
      if (a->scale) *a->scale = k;
      a->cancelled = 0;
    }
    r.state = 0;
    return kResultDone;
  }
  // Escape leaves the list as the exit key does.
  if (k == kScaleExitKey || r.key == kKeyEscape) {
    if (a) a->cancelled = 1;
    r.state = 0;
    return kResultDone;
  }
  return ChoiceShow(r);
}

int32_t ToScaleCommand(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(ToScaleRecord));
    return kResultDone;
  }
  auto& r = Own<ToScaleRecord>(record);
  if (action == kActionCancel) return ToScaleEnd(r);
  if (action == kActionEnter) {
    r.state = 1;
    r.entryScale = ScaleTable.currentFactor;
    r.entryIndex = ScaleTable.currentIndex;
    r.entryX = ScaleTable.cornerX;
    r.entryY = ScaleTable.cornerY;
    r.changed = 0;
    return ToScaleAsk(r);
  }
  if (r.choice.cancelled || r.state != 1) return ToScaleEnd(r);
  ToScaleApply(r, r.chosen);
  return ToScaleAsk(r);
}

void RegisterScaleChoiceStates() {
  RegisterStateProc(kMenuScaleChoice, &ScaleChoiceState);
  RegisterStateProc(kMenuToScale, &ToScaleCommand);
}

}  // namespace krvn
