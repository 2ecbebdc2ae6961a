#include "display/entity_extent.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/layers.h"
#include "database/object_entities.h"
#include "database/poly_vertices.h"
#include "database/stored_entity.h"
#include "database/upcalls.h"
#include "display/display_hooks.h"
#include "display/entity_flags.h"
#include "geometry/constants.h"
#include "geometry/matrix.h"
#include "database/symbol_table.h"
#include "support/drawing_test.h"
#include "support/geometry_expect.h"

namespace krvn {
namespace {

using platform::Panel;
using test::P;
constexpr double kPi = 3.141592653589793;
constexpr double kTol = 1e-9;

// References count as loaded, so their stored extents are read.
class LoadedXrefs final : public FileHooks {
 public:
  bool XrefLoaded(const EntRecord& /*e*/) override { return true; }
};

class EntityExtentTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    layer = UseLayer().addr;
    defLayer = NewLayer().addr;
    InstallDisplayHooks();
    cubeDisplay = ClipCubeDisplay;
    cubeExtents = ClipCubeExtents;
  }
  void TearDown() override {
    ClipCubeDisplay = cubeDisplay;
    ClipCubeExtents = cubeExtents;
    SetFileHooks(nullptr);
    DrawingTest::TearDown();
  }

  static EntRecord Make(int32_t kind) {
    EntRecord e;
    ent_init(e, kind);
    return e;
  }
  static EntRecord Line(point a, point b) {
    EntRecord e = Make(kEntLine);
    e.line.p1 = a;
    e.line.p2 = b;
    return e;
  }
  SymRec Define(const std::string& name) {
    lgl_addr a;
    EXPECT_TRUE(sym_appendCur(a));
    SymRec r;
    sym_mustget(r, a);
    SetSymName(r, name);
    sym_update(r);
    return r;
  }
  void AddToDefinition(SymRec& d, EntRecord e) {
    sym_mustget(d, d.addr);
    lgl_addr first = d.entfirst, last = d.entlast, a;
    int32_t count = 0;
    ASSERT_TRUE(WriteNewEntity(&space, e, StateRec.props, defLayer, a, count, nullptr, nullptr, false, last, first,
                               true));
    d.entfirst = first;
    d.entlast = last;
    sym_update(d);
  }
  static EntRecord InstanceOf(const SymRec& d, const mat4& m) {
    EntRecord e = Make(kEntSymbol);
    e.sym.symname.set(SymName(d));
    e.sym.symaddr = d.addr;
    e.matrix = m;
    return e;
  }
  void AddPointAtr(EntRecord& e, const char* name, point p) {
    AtrRecord a;
    atr_init(a, kAtrPoint);
    SetAtrName(a, name);
    a.value.pntVal = p;
    ASSERT_TRUE(atr_link2ent(a, e));
  }
  void AddIntAtr(EntRecord& e, const char* name, int32_t v) {
    AtrRecord a;
    atr_init(a, kAtrInteger);
    SetAtrName(a, name);
    a.value.intVal = v;
    ASSERT_TRUE(atr_link2ent(a, e));
  }
  void Cube(point lo, point hi) {
    SetSvClipCubeOn(true);
    SetSvClipCubeMin(lo);
    SetSvClipCubeMax(hi);
  }

  lgl_addr layer, defLayer;
  bool cubeDisplay = true, cubeExtents = true;
};

