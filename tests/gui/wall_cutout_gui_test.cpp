// Wall cut-outs and the architecture menu in the real window: a smart wall
// drawn by clicks is cut by two clicks of the cut-out command, and the
// canvas shows the gap; the Create menu's wall item opens the architecture
// menu, whose F10 turns the key column to the smart-wall face and back.
#include <gtest/gtest.h>

#include <QtGui/QImage>

#include <vector>

#include "architecture/arch_menu_settings.h"
#include "architecture/cutout.h"
#include "architecture/wall_edit_menu.h"
#include "architecture/walls.h"
#include "commands/function_labels.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_record.h"
#include "database/object_lists.h"
#include "database/stored_entity.h"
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

// The wall edit menu in the real window: F1 breaks the wall at a clicked
// point; Shift+F1 with Shift+F4 (flag A off) clears the join flag of the
// ends of the wall picked; Undo takes each step back.
TEST_F(WallCutOutGuiTest, TheWallEditMenuBreaksAWallAndSetsTheEndDataOfAPick) {
  DrawWall(QPoint(150, 350), QPoint(650, 350));
  ASSERT_EQ(Walls(), 1u);
  auto joinFlags = [] {
    std::vector<int> out;
    for (const EntRecord& e : StoredEntities()) {
      if (e.kind != kEntWall) continue;
      auto* w = dynamic_cast<TKVWalls*>(ActiveAddrSpace()->objects->ObjectOf(e.addr));
      for (int32_t i = 0; w && i < w->points.Count(); ++i)
        out.push_back(w->PointData(i) ? w->PointData(i)->wallData[0] : -1);
    }
    return out;
  };
  ASSERT_EQ(joinFlags(), (std::vector<int>{1, 1}));
  mstate_result(kMenuWallEdit);
  settle();
  key(Qt::Key_F1, Qt::ShiftModifier);
  key(Qt::Key_F4, Qt::ShiftModifier);  // flag A off
  click(QPoint(400, 350));
  settle();
  EXPECT_EQ(joinFlags(), (std::vector<int>{0, 0}));
  key(Qt::Key_F10, Qt::ShiftModifier);  // back to the menu
  settle();
  key(Qt::Key_F1);
  click(QPoint(300, 350));  // the segment
  click(QPoint(500, 350));  // the break point
  settle();
  EXPECT_EQ(Walls(), 2u);
  key(Qt::Key_F10, Qt::ShiftModifier);
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  menu("mEditUndo");
  settle();
  EXPECT_EQ(Walls(), 1u);
  EXPECT_EQ(joinFlags(), (std::vector<int>{0, 0}));
  menu("mEditUndo");
  settle();
  EXPECT_EQ(joinFlags(), (std::vector<int>{1, 1}));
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
