// Texts, instances with attributes, dimensions, hatches, knock-outs and
// leaders written by the DXF export, read back by dxflib and by our reader.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "architecture/walls.h"
#include "core/dimension_settings.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/layer_names.h"
#include "database/poly_vertices.h"
#include "exchange/dwg/dxf_reader.h"
#include "exchange/dwg/export_annotation.h"
#include "exchange/dwg/export_driver.h"
#include "exchange/dwg/export_settings.h"
#include "exchange/dxf_readback.h"
#include "database/stored_texts.h"
#include "database/symbol_table.h"
#include "platform/input_pump.h"
#include "style_tables/fills/fill_attributes.h"
#include "display/hatch_patterns.h"
#include "display/hatch_records.h"
#include "exchange/dxf_file_test.h"
#include "exchange/ezdxf_script.h"
#include "support/drawing_test.h"
#include "support/symbol_definition.h"
#include "text/dimensions/dim_entity.h"
#include "fonts/font_cache.h"
#include "text/paragraph/para_text.h"

namespace krvn::dxf {
namespace {

constexpr double kTwoPiTest = 2 * 3.14159265358979323846;

class DxfAnnotationExportTest : public test::DxfFileTest {
 protected:

  EntRecord Text(const std::string& s, point at, double size = 32, uint8_t fontKind = kFontKindVector,
                 const char* font = "RomanS") {
    EntRecord e;
    ent_init(e, kEntText);
    EntText t = e.text;
    t.p1 = at;
    t.p2 = at;
    t.size = size;
    t.aspect = 1;
    t.font.set(font);
    t.fontkind = fontKind;
    t.text.set(s);
    e.text = t;
    return e;
  }
  void IntAtr(EntRecord& e, const char* name, int32_t value) {
    AtrRecord a;
    atr_init(a, kAtrInteger);
    SetAtrName(a, name);
    a.value.intVal = value;
    ASSERT_TRUE(atr_add2ent(a, e));
  }
  std::string Native(const std::string& name) { return programDirNative() + "/" + name; }
  bool Export(const std::string& name, int32_t release) {
    return DwgExportRun(programDir() + name, release, kLayerScopeAll);
  }
  std::string FileText(const std::string& name) {
    std::ifstream in(Native(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The entity types of the ENTITIES section, in file order.
  std::vector<std::string> EntityOrder(const std::string& name) {
    const std::string text = FileText(name);
    const size_t from = text.find("ENTITIES\n");
    const size_t to = text.find("ENDSEC", from);
    std::vector<std::string> out;
    std::istringstream in(text.substr(from, to - from));
    std::string code, value;
    std::getline(in, code);
    while (std::getline(in, code) && std::getline(in, value))
      if (code == "  0") out.push_back(value);
    return out;
  }
  // The value of the first group code after the first record of type.
  std::string GroupOf(const std::string& name, const std::string& type, const std::string& code) {
    const std::string text = FileText(name);
    size_t at = text.find("  0\n" + type + "\n");
    if (at == std::string::npos) return "<none>";
    const size_t end = text.find("  0\n", at + 4);
    const std::string rec = text.substr(at, end - at);
    std::istringstream in(rec);
    std::string c, v;
    while (std::getline(in, c) && std::getline(in, v)) {
      const size_t b = c.find_first_not_of(' ');
      if (b != std::string::npos && c.substr(b) == code) return v;
    }
    return "<none>";
  }
};

// A text in a program font becomes TEXT with its style; the special symbols
// take their file form, from a TrueType font's codes too; a TrueType text
// writes its font file and bold style from 2000 on and not in R12;
// "KV_ATTDEF" makes a constant ATTDEF.
TEST_F(DxfAnnotationExportTest, TextsTakeTheirStylesAndAttributeDefinitions) {
  const char degree = static_cast<char>(std::atoi(msg_get(1318).c_str()));
  const char trueTypeDegree = static_cast<char>(std::atoi(msg_get(3459).c_str()));
  ASSERT_NE(trueTypeDegree, degree);
  EntRecord plain = Text(std::string("90") + degree, {64, 32, 0});
  AddEntity(plain, layer);
  EntRecord tt = Text(std::string("Bold 45") + trueTypeDegree, {0, 320, 0}, 64, kFontKindTrueType, "Arial");
  AddEntity(tt, layer);
  tt.weight = 3;
  ASSERT_TRUE(ent_update(tt));
  EntRecord def = Text("ROOM", {0, 640, 0});
  AddEntity(def, layer);
  IntAtr(def, "KV_ATTDEF", 0);
  EntRecord blank = Text("   ", {0, 960, 0});
  AddEntity(blank, layer);

  ASSERT_TRUE(Export("texts.dxf", kRelease2000));
  test::DxfReadBack r;
  ASSERT_TRUE(r.Read(Native("texts.dxf")));
  ASSERT_EQ(r.Count("TEXT"), 2);
  const test::ReadEntity first = r.Of("TEXT")[0];
  EXPECT_DOUBLE_EQ(first.v[0], 2.0);
  EXPECT_DOUBLE_EQ(first.v[1], 1.0);
  EXPECT_EQ(first.text, "90%%d");
  EXPECT_EQ(first.tag, "ROMANS");
  EXPECT_EQ(r.Of("TEXT")[1].tag, "ARIAL_BOLD");
  EXPECT_EQ(r.Of("TEXT")[1].text, "Bold 45%%d");
  EXPECT_EQ(r.styles["ARIAL_BOLD"], "arial.ttf");
  EXPECT_EQ(r.styles["ROMANS"], "romans.shx");
  // The tag is the text, the default value empty, no prompt, constant.
  EXPECT_EQ(GroupOf("texts.dxf", "ATTDEF", "2"), "ROOM");
  EXPECT_EQ(GroupOf("texts.dxf", "ATTDEF", "1"), "");
  EXPECT_EQ(GroupOf("texts.dxf", "ATTDEF", "70"), "2");

  ASSERT_TRUE(Export("texts12.dxf", kRelease12));
  test::DxfReadBack r12;
  ASSERT_TRUE(r12.Read(Native("texts12.dxf")));
  ASSERT_EQ(r12.Count("TEXT"), 2);
  EXPECT_EQ(r12.Of("TEXT")[1].tag, "ARIAL");
  EXPECT_EQ(r12.styles["ARIAL"], "arial.shx");
}

// An instance of a symbol with two attribute texts, one of them constant:
// INSERT, one ATTRIB with the tag and value, SEQEND; the block holds both
// as ATTDEF. Our import finds the attribute on the insert.
TEST_F(DxfAnnotationExportTest, InstanceWritesItsVariableAttributes) {
  lgl_addr symAddr;
  ASSERT_TRUE(sym_appendCur(symAddr));
  SymRec sym;
  sym_mustget(sym, symAddr);
  SetSymName(sym, "Door");
  sym_update(sym);
  EntRecord line;
  ent_init(line, kEntLine);
  line.line.p1 = point{0, 0, 0};
  line.line.p2 = point{64, 0, 0};
  test::AppendToSymbol(sym, line, layer);
  for (int i = 0; i < 2; ++i) {
    EntRecord a;
    ent_init(a, kEntAtrText);
    EntAtrText t = a.atext;
    t.p1 = point{0, 32.0 * (i + 1), 0};
    {
      const auto p1Copy = t.p1;
      t.p2 = p1Copy;
    }
    t.size = 16;
    t.aspect = 1;
    t.font.set("RomanS");
    t.atflags = i == 0 ? 0 : kAttFlagConstant;
    a.atext = t;
    test::AppendToSymbol(sym, a, layer);
    // The three texts follow the stored record, as the import writes them.
    t = a.atext;
    ASSERT_TRUE(WriteStoredStrCur(t.atown, i == 0 ? "NUMBER" : "MAKER"));
    ASSERT_TRUE(WriteStoredStrCur(t.atblob2, "Which?"));
    ASSERT_TRUE(WriteStoredStrCur(t.atshared, i == 0 ? "D12" : "ACME"));
    a.atext = t;
    ASSERT_TRUE(ent_update(a));
  }
  EntRecord inst;
  ent_init(inst, kEntSymbol);
  EntSymbol s = inst.sym;
  s.symaddr = symAddr;
  s.symname.set("Door");
  inst.sym = s;
  mat4 placed = inst.matrix;
  placed.m[3][0] = 320;
  inst.matrix = placed;
  AddEntity(inst, layer);

  for (int32_t release : {kRelease2000, kRelease12}) {
    SCOPED_TRACE(release);
    ASSERT_TRUE(Export("insert.dxf", release));
    EXPECT_EQ(EntityOrder("insert.dxf"), (std::vector<std::string>{"INSERT", "ATTRIB", "SEQEND"}));
    test::DxfReadBack r;
    ASSERT_TRUE(r.Read(Native("insert.dxf")));
    ASSERT_EQ(r.Count("INSERT"), 1);
    EXPECT_EQ(r.Of("INSERT")[0].text, "DOOR");
    EXPECT_DOUBLE_EQ(r.Of("INSERT")[0].v[0], 10.0);
    ASSERT_EQ(r.Count("ATTRIB"), 1);
    EXPECT_EQ(r.Of("ATTRIB")[0].tag, "NUMBER");
    EXPECT_EQ(r.Of("ATTRIB")[0].text, "D12");
    DxfDrawing d;
    ASSERT_FALSE(DxfReadFile(Native("insert.dxf"), d));
    ASSERT_EQ(d.modelSpace.size(), 1u);
    EXPECT_EQ(d.modelSpace[0].attribs.size(), 1u);
    int attdefs = 0;
    for (const DxfBlock& b : d.blocks)
      if (b.name == "DOOR")
        for (const DxfEntity& e : b.entities) attdefs += e.kind == kDxfAttdef ? 1 : 0;
    EXPECT_EQ(attdefs, 2);
  }
}

// An instance of a wrapping symbol that is not written as its entity has
// no block to insert: nothing is written for it.
TEST_F(DxfAnnotationExportTest, InstanceOfARefusedBlockIsLeftOut) {
  lgl_addr symAddr;
  ASSERT_TRUE(sym_appendCur(symAddr));
  SymRec sym;
  sym_mustget(sym, symAddr);
  SetSymName(sym, "KV_ARC_1");
  sym_update(sym);
  AtrRecord m;
  atr_init(m, kAtrInteger);
  SetAtrName(m, "KV_ARC");
  m.value.intVal = 1;
  ASSERT_TRUE(atr_link2sym(m, sym));
  sym_update(sym);
  EntRecord inst;
  ent_init(inst, kEntSymbol);
  EntSymbol s = inst.sym;
  s.symaddr = symAddr;
  s.symname.set("KV_ARC_1");
  inst.sym = s;
  AddEntity(inst, layer);
  ASSERT_TRUE(Export("refused.dxf", kRelease2000));
  EXPECT_TRUE(EntityOrder("refused.dxf").empty());
}

// A reference to a drawing that is not there writes nothing, and the
// export still succeeds with the rest of the drawing.
TEST_F(DxfAnnotationExportTest, ReferenceToAMissingDrawingWritesNothing) {
  EntRecord x;
  ent_init(x, kEntXRef);
  EntXRef r = x.xref;
  r.xrefpath.set("C:\\NOWHERE\\GONE.KVD");
  r.xrefidx = -1;
  x.xref = r;
  AddEntity(x, layer);
  EntRecord t = Text("After", {0, 0, 0});
  AddEntity(t, layer);
  ASSERT_TRUE(Export("xref.dxf", kRelease2000));
  EXPECT_EQ(EntityOrder("xref.dxf"), (std::vector<std::string>{"TEXT"}));
}

// When the export writes references, one whose drawing is missing goes out
// as a loaded one does: ezdxf finds the block naming the file beside the
// output and the INSERT at the reference's place, and nothing else is lost.
TEST_F(DxfAnnotationExportTest, MissingReferenceIsWrittenAsAReferenceWhenReferencesAreExported) {
  EntRecord x;
  ent_init(x, kEntXRef);
  EntXRef r = x.xref;
  r.xrefpath.set("C:\\NOWHERE\\GONE.KVD");
  r.xrefidx = -1;
  x.xref = r;
  mat4 placed = x.matrix;
  placed.m[3][0] = 320;
  placed.m[3][1] = 640;
  x.matrix = placed;
  AddEntity(x, layer);
  EntRecord t = Text("After", {0, 0, 0});
  AddEntity(t, layer);
  DwgExportSettingsRec& settings = DwgExportSettings();
  const DwgExportSettingsRec saved = settings;
  settings.exportXrefs = true;
  const bool exported = Export("xref.dxf", kRelease2000);
  settings = saved;
  ASSERT_TRUE(exported);
  const test::EzdxfLines lines = test::RunEzdxf(programDirNative(), R"(
import os
doc = ezdxf.readfile('xref.dxf')
for b in doc.blocks:
    if b.block_record.is_xref:
        print('xref', b.name, os.path.basename(b.block.dxf.xref_path.replace('\\', '/')))
for e in doc.modelspace():
    if e.dxftype() == 'INSERT':
        print('insert', e.dxf.name, e.dxf.insert.x, e.dxf.insert.y)
    else:
        print('other', e.dxftype())
)");
  EXPECT_EQ(test::EzdxfWith(lines, "xref"), (test::EzdxfLines{{"GONE1", "GONE.dxf"}}));
  EXPECT_EQ(test::EzdxfWith(lines, "insert"), (test::EzdxfLines{{"GONE1", "10.0", "20.0"}}));
  EXPECT_EQ(test::EzdxfWith(lines, "other"), (test::EzdxfLines{{"TEXT"}}));
}

// Dimensions: DIMENSION names its own "*D" block and a shared style; a
// user-placed text gives flags 160 horizontal and 161 aligned; the block
// holds the drawn pieces, the three DEFPOINTS points and the arrow inserts,
// whose blocks the file defines.
TEST_F(DxfAnnotationExportTest, DimensionsWriteTheirBlocksStylesAndFlags) {
  struct Case {
    int32_t orientation;
    bool placed;
    int flags;
  };
  const Case cases[] = {{0, true, 160}, {2, true, 161}, {0, false, 32}};
  SetSavevarDimtxtsz(16);
  for (const Case& c : cases) {
    EntRecord d;
    DimEntInit(d, point{0, 0, 0}, point{320, 0, 0}, point{160, 160, 0});
    EntDimension dim = d.dim;
    dim.txtmode = c.orientation;
    dim.txtplaced = c.placed ? 1 : 0;
    dim.p4 = point{160, 200, 0};
    d.dim = dim;
    AddEntity(d, layer);
  }

  ASSERT_TRUE(Export("dims.dxf", kRelease2000));
  DxfDrawing d;
  ASSERT_FALSE(DxfReadFile(Native("dims.dxf"), d));
  std::vector<int32_t> flags;
  std::vector<std::string> blocks, styles;
  for (const DxfEntity& e : d.modelSpace) {
    if (e.kind != kDxfDimension) continue;
    flags.push_back(e.dimensionType);
    blocks.push_back(e.blockName);
    styles.push_back(e.dimensionStyle);
  }
  EXPECT_EQ(flags, (std::vector<int32_t>{160, 161, 32}));
  EXPECT_EQ(blocks, (std::vector<std::string>{"*D1", "*D2", "*D3"}));
  // The orientation is part of the style; equal styles are shared.
  EXPECT_EQ(styles, (std::vector<std::string>{"KVDIM1", "KVDIM2", "KVDIM1"}));
  int dimBlocks = 0;
  for (const DxfBlock& b : d.blocks) {
    if (b.name.rfind("*D", 0) != 0) continue;
    ++dimBlocks;
    int defPoints = 0, lines = 0, arrows = 0;
    for (const DxfEntity& e : b.entities) {
      defPoints += e.kind == kDxfPoint && e.layer == "DEFPOINTS" ? 1 : 0;
      lines += e.kind == kDxfLine ? 1 : 0;
      arrows += e.kind == kDxfInsert ? 1 : 0;
    }
    EXPECT_EQ(defPoints, 3) << b.name;
    EXPECT_GT(lines, 0) << b.name;
    EXPECT_EQ(arrows, 2) << b.name;
  }
  EXPECT_EQ(dimBlocks, 3);
  // The styles carry the size of the arrows their blocks hold (these
  // dimensions give none of their own, and the arrow block is 1 long).
  for (const char* name : {"KVDIM1", "KVDIM2"}) {
    const DxfDimStyle* st = d.FindDimStyle(name);
    ASSERT_NE(st, nullptr) << name;
    const DxfBlock* arrow = d.FindBlock(std::string("_ARROWS_") + (name + 5));
    ASSERT_NE(arrow, nullptr) << name;
    double length = 0;
    for (const DxfEntity& e : arrow->entities)
      if (e.kind == kDxfLine) length = std::max({length, -e.p[0].x, -e.p[1].x});
    EXPECT_GT(length, 0) << name;
    EXPECT_NEAR(st->arrowSize, length, 1e-9) << name;
    EXPECT_DOUBLE_EQ(st->tickSize, 0) << name;
  }
  test::DxfReadBack r;
  ASSERT_TRUE(r.Read(Native("dims.dxf")));
  EXPECT_EQ(r.Count("DIMENSION"), 3);
  EXPECT_EQ(r.Count("POINT", "*D1"), 3);
  EXPECT_NE(std::find(r.blocks.begin(), r.blocks.end(), "_ARROWS_1"), r.blocks.end());
  EXPECT_EQ(GroupOf("dims.dxf", "DIMSTYLE", "2"), "STANDARD");
  EXPECT_NE(FileText("dims.dxf").find("KVDIM1\n"), std::string::npos);

  // R12 has the same records, without the subclass markers.
  ASSERT_TRUE(Export("dims12.dxf", kRelease12));
  test::DxfReadBack r12;
  ASSERT_TRUE(r12.Read(Native("dims12.dxf")));
  EXPECT_EQ(r12.Count("DIMENSION"), 3);
  EXPECT_EQ(r12.Count("POINT", "*D3"), 3);
  DxfDrawing d12;
  ASSERT_FALSE(DxfReadFile(Native("dims12.dxf"), d12));
  int dims12 = 0;
  for (const DxfEntity& e : d12.modelSpace) dims12 += e.kind == kDxfDimension && e.block ? 1 : 0;
  EXPECT_EQ(dims12, 3);
}

// Without a file to take its style and block (the writer refuses both),
// a dimension gives no DIMENSION record either.
TEST_F(DxfAnnotationExportTest, ADimensionWithoutItsStyleAndBlockIsLeftOut) {
  SetSavevarDimtxtsz(16);
  EntRecord d;
  DimEntInit(d, point{0, 0, 0}, point{320, 0, 0}, point{160, 160, 0});
  AddEntity(d, layer);
  std::string error;
  CloseAllW(error);
  ExportEntityRec rec;
  EXPECT_FALSE(ExportDimension(d, rec));
  EXPECT_EQ(rec.type, kExpNone);
}

// A hatched circle in 2000: the CIRCLE, then a HATCH of one circular edge
// with the pattern's lines; a solid-filled polygon: the 3DFACE, then a solid
// HATCH of one polyline path in the fill's colour. R12 writes no HATCH.
TEST_F(DxfAnnotationExportTest, HatchesFollowTheirBoundaries) {
  EntRecord circle;
  const bool loaded =
      AddHatchedCircle("Dashes", "0,0,45,0,0,0,10,4,-2,1,-1,1,-1,1,-1", point{640, 640, 0}, 64, circle);
  EntRecord poly;
  ent_init(poly, kEntPolygon);
  const point corners[] = {{0, 0, 0}, {320, 0, 0}, {320, 320, 0}, {0, 320, 0}};
  poly.poly.nverts = 4;
  for (int i = 0; i < 4; ++i) {
    poly.poly.verts[i] = corners[i];
    poly.poly.edgeflags[i] = 1;
  }
  AddEntity(poly, layer);
  AtrRecord fill;
  InitSolidFillAttribute(fill, 3, 0, 0);
  ASSERT_TRUE(atr_add2ent(fill, poly));

  ASSERT_TRUE(Export("hatch.dxf", kRelease2000));
  EXPECT_EQ(EntityOrder("hatch.dxf"), (std::vector<std::string>{"CIRCLE", "HATCH", "3DFACE", "HATCH"}));
  test::DxfReadBack r;
  ASSERT_TRUE(r.Read(Native("hatch.dxf")));
  ASSERT_EQ(r.Count("HATCH"), 2);
  const test::ReadEntity pattern = r.Of("HATCH")[0];
  EXPECT_EQ(pattern.v[0], 0.0);
  EXPECT_EQ(pattern.loops, (std::vector<std::vector<int>>{{2}}));
  const test::ReadEntity solid = r.Of("HATCH")[1];
  EXPECT_EQ(solid.v[0], 1.0);
  EXPECT_EQ(solid.text, "SOLID");
  EXPECT_EQ(solid.colour, 3);
  if (loaded) {
    // The family keeps every one of its dashes.
    EXPECT_EQ(GroupOf("hatch.dxf", "HATCH", "78"), "1");
    EXPECT_EQ(GroupOf("hatch.dxf", "HATCH", "79"), "6");
  }
  DxfDrawing d;
  ASSERT_FALSE(DxfReadFile(Native("hatch.dxf"), d));
  std::vector<const DxfEntity*> hatches;
  for (const DxfEntity& e : d.modelSpace)
    if (e.kind == kDxfHatch) hatches.push_back(&e);
  ASSERT_EQ(hatches.size(), 2u);
  // The face's corners are the solid fill's one polyline path.
  ASSERT_EQ(hatches[1]->paths.size(), 1u);
  EXPECT_EQ(hatches[1]->paths[0].vertices.size(), 4u);

  ASSERT_TRUE(Export("hatch12.dxf", kRelease12));
  test::DxfReadBack r12;
  ASSERT_TRUE(r12.Read(Native("hatch12.dxf")));
  EXPECT_EQ(r12.Count("HATCH"), 0);
  EXPECT_EQ(r12.Count("CIRCLE"), 1);
}

// A hatch whose scale is kept relative to the paper is written at its
// drawing size: a pattern of drawing size 3 inches is stored as 1/16 inch on
// the paper at 1/4" = 1', and either way the file has 3.
TEST_F(DxfAnnotationExportTest, PaperRelativeHatchScaleIsWrittenAtDrawingSize) {
  ScaleTable.paperFactors[0] = 32.0 * 48;
  SetSavevarPlotScaleIndex(1);
  for (const bool plotRelative : {false, true}) {
    SCOPED_TRACE(plotRelative);
    EntRecord circle;
    ent_init(circle, kEntCircle);
    circle.circle.centre = point{640, 640, 0};
    circle.circle.radius = 64;
    circle.circle.startang = 0;
    circle.circle.endang = kTwoPiTest;
    AddEntity(circle, layer);
    HatchRec h;
    HatchRecDefaults(h);
    SetHatchRecName(h, "Dashes");
    h.fillRule = 1;
    h.scale = 96;
    WriteEntHatch(circle, h, 0, plotRelative);
    HatchRec stored;
    ASSERT_TRUE(GetEntHatchDef(circle, stored));
    EXPECT_DOUBLE_EQ(+stored.scale, plotRelative ? 2.0 : 96.0);
    ASSERT_TRUE(Export("paper.dxf", kRelease2000));
    EXPECT_NEAR(std::stod(GroupOf("paper.dxf", "HATCH", "41")), 3.0, 1e-9);
    ASSERT_TRUE(ent_del(circle));
  }
}

// A text with its knock-out flag: a WIPEOUT before the TEXT whose box is
// 1.25 times the text's height; R12 has no wipeout.
TEST_F(DxfAnnotationExportTest, KnockOutOfATextIsAWipeoutBeforeIt) {
  EntRecord t = Text("Label", {320, 320, 0}, 64);
  EntText x = t.text;
  x.knockout = 1;
  t.text = x;
  AddEntity(t, layer);
  ASSERT_TRUE(Export("ko.dxf", kRelease2000));
  EXPECT_EQ(EntityOrder("ko.dxf"), (std::vector<std::string>{"WIPEOUT", "TEXT"}));
  DxfDrawing d;
  ASSERT_FALSE(DxfReadFile(Native("ko.dxf"), d));
  ASSERT_EQ(d.modelSpace.size(), 2u);
  const DxfEntity& w = d.modelSpace[0];
  ASSERT_EQ(w.kind, kDxfWipeout);
  ASSERT_EQ(w.vertices.size(), 5u);
  double lo = w.vertices[0].p.y, hi = lo;
  for (const DxfLwVertex& v : w.vertices) {
    lo = std::min(lo, v.p.y);
    hi = std::max(hi, v.p.y);
  }
  // The same text's own box, for its height.
  std::array<point, 4> box;
  EntRecord plain = t;
  txt_extent(plain, box, false, true);
  EXPECT_NEAR(hi - lo, 1.25 * (box[3].y - box[0].y) / 32, 1e-9);
  ASSERT_TRUE(Export("ko12.dxf", kRelease12));
  EXPECT_EQ(EntityOrder("ko12.dxf"), (std::vector<std::string>{"TEXT"}));
}

// A polyline made of a leader goes back as LEADER with its vertices and
// flags; our import makes it a polyline with "KV_LEADER" again. One whose
// vertex starts an arc stays a polyline.
TEST_F(DxfAnnotationExportTest, LeaderPolylinesBecomeLeaders) {
  auto polyline = [&](bool arc) {
    lgl_addr f = NilAddr(), l = NilAddr();
    for (const point p : {point{0, 0, 0}, point{320, 320, 0}, point{640, 320, 0}}) {
      PvertRecord v;
      polyvert_init(v);
      v.pnt = p;
      if (arc && p.x == 0) {
        v.shape = kPvertArc;
        v.bulge = 0.5;
      }
      EXPECT_TRUE(polyvert_add(v, f, l));
    }
    EntRecord pl;
    ent_init(pl, kEntPolyline);
    pl.pline.vfirst = f;
    pl.pline.vlast = l;
    pl.pline.voidfirst = NilAddr();
    pl.pline.voidlast = NilAddr();
    AddEntity(pl, layer);
    IntAtr(pl, "KV_LEADER", 0);
    IntAtr(pl, "KV_AROHON", 1);
  };
  polyline(false);
  polyline(true);
  ASSERT_TRUE(Export("leader.dxf", kRelease2000));
  EXPECT_EQ(EntityOrder("leader.dxf"), (std::vector<std::string>{"LEADER", "LWPOLYLINE"}));
  test::DxfReadBack r;
  ASSERT_TRUE(r.Read(Native("leader.dxf")));
  ASSERT_EQ(r.Count("LEADER"), 1);
  EXPECT_EQ(r.Of("LEADER")[0].v, (std::vector<double>{0, 0, 0, 10, 10, 0, 20, 10, 0}));
  EXPECT_EQ(GroupOf("leader.dxf", "LEADER", "71"), "1");
  DxfDrawing d;
  ASSERT_FALSE(DxfReadFile(Native("leader.dxf"), d));
  ASSERT_EQ(d.modelSpace.size(), 2u);
  EXPECT_EQ(d.modelSpace[0].kind, kDxfLeader);
  EXPECT_EQ(d.modelSpace[0].vertices.size(), 3u);
  EXPECT_EQ(d.modelSpace[0].leaderFlags[1], 1);
}

// Walls have no form of their own in the file: they are written only as
// the entities they show, on the drawing's extraction layer named like
// theirs plus "_2d" (locked or not, and left as it was) when "Auto Extract
// 2D" is on; with neither setting on, or without a layer for the form
// asked, nothing is written.
TEST_F(DxfAnnotationExportTest, WallsAreWrittenOnlyThroughTheirExtractionLayers) {
  InstallArchitecture();
  SetSavevarZBase(0.0);
  SetSavevarWallStyle(msg_get(4734));
  LyrRecord own = ReadLayer(layer);
  ASSERT_TRUE(SetFullLayerName(own, true, "WALLS", false));
  LyrRecord plan = NewLayer();
  ASSERT_TRUE(SetFullLayerName(plan, true, "WALLS_2d", false));
  plan = ReadLayer(plan.addr);
  plan.lock = 1;
  WriteLayerRecord(plan, true);
  TKVWalls made(nullptr, kEntWall);
  made.AddPointEx(point{0, 320, 0}, true, 8, false, true);
  made.AddPointEx(point{960, 320, 0}, true, 8, false, true);
  made.SetHeight(96.0);
  EntRecord wall;
  EntInitDefault(wall, kEntWall, made.Id());
  AddEntity(wall, layer);

  struct Case {
    bool plan2D;
    bool model3D;
    bool written;
  };
  for (const Case c : {Case{true, false, true}, Case{false, false, false}, Case{false, true, false}}) {
    SCOPED_TRACE(testing::Message() << c.plan2D << c.model3D);
    Write_Ini_Bool("General", "Auto Extract 2D", c.plan2D);
    Write_Ini_Bool("General", "Auto Extract 3D", c.model3D);
    ASSERT_TRUE(Export("walls.dxf", kRelease2000));
    DxfDrawing d;
    ASSERT_FALSE(DxfReadFile(Native("walls.dxf"), d));
    int onPlan = 0;
    for (const DxfEntity& e : d.modelSpace) onPlan += AnsiUpperCase(e.layer) == "WALLS_2D" ? 1 : 0;
    EXPECT_EQ(onPlan, static_cast<int>(d.modelSpace.size()));
    EXPECT_EQ(!d.modelSpace.empty(), c.written);
    EXPECT_EQ(+ReadLayer(plan.addr).lock, 1);
  }
}

// Paragraph text becomes one MTEXT whose lines are joined by "\P"; R12 has
// no paragraph text.
TEST_F(DxfAnnotationExportTest, ParagraphTextBecomesMText) {
  ResetParaTextDefaults();
  auto made = TKVPlainText::NewObject(nullptr, kEntPlainText);
  auto* obj = static_cast<TKVPlainText*>(made.get());
  obj->AddPoint(point{64, 64, 0});
  obj->Block2.TextHeight = 32;
  obj->Block2.Aspect = 1;
  obj->SetFontName("RomanS");
  obj->SetText("First\r\nSecond");
  EntRecord e;
  EntInitDefault(e, kEntPlainText, obj->Id());
  AddEntity(e, layer);
  ASSERT_TRUE(Export("para.dxf", kRelease2000));
  test::DxfReadBack r;
  ASSERT_TRUE(r.Read(Native("para.dxf")));
  ASSERT_EQ(r.Count("MTEXT"), 1);
  EXPECT_EQ(r.Of("MTEXT")[0].text, "First\\PSecond");
  EXPECT_DOUBLE_EQ(r.Of("MTEXT")[0].v[3], 1.0);
  ASSERT_TRUE(Export("para12.dxf", kRelease12));
  EXPECT_TRUE(EntityOrder("para12.dxf").empty());
  // R12 has no paragraph text: the error line says what was left out.
  const std::string error = sink.line(platform::Panel::Error);
  EXPECT_EQ(error.rfind(msg_get(kMsgReleaseLeftOut), 0), 0u) << error;
  EXPECT_NE(error.find("MTEXT 1"), std::string::npos) << error;
}

}  // namespace
}  // namespace krvn::dxf
