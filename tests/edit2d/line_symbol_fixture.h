// A drawing with symbols whose definitions are one line each, placed along
// the x axis: for the commands and windows that compare, replace or reload
// symbols and their instances.
#pragma once

#include <string>

#include "database/entity_init.h"
#include "database/stored_entity.h"
#include "edit2d/select_fixture.h"
#include "geometry/matrix.h"
#include "database/symbol_table.h"
#include "support/geometry_expect.h"
#include "support/symbol_definition.h"

namespace krvn::test {

class LineSymbolTest : public SelectTest {
 protected:
  // A definition of one line from the origin to end.
  SymRec Define(const std::string& name, point end) {
    lgl_addr a;
    EXPECT_TRUE(sym_appendCur(a));
    SymRec def;
    sym_mustget(def, a);
    SetSymName(def, name);
    def.extmin = P(0, 0, 0);
    def.extmax = end;
    EntRecord line;
    EntInitDefault(line, kEntLine, 0);
    line.line.p1 = P(0, 0, 0);
    line.line.p2 = end;
    AppendToSymbol(def, line, layer.addr);
    return def;
  }
  // An instance of the named symbol at (x, 0), placed on its own, as a
  // placement leaves it.
  void Place(const std::string& name, double x, lgl_addr on) {
    EntRecord inst;
    EntInitDefault(inst, kEntSymbol, 0);
    inst.sym.symname.set(name);
    mat4 m;
    settran(m, x, 0, 0);
    inst.matrix = m;
    AddEntity(inst, on);
    lyr_endgroup(on);
  }
};

}  // namespace krvn::test
