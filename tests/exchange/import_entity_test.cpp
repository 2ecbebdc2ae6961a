#include "exchange/dwg/import_entity.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database/attributes.h"
#include "database/blocks.h"
#include "database/object_entities.h"
#include "text/paragraph/para_text.h"
#include "database/entity_store.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "exchange/dwg/dxf_options.h"
#include "exchange/dwg/dxf_reader.h"
#include "database/symbol_table.h"
#include "platform/paths.h"
#include "platform/input_pump.h"
#include "platform/virtual_keys.h"
#include "core/key_queue.h"
#include "display/entity_flags.h"
#include "core/drawing_state.h"
#include "core/settings.h"
#include "style_tables/colours/palette_files.h"
#include "style_tables/fills/fill_attributes.h"
#include "display/hatch_patterns.h"
#include "display/hatch_records.h"
#include "support/drawing_test.h"

namespace krvn::dxf {
namespace {

constexpr double kPi = 3.141592653589793;

point PolyVertex(const EntRecord& e, int i) {
  point p;
  std::memcpy(&p, reinterpret_cast<const uint8_t*>(&e) + offsetof(EntRecord, poly.verts) + sizeof(point) * i,
              sizeof p);
  return p;
}

void ExpectPoint(point p, double x, double y, double z, double tol = 1e-9) {
  EXPECT_NEAR(p.x, x, tol);
  EXPECT_NEAR(p.y, y, tol);
  EXPECT_NEAR(p.z, z, tol);
}

class ImportEntityTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    UseDefaultProps();
    layer = UseLayer();
    // The shipped palette, whose first colours are those of the format.
    writeDrawingDefaults();
    ASSERT_TRUE(PaletteLoad("KORVANE.pal", false, false, false, true));
    DxfColorMapLoad(true, false);
    platform::ClearPendingInput();
    DxfImportBegin();
  }
  void TearDown() override {
    DxfImportEnd();
    platform::ClearPendingInput();
    DrawingTest::TearDown();
  }

  // The small harness in place of the import driver: every record of the
  // model space, in the order the reader delivers them, onto one layer.
  std::vector<EntRecord> ImportFile(const std::string& name) {
    DxfDrawing d;
    const DxfError err = DxfReadFile(std::string(KRVN_TEST_FIXTURES_DIR) + "/dxf/" + name, d);
    EXPECT_FALSE(err) << DxfErrorText(err);
    for (const DxfEntity& r : d.modelSpace) EXPECT_TRUE(Import(r));
    return test::StoredEntities();
  }
  bool Import(const DxfEntity& r) { return ImportEntity(r, layer.addr, 1, 0, false, true, 1.0); }
  std::vector<EntRecord> ImportOne(const DxfEntity& r) {
    EXPECT_TRUE(Import(r));
    return test::StoredEntities();
  }

  bool Attr(const EntRecord& e, const std::string& name, AtrRecord& a) {
    return atr_findin(&space, e.atrfirst, name, a);
  }
  int32_t IntAttr(const EntRecord& e, const std::string& name) {
    AtrRecord a;
    return Attr(e, name, a) ? a.value.intVal : -12345;
  }
  std::vector<PvertRecord> Vertices(const EntRecord& e) { return polyvert_readchain(&space, e.pline.vfirst); }

  LyrRecord layer;
};

DxfEntity Record(int16_t kind) {
  DxfEntity r;
  r.kind = kind;
  r.colour = 3;
  r.layer = "0";
  return r;
}

TEST_F(ImportEntityTest, R12FileGivesItsEntitiesInOrder) {
  const std::vector<EntRecord> all = ImportFile("r12_kinds.dxf");
  // LINE, POINT, CIRCLE, ARC, TEXT, two SOLID triangles, 3DFACE, the
  // INSERT's instance of DOOR (its ATTRIB is the instance's value), the
  // polyline, then the 3 x 4 mesh's 2 x 3 cells of two triangles each.
  ASSERT_EQ(all.size(), 22u);
  const std::vector<int> kinds = {1, 5, 2, 4, 7, 14, 14, 14, 11, 25};
  for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(all[i].kind, kinds[i]) << i;
  for (size_t i = kinds.size(); i < all.size(); ++i) EXPECT_EQ(all[i].kind, kEntPolygon) << i;

  // LINE (0, 0, 5)-(10, 0, 5), thickness 2: a 2D line of base 5, height 7.
  EXPECT_DOUBLE_EQ(all[0].line.p1.z, 5.0);
  EXPECT_DOUBLE_EQ(all[0].line.p2.z, 7.0);
  EXPECT_DOUBLE_EQ(all[0].line.p2.x, 10.0);
  EXPECT_NE(+all[0].pen, 1);  // no dot

  // The point's colour 1 through the identity map.
  EXPECT_EQ(+all[1].color, 1);
  ExpectPoint(all[1].marker.p1, 4, 5, 6);

  EXPECT_DOUBLE_EQ(all[2].circle.radius, 2.5);

  // ARC 90..180 degrees about -Z is the arc 0..90 degrees seen from above.
  EXPECT_NEAR(all[3].circle.startang, 0.0, 1e-9);
  EXPECT_NEAR(all[3].circle.endang, kPi / 2, 1e-9);

  // "^I" is a tab.
  EXPECT_EQ(all[4].text.text.str(), "Plan \t A");
  EXPECT_NEAR(all[4].text.angle, kPi / 6, 1e-9);

  // A level SOLID: two filled triangles, the inner edge hidden.
  AtrRecord fill;
  EXPECT_TRUE(FindFillAttribute(all[5], fill));
  EXPECT_TRUE(FindFillAttribute(all[6], fill));
  EXPECT_EQ(+all[5].poly.edgeflags[1], 0);

  // 3DFACE invisible edges 1 and 3.
  EXPECT_EQ(+all[7].poly.nverts, 4);
  EXPECT_EQ(+all[7].poly.edgeflags[0], 0);
  EXPECT_EQ(+all[7].poly.edgeflags[1], 1);
  EXPECT_EQ(+all[7].poly.edgeflags[2], 0);
  EXPECT_EQ(+all[7].poly.edgeflags[3], 1);

  EXPECT_EQ(all[8].sym.symname.str(), "DOOR");

  // The closed 2D polyline: three vertices, the first an arc, at elevation.
  EXPECT_EQ(+all[9].pline.closed, 1);
  EXPECT_DOUBLE_EQ(all[9].pline.z1, 1.5);
  const std::vector<PvertRecord> v = Vertices(all[9]);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(+v[0].shape, kPvertArc);
  EXPECT_DOUBLE_EQ(v[0].bulge, 1.0);
  EXPECT_EQ(+v[1].shape, kPvertStraight);
}

