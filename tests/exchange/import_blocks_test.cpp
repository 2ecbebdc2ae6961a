#include "exchange/dwg/import_blocks.h"
#include "core/math_constants.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/folders.h"
#include "database/attributes.h"
#include "database/entity_store.h"
#include "database/views.h"
#include "exchange/dwg/dxf_options.h"
#include "exchange/dwg/dxf_reader.h"
#include "exchange/dwg/import_entity.h"
#include "files/drawing_names.h"
#include "geometry/polygon_set.h"
#include "database/stored_texts.h"
#include "database/symbol_table.h"
#include "database/xref_clip_boundary.h"
#include "platform/input_pump.h"
#include "platform/paths.h"
#include "support/drawing_test.h"

namespace krvn::dxf {
namespace {

point Apply(point p, mat4 m) {  // by value: the matrix may be a packed field
  point r;
  pnt_xform(p, r, m);
  return r;
}

class ImportBlocksTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    UseDefaultProps();
    layer = UseLayer();
    DxfColorMapLoad(true, false);
    platform::ClearPendingInput();
    ImportPendingXrefsReset();
    DxfImportBegin();
  }
  void TearDown() override {
    DxfImportEnd();
    platform::ClearPendingInput();
    DrawingTest::TearDown();
  }

  // Every model-space record of the fixture, in the order the reader
  // delivers them, onto one layer.
  std::vector<EntRecord> ImportFile(const std::string& name) {
    const DxfError err = DxfReadFile(std::string(KRVN_TEST_FIXTURES_DIR) + "/dxf/" + name, drawing);
    EXPECT_FALSE(err) << DxfErrorText(err);
    for (const DxfEntity& r : drawing.modelSpace) EXPECT_TRUE(Import(r));
    return test::StoredEntities();
  }
  bool Import(const DxfEntity& r) { return ImportEntity(r, layer.addr, 1, 0, false, true, 1.0); }

  // The drawing's symbols in chain order.
  std::vector<SymRec> Symbols() {
    std::vector<SymRec> all;
    lgl_addr a;
    sym_first(a);
    while (!isnil(a) && all.size() < 100) {
      SymRec s;
      if (!sym_getin(&space, s, a, false)) break;
      all.push_back(s);
      sym_next(a, s);
    }
    return all;
  }
  std::vector<std::string> SymbolNames() {
    std::vector<std::string> names;
    for (const SymRec& s : Symbols()) names.push_back(SymName(s));
    return names;
  }
  std::vector<EntRecord> SymbolEntities(const std::string& name) {
    std::vector<EntRecord> all;
    SymRec s;
    if (!FindSymbolByName(&space, name, s)) return all;
    lgl_addr a = s.entfirst;
    for (int32_t i = 0; !isnil(a) && i < s.entcount; ++i) {
      EntRecord e;
      if (!ent_getin(e, &space, a, false)) break;
      all.push_back(e);
      a = e.next;
    }
    return all;
  }
  std::vector<EntRecord> Instances(const std::vector<EntRecord>& all) {
    std::vector<EntRecord> out;
    for (const EntRecord& e : all)
      if (e.kind == kEntSymbol) out.push_back(e);
    return out;
  }
  bool Attr(const EntRecord& e, const std::string& name, AtrRecord& a) {
    return atr_findin(&space, e.atrfirst, name, a);
  }

  LyrRecord layer;
  DxfDrawing drawing;
};

DxfEntity Record(int16_t kind) {
  DxfEntity r;
  r.kind = kind;
  r.colour = 3;
  r.layer = "0";
  return r;
}

DxfEntity LineRecord(point a, point b) {
  DxfEntity r = Record(kDxfLine);
  r.p[0] = a;
  r.p[1] = b;
  return r;
}

