#include "database/entity_planes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/global_state.h"
#include "database/address_space.h"
#include "database/poly_vertices.h"
#include "database/views.h"
#include "geometry/constants.h"
#include "geometry/matrix.h"
#include "support/drawing_test.h"
#include "support/geometry_expect.h"

namespace krvn {
namespace {

using test::P;
constexpr double kEps = 1e-9;

// A polygon entity of the kind with the given vertices (and edge flags).
EntRecord Poly(const std::vector<point>& pts, int32_t kind = kEntPolygon) {
  EntRecord e;
  std::memset(&e, 0, sizeof e);
  e.kind = static_cast<uint8_t>(kind);
  mat4 ident;
  setident(ident);
  e.matrix = ident;
  e.poly.nverts = static_cast<int32_t>(pts.size());
  for (size_t i = 0; i < pts.size(); ++i) e.poly.verts[i] = pts[i];
  return e;
}

std::vector<point> Square10(double z = 0.0) { return {P(0, 0, z), P(10, 0, z), P(10, 10, z), P(0, 10, z)}; }

// ---- polygon entities --------------------------------------------------------------------

TEST(EntityPlanes, PolygonEntityNormalAreaVectorAndSlope) {
  point N;
  ent_polynormal(Poly(Square10()), N);
  EXPECT_POINT_NEAR(N, P(0, 0, 200), kEps);
  ent_areavec(Poly(Square10()), N);
  EXPECT_POINT_NEAR(N, P(0, 0, 100), kEps);
  ent_polynormal(Poly({P(0, 0), P(1, 1)}), N);
  EXPECT_POINT_NEAR(N, P(0, 0, 0), kEps);
  ent_areavec(Poly({}), N);
  EXPECT_POINT_NEAR(N, P(0, 0, 0), kEps);
  // A wall standing in the x-z plane, running +x then up.
  ent_areavec(Poly({P(0, 0, 0), P(10, 0, 0), P(10, 0, 10), P(0, 0, 10)}), N);
  EXPECT_POINT_NEAR(N, P(0, -100, 0), kEps);

  struct Case {
    std::vector<point> pts;
    double slope;
  } cases[] = {
      {Square10(4.0), 0.0},
      {{P(0, 0, 0), P(10, 0, 10), P(10, 10, 10), P(0, 10, 0)}, 1.0},  // 45 degrees
      {{P(0, 0, 0), P(10, 0, 5), P(10, 10, 5), P(0, 10, 0)}, 0.5},
      {{P(0, 0, 0), P(0, 10, 0), P(10, 10, 10), P(10, 0, 10)}, -1.0},  // clockwise in plan
  };
  for (const Case& c : cases) EXPECT_NEAR(ent_slope(Poly(c.pts)), c.slope, 1e-12);
  EXPECT_GT(std::fabs(ent_slope(Poly({P(0, 0, 0), P(10, 0, 0), P(10, 0, 10), P(0, 0, 10)}))), 1e15);
  EXPECT_GT(std::fabs(ent_slope(Poly({P(0, 0, 0), P(5, 5, 5)}))), 1e15);  // no area
}

TEST(EntityPlanes, PolygonEntityHeightsAndLevels) {
  const EntRecord e = Poly({P(0, 0, 3), P(10, 0, -2), P(10, 10, 8), P(0, 10, 1)});
  EXPECT_EQ(ent_zext(e, true), 8.0);
  EXPECT_EQ(ent_zext(e, false), -2.0);
  EXPECT_EQ(ent_zext(Poly({}), true), -bigreal);
  EXPECT_EQ(ent_zext(Poly({}), false), bigreal);
  EXPECT_FLOAT_EQ(static_cast<float>(ent_zext(Poly({}), false)), 3.4e38f);
  // A damaged count never reads past the vertex array.
  EntRecord bad = e;
  bad.poly.nverts = 100000;
  EXPECT_TRUE(std::isfinite(ent_zext(bad, true)));

  EXPECT_FALSE(ent_haslevel(e));
  EXPECT_TRUE(ent_haslevel(Poly({P(0, 0, 0), P(1, 0, 1), P(1, 1, 2), P(0, 1, 0.4)})));  // closing edge
  EXPECT_FALSE(ent_haslevel(Poly({})));
}

TEST(EntityPlanes, HorizontalAndPlanEntities) {
  EXPECT_TRUE(ent_ishoriz(Poly(Square10(5.0))));
  std::vector<point> cw = Square10(5.0);
  std::swap(cw[1], cw[3]);
  EXPECT_TRUE(ent_ishoriz(Poly(cw)));
  EXPECT_TRUE(ent_ishoriz(Poly(Square10(2.0), kEntSlab)));
  EXPECT_FALSE(ent_ishoriz(Poly({P(0, 0, 0), P(10, 0, 1), P(10, 10, 1), P(0, 10, 0)})));
  EntRecord line = Poly({});
  line.kind = kEntLine;
  EXPECT_TRUE(ent_ishoriz(line));

  EntRecord e = Poly({});
  EXPECT_TRUE(ent_isplan(e));
  mat4 turned;
  setrotate(turned, 0.7, 2);
  e.matrix = turned;
  EXPECT_TRUE(ent_isplan(e));
  setrotate(turned, 0.3, 0);
  e.matrix = turned;
  EXPECT_FALSE(ent_isplan(e));
  setrotate(turned, pi, 0);  // upside down: the z direction stays on the axis
  e.matrix = turned;
  EXPECT_TRUE(ent_isplan(e));
}

TEST(EntityPlanes, FixMirrorReversesVerticesAndKeepsEdgeFlagsOnTheirEdges) {
  const std::vector<point> pts{P(0, 0), P(10, 0), P(10, 10), P(5, 15), P(0, 10)};
  EntRecord e = Poly(pts);
  const uint8_t flags[5] = {1, 0, 0, 0, 1};
  std::memcpy(e.poly.edgeflags, flags, 5);

  mat4 M;
  setrotate(M, 0.5, 2);
  EntRecord same = e;
  ent_fixmirror(same, M);
  EXPECT_EQ(std::memcmp(&same, &e, sizeof e), 0);

  setscale(M, -1, 1, 1);
  ent_fixmirror(e, M);
  for (int i = 0; i < 5; ++i) EXPECT_POINT_NEAR(e.poly.verts[i], P(pts[4 - i].x, pts[4 - i].y, 0), kEps);
  const uint8_t want[5] = {0, 0, 0, 1, 1};
  EXPECT_EQ(std::memcmp(e.poly.edgeflags, want, 5), 0);

  // A triangle swaps its first and third vertices and its first two flags.
  EntRecord t = Poly({P(0, 0), P(1, 0), P(0, 1)});
  const uint8_t tf[3] = {1, 0, 0};
  std::memcpy(t.poly.edgeflags, tf, 3);
  ent_fixmirror(t, M);
  EXPECT_POINT_NEAR(t.poly.verts[0], P(0, 1, 0), kEps);
  EXPECT_POINT_NEAR(t.poly.verts[2], P(0, 0, 0), kEps);
  EXPECT_EQ(t.poly.edgeflags[0], 0);
  EXPECT_EQ(t.poly.edgeflags[1], 1);
  EXPECT_EQ(t.poly.edgeflags[2], 0);
}

TEST(EntityPlanes, EntityAngles) {
  EntRecord e = Poly({});
  e.kind = kEntLine;
  e.line.p1 = P(1, 1);
  e.line.p2 = P(1, 6);
  EXPECT_DOUBLE_EQ(ent_angle(e), halfpi);
  e.kind = kEntLine3D;
  e.line.p2 = P(-4, 1, 9);
  EXPECT_DOUBLE_EQ(ent_angle(e), pi);
  e.kind = kEntSymbol;
  mat4 turned;
  setrotate(turned, 0.3, 2);
  e.matrix = turned;
  EXPECT_NEAR(ent_angle(e), 0.3, 1e-12);
  e.kind = kEntDoor;
  EXPECT_NEAR(ent_angle(e), 0.3, 1e-12);
  e.kind = kEntText;
  e.text.angle = 1.25;
  EXPECT_EQ(ent_angle(e), 1.25);
  e.kind = kEntCircle;
  EXPECT_EQ(ent_angle(e), 0.0);
}

// ---- the view direction and polylines ------------------------------------------------------

class PlanesView : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    savedCur = CurMat;
    savedInv = CurInvMat;
  }
  void TearDown() override {
    CurMat = savedCur;
    CurInvMat = savedInv;
    DrawingTest::TearDown();
  }
  void SetView(const mat4& M) {
    CurMat = M;
    mat_invert(M, CurInvMat);
  }
  EntRecord Pline(const std::vector<point>& pts) {
    EntRecord e;
    std::memset(&e, 0, sizeof e);
    e.kind = kEntPolyline;
    mat4 ident;
    setident(ident);
    e.matrix = ident;
    e.space = AddrSpaceIdOf(&space);
    lgl_addr first, last;
    setnil(first);
    setnil(last);
    for (point p : pts) {
      PvertRecord v;
      polyvert_initin(&space, v);
      v.pnt = p;
      EXPECT_TRUE(polyvert_addin(v, first, last, &space));
    }
    e.pline.vfirst = first;
    e.pline.vlast = last;
    e.pline.closed = 1;
    return e;
  }

