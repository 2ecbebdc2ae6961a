// Identify reached as a user reaches it: a line drawn on the canvas, the
// Identify menu item chosen, the line clicked, its colour matched with F3
// and the command left with Shift+F10; the highlight goes and the line is
// stored as it was drawn. A hatched line offers its hatch keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include <QtGui/QImage>
#include <QtTest/QTest>

#include "attributes/identify/identify_command.h"
#include "commands/active_drawing.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "platform/message_sink.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/selection_sets.h"
#include "display/display_list.h"
#include "display/drawing_surface.h"
#include "display/view_window.h"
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
};

TEST_F(IdentifyGuiTest, AClickedLineIsIdentifiedItsColourMatchedAndShiftF10LeavesItAsDrawn) {
  const QPoint a(150, 300), b(550, 300), mid(350, 300);
  click(a);
  click(b);
  key(Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_EQ(StoredLines().size(), 1u);
  const EntRecord drawn = StoredLines()[0];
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
  ASSERT_EQ(StoredLines().size(), 1u);
  EXPECT_EQ(int32_t{StoredLines()[0].color}, int32_t{drawn.color});
  moveTo(QPoint(2, canvas()->height() - 3));
  EXPECT_TRUE(inkNear(screen(), mid));
}

// Picks at one place step through what lies there and wrap round: with one
// line, every pick finds it again.
TEST_F(IdentifyGuiTest, RepeatedPicksAtOnePlaceStepThroughWhatLiesThereAndWrapRound) {
  const QPoint a(150, 300), b(550, 300), mid(350, 300);
  click(a);
  click(b);
  key(Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_EQ(StoredLines().size(), 1u);
  menu("mIdentify");
  settle();
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    click(mid);
    const IdentifyState* s = RunningIdentify();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->identified);
    EXPECT_EQ(platform::CurrentMessageSink().panelText(platform::Panel::Error).find(msg_get(101)), std::string::npos);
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
  ASSERT_EQ(StoredLines().size(), 1u);
  EntRecord line = StoredLines()[0];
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

// A line picked with Identify stays in the display list: the mouse moved
// over the canvas and the arrow keys' pans after the pick work from the
// list, which still holds the whole picture, and the canvas shows what a
// redraw from an empty list shows, highlighted and after Identify ends.
TEST_F(IdentifyGuiTest, APickedLineStaysListedSoHoversAndPansShowWhatARedrawFromAnEmptyListShows) {
  const QPoint a(150, 300), b(550, 300), mid(350, 300);
  const point p1 = drawingAt(a), p2 = drawingAt(b);
  // Short lines of four colours around the line, none crossing it, so that
  // the highlight drawn over the picture is what a redraw draws.
  const double w = view_window.max.x - view_window.min.x, h = view_window.max.y - view_window.min.y;
  const double clear = std::fabs(drawingAt(QPoint(0, 0)).y - drawingAt(QPoint(0, 20)).y);
  std::mt19937 rng(1771);
  std::uniform_real_distribution<double> x(view_window.min.x - w, view_window.max.x + w),
      y(view_window.min.y - h, view_window.max.y + h), len(0.005 * w, 0.03 * w), dir(0, 2 * std::numbers::pi);
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p1 = p1;
  e.line.p2 = p2;
  e.color = 1;
  ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
  int added = 1;
  while (added < 3000) {
    const double x0 = x(rng), y0 = y(rng), t = dir(rng), l = len(rng);
    const double y1 = y0 + l * std::sin(t);
    if (std::max(y0, y1) > p1.y - clear && std::min(y0, y1) < p1.y + clear) continue;
    ent_init(e, kEntLine);
    e.line.p1 = point{x0, y0, 0};
    e.line.p2 = point{x0 + l * std::cos(t), y1, 0};
    e.color = 1 + added % 4;
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
    ++added;
  }
  KVDispList& list = *window()->Surface().display_list;
  menu("mRefresh");  // the walk lists them all
  ASSERT_EQ(list.slot_list.Count(), 3000);
  const DLEntity* sentinel = list.slot_list[1];
  // The canvas with the pointer resting in a corner, that corner blanked.
  const auto resting = [&] {
    moveTo(QPoint(2, canvas()->height() - 3));
    QImage image = screen();
    for (int yy = image.height() - 40; yy < image.height(); ++yy)
      for (int xx = 0; xx < 40; ++xx) image.setPixel(xx, yy, background());
    return image;
  };
  const auto differing = [](const QImage& u, const QImage& v) {
    if (u.size() != v.size()) return -1;
    int n = 0;
    for (int yy = 0; yy < u.height(); ++yy)
      for (int xx = 0; xx < u.width(); ++xx) n += u.pixel(xx, yy) != v.pixel(xx, yy);
    return n;
  };
  // What the canvas shows against the same step taken from an empty list:
  // the redraw of the view, or the pan again from where it started (a pan
  // also marks the point picked last). The list that builds is what the
  // step left.
  const auto expectRedrawShown = [&](const char* step, int panKey, int backKey) {
    SCOPED_TRACE(step);
    EXPECT_FALSE(list.incomplete) << "the list still holds the whole picture";
    EXPECT_EQ(list.slot_list[1], sentinel) << "nothing was listed anew";
    const QImage shown = resting();
    EXPECT_GT(inkCount(shown, QRect(0, 0, shown.width(), shown.height())), 2000);
    if (panKey) key(backKey);
    dl_clear(list);
    if (panKey)
      key(panKey);
    else
      RedrawWholeDrawing();
    EXPECT_EQ(differing(shown, resting()), 0);
    sentinel = list.slot_list[1];
  };

  menu("mIdentify");
  settle();
  ASSERT_TRUE(IdentifyActive());
  click(mid);
  ASSERT_NE(RunningIdentify(), nullptr);
  ASSERT_TRUE(RunningIdentify()->identified);
  ASSERT_EQ(ssLength(kSelSetHighlight), 1);
  for (const QPoint at : {QPoint(300, 200), mid, QPoint(420, 305), QPoint(500, 450)}) moveTo(at);
  expectRedrawShown("picked", 0, 0);
  key(Qt::Key_Right);
  for (const QPoint at : {QPoint(250, 320), QPoint(380, 298)}) moveTo(at);
  expectRedrawShown("panned", Qt::Key_Right, Qt::Key_Left);
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  ASSERT_FALSE(IdentifyActive());
  EXPECT_EQ(ssLength(kSelSetHighlight), 0);
  key(Qt::Key_Up);
  expectRedrawShown("panned after Identify", Qt::Key_Up, Qt::Key_Down);
}

}  // namespace
}  // namespace krvn::test