// Blocks become symbols on first use, the ones they insert first; an
// insert of a block inside its own definition (directly or through
// another) is cut there; a block that gives nothing and a missing block
// make no symbol and no instance.
TEST_F(ImportBlocksTest, BlocksBecomeSymbolsDepthFirstAndCyclesAreCut) {
  const std::vector<EntRecord> all = ImportFile("r12_blocks.dxf");
  // PING inserts PONG, so PONG is made first; PONG's insert of PING, which
  // is being defined, is cut. The angular dimension's picture is a symbol
  // of its own.
  EXPECT_EQ(SymbolNames(), (std::vector<std::string>{"DOOR", "FRAME", "LOOP", "PONG", "PING", "KV_DIM_0"}));
  EXPECT_EQ(SymbolEntities("LOOP").size(), 1u);
  EXPECT_EQ(SymbolEntities("PONG").size(), 1u);
  const std::vector<EntRecord> ping = SymbolEntities("PING");
  ASSERT_EQ(ping.size(), 2u);
  EXPECT_EQ(+ping[1].kind, kEntSymbol);
  EXPECT_EQ(ping[1].sym.symname.str(), "PONG");
  // FRAME's own instance of DOOR lies inside it, at its place in the block.
  const std::vector<EntRecord> frame = SymbolEntities("FRAME");
  ASSERT_EQ(frame.size(), 2u);
  ASSERT_EQ(+frame[1].kind, kEntSymbol);
  SymRec door;
  ASSERT_TRUE(FindSymbolByName(&space, "DOOR", door));
  const lgl_addr framedSym = frame[1].sym.symaddr, doorAddr = door.addr;
  EXPECT_TRUE(eq_lgl_addr(framedSym, doorAddr));
  const point framed = Apply(point{0, 0, 0}, frame[1].matrix);
  EXPECT_NEAR(framed.x, 1.0, 1e-9);
  EXPECT_NEAR(framed.y, 0.0, 1e-9);

  // DOOR, FRAME, DOOR, LOOP, PING in model space, and the angular
  // dimension's picture; EMPTY and MISSING give nothing.
  const std::vector<EntRecord> placed = Instances(all);
  ASSERT_EQ(placed.size(), 6u);
  const std::vector<std::string> names = {"DOOR", "FRAME", "DOOR", "LOOP", "PING", "KV_DIM_0"};
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(placed[i].sym.symname.str(), names[i]) << i;
  SymRec empty;
  EXPECT_FALSE(FindSymbolByName(&space, "EMPTY", empty));
}

// The definition is moved by minus its base point; the instance is scale,
// rotation, then the insertion point, with the X scale as its spacing.
TEST_F(ImportBlocksTest, InstanceMatrixAndSymbolExtents) {
  const std::vector<EntRecord> placed = Instances(ImportFile("r12_blocks.dxf"));
  ASSERT_FALSE(placed.empty());
  const EntRecord& door = placed[0];
  EXPECT_EQ(+door.ltype, 1);
  EXPECT_DOUBLE_EQ(+door.spacing, 2.0);
  const std::vector<EntRecord> inside = SymbolEntities("DOOR");
  ASSERT_FALSE(inside.empty());
  ASSERT_EQ(+inside[0].kind, kEntLine);
  const point a = inside[0].line.p1, b = inside[0].line.p2;
  EXPECT_NEAR(a.x, 0.0, 1e-9);
  EXPECT_NEAR(a.y, 0.0, 1e-9);
  EXPECT_NEAR(b.x, 3.0, 1e-9);
  // (3, 0) scaled by 2 and turned by 90 degrees, at (10, 20).
  const point end = Apply(b, door.matrix);
  EXPECT_NEAR(end.x, 10.0, 1e-9);
  EXPECT_NEAR(end.y, 26.0, 1e-9);
  SymRec sym;
  ASSERT_TRUE(FindSymbolByName(&space, "DOOR", sym));
  const point lo = sym.extmin, hi = sym.extmax;
  EXPECT_LE(lo.x, 0.0);
  EXPECT_GE(hi.x, 3.0);
  EXPECT_LE(lo.y, -1.5);  // the attribute definitions below the line
}

// Attribute definitions are numbered in order; the insert's three values
// go to the first three definitions that are not constant, so the fourth
// keeps no value of the instance's own.
TEST_F(ImportBlocksTest, AttributeValuesPairWithNonConstantDefinitions) {
  const std::vector<EntRecord> placed = Instances(ImportFile("r12_blocks.dxf"));
  ASSERT_GE(placed.size(), 3u);
  std::vector<int32_t> ids;
  for (const EntRecord& e : SymbolEntities("DOOR"))
    if (e.kind == kEntAtrText) ids.push_back(+e.atext.atpart);
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3, 4, 5}));

  const lgl_addr values = placed[0].sym.symdata;
  const std::string stored = ReadStoredStr(&space, values);
  const std::string expected = ObjTextMarker(1) + "D7" + std::string(1, '\0') + ObjTextMarker(3) + "1000" +
                               std::string(1, '\0') + ObjTextMarker(4) + "2400" + std::string(1, '\0');
  EXPECT_EQ(stored, expected);
  std::string fifth = "default";
  InstanceAttText(&space, 5, values, fifth);
  EXPECT_EQ(fifth, "default");
  // The second DOOR has no values: no shared text at all.
  const lgl_addr none = placed[2].sym.symdata;
  EXPECT_TRUE(isnil(none));
}

