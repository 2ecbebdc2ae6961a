// The drawing scale and the plot sheet in the real main window: the sheet
// preview draws its outline with the tile division on the canvas, follows
// the pointer and moves the sheet where the user clicks; while a symbol is
// placed at the drawing scale, F4 opens the scale list and PgUp steps the
// scale, and the status toolbar names the scale chosen.
#include <gtest/gtest.h>

#include <QtWidgets/QComboBox>
#include <string>

#include "commands/command_state.h"
#include "commands/menu_entries.h"
#include "commands/state_machine.h"
#include "commands/symbol_place.h"
#include "core/drawing_state.h"
#include "core/plot_settings.h"
#include "core/sheet_preview_settings.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/layers.h"
#include "database/plot_scale.h"
#include "database/stored_entity.h"
#include "dialogs/sheet_preview.h"
#include "database/symbol_table.h"
#include "shell/drawing_mouse.h"
#include "shell/toolbar_status.h"
#include "shell/toolbars.h"
#include "support/command_driver.h"
#include "support/real_window.h"
#include "views3d/scale_choice.h"

namespace krvn::test {
namespace {

class SheetPreviewGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Sheet.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  std::string StatusPlotScale() const {
    TStatusToolbar* status = MainToolbars() ? MainToolbars()->Status() : nullptr;
    return status ? status->PlotScaleCombo()->currentText().trimmed().toStdString() : std::string();
  }
  static std::string TrimmedScaleName(int32_t index) {
    return QString::fromStdString(ScaleEntryName(index)).trimmed().toStdString();
  }
  Sub337Request sheet{};
};

TEST_F(SheetPreviewGuiTest, TheSheetOutlineShowsItsTilesFollowsThePointerAndAClickPlacesIt) {
  // A sheet wider than high at half the window's width, two tile columns,
  // centred on the middle of the canvas.
  const QPoint middle(canvas()->width() / 2, canvas()->height() / 2);
  const point centre = drawingAt(middle);
  SetSavevarPlotPaperIndex(0);
  SetSavevarPlotCustomLength(36);
  SetSavevarPlotCustomWidth(24);
  SetSavevarSheetZoomPercent(50);
  SetSavevarSheetTileColumns(2);
  SetSavevarSheetTileRows(1);
  SetSavevarSheetCentreX(centre.x);
  SetSavevarSheetCentreY(centre.y);
  WheelPanMode(true);  // a command before left the wheel on the page keys

  int32_t next = 0;
  menuSub337(0, 1, &sheet, 0, 0, &next);
  mstate_result(next);
  settle();
  ASSERT_TRUE(StateOnStack(kMenuSheetPreview));
  EXPECT_TRUE(NormalInputMode());

  // The outline stands about the sheet's centre: half the window wide, two
  // thirds of that high, one division line down its middle.
  const QImage shown = screen();
  const int halfW = canvas()->width() / 4, halfH = canvas()->width() / 6;
  const QPoint c = pixelOf(centre);
  EXPECT_NEAR(c.x(), middle.x(), 2);
  EXPECT_GT(inkAlong(shown, QPoint(c.x() - halfW, c.y() - halfH + 4), QPoint(c.x() - halfW, c.y() + halfH - 4), 2),
            0.9);
  EXPECT_GT(inkAlong(shown, QPoint(c.x() - halfW + 4, c.y() + halfH), QPoint(c.x() + halfW - 4, c.y() + halfH), 2),
            0.9);
  EXPECT_GT(inkAlong(shown, QPoint(c.x(), c.y() - halfH + 4), QPoint(c.x(), c.y() + halfH - 4), 2), 0.9);
  EXPECT_LT(inkAlong(shown, QPoint(c.x() - halfW / 2, c.y() - halfH + 4), QPoint(c.x() - halfW / 2, c.y() + halfH - 4),
                     1),
            0.2);

  // The outline follows the pointer; a click puts the sheet's centre there
  // and ends the preview.
  const QPoint to = c + QPoint(20, -10);
  moveTo(to);
  const QImage moved = screen();
  EXPECT_GT(inkAlong(moved, QPoint(to.x() + halfW, to.y() - halfH + 4), QPoint(to.x() + halfW, to.y() + halfH - 4), 2),
            0.9);
  click(to);
  const point placed = drawingAt(to);
  EXPECT_NEAR(SavevarSheetCentreX(), placed.x, 1e-6 + std::abs(placed.x) * 1e-9);
  EXPECT_NEAR(SavevarSheetCentreY(), placed.y, 1e-6 + std::abs(placed.y) * 1e-9);
  EXPECT_FALSE(StateOnStack(kMenuSheetPreview));
}

// PgDn, PgUp and the arrows change the view under the sheet preview: the
// view they chose stays, the outline is drawn again in it, and the
// preview goes on asking for the sheet's place.
TEST_F(SheetPreviewGuiTest, AViewKeyInThePreviewKeepsItsViewAndDrawsTheOutlineAgain) {
  struct Case {
    const char* what;
    int key;
  };
  for (const Case& c : {Case{"PgDn", Qt::Key_PageDown}, Case{"PgUp", Qt::Key_PageUp}, Case{"Up", Qt::Key_Up}}) {
    SCOPED_TRACE(c.what);
    const point centre = drawingAt(QPoint(canvas()->width() / 2, canvas()->height() / 2));
    SetSavevarPlotPaperIndex(0);
    SetSavevarPlotCustomLength(3.6);
    SetSavevarPlotCustomWidth(2.4);
    SetSavevarSheetZoomPercent(50);
    SetSavevarSheetTileColumns(1);
    SetSavevarSheetTileRows(1);
    SetSavevarSheetCentreX(centre.x);
    SetSavevarSheetCentreY(centre.y);
    int32_t next = 0;
    menuSub337(0, 1, &sheet, 0, 0, &next);
    mstate_result(next);
    settle();
    ASSERT_TRUE(StateOnStack(kMenuSheetPreview));
    // The sheet's corners in drawing units, from where the outline stands.
    const double halfW = std::abs(drawingAt(QPoint(canvas()->width() / 4, 0)).x - drawingAt(QPoint(0, 0)).x);
    const double halfH = halfW * 24 / 36;  // a small sheet: a step of the scale list keeps it on the canvas
    const point lo{centre.x - halfW, centre.y - halfH, 0}, hi{centre.x + halfW, centre.y + halfH, 0};
    const QPoint loBefore = pixelOf(lo), hiBefore = pixelOf(hi);

    key(c.key);
    settle();
    moveTo(QPoint(2, 2));
    settle();
    EXPECT_TRUE(pixelOf(lo) != loBefore || pixelOf(hi) != hiBefore) << "the view did not change";
    // Each side of the outline, as far as the canvas shows it, is drawn.
    const QImage shown = screen();
    const QRect inside = canvas()->rect().adjusted(4, 4, -4, -4);
    const QPoint p0 = pixelOf(lo), p1 = pixelOf(hi);
    const QRect box = QRect(p0, p1).normalized();
    int sides = 0;
    for (int side = 0; side < 4; ++side) {
      const bool upright = side < 2;
      const int at = side == 0 ? box.left() : side == 1 ? box.right() : side == 2 ? box.top() : box.bottom();
      if (upright ? (at <= inside.left() || at >= inside.right()) : (at <= inside.top() || at >= inside.bottom()))
        continue;
      const int from = std::max(upright ? box.top() : box.left(), upright ? inside.top() : inside.left()) + 4;
      const int to = std::min(upright ? box.bottom() : box.right(), upright ? inside.bottom() : inside.right()) - 4;
      if (to - from < 20) continue;
      const QPoint a = upright ? QPoint(at, from) : QPoint(from, at), b = upright ? QPoint(at, to) : QPoint(to, at);
      EXPECT_GT(inkAlong(shown, a, b, 2), 0.9) << "side " << side;
      ++sides;
    }
    EXPECT_GT(sides, 0) << "no side of the sheet on the canvas";
    // One exit leaves it: the key started no second preview.
    key(Qt::Key_F10, Qt::ShiftModifier);
    settle();
    EXPECT_FALSE(StateOnStack(kMenuSheetPreview));
  }
}

TEST_F(SheetPreviewGuiTest, WhilePlacingAtTheDrawingScaleF4AndPgUpChangeTheScaleTheStatusBarNames) {
  ASSERT_GE(SavevarScaleCount(), 3);
  ASSERT_TRUE(scale_setcurr(1, false));
  SymRec sym{};
  lgl_addr a;
  ASSERT_TRUE(sym_appendCur(a));
  sym_mustget(sym, a);
  SetSymName(sym, "MARK");
  sym.extmin = point{0, 0, 0};
  sym.extmax = point{1, 1, 0};
  sym_update(sym);
  SetSymScaleFlag(true);

  SymPlaceRequest request{};
  int32_t next = 0;
  menuSymPlace(&sym, point{0, 0, 0}, &request, &next);
  mstate_result(next);
  settle();

  key(Qt::Key_F4);
  ASSERT_TRUE(StateOnStack(kMenuScaleChoice));
  key(Qt::Key_F3);  // the third scale of the list
  EXPECT_EQ(SavevarPlotScaleIndex(), 3);
  EXPECT_EQ(StatusPlotScale(), TrimmedScaleName(3));

  key(Qt::Key_PageUp);
  EXPECT_EQ(SavevarPlotScaleIndex(), 4);
  EXPECT_EQ(StatusPlotScale(), TrimmedScaleName(4));
  key(Qt::Key_PageDown);
  key(Qt::Key_PageDown);
  EXPECT_EQ(SavevarPlotScaleIndex(), 2);
  key(Qt::Key_F10, Qt::ShiftModifier);
  SetSymScaleFlag(false);
}

}  // namespace
}  // namespace krvn::test
