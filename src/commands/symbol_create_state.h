// Menu 409: the one-shot creation of a symbol from the entities of an
// iteration mode, for the commands that make or refill symbols. It runs the
// creation with the fields of its request and ends at once.
#pragma once

#include <cstdint>

#include "commands/menu_entries.h"

namespace krvn {

inline constexpr int32_t kMenuSymCreate = 409;

// The request's fields as the creation reads them: p the symbol record to
// fill, q the iteration mode; b1 tracks the extents, b2 adjusts annotation
// sizes, b3 clears the attributes of an existing definition, b4 deletes
// the sources, b5 un-highlights them (recorded). The result (1 made, 0 not)
// is written as an int32 at the front of the reserved bytes.
int32_t SymCreateResult(const Sub409Request& r);

int32_t SymCreateState(int32_t menu, uint8_t action, void** record, void** args);
void RegisterSymbolCreateStates();

}  // namespace krvn