TEST_F(EntityExtentTest, ArcBoxWidensToTheAxisDirectionsTheArcPasses) {
  point min, max;
  arc_box(P(5, 5, 0), min, max, kPi, kPi / 2, 10);
  EXPECT_POINT_NEAR(min, P(-5, 5, 0), kTol);
  EXPECT_POINT_NEAR(max, P(5, 15, 0), kTol);
  arc_box(P(0, 0, 0), min, max, kPi / 2, 0, 10);
  EXPECT_POINT_NEAR(min, P(0, 0, 0), kTol);
  EXPECT_POINT_NEAR(max, P(10, 10, 0), kTol);
  // Across the top: the top point (0, 10) is inside, the sides are not.
  arc_box(P(0, 0, 0), min, max, 3 * kPi / 4, kPi / 4, 10);
  EXPECT_NEAR(max.y, 10, kTol);
  EXPECT_NEAR(min.x, -10 * std::sqrt(0.5), kTol);
  EXPECT_NEAR(max.x, 10 * std::sqrt(0.5), kTol);
  // Through angle 0 from the fourth quadrant.
  arc_box(P(0, 0, 0), min, max, kPi / 4, -kPi / 4, 2);
  EXPECT_NEAR(max.x, 2, kTol);
}

TEST_F(EntityExtentTest, KindsAndInstances) {
  struct Case {
    const char* name;
    EntRecord e;
    bool ok;
    point min, max;
    double tol;
  };
  std::vector<Case> cases;
  cases.push_back({"line", Line(P(4, 1, 2), P(-1, 3, 0)), true, P(-1, 1, 0), P(4, 3, 2), kTol});
  {
    EntRecord e = Make(kEntArc);
    e.circle.centre = {5, 5, 0};
    e.circle.radius = 10;
    e.circle.startang = kPi / 2;
    e.circle.endang = kPi;
    e.circle.z1 = 7;
    e.circle.z2 = 2;
    cases.push_back({"arc with heights", e, true, P(-5, 5, 2), P(5, 15, 7), kTol});
    e.kind = kEntCircle;
    cases.push_back({"circle with heights", e, true, P(-5, -5, 2), P(15, 15, 7), kTol});
  }
  {
    EntRecord e = Make(kEntPoint);
    e.marker.p1 = {3, 4, 5};
    cases.push_back({"point", e, true, P(2, 3, 5), P(4, 5, 5), kTol});
  }
  {
    // A half-circle bulge below the chord (0,0)-(10,0), closed: tessellated.
    lgl_addr first, last;
    setnil(first);
    setnil(last);
    PvertRecord v;
    polyvert_init(v);
    v.pnt = {0, 0, 0};
    v.bulge = 1.0;
    v.shape = kPvertArc;
    EXPECT_TRUE(polyvert_add(v, first, last));
    polyvert_init(v);
    v.pnt = {10, 0, 0};
    EXPECT_TRUE(polyvert_add(v, first, last));
    EntRecord e = Make(kEntPolyline);
    e.pline.vfirst = first;
    e.pline.vlast = last;
    e.pline.closed = 1;
    cases.push_back({"polyline with an arc", e, true, P(0, -5, 0), P(10, 0, 0), 0.05});
  }
  {
    SymRec def = Define("PART");
    AddToDefinition(def, Line(P(0, 0, 0), P(2, 1, 0)));
    AddToDefinition(def, Line(P(1, -1, 0), P(1, 0, 3)));
    mat4 m;
    setscale(m, 2, 2, 2);
    catrotate(m, kPi / 2, 2);
    cattran(m, 10, 20, 0);
    // (x, y) -> (10 - 2y, 20 + 2x); z doubled.
    cases.push_back({"instance scaled and rotated", InstanceOf(def, m), true, P(8, 20, 0), P(12, 24, 6), kTol});

    EntRecord clipped = InstanceOf(def, m);
    AddEntity(clipped, layer);
    AddIntAtr(clipped, "KV-XCLIP_ON", 1);
    AddPointAtr(clipped, "KV-XCLIP_MIN", P(9, 21, -1));
    AddPointAtr(clipped, "KV-XCLIP_MAX", P(30, 30, 1));
    ent_update(clipped);
    cases.push_back({"instance cut to its clip box", clipped, true, P(9, 21, 0), P(12, 24, 1), kTol});
  }
  {
    EntRecord x = Make(kEntXRef);
    mat4 m;
    settran(m, 100, 0, 0);
    x.matrix = m;
    AddEntity(x, layer);
    AddIntAtr(x, "XREF-LAYER", 0);
    AddPointAtr(x, "XREF-MIN", P(1, 2, 3));
    AddPointAtr(x, "XREF-MAX", P(4, 5, 6));
    ent_update(x);
    cases.push_back({"external reference with stored extents", x, true, P(101, 2, 3), P(104, 5, 6), kTol});
  }

  LoadedXrefs xrefs;
  SetFileHooks(&xrefs);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    point min{7, 7, 7}, max{-7, -7, -7};
    EXPECT_EQ(ent_extent(c.e, min, max, false), c.ok);
    EXPECT_POINT_NEAR(min, c.min, c.tol);
    EXPECT_POINT_NEAR(max, c.max, c.tol);
  }
}

