#include "geometry/polygon_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "geometry/constants.h"

namespace krvn {
namespace {

using Ring = std::vector<Point2D>;

Tgpc_polygon MakeSet(const std::vector<Ring>& rings) {
  Tgpc_polygon s;
  for (const Ring& r : rings) {
    s.NewContour();
    for (const Point2D& v : r) s.AddVertex(v.x, v.y);
  }
  return s;
}

Ring Box(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Taken about the first vertex so that sets far from the origin keep their
// precision.
double SignedArea(const Tgpc_vertex_list& c) {
  double a = 0.0;
  const Point2D& o = c.vertex[0];
  for (int32_t j = 0; j < c.num_vertices; ++j) {
    const Point2D& p = c.vertex[j];
    const Point2D& q = c.vertex[(j + 1) % c.num_vertices];
    a += (p.x - o.x) * (q.y - o.y) - (q.x - o.x) * (p.y - o.y);
  }
  return a * 0.5;
}

// Area of the filled region: holes count against it.
double FilledArea(const Tgpc_polygon& s) {
  double a = 0.0;
  for (int32_t i = 0; i < s.ContourCount(); ++i) {
    const double c = std::fabs(SignedArea(s.Contour(i)));
    a += s.HoleFlag(i) != 0 ? -c : c;
  }
  return a;
}

int32_t HoleCount(const Tgpc_polygon& s) {
  int32_t n = 0;
  for (int32_t i = 0; i < s.ContourCount(); ++i) n += s.HoleFlag(i) != 0 ? 1 : 0;
  return n;
}

// ---- building sets -------------------------------------------------------------

TEST(PolygonSetEditing, BlocksGrowBy25AndCloseTrimsSlack) {
  Tgpc_polygon s;
  s.AddVertex(0, 0);
  ASSERT_EQ(s.ContourCount(), 1);
  EXPECT_EQ(s.Contour(0).capacity, 25);
  for (int k = 1; k < 26; ++k) s.AddVertex(k, 0);
  EXPECT_EQ(s.VertexCount(0), 26);
  EXPECT_EQ(s.Contour(0).capacity, 50);
  EXPECT_EQ(s.HoleFlag(0), 0);
  s.CloseContour(false, 3);
  EXPECT_EQ(s.Contour(0).capacity, 26);
  Point2D v;
  s.GetVertex(0, 25, v);
  EXPECT_EQ(v.x, 25.0);
}

TEST(PolygonSetEditing, CloseContourDropsRepeatedFirstPointAndShortContours) {
  struct Case {
    Ring ring;
    bool dropdup;
    int32_t mincount;
    int32_t contours;  // left afterwards
    int32_t vertices;  // of contour 0 when one is left
  };
  const Case cases[] = {
      {{{0, 0}, {1, 0}, {1, 1}, {0, 0}}, true, 3, 1, 3},
      {{{0, 0}, {1, 0}, {0, 0}}, true, 3, 0, 0},
      {{{0, 0}, {1, 0}, {1, 1}, {0, 0}}, false, 3, 1, 4},
      {{{0, 0}, {0, 0}, {0, 0}}, true, 1, 1, 1},  // stops at one vertex
      {{{0, 0}, {1, 0}}, false, 3, 0, 0},
  };
  for (const Case& c : cases) {
    Tgpc_polygon s = MakeSet({c.ring});
    s.CloseContour(c.dropdup, c.mincount);
    ASSERT_EQ(s.ContourCount(), c.contours);
    if (c.contours == 1) {
      EXPECT_EQ(s.VertexCount(0), c.vertices);
    }
  }
  Tgpc_polygon empty;
  empty.CloseContour(true, 3);  // nothing to close
  EXPECT_EQ(empty.ContourCount(), 0);
}

TEST(PolygonSetEditing, ContourCountLengthAndAdoption) {
  Tgpc_polygon s(2);
  EXPECT_EQ(s.ContourCount(), 2);
  EXPECT_EQ(s.TotalVertices(), 0);
  s.AddVertex(1, 2);  // goes to the last contour
  EXPECT_EQ(s.VertexCount(1), 1);
  s.SetNumContours(4);
  EXPECT_EQ(s.VertexCount(1), 1);
  EXPECT_EQ(s.HoleFlag(3), 0);
  s.SetNumContours(1);
  EXPECT_EQ(s.TotalVertices(), 0);

  s.SetContourLength(0, 3);
  EXPECT_EQ(s.VertexCount(0), 3);
  EXPECT_EQ(s.Contour(0).capacity, 3);
  s.SetPoint(0, 2, point{5, 6, 7});
  point p;
  s.GetPoint(0, 2, p, 9.0);
  EXPECT_EQ(p.x, 5.0);
  EXPECT_EQ(p.y, 6.0);
  EXPECT_EQ(p.z, 9.0);
  s.GetPoint(0, 0, p, 0.0);
  EXPECT_EQ(p.x, 0.0);  // fresh slots are zero
  s.SetContourLength(0, -4);
  EXPECT_EQ(s.VertexCount(0), 0);
  EXPECT_EQ(s.Contour(0).vertex, nullptr);

  Point2D* block = Tgpc_polygon::AllocVertices(4);
  for (int k = 0; k < 4; ++k) block[k] = Point2D{double(k), double(k * k)};
  s.AdoptContour(4, block);
  ASSERT_EQ(s.ContourCount(), 2);
  EXPECT_EQ(s.Contour(1).vertex, block);
  Point2D* small = Tgpc_polygon::AllocVertices(2);
  small[0] = small[1] = Point2D{0, 0};
  s.AdoptContour(2, small);  // fewer than 3: removed again (and freed)
  EXPECT_EQ(s.ContourCount(), 2);

  s.DropLastVertex();
  EXPECT_EQ(s.VertexCount(1), 3);
  s.AddVertexNoDup(Point2D{2, 4});  // equals the last vertex
  EXPECT_EQ(s.VertexCount(1), 3);
  s.AddVertexNoDup(Point2D{2, 4.000001});
  EXPECT_EQ(s.VertexCount(1), 4);
}

TEST(PolygonSetEditing, AssignCopiesContoursButNotHoleFlags) {
  Tgpc_polygon ring = MakeSet({Box(0, 0, 10, 10), Box(3, 3, 7, 7)});
  Tgpc_polygon merged;
  ASSERT_TRUE(gpc_polygon_clip(GPC_UNION, ring, Tgpc_polygon(), merged));
  ASSERT_EQ(HoleCount(merged), 1);

  Tgpc_polygon copy(5);
  copy.Assign(&merged);
  ASSERT_EQ(copy.ContourCount(), 2);
  EXPECT_EQ(HoleCount(copy), 0);
  EXPECT_NE(copy.Contour(0).vertex, merged.Contour(0).vertex);
  EXPECT_EQ(copy.TotalVertices(), merged.TotalVertices());

  merged.Assign(&merged);  // copying onto itself keeps the contours
  EXPECT_EQ(merged.ContourCount(), 2);
  EXPECT_EQ(HoleCount(merged), 0);

  copy.Assign(nullptr);
  EXPECT_EQ(copy.ContourCount(), 0);

  Tgpc_polygon moved(std::move(ring));
  EXPECT_EQ(moved.ContourCount(), 2);
  EXPECT_EQ(ring.ContourCount(), 0);  // NOLINT(bugprone-use-after-move): moved-from is empty
}

// ---- queries ----------------------------------------------------------------------

TEST(PolygonSetQueries, ExtentsStartEmpty) {
  Tgpc_polygon s(1);
  Point2D lo{0, 0}, hi{0, 0};
  EXPECT_FALSE(s.GetExtents(lo, hi, true));
  EXPECT_EQ(lo.x, bigreal);
  EXPECT_EQ(lo.y, bigreal);
  EXPECT_EQ(hi.x, -bigreal);
  EXPECT_EQ(hi.y, -bigreal);

  s = MakeSet({Box(-1, 2, 3, 4), {{5, -6}}});
  EXPECT_TRUE(s.GetExtents(lo, hi, true));
  EXPECT_EQ(lo.x, -1.0);
  EXPECT_EQ(lo.y, -6.0);
  EXPECT_EQ(hi.x, 5.0);
  EXPECT_EQ(hi.y, 4.0);
  // Without init the box only widens.
  Point2D lo2{-10, 0}, hi2{0, 10};
  EXPECT_TRUE(s.GetExtents(lo2, hi2, false));
  EXPECT_EQ(lo2.x, -10.0);
  EXPECT_EQ(lo2.y, -6.0);
  EXPECT_EQ(hi2.x, 5.0);
  EXPECT_EQ(hi2.y, 10.0);
}

TEST(PolygonSetQueries, PointInsideUsesEvenOddAndEdgeTolerance) {
  const Tgpc_polygon ring = MakeSet({Box(0, 0, 10, 10), Box(3, 3, 7, 7)});
  struct Case {
    double x, y, tol;
    bool edges, inside;
  };
  const Case cases[] = {
      {1, 1, 0, false, true},      // in the ring
      {5, 5, 0, false, false},     // in the hole, whatever its hole flag
      {11, 5, 0, false, false},    // outside
      {10.5, 5, 0.4, true, false}, // 0.5 from the outer edge
      {10.5, 5, 0.5, true, true},
      {10.5, 5, 0.5, false, false},
      {5, 7.2, 0.25, true, true},  // near the hole's edge counts too
  };
  for (const Case& c : cases)
    EXPECT_EQ(ring.PointInside(c.x, c.y, c.tol, c.edges), c.inside) << c.x << "," << c.y;
  EXPECT_FALSE(Tgpc_polygon().PointInside(0, 0, 1, true));
}

TEST(PolygonSetQueries, IsRectangle) {
  const double r = std::sqrt(0.5);
  struct Case {
    std::vector<Ring> rings;
    bool rect;
  };
  const Case cases[] = {
      {{Box(0, 0, 4, 2)}, true},
      {{{{0, 0}, {0, 3}, {5, 3}, {5, 0}}}, true},                    // clockwise
      {{{{0, 0}, {r, r}, {0, 2 * r}, {-r, r}}}, false},              // rotated square
      {{{{0, 0}, {4, 0}, {4.5, 2}, {0, 2}}}, false},                 // not square at vertex 2
      {{{{0, 0}, {4, 0}, {4, 2}, {2, 3}, {0, 2}}}, false},           // five vertices
      {{Box(0, 0, 4, 2), Box(5, 5, 6, 6)}, false},                   // two contours
      {{{{0, 0}, {0, 0}, {0, 1}, {1, 1}}}, false},                   // first edge has no length
  };
  for (const Case& c : cases) EXPECT_EQ(MakeSet(c.rings).IsRectangle(), c.rect);
}

TEST(PolygonSetQueries, LastEdgeCrosses) {
  struct Case {
    Ring boundary;
    bool crosses;
  };
  const Case cases[] = {
      {{{0, 0}, {10, 0}}, false},
      {{{0, 0}, {10, 0}, {10, 10}}, false},
      {{{0, 0}, {10, 0}, {5, 0}}, true},                     // folds back
      {{{0, 0}, {10, 0}, {10, 10}, {5, -5}}, true},          // crosses the first edge
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true},  // closes on vertex 0: touching counts
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 1}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeSet({c.boundary}).LastEdgeCrosses(), c.crosses);
  // A second contour is not read as part of the boundary.
  Tgpc_polygon two = MakeSet({{{0, 0}, {10, 0}, {10, 10}}, Box(20, 20, 30, 30)});
  EXPECT_FALSE(two.LastEdgeCrosses());
}

TEST(PolygonSetQueries, NearSegmentAndSort) {
  EXPECT_TRUE(pnt_nearseg2d({5, 1}, {0, 0}, {10, 0}, 1.0));
  EXPECT_FALSE(pnt_nearseg2d({5, 1.01}, {0, 0}, {10, 0}, 1.0));
  EXPECT_TRUE(pnt_nearseg2d({11, 0}, {0, 0}, {10, 0}, 1.0));
  EXPECT_FALSE(pnt_nearseg2d({11.5, 0}, {0, 0}, {10, 0}, 1.0));
  // Shorter than tol: measured from a.
  EXPECT_TRUE(pnt_nearseg2d({-0.6, 0}, {0, 0}, {0.5, 0}, 1.0));
  EXPECT_FALSE(pnt_nearseg2d({1.4, 0}, {0, 0}, {0.5, 0}, 1.0));

  Point2D pts[] = {{3, 1}, {1, 5}, {2, 0}};
  sort_pts2d(pts, 3, 0, true);
  EXPECT_EQ(pts[0].x, 1.0);
  EXPECT_EQ(pts[2].x, 3.0);
  sort_pts2d(pts, 3, 1, false);
  EXPECT_EQ(pts[0].y, 5.0);
  EXPECT_EQ(pts[2].y, 0.0);
}

// ---- the clipper ---------------------------------------------------------------------

// Checks a result against the operation applied point by point to its
// inputs, on a grid that avoids every edge of the fixtures.
void ExpectMatchesPointwise(gpc_op op, const Tgpc_polygon& a, const Tgpc_polygon& b,
                            const Tgpc_polygon& r) {
  std::function<bool(bool, bool)> rule;
  switch (op) {
    case GPC_DIFF: rule = [](bool p, bool q) { return p && !q; }; break;
    case GPC_INT: rule = [](bool p, bool q) { return p && q; }; break;
    case GPC_XOR: rule = [](bool p, bool q) { return p != q; }; break;
    case GPC_UNION: rule = [](bool p, bool q) { return p || q; }; break;
  }
  for (double x = -1.25; x < 17; x += 0.5)
    for (double y = -1.25; y < 17; y += 0.5) {
      const bool want = rule(a.PointInside(x, y, 0, false), b.PointInside(x, y, 0, false));
      ASSERT_EQ(r.PointInside(x, y, 0, false), want) << "op " << op << " at " << x << "," << y;
    }
}

TEST(PolygonSetClip, BooleanOperationsOnSetsWithHoles) {
  // A: a 10 by 10 square with a 4 by 4 hole; B: a square over A's corner
  // and part of its hole.
  const Tgpc_polygon a = MakeSet({Box(0, 0, 10, 10), Box(3, 3, 7, 7)});
  const Tgpc_polygon b = MakeSet({Box(5, 5, 15, 15)});
  struct Case {
    gpc_op op;
    double area;
    int32_t holes;
  };
  const Case cases[] = {
      {GPC_INT, 21, 0},     // an L: the hole reaches the boundary
      {GPC_UNION, 163, 1},  // the uncovered part of the hole stays a hole
      {GPC_DIFF, 63, 0},
      {GPC_XOR, 142, 1},
  };
  for (const Case& c : cases) {
    Tgpc_polygon r;
    ASSERT_TRUE(gpc_polygon_clip(c.op, a, b, r));
    EXPECT_NEAR(FilledArea(r), c.area, 1e-9) << "op " << c.op;
    EXPECT_EQ(HoleCount(r), c.holes) << "op " << c.op;
    ExpectMatchesPointwise(c.op, a, b, r);
    // Outer contours and holes wind opposite ways.
    for (int32_t i = 0; i < r.ContourCount(); ++i)
      EXPECT_EQ(SignedArea(r.Contour(i)) < 0, r.HoleFlag(i) != 0);
  }
}

TEST(PolygonSetClip, NestedIslandIsNotAHole) {
  const Tgpc_polygon s =
      MakeSet({Box(0, 0, 30, 30), Box(10, 10, 20, 20), Box(13, 13, 17, 17)});
  Tgpc_polygon r;
  ASSERT_TRUE(gpc_polygon_clip(GPC_UNION, s, Tgpc_polygon(), r));
  ASSERT_EQ(r.ContourCount(), 3);
  EXPECT_EQ(r.HoleFlag(0), 0);
  EXPECT_EQ(r.HoleFlag(1), 1);
  EXPECT_EQ(r.HoleFlag(2), 0);
  EXPECT_NEAR(FilledArea(r), 900 - 100 + 16, 1e-9);
  // Self-overlap follows even-odd: two coinciding squares cancel.
  const Tgpc_polygon twice = MakeSet({Box(0, 0, 1, 1), Box(0, 0, 1, 1)});
  ASSERT_TRUE(gpc_polygon_clip(GPC_UNION, twice, Tgpc_polygon(), r));
  EXPECT_EQ(r.ContourCount(), 0);
}

TEST(PolygonSetClip, EmptyAndDegenerateInput) {
  const Tgpc_polygon sq = MakeSet({Box(0, 0, 4, 4)});
  const Tgpc_polygon empty;
  const Tgpc_polygon hollow(3);  // three empty contours
  // Too few vertices, zero area, a spike: none of them encloses anything.
  const Tgpc_polygon flat = MakeSet({{{0, 0}, {5, 5}}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {{1, 1}}});
  struct Case {
    gpc_op op;
    const Tgpc_polygon* subject;
    const Tgpc_polygon* clip;
    double area;
  };
  const Case cases[] = {
      {GPC_INT, &sq, &empty, 0},   {GPC_UNION, &sq, &empty, 16}, {GPC_UNION, &empty, &sq, 16},
      {GPC_DIFF, &empty, &sq, 0},  {GPC_DIFF, &sq, &hollow, 16}, {GPC_XOR, &hollow, &sq, 16},
      {GPC_INT, &empty, &empty, 0}, {GPC_UNION, &flat, &empty, 0}, {GPC_INT, &sq, &flat, 0},
      {GPC_UNION, &flat, &sq, 16},
  };
  for (const Case& c : cases) {
    Tgpc_polygon r = MakeSet({Box(7, 7, 8, 8)});  // stale content is replaced
    ASSERT_TRUE(gpc_polygon_clip(c.op, *c.subject, *c.clip, r)) << "case " << (&c - cases);
    EXPECT_NEAR(FilledArea(r), c.area, 1e-12);
    for (int32_t i = 0; i < r.ContourCount(); ++i) EXPECT_GE(r.VertexCount(i), 3);
  }
}

TEST(PolygonSetClip, DamagedCoordinatesFailAndClear) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Tgpc_polygon sq = MakeSet({Box(0, 0, 4, 4)});
  for (double bad : {nan, inf, -inf}) {
    const Tgpc_polygon damaged = MakeSet({{{0, 0}, {bad, 0}, {4, 4}}});
    Tgpc_polygon r = MakeSet({Box(0, 0, 1, 1)});
    EXPECT_FALSE(gpc_polygon_clip(GPC_UNION, sq, damaged, r));
    EXPECT_EQ(r.ContourCount(), 0);
    r = MakeSet({Box(0, 0, 1, 1)});
    EXPECT_FALSE(gpc_polygon_clip(GPC_INT, damaged, sq, r));
    EXPECT_EQ(r.ContourCount(), 0);

    Tgpc_polygon s = MakeSet({Box(0, 0, 4, 4)});
    const point window[] = {{1, 1, 0}, {bad, 1, 0}, {3, 3, 0}};
    s.ClipToPolygon(3, window);
    EXPECT_EQ(s.ContourCount(), 0);
  }
  // A damaged contour too short to reach the clipper does no harm.
  const Tgpc_polygon stray = MakeSet({Box(1, 1, 2, 2), {{nan, nan}}});
  Tgpc_polygon r;
  EXPECT_TRUE(gpc_polygon_clip(GPC_UNION, stray, sq, r));
  EXPECT_NEAR(FilledArea(r), 16, 1e-12);
  // An unknown operation code is refused.
  r = MakeSet({Box(0, 0, 1, 1)});
  EXPECT_FALSE(gpc_polygon_clip(static_cast<gpc_op>(7), sq, sq, r));
  EXPECT_EQ(r.ContourCount(), 0);
}

