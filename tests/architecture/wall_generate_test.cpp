#include "architecture/wall_generate.h"

#include <cstdlib>
#include <map>

#include "architecture/walls.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "style_tables/fills/fill_attributes.h"
#include "display/hatch_records.h"
#include "wall_fixture.h"

namespace krvn::test {
namespace {

class WallGenerateTest : public WallTest {
 protected:
  // The generated entities of a wall, as the object's walk hands them out
  // (both view classes).
  static std::vector<EntRecord> Generated(TKVWalls& w) {
    w.ClearEntities(false, false);
    w.GenerateEntities();
    std::vector<EntRecord> out;
    for (bool alternate : {false, true}) {
      ObjDrawContext ctx;
      ctx.alternate = alternate;
      ctx.callback = [&](const EntRecord& e, ObjDrawContext&) {
        // Entities of view class 0 show in both walks: keep them once.
        if (!alternate || e.options != 0) out.push_back(e);
      };
      w.EnumEntities(nullptr, ctx);
    }
    return out;
  }
  static std::map<std::pair<int, int>, int> Census(const std::vector<EntRecord>& es) {
    std::map<std::pair<int, int>, int> m;
    for (const EntRecord& e : es) ++m[{e.kind, e.options}];
    return m;
  }
  // The plan-line ends of a wall that lie within `r` of p.
  static std::vector<point> PlanEndsNear(const std::vector<EntRecord>& es, point p, double r) {
    std::vector<point> out;
    for (const EntRecord& e : es) {
      if (e.kind != kEntLine || e.options != 2) continue;
      for (point q : {point{e.line.p1}, point{e.line.p2}})
        if (pnt_distsq(q, p) < r * r) out.push_back(q);
    }
    return out;
  }
};

TEST_F(WallGenerateTest, AFreeCappedStraightWallGivesFacesLinesCapsCoversMarkersAndLabels) {
  WallSpec s;
  s.pts = {{0, 0, 0}, {1000, 0, 0}};
  s.tee = true;
  s.height = 2400;
  TKVWalls* w = Store(s);
  const auto es = Generated(*w);
  const auto census = Census(es);
  EXPECT_EQ(census.at({kEntPolygon, 1}), 4) << "a face per line and two cap faces";
  EXPECT_EQ(census.at({kEntLine, 2}), 4) << "a plan line per line and two cap plan lines";
  EXPECT_EQ(census.at({kEntPolyline, 1}), 2) << "top and bottom cover";
  EXPECT_EQ(census.at({kEntPoint, 0}), 2);
  EXPECT_EQ(census.at({kEntText, 0}), 2);
  EXPECT_EQ(es.size(), 14u) << "no cavity outline without cavity hatch or fill";
  for (const EntRecord& e : es)
    if (e.kind == kEntPolygon) {
      EXPECT_EQ(Copy(e.poly.verts[0].z), 0.0);
      EXPECT_EQ(Copy(e.poly.verts[1].z), 2400.0);
    }
  std::vector<std::string> labels;
  for (const EntRecord& e : es)
    if (e.kind == kEntText) labels.push_back(e.text.text.str());
  EXPECT_EQ(labels, (std::vector<std::string>{"1", "2"}));
}

TEST_F(WallGenerateTest, UncappedEndsHaveNoCaps) {
  TKVWalls* w = Store({{0, 0, 0}, {1000, 0, 0}});
  const auto census = Census(Generated(*w));
  EXPECT_EQ(census.at({kEntPolygon, 1}), 2);
  EXPECT_EQ(census.at({kEntLine, 2}), 2);
}

TEST_F(WallGenerateTest, AnLMeetsAtOneOuterAndOneInnerCorner) {
  TKVWalls* a = Store({{0, 0, 0}, {1000, 0, 0}});
  TKVWalls* b = Store({{1000, 0, 0}, {1000, 1000, 0}});
  const auto ea = Generated(*a);
  const auto eb = Generated(*b);
  const point corner{1000, 0, 0};
  // Two lines 144 apart centred on the control line: the outer faces meet
  // at (1072, -72), the inner at (928, 72).
  for (const auto* es : {&ea, &eb}) {
    const std::vector<point> ends = PlanEndsNear(*es, corner, 200);
    ASSERT_EQ(ends.size(), 2u);
    bool outer = false, inner = false;
    for (const point& p : ends) {
      outer = outer || samepnt2(p, point{1072, -72, 0}, 1e-6);
      inner = inner || samepnt2(p, point{928, 72, 0}, 1e-6);
    }
    EXPECT_TRUE(outer && inner);
  }
}

TEST_F(WallGenerateTest, ATStemStopsOnTheNearFaceOfTheCrossWall) {
  Store({{0, 0, 0}, {2000, 0, 0}});
  TKVWalls* stem = Store({{1000, 0, 0}, {1000, 1000, 0}});
  const std::vector<point> ends = PlanEndsNear(Generated(*stem), point{1000, 0, 0}, 200);
  ASSERT_EQ(ends.size(), 2u);
  for (const point& p : ends) EXPECT_NEAR(p.y, 72.0, 1e-6);
}

TEST_F(WallGenerateTest, LabelColoursComeFromTheWallAlone) {
  TKVWalls* w = Store({{0, 0, 0}, {1000, 0, 0}});
  std::srand(77);
  const int before = std::rand();
  std::srand(77);
  auto colours = [&] {
    std::vector<int32_t> c;
    for (const EntRecord& e : Generated(*w))
      if (e.kind == kEntText) c.push_back(Copy(e.color));
    return c;
  };
  const auto first = colours();
  const auto second = colours();
  EXPECT_EQ(first, second) << "two rebuilds give the same colours";
  EXPECT_EQ(std::rand(), before) << "the program's random sequence is untouched";
  for (int32_t c : first) EXPECT_TRUE(c >= 1 && c <= 14);
}

TEST_F(WallGenerateTest, LabelsSitBeforeOrAfterTheVertexByTheFirstSegmentsLength) {
  const struct {
    double length;
    double offset;  // along the wall from point 1
  } cases[] = {{100, -10}, {200, 50}, {400, 175}};
  for (const auto& c : cases) {
    TKVWalls* w = Store({{0, 5000, 0}, {c.length, 5000, 0}});
    for (const EntRecord& e : Generated(*w)) {
      if (e.kind != kEntText || e.text.text.str() != "1") continue;
      EXPECT_NEAR(e.text.p1.x, c.offset, 1e-9) << c.length;
    }
  }
}

}  // namespace
}  // namespace krvn::test

