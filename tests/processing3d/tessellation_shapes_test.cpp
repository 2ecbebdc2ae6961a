// Boxes, Bezier patches, control-point and point-list curves and surfaces
// of revolution, each tessellated through poly3_ent as a consumer does.
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "commands/shared_ops.h"
#include "database/entity_init.h"
#include "database/poly_vertices.h"
#include "display/curve_draw.h"
#include "geometry/point_curve.h"
#include "processing3d/tessellation/poly3_ent.h"
#include "processing3d/tessellation/tess_contract.h"
#include "support/drawing_test.h"
#include "support/tess_recorder.h"
#include "processing3d/tessellation/face_orientation.h"
#include "views3d/view_menu.h"

namespace krvn {
namespace {

using test::TessCall;
using test::TessRecorder;

constexpr double kShapesPi = 3.14159265358979323846;

bool Near(point a, point b, double tol = 1e-9) {
  return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol && std::fabs(a.z - b.z) < tol;
}

double Dot(point a, point b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// How often each undirected edge of the faces is drawn, keyed by its two
// ends rounded to a thousandth.
using EdgeKey = std::pair<std::vector<long>, std::vector<long>>;
std::map<EdgeKey, int> DrawnEdges(const std::vector<TessCall>& calls) {
  auto key = [](point p) {
    return std::vector<long>{std::lround(p.x * 1000), std::lround(p.y * 1000), std::lround(p.z * 1000)};
  };
  std::map<EdgeKey, int> drawn;
  for (const TessCall& t : calls)
    for (int32_t i = 0; i < t.Count(); ++i) {
      if (!t.Edge(i)) continue;
      auto a = key(t.Vertex(i)), b = key(t.Vertex((i + 1) % t.Count()));
      if (b < a) std::swap(a, b);
      ++drawn[{a, b}];
    }
  return drawn;
}

class TessShapesTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    layer = UseLayer().addr;
    SetSvViewMode(0);
  }
  void TearDown() override {
    ViewDependentTess = 0;
    KeepFaceOrientation = 0;
    DrawingTest::TearDown();
  }

  static EntRecord Box(point p0, point p1, point p2, point p3) {
    EntRecord e;
    ent_init(e, kEntBox);
    EntBox b{};
    b.corners[0] = p0;
    b.corners[1] = p1;
    b.corners[2] = p2;
    b.corners[3] = p3;
    e.box = b;
    return e;
  }
  // A net over the unit square, bulged in z towards its middle.
  static EntRecord Patch(int32_t nu, int32_t nv) {
    EntRecord e;
    ent_init(e, kEntPatch);
    EntPatch p{};
    for (int32_t r = 0; r < 4; ++r)
      for (int32_t c = 0; c < 4; ++c) p.cpts[4 * r + c] = point{c / 3.0, r / 3.0, (r % 3 && c % 3) ? 1.0 : 0.0};
    p.udivs = nu;
    p.vdivs = nv;
    e.patch = p;
    return e;
  }
  static EntRecord CtrlCurve(int32_t kind, std::vector<point> pts, int32_t order = 4) {
    EntRecord e;
    ent_init(e, kind);
    EntCurve c{};
    c.order = order;
    c.npts = static_cast<int32_t>(pts.size());
    for (size_t i = 0; i < pts.size() && i < kCurveMaxPoints; ++i) c.pts[i] = pts[i];
    c.z1 = 2;
    c.z2 = 5;
    e.curve = c;
    return e;
  }
  static EntRecord PointCurve(std::vector<point> pts, int32_t type, int32_t steps) {
    EntRecord e;
    ent_init(e, kEntSpline);
    EntSpline s{};
    for (size_t i = 0; i < pts.size(); ++i) s.pts[i] = pts[i];
    s.npts = static_cast<int32_t>(pts.size());
    s.endmode = type;
    s.divs = steps;
    s.tension = 1.0;
    e.spline = s;
    return e;
  }
  // A surface of revolution of the profile (x from the axis, y up it),
  // straight segments unless a bulge is given for a vertex.
  EntRecord Revolution(const std::vector<point>& profile, int32_t mode, double start, double end, int32_t divs,
                       const std::vector<double>& bulges = {}) {
    EntRecord e;
    ent_init(e, kEntRevolution);
    lgl_addr f = NilAddr(), l = NilAddr();
    for (size_t i = 0; i < profile.size(); ++i) {
      PvertRecord v;
      polyvert_init(v);
      v.pnt = profile[i];
      if (i < bulges.size() && bulges[i] != 0) {
        v.shape = kPvertArc;
        v.bulge = bulges[i];
      }
      EXPECT_TRUE(polyvert_add(v, f, l));
    }
    EntRevolution r{};
    r.revval1 = start;
    r.revval2 = end;
    r.divs1 = divs;
    r.divs2 = 8;
    r.vfirst = f;
    r.vlast = l;
    r.revflag = mode;
    e.rev = r;
    return e;
  }

