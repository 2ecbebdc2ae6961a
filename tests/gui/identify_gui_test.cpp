// Identify reached as a user reaches it: a line drawn on the canvas, the
// Identify menu item chosen, the line clicked, its colour matched with F3
// and the command left with Shift+F10; the highlight goes and the line is
// stored as it was drawn.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtTest/QTest>

#include "attributes/identify/identify_command.h"
#include "core/drawing_state.h"
#include "database/entity_record.h"
#include "database/selection_sets.h"
#include "shell/drawform.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class IdentifyGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Identify.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  static std::vector<EntRecord> Lines() {
    std::vector<EntRecord> out;
    for (const EntRecord& e : StoredEntities())
      if (e.kind == kEntLine) out.push_back(e);
    return out;
  }
};

TEST_F(IdentifyGuiTest, AClickedLineIsIdentifiedItsColourMatchedAndShiftF10LeavesItAsDrawn) {
  const QPoint a(150, 300), b(550, 300), mid(350, 300);
  click(a);
  click(b);
  key(Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_EQ(Lines().size(), 1u);
  const EntRecord drawn = Lines()[0];
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage plain = screen();
  ASSERT_TRUE(inkNear(plain, mid));
  // New entities are drawn in another colour from now on.
  const int32_t other = drawn.color == 3 ? 2 : 3;
  StateRec.props.color = other;

  menu("mIdentify");
  settle();
  ASSERT_TRUE(IdentifyActive());
  click(mid);
  const IdentifyState* s = RunningIdentify();
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->identified);
  const lgl_addr picked = s->ent.addr;
  const lgl_addr line = drawn.addr;
  EXPECT_EQ(picked.page, line.page);
  EXPECT_EQ(picked.offset, line.offset);
  EXPECT_EQ(ssLength(kSelSetHighlight), 1);
  EXPECT_FALSE(keyCaptions()[2].empty()) << "F3 shows the line's colour";

  key(Qt::Key_F3);
  EXPECT_EQ(int32_t{StateRec.props.color}, int32_t{drawn.color});

  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  EXPECT_FALSE(IdentifyActive());
  EXPECT_EQ(ssLength(kSelSetHighlight), 0);
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(int32_t{Lines()[0].color}, int32_t{drawn.color});
  moveTo(QPoint(2, canvas()->height() - 3));
  EXPECT_TRUE(inkNear(screen(), mid));
}

}  // namespace
}  // namespace krvn::test