TEST_F(ImportEntityTest, File2000GivesItsEntitiesAndKvAttributes) {
  const std::vector<EntRecord> all = ImportFile("v2000_kinds.dxf");
  std::vector<int> kinds;
  for (const EntRecord& e : all) kinds.push_back(e.kind);
  ASSERT_GE(all.size(), 5u);

  // LWPOLYLINE with per-vertex widths, in millimetres: the arc's end vertex
  // is not doubled.
  const EntRecord& lw = all[0];
  ASSERT_EQ(lw.kind, kEntPolyline);
  EXPECT_DOUBLE_EQ(lw.pline.z1, 20.0);
  EXPECT_EQ(Vertices(lw).size(), 3u);
  EXPECT_EQ(IntAttr(lw, "KV_Widthtype"), 2);
  AtrRecord w;
  ASSERT_TRUE(Attr(lw, "KV_Vert_1", w));
  EXPECT_NEAR(w.value.pntVal.x, 1.0, 1e-9);
  EXPECT_NEAR(w.value.pntVal.y, 2.0, 1e-9);

  // ELLIPSE: major radius 20, minor 10, half an ellipse.
  ASSERT_EQ(all[1].kind, kEntEllipse);
  EXPECT_NEAR(all[1].ellipse.xrad, 20.0, 1e-9);
  EXPECT_NEAR(all[1].ellipse.yrad, 10.0, 1e-9);

  // The planar rational SPLINE: one polyline of its samples, on the circle.
  ASSERT_EQ(all[2].kind, kEntPolyline);
  for (const PvertRecord& p : Vertices(all[2])) EXPECT_NEAR(std::hypot(p.pnt.x, p.pnt.y), 10.0, 1e-6);

  // MTEXT becomes one rich-text object holding the joined pieces.
  EXPECT_EQ(all[3].kind, kEntRtfText);
  EntRecord mtext;
  ASSERT_TRUE(ent_getin(mtext, &space, all[3].addr, true));
  const auto* rich = dynamic_cast<const TKVRTFText*>(ObjectFromId(mtext.obj.obj));
  ASSERT_NE(rich, nullptr);
  EXPECT_EQ(rich->GetText(), "First piece second piece last piece");

  // LEADER: an open polyline with its KV_ group.
  size_t i = 4;
  ASSERT_EQ(all[i].kind, kEntPolyline);
  EXPECT_EQ(+all[i].pline.closed, 0);
  EXPECT_EQ(IntAttr(all[i], "KV_AROHON"), 1);
  AtrRecord dir;
  ASSERT_TRUE(Attr(all[i], "KV_XDIR", dir));
  EXPECT_NEAR(dir.value.pntVal.x, 1.0, 1e-9);

  // HATCH: a polyline path and an edge path of a line and an arc, which
  // becomes a closed polyline too and so the first one's void.
  ASSERT_GT(all.size(), i + 1);
  EXPECT_EQ(all[i + 1].kind, kEntPolyline);
  EXPECT_FALSE(isnil(all[i + 1].pline.voidfirst));

  // MLINE of two elements over three vertices: four segments in 3D lines.
  int lines3d = 0;
  for (size_t k = i + 2; k < all.size(); ++k) lines3d += all[k].kind == kEntLine3D;
  EXPECT_EQ(lines3d, 4);
}

// ---- single records --------------------------------------------------------------------------

