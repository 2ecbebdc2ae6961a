// Editing the symbol a symbol file holds, asked for by the symbol browser's
// cells and by a symbol file handed to the program.
#pragma once

#include <string>

namespace krvn {

// The symbol of that name opened in a window of its own, brought in from
// the symbol file first when the drawing lacks it. False when it is neither
// in the drawing nor readable from the file.
bool EditSymbolOfFile(const std::string& name, const std::string& file);

}  // namespace krvn
