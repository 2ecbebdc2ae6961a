// The single-precision record layouts of compiled macros. Golden records are
// built here field by field from the layout tables (offset, type, value),
// independently of the codec's own tables; each is read into the program's
// record, checked field by field, written back and compared byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "database/attributes.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "database/poly_vertices.h"
#include "database/views.h"
#include "database/symbol_table.h"
#include "macro/machine/host_bridge.h"
#include "macro/machine/legacy_records.h"

namespace krvn::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A legacy record written field by field at the offsets of the layout.
class Golden {
 public:
  explicit Golden(int size) : bytes_(static_cast<size_t>(size), 0) {}
  Golden& i16(int offset, int16_t v) { return raw(offset, &v, 2); }
  Golden& i32(int offset, int32_t v) { return raw(offset, &v, 4); }
  Golden& f32(int offset, float v) { return raw(offset, &v, 4); }
  Golden& byte(int offset, uint8_t v) { return raw(offset, &v, 1); }
  Golden& pnt(int offset, float x, float y, float z) { return f32(offset, x).f32(offset + 4, y).f32(offset + 8, z); }
  // page in the low 16 bits, offset in the high 16 bits
  Golden& addr(int offset, int16_t page, int16_t off) {
    return i32(offset, static_cast<int32_t>(static_cast<uint16_t>(page) | (static_cast<uint32_t>(off) << 16)));
  }
  Golden& str(int offset, const std::string& s) {
    byte(offset, static_cast<uint8_t>(s.size()));
    return raw(offset + 1, s.data(), s.size());
  }
  Golden& mat(int offset, const float m[16]) {
    for (int i = 0; i < 16; ++i) f32(offset + 4 * i, m[i]);
    return *this;
  }
  const uint8_t* data() const { return bytes_.data(); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  Golden& raw(int offset, const void* p, size_t n) {
    std::memcpy(bytes_.data() + offset, p, n);
    return *this;
  }
  std::vector<uint8_t> bytes_;
};

// The common part of every legacy entity, and the program record a fetch
// would have delivered for it (the written-only fields hold the same values).
Golden EntityHeader(int16_t kind) {
  Golden g(kLegacyEntSize);
  g.i16(0, kind).i16(2, 3).i16(4, 2).f32(6, 1.5f).f32(10, 0.25f).i16(14, 4).i16(16, 7).i16(18, 1);
  g.byte(20, 1).addr(22, 3, 192).i32(26, 5).addr(30, 3, 256).addr(34, -1, 0).addr(38, 2, 64);
  g.i16(42, 10).i16(44, -11).i16(46, 12).i16(48, 13).i16(50, 0x21).addr(52, 4, 0).addr(56, 4, 64);
  g.i32(60, 77).i16(64, -2).i16(66, 9).byte(68, 1);
  return g;
}

EntRecord FetchedFor(int kind) {
  EntRecord e;
  std::memset(&e, 0, sizeof e);
  e.kind = static_cast<uint8_t>(kind);
  e.grpend = 1;
  e.addr = lgl_addr{3, 192};
  e.space = 5;
  e.next = lgl_addr{3, 256};
  e.prev = lgl_addr{-1, 0};
  e.factor = 2.5;  // no legacy field: kept
  return e;
}

std::vector<uint8_t> Written(const EntRecord& e) {
  std::vector<uint8_t> out(kLegacyEntSize, 0xCD);
  LegacyEntWrite(e, out.data());
  return out;
}

void ExpectHeader(const EntRecord& e, int kind) {
  EXPECT_EQ(+e.kind, kind);
  EXPECT_EQ(+e.ltype, 3);
  EXPECT_EQ(+e.weight, 2);
  EXPECT_EQ(+e.spacing, 1.5);
  EXPECT_EQ(+e.overshoot, 0.25);
  EXPECT_EQ(+e.pen, 4);
  EXPECT_EQ(+e.color, 7);
  EXPECT_EQ(+e.options, 1);
  const lgl_addr layer = e.layer;
  EXPECT_TRUE(eq_lgl_addr(layer, lgl_addr{2, 64}));
  int32_t extra[4];
  std::memcpy(extra, reinterpret_cast<const uint8_t*>(&e) + offsetof(EntRecord, extra), sizeof extra);
  EXPECT_EQ(extra[1], -11);
  EXPECT_EQ(+e.ssbits, 0x21);
  const lgl_addr atrlast = e.atrlast;
  EXPECT_TRUE(eq_lgl_addr(atrlast, lgl_addr{4, 64}));
  EXPECT_EQ(+e.grpno, 77);
  EXPECT_EQ(+e.work, -2);
  EXPECT_EQ(+e.hatched, 1);
  EXPECT_EQ(+e.factor, 2.5);
}

void ExpectPoint(point p, double x, double y, double z) {
  EXPECT_EQ(p.x, x);
  EXPECT_EQ(p.y, y);
  EXPECT_EQ(p.z, z);
}

TEST(LegacyAngle, ASingleHoldingRoundDegreesArrivesExact) {
  struct Case {
    double degrees;
  } cases[] = {{90}, {180}, {45}, {30}, {270}, {-90}, {0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    const double radians = c.degrees * kPi / 180.0;
    EXPECT_EQ(LegacyAngleToRadians(static_cast<float>(radians)), radians);
  }
  EXPECT_EQ(LegacyAngleToRadians(static_cast<float>(kPi / 2)), kPi / 2);
  EXPECT_EQ(LegacyAngleToRadians(std::numeric_limits<float>::quiet_NaN()), 0.0);
}

TEST(LegacyEntity, ALineRoundTripsThroughTheGoldenBytes) {
  Golden g = EntityHeader(1);
  g.pnt(86, 1.0f, 2.0f, 0.5f).pnt(98, -3.0f, 4.25f, 6.0f);
  EntRecord e = FetchedFor(1);
  ASSERT_TRUE(LegacyEntRead(g.data(), e));
  ExpectHeader(e, 1);
  ExpectPoint(e.line.p1, 1.0, 2.0, 0.5);
  ExpectPoint(e.line.p2, -3.0, 4.25, 6.0);
  EXPECT_EQ(Written(e), g.bytes());
}

TEST(LegacyEntity, ATextRoundTripsWithItsNameAndFlagRules) {
  Golden g = EntityHeader(7);
  g.pnt(86, 10.0f, 20.0f, 0.0f).f32(98, 2.5f).f32(102, static_cast<float>(kPi / 2)).f32(108, 0.125f);
  g.f32(112, 0.75f).str(116, "Hello macro").f32(372, 1.0f).f32(376, 3.0f).str(380, "romans").byte(389, 1);
  g.i16(390, 6);
  EntRecord e = FetchedFor(7);
  ASSERT_TRUE(LegacyEntRead(g.data(), e));
  ExpectHeader(e, 7);
  ExpectPoint(e.text.p1, 10.0, 20.0, 0.0);
  EXPECT_EQ(+e.text.size, 2.5);
  EXPECT_EQ(+e.text.angle, kPi / 2);
  EXPECT_EQ(+e.text.aspect, 0.75);
  EXPECT_EQ(e.text.text.str(), "Hello macro");
  EXPECT_EQ(e.text.font.str(), "romans");
  EXPECT_EQ(+e.text.fontkind, 1);
  EXPECT_EQ(+e.text.z2, 3.0);
  EXPECT_EQ(Written(e), g.bytes());

  // The flag byte is written as 1 only for 1.
  e.text.fontkind = 7;
  EXPECT_EQ(Written(e)[389], 0);

  // A longer font name of the stored entity survives when the legacy name
  // is its beginning; another legacy name replaces it.
  e.text.font.set("romansimplex");
  EXPECT_EQ(Written(e)[380], 8);
  g.str(380, "romansim");
  ASSERT_TRUE(LegacyEntRead(g.data(), e));
  EXPECT_EQ(e.text.font.str(), "romansimplex");
  g.str(380, "arial");
  ASSERT_TRUE(LegacyEntRead(g.data(), e));
  EXPECT_EQ(e.text.font.str(), "arial");
}

TEST(LegacyEntity, APolygonWithOneVoidRoundTripsAndItsCountIsBounded) {
  Golden g = EntityHeader(14);
  g.i16(86, 3).pnt(88, 0.0f, 0.0f, 3.0f).byte(100, 0).byte(101, 1);
  g.pnt(102, 0.0f, 0.0f, 0.0f).pnt(114, 4.0f, 0.0f, 0.0f).pnt(126, 4.0f, 3.0f, 0.0f);
  g.byte(534, 1).byte(535, 0).byte(536, 1).addr(570, 6, 128).addr(574, 6, 128);
  EntRecord e = FetchedFor(14);
  ASSERT_TRUE(LegacyEntRead(g.data(), e));
  EXPECT_EQ(+e.poly.nverts, 3);
  ExpectPoint(e.poly.verts[2], 4.0, 3.0, 0.0);
  ExpectPoint(e.poly.top, 0.0, 0.0, 3.0);
  EXPECT_EQ(+e.poly.closed, 1);
  EXPECT_EQ(+e.poly.edgeflags[2], 1);
  const lgl_addr first = e.poly.voidfirst, last = e.poly.voidlast;
  EXPECT_TRUE(eq_lgl_addr(first, lgl_addr{6, 128}));
  EXPECT_TRUE(eq_lgl_addr(last, lgl_addr{6, 128}));
  EXPECT_EQ(Written(e), g.bytes());

  // The void itself (kind 28) has the same layout.
  Golden v = EntityHeader(28);
  v.i16(86, 3).pnt(102, 1.0f, 1.0f, 0.0f).pnt(114, 2.0f, 1.0f, 0.0f).pnt(126, 2.0f, 2.0f, 0.0f);
  EntRecord ve = FetchedFor(28);
  ASSERT_TRUE(LegacyEntRead(v.data(), ve));
  ExpectPoint(ve.poly.verts[1], 2.0, 1.0, 0.0);
  EXPECT_EQ(Written(ve), v.bytes());

  // Damaged counts: above the capacity read as 36, below 0 as none.
  struct Case {
    int16_t count;
    int expected;
  } cases[] = {{40, 36}, {36, 36}, {-5, 0}, {32767, 36}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    g.i16(86, c.count);
    ASSERT_TRUE(LegacyEntRead(g.data(), e));
    EXPECT_EQ(+e.poly.nverts, c.expected);
  }
  // More vertices than the layout holds: the first 36 and that count.
  e.poly.nverts = 50;
  for (int i = 0; i < 50; ++i) e.poly.verts[i] = point{static_cast<double>(i), 0.0, 0.0};
  const std::vector<uint8_t> out = Written(e);
  int16_t count;
  float lastX;
  std::memcpy(&count, out.data() + 86, 2);
  std::memcpy(&lastX, out.data() + 102 + 35 * 12, 4);
  EXPECT_EQ(count, 36);
  EXPECT_EQ(lastX, 35.0f);
}

TEST(LegacyEntity, ASymbolInstanceRoundTripsWithItsNameRule) {
  const float m[16] = {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 0, 0, 0, 0, 1};
  Golden g = EntityHeader(11);
  g.str(86, "DOOR-90").addr(150, 7, 0).mat(154, m);
  EntRecord e = FetchedFor(11);
  ASSERT_TRUE(LegacyEntRead(g.data(), e));
  EXPECT_EQ(e.sym.symname.str(), "DOOR-90");
  const lgl_addr symaddr = e.sym.symaddr;
  EXPECT_TRUE(eq_lgl_addr(symaddr, lgl_addr{7, 0}));
  const mat4 matrix = e.matrix;
  EXPECT_EQ(matrix.m[0][3], 5.0);
  EXPECT_EQ(matrix.m[1][3], 6.0);
  EXPECT_EQ(Written(e), g.bytes());

  // A name of more than 63 characters survives when the legacy record holds
  // exactly its first 63.
  const std::string longName(70, 'S');
  e.sym.symname.set(longName);
  g.str(86, longName.substr(0, 63));
  EXPECT_EQ(Written(e), g.bytes());
  ASSERT_TRUE(LegacyEntRead(g.data(), e));
  EXPECT_EQ(e.sym.symname.str(), longName);
  g.str(86, "WINDOW");
  ASSERT_TRUE(LegacyEntRead(g.data(), e));
  EXPECT_EQ(e.sym.symname.str(), "WINDOW");

  // A reference keeps its space index on read and gives it on write.
  Golden x = EntityHeader(12);
  x.str(86, "plan.kvd").i32(150, 99).mat(154, m);
  EntRecord r = FetchedFor(12);
  r.xref.xrefidx = 4;
  ASSERT_TRUE(LegacyEntRead(x.data(), r));
  EXPECT_EQ(+r.xref.xrefidx, 4);
  EXPECT_EQ(r.xref.xrefpath.str(), "plan.kvd");
  x.i32(150, 4);
  EXPECT_EQ(Written(r), x.bytes());
}

TEST(LegacyEntity, KindsWithoutALayoutConvertTheHeaderAndFail) {
  for (int kind : {0, 15, 27, 29, 30, 38, 45, 200}) {
    SCOPED_TRACE(kind);
    Golden g = EntityHeader(static_cast<int16_t>(kind));
    g.pnt(86, 9.0f, 9.0f, 9.0f);  // not taken
    EntRecord e = FetchedFor(kind);
    e.line.p1 = point{1.0, 2.0, 3.0};
    EXPECT_FALSE(LegacyEntRead(g.data(), e));
    EXPECT_EQ(+e.color, 7);
    ExpectPoint(e.line.p1, 1.0, 2.0, 3.0);
    // Only the header is written.
    const std::vector<uint8_t> out = Written(e);
    EXPECT_TRUE(std::all_of(out.begin() + 86, out.end(), [](uint8_t b) { return b == 0; }));
  }
}

TEST(LegacyEntity, TheDimensionAngleFollowsItsMode) {
  struct Case {
    int16_t mode;
    double expected;
  } cases[] = {{1, kPi / 2}, {2, -3 * kPi / 4}, {3, kPi / 6}, {0, 0.0}, {7, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Golden g = EntityHeader(10);
    g.pnt(86, 0.0f, 0.0f, 0.0f).pnt(98, 10.0f, 10.0f, 0.0f).f32(150, static_cast<float>(kPi / 6)).i16(212, c.mode);
    EntRecord e = FetchedFor(10);
    ASSERT_TRUE(LegacyEntRead(g.data(), e));
    EXPECT_DOUBLE_EQ(+e.dim.txtangle, c.expected);
    EXPECT_EQ(+e.dim.txtmode, c.mode);
  }
  Golden g = EntityHeader(10);
  g.i16(206, 12).str(244, "isocp").byte(253, 1).pnt(254 + 8 * 12, 8.0f, 0.0f, 0.0f).i16(372, 3);
  EntRecord e = FetchedFor(10);
  ASSERT_TRUE(LegacyEntRead(g.data(), e));
  EXPECT_EQ(+e.dim.nextra, 9);
  ExpectPoint(e.dim.extrapts[8], 8.0, 0.0, 0.0);
  EXPECT_EQ(e.dim.dimfont.str(), "isocp");
  EXPECT_EQ(+e.dim.dimtxtclr, 3);
  e.dim.dimfont.set("isocpeur-long");
  e.dim.fontkind = 2;
  const std::vector<uint8_t> out = Written(e);
  EXPECT_EQ(out[244], 8);
  EXPECT_EQ(out[253], 0);
  int16_t n;
  std::memcpy(&n, out.data() + 206, 2);
  EXPECT_EQ(n, 9);
}

TEST(LegacyEntity, RealsThatDoNotFitASingleAreWrittenAsZero) {
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300}) {
    SCOPED_TRACE(bad);
    EntRecord e = FetchedFor(2);
    e.circle.radius = bad;
    e.circle.centre = point{bad, 1.0, 2.0};
    const std::vector<uint8_t> out = Written(e);
    float radius, x, y;
    std::memcpy(&radius, out.data() + 98, 4);
    std::memcpy(&x, out.data() + 86, 4);
    std::memcpy(&y, out.data() + 90, 4);
    EXPECT_EQ(radius, 0.0f);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 1.0f);
  }
}

