// The actions of the entity popup's items on symbol instances and external
// references, its clip toggles and the save of the instanced symbols.
#pragma once

#include <string>

#include "shell/menu_items.h"

namespace krvn {

// The handler of a popup item by its component name; empty when the name is
// not one of these actions.
MenuHandler SymbolContextHandler(const std::string& name);

}  // namespace krvn
