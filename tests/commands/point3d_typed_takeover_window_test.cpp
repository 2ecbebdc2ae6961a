// The 3D point entry's typed value in the real main window, as 3D Move
// asks for its second point with the 3D entry on: a menu item chosen while
// a value is typed is carried out, and the entry comes back holding what the
// user had typed, so Enter goes on with it.
#include <gtest/gtest.h>

#include <QtCore/QPoint>
#include <QtGui/QImage>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "commands/point3d_entry.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "fixtures/edit3d_window.h"
#include "shell/function_key_column.h"
#include "shell/main_window.h"
#include "support/command_driver.h"
#include "support/drawing_test.h"
#include "support/real_window.h"
#include "views3d/edit3d_common.h"

namespace krvn::test {
namespace {

class Point3DTypedTakeoverWindowTest : public Edit3DWindowTest {
 protected:
  Point3DTypedTakeoverWindowTest() : Edit3DWindowTest("Typed3D.kvd") {}
  bool entryOpen() const { return mainWindow().inputFieldVisible(); }
  std::string entryText() const { return mainWindow().inputFieldText(); }
  // What the function-key column shows: its title, then the twenty captions.
  std::vector<std::string> keyColumn() const {
    std::vector<std::string> column{mainWindow().FunctionKeys()->levelCaption()};
    for (const std::string& caption : keyCaptions()) column.push_back(caption);
    return column;
  }
  // The window around the slab as it is seen now.
  void PickSlab(lgl_addr slab) { SelectAroundSlab(Vertex0(slab), 20); }

  // The slab moved by expected and shows where it went; the command is left
  // and the move taken back, so the next case starts from the same place.
  void ExpectMovedThenTakenBack(const point& moved, const point& expected, const point& after) {
    EXPECT_NEAR(moved.x, expected.x, 1e-6);
    EXPECT_NEAR(moved.y, expected.y, 1e-6);
    EXPECT_NEAR(moved.z, expected.z, 1e-6);
    EXPECT_GT(InkAround(restingScreen(), after), 0) << "the canvas shows the slab where it went";
    Exit();
    Exit();
    menu("mEditUndo");
  }

