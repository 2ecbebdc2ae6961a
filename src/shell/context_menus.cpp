#include "shell/context_menus.h"

#include "shell/menu_items.h"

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

void TMenuItemClass::CrcMenuPopup() {}
void TMenuItemClass::BuildNoEntityMenu() {}
void TMenuItemClass::BuildEntityMenu(const CrcEntityInfo&) {}

}  // namespace krvn
