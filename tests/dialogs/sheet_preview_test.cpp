// The scale list (menu 331) and the plot-sheet preview (menu 337) through
// the headless driver, and the sheet outline they draw, compared by pixels.
#include "dialogs/sheet_preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "commands/menu_entries.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/plot_settings.h"
#include "core/preferences.h"
#include "core/sheet_preview_settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "display/drawing_surface.h"
#include "platform/input_pump.h"
#include "platform/virtual_keys.h"
#include "support/command_driver.h"
#include "views3d/view_projection.h"
#include "display/view_routines.h"
#include "display/view_window.h"

namespace krvn::test {
namespace {

class SheetPreviewTest : public CommandTest {
 protected:
  int Changed(const QImage& before) {
    const QImage& now = surface->WindowImage();
    int n = 0;
    for (int y = 0; y < now.height(); ++y)
      for (int x = 0; x < now.width(); ++x)
        if (now.pixel(x, y) != before.pixel(x, y)) ++n;
    return n;
  }
  // Ink of an outline of 300 by 200 about (200, 150) with the tile counts.
  int OutlineInk(int32_t columns, int32_t rows) {
    SetSavevarSheetTileColumns(columns);
    SetSavevarSheetTileRows(rows);
    surface->BackDevice().FillRect(0, 0, 399, 299, 0xffffff);
    MyBitBlast();
    const QImage before = surface->WindowImage().copy();
    SheetOutline(point{200, 150, 0}, 1, 1, true, nullptr, 100, 150);
    MyBitBlast();
    return Changed(before);
  }
  // A caller that enters the preview with its argument record.
  void EnterPreview() {
    Script(100, 4, [this](uint8_t action, void*, void*) {
      if (action != kActionEnter) return kResultDone;
      int32_t next = kResultDone;
      menuSub337(0, 1, &args, 0, 0, &next);
      return next;
    });
    mstate_result(100);
  }
  Sub337Request args{};
};

TEST_F(SheetPreviewTest, TileDivisionsAreDrawnInsideTheOutline) {
  const int plain = OutlineInk(1, 1);
  ASSERT_GT(plain, 800);
  // Three columns and two rows add two lines of the height and one of the
  // width.
  const int tiled = OutlineInk(3, 2);
  EXPECT_NEAR(tiled - plain, 2 * 200 + 300, 80);
}

TEST_F(SheetPreviewTest, ABreakEndsTheLayerByLayerPictureAfterTheCurrentLayer) {
  // A line on the current layer (drawn first) and one on another layer.
  const LyrRecord other = NewLayer();
  const auto addLine = [](double y, lgl_addr on) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{50, y, 0};
    e.line.p2 = point{350, y, 0};
    e.color = 1;
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, on));
  };
  addLine(100, layer.addr);
  addLine(200, other.addr);
  const auto rowInk = [this](double y) {
    const QImage& b = surface->BackBuffer();
    const int row = b.height() - 1 - static_cast<int>(y);
    int n = 0;
    for (int x = 60; x < 340; ++x)
      for (int r = row - 2; r <= row + 2; ++r)
        if ((b.pixel(x, r) & 0xffffff) != 0xffffff) ++n;
    return n;
  };
  for (const bool broken : {false, true}) {
    surface->BackDevice().FillRect(0, 0, 399, 299, 0xffffff);
    if (broken) platform::PostPendingKey(platform::kVkEnd);
    DrawSheetPreviewLayers();
    EXPECT_GT(rowInk(100), 250) << broken;
    if (broken) {
      EXPECT_EQ(rowInk(200), 0);
    } else {
      EXPECT_GT(rowInk(200), 250);
    }
  }
  platform::ClearPendingInput();
}

TEST_F(SheetPreviewTest, TileCountsBelowOneReadAsOne) {
  SetSavevarSheetTileColumnsStored(0);
  SetSavevarSheetTileRowsStored(-3);
  EXPECT_EQ(SavevarSheetTileColumns(), 1);
  EXPECT_EQ(SavevarSheetTileRows(), 1);
  SetSavevarSheetZoomPercentStored(0);
  EXPECT_EQ(SavevarSheetZoomPercent(), 100);
}

TEST_F(SheetPreviewTest, BoxCornersRunRoundEachLevel) {
  point c[8];
  box8corners(point{1, 2, 3}, point{4, 5, 6}, c);
  EXPECT_EQ(c[0].x, 1);
  EXPECT_EQ(c[1].y, 5);
  EXPECT_EQ(c[2].x, 4);
  EXPECT_EQ(c[3].y, 2);
  EXPECT_EQ(c[3].z, 3);
  EXPECT_EQ(c[6].z, 6);
  EXPECT_EQ(c[6].x, 4);
}

