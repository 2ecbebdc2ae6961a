#include "database/entity_attributes.h"

#include <cstring>
#include <string>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

class EntityAttributesTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    ASSERT_EQ(lyr_new(layer), 0);
  }

  // A stored line of the layer in the given space.
  EntRecord NewLine(TKVAddrSpace* in, LyrRecord& lyr) {
    EntRecord e;
    EntInitIn(in, e, kEntLine, 0);
    e.line.p2 = point{10, 0, 0};
    lgl_addr addr, first = lyr.entfirst, last = lyr.entlast;
    int32_t count = lyr.entcount;
    EXPECT_TRUE(WriteNewEntity(in, e, StateRec.props, lyr.addr, addr, count, nullptr, nullptr, false, last, first,
                               true));
    return e;
  }
  EntRecord Stored(const EntRecord& e) {
    EntRecord r;
    ent_clear(r);
    EXPECT_TRUE(ReadEntityRecord(r, e.addr, AddrSpaceFromId(e.space), false));
    return r;
  }
  int Count(const EntRecord& e) {
    int n = 0;
    AtrRecord a;
    for (lgl_addr x = e.atrfirst; !isnil(x) && n < 50; x = a.next) {
      if (!ReadAttribRecord(a, AddrSpaceFromId(e.space), x)) break;
      ++n;
    }
    return n;
  }

  LyrRecord layer;
};

TEST_F(EntityAttributesTest, LinkingStoresTheAnchorsOnlyWhereSaid) {
  EntRecord e = NewLine(&space, layer);
  AtrRecord a;
  atr_init(a, kAtrReal);
  SetAtrName(a, "Width");
  a.value.realVal = 2.5;
  ASSERT_TRUE(atr_link2ent(a, e));
  EXPECT_TRUE(eq_lgl_addr(e.atrfirst, a.addr));
  EXPECT_TRUE(isnil(Stored(e).atrfirst));  // the caller stores the entity

  AtrRecord b;
  atr_init(b, kAtrInteger);
  SetAtrName(b, "Count");
  ASSERT_TRUE(atr_add2ent(b, e));
  const EntRecord s = Stored(e);
  EXPECT_TRUE(eq_lgl_addr(s.atrfirst, a.addr));
  EXPECT_TRUE(eq_lgl_addr(s.atrlast, b.addr));
  AtrRecord f;
  EXPECT_TRUE(atr_find(s.atrfirst, "WIDTH", f));
  EXPECT_EQ(Copy(f.value.realVal), 2.5);

  ASSERT_TRUE(atr_get(a, a.addr));  // its stored link to b
  atr_unlinkent(a, e);
  EXPECT_TRUE(eq_lgl_addr(e.atrfirst, b.addr));
  const int32_t used = space.usedTotal;
  atr_delentall(e);
  EXPECT_TRUE(isnil(e.atrfirst) && isnil(e.atrlast));
  EXPECT_EQ(space.usedTotal, used - 1);
}

TEST_F(EntityAttributesTest, IntegerAttributesAndCopiesUseTheEntitysOwnSpace) {
  TKVMemoryStream otherStream;
  TKVAddrSpace other;
  ASSERT_TRUE(addrSpcCreate("other", &other, &otherStream));
  LyrRecord otherLayer;
  ASSERT_EQ(lyr_newin(otherLayer, &other), 0);
  EntRecord source = NewLine(&other, otherLayer);
  ASSERT_TRUE(ent_addintatr("ThirteenChars", 42, source));
  ASSERT_TRUE(ent_addintatr("Second", 7, source));
  AtrRecord a;
  ASSERT_TRUE(atr_findin(&other, source.atrfirst, "ThirteenChar", a));
  EXPECT_EQ(Copy(a.value.intVal), 42);
  EXPECT_FALSE(atr_find(source.atrfirst, "ThirteenChar", a));  // not in the active drawing

  EntRecord target = NewLine(&space, layer);
  ASSERT_TRUE(ent_addintatr("Second", 1, target));
  ASSERT_TRUE(ent_copyatrs(target, source, false, true));
  EXPECT_EQ(Count(target), 2);  // "Second" replaced, the other appended
  ASSERT_TRUE(atr_findin(&space, target.atrfirst, "second", a));
  EXPECT_EQ(Copy(a.value.intVal), 7);
  addrSpcClose(&other, false, false);
}

