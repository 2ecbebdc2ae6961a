#include "exchange/mesh/triangulate.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "database/entity_init.h"
#include "database/entity_voids.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

struct Tri {
  point v[3];
  uint8_t f[3];
  int32_t kind;
  point top;
  uint8_t slab;
};

double TriArea(const Tri& t) {
  const point a = t.v[0], b = t.v[1], c = t.v[2];
  const double x = (b.y - a.y) * (c.z - a.z) - (b.z - a.z) * (c.y - a.y);
  const double y = (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
  const double z = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  return std::sqrt(x * x + y * y + z * z) / 2;
}

bool Same(point a, point b) { return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9 && std::fabs(a.z - b.z) < 1e-9; }

class TriangulateTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    layer = UseLayer().addr;
  }

  static EntRecord Polygon(const std::vector<point>& pts, int32_t kind = kEntPolygon) {
    EntRecord e;
    ent_init(e, kind);
    e.poly.nverts = static_cast<int32_t>(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
      e.poly.verts[i] = pts[i];
      e.poly.edgeflags[i] = 1;
    }
    e.color = 9;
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
  }
  std::vector<Tri> Run(const EntRecord& e) {
    std::vector<Tri> out;
    const int32_t colour = e.color;
    const int32_t n = Triangulate(e, [&](const EntRecord& t) {
      Tri r;
      EXPECT_EQ(Copy(t.poly.nverts), 3);
      for (int k = 0; k < 3; ++k) {
        const point p = t.poly.verts[k];  // by value: the record is packed
        r.v[k] = p;
        r.f[k] = t.poly.edgeflags[k];
      }
      r.kind = t.kind;
      r.top = Copy(t.poly.top);
      r.slab = t.poly.isslab;
      EXPECT_EQ(Copy(t.color), colour);
      out.push_back(r);
    });
    EXPECT_EQ(n, static_cast<int32_t>(out.size()));
    return out;
  }

  lgl_addr layer;
};

TEST_F(TriangulateTest, AConvexQuadGivesTwoTrianglesWithTheDiagonalHidden) {
  EntRecord q = Polygon({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}});
  q.poly.edgeflags[2] = 0;
  const std::vector<Tri> t = Run(q);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_TRUE(Same(t[0].v[0], {0, 0, 0}) && Same(t[0].v[1], {4, 0, 0}) && Same(t[0].v[2], {4, 3, 0}));
  EXPECT_EQ(t[0].f[0] * 100 + t[0].f[1] * 10 + t[0].f[2], 110);
  EXPECT_TRUE(Same(t[1].v[0], {0, 0, 0}) && Same(t[1].v[1], {4, 3, 0}) && Same(t[1].v[2], {0, 3, 0}));
  EXPECT_EQ(t[1].f[0] * 100 + t[1].f[1] * 10 + t[1].f[2], 1);  // 0 diagonal, edge 2 hidden, edge 3
  EXPECT_EQ(t[0].kind, kEntPolygon);
  EXPECT_EQ(t[0].slab, 0);
  EXPECT_TRUE(sink.numbers(platform::Panel::Error).empty());
}