// The inline codes of a multi-line text reach the rich text whole: a
// font named by its path keeps its words (the path's "\\p" is no code), an
// escaped caret line feed is a paragraph break with no line feed left, and
// colour numbers with or without their ";" and true colours become the
// colour codes the rich text reads, by layer and by block the text's own;
// a stacked fraction keeps its value.
TEST_F(ImportEntityTest, MultiLineTextCodesReachTheRichTextWhole) {
  auto fixture = [](const char* name) {
    std::string bytes;
    EXPECT_EQ(platform::ReadWholeFile(fixturePath(std::string("repro/") + name), bytes), 0) << name;
    return bytes;
  };
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {fixture("mtext-font-named-by-path.txt"), "{\\FC:\\prog\\romans.shx;Wall} next"},
      {fixture("mtext-escaped-caret-line-feed.txt"), "a\\Pb"},
      {"one \\C1;red\\C3green", "one \\C1;red\\C3;green"},
      {"x\\c255;red\\c16711680;blue", "x\\C1;red\\C5;blue"},
      {"{\\C256;layer}\\C0block\\C;", "{\\C3;layer}\\C3;block"},
      {"{\\S1\\;2/3;} \\pxi-3;list", "{\\S1\\;2/3;} list"},
      // A stacked pair's caret is its separator (stacked without a bar),
      // no control character.
      {"AB \\S1^2; CD \\S+0.1^-0.2;", "AB \\S1^2; CD \\S+0.1^-0.2;"},
      {"\\S1\\;^J;", "\\S1\\;^J;"},
  };
  for (const auto& c : cases) {
    DxfEntity r = Record(kDxfMtext);
    r.height = 2.5;
    r.p[1] = {1, 0, 0};
    r.pieces = {c.in};
    const size_t before = test::StoredEntities().size();
    const std::vector<EntRecord> all = ImportOne(r);
    ASSERT_EQ(all.size(), before + 1) << c.in;
    const auto* rich = dynamic_cast<const TKVRTFText*>(ObjectFromId(all.back().obj.obj));
    ASSERT_NE(rich, nullptr) << c.in;
    EXPECT_EQ(rich->GetText(), c.out) << c.in;
    EXPECT_EQ(rich->GetText().find('\n'), std::string::npos) << c.in;
  }
}

TEST_F(ImportEntityTest, LinesAndPointsByThicknessAndLevel) {
  DxfEntity r = Record(kDxfLine);
  r.p[0] = {0, 0, 0};
  r.p[1] = {10, 0, 4};
  r.thickness = 2;
  std::vector<EntRecord> all = ImportOne(r);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].kind, kEntPolygon);
  EXPECT_EQ(+all[0].poly.nverts, 4);
  ExpectPoint(PolyVertex(all[0], 2), 10, 0, 6);
  EXPECT_EQ(IntAttr(all[0], "KV_LINE"), 1);

  r.thickness = 0;
  all = ImportOne(r);
  EXPECT_EQ(all.back().kind, kEntLine3D);

  // A zero-length line is a dot while "Treat Zero-Length Lines As Dots" holds.
  r.p[1] = r.p[0];
  all = ImportOne(r);
  EXPECT_EQ(all.back().kind, kEntLine);
  EXPECT_EQ(+all.back().pen, 1);

  DxfEntity p = Record(kDxfPoint);
  p.p[0] = {1, 2, 3};
  p.thickness = 5;
  all = ImportOne(p);
  EXPECT_EQ(all.back().kind, kEntLine3D);
  ExpectPoint(all.back().line.p2, 1, 2, 8);
  EXPECT_EQ(IntAttr(all.back(), "KV_POINT"), 1);
}

TEST_F(ImportEntityTest, ArcsAndCirclesByOcsClass) {
  DxfEntity a = Record(kDxfArc);
  a.radius = 1;
  a.startAngle = a.endAngle = 0.5;
  std::vector<EntRecord> all = ImportOne(a);
  EXPECT_NEAR(all.back().circle.endang - all.back().circle.startang, kPi / (180.0 * 3600.0), 1e-15);

  DxfEntity c = Record(kDxfCircle);
  c.p[0] = {2, 3, 0};
  c.radius = 4;
  c.normal = {0, 0, -1};
  all = ImportOne(c);
  EXPECT_EQ(all.back().kind, kEntCircle);
  EXPECT_DOUBLE_EQ(all.back().circle.radius, 4.0);
  ExpectPoint(all.back().circle.centre, -2, 3, 0);

  c.normal = {1, 0, 0};
  all = ImportOne(c);
  EXPECT_EQ(all.back().kind, kEntArc3D);
  EXPECT_EQ(+int32_t{all.back().arc3d.divs}, 36);

  c.thickness = 2;
  all = ImportOne(c);
  EXPECT_EQ(all.back().kind, kEntCylinder);
  EXPECT_DOUBLE_EQ(all.back().cyl.height, 2.0);
  EXPECT_EQ(IntAttr(all.back(), "KV_ARC"), 1);
}

// A point of an ellipse record at its parameter.
point EllipseAt(const EntRecord& e, double t) {
  const EntEllipse el = e.ellipse;
  const double x = el.xrad * std::cos(t), y = el.yrad * std::sin(t);
  return {el.centre.x + x * std::cos(el.rotang) - y * std::sin(el.rotang),
          el.centre.y + x * std::sin(el.rotang) + y * std::cos(el.rotang), 0};
}

