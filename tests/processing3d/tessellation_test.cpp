#include "processing3d/tessellation/poly3_ent.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/extents.h"
#include "database/export_registry.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/settings_defaults.h"
#include "database/stored_entity.h"
#include "database/symbol_table.h"
#include "processing3d/tessellation/tess_contract.h"
#include "processing3d/tessellation/tessellators.h"
#include "commands/drawing_context.h"
#include "shell/drawform.h"
#include "support/drawing_test.h"
#include "support/tess_recorder.h"

namespace krvn {
namespace {

using test::TessCall;
using test::TessRecorder;

constexpr double kPi = 3.14159265358979323846;
constexpr double kTol = 1e-9;

mat4 Ident() {
  mat4 m;
  setident(m);
  return m;
}

class TessellationTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    layer = UseLayer().addr;
  }

  static EntRecord Line2D(point a, point b) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = a;
    e.line.p2 = b;
    e.pen = 0;
    return e;
  }
  static EntRecord Cylinder(int32_t divs, double start, double end, bool closed, double r = 10, double h = 20) {
    EntRecord e;
    ent_init(e, kEntCylinder);
    EntCylinder c{};
    c.divs = divs;
    c.radius = r;
    c.height = h;
    c.startang = start;
    c.endang = end;
    c.closed = closed ? 1 : 0;
    e.cyl = c;
    return e;
  }
  static EntRecord Sphere(int32_t d1, int32_t d2) {
    EntRecord e;
    ent_init(e, kEntSphere);
    EntSphere s{};
    s.divs1 = d1;
    s.divs2 = d2;
    s.radius = 5;
    s.startang1 = 0;
    s.startang2 = 1.5 * kPi;
    s.endang1 = 2 * kPi;
    s.endang2 = 2.5 * kPi;
    e.sphere = s;
    return e;
  }
  static EntRecord Torus(int32_t d1, int32_t d2, double tubeEnd = 2 * kPi) {
    EntRecord e;
    ent_init(e, kEntTorus);
    EntTorus t{};
    t.divs1 = d1;
    t.divs2 = d2;
    t.radius1 = 10;
    t.radius2 = 2;
    t.endang1 = 2 * kPi;
    t.endang2 = tubeEnd;
    t.closed = 1;
    e.torus = t;
    return e;
  }

  lgl_addr layer{-1, 0};
};

// ---- 2D and 3D lines, arcs, circles, ellipses ------------------------------------------------

TEST_F(TessellationTest, ALineWithHeightIsOneWallFaceAndWithoutHeightOneOutline) {
  TessRecorder wall;
  wall.Run(Line2D({0, 0, 0}, {100, 0, 96}));
  ASSERT_EQ(wall.calls.size(), 1u);
  const TessCall& f = wall.calls[0];
  EXPECT_EQ(f.Role(), kPolyRoleFace);
  EXPECT_EQ(f.Count(), 4);
  EXPECT_EQ(f.VisibleEdges(), 4);
  EXPECT_NEAR(f.Vertex(1).x, 100, kTol);
  EXPECT_NEAR(f.Vertex(1).z, 0, kTol);
  EXPECT_NEAR(f.Vertex(2).z, 96, kTol);
  EXPECT_EQ(f.solid + f.curved + f.normalsPresent, 0);

  TessRecorder flat;
  flat.Run(Line2D({0, 0, 5}, {100, 0, 5}));
  ASSERT_EQ(flat.calls.size(), 1u);
  const TessCall& o = flat.calls[0];
  EXPECT_EQ(o.Role(), kPolyRoleOutline);
  EXPECT_EQ(o.Open(), 1);
  EXPECT_EQ(o.Count(), 2);
  EXPECT_NEAR(o.Vertex(2).x, 0, kTol);  // A, B, A

  TessRecorder hidden;
  PipeCtx c = hidden.Context();
  HiddenCollect(c) = 1;
  hidden.Run(c, Line2D({0, 0, 5}, {100, 0, 5}));
  ASSERT_EQ(hidden.calls.size(), 1u);
  EXPECT_EQ(hidden.calls[0].Count(), 1);
}