  lgl_addr layer{-1, 0};
};

// ---- boxes ----------------------------------------------------------------------------------------

TEST_F(TessShapesTest, ABoxGivesSixOutwardFacesAndDrawsEachOfItsTwelveEdgesOnce) {
  struct Case {
    const char* name;
    point p1, p2;
  } cases[] = {{"right-handed", {1, 0, 0}, {0, 1, 0}}, {"left-handed", {0, 1, 0}, {1, 0, 0}}};
  KeepFaceOrientation = 1;
  for (const Case& k : cases) {
    TessRecorder r;
    r.Run(Box({0, 0, 0}, k.p1, k.p2, {0, 0, 1}), 1);
    ASSERT_EQ(r.calls.size(), 6u) << k.name;
    const point G{0.5, 0.5, 0.5};
    for (const TessCall& t : r.calls) {
      EXPECT_EQ(t.Count(), 4);
      EXPECT_EQ(t.Role(), kPolyRoleFace);
      EXPECT_EQ(t.solid, 1) << "the solid argument is KeepFaceOrientation";
      EXPECT_EQ(t.curved, 0);
      const point out{t.Centroid(true).x - G.x, t.Centroid(true).y - G.y, t.Centroid(true).z - G.z};
      EXPECT_GT(Dot(t.NewellNormal(true), out), 0) << k.name;
      ASSERT_EQ(t.normalsPresent, 1);
      EXPECT_GT(Dot(t.normals.poly.verts[0], out), 0) << k.name;
    }
    const auto drawn = DrawnEdges(r.calls);
    EXPECT_EQ(drawn.size(), 12u) << k.name;
    for (const auto& [edge, times] : drawn) EXPECT_EQ(times, 1) << k.name;
  }
}

TEST_F(TessShapesTest, TheCulledBoxKeepsOneFaceOfEachPairAndOutlinesWhatItDrops) {
  ViewDependentTess = 1;
  SetCullBackFaces(true);
  mat4 rx, ry, view, flip, back;
  setrotate(rx, 0.5, 0);
  setrotate(ry, 0.7, 1);
  matmmat(rx, ry, view);
  // The viewer walked round to the other side: half a turn about y.
  setrotate(flip, kShapesPi, 1);
  matmmat(view, flip, back);
  std::map<EdgeKey, int> shown[2];
  for (int side = 0; side < 2; ++side) {
    TessRecorder r;
    PipeCtx c = r.Context();
    r.Run(c, Box({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), side ? back : view);
    ASSERT_EQ(r.calls.size(), 3u) << side;
    for (const TessCall& t : r.calls) EXPECT_EQ(t.solid, 1);
    // Three faces meeting at a corner: the six edges of the outline and the
    // three between them, each drawn once.
    shown[side] = DrawnEdges(r.calls);
    EXPECT_EQ(shown[side].size(), 9u) << side;
    for (const auto& [edge, times] : shown[side]) EXPECT_EQ(times, 1);
  }
  // Seen from the other side the other three faces are kept: together the
  // two views draw all twelve edges.
  std::map<EdgeKey, int> both = shown[0];
  for (const auto& [edge, times] : shown[1]) both[edge] += times;
  EXPECT_EQ(both.size(), 12u);
}

// ---- culling under the views the hidden-line engine and the quick shader pass ------------------

// The view of View > Isometric about the origin: z towards the viewer.
mat4 IsometricView() {
  mat4 m;
  setident(m);
  catrotate(m, kShapesPi / 4, 2);
  catrotate(m, -kIsometricTilt, 0);
  return m;
}

// The mean of the faces' centroids in view coordinates: inside a convex
// solid when every face is there.
point ViewCentre(const std::vector<TessCall>& calls) {
  point g{0, 0, 0};
  for (const TessCall& t : calls) {
    const point c = t.Centroid(true);
    g = point{g.x + c.x, g.y + c.y, g.z + c.z};
  }
  const double n = static_cast<double>(calls.size());
  return point{g.x / n, g.y / n, g.z / n};
}

// Each face's unit normal in view coordinates, turned away from the
// centre g of the convex solid it bounds.
std::vector<point> OutwardViewNormals(const std::vector<TessCall>& calls, point g) {
  std::vector<point> out;
  for (const TessCall& t : calls) {
    point v = t.NewellNormal(true);
    const double len = std::sqrt(Dot(v, v));
    v = point{v.x / len, v.y / len, v.z / len};
    const point c = t.Centroid(true);
    if (Dot(v, point{c.x - g.x, c.y - g.y, c.z - g.z}) < 0) v = point{-v.x, -v.y, -v.z};
    out.push_back(v);
  }
  return out;
}

TEST_F(TessShapesTest, CulledSolidsKeepExactlyTheFacesTurnedTowardsTheViewer) {
  EntRecord box = Box({0, 0, 0}, {60, 0, 0}, {0, 40, 0}, {0, 0, 30});
  EntRecord slab;
  ent_init(slab, kEntSlab);
  EntPolygon p = slab.poly;
  const point base[4] = {{0, 0, 0}, {60, 0, 0}, {60, 40, 0}, {0, 40, 0}};
  p.nverts = 4;
  for (int32_t k = 0; k < 4; ++k) {
    p.verts[k] = base[k];
    p.edgeflags[k] = 1;
  }
  p.isslab = 1;
  p.top = point{0, 0, 30};
  slab.poly = p;
  EntRecord cylinder;
  ent_init(cylinder, kEntCylinder);
  EntCylinder cy{};
  cy.divs = 24;
  cy.radius = 50;
  cy.height = 100;
  cy.endang = 2 * kShapesPi;
  cy.closed = 1;
  cylinder.cyl = cy;
  // Stood on its head by a mirroring placement: its own top cap is then
  // the bottom the viewer cannot see.
  EntRecord mirrored = cylinder;
  mat4 flip;
  setscale(flip, 1, 1, -1);
  mirrored.matrix = flip;
  EntRecord cone;
  ent_init(cone, kEntCone);
  EntCone co{};
  co.divs = 24;
  co.radius = 50;
  co.apex = point{0, 0, 100};
  co.endang = 2 * kShapesPi;
  co.closed = 1;
  cone.cone = co;
  EntRecord tcone;
  ent_init(tcone, kEntTruncCone);
  EntTruncCone tc{};
  tc.divs = 24;
  tc.radius1 = 50;
  tc.radius2 = 30;
  tc.topcentre = point{0, 0, 100};
  tc.endang = 2 * kShapesPi;
  tc.closed = 1;
  tcone.tcone = tc;
  struct Case {
    const char* name;
    EntRecord e;
    size_t faces;  // 0: not a fixed number
  } cases[] = {{"box", box, 3},           {"slab", slab, 3}, {"cylinder", cylinder, 0},
               {"mirrored cylinder", mirrored, 0}, {"cone", cone, 0},  {"truncated cone", tcone, 0}};
  const mat4 view = IsometricView();
  SetCullBackFaces(true);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ViewDependentTess = 0;
    TessRecorder all;
    PipeCtx c = all.Context();
    all.Run(c, k.e, view);
    ViewDependentTess = 1;
    TessRecorder culled;
    PipeCtx d = culled.Context();
    culled.Run(d, k.e, view);
    ASSERT_FALSE(culled.calls.empty());
    if (k.faces) {
      EXPECT_EQ(culled.calls.size(), k.faces);
    }
    // Every face the full solid turns towards the viewer is kept, and no
    // kept face is turned away.
    const point g = ViewCentre(all.calls);
    size_t towards = 0, kept = 0;
    for (const point& n : OutwardViewNormals(all.calls, g)) towards += n.z > 1e-6 ? 1 : 0;
    for (const point& n : OutwardViewNormals(culled.calls, g)) {
      EXPECT_GT(n.z, -1e-6);
      kept += n.z > 1e-6 ? 1 : 0;
    }
    EXPECT_EQ(kept, towards);
  }
}

// ---- patches --------------------------------------------------------------------------------------

TEST_F(TessShapesTest, APatchIsTwoTrianglesPerCellWithNoVisibleDiagonal) {
  TessRecorder r;
  const EntRecord e = Patch(4, 4);
  r.Run(e);
  ASSERT_EQ(r.calls.size(), 32u);
  for (const TessCall& t : r.calls) {
    EXPECT_EQ(t.Count(), 3);
    EXPECT_EQ(t.solid, 0);
    EXPECT_EQ(t.curved, 0);
  }
  // The grid's 40 edges are drawn once each; a diagonal never.
  const auto drawn = DrawnEdges(r.calls);
  EXPECT_EQ(drawn.size(), 40u);
  for (const auto& [edge, times] : drawn) {
    EXPECT_EQ(times, 1);
    const bool diagonal = edge.first[0] != edge.second[0] && edge.first[1] != edge.second[1];
    EXPECT_FALSE(diagonal);
  }
  // The surface passes through the net's corners and bulges in between.
  EXPECT_TRUE(Near(r.calls.front().Vertex(0), point{0, 0, 0}));
  EXPECT_TRUE(Near(r.calls.back().Vertex(2), point{1, 1, 0}));
  double highest = 0;
  for (const TessCall& t : r.calls)
    for (int32_t i = 0; i < 3; ++i) highest = std::max(highest, t.Vertex(i).z);
  EXPECT_NEAR(highest, 0.5625, 1e-9);
}

TEST_F(TessShapesTest, PatchDivisionCountsOfZeroOrBelowTakeOneAndDamagedNetsYieldNothing) {
  TessRecorder r;
  r.Run(Patch(0, -5));
  EXPECT_EQ(r.calls.size(), 2u);
  TessRecorder bad;
  EntRecord e = Patch(4, 4);
  e.patch.cpts[5].z = std::numeric_limits<double>::quiet_NaN();
  bad.Run(e);
  bad.Run(Patch(4, 1 << 30));
  EXPECT_TRUE(bad.calls.empty());
}

// The hidden-line brackets as the engine would see them.
struct BracketCount : TessHideHooks {
  int faceBegin = 0, faceEnd = 0, edgeBegin = 0, edgeEnd = 0;
  void hide_face_begin(const EntRecord&) override { ++faceBegin; }
  void hide_face_end() override { ++faceEnd; }
  void hide_edge_begin(const EntRecord&) override { ++edgeBegin; }
  void hide_edge_end() override { ++edgeEnd; }
};

// Records the polygon, then raises the break as the break key would.
void RecordThenBreak(PipeCtx& c, const EntRecord& poly, const EntRecord& normals, uint8_t solid, uint8_t curved,
                     uint8_t normalsPresent, const mat4* transform) {
  TessRecorder::Record(c, poly, normals, solid, curved, normalsPresent, transform);
  Interrupted(c) = 1;
}

TEST_F(TessShapesTest, ABreakEndsAPatchEarlyWithItsHiddenLineBracketClosed) {
  BracketCount hooks;
  SetHideHooks(&hooks);
  TessRecorder r;
  PipeCtx c = r.Context();
  HiddenCollect(c) = 1;
  mat4 m;
  setident(m);
  poly3_ent(c, Patch(4, 4), m, &RecordThenBreak, 0);
  SetHideHooks(nullptr);
  EXPECT_LT(r.calls.size(), 32u);
  EXPECT_FALSE(r.calls.empty());
  EXPECT_EQ(hooks.faceBegin, 1);
  EXPECT_EQ(hooks.faceEnd, 1);
}

TEST_F(TessShapesTest, CurvesBracketEachWallAndEachSegmentForTheHiddenLineEngine) {
  BracketCount hooks;
  SetHideHooks(&hooks);
  TessRecorder r;
  PipeCtx c = r.Context();
  HiddenCollect(c) = 1;
  r.Run(c, CtrlCurve(kEntBezier, {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}));
  r.Run(c, PointCurve({{0, 0, 0}, {4, 0, 1}, {5, 3, 2}, {2, 5, 1}, {-1, 3, 0}}, kPointCurveClosed, 10));
  SetHideHooks(nullptr);
  EXPECT_EQ(hooks.faceBegin, 20);
  EXPECT_EQ(hooks.faceEnd, 20);
  EXPECT_EQ(hooks.edgeBegin, 5);
  EXPECT_EQ(hooks.edgeEnd, 5);
}

// ---- control-point curves ----------------------------------------------------------------------

TEST_F(TessShapesTest, ABezierCurvesWallsFollowTheRoundedCurveFactor) {
  const std::vector<point> pts{{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}};
  struct Case {
    double factor;
    size_t quads;
  } cases[] = {{1, 20}, {0.5, 20}, {2.4, 40}, {0, 20}, {-3, 20}};
  for (const Case& k : cases) {
    TessRecorder r;
    PipeCtx c = r.Context();
    CurveFactor(c) = k.factor;
    r.Run(c, CtrlCurve(kEntBezier, pts));
    ASSERT_EQ(r.calls.size(), k.quads) << k.factor;
    for (const TessCall& t : r.calls) {
      EXPECT_EQ(t.Count(), 4);
      EXPECT_EQ(t.VisibleEdges(), 4);
      EXPECT_EQ(t.solid, 1);
      EXPECT_EQ(t.Vertex(0).z, 2);
      EXPECT_EQ(t.Vertex(2).z, 5);
    }
    // Each wall runs from the curve's next point back to its previous one.
    EXPECT_TRUE(Near(r.calls.front().Vertex(1), point{0, 0, 2}));
    EXPECT_TRUE(Near(r.calls.back().Vertex(0), point{4, 0, 2}));
    EXPECT_TRUE(Near(r.calls[0].Vertex(0), point{bezier_pt(pts.data(), 4, 1.0 / k.quads).x,
                                                  bezier_pt(pts.data(), 4, 1.0 / k.quads).y, 2}));
  }
}

TEST_F(TessShapesTest, ABSplineOfOrderFourOnFourPointsIsTheBezierCurveIn25Walls) {
  const std::vector<point> pts{{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}};
  TessRecorder r;
  r.Run(CtrlCurve(kEntBSpline, pts));
  ASSERT_EQ(r.calls.size(), 25u);
  for (size_t i = 0; i + 1 < r.calls.size(); ++i) {
    const point p = bezier_pt(pts.data(), 4, (i + 1) / 25.0);
    EXPECT_TRUE(Near(r.calls[i].Vertex(0), point{p.x, p.y, 2})) << i;
  }
  EXPECT_TRUE(Near(r.calls.back().Vertex(0), point{4, 0, 2}));
  // A damaged count reads no further than the record's twenty points.
  EntRecord e = CtrlCurve(kEntBezier, pts);
  e.curve.npts = 1000;
  TessRecorder wide;
  wide.Run(e);
  EXPECT_EQ(wide.calls.size(), 20u);
}

// ---- point-list curves --------------------------------------------------------------------------

TEST_F(TessShapesTest, AClosedPointCurveIsOneOutlinePerSegmentThroughItsPoints) {
  const std::vector<point> pts{{0, 0, 0}, {4, 0, 1}, {5, 3, 2}, {2, 5, 1}, {-1, 3, 0}};
  TessRecorder r;
  r.Run(PointCurve(pts, kPointCurveClosed, 10));
  ASSERT_EQ(r.calls.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    const TessCall& t = r.calls[i];
    EXPECT_EQ(t.Count(), 10);
    EXPECT_EQ(t.Open(), 1);
    EXPECT_EQ(t.Role(), kPolyRoleOutline);
    EXPECT_EQ(t.solid, 0);
    EXPECT_TRUE(Near(t.Vertex(0), pts[i]));
    EXPECT_TRUE(Near(t.Vertex(10), pts[(i + 1) % 5]));
  }
  // The curve is smooth at every point: the segments meet with one tangent.
  for (size_t i = 0; i < 5; ++i) {
    const TessCall& a = r.calls[i];
    const TessCall& b = r.calls[(i + 1) % 5];
    const point in{a.Vertex(10).x - a.Vertex(9).x, a.Vertex(10).y - a.Vertex(9).y, a.Vertex(10).z - a.Vertex(9).z};
    const point out{b.Vertex(1).x - b.Vertex(0).x, b.Vertex(1).y - b.Vertex(0).y, b.Vertex(1).z - b.Vertex(0).z};
    const double cosine = Dot(in, out) / std::sqrt(Dot(in, in) * Dot(out, out));
    EXPECT_GT(cosine, 0.99) << i;
  }
}

TEST_F(TessShapesTest, PointCurveCountsOutsideTheirRangeAreHeldAndShortOpenCurvesStayInside) {
  const std::vector<point> four{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}};
  struct Case {
    const char* name;
    std::vector<point> pts;
    int32_t type;
    int32_t steps;
    size_t outlines;
    int32_t count;
  } cases[] = {
      {"open, four points", four, kPointCurveOpen, 10, 3, 10},
      {"handles, four points", four, kPointCurveHandles, 6, 3, 6},
      {"steps of 300 count as 255", four, kPointCurveOpen, 300, 3, 255},
      {"steps of 0 count as 1", four, kPointCurveOpen, 0, 3, 1},
      {"two points: one straight edge", {{0, 0, 0}, {3, 4, 0}}, kPointCurveOpen, 10, 1, 1},
      {"one point: nothing", {{1, 1, 1}}, kPointCurveOpen, 10, 0, 0},
      {"no point: nothing", {}, kPointCurveHandles, 10, 0, 0},
      {"an unknown type: nothing", four, 7, 10, 0, 0},
  };
  for (const Case& k : cases) {
    TessRecorder r;
    r.Run(PointCurve(k.pts, k.type, k.steps));
    ASSERT_EQ(r.calls.size(), k.outlines) << k.name;
    for (const TessCall& t : r.calls) EXPECT_EQ(t.Count(), k.count) << k.name;
    if (!r.calls.empty()) {
      EXPECT_TRUE(Near(r.calls.front().Vertex(0), k.pts.front())) << k.name;
      EXPECT_TRUE(Near(r.calls.back().Vertex(r.calls.back().Count()), k.pts.back())) << k.name;
    }
  }
}

