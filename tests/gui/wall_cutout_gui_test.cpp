// Wall cut-outs and the architecture menu in the real window: a smart wall
// drawn by clicks is cut by two clicks of the cut-out command, and the
// canvas shows the gap; the Create menu's wall item opens the architecture
// menu, whose F10 turns the key column to the smart-wall face and back.
#include <gtest/gtest.h>

#include <QtGui/QImage>

#include "architecture/arch_menu_settings.h"
#include "architecture/cutout.h"
#include "architecture/walls.h"
#include "commands/function_labels.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "database/entity_record.h"
#include "shell/drawform.h"
#include "support/drawing_test.h"
#include "gui/wall_gui_fixture.h"

namespace krvn::test {
namespace {

class WallCutOutGuiTest : public SmartWallGuiFixture {
 protected:
  void SetUp() override {
    SmartWallGuiFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("CutOut.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  static size_t Walls() {
    size_t n = 0;
    for (const EntRecord& e : StoredEntities()) n += e.kind == kEntWall;
    return n;
  }
};

TEST_F(WallCutOutGuiTest, TwoClicksCutAGapIntoAWall) {
  const QPoint a(150, 350), b(650, 350);
  DrawWall(a, b);
  ASSERT_EQ(Walls(), 1u);
  moveTo(QPoint(2, canvas()->height() - 3));
  const QRect gap(380, 250, 40, 200);  // across the wall, inside the cut
  const int before = inkCount(screen(), gap);
  ASSERT_GT(before, 0) << "the wall is drawn there";

  SetSavevarCutoutOwnLayer(false);
  mstate_result(kMenuCutOut);
  settle();
  click(QPoint(350, 350));
  click(QPoint(450, 350));
  settle();
  EXPECT_EQ(Walls(), 2u);
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  moveTo(QPoint(2, canvas()->height() - 3));
  EXPECT_EQ(inkCount(screen(), gap), 0) << "the gap is open";
  EXPECT_GT(inkCount(screen(), QRect(200, 250, 40, 200)), 0) << "the rest of the wall stays";

  menu("mEditUndo");
  settle();
  EXPECT_EQ(Walls(), 1u);
}

TEST_F(WallCutOutGuiTest, TheCreateMenuOpensTheArchitectureMenuAndF10TurnsItsFace) {
  SetSmartWallMode(false);
  menu("m2LnWall");
  settle();
  const std::string lineFace = keyCaptions()[1];
  EXPECT_EQ(lineFace, lbl_caption(917));
  key(Qt::Key_F10);
  settle();
  EXPECT_TRUE(SmartWallMode());
  EXPECT_EQ(keyCaptions()[1], lbl_caption(1318));
  key(Qt::Key_F10);
  settle();
  EXPECT_FALSE(SmartWallMode());
  EXPECT_EQ(keyCaptions()[1], lineFace);
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
}

}  // namespace
}  // namespace krvn::test
