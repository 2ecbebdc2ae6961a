#include "commands/cursor_snap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "display/line_output.h"
#include "display/point_streams.h"
#include "display/view_window.h"
#include "platform/draw_device.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

class CursorSnapTest : public CommandTest {
 protected:
  // The current layer's snap: divisions and base angle of the angle snap,
  // grid snap with spacing 1 from the origin.
  void LayerSnap(int32_t divisions, double base, bool grid) {
    LyrRecord r = ReadLayer(layer.addr);
    r.sint = divisions;
    r.sreal = base;
    r.sflag1 = grid;
    r.settingA = point{0.0, 0.0, 0.0};
    r.settingB = point{1.0, 1.0, 0.0};
    lyr_put(r);
  }
  // A rubber line from ref with the drawing's ortho mode on, settings loaded
  // as when input is armed.
  void RubberFrom(const point& ref) {
    Cursor().ref_point = ref;
    Cursor().rubber_line = 1;
    SetSavevarOrthoMode(true);
    cursor_settings();
  }
  void SetUp() override {
    CommandTest::SetUp();
    before = surface->WindowImage().copy();
  }
  // Pixels of the columns from..to-1 in which the window image differs from
  // what it showed when the case began (the reference marker of the armed
  // input on the clean drawing).
  int Changed(int from = 0, int to = 1 << 30) {
    const QImage& win = surface->WindowImage();
    const QImage& back = before;
    int n = 0;
    for (int y = 0; y < win.height(); ++y)
      for (int x = std::max(from, 0); x < std::min(to, win.width()); ++x)
        if (win.pixel(x, y) != back.pixel(x, y)) ++n;
    return n;
  }
  QImage before;
};

