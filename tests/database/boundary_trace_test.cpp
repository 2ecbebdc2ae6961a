#include "database/boundary_trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_measures.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "geometry/constants.h"
#include "geometry/view_pixel.h"
#include "support/drawing_test.h"
#include "support/geometry_expect.h"

namespace krvn {
namespace {

using test::P;
constexpr double kPi = 3.14159265358979323846;

struct BV {
  double x, y, bulge;
};

class BoundaryTraceTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    layer = UseLayer();
    SetPixSize(0.5);
  }

  void Line(double x1, double y1, double x2, double y2) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = P(x1, y1);
    e.line.p2 = P(x2, y2);
    AddEntity(e, layer.addr);
  }
  void Arc(double cx, double cy, double r, double startDeg, double endDeg, int32_t kind = kEntArc) {
    EntRecord e;
    ent_init(e, kind);
    e.circle.centre = P(cx, cy);
    e.circle.radius = r;
    e.circle.startang = startDeg * kPi / 180;
    e.circle.endang = endDeg * kPi / 180;
    AddEntity(e, layer.addr);
  }
  void Chain(const std::vector<BV>& vs, lgl_addr& first, lgl_addr& last) {
    setnil(first);
    setnil(last);
    for (const BV& b : vs) {
      PvertRecord v;
      polyvert_initin(&space, v);
      v.pnt = P(b.x, b.y);
      v.bulge = b.bulge;
      v.shape = b.bulge != 0.0 ? kPvertArc : kPvertStraight;
      ASSERT_TRUE(polyvert_addin(v, first, last, &space));
    }
  }
  // A closed polyline with one void.
  void PolylineWithVoid(const std::vector<BV>& outline, const std::vector<BV>& hole) {
    EntRecord e;
    ent_init(e, kEntPolyline);
    lgl_addr f, l;
    Chain(outline, f, l);
    e.pline.vfirst = f;
    e.pline.vlast = l;
    e.pline.closed = 1;
    AddEntity(e, layer.addr);
    EntRecord v;
    std::memset(&v, 0, sizeof v);
    plvoid_init(e, v);
    lgl_addr vf = e.pline.voidfirst, vl = e.pline.voidlast;
    ASSERT_TRUE(plvoid_insert(v, vf, vl, e.addr, &space));
    Chain(hole, f, l);
    v.pline.vfirst = f;
    v.pline.vlast = l;
    v.pline.closed = 1;
    ASSERT_TRUE(plvoid_update(v));
    e.pline.voidfirst = vf;
    e.pline.voidlast = vl;
    e.pline.hasvoids = 1;
    ASSERT_TRUE(ent_update(e));
  }

  ModeRecord Mode() {
    ModeRecord m;
    mode_init(m);
    return m;
  }

  struct Traced {
    int32_t result;
    std::vector<PvertRecord> chain;
    double area;
  };
  template <class F>
  Traced Run(F&& tracer) {
    lgl_addr first{5, 64}, last{5, 64};
    Traced t{tracer(first, last), {}, 0};
    if (t.result == kBndFound) {
      t.chain = polyvert_readchain(&space, first);
      t.area = polyvert_area(first, last);
      EXPECT_TRUE(eq_lgl_addr(last, t.chain.back().addr));
    } else {
      EXPECT_TRUE(isnil(first) && isnil(last));
    }
    return t;
  }
  Traced Exact(point pick) {
    const ModeRecord m = Mode();
    return Run([&](lgl_addr& f, lgl_addr& l) { return bnd_trace(pick, f, l, m); });
  }
  Traced Tolerant(point pick, double T) {
    const ModeRecord m = Mode();
    return Run([&](lgl_addr& f, lgl_addr& l) { return bnd_trace_tol(pick, f, l, T, m); });
  }
  Traced Retry(point pick) {
    const ModeRecord m = Mode();
    return Run([&](lgl_addr& f, lgl_addr& l) { return bnd_trace_retry(pick, f, l, m); });
  }

  static bool HasVertexAt(const Traced& t, point p) {
    for (const PvertRecord& v : t.chain)
      if (std::fabs(v.pnt.x - p.x) < 1e-6 && std::fabs(v.pnt.y - p.y) < 1e-6) return true;
    return false;
  }

  LyrRecord layer;
};

// Four lines and a quarter arc that rounds one corner of a 200 x 200
// square: one closed chain, counter-clockwise, its arc kept as a bulge.
TEST_F(BoundaryTraceTest, FourLinesAndAnArcGiveOneClosedPolyline) {
  Line(0, 0, 200, 0);
  Line(200, 0, 200, 100);
  Arc(100, 100, 100, 0, 90);
  Line(100, 200, 0, 200);
  Line(0, 200, 0, 0);
  const double want = 200.0 * 200.0 - 100.0 * 100.0 + kPi * 100.0 * 100.0 / 4;
  for (const Traced& t : {Exact(P(50, 50)), Retry(P(50, 50)), Tolerant(P(50, 50), 5)}) {
    ASSERT_EQ(Copy(t.result), kBndFound);
    ASSERT_EQ(t.chain.size(), 5u);
    EXPECT_NEAR(Copy(t.area), want, 1.0);
    int arcs = 0;
    for (const PvertRecord& v : t.chain) {
      if (v.shape != kPvertArc) continue;
      ++arcs;
      EXPECT_NEAR(Copy(v.bulge), std::tan(kPi / 8), 1e-3);  // a quarter circle, counter-clockwise
      EXPECT_POINT_NEAR(v.pnt, P(200, 100, 0), 1.0);
    }
    EXPECT_EQ(arcs, 1);
    for (const point c : {P(0, 0), P(200, 0), P(100, 200), P(0, 200)}) EXPECT_TRUE(HasVertexAt(t, c));
  }
}

