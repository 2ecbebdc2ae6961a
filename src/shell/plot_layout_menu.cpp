#include "shell/plot_layout_menu.h"

#include "shell/menu_items.h"

namespace krvn {

void TMenuItemClass::PltMenuPopup() {}

}  // namespace krvn