// A linear dimension becomes the drawing's own, oriented by its points; an
// angular one is its block's picture in a symbol of its own, placed where
// the file draws it; one without its block gives nothing.
TEST_F(ImportBlocksTest, DimensionsByClass) {
  const std::vector<EntRecord> all = ImportFile("r12_blocks.dxf");
  std::vector<EntRecord> dims, lines;
  for (const EntRecord& e : all) {
    if (e.kind == kEntDimension) dims.push_back(e);
    if (e.kind == kEntLine) ADD_FAILURE() << "a loose line";
  }
  for (const EntRecord& e : SymbolEntities("KV_DIM_0"))
    if (e.kind == kEntLine) lines.push_back(e);
  for (const EntRecord& e : Instances(all)) {
    if (e.sym.symname.str() == "KV_DIM_0") {
      EXPECT_TRUE(mat_isident(e.matrix));
    }
  }
  ASSERT_EQ(dims.size(), 1u);
  const EntDimension d = dims[0].dim;
  EXPECT_EQ(+d.txtmode, 0);  // both points at y = 0: horizontal
  EXPECT_NEAR(d.p1.x, 0.0, 1e-9);
  EXPECT_NEAR(d.p2.x, 10.0, 1e-9);
  EXPECT_EQ(+d.txtplaced, 1);
  EXPECT_NEAR(d.p4.x, 5.0, 1e-9);
  EXPECT_NEAR(d.p4.y, -1.5, 1e-9);
  ASSERT_EQ(lines.size(), 2u);
  const point a = lines[0].line.p2, b = lines[1].line.p2;
  EXPECT_NEAR(a.x, 60.0, 1e-9);
  EXPECT_NEAR(b.y, 60.0, 1e-9);
}

// A rotated dimension's line keeps its angle (group 50) and its text its
// own (group 53); the dimension takes the import's font into its own text
// fields, and its points stay where the file puts them.
TEST_F(ImportBlocksTest, RotatedDimensionKeepsLineAndTextAnglesApart) {
  const std::vector<EntRecord> all = ImportFile("r12_dimension_angles.dxf");
  std::vector<EntRecord> dims, texts;
  for (const EntRecord& e : all) {
    if (e.kind == kEntDimension) dims.push_back(e);
    if (e.kind == kEntText) texts.push_back(e);
  }
  ASSERT_EQ(dims.size(), 1u);
  ASSERT_EQ(texts.size(), 1u);
  const EntDimension d = dims[0].dim;
  EXPECT_EQ(+d.txtmode, 3);
  EXPECT_NEAR(d.txtfixang, kPi / 2, 1e-9) << "the dimension line's angle";
  EXPECT_EQ(+d.txtplaced, 1);
  EXPECT_NEAR(d.txtangle2, kPi / 6, 1e-9) << "the text's own angle";
  EXPECT_EQ(d.dimfont.str(), texts[0].text.font.str());
  EXPECT_NEAR(d.p2.x, 10.0, 1e-9);
  EXPECT_NEAR(d.p2.y, 5.0, 1e-9);
  EXPECT_NEAR(d.p4.x, -6.0, 1e-9);
}

