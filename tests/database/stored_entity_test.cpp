#include "database/stored_entity.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "database/blocks.h"
#include "database/db_errors.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/undo_hooks.h"
#include "geometry/constants.h"
#include "database/symbol_table.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

class StoredEntityTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    ASSERT_EQ(lyr_new(layer), 0);
    props = StateRec.props;
  }
  void TearDown() override {
    SetUndoRecorder(nullptr);
    DrawingTest::TearDown();
  }

  // Adds e at the end of the layer and stores the layer.
  bool Add(EntRecord& e) {
    lgl_addr addr, first = layer.entfirst, last = layer.entlast;
    int32_t count = layer.entcount;
    const bool ok = WriteNewEntity(&space, e, props, layer.addr, addr, count, nullptr, nullptr, false, last, first,
                                   true);
    layer.entfirst = first;
    layer.entlast = last;
    layer.entcount = count;
    lyr_put(layer);
    return ok;
  }
  EntRecord Read(lgl_addr a, bool expectOk = true) {
    EntRecord r;
    ent_clear(r);
    EXPECT_EQ(ReadEntityRecord(r, a, &space, false), expectOk);
    return r;
  }
  // The n-th block (0-based) of the chain at a.
  lgl_addr BlockAddr(lgl_addr a, int n) {
    for (int i = 0; i < n; ++i) std::memcpy(&a, Block(a), sizeof a);
    return a;
  }
  template <typename T>
  void Poke(lgl_addr entity, int block, size_t at, T v) {
    std::memcpy(Block(BlockAddr(entity, block)) + at, &v, sizeof v);
  }
  template <typename T>
  T Peek(lgl_addr entity, int block, size_t at) {
    T v;
    std::memcpy(&v, Block(BlockAddr(entity, block)) + at, sizeof v);
    return v;
  }

  EntRecord Line(point p1, point p2) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = p1;
    e.line.p2 = p2;
    return e;
  }
  EntRecord Polygon(int32_t kind, int32_t n) {
    EntRecord e;
    ent_init(e, kind);
    e.poly.nverts = n;
    for (int32_t i = 0; i < n; ++i) {
      e.poly.verts[i] = point{std::cos(i * 0.01) * 100, std::sin(i * 0.01) * 100, 7.0 + i};
      e.poly.edgeflags[i] = static_cast<uint8_t>(i % 3 == 0);
    }
    e.poly.top = point{0, 0, kind == kEntSlab ? 50.0 : 0.0};
    return e;
  }

  LyrRecord layer;
  EntProps props;
};

// ---- the stored layout -----------------------------------------------------------------

class StoredEntityImageTest : public test::KrvnTest {};

TEST_F(StoredEntityImageTest, OneLayerAndOneLineGiveTheKnownBytes) {
  TKVMemoryStream stream;
  TKVAddrSpace space;
  entprops_init(StateRec.props);
  ASSERT_TRUE(addrSpcCreate("image", &space, &stream));
  SetActiveAddrSpace(&space);
  for (int32_t slot = 1; slot < kSlotsPerPage; ++slot) addrSpcSlotMark(&space, 0, slot, true);

  LyrRecord lyr;
  ASSERT_EQ(lyr_new(lyr), 0);
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p1 = point{0, 0, 0};
  e.line.p2 = point{384, 0, 3072};
  lgl_addr addr, first = lyr.entfirst, last = lyr.entlast;
  int32_t count = 0;
  ASSERT_TRUE(WriteNewEntity(&space, e, StateRec.props, lyr.addr, addr, count, nullptr, nullptr, false, last,
                             first, true));
  lyr.entfirst = first;
  lyr.entlast = last;
  lyr.entcount = count;
  lyr_put(lyr);
  addrSpcFlush(&space);

  const std::span<const uint8_t> bytes = stream.Bytes();
  ASSERT_EQ(bytes.size(), 16384u);
  EXPECT_EQ(Copy(lyr.addr.page), 1);
  EXPECT_EQ(Copy(lyr.addr.offset), 320);
  EXPECT_EQ(Copy(addr.page), 1);
  EXPECT_EQ(Copy(addr.offset), 640);
  const uint8_t* page1 = bytes.data() + 8192;
  uint32_t word0;
  int32_t used;
  std::memcpy(&word0, page1, 4);
  std::memcpy(&used, page1 + offsetof(PageHeader, usedCount), 4);
  EXPECT_EQ(word0, 0x000007FFu);
  EXPECT_EQ(used, 11);

  const uint8_t* b = page1 + 640;
  EXPECT_EQ(SpacedHex(b, 8), "01 00 00 00 40 02 00 00");
  EXPECT_EQ(SpacedHex(b + 8, 16), "ff ff ff ff 00 00 00 00 ff ff ff ff 00 00 00 00");
  int32_t colour;
  std::memcpy(&colour, b + 24, 4);
  EXPECT_EQ(colour, 1);
  EXPECT_EQ(SpacedHex(b + 32, 4), "01 01 01 05");  // kind, line type, weight, pen
  double spacing;
  std::memcpy(&spacing, b + 48, 8);
  EXPECT_EQ(spacing, 384.0);
  EXPECT_EQ(Copy(e.pen), 5);

  // The line's own block, fifth of the chain: p1 x, y, z1, p2 x, y, z2.
  lgl_addr k1 = addr;
  for (int i = 0; i < 4; ++i) std::memcpy(&k1, bytes.data() + 8192 * k1.page + k1.offset, sizeof k1);
  double v[6];
  std::memcpy(v, bytes.data() + 8192 * k1.page + k1.offset + 8, sizeof v);
  EXPECT_EQ(v[3], 384.0);
  EXPECT_EQ(v[5], 3072.0);

  SetActiveAddrSpace(nullptr);
  addrSpcClose(&space, false, false);
}

