// What the drawing holds for the symbols that objects (doors, windows) name
// by their symbol file.
#pragma once

#include <string_view>

#include "database/address_space.h"

namespace krvn {

// Whether the space holds a symbol named as the file is, without its folder
// and extension, or else whether the symbol-file search finds the file.
bool SymbolDefined(std::string_view fileName, TKVAddrSpace* space);

}  // namespace krvn
