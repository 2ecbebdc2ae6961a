// The popup's reference actions in the real window: drawing B placed into
// A, the popup's record filled from the reference and the reference
// highlighted as the popup leaves it, then Suppress takes its lines off the
// screen and Unsuppress brings them back; the Edit menu's Undo takes a
// suppress back and Redo does it again.
#include <QtGui/QAction>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include "attributes/links/entity_links.h"
#include "database/entity_record.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "commands/entity_highlight.h"
#include "dialogs/xref_manager_dialog.h"
#include "files/xref_instances.h"
#include "files/xref_spaces.h"
#include "gui/xref_gui_fixture.h"
#include "shell/context_menus.h"
#include "shell/context_xref_actions.h"
#include "shell/main_window.h"
#include <QtWidgets/QMenu>
#include "support/drawing_test.h"

namespace krvn::test {
namespace {

class ContextXrefActionsGuiTest : public XrefGuiFixture {
 protected:
  EntRecord Reference() {
    const std::vector<EntRecord> refs = XrefInstances();
    EXPECT_EQ(refs.size(), 1u);
    return refs.empty() ? EntRecord{} : refs[0];
  }
  // The popup opened on the reference and the item chosen.
  void ChooseOnReference(const char* name) {
    EntRecord e = Reference();
    RightClickEntity() = e;
    RightClickAddress() = e.addr;
    ASSERT_TRUE(ssAdd(kSelSetContext, e));
    hiliteEnt(true, e, false, false, true, true);
    QAction item(QString::fromLatin1(name));
    item.setObjectName(QString::fromLatin1(name));
    SetMenuTag(&item, 0);
    MenuHandler h = XrefContextHandler(name);
    ASSERT_TRUE(h) << name;
    h(&item);
    settle();
  }
  // The share of the referenced line that shows.
  double LineShown() {
    moveTo(QPoint(2, canvas()->height() - 3));
    settle();
    return inkAlong(screen(), q1, q2);
  }
  QPoint q1, q2;
};

TEST_F(ContextXrefActionsGuiTest, SuppressTakesTheReferenceOffTheScreenAndUnsuppressBringsItBack) {
  const Line line = SaveLineDrawing(QPoint(200, 300), QPoint(400, 300));
  const QPoint at = PlaceReferenceOfB();
  if (HasFailure()) return;
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  const point offset = drawingAt(at);
  q1 = pixelOf(point{line.p1.x + offset.x, line.p1.y + offset.y, 0});
  q2 = pixelOf(point{line.p2.x + offset.x, line.p2.y + offset.y, 0});
  ASSERT_GT(LineShown(), 0.9);

  ChooseOnReference("mCrcXrefSuppress");
  EXPECT_EQ(Copy(Reference().xref.xrefidx), kXrefDeferred);
  EXPECT_EQ(ssLength(kSelSetContext), 0);
  EXPECT_LT(LineShown(), 0.1);

  ChooseOnReference("mCrcXrefUnSuppress");
  EXPECT_GE(Copy(Reference().xref.xrefidx), 1);
  EXPECT_GT(LineShown(), 0.9);

  // A suppress is one step of the Edit menu's Undo, which loads it again.
  ChooseOnReference("mCrcXrefSuppress");
  ASSERT_EQ(Copy(Reference().xref.xrefidx), kXrefDeferred);
  EXPECT_LT(LineShown(), 0.1);
  menu("mEditUndo");
  EXPECT_GE(Copy(Reference().xref.xrefidx), 1);
  EXPECT_GT(LineShown(), 0.9);
  menu("mEditRedo");
  EXPECT_EQ(Copy(Reference().xref.xrefidx), kXrefDeferred);
  EXPECT_LT(LineShown(), 0.1);
}

// The manager item opens the reference manager on the drawing's references
// with the right-clicked one chosen, and the context ends.
TEST_F(ContextXrefActionsGuiTest, ManagerOpensWithTheReferenceChosen) {
  SaveLineDrawing(QPoint(200, 300), QPoint(400, 300));
  PlaceReferenceOfB();
  if (HasFailure()) return;
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  int listed = -1;
  bool chosen = false;
  whenModalShows([&](QWidget* w) {
    auto* mgr = dynamic_cast<TXRefMgr*>(w);
    if (!mgr) return;
    listed = mgr->XrefListBox->count();
    chosen = mgr->XrefListBox->count() == 1 && mgr->XrefListBox->item(0)->isSelected();
    mgr->CancelButton->click();
  });
  ChooseOnReference("mCrcXrefManager");
  EXPECT_EQ(listed, 1);
  EXPECT_TRUE(chosen);
  EXPECT_EQ(ssLength(kSelSetContext), 0);
  EXPECT_EQ(XrefInstances().size(), 1u);
}


QAction* FindItem(const QMenu* m, const std::string& name) {
  for (QAction* a : m->actions()) {
    if (a->objectName().toStdString() == name) return a;
    if (a->menu() && a->menu() != m)
      if (QAction* found = FindItem(a->menu(), name)) return found;
  }
  return nullptr;
}

std::vector<EntRecord> Symbols() {
  std::vector<EntRecord> out;
  for (const EntRecord& e : StoredEntities())
    if (e.kind == kEntSymbol) out.push_back(e);
  return out;
}

// The popup's hidden-line item, reached by a Ctrl+right click on the
// reference's line, turns the reference into a hidden-line symbol that
// shows the same line; the Edit menu's Undo brings the reference back.
// Insert > Xref > Hidden > Undo all then turns the symbol back into its
// reference, and Update all makes it again.
TEST_F(ContextXrefActionsGuiTest, TheHiddenLineSymbolComesFromThePopupAndTheHiddenMenuUndoesAndRemakesIt) {
  const Line line = SaveLineDrawing(QPoint(200, 300), QPoint(400, 300));
  const QPoint at = PlaceReferenceOfB();
  if (HasFailure()) return;
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  const point offset = drawingAt(at);
  q1 = pixelOf(point{line.p1.x + offset.x, line.p1.y + offset.y, 0});
  q2 = pixelOf(point{line.p2.x + offset.x, line.p2.y + offset.y, 0});
  ASSERT_GT(LineShown(), 0.9);

  const QPoint mid = (q1 + q2) / 2;
  moveTo(mid);
  press(mid, Qt::RightButton, Qt::ControlModifier);
  release(mid, Qt::RightButton, Qt::ControlModifier);
  settle();
  QMenu* popup = mainWindow().CrcMenu();
  ASSERT_TRUE(popup->isVisible());
  QAction* hide = FindItem(popup, "mCrcXrefHide");
  ASSERT_NE(hide, nullptr);
  hide->trigger();
  popup->hide();
  settle();
  EXPECT_TRUE(XrefInstances().empty());
  ASSERT_EQ(Symbols().size(), 1u);
  EXPECT_EQ(Symbols()[0].dispflags & 2, 2) << "made from a reference";
  EXPECT_GT(LineShown(), 0.9) << "the symbol shows the line";

  menu("mEditUndo");
  settle();
  EXPECT_EQ(XrefInstances().size(), 1u);
  EXPECT_TRUE(Symbols().empty());
  menu("mEditRedo");
  settle();
  ASSERT_EQ(Symbols().size(), 1u);

  menu("mXRefUnHideAll");
  settle();
  EXPECT_EQ(XrefInstances().size(), 1u);
  EXPECT_TRUE(Symbols().empty());
  EXPECT_GT(LineShown(), 0.9);
  // Update all takes only hidden-line symbols: with none left it changes
  // nothing; made again from the popup, Update all keeps one symbol.
  menu("mXRefUpdateHideAll");
  settle();
  EXPECT_EQ(XrefInstances().size(), 1u);
  ChooseOnReference("mCrcXrefHide");
  ASSERT_EQ(Symbols().size(), 1u);
  const int32_t steps = GetCurrentUndoBuf()->Count();
  menu("mXRefUpdateHideAll");
  settle();
  ASSERT_EQ(Symbols().size(), 1u);
  EXPECT_GT(GetCurrentUndoBuf()->Count(), steps) << "made anew from its file";
  EXPECT_TRUE(XrefInstances().empty());
  EXPECT_GT(LineShown(), 0.9);
}
}  // namespace
}  // namespace krvn::test
