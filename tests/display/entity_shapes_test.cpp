// The per-kind routines reached through draw_ent: circles and arcs,
// ellipses, polylines, polygons, slabs and boxes, and damaged records of
// each that must draw nothing or something sound, and never hang.
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "database/entity_voids.h"
#include "database/poly_vertices.h"
#include "database/upcalls.h"
#include "display/entity_draw.h"
#include "display/entity_flags.h"
#include "display_list_fixture.h"

namespace krvn {
namespace {

using platform::DevicePixel;
using test::kRed;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kTwoPi = 2 * std::numbers::pi;

struct Seg {
  point p1;
  point p2;
};

class EntityShapesTest : public test::DisplayListTest {
 protected:
  // A plan context at one drawing unit per pixel whose chords all reach the
  // line callback, which keeps them in `segs` as the routines hand them over.
  PipeCtx Plan() {
    PipeCtx c = Context();
    c.pixel = 1;
    c.curve_quality = 1;
    c.builtin_lt_switch = 0;
    c.owner = &segs;
    return c;
  }
  static void Keep(PipeCtx& c, point p1, point p2, const mat4&, const PipePen&, int32_t, TKVAddrSpace*) {
    static_cast<std::vector<Seg>*>(c.owner)->push_back({p1, p2});
  }
  size_t Segments(PipeCtx& c, const EntRecord& e) {
    segs.clear();
    draw_ent(c, e, 1, false, view_matrix, &Keep, &pipe_null_point);
    return segs.size();
  }
  size_t Segments(const EntRecord& e) {
    PipeCtx c = Plan();
    return Segments(c, e);
  }

  static EntRecord Circle(double cx, double cy, double r) {
    EntRecord e;
    ent_init(e, kEntCircle);
    e.circle.centre = point{cx, cy, 0};
    e.circle.radius = r;
    e.circle.startang = 0;
    e.circle.endang = kTwoPi;
    return e;
  }
  static EntRecord Polygon(const std::vector<point>& pts, int32_t kind = kEntPolygon) {
    EntRecord e;
    ent_init(e, kind);
    e.poly.nverts = static_cast<int32_t>(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
      e.poly.verts[i] = pts[i];
      e.poly.edgeflags[i] = 1;
    }
    e.poly.top = pts.empty() ? point{0, 0, 0} : pts[0];
    return e;
  }
  // A stored polyline through the points; bulges per vertex when given.
  EntRecord Polyline(const std::vector<point>& pts, bool closed, const std::vector<double>& bulges = {}) {
    EntRecord e;
    ent_init(e, kEntPolyline);
    lgl_addr first{-1, 0};
    lgl_addr last{-1, 0};
    for (size_t i = 0; i < pts.size(); ++i) {
      PvertRecord v;
      polyvert_initin(&space, v);
      v.pnt = pts[i];
      if (i < bulges.size() && bulges[i] != 0) {
        v.shape = kPvertArc;
        v.bulge = bulges[i];
      }
      EXPECT_TRUE(polyvert_addin(v, first, last, &space));
      vertices.push_back(v.addr);
    }
    e.pline.vfirst = first;
    e.pline.vlast = last;
    e.pline.closed = closed ? 1 : 0;
    if (pts.size() > 1) AddEntity(e, layer);  // a single vertex is no valid polyline to store
    return e;
  }
  void SetNext(lgl_addr vertex, lgl_addr next) { std::memcpy(Block(vertex) + kPvertStoredNext, &next, sizeof next); }

  static bool Same(point a, point b) { return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9; }