TEST(PolygonSetClip, ClipToPolygonIntersectsInPlace) {
  Tgpc_polygon s = MakeSet({Box(0, 0, 10, 10), Box(3, 3, 7, 7)});
  const point window[] = {{5, -5, 0}, {20, -5, 0}, {20, 20, 0}, {5, 20, 0}};
  s.ClipToPolygon(4, window);
  EXPECT_NEAR(FilledArea(s), 50 - 8, 1e-9);
  EXPECT_FALSE(s.PointInside(6, 5, 0, false));
  EXPECT_TRUE(s.PointInside(8, 5, 0, false));
  EXPECT_FALSE(s.PointInside(4, 5, 0, false));
  s.ClipToPolygon(0, window);
  EXPECT_EQ(s.ContourCount(), 0);
}

TEST(PolygonSetClip, ResultMayBeAnInput) {
  Tgpc_polygon a = MakeSet({Box(0, 0, 10, 10)});
  Tgpc_polygon b = MakeSet({Box(5, 0, 15, 10)});
  ASSERT_TRUE(gpc_polygon_clip(GPC_UNION, a, b, b));
  EXPECT_NEAR(FilledArea(b), 150, 1e-9);
  ASSERT_TRUE(gpc_polygon_clip(GPC_DIFF, a, a, a));
  EXPECT_EQ(a.ContourCount(), 0);
}