TEST_F(ImportEntityTest, NormalsDownTheZAxisMirrorEllipsesAndPolylines) {
  DxfEntity el = Record(kDxfEllipse);
  el.p[0] = {1, 1, 0};
  el.p[1] = {2, 0, 0};
  el.ratio = 0.5;
  el.startAngle = 0;
  el.endAngle = kPi / 2;
  el.normal = {0, 0, -1};
  std::vector<EntRecord> all = ImportOne(el);
  ASSERT_EQ(all.back().kind, kEntEllipse);
  // The arc from (3, 1) to (1, 2) seen from below runs from (-1, 2) to (-3, 1).
  ExpectPoint(EllipseAt(all.back(), all.back().ellipse.startang), -1, 2, 0);
  ExpectPoint(EllipseAt(all.back(), all.back().ellipse.endang), -3, 1, 0);

  DxfEntity lw = Record(kDxfLwPolyline);
  lw.vertices = {{{1, 0, 0}, 1, 0, 0}, {{2, 0, 0}, 0, 0, 0}};
  lw.elevation = 3;
  lw.normal = {0, 0, -1};
  all = ImportOne(lw);
  ASSERT_EQ(all.back().kind, kEntPolyline);
  EXPECT_DOUBLE_EQ(all.back().pline.z1, -3.0);
  const std::vector<PvertRecord> v = Vertices(all.back());
  ASSERT_EQ(v.size(), 2u);
  ExpectPoint(v[0].pnt, -1, 0, -3);
  EXPECT_DOUBLE_EQ(v[0].bulge, -1.0);  // the arc turns the other way
}

TEST_F(ImportEntityTest, TiltedEllipsesAndLwPolylinesAreWrappedInSymbols) {
  DxfEntity el = Record(kDxfEllipse);
  el.p[0] = {1, 1, 0};
  el.p[1] = {2, 0, 0};
  el.ratio = 0.5;
  el.endAngle = 2 * kPi;
  el.normal = {0.6, 0, 0.8};
  std::vector<EntRecord> all = ImportOne(el);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].kind, kEntSymbol);
  EXPECT_EQ(all[0].sym.symname.str(), "KV_ELLIPSE_0");
  EXPECT_EQ(IntAttr(all[0], "KV_ELLIPSE"), 1);
  SymRec sym;
  ASSERT_TRUE(FindSymbolByName(&space, "KV_ELLIPSE_0", sym));
  EXPECT_EQ(+sym.entcount, 1);

  // The next wrap of the same kind takes the next free number.
  all = ImportOne(el);
  EXPECT_EQ(all.back().sym.symname.str(), "KV_ELLIPSE_1");

  DxfEntity lw = Record(kDxfLwPolyline);
  lw.vertices = {{{0, 0, 0}, 0, 0, 0}, {{1, 0, 0}, 0, 0, 0}, {{1, 1, 0}, 0, 0, 0}};
  lw.normal = {0.6, 0, 0.8};
  all = ImportOne(lw);
  EXPECT_EQ(all.back().kind, kEntSymbol);
  EXPECT_EQ(all.back().sym.symname.str(), "KV_POLYLINE_1");
  // The polyline inside keeps its vertices.
  ASSERT_TRUE(FindSymbolByName(&space, "KV_POLYLINE_1", sym));
  EntRecord inner;
  ASSERT_TRUE(ent_getin(inner, &space, sym.entfirst, false));
  EXPECT_EQ(inner.kind, kEntPolyline);
  EXPECT_EQ(Vertices(inner).size(), 3u);
}

TEST_F(ImportEntityTest, SolidsFillOnlyWhenLevel) {
  DxfEntity s = Record(kDxfSolid);
  s.p[0] = {0, 0, 0};
  s.p[1] = {1, 0, 0};
  s.p[2] = {0, 1, 0};
  s.p[3] = {0, 1, 0};
  std::vector<EntRecord> all = ImportOne(s);
  ASSERT_EQ(all.size(), 1u);  // corners 3 and 4 equal: one triangle
  AtrRecord fill;
  EXPECT_TRUE(FindFillAttribute(all[0], fill));

  // A solid whose corners rise is not filled (the rising corner would pass a
  // one-sided test).
  s.p[1] = {1, 0, 1};
  s.p[2] = {0, 1, 2};
  s.p[3] = {0, 1, 2};
  all = ImportOne(s);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_FALSE(FindFillAttribute(all[1], fill));
}

TEST_F(ImportEntityTest, LongTextsGiveOneEntityPerPiece) {
  DxfEntity t = Record(kDxfText);
  t.height = 1;
  t.pieces = {std::string(250, 'A'), std::string(50, 'B')};
  std::vector<EntRecord> all = ImportOne(t);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].text.text.str(), std::string(250, 'A'));
  EXPECT_EQ(all[1].text.text.str(), std::string(50, 'B'));
  EXPECT_GT(+all[1].text.p1.x, +all[0].text.p1.x);
  EXPECT_DOUBLE_EQ(all[1].text.p1.y, all[0].text.p1.y);
}

