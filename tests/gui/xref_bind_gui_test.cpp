// A reference bound as a symbol from the Reference Manager, as a user does
// it: Insert > External Reference, then Tools > Reference Manager, the
// reference marked for bind with "As symbol" chosen, OK. The reference is
// gone, a symbol instance stands in its place and its lines still show.
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "database/entity_record.h"
#include "dialogs/xref_manager_dialog.h"
#include "support/drawing_test.h"
#include "gui/xref_gui_fixture.h"

namespace krvn::test {
namespace {

class XrefBindGuiTest : public XrefGuiFixture {};

TEST_F(XrefBindGuiTest, BindingFromTheManagerLeavesASymbolWhereTheReferenceWas) {
  const Line line = SaveLineDrawing(QPoint(200, 300), QPoint(400, 300));
  const point p1 = line.p1, p2 = line.p2;
  const QPoint at = PlaceReferenceOfB();
  if (HasFailure()) return;
  const point offset = drawingAt(at);
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();

  bool shown = false;
  whenModalShows([&](QWidget* w) {
    auto* mgr = dynamic_cast<TXRefMgr*>(w);
    if (!mgr) return;
    shown = true;
    mgr->XrefListBox->item(0)->setSelected(true);
    mgr->BindButton->click();
    mgr->RGBind->button(kBindAsSymbol)->click();
    mgr->OkayButton->click();
  });
  menu("mXrefManager");
  settle();
  ASSERT_TRUE(shown);

  int refs = 0, symbols = 0;
  for (const EntRecord& e : StoredEntities()) {
    refs += e.kind == kEntXRef;
    symbols += e.kind == kEntSymbol;
  }
  EXPECT_EQ(refs, 0);
  EXPECT_EQ(symbols, 1);

  moveTo(QPoint(2, canvas()->height() - 3));
  settle();
  const QImage image = screen();
  const QPoint q1 = pixelOf(point{p1.x + offset.x, p1.y + offset.y, 0});
  const QPoint q2 = pixelOf(point{p2.x + offset.x, p2.y + offset.y, 0});
  EXPECT_GT(inkAlong(image, q1, q2), 0.9);
}

}  // namespace
}  // namespace krvn::test