TEST_F(TessShapesTest, TheSharedCubicPassesThroughItsPointsAndWraps) {
  const point pts[5] = {{0, 0, 0}, {1, 3, 0}, {2, 1, 1}, {4, 4, 0}, {5, 0, 2}};
  EXPECT_TRUE(Near(lagrange4(pts, 5, 2, 0), pts[1]));
  EXPECT_TRUE(Near(lagrange4(pts, 5, 2, 1), pts[2]));
  EXPECT_TRUE(Near(lagrange4(pts, 5, 2, -1), pts[0]));
  EXPECT_TRUE(Near(lagrange4(pts, 5, 5, 1), pts[0]));  // point 6 is point 1
  EXPECT_TRUE(Near(lagrange4(pts, 5, 1, -1), pts[4]));  // point 0 is point 5
  EXPECT_TRUE(Near(hermite_point(pts[0], pts[1], pts[2], pts[3], 0), pts[0]));
  EXPECT_TRUE(Near(hermite_point(pts[0], pts[1], pts[2], pts[3], 1), pts[1]));
  // Coincident neighbours give no direction rather than a division by zero.
  const KnotTangentPair t = knot_tangents(pts[0], pts[1], pts[0], 1.0);
  EXPECT_TRUE(Near(t.in, point{0, 0, 0}));
  EXPECT_TRUE(std::isfinite(t.out.x));
}

