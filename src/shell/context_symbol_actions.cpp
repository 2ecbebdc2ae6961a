#include "shell/context_symbol_actions.h"

namespace krvn {

MenuHandler SymbolContextHandler(const std::string&) { return {}; }

}  // namespace krvn