TEST_F(CursorSnapTest, SnapsToGridSlopeAndAngle) {
  const double d45 = std::sqrt(0.5);
  const struct {
    const char* name;
    int32_t divisions;
    bool grid;
    double slope;  // 0: no slope lock
    point raw;
    point want;
  } cases[] = {
      {"4 directions keep x", 4, false, 0, {5, 3, 0}, {5, 0, 0}},
      {"4 directions keep y", 4, false, 0, {2, 7, 0}, {0, 7, 0}},
      {"4 directions, equal offsets keep y", 4, false, 0, {3, 3, 0}, {3, 0, 0}},
      {"0 divisions count as 4", 0, false, 0, {-6, 2, 0}, {-6, 0, 0}},
      {"8 directions, 30 degrees to 45",
       8,
       false,
       0,
       {10 * std::cos(kPi / 6), 10 * std::sin(kPi / 6), 0},
       {10 * std::cos(kPi / 12) * d45, 10 * std::cos(kPi / 12) * d45, 0}},
      {"8 directions, 20 degrees to 0",
       8,
       false,
       0,
       {10 * std::cos(kPi / 9), 10 * std::sin(kPi / 9), 0},
       {10 * std::cos(kPi / 9), 0, 0}},
      {"grid and 8 directions: 3 along 45 degrees", 8, true, 0, {1.6, 1.6, 0}, {3 * d45, 3 * d45, 0}},
      {"grid (1, -3), then 8 directions", 8, true, 0, {1.4, -2.6, 0}, {0, -3, 0}},
      {"slope lock 2", 8, false, 2, {4, 1, 0}, {2, 1, 0}},
      {"40 divisions, past the table", 40, false, 0, {-10, -9.9, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LayerSnap(c.divisions, 0.0, c.grid);
    // Offsets from a reference point inside the view: only there do the
    // snaps apply.
    const point ref{200, 150, 0};
    RubberFrom(ref);
    Cursor().slope_lock = SlopeLock{static_cast<uint8_t>(c.slope != 0), c.slope == 0 ? 1.0 : c.slope};
    if (c.slope != 0) Cursor().angle_snap.active = 0;
    point got = Move(ref.x + c.raw.x, ref.y + c.raw.y);
    got.x -= ref.x;
    got.y -= ref.y;
    if (c.divisions == 40) {
      // 40 directions of 9 degrees: -135.3 degrees lands on 225, entry 25.
      const double len = -10 * std::cos(5 * kPi / 4) - 9.9 * std::sin(5 * kPi / 4);
      EXPECT_NEAR(Copy(got.x), len * std::cos(5 * kPi / 4), 1e-9);
      EXPECT_NEAR(Copy(got.y), len * std::sin(5 * kPi / 4), 1e-9);
      continue;
    }
    EXPECT_NEAR(Copy(got.x), c.want.x, 1e-9);
    EXPECT_NEAR(Copy(got.y), c.want.y, 1e-9);
  }
}

TEST_F(CursorSnapTest, DivisionsPastTheTableNeverWriteBeyondIt) {
  LayerSnap(1000, 0.1, false);
  Cursor().slope_lock = SlopeLock{0, 7.5};
  RubberFrom(point{0, 0, 0});
  EXPECT_EQ(Cursor().angle_snap.count, 1000);
  EXPECT_EQ(Cursor().slope_lock.ratio, 7.5);  // the field after the table
  double c = 0, s = 0;
  snap_dir(999, c, s);
  EXPECT_NEAR(c, std::cos(0.1 + 999 * 2 * kPi / 1000), 1e-12);
  EXPECT_NEAR(s, std::sin(0.1 + 999 * 2 * kPi / 1000), 1e-12);
}

TEST_F(CursorSnapTest, AngleSnapNeedsOrthoModeAndARubberLineOrANegativeDragMode) {
  LayerSnap(8, 0.0, false);
  SetSavevarOrthoMode(true);
  const struct {
    uint8_t rubber;
    int32_t mode;
    bool on;
  } cases[] = {{1, 0, true}, {0, 0, false}, {0, -7, true}, {0, 7, true}, {0, 8, false}, {0, -8, true}, {0, 1009, true}};
  for (const auto& c : cases) {
    Cursor().rubber_line = c.rubber;
    drag_mode = c.mode;
    cursor_settings();
    EXPECT_EQ(Cursor().angle_snap.active != 0, c.on) << int(c.rubber) << " " << c.mode;
  }
  SetSavevarOrthoMode(false);
  drag_mode = -7;
  cursor_settings();
  EXPECT_FALSE(Cursor().angle_snap.active);
  drag_mode = 0;
}

int g_mode7Draws = 0;
void Mode7(const point&, uint8_t draw) {
  if (draw) ++g_mode7Draws;
}

TEST_F(CursorSnapTest, DragModeMinus7DrawsMode7WithTheAngleSnapOn) {
  set_drag_routine(7, &Mode7);
  LayerSnap(4, 0.0, false);
  SetSavevarOrthoMode(true);
  Cursor().ref_point = point{100, 100, 0};
  drag_mode = -7;
  cursor_settings();
  g_mode7Draws = 0;
  const point got = Move(150, 120);
  EXPECT_EQ(g_mode7Draws, 1);
  EXPECT_EQ(Copy(got.y), 100.0);
  set_drag_routine(7, nullptr);
  drag_mode = 0;
}

TEST_F(CursorSnapTest, ModeZeroDrawsTheBoxOnlyWhenAsked) {
  Cursor().ref_point = point{100, 100, 0};
  Cursor().rubber_line = 1;
  drag_mode = 0;
  Move(200, 150);
  const int lineOnly = Changed();
  EXPECT_GT(lineOnly, 90);
  EXPECT_LT(lineOnly, 130);  // one line of about 100 pixels

  drag_preview_hide();
  EXPECT_EQ(Changed(), 0);
  Cursor().rubber_box = 1;
  Move(200, 151);
  EXPECT_GT(Changed(), 250);  // the line and the rectangle's sides
}

TEST_F(CursorSnapTest, ARubberLineTakenOffLeavesTheWindowAsItWas) {
  // Something drawn already, so the XOR crosses it.
  drawline(50, 20, 50, 280, 1, 1);
  MyBitBlast();
  before = surface->WindowImage().copy();
  Cursor().ref_point = point{10, 10, 0};
  Cursor().rubber_line = 1;
  Move(300, 200);
  Move(320, 120);
  EXPECT_NE(surface->WindowImage(), before);
  drag_preview_hide();
  EXPECT_EQ(surface->WindowImage(), before);
}

TEST_F(CursorSnapTest, ConstructionLinePreviewCrossesTheView) {
  // The clean image erases, and no marker follows it.
  Cursor().options.markers_suppressed = 1;
  dwg_restore_image();
  before = surface->WindowImage().copy();
  Cursor().ref_point = point{100, 100, 0};
  drag_mode = 1009;
  Move(110, 110);
  EXPECT_GT(Changed(0, 5), 0) << "reaches the left edge";
  EXPECT_GT(Changed(295, 400), 0) << "reaches the top edge";
  Move(120, 110);  // taken off by the clean image, drawn anew
  drag_preview_hide();
  EXPECT_EQ(Changed(), 0);
  drag_mode = 0;
}

TEST_F(CursorSnapTest, InputWaitLoadsTheSnapAndInputCmdSnapsTheRequest) {
  LayerSnap(8, 0.0, true);
  Script(100, static_cast<int32_t>(sizeof(DrawAreaInput)), [](uint8_t action, void* record, void*) {
    if (action == kActionCancel) return kResultDone;
    Cursor().ref_point = point{0, 0, 0};
    Cursor().rubber_line = 1;
    SetSavevarOrthoMode(true);
    MState().next_args = record;
    return kResultWait;
  });
  mstate_result(100);
  cursor_point_raw = point{1.6, 1.6, 0};
  surface->last_mouse = cursor_point_raw;
  Key('x');
  const double d45 = std::sqrt(0.5);
  EXPECT_NEAR(PendingInput().pt.x, 3 * d45, 1e-9);
  EXPECT_NEAR(PendingInput().pt.y, 3 * d45, 1e-9);

  // Outside the view the cursor is left as it is.
  cursor_point_raw = point{-1.6, 1.6, 0};
  surface->last_mouse = cursor_point_raw;
  Key('x');
  const point left = PendingInput().pt;
  EXPECT_EQ(Copy(left.x), -1.6);
}

TEST(CursorAngleFoldTest, FoldsIntoTheQuarter) {
  const double d = kPi / 180;
  const struct {
    double in, quarter, fold45;
  } cases[] = {{100 * d, 10 * d, 10 * d},   {-45 * d, 45 * d, 45 * d}, {45 * d, 45 * d, 45 * d},
               {170 * d, -10 * d, -10 * d}, {-30 * d, -30 * d, -30 * d}, {400 * d, 40 * d, 40 * d}};
  for (const auto& c : cases) {
    EXPECT_NEAR(ang_fold_quarter(c.in), c.quarter, 1e-12) << c.in / d;
    EXPECT_NEAR(ang_fold45(c.in), c.fold45, 1e-12) << c.in / d;
  }
}

// The snap distance gives its points only while the cursor is in the
// drawing's own view: in the second view of a split window the snap search
// leaves them out.
TEST_F(CursorSnapTest, TheSecondViewOfASplitWindowGivesNoDistanceSnapPoints) {
  SetSavevarSnapModes(1 << 1);
  SetSavevarSnapOffsetOn(true);
  SetSavevarSnapOffset(2);
  EntRecord line;
  ent_init(line, kEntLine);
  line.line.p1 = point{0, 0, 0};
  line.line.p2 = point{10, 0, 0};
  auto distancePoints = [&] {
    int32_t n = 0;
    PipeCtx c{};
    c.snap_filter = 1;
    c.owner = &n;
    mat4 m;
    setident(m);
    ent_draw_pts(c, line, 0, m, [](PipeCtx& ctx, point&, const mat4&, int32_t) {
      if (ctx.point_class == -1) ++*static_cast<int32_t*>(ctx.owner);
    });
    return n;
  };
  surface->split = true;
  ScreenBox.split_right = 50;
  for (const double x : {20.0, 80.0, 20.0}) {
    SCOPED_TRACE(x);
    cursor_point_raw = point{x, 5, 0};
    cursor_snap();
    EXPECT_EQ(distancePoints(), x < 50 ? 2 : 0);
  }
  surface->split = false;
}

}  // namespace
}  // namespace krvn::test
