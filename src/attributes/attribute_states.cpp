#include "attributes/attribute_states.h"

#include "attributes/drawinfo/drawing_info_dialog.h"
#include "attributes/assign/attribute_assign.h"
#include "attributes/identify/identify_command.h"
#include "attributes/links/hyperlink_menu.h"
#include "attributes/symfields/symbol_fields.h"
#include "commands/active_drawing.h"
#include "commands/dialog_commands.h"
#include "commands/state_machine.h"

namespace krvn {

namespace {

constexpr int32_t kCmdDrawingInfo = 34;

int32_t DrawingInfoCommand(DialogCommandRecord& r) {
  r.command = 0;
  if (!ActiveAddrSpace()) return kResultDone;
  TfMemo memo;
  memo.Execute();
  return kResultDone;
}

}  // namespace

void RegisterAttributeCommands() {
  RegisterIdentifyStates();
  RegisterAttribAssignStates();
  RegisterSymbolFieldStates();
  RegisterHyperlinkStates();
  AddDialogCommands(kCmdDrawingInfo, kCmdDrawingInfo, {&DrawingInfoCommand});
}

}  // namespace krvn
