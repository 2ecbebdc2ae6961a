// The entity tests draw the entity through the pipeline: in the fixture's
// plan view one drawing unit is one view unit, so boxes and fences are
// given in drawing coordinates.
#include "display/entity_inside.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/preferences.h"
#include "database/entity_store.h"
#include "display/entity_draw.h"
#include "database/extents.h"
#include "database/iteration_modes.h"
#include "display_list_fixture.h"
#include "geometry/view_pixel.h"

namespace krvn {
namespace {

// A U-shaped fence: its notch runs down from y = 30 to y = 10 between
// x = 10 and x = 20.
const point kFence[] = {{0, 0, 0}, {30, 0, 0}, {30, 30, 0}, {20, 30, 0}, {20, 10, 0}, {10, 10, 0}, {10, 30, 0}, {0, 30, 0}};
constexpr int32_t kFenceCount = 8;
const point kFenceMin{0, 0, 0};
const point kFenceMax{30, 30, 0};

class EntityTestsTest : public test::DisplayListTest {
 protected:
  EntRecord Line3D(point a, point b) {
    EntRecord e;
    ent_init(e, kEntLine3D);
    e.line.p1 = a;
    e.line.p2 = b;
    AddEntity(e, layer);
    return e;
  }
  EntRecord Polygon(const std::vector<point>& pts) {
    EntRecord e;
    ent_init(e, kEntPolygon);
    e.poly.nverts = static_cast<int32_t>(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) e.poly.verts[i] = pts[i];
    AddEntity(e, layer);
    return e;
  }
  EntRecord Circle(point c, double r) {
    EntRecord e;
    ent_init(e, kEntCircle);
    e.circle.centre = c;
    e.circle.radius = r;
    e.circle.startang = 0;
    e.circle.endang = 0;
    AddEntity(e, layer);
    return e;
  }
  bool InBox(const EntRecord& e, point a, point b, bool crossing) { return ent_inbox(e, a, b, false, crossing, false); }
  bool InFence(const EntRecord& e, bool crossing) {
    return ent_infence(e, kFence, kFenceCount, crossing, kFenceMin, kFenceMax);
  }
};

TEST_F(EntityTestsTest, WindowBoxTakesWhatLiesStrictlyInside) {
  const EntRecord line = Line(10, 10, 50, 10);
  EXPECT_TRUE(InBox(line, {5, 5, 0}, {60, 20, 0}, false));
  EXPECT_TRUE(InBox(line, {60, 20, 0}, {5, 5, 0}, false));  // corners put in order
  EXPECT_FALSE(InBox(line, {10, 5, 0}, {60, 20, 0}, false));  // touching the box edge from inside
  EXPECT_FALSE(InBox(line, {20, 0, 0}, {30, 20, 0}, false));
  // A 3D line is tested point by point through the pipeline.
  const EntRecord l3 = Line3D({10, 10, 5}, {50, 10, 5});
  EXPECT_TRUE(InBox(l3, {5, 5, 0}, {60, 20, 0}, false));
  EXPECT_FALSE(InBox(l3, {10, 5, 0}, {60, 20, 0}, false));
}

TEST_F(EntityTestsTest, CrossingBoxTakesWhatPassesThroughWithNoPointInside) {
  const EntRecord line = Line(10, 10, 50, 10);
  const EntRecord l3 = Line3D({10, 10, 5}, {50, 10, 5});
  for (const EntRecord& e : {line, l3}) {
    EXPECT_TRUE(InBox(e, {20, 0, 0}, {30, 20, 0}, true));   // through the box, no end inside
    EXPECT_TRUE(InBox(e, {40, 0, 0}, {60, 20, 0}, true));   // an end inside
    EXPECT_FALSE(InBox(e, {20, 15, 0}, {30, 20, 0}, true));  // above it
  }
  // A polygon whose only edge through the box is its closing edge.
  const EntRecord poly = Polygon({{0, 0, 0}, {40, 0, 0}, {40, 40, 0}, {0, 40, 0}});
  EXPECT_TRUE(InBox(poly, {-5, 10, 0}, {5, 20, 0}, true));
  EXPECT_FALSE(InBox(poly, {-5, 10, 0}, {5, 20, 0}, false));
  EXPECT_FALSE(InBox(poly, {10, 10, 0}, {20, 20, 0}, true));  // wholly inside the outline
  // A circle crossed by the box with no drawn point in it: the box's
  // diagonal meets the circle.
  const EntRecord circle = Circle({50, 50, 0}, 30);
  EXPECT_TRUE(InBox(circle, {70, 70, 0}, {90, 90, 0}, true));
  EXPECT_FALSE(InBox(circle, {45, 45, 0}, {55, 55, 0}, true));
}

// The circle and arc test meets the box's diagonal with the tolerance of
// the intersection routines: a circle within it is taken though it lies
// just off the box, but nothing is taken whose extent lies clear of the box
// by more than one pixel (at most one unit), as an arc would be whose end
// lies within the angle tolerance of the diagonal, far off along a large
// circle. What is taken never lies clear of the box the test says it
// reaches.
TEST_F(EntityTestsTest, ACrossingTakesNothingClearOfTheBoxByMoreThanAPixel) {
  const double tol = std::min(pixsize(), 1.0);
  const point lo{0, 0, 0};
  const point hi{20, 20, 0};
  point reachMin;
  point reachMax;
  ASSERT_TRUE(crossing_reach_box(lo, hi, reachMin, reachMax));
  EXPECT_NEAR(lo.x - reachMin.x, tol, 1e-6);
  EXPECT_NEAR(reachMax.y - hi.y, tol, 1e-6);
  // Tangent to the diagonal's line a hair inside its lower end, 0.99 of the
  // tolerance away on the upper left: wholly left of the box by a tenth of
  // it.
  const double r = 2 * tol;
  const double along = 0.01 * tol / std::sqrt(2.0);
  const double off = (r + 0.99 * tol) / std::sqrt(2.0);
  const EntRecord near = Circle({along - off, along + off, 0}, r);
  EXPECT_LT(near.circle.centre.x + r, -0.1 * tol);
  EXPECT_TRUE(InBox(near, lo, hi, true));
  // An arc of a circle through a point of the diagonal, its start a
  // twentieth of the angle tolerance round from there: fifty units off.
  EntRecord arc;
  ent_init(arc, kEntArc);
  const double big = 1e5;
  const point q{0.01 * tol, 0.01 * tol, 0};
  arc.circle.centre = point{q.x, q.y - big, 0};
  arc.circle.radius = big;
  arc.circle.startang = M_PI / 2 + 0.0005;
  arc.circle.endang = M_PI / 2 + 0.01;
  AddEntity(arc, layer);
  point emin;
  point emax;
  ASSERT_EQ(ent_plan_extent(arc, emin, emax), 1);
  EXPECT_LT(emax.x, -40.0);
  EXPECT_FALSE(InBox(arc, lo, hi, true));
  // Round to the diagonal's point it is taken.
  arc.circle.startang = M_PI / 2 - 0.0005;
  EXPECT_TRUE(InBox(arc, lo, hi, true));
  // Outside a plan view no such bound is kept.
  SetSvViewMode(1);
  EXPECT_FALSE(crossing_reach_box(lo, hi, reachMin, reachMax));
  SetSvViewMode(0);
}

// Stands in for the symbol routine: the contents run from (10, 10) to
// (80, 10), the insertion point is (20, 20).
void FakeSymbol(PipeCtx& c, const EntRecord&, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt) {
  const PipePen pen{};
  if (c.symbol_contents) line(c, point{10, 10, 0}, point{80, 10, 0}, m, pen, mode, nullptr);
  if (c.insert_points) pt(c, point{20, 20, 0}, 0, m, pen, mode);
}

TEST_F(EntityTestsTest, ASymbolPartlyOutsideIsTakenByItsInsertionPointWithBothSettingsOn) {
  set_ent_draw_routine(kEntSymbol, &FakeSymbol);
  EntRecord sym;
  ent_init(sym, kEntSymbol);
  const point lo{0, 0, 0};
  const point hi{50, 50, 0};
  for (bool drawingSetting : {false, true}) {
    for (bool preference : {false, true}) {
      SetSavevarSymbolInsertPoints(drawingSetting);
      Prefs.InsertionPointConsideredForAreaFence = preference;
      const bool expected = drawingSetting && preference;
      EXPECT_EQ(InBox(sym, lo, hi, false), expected) << drawingSetting << preference;
      const point fence[] = {lo, {50, 0, 0}, hi, {0, 50, 0}};
      EXPECT_EQ(ent_infence(sym, fence, 4, false, lo, hi), expected) << drawingSetting << preference;
    }
  }
  // A crossing test takes it by its contents.
  EXPECT_TRUE(InBox(sym, {70, 0, 0}, {90, 20, 0}, true));
  set_ent_draw_routine(kEntSymbol, nullptr);
}

// In a front view (model z shown upwards) the crossing test also tries the
// top and the vertical edges of what stands on its base.
TEST_F(EntityTestsTest, CrossingBoxInAFrontViewFindsVerticalEdges) {
  EntRecord wall = Line(0, 0, 40, 0);
  EntLine l = wall.line;
  l.p2.z = 20;  // top elevation
  wall.line = l;
  const EntRecord flat = Line(0, 0, 40, 0);
  EntRecord slab;
  ent_init(slab, kEntSlab);
  EntPolygon poly = slab.poly;
  poly.nverts = 4;
  poly.verts[0] = {0, 0, 0};
  poly.verts[1] = {40, 0, 0};
  poly.verts[2] = {40, 10, 0};
  poly.verts[3] = {0, 10, 0};
  poly.top = {0, 0, 20};
  poly.isslab = 1;
  poly.closed = 1;
  slab.poly = poly;
  AddEntity(slab, layer);

  // Only the vertical edge at x = 0 passes through this box.
  const point lo{-5, 5, 0};
  const point hi{5, 15, 0};
  EXPECT_FALSE(InBox(wall, lo, hi, true));  // plan view: the base alone
  mat4 front{};
  front[0][0] = 1;
  front[2][1] = 1;
  front[1][2] = -1;
  front[3][3] = 1;
  const mat4 plan = view_matrix;
  view_matrix = front;
  SetSvViewMode(1);
  EXPECT_TRUE(InBox(wall, lo, hi, true));
  EXPECT_FALSE(InBox(flat, lo, hi, true));
  EXPECT_TRUE(InBox(slab, lo, hi, true));
  EXPECT_FALSE(InBox(slab, lo, hi, false));
  EXPECT_TRUE(InBox(slab, {-5, -5, 0}, {45, 25, 0}, false));
  SetSvViewMode(0);
  view_matrix = plan;
}

TEST_F(EntityTestsTest, ConcaveFenceWindowRejectsALineThatLeavesIt) {
  // Both ends of the line lie inside the fence's legs, but it crosses the notch.
  const EntRecord across = Line(5, 20, 25, 20);
  EXPECT_FALSE(InFence(across, false));
  EXPECT_TRUE(InFence(across, true));
  const EntRecord leg = Line(2, 5, 8, 25);
  EXPECT_TRUE(InFence(leg, false));
  EXPECT_TRUE(InFence(leg, true));
  // Through the notch alone: no point inside, but it crosses two edges.
  const EntRecord notch = Line(15, 5, 15, 40);
  EXPECT_FALSE(InFence(notch, false));
  EXPECT_TRUE(InFence(notch, true));
  const EntRecord outside = Line(40, 5, 50, 25);
  EXPECT_FALSE(InFence(outside, true));
  EXPECT_FALSE(ent_infence2(outside, kFence, kFenceCount, true, kFenceMin, kFenceMax));
  EXPECT_TRUE(ent_infence2(leg, kFence, kFenceCount, false, kFenceMin, kFenceMax));
  // A point on the fence line does not pass.
  const EntRecord onEdge = Line(0, 5, 5, 5);
  EXPECT_FALSE(InFence(onEdge, false));
  // Lines that only touch the fence's box from outside are still tested
  // edge by edge; the extents a caller passes do not decide.
  const EntRecord touching = Line(30, 5, 40, 5);
  EXPECT_TRUE(InFence(touching, true));
  EXPECT_TRUE(ent_infence(notch, kFence, kFenceCount, true, point{100, 100, 0}, point{101, 101, 0}));
  EXPECT_TRUE(ent_infence(leg, kFence, kFenceCount, false, point{100, 100, 0}, point{101, 101, 0}));
  // No fence takes nothing.
  EXPECT_FALSE(ent_infence(leg, nullptr, kFenceCount, false, kFenceMin, kFenceMax));
}

// The fence's own box decides which lines are passed over untested: it must
// hold every vertex, wherever in the array the extreme ones stand.
TEST_F(EntityTestsTest, FenceBoxHoldsEveryVertexWhateverItsPlace) {
  // Eight vertices, each extreme in x and y reached by one alone.
  const point diamond[] = {{15, 0, 0},  {25, 5, 0},  {30, 15, 0}, {25, 25, 0},
                           {15, 30, 0}, {5, 25, 0},  {0, 15, 0},  {5, 5, 0}};
  constexpr int32_t kCount = 8;
  // Each reaches just past one extreme vertex into the fence.
  const EntRecord nearExtremes[] = {Line(29, 15, 40, 15), Line(15, 29, 15, 40), Line(-10, 15, 1, 15),
                                    Line(15, -10, 15, 1)};
  const EntRecord outside = Line(40, 40, 50, 50);
  for (int32_t start = 0; start < kCount; ++start) {
    SCOPED_TRACE(start);
    std::vector<point> fence;
    for (int32_t i = 0; i < kCount; ++i) fence.push_back(diamond[(start + i) % kCount]);
    const point lo{0, 0, 0}, hi{30, 30, 0};
    for (const EntRecord& e : nearExtremes) EXPECT_TRUE(ent_infence(e, fence.data(), kCount, true, lo, hi));
    EXPECT_FALSE(ent_infence(outside, fence.data(), kCount, true, lo, hi));
  }
}

TEST_F(EntityTestsTest, CrossingFenceCatchesAPolygonByItsEdges) {
  // A square over the notch with no vertex inside the fence.
  const EntRecord square = Polygon({{12, 12, 0}, {18, 12, 0}, {18, 40, 0}, {12, 40, 0}});
  EXPECT_FALSE(InFence(square, false));
  EXPECT_FALSE(InFence(square, true));  // its edges span no fence edge's rectangle
  const EntRecord wide = Polygon({{5, 35, 0}, {25, 35, 0}, {25, 40, 0}, {5, 40, 0}});
  EXPECT_FALSE(InFence(wide, true));
  const EntRecord bridge = Polygon({{5, 20, 0}, {25, 20, 0}, {25, 22, 0}, {5, 22, 0}});
  EXPECT_TRUE(InFence(bridge, true));
}

TEST_F(EntityTestsTest, CircleTestTakesPointsOnTheCircle) {
  const EntRecord line = Line(10, 10, 50, 10);
  const point centre{30, 10, 0};
  EXPECT_TRUE(ent_incirc(&line, &centre, 20));  // both ends exactly on the circle
  EXPECT_FALSE(ent_incirc(&line, &centre, 19.999));
  EXPECT_FALSE(ent_incirc(&line, &centre, -1));
  // Behind the eye of a perspective view no point is delivered: nothing
  // lies in any circle or box.
  const point origin{0, 0, 0};
  EXPECT_TRUE(ent_incirc(&line, &origin, 1e6));
  SetSvViewMode(3);
  EXPECT_FALSE(ent_incirc(&line, &origin, 1e6));
  EXPECT_FALSE(InBox(line, {-1e6, -1e6, 0}, {1e6, 1e6, 0}, false));
  SetSvViewMode(0);
  EXPECT_FALSE(ent_incirc(nullptr, &centre, 20));
  EXPECT_FALSE(ent_incirc(&line, nullptr, 20));
}

TEST_F(EntityTestsTest, NearestSegmentAmongEntities) {
  const EntRecord far = Line(10, 50, 90, 50);
  const EntRecord near = Line(10, 20, 90, 20);
  const EntRecord tie = Line(10, 0, 90, 0);
  const EntRecord tiny = Line(50, 11, 51, 11);  // within three pixels: passed over
  double best = 0;
  bool none = true;
  point p1{};
  point p2{};
  for (const EntRecord& e : {far, near, tie, tiny}) ent_nearseg(e, point{50, 10, 0}, best, none, p1, p2);
  EXPECT_FALSE(none);
  EXPECT_DOUBLE_EQ(best, 10);
  EXPECT_EQ(p1.y, 20.0);  // the earlier of the two at distance 10 stays
  EXPECT_EQ(p2.x, 90.0);
  // The caller's best is kept when the entity is no nearer.
  ent_nearseg(far, point{50, 10, 0}, best, none, p1, p2);
  EXPECT_EQ(p1.y, 20.0);

  // Cut by the clip cube: as drawn, or the visible part carried back.
  SetSvClipCubeOn(true);
  SetSvClipCubeMin(point{30, -10, -10});
  SetSvClipCubeMax(point{70, 40, 10});
  for (bool back : {false, true}) {
    SCOPED_TRACE(back);
    none = true;
    ent_nearseg(near, point{50, 10, 0}, best, none, p1, p2, back);
    ASSERT_FALSE(none);
    EXPECT_DOUBLE_EQ(best, 10);
    EXPECT_DOUBLE_EQ(p1.x, back ? 30.0 : 10.0);
    EXPECT_DOUBLE_EQ(p2.x, back ? 70.0 : 90.0);
    EXPECT_DOUBLE_EQ(p2.y, 20.0);
  }
  SetSvClipCubeOn(false);
}

// The window, crossing and fence walks of the iteration modes take
// entities through the display hooks.
TEST_F(EntityTestsTest, BoxAndFenceWalksTakeTheEntitiesTheTestsPass) {
  const EntRecord a = Line(10, 10, 50, 10);   // inside the box
  const EntRecord b = Line(40, 15, 80, 15);   // crosses its right side
  const EntRecord c = Line(100, 50, 120, 60);  // outside
  const EntRecord d = Line(5, 20, 25, 20);     // across the fence's notch
  auto walk = [&](ModeRecord& m) {
    std::string out;
    lgl_addr at;
    EntRecord e;
    for (ent_first(at, m); ent_get(e, at, false);) {
      ent_next(at, e, m);
      const lgl_addr ea = e.addr;
      for (const auto& [name, x] : {std::pair{"a", a}, {"b", b}, {"c", c}, {"d", d}}) {
        const lgl_addr xa = x.addr;
        if (eq_lgl_addr(ea, xa)) out += name;
      }
    }
    return out;
  };
  ModeRecord m;
  mode_init(m);
  mode_box_pt(m, point{0, 5, 0}, point{60, 18, 0});
  EXPECT_EQ(walk(m), "a");
  mode_boxoption(m);
  EXPECT_EQ(walk(m), "ab");
  // The extents of a crossing walk are those of the entities it takes.
  point lo;
  point hi;
  mode_extents(m, lo, hi, 0);
  EXPECT_EQ(lo.x, 10.0);
  EXPECT_EQ(hi.x, 80.0);

  point fence[kFenceCount];
  for (int i = 0; i < kFenceCount; ++i) fence[i] = kFence[i];
  mode_init(m);
  mode_fence(m, fence, kFenceCount);
  EXPECT_EQ(walk(m), "");
  mode_boxoption(m);
  // a runs along the notch's floor from its corner and leaves the fence.
  EXPECT_EQ(walk(m), "ad");
}

}  // namespace
}  // namespace krvn
