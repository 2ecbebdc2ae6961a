// Reference states kept under keys: a saved view and a temporary key each
// keep the layer list and settings of an instance, restore gives them back
// to linked instances only, and renaming and forgetting move or drop them.
#include "core/short_strings.h"
#include "database/stored_entity.h"
#include "database/views.h"
#include "files/xref_fixture.h"
#include "files/xref_layer_states.h"
#include "database/entity_attributes.h"
#include "database/symbol_table.h"
#include "layers_symbols/symbol_view_states.h"

namespace krvn::test {
namespace {

class XrefLayerStatesTest : public XrefTest {
 protected:
  std::vector<std::string> Named(const EntRecord& e, const std::string& name) {
    std::vector<std::string> out;
    for (const AtrRecord& a : XrefAtrChain(Fresh(e)))
      if (XrefAtrNameIs(a, name)) out.push_back(AtrString(a));
    return out;
  }
  EntRecord Fresh(const EntRecord& e) {
    EntRecord f;
    EXPECT_TRUE(ent_get(f, e.addr, false));
    return f;
  }
  // B with layers LAYER001 and WALLS, and an instance of it in A.
  EntRecord Instance(bool linked) {
    NewDrawing(path("B.kvd"));
    AddLines(1);
    EXPECT_TRUE(lyr_create("WALLS"));
    lgl_addr walls;
    EXPECT_TRUE(lyr_find("WALLS", walls));
    lyr_setcurr(walls, false, false);
    AddLines(1, 5);
    Save(path("B.kvd"));
    NewDrawing(path("A.kvd"));
    EntRecord e = AddInstance(path("B.kvd"));
    SetXrefViewLinked(e, linked);
    EXPECT_TRUE(ent_update(e));
    return Fresh(e);
  }
  void SavedView(const std::string& name) {
    ViewRecord v;
    view_init(v);
    SetViewName(v, name);
    lgl_addr first = SvFirstView(), last = SvLastView();
    ASSERT_TRUE(view_new(v, first, last, false));
    SetSvFirstView(first);
    SetSvLastView(last);
  }
  const std::vector<std::string> both{"LAYER001", "WALLS"};
  const std::vector<std::string> walls{"WALLS"};
};

TEST_F(XrefLayerStatesTest, AViewKeepsTheLayerListAndRestoresItOnLinkedInstancesOnly) {
  for (bool linked : {true, false}) {
    EntRecord e = Instance(linked);
    SavedView("Plan");
    XrefAtrAddInt(e, "XREF-HILITE", 1);
    xref_view_save("Plan  ");  // trailing blanks name the same view
    EXPECT_EQ(Named(e, crc16str("Plan")), both);
    EXPECT_EQ(Named(e, crc16str("Plan XREF-HILITE")).size(), 1u);

    e = Fresh(e);
    AtrRecord a;
    ASSERT_TRUE(xref_findlyr(e, "LAYER001", a));
    atr_delent(a, e);
    ent_writehdr_undo(e);
    XrefAtrDeleteAll(e, "XREF-HILITE");
    xref_view_restore("Plan");
    EXPECT_EQ(Named(e, kXrefLayerAtr), linked ? both : walls) << linked;
    EXPECT_EQ(Named(e, "XREF-HILITE").size(), linked ? 1u : 0u) << linked;
    list->Clear();
  }
}

TEST_F(XrefLayerStatesTest, RenameMovesEveryKeyedCopyAndForgetDropsThem) {
  EntRecord e = Instance(true);
  SavedView("Plan");
  for (int n = 0; n < 12; ++n) {
    char name[24];
    std::snprintf(name, sizeof name, "KV-XCLIP%.3d", n);
    if (n != 10) XrefAtrAddText(e, name, "chunk", kAtrLongString);
  }
  xref_view_save("Plan");
  // The walk over the numbered chunks stops at the gap.
  EXPECT_EQ(Named(e, crc16str("Plan KV-XCLIP009")).size(), 1u);
  EXPECT_TRUE(Named(e, crc16str("Plan KV-XCLIP011")).empty());

  xref_view_rename("Plan", "Ground");
  EXPECT_TRUE(Named(e, crc16str("Plan")).empty());
  EXPECT_EQ(Named(e, crc16str("Ground")), both);
  EXPECT_EQ(Named(e, crc16str("Ground KV-XCLIP009")).size(), 1u);

  xref_view_forget("Ground");
  EXPECT_TRUE(Named(e, crc16str("Ground")).empty());
  EXPECT_TRUE(Named(e, crc16str("Ground KV-XCLIP000")).empty());
  EXPECT_EQ(Named(e, kXrefLayerAtr), both);
}

TEST_F(XrefLayerStatesTest, ATemporaryKeyIsUsedUpByRestoreAndKeptWithoutTheFlag) {
  EntRecord e = Instance(false);
  SetXrefNoClip(e, true);
  ASSERT_TRUE(ent_update(e));
  xref_lyrstate_save(kScopeAllLayers, kXrefTempKeyLayout);
  EXPECT_EQ(Named(e, kXrefTempKeyLayout), both);

  e = Fresh(e);
  XrefAtrDeleteAll(e, kXrefLayerAtr);
  SetXrefNoClip(e, false);
  ASSERT_TRUE(ent_update(e));
  xref_lyrstate_restore(false, kScopeAllLayers, kXrefTempKeyLayout);
  EXPECT_TRUE(Named(e, kXrefLayerAtr).empty());

  xref_lyrstate_restore(true, kScopeAllLayers, kXrefTempKeyLayout);
  EXPECT_EQ(Named(e, kXrefLayerAtr), both);
  EXPECT_TRUE(Named(e, kXrefTempKeyLayout).empty());
  EXPECT_TRUE(XrefNoClip(Fresh(e)));
  EXPECT_TRUE(Named(e, crc16str(std::string(kXrefTempKeyLayout) + " KV-XNOCLIP")).empty());
}

// Restoring a saved view through the store also gives linked symbol
// instances the layer switches kept with that view.
TEST_F(XrefLayerStatesTest, RestoringAViewBringsBackTheSymbolLayersKeptWithIt) {
  NewDrawing(path("A.kvd"));
  SavedView("North");
  lgl_addr def;
  ASSERT_TRUE(sym_appendCur(def));
  SymRec r;
  sym_mustget(r, def);
  SetSymName(r, "BOX");
  sym_update(r);
  EntRecord e;
  ent_init(e, kEntSymbol);
  e.sym.symname.set("BOX");
  SetSymInstViewLinked(e, true);
  ASSERT_TRUE(ent_add(e));
  for (const auto& [name, shown] : {std::pair<std::string, bool>{"SYM-LAYER-", false}, {crc16str("North"), true}}) {
    AtrRecord x;
    atr_init(x, kAtrString);
    SetAtrName(x, name);
    SetAtrString(x, "DOORS");
    x.marked = shown ? 1 : 0;
    ASSERT_TRUE(atr_add2ent(x, e));
  }
  SetSvSymbolLayerMode(2);
  ViewRecord v;
  ASSERT_TRUE(view_findbyname("North", v));
  view_apply(v, false);
  AtrRecord x;
  const EntRecord now = Fresh(e);
  EXPECT_TRUE(atr_findin(ActiveAddrSpace(), now.atrfirst, "SYM-LAYER+", x));
  EXPECT_FALSE(atr_findin(ActiveAddrSpace(), now.atrfirst, "SYM-LAYER-", x));
  SetSvSymbolLayerMode(0);
}

}  // namespace
}  // namespace krvn::test