TEST_F(TessellationTest, APenOneLineYieldsNothingUnlessPenOneLinesIsOn) {
  EntRecord e = Line2D({0, 0, 0}, {10, 0, 0});
  e.pen = 1;
  TessRecorder off;
  PipeCtx c = off.Context();
  PenOneLines(c) = 0;
  off.Run(c, e);
  EXPECT_TRUE(off.calls.empty());
  TessRecorder on;
  PipeCtx d = on.Context();
  PenOneLines(d) = 1;
  on.Run(d, e);
  EXPECT_EQ(on.calls.size(), 1u);
}

TEST_F(TessellationTest, KindsWithoutSurfacesAndKindsOutOfRangeYieldNothing) {
  for (int32_t kind : {0, 5, 7, 10, 15, 27, 28, 29, 46, 200}) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.kind = static_cast<uint8_t>(kind);
    TessRecorder r;
    r.Run(e);
    EXPECT_TRUE(r.calls.empty()) << kind;
  }
}

TEST_F(TessellationTest, A3DLineIsOneOpenEdgeThatIgnoresItsOwnMatrix) {
  EntRecord e;
  ent_init(e, kEntLine3D);
  e.line.p1 = point{1, 2, 3};
  e.line.p2 = point{4, 5, 6};
  mat4 m;
  settran(m, 100, 0, 0);
  e.matrix = m;
  TessRecorder r;
  r.Run(e);
  ASSERT_EQ(r.calls.size(), 1u);
  EXPECT_EQ(r.calls[0].Count(), 1);
  EXPECT_EQ(r.calls[0].Open(), 1);
  EXPECT_NEAR(r.calls[0].Placed(1).x, 4, kTol);
}

TEST_F(TessellationTest, AQuarterArcIsAnOpenChainEndingExactlyAtItsEndAngle) {
  EntRecord e;
  ent_init(e, kEntArc);
  e.circle.centre = point{10, 20, 0};
  e.circle.radius = 5;
  e.circle.startang = 0;
  e.circle.endang = kPi / 2;
  e.circle.z1 = e.circle.z2 = 3;
  TessRecorder r;
  PipeCtx c = r.Context();
  Divisions(c) = 36;
  r.Run(c, e);
  ASSERT_EQ(r.calls.size(), 1u);
  const TessCall& a = r.calls[0];
  EXPECT_EQ(a.Role(), kPolyRoleOutline);
  EXPECT_EQ(a.Open(), 1);
  EXPECT_EQ(a.Count(), 9);  // ten vertices, nine edges
  const point end = a.Placed(9);
  EXPECT_NEAR(end.x, 10, kTol);
  EXPECT_NEAR(end.y, 25, kTol);
  EXPECT_NEAR(end.z, 3, kTol);
}

TEST_F(TessellationTest, AFlatCircleIsAFilledDiscOnlyForTheSolidHiddenLineMode) {
  EntRecord e;
  ent_init(e, kEntCircle);
  e.circle.radius = 5;
  e.circle.startang = 0;
  e.circle.endang = 2 * kPi;
  struct Case {
    uint8_t solidCircles;
    int32_t role;
  } cases[] = {{1, kPolyRoleFace}, {0, kPolyRoleOutline}};
  for (const Case& k : cases) {
    TessRecorder r;
    PipeCtx c = r.Context();
    Divisions(c) = 24;
    HiddenCollect(c) = 1;
    SolidCircles(c) = k.solidCircles;
    r.Run(c, e);
    ASSERT_EQ(r.calls.size(), 1u);
    const TessCall& t = r.calls[0];
    EXPECT_EQ(t.Role(), k.role);
    EXPECT_EQ(t.Open(), 0);
    EXPECT_EQ(t.Count(), 25);
    EXPECT_NEAR(t.Vertex(24).x, t.Vertex(0).x, kTol);
    EXPECT_NEAR(t.Vertex(24).y, t.Vertex(0).y, 1e-12);
  }
}

TEST_F(TessellationTest, ACircleWithHeightIsAnOpenCylinderOfTheCurveFactorsDivisions) {
  EntRecord e;
  ent_init(e, kEntCircle);
  e.circle.radius = 5;
  e.circle.endang = 2 * kPi;
  e.circle.z1 = 0;
  e.circle.z2 = 10;
  struct Case {
    uint8_t drawingDivisions;
    size_t facets;
  } cases[] = {{0, 24}, {1, 12}};
  for (const Case& k : cases) {
    TessRecorder r;
    PipeCtx c = r.Context();
    Divisions(c) = 12;
    CurveFactor(c) = 2;
    UseDrawingDivisions(c) = k.drawingDivisions;
    r.Run(c, e);
    EXPECT_EQ(r.calls.size(), k.facets);
    EXPECT_EQ(r.CountCurved(1), static_cast<int32_t>(k.facets));
  }
}