  std::vector<Seg> segs;
  std::vector<lgl_addr> vertices;
};

// ---- circles and arcs ---------------------------------------------------------------------------

TEST_F(EntityShapesTest, ACircleOfAHundredPixelsTakesTwentyTwoChordsThatCloseOnItself) {
  ASSERT_EQ(Segments(Circle(0, 0, 100)), 22u);
  EXPECT_TRUE(Same(segs.front().p1, point{100, 0, 0}));
  EXPECT_TRUE(Same(segs.back().p2, point{100, 0, 0}));
  for (size_t i = 1; i < segs.size(); ++i) EXPECT_TRUE(Same(segs[i - 1].p2, segs[i].p1)) << i;
  for (const Seg& s : segs) EXPECT_NEAR(std::hypot(s.p1.x, s.p1.y), 100, 1e-9);
}

TEST_F(EntityShapesTest, OnlyCirclesSmallerThanAPixelBecomeADot) {
  struct Case {
    double pixel;
    double radius;
    bool dot;
  } cases[] = {
      {0.25, 0.4, false},  // 1.6 pixels when zoomed in: a circle, not a dot
      {0.25, 0.2, true},
      {4, 1.5, true},  // below the square root of a large pixel
      {4, 3, false},
  };
  for (const Case& k : cases) {
    PipeCtx c = Plan();
    c.pixel = k.pixel;
    const size_t n = Segments(c, Circle(0, 0, k.radius));
    if (k.dot) {
      ASSERT_EQ(n, 1u) << k.pixel << " " << k.radius;
      EXPECT_TRUE(Same(segs[0].p1, segs[0].p2));
    } else {
      EXPECT_GT(n, 2u) << k.pixel << " " << k.radius;
    }
  }
}

TEST_F(EntityShapesTest, ADrawnCircleInksTheSurfaceAtItsRadius) {
  EntRecord e = Circle(100, 50, 30);
  e.color = 1;
  AddEntity(e, layer);
  e.color = 1;
  Display().EntDrawDl(e, 1, true);
  EXPECT_EQ(DevicePixel(surface->BackBuffer(), 130, 50), kRed);
  EXPECT_EQ(DevicePixel(surface->BackBuffer(), 100, 50), test::kWhite);
  EXPECT_NE(dl_entity_at(List(), e.addr), nullptr);
}

TEST_F(EntityShapesTest, AnArcEndsExactlyAtItsEndAngle) {
  EntRecord e = Circle(0, 0, 50);
  e.kind = kEntArc;
  e.circle.startang = 0.1;
  e.circle.endang = 2.0;
  ASSERT_GT(Segments(e), 2u);
  EXPECT_TRUE(Same(segs.front().p1, point{50 * std::cos(0.1), 50 * std::sin(0.1), 0}));
  EXPECT_TRUE(Same(segs.back().p2, point{50 * std::cos(2.0), 50 * std::sin(2.0), 0}));
}

TEST_F(EntityShapesTest, CylindersAndCirclesWithHeightsAreWallsOfFixedSegments) {
  EntRecord cyl = Circle(0, 0, 0);
  cyl.kind = kEntCylinder;
  cyl.cyl.divs = 4;
  cyl.cyl.radius = 10;
  cyl.cyl.height = 5;
  cyl.cyl.startang = 0;
  cyl.cyl.endang = kTwoPi;
  PipeCtx c = Plan();
  c.draw_edges = 1;
  c.curved_surfaces = 1;
  // Three steps of bottom, top and vertical, then the last three to the end.
  ASSERT_EQ(Segments(c, cyl), 12u);
  EXPECT_DOUBLE_EQ(segs[1].p1.z, 5);
  c.curved_surfaces = 0;
  EXPECT_EQ(Segments(c, cyl), 0u);

  EntRecord wall = Circle(0, 0, 10);
  wall.circle.z2 = 30;
  c = Plan();
  c.draw_edges = 1;
  c.seg_count = 8;
  c.view_mode = 3;
  EXPECT_EQ(Segments(c, wall), 24u);
  c.view_mode = 0;
  c.plan_simplify = 1;
  ASSERT_EQ(Segments(c, wall), 10u);  // flat chords in plan
  for (const Seg& s : segs) EXPECT_EQ(s.p1.z, 0);
}

TEST_F(EntityShapesTest, BuiltInLineTypesAreLaidAlongTheArc) {
  EntRecord arc = Circle(0, 0, 100);
  arc.kind = kEntArc;
  arc.circle.endang = 1.05;
  arc.spacing = 20;  // a period of 0.2 radians
  PipeCtx c = Plan();
  c.show_ltypes = 1;

  arc.ltype = 2;  // dotted: a dot every period from the start
  ASSERT_EQ(Segments(c, arc), 6u);
  for (const Seg& s : segs) EXPECT_TRUE(Same(s.p1, s.p2));

  arc.ltype = 3;  // dashed: the last dash is cut at the end angle
  ASSERT_EQ(Segments(c, arc), 6u);  // each dash is shorter than one chord step
  EXPECT_TRUE(Same(segs.back().p2, point{100 * std::cos(1.05), 100 * std::sin(1.05), 0}));
  double drawn = 0;
  for (const Seg& s : segs) drawn += std::hypot(s.p2.x - s.p1.x, s.p2.y - s.p1.y);
  EXPECT_NEAR(drawn, 5 * 20 / 1.7 + 5, 0.5);  // five whole dashes and 0.05 rad of the sixth

  arc.spacing = 2;  // finer than three pixels: solid
  const size_t dotted = (arc.ltype = 2, Segments(c, arc));
  arc.ltype = 1;
  EXPECT_EQ(dotted, Segments(c, arc));
}

TEST_F(EntityShapesTest, AKnockOutArcWithOutlineIsClosedByItsChord) {
  EntRecord arc = Circle(0, 0, 50);
  arc.kind = kEntArc;
  arc.circle.endang = std::numbers::pi;
  const size_t open = Segments(arc);
  ent_set_knockout(arc, 2);
  ASSERT_EQ(Segments(arc), open + 1);
  EXPECT_TRUE(Same(segs.back().p1, point{50, 0, 0}));
  EXPECT_TRUE(Same(segs.back().p2, point{-50, 0, 0}));
}

TEST_F(EntityShapesTest, DamagedRoundEntitiesDrawNothingOrABoundedPicture) {
  EntRecord nanRadius = Circle(0, 0, kNaN);
  EntRecord nanCentre = Circle(kNaN, 0, 10);
  EntRecord huge = Circle(0, 0, 1e300);
  EntRecord longArc = Circle(0, 0, 10);
  longArc.kind = kEntArc;
  longArc.circle.endang = 1e12;
  EntRecord farAngles = longArc;
  farAngles.circle.startang = 1e300;
  farAngles.circle.endang = 1e300 + 1;
  EntRecord arc3 = Circle(0, 0, 0);
  arc3.kind = kEntArc3D;
  arc3.arc3d.divs = 2000000000;
  arc3.arc3d.radius = 10;
  arc3.arc3d.startang = 0;
  arc3.arc3d.endang = kTwoPi;
  EntRecord ellipse;
  ent_init(ellipse, kEntEllipse);
  ellipse.ellipse.xrad = kNaN;
  ellipse.ellipse.yrad = 5;

  EXPECT_EQ(Segments(nanRadius), 0u);
  EXPECT_EQ(Segments(nanCentre), 0u);
  EXPECT_EQ(Segments(ellipse), 0u);
  EXPECT_LE(Segments(huge), 21601u);
  EXPECT_LE(Segments(longArc), 30u);  // one turn at most
  EXPECT_LE(Segments(farAngles), 30u);
  PipeCtx c = Plan();
  c.draw_edges = 1;
  c.curved_surfaces = 1;
  EXPECT_LE(Segments(c, arc3), 21602u);

  // Through the real pipeline onto the surface: huge and unusable numbers
  // ink nothing wild and bring nothing down.
  EntRecord poly = Polygon({{kNaN, 0, 0}, {1e300, -1e300, 0}, {20, 20, 0}});
  EntRecord slab = poly;
  slab.kind = kEntSlab;
  slab.poly.top = point{kNaN, kNaN, kNaN};
  for (EntRecord* e : {&poly, &slab, &huge, &nanCentre}) {
    PipeCtx real = Context();
    draw_ent(real, *e, 1, false, view_matrix, &pipe_line_cb, &pipe_poly_cb);
  }
  EXPECT_LT(Inked(surface->BackBuffer()), 2000);
}

TEST_F(EntityShapesTest, AnEllipseFollowsItsAxesAndRotation) {
  EntRecord e;
  ent_init(e, kEntEllipse);
  e.ellipse.centre = point{10, 20, 0};
  e.ellipse.xrad = 40;
  e.ellipse.yrad = 10;
  e.ellipse.startang = 0;
  e.ellipse.endang = kTwoPi;
  e.ellipse.rotang = std::numbers::pi / 2;
  ASSERT_GT(Segments(e), 8u);
  double maxY = -1e9;
  double maxX = -1e9;
  for (const Seg& s : segs) {
    maxY = std::max(maxY, s.p1.y);
    maxX = std::max(maxX, s.p1.x);
  }
  // Turned a quarter: the long axis runs along y.
  EXPECT_NEAR(maxY, 60, 0.5);
  EXPECT_NEAR(maxX, 20, 0.5);
}

// ---- polygons, slabs, boxes ---------------------------------------------------------------------

TEST_F(EntityShapesTest, APolygonOfThreeVerticesDrawsItsThreeEdgesInOrder) {
  const point a{0, 0, 0};
  const point b{10, 0, 0};
  const point d{0, 10, 0};
  ASSERT_EQ(Segments(Polygon({a, b, d})), 3u);
  EXPECT_TRUE(Same(segs[0].p1, a) && Same(segs[0].p2, b));
  EXPECT_TRUE(Same(segs[1].p1, b) && Same(segs[1].p2, d));
  EXPECT_TRUE(Same(segs[2].p1, d) && Same(segs[2].p2, a));
}

TEST_F(EntityShapesTest, HiddenEdgesAndCountsOutsideTheArrayDrawNothing) {
  EntRecord hidden = Polygon({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}});
  for (int i = 0; i < 3; ++i) hidden.poly.edgeflags[i] = 0;
  PipeCtx c = Plan();
  c.skip_hidden_edges = 1;
  EXPECT_EQ(Segments(c, hidden), 0u);
  c.skip_hidden_edges = 0;
  EXPECT_EQ(Segments(c, hidden), 3u);

