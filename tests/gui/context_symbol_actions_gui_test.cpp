// The popup's symbol actions in the real main window: an instance of a
// symbol holding one line, right-clicked, exploded onto its own layer; the
// canvas shows the line the explode made, and Undo from the Edit menu
// brings the instance back.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtWidgets/QMenu>

#include "attributes/links/entity_links.h"
#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "database/symbol_table.h"
#include "shell/context_menus.h"
#include "shell/context_symbol_actions.h"
#include "shell/menu_items.h"
#include "support/drawing_test.h"
#include "support/real_window.h"
#include "support/symbol_definition.h"

namespace krvn::test {
namespace {

class SymbolActionsGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Symbols.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  static int Count(int32_t kind) {
    int n = 0;
    for (const EntRecord& e : StoredEntities()) n += e.kind == kind;
    return n;
  }
};

TEST_F(SymbolActionsGuiTest, ExplodeFromThePopupShowsTheSymbolsLineOnTheCanvas) {
  const QPoint a(150, 200), b(450, 200);
  const point pa = drawingAt(a), pb = drawingAt(b);
  LyrRecord current;
  lyr_fetchcurr(current);
  // The definition holds the line; the instance, placed without a redraw,
  // has not been drawn yet.
  lgl_addr at;
  ASSERT_TRUE(sym_appendCur(at));
  SymRec def;
  sym_mustget(def, at);
  SetSymName(def, "BEAM");
  def.extmin = pa;
  def.extmax = pb;
  sym_update(def);
  EntRecord line;
  ent_init(line, kEntLine);
  line.line.p1 = pa;
  line.line.p2 = pb;
  AppendToSymbol(def, line, current.addr);
  EntRecord inst;
  ent_init(inst, kEntSymbol);
  inst.sym.symname.set("BEAM");
  inst.sym.symaddr = def.addr;
  ASSERT_TRUE(ent_add2lyr(inst, StateRec.props, current.addr));
  UndoSetStopPoint(GetCurrentUndoBuf());
  settle();
  EXPECT_LT(inkAlong(screen(), a, b), 0.1);

  RightClickEntity() = inst;
  RightClickAddress() = inst.addr;
  ssAdd(kSelSetContext, inst);
  QMenu popup;
  QAction* item = popup.addAction(QStringLiteral("Explode to the symbol's layers"));
  item->setObjectName(QStringLiteral("mSymbolExplodeSymb"));
  SetMenuTag(item, 1);
  MenuHandler handler = SymbolContextHandler("mSymbolExplodeSymb");
  ASSERT_TRUE(handler);
  handler(item);
  settle();

  EXPECT_EQ(Count(kEntSymbol), 0);
  EXPECT_EQ(Count(kEntLine), 1);
  EXPECT_GT(inkAlong(screen(), a, b), 0.9);
  EXPECT_EQ(ssLength(kSelSetContext), 0);

  menu("mEditUndo");
  settle();
  EXPECT_EQ(Count(kEntSymbol), 1);
  EXPECT_EQ(Count(kEntLine), 0);
}

}  // namespace
}  // namespace krvn::test
