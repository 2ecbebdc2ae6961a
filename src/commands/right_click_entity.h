// The entity a Ctrl+right click picked: the drawing window's popup fills it
// and every context action and a macro library's export read it, so it is
// kept with the command machine rather than with the popup.
#pragma once

#include "core/lgl_addr.h"
#include "database/entity_record.h"

namespace krvn {

// The right-click entity record and its address; the plot-layout popup
// stores its layout's address in the same place.
EntRecord& RightClickEntity();
lgl_addr& RightClickAddress();

// Export for macro libraries: the address of the right-click entity.
void ctrlRightClickEntAddr(lgl_addr* out);
// Puts ctrlRightClickEntAddr into the export registry.
void RegisterContextMenuExports();

}  // namespace krvn