// ---- surfaces of revolution ---------------------------------------------------------------------

TEST_F(TessShapesTest, ARevolvedProfileGivesDiscsOfTrianglesAtTheAxisAndQuadsBetween) {
  TessRecorder r;
  r.Run(Revolution({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}}, 0, 0, 2 * kShapesPi, 36));
  ASSERT_EQ(r.calls.size(), 108u);
  for (size_t i = 0; i < r.calls.size(); ++i) {
    const TessCall& t = r.calls[i];
    EXPECT_EQ(t.Count(), i < 36 || i >= 72 ? 3 : 4) << i;
    EXPECT_EQ(t.VisibleEdges(), t.Count());
    EXPECT_EQ(t.curved, 1);
    EXPECT_EQ(t.solid, 0) << "an open profile";
  }
  // The last facet of a full turn closes on the first one's points.
  EXPECT_TRUE(Near(r.calls[71].Vertex(2), r.calls[36].Vertex(1)));
  EXPECT_TRUE(Near(r.calls[36].Vertex(0), point{1, 0, 0}));
}

TEST_F(TessShapesTest, ClosureModesAddTheClosingSegmentOrTheAxisSegments) {
  const std::vector<point> profile{{1, 0, 0}, {2, 0, 0}, {2, 1, 0}};
  struct Case {
    int32_t mode;
    size_t faces;
    uint8_t solid;
  } cases[] = {{0, 2 * 8, 0}, {1, 3 * 8, 1}, {2, 4 * 8, 1}};
  for (const Case& k : cases) {
    TessRecorder r;
    r.Run(Revolution(profile, k.mode, 0, 2 * kShapesPi, 8));
    ASSERT_EQ(r.calls.size(), k.faces) << k.mode;
    for (const TessCall& t : r.calls) EXPECT_EQ(t.solid, k.solid) << k.mode;
  }
}

