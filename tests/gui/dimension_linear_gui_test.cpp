// The linear dimension command (menu 301) in the real main window: two
// clicks, the preview of the dimension line following the mouse, the
// third click storing one dimension; the exit key leaving the command.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <cmath>
#include <vector>

#include "commands/state_machine.h"
#include "core/dimension_settings.h"
#include "database/entity_store.h"
#include "support/drawing_test.h"
#include "support/real_window.h"
#include "text/dimensions/dim_entity.h"
#include "text/dimensions/dim_linear.h"
#include "text/dimensions/dim_regen.h"

namespace krvn::test {
namespace {

class DimensionLinearGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Linear.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
    SetSavevarDimOrientation(0);
    SetSavevarDimAssociative(true);
    SetSavevarDimAutoText(true);
    SetSavevarFixddis(false);
    SetSavevarDmdirect(false);
    SetSavevarDimPieceOutput(kDimOutDraw);
  }
  static std::vector<EntRecord> Dims() {
    std::vector<EntRecord> out;
    for (const EntRecord& e : StoredEntities())
      if (e.kind == kEntDimension) out.push_back(e);
    return out;
  }
};

TEST_F(DimensionLinearGuiTest, ClicksStoreOneDimensionAndThePreviewFollowsTheMouse) {
  const double u = drawingAt(QPoint(101, 100)).x - drawingAt(QPoint(1, 100)).x;  // per 100 pixels
  SetSavevarDimtxtsz(0.14 * u);
  SetSavevarDimexo1(0.04 * u);
  SetSavevarDimexe(0.08 * u);
  mstate_result(kMenuDimLinear);
  settle();
  click(QPoint(150, 300));
  click(QPoint(450, 300));
  moveTo(QPoint(300, 200));
  settle();
  EXPECT_GT(inkAlong(screen(), QPoint(170, 200), QPoint(430, 200)), 0.8) << "the dimension line's preview";
  click(QPoint(300, 200));
  const std::vector<EntRecord> dims = Dims();
  ASSERT_EQ(dims.size(), 1u);
  const EntDimension d = dims[0].dim;
  EXPECT_NEAR(d.measlen, 3 * u, u / 100);
  EXPECT_EQ(pixelOf(d.p3), QPoint(150, 200));
  key(Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_NE(MState().cur_menu, kMenuDimLinear);
}

}  // namespace
}  // namespace krvn::test
