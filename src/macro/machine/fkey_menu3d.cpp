#include "macro/machine/fkey_menu3d.h"

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/modelling_settings.h"
#include "views3d/model_menus.h"

namespace krvn {

namespace {

constexpr int32_t kCaption = -163;
constexpr int32_t kPromptView = 754;
constexpr int32_t kPromptPlan = 413;

// Function keys 1 to 20 (Shift+F1 is 11): the label and the command.
struct Fkey3DRow {
  int32_t key;
  int32_t label;
  int32_t menu;
};
constexpr Fkey3DRow kFkey3DRows[] = {
    {1, 22, 1027},  {2, 24, 1028},  {3, 26, 1029},  {4, 28, 1044},  {5, 29, 1045},
    {6, 10, 1030},  {7, 32, 1026},  {8, 282, 1031}, {9, -496, 1032}, {11, 21, 519},
    {12, 240, 533}, {13, 2, 1024},  {15, -1, 1033}, {19, -49, 1001},
};

int32_t ShowFkey3DMenu(FkeyMenu3DRecord& r) {
  r.selection = kFkey3DShowing;
  wrtlvli(kCaption);
  Lblsinit();
  for (const Fkey3DRow& row : kFkey3DRows) Lblseti(row.key, row.label);
  lblson1();
  ShowMsgNo(SvViewMode() != 0 ? kPromptView : kPromptPlan);
  int32_t next = kResultDone;
  callGetesc(0, &r.request, &next);
  return next;
}

int32_t LeaveFkey3DMenu(FkeyMenu3DRecord& r) {
  r.selection = 0;
  SetEdit3DMenuActive(false);
  return kResultDone;
}

}  // namespace

int32_t fkey_menu3d_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(FkeyMenu3DRecord));
    return kResultDone;
  }
  auto& r = *static_cast<FkeyMenu3DRecord*>(*record);
  if (action == kActionCancel) return LeaveFkey3DMenu(r);
  if (action == kActionEnter) {
    SetEdit3DMenuActive(true);
    for (size_t at : kSvEdit3DResets) Sv.Set<uint8_t>(at, 0);
    return ShowFkey3DMenu(r);
  }
  // A command chosen here has ended: the keys again.
  if (r.selection != kFkey3DShowing) return ShowFkey3DMenu(r);
  const int32_t key = FnKeyConv(r.request.KeyCode);
  if (key == kExitKey) return LeaveFkey3DMenu(r);
  for (const Fkey3DRow& row : kFkey3DRows) {
    if (row.key != key) continue;
    r.selection = row.menu;
    int32_t next = kResultDone;
    MState().next_args = nullptr;
    SetNextMenu(row.menu, &next);
    return next;
  }
  return ShowFkey3DMenu(r);
}

}  // namespace krvn