// ---- conversions on reading and writing -------------------------------------------------

TEST_F(StoredEntityTest, CircleArcAndLineConversions) {
  EntRecord c;
  ent_init(c, kEntCircle);
  c.circle.radius = 5;
  c.circle.startang = 1.0;
  c.circle.endang = 2.0;
  ASSERT_TRUE(Add(c));
  Poke<double>(c.addr, 4, 24, -5.0);
  EntRecord r = Read(c.addr);
  EXPECT_EQ(Copy(r.circle.radius), 5.0);
  EXPECT_EQ(Copy(r.circle.startang), 0.0);
  EXPECT_EQ(Copy(r.circle.endang), twopi);

  EntRecord a;
  ent_init(a, kEntArc);
  a.circle.radius = 3;
  a.circle.startang = 7.0;
  a.circle.endang = 1.0;
  ASSERT_TRUE(Add(a));
  r = Read(a.addr);
  EXPECT_NEAR(Copy(r.circle.startang), 7.0 - twopi, 1e-12);
  EXPECT_EQ(Copy(r.circle.endang), 1.0);
  EXPECT_EQ(Copy(r.circle.startang), Copy(a.circle.startang));  // the record took the stored angles

  props.pen = 0;
  EntRecord l = Line({0, 0, 0}, {10, 0, 0});
  ASSERT_TRUE(Add(l));
  EXPECT_EQ(Copy(Read(l.addr).pen), 5);
  EntRecord l3;
  ent_init(l3, kEntLine3D);
  l3.line.p1 = point{0, 0, 0};
  l3.line.p2 = point{1, 2, 3};
  ASSERT_TRUE(Add(l3));
  EXPECT_EQ(Copy(Read(l3.addr).pen), 0);
}

TEST_F(StoredEntityTest, BlockCountsOfTextsAndPolygons) {
  struct Case {
    int32_t kind;
    int32_t size;  // characters or vertices
    int32_t blocks;
  } cases[] = {{kEntText, 0, 6}, {kEntText, 56, 7}, {kEntText, 57, 8}, {kEntText, 255, 11},
               {kEntPolygon, 3, 7}, {kEntPolygon, 4, 7}, {kEntPolygon, 5, 8}, {kEntPolygon, 256, 133}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " size " << c.size);
    EntRecord e;
    if (c.kind == kEntText) {
      ent_init(e, kEntText);
      e.text.size = 10;
      e.text.text.set(std::string(static_cast<size_t>(c.size), 'x'));
    } else {
      e = Polygon(c.kind, c.size);
    }
    EXPECT_EQ(ent_blockcount(e), c.blocks);
    ASSERT_TRUE(Add(e));
    EXPECT_EQ(blk_count(&space, e.addr), c.blocks);
    const EntRecord r = Read(e.addr);
    if (c.kind == kEntText)
      EXPECT_EQ(r.text.text.str(), e.text.text.str());
    else
      EXPECT_EQ(Copy(r.poly.nverts), c.size);
  }
  EXPECT_EQ(txt_blockcount(""), 0);
  EXPECT_EQ(txt_blockcount(std::string(112, 'a')), 2);
  EntRecord e;
  ent_init(e, kEntUnused29);
  EXPECT_THROW(ent_blockcount(e), EKorvaneInvalidOperation);
}

TEST_F(StoredEntityTest, StoredHeaderValuesAreRepairedOnReading) {
  EntRecord e = Line({0, 0, 0}, {10, 0, 0});
  ASSERT_TRUE(Add(e));
  struct Case {
    int32_t stored;
    int32_t read;
  } colours[] = {{-5, 1}, {0, 0}, {255, 255}, {300, 255}, {999, 255}, {1000, 1000},
                 {1000 + 0x00123456, 1000 + 0x00123456}, {1000 + 0x01000000, 255}};
  for (const Case& c : colours) {
    Poke<int32_t>(e.addr, 0, 24, c.stored);
    EXPECT_EQ(Copy(Read(e.addr).color), c.read) << c.stored;
  }
  Poke<double>(e.addr, 2, 56, 0.0);    // factor
  Poke<uint8_t>(e.addr, 1, 50, 0);     // Windows line style minus 1
  Poke<double>(e.addr, 4, 24, 1e-30);  // z1
  const EntRecord r = Read(e.addr);
  EXPECT_EQ(Copy(r.factor), 8.0);
  EXPECT_EQ(Copy(r.winltype), 1);
  EXPECT_EQ(Copy(r.line.p1.z), 0.0);
}