TEST_F(ImportEntityTest, SplineAsPointKeepsTheWholeSpline) {
  DxfImport().splineAsPoint = true;
  DxfEntity s = Record(kDxfSpline);
  s.spline.degree = 2;
  s.spline.flags = 4;
  s.spline.control = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  s.spline.knots = {0, 0, 0, 1, 1, 1};
  s.spline.weights = {1, 0.5, 1};
  const std::vector<EntRecord> all = ImportOne(s);
  ASSERT_EQ(all.size(), 1u);
  const EntRecord& e = all[0];
  EXPECT_EQ(e.kind, kEntPoint);
  ExpectPoint(e.marker.p1, 1, 0, 0);
  EXPECT_EQ(IntAttr(e, "KV_SPLINE"), 1);
  EXPECT_EQ(IntAttr(e, "KV_CONTROL"), 1);
  EXPECT_EQ(IntAttr(e, "KV_NUMPT"), 3);
  EXPECT_EQ(IntAttr(e, "KV_DEGREE"), 2);
  EXPECT_EQ(IntAttr(e, "KV_WEIGHTS"), 3);
  EXPECT_EQ(IntAttr(e, "KV_NUMKNOTS"), 6);
  AtrRecord a;
  ASSERT_TRUE(Attr(e, "KV_SPNT_3", a));
  ExpectPoint(a.value.pntVal, 0, 1, 0);
  ASSERT_TRUE(Attr(e, "KV_WGHT_2", a));
  EXPECT_DOUBLE_EQ(a.value.realVal, 0.5);
  ASSERT_TRUE(Attr(e, "KV_KNOT_4", a));
  EXPECT_DOUBLE_EQ(a.value.realVal, 1.0);
}

// ---- polylines, meshes, hatches and multi-lines -------------------------------------------------

std::vector<DxfEntity> Polyline(int32_t flags, int32_t m, int32_t n, const std::vector<DxfEntity>& vertices) {
  DxfEntity h = Record(kDxfPolyline);
  h.flags = flags;
  h.meshM = m;
  h.meshN = n;
  std::vector<DxfEntity> out{h};
  out.insert(out.end(), vertices.begin(), vertices.end());
  out.push_back(Record(kDxfSeqend));
  return out;
}

DxfEntity Vertex(point p, int32_t flags, double bulge = 0) {
  DxfEntity v = Record(kDxfVertex);
  v.p[0] = p;
  v.flags = flags;
  v.bulge = bulge;
  return v;
}

TEST_F(ImportEntityTest, MeshesGiveTwoTrianglesPerCell) {
  struct Case {
    int32_t flags;
    size_t triangles;
  };
  for (const Case c : {Case{16, 12}, Case{16 | 1, 18}, Case{16 | 32, 16}}) {
    const size_t before = test::StoredEntities().size();
    std::vector<DxfEntity> vs;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 4; ++j) vs.push_back(Vertex({double(i), double(j), 0}, 64));
    for (const DxfEntity& r : Polyline(c.flags, 3, 4, vs)) ASSERT_TRUE(Import(r));
    EXPECT_EQ(test::StoredEntities().size() - before, c.triangles) << c.flags;
  }
}

TEST_F(ImportEntityTest, PolyfaceFacesHideTheirNegativeEdges) {
  std::vector<DxfEntity> vs = {Vertex({0, 0, 0}, 128 | 64), Vertex({1, 0, 0}, 128 | 64), Vertex({0, 1, 0}, 128 | 64)};
  DxfEntity face = Vertex({0, 0, 0}, 128);
  face.faceCount = 3;
  face.face[0] = 1;
  face.face[1] = -2;
  face.face[2] = 3;
  vs.push_back(face);
  DxfEntity missing = face;
  missing.face[2] = 9;  // no ninth vertex: the face is dropped
  vs.push_back(missing);
  for (const DxfEntity& r : Polyline(64, 0, 0, vs)) ASSERT_TRUE(Import(r));
  const std::vector<EntRecord> all = test::StoredEntities();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(+all[0].poly.nverts, 3);
  EXPECT_EQ(+all[0].poly.edgeflags[0], 1);
  EXPECT_EQ(+all[0].poly.edgeflags[1], 0);
  EXPECT_EQ(+all[0].poly.edgeflags[2], 1);
}

TEST_F(ImportEntityTest, ThreeDPolylinesGiveLinesAndArcsAppendTheirEndOnce) {
  for (const DxfEntity& r : Polyline(8 | 1, 0, 0, {Vertex({0, 0, 0}, 32), Vertex({1, 0, 1}, 32), Vertex({1, 1, 2}, 32)}))
    ASSERT_TRUE(Import(r));
  std::vector<EntRecord> all = test::StoredEntities();
  ASSERT_EQ(all.size(), 3u);
  for (const EntRecord& e : all) EXPECT_EQ(e.kind, kEntLine3D);

  // An open 2D polyline of two arcs and a line: one vertex per point.
  for (const DxfEntity& r :
       Polyline(0, 0, 0, {Vertex({0, 0, 0}, 0, 1), Vertex({2, 0, 0}, 0, -1), Vertex({4, 0, 0}, 0), Vertex({5, 0, 0}, 0)}))
    ASSERT_TRUE(Import(r));
  all = test::StoredEntities();
  const std::vector<PvertRecord> v = Vertices(all.back());
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(+v[0].shape, kPvertArc);
  EXPECT_EQ(+v[1].shape, kPvertArc);
  EXPECT_EQ(+v[2].shape, kPvertStraight);
  for (size_t i = 1; i < v.size(); ++i) EXPECT_GT(+std::fabs(v[i].pnt.x - v[i - 1].pnt.x), 0.5);
}

