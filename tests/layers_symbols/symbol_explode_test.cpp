#include "layers_symbols/symbol_explode.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "database/symbol_table.h"
#include "support/drawing_test.h"
#include "support/geometry_expect.h"

namespace krvn {
namespace {

using platform::Panel;
using test::P;

class SymbolExplodeTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    current = UseLayer().addr;
    defLayer = NewLayer().addr;
    instLayer = NewLayer().addr;
    def = Define("DOOR");
  }

  SymRec Define(const std::string& name) {
    lgl_addr a;
    EXPECT_TRUE(sym_appendCur(a));
    SymRec r;
    sym_mustget(r, a);
    SetSymName(r, name);
    sym_update(r);
    return r;
  }
  // Appends an entity to the definition's chain.
  void AddToDefinition(SymRec& d, EntRecord e) {
    sym_mustget(d, d.addr);
    lgl_addr first = d.entfirst, last = d.entlast, a;
    int32_t count = 0;
    ASSERT_TRUE(WriteNewEntity(&space, e, StateRec.props, defLayer, a, count, nullptr, nullptr, false, last, first,
                               true));
    d.entfirst = first;
    d.entlast = last;
    sym_update(d);
  }
  EntRecord Line(point a, point b) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = a;
    e.line.p2 = b;
    return e;
  }
  // An instance of d placed at (10, 20, 0), turned 90 degrees, scale 2.
  EntRecord Instance(const SymRec& d) {
    EntRecord e;
    ent_init(e, kEntSymbol);
    e.sym.symname.set(SymName(d));
    e.sym.symaddr = d.addr;
    mat4 m;
    setscale(m, 2, 2, 2);
    catrotate(m, M_PI / 2.0, 2);
    cattran(m, 10, 20, 0);
    e.matrix = m;
    AddEntity(e, instLayer);
    return e;
  }
  std::vector<EntRecord> OnLayer(lgl_addr l) {
    std::vector<EntRecord> out;
    ModeRecord m;
    mode_init(m);
    mode_1lyr(m, l);
    lgl_addr a;
    EntRecord e;
    for (ent_first(a, m); ent_get(e, a, false) && out.size() < 100;) {
      ent_next(a, e, m);
      out.push_back(e);
    }
    return out;
  }

  lgl_addr current, defLayer, instLayer;
  SymRec def;
};

TEST_F(SymbolExplodeTest, CopiesArePlacedByTheInstanceMatrixOnTheChosenLayer) {
  AddToDefinition(def, Line(P(1, 1, 0), P(2, 1, 0)));
  const EntRecord inst = Instance(def);
  mat4 ident;
  setident(ident);
  ASSERT_TRUE(sym_explode(inst, ident, kExplodeToInstanceLayer, false, false, false));
  const std::vector<EntRecord> got = OnLayer(instLayer);
  ASSERT_EQ(got.size(), 2u);  // the instance stays; the command deletes it
  const EntRecord& line = got[1];
  EXPECT_EQ(Copy(line.kind), kEntLine);
  EXPECT_POINT_NEAR(Copy(line.line.p1), P(8, 22, 0), 1e-9);
  EXPECT_POINT_NEAR(Copy(line.line.p2), P(8, 24, 0), 1e-9);
  // The definition keeps its own entity.
  EXPECT_EQ(OnLayer(defLayer).size(), 0u);
}

TEST_F(SymbolExplodeTest, ModeZeroGroupsTheCopiesOnTheCurrentLayerWithTheInstanceSpacing) {
  AddToDefinition(def, Line(P(1, 1, 0), P(2, 1, 0)));
  AddToDefinition(def, Line(P(0, 0, 0), P(0, 1, 0)));
  EntRecord inst = Instance(def);
  inst.spacing = 768.0;
  mat4 ident;
  setident(ident);
  ASSERT_TRUE(sym_explode(inst, ident, kExplodeToCurrentLayer, false, false, false));
  const std::vector<EntRecord> got = OnLayer(current);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_FALSE(ent_isgrpend(&space, got[0].addr));
  EXPECT_TRUE(ent_isgrpend(&space, got[1].addr));
  for (const EntRecord& e : got) EXPECT_DOUBLE_EQ(Copy(e.spacing), 2.0 * StateRec.props.spacing);
}

TEST_F(SymbolExplodeTest, ADefinitionThatHoldsItselfIsNotExploded) {
  SymRec outer = Define("OUTER");
  AddToDefinition(def, Line(P(0, 0, 0), P(1, 0, 0)));
  EntRecord nested;
  ent_init(nested, kEntSymbol);
  nested.sym.symname.set("OUTER");
  nested.sym.symaddr = outer.addr;
  AddToDefinition(def, nested);
  EntRecord back;
  ent_init(back, kEntSymbol);
  back.sym.symname.set("DOOR");
  back.sym.symaddr = def.addr;
  AddToDefinition(outer, back);

  const EntRecord inst = Instance(def);
  mat4 ident;
  setident(ident);
  EXPECT_FALSE(sym_explode(inst, ident, kExplodeToInstanceLayer, false, false, false));
  EXPECT_FALSE(sym_explode2d3d(inst, ident, true, true));
  EXPECT_EQ(OnLayer(instLayer).size(), 1u);
  EXPECT_EQ(sink.numbers(Panel::Error), (std::vector<int>{kMsgExplodeSelfNested, kMsgExplodeSelfNested}));
}

TEST_F(SymbolExplodeTest, TwoDThreeDVariantNamesLayersAfterTheirTags) {
  LyrRecord tagged = ReadLayer(defLayer);
  ASSERT_TRUE(SetFullLayerName(tagged, true, "WALLS", false));
  lyr_setshow2d3d(tagged, true, false);
  WriteLayerRecord(tagged, false);
  SetSavevarLayer2D3DTags(true);
  AddToDefinition(def, Line(P(1, 1, 0), P(2, 1, 0)));
  const EntRecord inst = Instance(def);
  mat4 ident;
  setident(ident);
  ASSERT_TRUE(sym_explode2d3d(inst, ident, true, false));
  lgl_addr made;
  ASSERT_TRUE(lyr_find("2d_WALLS", made));
  const std::vector<EntRecord> got = OnLayer(made);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_POINT_NEAR(Copy(got[0].line.p1), P(8, 22, 0), 1e-9);
}

}  // namespace
}  // namespace krvn
