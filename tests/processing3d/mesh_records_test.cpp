#include "processing3d/tessellation/poly_info_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings.h"
#include "database/entity_init.h"
#include "database/entity_voids.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "database/streams.h"
#include "processing3d/tessellation/poly_info_data.h"
#include "processing3d/tessellation/scene_triangle.h"
#include "geometry/matrix.h"
#include "support/drawing_test.h"
#include "support/tess_recorder.h"

namespace krvn {
namespace {

using test::TessCall;
using test::TessRecorder;

mat4 Ident() {
  mat4 m;
  setident(m);
  return m;
}

point Sub(point a, point b) { return point{a.x - b.x, a.y - b.y, a.z - b.z}; }
point Cross(point a, point b) { return point{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(point a, point b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

double PlanArea(const TessCall& t) { return std::fabs(t.NewellNormal().z) / 2; }

class MeshRecordsTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    layer = UseLayer().addr;
  }

  EntRecord Polygon(const std::vector<point>& pts, int32_t kind = kEntPolygon) {
    EntRecord e;
    ent_init(e, kind);
    e.poly.nverts = static_cast<int32_t>(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
      e.poly.verts[i] = pts[i];
      e.poly.edgeflags[i] = 1;
    }
    e.color = 5;
    e.layer = layer;
    return e;
  }
  // A polyline stored with its vertex chain; closed and capped as asked.
  // Segment k may bulge (bulges[k]) or be hidden (hidden[k]).
  EntRecord Polyline(const std::vector<point>& pts, bool closed, bool capped, double z1, double z2,
                     const std::vector<double>& bulges = {}, const std::vector<uint8_t>& hidden = {}) {
    lgl_addr f = NilAddr(), l = NilAddr();
    for (size_t k = 0; k < pts.size(); ++k) {
      PvertRecord v;
      polyvert_init(v);
      v.pnt = pts[k];
      if (k < bulges.size() && bulges[k] != 0) {
        v.shape = kPvertArc;
        v.bulge = bulges[k];
      }
      if (k < hidden.size()) v.segFlag = hidden[k];
      EXPECT_TRUE(polyvert_add(v, f, l));
    }
    EntRecord e;
    ent_init(e, kEntPolyline);
    e.pline.vfirst = f;
    e.pline.vlast = l;
    e.pline.closed = closed ? 1 : 0;
    e.pline.plflag2 = capped ? 1 : 0;
    e.pline.z1 = z1;
    e.pline.z2 = z2;
    e.pline.voidfirst = NilAddr();
    e.pline.voidlast = NilAddr();
    AddEntity(e, layer);
    return e;
  }

  int32_t Mesh(const EntRecord& e, bool keepSlabs = false, bool passWhole = false, bool quads = true) {
    PipeCtx c = rec.Context();
    AcceptQuads(c) = quads ? 1 : 0;
    return PolyInfoMesh(e, keepSlabs, &TessRecorder::Record, passWhole, Ident(), c);
  }

  TessRecorder rec;
  lgl_addr layer;
};

// ---- the collector -----------------------------------------------------------------------

TEST(PolyInfoDataTest, MergesOnlyAgainstThePointOfferedLastAndNeverAcrossAContourStart) {
  TPolyInfoData d;
  EXPECT_TRUE(d.AtContourStart());
  d.AddVertex({0, 0, 0}, true);
  d.AddVertex({0.0005, 0, 0}, true);   // within 0.001 of the last: dropped
  d.AddVertex({0.0012, 0, 0}, true);   // within 0.001 of the last offered, far from the stored one
  d.AddVertex({1, 0, 0}, false);
  d.AddVertex({1, 1, 0}, false);
  d.EndPoly(kPrimTriangles);
  EXPECT_EQ(d.VertexCount(), 3);
  d.AddVertex({1, 1, 0}, false);  // the same point, but the first of a contour
  d.AddVertex({5, 5, 0}, false);
  d.AddVertex({6, 5, 0}, false);
  d.EndPoly(kPrimTriangleFan);
  ASSERT_EQ(d.ContourCount(), 2);
  EXPECT_EQ(d.Contour(1).count, 3);
  EXPECT_EQ(d.Contour(1).kind, kPrimTriangleFan);
  EXPECT_EQ(d.GetVertex(3).x, 1.0);
  EXPECT_TRUE(d.AnyEdgeVisible());
}

TEST(PolyInfoDataTest, AShortContourLeavesNoTraceAndStorageGrowsInSteps) {
  TPolyInfoData d;
  for (int i = 0; i < 3; ++i) d.AddVertex({double(i), double(i * i), 0}, false);
  d.EndPoly(kPrimTriangles);
  const point* vc = d.VertexCursor();
  const uint8_t* fc = d.EdgeFlagCursor();
  const PolyContour* cc = d.ContourCursor();
  d.AddVertex({9, 9, 0}, true);
  d.AddVertex({10, 9, 0}, true);
  d.EndPoly(kPrimTriangles);
  EXPECT_EQ(d.VertexCount(), 3);
  EXPECT_EQ(d.ContourCount(), 1);
  EXPECT_EQ(d.OpenLength(), 0);
  EXPECT_EQ(d.VertexCursor(), vc);
  EXPECT_EQ(d.EdgeFlagCursor(), fc);
  EXPECT_EQ(d.ContourCursor(), cc);
  EXPECT_TRUE(d.AnyEdgeVisible());  // an OR of every flag ever stored
  EXPECT_EQ(d.VertexCapacity(), 30);
  EXPECT_EQ(d.ContourCapacity(), 10);
  for (int i = 0; i < 40; ++i) d.AddVertex({double(i), 100.0 + (i % 2), 0}, true);
  EXPECT_EQ(d.VertexCapacity(), 60);
  d.SetCapacity(50);
  EXPECT_EQ(d.VertexCount(), 43);
  d.ReleaseStorage();
  EXPECT_EQ(d.VertexCapacity(), 0);
}

TEST(PolyInfoDataTest, BoundsOfAnEmptyAndAFilledCollector) {
  TPolyInfoData d;
  point lo, hi;
  EXPECT_FALSE(d.GetBounds(lo, hi));
  EXPECT_EQ(lo.x, 3.4e38);
  EXPECT_EQ(hi.z, -3.4e38);
  d.AddVertex({1, -2, 3}, true);
  d.AddVertex({-4, 5, 0}, true);
  EXPECT_TRUE(d.GetBounds(lo, hi));
  EXPECT_EQ(lo.x, -4.0);
  EXPECT_EQ(lo.y, -2.0);
  EXPECT_EQ(hi.z, 3.0);
}

TEST(PolyInfoDataTest, TessellationGivesSeparateTrianglesWithOutlineEdgesVisible) {
  TPolyInfoData src;
  for (point p : {point{0, 0, 0}, point{10, 0, 0}, point{10, 10, 0}, point{0, 10, 0}}) src.AddVertex(p, true);
  src.EndPoly(kPrimTriangles);
  for (point p : {point{3, 3, 0}, point{7, 3, 0}, point{7, 7, 0}, point{3, 7, 0}}) src.AddVertex(p, true);
  src.EndPoly(kPrimTriangles);
  TPolyInfoData out;
  src.Tessellate(out, kTessWindingOdd);
  ASSERT_EQ(out.ContourCount(), 1);
  EXPECT_EQ(out.Contour(0).kind, kPrimTriangles);
  const int32_t n = out.Contour(0).count;
  ASSERT_EQ(n % 3, 0);
  EXPECT_EQ(n / 3, 8);
  double area = 0;
  int32_t visible = 0;
  for (int32_t t = 0; t < n; t += 3) {
    const point a = out.GetVertex(t), b = out.GetVertex(t + 1), c = out.GetVertex(t + 2);
    area += std::fabs(Cross(Sub(b, a), Sub(c, a)).z) / 2;
    for (int32_t k = 0; k < 3; ++k) {
      if (!out.EdgeFlag(t + k)) continue;
      ++visible;
      const point p = out.GetVertex(t + k), q = out.GetVertex(t + (k + 1) % 3);
      // A visible edge runs along the outline or the hole.
      const bool alongX = p.y == q.y && (p.y == 0 || p.y == 10 || p.y == 3 || p.y == 7);
      const bool alongY = p.x == q.x && (p.x == 0 || p.x == 10 || p.x == 3 || p.x == 7);
      EXPECT_TRUE(alongX || alongY) << p.x << "," << p.y << " " << q.x << "," << q.y;
    }
  }
  EXPECT_NEAR(area, 100 - 16, 1e-9);
  EXPECT_EQ(visible, 8);

  TPolyInfoData bad;
  for (point p : {point{0, 0, 0}, point{std::numeric_limits<double>::quiet_NaN(), 0, 0}, point{1, 1, 0}})
    bad.AddVertex(p, true);
  bad.EndPoly(kPrimTriangles);
  TPolyInfoData none;
  bad.Tessellate(none, kTessWindingOdd);
  EXPECT_EQ(none.VertexCount(), 0);
}

// ---- faces of polygons -----------------------------------------------------------------------

TEST_F(MeshRecordsTest, ATriangleAndAnAcceptedConvexQuadArriveAsOneMarkedFace) {
  const EntRecord tri = Polygon({{0, 0, 0}, {4, 0, 0}, {0, 3, 0}});
  EXPECT_EQ(Mesh(tri), 1);
  ASSERT_EQ(rec.calls.size(), 1u);
  const EntRecord& f = rec.calls[0].poly;
  EXPECT_EQ(Copy(f.kind), kEntPolygon);
  EXPECT_EQ(Copy(f.extra[0]), 1);
  EXPECT_EQ(Copy(f.extra[1]), 0);
  EXPECT_EQ(Copy(f.color), 5);
  EXPECT_TRUE(eq_lgl_addr(f.layer, layer));
  EXPECT_EQ(std::memcmp(&rec.calls[0].normals, &f, sizeof f), 0);
  EXPECT_EQ(rec.calls[0].solid + rec.calls[0].curved + rec.calls[0].normalsPresent, 0);
  const mat4 fm = f.matrix;
  const mat4 id = Ident();
  EXPECT_EQ(std::memcmp(&fm, &id, sizeof id), 0);

  rec.calls.clear();
  const EntRecord quad = Polygon({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}});
  EXPECT_EQ(Mesh(quad), 1);
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(rec.calls[0].Count(), 4);
  EXPECT_EQ(rec.calls[0].VisibleEdges(), 4);

  // Without the context's quad switch the quad is split.
  rec.calls.clear();
  EXPECT_EQ(Mesh(quad, false, false, false), 2);
  EXPECT_EQ(rec.calls.size(), 2u);
}

TEST_F(MeshRecordsTest, AConcaveArrowQuadIsSplitIntoTwoTriangles) {
  const EntRecord arrow = Polygon({{0, 0, 0}, {4, 2, 0}, {0, 4, 0}, {1, 2, 0}});
  EXPECT_TRUE(PolyInfoQuadCrosses(arrow));
  EXPECT_EQ(Mesh(arrow), 2);
  ASSERT_EQ(rec.calls.size(), 2u);
  double area = 0;
  for (const TessCall& t : rec.calls) {
    EXPECT_EQ(t.Count(), 3);
    EXPECT_EQ(t.VisibleEdges(), 2);  // the diagonal is hidden
    area += PlanArea(t);
  }
  EXPECT_NEAR(area, 6.0, 1e-9);
}

TEST_F(MeshRecordsTest, ARepeatedLastPointIsDroppedAndATwoPointFaceIsCountedNotDelivered) {
  EXPECT_EQ(Mesh(Polygon({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0.0004, 0, 0}})), 1);
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(rec.calls[0].Count(), 3);
  rec.calls.clear();
  EXPECT_EQ(Mesh(Polygon({{0, 0, 0}, {4, 0, 0}, {0.0003, 0.0002, 0.0001}})), 1);
  EXPECT_TRUE(rec.calls.empty());
}

TEST_F(MeshRecordsTest, ASlabGivesTopBottomAndOneSidePerVisibleEdgeAllFacingOutward) {
  struct Case {
    std::vector<uint8_t> flags;
    size_t faces;
  };
  for (const Case& c : {Case{{1, 1, 1, 1}, 6}, Case{{1, 0, 1, 1}, 5}, Case{{0, 0, 0, 0}, 2}}) {
    rec.calls.clear();
    // Wound clockwise, so that the outward rule has to turn the first face.
    EntRecord slab = Polygon({{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}}, kEntSlab);
    for (size_t i = 0; i < 4; ++i) slab.poly.edgeflags[i] = c.flags[i];
    slab.poly.top = point{0, 0, 5};
    slab.poly.isslab = 1;
    Mesh(slab);
    ASSERT_EQ(rec.calls.size(), c.faces);
    const point inside{5, 5, 2.5};
    int32_t tops = 0, bottoms = 0;
    for (const TessCall& t : rec.calls) {
      EXPECT_GT(Dot(t.NewellNormal(), Sub(t.Centroid(), inside)), 0) << "a face turned inward";
      tops += t.Centroid().z == 5 ? 1 : 0;
      bottoms += t.Centroid().z == 0 ? 1 : 0;
    }
    EXPECT_EQ(tops, 1);
    EXPECT_EQ(bottoms, 1);
  }
}

TEST_F(MeshRecordsTest, APolygonWithAVoidLeavesTheHoleEmptyWithInnerEdgesHidden) {
  EntRecord outer = Polygon({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
  AddEntity(outer, layer);
  EntRecord v;
  std::memset(&v, 0, sizeof v);
  v.poly.nverts = 4;
  const point hole[] = {{3, 3, 0}, {7, 3, 0}, {7, 7, 0}, {3, 7, 0}};
  for (int i = 0; i < 4; ++i) {
    v.poly.verts[i] = hole[i];
    v.poly.edgeflags[i] = 1;
  }
  ASSERT_TRUE(void_add(outer, v));
  EXPECT_EQ(Mesh(outer), 8);
  double area = 0;
  int32_t visible = 0;
  for (const TessCall& t : rec.calls) {
    ASSERT_EQ(t.Count(), 3);
    area += PlanArea(t);
    const point c = t.Centroid();
    EXPECT_FALSE(c.x > 3 && c.x < 7 && c.y > 3 && c.y < 7) << "a face in the hole";
    visible += t.VisibleEdges();
  }
  EXPECT_NEAR(area, 84, 1e-9);
  EXPECT_EQ(visible, 8);  // the outline's four edges and the void's four
}

// Every triangle of a plain polygon faces as the polygon does, whichever
// way it is wound and whichever corner it starts at, with the GL fix on or
// off: the start corner of a concave outline may be a reflex one.
TEST_F(MeshRecordsTest, PlainTrianglesFaceAsTheirPolygonWhateverTheStartCornerAndWinding) {
  struct Shape {
    const char* name;
    std::vector<point> ccw;
    double area;
  };
  const Shape shapes[] = {
      {"convex", {{0, 0, 0}, {10, 0, 0}, {12, 6, 0}, {5, 10, 0}, {-2, 6, 0}}, 100},
      {"concave", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {5, 4, 0}, {0, 10, 0}}, 70},
  };
  for (const Shape& shape : shapes)
    for (bool fix : {true, false})
      for (bool clockwise : {false, true})
        for (size_t start = 0; start < shape.ccw.size(); ++start) {
          std::vector<point> pts = shape.ccw;
          if (clockwise) std::reverse(pts.begin(), pts.end());
          std::rotate(pts.begin(), pts.begin() + static_cast<ptrdiff_t>(start), pts.end());
          MeshSettings.polygonNormalsGLFix = fix;
          rec.calls.clear();
          Mesh(Polygon(pts));
          const std::string what = std::string(shape.name) + (clockwise ? " clockwise" : " counter-clockwise") +
                                   " from corner " + std::to_string(start) + (fix ? ", fix on" : ", fix off");
          ASSERT_GE(rec.calls.size(), 3u) << what;
          double area = 0;
          for (const TessCall& t : rec.calls) {
            const double z = t.NewellNormal().z;
            EXPECT_TRUE(clockwise ? z < 0 : z > 0) << what;
            area += PlanArea(t);
          }
          EXPECT_NEAR(area, shape.area, 1e-9) << what;
        }
}

TEST_F(MeshRecordsTest, CoplanarCheckMovesOnlyCornersWellOffThePlane) {
  struct Case {
    double off;
    double expectZ;
  };
  for (const Case& c : {Case{0.5, 0.0}, Case{0.005, 0.005}}) {
    TPolyInfoData d;
    PolyInfoCollectPolygon(Polygon({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, c.off}}), d);
    const point n = PolyInfoNormal(d, 0, 4, true);
    EXPECT_NEAR(std::fabs(n.z), 1.0, 1e-12);
    EXPECT_NEAR(d.GetVertex(3).z, c.expectZ, 1e-12);
  }
}

TEST_F(MeshRecordsTest, TheIniSwitchesAreReadOnceAndMoveAnOffPlaneCorner) {
  EXPECT_FALSE(MeshSettings.coplanarCheck);
  EXPECT_TRUE(MeshSettings.polygonNormalsGLFix);
  Write_Ini_Bool("General", "CoplanarCheck", true);
  Write_Ini_Bool("General", "Polygon Normals GL Fix", false);
  const EntRecord bent = Polygon({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0.5}});
  Mesh(bent);
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(rec.calls[0].Vertex(3).z, 0.5);  // not read yet
  ReadMeshSettings();
  EXPECT_TRUE(MeshSettings.coplanarCheck);
  EXPECT_FALSE(MeshSettings.polygonNormalsGLFix);
  rec.calls.clear();
  Mesh(bent);
  ASSERT_EQ(rec.calls.size(), 1u);
  double z = 0;
  for (int32_t i = 0; i < 4; ++i) z = std::max(z, std::fabs(rec.calls[0].Vertex(i).z));
  EXPECT_NEAR(z, 0, 1e-12);
}

