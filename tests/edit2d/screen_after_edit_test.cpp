// What the window shows after an erase, an undo and a redo: the drawing as
// stored. Each case edits through the driver the way a user does, then
// forces the full redraw that a zoom step makes (back buffer cleared, the
// drawing drawn again, from the display list when it is still valid) and
// compares the back buffer with a drawing of the stored entities made from
// scratch.

#include <QtGui/QImage>

#include "core/drawing_state.h"
#include "display/display_list.h"
#include "display/redraw.h"
#include "edit2d/erase.h"
#include "edit2d/select_fixture.h"
#include "platform/draw_device.h"

namespace krvn::test {
namespace {

class ScreenAfterEditTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    SetSavevarSelMode(1);  // a click picks one entity
    undo->AddStop();
  }

  // The full redraw of a zoom or pan step.
  QImage Redrawn() {
    ClearBack();
    pipe_redraw_all(false);
    return surface->BackBuffer().copy();
  }
  // The stored entities drawn from scratch: no list to replay.
  QImage Fresh() {
    dl_clear(*surface->display_list);
    return Redrawn();
  }
  void ClearBack() { surface->BackDevice().FillRect(0, 0, surface->Width() - 1, surface->Height() - 1, 0xffffff); }
  // Whether the back buffer shows ink at a drawing point.
  bool Inked(const QImage& image, double x, double y) {
    const int px = static_cast<int>(std::lround((x + 5) * 10));
    const int py = static_cast<int>(std::lround((y + 5) * 10));
    return platform::DevicePixel(image, px, py) != 0xffffff;
  }
  void ExpectShowsTheStoredDrawing(const char* step) {
    const QImage shown = Redrawn();
    EXPECT_TRUE(shown == Fresh()) << step;
  }
};

TEST_F(ScreenAfterEditTest, AnErasedLineStaysOffTheScreenThroughUndoRedoAndRedraws) {
  Line({0, 0, 0}, {20, 0, 0});
  Line({0, 10, 0}, {20, 10, 0});
  undo->AddStop();
  ASSERT_TRUE(Inked(Fresh(), 10, 0));

  mstate_result(kMenuErase);
  Click(10, 0);
  Exit();
  UndoSetStopPoint(undo.get());
  ASSERT_EQ(Entities().size(), 1u);
  EXPECT_FALSE(Inked(surface->BackBuffer(), 10, 0)) << "the erase takes the line off at once";
  undo->UndoStep();
  ASSERT_EQ(Entities().size(), 2u);
  EXPECT_TRUE(Inked(surface->BackBuffer(), 10, 0)) << "undo draws the line again";
  undo->RedoStep();
  ASSERT_EQ(Entities().size(), 1u);
  EXPECT_FALSE(Inked(surface->BackBuffer(), 10, 0)) << "redo erases it again";
  EXPECT_FALSE(Inked(Redrawn(), 10, 0)) << "and a redraw does not bring it back";
  EXPECT_TRUE(Inked(surface->BackBuffer(), 10, 10));
  ExpectShowsTheStoredDrawing("after redo");
}

TEST_F(ScreenAfterEditTest, ALineDrawnAtTheRootSurvivesRedrawsAndAnEraseTakesItOff) {
  Line({0, 15, 0}, {20, 15, 0});
  undo->AddStop();
  Fresh();  // the list holds the drawing
  Ready();
  Click(0, 5);
  Click(20, 5);
  Exit();
  UndoSetStopPoint(undo.get());
  ASSERT_EQ(Entities().size(), 2u);
  undo->UndoStep();
  ASSERT_EQ(Entities().size(), 1u);
  EXPECT_FALSE(Inked(surface->BackBuffer(), 10, 5)) << "undo takes the line off";
  undo->RedoStep();
  ASSERT_EQ(Entities().size(), 2u);
  EXPECT_TRUE(Inked(surface->BackBuffer(), 10, 5));
  EXPECT_TRUE(Inked(Redrawn(), 10, 5)) << "a replay of the list does not lose the new line";
  ExpectShowsTheStoredDrawing("after the line");

  // The line, erased by a pick.
  mstate_result(kMenuErase);
  Click(10, 5);
  Exit();
  ASSERT_EQ(Entities().size(), 1u);
  EXPECT_FALSE(Inked(Redrawn(), 10, 5)) << "a redraw does not bring it back";
  ExpectShowsTheStoredDrawing("after the erase");
}

}  // namespace
}  // namespace krvn::test
