#include "shading/deferred_shade_states.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "commands/function_labels.h"
#include "commands/state_machine.h"
#include "core/message_lines.h"
#include "database/iteration_modes.h"
#include "database/upcalls.h"
#include "shading/quick_shade.h"
#include "views3d/model_menus.h"

namespace krvn {

namespace {

template <typename R>
R& Own(void** record) {
  return *static_cast<R*>(*record);
}

constexpr int32_t kMsgShading = -771;

void ClearLabels() {
  Lblsinit();
  lblson1();
}

// The caller's argument block is followed by a byte that stays set while
// the deferred work is pending (the macro adapter hands it on as its
// result); the work clears it as it starts.
void ClearCallerBusy(void** args, size_t blockSize) {
  if (args && *args) static_cast<uint8_t*>(*args)[blockSize] = 0;
}

int32_t ShadeViewState(int32_t, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(DeferredShade1074Record);
    return kResultDone;
  }
  auto& r = Own<DeferredShade1074Record>(record);
  if (action == kActionEnter) {
    if (args && *args) std::memcpy(&r.request, *args, sizeof r.request);
    r.flag = 1;
    return kResultAgain;
  }
  if (action != kActionContinue || r.flag == 0) return kResultDone;
  r.flag = 0;
  ClearCallerBusy(args, sizeof(Sub1074Request));
  Display().ShowBusyCursor(true);
  ClearLabels();
  wrtmsgi(kMsgShading, true);
  int32_t status = kQsStartFailed;
  if (QsDriverOpen()) {
    status = kQsViewFailed;
    if (QsDriverBeginFrame()) status = QsDriverClose() ? kQsStarted : kQsViewFailed;
  }
  SetQsStatus(status);
  ModeRecord mode;
  std::memcpy(&mode, &r.request.mode, sizeof mode);
  QuickShadeRun(mode, r.request.k1, r.request.k2, r.request.b1, r.request.b2);
  Display().ShowBusyCursor(false);
  return kResultDone;
}

int32_t ShadeEntityState(int32_t, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(DeferredShadeEntityRecord);
    return kResultDone;
  }
  auto& r = Own<DeferredShadeEntityRecord>(record);
  if (action == kActionEnter) {
    if (args && *args) std::memcpy(&r.ent, *args, sizeof r.ent + sizeof r.first + sizeof r.second);
    r.flag = 1;
    return kResultAgain;
  }
  if (action != kActionContinue || r.flag == 0) return kResultDone;
  r.flag = 0;
  ClearCallerBusy(args, sizeof r.ent + sizeof r.first + sizeof r.second);
  ClearLabels();
  wrtmsgi(kMsgShading, true);
  QuickShadeEntity(r.ent, r.first, r.second);
  return kResultDone;
}

int32_t ShadeNoStepState(int32_t, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(DeferredShadeNoStepRecord);
    return kResultDone;
  }
  auto& r = Own<DeferredShadeNoStepRecord>(record);
  if (action == kActionEnter) {
    r.flag = 1;
    return kResultAgain;
  }
  if (action != kActionContinue || r.flag == 0) return kResultDone;
  r.flag = 0;
  ClearCallerBusy(args, sizeof r.k1 + sizeof r.k2);
  ClearLabels();
  QuickShadeNoStep();
  return kResultDone;
}

}  // namespace

void RegisterDeferredShadeStates() {
  RegisterStateProc(kMenuShadeView, &ShadeViewState);
  RegisterStateProc(kMenuShadeEntity, &ShadeEntityState);
  RegisterStateProc(kMenuShadeNoStep, &ShadeNoStepState);
  RegisterStateProc(kMenuShadeEntity2, &ShadeEntityState);
}

}  // namespace krvn