TEST_F(StoredEntityTest, TrueColourRoundTrips) {
  props.color = 1000 + 0x00FF8040;
  EntRecord e = Line({0, 0, 0}, {10, 0, 0});
  ASSERT_TRUE(Add(e));
  EXPECT_EQ(Copy(Read(e.addr).color), 1000 + 0x00FF8040);
}

TEST_F(StoredEntityTest, DamagedMatrixIsRepairedUnlessSuppressed) {
  EntRecord e;
  ent_init(e, kEntArc3D);
  ASSERT_TRUE(Add(e));
  Poke<double>(e.addr, 2, 8, 1e-200);  // row 1, column 1
  NoEntRepair = true;
  EXPECT_EQ(Copy(Read(e.addr).matrix.m[0][0]), 1e-200);
  EXPECT_EQ(Peek<double>(e.addr, 2, 8), 1e-200);
  NoEntRepair = false;
  EXPECT_EQ(Copy(Read(e.addr).matrix.m[0][0]), 1.0);
  EXPECT_EQ(Peek<double>(e.addr, 2, 8), 1.0);  // written back

  // An ellipse's zero diagonal and translation are mended whatever the switch.
  EntRecord el;
  ent_init(el, kEntEllipse);
  el.ellipse.xrad = 4;
  el.ellipse.yrad = 2;
  ASSERT_TRUE(Add(el));
  Poke<double>(el.addr, 3, 16, 0.0);  // row 3, column 3
  Poke<double>(el.addr, 3, 32, 5.0);  // translation x
  NoEntRepair = true;
  const EntRecord r = Read(el.addr);
  EXPECT_EQ(Copy(r.matrix.m[2][2]), 1.0);
  EXPECT_EQ(Copy(r.matrix.m[3][0]), 0.0);
  EXPECT_EQ(Peek<double>(el.addr, 3, 32), 0.0);
}

TEST_F(StoredEntityTest, TextsKeepTheirLayoutAndLoseTrailingBlanks) {
  EntRecord e;
  ent_init(e, kEntText);
  e.text.size = 12;
  e.text.text.set("trailing   ");
  e.text.halign = 2;
  e.text.underline = 1;
  e.text.p2 = point{5, 6, 0};
  ASSERT_TRUE(Add(e));
  EntRecord r = Read(e.addr);
  EXPECT_EQ(r.text.text.str(), "trailing");
  EXPECT_EQ(Copy(r.text.halign), 2);
  EXPECT_EQ(Copy(r.text.underline), 1);
  EXPECT_EQ(Copy(r.text.p2.y), 6.0);

  // The full font name lives in an attribute; the block keeps 8 characters.
  EntRecord f;
  ent_init(f, kEntText);
  f.text.size = 12;
  f.text.text.set("font");
  f.text.font.set("averylongfontname");
  ASSERT_TRUE(Add(f));
  EXPECT_EQ(Peek<uint8_t>(f.addr, 5, 8), 8);
  EXPECT_EQ(Read(f.addr).text.font.str(), "averylongfontname");

  // The older layout (mark 0): knock-out defaults, no second point, no lines.
  Poke<uint8_t>(e.addr, 5, 49, 0);
  r = Read(e.addr);
  EXPECT_EQ(Copy(r.text.halign), 0);
  EXPECT_EQ(Copy(r.text.valign), 1);
  EXPECT_EQ(Copy(r.text.underline), 0);
  EXPECT_EQ(Copy(r.text.p2.y), 0.0);
  // The old justification pair 4, 0.
  Poke<uint8_t>(e.addr, 5, 49, 1);
  Poke<uint8_t>(e.addr, 5, 52, 4);
  Poke<uint8_t>(e.addr, 5, 53, 0);
  r = Read(e.addr);
  EXPECT_EQ(Copy(r.text.halign), 1);
  EXPECT_EQ(Copy(r.text.valign), 2);
}

TEST_F(StoredEntityTest, DimensionAndObjectConversions) {
  EntRecord d;
  ent_init(d, kEntDimension);
  d.dim.p1 = point{0, 0, 0};
  d.dim.p2 = point{100, 0, 0};
  d.dim.dimreal = 2.0;
  d.dim.hasextra = 1;
  d.dim.nextra = 2;
  ASSERT_TRUE(Add(d));
  EXPECT_EQ(Copy(Read(d.addr).dim.hasextra), 1);
  Poke<int32_t>(d.addr, 9, 8, 12);      // nextra
  Poke<double>(d.addr, 9, 48, 9.0);     // dimreal
  Poke<int32_t>(d.addr, 7, 52, 111);    // dimint2
  Poke<int32_t>(d.addr, 8, 24, -3);     // dimtxtclr
  const EntRecord r = Read(d.addr);
  EXPECT_EQ(Copy(r.dim.hasextra), 0);
  EXPECT_EQ(Copy(r.dim.nextra), 0);
  EXPECT_EQ(Copy(r.dim.dimreal), 1.0);
  EXPECT_EQ(Copy(r.dim.dimint2), 0);
  EXPECT_EQ(Copy(r.dim.dimtxtclr), 1);

  EntRecord o;
  ent_init(o, kEntObject);
  ASSERT_TRUE(Add(o));
  Poke<int32_t>(o.addr, 4, 16, 2);
  EXPECT_EQ(Copy(Read(o.addr).kind), kEntRtfText);
  Poke<int32_t>(o.addr, 4, 16, 200);  // past the object kinds
  EXPECT_EQ(Copy(Read(o.addr, false).kind), kEntNone);
}

