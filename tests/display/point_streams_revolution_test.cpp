// The point stream of a surface of revolution, whose profile is a vertex
// chain of the drawing.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "database/entity_init.h"
#include "database/poly_vertices.h"
#include "display/point_streams.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

class RevolutionStreamTest : public test::DrawingTest {
 protected:
  static void Keep(PipeCtx& c, point& p, const mat4& m, int32_t) {
    point r;
    pnt_xform(p, r, m);
    static_cast<std::vector<point>*>(c.owner)->push_back(r);
  }
};

TEST_F(RevolutionStreamTest, AStraightProfileRevolvesIntoTwoRings) {
  EntRecord e;
  ent_init(e, kEntRevolution);
  EntRevolution rv = e.rev;
  rv.revval1 = 0;
  rv.revval2 = 2 * 3.14159265358979323846;
  rv.divs1 = 8;
  rv.divs2 = 8;
  lgl_addr first = NilAddr(), last = NilAddr();
  for (const point p : {point{1, 0, 0}, point{1, 2, 0}}) {
    PvertRecord v;
    polyvert_initin(&space, v);
    v.pnt = p;
    ASSERT_TRUE(polyvert_addin(v, first, last, &space));
  }
  rv.vfirst = first;
  rv.vlast = last;
  rv.revflag = 0;
  e.rev = rv;
  e.space = AddrSpaceIdOf(&space);
  std::vector<point> got;
  PipeCtx c{};
  c.draw_edges = 1;
  c.curved_surfaces = 1;
  c.owner = &got;
  mat4 m;
  setident(m);
  ent_draw_pts(c, e, 0, m, &Keep);
  // Two rings of 8 steps around: 9 points each (the last one at 2 pi).
  ASSERT_EQ(got.size(), 18u);
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(std::hypot(got[i].x, got[i].y), 1, 1e-9);
    EXPECT_NEAR(got[i].z, i < 9 ? 0 : 2, 1e-12);
  }
}

TEST_F(RevolutionStreamTest, APolylineStreamsItsClosingSegmentOnlyWhenClosed) {
  EntRecord e;
  ent_init(e, kEntPolyline);
  EntPolyline pl = e.pline;
  lgl_addr first = NilAddr(), last = NilAddr();
  for (const point p : {point{0, 0, 0}, point{10, 0, 0}, point{10, 10, 0}}) {
    PvertRecord v;
    polyvert_initin(&space, v);
    v.pnt = p;
    ASSERT_TRUE(polyvert_addin(v, first, last, &space));
  }
  pl.vfirst = first;
  pl.vlast = last;
  pl.closed = 0;
  pl.z1 = pl.z2 = 0;
  e.pline = pl;
  e.space = AddrSpaceIdOf(&space);
  std::vector<point> got;
  PipeCtx c{};
  c.owner = &got;
  mat4 m;
  setident(m);
  ent_draw_pts(c, e, 0, m, &Keep);
  EXPECT_EQ(got.size(), 4u);  // two segments, two ends each
  pl.closed = 1;
  e.pline = pl;
  got.clear();
  ent_draw_pts(c, e, 0, m, &Keep);
  EXPECT_EQ(got.size(), 6u);
}

}  // namespace
}  // namespace krvn