TEST_F(TessellationTest, AnEllipseWithHeightInTheSolidModeIsAClosedCylinderOf32Facets) {
  EntRecord e;
  ent_init(e, kEntEllipse);
  e.ellipse.xrad = 10;
  e.ellipse.yrad = 5;
  e.ellipse.endang = 2 * kPi;
  e.ellipse.z2 = 4;
  TessRecorder r;
  PipeCtx c = r.Context();
  HiddenCollect(c) = 1;
  SolidEllipses(c) = 1;
  r.Run(c, e);
  EXPECT_EQ(r.CountCurved(1), 32);
  EXPECT_EQ(r.CountCurved(0), 2);
  double maxY = 0;
  for (const TessCall& t : r.calls)
    for (int32_t i = 0; i < t.Count(); ++i) maxY = std::max(maxY, t.Placed(i).y);
  EXPECT_NEAR(maxY, 5, 1e-6);
}

// ---- swept solids ---------------------------------------------------------------------------

TEST_F(TessellationTest, AClosedCylinderHasItsFacetsCapsAndForAPartialSweepAChordFace) {
  struct Case {
    double end;
    int32_t facets;
    int32_t capPoints;
    int32_t chords;
  } cases[] = {{2 * kPi, 36, 37, 0}, {kPi, 18, 19, 1}};
  for (const Case& k : cases) {
    TessRecorder r;
    r.Run(Cylinder(36, 0, k.end, true));
    int32_t facets = 0, caps = 0, chords = 0;
    for (const TessCall& t : r.calls) {
      EXPECT_EQ(t.Role(), kPolyRoleFace);
      EXPECT_EQ(t.solid, 1);
      if (t.curved) {
        ++facets;
      } else if (t.Count() == k.capPoints) {
        ++caps;
        EXPECT_EQ(t.VisibleEdges(), 0);
      } else if (t.Count() == 4) {
        ++chords;
        EXPECT_EQ(t.VisibleEdges(), 4);
      }
    }
    EXPECT_EQ(facets, k.facets) << k.end;
    EXPECT_EQ(caps, 2) << k.end;
    EXPECT_EQ(chords, k.chords) << k.end;
  }
}

TEST_F(TessellationTest, AnOpenCylinderDrawsEveryGeneratorOnce) {
  TessRecorder r;
  r.Run(Cylinder(8, 0, kPi, false));
  ASSERT_EQ(r.calls.size(), 4u);
  for (size_t i = 0; i < r.calls.size(); ++i) {
    EXPECT_EQ(r.calls[i].Edge(3), 1);
    EXPECT_EQ(r.calls[i].Edge(1), i + 1 == r.calls.size() ? 1 : 0);
  }
}

TEST_F(TessellationTest, TheCapsOfAFineCylinderStillCloseTheSolid) {
  // A ring of 128 points used to end the caps a third of the way round.
  TessRecorder r;
  r.Run(Cylinder(300, 0, 2 * kPi, true));
  int32_t caps = 0;
  for (const TessCall& t : r.calls) {
    if (t.curved) continue;
    ++caps;
    ASSERT_EQ(t.Count(), 256);
    const point first = t.Vertex(0), last = t.Vertex(255);
    EXPECT_NEAR(first.x, last.x, 1e-6);
    EXPECT_NEAR(first.y, last.y, 1e-6);
  }
  EXPECT_EQ(caps, 2);
  EXPECT_EQ(r.CountCurved(1), 255);
}

TEST_F(TessellationTest, ADivisionCountOfZeroOrBelowTakesThree) {
  for (int32_t divs : {0, -5}) {
    TessRecorder cyl;
    cyl.Run(Cylinder(divs, 0, 2 * kPi, false));
    EXPECT_EQ(cyl.calls.size(), 3u) << divs;
    TessRecorder ring;
    ring.Run(Torus(divs, divs));
    EXPECT_EQ(ring.calls.size(), 9u) << divs;
  }
}

