// Replacing symbols in the real main window: the browser's Options >
// Replace starts the command, a click on a placed BAR and one on a placed
// POST choose the two symbols, F8 replaces in the whole drawing; the
// canvas then shows posts where the bars were, and Edit > Undo gives the
// instances their old symbol back.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include "commands/symbol_place.h"
#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "database/undo_buffer.h"
#include "database/symbol_table.h"
#include "shell/symbol_browser_frame.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class SymbolReplaceGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Replace.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  // A symbol of one line from the origin to end, coloured.
  SymRec Define(const char* name, point end) {
    SymRec sym;
    lgl_addr a;
    EXPECT_TRUE(sym_appendCur(a));
    sym_mustget(sym, a);
    SetSymName(sym, name);
    sym.extmin = point{0, 0, 0};
    sym.extmax = end;
    sym_update(sym);
    LyrRecord layer;
    lyr_fetchcurr(layer);
    EntRecord line;
    ent_init(line, kEntLine);
    line.line.p1 = point{0, 0, 0};
    line.line.p2 = end;
    line.color = 1;
    lgl_addr first = sym.entfirst, last = sym.entlast, at;
    int32_t count = 0;
    EXPECT_TRUE(WriteNewEntity(ActiveAddrSpace(), line, StateRec.props, layer.addr, at, count, nullptr, nullptr,
                               false, last, first, true));
    sym.entfirst = first;
    sym.entlast = last;
    sym_update(sym);
    return sym;
  }
  void Place(const SymRec& sym, QPoint at) {
    lgl_addr added = NilAddr();
    ASSERT_TRUE(AddSymbolInstance(sym, false, false, 0, point{0, 0, 0}, drawingAt(at), 0, added, false, false, false));
  }
  static std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const EntRecord& e : StoredEntities())
      if (e.kind == kEntSymbol) out.push_back(Copy(e.sym.symname).str());
    return out;
  }
};

TEST_F(SymbolReplaceGuiTest, OptionsReplaceTurnsEveryBarIntoAPostOnTheCanvas) {
  const double unit = drawingAt(QPoint(160, 300)).x - drawingAt(QPoint(100, 300)).x;  // 60 pixels
  ASSERT_GT(unit, 0);
  const SymRec bar = Define("BAR", point{unit, 0, 0});
  const SymRec post = Define("POST", point{0, unit, 0});
  const QPoint bar1(150, 300), bar2(350, 300), postAt(550, 300);
  Place(bar, bar1);
  Place(bar, bar2);
  Place(post, postAt);
  UndoSetStopPoint(GetCurrentUndoBuf());

  ASSERT_NE(SymBrowser(), nullptr);
  auto* replace = SymBrowser()->findChild<QAction*>(QStringLiteral("TBReplace"));
  ASSERT_NE(replace, nullptr);
  replace->trigger();
  settle();
  click(bar1 + QPoint(30, 0));     // a bar: the symbol to replace
  click(postAt + QPoint(0, -30));  // the post: its replacement
  key(Qt::Key_F8);                 // every instance in the drawing
  key(Qt::Key_F10, Qt::ShiftModifier);  // the command ends
  EXPECT_EQ(Names(), (std::vector<std::string>{"POST", "POST", "POST"}));

  moveTo(QPoint(2, canvas()->height() - 3));
  QImage shown = screen();
  for (QPoint at : {bar1, bar2}) {
    EXPECT_GT(inkAlong(shown, at, at + QPoint(0, -60)), 0.9) << "a post stands where the bar lay";
    EXPECT_LT(inkAlong(shown, at + QPoint(5, 0), at + QPoint(60, 0)), 0.2) << "the bar is gone";
  }

  menu("mEditUndo");
  EXPECT_EQ(Names(), (std::vector<std::string>{"BAR", "BAR", "POST"}));
}

}  // namespace
}  // namespace krvn::test
