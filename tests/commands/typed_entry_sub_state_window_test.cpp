// A point's typed value in the real main window, left for a code that opens
// something which waits for input of its own (a zoom window's corners, the
// reference point's pick, the object-snap menu): once that is answered the
// entry comes back holding what the user had typed, and Enter takes it.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/distances.h"
#include "database/entity_record.h"
#include "shell/main_window.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class TypedEntrySubStateWindowTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("TypedSub.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  bool entryOpen() const { return mainWindow().inputFieldVisible(); }
  std::string entryText() const { return mainWindow().inputFieldText(); }

  // What opens the waiting sub-state from the menu bar, and the user's
  // answer that ends it.
  struct SubState {
    const char* name;
    std::function<void()> open;
    std::function<void()> answer;
  };
  std::vector<SubState> SubStates() {
    return {
        {"View > Zoom window", [this] { menu("mWindowIn"); },
         [this] {
           click(QPoint(150, 420));
           click(QPoint(520, 150));
           key(Qt::Key_F10, Qt::ShiftModifier);  // it asks for the next window until then
         }},
        {"Tools > Reference point", [this] { menu("mReferencePoint"); }, [this] { click(QPoint(420, 180)); }},
        {"Options > Object snap", [this] { menu("mObjSnap"); }, [this] { key(Qt::Key_F10, Qt::ShiftModifier); }},
    };
  }
};

// The plain lines from click to click: "50" typed as the distance, the
// sub-state opened and answered; the distance entry is back with "50",
// typing goes on behind it, and the line ends 507 units along x.
TEST_F(TypedEntrySubStateWindowTest, TheDistanceComesBackWithWhatWasTyped) {
  double length = 0;
  ASSERT_TRUE(todis("507", length));
  size_t drawn = 0;
  int row = 0;
  for (const SubState& s : SubStates()) {
    SCOPED_TRACE(s.name);
    const QPoint a(200, 250 + 40 * row++);
    const point start = drawingAt(a);
    click(a);
    type("50");
    ASSERT_TRUE(entryOpen());
    ASSERT_EQ(entryText(), "50");
    s.open();
    EXPECT_FALSE(entryOpen()) << "the sub-state waits for its own input";
    s.answer();
    ASSERT_TRUE(entryOpen()) << "the distance entry is back";
    EXPECT_EQ(entryText(), "50") << "with what was typed";
    type("7");
    key(Qt::Key_Return);  // the distance
    ASSERT_TRUE(entryOpen()) << "the angle is asked";
    key(Qt::Key_Return);  // along x, as offered
    EXPECT_FALSE(entryOpen());
    const std::vector<EntRecord> lines = StoredLines();
    ASSERT_EQ(lines.size(), ++drawn) << "the typed point ended a line";
    const point p1 = lines.back().line.p1, p2 = lines.back().line.p2;  // copies: the record is packed
    EXPECT_NEAR(p1.x, start.x, 1e-6);
    EXPECT_NEAR(p1.y, start.y, 1e-6);
    EXPECT_NEAR(p2.x - p1.x, length, 1e-9);
    EXPECT_NEAR(p2.y - p1.y, 0.0, 1e-9);
    key(Qt::Key_F10, Qt::ShiftModifier);
  }
}

// A linear dimension's pick goes on waiting after the sub-state: its
// distance entry comes back holding "2", not the value it started from, and
// the dimension measures the typed second point.
TEST_F(TypedEntrySubStateWindowTest, ADimensionsDistanceComesBackWithWhatWasTyped) {
  double two = 0;
  ASSERT_TRUE(todis("2", two));
  size_t made = 0;
  for (const SubState& s : SubStates()) {
    SCOPED_TRACE(s.name);
    menu("mLinearDim");
    click(QPoint(150, 400));
    type("2");
    ASSERT_TRUE(entryOpen());
    s.open();
    EXPECT_FALSE(entryOpen()) << "the sub-state waits for its own input";
    s.answer();
    ASSERT_TRUE(entryOpen()) << "the distance entry is back";
    EXPECT_EQ(entryText(), "2") << "with what was typed";
    key(Qt::Key_Return);
    type("0");
    key(Qt::Key_Return);
    EXPECT_FALSE(entryOpen());
    click(QPoint(300, 300));
    std::vector<EntRecord> dims;
    for (const EntRecord& e : StoredEntities())
      if (e.kind == kEntDimension) dims.push_back(e);
    ASSERT_EQ(dims.size(), ++made);
    EXPECT_NEAR(dims.back().dim.measlen, two, 1e-9) << "measured to the typed second point";
    key(Qt::Key_F10, Qt::ShiftModifier);
  }
}

// The angle keeps what was typed too, and the distance entered before it
// still counts: the line goes 5 units straight up.
TEST_F(TypedEntrySubStateWindowTest, TheAngleComesBackWithWhatWasTyped) {
  double length = 0;
  ASSERT_TRUE(todis("5", length));
  const SubState zoom = SubStates().front();
  click(QPoint(300, 300));
  type("5");
  key(Qt::Key_Return);
  ASSERT_TRUE(entryOpen()) << "the angle is asked";
  type("90");
  ASSERT_EQ(entryText(), "90");
  zoom.open();
  EXPECT_FALSE(entryOpen());
  zoom.answer();
  ASSERT_TRUE(entryOpen()) << "the angle entry is back";
  EXPECT_EQ(entryText(), "90");
  key(Qt::Key_Return);
  EXPECT_FALSE(entryOpen());
  const std::vector<EntRecord> lines = StoredLines();
  ASSERT_EQ(lines.size(), 1u);
  const point p1 = lines.back().line.p1, p2 = lines.back().line.p2;
  EXPECT_NEAR(p2.x - p1.x, 0.0, 1e-9);
  EXPECT_NEAR(p2.y - p1.y, length, 1e-9);
  key(Qt::Key_F10, Qt::ShiftModifier);
}

}  // namespace
}  // namespace krvn::test
