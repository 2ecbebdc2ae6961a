#include "database/entity_record.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/layers.h"
#include "database/upcalls.h"
#include "geometry/matrix.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

class EntityRecordTest : public test::KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    entprops_init(StateRec.props);
  }
};

std::vector<uint8_t> Bytes(const EntRecord& e) {
  std::vector<uint8_t> v(sizeof(EntRecord));
  std::memcpy(v.data(), &e, sizeof(EntRecord));
  return v;
}

std::vector<uint8_t> Hex(const std::string& text) {
  std::vector<uint8_t> v;
  std::istringstream in(text);
  std::string byte;
  while (in >> byte) v.push_back(static_cast<uint8_t>(std::stoi(byte, nullptr, 16)));
  return v;
}

// A new line from the default properties, outside any address space: the
// header as it must lie in memory, field by field, and nothing else set.
TEST_F(EntityRecordTest, InitialisedLineGoldenBytes) {
  const std::string one = "00 00 00 00 00 00 F0 3F ";
  const std::string zero8 = "00 00 00 00 00 00 00 00 ";
  const std::string nil = "FF FF FF FF 00 00 00 00 ";
  const std::string header =
      "01 "                          // kind
      "01 00 00 00 "                 // ltype
      "01 "                          // weight
      "00 00 00 00 00 00 78 40 " +   // spacing 384.0
      zero8 +                        // overshoot
      "00 "                          // pen
      "01 00 00 00 "                 // color
      "00 " +                        // options
      nil +                          // addr
      "00 00 00 00 " +               // space: none active
      nil + nil + nil +              // next, prev, layer
      zero8 + zero8 +                // extra
      "00 00 00 00 " +               // ssbits
      nil + nil +                    // atrfirst, atrlast
      zero8 + zero8 +                // grpno, work, grpcount, grpend, hatched, material
      one + zero8 + zero8 + zero8 +  // matrix row 0
      zero8 + one + zero8 + zero8 +  // row 1
      zero8 + zero8 + one + zero8 +  // row 2
      zero8 + zero8 + zero8 + one +  // row 3
      "00 00 00 00 00 "              // readable, hatchopts, dispflags, aux1, aux2
      "01 "                          // winltype
      "00 00 00 00 00 00 20 40 "     // factor 8.0
      "00 00 " +                     // work2, scaledep
      zero8 +                        // optbytes
      "00 00 " +                     // aux3, aux4
      zero8;                         // work3
  std::vector<uint8_t> expected = Hex(header);
  ASSERT_EQ(expected.size(), kEntHeaderSize);
  expected.resize(kEntRecordSize, 0);

  EntRecord e;
  std::memset(static_cast<void*>(&e), 0xCC, sizeof e);
  ent_init(e, kEntLine);
  EXPECT_EQ(Bytes(e), expected);
}

// The kind parts begin right after the header and alias each other where
// kinds share fields.
TEST_F(EntityRecordTest, KindPartsShareTheirPlace) {
  EntRecord e;
  ent_clear(e);
  e.poly.voidlast = lgl_addr{7, 128};
  const std::vector<uint8_t> b = Bytes(e);
  int32_t page = 0;
  std::memcpy(&page, b.data() + kEntRecordSize - 8, 4);
  EXPECT_EQ(page, 7);

  e.text.size = 12.0;  // kind 15 reads the shared text fields in the same place
  EXPECT_EQ(Copy(e.atext.size), 12.0);
  e.line.p2 = point{1, 2, 3};
  double x = 0;
  std::memcpy(&x, reinterpret_cast<const uint8_t*>(&e) + kEntHeaderSize + 24, 8);
  EXPECT_EQ(x, 1.0);
}

TEST_F(EntityRecordTest, TransableKinds) {
  const std::set<int32_t> yes = {5,  8,  11, 12, 13, 14, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                                 25, 26, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45};
  for (int32_t k = -1; k <= 47; ++k) EXPECT_EQ(ent_transable(k), yes.count(k) == 1) << k;
}

TEST_F(EntityRecordTest, RecordPredicatesByKind) {
  const std::set<int32_t> matrixKinds = {11, 12, 13, 16, 17, 19, 20, 24};
  const std::set<int32_t> closedKinds = {2, 4, 6, 14, 23, 25};
  EntRecord e;
  for (int32_t k = 0; k <= 47; ++k) {
    ent_init(e, k);
    EXPECT_EQ(ent_hasmatrix(e), matrixKinds.count(k) == 1) << k;
    EXPECT_EQ(ent_closedkind(e), closedKinds.count(k) == 1) << k;
    EXPECT_EQ(ent_isobject(e), k >= 30 && k <= 45) << k;
  }
  EXPECT_FALSE(ent_iskind(0));
  EXPECT_TRUE(ent_iskind(45));
  EXPECT_FALSE(ent_iskind(46));
}

