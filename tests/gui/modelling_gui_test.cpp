// The 3D creation commands and menus in the real main window: the polygon
// and slab commands started from their Create menu items, the 3D line and
// the marker from the 3D edit menu's keys, the 3D entity and edit menus from
// the Model toolbar; points clicked on the canvas, the exit key; the stored
// entity, the pixels, and Undo from the Edit menu.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "commands/command_state.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/modelling_settings.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "shell/drawform.h"
#include "shell/main_window.h"
#include "shell/toolbars.h"
#include "support/drawing_test.h"
#include "support/real_window.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {


class ModellingGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Polygons3D.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  void Exit() { key(Qt::Key_F10, Qt::ShiftModifier); }
  // Function key 1..20: F1..F10, then Shift+F1..Shift+F10.
  void Fn(int n) { key(Qt::Key_F1 + (n - 1) % 10, n > 10 ? Qt::ShiftModifier : Qt::NoModifier); }
  // A button of the Model toolbar, shown as View > Toolbars shows it.
  QToolButton* ModelButton(const QString& hint) {
    QToolBar* bar = mainWindow().Toolbars()->Bar("TBIconC");
    if (!bar) return nullptr;
    bar->show();
    settle();
    for (QAction* a : bar->actions())
      if (a->toolTip() == hint) return qobject_cast<QToolButton*>(bar->widgetForAction(a));
    return nullptr;
  }
  void Press(QToolButton* b) {
    // The face of a split button runs its command; the arrow holds the list.
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(4, b->height() / 2));
    settle();
  }
  QImage restingScreen() {
    moveTo(QPoint(2, canvas()->height() - 3));
    return screen();
  }
  static size_t Count(int32_t kind) {
    size_t n = 0;
    for (const EntRecord& e : StoredEntities())
      if (Copy(e.kind) == kind) ++n;
    return n;
  }
};

TEST_F(ModellingGuiTest, AHorizontalPolygonFromTheMenuIsShownAndUndone) {
  const QPoint a(150, 300), b(450, 300), c(450, 120), d(150, 120);
  menu("mHorzPoly");
  ASSERT_TRUE(StateOnStack(1012));
  click(a);
  click(b);
  click(c);
  click(d);
  Exit();
  ASSERT_EQ(Count(kEntPolygon), 1u);
  const QImage shown = restingScreen();
  EXPECT_GT(inkAlong(shown, a, b), 0.9);
  EXPECT_GT(inkAlong(shown, c, d), 0.9);
  EXPECT_GT(inkAlong(shown, d, a), 0.9) << "the polygon is closed";
  Exit();  // leave the command
  menu("mEditUndo");
  EXPECT_EQ(Count(kEntPolygon), 0u);
  EXPECT_LT(inkAlong(restingScreen(), a, b), 0.1);
}

TEST_F(ModellingGuiTest, TheOtherPolygonAndSlabItemsStoreTheirEntities) {
  menu("mRectPoly");
  ASSERT_TRUE(StateOnStack(1010));
  click(QPoint(100, 100));
  click(QPoint(200, 200));
  EXPECT_EQ(Count(kEntPolygon), 1u);
  Exit();
  Exit();
  menu("mVertPoly");
  ASSERT_TRUE(StateOnStack(1011));
  click(QPoint(300, 100));
  click(QPoint(400, 100));
  EXPECT_EQ(Count(kEntPolygon), 2u);
  Exit();
  Exit();
  SetSvSlabThickness(10);
  menu("mSolidRectSlab");
  ASSERT_TRUE(StateOnStack(1010));
  EXPECT_EQ(SvPolySlabKind(), 2);
  click(QPoint(100, 300));
  click(QPoint(200, 400));
  Exit();
  Exit();
  EXPECT_EQ(Count(kEntSlab) + Count(kEntPolygon), 3u);
  menu("m3dsettings");
  EXPECT_TRUE(StateOnStack(1024));
}