TEST_F(TessellationTest, AMirroredCylindersFacesStayOutward) {
  for (const bool mirrored : {false, true}) {
    EntRecord e = Cylinder(12, 0, 2 * kPi, true);
    mat4 m;
    setscale(m, mirrored ? -1 : 1, 1, 1);
    e.matrix = m;
    TessRecorder r;
    r.Run(e);
    ASSERT_FALSE(r.calls.empty());
    for (const TessCall& t : r.calls) {
      const point n = t.NewellNormal(true), g = t.Centroid(true);
      // Outward: away from the axis for the sides, away from mid-height
      // for the caps.
      const double out = t.curved ? n.x * g.x + n.y * g.y : n.z * (g.z - 10);
      EXPECT_GT(out, 0) << mirrored;
    }
  }
}

TEST_F(TessellationTest, ConesAndTruncatedConesCloseWithCapsAndFillNormalsWhenAsked) {
  EntRecord cone;
  ent_init(cone, kEntCone);
  EntCone co{};
  co.divs = 12;
  co.radius = 5;
  co.apex = point{1, 0, 10};
  co.endang = kPi;
  co.closed = 1;
  cone.cone = co;
  TessRecorder r;
  r.Run(cone, 1);
  ASSERT_GE(r.calls.size(), 8u);
  const TessCall& first = r.calls[0];
  EXPECT_EQ(first.Count(), 3);
  EXPECT_EQ(first.normalsPresent, 1);
  const point apexNormal = first.normals.poly.verts[2];
  EXPECT_NEAR(apexNormal.x, 1, kTol);
  EXPECT_NEAR(apexNormal.z, 10, kTol);
  EXPECT_EQ(r.CountCurved(0), 2);  // the base cap and the closing triangle

  // A truncated cone of equal radii is the cylinder of its height.
  EntRecord tc;
  ent_init(tc, kEntTruncCone);
  EntTruncCone t{};
  t.divs = 12;
  t.topcentre = point{0, 0, 20};
  t.radius1 = t.radius2 = 10;
  t.endang = 2 * kPi;
  t.closed = 1;
  tc.tcone = t;
  TessRecorder a, b;
  a.Run(tc);
  b.Run(Cylinder(12, 0, 2 * kPi, false));
  ASSERT_EQ(a.CountCurved(1), 12);
  ASSERT_EQ(b.calls.size(), 12u);
  for (size_t i = 0; i < 12; ++i)
    for (int32_t v = 0; v < 4; ++v) {
      EXPECT_NEAR(a.calls[i].Vertex(v).x, b.calls[i].Vertex(v).x, 1e-9);
      EXPECT_NEAR(a.calls[i].Vertex(v).z, b.calls[i].Vertex(v).z, 1e-9);
    }
  EXPECT_EQ(a.CountCurved(0), 2);
}

// ---- spheres and tori --------------------------------------------------------------------------

TEST_F(TessellationTest, AFullSphereRunsFromPoleTrianglesThroughQuadBandsToTheNorthFan) {
  TessRecorder r;
  r.Run(Sphere(36, 36));
  // 36 triangles at the south pole, 16 bands of quads, a fan of 36.
  ASSERT_EQ(r.calls.size(), 36u * 18u);
  for (size_t i = 0; i < r.calls.size(); ++i) {
    const TessCall& t = r.calls[i];
    const size_t band = i / 36;
    EXPECT_EQ(t.Count(), band == 0 || band == 17 ? 3 : 4) << i;
    EXPECT_EQ(t.curved, 1);
    if (i % 36 == 35) {
      EXPECT_EQ(t.VisibleEdges(), t.Count()) << i;
    } else if (band == 17) {
      EXPECT_EQ(t.VisibleEdges(), 2) << i;
    }
  }
  // Every facet faces outward.
  for (const TessCall& t : r.calls) {
    const point n = t.NewellNormal(true), g = t.Centroid(true);
    EXPECT_GT(n.x * g.x + n.y * g.y + n.z * g.z, 0);
  }
}

TEST_F(TessellationTest, WithoutAcceptQuadsTheNorthFansRingEdgesAreVisible) {
  TessRecorder r;
  PipeCtx c = r.Context();
  AcceptQuads(c) = 0;
  r.Run(c, Sphere(12, 12));
  for (size_t i = r.calls.size() - 12; i < r.calls.size(); ++i) EXPECT_EQ(r.calls[i].VisibleEdges(), 3);
}

