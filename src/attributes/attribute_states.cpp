#include "attributes/attribute_states.h"

#include "attributes/assign/attribute_assign.h"
#include "attributes/identify/identify_command.h"
#include "attributes/links/hyperlink_menu.h"
#include "attributes/symfields/symbol_fields.h"

namespace krvn {

void RegisterAttributeCommands() {
  RegisterIdentifyStates();
  RegisterAttribAssignStates();
  RegisterSymbolFieldStates();
  RegisterHyperlinkStates();
}

}  // namespace krvn
