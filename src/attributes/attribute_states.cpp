#include "attributes/attribute_states.h"

#include "attributes/drawinfo/drawing_info_dialog.h"
#include "attributes/assign/attribute_assign.h"
#include "attributes/identify/identify_command.h"
#include "attributes/links/hyperlink_menu.h"
#include "attributes/symfields/symbol_fields.h"
#include "commands/active_drawing.h"
#include "commands/dialog_commands.h"
#include "commands/state_machine.h"
#include "database/upcalls.h"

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

// The fields editor and the assignment of a placed symbol's values, for the
// symbol commands of the command machine.
class SymbolAttributeHooks : public AttributeHooks {
 public:
  bool EditSymbolFields(SymRec& sym) override { return krvn::EditSymbolFields(sym); }
  void SymbolPlaced(EntRecord& instance, SymRec& sym, uint8_t& question) override {
    AssignSymbolAttributes(instance, sym, false, nullptr, question);
  }
};
SymbolAttributeHooks g_attributeHooks;

}  // namespace

void RegisterAttributeCommands() {
  // Installed with the commands: the symbol commands that use them are
  // registered with them, in the program and in the tests alike.
  SetAttributeHooks(&g_attributeHooks);
  RegisterIdentifyStates();
  RegisterAttribAssignStates();
  RegisterSymbolFieldStates();
  RegisterHyperlinkStates();
  AddDialogCommands(kCmdDrawingInfo, kCmdDrawingInfo, {&DrawingInfoCommand});
}

}  // namespace krvn
