// The drawing window's entity popup reached as a user reaches it: a line
// drawn on the canvas, a real Ctrl+right click on it opens the popup with
// the line's items and shows the line highlighted; an identify item chosen
// takes the line's colour over and releases the line; a Ctrl+right click on
// empty space gives the short menu; in the plot-layout display the plot
// popup opens instead; a circle right-clicked takes the knock-out chosen
// from its popup; a text's Edit Text... opens its text for editing.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>
#include <cmath>
#include <string>

#include "commands/pick_state.h"
#include "core/drawing_state.h"
#include "attributes/links/entity_links.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/entity_text.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "display/drawing_surface.h"
#include "display/redraw.h"
#include "database/context_entity_flags.h"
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

class ContextMenuGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("ContextMenu.kvd"), nullptr);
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
  // Whether a pixel near the point differs from the plain picture's.
  bool Changed(const QImage& plain, const QImage& now, QPoint at) const {
    for (int dy = -1; dy <= 1; ++dy) {
      const QPoint p = at + QPoint(0, dy);
      if (now.pixel(p) != plain.pixel(p) && now.pixel(p) != background()) return true;
    }
    return false;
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
  void DrawLine(QPoint a, QPoint b) {
    click(a);
    click(b);
    key(Qt::Key_F10, Qt::ShiftModifier);
    settle();
  }
};

TEST_F(ContextMenuGuiTest, ACtrlRightClickOnALineOpensItsItemsAndShowsItHighlighted) {
  const QPoint a(150, 300), b(550, 300), mid(350, 300);
  DrawLine(a, b);
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage plain = screen();
  ASSERT_TRUE(inkNear(plain, mid));

  CtrlRightClick(mid);
  ASSERT_TRUE(Crc()->isVisible());
  EXPECT_NE(Find(Crc(), "mcrcObjectProperties"), nullptr);
  EXPECT_NE(Find(Crc(), "mCrcPitch"), nullptr) << "a line offers its slope";
  EXPECT_EQ(Find(Crc(), "crcPasteMenuItemName"), nullptr);
  EXPECT_EQ(ssLength(kSelSetContext), 1);
  EXPECT_TRUE(Changed(plain, screen(), mid)) << "the line shows in the highlight colour";

  // Taking its colour over releases it: the highlight goes.
  const int32_t lineColour = RightClickEntity().color;
  StateRec.props.color = lineColour == 3 ? 2 : 3;
  QAction* colour = Find(Crc(), "mCrcIDColor");
  ASSERT_NE(colour, nullptr);
  ASSERT_TRUE(colour->isEnabled());
  colour->trigger();
  Crc()->hide();
  settle();
  EXPECT_EQ(int32_t{StateRec.props.color}, lineColour);
  EXPECT_EQ(ssLength(kSelSetContext), 0);
  moveTo(QPoint(2, canvas()->height() - 3));
  EXPECT_FALSE(Changed(plain, screen(), mid)) << "the line shows as drawn again";
}

TEST_F(ContextMenuGuiTest, ACtrlRightClickOnEmptySpaceGivesTheShortMenu) {
  DrawLine(QPoint(150, 300), QPoint(550, 300));
  CtrlRightClick(QPoint(150, 300));
  ASSERT_TRUE(Crc()->isVisible());
  ASSERT_NE(Find(Crc(), "mcrcIdentify"), nullptr);
  Crc()->hide();
  settle();
  // After the entity's menu, empty space: the old items are gone.
  CtrlRightClick(QPoint(350, 100));
  ASSERT_TRUE(Crc()->isVisible());
  EXPECT_NE(Find(Crc(), "crcPasteMenuItemName"), nullptr);
  EXPECT_NE(Find(Crc(), "crcToggleXClips"), nullptr);
  EXPECT_EQ(Find(Crc(), "mcrcIdentify"), nullptr);
  EXPECT_EQ(ssLength(kSelSetContext), 0);
  Crc()->hide();
}

TEST_F(ContextMenuGuiTest, InThePlotLayoutDisplayTheClickOpensThePlotLayoutPopup) {
  QSignalSpy plot(mainWindow().PltMenu(), &QMenu::aboutToShow);
  QSignalSpy entity(Crc(), &QMenu::aboutToShow);
  PickWindow().plot_layout_mode = 1;
  CtrlRightClick(QPoint(350, 200));
  PickWindow().plot_layout_mode = 0;
  EXPECT_EQ(plot.count(), 1);
  EXPECT_EQ(entity.count(), 0);
  mainWindow().PltMenu()->hide();
  settle();
}

// The actions reached the whole way: a circle on the canvas, a real
// Ctrl+right click on its outline, the knock-out item chosen from the popup
// that opens. The circle, a closed kind, takes the knock-out with border;
// Undo and Redo from the Edit menu take it back and bring it again.
TEST_F(ContextMenuGuiTest, KnockOutChosenFromThePopupOfACircleGivesTheBorderModeAsOneStep) {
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
  EXPECT_TRUE(atr_findin(AddrSpaceFromId(stored.space), stored.atrfirst, "KnockOut_ENL", enl))
      << "the enlargement comes with the first knock-out";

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

// Edit Text... of a text's popup: the item is offered enabled, opens the
// text in the value entry, and the line typed there replaces the stored
// text and the picture; Undo brings the old text back.
TEST_F(ContextMenuGuiTest, EditTextFromATextsPopupReplacesItsTextAndUndoTakesItBack) {
  const QPoint base(250, 320);
  const double height = std::fabs(drawingAt(QPoint(0, 0)).y - drawingAt(QPoint(0, 40)).y);
  EntRecord text;
  EntInitDefault(text, kEntText, 0);
  text.text.p1 = drawingAt(base);
  text.text.p2 = drawingAt(base);
  text.text.aspect = 1;
  text.text.text.set("OLD");
  SetEntScaleDependent(text, false);
  calctext(text, kTextKindPlain);
  text.text.size = height;
  Add(text);
  settle();
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage before = screen();
  // The area right of the old text, where only the longer text reaches.
  const QRect beyond(base.x() + 150, base.y() - 45, 200, 50);
  ASSERT_EQ(inkCount(before, beyond), 0);

  CtrlRightClick(base + QPoint(15, -20));
  ASSERT_TRUE(Crc()->isVisible());
  QAction* edit = Find(Crc(), "mcrcEditText");
  ASSERT_NE(edit, nullptr);
  ASSERT_TRUE(edit->isEnabled()) << "Edit Text... is offered on a text";
  edit->trigger();
  Crc()->hide();
  settle();
  EXPECT_TRUE(SavevarTextEditing()) << "the text waits in the value entry";
  for (int i = 0; i < 3; ++i) key(Qt::Key_Backspace);
  type("A LONGER TEXT");
  key(Qt::Key_Return);
  settle();

  EntRecord stored;
  ASSERT_TRUE(ent_get(stored, text.addr, false));
  EXPECT_EQ(stored.text.text.str(), "A LONGER TEXT");
  EXPECT_FALSE(SavevarTextEditing());
  moveTo(QPoint(2, canvas()->height() - 3));
  EXPECT_GT(inkCount(screen(), beyond), 20) << "the new text shows at once";

  menu("mEditUndo");
  settle();
  ASSERT_TRUE(ent_get(stored, text.addr, false));
  EXPECT_EQ(stored.text.text.str(), "OLD");
}

}  // namespace
}  // namespace krvn::test