// The dimension's orientation from its first two points and its class.
TEST_F(ImportBlocksTest, DimensionOrientationRule) {
  struct Case {
    point p1, p2;
    int32_t type;
    int32_t orientation;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 10, 0}, 0, 1},  // same X: vertical
      {{0, 0, 0}, {10, 0, 0}, 1, 0},  // same Y: horizontal, even when aligned
      {{0, 0, 0}, {10, 5, 0}, 1, 2},  // aligned
      {{0, 0, 0}, {10, 5, 0}, 0, 3},  // rotated
  };
  for (const Case& c : cases) {
    DxfEntity r = Record(kDxfDimension);
    r.dimensionType = c.type;
    r.p[1] = point{0, -3, 0};
    r.p[2] = c.p1;
    r.p[3] = c.p2;
    ASSERT_TRUE(Import(r));
    const std::vector<EntRecord> all = test::StoredEntities();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(+all.back().kind, kEntDimension);
    EXPECT_EQ(+all.back().dim.txtmode, c.orientation) << c.type << " " << c.p2.x << "," << c.p2.y;
  }
  // A point that is no number: nothing stored.
  const size_t before = test::StoredEntities().size();
  DxfEntity bad = Record(kDxfDimension);
  bad.p[3] = point{std::nan(""), 0, 0};
  ASSERT_TRUE(Import(bad));
  EXPECT_EQ(test::StoredEntities().size(), before);
}

// The insert's clip boundary follows the instance's matrix into the clip
// polygon, with the clip attributes of its plan box; two points are too
// few.
TEST_F(ImportBlocksTest, ClipBoundaryThroughTheInstanceMatrix) {
  DxfBlock box;
  box.name = "BOX";
  box.entities.push_back(LineRecord({0, 0, 0}, {4, 4, 0}));
  DxfEntity r = Record(kDxfInsert);
  r.blockName = "BOX";
  r.block = &box;
  r.p[0] = point{100, 0, 0};
  r.scale[0] = r.scale[1] = r.scale[2] = 2.0;
  r.clip = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
  r.clipPlanOnly = true;
  ASSERT_TRUE(Import(r));
  DxfEntity unclipped = r;
  unclipped.clip = {{0, 0, 0}, {2, 0, 0}};
  ASSERT_TRUE(Import(unclipped));

  const std::vector<EntRecord> placed = Instances(test::StoredEntities());
  ASSERT_EQ(placed.size(), 2u);
  Tgpc_polygon poly;
  point lo{0, 0, 0}, hi{0, 0, 0};
  mat4 id;
  setident(id);
  xclipPolyGet(lo, hi, placed[0], true, poly, id);
  ASSERT_EQ(poly.ContourCount(), 1);
  ASSERT_EQ(poly.VertexCount(0), 4);
  point p;
  poly.GetPoint(0, 2, p, 0);
  EXPECT_NEAR(p.x, 104.0, 1e-9);
  EXPECT_NEAR(p.y, 2.0, 1e-9);
  AtrRecord a;
  ASSERT_TRUE(Attr(placed[0], "KV-XCLIP_ON", a));
  EXPECT_EQ(+a.value.intVal, 1);
  ASSERT_TRUE(Attr(placed[0], "KV-XCLIP_MAX", a));
  const point mx = a.value.pntVal;
  EXPECT_NEAR(mx.x, 104.0, 1e-9);
  EXPECT_NEAR(mx.y, 2.0, 1e-9);
  EXPECT_TRUE(Attr(placed[0], "KV-XCLIP_NOZ", a));
  EXPECT_FALSE(Attr(placed[1], "KV-XCLIP_ON", a));
}

// Inside a block a wipeout before a text is not converted; the text is.
TEST_F(ImportBlocksTest, WipeoutBeforeTextInsideABlockIsDropped) {
  DxfBlock tag;
  tag.name = "TAG";
  DxfEntity w = Record(kDxfWipeout);
  for (const point p : {point{0, 0, 0}, point{4, 0, 0}, point{4, 2, 0}, point{0, 2, 0}}) {
    DxfLwVertex v;
    v.p = p;
    w.vertices.push_back(v);
  }
  DxfEntity t = Record(kDxfText);
  t.height = 1;
  t.pieces = {"A1"};
  tag.entities = {w, t};
  DxfEntity r = Record(kDxfInsert);
  r.blockName = "TAG";
  r.block = &tag;
  ASSERT_TRUE(Import(r));
  const std::vector<EntRecord> inside = SymbolEntities("TAG");
  ASSERT_EQ(inside.size(), 1u);
  EXPECT_EQ(+inside[0].kind, kEntText);
}

