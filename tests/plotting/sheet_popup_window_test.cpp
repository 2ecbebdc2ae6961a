// The plot popup of the shown sheet in the real window: File > Print's
// layout mode shows a layout view, a Ctrl+right click inside its frame
// opens the popup, and its Make current ends the plotter with the drawing
// drawn in the view made current.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>

#include <string>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/views.h"
#include "platform/printers/printer_service.h"
#include "plotting/layout_view_frames.h"
#include "plotting/plotter/plotter_command.h"
#include "shell/main_window.h"
#include "support/command_driver.h"
#include "support/file_printers.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

QAction* Item(const QMenu* m, const std::string& name) {
  for (QAction* a : m->actions())
    if (a->objectName().toStdString() == name) return a;
  return nullptr;
}

class SheetPopupWindowTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    RegisterA4FilePrinter("Sheet popup A4", nativePath("printed"), {}, 300);
    Write_Ini_Bool("Plot Preview", "DoPreview", false);
    ASSERT_NE(newDrawing("SheetPopup.kvd"), nullptr);
    gridSnapOff();
    PlotOnA4FilePrinter("Sheet popup A4");
    if (HasFatalFailure()) return;
    // Two lines of an L, 4 by 2 drawing units.
    const point corners[] = {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}};
    for (int i = 0; i < 2; ++i) {
      EntRecord e;
      ent_init(e, kEntLine);
      e.line.p1 = corners[i];
      e.line.p2 = corners[i + 1];
      ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
    }
  }
  void TearDown() override {
    mainWindow().PltMenu()->hide();
    mainWindow().CrcMenu()->hide();
    platform::ClearFilePrinters();
    RealWindowTest::TearDown();
  }
  void ctrlRightClick(QPoint at) {
    moveTo(at);
    press(at, Qt::RightButton, Qt::ControlModifier);
    release(at, Qt::RightButton, Qt::ControlModifier);
    settle();
  }
  // File > Print, Shift+F1 (the sheet), Shift+F3 (new layout view), a click
  // at the origin and the typed name: the sheet shows the view "Plan", the
  // L's extents centred on the origin.
  void showSheetWithPlan() {
    menu("mPrint");
    settle();
    key(Qt::Key_F1, Qt::ShiftModifier);
    settle();
    key(Qt::Key_F3, Qt::ShiftModifier);
    settle();
    click(pixelOf(point{0, 0, 0}));
    settle();
    type("Plan");
    key(Qt::Key_Return);
    settle();
  }
};

TEST_F(SheetPopupWindowTest, MakeCurrentFromThePopupEndsThePlotterWithTheDrawingDrawnInTheView) {
  showSheetWithPlan();
  ASSERT_EQ(LayoutFrameCount(), 1);
  ViewRecord plan;
  {
    std::string hint;
    lgl_addr at = NilAddr();
    point corners[4];
    ASSERT_TRUE(LayoutFrameHoverAt(point{0, 0, 0}, hint, at, corners));
    ASSERT_TRUE(view_get(plan, at));
  }

  ctrlRightClick(pixelOf(point{-0.5, 0.3, 0}));
  QMenu* plot = mainWindow().PltMenu();
  ASSERT_TRUE(plot->isVisible());
  QAction* makeCurrent = Item(plot, "mpltMakeCurr");
  ASSERT_NE(makeCurrent, nullptr);
  ASSERT_TRUE(makeCurrent->isEnabled());
  QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, plot->actionGeometry(makeCurrent).center());
  settle();
  EXPECT_FALSE(plot->isVisible());
  EXPECT_FALSE(StateOnStack(kMenuPlotter)) << "the plotter still runs";

  // The window is the layout's model area, not the one File > Print
  // started from (where the small L is less than a pixel).
  EXPECT_DOUBLE_EQ(ScaleTable.cornerX, plan.winX);
  EXPECT_DOUBLE_EQ(ScaleTable.cornerY, plan.winY);
  const QPoint a = pixelOf(point{0, 0, 0}), b = pixelOf(point{4, 0, 0});
  ASSERT_GT(b.x() - a.x(), 100);
  ASSERT_TRUE(canvas()->rect().contains(a) && canvas()->rect().contains(pixelOf(point{4, 2, 0})));
  const QImage shot = screen();
  EXPECT_GT(inkAlong(shot, pixelOf(point{0.2, 0, 0}), pixelOf(point{3.8, 0, 0}), 2), 0.8);
  EXPECT_GT(inkAlong(shot, pixelOf(point{4, 0.2, 0}), pixelOf(point{4, 1.8, 0}), 2), 0.8);
}

}  // namespace
}  // namespace krvn::test