TEST_F(MeshRecordsTest, BadInputGivesNoFace) {
  EntRecord nan = Polygon({{0, 0, 0}, {4, 0, 0}, {0, std::numeric_limits<double>::infinity(), 0}});
  EXPECT_EQ(Mesh(nan), 0);
  EntRecord many = Polygon({{0, 0, 0}, {4, 0, 0}, {0, 3, 0}});
  many.poly.nverts = 300;
  EXPECT_EQ(Mesh(many), 0);
  EntRecord line;
  ent_init(line, kEntLine);
  EXPECT_EQ(Mesh(line), 0);
  // Collinear points: a face without a normal is not delivered.
  Mesh(Polygon({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {1.5, 0, 0}}));
  EXPECT_TRUE(rec.calls.empty());
  // A void chain that points back to its own void ends.
  EntRecord outer = Polygon({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
  AddEntity(outer, layer);
  EntRecord v;
  std::memset(&v, 0, sizeof v);
  v.poly.nverts = 3;
  v.poly.verts[0] = point{2, 2, 0};
  v.poly.verts[1] = point{4, 2, 0};
  v.poly.verts[2] = point{3, 4, 0};
  ASSERT_TRUE(void_add(outer, v));
  EntRecord looped = v;
  looped.next = v.addr;
  ASSERT_TRUE(void_update(looped));
  EXPECT_GT(Mesh(outer), 0);
  outer.poly.voidfirst = lgl_addr{9999, 64};
  EXPECT_EQ(Mesh(outer), 1);  // an invalid address: the outline alone, one quad
  // A void outside the outline is one more area under the odd rule.
  EntRecord apart = Polygon({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
  AddEntity(apart, layer);
  EntRecord w;
  std::memset(&w, 0, sizeof w);
  w.poly.nverts = 3;
  w.poly.verts[0] = point{20, 20, 0};
  w.poly.verts[1] = point{24, 20, 0};
  w.poly.verts[2] = point{22, 24, 0};
  ASSERT_TRUE(void_add(apart, w));
  rec.calls.clear();
  EXPECT_EQ(Mesh(apart), 3);
}

TEST_F(MeshRecordsTest, TheCallbackSeesACopyOfTheContext) {
  PipeCtx c = rec.Context();
  c.seg_count = 7;
  auto cb = [](PipeCtx& ctx, const EntRecord& poly, const EntRecord& n, uint8_t s, uint8_t cu, uint8_t np,
               const mat4* m) {
    ctx.seg_count = 99;
    TessRecorder::Record(ctx, poly, n, s, cu, np, m);
  };
  PolyInfoMesh(Polygon({{0, 0, 0}, {4, 0, 0}, {0, 3, 0}}), false, cb, false, Ident(), c);
  EXPECT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(c.seg_count, 7);
}

// ---- faces of polylines ----------------------------------------------------------------------

TEST_F(MeshRecordsTest, AnOpenPolylineWithAHeightGivesOneWallPerSegmentAndNoCaps) {
  const EntRecord pl = Polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, false, false, 2, 5);
  EXPECT_EQ(Mesh(pl), 0);  // walls are not counted
  ASSERT_EQ(rec.calls.size(), 3u);
  for (const TessCall& t : rec.calls) {
    EXPECT_EQ(t.Count(), 4);
    EXPECT_EQ(t.VisibleEdges(), 4);
    EXPECT_NEAR(t.NewellNormal().z, 0, 1e-9);
    EXPECT_EQ(t.Vertex(0).z, 2.0);
    EXPECT_EQ(t.Vertex(2).z, 5.0);
  }
  // Closed but not capped: the closing segment gets its wall too.
  rec.calls.clear();
  Mesh(Polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true, false, 2, 5));
  EXPECT_EQ(rec.calls.size(), 4u);
  // One segment is one wall, although a contour of two points is no face.
  rec.calls.clear();
  Mesh(Polyline({{0, 0, 0}, {10, 0, 0}}, false, false, 0, 3));
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_NEAR(std::fabs(rec.calls[0].NewellNormal().y), 2 * 30, 1e-9);  // twice the area
  // No height, no walls.
  rec.calls.clear();
  Mesh(Polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, false, false, 2, 2));
  EXPECT_TRUE(rec.calls.empty());
}

TEST_F(MeshRecordsTest, AClosedCappedPolylineGivesCapsAndWallsAndOnlyTheCapWithoutHeight) {
  const std::vector<point> square{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  EXPECT_EQ(Mesh(Polyline(square, true, true, 1, 4)), 6);
  EXPECT_EQ(rec.calls.size(), 6u);
  const point inside{5, 5, 2.5};
  for (const TessCall& t : rec.calls) EXPECT_GT(Dot(t.NewellNormal(), Sub(t.Centroid(), inside)), 0);

  // The top below the base: the base takes the top's value.
  rec.calls.clear();
  EXPECT_EQ(Mesh(Polyline(square, true, true, 4, 1)), 6);
  double lo = 1e9;
  for (const TessCall& t : rec.calls)
    for (int32_t i = 0; i < t.Count(); ++i) lo = std::min(lo, t.Vertex(i).z);
  EXPECT_EQ(lo, 1.0);

  rec.calls.clear();
  EXPECT_EQ(Mesh(Polyline(square, true, true, 3, 3 + 1e-13)), 1);
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(rec.calls[0].Count(), 4);
  EXPECT_EQ(rec.calls[0].Vertex(0).z, 3.0);

  // Kept as a slab: top triangulated, extrusion kept.
  rec.calls.clear();
  EXPECT_EQ(Mesh(Polyline(square, true, true, 1, 4), true), 1);
  ASSERT_EQ(rec.calls.size(), 1u);
  const EntRecord& s = rec.calls[0].poly;
  EXPECT_EQ(Copy(s.kind), kEntSlab);
  EXPECT_EQ(Copy(s.poly.top).z - Copy(s.poly.verts[0]).z, 3.0);
}

TEST_F(MeshRecordsTest, BulgedSegmentsAreTracedAsArcsOnTheirSideAndHiddenSegmentsRaiseNoSide) {
  // A square whose right side is a half circle, bulging out or in.
  for (double bulge : {1.0, -1.0}) {
    rec.calls.clear();
    Mesh(Polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true, true, 0, 0, {0, bulge}));
    ASSERT_FALSE(rec.calls.empty());
    double area = 0;
    int32_t onArc = 0;
    for (const TessCall& t : rec.calls) {
      area += PlanArea(t);
      for (int32_t i = 0; i < t.Count(); ++i) {
        const point p = t.Vertex(i);
        if (p.x == 0 || p.y == 0 || p.y == 10) continue;
        ++onArc;
        EXPECT_NEAR(std::hypot(p.x - 10, p.y - 5), 5, 1e-9);
        EXPECT_GT((p.x - 10) * bulge, 0);
      }
    }
    EXPECT_GT(onArc, 8);
    EXPECT_NEAR(area, 100 + bulge * 3.14159265358979 * 25 / 2, 0.01 * 39.27);
  }
  rec.calls.clear();
  EXPECT_EQ(Mesh(Polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true, true, 0, 3, {}, {0, 1, 0, 0})), 5);
  EXPECT_EQ(rec.calls.size(), 5u);
}