TEST_F(EntityExtentTest, TextIsMeasuredAsDrawn) {
  EntRecord t = Make(kEntText);
  t.text.p1 = {100, 50, 0};
  t.text.size = 10;
  t.text.angle = 0;
  t.text.text.set("ABC");
  t.text.halign = 0;
  t.text.valign = 1;
  point min, max;
  ASSERT_TRUE(ent_extent(t, min, max, false));
  // The characters lie in their text box, which starts at the insertion
  // point and is one text height high.
  point blo, bhi;
  ASSERT_TRUE(ent_extent_record(t, blo, bhi, false));
  EXPECT_GE(min.x, blo.x - 1e-6);
  EXPECT_LE(max.x, bhi.x + 1e-6);
  EXPECT_GE(min.y, 50 - 1e-6);
  EXPECT_LE(max.y, 60 + 1e-6);
  EXPECT_GT(max.x - min.x, 10.0);
  EXPECT_GT(max.y - min.y, 5.0);
}

TEST_F(EntityExtentTest, EntitiesWithoutExtent) {
  const point lo0{1, 2, 3}, hi0{4, 5, 6};
  point min = lo0, max = hi0;
  // A construction line leaves the caller's box as it was.
  EntRecord cl = Make(kEntConstLine);
  cl.line.p2 = {10, 10, 0};
  EXPECT_FALSE(ent_extent(cl, min, max, false));
  EXPECT_POINT_NEAR(min, lo0, 0);
  EXPECT_POINT_NEAR(max, hi0, 0);

  // Damaged records: a coordinate that is not a number, a point count past
  // the list.
  EntRecord bad = Line(P(0, 0, 0), P(std::nan(""), 0, 0));
  EXPECT_FALSE(ent_extent(bad, min, max, false));
  EXPECT_POINT_NEAR(min, lo0, 0);
  EntRecord curve = Make(kEntBezier);
  curve.curve.npts = 1000000;
  for (int i = 0; i < kCurveMaxPoints; ++i) curve.curve.pts[i] = point{double(i), 1, 0};
  ASSERT_TRUE(ent_extent(curve, min, max, false));
  EXPECT_POINT_NEAR(max, P(kCurveMaxPoints - 1, 1, 0), kTol);
  curve.curve.npts = -5;
  EXPECT_FALSE(ent_extent(curve, min, max, false));
}

// The reference loader as the extents meet it: references are loaded, and
// refreshing an instance's stored extents stores the referenced drawing's
// new maximum.
class RefreshingXrefs final : public FileHooks {
 public:
  bool XrefLoaded(const EntRecord& /*e*/) override { return true; }
  void XrefExtentsUpdate(const EntRecord& e, bool /*flag*/) override {
    ++refreshes;
    AtrRecord a;
    if (!atr_find(e.atrfirst, "XREF-MAX", a)) return;
    a.value.pntVal = newMax;
    atr_update(a);
  }
  int refreshes = 0;
  point newMax{40, 50, 60};
};

