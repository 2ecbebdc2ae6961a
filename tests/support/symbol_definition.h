// Writing the entities of a symbol definition directly, as a symbol made
// from a selection holds them: for cases that need a definition or a symbol
// file without running the symbol commands.
#pragma once

#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/stored_entity.h"
#include "database/symbol_table.h"

namespace krvn::test {

// Writes e into the entity chain of the definition sym of the active
// drawing, on the layer given, and stores the definition.
inline void AppendToSymbol(SymRec& sym, EntRecord& e, lgl_addr layer) {
  lgl_addr first = sym.entfirst, last = sym.entlast, at;
  int32_t count = 0;
  ASSERT_TRUE(WriteNewEntity(ActiveAddrSpace(), e, StateRec.props, layer, at, count, nullptr, nullptr, false, last,
                             first, true));
  sym.entfirst = first;
  sym.entlast = last;
  sym_update(sym);
}

}  // namespace krvn::test
