// The network builder in list mode, the way the contours call it: the
// triangles it keeps, their order and orientation, duplicates, and the
// Delaunay triangles against the exhaustive triple search they replace.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <tuple>
#include <vector>

#include "processing3d/site/tin_builder.h"
#include "support/drawing_test.h"

namespace krvn::test {
namespace {

class TinBuilderTest : public DrawingTest {
 protected:
  std::vector<TinTriangleBuffer> Build(const std::vector<point>& pts, int32_t edgeFactor, bool elim = false,
                                        double dup = 0.1) {
    std::vector<const void*> in;
    for (const point& p : pts) in.push_back(&p);
    TinRunSettings s;
    s.EdgeFactor = edgeFactor;
    s.ElimDups = elim;
    s.DupMissDist = dup;
    std::vector<TinTriangleBuffer> out;
    int32_t code = 77;
    BuildTin(true, ModeRecord{}, code, in, out, s);
    EXPECT_EQ(code, 77) << "left as it was";
    return out;
  }
};

double SignedArea(const TinTriangleBuffer& b) {
  const point* v = b.verts;
  return ((v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y)) / 2;
}

TEST_F(TinBuilderTest, ThreePointsGiveOneTriangleUnlessTheEdgeFactorIsZero) {
  const std::vector<point> pts = {{0, 0, 1}, {10, 0, 2}, {3, 8, 3}};
  const auto one = Build(pts, 1);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].count, 3);
  EXPECT_GT(SignedArea(one[0]), 0) << "counter-clockwise";
  EXPECT_TRUE(Build(pts, 0).empty()) << "its value equals the limit and nothing holds it";
  EXPECT_TRUE(Build({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}}, 15).empty()) << "collinear points";
  EXPECT_TRUE(Build({{0, 0, 0}, {1e9, 0, 0}, {2e9, 1e-3, 0}}, 15).empty()) << "a circle over 1e8";
  EXPECT_TRUE(Build({{0, 0, 0}, {1, 0, 0}}, 15).empty());
}

TEST_F(TinBuilderTest, AGridComesLargestFirstEachCounterClockwise) {
  std::vector<point> pts;
  std::mt19937 gen(3);
  std::uniform_real_distribution<double> jitter(-0.2, 0.2);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) pts.push_back({i * 10 + jitter(gen), j * 10 + jitter(gen), double(i + j)});
  const auto tris = Build(pts, 15);
  ASSERT_GE(tris.size(), 45u);
  ASSERT_LE(tris.size(), 67u) << "2n - 5 triangles at most";
  double area = 0, last = 1e300;
  for (const TinTriangleBuffer& t : tris) {
    EXPECT_GT(SignedArea(t), 0);
    double m = 0;
    for (int a = 0; a < 3; ++a) {
      const point p = t.verts[a], q = t.verts[(a + 1) % 3];
      m = std::max(m, (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y));
    }
    EXPECT_LE(m, last + 1e-9) << "largest first";
    last = m;
    area += SignedArea(t);
  }
  EXPECT_NEAR(area, 2500, 60) << "the grid is covered once";
}

TEST_F(TinBuilderTest, DuplicatesKeepTheLowerPointAndOfEqualHeightsTheEarlier) {
  // A fourth point 0.05 from a corner: with elimination on it goes or the
  // corner goes, whichever is higher.
  struct Case {
    double dupZ;
    double cornerZ;
  } cases[] = {{5, 1}, {1, 5}, {3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dupZ);
    const auto tris = Build({{0, 0, c.cornerZ}, {100, 0, 0}, {0, 100, 0}, {0.03, 0.04, c.dupZ}}, 15, true, 0.1);
    ASSERT_EQ(tris.size(), 1u);
    double z = -1;
    for (int a = 0; a < 3; ++a)
      if (std::hypot(tris[0].verts[a].x, tris[0].verts[a].y) < 0.1) z = tris[0].verts[a].z;
    EXPECT_EQ(z, std::min(c.dupZ, c.cornerZ));
    if (c.dupZ == c.cornerZ) {
      EXPECT_EQ(tris[0].verts[0].x == 0.03 || tris[0].verts[1].x == 0.03 || tris[0].verts[2].x == 0.03, false) << "the one gathered earlier stays";
    }
  }
}

// A checksum of the triangles' corners in their output order.
uint64_t TrianglesChecksum(const std::vector<TinTriangleBuffer>& tris) {
  uint64_t h = 1469598103934665603ull;
  for (const TinTriangleBuffer& b : tris) {
    unsigned char bytes[sizeof b.verts];
    std::memcpy(bytes, b.verts, sizeof bytes);
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    h = (h ^ static_cast<unsigned char>(b.count)) * 1099511628211ull;
  }
  return h;
}

