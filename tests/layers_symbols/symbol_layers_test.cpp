#include "layers_symbols/symbol_layers.h"

#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "database/symbol_table.h"
#include "layers_symbols/symlayer_manager.h"
#include "support/drawing_test.h"
#include "support/named_layers.h"
#include "support/symbol_definition.h"

namespace krvn {
namespace {

// A definition "DOOR" with entities, in chain order, on A (on), A, B (off),
// A, and an instance of it, in mode 2.
class SymbolLayersTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    instLayer = UseLayer().addr;
    UseUndo();
    a = test::NamedLayer("A", true);
    b = test::NamedLayer("B", false);
    def = test::DefineSymbol("DOOR");
    for (lgl_addr l : {a, a, b, a}) AddToDefinition(def, l);
    SetSvSymbolLayerMode(2);
    inst = Instance(def);
  }

  void AddToDefinition(SymRec& d, lgl_addr layer, const SymRec* nested = nullptr) {
    sym_mustget(d, d.addr);
    EntRecord e;
    if (nested) {
      e = test::SymbolInstanceOf(*nested);
    } else {
      ent_init(e, kEntLine);
      e.line.p2 = point{1, 0, 0};
    }
    test::AppendToSymbol(d, e, layer);
  }
  EntRecord Instance(const SymRec& d) {
    EntRecord e = test::SymbolInstanceOf(d);
    AddEntity(e, instLayer);
    return e;
  }
  // The instance's attributes as "NAME=value", in chain order.
  std::vector<std::string> Entries(lgl_addr at) {
    EntRecord e = ReadEntity(at);
    std::vector<std::string> out;
    AtrRecord r;
    for (lgl_addr x = e.atrfirst; !isnil(x) && out.size() < 100 && ReadAttribRecord(r, &space, x); x = r.next)
      out.push_back(AtrName(r) + "=" + AtrString(r));
    return out;
  }
  void Entry(EntRecord& e, const std::string& name, const std::string& value) {
    AtrRecord r;
    atr_init(r, kAtrLongString);
    SetAtrName(r, name);
    SetAtrString(r, value);
    ASSERT_TRUE(atr_add2ent(r, e));
  }
  EntRecord DefEntity(int n) {
    lgl_addr at = def.entfirst;
    EntRecord e;
    for (int i = 0; i <= n; ++i) {
      e = ReadEntity(at);
      at = e.next;
    }
    return e;
  }

  lgl_addr instLayer, a, b;
  SymRec def;
  EntRecord inst;
};

TEST_F(SymbolLayersTest, BuildGivesOneEntryPerRunOfLayers) {
  SymLayerAttrBuild(def, inst, false);
  EXPECT_EQ(Entries(inst.addr), (std::vector<std::string>{"SYM-LAYER+=A", "SYM-LAYER-=B", "SYM-LAYER+=A"}));
  SymLayerAttrClear(inst);
  SymLayerAttrBuild(def, inst, true);
  EXPECT_EQ(Entries(inst.addr), (std::vector<std::string>{"SYM-LAYER+=A", "SYM-LAYER+=B", "SYM-LAYER+=A"}));
  SymLayerAttrClear(inst);
  EXPECT_TRUE(Entries(inst.addr).empty());
}

TEST_F(SymbolLayersTest, BuildOutsideModeTwoAddsNothingUnlessAllShown) {
  SetSvSymbolLayerMode(1);
  SymLayerAttrBuild(def, inst, false);
  EXPECT_TRUE(Entries(inst.addr).empty());
}

TEST_F(SymbolLayersTest, NestedDefinitionsFollowTheirOwnLayerEntry) {
  SymRec inner = test::DefineSymbol("KNOB");
  AddToDefinition(inner, b);
  SymRec outer = test::DefineSymbol("FRAME");
  AddToDefinition(outer, a, &inner);
  EntRecord i = Instance(outer);
  SymLayerAttrBuild(outer, i, false);
  EXPECT_EQ(Entries(i.addr), (std::vector<std::string>{"SYM-LAYER+=A", "SYM-LAYER-=B"}));
}

TEST_F(SymbolLayersTest, SelfHoldingDefinitionIsNotEnteredAgain) {
  AddToDefinition(def, b, &def);
  AddToDefinition(def, a, &def);
  SymLayerAttrBuild(def, inst, false);
  EXPECT_EQ(Entries(inst.addr), (std::vector<std::string>{"SYM-LAYER+=A", "SYM-LAYER-=B", "SYM-LAYER+=A",
                                                          "SYM-LAYER-=B", "SYM-LAYER+=A"}));
  LyrRecord l;
  EXPECT_FALSE(SymDefUsesLayer(inst, "Z", l));
}