  mat4 savedCur, savedInv;
};

TEST_F(PlanesView, PointsProjectAlongTheViewDirection) {
  mat4 I;
  setident(I);
  SetView(I);
  point r;
  EXPECT_TRUE(pnt_onplane_view(P(3, 4, 0), Plane{0, 0, 1, -5}, r));
  EXPECT_POINT_NEAR(r, P(3, 4, 5), kEps);
  // Looking from the front (world y towards the viewer's z): a screen
  // point lands on the plane y = 2 at its own x and height.
  mat4 front;
  setrotate(front, -halfpi, 0);
  SetView(front);
  EXPECT_TRUE(pnt_onplane_view(P(3, 4, 0), Plane{0, 1, 0, -2}, r));
  EXPECT_NEAR(r.x, 3.0, 1e-9);
  EXPECT_NEAR(r.y, 2.0, 1e-9);
  // Looking along a plane finds nothing.
  EXPECT_FALSE(pnt_onplane_view(P(3, 4, 0), Plane{0, 0, 1, -5}, r));

  SetView(I);
  const std::vector<point> roof{P(0, 0, 0), P(10, 0, 10), P(10, 10, 10), P(0, 10, 0)};
  EXPECT_TRUE(pnt_onpoly_view(P(4, 6, 0), roof.data(), 4, r));
  EXPECT_POINT_NEAR(r, P(4, 6, 4), kEps);
}