// Sorted vertex list of a result, for comparing exact coordinates.
std::vector<std::pair<double, double>> Vertices(const Tgpc_polygon& s) {
  std::vector<std::pair<double, double>> v;
  for (int32_t i = 0; i < s.ContourCount(); ++i)
    for (int32_t j = 0; j < s.VertexCount(i); ++j) {
      Point2D p;
      s.GetVertex(i, j, p);
      v.emplace_back(p.x, p.y);
    }
  std::sort(v.begin(), v.end());
  return v;
}

TEST(PolygonSetClip, KeepsSixteenthsOfAUnitFarFromTheOrigin) {
  // At 2^47 drawing units (about 2,200 million miles) a double still holds
  // steps of 1/32 unit; the clipper must not lose them.
  const double step = 1.0 / 32.0;
  for (double base : {0.0, 1e6, 3e9, std::ldexp(1.0, 40), std::ldexp(1.0, 47)}) {
    const Tgpc_polygon a = MakeSet({Box(base, base, base + 3 * step, base + 2 * step)});
    const Tgpc_polygon b = MakeSet({Box(base + step, base - 1, base + 5 * step, base + step)});
    Tgpc_polygon r;
    ASSERT_TRUE(gpc_polygon_clip(GPC_INT, a, b, r));
    const std::vector<std::pair<double, double>> want = {
        {base + step, base}, {base + step, base + step},
        {base + 3 * step, base}, {base + 3 * step, base + step}};
    EXPECT_EQ(Vertices(r), want) << "base " << base;
    ASSERT_TRUE(gpc_polygon_clip(GPC_UNION, a, b, r));
    EXPECT_EQ(r.TotalVertices(), 8) << "base " << base;
  }
}