TEST_F(MeshRecordsTest, APolylinePassedWholeBeyondTheRecordLimitIsTessellated) {
  std::vector<point> ring;
  for (int i = 0; i < 300; ++i) {
    const double a = 2 * 3.14159265358979 * i / 300;
    ring.push_back({100 * std::cos(a), 100 * std::sin(a), 0});
  }
  const EntRecord big = Polyline(ring, true, true, 0, 0);
  const int32_t faces = Mesh(big, false, true);
  EXPECT_EQ(faces, 298);
  for (const TessCall& t : rec.calls) EXPECT_EQ(t.Count(), 3);

  rec.calls.clear();
  ring.resize(200);
  EXPECT_EQ(Mesh(Polyline(ring, true, true, 0, 0), false, true), 1);
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(rec.calls[0].Count(), 200);
}

TEST_F(MeshRecordsTest, APolylineVoidIsTracedAndLeftOpen) {
  EntRecord pl = Polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true, true, 0, 0);
  EntRecord v;
  std::memset(&v, 0, sizeof v);
  ASSERT_TRUE(plvoid_add(pl, v));
  lgl_addr f = v.pline.vfirst, l = v.pline.vlast;
  for (point p : {point{3, 3, 0}, point{7, 3, 0}, point{7, 7, 0}, point{3, 7, 0}}) {
    PvertRecord pv;
    polyvert_init(pv);
    pv.pnt = p;
    ASSERT_TRUE(polyvert_add(pv, f, l));
  }
  v.pline.vfirst = f;
  v.pline.vlast = l;
  ASSERT_TRUE(plvoid_update(v));
  EXPECT_EQ(Mesh(pl, false, true), 8);  // voids are never passed whole
  double area = 0;
  for (const TessCall& t : rec.calls) area += PlanArea(t);
  EXPECT_NEAR(area, 84, 1e-9);
}