  for (int32_t count : {0, -1, 257, 100000}) {
    EntRecord e = Polygon({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}});
    e.poly.nverts = count;
    EXPECT_EQ(Segments(e), 0u) << count;
    e.kind = kEntSlab;
    EXPECT_EQ(Segments(e), 0u) << count;
  }
  // One vertex is a zero-length edge to itself.
  EXPECT_EQ(Segments(Polygon({{5, 5, 0}})), 1u);
}

TEST_F(EntityShapesTest, APolygonDrawsItsVoidsAndACyclicVoidChainEnds) {
  EntRecord e = Polygon({{0, 0, 0}, {90, 0, 0}, {90, 90, 0}, {0, 90, 0}});
  AddEntity(e, layer);
  EntRecord v = Polygon({{10, 10, 0}, {20, 10, 0}, {10, 20, 0}});
  ASSERT_TRUE(void_add(e, v));
  EXPECT_EQ(Segments(e), 7u);

  // The void's next link leads back to itself.
  v.next = v.addr;
  ASSERT_TRUE(void_update(v));
  EntRecord back;
  ASSERT_TRUE(void_read(back, v.addr, &space));
  ASSERT_TRUE(eq_lgl_addr(back.next, v.addr));
  EXPECT_EQ(Segments(e), 7u);
  e.kind = kEntSlab;
  EXPECT_EQ(Segments(e), 7u);
}

