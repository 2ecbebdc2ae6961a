// The window of extraordinary values in the real main window: a value typed
// into its list and the Next button write the entity back; Replace All
// flattens what is left, and the window closes with its Close button.
#include <gtest/gtest.h>

#include <vector>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

#include "core/distances.h"
#include "core/settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/poly_vertices.h"
#include "files/drawing_audit.h"
#include "files/audit_form_zrange.h"
#include "platform/dialogs.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class ZRangeGuiTest : public RealWindowTest {
 protected:
  void TearDown() override {
    platform::SetMessageDialogHandler(nullptr);
    RealWindowTest::TearDown();
  }
  static EntRecord Line(double zBase) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = {0, 0, zBase};
    e.line.p2 = {100, 100, 0};
    EXPECT_TRUE(ent_add(e));
    return e;
  }
  static double ZBase(const EntRecord& e) {
    EntRecord fresh;
    EXPECT_TRUE(ent_get(fresh, e.addr, false));
    const point p = fresh.line.p1;
    return p.z;
  }
};

TEST_F(ZRangeGuiTest, ATypedValueAndTheButtonsCorrectTheDrawing) {
  ASSERT_NE(newDrawing("Far.kvd"), nullptr);
  const EntRecord first = Line(20000000);
  const EntRecord second = Line(-30000000);
  platform::SetMessageDialogHandler([](const std::string&, int, int) { return 1; });
  bool shown = false;
  whenModalShows([&](QWidget* w) {
    auto* f = dynamic_cast<TFZMinMax*>(w);
    ASSERT_NE(f, nullptr);
    shown = true;
    f->BtnDefaultsClick();
    QTest::mouseClick(f->findChild<QPushButton*>("BtnBegin"), Qt::LeftButton);
    auto* list = f->findChild<QTableWidget*>("VLE");
    // The value cell is edited with real keys.
    QLineEdit* editor = nullptr;
    if (list->rowCount() == 1) {
      list->setCurrentCell(0, 1);
      list->editItem(list->item(0, 1));
      editor = list->findChild<QLineEdit*>();
    }
    EXPECT_NE(editor, nullptr);
    if (!editor) {
      f->reject();
      return;
    }
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QString::fromStdString(tostr(384.0)));
    QTest::keyClick(editor, Qt::Key_Return);
    // Leaving the cell commits the edit, whatever reached the dialog first.
    if (list->findChild<QLineEdit*>() == editor && editor->isVisible()) list->setCurrentCell(0, 0);
    QApplication::processEvents();
    QTest::mouseClick(f->findChild<QPushButton*>("BtnNext"), Qt::LeftButton);
    QTest::mouseClick(f->findChild<QPushButton*>("BtnFlattenAll"), Qt::LeftButton);
    EXPECT_FALSE(f->findChild<QPushButton*>("BtnNext")->isEnabled());
    QTest::mouseClick(f->findChild<QPushButton*>("BtnClose"), Qt::LeftButton);
  });
  ShowZMinMax(false);
  settle();
  EXPECT_TRUE(shown);
  EXPECT_DOUBLE_EQ(ZBase(first), 384);
  EXPECT_DOUBLE_EQ(ZBase(second), 0);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The audit's "Polyline Invalid Vertex Chains" switches on the drawing
// window's repair switch: a vertex whose link leads nowhere then ends its
// polyline's chain instead of failing to read.
TEST_F(ZRangeGuiTest, TheVertexChainOptionLetsADamagedChainEndAtTheBrokenLink) {
  ASSERT_NE(newDrawing("Chain.kvd"), nullptr);
  lgl_addr first = NilAddr(), last = NilAddr();
  std::vector<lgl_addr> at;
  for (point p : {point{0, 0, 0}, point{100, 0, 0}, point{100, 100, 0}}) {
    PvertRecord v;
    polyvert_init(v);
    v.pnt = p;
    ASSERT_TRUE(polyvert_add(v, first, last));
    at.push_back(v.addr);
  }
  PvertRecord broken;
  ASSERT_TRUE(polyvert_get(broken, at[1], first));
  broken.next = lgl_addr{900000, 64};
  polyvert_write(broken, false);
  PvertRecord r;
  EXPECT_FALSE(polyvert_get(r, at[1], first)) << "no repair before the audit";

  Write_Ini_Bool("Debug", "Allow Drawing Audit", true);
  AuditOptions o;
  o.plineDupeVert = o.entInvalid = o.symEntInvalid = o.extraordinary = o.matScan = false;
  o.plineVertexChain = true;
  WriteAuditOptions(o);
  DrawingAuditFlags().modifierKey = true;
  RunDrawingAudit(0xFFFF, "NONE");
  DrawingAuditFlags() = AuditFlags{};
  ASSERT_TRUE(polyvert_get(r, at[1], first));
  EXPECT_EQ(r.isLast, 1);
  const point closing = r.nextPnt;
  EXPECT_EQ(closing.x, 0.0);
}

// Through its menu item (shown with Debug/"ZMinMax"): the window lists the
// far line and opens again where the user moved it.
class ZRangeMenuGuiTest : public ZRangeGuiTest {
 protected:
  void beforeMainWindow() override { Write_Ini_Bool("Debug", "ZMinMax", true); }
};

TEST_F(ZRangeMenuGuiTest, TheMenuItemOpensTheWindowWhereItWasLeft) {
  ASSERT_NE(newDrawing("Far.kvd"), nullptr);
  Line(20000000);
  QPoint left;
  int rows = -1;
  whenModalShows([&](QWidget* w) {
    auto* f = dynamic_cast<TFZMinMax*>(w);
    ASSERT_NE(f, nullptr);
    rows = f->RowCount();
    f->move(f->pos() + QPoint(41, 27));
    QApplication::processEvents();
    left = f->pos();
    QTest::mouseClick(f->findChild<QPushButton*>("BtnClose"), Qt::LeftButton);
  });
  menu("mCheckZMinMax");
  settle();
  EXPECT_EQ(rows, 1);
  QPoint reopened;
  whenModalShows([&](QWidget* w) {
    reopened = w->pos();
    QTest::mouseClick(w->findChild<QPushButton*>("BtnClose"), Qt::LeftButton);
  });
  menu("mCheckZMinMax");
  settle();
  EXPECT_EQ(reopened, left);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace krvn::test