TEST_F(StoredEntityTest, SlabWithoutThicknessIsAddedAsPolygon) {
  EntRecord e = Polygon(kEntSlab, 4);
  e.poly.top = point{e.poly.verts[0]};
  e.poly.isslab = 1;
  ASSERT_TRUE(Add(e));
  EXPECT_EQ(Copy(e.kind), kEntPolygon);
  const EntRecord r = Read(e.addr);
  EXPECT_EQ(Copy(r.kind), kEntPolygon);
  EXPECT_EQ(Copy(r.poly.isslab), 0);
  EXPECT_EQ(Copy(r.poly.top.z), 0.0);
}

// ---- round trips ---------------------------------------------------------------------------

// Fills every stored field of a kind with values that its conversions keep.
void FillKind(EntRecord& e) {
  const double z1 = 3.5, z2 = 12.25;
  switch (e.kind) {
    case kEntLine:
    case kEntConstLine:
    case kEntLine3D:
      e.line.p1 = point{1, 2, z1};
      e.line.p2 = point{40, -7, z2};
      break;
    case kEntCircle:
    case kEntArc:
      e.circle.centre = point{4, 5, z1};
      e.circle.radius = 9;
      e.circle.z1 = z1;
      e.circle.z2 = z2;
      if (e.kind == kEntArc) {
        e.circle.startang = 0.5;
        e.circle.endang = 2.5;
      }
      break;
    case kEntBezier:
    case kEntBSpline:
      if (e.kind == kEntBezier) e.curve.order = 0;  // kept for B-splines only
      e.curve.npts = 7;
      for (int i = 0; i < 7; ++i) e.curve.pts[i] = point{1.0 * i, 2.0 * i * i, z1};
      e.curve.z1 = z1;
      e.curve.z2 = z2;
      break;
    case kEntPoint:
      e.marker.p1 = point{1, 2, 3};
      e.marker.p2 = point{4, 5, 6};
      e.marker.style = 7;
      e.marker.param = -8;
      break;
    case kEntEllipse:
      e.ellipse.centre = point{3, 4, 0};
      e.ellipse.xrad = 10;
      e.ellipse.yrad = 5;
      e.ellipse.startang = 0.25;
      e.ellipse.endang = 3.0;
      e.ellipse.rotang = 0.75;
      e.ellipse.z1 = z1;
      e.ellipse.z2 = z2;
      break;
    case kEntText:
    case kEntAtrText: {
      EntText t = e.text;
      t.p1 = point{10, 20, z1};
      t.p2 = point{30, 40, z1};
      t.z1 = z1;
      t.z2 = z2;
      t.size = 8;
      t.angle = 0.3;
      t.slant = 0.1;
      t.aspect = 1.5;
      t.knockout = 1;
      t.knockborder = 1;
      t.halign = 2;
      t.valign = 3;
      if (e.kind == kEntText) {
        t.underline = 1;
        t.text.set("A text of some length, more than fifty-six characters, to use two blocks");
        e.text = t;
      } else {
        e.text = t;
        e.atext.atflags = 5;
        e.atext.atpart = 6;
        e.atext.atopt1 = 1;
        e.atext.atopt2 = 1;
        e.atext.fontidx = 0;
      }
      break;
    }
    case kEntDimension: {
      EntDimension d = e.dim;
      d.p1 = point{0, 0, z1};
      d.p2 = point{100, 0, z1};
      d.p3 = point{50, 20, z1};
      d.p4 = point{50, 25, z1};
      d.p5 = point{1, 2, z1};
      d.z1 = z1;
      d.z2 = z2;
      d.dimexo1 = 1;
      d.dimexo2 = 2;
      d.dimexe = 3;
      d.dimdli = 4;
      d.txtangle = 5;
      d.measlen = 6;
      d.txtfixang = 7;
      d.dimmovr = 8;
      d.dimval2 = 9;
      d.dimtxtsz = 10;
      d.dimasz = 11;
      d.arratio = 12;
      d.dmaspct = 13;
      d.txtangle2 = 14;
      d.dmslant = 15;
      d.dimint1 = 16;
      d.dimint2 = 17;
      d.dmtxtoff = 18;
      d.dimtxtclr = 1000 + 0x00ABCDEF;
      d.dimticclr = 200;
      d.dimtp = 19;
      d.dimtm = 20;
      d.dimtol = 1;
      d.dimflag2 = 1;
      d.filledarrow = 1;
      d.dimint3 = 21;
      d.nextra = 4;
      d.dmtxtwt = 22;
      d.dimtic = 23;
      d.txtmode = 0;
      d.dmticwt = 24;
      d.hasextra = 1;
      d.dimtoh = 1;
      d.txtplaced = 1;
      d.dimtad = 1;
      d.dimreal = 2.5;
      d.dimflag5 = 1;
      for (int i = 0; i < 4; ++i) d.extrapts[i] = point{1.0 + i, 2.0 * i, z1};
      e.dim = d;
      break;
    }
    case kEntSymbol:
      e.sym.symname.set("DOOR-LEFT");
      e.sym.symopt1 = 1;
      e.sym.symopt2 = 1;
      break;
    case kEntXRef:
      e.xref.xrefpath.set("C:\\drawings\\site plan.krv");
      e.xref.xrefidx = 3;
      e.xref.xrefopt1 = 1;
      break;
    case kEntArc3D:
      e.arc3d.radius = 4;
      e.arc3d.startang = 0.5;
      e.arc3d.endang = 2;
      e.arc3d.closed = 1;
      break;
    case kEntCylinder:
      e.cyl.radius = 4;
      e.cyl.height = 9;
      e.cyl.startang = 0.5;
      e.cyl.endang = 2;
      e.cyl.divs = 12;
      break;
    case kEntCone:
      e.cone.radius = 4;
      e.cone.apex = point{1, 2, 3};
      e.cone.divs = 200;
      e.cone.closed = 1;
      break;
    case kEntTruncCone:
      e.tcone.radius1 = 4;
      e.tcone.radius2 = 2;
      e.tcone.topcentre = point{0, 0, 10};
      e.tcone.divs = 24;
      break;
    case kEntTorus:
      e.torus.radius1 = 10;
      e.torus.radius2 = 2;
      e.torus.startang1 = 0.1;
      e.torus.startang2 = 0.2;
      e.torus.endang1 = 0.3;
      e.torus.endang2 = 0.4;
      e.torus.divs1 = 5;
      e.torus.divs2 = 6;
      e.torus.closed = 1;
      break;
    case kEntSphere:
      e.sphere.radius = 10;
      e.sphere.startang1 = 0.1;
      e.sphere.startang2 = 0.2;
      e.sphere.endang1 = 0.3;
      e.sphere.endang2 = 0.4;
      e.sphere.divs1 = 7;
      e.sphere.divs2 = 8;
      break;
    case kEntPatch:
      for (int i = 0; i < 16; ++i) e.patch.cpts[i] = point{1.0 * (i % 4), 1.0 * (i / 4), 0.5 * i};
      e.patch.udivs = 9;
      e.patch.vdivs = 11;
      break;
    case kEntBox:
      for (int i = 0; i < 4; ++i) e.box.corners[i] = point{1.0 * i, 2.0 * i, 3.0 * i};
      break;
    case kEntPolygon:
    case kEntSlab:
    case kEntVoid:
      e.poly.nverts = 5;
      for (int i = 0; i < kPolyMaxVerts; ++i) {
        // Nothing beyond the count is read back.
        e.poly.verts[i] = i < 5 ? point{10.0 * i, 3.0 * i * i, 1.0 + i} : point{0, 0, 0};
        e.poly.edgeflags[i] = static_cast<uint8_t>(i < 5 && (i & 1));
      }
      e.poly.top = point{0, 0, 40};
      e.poly.isslab = e.kind == kEntSlab;
      break;
    case kEntSpline:
      e.spline.npts = 5;
      for (int i = 0; i < 5; ++i) e.spline.pts[i] = point{1.0 * i, 2.0 * i, 3.0 * i};
      e.spline.tan1 = point{1, 0, 0};
      e.spline.tan2 = point{0, 1, 0};
      e.spline.endmode = 2;
      e.spline.divs = 16;
      e.spline.tension = 0.5;
      break;
    case kEntPolyline:
      e.pline.vfirst = lgl_addr{3, 64};
      e.pline.vlast = lgl_addr{3, 128};
      e.pline.closed = 1;
      e.pline.plflag2 = 1;
      e.pline.z1 = z1;
      e.pline.z2 = z2;
      break;
    case kEntRevolution:
      e.rev.vfirst = lgl_addr{3, 64};
      e.rev.vlast = lgl_addr{3, 128};
      e.rev.revval1 = 1.5;
      e.rev.revval2 = 2.5;
      e.rev.divs1 = 10;
      e.rev.divs2 = 20;
      e.rev.revflag = 1;
      break;
    default:
      break;
  }
}