TEST(LegacyEntity, CurvesSplinesAndObjectsKeepTheirFields) {
  Golden c = EntityHeader(9);
  c.i16(86, 4).i16(88, 25).pnt(90 + 19 * 12, 19.0f, 0.0f, 0.0f).f32(330, 1.0f).f32(334, 2.0f);
  EntRecord e = FetchedFor(9);
  ASSERT_TRUE(LegacyEntRead(c.data(), e));
  EXPECT_EQ(+e.curve.npts, 20);
  ExpectPoint(e.curve.pts[19], 19.0, 0.0, 0.0);
  EXPECT_EQ(+e.curve.z2, 2.0);

  Golden s = EntityHeader(18);
  s.pnt(86, 1.0f, 1.0f, 1.0f).pnt(518, 0.0f, 1.0f, 0.0f).i16(542, 1).i16(546, 8).f32(548, 0.5f);
  EntRecord sp = FetchedFor(18);
  ASSERT_TRUE(LegacyEntRead(s.data(), sp));
  EXPECT_EQ(+sp.spline.npts, 1);
  EXPECT_EQ(+sp.spline.divs, 8);
  EXPECT_EQ(Written(sp), s.bytes());

  Golden o = EntityHeader(34);
  o.i16(86, 2).addr(92, 9, 320).i32(96, 0x12345678);
  EntRecord w = FetchedFor(34);
  ASSERT_TRUE(LegacyEntRead(o.data(), w));
  EXPECT_EQ(+w.obj.obj, 0x12345678u);
  const lgl_addr blob = w.obj.objblob;
  EXPECT_TRUE(eq_lgl_addr(blob, lgl_addr{9, 320}));
  EXPECT_EQ(Written(w), o.bytes());
}

