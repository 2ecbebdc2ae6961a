// The popup's actions reached the whole way a user reaches them: a circle
// on the canvas, a real Ctrl+right click on its outline, the knock-out item
// chosen from the popup that opens. The circle, a closed kind, takes the
// knock-out with border; Undo and Redo from the Edit menu take it back and
// bring it again, and the enlargement attribute is never made for a circle.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>
#include <cmath>
#include <string>

#include "core/drawing_state.h"
#include "attributes/links/entity_links.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "display/drawing_surface.h"
#include "display/redraw.h"
#include "shell/context_entity_flags.h"
#include "shell/context_menus.h"
#include "shell/main_window.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

QAction* Find(const QMenu* m, const std::string& name) {
  for (QAction* a : m->actions()) {
    if (a->objectName().toStdString() == name) return a;
    if (a->menu() && a->menu() != m)
      if (QAction* found = Find(a->menu(), name)) return found;
  }
  return nullptr;
}

class ContextPopupActionsGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("PopupActions.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  QMenu* Crc() const { return mainWindow().CrcMenu(); }
  void CtrlRightClick(QPoint at) {
    moveTo(at);
    press(at, Qt::RightButton, Qt::ControlModifier);
    release(at, Qt::RightButton, Qt::ControlModifier);
    settle();
  }
  // Stored on the current layer and drawn, a step of its own.
  void Add(EntRecord& e) {
    LyrRecord layer;
    lyr_fetchcurr(layer);
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, layer.addr));
    lyr_endgroup(layer.addr);
    ent_draw_dl(e, 1, true);
    MyBitBlast();
    UndoSetStopPoint(GetCurrentUndoBuf());
  }
  uint8_t StoredMode(const lgl_addr& at) {
    EntRecord e;
    EXPECT_TRUE(ent_get(e, at, false));
    return EntKnockOutMode(e);
  }
};

TEST_F(ContextPopupActionsGuiTest, KnockOutChosenFromThePopupOfACircleGivesTheBorderModeAsOneStep) {
  const QPoint centre(350, 300), onOutline(450, 300);
  const point c = drawingAt(centre);
  EntRecord circle;
  EntInitDefault(circle, kEntCircle, 0);
  EntCircle shape = circle.circle;
  shape.centre = c;
  shape.radius = std::fabs(drawingAt(onOutline).x - c.x);
  circle.circle = shape;
  Add(circle);
  settle();

  CtrlRightClick(onOutline);
  ASSERT_TRUE(Crc()->isVisible());
  ASSERT_EQ(ssLength(kSelSetContext), 1);
  QAction* knockOut = Find(Crc(), "mcrcKnockOut");
  ASSERT_NE(knockOut, nullptr);
  ASSERT_TRUE(knockOut->isEnabled());
  EXPECT_FALSE(knockOut->isChecked());
  knockOut->trigger();
  Crc()->hide();
  settle();

  EXPECT_EQ(StoredMode(circle.addr), 2) << "a closed kind takes the border mode";
  EXPECT_EQ(ssLength(kSelSetContext), 0) << "the action ends the context entity";
  EntRecord stored;
  ASSERT_TRUE(ent_get(stored, circle.addr, false));
  AtrRecord enl;
  EXPECT_FALSE(atr_findin(AddrSpaceFromId(stored.space), stored.atrfirst, "KnockOut_ENL", enl))
      << "only texts and dimensions carry the enlargement";

  // The popup built again shows the tick and the border item.
  CtrlRightClick(onOutline);
  ASSERT_TRUE(Crc()->isVisible());
  ASSERT_NE(Find(Crc(), "mcrcKnockOut"), nullptr);
  EXPECT_TRUE(Find(Crc(), "mcrcKnockOut")->isChecked());
  ASSERT_NE(Find(Crc(), "mcrcKnockOutBorder"), nullptr);
  EXPECT_TRUE(Find(Crc(), "mcrcKnockOutBorder")->isChecked());
  Crc()->hide();
  settle();

  menu("mEditUndo");
  settle();
  EXPECT_EQ(StoredMode(circle.addr), 0);
  menu("mEditRedo");
  settle();
  EXPECT_EQ(StoredMode(circle.addr), 2);
}

}  // namespace
}  // namespace krvn::test