TEST_F(ImportEntityTest, HatchOfTwoPolylinePathsIsOnePolylineWithAVoid) {
  DxfEntity h = Record(kDxfHatch);
  h.solidFill = true;
  h.patternType = 0;
  DxfHatchPath outer;
  outer.type = 2 | 1;
  outer.vertices = {{{0, 0, 0}, 0, 0, 0}, {{10, 0, 0}, 0, 0, 0}, {{10, 10, 0}, 0, 0, 0}, {{0, 10, 0}, 0, 0, 0}};
  DxfHatchPath inner = outer;
  inner.type = 2;
  inner.vertices = {{{4, 4, 0}, 0, 0, 0}, {{6, 4, 0}, 0, 0, 0}, {{6, 6, 0}, 0, 0, 0}};
  h.paths = {outer, inner};
  const std::vector<EntRecord> all = ImportOne(h);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].kind, kEntPolyline);
  EXPECT_EQ(plvoid_count(all[0]), 1);
  AtrRecord fill;
  EXPECT_TRUE(FindFillAttribute(all[0], fill));
}

TEST_F(ImportEntityTest, HatchPatternMissingFromTheDrawingIsBuiltFromTheRecord) {
  DxfEntity h = Record(kDxfHatch);
  h.patternName = "DXFTEST";
  h.patternType = 1;
  h.patternScale = 2;
  h.patternAngle = kPi / 2;
  DxfPatternLine line;
  line.angle = kPi / 2 + kPi / 4;
  line.offset = {0, 2, 0};
  line.dashes = {1.0, -0.5};
  h.patternLines = {line};
  DxfHatchPath path;
  path.type = 1;
  DxfHatchEdge circle;
  circle.type = 2;
  circle.p1 = {5, 5, 0};
  circle.radius = 3;
  circle.startAngle = 0;
  circle.endAngle = 2 * kPi;
  path.edges = {circle};
  h.paths = {path};
  std::vector<EntRecord> all = ImportOne(h);
  ASSERT_GE(all.size(), 1u);
  EXPECT_EQ(all[0].kind, kEntCircle);
  THatchHeader header;
  ASSERT_TRUE(FindHatchHeader(&space, "DXFTEST", header));
  const std::vector<HatchLine> lines = StoredHatchLines(header);
  ASSERT_EQ(lines.size(), 1u);
  // Stored as the pattern before the record's angle and scale.
  EXPECT_NEAR(lines[0].angle, kPi / 4, 1e-12);
  EXPECT_NEAR(lines[0].offset.x, 1.0, 1e-12);
  EXPECT_NEAR(lines[0].dashes[0], 0.5, 1e-12);
  EXPECT_EQ(+lines[0].pens[1], 0);
  HatchRec def;
  EXPECT_TRUE(GetEntHatchDef(all[0], def)) << all.size();
  EXPECT_EQ(HatchRecName(def), "DXFTEST");
}

TEST_F(ImportEntityTest, MultiLineCapsAndInnerArcs) {
  DxfEntity m = Record(kDxfMline);
  const int32_t E = 5, V = 2;
  m.elementCount = E;
  m.vertexCount = V;
  for (int v = 0; v < V; ++v)
    for (int e = 0; e < E; ++e) m.elementPoints.push_back({{10.0 * v, double(e - 2), 0}, 1 + e});
  for (int e = 0; e < E; ++e) m.mlineSegments.push_back({{0, double(e - 2), 0}, {10, double(e - 2), 0}, 1 + e});
  // Inner arcs at both ends; 5 elements have one inner pair (2 and 4).
  m.flags = (32 | 512) << 16;
  std::vector<EntRecord> all = ImportOne(m);
  int arcs = 0, lines = 0;
  for (const EntRecord& e : all) {
    arcs += e.kind == kEntArc;
    lines += e.kind == kEntLine3D;
  }
  EXPECT_EQ(lines, 5);
  EXPECT_EQ(arcs, 4);  // one arc of two halves at each end
  // The start cap lies away from the line: left of x = 0.
  for (const EntRecord& e : all)
    if (e.kind == kEntArc && e.circle.centre.x < 5) {
      const double mid = (e.circle.startang + e.circle.endang) / 2;
      EXPECT_LT(std::cos(mid), 1e-9);
    }
}

TEST_F(ImportEntityTest, TextAfterAWipeoutKnocksOutAndTheWipeoutGoes) {
  // The wipeout conversion leaves its polygon in the memory.
  DxfEntity frame = Record(kDxfSolid);
  frame.p[1] = {1, 0, 0};
  frame.p[2] = {0, 1, 0};
  frame.p[3] = {0, 1, 0};
  ASSERT_TRUE(Import(frame));
  DxfImport().wipeout = DxfImport().lastStored;
  DxfImport().wipeoutPending = true;

  DxfEntity t = Record(kDxfText);
  t.height = 1;
  t.pieces = {"masked"};
  ASSERT_TRUE(Import(t));
  std::vector<EntRecord> all = test::StoredEntities();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].kind, kEntText);
  EXPECT_EQ(+all[0].text.knockout, 1);
  EXPECT_FALSE(DxfImport().wipeoutPending);

  // A circle between them keeps the memory, a line ends it.
  DxfImport().wipeoutPending = true;
  DxfEntity c = Record(kDxfCircle);
  c.radius = 1;
  ASSERT_TRUE(Import(c));
  EXPECT_TRUE(DxfImport().wipeoutPending);
  DxfEntity l = Record(kDxfLine);
  l.p[1] = {1, 1, 0};
  ASSERT_TRUE(Import(l));
  EXPECT_FALSE(DxfImport().wipeoutPending);
}

