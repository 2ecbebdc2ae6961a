#include <cmath>
#include <numbers>

#include "core/drawing_state.h"
#include "database/blocks.h"
#include "styles/hatch_fixture.h"

namespace krvn {
namespace {

TEST(HatchLineParseTest, FamilyValues) {
  struct Case {
    const char* text;
    bool ok;
    double angleDeg, x, y, dx, dy;
    std::vector<double> dashes;  // signed: negative a gap
  };
  // Cut to 81 characters, the 7 is lost.
  const std::string longToken = std::string(84, '0') + "7";
  const Case cases[] = {
      {"0,0,45,0,0,0,0.125", true, 45, 0, 0, 0, 0.125, {}},
      {"0,0", false, 0, 0, 0, 0, 0, {}},
      {" 0 , 0 , 90 , 1 , 2 , 3 , 4 , 0.5 , -0.25 , 0", true, 90, 1, 2, 3, 4, {0.5, -0.25, 0}},
      {"0,0,0,0,0,0,1,1,-1,2,-2,3,-3,4,-4", true, 0, 0, 0, 0, 1, {1, -1, 2, -2, 3, -3}},
      {"0,0,x,,7,abc,1", true, 0, 0, 7, 0, 1, {}},
      {"9,9,0,0.1,0,0,1,-0", true, 0, float(0.1), 0, 0, 1, {0}},
  };
  for (const Case& c : cases) {
    HatchLine l{};
    l.first = 1;
    ASSERT_EQ(ParseHatchLine(c.text, l), c.ok) << c.text;
    EXPECT_EQ(Copy(l.first), 1) << c.text;
    if (!c.ok) continue;
    EXPECT_NEAR(Copy(l.angle), c.angleDeg * std::numbers::pi / 180, 1e-6) << c.text;
    const point o = l.origin;
    const point d = l.offset;
    EXPECT_DOUBLE_EQ(o.x, c.x) << c.text;
    EXPECT_DOUBLE_EQ(o.y, c.y) << c.text;
    EXPECT_DOUBLE_EQ(d.x, c.dx) << c.text;
    EXPECT_DOUBLE_EQ(d.y, c.dy) << c.text;
    ASSERT_EQ(Copy(l.count), c.dashes.size()) << c.text;
    for (size_t i = 0; i < c.dashes.size(); ++i) {
      EXPECT_DOUBLE_EQ(Copy(l.dashes[i]), std::fabs(c.dashes[i])) << c.text << " " << i;
      EXPECT_EQ(Copy(l.pens[i]), c.dashes[i] >= 0 && !std::signbit(c.dashes[i]) ? 1 : 0) << c.text << " " << i;
    }
  }
  HatchLine l{};
  ASSERT_TRUE(ParseHatchLine("0,0,0,0,0,0," + longToken, l));
  EXPECT_DOUBLE_EQ(l.offset.y, 0.0);
  // Beyond single precision is no number either.
  ASSERT_TRUE(ParseHatchLine("0,0,0,0,0,0,1e80", l));
  EXPECT_DOUBLE_EQ(l.offset.y, 0.0);
}

class StoredPatternTest : public test::HatchTest {
 protected:
  int32_t UsedBlocks() const { return space.usedTotal; }
};

TEST_F(StoredPatternTest, LoadingStoresTheFamiliesWithSignedDashes) {
  WritePattern("Dashes", {"0,0,0,0,0,0,1,0.5,-0.25,0", "0,0", "0,0,90,0,0,0,2"}, 12.0, 30.0, 2);
  ASSERT_TRUE(LoadHatchPattern(&space, PatternFolder(), "DASHES"));
  THatchHeader h;
  ASSERT_TRUE(FindHatchHeader(&space, "dashes", h));
  EXPECT_EQ(h.name, "DASHES");
  EXPECT_DOUBLE_EQ(h.scale, 12.0);
  EXPECT_NEAR(h.angle, std::numbers::pi / 6, 1e-12);
  const std::vector<HatchLine> lines = StoredHatchLines(h);
  ASSERT_EQ(lines.size(), 2u);  // "0,0" holds no family
  EXPECT_EQ(Copy(lines[0].count), 3);
  EXPECT_DOUBLE_EQ(Copy(lines[0].dashes[0]), 0.5);
  EXPECT_DOUBLE_EQ(Copy(lines[0].dashes[1]), 0.25);
  EXPECT_DOUBLE_EQ(Copy(lines[0].dashes[2]), 0.0);
  EXPECT_EQ(Copy(lines[0].pens[0]), 1);
  EXPECT_EQ(Copy(lines[0].pens[1]), 0);
  EXPECT_EQ(Copy(lines[0].pens[2]), 1);
  EXPECT_NEAR(Copy(lines[1].angle), std::numbers::pi / 2, 1e-6);
  // The stored second block holds the signed lengths.
  uint8_t b1[64], b2[64];
  ASSERT_TRUE(StoredBlockRead(&space, h.firstLine, b1));
  lgl_addr second;
  std::memcpy(&second, b1, 8);
  ASSERT_TRUE(StoredBlockRead(&space, second, b2));
  EXPECT_EQ(SpacedHex(b2 + 8, 40),
            "03 00 00 00 00 00 00 00 00 00 00 00 00 00 e0 3f 00 00 00 00 00 00 d0 bf "
            "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");

  EXPECT_FALSE(LoadHatchPattern(&space, PatternFolder(), "Missing"));
}

TEST_F(StoredPatternTest, ASecondLoadWithoutSettingsLeavesTheStoredLines) {
  WritePattern("Twice", {"0,0,0,0,0,0,1"});
  ASSERT_TRUE(LoadHatchPattern(&space, PatternFolder(), "Twice"));
  THatchHeader first;
  ASSERT_TRUE(FindHatchHeader(&space, "Twice", first));
  WritePattern("Twice", {"0,0,0,0,0,0,1", "0,0,90,0,0,0,1"});
  ASSERT_TRUE(LoadHatchPattern(&space, PatternFolder(), "Twice"));
  THatchHeader again;
  ASSERT_TRUE(FindHatchHeader(&space, "Twice", again));
  EXPECT_TRUE(eq_lgl_addr(again.firstLine, first.firstLine));
  EXPECT_EQ(StoredHatchLines(again).size(), 1u);
  // With settings the pattern is refreshed from its file.
  const THatchPatternData settings(1, 5.0, 0.0);
  ASSERT_TRUE(LoadHatchPattern(&space, PatternFolder(), "Twice", &settings));
  ASSERT_TRUE(FindHatchHeader(&space, "Twice", again));
  EXPECT_EQ(StoredHatchLines(again).size(), 2u);
  EXPECT_DOUBLE_EQ(again.scale, 5.0);
}

TEST_F(StoredPatternTest, LongNamesContinueAndDeletingFreesEverything) {
  const int32_t before = UsedBlocks();
  const std::string name(33, 'L');
  WritePattern(name, {"0,0,0,0,0,0,1", "0,0,90,0,0,0,1"});
  ASSERT_TRUE(LoadHatchPattern(&space, PatternFolder(), name));
  WritePattern("Short", {"0,0,0,0,0,0,1"});
  ASSERT_TRUE(LoadHatchPattern(&space, PatternFolder(), "Short"));
  THatchHeader h;
  ASSERT_TRUE(FindHatchHeader(&space, name, h));
  EXPECT_EQ(h.name, name);
  DeleteHatchPattern(&space, h);
  EXPECT_FALSE(HatchPatternExists(&space, name));
  ASSERT_TRUE(FindHatchHeader(&space, "Short", h));
  EXPECT_TRUE(eq_lgl_addr(space.hatchFirst, h.own));
  EXPECT_TRUE(eq_lgl_addr(space.hatchLast, h.own));
  DeleteHatchPattern(&space, h);
  EXPECT_TRUE(isnil(space.hatchFirst));
  EXPECT_EQ(UsedBlocks(), before);
}

TEST_F(StoredPatternTest, DamagedChainsEndTheWalk) {
  WritePattern("A", {"0,0,0,0,0,0,1"});
  WritePattern("B", {"0,0,0,0,0,0,1"});
  ASSERT_TRUE(LoadHatchPattern(&space, PatternFolder(), "A"));
  ASSERT_TRUE(LoadHatchPattern(&space, PatternFolder(), "B"));
  THatchHeader a, b;
  ASSERT_TRUE(FindHatchHeader(&space, "A", a));
  ASSERT_TRUE(FindHatchHeader(&space, "B", b));
  // B's next link back to A: a cycle; a line chain looping onto itself; a
  // display index of 0 and a name length past 255.
  b.next = a.own;
  WriteHatchHeader(b, false);
  uint8_t* line = Block(a.firstLine);
  std::memcpy(line + 8, &a.firstLine, 8);
  Block(a.own)[56] = 0;
  EXPECT_FALSE(HatchPatternExists(&space, "C"));
  ASSERT_TRUE(FindHatchHeader(&space, "A", a));
  EXPECT_EQ(a.displayIndex, 1);
  EXPECT_EQ(StoredHatchLines(a).size(), 1u);
  lgl_addr second;
  std::memcpy(&second, Block(b.own), 8);
  const int32_t huge = 100000;
  std::memcpy(Block(second) + 8, &huge, 4);
  ASSERT_TRUE(FindHatchHeader(&space, "B", b));
  EXPECT_EQ(b.name, "B");
  // An invalid address reads as nothing.
  EXPECT_FALSE(ReadHatchHeader(&space, lgl_addr{9999, 64}, b));
}

TEST_F(StoredPatternTest, PurgeKeepsThePatternsEntitiesUse) {
  WritePattern("Used", {"0,0,0,0,0,0,1"});
  WritePattern("Unused", {"0,0,0,0,0,0,1"});
  ASSERT_TRUE(LoadHatchPattern(&space, PatternFolder(), "Used"));
  ASSERT_TRUE(LoadHatchPattern(&space, PatternFolder(), "Unused"));
  EntRecord e = Polygon(Square(0, 0, 10, 10));
  HatchRec h;
  HatchRecDefaults(h);
  SetHatchRecName(h, "USED");
  WriteEntHatch(e, h, 0, false);
  EXPECT_TRUE(HasUnusedHatchPatterns(&space));
  EXPECT_EQ(PurgeHatchPatterns(&space, false), 1);
  EXPECT_TRUE(HatchPatternExists(&space, "Used"));
  EXPECT_FALSE(HatchPatternExists(&space, "Unused"));
  EXPECT_FALSE(HasUnusedHatchPatterns(&space));
}

}  // namespace
}  // namespace krvn