// Root Shift+F8 opens the 3D edit menu, Shift+F10 its page of creation
// commands: F1 the 3D line, Shift+F7 the marker.
TEST_F(ModellingGuiTest, TheEditMenusSecondPageStartsThe3DLineAndTheMarker) {
  const QPoint a(150, 300), b(450, 150), m(300, 380);
  Fn(18);
  ASSERT_TRUE(StateOnStack(1063));
  const std::vector<std::string> page1 = keyCaptions();
  Fn(20);
  const std::vector<std::string> page2 = keyCaptions();
  EXPECT_NE(page2, page1);
  Fn(1);
  ASSERT_TRUE(StateOnStack(1009));
  click(a);
  click(b);
  ASSERT_EQ(Count(kEntLine3D), 1u);
  EXPECT_GT(inkAlong(restingScreen(), a, b), 0.9);
  if (SvChainLines()) Exit();  // the chain is broken first
  Exit();
  EXPECT_FALSE(StateOnStack(1009));
  EXPECT_EQ(keyCaptions(), page2) << "the page shows again";
  Fn(17);
  ASSERT_TRUE(StateOnStack(1064));
  click(m);
  ASSERT_EQ(Count(kEntPoint), 1u);
  EXPECT_TRUE(inkNear(restingScreen(), m, 3));
  Exit();
  EXPECT_EQ(keyCaptions(), page2);
  Exit();
  EXPECT_EQ(keyCaptions(), page1);
  Fn(18);
  EXPECT_FALSE(StateOnStack(1063));
}

// The Model toolbar's 3D entities button opens the 3D entity menu; its F1
// draws a 3D line and the menu's page shows again. The 3D edit button opens
// the 3D edit menu, whose S3 is the 3D settings menu.
TEST_F(ModellingGuiTest, TheModelToolbarOpensThe3DEntityAndEditMenus) {
  QToolButton* entities = ModelButton(QStringLiteral("3D entities"));
  ASSERT_NE(entities, nullptr);
  Press(entities);
  ASSERT_TRUE(StateOnStack(1008));
  const std::vector<std::string> page = keyCaptions();
  Fn(1);
  ASSERT_TRUE(StateOnStack(1009));
  const QPoint a(120, 120), b(320, 120);
  click(a);
  click(b);
  EXPECT_EQ(Count(kEntLine3D), 1u);
  EXPECT_GT(inkAlong(restingScreen(), a, b), 0.9);
  if (SvChainLines()) Exit();
  Exit();
  EXPECT_FALSE(StateOnStack(1009));
  EXPECT_TRUE(StateOnStack(1008));
  EXPECT_EQ(keyCaptions(), page);
  Exit();
  EXPECT_FALSE(StateOnStack(1008));

  QToolButton* edit = ModelButton(QStringLiteral("3D edit"));
  ASSERT_NE(edit, nullptr);
  Press(edit);
  ASSERT_TRUE(StateOnStack(1063));
  Fn(13);
  ASSERT_TRUE(StateOnStack(1024));
  const bool search = SavevarLayerSearch();
  Fn(1);
  EXPECT_NE(SavevarLayerSearch(), search);
  Exit();
  EXPECT_FALSE(StateOnStack(1024));
  Fn(18);
  EXPECT_FALSE(StateOnStack(1063));
}

// The 3D settings menu's F6 takes the first mesh lines off a mesh at once
// and leaves its surface lines on the screen; F6 again brings them back.
TEST_F(ModellingGuiTest, MeshLinesOffLeaveTheMeshSurfaceShown) {
  // A flat patch over a square of the canvas, its control points on an even
  // grid: the surface's middle line runs between two lines of the net.
  const QPoint lo(150, 350), hi(450, 50);
  const point a = drawingAt(lo), b = drawingAt(hi);
  EntRecord e;
  EntInitDefault(e, kEntPatch, 0);
  EntPatch patch = e.patch;
  for (int r = 0; r < 4; ++r)
    for (int i = 0; i < 4; ++i)
      patch.cpts[r * 4 + i] = point{a.x + (b.x - a.x) * i / 3.0, a.y + (b.y - a.y) * r / 3.0, 0};
  patch.udivs = 4;
  patch.vdivs = 4;
  e.patch = patch;
  ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
  if (!SvControlNet()) SetSvControlNet(true);
  window()->RebuildView();
  settle();
  const QPoint midFrom(lo.x() + 10, (lo.y() + hi.y()) / 2), midTo(hi.x() - 10, (lo.y() + hi.y()) / 2);
  const QPoint netFrom(lo.x() + 10, lo.y() - 100), netTo(hi.x() - 10, lo.y() - 100);
  QImage shown = restingScreen();
  ASSERT_GT(inkAlong(shown, midFrom, midTo), 0.9) << "the surface's middle line";
  ASSERT_GT(inkAlong(shown, netFrom, netTo), 0.9) << "a line of the net";
  menu("m3dsettings");
  ASSERT_TRUE(StateOnStack(1024));
  Fn(6);
  EXPECT_FALSE(SvControlNet());
  shown = restingScreen();
  EXPECT_GT(inkAlong(shown, midFrom, midTo), 0.9) << "the surface stays";
  EXPECT_LT(inkAlong(shown, netFrom, netTo), 0.1) << "the net goes";
  Fn(6);
  shown = restingScreen();
  EXPECT_GT(inkAlong(shown, midFrom, midTo), 0.9) << "the surface stays";
  EXPECT_GT(inkAlong(shown, netFrom, netTo), 0.9) << "the net comes back";
  Exit();
}

