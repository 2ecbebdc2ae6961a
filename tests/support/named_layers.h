// Layers and symbol definitions made by name, for cases that place symbol
// entities on layers that are on or off.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "database/entity_init.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/symbol_table.h"

namespace krvn::test {

// A new layer of the name in the active drawing, on or off.
inline lgl_addr NamedLayer(const std::string& name, bool on) {
  LyrRecord l;
  EXPECT_EQ(lyr_new(l), 0);
  EXPECT_TRUE(SetFullLayerName(l, true, name, false));
  const lgl_addr at = l.addr;
  EXPECT_TRUE(lyr_get(at, l));
  l.on = on ? 1 : 0;
  WriteLayerRecord(l, true);
  return at;
}

// A new, empty symbol definition of the name, stored.
inline SymRec DefineSymbol(const std::string& name) {
  lgl_addr at;
  EXPECT_TRUE(sym_appendCur(at));
  SymRec r;
  sym_mustget(r, at);
  SetSymName(r, name);
  sym_update(r);
  return r;
}

// An instance of the definition, not yet stored.
inline EntRecord SymbolInstanceOf(const SymRec& d) {
  EntRecord e;
  ent_init(e, kEntSymbol);
  e.sym.symname.set(SymName(d));
  const lgl_addr at = d.addr;
  e.sym.symaddr = at;
  return e;
}

}  // namespace krvn::test