TEST_F(BoundaryTraceTest, LinesCrossingAtTheCornersGiveTheInnerRectangle) {
  Line(-50, 0, 350, 0);
  Line(300, -50, 300, 250);
  Line(350, 200, -50, 200);
  Line(0, 250, 0, -50);
  const Traced t = Exact(P(100, 100));
  ASSERT_EQ(Copy(t.result), kBndFound);
  EXPECT_EQ(t.chain.size(), 4u);
  EXPECT_NEAR(Copy(t.area), 300.0 * 200.0, 1e-6);  // counter-clockwise: positive
  for (const point c : {P(0, 0), P(300, 0), P(300, 200), P(0, 200)}) EXPECT_TRUE(HasVertexAt(t, c));
}

TEST_F(BoundaryTraceTest, ACircleGivesTwoArcSegments) {
  Arc(0, 0, 100, 0, 0, kEntCircle);
  const Traced t = Exact(P(10, 20));
  ASSERT_EQ(Copy(t.result), kBndFound);
  ASSERT_EQ(t.chain.size(), 2u);
  for (const PvertRecord& v : t.chain) EXPECT_NEAR(Copy(v.bulge), 1.0, 1e-3);  // two half circles
  EXPECT_NEAR(Copy(t.area), kPi * 100 * 100, 1.0);
}

// Corners with gaps of 3 units: the exact tracer (tolerance one pixel at
// most) does not close them, the tolerant one with T = 5 does, and the
// commands' ladder gets there.
TEST_F(BoundaryTraceTest, GapsAreClosedOnlyByTheTolerantTracer) {
  Line(0, 0, 197, 0);
  Line(200, 3, 200, 197);
  Line(197, 200, 3, 200);
  Line(0, 197, 0, 3);
  const int32_t used = space.usedTotal;
  EXPECT_NE(Exact(P(50, 50)).result, kBndFound);
  EXPECT_EQ(Copy(space.usedTotal), used);  // the failed trace left no vertex behind
  const Traced tol = Tolerant(P(50, 50), 5);
  ASSERT_EQ(Copy(tol.result), kBndFound);
  EXPECT_EQ(tol.chain.size(), 4u);
  EXPECT_NEAR(Copy(tol.area), 200.0 * 200.0, 50.0);
  EXPECT_EQ(Retry(P(50, 50)).result, kBndFound);
}

// A line sticking into the region from its edge: the walk goes out along it
// and back, and the spike is cut from the result.
TEST_F(BoundaryTraceTest, ADeadEndIsWalkedOutAndBackAndCutAway) {
  Line(0, 0, 200, 0);
  Line(200, 0, 200, 200);
  Line(200, 200, 0, 200);
  Line(0, 200, 0, 0);
  Line(100, 0, 100, 80);
  const Traced t = Exact(P(30, 150));
  ASSERT_EQ(Copy(t.result), kBndFound);
  EXPECT_NEAR(Copy(t.area), 200.0 * 200.0, 1e-6);
  EXPECT_FALSE(HasVertexAt(t, P(100, 80)));
}

// Coincident copies of the edges, and a polyline that touches itself, end
// like any other drawing: the walk is bounded.
TEST_F(BoundaryTraceTest, CoincidentAndSelfTouchingElementsEnd) {
  for (int copy = 0; copy < 2; ++copy) {
    Line(0, 0, 200, 0);
    Line(200, 0, 200, 200);
    Line(200, 200, 0, 200);
    Line(0, 200, 0, 0);
  }
  Line(0, 0, 200, 200);
  Line(200, 0, 0, 200);
  const Traced t = Exact(P(100, 30));
  ASSERT_EQ(Copy(t.result), kBndFound);
  EXPECT_NEAR(Copy(t.area), 200.0 * 100.0 / 2, 1e-6);  // the triangle under the crossing
  EXPECT_EQ(t.chain.size(), 3u);
}

TEST_F(BoundaryTraceTest, RegionBetweenAPolylineAndItsVoidIsTheOutline) {
  PolylineWithVoid({{0, 0, 0}, {400, 0, 0}, {400, 400, 0}, {0, 400, 0}},
                   {{150, 150, 0}, {250, 150, 0}, {250, 250, 0}, {150, 250, 0}});
  const Traced outer = Exact(P(50, 200));
  ASSERT_EQ(Copy(outer.result), kBndFound);
  EXPECT_NEAR(Copy(outer.area), 400.0 * 400.0, 1e-6);
  const Traced inner = Exact(P(200, 200));
  ASSERT_EQ(Copy(inner.result), kBndFound);
  EXPECT_NEAR(Copy(inner.area), 100.0 * 100.0, 1e-6);
}

TEST_F(BoundaryTraceTest, NothingToTraceLeavesNothing) {
  EXPECT_EQ(Exact(P(0, 0)).result, kBndNothing);  // no entity at all
  Line(0, 0, 200, 0);
  const int32_t used = space.usedTotal;
  EXPECT_EQ(Exact(P(5000, 5000)).result, kBndNothing);  // no ray reaches it
  // A lone line is hit but never closed.
  EXPECT_EQ(Exact(P(50, 50)).result, kBndTooSmall);
  EXPECT_EQ(Retry(P(50, 50)).result, kBndTooSmall);
  EXPECT_EQ(Copy(space.usedTotal), used);  // no vertex left behind
}

}  // namespace
}  // namespace krvn
