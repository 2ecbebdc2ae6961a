// The cross-hair in the real window when the view changes under a resting
// mouse: File > Print's layout mode shows its sheet in another view, and
// leaving the plotter shows the drawing again. The cross-hair, and the
// point the next click gives, stay under the mouse through both.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "commands/input_delivery.h"
#include "core/drawing_state.h"
#include "core/plot_settings.h"
#include "core/settings.h"
#include "platform/printers/printer_service.h"
#include "plotting/layout/layout_settings.h"
#include "plotting/setup/print_setup.h"
#include "plotting/setup/printer_attrs.h"
#include "plotting/setup/printer_routines.h"
#include "support/file_printers.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class CrossHairViewGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    RegisterA4FilePrinter("Cross A4", nativePath("printed"), {}, 300);
    Write_Ini_Bool("Plot Preview", "DoPreview", false);
    ASSERT_NE(newDrawing("Cross.kvd"), nullptr);
    gridSnapOff();
    int32_t index = -1;
    ASSERT_TRUE(FindPrinter("Cross A4", index));
    SetSetupPrinterName("Cross A4");
    PrintSetup.paperIndex = 0;
    printer_attrs_store();
    SetSavevarPlotPaperIndex(7);  // A4 portrait
    scale_setentry(ScaleTable, 1, 32.0);
    SetSavevarPlotScaleIndex(1);
    SetSavevarLayoutAutoExtents(true);
  }
  void TearDown() override {
    platform::ClearFilePrinters();
    RealWindowTest::TearDown();
  }
  // The four arms of the cross-hair around the pixel stand out from the
  // empty canvas beside them (the sheet is not the drawing's background).
  bool crossHairAt(QPoint at) const {
    const QImage shot = screen();
    const QRgb empty = shot.pixel(at + QPoint(24, 24));
    for (const QPoint arm : {QPoint(10, 0), QPoint(-10, 0), QPoint(0, 10), QPoint(0, -10)})
      if (shot.pixel(at + arm) == empty) return false;
    return true;
  }
};

TEST_F(CrossHairViewGuiTest, TheCrossHairStaysUnderTheMouseWhenTheSheetIsShownAndLeft) {
  const QPoint mouse(300, 300);
  moveTo(mouse);
  settle();
  ASSERT_TRUE(crossHairAt(mouse));
  menu("mPrint");
  settle();
  struct Step {
    const char* name;
    std::vector<Qt::Key> keys;  // with Shift
  };
  // Shift+F1 shows the sheet; Shift+F10 twice leaves it and the plotter.
  for (const Step& step :
       {Step{"the sheet shown", {Qt::Key_F1}}, Step{"the drawing again", {Qt::Key_F10, Qt::Key_F10}}}) {
    SCOPED_TRACE(step.name);
    const point before = drawingAt(mouse);
    for (Qt::Key k : step.keys) key(k, Qt::ShiftModifier);
    settle();
    const point now = drawingAt(mouse);
    ASSERT_GT(std::hypot(now.x - before.x, now.y - before.y), 1.0) << "the view changed";
    EXPECT_TRUE(crossHairAt(mouse)) << "the cross-hair is not under the resting mouse";
    EXPECT_NEAR(cursor_point.x, now.x, 1e-6) << "a click would not give the point under the mouse";
    EXPECT_NEAR(cursor_point.y, now.y, 1e-6);
  }
}

}  // namespace
}  // namespace krvn::test
