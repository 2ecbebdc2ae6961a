// The symbol-layer manager: the list of an instance's symbol layers, Apply
// to one or every instance of the symbol, and the lists kept per view.

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/stored_entity.h"
#include "dialogs/symlayer_manager_dialog.h"
#include "layers_fixture.h"
#include "layers_symbols/symbol_layers.h"
#include "database/symbol_table.h"
#include "layers_symbols/symbol_view_states.h"
#include "layers_symbols/symlayer_manager.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class SymLayerManagerTest : public LayersTest {
 protected:
  void SetUp() override {
    LayersTest::SetUp();
    EnsureApplication();
    other = AddLayer("Other");
    lgl_addr at;
    ASSERT_TRUE(sym_appendCur(at));
    sym_mustget(def, at);
    SetSymName(def, "DOOR");
    sym_update(def);
    first = Instance(layer.addr);
    second = Instance(other);
  }
  lgl_addr Instance(lgl_addr on) {
    EntRecord e;
    ent_init(e, kEntSymbol);
    e.sym.symname.set("DOOR");
    e.sym.symaddr = def.addr;
    AddEntity(e, on);
    return e.addr;
  }
  void Entry(lgl_addr at, bool shown, const std::string& name) {
    EntRecord e = ReadEntity(at);
    AtrRecord a;
    atr_init(a, kAtrLongString);
    SetAtrName(a, shown ? kSymLayerShownAtr : kSymLayerHiddenAtr);
    SetAtrString(a, name);
    ASSERT_TRUE(atr_link2ent(a, e));
    ent_store(e);
  }
  // The instance's attributes as "NAME=value/flag", in chain order.
  std::string Attributes(lgl_addr at) {
    std::string out;
    EntRecord e = ReadEntity(at);
    AtrRecord a;
    for (lgl_addr x = e.atrfirst; !isnil(x) && ReadAttribRecord(a, &space, x); x = a.next)
      out += AtrName(a) + "=" + AtrString(a) + "/" + std::to_string(int{a.marked}) + " ";
    return out;
  }
  SymRec def;
  lgl_addr other, first, second;
};

TEST_F(SymLayerManagerTest, AnInstanceWithoutEntriesShowsNothingAndApplyAddsNothing) {
  SymLyrMgrInstance = first;
  TSymLyrMgr window;
  window.show();
  EXPECT_EQ(window.CLBox->count(), 0);
  window.ChkGTVLink->setChecked(true);
  QTest::mouseClick(window.BtnApply, Qt::LeftButton);
  EXPECT_EQ(Attributes(first), "");
  EXPECT_TRUE(SymInstViewLinked(ReadEntity(first))) << "the view link is written all the same";
}

TEST_F(SymLayerManagerTest, ApplyWritesTheListToTheInstancesOfTheScope) {
  Entry(first, true, "Glass");
  Entry(first, false, "Frame");
  Entry(second, true, "Frame");
  SymLyrMgrInstance = first;
  TSymLyrMgr window;
  window.show();
  ASSERT_EQ(window.CLBox->count(), 2);
  window.ToggleEntry(0);  // Glass hidden
  window.CBAllInstances->setChecked(true);
  window.ScopeButtons[0]->setChecked(true);  // the current layer only
  QTest::mouseClick(window.BtnApply, Qt::LeftButton);
  EXPECT_EQ(Attributes(first), "SYM-LAYER-=Glass/0 SYM-LAYER-=Frame/0 ");
  EXPECT_EQ(Attributes(second), "SYM-LAYER+=Frame/0 ");
  window.ScopeButtons[2]->setChecked(true);  // all layers
  window.AsSelected();                         // back to the list as opened
  ASSERT_EQ(window.Scope(), 2);
  ASSERT_EQ(window.List.size(), 2u);
  EXPECT_TRUE(window.List[0].shown);
  window.BtnApply->click();  // a second mouse click this soon would be a double click
  EXPECT_EQ(Attributes(second), "SYM-LAYER+=Glass/0 SYM-LAYER-=Frame/0 ");
}

TEST_F(SymLayerManagerTest, UpdateAllViewsStoresTheListOncePerViewAndSkipsSheets) {
  Entry(first, true, "Glass");
  AddView("North", {layer.addr}, layer.addr);
  const lgl_addr sheet = AddView("Sheet", {layer.addr}, layer.addr);
  ViewRecord v;
  ASSERT_TRUE(view_get(v, sheet));
  v.isSheet = 1;
  ASSERT_TRUE(view_update(v, false));
  LyrRecord l = ReadLayer(layer.addr);
  l.lock = 1;
  lyr_put(l);
  SymLyrMgrInstance = first;
  TSymLyrMgr window;
  window.show();
  window.ChkGTVLink->setChecked(true);
  QTest::mouseClick(window.BtnViewUpdateAll, Qt::LeftButton);
  const std::string key = crc16str(std::string("North"));
  EXPECT_EQ(Attributes(first), "SYM-LAYER+=Glass/0 " + key + "=Glass/1 ");
  EXPECT_EQ(int32_t{ReadLayer(layer.addr).lock}, 1) << "locked again after the update";
}

}  // namespace
}  // namespace krvn::test
