// Files of other programs, written by ezdxf at test time and imported
// through the import driver: what the drawing holds afterwards (colours,
// dimension sizes, hatch fills, fitted texts, multi-line texts, line
// weights, units, paper-space layouts, binary and damaged files).
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/palette.h"
#include "core/settings.h"
#include "database/attributes.h"
#include "database/entity_store.h"
#include "display/hatch_records.h"
#include "style_tables/fills/fill_attributes.h"
#include "database/layer_names.h"
#include "exchange/dwg/assign_table.h"
#include "exchange/dwg/dxf_group_reader.h"
#include "exchange/dwg/dxf_options.h"
#include "exchange/dwg/export_settings.h"
#include "exchange/dwg/import_dwg_file.h"
#include "exchange/dwg/kv_names.h"
#include "exchange/dxf_file_test.h"
#include "exchange/ezdxf_script.h"
#include "platform/paths.h"
#include "style_tables/colours/aci_colours.h"
#include "style_tables/colours/palette_files.h"
#include "support/drawing_test.h"

namespace krvn::dxf {
namespace {

class DxfInImportTest : public test::DxfFileTest {
 protected:
  void SetUp() override {
    DxfFileTest::SetUp();
    if (HasFatalFailure()) return;
    UseQuietImport();
    writeDrawingDefaults();
    ASSERT_TRUE(PaletteLoad("KORVANE.pal", false, false, false, true));
    Units(1);
  }
  // The assignment table's base unit (1 inch: one file unit is 32 drawing
  // units; 3 millimetre).
  void Units(int baseUnit) {
    ASSERT_EQ(platform::WriteWholeFile(AssignSettingsFilePath(), "[DEFAULTS]\r\nBASE UNIT=" +
                                                                    std::to_string(baseUnit) +
                                                                    "\r\nENLARGEMENT=1\r\n"),
              0);
  }
  // ezdxf writes name: the script gets `doc` (new, of version) and `msp`.
  void Make(const std::string& name, const std::string& body, const std::string& version = "R2010",
            const std::string& save = "") {
    const std::string script = "doc = ezdxf.new('" + version + "')\nmsp = doc.modelspace()\n" + body + "\n" +
                               (save.empty() ? "doc.saveas('" + name + "')" : save) + "\nprint('saved')\n";
    ASSERT_FALSE(test::RunEzdxf(programDirNative(), script).empty());
  }
  bool Import(const std::string& name) { return ImportDwgFile(path(name)); }