TEST_F(EntityExtentTest, DisplayedAndDrawingExtentsRefreshTheStoredReferenceExtents) {
  EntRecord x = Make(kEntXRef);
  AddEntity(x, layer);
  AddIntAtr(x, "XREF-LAYER", 0);
  AddPointAtr(x, "XREF-MIN", P(1, 2, 3));
  AddPointAtr(x, "XREF-MAX", P(4, 5, 6));
  ent_update(x);
  RefreshingXrefs xrefs;
  SetFileHooks(&xrefs);
  point min, max;
  // The entity alone reads what is stored.
  ASSERT_TRUE(ent_extent_calc(x, min, max, kExtentPlain, false));
  EXPECT_EQ(xrefs.refreshes, 0);
  EXPECT_POINT_NEAR(max, P(4, 5, 6), kTol);
  ASSERT_TRUE(ent_extent_calc(x, min, max, kExtentDisplay, false));
  EXPECT_EQ(xrefs.refreshes, 1);
  EXPECT_POINT_NEAR(max, P(40, 50, 60), kTol);
  xrefs.newMax = P(7, 8, 9);
  ASSERT_TRUE(ent_extent_calc(x, min, max, kExtentDrawing, false));
  EXPECT_EQ(xrefs.refreshes, 2);
  EXPECT_POINT_NEAR(max, P(7, 8, 9), kTol);
}

// A door or window object that cannot be turned into plain entities.
class Unconvertible final : public TKVEntityObj {
 public:
  using TKVEntityObj::TKVEntityObj;
  bool CanConvert() override { return false; }
};

TEST_F(EntityExtentTest, DoorsAndWindowsCountOnlyWhileTheyCanBeConverted) {
  for (int32_t kind : {kEntDoor, kEntWindow}) {
    SCOPED_TRACE(kind);
    EntRecord e = Make(kind);
    e.space = AddrSpaceIdOf(&space);
    // A convertible object measures what it draws: the plain object's box.
    TKVEntityObj convertible(&e, kind);
    EntObjectPart part = e.obj;
    part.obj = convertible.Id();
    e.obj = part;
    point min, max;
    ASSERT_TRUE(ent_extent(e, min, max, false));
    EXPECT_NEAR(max.x - min.x, 384, kTol);

    Unconvertible fixed(&e, kind);
    part.obj = fixed.Id();
    e.obj = part;
    EXPECT_FALSE(ent_extent(e, min, max, false));
    EXPECT_GT(min.x, max.x);  // the empty box
  }
}

TEST_F(EntityExtentTest, ASymbolThatHoldsItselfStopsWithAnError) {
  SymRec outer = Define("OUTER");
  SymRec inner = Define("INNER");
  AddToDefinition(outer, Line(P(0, 0, 0), P(1, 1, 0)));
  mat4 ident;
  setident(ident);
  AddToDefinition(outer, InstanceOf(inner, ident));
  AddToDefinition(inner, Line(P(5, 5, 0), P(6, 6, 0)));
  AddToDefinition(inner, InstanceOf(outer, ident));

  point min, max;
  bool found = false;
  sym_extent(InstanceOf(outer, ident), min, max, found, false);
  ASSERT_TRUE(found);
  // Everything up to the loop counts.
  EXPECT_POINT_NEAR(min, P(0, 0, 0), kTol);
  EXPECT_POINT_NEAR(max, P(6, 6, 0), kTol);
  EXPECT_EQ(sink.numbers(Panel::Error), std::vector<int>{kMsgSymbolHoldsItself});

  // A definition holding an instance of itself directly, through the
  // exported form; the program goes on.
  SymRec self = Define("SELF");
  AddToDefinition(self, Line(P(0, 0, 0), P(2, 2, 0)));
  AddToDefinition(self, InstanceOf(self, ident));
  ASSERT_TRUE(ent_extent(InstanceOf(self, ident), min, max, false));
  EXPECT_POINT_NEAR(max, P(2, 2, 0), kTol);
  EXPECT_EQ(sink.numbers(Panel::Error).size(), 2u);
}

