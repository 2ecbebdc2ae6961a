// The solid Boolean modeller below the command: its primitives, the mesh's
// vertex list, and whole runs over boxes, checked by what a solid must be
// afterwards (its volume, a closed outward surface, the sources of its
// faces) rather than by the faces' order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "processing3d/boolean/boolean_modeller.h"
#include "processing3d/boolean/boolean_object.h"
#include "processing3d/boolean/boolean_primitives.h"
#include "database/entity_store.h"
#include "database/symbol_table.h"
#include "support/drawing_test.h"

namespace krvn::test {
namespace {

// Quads of an axis-aligned box, each wound counter-clockwise seen from
// outside.
void AddBox(TKVObject3D& o, point a, point b, uint16_t tag) {
  auto P = [&](int x, int y, int z) { return point{x ? b.x : a.x, y ? b.y : a.y, z ? b.z : a.z}; };
  const int q[6][4][3] = {{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
                          {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}},
                          {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}};
  for (const auto& f : q) {
    const point p1 = P(f[0][0], f[0][1], f[0][2]), p2 = P(f[1][0], f[1][1], f[1][2]);
    const point p3 = P(f[2][0], f[2][1], f[2][2]), p4 = P(f[3][0], f[3][1], f[3][2]);
    o.AddTriangle(p1, p2, p3, tag);
    o.AddTriangle(p3, p4, p1, tag);
  }
}

std::unique_ptr<TKVObject3D> Box(point a, point b, uint16_t tag) {
  auto o = std::make_unique<TKVObject3D>();
  AddBox(*o, a, b, tag);
  return o;
}

point Cross(point a, point b) { return point{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
point Sub(point a, point b) { return point{a.x - b.x, a.y - b.y, a.z - b.z}; }

double Volume(const TKVObject3D& o) {
  double v = 0;
  for (int32_t i = 0; i < o.FaceCount(); ++i) {
    const TKVFace& f = *o.GetFace(i);
    const point c = Cross(f.c2->position, f.c3->position);
    const point a = f.c1->position;
    v += (a.x * c.x + a.y * c.y + a.z * c.z) / 6;
  }
  return v;
}

// The sum of the faces' area vectors: zero for a closed surface.
point AreaVector(const TKVObject3D& o) {
  point s{0, 0, 0};
  for (int32_t i = 0; i < o.FaceCount(); ++i) {
    const TKVFace& f = *o.GetFace(i);
    const point c = Cross(Sub(f.c2->position, f.c1->position), Sub(f.c3->position, f.c1->position));
    s = point{s.x + c.x / 2, s.y + c.y / 2, s.z + c.z / 2};
  }
  return s;
}

class BooleanMeshTest : public DrawingTest {
 protected:
  // Sources 0 and 1 on a layer of the drawing, coloured 1 and 2.
  TPolyInfoList Sources() {
    UseDefaultProps();
    TPolyInfoList list;
    list.currentLayer = UseLayer().addr;
    list.Find(ActiveAddrSpace(), 1, 0, NilAddr());
    list.Find(ActiveAddrSpace(), 2, 0, NilAddr());
    return list;
  }
  static std::vector<int32_t> VertexCounts(const SymRec& s) {
    std::vector<int32_t> out;
    EntRecord e;
    lgl_addr at = s.entfirst;
    for (int32_t k = 0; k < s.entcount && ent_get(e, at, false); ++k) {
      const int32_t n = e.poly.nverts;
      out.push_back(n);
      at = e.next;
    }
    return out;
  }
};

TEST_F(BooleanMeshTest, ATriangleKnowsItsPlaneCentreAreaAndWhichPointsItHolds) {
  TKVVertex a({0, 0, 0}, 0), b({1, 0, 0}, 0), c({0, 1, 0}, 0);
  TKVFace f(&a, &b, &c);
  EXPECT_DOUBLE_EQ(f.normal.z, 1.0);
  EXPECT_NEAR(f.centre.x, 1.0 / 3, 1e-15);
  EXPECT_NEAR(f.centre.y, 1.0 / 3, 1e-15);
  EXPECT_DOUBLE_EQ(f.Area(), 0.5);
  const struct {
    point p;
    bool in;
  } cases[] = {{{0.2, 0.2, 0}, true}, {{1, 1, 0}, false}, {{0.5, 0, 0}, true}, {{0, 0, 0}, true}, {{-0.1, 0.5, 0}, false}};
  for (const auto& k : cases) EXPECT_EQ(f.ContainsPoint(k.p), k.in) << k.p.x << "," << k.p.y;
  // The same triangle in a vertical plane is tested in another projection.
  TKVVertex d({0, 0, 0}, 0), e({0, 1, 0}, 0), g({0, 0, 1}, 0);
  TKVFace side(&d, &e, &g);
  EXPECT_TRUE(side.ContainsPoint({0, 0.2, 0.2}));
  EXPECT_FALSE(side.ContainsPoint({0, 1, 1}));

  TKVFace turned(&a, &c, &b);
  EXPECT_TRUE(f.SameAs(turned));
  TKVVertex a2({0, 0, 0}, 0);
  EXPECT_FALSE(f.SameAs(TKVFace(&a2, &b, &c))) << "another vertex object at the same place";
  f.Invert();
  EXPECT_EQ(f.c1, &b);
  EXPECT_DOUBLE_EQ(f.normal.z, -1.0);
}

TEST_F(BooleanMeshTest, VerticesAreOrderedByCoordinatesWithinTheTolerance) {
  const struct {
    point a;
    uint16_t ta;
    point b;
    uint16_t tb;
    int32_t expected;
  } cases[] = {
      {{0, 0, 0}, 1, {0.000009, 0, 0}, 1, 0},  {{0, 0, 0}, 1, {0.000009, 0, 0}, 2, -1},
      {{0, 0, 0}, 1, {0.00001, 0, 0}, 1, -1},  {{0, 5, 0}, 1, {0.000009, 0, 0}, 1, 1},
      {{0, 0, 0}, 3, {0, 0, 0.000001}, 2, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CompareVertices(c.a, c.ta, c.b, c.tb), c.expected) << c.a.x << " " << c.b.x << " " << c.tb;
}

// The tolerance breaks the order: a vertex equal to the candidate can lie
// beside the place the binary search ends. It is found, not doubled.
TEST_F(BooleanMeshTest, AVertexEqualWithinTheToleranceIsFoundWhereTheOrderBreaks) {
  TKVObject3D o;
  TKVVertex* a = o.AddVertex({0, 1, 0}, 0, kVertUnknown);
  o.AddVertex({0.000016, 0, 0}, 0, kVertUnknown);
  o.AddVertex({1, 0, 0}, 0, kVertUnknown);
  ASSERT_EQ(o.VertexCount(), 3);
  EXPECT_EQ(o.AddVertex({0.000008, 1, 0}, 0, kVertBoundary), a);
  EXPECT_EQ(o.VertexCount(), 3);
  EXPECT_EQ(a->status, kVertBoundary);
  // Another tag at the same place is another vertex; status 0 or 5 leaves
  // the kept vertex's status alone.
  EXPECT_NE(o.AddVertex({0, 1, 0}, 1, kVertUnknown), a);
  o.AddVertex({0, 1, 0}, 0, 5);
  EXPECT_EQ(a->status, kVertBoundary);
  o.AddVertex({0, 1, 0}, 0, kVertUnknown);
  EXPECT_EQ(a->status, kVertUnknown);
}

// Thousands of vertices in a shuffled order: the list stays sorted, and
// each one added again is found instead of doubled.
TEST_F(BooleanMeshTest, AManyVertexListStaysSortedAndFindsEveryVertex) {
  constexpr int kCount = 9000;
  std::vector<point> points;
  for (int k = 0; k < kCount; ++k) points.push_back({(k % 3000) * 0.001, (k / 3000) * 0.5, 0.25});
  std::mt19937 shuffle(7);
  std::shuffle(points.begin(), points.end(), shuffle);
  TKVObject3D o;
  std::vector<TKVVertex*> made;
  for (const point& p : points) made.push_back(o.AddVertex(p, 0, kVertUnknown));
  ASSERT_EQ(o.VertexCount(), kCount);
  for (int32_t i = 0; i + 1 < o.VertexCount(); ++i)
    ASSERT_LT(CompareVertices(o.GetVertex(i)->position, 0, o.GetVertex(i + 1)->position, 0), 0) << i;
  for (size_t k = 0; k < points.size(); ++k) ASSERT_EQ(o.AddVertex(points[k], 0, kVertBoundary), made[k]) << k;
  EXPECT_EQ(o.VertexCount(), kCount);
  EXPECT_EQ(o.GetVertex(kCount), nullptr);
}

// A flat triangle and an upright one standing on it: their boxes meet only
// in the flat one's plane, or miss each other by less than the box
// tolerance, and the flat one is still cut in three along the foot of the
// upright one; lifted by more, it is left whole. The upright triangle is
// one face of many, so that it is found among other boxes.
TEST_F(BooleanMeshTest, FacesWhoseBoxesOnlyTouchAreStillSplit) {
  const struct {
    double gap;
    int32_t faces;
  } cases[] = {{0, 3}, {5e-11, 3}, {1e-9, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gap);
    TKVObject3D a;
    a.AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0);
    TKVObject3D b;
    for (int k = 0; k < 60; ++k) AddBox(b, {-30.0 + k, 3, 0}, {-29.5 + k, 4, 1}, 1);
    b.AddTriangle({-0.5, 0.3, c.gap}, {1.5, 0.3, c.gap}, {0.5, 0.3, 1 + c.gap}, 1);
    int32_t status = 0;
    a.SplitFaces(status, 1, b);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(a.FaceCount(), c.faces);
    double area = 0;
    for (int32_t i = 0; i < a.FaceCount(); ++i) area += a.GetFace(i)->Area();
    EXPECT_NEAR(area, 0.5, 1e-12);
  }
}

TEST_F(BooleanMeshTest, DegenerateFacesAreDroppedAndAnEmptyObjectHasNoBounds) {
  TKVObject3D o;
  point mn{1, 1, 1}, mx{1, 1, 1};
  o.GetBounds(mn, mx);
  EXPECT_EQ(mn.x, 0);
  EXPECT_EQ(mx.z, 0);
  o.AddTriangle({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, 0);          // a line
  o.AddTriangle({0, 0, 0}, {1e-6, 0, 0}, {0, 1e-5, 0}, 0);    // merged corners
  EXPECT_EQ(o.FaceCount(), 0);
  EXPECT_EQ(o.GetFace(0), nullptr);
  o.AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0);
  EXPECT_EQ(o.FaceCount(), 1);
  EXPECT_EQ(o.GetFace(-1), nullptr);
}

TEST_F(BooleanMeshTest, SegmentEndsFollowTheSignsOfTheCorners) {
  TKVVertex a({0, 0, 0}, 0), b({2, 0, 0}, 0), c({0, 2, 0}, 0);
  TKVFace f(&a, &b, &c);
  const struct {
    int32_t s1, s2, s3;
    int32_t startKind, endKind, middle;
    TKVVertex* startVertex;
  } cases[] = {
      {0, 0, 1, kSegVertex, kSegVertex, kSegEdge, &a},
      {0, 1, -1, kSegVertex, kSegEdge, kSegFace, &a},
      {0, 1, 1, kSegVertex, kSegVertex, kSegVertex, &a},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.s2 * 10 + k.s3);
    // The line through c1 and the middle of the edge c2-c3.
    const TKVLine line({1, 1, 0}, {0, 0, 0});
    TKVSegment s;
    s.Create(line, f, k.s1, k.s2, k.s3);
    EXPECT_EQ(s.endCount, 2);
    EXPECT_EQ(s.startKind, k.startKind);
    EXPECT_EQ(s.endKind, k.endKind);
    EXPECT_EQ(s.middleKind, k.middle);
    EXPECT_EQ(s.startVertex, k.startVertex);
    EXPECT_LE(s.startDist, s.endDist);
    if (k.endKind == kSegEdge) {
      EXPECT_NEAR(s.endPos.x, 1, 1e-12);
      EXPECT_NEAR(s.endPos.y, 1, 1e-12);
      EXPECT_EQ(s.endVertex, &b) << "an edge end names the edge's first vertex";
    }
  }
  TKVSegment x, y;
  x.startDist = 0, x.endDist = 1, y.startDist = 1, y.endDist = 2;
  EXPECT_FALSE(x.Overlaps(y));
  y.startDist = 0.5;
  EXPECT_TRUE(x.Overlaps(y));
}

TEST_F(BooleanMeshTest, LinesOfParallelPlanesAndLinesInAPlaneHaveDefinedResults) {
  TKVVertex a({0, 0, 0}, 0), b({1, 0, 0}, 0), c({0, 1, 0}, 0);
  TKVVertex d({0, 0, 5}, 0), e({1, 0, 5}, 0), g({0, 1, 5}, 0);
  const TKVLine l = TKVLine::CreateFromFaces(TKVFace(&a, &b, &c), TKVFace(&d, &e, &g));
  EXPECT_EQ(l.pt.x, 0);
  EXPECT_EQ(l.pt.z, 0);
  EXPECT_LT(std::fabs(l.dir.x) + std::fabs(l.dir.y) + std::fabs(l.dir.z), 1e-10);
  const TKVLine inPlane({1, 0, 0}, {3, 4, 0});
  point q{9, 9, 9};
  EXPECT_TRUE(inPlane.IntersectPlane({0, 0, 1}, {0, 0, 0}, q));
  EXPECT_EQ(q.x, 3);
  EXPECT_FALSE(TKVLine({1, 0, 0}, {0, 0, 1}).IntersectPlane({0, 0, 1}, {0, 0, 0}, q));
  EXPECT_FALSE(TKVLine({1, 0, 0}, {0, 0, 0}).IntersectLine(TKVLine({1, 0, 0}, {0, 1, 0}), q));
}

// Marking spreads over unknown vertices only; a chain far longer than a
// thread's stack could take in recursion is marked whole.
TEST_F(BooleanMeshTest, MarkSpreadsOverUnknownVerticesOfAnyLength) {
  std::vector<std::unique_ptr<TKVVertex>> chain;
  for (int i = 0; i < 300000; ++i) chain.push_back(std::make_unique<TKVVertex>(point{double(i), 0, 0}, 0));
  for (size_t i = 0; i + 1 < chain.size(); ++i) {
    chain[i]->AddAdjacent(chain[i + 1].get());
    chain[i]->AddAdjacent(chain[i + 1].get());
    chain[i + 1]->AddAdjacent(chain[i].get());
  }
  EXPECT_EQ(chain[0]->adjacent.size(), 1u);
  chain[200000]->SetStatus(kVertBoundary);
  chain[200000]->SetStatus(5);
  EXPECT_EQ(chain[200000]->status, kVertBoundary);
  chain[0]->Mark(kVertInside);
  EXPECT_EQ(chain[199999]->status, kVertInside);
  EXPECT_EQ(chain[200001]->status, kVertUnknown) << "a classified vertex stops the spread";
  chain[299999]->Mark(kFaceOpposite);
  EXPECT_EQ(chain[200001]->status, kFaceOpposite);
}

struct BoolCase {
  const char* name;
  point bMin, bMax;
  double unionVolume, intersectionVolume, differenceVolume;
};

// Cubes of 1000 units (the command's sizes): overlapping by half along x
// (four coplanar face pairs), by half along all three axes, touching at a
// face, and one inside the other.
const BoolCase kCases[] = {
    {"half along x", {500, 0, 0}, {1500, 1000, 1000}, 1.5e9, 0.5e9, 0.5e9},
    {"half on every axis", {500, 500, 500}, {1500, 1500, 1500}, 1.875e9, 0.125e9, 0.875e9},
    {"touching", {1000, 0, 0}, {2000, 1000, 1000}, 2e9, 0, 1e9},
    {"inside", {250, 250, 250}, {750, 750, 750}, 1e9, 0.125e9, 0.875e9},
};

TEST_F(BooleanMeshTest, UnionIntersectionAndDifferenceOfBoxesAreClosedSolidsOfTheRightVolume) {
  for (const BoolCase& c : kCases) {
    for (int32_t op : {kBoolUnion, kBoolIntersection, kBoolDifference}) {
      SCOPED_TRACE(std::string(c.name) + " op " + std::to_string(op));
      auto r = BooleanSolids(op, Box({0, 0, 0}, {1000, 1000, 1000}, 0), Box(c.bMin, c.bMax, 1));
      ASSERT_TRUE(r);
      EXPECT_EQ(r->status, 0);
      const double expected =
          op == kBoolUnion ? c.unionVolume : op == kBoolIntersection ? c.intersectionVolume : c.differenceVolume;
      EXPECT_NEAR(Volume(*r), expected, 1e-6 * 1e9);
      const point s = AreaVector(*r);
      EXPECT_NEAR(std::fabs(s.x) + std::fabs(s.y) + std::fabs(s.z), 0, 1e-3) << "closed";
    }
  }
}

// The difference keeps the second cube's faces inside the first, turned
// round: here its face at x = 500, which then faces +x out of the result.
TEST_F(BooleanMeshTest, TheDifferenceTurnsTheSecondSolidsFacesOutward) {
  auto r = BooleanSolids(kBoolDifference, Box({0, 0, 0}, {1000, 1000, 1000}, 0),
                         Box({500, 0, 0}, {1500, 1000, 1000}, 1));
  double area = 0;
  for (int32_t i = 0; i < r->FaceCount(); ++i) {
    const TKVFace& f = *r->GetFace(i);
    if (f.c1->tag != 1) continue;
    EXPECT_NEAR(f.normal.x, 1, 1e-9);
    area += f.Area();
  }
  EXPECT_NEAR(area, 1e6, 1e-3);
}

TEST_F(BooleanMeshTest, AnOpenMeshOrAnEmptyGroupGivesADefinedResult) {
  auto open = std::make_unique<TKVObject3D>();
  AddBox(*open, {0, 0, 0}, {1000, 1000, 1000}, 0);
  // The lid is taken off: the mesh has a hole.
  auto lidless = std::make_unique<TKVObject3D>();
  for (int32_t i = 0; i < open->FaceCount(); ++i) {
    const TKVFace& f = *open->GetFace(i);
    if (f.normal.z < 0.5) lidless->AddFaceCopy(f);
  }
  ASSERT_EQ(lidless->FaceCount(), 10);
  auto r = BooleanSolids(kBoolUnion, std::move(lidless), Box({500, 500, 500}, {1500, 1500, 1500}, 1));
  ASSERT_TRUE(r);
  EXPECT_GT(r->FaceCount(), 0);
  auto alone = BooleanSolids(kBoolDifference, Box({0, 0, 0}, {1, 1, 1}, 0), nullptr);
  EXPECT_EQ(alone->FaceCount(), 12);
  auto none = BooleanSolids(kBoolDifference, nullptr, nullptr);
  EXPECT_EQ(none, nullptr);
}

TEST_F(BooleanMeshTest, AnInterruptedSolidStopsEveryRunThatUsesIt) {
  auto a = Box({0, 0, 0}, {1000, 1000, 1000}, 0);
  a->status = 1;
  auto r = BooleanSolids(kBoolUnion, std::move(a), Box({500, 0, 0}, {1500, 1000, 1000}, 1));
  EXPECT_EQ(r->FaceCount(), 0);
  EXPECT_NE(r->status, 0);
}

// Coplanar neighbours of one source become one polygon; another source or
// another plane keeps its triangles.
TEST_F(BooleanMeshTest, TheSymbolMergesCoplanarNeighboursOfOneSource) {
  TPolyInfoList list = Sources();
  const struct {
    uint16_t secondTag;
    double secondZ;
    std::vector<int32_t> counts;
  } cases[] = {{0, 0, {4}}, {1, 0, {3, 3}}, {0, 0.5, {3, 3}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.secondTag * 10 + c.secondZ);
    TKVObject3D o;
    o.AddTriangle({0, 0, 0}, {100, 0, 0}, {100, 100, 0}, 0);
    o.AddTriangle({100, 100, 0}, {0, 100, c.secondZ}, {0, 0, 0}, c.secondTag);
    SymRec sym;
    ASSERT_TRUE(o.WriteToSymbol(list, sym));
    std::vector<int32_t> counts = VertexCounts(sym);
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, c.counts);
    const point mn = sym.extmin, mx = sym.extmax;
    EXPECT_NEAR(mn.x, -50, 1e-9) << "centred on the plan origin";
    EXPECT_NEAR(mx.y, 50, 1e-9);
  }
}

// Results made within one second would share the time-stamp name: later
// ones take "(1)", "(2)", ...
TEST_F(BooleanMeshTest, ResultsOfOneSecondGetNamesOfTheirOwn) {
  TPolyInfoList list = Sources();
  std::vector<std::string> names;
  for (int k = 0; k < 3; ++k) {
    auto r = Box({0, 0, 0}, {100, 100, 100}, 0);
    SymRec sym;
    ASSERT_TRUE(r->WriteToSymbol(list, sym));
    names.push_back(SymName(sym));
  }
  EXPECT_NE(names[0], names[1]);
  EXPECT_NE(names[1], names[2]);
  EXPECT_NE(names[0], names[2]);
  // Three writes take well under a second: at most one crosses into the
  // next, so two of them shared a stamp.
  int suffixed = 0;
  for (const std::string& n : names) suffixed += n.size() > 12 && n.substr(12) == "(1)";
  EXPECT_GE(suffixed, 1);
  TKVObject3D empty;
  SymRec none;
  EXPECT_FALSE(empty.WriteToSymbol(list, none));
}

TEST_F(BooleanMeshTest, TheSymbolNameIsDayMonthYearHourMinuteSecond) {
  EXPECT_EQ(BooleanTimeStamp(2024, 3, 5, 14, 7, 9), "050324140709");
  EXPECT_EQ(BooleanTimeStamp(1999, 12, 31, 0, 0, 0), "311299000000");
}

}  // namespace
}  // namespace krvn::test