  // The entities of every layer, by the layer's full name in capitals.
  std::map<std::string, std::vector<EntRecord>> ByLayer() {
    std::map<std::string, std::vector<EntRecord>> out;
    for (lgl_addr la = space.firstLayer; !isnil(la);) {
      const LyrRecord l = ReadLayer(la);
      std::string name = GetFullLayerName(l);
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      std::vector<EntRecord>& list = out[name];
      EntRecord e;
      for (lgl_addr a = l.entfirst; !isnil(a) && list.size() < 100000 && ent_getin(e, &space, a, false); a = e.next)
        list.push_back(e);
      la = l.next;
    }
    return out;
  }
  std::vector<EntRecord> OfKind(int kind) {
    std::vector<EntRecord> out;
    for (const auto& [name, list] : ByLayer())
      for (const EntRecord& e : list)
        if (e.kind == kind) out.push_back(e);
    return out;
  }
};

int32_t Standard(int32_t aci) { return RGBtoKRVNRGB(AciStandardColour(aci)); }

// Pen 7 and BYLAYER on a layer of colour 7 stay pen 7, which the palette
// shows black on the white canvas; every other index arrives as its
// standard colour (its palette number where the palette holds that
// colour); true colours are read.
TEST_F(DxfInImportTest, ColoursArriveAsTheirStandardRgb) {
  Make("colours.dxf", R"(
doc.layers.new('SEVEN', dxfattribs={'color': 7})
doc.layers.new('THIRTY', dxfattribs={'color': 30})
lay = doc.layers.new('TRUE')
lay.rgb = (12, 34, 56)
doc.layers.new('RGB')
for n in range(1, 256):
    doc.layers.new('C%d' % n)
    msp.add_line((0, n), (10, n), dxfattribs={'color': n, 'layer': 'C%d' % n})
msp.add_line((0, 0), (10, 0), dxfattribs={'layer': 'SEVEN'})
msp.add_line((0, 0), (10, 0), dxfattribs={'layer': 'THIRTY'})
msp.add_line((0, 0), (10, 0), dxfattribs={'layer': 'TRUE'})
e = msp.add_line((0, 0), (10, 0), dxfattribs={'layer': 'RGB', 'color': 5})
e.rgb = (200, 100, 50)
)");
  ASSERT_TRUE(Import("colours.dxf"));
  std::map<std::string, std::vector<EntRecord>> all = ByLayer();
  auto colourOn = [&](const std::string& layer) {
    const auto it = all.find(layer);
    return it == all.end() || it->second.empty() ? -1 : it->second.front().color;
  };
  EXPECT_EQ(colourOn("SEVEN"), 7);
  EXPECT_EQ(colourOn("C7"), 7);
  EXPECT_EQ(ClrDisplayRGB(7), 0u) << "pen 7 is black on the white canvas";
  EXPECT_EQ(colourOn("THIRTY"), Standard(30));
  EXPECT_EQ(colourOn("TRUE"), RGBtoKRVNRGB(12 | 34 << 8 | 56 << 16));
  EXPECT_EQ(colourOn("RGB"), RGBtoKRVNRGB(200 | 100 << 8 | 50 << 16));
  for (int n = 1; n <= 255; ++n) {
    if (n == 7) continue;
    const int32_t c = colourOn("C" + std::to_string(n));
    EXPECT_EQ(ClrDisplayRGB(c), AciStandardColour(n)) << "ACI " << n << " stored as " << c;
  }
  EXPECT_EQ(colourOn("C1"), 1) << "the palette's red keeps its pen";
  EXPECT_EQ(colourOn("C10"), Standard(10));
}

// A dimension takes its style's sizes and its own overrides (each times
// DIMSCALE) in a millimetre drawing and in a metre one alike: the arrow,
// the tick, the extension line's offset and extension, the text gap and
// the text height, in drawing units.
TEST_F(DxfInImportTest, DimensionsTakeTheirStyleSizesAndOverridesInEveryUnit) {
  struct Case {
    const char* units;  // the file's $INSUNITS
    double toMm;        // one file unit in millimetres
  };
  for (const Case c : {Case{"4", 1.0}, Case{"6", 1000.0}}) {
    SCOPED_TRACE(std::string("$INSUNITS ") + c.units);
    ClearDrawing();
    Units(3);  // millimetres: one millimetre is 32 / 25.4 drawing units
    const double f = 1.0 / c.toMm;  // sizes written in file units
    Make("dims.dxf", "doc.units = " + std::string(c.units) + "\nf = " + std::to_string(f) + R"(
doc.dimstyles.new('PLAN', dxfattribs={'dimasz': 2.5 * f, 'dimexo': 1.25 * f, 'dimexe': 2 * f, 'dimgap': 1 * f,
                                      'dimtxt': 3.5 * f, 'dimscale': 2, 'dimtsz': 0})
msp.add_linear_dim(base=(0, 15 * f), p1=(0, 0), p2=(80 * f, 0), dimstyle='PLAN').render()
msp.add_linear_dim(base=(0, 45 * f), p1=(0, 30 * f), p2=(80 * f, 30 * f), dimstyle='PLAN',
                   override={'dimtsz': 1.5 * f, 'dimexe': 4 * f, 'dimtxt': 5 * f}).render()
)");
    ASSERT_TRUE(Import("dims.dxf"));
    std::vector<EntRecord> dims = OfKind(kEntDimension);
    ASSERT_EQ(dims.size(), 2u);
    std::sort(dims.begin(), dims.end(), [](const EntRecord& a, const EntRecord& b) { return a.dim.p1.y < b.dim.p1.y; });
    const double mm = 32 / 25.4;
    const EntDimension a = dims[0].dim, b = dims[1].dim;
    EXPECT_NEAR(+a.dimtxtsz, 3.5 * 2 * mm, 1e-6);
    EXPECT_EQ(+a.dimtic, 0) << "arrows";
    EXPECT_NEAR(a.dimasz * a.arratio * a.dimtxtsz / 2, 2.5 * 2 * mm, 1e-6) << "arrow length";
    EXPECT_NEAR(+a.dimexo1, 1.25 * 2 * mm, 1e-6);
    EXPECT_NEAR(+a.dimexo2, 1.25 * 2 * mm, 1e-6);
    EXPECT_NEAR(+a.dimexe, 2 * 2 * mm, 1e-6);
    EXPECT_NEAR(+a.dmtxtoff, 1 * 2 * mm, 1e-6);
    EXPECT_NEAR(+b.dimtxtsz, 5 * 2 * mm, 1e-6);
    EXPECT_EQ(+b.dimtic, 1) << "ticks";
    EXPECT_NEAR(b.dimasz * b.dimtxtsz / 2, 1.5 * 2 * mm, 1e-6) << "tick reach";
    EXPECT_NEAR(+b.dimexe, 4 * 2 * mm, 1e-6);
  }
}

// Seven dimensions of every kind: the linear and aligned ones become the
// program's dimensions, the others instances of their pictures' symbols;
// one whose picture is missing is named in the report, not lost without a
// word.
TEST_F(DxfInImportTest, NoDimensionIsLostWithoutAWord) {
  Make("kinds.dxf", R"(
msp.add_linear_dim(base=(0, 5), p1=(0, 0), p2=(10, 0)).render()
msp.add_aligned_dim(p1=(0, 10), p2=(10, 15), distance=2).render()
msp.add_radius_dim(center=(30, 0), radius=5, angle=45).render()
msp.add_diameter_dim(center=(50, 0), radius=5, angle=45).render()
msp.add_angular_dim_2l(base=(70, 10), line1=((60, 0), (80, 0)), line2=((60, 0), (75, 10))).render()
msp.add_angular_dim_3p(base=(90, 10), center=(90, 0), p1=(95, 0), p2=(90, 5)).render()
msp.add_ordinate_x_dim(feature_location=(110, 5), offset=(2, 5), origin=(100, 0)).render()
msp.add_radius_dim(center=(130, 0), radius=5, angle=45)
)");
  ASSERT_TRUE(Import("kinds.dxf"));
  EXPECT_EQ(OfKind(kEntDimension).size(), 2u);
  const std::string report = sink.line(platform::Panel::Message) + sink.line(platform::Panel::Error);
  EXPECT_NE(report.find("DIMENSION: 1"), std::string::npos) << report;
  // The pictures: each with its text, for the radial and angular ones.
  const std::vector<EntRecord> pictures = OfKind(kEntSymbol);
  ASSERT_EQ(pictures.size(), 5u);
  for (const EntRecord& p : pictures) {
    SymRec sym;
    ASSERT_TRUE(sym_getin(&space, sym, p.sym.symaddr, false));
    EXPECT_EQ(sym.name.str().rfind("KV_DIM_", 0), 0u) << sym.name.str();
    size_t texts = 0;
    EntRecord e;
    for (lgl_addr a = sym.entfirst; !isnil(a) && ent_getin(e, &space, a, false); a = e.next)
      if (e.kind == kEntText || e.kind == kEntRtfText) ++texts;
    EXPECT_GE(texts, 1u) << sym.name.str();
  }
}

// A hatch whose boundary is an edge path of lines and arcs becomes one
// closed polyline through the arcs' ends that holds the fill: the solid
// fill's attribute in the fill's colour, or the pattern's hatching.
TEST_F(DxfInImportTest, EdgePathHatchesBecomeClosedPolylinesThatHoldTheFill) {
  Make("hatch.dxf", R"(
doc.layers.new('SOLID'); doc.layers.new('PATTERN')
for layer, x in (('SOLID', 0), ('PATTERN', 50)):
    h = msp.add_hatch(color=242, dxfattribs={'layer': layer})
    if layer == 'PATTERN': h.set_pattern_fill('ANSI31', scale=0.5)
    p = h.paths.add_edge_path()
    p.add_line((x, 10), (x + 20, 10))
    p.add_arc((x + 20, 20), 10, -90, 90)
    p.add_line((x + 20, 30), (x, 30))
    p.add_arc((x, 20), 10, 90, 270)
)");
  ASSERT_TRUE(Import("hatch.dxf"));
  std::map<std::string, std::vector<EntRecord>> all = ByLayer();
  ASSERT_EQ(all["SOLID"].size(), 1u);
  const EntRecord solid = all["SOLID"].front();
  EXPECT_EQ(solid.kind, kEntPolyline);
  EXPECT_EQ(+solid.pline.closed, 1);
  EXPECT_EQ(ClrDisplayRGB(solid.color), AciStandardColour(242));
  AtrRecord fill;
  EXPECT_TRUE(atr_findin(&space, solid.atrfirst, kFillAtrName, fill)) << "the solid fill";
  std::vector<EntRecord>& patterned = all["PATTERN"];
  const auto boundary = std::find_if(patterned.begin(), patterned.end(),
                                     [](const EntRecord& e) { return e.kind == kEntPolyline; });
  ASSERT_NE(boundary, patterned.end());
  HatchRec def;
  EXPECT_TRUE(GetEntHatchDef(*boundary, def)) << "the pattern's hatching";
  EXPECT_EQ(std::count_if(patterned.begin(), patterned.end(), [](const EntRecord& e) { return e.kind == kEntArc; }),
            0);
}

// Line weights (group 370, on the entity or by its layer) arrive as the
// line's width in pixels, a quarter millimetre to the pixel; a lineweight
// the export writes for a width gives that width again.
TEST_F(DxfInImportTest, LineWeightsArriveAsWidths) {
  Make("weights.dxf", R"(
doc.layers.new('THICK', dxfattribs={'lineweight': 100})
for k, w in enumerate([-3, 0, 13, 25, 35, 50, 70, 100, 140, 211]):
    doc.layers.new('W%d' % k)
    msp.add_line((0, k), (10, k), dxfattribs={'lineweight': w, 'layer': 'W%d' % k})
msp.add_line((0, 20), (10, 20), dxfattribs={'layer': 'THICK'})
)");
  ASSERT_TRUE(Import("weights.dxf"));
  std::map<std::string, std::vector<EntRecord>> all = ByLayer();
  const int expected[] = {1, 1, 1, 1, 1, 2, 3, 4, 6, 9};
  for (int k = 0; k < 10; ++k) {
    const std::vector<EntRecord>& l = all["W" + std::to_string(k)];
    ASSERT_EQ(l.size(), 1u) << k;
    EXPECT_EQ(+l[0].weight, expected[k]) << "weight " << k;
  }
  ASSERT_EQ(all["THICK"].size(), 1u);
  EXPECT_EQ(+all["THICK"][0].weight, 4) << "by layer";
  EXPECT_EQ(ExportLineWeightOf(1), -1) << "by layer";
  EXPECT_EQ(ExportLineWeightOf(2), 50);
  EXPECT_EQ(ExportLineWeightOf(4), 100);
  EXPECT_EQ(ExportLineWeightOf(8), 200);
  for (int32_t w = 1; w <= 12; ++w) {
    const int32_t lineweight = ExportLineWeightOf(w);
    if (lineweight > 0) {
      EXPECT_EQ(DxfWeightFromLineWeight(lineweight), std::min(w, 9)) << w;
    }
  }
}

// The file's units are kept on the drawing for the way back: one value, of
// the latest import; a metre file arrives in millimetres.
TEST_F(DxfInImportTest, TheFilesUnitsAreKeptOnTheDrawing) {
  Units(3);
  auto kept = [&] {
    std::vector<int32_t> values;
    AtrRecord a;
    for (lgl_addr at = SavevarHeaderAtrFirst(); !isnil(at) && values.size() < 10 && atr_get(a, at);
         at = a.next)
      if (AtrName(a) == kKvInsUnits.name) {
        const int32_t v = a.value.intVal;  // copied: the record is packed
        values.push_back(v);
      }
    return values;
  };
  Make("metres.dxf", "doc.units = 6\nmsp.add_line((0, 0), (2, 0))\n");
  ASSERT_TRUE(Import("metres.dxf"));
  EXPECT_EQ(kept(), std::vector<int32_t>{6});
  const std::vector<EntRecord> lines = OfKind(kEntLine);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0].line.p2.x - lines[0].line.p1.x, 2000 * 32 / 25.4, 1e-6) << "2 m in millimetres";
  Make("inches.dxf", "doc.units = 1\nmsp.add_line((0, 0), (2, 0))\n");
  ASSERT_TRUE(Import("inches.dxf"));
  EXPECT_EQ(kept(), std::vector<int32_t>{1});
}