  // What is chosen while the value is typed, the user's answer to what it
  // opens (nothing for a switch that acts at once), and what shows it acted.
  struct Interruption {
    const char* name;
    bool waits;  // for input of its own, the entry closed meanwhile
    std::function<void()> choose;
    std::function<void()> answer;
    std::function<bool()> acted;
  };
};

// 3D Move in the isometric view, the 3D entry on, the first point clicked,
// the space bar and "1" typed as the x of the second point; then a menu
// item. The item acts, the x entry is back with "1", "0" goes on behind
// it, and the slab moves by the same displacement as when nothing came
// between, on the canvas too.
TEST_F(Point3DTypedTakeoverWindowTest, AMenuItemDuringATypedValueActsAndTheEntryComesBackWithWhatWasTyped) {
  const lgl_addr slab = AddSlab(corner_, side_);
  menu("mViewIsometric");
  ASSERT_EQ(SvViewMode(), 1);
  menu("mRefresh");
  ASSERT_EQ(SvInputStyle3D(), 0) << "relative cartesian: x, y, z";
  bool textShown = SavevarTextShown();
  const std::vector<Interruption> interruptions = {
      {"nothing", false, [] {}, [] {}, [] { return true; }},
      {"View > Text display", false, [this] { menu("mTextDisplay"); }, [] {},
       [&] { return SavevarTextShown() != textShown; }},
      {"Options > Object snap", true, [this] { menu("mObjSnap"); }, [this] { Exit(); }, [] { return true; }},
      {"View > Zoom window", true, [this] { menu("mWindowIn"); },
       [this] {
         const QSize c = canvas()->size();
         click(QPoint(30, c.height() - 30));
         click(QPoint(c.width() - 30, 30));
         Exit();  // it asks for the next window until then
       },
       [this] { return view_window.max.x - view_window.min.x < 0.99 * side_ * 10; }},
  };
  const QPoint from = Seen(point{corner_.x + side_ / 2, corner_.y + side_ / 2, 0});
  point expected{};
  for (const Interruption& i : interruptions) {
    SCOPED_TRACE(i.name);
    textShown = SavevarTextShown();
    const point before = Vertex0(slab);
    Fn(1);  // the root's F1: 3D Move in a 3D view
    ASSERT_TRUE(StateOnStack(kMenuMove3D));
    Fn(16);  // the 3D point entry
    click(from);
    ASSERT_TRUE(StateOnStack(kMenuPoint3D)) << "the second point through the 3D entry";
    type(" ");
    type("1");
    ASSERT_TRUE(entryOpen());
    ASSERT_EQ(entryText(), "1");
    const std::vector<std::string> valueKeys = keyColumn();
    i.choose();
    if (i.waits) {
      EXPECT_FALSE(entryOpen()) << "what it opened waits for its own input";
    }
    i.answer();
    EXPECT_TRUE(i.acted()) << "the item was carried out";
    ASSERT_TRUE(entryOpen()) << "the x entry is back";
    EXPECT_EQ(entryText(), "1") << "with what was typed";
    EXPECT_EQ(keyColumn(), valueKeys) << "under the value's keys and the command's title";
    type("0");
    key(Qt::Key_Return);  // x
    ASSERT_TRUE(entryOpen()) << "y is asked";
    key(Qt::Key_Return);  // y, as offered
    ASSERT_TRUE(entryOpen()) << "z is asked";
    key(Qt::Key_Return);  // z, as offered
    EXPECT_FALSE(entryOpen());
    PickSlab(slab);
    const point after = Vertex0(slab);
    const point moved{after.x - before.x, after.y - before.y, after.z - before.z};
    if (&i == &interruptions.front()) {
      expected = moved;
      double length = 0;
      ASSERT_TRUE(todis("10", length));
      // The first point lies on the view plane, the typed one on the plan.
      ASSERT_NEAR(std::hypot(moved.x, moved.y), length, 0.01 * length) << "moved by the typed x";
    }
    ExpectMovedThenTakenBack(moved, expected, after);
  }
}

// Create > Dimension > Linear chosen while the x is typed starts its
// command, as at a plain point prompt: the entry closes, nothing is moved,
// and three clicks make a dimension.
TEST_F(Point3DTypedTakeoverWindowTest, AMenuItemThatStartsACommandDuringATypedValueStartsIt) {
  const lgl_addr slab = AddSlab(corner_, side_);
  menu("mViewIsometric");
  menu("mRefresh");
  const point before = Vertex0(slab);
  Fn(1);
  Fn(16);
  click(Seen(point{corner_.x + side_ / 2, corner_.y + side_ / 2, 0}));
  type(" ");
  type("50");
  ASSERT_TRUE(entryOpen());
  menu("mLinearDim");
  EXPECT_FALSE(entryOpen());
  EXPECT_FALSE(StateOnStack(kMenuPoint3D));
  EXPECT_FALSE(StateOnStack(kMenuMove3D));
  click(QPoint(150, 400));
  click(QPoint(450, 400));
  click(QPoint(300, 350));
  size_t dims = 0;
  for (const EntRecord& e : StoredEntities()) dims += e.kind == kEntDimension;
  EXPECT_EQ(dims, 1u);
  const point after = Vertex0(slab);
  EXPECT_NEAR(after.x, before.x, 1e-9) << "nothing moved";
  EXPECT_NEAR(after.y, before.y, 1e-9);
  Exit();
}

// Escape while a value of the second point is typed leaves the typed
// entry, in a distance and in an angle: nothing is moved, the second
// point's prompt and 3D Move's keys are back, and a click then gives the
// point, moving the slab as far as when no value was typed at all.
TEST_F(Point3DTypedTakeoverWindowTest, EscapeDuringATypedValueLeavesItAndThePointIsPickedAgain) {
  const lgl_addr slab = AddSlab(corner_, side_);
  menu("mViewIsometric");
  menu("mRefresh");
  struct Case {
    const char* name;
    int32_t style;
    const char* typed;  // Enter takes each value before the "1" left with Escape; null: nothing typed
  };
  const Case cases[] = {
      {"two clicks", 0, nullptr},
      {"relative cartesian, x", 0, ""},
      {"relative cartesian, z", 0, "10\r0\r"},
      {"absolute cylindrical, the plan angle", 3, "10\r"},
  };
  const QPoint from = Seen(point{corner_.x + side_ / 2, corner_.y + side_ / 2, 0});
  const QPoint to = Seen(point{corner_.x + 2 * side_, corner_.y + side_ / 2, 0});
  point expected{};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const point before = Vertex0(slab);
    Fn(1);   // 3D Move
    Fn(16);  // the 3D point entry
    click(from);
    ASSERT_TRUE(StateOnStack(kMenuPoint3D));
    for (int i = 0; i < kInputStyles3D && SvInputStyle3D() != c.style; ++i) key(Qt::Key_Insert);
    ASSERT_EQ(SvInputStyle3D(), c.style);
    const std::string prompt = messageLine();
    const std::vector<std::string> keys = keyCaptions();
    const point reference = getrefpnt();
    if (c.typed) {
      type(" ");
      for (const char* t = c.typed; *t; ++t) {
        if (*t == '\r')
          key(Qt::Key_Return);
        else
          type(std::string(1, *t));
      }
      type("1");
      ASSERT_TRUE(entryOpen());
      key(Qt::Key_Escape);
      EXPECT_FALSE(entryOpen()) << "the typed entry is left";
      EXPECT_TRUE(StateOnStack(kMenuPoint3D)) << "the second point is still asked";
      EXPECT_TRUE(StateOnStack(kMenuMove3D));
      EXPECT_EQ(messageLine(), prompt);
      EXPECT_EQ(keyCaptions(), keys) << "3D Move's keys, not the value keys";
      const point now = getrefpnt();
      EXPECT_NEAR(now.x, reference.x, 1e-9) << "nothing typed is kept";
      EXPECT_NEAR(now.y, reference.y, 1e-9);
      EXPECT_NEAR(now.z, reference.z, 1e-9);
      const point still = Vertex0(slab);
      EXPECT_NEAR(still.x, before.x, 1e-9) << "nothing moved";
      EXPECT_NEAR(still.y, before.y, 1e-9);
    }
    click(to);
    PickSlab(slab);
    const point after = Vertex0(slab);
    const point moved{after.x - before.x, after.y - before.y, after.z - before.z};
    if (!c.typed) {
      expected = moved;
      ASSERT_GT(std::hypot(moved.x, moved.y), side_) << "the two clicks move the slab";
    }
    ExpectMovedThenTakenBack(moved, expected, after);
  }
}

}  // namespace
}  // namespace krvn::test