// ---- helpers ---------------------------------------------------------------------------------

TEST_F(MeshRecordsTest, QuadCrossingReversalAndDroppingCloseVertices) {
  struct Case {
    std::vector<point> quad;
    bool crosses;
  };
  for (const Case& c : {Case{{{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}}, false},
                        Case{{{0, 0, 0}, {4, 3, 0}, {4, 0, 0}, {0, 3, 0}}, true},  // a bow tie
                        Case{{{0, 0, 0}, {0, 0, 5}, {0, 0, 9}, {0, 0, 2}}, false}}) {  // no plan
    EXPECT_EQ(PolyInfoQuadCrosses(Polygon(c.quad)), c.crosses);
  }

  EntRecord f = Polygon({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  const uint8_t flags[] = {1, 1, 0, 0};  // edges 0-1 and 1-2 visible
  for (int i = 0; i < 4; ++i) f.poly.edgeflags[i] = flags[i];
  PolyInfoReverseFace(f);
  // 0, 3, 2, 1: edges 0-3 (was 3-0), 3-2, 2-1 (was 1-2), 1-0 (was 0-1).
  EXPECT_EQ(Copy(f.poly.verts[1]).x, 3.0);
  EXPECT_EQ(Copy(f.poly.verts[3]).x, 1.0);
  EXPECT_EQ(Copy(f.poly.edgeflags[0]), 0);
  EXPECT_EQ(Copy(f.poly.edgeflags[2]), 1);
  EXPECT_EQ(Copy(f.poly.edgeflags[3]), 1);

  EntRecord d = Polygon({{0, 0, 0}, {0.005, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 0.009, 0}});
  d.poly.edgeflags[1] = 0;
  PolyInfoDropCloseVertices(d, d);
  ASSERT_EQ(Copy(d.poly.nverts), 3);
  EXPECT_EQ(Copy(d.poly.verts[0]).x, 0.005);
  EXPECT_EQ(Copy(d.poly.edgeflags[0]), 0);
  EXPECT_EQ(Copy(d.poly.verts[2]).y, 3.0);
}

// ---- the scene triangle record ---------------------------------------------------------------

TEST_F(MeshRecordsTest, TheSceneTriangleRecordMatchesItsLayout) {
  EntRecord src;
  ent_init(src, kEntPolygon);
  src.color = 1000 + 0x332211;  // a true colour: red 0x11, green 0x22, blue 0x33
  src.material = 0x0102;
  TKVStream s;
  SceneFaceOut out{&s, 7, {0, 0, 0}};
  SceneWriteTriangle(out, src, {1, 2, 3}, {-1, 0.5, 0}, {0, 0, 1024}, 1, 0, 1);
  ASSERT_EQ(s.Size(), 77);
  EXPECT_EQ(Hex(s.Bytes().data(), 77),
            "0000803f"
            "00000040"
            "00004040"
            "000080bf"
            "0000003f"
            "00000000"
            "00000000"
            "00000000"
            "00008044"
            "010001"
            "112233"
            "ff"
            "00000000"
            "0201"
            "07000000"
            "000000000000000000000000000000000000000000000000");

  // A quad writes two records; a slab face adds its top and two per side.
  TKVStream q;
  SceneFaceOut qo{&q, 1, {0, 0, 0}};
  EntRecord face = Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  face.poly.edgeflags[2] = 0;
  SceneWriteFace(qo, src, face, {0, 0, 0}, false);
  EXPECT_EQ(q.Size(), 2 * 77);
  SceneWriteFace(qo, src, face, {0, 0, 2}, true);
  EXPECT_EQ(q.Size(), (2 + 2 + 2 + 3 * 2) * 77);
}

}  // namespace
}  // namespace krvn