TEST_F(TinBuilderTest, LargerSetsGiveTheTrianglesTheyAlwaysGave) {
  // Recorded from the builder as it stood before its points and books were
  // kept apart: near and exact duplicates, a grid whose points share keys
  // and circles, and more faces than the builder keeps angles for.
  std::vector<point> dups;
  {
    std::mt19937 gen(1);
    std::uniform_real_distribution<double> u(0, 1000);
    std::uniform_int_distribution<int> z(0, 3);
    dups.resize(3000);
    for (point& p : dups) p = point{u(gen), u(gen), double(z(gen))};
    for (int k = 0; k < 500; ++k) {
      point q = dups[k * 3];
      q.x += 0.5;
      q.z = z(gen);
      dups.push_back(q);
      dups.push_back(dups[k * 5]);
    }
  }
  std::vector<point> grid;
  for (int i = 0; i < 60; ++i)
    for (int j = 0; j < 60; ++j) grid.push_back({i * 10.0, j * 10.0, double((i * j) % 7)});
  for (int k = 0; k < 300; ++k) grid.push_back(grid[k * 7]);
  struct Case {
    const char* name;
    const std::vector<point>* pts;
    int32_t edgeFactor;
    bool elim;
    double dup;
    size_t count;
    uint64_t checksum;
  } cases[] = {
      {"duplicates eliminated", &dups, 15, true, 2, 5797, 0x7cc6bc10f992cc1cull},
      {"duplicates kept", &dups, 15, false, 2, 6897, 0xadb485641c5b5980ull},
      {"edge factor 0", &dups, 0, true, 10, 3968, 0x87d143599f57b09cull},
      {"grid with repeated points", &grid, 15, false, 0, 6962, 0xb6e69cb90bc5f14dull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto tris = Build(*c.pts, c.edgeFactor, c.elim, c.dup);
    EXPECT_EQ(tris.size(), c.count);
    EXPECT_EQ(TrianglesChecksum(tris), c.checksum);
  }
}

TEST_F(TinBuilderTest, TheDelaunayTrianglesAreThoseOfTheExhaustiveSearch) {
  for (int seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(0, 1000);
    std::vector<TinPoint> a(12 + seed * 5);
    TinCorner r;
    for (TinPoint& p : a) {
      p.x = u(gen), p.y = u(gen), p.z = u(gen);
      r.Raise(p.x, p.y);
    }
    for (TinPoint& p : a) p.key = (p.x - r.x) * (p.x - r.x) + (p.y - r.y) * (p.y - r.y);
    std::sort(a.begin(), a.end(), [](const TinPoint& x, const TinPoint& y) { return x.key < y.key; });
    std::vector<TinPoint> b = a;
    std::vector<TinTriangle> exhaustive, delaunay;
    ASSERT_TRUE(TinExhaustiveSearch(a, r, exhaustive));
    ASSERT_TRUE(TinDelaunaySearch(b, r, delaunay));
    ASSERT_EQ(exhaustive.size(), delaunay.size());
    for (size_t t = 0; t < exhaustive.size(); ++t) {
      EXPECT_EQ(std::tie(exhaustive[t].i, exhaustive[t].j, exhaustive[t].k),
                std::tie(delaunay[t].i, delaunay[t].j, delaunay[t].k));
      EXPECT_EQ(exhaustive[t].value, delaunay[t].value);
    }
    for (size_t q = 0; q < a.size(); ++q) {
      EXPECT_EQ(a[q].cover, b[q].cover) << "point " << q;
      EXPECT_EQ(a[q].s2, b[q].s2);
    }
  }
}

TEST_F(TinBuilderTest, APointOnTheCircleDoesNotSpoilATriangle) {
  // Four points on one circle: the search still finds two triangles.
  std::vector<TinPoint> pts(4);
  const point c[4] = {{10, 0, 0}, {0, 10, 0}, {-10, 0, 0}, {0, -10, 0}};
  TinCorner r;
  for (int i = 0; i < 4; ++i) {
    pts[i].x = c[i].x, pts[i].y = c[i].y;
    r.Raise(c[i].x, c[i].y);
  }
  for (TinPoint& p : pts) p.key = (p.x - r.x) * (p.x - r.x) + (p.y - r.y) * (p.y - r.y);
  std::sort(pts.begin(), pts.end(), [](const TinPoint& x, const TinPoint& y) { return x.key < y.key; });
  std::vector<TinTriangle> out;
  ASSERT_TRUE(TinExhaustiveSearch(pts, r, out));
  EXPECT_EQ(out.size(), 2u);
}

TEST_F(TinBuilderTest, TheEstimateIsOfTheBuilderThatRuns) {
  EXPECT_EQ(EstimateTinMinutes(1001), 1) << "far below a minute";
  EXPECT_LE(EstimateTinMinutes(1000000), 5) << "a million points ask no question";
}

}  // namespace
}  // namespace krvn::test
