// 3D polygons, slabs and polylines, each tessellated through poly3_ent as a
// consumer does: the plain kinds through the mesh builder, the culled slab
// and the flat or walled polyline by their own walks.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "database/entity_init.h"
#include "database/entity_voids.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "processing3d/tessellation/poly3_ent.h"
#include "processing3d/tessellation/tess_contract.h"
#include "processing3d/tessellation/tessellators.h"
#include "support/drawing_test.h"
#include "support/tess_recorder.h"

namespace krvn {
namespace {

using test::TessCall;
using test::TessRecorder;

constexpr double kPolysPi = 3.14159265358979323846;

bool PolysNear(point a, point b, double tol = 1e-9) {
  return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol && std::fabs(a.z - b.z) < tol;
}

struct PolysHooks : TessHideHooks {
  int faceBegin = 0, faceEnd = 0, edgeBegin = 0, edgeEnd = 0, resets = 0, groupMarks = 0;
  void hide_face_begin(const EntRecord&) override { ++faceBegin; }
  void hide_face_end() override { ++faceEnd; }
  void hide_edge_begin(const EntRecord&) override { ++edgeBegin; }
  void hide_edge_end() override { ++edgeEnd; }
  void hide_face_reset() override { ++resets; }
  void hide_group_mark(const EntRecord&) override { ++groupMarks; }
};

class TessPolygonsTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    layer = UseLayer().addr;
    SetSvViewMode(0);
  }
  void TearDown() override {
    ViewDependentTess = 0;
    SetHideHooks(nullptr);
    DrawingTest::TearDown();
  }

  // A stored polyline through the points (z ignored), a bulge per vertex
  // where given, with the heights and flags asked for.
  EntRecord Polyline(const std::vector<point>& pts, bool closed, double z1, double z2,
                     const std::vector<double>& bulges = {}, uint8_t filled = 0) {
    EntRecord e;
    ent_init(e, kEntPolyline);
    lgl_addr f = NilAddr(), l = NilAddr();
    Chain(pts, bulges, f, l);
    EntPolyline p = e.pline;
    p.vfirst = f;
    p.vlast = l;
    p.closed = closed ? 1 : 0;
    p.z1 = z1;
    p.z2 = z2;
    p.plflag2 = filled;
    e.pline = p;
    AddEntity(e, layer);
    return e;
  }
  static void Chain(const std::vector<point>& pts, const std::vector<double>& bulges, lgl_addr& f, lgl_addr& l) {
    for (size_t i = 0; i < pts.size(); ++i) {
      PvertRecord v;
      polyvert_init(v);
      v.pnt = pts[i];
      if (i < bulges.size() && bulges[i] != 0) {
        v.shape = kPvertArc;
        v.bulge = bulges[i];
      }
      EXPECT_TRUE(polyvert_add(v, f, l));
    }
  }
  // A polygon (kind 14) or slab (kind 23) of the points, every edge shown
  // unless hidden names it, stored so that voids can be added.
  EntRecord Polygon(int32_t kind, const std::vector<point>& pts, double height = 0, std::vector<int> hidden = {}) {
    EntRecord e;
    ent_init(e, kind);
    EntPolygon p = e.poly;
    p.nverts = static_cast<int32_t>(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
      p.verts[i] = pts[i];
      p.edgeflags[i] = 1;
    }
    for (int h : hidden) p.edgeflags[h] = 0;
    p.top = point{pts[0].x, pts[0].y, pts[0].z + height};
    p.isslab = kind == kEntSlab ? 1 : 0;
    e.poly = p;
    AddEntity(e, layer);
    return e;
  }
  void AddVoid(EntRecord& owner, const std::vector<point>& pts) {
    EntRecord v;
    std::memset(&v, 0, sizeof v);
    v.poly.nverts = static_cast<int32_t>(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
      v.poly.verts[i] = pts[i];
      v.poly.edgeflags[i] = 1;
    }
    ASSERT_TRUE(void_add(owner, v));
    owner = ReadEntity(owner.addr);
  }

  static const std::vector<point>& Rect() {
    static const std::vector<point> r{{0, 0, 0}, {10, 0, 0}, {10, 6, 0}, {0, 6, 0}};
    return r;
  }

  lgl_addr layer{-1, 0};
};

// ---- polylines ----------------------------------------------------------------------------------