TEST_F(TessShapesTest, APartialSweepEndsOnItsEndAngleAndBulgesAreCutIntoChords) {
  TessRecorder r;
  // A quarter turn of 36 divisions: 9 steps, the last ending on the end
  // angle; a sweep shorter than one step is one face to its end.
  r.Run(Revolution({{1, 0, 0}, {1, 1, 0}}, 0, 0, kShapesPi / 2, 36));
  ASSERT_EQ(r.calls.size(), 9u);
  EXPECT_TRUE(Near(r.calls.back().Vertex(2), point{0, 1, 1}));
  TessRecorder narrow;
  narrow.Run(Revolution({{1, 0, 0}, {1, 1, 0}}, 0, 0.05, 0.1, 36));
  ASSERT_EQ(narrow.calls.size(), 1u);
  EXPECT_TRUE(Near(narrow.calls[0].Vertex(2), point{std::cos(0.1), std::sin(0.1), 1}));
  // A half circle of the profile (bulge 1) with an arc division of 8 is
  // four chords, each swept in 4 steps of a full turn.
  TessRecorder round;
  round.Run(Revolution({{1, 0, 0}, {1, 2, 0}}, 0, 0, 2 * kShapesPi, 4, {1.0}));
  EXPECT_EQ(round.calls.size(), 16u);
  // An end angle below the start sweeps on round to it, in bounded steps.
  TessRecorder wrapped;
  wrapped.Run(Revolution({{1, 0, 0}, {1, 1, 0}}, 0, 1.0, 0.5, 36));
  EXPECT_EQ(wrapped.calls.size(), 34u);
  // A segment on the axis and a division count of 0 (three divisions).
  TessRecorder axis;
  axis.Run(Revolution({{0, 0, 0}, {0, 2, 0}, {1, 2, 0}}, 0, 0, 2 * kShapesPi, 0));
  EXPECT_EQ(axis.calls.size(), 3u);
}

