// Stored clip boundaries: fifteen points to a numbered chunk, surplus
// chunks deleted, damaged or missing chunks ending the boundary, and a
// boundary too long for the chunk names refused with nothing changed.
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "core/settings.h"
#include "database/entity_attributes.h"
#include "database/entity_transform.h"
#include "display/display_hooks.h"
#include "display/entity_draw.h"
#include "display/pipeline.h"
#include "files/xref_draw.h"
#include "files/xref_fixture.h"
#include "database/xref_clip_boundary.h"

namespace krvn::test {
namespace {

class XrefClipTest : public XrefTest {
 protected:
  void SetUp() override {
    XrefTest::SetUp();
    if (HasFatalFailure()) return;
    SavedDrawing(path("B.kvd"), 2);
    NewDrawing(path("A.kvd"));
    inst = AddInstance(path("B.kvd"));
  }
  static Tgpc_polygon Ring(int n) {
    Tgpc_polygon p;
    p.NewContour();
    for (int i = 0; i < n; ++i) p.AddVertex(std::cos(i * 6.283185307179586 / n) * 10, std::sin(i * 6.283185307179586 / n) * 10);
    return p;
  }
  std::vector<std::string> ChunkNames() {
    std::vector<std::string> out;
    for (const AtrRecord& a : XrefAtrChain(Fresh()))
      if (AtrName(a).rfind("KV-XCLIP0", 0) == 0) out.push_back(AtrName(a));
    return out;
  }
  EntRecord Fresh() {
    EntRecord e;
    EXPECT_TRUE(ent_get(e, inst.addr, false));
    return e;
  }
  Tgpc_polygon Read(bool keep, point& lo, point& hi) {
    Tgpc_polygon q;
    mat4 m;
    setident(m);
    xclipPolyGet(lo, hi, Fresh(), keep, q, m);
    return q;
  }
  EntRecord inst;
};

TEST_F(XrefClipTest, PointsGoFifteenToAChunkAndSurplusChunksAreDeleted) {
  struct Case {
    int points;
    std::vector<std::string> chunks;
  };
  for (const Case& c : {Case{15, {"KV-XCLIP000"}}, Case{16, {"KV-XCLIP000", "KV-XCLIP001"}}, Case{4, {"KV-XCLIP000"}},
                        Case{31, {"KV-XCLIP000", "KV-XCLIP001", "KV-XCLIP002"}}}) {
    EntRecord e = Fresh();
    ASSERT_TRUE(xclipPolyPut(e, Ring(c.points))) << c.points;
    EXPECT_EQ(ChunkNames(), c.chunks) << c.points;
    point lo{0, 0, -5}, hi{0, 0, 7};
    const Tgpc_polygon q = Read(false, lo, hi);
    ASSERT_EQ(q.ContourCount(), 1);
    ASSERT_EQ(q.VertexCount(0), c.points);
    Point2D v;
    q.GetVertex(0, 1, v);
    EXPECT_NEAR(v.x, std::cos(6.283185307179586 / c.points) * 10, 1e-9);
    EXPECT_DOUBLE_EQ(lo.z, -5);  // the Z range passes through
    EXPECT_DOUBLE_EQ(hi.z, 7);
    EXPECT_NEAR(hi.x, 10, 1e-9);
  }
}

TEST_F(XrefClipTest, ABoundaryTooLongForTheChunkNamesIsRefusedWithNothingChanged) {
  EntRecord e = Fresh();
  ASSERT_TRUE(xclipPolyPut(e, Ring(16)));
  Tgpc_polygon big;
  big.NewContour();
  for (int i = 0; i < kClipMaxPoints + 1; ++i) big.AddVertex(i, (i % 2) * 3.0);
  e = Fresh();
  EXPECT_FALSE(xclipPolyPut(e, big));
  EXPECT_EQ(sink.numbers(platform::Panel::Error).back(), kMsgClipBoundaryTooLong);
  EXPECT_EQ(ChunkNames(), (std::vector<std::string>{"KV-XCLIP000", "KV-XCLIP001"}));
  // Chunk names hold twelve characters: 9999 is the last distinct one.
  EXPECT_EQ(xclipAttrName(9999), "KV-XCLIP9999");
  EXPECT_EQ(xclipAttrName(7), "KV-XCLIP007");
}

TEST_F(XrefClipTest, DamagedOrMissingChunksEndTheBoundaryThere) {
  EntRecord e = Fresh();
  ASSERT_TRUE(xclipPolyPut(e, Ring(45)));
  point lo, hi;
  // Chunk 1 claims more points than its text holds.
  AtrRecord a;
  ASSERT_TRUE(XrefAtrFind(Fresh(), "KV-XCLIP001", a));
  a.value.lstrVal[1] = 200;
  ASSERT_TRUE(atr_update(a));
  EXPECT_EQ(Read(false, lo, hi).VertexCount(0), 15);
  // Chunk 1 gone: chunk 2 is not reached.
  e = Fresh();
  XrefAtrDeleteAll(e, "KV-XCLIP001");
  EXPECT_EQ(Read(false, lo, hi).VertexCount(0), 15);
}

TEST_F(XrefClipTest, WithoutChunksTheBoxIsTheBoundaryUnlessKept) {
  point lo{1, 2, 0}, hi{5, 8, 3};
  const Tgpc_polygon kept = Read(true, lo, hi);
  EXPECT_EQ(kept.TotalVertices(), 0);
  EXPECT_DOUBLE_EQ(lo.x, 1);
  mat4 m;
  setident(m);
  settran(m, 100, 0, 0);
  Tgpc_polygon q;
  xclipPolyGet(lo, hi, Fresh(), false, q, m);
  ASSERT_EQ(q.VertexCount(0), 4);
  Point2D v;
  q.GetVertex(0, 0, v);
  EXPECT_DOUBLE_EQ(v.x, 101);
  EXPECT_DOUBLE_EQ(v.y, 2);
  EXPECT_DOUBLE_EQ(hi.x, 105);
}

TEST_F(XrefClipTest, TheBoundaryFollowsItsMovedInstance) {
  EntRecord e = Fresh();
  for (const auto& [name, at] : {std::pair{"KV-XCLIP_MIN", point{-10, -10, 0}}, std::pair{"KV-XCLIP_MAX", point{10, 10, 0}}}) {
    AtrRecord a;
    atr_init(a, kAtrPoint);
    SetAtrName(a, name);
    a.value.pntVal = at;
    ASSERT_TRUE(atr_add2ent(a, e));
  }
  e = Fresh();
  ASSERT_TRUE(xclipPolyPut(e, Ring(20)));  // two chunks
  e = Fresh();
  mat4 m;
  setident(m);
  settran(m, 100, 50, 0);
  ASSERT_TRUE(ent_tranany(e, m, false, false, 0));
  ASSERT_TRUE(ent_update(e));
  point lo{0, 0, 0}, hi{0, 0, 0};
  const Tgpc_polygon moved = Read(true, lo, hi);
  const Tgpc_polygon ring = Ring(20);
  ASSERT_EQ(moved.VertexCount(0), 20);
  for (int i : {0, 7, 19}) {  // in both chunks
    Point2D a, b;
    moved.GetVertex(0, i, a);
    ring.GetVertex(0, i, b);
    EXPECT_NEAR(a.x, b.x + 100, 1e-9) << i;
    EXPECT_NEAR(a.y, b.y + 50, 1e-9) << i;
  }
  EXPECT_NEAR(lo.x, 90, 1e-9);
  EXPECT_NEAR(hi.y, 60, 1e-9);
}

}  // namespace
}  // namespace krvn::test

