// Erase as a user meets it in the real window: Edit > Erase and a click on
// a line. The line goes and so does the last-point marker that stood where
// it was; a line on a locked layer stays and the error line names the lock.
#include <QtGui/QImage>

#include "core/messages.h"
#include "database/entity_record.h"
#include "database/layers.h"
#include "platform/message_sink.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class EraseGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Erase.kvd"), nullptr);
    gridSnapOff();
  }
  static size_t Lines() {
    size_t n = 0;
    for (const EntRecord& e : StoredEntities()) n += e.kind == kEntLine ? 1 : 0;
    return n;
  }
  std::string ErrorLine() const { return platform::CurrentMessageSink().panelText(platform::Panel::Error); }
  void LookAway() { moveTo(QPoint(2, canvas()->height() - 3)); }
  // Ink in a square of the marker's size around the point.
  int InkAround(QPoint at) { return inkCount(screen(), QRect(at - QPoint(14, 14), QSize(29, 29))); }

  const QPoint a{150, 300}, b{550, 300}, mid{350, 300};
};

TEST_F(EraseGuiTest, TheLastPointMarkerGoesWithTheErasedLineAndComesBackWithTheNextPoint) {
  click(a);
  click(b);
  key(Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_EQ(Lines(), 1u);
  LookAway();
  ASSERT_GT(InkAround(b + QPoint(0, -20)) + InkAround(b), 0) << "the marker stands at the line's end";

  menu("mKVErase");
  click(mid);
  LookAway();
  EXPECT_EQ(Lines(), 0u);
  EXPECT_EQ(InkAround(mid), 0) << "no marker where the line was picked";
  EXPECT_EQ(InkAround(b), 0) << "nor at its end";
  key(Qt::Key_F10, Qt::ShiftModifier);
  LookAway();
  EXPECT_EQ(InkAround(mid), 0) << "nor once the command has ended";

  // The next point entered is marked again.
  const QPoint next(250, 200);
  menu("mLine");
  click(next);
  LookAway();
  EXPECT_GT(InkAround(next), 0);
  key(Qt::Key_F10, Qt::ShiftModifier);
}

TEST_F(EraseGuiTest, ALineOnALockedLayerStaysAndTheErrorLineNamesTheLock) {
  click(a);
  click(b);
  key(Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_EQ(Lines(), 1u);
  LyrRecord layer;
  lyr_fetchcurr(layer);
  lyr_lock(layer.addr, true);

  menu("mKVErase");
  click(mid);
  EXPECT_EQ(Lines(), 1u);
  EXPECT_NE(ErrorLine().find(msg_get(2468)), std::string::npos) << ErrorLine();
  EXPECT_EQ(ErrorLine().find(msg_get(101)), std::string::npos) << ErrorLine();
  // An empty place is still an empty pick box.
  click(QPoint(350, 120));
  EXPECT_EQ(Lines(), 1u);
  key(Qt::Key_F10, Qt::ShiftModifier);
  lyr_lock(layer.addr, false);
}

}  // namespace
}  // namespace krvn::test
