// The Insert menu's commands on every reference, in the real window: a
// drawing B referenced from A is suppressed (unloaded, gone from the
// screen), attached again and suppressed once more and undone; reloaded
// and refreshed from the menu.
#include <QtCore/QRect>
#include <QtWidgets/QWidget>

#include "core/messages.h"
#include "platform/message_sink.h"
#include "database/entity_record.h"
#include "files/xref_instances.h"
#include "files/xref_spaces.h"
#include "support/drawing_test.h"
#include "gui/xref_gui_fixture.h"

namespace krvn::test {
namespace {

class XrefAllMenuGuiTest : public XrefGuiFixture {
 protected:
  int32_t Index() {
    const std::vector<EntRecord> refs = XrefInstances();
    EXPECT_EQ(refs.size(), 1u);
    return refs.empty() ? 0 : Copy(refs[0].xref.xrefidx);
  }
  // The share of the referenced line that shows.
  double LineShown() {
    moveTo(QPoint(2, canvas()->height() - 3));
    return inkAlong(screen(), q1, q2);
  }
  QPoint q1, q2;
};

TEST_F(XrefAllMenuGuiTest, SuppressAllUnloadsEveryReferenceAndUnsuppressBringsThemBack) {
  const Line line = SaveLineDrawing(QPoint(200, 300), QPoint(400, 300));
  const QPoint at = PlaceReferenceOfB();
  if (HasFailure()) return;
  key(Qt::Key_F10, Qt::ShiftModifier);
  const point offset = drawingAt(at);
  q1 = pixelOf(point{line.p1.x + offset.x, line.p1.y + offset.y, 0});
  q2 = pixelOf(point{line.p2.x + offset.x, line.p2.y + offset.y, 0});
  ASSERT_GE(Index(), 1);
  ASSERT_GT(LineShown(), 0.9);
  const int32_t loaded = Index();

  menu("mXref_Suppress");
  EXPECT_EQ(Index(), kXrefDeferred);
  EXPECT_EQ(CurrentXRefList()->AddrSpc(loaded), nullptr);  // its drawing is released
  EXPECT_LT(LineShown(), 0.1);

  // Unsuppress attaches it again to its file.
  menu("mXref_unSuppress");
  ASSERT_GE(Index(), 1);
  EXPECT_NE(CurrentXRefList()->AddrSpc(Index()), nullptr);
  EXPECT_GT(LineShown(), 0.9);

  // Suppressing is one step of the Edit menu's Undo, which loads it again.
  menu("mXref_Suppress");
  ASSERT_EQ(Index(), kXrefDeferred);
  menu("mEditUndo");
  EXPECT_GE(Index(), 1);
  EXPECT_NE(CurrentXRefList()->AddrSpc(Index()), nullptr);
  EXPECT_GT(LineShown(), 0.9);
}

TEST_F(XrefAllMenuGuiTest, ReloadAndRefreshAllKeepTheReferenceShownAndSaySo) {
  const Line line = SaveLineDrawing(QPoint(200, 300), QPoint(400, 300));
  const QPoint at = PlaceReferenceOfB();
  if (HasFailure()) return;
  key(Qt::Key_F10, Qt::ShiftModifier);
  const point offset = drawingAt(at);
  q1 = pixelOf(point{line.p1.x + offset.x, line.p1.y + offset.y, 0});
  q2 = pixelOf(point{line.p2.x + offset.x, line.p2.y + offset.y, 0});
  struct Case {
    const char* item;
    int32_t message;
  };
  for (const Case& c : {Case{"mXrefReloadAll", 4080}, Case{"mXrefRefreshAll", 4079}}) {
    menu(c.item);
    EXPECT_GE(Index(), 1) << c.item;
    EXPECT_EQ(platform::CurrentMessageSink().panelText(platform::Panel::Error), "  " + msg_get(c.message))
        << c.item;
    EXPECT_GT(LineShown(), 0.9) << c.item;
  }
}

}  // namespace
}  // namespace krvn::test