TEST_F(TriangulateTest, ASquareWithASquareVoidGivesEightTrianglesWhicheverWayTheVoidRuns) {
  for (bool reversed : {false, true}) {
    EntRecord sq = Polygon({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    AddEntity(sq, layer);
    std::vector<point> hole{{3, 3, 0}, {7, 3, 0}, {7, 7, 0}, {3, 7, 0}};
    if (reversed) hole = {{3, 3, 0}, {3, 7, 0}, {7, 7, 0}, {7, 3, 0}};
    AddVoid(sq, hole);
    const std::vector<Tri> t = Run(sq);
    ASSERT_EQ(t.size(), 8u) << reversed;
    double area = 0;
    int32_t visible = 0;
    for (const Tri& r : t) {
      area += TriArea(r);
      const point c{(r.v[0].x + r.v[1].x + r.v[2].x) / 3, (r.v[0].y + r.v[1].y + r.v[2].y) / 3, 0};
      EXPECT_FALSE(c.x > 3 && c.x < 7 && c.y > 3 && c.y < 7);
      for (int k = 0; k < 3; ++k) visible += r.f[k];
    }
    EXPECT_NEAR(area, 84, 1e-9);
    EXPECT_EQ(visible, 8);  // every bridge and diagonal hidden
  }
}

TEST_F(TriangulateTest, PointsCloserThanTheToleranceCountAsOneAndSlabsKeepTheirExtrusion) {
  EntRecord s = Polygon({{0, 0, 1}, {4, 0, 1}, {4.0005, 0.0005, 1}, {4, 3, 1}, {0, 3, 1}}, kEntSlab);
  s.poly.isslab = 1;
  s.poly.top = point{0, 0, 6};
  const std::vector<Tri> t = Run(s);
  ASSERT_EQ(t.size(), 2u);
  for (const Tri& r : t) {
    EXPECT_EQ(r.kind, kEntSlab);
    EXPECT_EQ(r.slab, 1);
    EXPECT_TRUE(Same(r.top, {r.v[0].x, r.v[0].y, 6}));
  }
}

TEST_F(TriangulateTest, APolygonOutOfPlanComesBackInWorldCoordinates) {
  // Vertical, in the plane x = 2, concave.
  const std::vector<point> pts{{2, 0, 0}, {2, 10, 0}, {2, 10, 10}, {2, 5, 3}, {2, 0, 10}};
  const std::vector<Tri> t = Run(Polygon(pts));
  ASSERT_EQ(t.size(), 3u);
  double area = 0;
  for (const Tri& r : t) {
    area += TriArea(r);
    for (const point& p : r.v) {
      bool known = false;
      for (const point& q : pts) known = known || Same(p, q);
      EXPECT_TRUE(known);
    }
  }
  EXPECT_NEAR(area, 100 - 35, 1e-9);
}

TEST_F(TriangulateTest, DegenerateAndCrossingOutlinesEndWithAMessageNotAHang) {
  struct Case {
    std::vector<point> pts;
    int32_t message;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Case& c : {Case{{{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}, {5, 20, 0}, {-5, 5, 0}}, 0},
                        Case{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, kMsgTriangulateNoEar},
                        Case{{{0, 0, 0}, {0.0001, 0, 0}, {5, 5, 0}}, kMsgTriangulateUnfinished},
                        Case{{{0, 0, 0}, {nan, 0, 0}, {5, 5, 0}}, -1}}) {
    sink.writes.clear();
    Run(Polygon(c.pts));
    const std::vector<int> errors = sink.numbers(platform::Panel::Error);
    if (c.message > 0) {
      ASSERT_FALSE(errors.empty());
      EXPECT_EQ(errors.back(), c.message);
    } else if (c.message < 0) {
      EXPECT_TRUE(errors.empty());
    }
  }
  // A count beyond the record, and a void outside the outline.
  EntRecord many = Polygon({{0, 0, 0}, {4, 0, 0}, {0, 3, 0}});
  many.poly.nverts = 300;
  EXPECT_TRUE(Run(many).empty());
  EntRecord away = Polygon({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
  AddEntity(away, layer);
  AddVoid(away, {{20, 20, 0}, {24, 20, 0}, {24, 24, 0}});
  Run(away);  // some triangles or a message; it ends

  // A void chain that loops back on itself is read once.
  EntRecord sq = Polygon({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
  AddEntity(sq, layer);
  AddVoid(sq, {{3, 3, 0}, {7, 3, 0}, {7, 7, 0}, {3, 7, 0}});
  EntRecord v;
  ASSERT_TRUE(void_read(v, sq.poly.voidfirst, &space));
  v.next = v.addr;
  ASSERT_TRUE(void_update(v));
  EXPECT_EQ(Run(sq).size(), 8u);
}

TEST_F(TriangulateTest, TheNodesGrowWithTheVoidsBeyondTenThousand) {
  // 46 x 46 triangular voids: with their headers and bridges, 10,584 nodes.
  EntRecord sq = Polygon({{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}});
  AddEntity(sq, layer);
  constexpr int kSide = 46;
  for (int i = 0; i < kSide; ++i)
    for (int j = 0; j < kSide; ++j) {
      const double x = 10 + i * 21.0, y = 10 + j * 21.0;
      AddVoid(sq, {{x, y, 0}, {x + 8, y, 0}, {x + 4, y + 8, 0}});
    }
  const std::vector<Tri> t = Run(sq);
  // n + 2 h - 2 triangles for n vertices in all and h holes.
  constexpr int kVoids = kSide * kSide;
  EXPECT_EQ(t.size(), static_cast<size_t>(4 + 3 * kVoids + 2 * kVoids - 2));
  EXPECT_TRUE(sink.numbers(platform::Panel::Error).empty());
  double area = 0;
  for (const Tri& r : t) area += TriArea(r);
  EXPECT_NEAR(area, 1e6 - kVoids * 32.0, 1e-3);
}

TEST(PolyAreaNormalTest, IsNewellsAreaVector) {
  const point sq[] = {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0}};
  const point n = PolyAreaNormal(sq, 4);
  EXPECT_DOUBLE_EQ(n.z, 6);
  EXPECT_DOUBLE_EQ(n.x, 0);
  const point wall[] = {{0, 0, 0}, {0, 0, 2}, {0, 5, 2}, {0, 5, 0}};
  const point w = PolyAreaNormal(wall, 4);
  EXPECT_DOUBLE_EQ(std::fabs(w.x), 10);
  EXPECT_DOUBLE_EQ(w.z, 0);
}

}  // namespace
}  // namespace krvn
