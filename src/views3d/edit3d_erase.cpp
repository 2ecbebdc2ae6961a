#include "views3d/edit3d_erase.h"

#include <cstring>

#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "commands/shared_ops.h"
#include "commands/state_machine.h"
#include "core/message_lines.h"
#include "display/redraw.h"
#include "views3d/edit3d_common.h"

namespace krvn {

namespace {

enum : int32_t { kEraseDone = 0, kEraseSelect = 1, kEraseView = 2, kEraseExclude = 3 };

int32_t ShowErase(Erase3DRecord& r) {
  int32_t next = kResultDone;
  switch (r.state) {
    case kEraseSelect:
      wrtlvli(32);
      Lblsinit();
      lblsetti(7, 1591, r.excluding != 0);
      Lblseti(19, -49);
      Lblseti(20, 233);
      callSelEntsMsg(-155, &r.mode, r.fence, &r.request.sel, &next);
      return next;
    case kEraseView: SetNextMenu(kMenuViewer3D, &next); return next;
    case kEraseExclude: return ShowExclude(r.mode, r.fence, &r.request.sel);
    default:
      LeaveEdit3D();
      r.state = kEraseDone;
      return kResultDone;
  }
}

void EraseKey(Erase3DRecord& r, int32_t key) {
  switch (FnKeyConv(key)) {
    case 7: ToggleExclude(r.excluding, r.state, r.excludeReturn, kEraseExclude); break;
    case 19: r.state = kEraseView; break;
    case kExitKey: r.state = kEraseDone; break;
    default: break;
  }
}

}  // namespace

int32_t Erase3DOperation(ModeRecord& mode, bool excluding) {
  ssClear(kSetErase3D);
  WalkSelection3D(mode, false, excluding, false, [](EntRecord& e) {
    ssAdd(kSetErase3D, e);
    return true;
  });
  ModeRecord set;
  mode_init(set);
  mode_ss(set, kSetErase3D);
  const int32_t n = EraseByMode(set, true, true, false);
  ssClear(kSetErase3D);
  ShowBusyCursor(false);
  AfterOperation3D(excluding);
  return n;
}

int32_t edit3d_erase(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = sizeof(Erase3DRecord);
    return kResultDone;
  }
  auto& r = OwnRecord<Erase3DRecord>(record);
  if (action == kActionEnter) {
    std::memset(&r, 0, sizeof r);
    r.state = kEraseSelect;
    return ShowErase(r);
  }
  if (action == kActionCancel) {
    LeaveEdit3D();
    r.state = kEraseDone;
    return kResultDone;
  }
  switch (r.state) {
    case kEraseSelect:
      if (r.request.sel.result == 0)
        Erase3DOperation(r.mode, r.excluding != 0);
      else
        EraseKey(r, r.request.sel.key);
      break;
    case kEraseView: r.state = kEraseSelect; break;
    case kEraseExclude: ContinueExclude(r.request.sel, r.mode, r.state, r.excludeReturn); break;
    default: r.state = kEraseDone; break;
  }
  return ShowErase(r);
}

}  // namespace krvn
