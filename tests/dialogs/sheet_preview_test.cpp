// The scale list (menu 331) and the plot-sheet preview (menu 337) through
// the headless driver, and the sheet outline they draw, compared by pixels.
#include "dialogs/sheet_preview.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "commands/menu_entries.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/plot_settings.h"
#include "core/preferences.h"
#include "core/sheet_preview_settings.h"
#include "display/drawing_surface.h"
#include "support/command_driver.h"
#include "views3d/view_projection.h"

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
    const QImage before = surface->WindowImage().copy();
    SheetOutline(point{200, 150, 0}, 1, 1, true, nullptr, 100, 150);
    Display().CopyBackBuffer();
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

TEST_F(SheetPreviewTest, DISABLED_TileDivisionsAreDrawnInsideTheOutline) {
  const int plain = OutlineInk(1, 1);
  ASSERT_GT(plain, 800);
  // Three columns and two rows add two lines of the height and one of the
  // width.
  const int tiled = OutlineInk(3, 2);
  EXPECT_NEAR(tiled - plain, 2 * 200 + 300, 80);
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

TEST_F(SheetPreviewTest, DISABLED_AWideSheetAtFullPercentFillsTheWindowWidth) {
  SetSavevarPlotPaperIndex(0);
  SetSavevarPlotCustomLength(36);
  SetSavevarPlotCustomWidth(24);
  SetSavevarSheetZoomPercent(100);
  EnterPreview();
  ASSERT_EQ(Menu(), kMenuSheetPreview);
  const double sheetWidth = cvpaperdis(false, false, 36 * 32);
  EXPECT_NEAR(ScaleTable.currentFactor * sheetWidth, view_areawidth(), 1e-6 * view_areawidth());
  EXPECT_EQ(SavevarSheetStoredWidth(), 36 * 32);
  // A pick moves the sheet's centre there and ends the preview.
  Pick(40, 30);
  EXPECT_NE(Menu(), kMenuSheetPreview);
  EXPECT_NEAR(SavevarSheetCentreX(), 40, 1e-6);
  EXPECT_NEAR(SavevarSheetCentreY(), 30, 1e-6);
}

TEST_F(SheetPreviewTest, DISABLED_TilesAndPercentageAreAskedAndKept) {
  SetSavevarPlotPaperIndex(0);
  SetSavevarPlotCustomLength(36);
  SetSavevarPlotCustomWidth(24);
  EnterPreview();
  ASSERT_EQ(Menu(), kMenuSheetPreview);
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
  EXPECT_NE(Menu(), kMenuSheetPreview);
}

TEST_F(SheetPreviewTest, DISABLED_ChoosingTheCurrentScaleAgainChangesNothing) {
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
  ASSERT_EQ(Menu(), kMenuScaleChoice);
  FnKey(current);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(SavevarPlotScaleIndex(), current);
}

}  // namespace
}  // namespace krvn::test