namespace krvn::test {
namespace {

// A cavity whose style asks for a hatch gets it on its outline, with the
// cavity's pattern, scale and angle and the run's start as origin;
// with the walls' hatch switch off the outline stays bare.
TEST_F(WallGenerateTest, ACavityHatchLiesOnItsOutline) {
  SetSavevarHatchShown(true);
  SetSavevarWallCavityHatchShown(true);
  WallLineRecord& c = Style()->CavityRec(1);
  c.doHatch = 1;
  c.doFill = 0;
  c.hatchScale = 2.0;
  c.hatchAngle = 0.5;
  c.matchWallAngle = 0;
  c.fixedOrigin = 0;
  c.patternName.set("BRICK");
  WallSpec s;
  s.pts = {{100, 50, 0}, {1100, 50, 0}};
  s.tee = true;
  TKVWalls* w = Store(s);
  int hatched = 0;
  for (const EntRecord& e : Generated(*w)) {
    if (e.kind != kEntPolyline || !Copy(e.hatched)) continue;
    ++hatched;
    HatchRec h;
    ASSERT_TRUE(GetEntHatchDef(e, h));
    EXPECT_EQ(HatchRecName(h), "BRICK");
    EXPECT_EQ(Copy(h.scale), 2.0);
    EXPECT_EQ(Copy(h.angle), 0.5);
    // The start of the first line of the run's first edge.
    EXPECT_NEAR(Copy(h.origin).x, 100.0, 1e-9);
    EXPECT_EQ(Copy(h.fillRule), 1);
    EXPECT_EQ(Copy(h.defKind), kHatchAssociative);
    EXPECT_EQ(Copy(h.bndVisible), 0);
  }
  EXPECT_EQ(hatched, 1);

  SetSavevarWallCavityHatchShown(false);
  SetSavevarWallCavityFillShown(true);
  hatched = 0;
  for (const EntRecord& e : Generated(*w))
    if (e.kind == kEntPolyline && Copy(e.hatched)) ++hatched;
  EXPECT_EQ(hatched, 0);
}

// A cavity that asks for a fill gets it as its outline's fill attribute, in
// the style's colours (-1, the entity's, where a wall-line box is checked)
// and never outlined; with the walls' fill switch off the outline stays bare.
TEST_F(WallGenerateTest, ACavityFillIsItsOutlinesFillAttribute) {
  SetSavevarFillsShown(true);
  SetSavevarHatchShown(true);
  SetSavevarWallCavityFillShown(true);
  SetSavevarWallCavityHatchShown(true);
  WallLineRecord& c = Style()->CavityRec(1);
  c.doHatch = 0;
  c.doFill = 1;
  c.fillColor = 5;
  c.fillPattern = 2;
  c.patternColor = 9;
  c.doEntFillClr = 0;
  c.doEntPatternClr = 1;
  WallSpec s;
  s.pts = {{100, 50, 0}, {1100, 50, 0}};
  s.tee = true;
  TKVWalls* w = Store(s);
  auto fills = [&] {
    std::vector<TKVFillData> out;
    for (const EntRecord& e : Generated(*w)) {
      if (e.kind != kEntPolyline) continue;
      AtrRecord a;
      if (!FindFillAttribute(e, a)) continue;
      EXPECT_EQ(Copy(a.marked), 0);
      out.push_back(TKVFillData::FromText(AtrString(a)));
    }
    return out;
  };
  const auto f = fills();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].fillColour, 5);
  EXPECT_EQ(f[0].patternStyle, 2);
  EXPECT_EQ(f[0].patternColour, -1);