TEST(PolygonSetClip, CrossingPointsFarFromTheOriginStayPrecise) {
  // A diamond over a unit square: the eight vertices of the result are edge
  // crossings that the clipper computes, all at quarters of a unit.
  for (double base : {0.0, 1e6, std::ldexp(1.0, 40), std::ldexp(1.0, 47)}) {
    const double c = base + 0.5;
    const Tgpc_polygon square = MakeSet({Box(base, base, base + 1, base + 1)});
    const Tgpc_polygon diamond =
        MakeSet({{{c, c - 0.75}, {c + 0.75, c}, {c, c + 0.75}, {c - 0.75, c}}});
    Tgpc_polygon r;
    ASSERT_TRUE(gpc_polygon_clip(GPC_INT, square, diamond, r));
    ASSERT_EQ(r.ContourCount(), 1);
    ASSERT_EQ(r.VertexCount(0), 8);
    EXPECT_NEAR(FilledArea(r), 0.875, 1e-3) << "base " << base;
    for (int32_t j = 0; j < 8; ++j) {
      Point2D v;
      r.GetVertex(0, j, v);
      const double u = (v.x - base) * 4, w = (v.y - base) * 4;
      // Within 1/1024 of a unit (1/32768 inch) of a quarter.
      EXPECT_NEAR(u, std::round(u), 4.0 / 1024) << "base " << base;
      EXPECT_NEAR(w, std::round(w), 4.0 / 1024) << "base " << base;
    }
  }
}

