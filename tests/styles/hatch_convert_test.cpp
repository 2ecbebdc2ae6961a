// Hatch definitions of older drawings: the per-entity definition and family
// attributes become the current definition and one stored pattern per name,
// with short and damaged values read as far as they go.
#include "styles/hatch/hatch_convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_store.h"
#include "display/pipeline.h"
#include "styles/hatch_fixture.h"

namespace krvn {
namespace {

size_t g_lines = 0;
void Count(PipeCtx&, point, point, const mat4&, const PipePen&, int32_t, TKVAddrSpace*) { ++g_lines; }

template <typename T>
void Put(std::string& b, size_t at, T v) {
  if (b.size() < at + sizeof v) b.resize(at + sizeof v, '\0');
  std::memcpy(b.data() + at, &v, sizeof v);
}

// The long form of an old definition (55 bytes).
std::string LongDef(const std::string& name, double scale) {
  std::string b(55, '\0');
  b[0] = char(name.size());
  std::memcpy(b.data() + 1, name.data(), name.size());
  b[10] = 1;  // fill rule
  b[11] = 4;  // associative
  Put(b, 13, 0.0);
  Put(b, 45, scale);
  b[53] = 1;
  return b;
}

// The 60-byte family record: horizontal lines spaced dy, no dashes.
std::string OldFamily(float dy) {
  std::string b(60, '\0');
  Put(b, 20, dy);
  return b;
}

class HatchConvertTest : public test::HatchTest {
 protected:
  void SetUp() override {
    HatchTest::SetUp();
    if (HasFatalFailure()) return;
    setMessageTexts("KrvnWin.Msg", {{kMsgOldHatchDefName, "KV_HATCH"}, {kMsgOldHatchLineName, "KV_HATCHLINE"}});
  }
  void Attach(EntRecord& e, const char* name, const std::string& value) {
    AtrRecord a;
    atr_init(a, kAtrString);
    SetAtrName(a, name);
    SetAtrString(a, value);
    ASSERT_TRUE(atr_add2ent(a, e));
    e = ReadEntity(e.addr);
  }
  // An old hatched square with its definition and families.
  EntRecord OldSquare(double x, const std::string& def, const std::vector<float>& families) {
    EntRecord e = Polygon(Square(x, 0, x + 100, 100));
    Attach(e, "KV_HATCH", def);
    for (float dy : families) Attach(e, "KV_HATCHLINE", OldFamily(dy));
    e.hatched = 1;
    ent_update(e);
    return ReadEntity(e.addr);
  }
  size_t Lines(const EntRecord& e) {
    PipeCtx c;
    pipe_ctx_clear(c);
    mat4 m;
    setident(m);
    g_lines = 0;
    GenEntHatch(c, ReadEntity(e.addr), 1, false, m, Count, pipe_null_point);
    return g_lines;
  }
  bool HasOld(const EntRecord& e) {
    AtrRecord a;
    const EntRecord now = ReadEntity(e.addr);
    return !isnil(now.atrfirst) &&
           (atr_findin(&space, now.atrfirst, "KV_HATCH", a) || atr_findin(&space, now.atrfirst, "KV_HATCHLINE", a));
  }
};

TEST_F(HatchConvertTest, OldDefinitionsBecomeStoredPatternsOncePerName) {
  const EntRecord first = OldSquare(0, LongDef("Old", 2.0), {10.0f});
  // The same name again with another family: the pattern stored first wins.
  const EntRecord second = OldSquare(200, LongDef("old", 1.0), {50.0f});
  // On a locked layer, which stays locked.
  {
    EntRecord probe = first;
    AtrRecord a;
    ASSERT_TRUE(atr_findin(&space, probe.atrfirst, "KV_HATCH", a));
    ASSERT_EQ(AtrString(a).size(), 55u);
  }
  lyr_lock(layer.addr, true);
  ConvertHatchDefs(space);
  EXPECT_FALSE(lyr_islocked(layer.addr)) << "locked again";
  lyr_lock(layer.addr, false);

  for (const EntRecord* e : {&first, &second}) {
    EXPECT_FALSE(HasOld(*e));
    HatchRec h;
    ASSERT_TRUE(GetEntHatchDef(ReadEntity(e->addr), h));
    EXPECT_EQ(int(h.fillRule), 1);
  }
  THatchHeader header;
  ASSERT_TRUE(FindHatchHeader(&space, "Old", header));
  ASSERT_EQ(StoredHatchLines(header).size(), 1u);
  EXPECT_DOUBLE_EQ(StoredHatchLines(header)[0].offset.y, 10.0);
  EXPECT_EQ(Lines(first), 5u);    // spacing 10 at scale 2
  EXPECT_EQ(Lines(second), 10u);  // the stored family at scale 1

  // Converted once: a second run finds nothing to do.
  const EntRecord again = ReadEntity(first.addr);
  EntRecord copy = again;
  EXPECT_FALSE(ConvertEntHatchDef(copy));
}

TEST_F(HatchConvertTest, ShortAndDamagedValuesReadAsFarAsTheyGo) {
  // The short form: single-precision reals, the angle in the legacy form.
  std::string shortDef(34, '\0');
  shortDef[0] = 3;
  std::memcpy(shortDef.data() + 1, "Abc", 3);
  shortDef[9] = 3;
  shortDef[10] = 4;
  Put(shortDef, 12, float(std::numbers::pi / 6));
  Put(shortDef, 28, 0.0f);  // no scale: 1
  shortDef[32] = 0;
  HatchRec h = DecodeOldHatchDef(reinterpret_cast<const uint8_t*>(shortDef.data()), shortDef.size());
  EXPECT_EQ(HatchRecName(h), "Abc");
  EXPECT_EQ(int(h.fillRule), 3);
  EXPECT_EQ(double{h.angle}, std::numbers::pi / 6) << "rounded to the degree it was";
  EXPECT_EQ(double{h.scale}, 1.0);
  EXPECT_EQ(int(h.bndVisible), 0);

  // A name's length byte past its field; a value of 20 bytes reads as the
  // short form, its scale beyond the value.
  std::string bad = LongDef("x", 3.0).substr(0, 20);
  bad[0] = char(200);
  h = DecodeOldHatchDef(reinterpret_cast<const uint8_t*>(bad.data()), bad.size());
  EXPECT_EQ(HatchRecName(h).size(), 8u);
  EXPECT_EQ(double{h.scale}, 1.0);
  // A long value cut short keeps its name in the wider field.
  bad = LongDef("x", 3.0).substr(0, 40);
  bad[0] = char(200);
  h = DecodeOldHatchDef(reinterpret_cast<const uint8_t*>(bad.data()), bad.size());
  EXPECT_EQ(HatchRecName(h).size(), 9u);
  EXPECT_EQ(double{h.scale}, 1.0);

  // Families: a count past six, dashes that are not numbers or too large.
  std::string fam = OldFamily(10.0f);
  fam[28] = 9;
  Put(fam, 30, std::nanf(""));
  Put(fam, 34, 1e20f);
  Put(fam, 38, 2.5f);
  HatchLine line;
  ASSERT_TRUE(DecodeOldHatchLine(kAtrString, reinterpret_cast<const uint8_t*>(fam.data()), fam.size(), line));
  EXPECT_EQ(int(line.count), kHatchDashes);
  EXPECT_EQ(double{line.dashes[0]}, 0.0);
  EXPECT_EQ(double{line.dashes[1]}, 0.0);
  EXPECT_EQ(double{line.dashes[2]}, 2.5);
  // A family image (type 8) is taken as it is, its count capped.
  HatchLine image{};
  image.offset = point{0, 7, 0};
  image.count = 2;
  image.dashes[0] = 3.0;
  image.dashes[1] = 4.0;
  image.dashes[3] = 99.0;  // beyond the count
  ASSERT_TRUE(DecodeOldHatchLine(kAtrLongString, reinterpret_cast<const uint8_t*>(&image), sizeof image, line));
  EXPECT_EQ(double{line.offset.y}, 7.0);
  EXPECT_EQ(double{line.dashes[3]}, 0.0);
  // Too short to hold anything but zeros: a family with no spacing is still
  // a family; not-a-number placement is not.
  Put(fam, 4, std::nanf(""));
  EXPECT_FALSE(DecodeOldHatchLine(kAtrString, reinterpret_cast<const uint8_t*>(fam.data()), fam.size(), line));
}

}  // namespace
}  // namespace krvn
