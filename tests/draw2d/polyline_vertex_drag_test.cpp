// The live previews of the polyline editor (drag modes 64 to 68): what each
// draws at the cursor, the length and area it reads out, the cursor
// positions where it draws nothing, that taking it off leaves every pixel,
// and that the editor runs them between its two picks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// The preview fixture names drag_mode without its header.
#include "display/line_output.h"
// clang-format off
#include "commands/drag_preview_test.h"
// clang-format on
#include "core/drawing_state.h"
#include "core/short_strings.h"
#include "core/text_composers.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/poly_vertices.h"
#include "draw2d/polyline_drags.h"
#include "draw2d/polyline_edit.h"

namespace krvn::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct V2 {
  double x, y, bulge = 0.0;
};

class PolylineVertexDragTest : public DragPreviewTest {
 protected:
  void SetUp() override {
    DragPreviewTest::SetUp();
    if (HasFatalFailure()) return;
    MessageTexts({{kMsgPePerimeter, "P"}, {kMsgPePerimeterVoids, "PV"}, {kMsgPeArea, "A"}, {kMsgPeNetArea, "NA"},
                  {kMsgPlRadius, "R"}, {kMsgPlNoArc, "no arc"}});
  }
  // A polyline's chain in the drawing (only its vertices are needed).
  std::vector<PvertRecord> Chain(const std::vector<V2>& pts, bool closed) {
    lgl_addr f = NilAddr(), l = NilAddr();
    for (const V2& t : pts) {
      PvertRecord v;
      polyvert_init(v);
      v.pnt = point{t.x, t.y, 0.0};
      v.bulge = t.bulge;
      v.shape = t.bulge != 0.0 ? kPvertArc : kPvertStraight;
      EXPECT_TRUE(polyvert_add(v, f, l));
    }
    std::vector<PvertRecord> out = polyvert_readchain(ActiveAddrSpace(), f);
    if (!closed) {
      // An open chain's last vertex starts no segment.
      PvertRecord& last = out.back();
      const point end = last.pnt;  // packed: copied, not bound
      std::memcpy(&last.nextPnt, &end, sizeof end);
    }
    return out;
  }
  static mat4 Ident() {
    mat4 m;
    setident(m);
    return m;
  }
  std::string ErrorLine() const { return sink.panelText(platform::Panel::Error); }
  // The readout text for a length and an area (0: none) with the first pair.
  static std::string Readout(double length, double area, double radius = 0.0) {
    std::string t;
    strcpyi(t, 80, kMsgPePerimeter);
    strcat_dis(t, 80, length);
    if (area > 0.0) {
      strcati(t, 80, kMsgPeArea);
      strcat_area(t, 80, area);
    }
    if (radius > 0.0) {
      strcati(t, 80, kMsgPlRadius);
      strcat_dis(t, 80, radius);
    }
    return t;
  }
  // The square (-4,-4) (4,-4) (4,4) (-4,4), closed.
  std::vector<PvertRecord> Square() { return Chain({{-4, -4}, {4, -4}, {4, 4}, {-4, 4}}, true); }
};

