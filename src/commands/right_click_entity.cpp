#include "commands/right_click_entity.h"

#include "core/global_state.h"
#include "database/export_registry.h"

namespace krvn {

EntRecord& RightClickEntity() {
  static EntRecord e{};
  return e;
}

lgl_addr& RightClickAddress() {
  static lgl_addr a{};
  return a;
}

void ctrlRightClickEntAddr(lgl_addr* out) {
  if (out) *out = RightClickAddress();
}

void RegisterContextMenuExports() {
  KRVN_REGISTER_EXPORT("ctrlRightClickEntAddr", &ctrlRightClickEntAddr, "void ctrlRightClickEntAddr(lgl_addr* out)");
}

namespace {

void ResetRightClickEntity() {
  RightClickEntity() = EntRecord{};
  RightClickAddress() = lgl_addr{};
}
KRVN_GLOBAL_RESET(&ResetRightClickEntity);

}  // namespace

}  // namespace krvn