TEST_F(ImportEntityTest, PaperSpaceRecordsAreMarkedWithTheirSheet) {
  DxfImport().includePaperSpace = true;
  DxfEntity s = Record(kDxfSolid);  // two triangles from one record
  s.p[1] = {1, 0, 0};
  s.p[2] = {0, 1, 0};
  s.p[3] = {1, 1, 0};
  ASSERT_TRUE(ImportEntity(s, layer.addr, 1, 3, true, true, 1.0));
  ASSERT_TRUE(Import(s));  // model space: no marks
  const std::vector<EntRecord> all = test::StoredEntities();
  ASSERT_EQ(all.size(), 4u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(IntAttr(all[i], "PSPC_ENT"), 1);
    EXPECT_EQ(IntAttr(all[i], "SHEET_INDEX"), 3);
  }
  EXPECT_EQ(IntAttr(all[3], "PSPC_ENT"), -12345);
}

TEST_F(ImportEntityTest, AttributeDefinitionsKeepTagPromptAndDefault) {
  DxfEntity a = Record(kDxfAttdef);
  a.height = 0.5;
  a.flags = 2;  // constant
  a.tag = "NUMBER";
  a.prompt = "Door number?";
  a.pieces = {"D%%0491"};
  const std::vector<EntRecord> all = ImportOne(a);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].kind, kEntAtrText);
  EXPECT_EQ(+all[0].atext.atflags, 2);
  std::string tag, prompt, value;
  EXPECT_TRUE(blob_readsafe(&space, all[0].atext.atown, tag));
  EXPECT_TRUE(blob_readsafe(&space, all[0].atext.atblob2, prompt));
  EXPECT_TRUE(blob_readsafe(&space, all[0].atext.atshared, value));
  EXPECT_EQ(tag, "NUMBER");
  EXPECT_EQ(prompt, "Door number?");
  EXPECT_EQ(value, "D11");  // "%%049" is the character 1
}

TEST_F(ImportEntityTest, TiltedHatchBoundariesTurnIntoTheirPlane) {
  DxfEntity h = Record(kDxfHatch);
  h.solidFill = true;
  h.normal = {0.6, 0, 0.8};
  DxfHatchPath path;
  path.type = 1;
  DxfHatchEdge line;
  line.type = 1;
  line.p1 = {0, 0, 0};
  line.p2 = {2, 0, 0};
  DxfHatchEdge arc;
  arc.type = 2;
  arc.p1 = {1, 0, 0};
  arc.radius = 1;
  arc.startAngle = 0;
  arc.endAngle = kPi;
  path.edges = {line, arc};
  h.paths = {path};
  // The edge path is one closed polyline, which keeps the fill, wrapped in
  // the symbol that holds the tilted plane.
  const std::vector<EntRecord> all = ImportOne(h);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].kind, kEntSymbol);
  EXPECT_EQ(all[0].sym.symname.str(), "KV_POLYLINE_0");
}

TEST_F(ImportEntityTest, EndKeyStopsTheConversion) {
  platform::PostPendingKey(platform::kVkEnd);
  DxfEntity r = Record(kDxfLine);
  r.p[1] = {1, 0, 0};
  EXPECT_FALSE(Import(r));
  EXPECT_TRUE(test::StoredEntities().empty());
  // Posted again for the import's own check.
  EXPECT_TRUE(endpressed());
  EXPECT_TRUE(Import(r));
  EXPECT_EQ(test::StoredEntities().size(), 1u);
}

// The two import switches are those of program start: writing them later
// changes nothing until they are read again at the next start.
TEST_F(ImportEntityTest, ZeroLengthLineSwitchIsReadAtProgramStart) {
  DxfEntity r = Record(kDxfLine);
  r.p[0] = r.p[1] = {2, 3, 0};
  Write_Ini_Bool(kDxfSection, "Treat Zero-Length Lines As Dots", false);
  Write_Ini_Bool(kDxfSection, "Validate Entities On Import", false);
  DxfImportBegin();
  EXPECT_EQ(+ImportOne(r).back().pen, 1);

  for (EntRecord& e : test::StoredEntities()) ent_del(e);
  DxfReadStartSwitches();
  DxfImportBegin();
  // No dot now; the entity writer itself refuses a line of no length.
  EXPECT_TRUE(Import(r));
  for (const EntRecord& e : test::StoredEntities()) EXPECT_NE(+e.pen, 1);
  platform::ClearPendingInput();

  Write_Ini_Bool(kDxfSection, "Treat Zero-Length Lines As Dots", true);
  Write_Ini_Bool(kDxfSection, "Validate Entities On Import", true);
  DxfReadStartSwitches();
}