TEST_F(StoredEntityTest, EveryKindReadsBackAsWritten) {
  props.color = 1000 + 0x00102030;
  props.ltype = 7;
  props.weight = 3;
  props.pen = 2;
  props.spacing = 96;
  props.overshoot = 0.5;
  props.winltype = 4;
  props.factor = 2.5;
  props.material = 6;
  const int kinds[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                       18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 30, 31, 32, 34, 45};
  for (int kind : kinds) {
    SCOPED_TRACE(testing::Message() << "kind " << kind);
    EntRecord e;
    ent_init(e, kind);
    FillKind(e);
    e.options = 9;
    e.dispflags = 2;
    e.hatched = 1;
    e.readable = 1;
    e.hatchopts = 5;
    e.aux1 = 11;
    e.aux2 = 12;
    e.aux3 = 13;
    e.aux4 = 14;
    for (int i = 0; i < 7; ++i) e.optbytes[i] = static_cast<uint8_t>(20 + i);
    e.optbytes[7] = 1;
    mat4 m = identmat;
    const double c = std::cos(0.5), s = std::sin(0.5);
    m.m[0][0] = c;
    m.m[0][1] = s;
    m.m[1][0] = -s;
    m.m[1][1] = c;
    if (kind != kEntEllipse) m.m[3][0] = 100;  // an ellipse has no translation
    e.matrix = m;
    ASSERT_TRUE(Add(e));
    EXPECT_EQ(blk_count(&space, e.addr), ent_blockcount(e));

    EntRecord r;
    ent_clear(r);
    ASSERT_TRUE(ReadEntityRecord(r, e.addr, &space, false));
    if (kind == kEntAtrText) r.atext.fontidx = 0;
    const uint8_t* pe = reinterpret_cast<const uint8_t*>(&e);
    const uint8_t* pr = reinterpret_cast<const uint8_t*>(&r);
    size_t diff = 0;
    while (diff < sizeof e && pe[diff] == pr[diff]) ++diff;
    EXPECT_EQ(diff, sizeof e) << "first difference at byte " << diff;
  }
}

