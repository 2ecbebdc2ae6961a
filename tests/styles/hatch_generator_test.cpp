#include <algorithm>
#include <cmath>

#include "database/entity_store.h"
#include "display/pipeline.h"
#include "platform/message_sink.h"
#include "styles/hatch_fixture.h"

namespace krvn {
namespace {

struct Seg {
  point a, b;
};
std::vector<Seg> g_segs;

void Record(PipeCtx&, point a, point b, const mat4&, const PipePen&, int32_t, TKVAddrSpace*) {
  g_segs.push_back({a, b});
}

THatchEnt Loop(const std::vector<point>& corners) {
  THatchEnt loop;
  for (size_t i = 0; i < corners.size(); ++i) AddHatchEdge(loop, corners[i], corners[(i + 1) % corners.size()]);
  return loop;
}

// The pieces of one family over the loops.
std::vector<Seg> Generate(const std::vector<THatchEnt>& loops, const std::string& family, int32_t rule,
                          double scale = 1.0, double angle = 0.0, point origin = {0, 0, 0}) {
  HatchWork w;
  w.loops = loops;
  w.fillRule = rule;
  HatchLoopsExtent(w);
  HatchLine l{};
  EXPECT_TRUE(ParseHatchLine(family, l));
  w.line = PlaceHatchLine(l, origin, scale, angle);
  PipeCtx c;
  pipe_ctx_clear(c);
  mat4 m;
  setident(m);
  g_segs.clear();
  GenerateHatchFamily(w, c, 1, m, Record);
  return g_segs;
}

class HatchGeneratorTest : public test::HatchTest {};

TEST_F(HatchGeneratorTest, HorizontalFamilyOverASquare) {
  const std::vector<Seg> s = Generate({Loop(Square(0, 0, 100, 100))}, "0,0,0,0,0,0,10", 1);
  ASSERT_EQ(s.size(), 10u);
  std::vector<double> ys;
  for (const Seg& g : s) {
    EXPECT_NEAR(g.a.y, g.b.y, 1e-12);
    EXPECT_NEAR(std::min(g.a.x, g.b.x), 0.0, 1e-9);
    EXPECT_NEAR(std::max(g.a.x, g.b.x), 100.0, 1e-9);
    ys.push_back(g.a.y);
  }
  std::sort(ys.begin(), ys.end());
  for (int k = 0; k < 10; ++k) EXPECT_NEAR(ys[size_t(k)], 10.0 * k + 0.00011, 1e-9) << k;
}

TEST_F(HatchGeneratorTest, FillRulesAndAHole) {
  const std::vector<THatchEnt> loops{Loop(Square(0, 0, 100, 100)), Loop(Square(35, 35, 65, 65))};
  struct Case {
    int32_t rule;
    bool crossesHole;
  };
  for (const Case c : {Case{1, false}, Case{2, false}, Case{3, true}, Case{4, false}}) {
    const std::vector<Seg> s = Generate(loops, "0,0,0,0,0,0,10", c.rule);
    double insideHole = 0;
    double total = 0;
    for (const Seg& g : s) {
      const double lo = std::min(g.a.x, g.b.x);
      const double hi = std::max(g.a.x, g.b.x);
      total += hi - lo;
      if (g.a.y > 35 && g.a.y < 65) insideHole += std::max(0.0, std::min(hi, 65.0) - std::max(lo, 35.0));
    }
    // Lines 40 and 50 and 60 cross the hole.
    EXPECT_NEAR(insideHole, c.crossesHole ? 90.0 : 0.0, 1e-6) << c.rule;
    EXPECT_NEAR(total, c.crossesHole ? 1000.0 : 910.0, 1e-6) << c.rule;
  }
}

TEST_F(HatchGeneratorTest, VerticalFamiliesAndVertices) {
  // At 270 degrees the vertical branch runs and pieces go down.
  std::vector<Seg> s = Generate({Loop(Square(0, 0, 100, 100))}, "0,0,270,0,0,0,10", 1);
  ASSERT_EQ(s.size(), 10u);
  for (const Seg& g : s) {
    EXPECT_NEAR(g.a.x, g.b.x, 1e-9);
    EXPECT_NEAR(g.a.y, 100.0, 1e-9);
    EXPECT_NEAR(g.b.y, 0.0, 1e-9);
  }
  // A line through two corners of a diamond meets each corner once.
  const point back{-0.00017, -0.00011, 0};
  s = Generate({Loop({{50, 0, 0}, {100, 50, 0}, {50, 100, 0}, {0, 50, 0}})}, "0,0,0,0,0,0,50", 1, 1.0, 0.0, back);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_NEAR(std::fabs(s[0].b.x - s[0].a.x), 100.0, 1e-9);
}

TEST_F(HatchGeneratorTest, DashesStartFromThePatternOrigin) {
  const std::vector<Seg> s = Generate({Loop(Square(0, 0, 100, 100))}, "0,0,0,0,0,0,10,5,-5", 1);
  ASSERT_EQ(s.size(), 100u);
  for (const Seg& g : s) {
    EXPECT_NEAR(g.b.x - g.a.x, 5.0, 1e-9);
    const double phase = std::fmod(g.a.x - 0.00017, 10.0);
    EXPECT_NEAR(std::min(phase, 10.0 - phase), 0.0, 1e-9);
  }
  // Zero dashes draw solid lines; a dot is a piece of no length.
  EXPECT_EQ(Generate({Loop(Square(0, 0, 100, 100))}, "0,0,0,0,0,0,10,0,-0", 1).size(), 10u);
  const std::vector<Seg> dots = Generate({Loop(Square(0, 0, 100, 100))}, "0,0,0,0,0,0,10,0,-10", 1);
  ASSERT_EQ(dots.size(), 100u);
  EXPECT_DOUBLE_EQ(dots[0].a.x, dots[0].b.x);
}

TEST_F(HatchGeneratorTest, AScaleTooSmallForItsBoundaryIsRefused) {
  const std::vector<Seg> s = Generate({Loop(Square(0, 0, 100, 100))}, "0,0,0,0,0,0,10", 1, 1e-6);
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(sink.numbers(platform::Panel::Error), std::vector<int>{kMsgTooManyHatchLines});
}

TEST_F(HatchGeneratorTest, AnAssociativeHatchIsRegeneratedFromTheEntity) {
  WritePattern("Lines", {"0,0,0,0,0,0,10"});
  ASSERT_TRUE(LoadHatchPattern(&space, PatternFolder(), "Lines"));
  EntRecord outer = Polygon(Square(0, 0, 100, 100));
  HatchRec h;
  HatchRecDefaults(h);
  SetHatchRecName(h, "Lines");
  h.fillRule = 1;
  WriteEntHatch(outer, h, 0, false);
  PipeCtx c;
  pipe_ctx_clear(c);
  mat4 m;
  setident(m);
  g_segs.clear();
  GenEntHatch(c, ReadEntity(outer.addr), 1, false, m, Record, pipe_null_point);
  EXPECT_EQ(g_segs.size(), 10u);
  // Without the stored pattern nothing is drawn.
  THatchHeader header;
  ASSERT_TRUE(FindHatchHeader(&space, "Lines", header));
  DeleteHatchPattern(&space, header);
  g_segs.clear();
  GenEntHatch(c, ReadEntity(outer.addr), 1, false, m, Record, pipe_null_point);
  EXPECT_TRUE(g_segs.empty());
}

TEST_F(HatchGeneratorTest, InsideASymbolThePatternKeepsItsSizeUnlessMarkedToScale) {
  WritePattern("Lines", {"0,0,0,0,0,0,10"});
  ASSERT_TRUE(LoadHatchPattern(&space, PatternFolder(), "Lines"));
  // The symbol's instance draws at scale 2: its compensation factor is 1/2.
  struct Case {
    const char* name;
    bool inSymbol;
    uint8_t follow;
    size_t lines;
  } cases[] = {
      {"outside a symbol", false, 0, 10},
      {"inside, keeping its size", true, 0, 20},
      {"inside, scaling with the symbol", true, kHatchFollowScale, 10},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EntRecord outer = Polygon(Square(0, 0, 100, 100));
    HatchRec h;
    HatchRecDefaults(h);
    SetHatchRecName(h, "Lines");
    WriteEntHatch(outer, h, k.follow, false);
    PipeCtx c;
    pipe_ctx_clear(c);
    c.in_symbol = k.inSymbol ? 1 : 0;
    c.sym_nesting = k.inSymbol ? 1 : 0;
    c.paper_scale_on = 1;
    c.paper_scale = point{0.5, 0.5, 0.5};
    mat4 m;
    setident(m);
    g_segs.clear();
    GenEntHatch(c, ReadEntity(outer.addr), 1, false, m, Record, pipe_null_point);
    EXPECT_EQ(g_segs.size(), k.lines);
  }
}

TEST_F(HatchGeneratorTest, APlainHatchCreatesLinesAndTheFirstCarriesTheDefinition) {
  EntRecord outer = Polygon(Square(0, 0, 100, 100));
  const LyrRecord target = NewLayer();
  ModeRecord mode;
  mode_init(mode);
  mode_1ent(mode, outer);
  HatchLine l{};
  ASSERT_TRUE(ParseHatchLine("0,0,0,0,0,0,10", l));
  l.first = 1;
  int32_t abort = 0;
  EntProps props = StateRec.props;
  props.pen = 1;
  mat4 m;
  setident(m);
  HatchEntities(false, l, 1, mode, "Lines", point{}, point{}, point{}, 0.0, 1.0, 0.0, 0.0, 1, m, props, target.addr,
                false, abort, false, false);
  EXPECT_EQ(Copy(l.first), 0);
  const LyrRecord after = ReadLayer(target.addr);
  std::vector<EntRecord> lines;
  EntRecord e;
  for (lgl_addr a = after.entfirst; !isnil(a) && ent_get(e, a, false); a = e.next) lines.push_back(e);
  ASSERT_EQ(lines.size(), 10u);
  HatchRec h;
  ASSERT_TRUE(GetEntHatchDef(lines[0], h));
  EXPECT_EQ(HatchRecName(h), "Lines");
  EXPECT_EQ(Copy(h.defKind), 1);
  EXPECT_FALSE(GetEntHatchDef(lines[1], h));
  for (const EntRecord& x : lines) {
    EXPECT_EQ(Copy(x.kind), kEntLine);
    EXPECT_EQ(Copy(x.pen), 1);
  }
}

}  // namespace
}  // namespace krvn
