// The previews of the polyline input's arcs and closing lines (drag modes 60
// to 63): what each draws, what its readout shows, and that taking it off
// leaves every pixel as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The preview fixture names drag_mode without its header.
#include "display/line_output.h"
// clang-format off
#include "commands/drag_preview_test.h"
// clang-format on
#include "commands/status_displays.h"
#include "core/distances.h"
#include "display/pipeline.h"
#include "draw2d/polyline_arcs.h"
#include "draw2d/polyline_input.h"

namespace krvn::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The coordinate toolbar's fields as the drag routines write them.
class RecordingDisplays : public StatusDisplays {
 public:
  void CoordinateField(int32_t field, const std::string& text) override {
    fields.push_back(field);
    texts.push_back(text);
  }
  std::vector<int32_t> fields;
  std::vector<std::string> texts;
};

class PolylineDragTest : public DragPreviewTest {
 protected:
  void SetUp() override {
    DragPreviewTest::SetUp();
    SetStatusDisplays(&displays);
    block = PlineDragBlock{};
    pline_drag_data = &block;
  }
  void TearDown() override {
    pline_drag_data = nullptr;
    SetStatusDisplays(nullptr);
    DragPreviewTest::TearDown();
  }
  PlineDragBlock block;
  RecordingDisplays displays;
};

TEST_F(PolylineDragTest, EveryPreviewTakenOffLeavesEveryPixel) {
  struct Case {
    int32_t mode;
    point p0, p1, p2;
    double normal;
    uint8_t direction;
    point cursor;
  };
  const Case cases[] = {
      {-kDragPlCentreArc, {-5, 0, 0}, {4, 0, 0}, {0, 0, 0}, 0, 1, {0, 4, 0}},
      {-kDragPl3ptArc, {-5, 0, 0}, {4, 0, 0}, {-4, 0, 0}, 0, 0, {0, 4, 0}},
      {kDragPlTangentArc, {-5, -5, 0}, {0, -4, 0}, {-4, -4, 0}, kPi / 2, 0, {4, 0, 0}},
      {-kDragPlClose, {0, 0, 0}, {-4, -4, 0}, {4, -4, 0}, 0, 0, {0, 4, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    block.p0 = c.p0;
    block.p1 = c.p1;
    block.p2 = c.p2;
    block.normal = c.normal;
    block.direction = c.direction;
    block.closed = 1;
    pipe_ctx_drag(block.ctx);
    drag_mode = c.mode;
    Move(c.cursor.x, c.cursor.y);
    EXPECT_GT(Changed(), 20);
    drag_preview_hide();
    EXPECT_EQ(Changed(), 0);
  }
}

TEST_F(PolylineDragTest, CentreArcDrawsItsArcAndItsRadius) {
  block.p1 = point{4, 0, 0};
  block.p2 = point{0, 0, 0};
  block.direction = 1;
  pipe_ctx_drag(block.ctx);
  drag_mode = -kDragPlCentreArc;
  Move(0, 6);
  EXPECT_TRUE(Lit(4 * std::cos(kPi / 4), 4 * std::sin(kPi / 4)));
  EXPECT_FALSE(Lit(4 * std::cos(-kPi / 4), 4 * std::sin(-kPi / 4)));
  EXPECT_TRUE(Lit(0, 2));  // the radius to the moving end
}

TEST_F(PolylineDragTest, ClosingPreviewShowsItsLengthWhateverTheReadoutMode) {
  plin_readout_mode(0);
  block.p1 = point{-3, 0, 0};
  block.p2 = point{3, 0, 0};
  pipe_ctx_drag(block.ctx);
  drag_mode = -kDragPlClose;
  Move(0, 4);
  ASSERT_FALSE(displays.fields.empty());
  EXPECT_EQ(displays.fields.back(), 5);
  std::string ten;
  cvdisst_r(ten, 255, 10.0);
  EXPECT_EQ(displays.texts.back(), ten);
}

}  // namespace
}  // namespace krvn::test