TEST_F(StoredEntityTest, FullCountsOf256RoundTrip) {
  struct Case {
    int32_t kind;
    int32_t count;
    int32_t blocks;
  } cases[] = {{kEntPolygon, 256, 133}, {kEntSlab, 256, 133}, {kEntVoid, 256, 133}, {kEntPolygon, 255, 133},
               {kEntSpline, 256, 134}, {kEntSpline, 255, 134}, {kEntSpline, 0, 6}, {kEntSpline, 1, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " count " << c.count);
    EntRecord e;
    if (c.kind == kEntSpline) {
      ent_init(e, kEntSpline);
      e.spline.npts = c.count;
      for (int32_t i = 0; i < c.count; ++i) e.spline.pts[i] = point{1.0 * i, -1.0 * i, 0.5 * i};
    } else {
      e = Polygon(c.kind, c.count);
    }
    ASSERT_TRUE(Add(e));
    EXPECT_EQ(blk_count(&space, e.addr), c.blocks);
    const EntRecord r = Read(e.addr);
    if (c.kind == kEntSpline) {
      ASSERT_EQ(Copy(r.spline.npts), c.count);
      if (c.count > 0) {
        EXPECT_EQ(Copy(r.spline.pts[c.count - 1].x), Copy(e.spline.pts[c.count - 1].x));
      }
    } else {
      ASSERT_EQ(Copy(r.poly.nverts), c.count);
      EXPECT_EQ(Copy(r.poly.verts[c.count - 1].z), Copy(e.poly.verts[c.count - 1].z));
      EXPECT_EQ(Copy(r.poly.edgeflags[c.count - 1]), Copy(e.poly.edgeflags[c.count - 1]));
    }
  }
}

// ---- refusals ---------------------------------------------------------------------------

TEST_F(StoredEntityTest, InvalidRecordLeavesNoChainMember) {
  EntRecord first = Line({0, 0, 0}, {10, 0, 0});
  ASSERT_TRUE(Add(first));
  const LyrRecord before = layer;
  const int32_t used = space.usedTotal;

  EntRecord bad;
  ent_init(bad, kEntCircle);
  bad.circle.radius = 0;  // fails ent_valid
  EXPECT_FALSE(Add(bad));
  EntRecord nan = Line({0, 0, 0}, {std::nan(""), 0, 0});
  EXPECT_FALSE(Add(nan));
  EntRecord none;
  ent_init(none, kEntPolygon);  // no vertices
  EXPECT_FALSE(Add(none));

  EXPECT_EQ(Copy(space.usedTotal), used);
  EXPECT_TRUE(eq_lgl_addr(layer.entlast, before.entlast));
  EXPECT_EQ(Copy(layer.entcount), Copy(before.entcount));
  EXPECT_TRUE(isnil(Read(first.addr).next));

  // A locked layer: nothing is written either.
  lyr_lock(layer.addr, true);
  ASSERT_TRUE(lyr_get(layer.addr, layer));
  EntRecord locked = Line({0, 0, 0}, {10, 0, 0});
  EXPECT_FALSE(Add(locked));
  EXPECT_EQ(Copy(space.usedTotal), used);
}

TEST_F(StoredEntityTest, AppendLinksBehindTheLastEntity) {
  EntRecord a = Line({0, 0, 0}, {1, 0, 0});
  EntRecord b = Line({0, 0, 0}, {2, 0, 0});
  ASSERT_TRUE(Add(a));
  ASSERT_TRUE(Add(b));
  EXPECT_TRUE(eq_lgl_addr(layer.entfirst, a.addr));
  EXPECT_TRUE(eq_lgl_addr(layer.entlast, b.addr));
  EXPECT_EQ(Copy(layer.entcount), 2);
  EXPECT_TRUE(eq_lgl_addr(Read(a.addr).next, b.addr));
  EXPECT_TRUE(eq_lgl_addr(Read(b.addr).prev, a.addr));
  EXPECT_TRUE(eq_lgl_addr(Read(b.addr).layer, layer.addr));
}