// A drawing whose model space is empty and whose content lies in its
// paper-space layouts imports that content, in R12 and in newer releases.
TEST_F(DxfInImportTest, APaperSpaceOnlyDrawingImportsItsLayoutsContent) {
  for (const char* version : {"R12", "R2010"}) {
    SCOPED_TRACE(version);
    ClearDrawing();
    // R12 has its one paper space; a newer file keeps a layout that is not
    // the active one in a block of its own.
    Make("paper.dxf", R"(
psp = doc.layouts.get('Layout1') if doc.dxfversion == 'AC1009' else doc.layouts.new('PLAN')
for i in range(5): psp.add_line((0, i), (10, i))
psp.add_circle((5, 5), 2)
)", version);
    ASSERT_TRUE(Import("paper.dxf"));
    EXPECT_EQ(OfKind(kEntLine).size(), 5u);
    EXPECT_EQ(OfKind(kEntCircle).size(), 1u);
  }
}

// The same drawing written as binary DXF (R12's one-byte group codes and
// the two-byte codes of newer releases) imports as its ASCII form does.
TEST_F(DxfInImportTest, ABinaryFileImportsAsItsAsciiForm) {
  for (const char* version : {"R12", "R2010"}) {
    SCOPED_TRACE(version);
    const std::string body = R"(
doc.layers.new('WALLS', dxfattribs={'color': 3})
for i in range(20): msp.add_line((0, i), (10, i + 0.5), dxfattribs={'layer': 'WALLS'})
msp.add_circle((5, 5), 2.25)
msp.add_text('Bin', dxfattribs={'height': 0.5})
b = doc.blocks.new('B')
b.add_line((0, 0), (1, 1))
msp.add_blockref('B', (3, 3))
)";
    ClearDrawing();
    Make("ascii.dxf", body, version);
    ASSERT_TRUE(Import("ascii.dxf"));
    std::map<std::string, std::vector<EntRecord>> ascii = ByLayer();
    ClearDrawing();
    Make("binary.dxf", body, version, "doc.saveas('binary.dxf', fmt='bin')");
    ASSERT_TRUE(Import("binary.dxf")) << sink.line(platform::Panel::Error);
    std::map<std::string, std::vector<EntRecord>> binary = ByLayer();
    ASSERT_EQ(binary.size(), ascii.size());
    for (const auto& [layer, list] : ascii) {
      ASSERT_EQ(binary[layer].size(), list.size()) << layer;
      for (size_t i = 0; i < list.size(); ++i) {
        // Copied: the records are packed.
        const EntRecord& b = binary[layer][i];
        const EntRecord& a = list[i];
        const int bKind = b.kind, aKind = a.kind;
        const int32_t bColour = b.color, aColour = a.color;
        EXPECT_EQ(bKind, aKind);
        EXPECT_EQ(bColour, aColour);
        if (aKind == kEntLine) {
          const double by = b.line.p2.y, ay = a.line.p2.y;
          EXPECT_EQ(by, ay) << "the same double";
        }
      }
    }
  }
}

