// The entity popup's knock-out in the real main window: a text over a line,
// right-clicked, masks the line where the text stands once its knock-out is
// switched on, and Undo from the Edit menu shows the line again. Checked by
// the canvas's pixels and by what the drawing stores.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QAction>
#include <QtWidgets/QWidget>
#include <cmath>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_text.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "display/drawing_surface.h"
#include "display/redraw.h"
#include "database/selection_sets.h"
#include "attributes/links/entity_links.h"
#include "shell/context_entity_actions.h"
#include "database/context_entity_flags.h"
#include "shell/context_menus.h"
#include "shell/drawform.h"
#include "shell/menu_items.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class ContextEntityActionsGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("KnockOut.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  QImage restingScreen() {
    moveTo(QPoint(2, canvas()->height() - 3));
    settle();
    return screen();
  }
  // The popup's part: the entity in the record and in set 14, highlighted
  // no more than the popup leaves it.
  void rightClicked(const EntRecord& e) {
    EntRecord copy = e;
    RightClickEntity() = copy;
    RightClickAddress() = copy.addr;
    ssClear(kSelSetContext);
    ssAdd(kSelSetContext, copy);
  }
  // Stored on the current layer and drawn, as the drawing commands leave
  // an entity, as a step of its own.
  void add(EntRecord& e) {
    LyrRecord layer;
    lyr_fetchcurr(layer);
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, layer.addr));
    lyr_endgroup(layer.addr);
    ent_draw_dl(e, 1, true);
    MyBitBlast();
    UndoSetStopPoint(GetCurrentUndoBuf());
  }
  void choose(const char* name) {
    MenuHandler handler = EntityContextHandler(name);
    ASSERT_TRUE(handler) << name;
    QAction item;
    item.setObjectName(name);
    SetMenuTag(&item, 0);
    handler(&item);
    settle();
  }
};

TEST_F(ContextEntityActionsGuiTest, KnockOutOnATextMasksTheLineBelowItAndUndoShowsItAgain) {
  const QPoint left(120, 300), right(520, 300);
  const point a = drawingAt(left), b = drawingAt(right);
  EntRecord line;
  EntInitDefault(line, kEntLine, 0);
  EntLine l = line.line;
  l.p1 = a;
  l.p2 = b;
  line.line = l;
  add(line);

  // A text whose box covers the middle of the line.
  const point base = drawingAt(QPoint(260, 330));
  // Some 50 pixels of letter height.
  const double height = std::fabs(drawingAt(QPoint(0, 0)).y - drawingAt(QPoint(0, 50)).y);
  EntRecord text;
  EntInitDefault(text, kEntText, 0);
  text.text.p1 = base;
  text.text.p2 = base;
  text.text.aspect = 1;
  text.text.text.set("MMMM");
  SetEntKnockOutMode(text, 0);
  SetEntScaleDependent(text, false);
  calctext(text, kTextKindPlain);  // the drawing's text settings, then the size wanted
  text.text.size = height;
  add(text);
  settle();

  const QImage before = restingScreen();
  ASSERT_GT(inkAlong(before, left, right), 0.95) << "the line shows whole";

  rightClicked(text);
  choose("mcrcKnockOut");
  EntRecord stored;
  ASSERT_TRUE(ent_get(stored, text.addr, false));
  EXPECT_EQ(EntKnockOutMode(stored), 1);
  const QImage masked = restingScreen();
  EXPECT_NE(masked, before) << "the canvas changed";
  // Left of the text the line still shows; under the text's box it is
  // masked where no glyph stroke lies.
  EXPECT_GT(inkAlong(masked, left, QPoint(240, 300)), 0.95);
  EXPECT_LT(inkAlong(masked, QPoint(262, 300), QPoint(right.x() - 10, 300)),
            inkAlong(before, QPoint(262, 300), QPoint(right.x() - 10, 300)));

  menu("mEditUndo");
  settle();
  ASSERT_TRUE(ent_get(stored, text.addr, false));
  EXPECT_EQ(EntKnockOutMode(stored), 0);
  EXPECT_EQ(restingScreen(), before) << "Undo shows the line again";
}

}  // namespace
}  // namespace krvn::test