// ---- damaged stores ------------------------------------------------------------------------

TEST_F(StoredEntityTest, DamagedChainsEndTheReadWithoutOverreading) {
  // Unreadable addresses and kind bytes.
  EXPECT_EQ(Read(NilAddr(), false).kind, kEntNone);
  EXPECT_EQ(Copy(Read(lgl_addr{1, 8000 - 8000 % 64}, false).kind), kEntNone);  // a free slot
  EntRecord l = Line({0, 0, 0}, {1, 0, 0});
  ASSERT_TRUE(Add(l));
  for (uint8_t kind : {0, 29, 46, 255}) {
    Poke<uint8_t>(l.addr, 0, 32, kind);
    EXPECT_EQ(Copy(Read(l.addr, false).kind), kEntNone);
  }

  // A polygon whose vertex blocks are cut off after the first: the count
  // follows what was read.
  EntRecord p = Polygon(kEntPolygon, 9);
  ASSERT_TRUE(Add(p));
  Poke<lgl_addr>(p.addr, 5, 0, lgl_addr{1, 8128});  // a link into a free slot
  EntRecord r = Read(p.addr, false);
  EXPECT_EQ(Copy(r.poly.nverts), 2);

  // A loop from the vertex blocks back to the head ends the walk.
  EntRecord q = Polygon(kEntPolygon, 9);
  ASSERT_TRUE(Add(q));
  Poke<lgl_addr>(q.addr, 6, 0, q.addr);
  r = Read(q.addr, false);
  EXPECT_LE(Copy(r.poly.nverts), 4);

  // Byte 0 without the blocks of 256 vertices is no vertex at all.
  EntRecord z = Polygon(kEntPolygon, 4);
  ASSERT_TRUE(Add(z));
  Poke<uint8_t>(z.addr, 4, 16, 0);
  r = Read(z.addr);
  EXPECT_EQ(Copy(r.poly.nverts), 0);
  EXPECT_EQ(Copy(r.poly.verts[0].x), 0.0);

  // A curve claiming more points than the record holds.
  EntRecord c;
  ent_init(c, kEntBezier);
  c.curve.npts = 4;
  ASSERT_TRUE(Add(c));
  Poke<int32_t>(c.addr, 4, 8, 100000);
  r = Read(c.addr, false);
  EXPECT_LE(Copy(r.curve.npts), kCurveMaxPoints);

  // A text length far beyond its blocks and beyond 255.
  EntRecord t;
  ent_init(t, kEntText);
  t.text.size = 3;
  t.text.text.set("short");
  ASSERT_TRUE(Add(t));
  Poke<int32_t>(t.addr, 4, 48, 1 << 30);
  r = Read(t.addr);
  EXPECT_EQ(r.text.text.str(), "");  // the chain ends (nil) before the length is reached
  Poke<int32_t>(t.addr, 4, 48, -7);
  EXPECT_EQ(Read(t.addr).text.text.str(), "");

  // A symbol name blob whose stored length is far beyond its chain: the
  // record reads, its name is empty, and the damage shows on the error line.
  EntRecord s;
  ent_init(s, kEntSymbol);
  s.sym.symname.set("CHAIR");
  ASSERT_TRUE(Add(s));
  const lgl_addr blob = Peek<lgl_addr>(s.addr, 4, 16);
  uint32_t huge = 0x7FFFFFF0;
  std::memcpy(Block(blob) + 8, &huge, 4);
  ASSERT_TRUE(ReadEntityRecord(r, s.addr, &space, false));
  EXPECT_EQ(r.sym.symname.str(), "");
}

// A name or path blob naming a page past the page table, or linking to one,
// never raises: the record reads whole with an empty name, the damage is
// reported, and a walk over the layer goes on past it.
TEST_F(StoredEntityTest, DamagedNameAndPathBlobsReadAsEmpty) {
  const lgl_addr pastTable{space.pageCount + 50, 64};
  EntRecord s;
  ent_init(s, kEntSymbol);
  s.sym.symname.set("CHAIR");
  ASSERT_TRUE(Add(s));
  EntRecord x;
  ent_init(x, kEntXRef);
  x.xref.xrefpath.set(std::string(120, 'p'));  // three blocks
  ASSERT_TRUE(Add(x));
  EntRecord l = Line({0, 0, 0}, {1, 0, 0});
  ASSERT_TRUE(Add(l));

  Poke<lgl_addr>(s.addr, 4, 16, pastTable);                        // the head
  Poke<lgl_addr>(Peek<lgl_addr>(x.addr, 4, 16), 0, 0, pastTable);  // a link
  for (const EntRecord* e : {&s, &x}) {
    clrerr();
    EntRecord r;
    EXPECT_TRUE(ReadEntityRecord(r, e->addr, &space, false));
    EXPECT_EQ(Copy(r.kind), Copy(e->kind));
    EXPECT_EQ(r.kind == kEntSymbol ? r.sym.symname.str() : r.xref.xrefpath.str(), "");
    EXPECT_EQ(sink.line(platform::Panel::Error), DbErrText(kDbErrPageOutOfTable));
  }
  int n = 0;
  EntRecord w;
  for (lgl_addr a = ReadLayer(layer.addr).entfirst; !isnil(a) && ent_get(w, a, false); a = w.next) ++n;
  EXPECT_EQ(n, 3);
}

