#include "display/entity_draw.h"

#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "display_list_fixture.h"

namespace krvn {
namespace {

using platform::DevicePixel;
using test::kRed;
using test::kWhite;

struct Seg {
  point p1;
  point p2;
};

class EntityDrawTest : public test::DisplayListTest {
 protected:
  // A screen context whose finished segments are also kept in `segs`.
  PipeCtx Recording() {
    PipeCtx c = Context();
    c.line_out = &Record;
    c.owner = &segs;
    return c;
  }
  static uint8_t Record(void* owner, point p1, point p2, int32_t, int32_t, int32_t) {
    static_cast<std::vector<Seg>*>(owner)->push_back({p1, p2});
    return 1;
  }
  void DrawEnt(PipeCtx& c, const EntRecord& e, int32_t mode = 1, bool list = true) {
    draw_ent(c, e, mode, list, view_matrix, &pipe_line_cb, &pipe_poly_cb);
  }
  void DrawEnt(const EntRecord& e, int32_t mode = 1) {
    PipeCtx c = Context();
    DrawEnt(c, e, mode);
  }
  static int Differing(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) n += DevicePixel(a, x, y) != DevicePixel(b, x, y);
    return n;
  }

  // A line callback that keeps the model segments the routines hand over.
  static void Keep(PipeCtx& c, point p1, point p2, const mat4&, const PipePen&, int32_t, TKVAddrSpace*) {
    static_cast<std::vector<Seg>*>(c.owner)->push_back({p1, p2});
  }

