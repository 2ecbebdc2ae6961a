// Inclined polygons and slabs, 3D blocks and 3D voids in the real main
// window, each started from its Create menu item, with points clicked on
// the canvas; a polygon turned into a polyline from the drawing window's
// entity popup, opened by a real Ctrl+right click.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>
#include <string>

#include "commands/command_state.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/incline_settings.h"
#include "core/modelling_settings.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/entity_voids.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "display/redraw.h"
#include "shell/main_window.h"
#include "support/command_driver.h"
#include "support/drawing_test.h"
#include "support/real_window.h"
#include "views3d/modelling_common.h"

namespace krvn::test {
namespace {

QAction* FindItem(const QMenu* m, const std::string& name) {
  for (QAction* a : m->actions()) {
    if (a->objectName().toStdString() == name) return a;
    if (a->menu() && a->menu() != m)
      if (QAction* found = FindItem(a->menu(), name)) return found;
  }
  return nullptr;
}

class ModellingIIIGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Modelling3.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
    SetSavevarZBase(0);
    SetSavevarZHeight(100);
    SetSavevarSlopeByRise(false);
    SetSavevarSlopeByAngle(false);
    SetSavevarSlopeByPercent(false);
    SetSvSlabThickness(10);
    SetSavevarSelMode(2);  // two clicks select what lies inside their area
  }
  void Exit() { key(Qt::Key_F10, Qt::ShiftModifier); }
  // Exit keys until the command has left the stack.
  void Leave(int32_t menu) {
    for (int i = 0; i < 6 && StateOnStack(menu); ++i) Exit();
    ASSERT_FALSE(StateOnStack(menu));
  }
  QImage restingScreen() {
    moveTo(QPoint(2, canvas()->height() - 3));
    settle();
    return screen();
  }
  static size_t Count(int32_t kind) {
    size_t n = 0;
    for (const EntRecord& e : StoredEntities())
      if (Copy(e.kind) == kind) ++n;
    return n;
  }
  EntRecord Square(int32_t kind, QPoint lo, QPoint hi) {
    const point a = drawingAt(lo), b = drawingAt(hi);
    EntRecord e;
    EntInitDefault(e, kind, 0);
    e.poly.nverts = 4;
    e.poly.isslab = kind == kEntSlab ? 1 : 0;
    const point v[4] = {{a.x, a.y, 0}, {b.x, a.y, 0}, {b.x, b.y, 0}, {a.x, b.y, 0}};
    for (int i = 0; i < 4; ++i) SetPolyVert(e, i, v[i]);
    SetPolyTop(e, kind == kEntSlab ? point{a.x, a.y, 10} : point{0, 0, 0});
    LyrRecord layer;
    lyr_fetchcurr(layer);
    EXPECT_TRUE(ent_add2lyr(e, StateRec.props, layer.addr));
    lyr_endgroup(layer.addr);
    ent_draw_dl(e, 1, true);
    MyBitBlast();
    UndoSetStopPoint(GetCurrentUndoBuf());
    return e;
  }
};

TEST_F(ModellingIIIGuiTest, AnInclinedPolygonFromTheCreateMenuBecomesAPolylineFromItsPopup) {
  SetSvInclShape(3);  // another shape: the item chooses its own
  const QPoint a(150, 350), b(450, 350), c(200, 150);
  menu("msurface4EdgeParallelgm");
  ASSERT_TRUE(StateOnStack(1015));
  EXPECT_EQ(SvInclShape(), 0);
  click(a);
  click(b);
  click(c);
  ASSERT_EQ(Count(kEntPolygon), 1u);
  const QImage shown = restingScreen();
  EXPECT_GT(inkAlong(shown, a, b), 0.9) << "the first edge shows";
  Leave(1015);

  const QPoint mid(300, 350);
  moveTo(mid);
  press(mid, Qt::RightButton, Qt::ControlModifier);
  release(mid, Qt::RightButton, Qt::ControlModifier);
  settle();
  QMenu* crc = mainWindow().CrcMenu();
  ASSERT_TRUE(crc->isVisible());
  QAction* convert = FindItem(crc, "mCrcConvertToPolyline");
  ASSERT_NE(convert, nullptr);
  convert->trigger();
  crc->hide();
  settle();
  EXPECT_EQ(Count(kEntPolygon), 0u);
  ASSERT_EQ(Count(kEntPolyline), 1u);
  EXPECT_GT(inkAlong(restingScreen(), a, b), 0.9) << "the polyline shows in its place";
}

