// The wall style dialog in the real window: opened by the wall button of
// the types toolbar, a style given a third line and confirmed with OK, then
// the Edit menu's Undo gives the two-line style back.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "dialogs/wall_style_dialog.h"
#include "shell/main_window.h"
#include "shell/toolbar_status.h"
#include "shell/toolbars.h"
#include "styles/arch/style_lists.h"
#include "styles/arch/style_objects.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class WallStyleGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Styles.kvd"), nullptr);
  }
  TWallStyleObj* CurrentWall() {
    TStyleStringList& walls = SpaceStyleLists(ActiveAddrSpace())->Walls();
    const int32_t at = walls.IndexOf(SavevarWallStyle());
    return at < 0 ? nullptr : dynamic_cast<TWallStyleObj*>(walls.StyleAt(at));
  }
};

TEST_F(WallStyleGuiTest, TheTypesToolbarsWallButtonEditsTheCurrentStyleAsOneUndoStep) {
  TMainToolbars* bars = mainWindow().Toolbars();
  ASSERT_NE(bars, nullptr);
  QAction* wallButton = bars->Types()->Button(34);
  ASSERT_NE(wallButton, nullptr);
  auto* button = qobject_cast<QToolButton*>(bars->Bar("TBTypes")->widgetForAction(wallButton));
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isVisible());
  TWallStyleObj* style = CurrentWall();
  ASSERT_NE(style, nullptr) << "a new drawing has its current wall style";
  const int32_t lines = style->LineCount();
  ASSERT_LT(lines, 4);

  bool shown = false;
  whenModalShows([&shown, lines](QWidget* w) {
    auto* dialog = dynamic_cast<TfSmartWallStyle*>(w);
    ASSERT_NE(dialog, nullptr) << "the wall style dialog was expected";
    shown = true;
    dialog->CBNWall->setCurrentIndex(lines - 1);  // one line more
    dialog->CBNWallChange(true);
    QTest::mouseClick(dialog->BtnOk, Qt::LeftButton);
    if (dialog->isVisible()) {
      ADD_FAILURE() << "OK left the dialog open";
      dialog->BtnCancelClick();
    }
  });
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(shown);
  style = CurrentWall();
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->LineCount(), lines + 1);

  menu("mEditUndo");
  style = CurrentWall();
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->LineCount(), lines);
}

}  // namespace
}  // namespace krvn::test