TEST(PolygonSetClip, ScaleFollowsTheSizeOfTheSets) {
  // A small detail next to the origin and the same shape scaled to huge
  // magnitudes give the same result up to the scale.
  const Tgpc_polygon a = MakeSet({Box(0, 0, 10, 10), Box(3, 3, 7, 7)});
  const Tgpc_polygon b = MakeSet({Box(5, 5, 15, 15)});
  for (double k : {1e-9, 1e-3, 1.0, 1e12, 1e90}) {
    Tgpc_polygon sa, sb, r;
    sa.Assign(&a);
    sb.Assign(&b);
    for (Tgpc_polygon* s : {&sa, &sb})
      for (int32_t i = 0; i < s->ContourCount(); ++i)
        for (int32_t j = 0; j < s->VertexCount(i); ++j) {
          Point2D p;
          s->GetVertex(i, j, p);
          s->SetPoint(i, j, point{p.x * k, p.y * k, 0});
        }
    ASSERT_TRUE(gpc_polygon_clip(GPC_UNION, sa, sb, r));
    EXPECT_NEAR(FilledArea(r) / (k * k), 163, 163 * 1e-12) << "scale " << k;
    EXPECT_EQ(HoleCount(r), 1);
  }
  // A far-off vertex coarsens the grid of the whole call but the grid stays
  // finer than the doubles at that size.
  const double far = 1e15;
  const Tgpc_polygon wide = MakeSet({Box(0, 0, 1, 1), Box(far, far, far + 1, far + 1)});
  Tgpc_polygon r;
  ASSERT_TRUE(gpc_polygon_clip(GPC_UNION, wide, Tgpc_polygon(), r));
  EXPECT_EQ(r.ContourCount(), 2);
  EXPECT_NEAR(FilledArea(r), 2.0, 1e-3);
}