// Instances store their names as the symbol table does: the extension
// stripped, a length byte and the characters; the reader takes that form
// from any writer.
TEST_F(StoredEntityTest, InstanceNamesAreStoredWithTheirLengthByte) {
  EntRecord s;
  ent_init(s, kEntSymbol);
  s.sym.symname.set("DOOR.SM3");
  ASSERT_TRUE(Add(s));
  const lgl_addr blob = Peek<lgl_addr>(s.addr, 4, 16);
  std::vector<uint8_t> bytes;
  int32_t length = 0;
  ASSERT_TRUE(blob_read(&space, blob, bytes, length));
  EXPECT_EQ(SpacedHex(bytes.data(), bytes.size()), "04 44 4f 4f 52");
  EXPECT_EQ(Read(s.addr).sym.symname.str(), "DOOR");

  // The symbol table's own writer gives the same blob.
  lgl_addr other = NilAddr();
  std::string name = "WINDOW.sm3";
  sym_putname(&space, other, name);
  Poke<lgl_addr>(s.addr, 4, 16, other);
  EXPECT_EQ(Read(s.addr).sym.symname.str(), "WINDOW");
}

TEST_F(StoredEntityTest, StoredTextsInBlocks) {
  lgl_addr head = NilAddr();
  ASSERT_TRUE(blk_alloc(&space, head, 2, true));
  const std::string text = std::string(60, 'a') + "   ";
  lgl_addr at = head;
  blk_putstr(&space, at, static_cast<int32_t>(text.size()), text);
  EXPECT_TRUE(isnil(at));
  std::string out;
  at = head;
  EXPECT_TRUE(blk_getstr(&space, at, static_cast<int32_t>(text.size()), out, 255));
  EXPECT_EQ(out, std::string(60, 'a'));
  at = head;
  EXPECT_TRUE(blk_getstr(&space, at, 63, out, 10));
  EXPECT_EQ(out, std::string(10, 'a'));

  // Longer than the chain: stops at the end, reads as empty.
  at = head;
  blk_putstr(&space, at, 200, std::string(200, 'b'));
  at = head;
  EXPECT_TRUE(blk_getstr(&space, at, 200, out, 255));
  EXPECT_EQ(out, "");

  at = NilAddr();
  EXPECT_TRUE(blk_getstr(&space, at, 5, out, 255));
  at = lgl_addr{1, 8128};
  EXPECT_FALSE(blk_getstr(&space, at, 5, out, 255));
  // A damaged link keeps what was read before it.
  std::memcpy(Block(head), &at, sizeof at);
  at = head;
  EXPECT_FALSE(blk_getstr(&space, at, 100, out, 255));
  EXPECT_EQ(out, std::string(56, 'b'));

  uint8_t block[64] = {};
  const double values[] = {1e-30, std::nan(""), 2.5};
  std::memcpy(block + 8, values, sizeof values);
  EXPECT_EQ(blk_getreal(block, 1), 0.0);
  EXPECT_EQ(blk_getreal(block, 2), 0.0);
  EXPECT_EQ(blk_getreal(block, 3), 2.5);
}

// ---- what the writer does beside storing the record ------------------------------------------

TEST_F(StoredEntityTest, WritingRecordsUndoLooksUpSymbolsAndKeepsExtents) {
  struct Recorder : UndoRecorder {
    int added = 0;
    int changed = 0;
    void EntAdded(const EntRecord&) override { ++added; }
    bool EntChanged(const EntRecord&) override {
      ++changed;
      return true;
    }
  };
  static Recorder recorder;
  recorder = Recorder{};
  SetUndoRecorder(&recorder);
  // A scale-dependent definition named TREE.
  lgl_addr def;
  ASSERT_TRUE(sym_appendCur(def));
  SymRec tree;
  sym_mustget(tree, def);
  SetSymName(tree, "TREE");
  tree.symtype = kSymTypeTemplateExtents;
  sym_update(tree);

  EntRecord s;
  ent_init(s, kEntSymbol);
  s.sym.symname.set("TREE");
  ASSERT_TRUE(Add(s));
  EXPECT_EQ(Copy(recorder.added), 1);
  EXPECT_EQ(Copy(recorder.changed), 1);
  const EntRecord r = Read(s.addr);
  EXPECT_EQ(Copy(r.scaledep), 1);
  EXPECT_TRUE(eq_lgl_addr(r.sym.symaddr, def));

  EntRecord l = Line({9, -1, 0}, {7, 0, 0});
  ASSERT_TRUE(Add(l));
  EntExtents ext{}, ext2{};
  l.line.p2 = point{9, 0, 0};
  EXPECT_TRUE(ent_write(l, true, &ext, false, 0, &ext2));
  EXPECT_EQ(Copy(ext.max.x), 9.0);
  EXPECT_EQ(Copy(ext2.min.x), 9.0);
}

}  // namespace
}  // namespace krvn
