// Walls following the cursor: the next wall of a run in menu 11 (the
// template with the cursor as its second point), a wall parallel to a
// stored one (drag mode 203), and the parallel copy of a wall in menu 551.
// A preview draws throw-away objects only: the run's template, the stored
// walls, the drawing and the undo buffer stay as they were.

#include <QtGui/QImage>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "architecture/walls.h"
#include "commands/cursor_snap.h"
#include "commands/drag_objects.h"
#include "commands/drag_shapes.h"
#include "core/drawing_commands_settings.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/object_lists.h"
#include "database/stored_entity.h"
#include "database/undo_buffer.h"
#include "display/line_output.h"
#include "draw2d/parallel.h"
#include "draw2d/root_lines.h"
#include "geometry/vectors.h"
#include "styles/arch/style_lists.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

class WallDragTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    InstallArchitecture();
    SetSavevarZBase(0.0);
    SetSavevarZHeight(96.0);
    SetSavevarWallStyle(msg_get(4734));
    SetSavevarWallsOn(1);
    SetSavevarSmartWalls(true);
    std::string name = SavevarWallStyle();
    auto* style = dynamic_cast<TWallStyleObj*>(SpaceStyleLists(&space)->Walls().GetStyle(name));
    ASSERT_NE(style, nullptr);
    style->SetWallSide(0);
    Cursor().options.markers_suppressed = 1;
    Ready();
    undo->AddStop();
  }
  void TearDown() override {
    drag_mode = 0;
    CommandTest::TearDown();
  }

  std::vector<TKVWalls*> Walls() {
    std::vector<TKVWalls*> out;
    for (EntRecord& e : Stored())
      if (e.kind == kEntWall) out.push_back(dynamic_cast<TKVWalls*>(space.objects->ObjectOf(e.addr)));
    return out;
  }
  std::vector<std::vector<uint8_t>> Streams() {
    std::vector<std::vector<uint8_t>> out;
    for (TKVWalls* w : Walls()) out.push_back(w ? w->StreamToBuffer() : std::vector<uint8_t>{});
    return out;
  }
  // Pixels of the window image that differ from the clean image within r
  // of the drawing point (one drawing unit is one pixel, y up).
  int ChangedNear(double x, double y, int r = 3) {
    const QImage& win = surface->WindowImage();
    const QImage& clean = surface->BackBuffer();
    int n = 0;
    const int px = static_cast<int>(std::lround(x)), row = win.height() - 1 - static_cast<int>(std::lround(y));
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        const int cx = px + dx, cy = row + dy;
        if (cx < 0 || cy < 0 || cx >= win.width() || cy >= win.height()) continue;
        if (win.pixel(cx, cy) != clean.pixel(cx, cy)) ++n;
      }
    return n;
  }
  int Changed() {
    const QImage& win = surface->WindowImage();
    const QImage& clean = surface->BackBuffer();
    int n = 0;
    for (int y = 0; y < win.height(); ++y)
      for (int x = 0; x < win.width(); ++x)
        if (win.pixel(x, y) != clean.pixel(x, y)) ++n;
    return n;
  }
};

// After the first wall of a run the next one follows the cursor; the
// preview neither changes the run's template nor writes anything.
TEST_F(WallDragTest, TheNextWallOfARunFollowsTheCursorAndWritesNothing) {
  Click(50, 50);
  Click(250, 50);
  Click(150, 120);  // the side: the first wall is stored
  ASSERT_EQ(Walls().size(), 1u);
  EXPECT_EQ(drag_mode, -kDragEntNext);
  const auto streams = Streams();
  const std::vector<EntRecord> before = Stored();
  const int32_t undoCount = undo->Count();
  Move(250, 250);
  // The wall from the run's last point up to the cursor shows; nothing
  // shows off its way.
  EXPECT_GT(ChangedNear(250, 150, 60), 0);
  EXPECT_EQ(ChangedNear(400, 150, 20), 0);
  Move(450, 50);
  EXPECT_GT(ChangedNear(350, 50, 60), 0);
  drag_preview_hide();
  EXPECT_EQ(Changed(), 0);

  EXPECT_EQ(Streams(), streams);
  EXPECT_EQ(Stored().size(), before.size());
  EXPECT_EQ(undo->Count(), undoCount);

  // The click stores the wall the preview showed: the run's template kept
  // its one point through the drags.
  Click(250, 250);
  const std::vector<TKVWalls*> walls = Walls();
  ASSERT_EQ(walls.size(), 2u);
  EXPECT_EQ(walls[1]->points.Count(), 2);
  Exit();
}

