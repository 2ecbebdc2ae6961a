// The clipboard's content as a new named symbol of the drawing, for the
// placement command. The clip's own store (the clip symbol's name +
// ".clipbook") is copied into a symbol file that the program names itself,
// beside the store, and loaded from there under the name the user typed;
// that file, and only that file, is deleted afterwards. A file the user has
// under the typed name is never written or deleted.
#pragma once

#include <string>

#include "layers_symbols/symbol_table.h"

namespace krvn {

inline constexpr int32_t kMsgClipSymbolName = 5511;
inline constexpr int32_t kMsgClipSymbolNameTaken = 5512;

enum class ClipSymbolResult { Made, NameTaken, Failed };

// Whether the clip's store is there to be made into a symbol. (The program
// has no clipboard of its own yet: the store is the clip's whole content.)
bool ClipboardSymbolPending(const SymRec& clip);
// The name proposed for the new symbol: the date and time as
// "ddmmyyhhmmsszzz".
std::string ClipSymbolDefaultName();
// Makes the symbol of the typed name from the clip; NameTaken (nothing
// made) when the drawing holds a symbol of that name.
ClipSymbolResult SymbolFromClipboard(const SymRec& clip, const std::string& typedName, SymRec& out);

}  // namespace krvn