TEST(LegacyAttribute, ValuesByTypePlacementOnlyWhenVisible) {
  Golden g(kLegacyAtrSize);
  g.i16(0, 2).addr(2, 5, 64).i32(6, 1).addr(10, -1, 0).addr(14, 5, 0).str(18, "KV-NAME").byte(32, 1).byte(33, 1);
  g.pnt(34, 1.0f, 2.0f, 0.0f).i16(46, 3).f32(48, 2.5f).f32(52, static_cast<float>(kPi / 2)).f32(56, 0.0f);
  g.f32(60, 1.0f).str(64, "a value");
  AtrRecord a;
  std::memset(&a, 0, sizeof a);
  a.addr = lgl_addr{5, 64};
  a.addrSpace = 1;
  a.next = lgl_addr{-1, 0};
  a.prev = lgl_addr{5, 0};
  ASSERT_TRUE(LegacyAtrRead(g.data(), a));
  EXPECT_EQ(AtrName(a), "KV-NAME");
  EXPECT_EQ(AtrString(a), "a value");
  EXPECT_EQ(+a.color, 3);
  double geom[4];
  std::memcpy(geom, reinterpret_cast<const uint8_t*>(&a) + offsetof(AtrRecord, dispGeom), sizeof geom);
  EXPECT_EQ(geom[1], kPi / 2);
  std::vector<uint8_t> out(kLegacyAtrSize);
  LegacyAtrWrite(a, out.data());
  EXPECT_EQ(out, g.bytes());

  // Hidden: the placement is neither read nor written.
  g.byte(32, 0).pnt(34, 9.0f, 9.0f, 9.0f);
  ASSERT_TRUE(LegacyAtrRead(g.data(), a));
  ExpectPoint(a.dispPnt, 1.0, 2.0, 0.0);
  LegacyAtrWrite(a, out.data());
  EXPECT_TRUE(std::all_of(out.begin() + 34, out.begin() + 64, [](uint8_t b) { return b == 0; }));

  // A name length byte past its field reads no further than the field.
  g.byte(18, 200);
  ASSERT_TRUE(LegacyAtrRead(g.data(), a));
  EXPECT_EQ(AtrName(a).size(), 12u);

  // A type outside 0 to 6 converts nothing.
  Golden bad(kLegacyAtrSize);
  bad.i16(0, 7).str(18, "OTHER");
  EXPECT_FALSE(LegacyAtrRead(bad.data(), a));
  EXPECT_EQ(AtrName(a).size(), 12u);

  Golden p(kLegacyAtrSize);
  p.i16(0, 5).str(18, "P").pnt(64, 1.0f, 2.0f, 3.0f);
  AtrRecord pa;
  std::memset(&pa, 0, sizeof pa);
  ASSERT_TRUE(LegacyAtrRead(p.data(), pa));
  ExpectPoint(pa.value.pntVal, 1.0, 2.0, 3.0);
}