// The slab items of Create > 3D solids: a horizontal slab of three points
// and a vertical slab on a base line, its bar following the cursor.
TEST_F(ModellingGuiTest, TheSolidSlabItemsStoreSlabs) {
  SetSvSlabThickness(10);
  SetSvSlabMode(1);
  menu("mSolidHorzSlab");
  ASSERT_TRUE(StateOnStack(1012));
  click(QPoint(100, 300));
  click(QPoint(300, 300));
  click(QPoint(200, 150));
  Exit();
  EXPECT_EQ(Count(kEntSlab), 1u);
  Exit();
  Exit();
  // A slab 12 pixels thick, centred on its base line.
  SetSvSlabThickness(12 * (drawingAt(QPoint(10, 0)).x - drawingAt(QPoint(0, 0)).x) / 10);
  SetSvVertSlabSide(2);
  SetSvDragFeedback(true);
  menu("mSolidVertSlab");
  ASSERT_TRUE(StateOnStack(1011));
  click(QPoint(400, 100));
  // The bar runs from the first point to the cursor.
  moveTo(QPoint(500, 100));
  settle();
  const QImage bar = screen();
  EXPECT_GT(inkAlong(bar, QPoint(400, 94), QPoint(500, 94)), 0.9) << "the bar follows the cursor";
  EXPECT_GT(inkAlong(bar, QPoint(400, 106), QPoint(500, 106)), 0.9);
  click(QPoint(500, 100));
  EXPECT_EQ(Count(kEntSlab), 2u);
  const QImage shown = restingScreen();
  EXPECT_GT(inkAlong(shown, QPoint(100, 300), QPoint(300, 300)), 0.9);
  EXPECT_GT(inkAlong(shown, QPoint(400, 94), QPoint(500, 94)), 0.9) << "the slab's side in plan";
}

// The polygon menu's F7 opens the fill pair; its first key turns the fill
// on, the exit key goes back to the polygon keys, and the next polygon is
// stored filled.
TEST_F(ModellingGuiTest, ThePolygonMenusFillKeyFillsTheNextPolygon) {
  SetSavevarPolyFillOn(false);
  Fn(18);
  Fn(20);
  Fn(2);
  ASSERT_TRUE(StateOnStack(1066));
  Fn(7);
  // The pair's first key (where the yes/no keys of the layout lie) is on.
  const std::vector<std::string> pair = keyCaptions();
  const auto on = std::find_if(pair.begin(), pair.end(), [](const std::string& k) { return !k.empty(); });
  ASSERT_NE(on, pair.end());
  Fn(static_cast<int>(on - pair.begin()) + 1);
  EXPECT_TRUE(SavevarPolyFillOn());
  Exit();
  ASSERT_TRUE(StateOnStack(1066));
  Fn(1);
  ASSERT_TRUE(StateOnStack(1012));
  const QPoint a(150, 300), b(450, 300), c(450, 120), d(150, 120);
  click(a);
  click(b);
  click(c);
  click(d);
  Exit();
  ASSERT_EQ(Count(kEntPolygon), 1u);
  EntRecord stored{};
  for (const EntRecord& e : StoredEntities())
    if (Copy(e.kind) == kEntPolygon) stored = e;
  EXPECT_EQ(Copy(stored.aux3), 1);
  // Fill mode 1 paints the inside in the window's own colour, over what
  // lies behind; the outline shows.
  EXPECT_GT(inkAlong(restingScreen(), a, b), 0.9);
}