// A file whose ENTITIES section runs into the next section without its
// ENDSEC: what ezdxf's recover mode reads is imported, and the report
// names the damage and its line. A file that just stops stays refused
// (the existing damaged-file case).
TEST_F(DxfInImportTest, ASectionLeftOpenIsReadAndNamed) {
  Make("whole.dxf", "for i in range(300): msp.add_line((0, i), (10, i))\n", "R2000");
  std::string bytes;
  ASSERT_EQ(platform::ReadWholeFile(path("whole.dxf"), bytes), 0);
  const size_t entities = bytes.find("ENTITIES");
  const size_t endsec = bytes.find("ENDSEC", entities);
  ASSERT_NE(endsec, std::string::npos);
  // The "  0\nENDSEC\n" pair after the last entity goes.
  const size_t pairStart = bytes.rfind('\n', bytes.rfind('\n', endsec) - 1) + 1;
  const std::string damaged = bytes.substr(0, pairStart) + bytes.substr(bytes.find('\n', endsec) + 1);
  writeFile("open.dxf", damaged);
  const test::EzdxfLines recovered = test::RunEzdxf(programDirNative(), R"(
from ezdxf import recover
doc, auditor = recover.readfile('open.dxf')
print('lines', len(doc.modelspace().query('LINE')))
)");
  ASSERT_EQ(test::EzdxfWith(recovered, "lines").size(), 1u);
  const size_t expected = std::stoul(test::EzdxfWith(recovered, "lines")[0][0]);
  EXPECT_EQ(expected, 300u);
  ASSERT_TRUE(Import("open.dxf"));
  EXPECT_EQ(OfKind(kEntLine).size(), expected);
  const std::string error = sink.line(platform::Panel::Error);
  EXPECT_NE(error.find(msg_get(kMsgDxfSectionOpen)), std::string::npos) << error;
  const long line = std::count(damaged.begin(), damaged.begin() + static_cast<long>(pairStart), '\n') + 1;
  EXPECT_NE(error.find(" " + std::to_string(line) + ":"), std::string::npos) << error << " (at line " << line << ")";
}

// The way back: an imported index's standard colour is written as that
// index (the lowest of two that share it), any other true colour as the
// nearest index with its own value for group 420; palette numbers go
// through the map.
TEST_F(DxfInImportTest, ColoursGoBackAsTheirIndexes) {
  DxfColorMapLoad(false, false);
  for (int n = 1; n <= 255; ++n) {
    const int32_t back = DxfExportColour(Standard(n));
    EXPECT_EQ(AciStandardRgb(back), AciStandardRgb(n)) << n;
    if (n == 30 || n == 100 || n == 242) {
      EXPECT_EQ(back, n);
    }
  }
  EXPECT_EQ(DxfExportColour(7), 7);
  EXPECT_EQ(DxfExportColour(Standard(10)), 1) << "10 and 1 are both pure red";
  EXPECT_EQ(DxfExportColour(Standard(170)), 5) << "170 and 5 are both pure blue";
  EXPECT_EQ(DxfExportTrueColour(RGBtoKRVNRGB(200 | 100 << 8 | 50 << 16)), 0xC86432);
  EXPECT_EQ(DxfExportTrueColour(5), -1);
  EXPECT_EQ(DxfExportColour(500), 7) << "no colour: the custom colour";
}

}  // namespace
}  // namespace krvn::dxf