TEST(LegacySymbolViewVertex, RecordsRoundTrip) {
  Golden s(kLegacySymSize);
  s.str(0, "CHAIR").addr(64, 1, 64).addr(68, 1, 128).addr(72, -1, 0).addr(76, -1, 0).pnt(80, -1.0f, -1.0f, 0.0f);
  s.pnt(92, 1.0f, 1.0f, 0.0f).addr(104, -1, 0).addr(108, 2, 0).addr(112, 2, 64).i32(116, 1).i16(120, 4);
  s.byte(122, 1).i32(124, 12).i16(128, 10);
  SymRec sym;
  std::memset(&sym, 0, sizeof sym);
  LegacySymRead(s.data(), sym);
  EXPECT_EQ(sym.name.str(), "CHAIR");
  EXPECT_EQ(+sym.instcount, 4);
  EXPECT_EQ(+sym.symtype, 10);
  ExpectPoint(sym.extmax, 1.0, 1.0, 0.0);
  std::vector<uint8_t> out(kLegacySymSize);
  LegacySymWrite(sym, out.data());
  EXPECT_EQ(out, s.bytes());

  Golden v(kLegacyViewSize);
  v.addr(0, 8, 0).i32(4, 1).addr(8, -1, 0).addr(12, -1, 0).i16(16, 3).byte(275, 1).str(276, "FRONTVIEW");
  v.pnt(286, -1.0f, -1.0f, -1.0f).f32(310, 10.0f).f32(314, 20.0f).f32(318, 0.5f).i16(322, 2);
  v.pnt(324, 0.0f, -100.0f, 50.0f).f32(348, 1.5f).addr(354, 8, 64).addr(362, 2, 0).byte(366, 1);
  ViewRecord view;
  std::memset(&view, 0, sizeof view);
  LegacyViewRead(v.data(), view);
  EXPECT_EQ(+view.lens, kLegacyViewLens);
  EXPECT_EQ(+view.mode, 3);
  EXPECT_EQ(+view.scaleFactor, 0.5);
  const lgl_addr cur = view.curLayer;
  EXPECT_TRUE(eq_lgl_addr(cur, lgl_addr{2, 0}));
  std::string name(reinterpret_cast<const char*>(view.name) + 1, view.name[0]);
  EXPECT_EQ(name, "FRONTVIEW");
  std::vector<uint8_t> vout(kLegacyViewSize);
  LegacyViewWrite(view, vout.data());
  EXPECT_EQ(vout, v.bytes());

  struct BulgeCase {
    int16_t shape;
    float bulge;
    int32_t shapeRead;
    double bulgeRead;
  } bulges[] = {{1, 1e-12f, 0, 0.0}, {1, -1e-11f, 0, 0.0}, {1, 0.5f, 1, 0.5}, {0, 0.0f, 0, 0.0}};
  for (const BulgeCase& c : bulges) {
    SCOPED_TRACE(c.bulge);
    Golden p(kLegacyPvertSize);
    p.i32(0, 1).addr(4, 3, 0).addr(8, 3, 64).addr(12, -1, 0).i16(16, c.shape).pnt(18, 1.0f, 2.0f, 0.0f);
    p.f32(30, c.bulge).pnt(34, 5.0f, 2.0f, 0.0f).byte(47, 1);
    PvertRecord pv;
    std::memset(&pv, 0, sizeof pv);
    LegacyPvertRead(p.data(), pv);
    EXPECT_EQ(+pv.shape, c.shapeRead);
    EXPECT_EQ(+pv.bulge, c.bulgeRead);
    ExpectPoint(pv.nextPnt, 5.0, 2.0, 0.0);
    EXPECT_EQ(+pv.segFlag, 1);
  }
}

