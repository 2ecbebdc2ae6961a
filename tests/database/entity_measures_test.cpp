#include "database/entity_measures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "database/address_space.h"
#include "database/entity_voids.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "geometry/constants.h"
#include "geometry/matrix.h"
#include "support/geometry_expect.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

using test::kNaN;
using test::P;
constexpr double kPi = 3.14159265358979323846;

struct BV {
  double x, y, bulge;
};

// A closed loop of segments as a chain walk gives them: vertex i runs to
// vertex i + 1, the last back to the first; a non-zero bulge makes an arc.
std::vector<PvertRecord> Loop(const std::vector<BV>& vs) {
  std::vector<PvertRecord> loop;
  for (size_t i = 0; i < vs.size(); ++i) {
    PvertRecord s;
    std::memset(&s, 0, sizeof s);
    const BV& a = vs[i];
    const BV& b = vs[(i + 1) % vs.size()];
    s.pnt = P(a.x, a.y);
    s.nextPnt = P(b.x, b.y);
    s.bulge = a.bulge;
    s.shape = a.bulge != 0.0 ? kPvertArc : kPvertStraight;
    s.isLast = i + 1 == vs.size();
    loop.push_back(s);
  }
  return loop;
}

const std::vector<BV> kSquareCcw{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
const std::vector<BV> kSquareCw{{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}};
const std::vector<BV> kSquareBulgeOut{{0, 0, 1}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
const std::vector<BV> kSquareBulgeIn{{0, 0, -1}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
const std::vector<BV> kUnitCircle{{-1, 0, 1}, {1, 0, 1}};

// The circular segment cut off by a chord of length 2 with bulge b: the
// sweep is 4 atan b.
double SegmentArea(double b) {
  const double th = 4.0 * std::atan(b);
  const double r = 1.0 / std::sin(th / 2.0);
  return r * r * (th - std::sin(th)) / 2.0;
}
// The length of that arc.
double ArcLen(double b) {
  const double th = 4.0 * std::atan(b);
  return th / std::sin(th / 2.0);
}

// ---- loops in memory ------------------------------------------------------------------

TEST(Measures, LoopAreaAndPerimeterWithAndWithoutBulges) {
  struct Case {
    const char* name;
    std::vector<BV> loop;
    double area;
    double perim;
  } const cases[] = {
      {"square ccw", kSquareCcw, 100.0, 40.0},
      {"square cw", kSquareCw, -100.0, 40.0},
      {"half disc out", kSquareBulgeOut, 100.0 + 12.5 * kPi, 30.0 + 5.0 * kPi},
      {"half disc in", kSquareBulgeIn, 100.0 - 12.5 * kPi, 30.0 + 5.0 * kPi},
      {"two half circles", kUnitCircle, kPi, 2.0 * kPi},
      {"two half circles cw", {{-1, 0, -1}, {1, 0, -1}}, -kPi, 2.0 * kPi},
      // More than a half circle (sweep above pi) and a shallow arc.
      {"large arc", {{0, 0, 3}, {2, 0, 0}}, SegmentArea(3), 2.0 + ArcLen(3)},
      {"shallow arc", {{0, 0, 0.1}, {2, 0, 0}}, SegmentArea(0.1), 2.0 + ArcLen(0.1)},
      {"large arc cw", {{0, 0, -3}, {2, 0, 0}}, -SegmentArea(3), 2.0 + ArcLen(3)},
      {"collinear", {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, 0.0, 20.0},
      {"two points", {{0, 0, 0}, {3, 4, 0}}, 0.0, 10.0},
      {"one point", {{7, 7, 0}}, 0.0, 0.0},
      {"nothing", {}, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    const std::vector<PvertRecord> loop = Loop(c.loop);
    EXPECT_NEAR(pverts_area(loop), c.area, 1e-9) << c.name;
    EXPECT_NEAR(pverts_perim(loop), c.perim, 1e-9) << c.name;
  }
}

TEST(Measures, SegmentsMeasureOneByOne) {
  const std::vector<PvertRecord> loop = Loop(kSquareBulgeOut);
  double len = 0.0;
  double area = 0.0;
  pvseg_len(loop[0], len);
  EXPECT_NEAR(len, 5.0 * kPi, 1e-12);
  pvseg_area(loop[0], area);  // chord term 0, half the half disc's doubled area
  EXPECT_NEAR(area, 12.5 * kPi, 1e-9);
  EXPECT_NEAR(pvseg_area2(loop[0]), 25.0 * kPi, 1e-9);
  pvseg_len(loop[1], len);
  EXPECT_DOUBLE_EQ(len, 10.0);
  pvseg_area(loop[1], area);
  EXPECT_DOUBLE_EQ(area, 50.0);  // (10 * 10 - 10 * 0) / 2
}

TEST(Measures, DamagedLoopsMeasureAsNothing) {
  std::vector<PvertRecord> loop = Loop(kSquareCcw);
  loop[2].pnt.x = kNaN;
  EXPECT_EQ(pverts_area(loop), 0.0);
  EXPECT_EQ(pverts_perim(loop), 0.0);
  double A = 1, Mx = 1, My = 1;
  pverts_moments(loop, A, Mx, My);
  EXPECT_EQ(A, 0.0);
  EXPECT_EQ(Mx, 0.0);
  EXPECT_EQ(My, 0.0);

  // An arc whose bulge is no number, or too small to count, is its chord.
  for (double b : {kNaN, std::numeric_limits<double>::infinity(), 1e-12}) {
    loop = Loop(kSquareCcw);
    loop[0].shape = kPvertArc;
    loop[0].bulge = b;
    EXPECT_DOUBLE_EQ(pverts_area(loop), 100.0) << b;
    EXPECT_DOUBLE_EQ(pverts_perim(loop), 40.0) << b;
  }
}

TEST(Measures, MomentsGiveTheCentroidWithArcsAsShortChords) {
  struct Case {
    const char* name;
    std::vector<BV> loop;
    double area, cx, cy, tol;
  } const cases[] = {
      {"square ccw", kSquareCcw, 100.0, 5.0, 5.0, 1e-12},
      {"square cw", kSquareCw, -100.0, 5.0, 5.0, 1e-12},
      {"unit square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 1.0, 0.5, 0.5, 1e-12},
      // The 72-gon: a little less than pi, centred on the circle.
      {"circle", kUnitCircle, 36.0 * std::sin(2.0 * kPi / 72.0), 0.0, 0.0, 1e-9},
      {"circle cw", {{4, 3, -1}, {6, 3, -1}}, -36.0 * std::sin(2.0 * kPi / 72.0), 5.0, 3.0, 1e-9},
      // The square with a half disc below: the half disc's centroid lies
      // 4 r / (3 pi) under its diameter.
      {"half disc out", kSquareBulgeOut, 100.0 + 12.5 * kPi, 5.0,
       (100.0 * 5.0 - 12.5 * kPi * 20.0 / (3.0 * kPi)) / (100.0 + 12.5 * kPi), 5e-3},
  };
  for (const Case& c : cases) {
    double A = 0, Mx = 0, My = 0;
    pverts_moments(Loop(c.loop), A, Mx, My);
    EXPECT_NEAR(A, c.area, c.tol * 100.0) << c.name;
    EXPECT_NEAR(Mx / A, c.cx, c.tol) << c.name;
    EXPECT_NEAR(My / A, c.cy, c.tol) << c.name;
  }
  // The chord approximation stays within the 72-gon's shortfall.
  double A = 0, Mx = 0, My = 0;
  pverts_moments(Loop(kUnitCircle), A, Mx, My);
  EXPECT_LT(A, kPi);
  EXPECT_GT(A, kPi * 0.998);
}

// ---- chains and polylines in a drawing --------------------------------------------------

class MeasuresDb : public test::DrawingTest {
 protected:
  // Stores the vertices as a chain; its anchors.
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

  EntRecord Pline(const std::vector<BV>& vs, bool closed = true) {
    EntRecord e;
    std::memset(&e, 0, sizeof e);
    e.kind = kEntPolyline;
    mat4 ident;
    setident(ident);
    e.matrix = ident;
    e.space = AddrSpaceIdOf(&space);
    e.addr = NilAddr();
    lgl_addr first, last;
    Chain(vs, first, last);
    e.pline.vfirst = first;
    e.pline.vlast = last;
    e.pline.closed = closed ? 1 : 0;
    setnil(first);
    e.pline.voidfirst = first;
    e.pline.voidlast = first;
    return e;
  }

  void AddVoid(EntRecord& owner, const std::vector<BV>& vs) {
    EntRecord v;
    std::memset(&v, 0, sizeof v);
    plvoid_init(owner, v);
    lgl_addr first = owner.pline.voidfirst;
    lgl_addr last = owner.pline.voidlast;
    ASSERT_TRUE(plvoid_insert(v, first, last, owner.addr, &space));
    owner.pline.voidfirst = first;
    owner.pline.voidlast = last;
    owner.pline.hasvoids = 1;
    lgl_addr vf, vl;
    Chain(vs, vf, vl);
    v.pline.vfirst = vf;
    v.pline.vlast = vl;
    ASSERT_TRUE(plvoid_write(v, true));
  }
};

std::vector<BV> Rect(double x0, double y0, double x1, double y1, bool ccw = true) {
  if (ccw) return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  return {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
}

TEST_F(MeasuresDb, ChainAreaPerimeterAndCentroid) {
  lgl_addr first, last;
  Chain(kSquareBulgeOut, first, last);
  EXPECT_NEAR(polyvert_area(first, last), 100.0 + 12.5 * kPi, 1e-9);
  EXPECT_NEAR(polyvert_perim(first, last), 30.0 + 5.0 * kPi, 1e-9);

  lgl_addr sf, sl;
  Chain(kSquareCcw, sf, sl);
  double area = 0;
  point moments{}, c{};
  pline_centroid(sf, sl, area, moments, c, true, false);
  EXPECT_DOUBLE_EQ(area, 100.0);
  EXPECT_NEAR(c.x, 5.0, 1e-12);
  EXPECT_NEAR(c.y, 5.0, 1e-12);
  EXPECT_EQ(moments.z, 0.0);

  // A hole (counter-clockwise too) taken away, then added back.
  lgl_addr hf, hl;
  Chain(Rect(0, 0, 2, 2), hf, hl);
  pline_centroid(hf, hl, area, moments, c, false, false);
  EXPECT_DOUBLE_EQ(area, 96.0);
  EXPECT_NEAR(c.x, (500.0 - 4.0) / 96.0, 1e-12);
  pline_centroid(hf, hl, area, moments, c, false, true);
  EXPECT_DOUBLE_EQ(area, 100.0);
  EXPECT_NEAR(c.y, 5.0, 1e-12);

  // No area: the origin.
  lgl_addr zf, zl;
  Chain({{1, 1, 0}, {5, 5, 0}, {9, 9, 0}}, zf, zl);
  pline_centroid(zf, zl, area, moments, c, true, false);
  EXPECT_EQ(area, 0.0);
  EXPECT_EQ(c.x, 0.0);
  EXPECT_EQ(c.y, 0.0);
  lgl_addr nil;
  setnil(nil);
  EXPECT_EQ(polyvert_area(nil, nil), 0.0);
}

TEST_F(MeasuresDb, NetAreaKeepsTheOutlinesSignAndVoidsReduceIt) {
  struct Case {
    const char* name;
    std::vector<BV> outline;
    std::vector<std::vector<BV>> voids;
    bool subtract;
    double want;
  } const cases[] = {
      {"no voids", Rect(0, 0, 2, 2), {}, true, 4.0},
      {"one void", Rect(0, 0, 2, 2), {Rect(0.5, 0.5, 1.5, 1.5)}, true, 3.0},
      {"void clockwise", Rect(0, 0, 2, 2), {Rect(0.5, 0.5, 1.5, 1.5, false)}, true, 3.0},
      {"outline clockwise", Rect(0, 0, 2, 2, false), {Rect(0.5, 0.5, 1.5, 1.5)}, true, -3.0},
      {"voids not asked", Rect(0, 0, 2, 2), {Rect(0.5, 0.5, 1.5, 1.5)}, false, 4.0},
      {"voids exceed", Rect(0, 0, 2, 2), {Rect(0, 0, 2, 2), Rect(0, 0, 1, 3)}, true, -3.0},
      {"bulged with void", kSquareBulgeOut, {Rect(1, 1, 3, 3)}, true, 96.0 + 12.5 * kPi},
  };
  for (const Case& c : cases) {
    EntRecord e = Pline(c.outline);
    for (const auto& v : c.voids) AddVoid(e, v);
    double area = 99.0;
    EXPECT_TRUE(pline_netarea(e, area, c.subtract)) << c.name;
    EXPECT_NEAR(area, c.want, 1e-9) << c.name;
  }

  EntRecord open = Pline(Rect(0, 0, 2, 2), false);
  double area = 99.0;
  EXPECT_FALSE(pline_netarea(open, area, true));
  EXPECT_EQ(area, 0.0);
  EntRecord notPline = Pline(Rect(0, 0, 2, 2));
  notPline.kind = kEntPolygon;
  EXPECT_FALSE(pline_netarea(notPline, area, true));
}

TEST_F(MeasuresDb, PerimetersAndVolume) {
  double outline = 0, voids = 0, total = 0;
  // An open polyline leaves out the segment back to its first vertex.
  EntRecord open = Pline({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}, false);
  EXPECT_TRUE(pline_perims(open, outline, voids, true));
  EXPECT_DOUBLE_EQ(outline, 7.0);
  EXPECT_EQ(voids, 0.0);
  EntRecord closed = Pline({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}});
  EXPECT_TRUE(pline_perims(closed, outline, voids, true));
  EXPECT_DOUBLE_EQ(outline, 12.0);
  // An open polyline whose closing segment is an arc leaves out the arc.
  EntRecord openArc = Pline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 1}}, false);
  EXPECT_TRUE(pline_perims(openArc, outline, voids, false));
  EXPECT_NEAR(outline, 30.0, 1e-9);

  EntRecord e = Pline(kSquareBulgeOut);
  AddVoid(e, Rect(1, 1, 3, 3));
  AddVoid(e, Rect(4, 4, 5, 5, false));
  EXPECT_TRUE(pline_perims(e, outline, voids, true));
  EXPECT_NEAR(outline, 30.0 + 5.0 * kPi, 1e-9);
  EXPECT_DOUBLE_EQ(voids, 12.0);
  EXPECT_TRUE(pline_perims(e, outline, voids, false));
  EXPECT_EQ(voids, 0.0);
  EXPECT_TRUE(pline_perimall(e, total, true));
  EXPECT_NEAR(total, 42.0 + 5.0 * kPi, 1e-9);

  EntRecord circle = Pline(Rect(0, 0, 1, 1));
  circle.kind = kEntCircle;
  outline = voids = 5.0;
  EXPECT_FALSE(pline_perims(circle, outline, voids, true));
  EXPECT_EQ(outline, 0.0);
  EXPECT_EQ(voids, 0.0);

  EntRecord slab = Pline(Rect(0, 0, 2, 2));
  AddVoid(slab, Rect(0.5, 0.5, 1.5, 1.5));
  slab.pline.z1 = 2.0;
  slab.pline.z2 = 12.0;
  double volume = 0;
  EXPECT_TRUE(pline_volume(slab, volume, true));
  EXPECT_DOUBLE_EQ(volume, 30.0);
  EXPECT_TRUE(pline_volume(slab, volume, false));
  EXPECT_DOUBLE_EQ(volume, 40.0);
  slab.pline.closed = 0;
  volume = 5.0;
  EXPECT_FALSE(pline_volume(slab, volume, true));
  EXPECT_EQ(volume, 0.0);
}

TEST_F(MeasuresDb, NearestSegmentAndVertex) {
  EntRecord e = Pline(Rect(0, 0, 10, 10));
  PvertRecord best;
  int32_t segno = -1;
  double dist = -1.0;
  ASSERT_TRUE(pline_nearseg(e, P(-1, 5), best, segno, dist));
  EXPECT_EQ(segno, 4);  // the closing segment counts on a closed polyline
  EXPECT_DOUBLE_EQ(dist, 1.0);
  EXPECT_EQ(best.isLast, 1);
  ASSERT_TRUE(pline_nearseg(e, P(5, 9), best, segno, dist));
  EXPECT_EQ(segno, 3);
  EXPECT_DOUBLE_EQ(best.pnt.x, 10.0);

  e.pline.closed = 0;
  ASSERT_TRUE(pline_nearseg(e, P(-1, 5), best, segno, dist));
  EXPECT_EQ(segno, 1);  // equally near segments 1 and 3: the first wins
  EXPECT_DOUBLE_EQ(dist, 26.0);

  EntRecord arc = Pline(kSquareBulgeOut);
  ASSERT_TRUE(pline_nearseg(arc, P(5, -6), best, segno, dist));
  EXPECT_EQ(segno, 1);
  EXPECT_NEAR(dist, 1.0, 1e-9);

  e.kind = kEntPolygon;
  EXPECT_FALSE(pline_nearseg(e, P(0, 0), best, segno, dist));

  EntRecord v = Pline(Rect(0, 0, 10, 10));
  PvertRecord near;
  pline_nearvert(v, P(9, 1), near);
  EXPECT_EQ(near.pnt.x, 10.0);
  EXPECT_EQ(near.pnt.y, 0.0);
  pline_nearvert(v, P(5, 5), near);  // all equally near: the first
  EXPECT_EQ(near.pnt.x, 0.0);
  EXPECT_EQ(near.pnt.y, 0.0);
}

// ---- solids -------------------------------------------------------------------------------

EntRecord Solid(int32_t kind) {
  EntRecord e;
  std::memset(&e, 0, sizeof e);
  e.kind = static_cast<uint8_t>(kind);
  mat4 ident;
  setident(ident);
  e.matrix = ident;
  return e;
}

TEST(Measures, RoundSolids) {
  using Fn = void (*)(const EntRecord&, double&, double&);
  struct Case {
    const char* name;
    Fn fn;
    EntRecord e;
    double volume, surface;
  };
  std::vector<Case> cases;

  EntRecord cyl = Solid(kEntCylinder);
  cyl.cyl.radius = 2.0;
  cyl.cyl.height = 5.0;
  cases.push_back({"cylinder", cyl_measure, cyl, 20.0 * kPi, 28.0 * kPi});
  EntRecord cyl2 = cyl;
  mat4 scaled;
  setscale(scaled, 2, 2, 2);
  cyl2.matrix = scaled;
  cases.push_back({"cylinder scaled", cyl_measure, cyl2, 160.0 * kPi, 112.0 * kPi});

  EntRecord circ = Solid(kEntCircle);
  circ.circle.radius = 3.0;
  circ.circle.z1 = 4.0;
  circ.circle.z2 = 1.0;
  cases.push_back({"circle", cyl_measure, circ, 27.0 * kPi, 36.0 * kPi});

  EntRecord cone = Solid(kEntCone);
  cone.cone.radius = 3.0;
  cone.cone.apex = P(0, 0, 4);
  cases.push_back({"cone", cone_measure, cone, 12.0 * kPi, 24.0 * kPi});
  cone.cone.apex = P(0, 0, -4);
  cases.push_back({"cone downwards", cone_measure, cone, 12.0 * kPi, 24.0 * kPi});

  EntRecord tc = Solid(kEntTruncCone);
  tc.tcone.radius1 = 2.0;
  tc.tcone.radius2 = 2.0;
  tc.tcone.topcentre = P(0, 0, 5);
  cases.push_back({"truncated cone as cylinder", tcone_measure, tc, 20.0 * kPi, 28.0 * kPi});
  tc.tcone.radius1 = 6.0;
  tc.tcone.radius2 = 3.0;
  tc.tcone.topcentre = P(0, 0, 4);
  cases.push_back({"truncated cone", tcone_measure, tc, kPi * 4.0 * 63.0 / 3.0, kPi * 9.0 * 5.0 + kPi * 45.0});

  EntRecord sph = Solid(kEntSphere);
  sph.sphere.radius = 2.0;
  cases.push_back({"sphere", sphere_measure, sph, 32.0 * kPi / 3.0, 16.0 * kPi});

  EntRecord tor = Solid(kEntTorus);
  tor.torus.radius1 = 5.0;
  tor.torus.radius2 = 1.0;
  cases.push_back({"torus", torus_measure, tor, 10.0 * kPi * kPi, 20.0 * kPi * kPi});

  // The wrong kind, or sizes that are no numbers: nothing.
  cases.push_back({"wrong kind", sphere_measure, cyl, 0.0, 0.0});
  EntRecord bad = sph;
  bad.sphere.radius = kNaN;
  cases.push_back({"no number", sphere_measure, bad, 0.0, 0.0});

  for (const Case& c : cases) {
    double v = -1, s = -1;
    c.fn(c.e, v, s);
    EXPECT_NEAR(v, c.volume, 1e-9) << c.name;
    EXPECT_NEAR(s, c.surface, 1e-9) << c.name;
  }
}

TEST(Measures, BoxesMeasureInTheirOwnPlane) {
  EntRecord box = Solid(kEntBox);
  box.box.corners[0] = P(0, 0, 0);
  box.box.corners[1] = P(4, 0, 0);
  box.box.corners[2] = P(0, 3, 0);
  box.box.corners[3] = P(0, 0, 5);
  double v = 0, s = 0;
  box_measure(box, v, s);
  EXPECT_NEAR(v, 60.0, 1e-9);
  EXPECT_NEAR(s, 94.0, 1e-9);

  // Turned in space and moved: the same.
  mat4 M;
  setrotate(M, 0.4, 0);
  catrotate(M, -1.1, 1);
  catrotate(M, 0.3, 2);
  cattran(M, 100, -50, 7);
  for (int i = 0; i < 4; ++i) {
    point p = box.box.corners[i];
    pnt_xform(p, p, M);
    box.box.corners[i] = p;
  }
  box_measure(box, v, s);
  EXPECT_NEAR(v, 60.0, 1e-9);
  EXPECT_NEAR(s, 94.0, 1e-9);
}

EntRecord Slab(const std::vector<point>& pts, point top) {
  EntRecord e = Solid(kEntSlab);
  e.poly.nverts = static_cast<int32_t>(pts.size());
  for (size_t i = 0; i < pts.size(); ++i) e.poly.verts[i] = pts[i];
  e.poly.top = top;
  e.poly.isslab = 1;
  e.poly.closed = 1;
  lgl_addr nil;
  setnil(nil);
  e.poly.voidfirst = nil;
  e.poly.voidlast = nil;
  e.addr = NilAddr();
  return e;
}

TEST_F(MeasuresDb, SlabsWithVoidsAndTiltedSlabs) {
  EntRecord e = Slab({P(0, 0), P(10, 0), P(10, 10), P(0, 10)}, P(0, 0, 3));
  e.space = AddrSpaceIdOf(&space);
  double v = 0, s = 0;
  slab_measure(e, v, s);
  EXPECT_NEAR(v, 300.0, 1e-9);
  EXPECT_NEAR(s, 320.0, 1e-9);

  EntRecord hole;
  std::memset(&hole, 0, sizeof hole);
  void_make(e, hole, true);
  hole.poly.nverts = 4;
  const point hv[4] = {P(2, 2), P(4, 2), P(4, 4), P(2, 4)};
  for (int i = 0; i < 4; ++i) hole.poly.verts[i] = hv[i];
  lgl_addr first = e.poly.voidfirst;
  lgl_addr last = e.poly.voidlast;
  ASSERT_TRUE(void_insert(hole, first, last, e.addr, &space));
  e.poly.voidfirst = first;
  e.poly.voidlast = last;
  slab_measure(e, v, s);
  EXPECT_NEAR(v, 288.0, 1e-9);
  EXPECT_NEAR(s, 320.0 - 8.0 + 24.0, 1e-9);

  // Tilted 30 degrees about x, its first three vertices in a line: still
  // measured in its own plane.
  mat4 M;
  setrotate(M, kPi / 6.0, 0);
  std::vector<point> pts{P(0, 0), P(5, 0), P(10, 0), P(10, 10), P(0, 10)};
  for (point& p : pts) pnt_xform(p, p, M);
  point top = P(0, 0, 3);
  pnt_xform(top, top, M);
  EntRecord tilted = Slab(pts, top);
  tilted.space = AddrSpaceIdOf(&space);
  slab_measure(tilted, v, s);
  EXPECT_NEAR(v, 300.0, 1e-9);
  EXPECT_NEAR(s, 320.0, 1e-9);

  EntRecord notSlab = tilted;
  notSlab.kind = kEntPolygon;
  slab_measure(notSlab, v, s);
  EXPECT_EQ(v, 0.0);
  EXPECT_EQ(s, 0.0);
}

}  // namespace
}  // namespace krvn