// A hatch of four line edges with a pattern of the record's own.
DxfEntity SquareHatch() {
  DxfEntity h = Record(kDxfHatch);
  h.patternName = "DXFSQUARE";
  h.patternType = 1;
  h.patternScale = 1;
  DxfPatternLine line;
  line.angle = kPi / 4;
  line.offset = {0, 1, 0};
  h.patternLines = {line};
  DxfHatchPath path;
  path.type = 1;
  const point corners[] = {{0, 0, 0}, {8, 0, 0}, {8, 8, 0}, {0, 8, 0}};
  for (int i = 0; i < 4; ++i) {
    DxfHatchEdge edge;
    edge.type = 1;
    edge.p1 = corners[i];
    edge.p2 = corners[(i + 1) % 4];
    path.edges.push_back(edge);
  }
  h.paths = {path};
  return h;
}

TEST_F(ImportEntityTest, HatchLeavesTheDrawingsHatchSettingsAndPropertiesAsTheyWere) {
  SetSvHatchPattern("BRICK");
  SetSavevarHatchAngle(0.3);
  SetSavevarHatchScale(4);
  SetSavevarHatchMode(2);
  StateRec.props.color = 5;
  DxfEntity h = SquareHatch();
  h.colour = 3;
  h.patternAngle = 1.0;
  h.patternScale = 2;
  // The four edges are one closed polyline.
  const std::vector<EntRecord> all = ImportOne(h);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].kind, kEntPolyline);
  for (const EntRecord& e : all) {
    HatchRec def;
    EXPECT_TRUE(GetEntHatchDef(e, def));
  }
  EXPECT_EQ(SvHatchPattern(), "BRICK");
  EXPECT_DOUBLE_EQ(SavevarHatchAngle(), 0.3);
  EXPECT_DOUBLE_EQ(SavevarHatchScale(), 4.0);
  EXPECT_EQ(SavevarHatchMode(), 2);
  EXPECT_EQ(+StateRec.props.color, 5);
}

// Inside a block definition the boundaries are hatched as they are in a
// space and stay in the symbol; the drawing keeps no entity and no extra
// layer. Entities of one layer share one symbol layer.
TEST_F(ImportEntityTest, HatchInsideABlockDefinitionGoesIntoTheSymbol) {
  int layersBefore = 0;
  for (lgl_addr a = space.firstLayer; !isnil(a) && layersBefore < 100; ++layersBefore) a = ReadLayer(a).next;
  lgl_addr symAddr = NilAddr();
  ASSERT_TRUE(sym_append(&space, symAddr));
  DxfImport().symbol = symAddr;
  EXPECT_TRUE(Import(SquareHatch()));
  DxfImport().symbol = NilAddr();

  EXPECT_TRUE(test::StoredEntities().empty());
  int layersAfter = 0;
  for (lgl_addr a = space.firstLayer; !isnil(a) && layersAfter < 100; ++layersAfter) a = ReadLayer(a).next;
  EXPECT_EQ(layersAfter, layersBefore);
  SymRec sym;
  ASSERT_TRUE(sym_getin(&space, sym, symAddr, false));
  std::vector<lgl_addr> layers;
  size_t n = 0;
  for (lgl_addr a = sym.entfirst; !isnil(a) && n < 1000; ++n) {
    const EntRecord e = ReadEntity(a);
    layers.push_back(e.layer);
    a = e.next;
  }
  EXPECT_EQ(n, 1u) << "the square's four edges are one polyline";
  for (const lgl_addr l : layers) EXPECT_TRUE(eq_lgl_addr(l, layers[0]));
  for (lgl_addr a = sym.entfirst; !isnil(a);) {
    const EntRecord e = ReadEntity(a);
    HatchRec def;
    EXPECT_TRUE(GetEntHatchDef(e, def));
    a = e.next;
  }
}

DxfEntity WipeoutFrame() {
  DxfEntity w = Record(kDxfWipeout);
  for (const point p : {point{0, 0, 0}, point{4, 0, 0}, point{4, 2, 0}, point{0, 2, 0}}) w.vertices.push_back({p, 0, 0, 0});
  return w;
}

// A wipeout is a knock-out polygon closed on its first point; a TEXT right
// after it in model space takes the knock-out and the polygon goes. Not
// allowed (inside a block before a text), it converts to nothing.
TEST_F(ImportEntityTest, WipeoutBecomesAKnockOutFrameThatAFollowingTextTakes) {
  ASSERT_TRUE(Import(WipeoutFrame()));
  std::vector<EntRecord> all = test::StoredEntities();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].kind, kEntPolygon);
  ASSERT_EQ(+all[0].poly.nverts, 5);
  ExpectPoint(PolyVertex(all[0], 2), 4, 2, 0);
  ExpectPoint(PolyVertex(all[0], 4), 0, 0, 0);
  EXPECT_EQ(ent_knockout(all[0]), SavevarTextKnockBorder() ? 2 : 1);
  EXPECT_TRUE(DxfImport().wipeoutPending);

  DxfEntity t = Record(kDxfText);
  t.height = 1;
  t.pieces = {"masked"};
  ASSERT_TRUE(Import(t));
  all = test::StoredEntities();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].kind, kEntText);
  EXPECT_NE(+all[0].text.knockout, 0);

  EXPECT_TRUE(ImportEntity(WipeoutFrame(), layer.addr, 1, 0, false, false, 1.0));
  EXPECT_EQ(test::StoredEntities().size(), 1u);
}

}  // namespace
}  // namespace krvn::dxf