TEST_F(WallDragTest, AWallParallelToAStoredOneLeavesTheStoredWallAlone) {
  Click(50, 50);
  Click(250, 50);
  Click(150, 120);
  Exit();  // the run ends; the next run's first point is asked for
  ASSERT_EQ(Walls().size(), 1u);
  TKVWalls* stored = Walls()[0];
  const auto streams = Streams();
  const size_t edges = stored->Edges.size();
  const int32_t undoCount = undo->Count();

  drag_offset_wall(point{50, 50, 0}, point{250, 50, 0}, stored->Id());
  EXPECT_EQ(drag_mode, kDragOffsetWall);
  // The window is 300 pixels high: a wall through y = 300 would lie just
  // above its top row and show nothing.
  Move(150, 150);
  EXPECT_GT(ChangedNear(150, 150, 3), 0) << "the parallel wall shows through the cursor";
  EXPECT_EQ(ChangedNear(150, 100, 20), 0) << "and nothing between";
  Move(150, 200);
  EXPECT_EQ(ChangedNear(150, 150, 3), 0) << "the last place is taken off";
  EXPECT_GT(ChangedNear(150, 200, 3), 0);
  drag_preview_hide();
  EXPECT_EQ(Changed(), 0);
  EXPECT_EQ(Streams(), streams);
  EXPECT_EQ(stored->Edges.size(), edges);
  EXPECT_EQ(undo->Count(), undoCount);

  // A template that is gone draws nothing.
  drag_offset_wall(point{50, 50, 0}, point{250, 50, 0}, 0x7fff0000);
  Move(150, 300);
  EXPECT_EQ(Changed(), 0);
  drag_preview_hide();
}

// Menu 551 copies a wall to the side of the point, at the distance or
// through the point; Undo takes the copy away and Redo brings it back.
TEST_F(WallDragTest, ParallelCopyOfAWallIsOneUndoStep) {
  Click(50, 50);
  Click(250, 50);
  Click(150, 120);
  Exit();
  Exit();
  ASSERT_EQ(Walls().size(), 1u);
  UndoSetStopPoint(undo.get());
  const auto one = Streams();

  SetSavevarParThrough(false);
  SetSavevarParDist(200.0);
  SetSvParTyped(true);
  undo->AddStop();
  mstate_result(kMenuParallel);
  Click(150, 50);   // the wall's run
  Click(150, 400);  // the side
  Exit();
  const std::vector<TKVWalls*> two = Walls();
  ASSERT_EQ(two.size(), 2u);
  point a, b;
  ASSERT_TRUE(two[1]->points.GetPoint(0, a));
  ASSERT_TRUE(two[1]->points.GetPoint(1, b));
  EXPECT_NEAR(a.x, 50, 1e-9);
  EXPECT_NEAR(a.y, 250, 1e-9);
  EXPECT_NEAR(b.x, 250, 1e-9);
  EXPECT_NEAR(b.y, 250, 1e-9);
  EXPECT_EQ(two[1]->Rec.drawnLeft, two[0]->Rec.drawnLeft);
  const std::vector<int> errors = Errors();
  EXPECT_TRUE(std::find(errors.begin(), errors.end(), kMsgParallelNoEntity) == errors.end());
  const auto copied = Streams();

  UndoSetStopPoint(undo.get());
  undo->UndoStep();
  EXPECT_EQ(Streams(), one);
  undo->RedoStep();
  EXPECT_EQ(Streams(), copied);
}

// In through mode the copy of a wall follows the cursor (drag mode 203)
// and is stored through the clicked point.
TEST_F(WallDragTest, ThroughTheCursorTheParallelWallFollowsIt) {
  Click(50, 50);
  Click(250, 50);
  Click(150, 120);
  Exit();
  Exit();
  ASSERT_EQ(Walls().size(), 1u);
  SetSavevarParThrough(true);
  SetSvParTyped(true);
  undo->AddStop();
  mstate_result(kMenuParallel);
  Click(150, 50);  // the wall's run
  Move(150, 150);
  EXPECT_EQ(drag_mode, kDragOffsetWall);
  // Off the rubber line from the picked point to the cursor.
  EXPECT_GT(ChangedNear(100, 150, 3), 0);
  Move(150, 200);
  EXPECT_EQ(ChangedNear(100, 150, 3), 0);
  EXPECT_GT(ChangedNear(100, 200, 3), 0);
  Click(150, 200);
  const std::vector<TKVWalls*> two = Walls();
  ASSERT_EQ(two.size(), 2u);
  point a;
  ASSERT_TRUE(two[1]->points.GetPoint(0, a));
  EXPECT_NEAR(a.y, 200, 1e-9);
  Exit();
}

}  // namespace
}  // namespace krvn::test