TEST_F(EntityAttributesTest, StructuresOnEntities) {
  EntRecord e = NewLine(&space, layer);
  const uint8_t data[5] = {1, 2, 3, 0, 5};
  AtrRecord r;
  ASSERT_TRUE(ent_putstruct(e, "Blob", data, r, true, 5));
  ASSERT_TRUE(ent_putstruct(e, "Blob", data, r, true, 3));  // updated, not added
  EXPECT_EQ(Count(e), 1);
  const EntRecord s = Stored(e);
  uint8_t out[8] = {};
  EXPECT_TRUE(Get_AtrStruct(s.atrfirst, "blob", out, 8));
  EXPECT_EQ(out[2], 3);
  EXPECT_EQ(out[3], 0);
  EXPECT_FALSE(ent_putstruct(e, "TooLong", data, r, true, 256));
  EXPECT_EQ(Count(e), 1);
}

TEST_F(EntityAttributesTest, VisibleAttributeBecomesText) {
  AtrRecord a;
  atr_init(a, kAtrString);
  SetAtrName(a, "Label");
  SetAtrString(a, "Room 12");
  EntRecord e;
  ent_init(e, kEntLine);
  atr2text(a, e);
  EXPECT_EQ(Copy(e.kind), kEntLine);  // not visible: nothing happens

  a.visible = 1;
  a.color = 3;
  a.dispPnt = point{5, 6, 7};
  const double geom[4] = {12, 0.5, 0.1, 1.25};
  std::memcpy(reinterpret_cast<uint8_t*>(&a) + offsetof(AtrRecord, dispGeom), geom, sizeof geom);
  atr2text(a, e);
  EXPECT_EQ(Copy(e.kind), kEntText);
  EXPECT_EQ(Copy(e.weight), 1);
  EXPECT_EQ(Copy(e.color), 3);
  EXPECT_EQ(Copy(e.text.p1.y), 6.0);
  EXPECT_EQ(Copy(e.text.size), 12.0);
  EXPECT_EQ(Copy(e.text.aspect), 1.25);
  EXPECT_EQ(Copy(e.text.z1), 7.0);
  EXPECT_EQ(Copy(e.text.z2), 7.0);
  EXPECT_EQ(e.text.text.str(), "Room 12");
}

TEST_F(EntityAttributesTest, ArticlesOnEntities) {
  EntRecord e = NewLine(&space, layer);
  std::string name, ext, text;
  int32_t number = 0;
  EXPECT_FALSE(GetEntArticle(e, name, ext, text, number));

  SetEntCurrArticle(e);  // no active article on the header: nothing
  EXPECT_EQ(Count(e), 0);

  ASSERT_TRUE(SetActArticle("TABLE002", "desk", "ART", "Oak desk", 300, true));
  SetEntCurrArticle(e);
  const EntRecord s = Stored(e);
  ASSERT_TRUE(GetEntArticle(s, name, ext, text, number));
  EXPECT_EQ(name, "desk");
  EXPECT_EQ(ext, "ART");
  EXPECT_EQ(text, "Oak desk");
  EXPECT_EQ(number, 44);  // the low byte is stored

  ASSERT_TRUE(SetEntArticle(e, "chair", "ART", "Beech", 7));
  EXPECT_EQ(Count(e), 1);
  ASSERT_TRUE(GetEntArticle(e, name, ext, text, number));
  EXPECT_EQ(name, "chair");
  EXPECT_EQ(number, 7);
}

}  // namespace
}  // namespace krvn
