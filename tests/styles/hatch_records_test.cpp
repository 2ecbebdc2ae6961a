#include <cstring>

#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_store.h"
#include "display/hatch_records.h"
#include "styles/hatch_fixture.h"

namespace krvn {
namespace {

class HatchRecordTest : public test::HatchTest {
 protected:
  std::vector<uint8_t> Value(const EntRecord& e, const char* name) {
    AtrRecord a;
    if (!atr_findin(&space, e.atrfirst, name, a)) return {};
    return AtrStructData(a);
  }
  HatchRec Def(const std::string& name) {
    HatchRec h;
    HatchRecDefaults(h);
    SetHatchRecName(h, name);
    h.fillRule = 3;
    h.angle = 0.5;
    h.scale = 2.0;
    h.origin = point{1, 2, 3};
    return h;
  }
};

TEST_F(HatchRecordTest, TheDefinitionIsStoredAsTheRecordsFirstBytes) {
  EntRecord e = Polygon(Square(0, 0, 10, 10));
  WriteEntHatch(e, Def("BRICK"), kHatchFollowOrigin | kHatchFollowScale, false);
  const std::vector<uint8_t> v = Value(ReadEntity(e.addr), kHatchDefAtrName);
  ASSERT_EQ(v.size(), 45u + 5u);
  // rule 3, kind 4, visible, name length 5; 0.5; 2.0; (1, 2, 3); "BRICK".
  EXPECT_EQ(SpacedHex(v.data(), v.size()),
            "03 04 01 05 00 00 00 00 00 00 e0 3f 00 00 00 00 00 00 00 40 "
            "00 00 00 00 00 00 f0 3f 00 00 00 00 00 00 00 40 00 00 00 00 00 00 08 40 "
            "05 42 52 49 43 4b");
  const EntRecord stored = ReadEntity(e.addr);
  EXPECT_EQ(Copy(stored.hatched), 1);
  EXPECT_EQ(Copy(stored.hatchopts), kHatchFollowOrigin | kHatchFollowScale);
  EXPECT_TRUE(Value(stored, kHatchDef2AtrName).empty());
}

TEST_F(HatchRecordTest, LongNamesContinueInTheSecondAttribute) {
  struct Case {
    size_t length;
    size_t inSecond;  // characters of "KV_HATCHDEF2"; 0: absent
  };
  for (const Case c : {Case{200, 0}, Case{201, 1}, Case{255, 55}}) {
    EntRecord e = Polygon(Square(0, 0, 10, 10));
    std::string name(c.length, 'n');
    name.back() = 'Z';
    WriteEntHatch(e, Def(name), 0, false);
    const EntRecord stored = ReadEntity(e.addr);
    EXPECT_EQ(Value(stored, kHatchDefAtrName).size(), 45u + std::min<size_t>(c.length, 200)) << c.length;
    EXPECT_EQ(Value(stored, kHatchDef2AtrName).size(), c.inSecond) << c.length;
    HatchRec h;
    ASSERT_TRUE(GetEntHatchDef(stored, h));
    EXPECT_EQ(HatchRecName(h), name) << c.length;
    EXPECT_EQ(Copy(h.nameLen), c.length);
  }
}

TEST_F(HatchRecordTest, DamagedValuesReadOnlyWhatTheyHold) {
  EntRecord e = Polygon(Square(0, 0, 10, 10));
  // A value shorter than the fixed part, and one whose name length byte
  // claims more characters than it holds.
  HatchRec full = Def("ABCDEFGH");
  struct Case {
    int32_t length;
    std::string name;
    double scale;
  };
  for (const Case& c : {Case{10, "", 1.0}, Case{45 + 3, "ABC", 2.0}}) {
    EntRecord x = ReadEntity(e.addr);
    AtrRecord old;
    if (atr_findin(&space, x.atrfirst, kHatchDefAtrName, old)) atr_unlinkent(old, x);
    AtrRecord a;
    atr_init(a, kAtrLongString);
    SetAtrName(a, kHatchDefAtrName);
    SetAtrStructData(a, &full, c.length);
    ASSERT_TRUE(atr_link2entin(a, x, &space));
    ent_update(x);
    HatchRec h;
    ASSERT_TRUE(GetEntHatchDef(ReadEntity(e.addr), h));
    EXPECT_EQ(HatchRecName(h), c.name) << c.length;
    EXPECT_DOUBLE_EQ(Copy(h.scale), c.scale) << c.length;
  }
}

TEST_F(HatchRecordTest, ReplacingKeepsFollowFlagsAndPlotScaleAndALockedLayerKeepsTheOldOne) {
  EntRecord e = Polygon(Square(0, 0, 10, 10));
  WriteEntHatch(e, Def("OLD"), kHatchFollowAngle, true);
  EntRecord stored = ReadEntity(e.addr);
  EXPECT_EQ(Copy(stored.scaledep), 1);
  HatchRec h;
  ASSERT_TRUE(GetEntHatchDef(stored, h));
  const double storedScale = h.scale;
  SetHatchRecName(h, "NEW");
  ASSERT_TRUE(SetEntHatch(stored, h, false));
  stored = ReadEntity(e.addr);
  HatchRec now;
  ASSERT_TRUE(GetEntHatchDef(stored, now));
  EXPECT_EQ(HatchRecName(now), "NEW");
  EXPECT_NEAR(Copy(now.scale), storedScale, 1e-9);
  EXPECT_EQ(Copy(stored.hatchopts), kHatchFollowAngle);

  lyr_lock(layer.addr, true);
  SetHatchRecName(h, "REFUSED");
  EXPECT_FALSE(SetEntHatch(stored, h, false));
  ASSERT_TRUE(GetEntHatchDef(ReadEntity(e.addr), now));
  EXPECT_EQ(HatchRecName(now), "NEW");
}

TEST_F(HatchRecordTest, RemovingClearsBothAttributesAndTheFlags) {
  EntRecord e = Polygon(Square(0, 0, 10, 10));
  WriteEntHatch(e, Def(std::string(230, 'q')), kHatchFollowOrigin, false);
  RemoveEntHatch(e, false);
  const EntRecord stored = ReadEntity(e.addr);
  EXPECT_TRUE(Value(stored, kHatchDefAtrName).empty());
  EXPECT_TRUE(Value(stored, kHatchDef2AtrName).empty());
  EXPECT_EQ(Copy(stored.hatched), 0);
  EXPECT_EQ(Copy(stored.hatchopts), 0);
  HatchRec h;
  EXPECT_FALSE(GetEntHatchDef(stored, h));
}

TEST_F(HatchRecordTest, TheHatchFollowsATransformationInPlace) {
  EntRecord e = Polygon(Square(0, 0, 10, 10));
  WriteEntHatch(e, Def("MOVED"), kHatchFollowOrigin | kHatchFollowAngle | kHatchFollowScale, false);
  const EntRecord before = ReadEntity(e.addr);
  mat4 t;
  settran(t, 5, 6, 0);
  FollowEntHatch(before, t, 0.25, 3.0);
  const EntRecord after = ReadEntity(e.addr);
  EXPECT_TRUE(eq_lgl_addr(after.atrlast, before.atrlast));
  HatchRec h;
  ASSERT_TRUE(GetEntHatchDef(after, h));
  EXPECT_EQ(HatchRecName(h), "MOVED");
  EXPECT_DOUBLE_EQ(Copy(h.angle), 0.75);
  EXPECT_DOUBLE_EQ(Copy(h.scale), 6.0);
  const point o = h.origin;
  EXPECT_DOUBLE_EQ(o.x, 6.0);
  EXPECT_DOUBLE_EQ(o.y, 8.0);
}

}  // namespace
}  // namespace krvn
