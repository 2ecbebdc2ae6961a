#include "database/entity_init.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <vector>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "database/address_space.h"
#include "database/entity_record.h"
#include "geometry/constants.h"
#include "support/krvn_test.h"

namespace krvn {
namespace {

class EntityInitTest : public test::KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    entprops_init(StateRec.props);
  }
};

bool IsNil(lgl_addr a) { return a.page == -1 && a.offset == 0; }

bool IsDefaultTtf(TTFFillRec t) {
  return t.flag1 == 0 && t.flag2 == 1 && t.fillColor == -1 && t.outlineColor == -1;
}

// The bytes of the kind part that differ from zero.
size_t NonZeroKindBytes(const EntRecord& e) {
  size_t n = 0;
  for (uint8_t b : e.kindbytes) n += b != 0;
  return n;
}

// Every kind's own defaults, and nothing else in its part.
TEST_F(EntityInitTest, KindDefaultsTable) {
  struct Case {
    int32_t kind;
    std::function<void(const EntRecord&)> check;
  };
  const std::vector<Case> cases = {
      {kEntCircle, [](const EntRecord& e) { EXPECT_EQ(Copy(e.circle.endang), twopi); EXPECT_EQ(Copy(e.circle.radius), 0.0); }},
      {kEntArc, [](const EntRecord& e) { EXPECT_EQ(Copy(e.circle.endang), twopi); }},
      {kEntBezier, [](const EntRecord& e) { EXPECT_EQ(Copy(e.curve.order), 4); EXPECT_EQ(Copy(e.curve.npts), 0); }},
      {kEntBSpline, [](const EntRecord& e) { EXPECT_EQ(Copy(e.curve.order), 4); }},
      {kEntPoint, [](const EntRecord& e) { EXPECT_EQ(Copy(e.marker.style), 1); EXPECT_EQ(Copy(e.marker.param), 1); }},
      {kEntEllipse, [](const EntRecord& e) { EXPECT_EQ(Copy(e.ellipse.endang), twopi); }},
      {kEntText,
       [](const EntRecord& e) {
         EXPECT_EQ(e.text.text.str(), "");
         EXPECT_EQ(Copy(e.text.valign), 1);
         EXPECT_EQ(Copy(e.text.halign), 0);
         EXPECT_EQ(Copy(e.text.knockout), 0);
         EXPECT_EQ(Copy(e.text.aspect), 1.0);
         EXPECT_EQ(e.text.font.str(), "romans");
         EXPECT_TRUE(IsDefaultTtf(e.text.ttf));
         EXPECT_EQ(Copy(e.text.fontkind), 0);
         EXPECT_EQ(Copy(e.text.size), 0.0);
       }},
      {kEntSymbol,
       [](const EntRecord& e) {
         EXPECT_TRUE(IsNil(e.sym.symaddr) && IsNil(e.sym.nameblob) && IsNil(e.sym.symdata));
         EXPECT_EQ(e.sym.symname.str(), "");
         EXPECT_EQ(Copy(e.sym.symopt1), 1);
         EXPECT_EQ(Copy(e.sym.symopt2), 0);
       }},
      {kEntXRef,
       [](const EntRecord& e) {
         EXPECT_TRUE(IsNil(e.xref.pathblob));
         EXPECT_EQ(Copy(e.dispflags), 1);
         EXPECT_EQ(Copy(e.xref.xrefopt1), 0);
         EXPECT_EQ(Copy(e.xref.xrefopt2), 1);
         EXPECT_EQ(Copy(e.xref.xrefopt3), 1);
       }},
      {kEntArc3D,
       [](const EntRecord& e) {
         EXPECT_EQ(Copy(e.arc3d.radius), 1.0);
         EXPECT_EQ(Copy(e.arc3d.endang), twopi);
         EXPECT_EQ(Copy(e.arc3d.divs), 36);
       }},
      {kEntAtrText,
       [](const EntRecord& e) {
         EXPECT_EQ(Copy(e.atext.valign), 1);
         EXPECT_EQ(Copy(e.atext.aspect), 1.0);
         EXPECT_EQ(e.atext.font.str(), "romans");
         EXPECT_TRUE(IsDefaultTtf(e.atext.ttf));
         EXPECT_TRUE(IsNil(e.atext.atown) && IsNil(e.atext.atblob2) && IsNil(e.atext.atshared));
         EXPECT_TRUE(IsNil(e.atext.linkaddr));
       }},
      {kEntCylinder,
       [](const EntRecord& e) {
         EXPECT_EQ(Copy(e.cyl.radius), 1.0);
         EXPECT_EQ(Copy(e.cyl.endang), twopi);
         EXPECT_EQ(Copy(e.cyl.divs), 36);
         EXPECT_EQ(Copy(e.cyl.height), 0.0);
       }},
      {kEntCone, [](const EntRecord& e) { EXPECT_EQ(Copy(e.cone.radius), 1.0); EXPECT_EQ(Copy(e.cone.endang), twopi); EXPECT_EQ(Copy(e.cone.divs), 36); }},
      {kEntSpline, [](const EntRecord& e) { EXPECT_EQ(Copy(e.spline.divs), 10); EXPECT_EQ(Copy(e.spline.tension), 1.0); }},
      {kEntTorus,
       [](const EntRecord& e) {
         EXPECT_EQ(Copy(e.torus.radius1), 1.0);
         EXPECT_EQ(Copy(e.torus.radius2), 1.0);
         EXPECT_EQ(Copy(e.torus.endang1), twopi);
         EXPECT_EQ(Copy(e.torus.endang2), twopi);
         EXPECT_EQ(Copy(e.torus.divs1), 36);
         EXPECT_EQ(Copy(e.torus.divs2), 36);
       }},
      {kEntSphere,
       [](const EntRecord& e) {
         EXPECT_EQ(Copy(e.sphere.radius), 1.0);
         EXPECT_EQ(Copy(e.sphere.startang1), 0.0);
         EXPECT_DOUBLE_EQ(Copy(e.sphere.startang2), 1.5 * pi);
         EXPECT_EQ(Copy(e.sphere.endang1), twopi);
         EXPECT_DOUBLE_EQ(Copy(e.sphere.endang2), 2.5 * pi);
         EXPECT_EQ(Copy(e.sphere.divs1), 36);
         EXPECT_EQ(Copy(e.sphere.divs2), 36);
       }},
      {kEntPatch, [](const EntRecord& e) { EXPECT_EQ(Copy(e.patch.udivs), 4); EXPECT_EQ(Copy(e.patch.vdivs), 4); }},
      {kEntTruncCone,
       [](const EntRecord& e) {
         EXPECT_EQ(Copy(e.tcone.radius1), 1.0);
         EXPECT_EQ(Copy(e.tcone.radius2), 1.0);
         EXPECT_EQ(Copy(e.tcone.endang), twopi);
         EXPECT_EQ(Copy(e.tcone.divs), 36);
       }},
      {kEntPolyline,
       [](const EntRecord& e) {
         EXPECT_TRUE(IsNil(e.pline.vfirst) && IsNil(e.pline.vlast));
         EXPECT_TRUE(IsNil(e.pline.voidfirst) && IsNil(e.pline.voidlast));
       }},
      {kEntRevolution,
       [](const EntRecord& e) {
         EXPECT_TRUE(IsNil(e.rev.vfirst) && IsNil(e.rev.vlast));
         EXPECT_EQ(Copy(e.rev.divs1), 36);
         EXPECT_EQ(Copy(e.rev.divs2), 36);
       }},
      {kEntConstLine, [](const EntRecord& e) { EXPECT_EQ(Copy(e.dispflags), 1); EXPECT_EQ(Copy(e.aux2), 1); }},
      {kEntWall, [](const EntRecord& e) { EXPECT_EQ(Copy(e.obj.obj), 0u); EXPECT_TRUE(IsNil(e.obj.objblob)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EntRecord e;
    ent_init(e, c.kind);
    EXPECT_EQ(Copy(e.kind), c.kind);
    c.check(e);
  }
}

TEST_F(EntityInitTest, PolygonKindsGetFlagsAndSlabMark) {
  for (int32_t kind : {kEntPolygon, kEntSlab, kEntVoid}) {
    SCOPED_TRACE(kind);
    EntRecord e;
    ent_init(e, kind);
    EXPECT_EQ(Copy(e.poly.isslab), kind == kEntSlab ? 1 : 0);
    EXPECT_EQ(Copy(e.poly.closed), 1);
    EXPECT_TRUE(IsNil(e.poly.voidfirst) && IsNil(e.poly.voidlast));
    for (int i = 0; i < kPolyMaxVerts; ++i) ASSERT_EQ(Copy(e.poly.edgeflags[i]), 1) << i;
    EXPECT_EQ(Copy(e.poly.nverts), 0);
  }
}

// Kinds without defaults of their own, and numbers that are no kind, get
// the common part only.
TEST_F(EntityInitTest, KindsWithoutDefaultsGetTheCommonPartOnly) {
  EntRecord line;
  ent_init(line, kEntLine);
  for (int32_t kind : std::initializer_list<int32_t>{kEntLine, kEntLine3D, kEntBox, kEntUnused29, 46, 255, 0}) {
    SCOPED_TRACE(kind);
    EntRecord e;
    ent_init(e, kind);
    EXPECT_EQ(Copy(e.kind), kind);
    EXPECT_EQ(NonZeroKindBytes(e), 0u);
    e.kind = kEntLine;
    EXPECT_EQ(std::memcmp(&e, &line, sizeof e), 0);
  }
}

// The kind is one byte: 256 + 44 must not become a window object.
TEST_F(EntityInitTest, NumbersBeyondAByteGiveNoKind) {
  for (int32_t kind : {300, 256, -1}) {
    EntRecord e;
    ent_init(e, kind);
    EXPECT_EQ(Copy(e.kind), 0) << kind;
    EXPECT_EQ(NonZeroKindBytes(e), 0u) << kind;
  }
}

TEST_F(EntityInitTest, CommonPartFromCurrentProperties) {
  EntRecord a;
  ent_init(a, kEntCircle);
  StateRec.props.color = 1003;
  StateRec.props.ltype = 4;
  StateRec.props.pen = 2;
  StateRec.props.options = 7;
  EntRecord b;
  ent_init(b, kEntCircle);
  EXPECT_EQ(Copy(a.color), 1);
  EXPECT_EQ(Copy(b.color), 1003);
  EXPECT_EQ(Copy(b.ltype), 4);
  EXPECT_EQ(Copy(b.pen), 2);
  EXPECT_EQ(Copy(b.options), 0);
  EXPECT_EQ(Copy(b.spacing), 384.0);
  EXPECT_EQ(Copy(b.factor), 8.0);
  EXPECT_TRUE(IsNil(b.addr) && IsNil(b.next) && IsNil(b.prev) && IsNil(b.layer));
  EXPECT_TRUE(IsNil(b.atrfirst) && IsNil(b.atrlast));
  const mat4 m = b.matrix;
  EXPECT_EQ(std::memcmp(&m, &identmat, sizeof m), 0);
}

TEST_F(EntityInitTest, RecordBelongsToTheGivenOrActiveSpace) {
  TKVAddrSpace space;
  addrSpcInit(&space, "entity-init");
  TKVAddrSpace other;
  addrSpcInit(&other, "other");
  SetActiveAddrSpace(&space);
  EntRecord e;
  ent_init(e, kEntLine);
  EXPECT_NE(Copy(e.space), 0u);
  EXPECT_EQ(Copy(e.space), AddrSpaceIdOf(&space));
  EntInitIn(&other, e, kEntLine, 0);
  EXPECT_EQ(Copy(e.space), AddrSpaceIdOf(&other));
  EXPECT_NE(Copy(e.space), AddrSpaceIdOf(&space));
  SetActiveAddrSpace(nullptr);
  addrSpcClose(&space, false, false);
  addrSpcClose(&other, false, false);
}

TEST_F(EntityInitTest, ObjectEntityCarriesTheGivenObject) {
  EntRecord e;
  EntInitDefault(e, kEntDoor, 42u);
  EXPECT_EQ(Copy(e.obj.obj), 42u);
  EXPECT_TRUE(IsNil(e.obj.objblob));
  EntInitDefault(e, kEntBox, 42u);  // not an object kind: the object is ignored
  EXPECT_EQ(NonZeroKindBytes(e), 0u);
}

TEST_F(EntityInitTest, DimensionTakesDrawingSettings) {
  Savevar.Set<int32_t>(1795, 17);
  Savevar.Set<uint8_t>(1799, 1);
  Savevar.Set<uint8_t>(1800, 0);
  Savevar.Set<double>(1801, 2.5);
  Savevar.Set<uint8_t>(1809, 1);
  Savevar.Set<int32_t>(1810, -3);
  EntRecord e;
  ent_init(e, kEntDimension);
  EXPECT_EQ(Copy(e.dim.dimint2), 17);
  EXPECT_EQ(Copy(e.dim.dimflag4), 1);
  EXPECT_EQ(Copy(e.dim.dimflag5), 0);
  EXPECT_EQ(Copy(e.dim.dimreal), 2.5);
  EXPECT_EQ(Copy(e.dim.dimflag6), 1);
  EXPECT_EQ(Copy(e.dim.dimint3), -3);
  EXPECT_EQ(e.dim.dimfont.str(), "romans");
  EXPECT_TRUE(IsDefaultTtf(e.dim.ttf));
  EXPECT_EQ(Copy(e.dim.fontkind), 0);
  EXPECT_EQ(Copy(e.dim.nextra), 0);
}

TEST_F(EntityInitTest, NewTextsTakeTheCurrentDefaultFont) {
  SetDefaultVectorFontName("simplex");
  EntRecord e;
  ent_init(e, kEntText);
  EXPECT_EQ(e.text.font.str(), "simplex");
  SetDefaultVectorFontName(std::string(90, 'f'));
  ent_init(e, kEntAtrText);
  EXPECT_EQ(e.atext.font.str(), std::string(80, 'f'));
  ResetGlobalState();
  EXPECT_EQ(DefaultVectorFontName(), "romans");
}

TEST_F(EntityInitTest, ClearZeroesEverything) {
  EntRecord e;
  ent_init(e, kEntSphere);
  ent_clear(e);
  const auto* b = reinterpret_cast<const uint8_t*>(&e);
  for (size_t i = 0; i < sizeof e; ++i) ASSERT_EQ(b[i], 0) << i;
}

}  // namespace
}  // namespace krvn
