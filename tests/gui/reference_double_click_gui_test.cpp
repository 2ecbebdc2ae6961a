// Double clicks on a placed reference in the real window: a plain one shows
// the reference manager with the reference chosen, Shift opens the
// referenced drawing in a window of its own.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QListWidget>

#include "dialogs/xref_manager_dialog.h"
#include "shell/drawform.h"
#include "gui/xref_gui_fixture.h"

namespace krvn::test {
namespace {

class ReferenceDoubleClickGuiTest : public XrefGuiFixture {
 protected:
  // The pixel of the middle of B's line as placed in A.
  QPoint PlacedLineMiddle() {
    const Line line = SaveLineDrawing(QPoint(200, 300), QPoint(400, 300));
    const QPoint at = PlaceReferenceOfB();
    key(Qt::Key_F10, Qt::ShiftModifier);  // the placement ends
    settle();
    const point offset = drawingAt(at);
    return pixelOf(point{(line.p1.x + line.p2.x) / 2 + offset.x, (line.p1.y + line.p2.y) / 2 + offset.y, 0});
  }
  // The window of the drawing whose file name ends so; null when none.
  static TDrawform* WindowOf(const std::string& name) {
    for (TDrawform* w : DrawingWindows()) {
      const std::string c = w->Caption();
      if (c.size() >= name.size() && c.compare(c.size() - name.size(), name.size(), name) == 0) return w;
    }
    return nullptr;
  }
  void DoubleClick(QPoint at, Qt::KeyboardModifiers mods) {
    moveTo(at);
    QTest::mouseDClick(canvas(), Qt::LeftButton, mods, at);
    settle();
  }
};

TEST_F(ReferenceDoubleClickGuiTest, APlainDoubleClickShowsTheManagerAndShiftOpensTheReferencedDrawing) {
  const QPoint mid = PlacedLineMiddle();
  if (HasFailure()) return;
  bool shown = false;
  whenModalShows([&](QWidget* w) {
    shown = dynamic_cast<TXRefMgr*>(w) != nullptr;
    if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
  });
  DoubleClick(mid, Qt::NoModifier);
  EXPECT_TRUE(shown) << "the reference manager";

  // B is closed first, so that Shift has to open it.
  if (TDrawform* b = WindowOf("B.kvd")) CloseDrawingWindow(b, true);
  settle();
  ASSERT_EQ(WindowOf("B.kvd"), nullptr);
  TDrawform* a = ActiveDrawingWindow();
  ASSERT_NE(a, nullptr);
  DoubleClick(mid, Qt::ShiftModifier);
  EXPECT_NE(WindowOf("B.kvd"), nullptr) << "B opened in a window of its own";
}

}  // namespace
}  // namespace krvn::test