TEST_F(TessPolygonsTest, AFlatRectanglePolylineIsOneOutlinePerSegment) {
  for (bool closed : {true, false}) {
    TessRecorder r;
    r.Run(Polyline(Rect(), closed, 2, 2));
    ASSERT_EQ(r.calls.size(), closed ? 4u : 3u);
    for (size_t i = 0; i < r.calls.size(); ++i) {
      const TessCall& t = r.calls[i];
      EXPECT_EQ(t.Role(), kPolyRoleOutline);
      EXPECT_EQ(t.Open(), 1);
      EXPECT_EQ(t.Count(), 2) << "there and back outside the hidden-line engine";
      EXPECT_EQ(t.Edge(0), 1);
      EXPECT_EQ(t.Edge(2), 0);
      const point p = Rect()[i], q = Rect()[(i + 1) % 4];
      EXPECT_TRUE(PolysNear(t.Vertex(0), point{p.x, p.y, 2}));
      EXPECT_TRUE(PolysNear(t.Vertex(1), point{q.x, q.y, 2}));
    }
  }
  // The hidden-line engine takes each as one edge, within an edge bracket.
  PolysHooks hooks;
  SetHideHooks(&hooks);
  TessRecorder r;
  PipeCtx c = r.Context();
  HiddenCollect(c) = 1;
  r.Run(c, Polyline(Rect(), true, 0, 0));
  ASSERT_EQ(r.calls.size(), 4u);
  for (const TessCall& t : r.calls) EXPECT_EQ(t.Count(), 1);
  EXPECT_EQ(hooks.edgeBegin, 1);
  EXPECT_EQ(hooks.edgeEnd, 1);
  EXPECT_EQ(NestDepth(c), 0);
  EXPECT_EQ(NestDepth2(c), 0);
}

TEST_F(TessPolygonsTest, APolylineWithAHeightIsFourWallsWithEveryEdgeAndNoCaps) {
  TessRecorder r;
  r.Run(Polyline(Rect(), true, 1, 4));
  ASSERT_EQ(r.calls.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    const TessCall& t = r.calls[i];
    EXPECT_EQ(t.Role(), kPolyRoleFace);
    ASSERT_EQ(t.Count(), 4);
    EXPECT_EQ(t.VisibleEdges(), 4);
    EXPECT_EQ(t.solid, 0);
    // The mesh builder's walls run from each segment's end back to its
    // start, then up.
    const point p = Rect()[i], q = Rect()[(i + 1) % 4];
    EXPECT_TRUE(PolysNear(t.Vertex(0), point{q.x, q.y, 1}));
    EXPECT_TRUE(PolysNear(t.Vertex(1), point{p.x, p.y, 1}));
    EXPECT_TRUE(PolysNear(t.Vertex(2), point{p.x, p.y, 4}));
    EXPECT_TRUE(PolysNear(t.Vertex(3), point{q.x, q.y, 4}));
  }
  // Voids come after the outline, each with its own walls.
  EntRecord holed = Polyline(Rect(), true, 0, 3);
  EntRecord v;
  std::memset(&v, 0, sizeof v);
  ASSERT_TRUE(plvoid_add(holed, v));
  lgl_addr vf = v.pline.vfirst, vl = v.pline.vlast;
  Chain({{2, 2, 0}, {4, 2, 0}, {4, 4, 0}}, {}, vf, vl);
  v.pline.vfirst = vf;
  v.pline.vlast = vl;
  ASSERT_TRUE(plvoid_update(v));
  holed = ReadEntity(holed.addr);
  TessRecorder withVoid;
  withVoid.Run(holed);
  EXPECT_EQ(withVoid.calls.size(), 4u + 3u);
}

TEST_F(TessPolygonsTest, AFilledPolylineGoesToTheMeshBuilderWithItsHookAndDepthCounters) {
  PolysHooks hooks;
  SetHideHooks(&hooks);
  TessRecorder r;
  PipeCtx c = r.Context();
  HiddenCollect(c) = 1;
  r.Run(c, Polyline(Rect(), true, 0, 3, {}, 1));
  // Closed and filled: caps besides the walls.
  EXPECT_GT(r.calls.size(), 4u);
  for (const TessCall& t : r.calls) EXPECT_EQ(t.Role(), kPolyRoleFace);
  EXPECT_EQ(hooks.faceBegin, 1);
  EXPECT_EQ(hooks.faceEnd, 1);
  EXPECT_EQ(hooks.groupMarks, 1);
  EXPECT_EQ(NestDepth(c), 0);
  EXPECT_EQ(NestDepth2(c), 0);
}