// A viewport becomes the saved view "PAPERSPACE_VIEWPORT" with the file's
// name and its frozen layers, only while paper space is imported.
TEST_F(ImportBlocksTest, ViewportBecomesASavedView) {
  DxfEntity r = Record(kDxfViewport);
  r.p[0] = point{5, 5, 0};
  r.viewWidth = 10;
  r.viewHeight = 5;
  r.viewHeightModel = 50;
  r.p[1] = point{100, 200, 0};
  r.p[3] = point{0, 0, 1};
  r.frozenLayers = {"WALLS", "DOORS"};
  ASSERT_TRUE(Import(r));
  ViewRecord v;
  EXPECT_FALSE(view_findbyname(kImportViewportView, v));

  ImportBlocksBegin("/tmp/PLAN.DXF");
  DxfImport().includePaperSpace = true;
  ASSERT_TRUE(Import(r));
  ASSERT_TRUE(view_findbyname(kImportViewportView, v));
  EXPECT_NEAR(v.winX, 100.0 - 50.0, 1e-9);
  EXPECT_NEAR(v.winY, 200.0 - 25.0, 1e-9);
  std::vector<std::string> frozen;
  std::string file;
  int32_t marker = 0;
  AtrRecord a;
  lgl_addr cur = atr_viewfirst(v);
  for (int guard = 0; !isnil(cur) && guard < 20; ++guard, cur = a.next) {
    ASSERT_TRUE(ReadAttribRecord(a, &space, cur));
    if (AtrName(a) == kImportViewportFrozen) frozen.push_back(AtrString(a));
    if (AtrName(a) == kImportViewportFile) file = AtrString(a);
    if (AtrName(a) == "PSPC_VP") marker = a.value.intVal;
  }
  EXPECT_EQ(frozen, (std::vector<std::string>{"WALLS", "DOORS"}));
  EXPECT_EQ(file, "PLAN.DXF");
  EXPECT_EQ(marker, 1);
}

// An xref insert is a reference instance named by its block; a referenced
// drawing that exists but has no converted drawing joins the pending list
// once, however often it is inserted; the xref-dependent layers it shows
// become "XREF-LAYER" attributes. An empty or missing path adds nothing.
TEST_F(ImportBlocksTest, XrefInsertsAndThePendingList) {
  const std::string folder = GetPathFolder(PATH_SUPPORT, true);
  const std::string referenced = folder + "SITE.DWG";
  ASSERT_EQ(platform::WriteWholeFile(referenced, "AC1018"), 0);
  ImportBlocksBegin(folder + "PLAN.DXF");
  DxfBlockImport().xrefLayers = {"SITE|TREES", "SITE|ROADS", "OTHER|WALLS"};

  DxfBlock site;
  site.name = "SITE";
  site.flags = 4;
  site.xrefPath = referenced;
  DxfEntity r = Record(kDxfXrefInsert);
  r.blockName = "SITE";
  r.block = &site;
  r.p[0] = point{10, 0, 0};
  ASSERT_TRUE(Import(r));
  ASSERT_TRUE(Import(r));
  // A relative path that names no file here, but the imported file's
  // folder holds it.
  DxfBlock relative = site;
  relative.xrefPath = "..\\elsewhere\\SITE.DWG";
  r.block = &relative;
  ASSERT_TRUE(Import(r));
  DxfBlock missing = site;
  missing.xrefPath = "";
  r.block = &missing;
  ASSERT_TRUE(Import(r));
  missing.xrefPath = folder + "NOWHERE.DWG";
  ASSERT_TRUE(Import(r));

  EXPECT_EQ(DxfBlockImport().pendingXrefs, (std::vector<std::string>{referenced}));
  std::vector<EntRecord> refs;
  for (const EntRecord& e : test::StoredEntities())
    if (e.kind == kEntXRef) refs.push_back(e);
  ASSERT_EQ(refs.size(), 5u);
  EXPECT_EQ(refs[0].xref.xrefpath.str(), "SITE" + DwgExtension(true, true));
  const point at = Apply(point{0, 0, 0}, refs[0].matrix);
  EXPECT_NEAR(at.x, 10.0, 1e-9);
  std::vector<std::string> shown;
  AtrRecord a;
  lgl_addr cur = refs[0].atrfirst;
  for (int guard = 0; !isnil(cur) && guard < 40; ++guard, cur = a.next) {
    ASSERT_TRUE(ReadAttribRecord(a, &space, cur));
    if (AtrName(a) == "XREF-LAYER") shown.push_back(AtrString(a));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"TREES", "ROADS"}));
  platform::DeleteFile(referenced);
}

}  // namespace
}  // namespace krvn::dxf
