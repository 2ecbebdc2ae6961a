// The Ctrl+right click in the real window while File > Print's layout mode
// shows its sheet: the plot-layout popup opens for the layout view under
// the mouse, never the entity popup; once the plotter is left the same
// click brings the entity popup again, and its Make current ends the
// plotter on the view made current.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>

#include <string>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/plot_settings.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/views.h"
#include "platform/printers/printer_service.h"
#include "plotting/layout/layout_settings.h"
#include "plotting/layout_view_frames.h"
#include "plotting/plotter/plotter_command.h"
#include "plotting/setup/print_setup.h"
#include "plotting/setup/printer_attrs.h"
#include "plotting/setup/printer_routines.h"
#include "shell/context_menus.h"
#include "shell/main_window.h"
#include "support/command_driver.h"
#include "support/file_printers.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

constexpr int32_t kMsgNoPenTable = 4922;

QAction* Item(const QMenu* m, const std::string& name) {
  for (QAction* a : m->actions()) {
    if (a->objectName().toStdString() == name) return a;
    if (a->menu() && a->menu() != m)
      if (QAction* found = Item(a->menu(), name)) return found;
  }
  return nullptr;
}

class PlotSheetPopupGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    RegisterA4FilePrinter("Popup A4", nativePath("printed"), {}, 300);
    Write_Ini_Bool("Plot Preview", "DoPreview", false);
    ASSERT_NE(newDrawing("Popup.kvd"), nullptr);
    gridSnapOff();
    PlotOnA4FilePrinter("Popup A4");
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
  // at the origin and the typed name: the sheet shows the view "Plan".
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

TEST_F(PlotSheetPopupGuiTest, OnTheShownSheetACtrlRightClickOpensThePlotPopupOfTheViewUnderIt) {
  QMenu* plot = mainWindow().PltMenu();
  QMenu* entity = mainWindow().CrcMenu();
  QSignalSpy plotShown(plot, &QMenu::aboutToShow);
  QSignalSpy entityShown(entity, &QMenu::aboutToShow);
  showSheetWithPlan();
  ASSERT_EQ(LayoutFrameCount(), 1);
  std::string hint;
  lgl_addr plan = NilAddr();
  point corners[4];
  ASSERT_TRUE(LayoutFrameHoverAt(point{0, 0, 0}, hint, plan, corners));

  // Inside the frame.
  ctrlRightClick(pixelOf(point{-0.5, 0.3, 0}));
  ASSERT_EQ(plotShown.count(), 1);
  EXPECT_EQ(entityShown.count(), 0) << "the entity popup opened on the sheet";
  ASSERT_TRUE(plot->isVisible());
  ASSERT_FALSE(plot->actions().isEmpty());
  EXPECT_EQ(plot->actions().front()->objectName().toStdString(), "mpltname");
  EXPECT_EQ(plot->actions().front()->text().toStdString(), "Plan");
  QAction* makeCurrent = Item(plot, "mpltMakeCurr");
  ASSERT_NE(makeCurrent, nullptr);
  EXPECT_TRUE(makeCurrent->isEnabled());
  QAction* pens = Item(plot, "mpltPenTableName");
  ASSERT_NE(pens, nullptr);
  EXPECT_EQ(pens->text().toStdString(), msg_get(kMsgNoPenTable));
  lgl_addr exported = NilAddr();
  ctrlRightClickEntAddr(&exported);
  EXPECT_TRUE(eq_lgl_addr(exported, plan));
  plot->hide();
  settle();

  // On the sheet beside every frame: the popup has no layout to name, and
  // still the entity popup stays shut.
  ctrlRightClick(pixelOf(point{-3.5, 4, 0}));
  EXPECT_EQ(plotShown.count(), 2);
  EXPECT_TRUE(plot->actions().isEmpty());
  EXPECT_EQ(entityShown.count(), 0);
  plot->hide();
  settle();

  // The plotter left: the line has its entity popup again.
  key(Qt::Key_F10, Qt::ShiftModifier);
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  ctrlRightClick(pixelOf(point{2, 0, 0}));
  EXPECT_EQ(plotShown.count(), 2);
  ASSERT_EQ(entityShown.count(), 1);
  EXPECT_TRUE(entity->isVisible());
  EXPECT_NE(Item(entity, "mcrcIdentify"), nullptr);
}

// Make current from the popup ends the plotter with the drawing drawn in
// the view made current, not in the window File > Print started from.
TEST_F(PlotSheetPopupGuiTest, MakeCurrentFromThePopupEndsThePlotterWithTheDrawingDrawnInTheView) {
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