TEST_F(TessPolygonsTest, BulgedSegmentsStepByTheDivisionWalledOnesAlsoByTheCurveFactor) {
  // A half circle from (0, 0) to (10, 0).
  const std::vector<point> half{{0, 0, 0}, {10, 0, 0}};
  struct Case {
    int32_t divs;
    double factor;
    bool walled;
    double bulge;
    size_t calls;
  } cases[] = {
      {8, 1, true, 1, 4},    // 2 pi / 8 walks a half turn in 4 steps
      {8, 2, true, 1, 8},    // the curve factor refines only walls
      {8, 2, false, 1, 1},   // a flat arc is one outline
      {8, 1, true, -1, 4},   // clockwise
      {0, 0, true, 1, 2},    // no division and no factor: 3 and 1
      {-5, -1, true, 1, 2},
  };
  for (const Case& k : cases) {
    TessRecorder r;
    PipeCtx c = r.Context();
    Divisions(c) = k.divs;
    CurveFactor(c) = k.factor;
    const EntRecord e = Polyline(half, false, 0, k.walled ? 2 : 0, {k.bulge});
    // A polyline with a height goes whole to the mesh builder; its
    // boundaries are walled by the boundary walk when they are given
    // their heights on their own.
    mat4 ident;
    setident(ident);
    if (k.walled)
      tess_pline_bound(c, e, ident, &TessRecorder::Record, 0);
    else
      r.Run(c, e);
    ASSERT_EQ(r.calls.size(), k.calls) << k.divs << " " << k.factor << " " << k.walled;
    if (k.walled) {
      // Only the last step shows the edge at its start; all end on the
      // arc's end point.
      for (size_t i = 0; i < r.calls.size(); ++i) EXPECT_EQ(r.calls[i].Edge(3), i + 1 == r.calls.size() ? 1 : 0);
      EXPECT_TRUE(PolysNear(r.calls.back().Vertex(1), point{10, 0, 0}, 1e-9));
      const point mid = r.calls[r.calls.size() / 2].Vertex(0);
      EXPECT_LT(k.bulge > 0 ? mid.y : -mid.y, -4) << "on the side the bulge names";
    } else {
      const TessCall& t = r.calls[0];
      EXPECT_EQ(t.Count(), 5);
      EXPECT_TRUE(PolysNear(t.Vertex(4), point{10, 0, 0}));
    }
  }
}

TEST_F(TessPolygonsTest, AFineFlatArcKeepsItsEndInsteadOfStoppingAtThirtySixPoints) {
  const std::vector<point> half{{0, 0, 0}, {10, 0, 0}};
  // 200 divisions: a half turn of 100 steps, 101 points in one outline.
  TessRecorder r;
  PipeCtx c = r.Context();
  Divisions(c) = 200;
  r.Run(c, Polyline(half, false, 0, 0, {1}));
  ASSERT_EQ(r.calls.size(), 1u);
  EXPECT_EQ(r.calls[0].Count(), 101);
  EXPECT_TRUE(PolysNear(r.calls[0].Vertex(100), point{10, 0, 0}));
  EXPECT_TRUE(PolysNear(r.calls[0].Vertex(50), point{5, -5, 0}, 1e-9));
  // 1000 divisions: 501 points, more than a record holds; the outlines
  // follow on from each other to the arc's end.
  TessRecorder fine;
  PipeCtx d = fine.Context();
  Divisions(d) = 1000;
  fine.Run(d, Polyline(half, false, 0, 0, {1}));
  ASSERT_GE(fine.calls.size(), 2u);
  int32_t points = 0;
  for (size_t i = 0; i < fine.calls.size(); ++i) {
    const TessCall& t = fine.calls[i];
    points += t.Count() - (i ? 1 : 0);
    if (i > 0) {
      EXPECT_TRUE(PolysNear(t.Vertex(0), fine.calls[i - 1].Vertex(fine.calls[i - 1].Count() - 1)));
    }
  }
  EXPECT_EQ(points, 501);
  const TessCall& last = fine.calls.back();
  EXPECT_TRUE(PolysNear(last.Vertex(last.Count() - 1), point{10, 0, 0}));
}