TEST_F(SymbolLayersTest, RefreshKeepsStatesByNameAndByPositionForRenamedLayers) {
  SymLayerAttrBuild(def, inst, false);
  ASSERT_TRUE(SetFullLayerNameAt(b, true, "C", false));
  // C is on in the drawing, yet takes the hidden state B had at its position.
  LyrRecord c = ReadLayer(b);
  c.on = 1;
  WriteLayerRecord(c, true);
  SymLayerAttrRefresh(def, inst);
  EXPECT_EQ(Entries(inst.addr), (std::vector<std::string>{"SYM-LAYER+=A", "SYM-LAYER-=C", "SYM-LAYER+=A"}));
}

TEST_F(SymbolLayersTest, CheckAndEntVisibleByMode) {
  const EntRecord onA = DefEntity(0), onB = DefEntity(2);
  // No entries at all: the check fails, the visible flag is left alone.
  SetSavevarSymbolLayerFilter(false);
  EXPECT_FALSE(SymLayerCheck(inst, onA, true));
  lgl_addr cache = NilAddr();
  bool visible = true;
  SymLayerEntVisible(inst, onB, cache, visible);
  EXPECT_TRUE(visible);
  EXPECT_TRUE(eq_lgl_addr(cache, b));

  SymLayerAttrBuild(def, inst, false);
  inst = ReadEntity(inst.addr);
  EXPECT_TRUE(SymLayerCheck(inst, onA, true));
  EXPECT_FALSE(SymLayerCheck(inst, onB, true));
  EXPECT_FALSE(SymLayerCheck(inst, onA, false));  // neither force nor the setting
  SetSavevarSymbolLayerFilter(true);
  EXPECT_TRUE(SymLayerCheck(inst, onA, false));
  cache = NilAddr();
  SymLayerEntVisible(inst, onB, cache, visible);
  EXPECT_FALSE(visible);
  // The cache holds: the same layer is not asked again.
  visible = true;
  SymLayerEntVisible(inst, onB, cache, visible);
  EXPECT_TRUE(visible);

  SetSvSymbolLayerMode(1);
  EXPECT_TRUE(SymLayerCheck(inst, onA, false));
  EXPECT_FALSE(SymLayerCheck(inst, onB, false));
  SetSvSymbolLayerMode(0);
  SetSavevarSymbolLayerFilter(false);
  EXPECT_TRUE(SymLayerCheck(inst, onB, false));
}

TEST_F(SymbolLayersTest, ListsInheritAndLayerQuestions) {
  Entry(inst, "SYM-LAYER-", "a");
  Entry(inst, "SYM-LAYER+", "Q");
  SymLayerNames shown, hidden;
  SymLayerAttrLists(inst, shown, hidden);
  EXPECT_EQ(shown, SymLayerNames{"Q"});
  EXPECT_EQ(hidden, SymLayerNames{"a"});

  EntRecord copy = Instance(def);
  SymLayerAttrInherit(copy, SymLayerNames{"b"}, SymLayerNames{"A"});
  // One run walk, no recursion: A twice, B once.
  EXPECT_EQ(Entries(copy.addr), (std::vector<std::string>{"SYM-LAYER-=A", "SYM-LAYER+=B", "SYM-LAYER-=A"}));

  LyrRecord l;
  EXPECT_TRUE(SymDefUsesLayer(inst, "b", l));
  EXPECT_EQ(GetFullLayerName(l), "B");
  EXPECT_FALSE(SymDefUsesLayer(inst, "Z", l));
  EntRecord orphan = inst;
  orphan.sym.symname.set("NOSUCH");
  orphan.sym.symaddr = NilAddr();
  ent_store(orphan);
  EXPECT_FALSE(SymDefUsesLayer(orphan, "A", l));
}

TEST_F(SymbolLayersTest, OnLayerNamesListsTheLayersThatAreOn) {
  const SymLayerNames on = OnLayerNames();
  EXPECT_TRUE(SymLayerNamesHold(on, "A"));
  EXPECT_FALSE(SymLayerNamesHold(on, "B"));
}