TEST_F(EntityShapesTest, ASlabShowsItsTopAndVerticalsOnlyOutsideAPlainPlan) {
  EntRecord slab = Polygon({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, kEntSlab);
  slab.poly.top = point{0, 0, 5};  // straight up
  PipeCtx c = Plan();
  EXPECT_EQ(Segments(c, slab), 3u);
  c.view_mode = 3;
  EXPECT_EQ(Segments(c, slab), 9u);
  c.view_mode = 0;
  c.xform_depth = 1;  // inside a symbol
  EXPECT_EQ(Segments(c, slab), 9u);
  c.xform_depth = 0;
  slab.poly.top = point{2, 0, 5};  // leaning: seen from above
  EXPECT_EQ(Segments(c, slab), 9u);
  EXPECT_TRUE(Same(segs[1].p1, point{2, 0, 0}) && Same(segs[1].p2, point{12, 0, 0}));
}

TEST_F(EntityShapesTest, ABoxDrawsTheTwelveEdgesOfItsCubeInOrder) {
  EntRecord box;
  ent_init(box, kEntBox);
  box.box.corners[0] = point{0, 0, 0};
  box.box.corners[1] = point{1, 0, 0};
  box.box.corners[2] = point{0, 1, 0};
  box.box.corners[3] = point{0, 0, 1};
  ASSERT_EQ(Segments(box), 12u);
  const point expect[12][2] = {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}, {{1, 1, 0}, {0, 1, 0}},
                               {{0, 1, 0}, {0, 0, 0}}, {{0, 0, 1}, {1, 0, 1}}, {{1, 0, 1}, {1, 1, 1}},
                               {{1, 1, 1}, {0, 1, 1}}, {{0, 1, 1}, {0, 0, 1}}, {{0, 0, 0}, {0, 0, 1}},
                               {{1, 0, 0}, {1, 0, 1}}, {{1, 1, 0}, {1, 1, 1}}, {{0, 1, 0}, {0, 1, 1}}};
  for (int i = 0; i < 12; ++i) {
    const point p1 = segs[i].p1;
    const point p2 = segs[i].p2;
    EXPECT_TRUE(Same(p1, expect[i][0]) && p1.z == expect[i][0].z) << i;
    EXPECT_TRUE(Same(p2, expect[i][1]) && p2.z == expect[i][1].z) << i;
  }
}

// ---- polylines ----------------------------------------------------------------------------------