TEST_F(TessPolygonsTest, APolylineWhoseVertexChainLoopsEndsAfterOneWalk) {
  EntRecord e = Polyline({{0, 0, 0}, {10, 0, 0}, {10, 6, 0}, {0, 6, 0}}, true, 0, 0);
  const lgl_addr first = e.pline.vfirst, last = e.pline.vlast;
  PvertRecord head, tail;
  ASSERT_TRUE(polyvert_get(head, first, first));
  ASSERT_TRUE(polyvert_get(tail, last, first));
  tail.next = head.next;
  polyvert_write(tail, false);
  TessRecorder r;
  r.Run(e);
  EXPECT_GE(r.calls.size(), 3u);
  EXPECT_LE(r.calls.size(), 4u);
  // With a height the mesh builder's walk ends as well.
  e.pline.z2 = 2;
  TessRecorder walled;
  walled.Run(e);
  EXPECT_LE(walled.calls.size(), 8u);
}

// ---- polygons ----------------------------------------------------------------------------------

TEST_F(TessPolygonsTest, APolygonWithAVoidReachesTheCallbackAsTrianglesWithTheVoidsEdgesShown) {
  EntRecord e = Polygon(kEntPolygon, Rect());
  AddVoid(e, {{2, 2, 0}, {4, 2, 0}, {4, 4, 0}, {2, 4, 0}});
  PolysHooks hooks;
  SetHideHooks(&hooks);
  // The same during view-dependent tessellation: a flat polygon always
  // goes whole to the mesh builder.
  for (uint8_t vd : {0, 1}) {
    ViewDependentTess = vd;
    SetCullBackFaces(true);
    TessRecorder r;
    PipeCtx c = r.Context();
    HiddenCollect(c) = 1;
    r.Run(c, e);
    ASSERT_GE(r.calls.size(), 8u);
    bool voidEdges[4] = {};
    for (const TessCall& t : r.calls) {
      EXPECT_EQ(t.Count(), 3);
      EXPECT_EQ(t.Role(), kPolyRoleFace);
      for (int32_t i = 0; i < 3; ++i) {
        const point a = t.Vertex(i), b = t.Vertex((i + 1) % 3);
        // An edge along a side of the void.
        auto inVoid = [](point p) { return p.x >= 2 && p.x <= 4 && p.y >= 2 && p.y <= 4; };
        const bool onVoid = inVoid(a) && inVoid(b) && ((a.x == b.x && (a.x == 2 || a.x == 4)) ||
                                                       (a.y == b.y && (a.y == 2 || a.y == 4)));
        if (!onVoid || !t.Edge(i)) continue;
        const int side = a.y == b.y ? (a.y == 2 ? 0 : 2) : (a.x == 4 ? 1 : 3);
        voidEdges[side] = true;
      }
    }
    for (int s = 0; s < 4; ++s) EXPECT_TRUE(voidEdges[s]) << int(vd) << " side " << s;
  }
  EXPECT_EQ(hooks.faceBegin, 2);
  EXPECT_EQ(hooks.faceEnd, 2);
  EXPECT_EQ(hooks.resets, 2);
}