  std::vector<Seg> segs;
};

TEST_F(EntityDrawTest, ADrawnLineInksItsPixelsAndTheListReplaysThem) {
  const EntRecord a = Line(10, 20, 180, 20);
  const EntRecord b = Line(30, 5, 30, 90);
  DrawEnt(a);
  DrawEnt(b);
  EXPECT_EQ(DevicePixel(surface->BackBuffer(), 100, 20), kRed);
  EXPECT_EQ(DevicePixel(surface->BackBuffer(), 30, 60), kRed);
  EXPECT_EQ(List().slot_list.Count(), 2);
  const QImage drawn = surface->BackBuffer().copy();
  EXPECT_GT(Inked(drawn), 250);

  ClearBackBuffer();
  int32_t breakCode = 0;
  ASSERT_TRUE(dl_replay(List(), breakCode));
  EXPECT_EQ(Differing(surface->BackBuffer(), drawn), 0);
}

TEST_F(EntityDrawTest, ErasingAListedLineClearsItsPixelsAndItsEntry) {
  const EntRecord e = Line(10, 50, 190, 50);
  DrawEnt(e);
  ASSERT_EQ(DevicePixel(surface->BackBuffer(), 100, 50), kRed);
  DrawEnt(e, 0);
  EXPECT_EQ(DevicePixel(surface->BackBuffer(), 100, 50), kWhite);
  EXPECT_EQ(dl_entity_at(List(), e.addr), nullptr);
  EXPECT_EQ(Inked(surface->BackBuffer()), 0);
}

TEST_F(EntityDrawTest, ALineWithTwoHeightsIsAWallOnlyOutsideThePlan) {
  EntRecord e = Line(10, 10, 60, 10);
  e.line.p2.z = 96;
  struct Case {
    uint8_t plan_simplify;
    int32_t view_mode;
    size_t segments;
  } cases[] = {{1, 0, 1}, {0, 0, 4}, {1, 3, 4}};
  for (const Case& k : cases) {
    segs.clear();
    PipeCtx c = Recording();
    c.plan_simplify = k.plan_simplify;
    c.view_mode = k.view_mode;
    c.clip_cube = 0;
    draw_ent(c, e, 1, false, view_matrix, &Keep, &pipe_poly_cb);
    EXPECT_EQ(segs.size(), k.segments) << int(k.plan_simplify) << " " << k.view_mode;
  }
}

TEST_F(EntityDrawTest, LinesWithPenByteOneNeedTheHatchShown) {
  EntRecord line3 = Line(10, 10, 60, 10);
  line3.kind = kEntLine3D;
  for (EntRecord e : {Line(10, 10, 60, 10), line3}) {
    e.pen = 1;
    segs.clear();
    PipeCtx c = Recording();
    c.show_hatch = 0;
    DrawEnt(c, e, 1, false);
    EXPECT_TRUE(segs.empty()) << int(e.kind);
    c.show_hatch = 1;
    DrawEnt(c, e, 1, false);
    EXPECT_EQ(segs.size(), 1u) << int(e.kind);
  }
}

TEST_F(EntityDrawTest, AConstructionLineCrossesTheWholeWindow) {
  EntRecord e = Line(90, 40, 110, 60);
  e.kind = kEntConstLine;
  PipeCtx c = Recording();
  DrawEnt(c, e, 1, false);
  ASSERT_EQ(segs.size(), 1u);
  // The diagonal through (90, 40) leaves a 200 x 100 window at its floor and
  // ceiling: x = 50 and x = 150.
  const double xs[] = {segs[0].p1.x, segs[0].p2.x};
  EXPECT_NEAR(std::min(xs[0], xs[1]), 50, 1.0);
  EXPECT_NEAR(std::max(xs[0], xs[1]), 150, 1.0);

  segs.clear();
  e.options = 1;  // flagged construction lines are not shown
  DrawEnt(c, e, 1, false);
  EXPECT_TRUE(segs.empty());
}

TEST_F(EntityDrawTest, ArcStepFollowsTheRadiusInPixels) {
  PipeCtx c = Context();
  c.pixel = 1;
  c.curve_quality = 1;
  EXPECT_NEAR(arc_step(c, 100), 1.515 * std::pow(100.0, -0.3558), 1e-9);
  EXPECT_NEAR(arc_step(c, 10), 0.667, 0.005);
  c.curve_quality = 2;
  EXPECT_NEAR(arc_step(c, 100), 0.147, 0.002);
  c.pixel = 1e-9;  // a huge radius in pixels keeps the one-minute floor
  EXPECT_DOUBLE_EQ(arc_step(c, 1e6), std::numbers::pi / 10800);
}

TEST_F(EntityDrawTest, ChordsOfAnArcEndExactlyAtItsEndAngle) {
  PipeCtx c = Recording();
  const EntRecord owner = Line(0, 0, 1, 1);
  PipePen pen;
  pipe_pen_set(c, pen, owner);
  ArcStepRec a{};
  a.radius = 40;
  a.cx = 100;
  a.cy = 50;
  a.step = arc_step(c, a.radius);
  a.cos_step = std::cos(a.step);
  a.sin_step = std::sin(a.step);
  a.start = 0;
  a.end = 2.0;  // not a whole number of steps
  arc_draw_chords(c, a, view_matrix, pen, 1, &pipe_line_cb, nullptr, true);
  const size_t chords = static_cast<size_t>(std::ceil(a.end / a.step));
  ASSERT_EQ(segs.size(), chords + 1);  // and the closing chord
  for (size_t i = 0; i < chords; ++i) {
    for (point p : {segs[i].p1, segs[i].p2}) {
      EXPECT_NEAR(std::hypot(p.x - 100, p.y - 50), 40, 1.0);
    }
    if (i > 0) {
      EXPECT_NEAR(segs[i].p1.x, segs[i - 1].p2.x, 1e-9);
    }
  }
  EXPECT_NEAR(segs[chords - 1].p2.x, 100 + 40 * std::cos(2.0), 1.0);
  EXPECT_NEAR(std::fabs(segs[chords - 1].p2.y - 50), 40 * std::sin(2.0), 1.0);
}

TEST_F(EntityDrawTest, A3DArcDrawsItsSegmentCountInItsOwnFrame) {
  EntRecord e;
  ent_init(e, kEntArc3D);
  e.arc3d.divs = 8;
  e.arc3d.radius = 30;
  e.arc3d.startang = 0;
  e.arc3d.endang = 2 * std::numbers::pi;
  mat4 own;
  settran(own, 100, 50, 0);
  e.matrix = own;
  AddEntity(e, layer);
  e.color = 1;
  PipeCtx c = Recording();
  c.draw_edges = 1;
  c.curved_surfaces = 1;
  DrawEnt(c, e);
  ASSERT_EQ(segs.size(), 8u);
  for (const Seg& s : segs) {
    for (point p : {s.p1, s.p2}) {
      EXPECT_NEAR(std::hypot(p.x - 100, p.y - 50), 30, 1.0);
    }
  }

  segs.clear();
  c.curved_surfaces = 0;  // outlines of curved faces off
  DrawEnt(c, e);
  EXPECT_TRUE(segs.empty());
}


}  // namespace
}  // namespace krvn
