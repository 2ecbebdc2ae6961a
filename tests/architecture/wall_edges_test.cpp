#include "architecture/wall_edges.h"

#include <algorithm>

#include "architecture/walls.h"
#include "core/preferences.h"
#include "wall_fixture.h"

namespace krvn::test {
namespace {

bool Linked(const TArchEdge* a, const TArchEdge* b) {
  const bool ab = std::find(a->Links.begin(), a->Links.end(), b) != a->Links.end();
  const bool ba = std::find(b->Links.begin(), b->Links.end(), a) != b->Links.end();
  EXPECT_EQ(ab, ba) << "links are symmetric";
  return ab && ba;
}

class WallEdgesTest : public WallTest {};

TEST_F(WallEdgesTest, AnLKeepsOneEdgePerWallLinkedAtTheCorner) {
  TKVWalls* a = Store({{0, 0, 0}, {1000, 0, 0}});
  TKVWalls* b = Store({{1000, 0, 0}, {1000, 1000, 0}});
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->Edges.size(), 1u);
  ASSERT_EQ(b->Edges.size(), 1u);
  EXPECT_TRUE(Linked(a->Edges[0].get(), b->Edges[0].get()));
  EXPECT_EQ(EdgeIndexCount(&space), 2);
}

TEST_F(WallEdgesTest, ATSplitsTheCrossedWallAndLinksThree) {
  TKVWalls* cross = Store({{0, 0, 0}, {2000, 0, 0}});
  TKVWalls* stem = Store({{1000, 0, 0}, {1000, 1000, 0}});
  ASSERT_EQ(cross->Edges.size(), 2u);
  ASSERT_EQ(stem->Edges.size(), 1u);
  const TArchEdge* left = cross->Edges[0].get();
  const TArchEdge* right = cross->Edges[1].get();
  EXPECT_TRUE(samepnt2(left->EndPt, point{1000, 0, 0}, 1e-9));
  EXPECT_EQ(left->Segment, 0);
  EXPECT_EQ(right->Segment, 0);
  EXPECT_TRUE(Linked(left, right));
  EXPECT_TRUE(Linked(left, stem->Edges[0].get()));
  EXPECT_TRUE(Linked(right, stem->Edges[0].get()));
}

TEST_F(WallEdgesTest, AnXSplitsBothWallsAndLinksAllFourPieces) {
  TKVWalls* a = Store({{0, 0, 0}, {2000, 0, 0}});
  TKVWalls* b = Store({{1000, -1000, 0}, {1000, 1000, 0}});
  ASSERT_EQ(a->Edges.size(), 2u);
  ASSERT_EQ(b->Edges.size(), 2u);
  std::vector<TArchEdge*> all{a->Edges[0].get(), a->Edges[1].get(), b->Edges[0].get(), b->Edges[1].get()};
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j) EXPECT_TRUE(Linked(all[i], all[j])) << i << " " << j;
}

// A crossing that lies within 1.0 of a wall's end counts as lying at that
// end: the end is where the pieces meet and are linked.
TEST_F(WallEdgesTest, ACrossingHalfAUnitFromAnEndJoinsAtThatEnd) {
  TKVWalls* cross = Store({{0, 0, 0}, {2000, 0, 0}});
  TKVWalls* stem = Store({{1000, 0.5, 0}, {1000, 1000, 0}});
  ASSERT_EQ(cross->Edges.size(), 2u);
  ASSERT_EQ(stem->Edges.size(), 1u);
  EXPECT_TRUE(Linked(cross->Edges[0].get(), stem->Edges[0].get()));
  EXPECT_TRUE(Linked(cross->Edges[1].get(), stem->Edges[0].get()));

  // The other way round: the crossed wall's end lies 0.5 from the line of
  // a wall drawn past it.
  TKVWalls* end = Store({{3000, 0, 0}, {3000, 1000, 0}});
  TKVWalls* past = Store({{2000, 1000.5, 0}, {4000, 1000.5, 0}});
  ASSERT_EQ(past->Edges.size(), 2u);
  EXPECT_TRUE(Linked(end->Edges[0].get(), past->Edges[0].get()));
  EXPECT_TRUE(Linked(end->Edges[0].get(), past->Edges[1].get()));
}

TEST_F(WallEdgesTest, ACollinearOverlapSplitsBothAtEachOthersEnds) {
  TKVWalls* a = Store({{0, 0, 0}, {2000, 0, 0}});
  TKVWalls* b = Store({{1000, 0, 0}, {3000, 0, 0}});
  ASSERT_EQ(a->Edges.size(), 2u);
  ASSERT_EQ(b->Edges.size(), 2u);
  EXPECT_TRUE(samepnt2(a->Edges[0]->EndPt, point{1000, 0, 0}, 1e-9));
  EXPECT_TRUE(samepnt2(b->Edges[0]->EndPt, point{2000, 0, 0}, 1e-9));
}