TEST_F(EntityRecordTest, PolylineHasMatrixOnlyBeyondTranslation) {
  EntRecord e;
  ent_init(e, kEntPolyline);
  mat4 m;
  settran(m, 100.0, -5.0, 3.0);
  e.matrix = m;
  EXPECT_FALSE(ent_hasmatrix(e));
  setscale(m, 2.0, 2.0, 1.0);
  e.matrix = m;
  EXPECT_TRUE(ent_hasmatrix(e));
}

TEST_F(EntityRecordTest, UnitSystems) {
  for (int32_t u = -1; u <= 11; ++u) {
    const bool imperial = u == 0 || u == 1 || u == 2 || u == 4 || u == 5;
    const bool metric = u == 3 || (u >= 6 && u <= 10);
    EXPECT_EQ(units_imperial(u), imperial) << u;
    EXPECT_EQ(units_metric(u), metric) << u;
  }
}

TEST_F(EntityRecordTest, SetPropsCopiesTheNineFieldsButNotOptions) {
  EntProps p;
  entprops_init(p);
  p.color = 1255;
  p.ltype = 7;
  p.weight = 3;
  p.pen = 0x105;  // only the low byte reaches the entity
  p.spacing = 96.0;
  p.overshoot = 2.0;
  p.winltype = 30;
  p.factor = 4.0;
  p.material = -2;
  p.options = 9;
  EntRecord e;
  ent_clear(e);
  ent_setprops(p, e);
  EXPECT_EQ(Copy(e.color), 1255);
  EXPECT_EQ(Copy(e.ltype), 7);
  EXPECT_EQ(Copy(e.weight), 3);
  EXPECT_EQ(Copy(e.pen), 5);
  EXPECT_EQ(Copy(e.spacing), 96.0);
  EXPECT_EQ(Copy(e.overshoot), 2.0);
  EXPECT_EQ(Copy(e.winltype), 30);
  EXPECT_EQ(Copy(e.factor), 4.0);
  EXPECT_EQ(Copy(e.material), -2);
  EXPECT_EQ(Copy(e.options), 0);
}

// 256 vertices do not fit the stored count byte: they are written as 0 and
// read back as 256 only from a chain long enough to hold them.
TEST_F(EntityRecordTest, OneByteCountsRoundTrip) {
  for (int32_t n : {0, 1, 3, 255, 256}) {
    const uint8_t b = ent_countbyte(n);
    EXPECT_EQ(ent_countfrombyte(b, n == 256), n) << n;
  }
  EXPECT_EQ(ent_countbyte(256), 0);
  EXPECT_EQ(ent_countfrombyte(0, false), 0);
  EXPECT_EQ(ent_countfrombyte(200, true), 200);
}

TEST_F(EntityRecordTest, ShortStringFieldsCutAndNeverOverRead) {
  PackedShortString<80> s;
  std::memset(&s, 'x', sizeof s);
  s.set(std::string(100, 'a'));
  EXPECT_EQ(Copy(s.len), 80);
  EXPECT_EQ(s.str(), std::string(80, 'a'));
  s.set("ab");
  EXPECT_EQ(s.str(), "ab");
  EXPECT_EQ(Copy(s.chars[2]), 0);
  s.len = 200;  // damaged length byte
  EXPECT_EQ(s.str().size(), 80u);
}

// Predicates that look into the attribute chain, with the chain stored in a
// drawing of its own.
class EntityAttributePredicatesTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
  }
  // Hangs an integer attribute of that name on the chain.
  void AddAtr(const char* name, lgl_addr& first, lgl_addr& last) {
    AtrRecord r;
    atr_init(r, kAtrInteger);
    SetAtrName(r, name);
    ASSERT_TRUE(atr_linkto(r, &space, first, last));
  }
  EntRecord WithAtrs(int32_t kind, std::initializer_list<const char*> names) {
    EntRecord e;
    ent_init(e, kind);
    lgl_addr first = e.atrfirst, last = e.atrlast;
    for (const char* n : names) AddAtr(n, first, last);
    e.atrfirst = first;
    e.atrlast = last;
    return e;
  }
};