// Every key of the 3D edit menu's first page, and of the 3D entity menu,
// enters its command (in plan the 2D editing ones); the exit key leaves the
// command and the menu's page shows again.
TEST_F(ModellingGuiTest, EveryKeyOfTheEditAndEntityMenusEntersItsCommandAndComesBack) {
  struct Case {
    int fn;
    int32_t menu;
  };
  const Case editPage[] = {{1, 500},   {2, 501},   {3, 516},   {4, 518},   {5, 563},   {6, 517},
                           {7, 566},   {8, 1031},  {9, 1032},  {10, 1128}, {11, 540},  {12, 533},
                           {13, 1024}, {15, 1033}, {16, 5011}, {17, 1127}, {19, 1001}};
  const Case entityPage[] = {{1, 1009},  {2, 1066},  {3, 1014},  {4, 1067},  {6, 1013},  {7, 1016},
                             {8, 1017},  {9, 1036},  {10, 1019}, {11, 1021}, {12, 1020}, {14, 1041},
                             {15, 1022}, {16, 1072}, {17, 1064}, {19, 1001}};
  auto walk = [&](int32_t owner, const Case& c, const std::function<void()>& open) {
    SCOPED_TRACE(testing::Message() << owner << " key " << c.fn << " menu " << c.menu);
    open();
    ASSERT_TRUE(StateOnStack(owner));
    const std::vector<std::string> page = keyCaptions();
    Fn(c.fn);
    // A command the program does not have yet is reported and the page
    // stays.
    if (RegisteredStateProc(c.menu)) {
      EXPECT_TRUE(StateOnStack(c.menu));
    }
    for (int i = 0; i < 4 && StateOnStack(c.menu); ++i) Exit();
    EXPECT_FALSE(StateOnStack(c.menu));
    ASSERT_TRUE(StateOnStack(owner));
    EXPECT_EQ(keyCaptions(), page) << "the page shows again";
  };
  for (const Case& c : editPage) {
    walk(1063, c, [&] { Fn(18); });
    Fn(18);
    ASSERT_FALSE(StateOnStack(1063));
  }
  QToolButton* entities = ModelButton(QStringLiteral("3D entities"));
  ASSERT_NE(entities, nullptr);
  for (const Case& c : entityPage) {
    walk(1008, c, [&] { Press(entities); });
    Exit();
    ASSERT_FALSE(StateOnStack(1008));
  }
  // The polygon menu (page 2, F2) and the slab menu (F4) with the keys that
  // lead out of this set of commands.
  const Case polygonMenu[] = {{4, 1015},  {5, 1023},  {6, 1052},  {8, 1105},  {9, 1126}, {10, 1120},
                              {11, 1124}, {12, 1121}, {13, 1122}, {14, 1125}, {15, 1123}};
  const Case slabMenu[] = {{4, 1015}, {5, 1023}, {6, 1052}};
  for (const auto& [owner, key, cases] :
       {std::tuple{1066, 2, std::vector<Case>(std::begin(polygonMenu), std::end(polygonMenu))},
        std::tuple{1067, 4, std::vector<Case>(std::begin(slabMenu), std::end(slabMenu))}}) {
    for (const Case& c : cases) {
      walk(owner, c, [&, key = key] {
        Fn(18);
        Fn(20);
        Fn(key);
      });
      Exit();  // the polygon or slab menu ends
      Exit();  // page 2 turns to page 1
      Fn(18);
      ASSERT_FALSE(StateOnStack(1063));
    }
  }
}

// Create > 3D surfaces: the drop-mesh and triangulation items reach their
// commands through the polygon menu's keys, and the exit keys lead back to
// the root.
TEST_F(ModellingGuiTest, TheDropMeshAndTriangulationItemsReachTheirCommands) {
  for (const auto& [item, command] : {std::pair{"mDropMesh", 1105}, std::pair{"mTinSurface", 1120}}) {
    SCOPED_TRACE(item);
    menu(item);
    EXPECT_TRUE(StateOnStack(1066));
    if (RegisteredStateProc(command)) {
      EXPECT_TRUE(StateOnStack(command));
    }
    for (int i = 0; i < 8 && StateOnStack(1063); ++i) {
      if (!StateOnStack(1066) && !StateOnStack(command)) {
        Exit();  // page 2 turns to page 1
        Fn(18);  // which the 3D edit menu leaves by
        break;
      }
      Exit();
    }
    EXPECT_FALSE(StateOnStack(1063));
  }
}

}  // namespace
}  // namespace krvn::test
