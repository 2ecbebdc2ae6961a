// Point streams that read the drawing: a surface of revolution, whose
// profile is a vertex chain of the drawing, and a placed PDF page, whose
// frame comes from its attributes.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/preferences.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/poly_vertices.h"
#include "display/point_streams.h"
#include "support/drawing_test.h"
#include "support/geometry_expect.h"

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

// A PDF page placed as a picture at paper size streams the corners of the
// frame it is drawn as, whatever its vertex chain; without the page's scale
// attribute it is a plain polyline, streamed along its chain.
TEST_F(RevolutionStreamTest, APlacedPdfPageStreamsTheCornersOfItsFrame) {
  for (const bool page : {true, false}) {
    SCOPED_TRACE(page ? "a page" : "no scale attribute");
    const LyrRecord layer = UseLayer();
    EntRecord pl;
    ent_init(pl, kEntPolyline);
    lgl_addr first = NilAddr(), last = NilAddr();
    for (const point p : {point{0, 0, 0}, point{7, 0, 0}, point{7, 5, 0}, point{0, 5, 0}}) {
      PvertRecord v;
      polyvert_initin(&space, v);
      v.pnt = p;
      ASSERT_TRUE(polyvert_addin(v, first, last, &space));
    }
    pl.pline.vfirst = first;
    pl.pline.vlast = last;
    pl.pline.closed = 1;
    pl.scaledep = 1;
    AddEntity(pl, layer.addr);
    auto attribute = [&](const char* name, int32_t type, const AtrValue& v) {
      AtrRecord a;
      atr_init(a, type);
      SetAtrName(a, name);
      a.value = v;
      ASSERT_TRUE(atr_link2ent(a, pl));
    };
    AtrRecord nameAtr;
    atr_init(nameAtr, kAtrLongString);
    SetAtrName(nameAtr, "PDF2BMPNAME");
    SetAtrString(nameAtr, "plan.pdf");
    ASSERT_TRUE(atr_link2ent(nameAtr, pl));
    AtrValue v{};
    v.realVal = 2.0;
    attribute("PDF2BMPPGHT", kAtrReal, v);
    v.realVal = 3.0;
    attribute("PDF2BMPPGWD", kAtrReal, v);
    v.pntVal = point{100, 50, 0};
    attribute("PDF2BMPINSPT", kAtrPoint, v);
    if (page) {
      AtrValue scale{};
      scale.intVal = 1;
      attribute("PDF2BMPSCL", kAtrInteger, scale);
    }
    ASSERT_TRUE(ent_update(pl));
    pl = ReadEntity(pl.addr);
    pl.space = AddrSpaceIdOf(&space);
    std::vector<point> got;
    PipeCtx c{};
    c.owner = &got;
    mat4 m;
    setident(m);
    ent_draw_pts(c, pl, 0, m, &Keep);
    const double w = cvpaperdis(false, false, 3.0 * 32) / 2, h = cvpaperdis(false, false, 2.0 * 32) / 2;
    const point frame[] = {{100 - w, 50 - h, 0}, {100 + w, 50 - h, 0}, {100 + w, 50 + h, 0}, {100 - w, 50 + h, 0}};
    const point chain[] = {{0, 0, 0}, {7, 0, 0}, {7, 5, 0}, {0, 5, 0}};
    const point* corners = page ? frame : chain;
    // Each side from its start corner to the next, counter-clockwise.
    ASSERT_EQ(got.size(), 8u);
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_POINT_NEAR(got[2 * i], corners[i], 1e-9);
      EXPECT_POINT_NEAR(got[2 * i + 1], corners[(i + 1) % 4], 1e-9);
    }
  }
}

}  // namespace
}  // namespace krvn
