// The function-key column after a zoom window taken in the middle of a
// command, in the real main window: once the zoom's Shift+F10 hands back to
// the command that waits for a point, the column shows that command's title
// and keys again, not the zoom window's.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <string>
#include <vector>

#include "commands/function_labels.h"
#include "shell/function_key_column.h"
#include "shell/main_window.h"
#include "support/real_window.h"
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
    const std::string prompt = messageLine();
    const KeyColumn before = column();
    zoomWindow();
    if (HasFatalFailure()) return;
    EXPECT_EQ(messageLine(), prompt);
    ExpectKeyColumn(column(), before);
    if (c.inLine) key(Qt::Key_F10, Qt::ShiftModifier);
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
