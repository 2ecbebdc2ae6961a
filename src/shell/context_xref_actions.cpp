#include "shell/context_xref_actions.h"

namespace krvn {

MenuHandler XrefContextHandler(const std::string&) { return {}; }

}  // namespace krvn
