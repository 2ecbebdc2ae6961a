// Explode to layers and style replace in the real main window: a wall drawn
// by clicks is picked after the Edit menu's item and exploded onto its
// companion layers; the replace item opens its dialog, whose cancel ends
// the command.
#include <gtest/gtest.h>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

#include "architecture/walls.h"
#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_record.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/object_entities.h"
#include "database/selection_sets.h"
#include "edit2d/search_replace_dialog.h"
#include "commands/selection.h"
#include "database/symbol_table.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class ExplodeReplaceGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Explode.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  static bool HasLayer(const std::string& name) {
    TKVAddrSpace* space = ActiveAddrSpace();
    LyrRecord l;
    return space && FindLayerByFullName(space, space->firstLayer, name, l);
  }
};

TEST_F(ExplodeReplaceGuiTest, AWallPickedAfterTheMenuItemIsExplodedOntoCompanionLayers) {
  SetSavevarWallsOn(1);
  SetSavevarSmartWalls(true);
  click(QPoint(60, 60));
  settle();
  click(QPoint(200, 350));
  click(QPoint(550, 350));
  click(QPoint(375, 250));
  settle();
  key(Qt::Key_F10, Qt::ShiftModifier);
  SetSavevarWallsOn(0);
  settle();
  LyrRecord current;
  lyr_fetchcurr(current);
  const std::string base = GetFullLayerName(current);
  EntRecord wall{};
  for (const EntRecord& e : StoredEntities())
    if (e.kind == kEntWall) wall = e;
  ASSERT_EQ(wall.kind, kEntWall);

  menu("mExtractSmartEnts");
  settle();
  SetSavevarSelMode(kSelEntity);
  click(QPoint(375, 350));  // on the wall's first line
  settle();
  EXPECT_EQ(ssLength(14), 1);
  key(Qt::Key_F10);
  settle();
  EXPECT_TRUE(HasLayer(base + "_2d_01"));
  EXPECT_TRUE(HasLayer(base + "_3d_01"));
  key(Qt::Key_F10, Qt::ShiftModifier);
}

TEST_F(ExplodeReplaceGuiTest, TheReplaceItemOpensItsDialogAndCancelEndsTheCommand) {
  bool shown = false;
  whenModalShows([&shown](QWidget* w) {
    auto* form = dynamic_cast<TFSearchReplace*>(w);
    ASSERT_NE(form, nullptr);
    shown = true;
    EXPECT_TRUE(form->CBType->isEnabled());  // entered without a kind
    EXPECT_FALSE(form->BtnOk->isEnabled());
    form->BtnCancel->click();
  });
  menu("mSearchReplace");
  settle();
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace krvn::test