TEST_F(TessellationTest, FineSpheresAndToriKeepEveryFacetOfTheirRings) {
  // Rings of 130 and 129 points used to overflow above 129 and 128 steps.
  TessRecorder ball;
  ball.Run(Sphere(200, 8));
  EXPECT_EQ(ball.calls.size(), 200u * 4u);
  TessRecorder ring;
  ring.Run(Torus(300, 6));
  EXPECT_EQ(ring.calls.size(), 300u * 6u);
}

TEST_F(TessellationTest, TheDrawingsDivisionsGiveATorusItsAxisAndTubeCounts) {
  struct Case {
    int32_t divisions;
    size_t facets;
  } cases[] = {{16, 16u * 8u}, {6, 6u * 4u}};
  for (const Case& k : cases) {
    TessRecorder r;
    PipeCtx c = r.Context();
    UseDrawingDivisions(c) = 1;
    Divisions(c) = k.divisions;
    ContextMinDivisions(c) = 4;
    r.Run(c, Torus(36, 36));
    EXPECT_EQ(r.calls.size(), k.facets) << k.divisions;
  }
}

TEST_F(TessellationTest, AHalfTubeTorusShowsItsOpenEdgesOnce) {
  TessRecorder r;
  r.Run(Torus(8, 8, kPi));
  ASSERT_EQ(r.calls.size(), 8u * 4u);
  // The first band's facets show their lower ring edge, later bands do not.
  int32_t firstBandVisible = 0, laterVisible = 0;
  for (size_t i = 0; i < r.calls.size(); ++i)
    (i < 8 ? firstBandVisible : laterVisible) += r.calls[i].VisibleEdges();
  // Three edges a facet, and the meridian at the start once a band.
  EXPECT_EQ(firstBandVisible, 8 * 3 + 1);
  EXPECT_EQ(laterVisible, 3 * (8 * 2 + 1));
}

// ---- damaged records ---------------------------------------------------------------------------

TEST_F(TessellationTest, DamagedRecordsYieldNothingAndNeverOverrunAPolygon) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<EntRecord> bad;
  bad.push_back(Cylinder(36, 0, 2 * kPi, true, nan));
  bad.push_back(Cylinder(36, 0, inf, true));
  bad.push_back(Cylinder(36, 0, 1e300, true));
  EntRecord ball = Sphere(36, 36);
  ball.sphere.radius = inf;
  bad.push_back(ball);
  ball = Sphere(1000000000, 36);
  bad.push_back(ball);
  EntRecord ring = Torus(36, 36);
  ring.torus.endang2 = nan;
  bad.push_back(ring);
  EntRecord arc;
  ent_init(arc, kEntArc3D);
  arc.arc3d.radius = 1;
  arc.arc3d.endang = nan;
  bad.push_back(arc);
  EntRecord el;
  ent_init(el, kEntEllipse);
  el.ellipse.xrad = 0;
  el.ellipse.yrad = 1;
  el.ellipse.endang = 2 * kPi;
  bad.push_back(el);
  EntRecord placed = Cylinder(36, 0, 2 * kPi, true);
  mat4 m = Ident();
  m.m[3][0] = nan;
  placed.matrix = m;
  bad.push_back(placed);
  for (size_t i = 0; i < bad.size(); ++i) {
    TessRecorder r;
    r.Run(bad[i]);
    EXPECT_TRUE(r.calls.empty()) << i;
  }
  // A 3D circle of a huge count keeps to 256 vertices.
  EntRecord fine;
  ent_init(fine, kEntArc3D);
  fine.arc3d.divs = 50000;
  fine.arc3d.radius = 1;
  fine.arc3d.endang = 2 * kPi;
  TessRecorder r;
  r.Run(fine);
  ASSERT_EQ(r.calls.size(), 1u);
  EXPECT_EQ(r.calls[0].Count(), 256);
}

// ---- the facing classification and the view-dependent variants -----------------------------