TEST_F(WallEdgesTest, WallsJoinOnlyOnOneLayerAtOneElevation) {
  struct Case {
    const char* name;
    double z;
    bool otherLayer;
    bool zCheck;
    bool joins;
    bool joinFirst = false;  // the records' join bytes
    bool joinSecond = false;
  } cases[] = {
      {"same layer and base", 0, false, false, true},
      {"other base", 50, false, false, false},
      {"other layer", 0, true, false, false},
      {"other base within the height, height check on", 50, false, true, true},
      {"other base above the height, height check on", 500, false, true, false},
      {"other layer, both join across layers", 0, true, false, true, true, true},
      {"other layer, only the first joins across layers", 0, true, false, false, true, false},
      {"other layer, only the second joins across layers", 0, true, false, false, false, true},
      {"other layer, both join, height check on", 50, true, true, true, true, true},
  };
  for (const Case& c : cases) {
    Prefs.NewWallZCheck = c.zCheck;
    LyrRecord other = NewLayer();
    EntRecord first, second;
    WallSpec f;
    f.pts = {{0, 0, 0}, {2000, 0, 0}};
    f.layerJoin = c.joinFirst;
    TKVWalls* a = Store(f, &first);
    WallSpec s;
    s.pts = {{1000, 0, c.z}, {1000, 1000, c.z}};
    s.layerJoin = c.joinSecond;
    if (c.otherLayer) s.onLayer = other.addr;
    Store(s, &second);
    EXPECT_EQ(a->Edges.size(), c.joins ? 2u : 1u) << c.name;
    // The byte is part of the stored record.
    EXPECT_EQ(Copy(ReadEntity(first.addr).obj.layerjoin), c.joinFirst ? 1 : 0) << c.name;
    EXPECT_EQ(Copy(ReadEntity(second.addr).obj.layerjoin), c.joinSecond ? 1 : 0) << c.name;
    // The next case starts from an empty drawing.
    for (EntRecord* e : {&first, &second}) {
      EntRecord stored = ReadEntity(e->addr);
      EXPECT_TRUE(ent_del(stored)) << c.name;
    }
    EXPECT_EQ(space.objects->Count(), 0) << c.name;
    EXPECT_EQ(EdgeIndexCount(&space), 0) << c.name;
  }
  Prefs.NewWallZCheck = false;
}

TEST_F(WallEdgesTest, DeletingTheStemMergesTheCrossedWallAgain) {
  TKVWalls* cross = Store({{0, 0, 0}, {2000, 0, 0}});
  EntRecord stem;
  Store({{1000, 0, 0}, {1000, 1000, 0}}, &stem);
  ASSERT_EQ(cross->Edges.size(), 2u);
  cross->EdgesChanged = 0;
  EntRecord e = ReadEntity(stem.addr);
  ASSERT_TRUE(ent_del(e));
  ASSERT_EQ(cross->Edges.size(), 1u);
  EXPECT_TRUE(samepnt2(cross->Edges[0]->EndPt, point{2000, 0, 0}, 1e-9));
  EXPECT_TRUE(cross->Edges[0]->Links.empty());
  EXPECT_EQ(cross->EdgesChanged, 1) << "the remaining wall is regenerated";
}

TEST_F(WallEdgesTest, NeighboursSortByTurnAndSkipShortEdges) {
  TKVWalls* a = Store({{0, 0, 0}, {1000, 0, 0}});
  TKVWalls* up = Store({{1000, 0, 0}, {1000, 1000, 0}});
  TKVWalls* down = Store({{1000, 0, 0}, {1000, -1000, 0}});
  TKVNeighbour n(a->Edges[0].get(), false);
  EXPECT_EQ(n.Edge1, nullptr);
  ASSERT_EQ(n.EndLinks.size(), 2u);
  // Leaving the end point our edge points back at pi: up turns 3pi/2 from
  // it, down pi/2.
  EXPECT_EQ(n.Edge3, down->Edges[0].get());
  EXPECT_EQ(n.Edge4, up->Edges[0].get());
  EXPECT_NEAR(n.Angle3, 1.5 * 3.14159265358979, 1e-9);
  EXPECT_NEAR(n.Angle4, 2.5 * 3.14159265358979, 1e-9);

  TKVWalls* tiny = Store({{5000, 0, 0}, {5000.8, 0, 0}});
  Store({{5000.8, 0, 0}, {5000.8, 1000, 0}});
  TKVNeighbour t(tiny->Edges[0].get(), true);
  EXPECT_TRUE(t.StartLinks.empty() && t.EndLinks.empty());
}

TEST_F(WallEdgesTest, GeometryHelpers) {
  const point a{0, 0, 0}, b{10, 0, 0};
  const struct {
    point p;
    double tol;
    int32_t pos;
  } cases[] = {{{0, 0, 0}, 1e-6, 1},   {{10, 0, 0}, 1e-6, 2}, {{5, 3, 0}, 1e-6, 0}, {{-1, 0, 0}, 1e-6, -1},
               {{11, 0, 0}, 1e-6, -2}, {{10.5, 0, 0}, 1.0, 2}, {{-0.5, 0.2, 0}, 1.0, 1}};
  for (const auto& c : cases) EXPECT_EQ(PntPosOnSeg(a, b, c.p, c.tol), c.pos) << c.p.x << "," << c.p.y;
  point i;
  EXPECT_TRUE(IntersectEdges(a, b, point{5, -5, 7}, point{5, 5, 7}, i));
  EXPECT_TRUE(samepnt3(i, point{5, 0, 0}, 1e-9));
  EXPECT_FALSE(IntersectEdges(a, b, point{0, 1, 0}, point{10, 1, 0}, i)) << "parallel without a shared end";
  EXPECT_TRUE(IntersectEdges(a, b, point{10, 0, 0}, point{20, 0, 0}, i));
  EXPECT_TRUE(samepnt2(i, b, 1e-9));
  EXPECT_TRUE(InRangeTol(0, 10, 10.0000001));
  EXPECT_FALSE(InRangeTol(0, 10, 10.1));
}

}  // namespace
}  // namespace krvn::test