namespace krvn::test {
namespace {

// The edges the outline hands to the pipeline's line output.
std::vector<std::pair<point, point>> g_edges;
void CollectEdge(PipeCtx&, point p1, point p2, const mat4& m, const PipePen&, int32_t, TKVAddrSpace*) {
  point a, b;
  pnt_xform(p1, a, m);
  pnt_xform(p2, b, m);
  g_edges.emplace_back(a, b);
}
void NoPoint(PipeCtx&, point, int32_t, const mat4&, const PipePen&, int32_t) {}

TEST_F(XrefClipTest, TheClipOutlineIsDrawnClosedOnlyForAClippedInstanceInThePlanView) {
  EntRecord e = Fresh();
  Tgpc_polygon tri;
  tri.NewContour();
  for (Point2D p : {Point2D{0, 0}, Point2D{4, 0}, Point2D{0, 3}}) tri.AddVertex(p.x, p.y);
  ASSERT_TRUE(xclipPolyPut(e, tri));
  XrefAtrAddPoint(e, "KV-XCLIP_MIN", point{0, 0, 0});
  XrefAtrAddPoint(e, "KV-XCLIP_MAX", point{4, 3, 0});
  XrefAtrAddInt(e, "KV-XCLIP_ON", 0);
  mat4 ident;
  setident(ident);
  auto draw = [&](int32_t viewMode, int32_t index) {
    g_edges.clear();
    PipeCtx c;
    pipe_ctx_clear(c);
    c.view_mode = viewMode;
    xref_draw_clip_outline(Fresh(), index, c, false, ident, &CollectEdge, &NoPoint);
    return g_edges.size();
  };
  EXPECT_EQ(draw(0, 1), 0u);  // the clip is off
  e = Fresh();
  XrefAtrSetInt(e, "KV-XCLIP_ON", 1);
  EXPECT_EQ(draw(0, 1), 3u);  // three edges, the closing one included
  EXPECT_DOUBLE_EQ(g_edges[2].first.y, 3);
  EXPECT_DOUBLE_EQ(g_edges[2].second.x, 0);
  EXPECT_EQ(draw(3, 1), 0u);  // not in a perspective view
  EXPECT_EQ(draw(0, kXrefSelf), 0u);
}

// Drawing the instance draws its outline through the seam, with the
// instance's drawing mode, while the clip-cube display switch is on.
TEST_F(XrefClipTest, DrawingAClippedInstanceDrawsItsOutline) {
  InstallDisplayHooks();
  EntRecord e = Fresh();
  XrefAtrAddPoint(e, "KV-XCLIP_MIN", point{0.5, 2, -1});
  XrefAtrAddPoint(e, "KV-XCLIP_MAX", point{5, 8, 1});
  XrefAtrAddInt(e, "KV-XCLIP_ON", 1);
  mat4 ident;
  setident(ident);
  static std::vector<int32_t> modes;
  struct Edge {
    static void Keep(PipeCtx& c, point p1, point p2, const mat4& m, const PipePen& pen, int32_t mode,
                     TKVAddrSpace* s) {
      CollectEdge(c, p1, p2, m, pen, mode, s);
      modes.push_back(mode);
    }
  };
  // The outline's edges: the only segments lying on y 2 or y 8.
  auto outline = [&](int32_t mode) {
    g_edges.clear();
    modes.clear();
    PipeCtx c;
    pipe_ctx_draw(c);
    draw_ent(c, Fresh(), mode, false, ident, &Edge::Keep, &NoPoint);
    std::vector<int32_t> out;
    for (size_t i = 0; i < g_edges.size(); ++i) {
      const auto& [a, b] = g_edges[i];
      if ((a.y == 2 && b.y == 2) || (a.y == 8 && b.y == 8) || (a.x == 0.5 && b.x == 0.5) || (a.x == 5 && b.x == 5))
        out.push_back(modes[i]);
    }
    return out;
  };
  ClipCubeDisplay = true;  // as read at start-up by default
  EXPECT_EQ(outline(1), (std::vector<int32_t>{1, 1, 1, 1}));
  EXPECT_EQ(outline(0), (std::vector<int32_t>{0, 0, 0, 0}));  // erased with the instance
  ClipCubeDisplay = false;
  EXPECT_TRUE(outline(1).empty());
  ClipCubeDisplay = true;
  XrefAtrSetInt(e, "KV-XCLIP_ON", 0);
  EXPECT_TRUE(outline(1).empty());
}

}  // namespace
}  // namespace krvn::test