TEST_F(TessShapesTest, DispatchSendsBoxesToTheCulledVariantOnlyDuringViewDependentTessellation) {
  const EntRecord box = Box({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  mat4 rx, ry, view;
  setrotate(rx, 0.5, 0);
  setrotate(ry, 0.7, 1);
  matmmat(rx, ry, view);
  SetCullBackFaces(true);
  for (uint8_t vd : {0, 1}) {
    ViewDependentTess = vd;
    TessRecorder r;
    PipeCtx c = r.Context();
    r.Run(c, box, view);
    EXPECT_EQ(r.calls.size(), vd ? 3u : 6u);
  }
  ViewDependentTess = 1;
  SetCullBackFaces(false);
  TessRecorder r;
  PipeCtx c = r.Context();
  r.Run(c, box, view);
  EXPECT_EQ(r.calls.size(), 6u);
}

// ---- damaged records ----------------------------------------------------------------------------

TEST_F(TessShapesTest, DamagedShapesYieldNothingAndLoopingProfilesEnd) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<EntRecord> bad;
  bad.push_back(Box({0, 0, 0}, {1, 0, 0}, {0, nan, 0}, {0, 0, 1}));
  bad.push_back(CtrlCurve(kEntBezier, {{0, 0, 0}, {1, nan, 0}, {3, 2, 0}}));
  EntRecord high = CtrlCurve(kEntBSpline, {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}});
  high.curve.z2 = std::numeric_limits<double>::infinity();
  bad.push_back(high);
  bad.push_back(PointCurve({{0, 0, 0}, {1, 1, nan}, {2, 0, 0}}, kPointCurveOpen, 10));
  EntRecord tense = PointCurve({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, kPointCurveOpen, 10);
  tense.spline.tension = nan;
  bad.push_back(tense);
  bad.push_back(Revolution({{1, 0, 0}, {1, 1, 0}}, 0, nan, 1, 36));
  bad.push_back(Revolution({{1, 0, 0}, {1, 1, 0}}, 0, 0, 1, 1 << 30));
  for (size_t i = 0; i < bad.size(); ++i) {
    TessRecorder r;
    r.Run(bad[i]);
    EXPECT_TRUE(r.calls.empty()) << i;
  }
  // A profile whose last vertex links back to its second ends after one
  // walk round the chain.
  EntRecord looped = Revolution({{1, 0, 0}, {2, 1, 0}, {2, 2, 0}, {1, 3, 0}}, 0, 0, 2 * kShapesPi, 6);
  const lgl_addr first = looped.rev.vfirst, last = looped.rev.vlast;
  PvertRecord head, tail;
  ASSERT_TRUE(polyvert_get(head, first, first));
  ASSERT_TRUE(polyvert_get(tail, last, first));
  tail.next = head.next;
  polyvert_write(tail, false);
  TessRecorder r;
  r.Run(looped);
  EXPECT_LE(r.calls.size(), 4u * 6u);
  EXPECT_GE(r.calls.size(), 3u * 6u);
}

// ---- normals of the round solids -------------------------------------------------------------

TEST_F(TessShapesTest, EachNormalOfACylinderSphereOrTorusBelongsToItsVertexMirroredOrNot) {
  EntRecord cyl;
  ent_init(cyl, kEntCylinder);
  EntCylinder cy{};
  cy.divs = 12;
  cy.radius = 4;
  cy.height = 6;
  cy.endang = 2 * kShapesPi;
  cy.closed = 1;
  cyl.cyl = cy;
  EntRecord ball;
  ent_init(ball, kEntSphere);
  EntSphere sp{};
  sp.divs1 = sp.divs2 = 12;
  sp.radius = 5;
  sp.startang2 = 1.5 * kShapesPi;
  sp.endang1 = 2 * kShapesPi;
  sp.endang2 = 2.5 * kShapesPi;
  ball.sphere = sp;
  EntRecord ring;
  ent_init(ring, kEntTorus);
  EntTorus to{};
  to.divs1 = to.divs2 = 12;
  to.radius1 = 10;
  to.radius2 = 2;
  to.endang1 = to.endang2 = 2 * kShapesPi;
  to.closed = 1;
  ring.torus = to;
  mat4 mirror;
  setscale(mirror, 1, 1, -1);
  for (bool mirrored : {false, true}) {
    for (EntRecord* e : {&cyl, &ball, &ring}) {
      if (mirrored) e->matrix = mirror;
      TessRecorder r;
      r.Run(*e, 1);
      ASSERT_FALSE(r.calls.empty());
      for (const TessCall& t : r.calls) {
        ASSERT_EQ(t.normalsPresent, 1);
        ASSERT_EQ(int32_t{t.normals.poly.nverts}, t.Count());
        for (int32_t i = 0; i < t.Count(); ++i) {
          const point v = t.Vertex(i), n = t.normals.poly.verts[i];
          point want = v;
          if (e->kind == kEntCylinder) {
            const bool cap = t.curved == 0;
            want = cap ? point{0, 0, v.z > 0 ? 6.0 : -6.0} : point{v.x, v.y, 0};
          } else if (e->kind == kEntTorus) {
            const double len = std::hypot(v.x, v.y);
            want = point{v.x - 10 * v.x / len, v.y - 10 * v.y / len, v.z};
          }
          EXPECT_TRUE(Near(n, want)) << int(e->kind) << (mirrored ? " mirrored" : "") << " vertex " << i;
        }
      }
    }
  }
}

// ---- the polygon record ------------------------------------------------------------------------

TEST_F(TessShapesTest, EveryPolygonIsMadeForItsSourceAsEntInitInAndThePropertyCopyMakeIt) {
  // The fixed part of the record is kept between entities: a change of the
  // current properties or of the source's space in between must not show.
  EntRecord box = Box({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  box.color = 3;
  box.weight = 2;
  for (int round = 0; round < 2; ++round) {
    if (round == 1) {
      StateRec.props.color = 9;
      StateRec.props.material = 7;
      StateRec.props.factor = 3.5;
      box.color = 12;
      box.material = 4;
    }
    EntRecord want;
    EntInitIn(AddrSpaceFromId(box.space), want, kEntPolygon, 0);
    ent_props_copy(box, want);
    TessRecorder r;
    r.Run(box);
    ASSERT_FALSE(r.calls.empty());
    for (const TessCall& t : r.calls) {
      // Byte by byte: the record is packed. The header words in between
      // carry the polygon's role.
      const auto* got = reinterpret_cast<const unsigned char*>(&t.poly);
      const auto* made = reinterpret_cast<const unsigned char*>(&want);
      const size_t words = offsetof(EntRecord, extra), after = offsetof(EntRecord, ssbits);
      EXPECT_EQ(std::memcmp(got, made, words), 0) << round;
      EXPECT_EQ(std::memcmp(got + after, made + after, kEntHeaderSize - after), 0) << round;
      EXPECT_EQ(t.Role(), kPolyRoleFace);
      EXPECT_EQ(t.poly.poly.closed, want.poly.closed);
      const lgl_addr firstVoid = t.poly.poly.voidfirst, lastVoid = t.poly.poly.voidlast;
      EXPECT_TRUE(isnil(firstVoid) && isnil(lastVoid));
    }
  }
}

}  // namespace
}  // namespace krvn
