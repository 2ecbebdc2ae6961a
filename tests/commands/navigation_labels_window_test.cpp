// The function-key column and the prompt after a zoom window taken in the
// middle of a command, in the real main window: once the zoom's Shift+F10
// hands back to the command that waits for a point, the column shows that
// command's title and keys again, and the message line its prompt, not the
// zoom window's.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <functional>
#include <string>
#include <vector>

#include "commands/function_labels.h"
#include "commands/point3d_entry.h"
#include "edit2d/move.h"
#include "shell/function_key_column.h"
#include "shell/main_window.h"
#include "support/command_driver.h"
#include "support/real_window.h"
#include "views3d/edit3d_common.h"
#include "views3d/zoom_window.h"

namespace krvn::test {
namespace {

// What the function-key column shows: its title and the twenty captions.
struct KeyColumn {
  std::string level;
  std::vector<std::string> keys;
};

void ExpectKeyColumn(const KeyColumn& got, const KeyColumn& want) {
  EXPECT_EQ(got.level, want.level);
  EXPECT_NE(got.level, lbl_caption(kLabelZoomLevel));
  EXPECT_EQ(got.keys, want.keys);
}

class NavigationLabelsWindowTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("NavLabels.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  std::string levelCaption() const { return mainWindow().FunctionKeys()->levelCaption(); }
  bool entryOpen() const { return mainWindow().inputFieldVisible(); }

  KeyColumn column() const { return {levelCaption(), keyCaptions()}; }

  // View > Window In, two corners, and Shift+F10 that leaves the zoom.
  void zoomWindow() {
    menu("mWindowIn");
    ASSERT_EQ(levelCaption(), lbl_caption(kLabelZoomLevel)) << "the zoom window labels the column";
    click(QPoint(150, 420));
    click(QPoint(520, 150));
    key(Qt::Key_F10, Qt::ShiftModifier);
  }
  // A zoom window taken where the command stands ends on its prompt, title
  // and keys as they were before it.
  void zoomWindowGivesAllBack() {
    const std::string prompt = messageLine();
    const KeyColumn before = column();
    zoomWindow();
    if (HasFatalFailure()) return;
    EXPECT_EQ(messageLine(), prompt);
    ExpectKeyColumn(column(), before);
  }
};

// At the main menu, and at the line chain's next point: the zoom ends on
// the caller's title and keys, and the line chain still takes its point.
TEST_F(NavigationLabelsWindowTest, TheCallersKeysComeBackAfterAZoomWindow) {
  struct Case {
    const char* name;
    bool inLine;
  };
  for (const Case c : {Case{"main menu", false}, Case{"line chain's next point", true}}) {
    SCOPED_TRACE(c.name);
    if (c.inLine) click(QPoint(200, 250));
    zoomWindowGivesAllBack();
    if (HasFatalFailure()) return;
    if (c.inLine) key(Qt::Key_F10, Qt::ShiftModifier);
  }
}

// Commands whose pick waits on through the zoom, asking nothing again when
// it ends: the message line shows the command's own prompt again, not the
// zoom's, and the command still asks for its point.
TEST_F(NavigationLabelsWindowTest, ThePromptOfAPickThatWaitsOnComesBackAfterAZoomWindow) {
  struct Case {
    const char* name;
    std::function<void()> start;
    int32_t command;  // on the stack while the point is asked
    int32_t asks;     // the state that asks for it
  };
  const Case cases[] = {
      {"2D Move's base point", [this] { menu("mKVMove"); }, kMenuMove, kMenuMove},
      {"3D Move's first point",
       [this] {
         menu("mViewIsometric");
         key(Qt::Key_F1);
       },
       kMenuMove3D, kMenuMove3D},
      {"3D Move's first point through the 3D entry",
       [this] {
         menu("mViewIsometric");
         key(Qt::Key_F1);
         key(Qt::Key_F6, Qt::ShiftModifier);
       },
       kMenuMove3D, kMenuPoint3D},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.start();
    ASSERT_TRUE(StateOnStack(c.asks));
    zoomWindowGivesAllBack();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(StateOnStack(c.asks)) << "the point is still asked";
    for (int i = 0; i < 3 && StateOnStack(c.command); ++i) key(Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_FALSE(StateOnStack(c.command));
  }
}

// A distance typed at the line's next point, left for the zoom and given
// back: the entry shows its own column again, and the line's title and keys
// follow once the typed point is taken.
TEST_F(NavigationLabelsWindowTest, ATypedValueGivenBackKeepsTheCallersTitle) {
  click(QPoint(200, 250));
  const KeyColumn atPoint = column();
  type("50");
  ASSERT_TRUE(entryOpen());
  const KeyColumn atEntry = column();
  zoomWindow();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(entryOpen()) << "the distance entry is back";
  ExpectKeyColumn(column(), atEntry);
  key(Qt::Key_Return);  // the distance
  ASSERT_TRUE(entryOpen()) << "the angle is asked";
  key(Qt::Key_Return);  // along x
  ASSERT_FALSE(entryOpen());
  ExpectKeyColumn(column(), atPoint);
  key(Qt::Key_F10, Qt::ShiftModifier);
}

}  // namespace
}  // namespace krvn::test
