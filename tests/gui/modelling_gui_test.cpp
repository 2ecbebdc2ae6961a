// The 3D polygon and slab commands in the real main window: started from
// their Create menu items, points clicked on the canvas, the exit key; the
// stored entity, the pixels, and Undo from the Edit menu.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <cstring>

#include "commands/command_state.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/modelling_settings.h"
#include "database/entity_record.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

bool OnStack(int32_t menu) {
  if (MState().cur_menu == menu) return true;
  int32_t frame = MState().mstate_frame;
  for (int32_t i = 0; i < MState().mstate_depth; ++i) {
    MStateHeader h;
    std::memcpy(&h, MStateArena() + frame, sizeof h);
    if (h.prev_menu == menu) return true;
    frame = h.prev_frame;
  }
  return false;
}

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
  ASSERT_TRUE(OnStack(1012));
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
  ASSERT_TRUE(OnStack(1010));
  click(QPoint(100, 100));
  click(QPoint(200, 200));
  EXPECT_EQ(Count(kEntPolygon), 1u);
  Exit();
  Exit();
  menu("mVertPoly");
  ASSERT_TRUE(OnStack(1011));
  click(QPoint(300, 100));
  click(QPoint(400, 100));
  EXPECT_EQ(Count(kEntPolygon), 2u);
  Exit();
  Exit();
  SetSvSlabThickness(10);
  menu("mSolidRectSlab");
  ASSERT_TRUE(OnStack(1010));
  EXPECT_EQ(SvPolySlabKind(), 2);
  click(QPoint(100, 300));
  click(QPoint(200, 400));
  Exit();
  Exit();
  EXPECT_EQ(Count(kEntSlab) + Count(kEntPolygon), 3u);
  menu("m3dsettings");
  EXPECT_TRUE(OnStack(1024));
}

}  // namespace
}  // namespace krvn::test
