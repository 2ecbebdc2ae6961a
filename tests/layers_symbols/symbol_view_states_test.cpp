// Symbol-instance view and temporary states: the layer switches and clip
// attributes of an instance saved under a view or a key and brought back,
// renamed, forgotten and cleaned, only while the symbol-layer mode is 2.
#include "layers_symbols/symbol_view_states.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/stored_entity.h"
#include "database/views.h"
#include "layers_symbols/symbol_layers.h"
#include "database/symbol_table.h"
#include "layers_symbols/symlayer_manager.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

class SymbolViewStatesTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    layer = UseLayer();
    UseUndo();
    lgl_addr a;
    ASSERT_TRUE(sym_appendCur(a));
    SymRec r;
    sym_mustget(r, a);
    SetSymName(r, "BOX");
    sym_update(r);
    SetSvSymbolLayerMode(2);
    inst = NewInstance(true);
  }

  EntRecord NewInstance(bool linked) {
    EntRecord e;
    ent_init(e, kEntSymbol);
    e.sym.symname.set("BOX");
    SetSymInstViewLinked(e, linked);
    AddEntity(e, layer.addr);
    return e;
  }
  void Str(EntRecord& e, const std::string& name, const std::string& value, int32_t type = kAtrString) {
    AtrRecord a;
    atr_init(a, type);
    SetAtrName(a, name);
    SetAtrString(a, value);
    ASSERT_TRUE(atr_add2ent(a, e));
  }
  void Int(EntRecord& e, const std::string& name, int32_t v) {
    AtrRecord a;
    atr_init(a, kAtrInteger);
    SetAtrName(a, name);
    a.value.intVal = v;
    ASSERT_TRUE(atr_add2ent(a, e));
  }
  // The instance's live state: the switches and the clip's on value and
  // chunks, sorted.
  void Live(EntRecord& e) {
    Str(e, "SYM-LAYER-", "DOORS");
    Str(e, "SYM-LAYER+", "WALLS");
    Str(e, "SYM-LAYER-", "FURNITURE");
    Int(e, "KV-XCLIP_ON", 1);
    Str(e, "KV-XCLIP000", "outline-a", kAtrLongString);
    Str(e, "KV-XCLIP001", "outline-b", kAtrLongString);
  }
  std::vector<std::string> Attrs(lgl_addr at) {
    EntRecord e = ReadEntity(at);
    std::vector<std::string> out;
    AtrRecord a;
    for (lgl_addr x = e.atrfirst; !isnil(x) && out.size() < 100 && ReadAttribRecord(a, &space, x); x = a.next) {
      std::string v;
      atr_2str(a, v, 255);
      out.push_back(AtrName(a) + "=" + v + (a.marked ? " +" : ""));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<std::string> LiveOnly(lgl_addr at) {
    std::vector<std::string> all = Attrs(at), out;
    for (const std::string& s : all)
      if (s.rfind("SYM-LAYER", 0) == 0 || s.rfind("KV-XCLIP", 0) == 0) out.push_back(s.substr(0, s.find(" +")));
    return out;
  }
  void Wipe(lgl_addr at) {
    EntRecord e = ReadEntity(at);
    atr_delentall(e);
    ent_writehdr_undo(e);
  }
  ViewRecord AddView(const std::string& name) {
    ViewRecord v;
    view_init(v);
    SetViewName(v, name);
    EXPECT_TRUE(view_add(v));
    return v;
  }

  LyrRecord layer;
  EntRecord inst;
};

// Two hidden and one shown switch and a clip of two chunks survive a save
// and a restore with their signs; the keyed copies stay.
TEST_F(SymbolViewStatesTest, ViewSaveAndRestoreBringBackSwitchesAndClip) {
  Live(inst);
  AddView("PLAN");
  const std::vector<std::string> live = LiveOnly(inst.addr);
  sym_view_save(" PLAN ");  // blanks around the name share the key
  const std::string key = crc16str("PLAN");
  std::vector<std::string> all = Attrs(inst.addr);
  EXPECT_EQ(std::count_if(all.begin(), all.end(), [&](const std::string& s) { return s.rfind(key + "=", 0) == 0; }), 3);
  EXPECT_NE(std::find(all.begin(), all.end(), key + "=WALLS +"), all.end());
  EXPECT_NE(std::find(all.begin(), all.end(), key + "=DOORS"), all.end());
  EXPECT_NE(std::find(all.begin(), all.end(), crc16str("PLAN KV-XCLIP_ON") + "=1"), all.end());
  EXPECT_NE(std::find(all.begin(), all.end(), crc16str("PLAN KV-XCLIP001") + "=outline-b"), all.end());

  // The live state changes; the view brings it back.
  EntRecord e = ReadEntity(inst.addr);
  for (AtrRecord a; atr_findin(&space, e.atrfirst, "SYM-LAYER-", a);) {
    atr_delent(a, e);
    ent_writehdr_undo(e);
  }
  Str(e, "SYM-LAYER+", "ROOF");
  lgl_addr va;
  ASSERT_TRUE(view_findtrim("PLAN", va));
  sym_view_restore("PLAN");
  EXPECT_EQ(LiveOnly(inst.addr), live);
  EXPECT_EQ(Attrs(inst.addr).size(), all.size()) << "the copies stay, nothing doubles";
  // Saving again replaces the copies rather than adding to them.
  sym_view_save("PLAN");
  EXPECT_EQ(Attrs(inst.addr).size(), all.size());
  EXPECT_EQ(LiveOnly(inst.addr), live);
}

// Outside mode 2, and for unlinked instances, views leave instances alone;
// forgetting with the only-unlinked flag clears the unlinked one's copies.
TEST_F(SymbolViewStatesTest, ModeAndLinkFlagDecideWhoTakesPart) {
  Live(inst);
  EntRecord loose = NewInstance(false);
  Live(loose);
  AddView("PLAN");
  SetSvSymbolLayerMode(1);
  const std::vector<std::string> before = Attrs(inst.addr);
  sym_view_save("PLAN");
  EXPECT_EQ(Attrs(inst.addr), before);
  SetSvSymbolLayerMode(2);
  sym_view_save("PLAN");
  EXPECT_EQ(Attrs(loose.addr), LiveOnly(loose.addr)) << "an unlinked instance keeps no view copies";
  EXPECT_NE(Attrs(inst.addr), before);
  // Copies on the unlinked instance (left from when it was linked) go with
  // the only-unlinked forget; the linked one keeps its copies.
  EntRecord l = ReadEntity(loose.addr);
  Str(l, crc16str("PLAN"), "DOORS");
  const std::vector<std::string> linked = Attrs(inst.addr);
  sym_view_forget("PLAN", true);
  EXPECT_EQ(Attrs(loose.addr), LiveOnly(loose.addr));
  EXPECT_EQ(Attrs(inst.addr), linked);
  sym_view_forget("PLAN", false);
  EXPECT_EQ(Attrs(inst.addr), LiveOnly(inst.addr));
}

// A renamed view's copies answer to the new name.
TEST_F(SymbolViewStatesTest, RenameMovesTheCopiesToTheNewKey) {
  Live(inst);
  AddView("OLD");
  sym_view_save("OLD");
  const std::vector<std::string> saved = Attrs(inst.addr);
  sym_view_rename("OLD", "NEW");
  std::vector<std::string> renamed = Attrs(inst.addr);
  for (const std::string& s : renamed) {
    EXPECT_EQ(s.find(crc16str("OLD") + "="), std::string::npos) << s;
    EXPECT_EQ(s.find(crc16str("OLD KV-XCLIP000") + "="), std::string::npos) << s;
  }
  EXPECT_NE(std::find(renamed.begin(), renamed.end(), crc16str("NEW KV-XCLIP000") + "=outline-a"), renamed.end());
  EXPECT_EQ(renamed.size(), saved.size());
}

// Two temporary saves leave two copies of each switch; a restore without
// the switch flag brings back the clip and leaves the switch copies until
// they are cleaned.
TEST_F(SymbolViewStatesTest, TemporaryKeysAreConsumedAndCleaned) {
  Live(inst);
  const std::vector<std::string> live = LiveOnly(inst.addr);
  sym_state_save(0, kSymTempKeyLayout);
  sym_state_save(0, kSymTempKeyLayout);
  std::vector<std::string> all = Attrs(inst.addr);
  EXPECT_EQ(std::count_if(all.begin(), all.end(),
                          [](const std::string& s) { return s.rfind(std::string(kSymTempKeyLayout) + "=", 0) == 0; }),
            6);
  Wipe(inst.addr);
  EntRecord e = ReadEntity(inst.addr);
  // The copies were wiped with the rest: save once more from a fresh state.
  Live(e);
  sym_state_save(0, kSymTempKeyLayout);
  sym_live_clip_delete(e = ReadEntity(inst.addr));
  sym_state_restore(false, 0, kSymTempKeyLayout);
  std::vector<std::string> after = LiveOnly(inst.addr);
  EXPECT_EQ(after, live) << "the clip is back, the live switches were never touched";
  all = Attrs(inst.addr);
  EXPECT_EQ(std::count_if(all.begin(), all.end(),
                          [](const std::string& s) { return s.rfind(std::string(kSymTempKeyLayout) + "=", 0) == 0; }),
            3);
  e = ReadEntity(inst.addr);
  sym_temp_clean(e);
  EXPECT_EQ(Attrs(inst.addr), live);

  // With the flag the switch copies become the live switches again.
  sym_state_save(0, kSymTempKeyTable);
  Wipe(inst.addr);
  e = ReadEntity(inst.addr);
  Live(e);
  sym_state_save(0, kSymTempKeyTable);
  e = ReadEntity(inst.addr);
  for (AtrRecord a; atr_findin(&space, e.atrfirst, "SYM-LAYER+", a);) {
    atr_delent(a, e);
    ent_writehdr_undo(e);
  }
  sym_state_restore(true, 0, kSymTempKeyTable);
  EXPECT_EQ(LiveOnly(inst.addr), live);
  EXPECT_EQ(Attrs(inst.addr).size(), live.size()) << "the copies are consumed";
}

// A reference's per-view state handed to a symbol instance: with the view's
// layer list the reference's clip settings for that view come along under
// the same names, the outline up to its first missing chunk.
TEST_F(SymbolViewStatesTest, AReferencesClipSettingsForAViewAreCopiedToTheInstance) {
  AddView("PLAN");
  EntRecord xref = NewInstance(true);
  Str(xref, crc16str("PLAN"), "WALLS");
  Int(xref, crc16str("PLAN KV-XCLIP_ON"), 1);
  Str(xref, crc16str("PLAN KV-XCLIP000"), "outline-a", kAtrLongString);
  Str(xref, crc16str("PLAN KV-XCLIP001"), "outline-b", kAtrLongString);
  Str(xref, crc16str("PLAN KV-XCLIP003"), "stray", kAtrLongString);
  xref = ReadEntity(xref.addr);
  SymLayerViewsFromXref(xref, inst);
  const std::vector<std::string> got = Attrs(inst.addr);
  EXPECT_NE(std::find(got.begin(), got.end(), crc16str("PLAN KV-XCLIP_ON") + "=1"), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), crc16str("PLAN KV-XCLIP000") + "=outline-a"), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), crc16str("PLAN KV-XCLIP001") + "=outline-b"), got.end());
  EXPECT_EQ(std::find(got.begin(), got.end(), crc16str("PLAN KV-XCLIP003") + "=stray"), got.end())
      << "the outline ends at its first missing chunk";
  const std::string noMin = crc16str("PLAN KV-XCLIP_MIN") + "=";
  EXPECT_EQ(std::count_if(got.begin(), got.end(), [&](const std::string& s) { return s.rfind(noMin, 0) == 0; }), 0)
      << "only what the reference has";
}

}  // namespace
}  // namespace krvn