// A face handed over with the flag that asks for a split: a convex one as
// the fan from its first corner, turned as the face; any other (concave, a
// star, a straight corner) through the mesh builder as before. Either way
// triangles that cover the face once.
TEST_F(TessPolygonsTest, AFaceAskedToBeSplitComesBackAsTrianglesCoveringIt) {
  std::vector<point> hexagon;
  for (int i = 0; i < 6; ++i) hexagon.push_back({10 * std::cos(i * kPolysPi / 3), 10 * std::sin(i * kPolysPi / 3), 5});
  std::vector<point> star;
  for (int i = 0; i < 5; ++i) star.push_back({10 * std::cos(i * 4 * kPolysPi / 5), 10 * std::sin(i * 4 * kPolysPi / 5), 0});
  const struct {
    const char* what;
    std::vector<point> pts;
    double area;
    bool fan;
  } cases[] = {
      {"hexagon", hexagon, 150 * std::sqrt(3.0), true},
      {"hexagon turned the other way", {hexagon.rbegin(), hexagon.rend()}, 150 * std::sqrt(3.0), true},
      {"L shape", {{0, 0, 0}, {10, 0, 0}, {10, 4, 0}, {4, 4, 0}, {4, 10, 0}, {0, 10, 0}}, 64, false},
      {"straight corner", {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, 100, false},
      {"star", star, -1, false},
  };
  for (const auto& c : cases) {
    const EntRecord e = Polygon(kEntPolygon, c.pts);
    TessRecorder r;
    PipeCtx ctx = r.Context();
    r.Run(ctx, e, 1);
    ASSERT_FALSE(r.calls.empty()) << c.what;
    double area = 0;
    point n{0, 0, 0};  // the face's own normal, by Newell
    for (size_t i = 0; i < c.pts.size(); ++i) {
      const point a = c.pts[i], b = c.pts[(i + 1) % c.pts.size()];
      n.z += (a.x - b.x) * (a.y + b.y);
    }
    for (const TessCall& t : r.calls) {
      EXPECT_EQ(t.Count(), 3) << c.what;
      EXPECT_EQ(t.Role(), kPolyRoleFace) << c.what;
      area += std::fabs(t.NewellNormal().z) / 2;
      if (c.fan) {
        EXPECT_TRUE(PolysNear(t.Vertex(0), c.pts[0])) << c.what;
        EXPECT_GT(t.NewellNormal().z * n.z, 0) << c.what;
      }
    }
    if (c.fan) {
      EXPECT_EQ(r.calls.size(), c.pts.size() - 2) << c.what;
    }
    if (c.area > 0) {
      EXPECT_NEAR(area, c.area, 1e-9) << c.what;
    }
  }
}

TEST_F(TessPolygonsTest, DamagedPolygonsAndSlabsYieldNothingOrWhatTheirChainsHold) {
  for (int32_t n : {0, -3, 257, 1 << 20}) {
    for (int32_t kind : {kEntPolygon, kEntSlab}) {
      EntRecord e;
      ent_init(e, kind);
      EntPolygon p = e.poly;
      p.nverts = n;
      e.poly = p;
      for (uint8_t vd : {0, 1}) {
        ViewDependentTess = vd;
        SetCullBackFaces(true);
        TessRecorder r;
        r.Run(e);
        EXPECT_TRUE(r.calls.empty()) << n << " " << kind;
      }
    }
  }
  // A void chain that loops back to its first void: the culled slab walks
  // it once.
  EntRecord slab = Polygon(kEntSlab, Rect(), 3);
  AddVoid(slab, {{2, 2, 0}, {4, 2, 0}, {4, 4, 0}});
  AddVoid(slab, {{6, 2, 0}, {8, 2, 0}, {8, 4, 0}});
  EntRecord second;
  ASSERT_TRUE(void_read(second, slab.poly.voidlast, &space));
  second.next = slab.poly.voidfirst;
  ASSERT_TRUE(void_update(second));
  ViewDependentTess = 1;
  SetCullBackFaces(true);
  TessRecorder r;
  r.Run(slab);
  EXPECT_EQ(r.CountRole(kPolyRoleCutOut), 2);
}

// ---- culled slabs ------------------------------------------------------------------------------

class TessSlabCullTest : public TessPolygonsTest {
 protected:
  void SetUp() override {
    TessPolygonsTest::SetUp();
    ViewDependentTess = 1;
    SetCullBackFaces(true);
    // Seen from straight above (z towards the viewer) and from straight
    // below: a closed cylinder seen from above keeps its top cap only
    // (checked below).
    setrotate(above, 0, 0);
    setrotate(below, kPolysPi, 0);
  }
  mat4 above, below;
};

TEST_F(TessSlabCullTest, ASlabSeenFromAboveGivesItsTopCapAndNoBottomCap) {
  // The convention of the view: a culled cylinder keeps its top cap.
  EntRecord cyl;
  ent_init(cyl, kEntCylinder);
  EntCylinder cy{};
  cy.divs = 12;
  cy.radius = 4;
  cy.height = 6;
  cy.endang = 2 * kPolysPi;
  cy.closed = 1;
  cyl.cyl = cy;
  TessRecorder cr;
  PipeCtx cc = cr.Context();
  cr.Run(cc, cyl, above);
  int caps = 0;
  for (const TessCall& t : cr.calls)
    if (!t.curved) {
      ++caps;
      EXPECT_NEAR(t.Vertex(0).z, 6, 1e-9);
    }
  ASSERT_EQ(caps, 1);

  // Both orders of the base: the slab's base is turned to face away from
  // its extrusion either way.
  const std::vector<point> cw(Rect().rbegin(), Rect().rend());
  for (const std::vector<point>* pts : {&Rect(), &cw}) {
    for (int side = 0; side < 2; ++side) {
      TessRecorder r;
      PipeCtx c = r.Context();
      r.Run(c, Polygon(kEntSlab, *pts, 3), side == 0 ? above : below, 1);
      const double capZ = side == 0 ? 3 : 0;
      int32_t capCount = 0, walls = 0;
      for (const TessCall& t : r.calls) {
        if (t.Count() == 4 && std::fabs(t.Vertex(0).z - t.Vertex(3).z) > 1) {
          ++walls;
          // The cap's side edges come with the cap.
          EXPECT_EQ(t.Edge(0), side == 0 ? 1 : 0);
          EXPECT_EQ(t.Edge(2), side == 0 ? 0 : 1);
          continue;
        }
        ++capCount;
        EXPECT_EQ(t.solid, 1);
        for (int32_t i = 0; i < t.Count(); ++i) EXPECT_NEAR(t.Vertex(i).z, capZ, 1e-9) << side;
        // Outward: the top's normal up, the base's down.
        EXPECT_GT(side == 0 ? t.normals.poly.verts[0].z : -t.normals.poly.verts[0].z, 0);
        point sum{0, 0, 0};
        for (int32_t i = 0; i < 4; ++i) {
          const point a = t.Vertex(i), b = t.Vertex((i + 1) % 4);
          sum.z += (a.x - b.x) * (a.y + b.y);
        }
        EXPECT_GT(side == 0 ? sum.z : -sum.z, 0) << "turned to face out of the slab";
      }
      EXPECT_EQ(capCount, 1) << side;
      // Straight along the extrusion every wall is edge-on and kept.
      EXPECT_EQ(walls, 4) << side;
    }
  }
}

TEST_F(TessSlabCullTest, TiltedViewsKeepTheWallsTurnedTowardsThemAndHiddenEdgesGetNoWall) {
  // Tilted so that the wall along y = 0 faces the viewer and the one along
  // y = 6 faces away; the walls at x = 0 and x = 10 are edge-on.
  mat4 tilt, view;
  setrotate(tilt, 0.6, 0);
  matmmat(above, tilt, view);
  TessRecorder r;
  PipeCtx c = r.Context();
  r.Run(c, Polygon(kEntSlab, Rect(), 3), view, 1);
  std::vector<double> wallYs;
  for (const TessCall& t : r.calls)
    if (t.Count() == 4 && std::fabs(t.Vertex(0).z - t.Vertex(3).z) > 1) {
      if (t.Vertex(0).y == t.Vertex(1).y) wallYs.push_back(t.Vertex(0).y);
      // Each wall's normal points out of the slab.
      const point n = t.normals.poly.verts[0];
      const point mid{(t.Vertex(0).x + t.Vertex(1).x) / 2 - 5, (t.Vertex(0).y + t.Vertex(1).y) / 2 - 3, 0};
      EXPECT_GT(n.x * mid.x + n.y * mid.y, 0);
    }
  // Whichever of the two it is, exactly one of y = 0 and y = 6 is kept.
  ASSERT_EQ(wallYs.size(), 1u);

  // An edge hidden in the slab's polygon gives no wall, from any side.
  TessRecorder hidden;
  PipeCtx d = hidden.Context();
  hidden.Run(d, Polygon(kEntSlab, Rect(), 3, {1}), above);
  int32_t walls = 0;
  for (const TessCall& t : hidden.calls) walls += t.Count() == 4 && std::fabs(t.Vertex(0).z - t.Vertex(3).z) > 1;
  EXPECT_EQ(walls, 3);
}

TEST_F(TessSlabCullTest, TheCapsVoidsComeAsCutOutsJustBeforeItWithTheirOwnWalls) {
  EntRecord slab = Polygon(kEntSlab, Rect(), 3);
  AddVoid(slab, {{2, 2, 0}, {4, 2, 0}, {4, 4, 0}, {2, 4, 0}});
  PolysHooks hooks;
  SetHideHooks(&hooks);
  TessRecorder r;
  PipeCtx c = r.Context();
  HiddenCollect(c) = 1;
  r.Run(c, slab, above);
  ASSERT_GE(r.calls.size(), 2u);
  const TessCall& cap = r.calls.back();
  const TessCall& cut = r.calls[r.calls.size() - 2];
  EXPECT_EQ(cap.Role(), kPolyRoleFace);
  EXPECT_EQ(cut.Role(), kPolyRoleCutOut);
  EXPECT_EQ(cut.Count(), 4);
  EXPECT_EQ(cut.solid, 0);
  for (int32_t i = 0; i < 4; ++i) EXPECT_NEAR(cut.Vertex(i).z, 3, 1e-9);
  // Four walls of the outline, four of the void, all edge-on from above.
  EXPECT_EQ(r.calls.size(), 8u + 2u);
  EXPECT_EQ(hooks.faceBegin, 1);
  EXPECT_EQ(hooks.faceEnd, 1);
  EXPECT_EQ(hooks.resets, 1);
}

}  // namespace
}  // namespace krvn