TEST_F(SheetPreviewTest, AWideSheetAtFullPercentFillsTheWindowWidth) {
  SetSavevarPlotPaperIndex(0);
  SetSavevarPlotCustomLength(36);
  SetSavevarPlotCustomWidth(24);
  SetSavevarSheetZoomPercent(100);
  EnterPreview();
  ASSERT_TRUE(StateOnStack(kMenuSheetPreview));
  const double sheetWidth = cvpaperdis(false, false, 36 * 32);
  EXPECT_NEAR(ScaleTable.currentFactor * sheetWidth, view_areawidth(), 1e-6 * view_areawidth());
  EXPECT_EQ(SavevarSheetStoredWidth(), 36 * 32);
  // A pick moves the sheet's centre there and ends the preview.
  Pick(40, 30);
  EXPECT_FALSE(StateOnStack(kMenuSheetPreview));
  EXPECT_NEAR(SavevarSheetCentreX(), 40, 1e-6);
  EXPECT_NEAR(SavevarSheetCentreY(), 30, 1e-6);
}

TEST_F(SheetPreviewTest, TheOutlineIsShownAndMovingTheSheetTakesTheOldOneOff) {
  // A sheet of half the window's width (200 pixels) about the window's
  // middle, once the preview has zoomed to it.
  SetSavevarPlotPaperIndex(0);
  SetSavevarPlotCustomLength(36);
  SetSavevarPlotCustomWidth(24);
  SetSavevarSheetZoomPercent(50);
  SetSavevarSheetTileColumns(1);
  SetSavevarSheetTileRows(1);
  EnterPreview();
  Exit();
  double x = 0, y = 0;
  view_pix_to_dwg(x, y, 200, 150);
  SetSavevarSheetCentreX(x);
  SetSavevarSheetCentreY(y);
  EnterPreview();
  ASSERT_TRUE(StateOnStack(kMenuSheetPreview));
  double px = 0, py = 0;
  view_dwg_to_pix(px, py, x, y);
  const int right = static_cast<int>(std::lround(px)) + 100;
  const auto rightSideInk = [this, right] {
    const QImage& w = surface->WindowImage();
    int n = 0;
    for (int row = 0; row < w.height(); ++row)
      for (int col = right - 2; col <= right + 2; ++col)
        if ((w.pixel(col, row) & 0xffffff) != 0xffffff) ++n;
    return n;
  };
  // On the screen, not only in the drawing's picture.
  EXPECT_GT(rightSideInk(), 100);
  // Shift+F7 moves the sheet to the origin, left of the window's middle;
  // its old outline goes.
  FnKey(17);
  ASSERT_FALSE(StateOnStack(kMenuSheetPreview));
  EXPECT_LT(rightSideInk(), 10);
}

TEST_F(SheetPreviewTest, TilesAndPercentageAreAskedAndKept) {
  SetSavevarPlotPaperIndex(0);
  SetSavevarPlotCustomLength(36);
  SetSavevarPlotCustomWidth(24);
  EnterPreview();
  ASSERT_TRUE(StateOnStack(kMenuSheetPreview));
  FnKey(2);
  TypeInField("3");
  TypeInField("2");
  EXPECT_EQ(SavevarSheetTileColumns(), 3);
  EXPECT_EQ(SavevarSheetTileRows(), 2);
  FnKey(1);
  TypeInField("0");
  EXPECT_EQ(SavevarSheetZoomPercent(), 100);
  FnKey(1);
  TypeInField("50");
  EXPECT_EQ(SavevarSheetZoomPercent(), 50);
  FnKey(17);
  EXPECT_EQ(SavevarSheetCentreX(), 0);
  EXPECT_FALSE(StateOnStack(kMenuSheetPreview));
}

TEST_F(SheetPreviewTest, ChoosingTheCurrentScaleAgainChangesNothing) {
  writeDrawingDefaults();
  uint8_t changed = 0;
  Script(100, 16, [&changed](uint8_t action, void* record, void*) {
    if (action != kActionEnter) return kResultDone;
    int32_t next = kResultDone;
    menuSub331(&changed, record, &next);
    return next;
  });
  const int32_t current = SavevarPlotScaleIndex();
  mstate_result(100);
  ASSERT_TRUE(StateOnStack(kMenuScaleChoice));
  FnKey(current);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(SavevarPlotScaleIndex(), current);
}

}  // namespace
}  // namespace krvn::test