TEST_F(PlanesView, PolylineOnItsPlaneAndFacingTheView) {
  mat4 I;
  setident(I);
  SetView(I);
  EntRecord e = Pline({P(0, 0, 0), P(10, 0, 10), P(10, 10, 10), P(0, 10, 0)});
  point p = P(4, 6, 0);
  pline_onplane(e, p);
  EXPECT_POINT_NEAR(p, P(4, 6, 4), kEps);
  // Placed 100 up by its matrix: the hit comes back in its own coordinates.
  mat4 raised;
  settran(raised, 0, 0, 100);
  e.matrix = raised;
  p = P(4, 6, 0);
  pline_onplane(e, p);
  EXPECT_POINT_NEAR(p, P(4, 6, 4), kEps);
  // Two vertices give no plane.
  EntRecord two = Pline({P(0, 0, 0), P(10, 0, 10)});
  p = P(4, 6, 0);
  pline_onplane(two, p);
  EXPECT_POINT_NEAR(p, P(4, 6, 0), kEps);

  EXPECT_TRUE(pline_viewplane(Pline(Square10(3.0))));
  // Drawn clockwise its normal points down: still seen along its extrusion.
  std::vector<point> clockwise = Square10(3.0);
  std::reverse(clockwise.begin(), clockwise.end());
  EXPECT_TRUE(pline_viewplane(Pline(clockwise)));
  // The plane is the one the polyline's matrix extrudes along, not the
  // one its vertices span: two vertices have it too, and vertices off the
  // plan plane under a plan matrix still face a plan view.
  EXPECT_TRUE(pline_viewplane(two));
  EXPECT_TRUE(pline_viewplane(Pline({P(1, 1, 1)})));
  EXPECT_TRUE(pline_viewplane(e));
  mat4 stood;
  setrotate(stood, halfpi, 0);
  EntRecord upright = Pline(Square10(3.0));
  upright.matrix = stood;
  EXPECT_FALSE(pline_viewplane(upright));
  mat4 front;
  setrotate(front, -halfpi, 0);
  SetView(front);
  EXPECT_FALSE(pline_viewplane(Pline(Square10(3.0))));
}

}  // namespace
}  // namespace krvn