TEST_F(PolylineVertexDragTest, EveryPreviewTakenOffLeavesEveryPixel) {
  const std::vector<PvertRecord> sq = Square();
  const mat4 id = Ident();
  struct Case {
    const char* name;
    std::function<void()> setUp;
    point cursor;
  };
  const Case cases[] = {
      {"vertex", [&] { drag_vert_move(sq[0], sq[1], 1, 1, 1, 0.0, 0.0, 1, id); }, {6, -6, 0}},
      {"segment", [&] { ASSERT_TRUE(drag_seg_move(sq[0], 1, 1, 0.0, 0.0)); }, {0, -6, 0}},
      {"corner", [&] { ASSERT_TRUE(drag_corner_move(sq[1], 1, 1, 0.0, 0.0, id)); }, {6, -5, 0}},
      {"arc", [&] { drag_seg_arc(point{sq[0].pnt}, point{sq[0].nextPnt}, point{sq[0].pnt}, 1, 1, 0.0, 0.0); },
       {0, -6, 0}},
      {"insert", [&] { drag_vert_insert(sq[0], 1, 1, 0.0, 0.0, id); }, {0, -6, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.setUp();
    Move(c.cursor.x, c.cursor.y);
    EXPECT_GT(Changed(), 20);
    drag_preview_hide();
    EXPECT_EQ(Changed(), 0);
    drag_mode = 0;
  }
}

TEST_F(PolylineVertexDragTest, SegmentMoveOfTheFirstSegmentTakesTheLastAsItsNeighbour) {
  const std::vector<PvertRecord> sq = Square();
  double perim = 32.0, area = 64.0;
  const PvertRecord moving[3] = {sq[3], sq[0], sq[1]};
  pldrag_less(moving, 3, perim, area);
  ASSERT_TRUE(drag_seg_move(sq[0], 1, 1, area, perim));
  EXPECT_EQ(drag_mode, kDragPlSegment);
  Move(0, -6);
  EXPECT_TRUE(Lit(-4, -5)) << "the last segment stretched down to the new bottom";
  EXPECT_TRUE(Lit(4, -5));
  EXPECT_TRUE(Lit(0, -6));
  EXPECT_FALSE(Lit(0, -4));
  EXPECT_EQ(ErrorLine(), "  " + Readout(36.0, 80.0));
}

TEST_F(PolylineVertexDragTest, DegenerateSegmentAndCornerDrags) {
  // The bottom runs on from (-4,-4) through (0,-4) to (4,-4): the segment
  // from (0,-4) lies on one line with its neighbour.
  const std::vector<PvertRecord> c = Chain({{-4, -4}, {0, -4}, {4, -4}, {4, 4}, {-4, 4}}, true);
  ASSERT_TRUE(drag_seg_move(c[1], 1, 1, 0.0, 0.0));
  Move(0, -6);
  EXPECT_EQ(Changed(), 0) << "no corner exists with a parallel neighbour";
  drag_preview_hide();

  // A corner whose dragged segment is parallel to the next one: only the
  // two segments before it follow, and no readout.
  const std::string before = ErrorLine();
  ASSERT_TRUE(drag_corner_move(c[0], 1, 1, 0.0, 0.0, Ident()));
  Move(-5, -2);
  EXPECT_TRUE(Lit(0, 4)) << "the segment before the previous one";
  EXPECT_TRUE(Lit(-5, 1)) << "the previous segment, moved with the corner";
  EXPECT_FALSE(Lit(-2, -2)) << "the dragged segment is not drawn";
  EXPECT_EQ(ErrorLine(), before);
  drag_preview_hide();

  // A segment shorter than the pick tolerance: no preview at all.
  const std::vector<PvertRecord> shortOne = Chain({{-4, -4}, {-4, -4}, {4, -4}, {4, 4}}, true);
  EXPECT_FALSE(drag_seg_move(shortOne[1], 1, 1, 0.0, 0.0));
  EXPECT_EQ(drag_mode, kDragNoPreview);
}

TEST_F(PolylineVertexDragTest, VertexMoveFollowsTheCursorAndReadsOut) {
  const std::vector<PvertRecord> sq = Square();
  double perim = 32.0, area = 64.0;
  const PvertRecord moving[2] = {sq[0], sq[1]};
  pldrag_less(moving, 2, perim, area);
  drag_vert_move(sq[0], sq[1], 1, 1, 1, area, perim, 1, Ident());
  Move(4, -6);  // the corner (4,-4) moves 2 down
  EXPECT_TRUE(Lit(0, -5));
  EXPECT_TRUE(Lit(4, -1));
  const double side = std::hypot(8.0, 2.0) + 10.0;
  EXPECT_EQ(ErrorLine(), "  " + Readout(16.0 + side, 64.0 + 8.0));
  drag_preview_hide();

  // The last vertex of an open chain: only the segment that ends there.
  const std::vector<PvertRecord> open = Chain({{-4, 0}, {4, 0}}, false);
  drag_vert_move(open[0], open[1], 0, 1, 1, 0.0, 0.0, 0, Ident());
  Move(4, 4);
  EXPECT_TRUE(Lit(0, 2));
  EXPECT_EQ(ErrorLine(), "  " + Readout(std::hypot(8.0, 4.0), 0.0));
}

TEST_F(PolylineVertexDragTest, ArcThroughTheCursorAndItsCollinearCase) {
  const std::vector<PvertRecord> sq = Square();
  double perim = 32.0, area = 64.0;
  pldrag_less(&sq[0], 1, perim, area);
  drag_seg_arc(point{sq[0].pnt}, point{sq[0].nextPnt}, point{sq[0].pnt}, 1, 1, area, perim);
  Move(0, -8);  // a half circle of radius 4 below the bottom
  EXPECT_TRUE(Lit(4 * std::cos(-kPi / 4), -4 + 4 * std::sin(-kPi / 4)));
  EXPECT_FALSE(Lit(0, 0));
  EXPECT_EQ(ErrorLine(), "  " + Readout(24.0 + 4.0 * kPi, 64.0 + 8.0 * kPi, 4.0));
  drag_preview_hide();

  Move(6, -4);  // on the segment's line
  EXPECT_EQ(Errors().back(), kMsgPlNoArc);
  EXPECT_EQ(Changed(), 0);
}

TEST_F(PolylineVertexDragTest, InsertOnAStraightSegmentDrawsTwoStraightHalves) {
  const std::vector<PvertRecord> sq = Square();
  drag_vert_insert(sq[0], 0, 1, 0.0, 0.0, Ident());
  Move(0, -6);
  EXPECT_TRUE(Lit(-2, -5));
  EXPECT_TRUE(Lit(2, -5));
  EXPECT_FALSE(Lit(0, -4));
}

TEST_F(PolylineVertexDragTest, ReadoutOfLengthOnlyWithTheFirstPair) {
  pldrag_readout(1, 12.5, 0.0, 0.0);
  EXPECT_EQ(ErrorLine(), "  " + Readout(12.5, 0.0));
}

}  // namespace
}  // namespace krvn::test
