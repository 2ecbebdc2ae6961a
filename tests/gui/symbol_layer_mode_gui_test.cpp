// The Insert menu's symbol-layer mode in the real window: a symbol DOOR with
// lines on layer A (on) and B (off) placed once; the three items switch the
// drawing's mode, tick the one chosen, give the instance its own layer
// settings on entering "by instance" and ask before dropping them on
// leaving it.
#include <QtGui/QAction>
#include <algorithm>
#include <QtWidgets/QMenu>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "database/undo_buffer.h"
#include "database/symbol_table.h"
#include "platform/dialogs.h"
#include "shell/main_window.h"
#include "shell/symbol_layer_menu.h"
#include "support/real_window.h"
#include "support/symbol_definition.h"

namespace krvn::test {
namespace {

class SymbolLayerModeGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    ASSERT_NE(newDrawing("Modes.kvd"), nullptr);
    ASSERT_EQ(SvSymbolLayerMode(), 0);
    LyrRecord current;
    lyr_fetchcurr(current);
    const lgl_addr a = Layer("A", true), b = Layer("B", false);
    lgl_addr at;
    ASSERT_TRUE(sym_appendCur(at));
    SymRec def;
    sym_mustget(def, at);
    SetSymName(def, "DOOR");
    sym_update(def);
    for (const lgl_addr layer : {a, b}) {
      EntRecord line;
      ent_init(line, kEntLine);
      line.line.p2 = point{100, 0, 0};
      AppendToSymbol(def, line, layer);
    }
    ent_init(instance, kEntSymbol);
    instance.sym.symname.set("DOOR");
    instance.sym.symaddr = def.addr;
    ASSERT_TRUE(ent_add2lyr(instance, StateRec.props, current.addr));
    UndoSetStopPoint(GetCurrentUndoBuf());
  }
  lgl_addr Layer(const std::string& name, bool on) {
    LyrRecord l;
    EXPECT_EQ(lyr_new(l), 0);
    EXPECT_TRUE(SetFullLayerName(l, true, name, false));
    EXPECT_TRUE(lyr_get(l.addr, l));
    l.on = on ? 1 : 0;
    WriteLayerRecord(l, true);
    return l.addr;
  }
  // The instance's layer settings, "SYM-LAYER+=A" and the like.
  std::vector<std::string> Settings() {
    EntRecord e;
    EXPECT_TRUE(ent_get(e, instance.addr, false));
    std::vector<std::string> out;
    AtrRecord r;
    for (lgl_addr x = e.atrfirst; !isnil(x) && out.size() < 50 && atr_get(r, x); x = r.next)
      out.push_back(AtrName(r) + "=" + AtrString(r));
    return out;
  }
  // Which of the three items is ticked, as a string of 0s and 1s, when the
  // Insert menu opens.
  std::string Ticks() {
    Q_EMIT mainWindow().FindMenuItem("mInsert", false)->menu()->aboutToShow();
    std::string t;
    for (const char* n : {"mSymLayerNone", "mSymLayerByDefinition", "mSymLayerByInstance"})
      t += mainWindow().FindMenuItem(n, false)->isChecked() ? '1' : '0';
    return t;
  }
  int32_t Steps() { return GetCurrentUndoBuf()->Count(); }

  EntRecord instance{};
  const std::vector<std::string> own{"SYM-LAYER+=A", "SYM-LAYER-=B"};
};

TEST_F(SymbolLayerModeGuiTest, ByInstanceGivesEachSymbolItsOwnSettingsAndTicksItsItem) {
  EXPECT_EQ(Ticks(), "100");
  menu("mSymLayerByInstance");
  EXPECT_EQ(SvSymbolLayerMode(), 2);
  EXPECT_EQ(Ticks(), "001");
  EXPECT_EQ(Settings(), own);
  EXPECT_TRUE(dialogs.empty());  // entering asks nothing
  // The mode that is set already: nothing happens, no step is recorded.
  const int32_t steps = Steps();
  menu("mSymLayerByInstance");
  EXPECT_EQ(Steps(), steps);
  EXPECT_EQ(Ticks(), "001");
  EXPECT_TRUE(dialogs.empty());
}

// Leaving "by instance" asks; Yes keeps each symbol's settings, No drops
// them, and the drop is undone from the Edit menu.
TEST_F(SymbolLayerModeGuiTest, LeavingByInstanceAsksWhetherToKeepTheSettings) {
  menu("mSymLayerByInstance");
  ASSERT_EQ(Settings(), own);

  dialogAnswers.push_back(platform::kMrYes);
  menu("mSymLayerByDefinition");
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, msg_get(kMsgLeaveInstanceLayers));
  EXPECT_EQ(SvSymbolLayerMode(), 1);
  EXPECT_EQ(Ticks(), "010");
  EXPECT_EQ(Settings(), own);

  menu("mSymLayerByInstance");
  EXPECT_EQ(dialogs.size(), 1u);
  dialogAnswers.push_back(platform::kMrNo);
  menu("mSymLayerNone");
  EXPECT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(SvSymbolLayerMode(), 0);
  EXPECT_EQ(Ticks(), "100");
  EXPECT_TRUE(Settings().empty());
  menu("mEditUndo");
  // Undo gives the entries back (in its own order: each layer is looked up
  // by name, so the order does not change what the symbol shows).
  std::vector<std::string> back = Settings();
  std::sort(back.begin(), back.end());
  EXPECT_EQ(back, (std::vector<std::string>{"SYM-LAYER+=A", "SYM-LAYER-=B"}));
}

}  // namespace
}  // namespace krvn::test