TEST_F(ModellingIIIGuiTest, TheBlockAndInclinedSlabItemsStoreTheirEntities) {
  SetSvConeApexAbove(true);
  SetSvBlockZMode(2);
  menu("mSolidrectblock");
  ASSERT_TRUE(StateOnStack(1014));
  EXPECT_EQ(SvBlockMode(), 0);
  const QPoint a(120, 380), b(300, 250);
  click(a);
  click(b);
  ASSERT_EQ(Count(kEntBox), 1u);
  EXPECT_GT(inkAlong(restingScreen(), a, QPoint(b.x(), a.y())), 0.9);
  Leave(1014);

  menu("mSolidParallelgmBlock");
  ASSERT_TRUE(StateOnStack(1014));
  EXPECT_EQ(SvBlockMode(), 1);
  click(QPoint(350, 380));
  click(QPoint(500, 380));
  click(QPoint(380, 300));
  EXPECT_EQ(Count(kEntBox), 2u);
  Leave(1014);

  menu("msolid3EdgedBottomIncline");
  ASSERT_TRUE(StateOnStack(1015));
  EXPECT_EQ(SvInclShape(), 3);
  EXPECT_EQ(SvPolySlabKind(), 2);
  const QPoint p(150, 200), q(300, 200), apex(220, 80);
  click(p);
  click(q);
  click(apex);
  ASSERT_EQ(Count(kEntSlab), 1u);
  EXPECT_GT(inkAlong(restingScreen(), p, q), 0.9);
  Leave(1015);
}

TEST_F(ModellingIIIGuiTest, TheVoidItemsMakeAPolygonAHoleOfAnother) {
  const EntRecord host = Square(kEntPolygon, QPoint(100, 400), QPoint(400, 100));
  const EntRecord hole = Square(kEntPolygon, QPoint(200, 300), QPoint(300, 200));
  menu("msurfaceVoid");
  ASSERT_TRUE(StateOnStack(1023));
  click(QPoint(100, 250));  // the host, by its edge
  click(QPoint(180, 320));  // an area round the small polygon
  click(QPoint(320, 180));
  EntRecord h;
  ASSERT_TRUE(ent_get(h, host.addr, false));
  EXPECT_EQ(void_count(h), 1);
  EntRecord absorbed;
  EXPECT_FALSE(ent_get(absorbed, hole.addr, false) && Copy(absorbed.kind) == kEntPolygon)
      << "the small polygon is the void now";
  Leave(1023);

  const EntRecord slab = Square(kEntSlab, QPoint(450, 400), QPoint(650, 200));
  const EntRecord slabHole = Square(kEntPolygon, QPoint(500, 350), QPoint(600, 250));
  menu("mSolidVoid");
  ASSERT_TRUE(StateOnStack(1023));
  click(QPoint(450, 300));
  click(QPoint(480, 370));
  click(QPoint(620, 230));
  ASSERT_TRUE(ent_get(h, slab.addr, false));
  EXPECT_EQ(void_count(h), 1);
  EntRecord gone;
  EXPECT_FALSE(ent_get(gone, slabHole.addr, false) && Copy(gone.kind) == kEntPolygon);
  Leave(1023);
}

// The polygon menu's F6 edits polygons: F5 hides a clicked edge, which the
// canvas no longer shows, and shows it again on a second click.
TEST_F(ModellingIIIGuiTest, ThePolygonEditKeyHidesAnEdgeOnTheCanvas) {
  const QPoint a(150, 350), b(450, 350), c(450, 150), d(150, 150);
  menu("mHorzPoly");
  ASSERT_TRUE(StateOnStack(1012));
  click(a);
  click(b);
  click(c);
  click(d);
  Exit();
  ASSERT_EQ(Count(kEntPolygon), 1u);
  Exit();  // back to the polygon menu
  ASSERT_FALSE(StateOnStack(1012));
  ASSERT_TRUE(StateOnStack(1066));
  key(Qt::Key_F6);
  ASSERT_TRUE(StateOnStack(1052));
  key(Qt::Key_F5);  // toggle an edge
  const QPoint mid(300, 350);
  EXPECT_GT(inkAlong(restingScreen(), a, b), 0.9);
  click(mid);
  EXPECT_LT(inkAlong(restingScreen(), QPoint(170, 350), QPoint(430, 350)), 0.5) << "the edge is hidden";
  EXPECT_GT(inkAlong(restingScreen(), b, c), 0.9) << "the others still show";
  click(mid);
  EXPECT_GT(inkAlong(restingScreen(), a, b), 0.9) << "and shown again";
  Leave(1052);
}

}  // namespace
}  // namespace krvn::test
