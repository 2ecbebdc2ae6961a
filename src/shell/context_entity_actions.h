// The actions of the entity popup's items on entities, texts and links.
#pragma once

#include <string>

#include "shell/menu_items.h"

namespace krvn {

// The handler of an entity popup item by its component name; empty when the
// name is not one of these actions.
MenuHandler EntityContextHandler(const std::string& name);

}  // namespace krvn
