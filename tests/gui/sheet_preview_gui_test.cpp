// The drawing-scale list and the plot-sheet preview in the real main
// window: F4 during a symbol placement with symbol scale on opens the
// scale list, whose keys change the drawing's plot scale; the sheet preview
// draws its outline on the canvas.
#include <gtest/gtest.h>

#include <QtGui/QImage>

#include "commands/command_state.h"
#include "commands/menu_entries.h"
#include "commands/state_machine.h"
#include "commands/symbol_place.h"
#include "commands/symbol_place_state.h"
#include "core/drawing_state.h"
#include "core/plot_settings.h"
#include "core/sheet_preview_settings.h"
#include "database/layers.h"
#include "dialogs/sheet_preview.h"
#include "layers_symbols/symbol_table.h"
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
};

TEST_F(SheetPreviewGuiTest, F4UnderSymbolScaleChoosesTheDrawingScale) {
  SymRec sym{};
  lgl_addr a;
  ASSERT_TRUE(sym_appendCur(a));
  sym_mustget(sym, a);
  SetSymName(sym, "BOX");
  sym.extmin = point{0, 0, 0};
  sym.extmax = point{10, 10, 0};
  sym_update(sym);
  SetSymScaleFlag(true);
  const int32_t before = SavevarPlotScaleIndex();
  const int32_t wanted = before == 2 ? 3 : 2;
  SymPlaceRequest request{};
  int32_t next = 0;
  menuSymPlace(&sym, point{0, 0, 0}, &request, &next);
  mstate_result(next);
  ASSERT_EQ(MState().cur_menu, 416);
  key(Qt::Key_F4);
  ASSERT_EQ(MState().cur_menu, kMenuScaleChoice);
  key(Qt::Key_F1 + (wanted - 1));
  EXPECT_EQ(SavevarPlotScaleIndex(), wanted);
  EXPECT_EQ(MState().cur_menu, 416);
  key(Qt::Key_F10, Qt::ShiftModifier);
}

TEST_F(SheetPreviewGuiTest, ThePreviewDrawsTheSheetOutlineOnTheCanvas) {
  SetSavevarPlotPaperIndex(0);
  SetSavevarPlotCustomLength(36);
  SetSavevarPlotCustomWidth(24);
  SetSavevarSheetZoomPercent(80);
  SetSavevarSheetTileColumns(2);
  SetSavevarSheetTileRows(1);
  const point centre = drawingAt(QPoint(canvas()->width() / 2, canvas()->height() / 2));
  SetSavevarSheetCentreX(centre.x);
  SetSavevarSheetCentreY(centre.y);
  Sub337Request args{};
  int32_t next = 0;
  menuSub337(0, 1, &args, 0, 0, &next);
  mstate_result(next);
  ASSERT_EQ(MState().cur_menu, kMenuSheetPreview);
  settle();
  const QImage shown = screen();
  // At 80 percent the sheet's sides lie a tenth of the width in from the
  // window's edges; the tile line runs through the middle.
  const point c = point{SavevarSheetCentreX(), SavevarSheetCentreY(), 0};
  const QPoint mid = pixelOf(c);
  const int half = canvas()->width() * 4 / 10;
  EXPECT_TRUE(inkNear(shown, QPoint(mid.x() - half, mid.y()), 3));
  EXPECT_TRUE(inkNear(shown, QPoint(mid.x() + half, mid.y()), 3));
  EXPECT_TRUE(inkNear(shown, QPoint(mid.x(), mid.y() + 20), 3));
  EXPECT_FALSE(inkNear(shown, QPoint(mid.x() - half / 2, mid.y() + 20), 3));
  key(Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_NE(MState().cur_menu, kMenuSheetPreview);
}

}  // namespace
}  // namespace krvn::test