  SetSavevarWallCavityFillShown(false);
  EXPECT_TRUE(fills().empty());
}

// What other commands ask of a wall's cavities: the style's cavity lines
// decide; with check the wall's own switches and the drawing's display
// switches may hide them. The last style line's record holds no cavity,
// and a record of another kind is no wall.
TEST_F(WallGenerateTest, CavityQueriesFollowTheStyleTheWallAndTheSwitches) {
  WallLineRecord& cavity = Style()->CavityRec(1);
  cavity.doHatch = 1;
  cavity.doFill = 0;
  EntRecord stored;
  TKVWalls* w = Store({{0, 0, 0}, {1000, 0, 0}}, &stored);
  const EntRecord e = ReadEntity(stored.addr);
  struct Row {
    bool hatchShown, wallHatchShown;
    uint8_t noCavityHatch;
    bool check, hatched;
  };
  const Row rows[] = {
      {true, true, 0, true, true},
      {false, true, 0, true, false},
      {true, false, 0, true, false},
      {true, true, 1, true, false},
      {false, false, 1, false, true},
  };
  for (const Row& r : rows) {
    SetSavevarHatchShown(r.hatchShown);
    SetSavevarWallCavityHatchShown(r.wallHatchShown);
    w->NoCavityHatch = r.noCavityHatch;
    EXPECT_EQ(WallHasCavityHatchFill(e, true, r.check), r.hatched)
        << r.hatchShown << r.wallHatchShown << int(r.noCavityHatch) << r.check;
  }
  SetSavevarFillsShown(true);
  SetSavevarWallCavityFillShown(true);
  EXPECT_FALSE(WallHasCavityHatchFill(e, false, true)) << "a hatch is no fill";
  EXPECT_TRUE(WallHasCavityPattern(e));

  cavity.doHatch = 0;
  EXPECT_FALSE(WallHasCavityPattern(e));
  cavity.doFill = 1;
  EXPECT_TRUE(WallHasCavityHatchFill(e, false, true));
  w->NoCavityFill = 1;
  EXPECT_FALSE(WallHasCavityHatchFill(e, false, true));
  EXPECT_TRUE(WallHasCavityPattern(e)) << "the style alone";

  cavity.doFill = 0;
  Style()->LineRec(1).doHatch = 1;
  EXPECT_FALSE(WallHasCavityPattern(e)) << "the last line bounds no cavity of its own";

  EntRecord line;
  EntInitDefault(line, kEntLine, 0);
  EXPECT_FALSE(WallHasCavityPattern(line));
  EXPECT_FALSE(WallHasCavityHatchFill(line, true, false));
}

// The inside cavity that a style file hatches and fills is the one the
// two-line wall draws and answers for.
TEST_F(WallGenerateTest, AStyleFilesInsideCavityReachesTheWall) {
  SetSavevarHatchShown(true);
  SetSavevarFillsShown(true);
  SetSavevarWallCavityHatchShown(true);
  SetSavevarWallCavityFillShown(true);
  writeFile("inside.kwl",
            "[General]\r\nVersion=2.0\r\nNLines=2\r\nWallSide=-1\r\n"
            "[Line 2]\r\nInheritFromEntity=1\r\nOffsetDistance=100\r\n"
            "[Hatching]\r\nDoHatch_Inside=TRUE\r\nPatternName_Inside=BRICK\r\n"
            "Scale_Inside=3\r\n[Solid Fill]\r\nDoFill_Inside=TRUE\r\n"
            "DoEntFillClr_Inside=FALSE\r\nFill_Color_Inside=6\r\n");
  ASSERT_TRUE(Style()->LoadFromFile(path("inside.kwl"), nullptr));
  EntRecord stored;
  TKVWalls* w = Store({{0, 0, 0}, {1000, 0, 0}}, &stored);
  EXPECT_TRUE(WallHasCavityPattern(ReadEntity(stored.addr)));
  int hatched = 0, filled = 0;
  for (const EntRecord& e : Generated(*w)) {
    if (e.kind != kEntPolyline) continue;
    HatchRec h;
    if (Copy(e.hatched) && GetEntHatchDef(e, h)) {
      ++hatched;
      EXPECT_EQ(HatchRecName(h), "BRICK");
      EXPECT_EQ(Copy(h.scale), 3.0);
    }
    AtrRecord a;
    if (FindFillAttribute(e, a)) {
      ++filled;
      EXPECT_EQ(TKVFillData::FromText(AtrString(a)).fillColour, 6);
    }
  }
  EXPECT_EQ(hatched, 1);
  EXPECT_EQ(filled, 1);
}

}  // namespace
}  // namespace krvn::test