TEST(LegacyMode, KindBitsSwitchesAndTheMacroMark) {
  Golden g(kLegacyModeSize);
  g.i32(0, 1).byte(5, 4).addr(6, 2, 64).i16(10, 3).byte(18, 2).pnt(19, -5.0f, -5.0f, 0.0f).pnt(31, 5.0f, 5.0f, 0.0f);
  g.addr(48, 2, 0).byte(52, 1).byte(54, 1).str(57, "KV-DOOR").byte(71, 0).i16(72, 4);
  g.i32(102, (1 << 0) | (1 << 6)).i32(106, 1 << 2).byte(114, 1);  // kinds 1, 7 and 35
  ModeRecord m;
  std::memset(&m, 0, sizeof m);
  m.fencepts = 3;
  LegacyModeRead(g.data(), m);
  EXPECT_EQ(+m.walk, 4);
  EXPECT_EQ(+m.ssnum, 3);
  EXPECT_EQ(+m.kindOn, 1);
  EXPECT_EQ(+m.single, 1);
  EXPECT_EQ(m.atrname.str(), "KV-DOOR");
  EXPECT_EQ(+m.macroWalk, 1);
  EXPECT_EQ(+m.fencepts, 0u);  // no point list
  EXPECT_FALSE(LegacyModeHasPoints(g.data()));
  std::vector<int> on;
  for (int k = 1; k <= kEntKindMax; ++k)
    if (m.kinds[k - 1]) on.push_back(k);
  EXPECT_EQ(on, (std::vector<int>{1, 7, 35}));
  std::vector<uint8_t> out(kLegacyModeSize);
  LegacyModeWrite(m, out.data());
  EXPECT_EQ(out, g.bytes());
}

TEST(LegacyHatch, ParametersAreRead) {
  Golden g(kLegacyHatchSize);
  g.f32(0, static_cast<float>(kPi / 4)).pnt(4, 1.0f, 2.0f, 0.0f).pnt(16, 3.0f, 4.0f, 0.0f).byte(28, 1);
  for (int i = 0; i < 6; ++i) g.f32(30 + 4 * i, static_cast<float>(i) + 0.5f).byte(54 + i, static_cast<uint8_t>(i));
  g.byte(60, 1).byte(61, 0xFF);
  LegacyHatchParams h{};
  LegacyHatchRead(g.data(), h);
  EXPECT_EQ(h.angle, kPi / 4);
  ExpectPoint(h.p2, 3.0, 4.0, 0.0);
  EXPECT_EQ(h.reals[5], 5.5);
  EXPECT_EQ(h.bytes[3], 3);
  EXPECT_EQ(h.lastSwitch, 1);
}

}  // namespace
}  // namespace krvn::test
