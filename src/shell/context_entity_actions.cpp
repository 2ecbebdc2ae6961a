#include "shell/context_entity_actions.h"

namespace krvn {

MenuHandler EntityContextHandler(const std::string&) { return {}; }

}  // namespace krvn
