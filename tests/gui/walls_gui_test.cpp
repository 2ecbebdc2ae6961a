// Smart walls drawn in the real window: with both walls switches on, the
// clicks at the root draw walls; the canvas shows their generated faces.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <algorithm>

#include "architecture/walls.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "commands/state_machine.h"
#include "edit2d/erase.h"
#include "database/address_space.h"
#include "database/entity_record.h"
#include "database/object_entities.h"
#include "database/object_lists.h"
#include "shell/drawform.h"
#include "styles/arch/style_lists.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class WallsGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Walls.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  static std::vector<EntRecord> Walls() {
    std::vector<EntRecord> out;
    for (const EntRecord& e : StoredEntities())
      if (e.kind == kEntWall) out.push_back(e);
    return out;
  }
  // The plan lines the wall generated, in drawing units.
  static std::vector<EntLine> PlanLines(const EntRecord& wall) {
    std::vector<EntLine> out;
    TKVEntityObj* obj = ObjectFromId(wall.obj.obj);
    if (!obj) return out;
    ObjDrawContext ctx;
    ctx.callback = [&](const EntRecord& e, ObjDrawContext&) {
      if (e.kind == kEntLine && e.options == 2) out.push_back(e.line);
    };
    obj->EnumEntities(&wall, ctx);
    return out;
  }
};

TEST_F(WallsGuiTest, ClicksAndASidePickDrawAWallThatTheCanvasShows) {
  // The switches are turned on while the root waits: its first click ends
  // the wait, and the next one starts the walls.
  SetSavevarWallsOn(1);
  SetSavevarSmartWalls(true);
  const QPoint idle(60, 60);
  click(idle);
  settle();
  const QPoint a(200, 350), b(550, 350), side(375, 250);
  click(a);
  click(b);
  click(side);
  settle();
  const auto walls = Walls();
  ASSERT_EQ(walls.size(), 1u);
  EXPECT_EQ(walls[0].kind, kEntWall);
  auto* w = dynamic_cast<TKVWalls*>(ObjectFromId(walls[0].obj.obj));
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->points.Count(), 2);
  EXPECT_EQ(w->Rec.drawnLeft, 1) << "the side was picked above the wall";

  const std::vector<EntLine> lines = PlanLines(walls[0]);
  ASSERT_EQ(lines.size(), 2u);
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage shown = screen();
  for (const EntLine& l : lines) {
    const QPoint p = pixelOf(l.p1), q = pixelOf(l.p2);
    EXPECT_GT(inkAlong(shown, p, q), 0.9) << p.x() << "," << p.y() << " - " << q.x() << "," << q.y();
  }
}

// The walls go through the real save: the drawing file is written, closed
// and opened again, and every wall's stream comes back byte for byte.
TEST_F(WallsGuiTest, SavedWallsOpenAgainByteForByte) {
  SetSavevarWallsOn(1);
  SetSavevarSmartWalls(true);
  click(QPoint(60, 60));
  settle();
  click(QPoint(200, 350));
  click(QPoint(550, 350));
  click(QPoint(375, 250));
  click(QPoint(550, 120));
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  auto streams = [] {
    std::vector<std::vector<uint8_t>> out;
    for (const EntRecord& e : Walls())
      if (auto* w = dynamic_cast<TKVWalls*>(ActiveAddrSpace()->objects->ObjectOf(e.addr)))
        out.push_back(w->StreamToBuffer());
    return out;
  };
  const auto before = streams();
  ASSERT_EQ(before.size(), 2u);
  menu("mSave");
  menu("mClose");
  EXPECT_EQ(window(), nullptr);
  ASSERT_NE(openDrawing("Walls.kvd"), nullptr);
  EXPECT_EQ(streams(), before);
}

// Partial erase reaches walls: from the erase command's F9 key, a click on
// the wall and two break points leave two walls with a gap the canvas shows.
TEST_F(WallsGuiTest, PartialEraseCutsAGapIntoAWall) {
  SetSavevarWallsOn(1);
  SetSavevarSmartWalls(true);
  click(QPoint(60, 60));
  settle();
  // The wall stays well inside the canvas, whatever width the key column
  // leaves it.
  const int far = std::min(650, canvas()->width() - 80);
  const QPoint a(150, 350), b(far, 350), side((150 + far) / 2, 250);
  click(a);
  click(b);
  click(side);
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  ASSERT_EQ(Walls().size(), 1u);
  const std::vector<EntLine> lines = PlanLines(Walls()[0]);
  ASSERT_EQ(lines.size(), 2u);
  // A pixel on the wall's first plan line, midway.
  const QPoint p = pixelOf(lines[0].p1), q = pixelOf(lines[0].p2);
  const QPoint mid((p.x() + q.x()) / 2, (p.y() + q.y()) / 2);

  mstate_result(kMenuErase);
  settle();
  key(Qt::Key_F9);
  settle();
  click(mid);
  click(QPoint(mid.x() - 60, mid.y()));
  click(QPoint(mid.x() + 60, mid.y()));
  settle();
  const auto walls = Walls();
  ASSERT_EQ(walls.size(), 2u);
  for (const EntRecord& w : walls) EXPECT_EQ(PlanLines(w).size(), 2u);
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage shown = screen();
  EXPECT_LT(inkAlong(shown, QPoint(mid.x() - 40, mid.y()), QPoint(mid.x() + 40, mid.y())), 0.1)
      << "the gap is clear";
  const int left = std::min(p.x(), q.x()), right = std::max(p.x(), q.x());
  EXPECT_GT(inkAlong(shown, QPoint(left + 10, mid.y()), QPoint(mid.x() - 70, mid.y())), 0.85);
  EXPECT_GT(inkAlong(shown, QPoint(mid.x() + 70, mid.y()), QPoint(right - 10, mid.y())), 0.85);
  key(Qt::Key_F10, Qt::ShiftModifier);
  key(Qt::Key_F10, Qt::ShiftModifier);
}

}  // namespace
}  // namespace krvn::test