TEST_F(EntityAttributePredicatesTest, ArrowPolylinesAreTextsNotFillable) {
  const EntRecord plain = WithAtrs(kEntPolyline, {"KV-LAYERZ"});
  const EntRecord arrow = WithAtrs(kEntPolyline, {"KV-LAYERZ", "*kv-arrow"});
  const EntRecord circleWithArrowName = WithAtrs(kEntCircle, {"*KV-ARROW"});
  EXPECT_FALSE(ent_hasarrow(plain));
  EXPECT_TRUE(ent_hasarrow(arrow));
  EXPECT_FALSE(ent_hasarrow(circleWithArrowName));  // only polylines are arrows
  EXPECT_TRUE(ent_fillablekind(plain));
  EXPECT_FALSE(ent_fillablekind(arrow));
  EXPECT_FALSE(ent_hastext(plain));
  EXPECT_TRUE(ent_hastext(arrow));
  AtrRecord a;
  ASSERT_TRUE(ent_getarrow(arrow, a));
  EXPECT_EQ(AtrName(a), "*kv-arrow");

  const std::set<int32_t> fillable = {2, 4, 6, 7, 10, 14, 15, 23, 31, 32};
  const std::set<int32_t> texts = {7, 10, 11, 12, 15, 31, 32};
  EntRecord e;
  for (int32_t k = 0; k <= 46; ++k) {
    if (k == kEntPolyline) continue;
    ent_init(e, k);
    EXPECT_EQ(ent_fillablekind(e), fillable.count(k) == 1) << k;
    EXPECT_EQ(ent_hastext(e), texts.count(k) == 1) << k;
  }
}

// A fill needs a kind that encloses an area, no image fill, and for an
// arrow polyline a closed arrow of style 1 or 3.
TEST_F(EntityAttributePredicatesTest, WhatCanBeFilled) {
  auto arrow = [&](int32_t style, uint8_t open) {
    EntRecord e = WithAtrs(kEntPolyline, {"*KV-ARROW"});
    AtrRecord a;
    EXPECT_TRUE(ent_getarrow(e, a));
    auto* area = reinterpret_cast<uint8_t*>(&a) + offsetof(AtrRecord, dispPnt);
    std::memcpy(area, &style, sizeof style);
    area[36] = open;
    a.positioned = 1;
    EXPECT_TRUE(atr_write(a, true));
    return e;
  };
  EXPECT_TRUE(ent_canfill(WithAtrs(kEntPolyline, {})));
  EXPECT_TRUE(ent_canfill(arrow(1, 0)));
  EXPECT_TRUE(ent_canfill(arrow(3, 0)));
  EXPECT_FALSE(ent_canfill(arrow(2, 0)));
  EXPECT_FALSE(ent_canfill(arrow(1, 1)));
  EntRecord e;
  ent_init(e, kEntCircle);
  EXPECT_TRUE(ent_canfill(e));
  ent_init(e, kEntLine);
  EXPECT_FALSE(ent_canfill(e));

  struct ImageFills : StyleHooks {
    bool HasImageFill(const EntRecord& r) override { return r.kind == kEntCircle; }
  };
  static ImageFills fills;
  SetStyleHooks(&fills);
  ent_init(e, kEntCircle);
  EXPECT_FALSE(ent_canfill(e));
  SetStyleHooks(nullptr);
}

TEST_F(EntityAttributePredicatesTest, PropertiesTakeTheSessionOvershootWhenSwitchedOn) {
  EntRecord e;
  ent_init(e, kEntLine);
  e.color = 4;
  e.overshoot = 2.5;
  StateRec.props.overshoot = 7.0;
  EntProps p{};
  ent_getprops(p, e);
  EXPECT_EQ(Copy(p.color), 4);
  EXPECT_EQ(Copy(p.overshoot), 2.5);
  SetSavevarSessionOvershoot(true);
  ent_getprops(p, e);
  EXPECT_EQ(Copy(p.overshoot), 7.0);
  EntRecord back;
  ent_init(back, kEntCircle);
  ent_setprops(p, back);
  EXPECT_EQ(Copy(back.color), 4);
  EXPECT_EQ(Copy(back.spacing), Copy(e.spacing));
}

TEST_F(EntityAttributePredicatesTest, PaperSpaceOnlyWhenMarkingOrForced) {
  const EntRecord paper = WithAtrs(kEntLine, {"PSPC_ENT"});
  const EntRecord model = WithAtrs(kEntLine, {"LYR_ACAD"});
  EXPECT_FALSE(ent_ispspace(paper, false));
  EXPECT_TRUE(ent_ispspace(paper, true));
  EXPECT_FALSE(ent_ispspace(model, true));
  SetPaperSpaceMarking(true);
  EXPECT_TRUE(ent_ispspace(paper, false));
  EXPECT_FALSE(ent_ispspace(model, false));

  LyrRecord layer;
  std::memset(&layer, 0, sizeof layer);
  layer.space = AddrSpaceIdOf(&space);
  lgl_addr first{-1, 0}, last{-1, 0};
  AddAtr("lyr_acad", first, last);
  layer.atrfirst = first;
  layer.atrlast = last;
  EXPECT_TRUE(lyr_ispspace(layer, false));
  SetPaperSpaceMarking(false);
  EXPECT_FALSE(lyr_ispspace(layer, false));
  EXPECT_TRUE(lyr_ispspace(layer, true));
  layer.atrfirst = lgl_addr{-1, 0};
  EXPECT_FALSE(lyr_ispspace(layer, true));
}

}  // namespace
}  // namespace krvn
