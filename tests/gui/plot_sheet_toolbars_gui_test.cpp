// The real window while File > Print's layout mode shows its sheet: the
// snap toolbars take no clicks there.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include <filesystem>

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

class PlotSheetToolbarsGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    RegisterA4FilePrinter("Sheet A4", nativePath("printed"), {}, 300);
    Write_Ini_Bool("Plot Preview", "DoPreview", false);
    ASSERT_NE(newDrawing("Sheet.kvd"), nullptr);
    gridSnapOff();
    PlotOnA4FilePrinter("Sheet A4");
    if (HasFatalFailure()) return;
  }
  void TearDown() override {
    platform::ClearFilePrinters();
    RealWindowTest::TearDown();
  }
};

// The snap-letter and object-snap buttons mean nothing on the sheet: while
// it is shown a click changes neither a setting nor a button's check, and
// once the plotter is left they work again.
TEST_F(PlotSheetToolbarsGuiTest, TheSnapToolbarsTakeNoClicksWhileTheSheetIsShown) {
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
