// The actions of the entity popup's items on external references, the
// reference clips toggle and the update or undo of every hidden-line symbol.
#pragma once

#include <string>

#include "shell/menu_items.h"

namespace krvn {

// The handler of a popup or main-menu item by its component name; empty when
// the name is not one of these actions.
MenuHandler XrefContextHandler(const std::string& name);

}  // namespace krvn
