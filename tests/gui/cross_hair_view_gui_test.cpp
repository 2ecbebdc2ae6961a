// The real window while File > Print's layout mode shows its sheet in
// another view. When the view changes under a resting mouse (the sheet
// shown, the plotter left), the cross-hair and the point the next click
// gives stay under the mouse. While the sheet is shown, the snap toolbars
// take no clicks.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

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
#include "shell/main_window.h"
#include "shell/toolbar_builtin.h"
#include "shell/toolbars.h"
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

// The snap-letter and object-snap buttons mean nothing on the sheet: while
// it is shown a click changes neither a setting nor a button's check, and
// once the plotter is left they work again.
TEST_F(CrossHairViewGuiTest, TheSnapToolbarsTakeNoClicksWhileTheSheetIsShown) {
  TMainToolbars& bars = *mainWindow().Toolbars();
  auto* letter = qobject_cast<QToolButton*>(bars.Bar("TBSwothludfb")->widgetForAction(bars.Letters()->Item(4)));
  QAction* end = bars.Snap()->ItemOfKey("End Point");
  ASSERT_NE(end, nullptr);
  auto* snap = qobject_cast<QToolButton*>(bars.Bar("TBoSnap")->widgetForAction(end));
  ASSERT_NE(letter, nullptr);
  ASSERT_NE(snap, nullptr);
  const auto clickBoth = [&] {
    QTest::mouseClick(letter, Qt::LeftButton);
    settle();
    QTest::mouseClick(snap, Qt::LeftButton);
    settle();
  };
  menu("mPrint");
  settle();
  key(Qt::Key_F1, Qt::ShiftModifier);  // the sheet shown
  settle();
  const bool hatch = letter_flags()[4];
  const int32_t modes = SavevarSnapModes();
  const bool checked = end->isChecked();
  clickBoth();
  EXPECT_EQ(letter_flags()[4], hatch) << "the letter switched its setting on the sheet";
  EXPECT_EQ(SavevarSnapModes(), modes) << "the snap button switched its mode on the sheet";
  EXPECT_EQ(end->isChecked(), checked) << "the snap button's check no longer shows its mode";
  key(Qt::Key_F10, Qt::ShiftModifier);
  key(Qt::Key_F10, Qt::ShiftModifier);  // the plotter left
  settle();
  clickBoth();
  EXPECT_NE(letter_flags()[4], hatch);
  EXPECT_NE(SavevarSnapModes(), modes);
  EXPECT_NE(end->isChecked(), checked);
}

}  // namespace
}  // namespace krvn::test
