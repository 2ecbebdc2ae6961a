// Identify reached as a user reaches it: a line drawn on the canvas, the
// Identify menu item chosen, the line clicked, its colour matched with F3
// and the command left with Shift+F10; the highlight goes and the line is
// stored as it was drawn. A hatched line offers its hatch keys.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtTest/QTest>

#include "attributes/identify/identify_command.h"
#include "core/drawing_state.h"
#include "database/entity_record.h"
#include "database/selection_sets.h"
#include "shell/drawform.h"
#include "display/hatch_records.h"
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

// Picks at one place step through what lies there: with one line, the
// second pick finds nothing below it and the third starts over with it.
TEST_F(IdentifyGuiTest, RepeatedPicksAtOnePlaceStepThroughWhatLiesThereAndStartOver) {
  const QPoint a(150, 300), b(550, 300), mid(350, 300);
  click(a);
  click(b);
  key(Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_EQ(Lines().size(), 1u);
  menu("mIdentify");
  settle();
  const bool expected[] = {true, false, true, false, true};
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    click(mid);
    const IdentifyState* s = RunningIdentify();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->identified != 0, expected[i]);
  }
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  EXPECT_FALSE(IdentifyActive());
}

// A hatched line: F10 opens the hatch keys, F2 there makes its pattern
// current, Shift+F10 goes back to picking and Shift+F10 again ends.
TEST_F(IdentifyGuiTest, F10OnAHatchedEntityOpensTheHatchKeysAndF2TakesItsPattern) {
  const QPoint a(150, 300), b(550, 300), mid(350, 300);
  click(a);
  click(b);
  key(Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_EQ(Lines().size(), 1u);
  EntRecord line = Lines()[0];
  HatchRec h;
  HatchRecDefaults(h);
  SetHatchRecName(h, "BRICK");
  h.fillRule = 1;
  WriteEntHatch(line, h, 0, false);
  SetSvHatchPattern("NONE");

  menu("mIdentify");
  settle();
  ASSERT_TRUE(IdentifyActive());
  click(mid);
  const IdentifyState* s = RunningIdentify();
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->hasHatch);
  key(Qt::Key_F10);
  settle();
  ASSERT_EQ(RunningIdentify()->sub, kIdHatchKeys);
  EXPECT_EQ(keyCaptions()[1], "BRICK") << "F2 names the pattern";
  key(Qt::Key_F2);
  EXPECT_EQ(SvHatchPattern(), "BRICK");
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  ASSERT_TRUE(IdentifyActive());
  EXPECT_EQ(RunningIdentify()->sub, kIdPick);
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  EXPECT_FALSE(IdentifyActive());
  EXPECT_EQ(ssLength(kSelSetHighlight), 0);
}

}  // namespace
}  // namespace krvn::test