TEST_F(EntityExtentTest, ClipCubeCutsTheBoxByMode) {
  Cube(P(0, 0, 0), P(10, 10, 10));
  ClipCubeDisplay = true;
  ClipCubeExtents = true;
  const EntRecord outside = Line(P(20, 20, 0), P(30, 30, 0));
  point min, max;
  ASSERT_TRUE(ent_extent_calc(outside, min, max, kExtentPlain, false));
  EXPECT_POINT_NEAR(max, P(30, 30, 0), kTol);
  ASSERT_TRUE(ent_extent_calc(outside, min, max, kExtentCubeCut, false));
  EXPECT_TRUE(min.x > max.x && min.y > max.y);  // empty
  for (int32_t mode : {kExtentDisplay, kExtentDrawing}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(ent_extent_calc(outside, min, max, mode, false));
    EXPECT_POINT_NEAR(min, P(0, 0, 0), kTol);
    EXPECT_POINT_NEAR(max, P(10, 10, 10), kTol);
  }
  ClipCubeDisplay = false;
  ASSERT_TRUE(ent_extent_calc(outside, min, max, kExtentDisplay, false));
  EXPECT_TRUE(min.x > max.x);

  // A line crossing the cube is cut to it.
  const EntRecord crossing = Line(P(-5, -5, 2), P(5, 5, 4));
  ASSERT_TRUE(ent_extent_calc(crossing, min, max, kExtentCubeCut, false));
  EXPECT_POINT_NEAR(min, P(0, 0, 2), kTol);
  EXPECT_POINT_NEAR(max, P(5, 5, 4), kTol);
  // A cube that ignores z gives its plan box; z stays the entity's.
  Sv.SetFlag(1073, true);
  ClipCubeExtents = false;
  ASSERT_TRUE(ent_extent_calc(crossing, min, max, kExtentDrawing, false));
  EXPECT_POINT_NEAR(min, P(0, 0, 2), kTol);
  EXPECT_POINT_NEAR(max, P(10, 10, 4), kTol);
  Sv.SetFlag(1073, false);

  // An exempt entity is not cut.
  EntRecord exempt = outside;
  exempt.optbytes[6] = 1;
  ASSERT_TRUE(ent_extent_calc(exempt, min, max, kExtentCubeCut, false));
  EXPECT_POINT_NEAR(max, P(30, 30, 0), kTol);
}

TEST_F(EntityExtentTest, PaperSpaceEntitiesAreMeasuredOnlyWhenForced) {
  EntRecord e = Line(P(1, 1, 0), P(2, 3, 0));
  AddEntity(e, layer);
  AddIntAtr(e, "PSPC_ENT", 0);
  ent_update(e);
  SetPaperSpaceMarking(true);
  const point lo0{-9, -9, -9}, hi0{9, 9, 9};
  point min = lo0, max = hi0;
  EXPECT_FALSE(ent_extent_calc(e, min, max, kExtentPlain, false));
  EXPECT_TRUE(ent_extent(e, min, max, false));
  EXPECT_POINT_NEAR(min, lo0, 0);
  EXPECT_POINT_NEAR(max, hi0, 0);
  ASSERT_TRUE(ent_extent(e, min, max, true));
  EXPECT_POINT_NEAR(max, P(2, 3, 0), kTol);
  SetPaperSpaceMarking(false);
}

// The drawing's extents, kept by the database, measure instances through
// the display: the instance counts with its definition's contents.
TEST_F(EntityExtentTest, DrawingExtentsMeasureInstancesThroughTheDisplay) {
  SymRec def = Define("PART");
  AddToDefinition(def, Line(P(0, 0, 0), P(4, 2, 0)));
  mat4 m;
  settran(m, 10, 10, 0);
  EntRecord inst = InstanceOf(def, m);
  AddEntity(inst, layer);
  point min, max, centre;
  dwg_extents(min, max, centre, true);
  EXPECT_POINT_NEAR(min, P(10, 10, 0), kTol);
  EXPECT_POINT_NEAR(max, P(14, 12, 0), kTol);
}

}  // namespace
}  // namespace krvn