TEST_F(TessellationTest, FacingClassesFollowTheTransformedTurnAndItsSize) {
  SetSvViewMode(0);
  const mat4 I = Ident();
  struct Case {
    double size;
    bool negate;
    int32_t cls;
  } cases[] = {{1, false, -2}, {0.5, false, -1}, {0.3, false, 0}, {1, true, 2}, {0.5, true, 1}};
  for (const Case& k : cases) {
    // A counter-clockwise turn seen from +z: n.z = size * size.
    const point p{0, 0, 0}, q{k.size, 0, 0}, r{0, k.size, 0};
    EXPECT_EQ(poly_facing(p, q, r, I, k.negate), k.cls) << k.size;
    EXPECT_EQ(poly_notback(p, q, r, I, k.negate), k.cls >= 0);
  }
  EXPECT_EQ(poly_facing({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, I, false), 2);
  SetSvViewMode(4);
  EXPECT_EQ(poly_facing({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, I, false), 0);
  SetSvViewMode(0);
}

class TessVariantTest : public TessellationTest {
 protected:
  void SetUp() override {
    TessellationTest::SetUp();
    SetSvViewMode(0);
    // The cylinder seen from the side: its axis turned into the view plane.
    setrotate(side, kPi / 2, 0);
  }
  void TearDown() override {
    ViewDependentTess = 0;
    SilhouetteEdges = 0;
    TessellationTest::TearDown();
  }
  mat4 side;
};

TEST_F(TessVariantTest, AClosedCylinderInVariantBShowsOnlyTwoSilhouettesAlongItsSide) {
  ViewDependentTess = 1;
  SilhouetteEdges = 1;
  TessRecorder r;
  PipeCtx c = r.Context();
  r.Run(c, Cylinder(36, 0, 2 * kPi, true), side);
  int32_t silhouettes = 0, facets = 0;
  for (const TessCall& t : r.calls) {
    if (t.curved) {
      ++facets;
      EXPECT_EQ(t.Edge(1), 0);
      EXPECT_EQ(t.Edge(3), 0);
    } else if (t.Count() == 3) {
      ++silhouettes;
      EXPECT_EQ(t.solid, 0);
      EXPECT_EQ(t.VisibleEdges(), 1);
      EXPECT_EQ(t.Edge(0), 1);
      EXPECT_NEAR(std::fabs(t.Vertex(1).z - t.Vertex(0).z), 20, kTol);
    }
  }
  EXPECT_EQ(silhouettes, 2);
  EXPECT_GT(facets, 10);
  EXPECT_LT(facets, 26);
}

TEST_F(TessVariantTest, AClosedCylinderInVariantCEmitsTheNearHalfWithItsBoundingEdges) {
  ViewDependentTess = 1;
  SetCullBackFaces(true);
  TessRecorder r;
  PipeCtx c = r.Context();
  r.Run(c, Cylinder(36, 0, 2 * kPi, true), side);
  std::vector<const TessCall*> facets;
  for (const TessCall& t : r.calls)
    if (t.curved) facets.push_back(&t);
  EXPECT_GE(facets.size(), 16u);
  EXPECT_LE(facets.size(), 20u);
  int32_t boundaries = 0;
  for (const TessCall* t : facets) boundaries += t->Edge(1);
  EXPECT_GE(boundaries, 1);
  // A cap is edge-on from the side: both are emitted with their rims.
  EXPECT_EQ(r.CountCurved(0), 2);
}

TEST_F(TessVariantTest, TheDispatchChoosesTheVariantByTheSwitchesAndTheClosedFlag) {
  struct Case {
    uint8_t viewDependent, silhouettes, cull;
    bool closed;
    bool plain;
  } cases[] = {
      {0, 1, 1, true, true},    // outside a hidden-line run
      {1, 0, 1, false, true},   // an open cylinder is never culled
      {1, 0, 1, true, false},   // culled
      {1, 1, 0, false, false},  // silhouettes
  };
  for (const Case& k : cases) {
    ViewDependentTess = k.viewDependent;
    SilhouetteEdges = k.silhouettes;
    SetCullBackFaces(k.cull != 0);
    TessRecorder r;
    PipeCtx c = r.Context();
    r.Run(c, Cylinder(36, 0, 2 * kPi, k.closed), side);
    const size_t plainCount = k.closed ? 38u : 36u;
    EXPECT_EQ(r.calls.size() == plainCount && r.calls[0].Edge(3) == 1 && r.calls[0].Edge(1) == 0, k.plain)
        << int(k.viewDependent) << int(k.silhouettes) << int(k.cull) << k.closed;
  }
}

TEST_F(TessVariantTest, CulledTorusAndConesDropWhatFacesAwayAndSilhouettesComeAsThinPieces) {
  ViewDependentTess = 1;
  SetCullBackFaces(true);
  TessRecorder culled;
  PipeCtx c = culled.Context();
  culled.Run(c, Torus(24, 12), side);
  EXPECT_GT(culled.calls.size(), 24u * 4u);
  EXPECT_LT(culled.calls.size(), 24u * 12u);

  SilhouetteEdges = 1;
  TessRecorder sil;
  PipeCtx d = sil.Context();
  sil.Run(d, Torus(24, 12), side);
  int32_t pieces = 0;
  for (const TessCall& t : sil.calls)
    if (!t.curved) {
      ++pieces;
      EXPECT_EQ(t.VisibleEdges(), 1);
      EXPECT_EQ(t.Edge(2), 1);
    }
  EXPECT_GT(pieces, 0);

  EntRecord cone;
  ent_init(cone, kEntCone);
  EntCone co{};
  co.divs = 24;
  co.radius = 5;
  co.apex = point{0, 0, 10};
  co.endang = 2 * kPi;
  co.closed = 1;
  cone.cone = co;
  TessRecorder coneSil;
  PipeCtx e = coneSil.Context();
  coneSil.Run(e, cone, side);
  int32_t coneSilhouettes = 0;
  for (const TessCall& t : coneSil.calls) coneSilhouettes += t.solid == 0 && !t.curved ? 1 : 0;
  EXPECT_EQ(coneSilhouettes, 2);
}

// ---- instances and switches ---------------------------------------------------------------------

class TessInstanceTest : public TessellationTest {
 protected:
  SymRec Define(const std::string& name) {
    lgl_addr a;
    EXPECT_TRUE(sym_appendCur(a));
    SymRec r;
    sym_mustget(r, a);
    SetSymName(r, name);
    sym_update(r);
    return r;
  }
  void AddToDefinition(SymRec& d, EntRecord e, lgl_addr on) {
    sym_mustget(d, d.addr);
    lgl_addr first = d.entfirst, last = d.entlast, a;
    int32_t count = 0;
    ASSERT_TRUE(WriteNewEntity(&space, e, StateRec.props, on, a, count, nullptr, nullptr, false, last, first, true));
    d.entfirst = first;
    d.entlast = last;
    sym_update(d);
  }
  static EntRecord InstanceOf(const SymRec& d, const mat4& m) {
    EntRecord e;
    ent_init(e, kEntSymbol);
    e.sym.symname.set(SymName(d));
    e.sym.symaddr = d.addr;
    e.matrix = m;
    return e;
  }
  lgl_addr NamedLayer(const std::string& name) {
    LyrRecord r = NewLayer();
    EXPECT_TRUE(SetFullLayerName(r, true, name, false));
    r.on = 1;
    WriteLayerRecord(r, false);
    return r.addr;
  }
  void AddStrAtr(EntRecord& e, const char* name, const std::string& v) {
    AtrRecord a;
    atr_init(a, kAtrString);
    SetAtrName(a, name);
    SetAtrString(a, v);
    ASSERT_TRUE(atr_add2ent(a, e));
  }

  // The context's in_symbol at each callback.
  static void KeepInSymbol(PipeCtx& c, const EntRecord&, const EntRecord&, uint8_t, uint8_t, uint8_t, const mat4*) {
    static_cast<std::vector<int>*>(c.owner)->push_back(c.in_symbol);
  }
};

TEST_F(TessInstanceTest, ASymbolsCylinderIsTessellatedThroughTheInstanceMatrix) {
  const lgl_addr parts = NamedLayer("PARTS");
  SymRec def = Define("PIPE");
  AddToDefinition(def, Cylinder(12, 0, 2 * kPi, false), parts);
  mat4 m;
  settran(m, 1000, 0, 0);
  EntRecord inst = InstanceOf(def, m);
  AddEntity(inst, layer);

  TessRecorder r;
  PipeCtx c = r.Context();
  r.Run(c, inst);
  ASSERT_EQ(r.calls.size(), 12u);
  EXPECT_NEAR(r.calls[0].Placed(0).x, 1010, kTol);
  EXPECT_EQ(c.nest_depth, 0);
  EXPECT_EQ(c.in_symbol, 0);

  // Symbol-layer mode 2: the instance hides the layer by name.
  SetSvSymbolLayerMode(2);
  AddStrAtr(inst, "SYM-LAYER-", "parts");
  TessRecorder hidden;
  hidden.Run(inst);
  EXPECT_TRUE(hidden.calls.empty());
  SetSvSymbolLayerMode(0);
}

TEST_F(TessInstanceTest, TheMembersAfterANestedSymbolStayInsideTheOuterSymbol) {
  SymRec inner = Define("INNER");
  AddToDefinition(inner, Cylinder(3, 0, 2 * kPi, false), layer);
  SymRec outer = Define("OUTER");
  AddToDefinition(outer, InstanceOf(inner, Ident()), layer);
  AddToDefinition(outer, Line2D({0, 0, 0}, {1, 0, 9}), layer);
  EntRecord inst = InstanceOf(outer, Ident());
  AddEntity(inst, layer);
  std::vector<int> inSymbol;
  PipeCtx c;
  pipe_reset(c);
  c.owner = &inSymbol;
  poly3_ent(c, inst, Ident(), &KeepInSymbol, 0);
  ASSERT_EQ(inSymbol.size(), 4u);
  for (int v : inSymbol) EXPECT_EQ(v, 1);
  EXPECT_EQ(c.in_symbol, 0);
}

TEST_F(TessInstanceTest, ADefinitionHoldingItselfEnds) {
  SymRec def = Define("LOOP");
  AddToDefinition(def, Cylinder(3, 0, 2 * kPi, false), layer);
  AddToDefinition(def, InstanceOf(def, Ident()), layer);
  AddToDefinition(def, InstanceOf(def, Ident()), layer);
  EntRecord inst = InstanceOf(def, Ident());
  AddEntity(inst, layer);
  TessRecorder r;
  PipeCtx c = r.Context();
  r.Run(c, inst);
  EXPECT_EQ(r.calls.size(), 3u);
  EXPECT_EQ(c.nest_depth, 0);
}

TEST_F(TessellationTest, TheViewSwitchesTravelWithTheDrawingWindowsViewState) {
  RegisterDrawingContext();
  ViewDependentTess = 1;
  SilhouetteEdges = 1;
  TMDIVars first;
  SaveContext(first);
  ViewDependentTess = 0;
  SilhouetteEdges = 0;
  ASSERT_TRUE(RestoreContext(first));
  EXPECT_EQ(ViewDependentTess, 1);
  EXPECT_EQ(SilhouetteEdges, 1);
  ViewDependentTess = 0;
  SilhouetteEdges = 0;
}

TEST_F(TessellationTest, AResetContextStartsWithTheTessellatorsCountersAtZeroAndQuadsAccepted) {
  PipeCtx c;
  std::memset(static_cast<void*>(&c), 0x5a, sizeof c);
  pipe_init(c);
  EXPECT_EQ(NestDepth(c), 0);
  EXPECT_EQ(NestDepth2(c), 0);
  EXPECT_EQ(HiddenCollect(c), 0);
  EXPECT_EQ(AcceptQuads(c), 1);
}

TEST_F(TessellationTest, Poly3EntIsExportedAndCullBackFacesStartsOn) {
  RegisterTessellationExports();
  ASSERT_NE(FindExport("poly3_ent"), nullptr);
  // A new drawing's settings turn back-face culling on.
  SvApplyDefaults(Sv, Savevar);
  EXPECT_TRUE(CullBackFaces());
}

TEST_F(TessellationTest, TheTessellatorsReversalMatchesTheDatabasesOne) {
  for (int32_t n : {2, 3, 4, 5, 37, 256}) {
    EntRecord a;
    ent_init(a, kEntPolygon);
    a.poly.nverts = n;
    for (int32_t i = 0; i < n; ++i) {
      a.poly.verts[i] = point{double(i), double(i * i), 1};
      a.poly.edgeflags[i] = static_cast<uint8_t>((i * 7 + 3) % 5 < 2 ? 1 : 0);
    }
    EntRecord b = a;
    ent_reverse(a);
    TessReverse(b);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << n;
  }
}

}  // namespace
}  // namespace krvn
