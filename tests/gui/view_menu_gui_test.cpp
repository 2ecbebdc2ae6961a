// The View and Window menus in the real main window: the Window menu as it
// opens with one and with two drawing windows, and a display switch of the
// View menu checked by the canvas's pixels.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/entity_record.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "display/fill_edits.h"
#include "display/view_window.h"
#include "display/drawing_surface.h"
#include "style_tables/fills/fill_attributes.h"
#include "support/drawing_test.h"
#include "shell/drawform.h"
#include "shell/main_window.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

// The drawing setting that shows knock-out outlines on screen.
constexpr size_t kKnockOutOutlines = 1949;

class ViewMenuGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("First.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
  }
  // Pops a top-level menu up as a click on the menu bar does, and closes it.
  void PopUp(const char* name) {
    QAction* top = mainWindow().FindMenuItem(name, false);
    ASSERT_NE(top, nullptr);
    QMenu* menu = top->menu();
    menu->popup(QPoint(0, 0));
    settle();
    menu->hide();
    settle();
  }
  bool Enabled(const char* name) const { return mainWindow().FindMenuItem(name, false)->isEnabled(); }
};

TEST_F(ViewMenuGuiTest, TheWindowMenuActsOnlyWithTwoChildWindows) {
  const char* const items[] = {"mWindowTileH", "mWindowTileV", "mWindowCascade", "mWindowNext", "mWindowPrevious"};
  PopUp("mWindow");
  for (const char* name : items) EXPECT_FALSE(Enabled(name)) << name;
  TDrawform* first = window();
  ASSERT_NE(newDrawing("Second.kvd"), nullptr);
  PopUp("mWindow");
  for (const char* name : items) EXPECT_TRUE(Enabled(name)) << name;
  TDrawform* second = window();
  ASSERT_NE(second, first);
  menu("mWindowNext");
  EXPECT_EQ(window(), first);
  menu("mWindowTileV");
  EXPECT_EQ(first->width() + second->width(), mainWindow().MdiArea()->viewport()->width());
}

// Below the arrangements the Window menu lists the open drawings by name,
// the active one ticked; choosing one brings it forward.
TEST_F(ViewMenuGuiTest, TheWindowMenuListsTheOpenDrawingsAndChoosingOneBringsItForward) {
  TDrawform* first = window();
  ASSERT_NE(newDrawing("Second.kvd"), nullptr);
  TDrawform* second = window();
  ASSERT_NE(second, first);
  PopUp("mWindow");
  QAction* one = mainWindow().FindMenuItem("mWindowList1", false);
  QAction* two = mainWindow().FindMenuItem("mWindowList2", false);
  ASSERT_NE(one, nullptr) << "the Window menu lists the open drawings";
  ASSERT_NE(two, nullptr);
  EXPECT_TRUE(one->text().contains(QStringLiteral("First.kvd"), Qt::CaseInsensitive)) << one->text().toStdString();
  EXPECT_TRUE(two->text().contains(QStringLiteral("Second.kvd"), Qt::CaseInsensitive)) << two->text().toStdString();
  EXPECT_FALSE(one->isChecked());
  EXPECT_TRUE(two->isChecked());
  menu("mWindowList1");
  EXPECT_EQ(window(), first);
  // Opened again, the menu lists each drawing once and ticks the other.
  PopUp("mWindow");
  EXPECT_EQ(mainWindow().FindMenuItem("mWindowList3", false), nullptr);
  EXPECT_TRUE(mainWindow().FindMenuItem("mWindowList1", false)->isChecked());
}

// View > Refresh draws the window afresh from the drawing: a line stored
// without being drawn appears.
TEST_F(ViewMenuGuiTest, RefreshDrawsWhatTheDrawingHoldsAndTheScreenLacks) {
  const double x0 = view_window.min.x + (view_window.max.x - view_window.min.x) / 4;
  const double x1 = view_window.max.x - (view_window.max.x - view_window.min.x) / 4;
  const double y = (view_window.min.y + view_window.max.y) / 2;
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p1 = point{x0, y, 0};
  e.line.p2 = point{x1, y, 0};
  e.color = 1;
  ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
  const QPoint a = pixelOf(point{x0, y, 0}), b = pixelOf(point{x1, y, 0});
  const auto drawn = [&] {
    moveTo(QPoint(2, canvas()->height() - 3));
    return inkAlong(screen(), a, b, 1);
  };
  ASSERT_LT(drawn(), 0.05);
  PopUp("mView");
  ASSERT_TRUE(Enabled("mRefresh")) << "View > Refresh is offered";
  menu("mRefresh");
  EXPECT_GT(drawn(), 0.95);
}