// ---- segments -----------------------------------------------------------------------------

TEST(PolygonSetSegments, ClipSegmentByRing) {
  const Tgpc_polygon ring = MakeSet({Box(0, 0, 10, 10), Box(3, 3, 7, 7)});
  struct Case {
    point p1, p2;
    std::vector<double> xs;  // x of the piece ends, pairwise
  };
  const Case cases[] = {
      {{-5, 5, 0}, {15, 5, 0}, {0, 3, 7, 10}},   // across the ring: two pieces
      {{15, 5, 0}, {-5, 5, 0}, {10, 7, 3, 0}},   // the other way round
      {{1, 5, 0}, {2, 5, 0}, {1, 2}},            // wholly inside
      {{4, 5, 0}, {6, 5, 0}, {}},                // in the hole
      {{-5, 20, 0}, {15, 20, 0}, {}},            // outside
      {{1, 5, 0}, {5, 5, 0}, {1, 3}},            // from inside into the hole
  };
  for (const Case& c : cases) {
    const Tgpc_polygon r = gpc_clipsegment(ring, c.p1, c.p2);
    ASSERT_EQ(r.ContourCount(), 1);
    ASSERT_EQ(r.VertexCount(0), static_cast<int32_t>(c.xs.size())) << c.p1.x << " " << c.p2.x;
    for (int32_t j = 0; j < r.VertexCount(0); ++j) {
      Point2D v;
      r.GetVertex(0, j, v);
      EXPECT_NEAR(v.x, c.xs[static_cast<size_t>(j)], 1e-9);
      EXPECT_NEAR(v.y, 5.0 + (c.p1.y == 20 ? 15 : 0), 1e-9);
    }
  }
  // A vertical segment sorts by y.
  const Tgpc_polygon up = gpc_clipsegment(ring, point{1, -1, 0}, point{1, 11, 0});
  ASSERT_EQ(up.VertexCount(0), 2);
  Point2D v;
  up.GetVertex(0, 0, v);
  EXPECT_NEAR(v.y, 0, 1e-9);
  up.GetVertex(0, 1, v);
  EXPECT_NEAR(v.y, 10, 1e-9);
}

TEST(PolygonSetSegments, DamagedInputGivesNoPieces) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Tgpc_polygon sq = MakeSet({Box(0, 0, 10, 10)});
  for (const point& p2 : {point{nan, 5, 0}, point{5, std::numeric_limits<double>::infinity(), 0}}) {
    const Tgpc_polygon r = gpc_clipsegment(sq, point{5, 5, 0}, p2);
    ASSERT_EQ(r.ContourCount(), 1);
    EXPECT_EQ(r.VertexCount(0), 0);
  }
  // A NaN vertex in the set spoils only its own edges.
  const Tgpc_polygon damaged = MakeSet({Box(0, 0, 10, 10), {{nan, nan}, {nan, 1}, {2, nan}}});
  const Tgpc_polygon r = gpc_clipsegment(damaged, point{-5, 5, 0}, point{15, 5, 0});
  ASSERT_EQ(r.VertexCount(0), 2);
  for (int32_t j = 0; j < 2; ++j) {
    Point2D v;
    r.GetVertex(0, j, v);
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
  }
  EXPECT_TRUE(gpc_clipsegment(Tgpc_polygon(), point{0, 0, 0}, point{1, 1, 0}).VertexCount(0) == 0);
}

}  // namespace
}  // namespace krvn