TEST_F(SymbolLayersTest, LayerMarks) {
  LyrRecord l = ReadLayer(a);
  EXPECT_FALSE(LayerHasViewKindMark(l));
  EXPECT_FALSE(LayerHasScaleLimit(l));
  for (const char* name : {"*Show3DOnly", "*MaxScale"}) {
    AtrRecord r;
    atr_init(r, kAtrInteger);
    SetAtrName(r, name);
    lgl_addr first = l.atrfirst, last = l.atrlast;
    ASSERT_TRUE(atr_linkto(r, &space, first, last));
    l.atrfirst = first;
    l.atrlast = last;
    WriteLayerRecord(l, true);
  }
  l = ReadLayer(a);
  EXPECT_TRUE(LayerHasViewKindMark(l));
  EXPECT_TRUE(LayerHasScaleLimit(l));
}

}  // namespace
}  // namespace krvn

namespace krvn {
namespace {

// The passes over the whole drawing: stamping leaves instances that have
// entries alone, stripping removes every entry, a reset of one definition
// touches only its instances; each pass is undone as one step.
TEST_F(SymbolLayersTest, WholeDrawingPassesStampStripAndReset) {
  EntRecord kept = Instance(def);
  Entry(kept, "SYM-LAYER-", "A");
  const SymRec other = test::DefineSymbol("OTHER");
  EntRecord foreign = Instance(other);
  const std::vector<std::string> built{"SYM-LAYER+=A", "SYM-LAYER-=B", "SYM-LAYER+=A"};

  undo->AddStop();
  SymLayerStampAll();
  undo->AddStop();
  EXPECT_EQ(Entries(inst.addr), built);
  EXPECT_EQ(Entries(kept.addr), (std::vector<std::string>{"SYM-LAYER-=A"}));
  EXPECT_TRUE(Entries(foreign.addr).empty());  // a definition without entities has no layers
  undo->UndoStep();
  EXPECT_TRUE(Entries(inst.addr).empty());
  undo->RedoStep();
  EXPECT_EQ(Entries(inst.addr), built);

  SymLayerResetDef(def);
  EXPECT_EQ(Entries(kept.addr), built);

  SymLayerStripAll(true);  // keeping: nothing goes
  EXPECT_EQ(Entries(kept.addr), built);
  SymLayerStripAll(false);
  EXPECT_TRUE(Entries(inst.addr).empty());
  EXPECT_TRUE(Entries(kept.addr).empty());
}

// With every layer of the definition off, stamping shows them all rather
// than leave an instance that shows nothing.
TEST_F(SymbolLayersTest, StampingAnInstanceOfOnlyOffLayersShowsThemAll) {
  const SymRec dark = test::DefineSymbol("DARK");
  SymRec d = dark;
  AddToDefinition(d, b);
  EntRecord i = Instance(d);
  SymLayerStampAll();
  EXPECT_EQ(Entries(i.addr), (std::vector<std::string>{"SYM-LAYER+=B"}));
}

}  // namespace
}  // namespace krvn

namespace krvn {
namespace {

// The manager window's list: read in chain order with the information
// mark only on the lines whose layer carries display limits, written back
// in place of the old entries.
TEST_F(SymbolLayersTest, TheManagerListReadsEachLineForItsOwnLayerAndWritesThemBack) {
  LyrRecord l = ReadLayer(b);
  AtrRecord limit;
  atr_init(limit, kAtrInteger);
  SetAtrName(limit, "*MinScale");
  lgl_addr first = l.atrfirst, last = l.atrlast;
  ASSERT_TRUE(atr_linkto(limit, &space, first, last));
  l.atrfirst = first;
  l.atrlast = last;
  WriteLayerRecord(l, true);
  SymLayerAttrBuild(def, inst, false);

  SymLyrMgrInstance = NilAddr();
  SymLayerEntries list;
  EXPECT_FALSE(SymLayerListRead(list)) << "no instance";
  EXPECT_TRUE(list.empty());
  SymLyrMgrInstance = lgl_addr{inst.addr.page, inst.addr.offset};
  EXPECT_TRUE(SymLayerListRead(list));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1].name, "B");
  EXPECT_FALSE(list[1].shown);
  EXPECT_EQ((std::vector<bool>{list[0].info, list[1].info, list[2].info}), (std::vector<bool>{false, true, false}));

  list[1].shown = true;
  list.pop_back();
  EntRecord e = ReadEntity(inst.addr);
  SymLayerListWrite(list, e);
  EXPECT_EQ(Entries(inst.addr), (std::vector<std::string>{"SYM-LAYER+=A", "SYM-LAYER+=B"}));
}

}  // namespace
}  // namespace krvn
