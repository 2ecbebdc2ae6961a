// The drawing window's entity popup: built afresh at every Ctrl+right click
// from the entity under the cursor, which stays the right-click entity until
// the next popup and which every context action works on.
#pragma once

#include "database/entity_record.h"

namespace krvn {

// What the entity popup is built from.
struct CrcEntityInfo {
  const EntRecord* entity = nullptr;
};

// The right-click entity record and its address; the plot-layout popup
// stores its layout's address in the same place.
EntRecord& RightClickEntity();
lgl_addr& RightClickAddress();

// Export for macro libraries: the address of the right-click entity.
void ctrlRightClickEntAddr(lgl_addr* out);

}  // namespace krvn