TEST_F(EntityShapesTest, APolylineDrawsOneSegmentPerVertexAndClosesWhenClosed) {
  const std::vector<point> square{{10, 10, 0}, {60, 10, 0}, {60, 60, 0}, {10, 60, 0}};
  EXPECT_EQ(Segments(Polyline(square, true)), 4u);
  EXPECT_TRUE(Same(segs[3].p1, square[3]) && Same(segs[3].p2, square[0]));
  EXPECT_EQ(Segments(Polyline(square, false)), 3u);
  // A closed ring of two vertices would retrace its own segment.
  EXPECT_EQ(Segments(Polyline({{0, 0, 0}, {10, 0, 0}}, true)), 1u);
  EXPECT_EQ(Segments(Polyline({{0, 0, 0}}, true)), 0u);
}

TEST_F(EntityShapesTest, ABulgedPolylineSegmentIsAnArcFromItsStartToItsEnd) {
  for (double bulge : {1.0, -1.0}) {  // half circles on either side of the chord
    const EntRecord e = Polyline({{0, 0, 0}, {20, 0, 0}}, false, {bulge});
    ASSERT_GT(Segments(e), 3u) << bulge;
    EXPECT_TRUE(Same(segs.front().p1, point{0, 0, 0})) << bulge;
    EXPECT_TRUE(Same(segs.back().p2, point{20, 0, 0})) << bulge;
    for (const Seg& s : segs) EXPECT_NEAR(std::hypot(s.p1.x - 10, s.p1.y), 10, 1e-6);
  }
}

TEST_F(EntityShapesTest, ADamagedVertexChainEndsInsteadOfLooping) {
  const std::vector<point> pts{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  const EntRecord cyclic = Polyline(pts, false);
  SetNext(vertices[3], vertices[1]);  // the last vertex leads back into the chain
  EXPECT_EQ(Segments(cyclic), 4u);

  vertices.clear();
  const EntRecord cut = Polyline(pts, false);
  SetNext(vertices[1], lgl_addr{9999, 64});  // a link to nowhere
  EXPECT_EQ(Segments(cut), 1u);
}

TEST_F(EntityShapesTest, EachOutlineKindInksTheSurfaceOnItsEdges) {
  EntRecord polygon = Polygon({{10, 10, 0}, {40, 10, 0}, {40, 40, 0}, {10, 40, 0}});
  EntRecord polyline = Polyline({{50, 10, 0}, {80, 10, 0}, {80, 40, 0}, {50, 40, 0}}, true);
  EntRecord box;
  ent_init(box, kEntBox);
  box.box.corners[0] = point{100, 10, 0};
  box.box.corners[1] = point{130, 10, 0};
  box.box.corners[2] = point{100, 40, 0};
  box.box.corners[3] = point{100, 10, 10};
  EntRecord ellipse;
  ent_init(ellipse, kEntEllipse);
  ellipse.ellipse.centre = point{165, 50, 0};
  ellipse.ellipse.xrad = 25;
  ellipse.ellipse.yrad = 10;
  ellipse.ellipse.startang = 0;
  ellipse.ellipse.endang = kTwoPi;
  struct Case {
    EntRecord* e;
    int x;
    int y;
  } cases[] = {{&polygon, 25, 10}, {&polygon, 40, 25}, {&polyline, 65, 40}, {&polyline, 50, 25},
               {&box, 115, 10},    {&box, 100, 25},    {&ellipse, 190, 50}, {&ellipse, 141, 50}};
  for (const Case& k : cases) {
    k.e->color = 1;
    PipeCtx c = Context();
    draw_ent(c, *k.e, 1, false, view_matrix, &pipe_line_cb, &pipe_poly_cb);
  }
  for (const Case& k : cases)
    EXPECT_EQ(DevicePixel(surface->BackBuffer(), k.x, k.y), kRed) << int(k.e->kind) << " " << k.x;
  EXPECT_EQ(DevicePixel(surface->BackBuffer(), 25, 25), test::kWhite);
}

// ---- the dispatcher's kind rules --------------------------------------------------------------

TEST_F(EntityShapesTest, APrintedDotMarkerIsADotOfTheLine) {
  EntRecord e;
  ent_init(e, kEntPoint);
  e.marker.p1 = point{5, 5, 0};
  e.marker.style = 4;
  PipeCtx c = Plan();
  c.printing = 1;
  ASSERT_EQ(Segments(c, e), 1u);
  EXPECT_TRUE(Same(segs[0].p1, point{5, 5, 0}) && Same(segs[0].p2, point{5, 5, 0}));
  e.optbytes[5] = 1;  // not printed
  EXPECT_EQ(Segments(c, e), 0u);
}

}  // namespace
}  // namespace krvn