TEST_F(ViewMenuGuiTest, TheSolidFillSwitchHidesAndShowsAFill) {
  gridSnapOff();
  const QPoint a(150, 350), b(400, 150);
  key(Qt::Key_F5, Qt::ShiftModifier);  // a rectangle with the polyline input
  key(Qt::Key_F6, Qt::ShiftModifier);
  key(Qt::Key_F1);
  click(a);
  click(b);
  key(Qt::Key_F10, Qt::ShiftModifier);
  std::vector<EntRecord> stored = StoredEntities();
  ASSERT_EQ(stored.size(), 1u);
  AtrRecord atr;
  InitSolidFillAttribute(atr, 5, 0, 5);
  ASSERT_TRUE(UpdateFillBmpEntityAttribute(stored[0], true, atr, true, true));
  MyBitBlast();
  const QRect inside(QPoint(a.x() + 10, b.y() + 10), QPoint(b.x() - 10, a.y() - 10));
  const int area = inside.width() * inside.height();
  // The share inked, with the cursor out of the way.
  const auto inked = [&] {
    moveTo(QPoint(2, canvas()->height() - 3));
    return inkCount(screen(), inside);
  };
  const auto filled = [&] { return inked() > area * 99 / 100; };
  ASSERT_TRUE(SavevarFillsShown());
  ASSERT_TRUE(filled());
  menu("mSolidFillDisplay");
  EXPECT_FALSE(SavevarFillsShown());
  EXPECT_LT(inked(), area / 100);
  menu("mSolidFillDisplay");
  EXPECT_TRUE(filled());
  SetSavevarPlineInMode(0);
}

TEST_F(ViewMenuGuiTest, TheKnockOutBordersItemOutlinesAKnockOutArea) {
  gridSnapOff();
  const QPoint a(150, 350), b(400, 150);
  key(Qt::Key_F5, Qt::ShiftModifier);  // a rectangle with the polyline input
  key(Qt::Key_F6, Qt::ShiftModifier);
  key(Qt::Key_F1);
  click(a);
  click(b);
  key(Qt::Key_F10, Qt::ShiftModifier);
  std::vector<EntRecord> stored = StoredEntities();
  ASSERT_EQ(stored.size(), 1u);
  stored[0].aux1 = 1;  // knocks out what lies behind, without an outline
  ASSERT_TRUE(ent_update(stored[0]));
  window()->RebuildView();
  settle();
  // Ink along the rectangle's bottom edge, with the cursor out of the way.
  const auto edge = [&] {
    moveTo(QPoint(2, canvas()->height() - 3));
    return inkAlong(screen(), QPoint(a.x() + 20, a.y()), QPoint(b.x() - 20, a.y()), 2);
  };
  ASSERT_FALSE(Savevar.Flag(kKnockOutOutlines));
  EXPECT_LT(edge(), 0.05);
  if (!SavevarOnTopShown()) menu("mKnockOutDisplay");
  menu("mShowKnockOutBorders");
  EXPECT_TRUE(Savevar.Flag(kKnockOutOutlines));
  EXPECT_GT(edge(), 0.95);
  menu("mShowKnockOutBorders");
  EXPECT_LT(edge(), 0.05);
  SetSavevarPlineInMode(0);
}

TEST_F(ViewMenuGuiTest, TheUrlItemHighlightsTheLinkedLineOnly) {
  // Two lines across the view, the upper one carrying a link.
  const double x0 = view_window.min.x + (view_window.max.x - view_window.min.x) / 4;
  const double x1 = view_window.max.x - (view_window.max.x - view_window.min.x) / 4;
  const double y0 = view_window.min.y + (view_window.max.y - view_window.min.y) / 3;
  const double y1 = view_window.max.y - (view_window.max.y - view_window.min.y) / 3;
  for (const double y : {y0, y1}) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{x0, y, 0};
    e.line.p2 = point{x1, y, 0};
    e.color = 1;
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
    if (y == y1) {
      ASSERT_TRUE(ent_addintatr("KV_URL", 1, e));
      ASSERT_TRUE(ent_update(e));
    }
  }
  window()->RebuildView();
  settle();
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage before = screen();
  menu("mViewHyperLinkURL");
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage after = screen();
  // The pixels along each line that the item changed.
  const auto changed = [&](double y) {
    const QPoint a = pixelOf(point{x0, y, 0}), b = pixelOf(point{x1, y, 0});
    int n = 0;
    for (int x = a.x() + 5; x < b.x() - 5; ++x)
      for (int dy = -2; dy <= 2; ++dy) n += before.pixel(x, a.y() + dy) != after.pixel(x, a.y() + dy);
    return n;
  };
  EXPECT_GT(changed(y1), 10);
  EXPECT_EQ(changed(y0), 0);
}

}  // namespace
}  // namespace krvn::test
