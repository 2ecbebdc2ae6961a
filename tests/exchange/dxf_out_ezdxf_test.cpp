// What the DXF export writes, read back by ezdxf: dimension styles that
// carry the sizes the dimension is drawn with, hatches with curved edges
// that stay hatches, MTEXT codes written once, lineweights, splines, units
// and line types as the drawing has them, and a SOLID that stays one.
// Files from other programs are made by ezdxf at test time and imported
// through the import driver first.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/dimension_settings.h"
#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/entity_init.h"
#include "database/attributes.h"
#include "database/entity_store.h"
#include "database/poly_vertices.h"
#include "database/layer_names.h"
#include "exchange/dwg/assign_table.h"
#include "exchange/dwg/dxf_options.h"
#include "exchange/dwg/export_driver.h"
#include "exchange/dwg/export_settings.h"
#include "exchange/dwg/import_dwg_file.h"
#include "exchange/dxf_readback.h"
#include "exchange/ezdxf_script.h"
#include "platform/paths.h"
#include "exchange/dxf_file_test.h"
#include "support/drawing_test.h"
#include "text/dimensions/dim_entity.h"
#include "text/paragraph/para_text.h"
#include "display/curve_draw.h"
#include "style_tables/fills/fill_attributes.h"
#include "style_tables/linetypes/line_type_table.h"

namespace krvn::dxf {
namespace {

class DxfOutTest : public test::DxfFileTest {
 protected:
  // Writes a file with ezdxf (`doc` new of the version with the units,
  // `msp` its model space) and imports it.
  void MakeAndImport(const std::string& name, int insUnits, const std::string& body,
                     const std::string& assign = "", const std::string& version = "R2000") {
    UseQuietImport();
    ASSERT_EQ(platform::WriteWholeFile(AssignSettingsFilePath(), "[DEFAULTS]\r\nENLARGEMENT=1\r\n" + assign), 0);
    const std::string script = "doc = ezdxf.new('" + version + "', setup=True)\ndoc.units = " + std::to_string(insUnits) +
                               "\nmsp = doc.modelspace()\n" + body + "\ndoc.saveas('" + name +
                               "')\nprint('saved')\n";
    ASSERT_FALSE(test::RunEzdxf(programDirNative(), script).empty());
    ASSERT_TRUE(ImportDwgFile(path(name)));
  }
  void ExpectWidePolylinesComeBack(const std::string& version, const std::string& band, int32_t release);
};

// Two dimensions, one with arrowheads and one with ticks: each style holds
// the sizes its geometry block is drawn with (text height, arrow length or
// tick size, extension offset and overshoot, text gap) at scale 1, the
// block's extension line starts and ends where those sizes say, and its
// arrowheads and ticks have the style's size.
TEST_F(DxfOutTest, DimensionStylesCarryTheSizesOfTheirBlocks) {
  SetSavevarDimtxtsz(16);  // 1/2 inch
  SetSavevarDimasz(1);
  SetSavevarArratio(3);    // an arrowhead 1 x 3 x 16 / 2 = 24 long: 3/4 inch
  SetSavevarDimexo1(8);    // 1/4 inch
  SetSavevarDimexe(12);    // 3/8 inch
  SetSavevarDmtxtoff(4);   // 1/8 inch
  SetSavevarDimtic(kDimArrowHead);
  EntRecord arrows;
  DimEntInit(arrows, point{0, 0, 0}, point{3200, 0, 0}, point{1600, -320, 0});
  AddEntity(arrows, layer);
  SetSavevarDimtic(kDimTick);
  EntRecord ticks;
  DimEntInit(ticks, point{0, 960, 0}, point{3200, 960, 0}, point{1600, 640, 0});
  AddEntity(ticks, layer);
  ASSERT_TRUE(Export("dims.dxf"));
  const test::EzdxfLines lines = ReadBack("dims.dxf", R"(
for d in doc.modelspace().query('DIMENSION'):
    s = doc.dimstyles.get(d.dxf.dimstyle)
    print('style', *[round(s.dxf.get(v, -1), 4) for v in
          ('dimscale', 'dimtxt', 'dimasz', 'dimtsz', 'dimexo', 'dimexe', 'dimgap')])
    b = doc.blocks.get(d.dxf.geometry)
    x0 = d.dxf.defpoint2[0]
    ys = [y for l in b.query('LINE') for (x, y) in ((l.dxf.start[0], l.dxf.start[1]), (l.dxf.end[0], l.dxf.end[1]))
          if abs(l.dxf.start[0] - x0) < 1e-9 and abs(l.dxf.end[0] - x0) < 1e-9]
    y0 = d.dxf.defpoint2[1]
    print('extension', len(b), round(y0 - max(ys), 4), round(min(ys), 4))
    for i in b.query('INSERT'):
        if i.dxf.name.startswith('_ARROWS_'):
            a = doc.blocks.get(i.dxf.name)
            xs = [v[0] for l in a.query('LINE') for v in (l.dxf.start, l.dxf.end)]
            ys = [v[1] for l in a.query('LINE') for v in (l.dxf.start, l.dxf.end)]
            print('arrow', round(i.dxf.xscale * (max(xs) - min(xs)), 4), round(i.dxf.xscale * (max(ys) - min(ys)), 4))
        if i.dxf.name.startswith('_TICKMARKS_'):
            a = doc.blocks.get(i.dxf.name)
            xs = [v[0] for l in a.query('LINE') for v in (l.dxf.start, l.dxf.end)]
            print('tick', round(i.dxf.xscale * (max(xs) - min(xs)) / 2, 4))
)");
  ASSERT_FALSE(lines.empty());
  ExpectClean(lines);
  const test::EzdxfLines styles = test::EzdxfWith(lines, "style");
  ASSERT_EQ(styles.size(), 2u);
  EXPECT_EQ(styles[0], (std::vector<std::string>{"1.0", "0.5", "0.75", "0.0", "0.25", "0.375", "0.125"}));
  EXPECT_EQ(styles[1], (std::vector<std::string>{"1.0", "0.5", "0.0", "0.25", "0.25", "0.375", "0.125"}))
      << "a tick reaches 1 x 16 / 2 = 8 (1/4 inch) to either side";
  // The arrowheads of the block are as long as the style says, and as wide
  // as they are drawn: 1 x 16 (1/2 inch).
  const test::EzdxfLines arrowBlocks = test::EzdxfWith(lines, "arrow");
  ASSERT_EQ(arrowBlocks.size(), 2u) << "both ends of the first dimension";
  for (const auto& a : arrowBlocks) EXPECT_EQ(a, (std::vector<std::string>{"0.75", "0.5"}));
  const test::EzdxfLines tickBlocks = test::EzdxfWith(lines, "tick");
  ASSERT_EQ(tickBlocks.size(), 2u) << "both ends of the second dimension";
  for (const auto& t : tickBlocks) EXPECT_EQ(t[0], "0.25") << "as far as DIMTSZ to either side";
  // The dimension lines lie at y -10 and 20.
  const test::EzdxfLines extensions = test::EzdxfWith(lines, "extension");
  ASSERT_EQ(extensions.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const std::vector<std::string>& e = extensions[i];
    EXPECT_NE(e[0], "0") << "the geometry block is written";
    EXPECT_EQ(e[1], "0.25") << "the extension line starts DIMEXO from its point";
    EXPECT_EQ(e[2], i == 0 ? "-10.375" : "19.625") << "and ends DIMEXE past the dimension line";
  }
}

// An imported MTEXT keeps its codes once (a paragraph break "\P", an
// escaped backslash "\\"); a backslash of a paragraph text's own that is
// no code is escaped, so that others show it as the program does.
TEST_F(DxfOutTest, MTextCodesAreWrittenOnce) {
  MakeAndImport("mtext.dxf", 1, R"(
msp.add_mtext('LIVING ROOM\\P20x12', dxfattribs={'char_height': 0.25, 'insert': (1, 2)})
msp.add_mtext('C:\\\\PLANS\\PKITCHEN', dxfattribs={'char_height': 0.25, 'insert': (1, 4)})
)");
  ResetParaTextDefaults();
  auto made = TKVPlainText::NewObject(nullptr, kEntPlainText);
  auto* obj = static_cast<TKVPlainText*>(made.get());
  obj->AddPoint(point{64, 320, 0});
  obj->Block2.TextHeight = 32;
  obj->Block2.Aspect = 1;
  obj->SetFontName("RomanS");
  obj->SetText("D:\\temp\r\nNext");
  EntRecord e;
  EntInitDefault(e, kEntPlainText, obj->Id());
  AddEntity(e, layer);
  ASSERT_TRUE(Export("mtext_out.dxf"));
  const test::EzdxfLines lines = ReadBack("mtext_out.dxf", R"(
for t in doc.modelspace().query('MTEXT'):
    print('mtext', t.text.replace(' ', '~'), '|', t.plain_text().replace(' ', '~').replace('\n', '|'))
)");
  ASSERT_FALSE(lines.empty());
  ExpectClean(lines);
  std::map<std::string, std::string> plain;
  for (const auto& l : test::EzdxfWith(lines, "mtext")) plain[l[0]] = l.size() > 2 ? l[2] : "";
  ASSERT_EQ(plain.size(), 3u);
  EXPECT_EQ(plain["LIVING~ROOM\\P20x12"], "LIVING~ROOM|20x12");
  EXPECT_EQ(plain["C:\\\\PLANS\\PKITCHEN"], "C:\\PLANS|KITCHEN");
  EXPECT_EQ(plain["D:\\\\temp\\PNext"], "D:\\temp|Next");
}

// Multi-line texts at every attachment and at several rotations, with and
// without a width, at three line spacings, go out as they came: ezdxf
// reads back the attachment, the insertion point, the rotation, the line
// spacing and the words each had. A rotation
// given only in degrees (group 50) is the text's; a direction vector beside
// it wins.
TEST_F(DxfOutTest, MultiLineTextsKeepAttachmentPointAndRotation) {
  MakeAndImport("mtext_attach.dxf", 1, R"(
cases = []
for a in range(1, 10):
    for rotation in (0, 45, 120):
        for width in (0, 3):
            cases.append((a, rotation, width))
for n, (a, rotation, width) in enumerate(cases):
    x, y = 1 + (n % 6) * 4, 1 + (n // 6) * 2
    t = msp.add_mtext('T%d\\PLINE TWO' % n, dxfattribs={'char_height': 0.25, 'insert': (x, y), 'width': width,
                                                        'attachment_point': a, 'rotation': rotation,
                                                        'line_spacing_factor': (1, 2, 0.5)[n % 3]})
t = msp.add_mtext('DIRECTION', dxfattribs={'char_height': 0.25, 'insert': (30, 1), 'attachment_point': 6,
                                           'rotation': 10})
t.dxf.text_direction = (0, 1, 0)
)");
  ASSERT_TRUE(Export("mtext_attach_out.dxf"));
  const std::string report = R"(
for t in doc.modelspace().query('MTEXT'):
    p = t.dxf.insert
    print('mtext', t.plain_text().split('\n')[0], t.dxf.attachment_point, round(p[0], 4), round(p[1], 4),
          round(t.get_rotation() % 360, 3), round(t.dxf.get('width', 0), 4), t.plain_text().count('\n'),
          float(round(t.dxf.get('line_spacing_factor', 1), 4)))
)";
  const test::EzdxfLines before = test::RunEzdxf(programDirNative(), "doc = ezdxf.readfile('mtext_attach.dxf')\n" + report);
  const test::EzdxfLines after = ReadBack("mtext_attach_out.dxf", report);
  ASSERT_FALSE(after.empty());
  ExpectClean(after);
  std::map<std::string, std::vector<std::string>> written;
  for (const auto& l : test::EzdxfWith(after, "mtext")) written[l[0]] = l;
  const test::EzdxfLines made = test::EzdxfWith(before, "mtext");
  ASSERT_EQ(made.size(), 9u * 3u * 2u + 1u);
  EXPECT_EQ(written.size(), made.size());
  for (const auto& m : made) {
    ASSERT_TRUE(written.count(m[0])) << m[0] << " was not written";
    const std::vector<std::string>& w = written[m[0]];
    EXPECT_EQ(w[1], m[1]) << m[0] << ": the attachment";
    EXPECT_NEAR(std::stod(w[2]), std::stod(m[2]), 1e-3) << m[0] << ": insertion x";
    EXPECT_NEAR(std::stod(w[3]), std::stod(m[3]), 1e-3) << m[0] << ": insertion y";
    const double turn = std::fabs(std::stod(w[4]) - std::stod(m[4]));
    EXPECT_NEAR(std::min(turn, 360 - turn), 0, 1e-2) << m[0] << ": the rotation";
    EXPECT_NEAR(std::stod(w[5]), std::stod(m[5]), 1e-3) << m[0] << ": the width";
    EXPECT_EQ(w[6], m[6]) << m[0] << ": the lines";
    EXPECT_EQ(w[7], m[7]) << m[0] << ": the line spacing";
  }
  EXPECT_EQ(written["DIRECTION"][4], "90.0") << "the direction vector wins over the rotation";
}

// SOLIDs, which the import keeps as one or two filled triangles, go back as
// one SOLID each with the corners they came with: the file keeps its count
// of entities and its kinds.
TEST_F(DxfOutTest, SolidsStayOneSolidEach) {
  MakeAndImport("solids.dxf", 1, R"(
msp.add_solid([(0, 0), (2, 0), (0, 1), (2, 1)], dxfattribs={'color': 3})
msp.add_solid([(5, 0), (7, 0), (5, 3), (7, 4)], dxfattribs={'color': 5})
msp.add_solid([(10, 0), (12, 0), (11, 2)], dxfattribs={'color': 1})
msp.add_line((0, 5), (10, 5))
)");
  ASSERT_TRUE(Export("solids_out.dxf"));
  const std::string script = R"(
counts = {}
for e in doc.modelspace(): counts[e.dxftype()] = counts.get(e.dxftype(), 0) + 1
for t, n in sorted(counts.items()): print('count', t, n)
for s in doc.modelspace().query('SOLID'):
    print('solid', s.dxf.color, *[round(c, 6) for v in s.vertices() for c in (v[0], v[1])])
)";
  const test::EzdxfLines in = ReadBack("solids.dxf", script);
  const test::EzdxfLines out = ReadBack("solids_out.dxf", script);
  ASSERT_FALSE(out.empty());
  ExpectClean(out);
  EXPECT_EQ(test::EzdxfWith(out, "count"), test::EzdxfWith(in, "count"));
  EXPECT_EQ(test::EzdxfWith(out, "solid"), test::EzdxfWith(in, "solid"));
  // R12 has SOLIDs as well.
  ASSERT_TRUE(Export("solids12.dxf", kRelease12));
  const test::EzdxfLines r12 = ReadBack("solids12.dxf", script);
  EXPECT_EQ(test::EzdxfWith(r12, "count"), test::EzdxfWith(in, "count"));
  EXPECT_EQ(test::EzdxfWith(r12, "solid"), test::EzdxfWith(in, "solid"));
}

// A plan in metres, read in (in metres) and written again: $INSUNITS
// says the unit the numbers are in, so the wall is 5 m long in the file
// as it was; the layer's DASHED line type stays the layer's, its lines by
// layer; and only the file's layers come back, not the layer of the new
// drawing the file was read into.
TEST_F(DxfOutTest, AnImportedMetricPlanComesBackAtItsSizeWithItsLayers) {
  // The program's line type the file's DASHED is read as.
  line_desc desc;
  desc.name = "Dashes";
  desc.count = 2;
  desc.segments = {{2.0, 0.0}, {101.0, 0.0}};
  space.lineTypes[6] = NewLineDesc(desc, 6);
  struct FreeDashes {
    TKVAddrSpace* s;
    ~FreeDashes() { FreeLineTypeSlot(s, 6); }
  } freeDashes{&space};
  MakeAndImport("metres.dxf", 6, R"(
doc.header['$MEASUREMENT'] = 1
doc.layers.add('WALLS', color=3, linetype='DASHED')
doc.layers.add('FURNITURE', color=5)
msp.add_line((0, 0), (5, 0), dxfattribs={'layer': 'WALLS'})
msp.add_line((0, 4), (5, 4), dxfattribs={'layer': 'WALLS'})
msp.add_circle((2.5, 2), 0.5, dxfattribs={'layer': 'FURNITURE'})
)", "[LINETYPE]\r\nDASHED=Dashes\r\n");
  ASSERT_TRUE(Export("metres_out.dxf"));
  const std::string layerScript = "for l in doc.layers: print('layer', l.dxf.name.upper())\n";
  const test::EzdxfLines in = ReadBack("metres.dxf", layerScript);
  const test::EzdxfLines out = ReadBack("metres_out.dxf", layerScript);
  std::set<std::vector<std::string>> inLayers, outLayers;
  for (const auto& l : test::EzdxfWith(in, "layer")) inLayers.insert(l);
  for (const auto& l : test::EzdxfWith(out, "layer")) outLayers.insert(l);
  EXPECT_EQ(outLayers, inLayers) << "the file's layers and no others";
  const test::EzdxfLines lines = ReadBack("metres_out.dxf", R"(
from ezdxf import units
u = doc.header.get('$INSUNITS', 0)
f = units.conversion_factor(u, 6) if u else 0
print('units', u, doc.header.get('$MEASUREMENT', 0))
for l in doc.modelspace().query('LINE'):
    print('wall', round(l.dxf.start.distance(l.dxf.end) * f, 9), l.dxf.get('linetype', 'BYLAYER'))
for c in doc.modelspace().query('CIRCLE'): print('circle', round(c.dxf.radius * f, 9))
for l in doc.layers:
    lt = doc.linetypes.get(l.dxf.linetype)
    print('layer', l.dxf.name, l.dxf.linetype, len(lt.pattern_tags.tags) if lt.pattern_tags else 0)
)");
  ASSERT_FALSE(lines.empty());
  ExpectClean(lines);
  const test::EzdxfLines units = test::EzdxfWith(lines, "units");
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0][0], "6") << "the drawing took the file's metres";
  EXPECT_EQ(units[0][1], "1");
  const test::EzdxfLines walls = test::EzdxfWith(lines, "wall");
  ASSERT_EQ(walls.size(), 2u);
  for (const auto& w : walls) EXPECT_EQ(w, (std::vector<std::string>{"5.0", "BYLAYER"}));
  ASSERT_EQ(test::EzdxfWith(lines, "circle").size(), 1u);
  EXPECT_EQ(test::EzdxfWith(lines, "circle")[0][0], "0.5");
  std::map<std::string, std::vector<std::string>> layers;
  for (const auto& l : test::EzdxfWith(lines, "layer")) layers[l[0]] = {l.begin() + 1, l.end()};
  ASSERT_EQ(layers.count("WALLS"), 1u);
  EXPECT_EQ(layers["WALLS"][0], "DASHED") << "the file's name, not the program's";
  EXPECT_NE(layers["WALLS"][1], "0") << "a line type of dashes";
  ASSERT_EQ(layers.count("FURNITURE"), 1u);
  EXPECT_EQ(layers["FURNITURE"][0], "CONTINUOUS");
  EXPECT_EQ(layers.count("0"), 1u);
}

// The drawing's line weights go out as the standard lineweights, a quarter
// millimetre for each step of width; weight 1, the thin default, by layer.
TEST_F(DxfOutTest, LineWeightsAreWrittenAsStandardLineweights) {
  struct Case {
    uint8_t weight;
    const char* lineweight;
  };
  const Case cases[] = {{1, "-1"}, {2, "50"}, {3, "70"}, {4, "100"}, {5, "120"}, {8, "200"}, {12, "211"}};
  double y = 0;
  for (const Case& c : cases) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{0, y, 0};
    e.line.p2 = point{320, y, 0};
    AddEntity(e, layer);
    e.weight = c.weight;
    ASSERT_TRUE(ent_update(e));
    y += 32;
  }
  ASSERT_TRUE(Export("weights.dxf"));
  const test::EzdxfLines lines = ReadBack("weights.dxf", R"(
for l in sorted(doc.modelspace().query('LINE'), key=lambda l: l.dxf.start[1]): print('weight', l.dxf.lineweight)
for l in doc.layers: print('layer', l.dxf.lineweight)
)");
  ASSERT_FALSE(lines.empty());
  ExpectClean(lines);
  const test::EzdxfLines weights = test::EzdxfWith(lines, "weight");
  ASSERT_EQ(weights.size(), std::size(cases));
  for (size_t i = 0; i < weights.size(); ++i) EXPECT_EQ(weights[i][0], cases[i].lineweight) << +cases[i].weight;
  for (const auto& l : test::EzdxfWith(lines, "layer")) EXPECT_EQ(l[0], "-3");
}

// Lines of each of the 24 standard lineweights, by layer, by block and
// the default, on a layer of 0.50 mm and one of the default, come back as
// they were read; a line whose weight is changed after the import takes
// the lineweight of its new weight.
TEST_F(DxfOutTest, ImportedLineweightsComeBackAsTheyWereRead) {
  const std::vector<int> weights = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,  53, 60,
                                    70, 80, 90, 100, 106, 120, 140, 158, 200, 211, -1, -2, -3};
  std::string body = "doc.layers.new('HEAVY', dxfattribs={'lineweight': 50})\n";
  for (size_t i = 0; i < weights.size(); ++i)
    for (const char* layerName : {"0", "HEAVY"})
      body += "msp.add_line((0, " + std::to_string(i) + "), (10, " + std::to_string(i) +
              "), dxfattribs={'layer': '" + layerName + "', 'lineweight': " + std::to_string(weights[i]) + "})\n";
  body += "msp.add_line((0, 100), (10, 100), dxfattribs={'lineweight': 13})\n";
  MakeAndImport("weights_in.dxf", 4, body);
  // The topmost line drawn thicker by the user.
  EntRecord top;
  bool any = false;
  for (lgl_addr la = space.firstLayer; !isnil(la);) {
    const LyrRecord l = ReadLayer(la);
    EntRecord e;
    for (lgl_addr a = l.entfirst; !isnil(a) && ent_getin(e, &space, a, false); a = e.next)
      if (e.kind == kEntLine && (!any || e.line.p1.y > top.line.p1.y)) {
        top = e;
        any = true;
      }
    la = l.next;
  }
  ASSERT_TRUE(any);
  top.weight = 4;
  ASSERT_TRUE(ent_update(top));
  ASSERT_TRUE(Export("weights_out.dxf"));
  const test::EzdxfLines lines = ReadBack("weights_out.dxf", R"(
for l in sorted(doc.modelspace().query('LINE'), key=lambda l: (l.dxf.start[1], l.dxf.layer)):
    print('line', l.dxf.layer, l.dxf.lineweight)
for l in doc.layers: print('layer', l.dxf.name, l.dxf.lineweight)
)");
  ASSERT_FALSE(lines.empty());
  ExpectClean(lines);
  const test::EzdxfLines out = test::EzdxfWith(lines, "line");
  ASSERT_EQ(out.size(), 2 * weights.size() + 1);
  for (size_t i = 0; i < weights.size(); ++i)
    for (size_t k = 0; k < 2; ++k) {
      EXPECT_EQ(out[2 * i + k][0], k == 0 ? "0" : "HEAVY") << i;
      EXPECT_EQ(out[2 * i + k][1], std::to_string(weights[i])) << out[2 * i + k][0] << " " << weights[i];
    }
  EXPECT_EQ(out.back()[1], "100") << "weight 4 set after the import";
  bool heavy = false;
  for (const auto& l : test::EzdxfWith(lines, "layer"))
    if (l[0] == "HEAVY") {
      heavy = true;
      EXPECT_EQ(l[1], "50");
    } else {
      EXPECT_EQ(l[1], "-3") << l[0];
    }
  EXPECT_TRUE(heavy);
}

// Full ellipses and circles whose extrusion a writer rounded off from the
// Z axis are read as lying in the drawing's plane and go out as ELLIPSE
// and CIRCLE again, not as block references.
TEST_F(DxfOutTest, CurvesWithANormalNearTheZAxisGoOutAsThemselves) {
  MakeAndImport("near_z.dxf", 4, R"(
for k, n in enumerate([(1e-9, 0, 1), (0, -2e-9, 0.9999999999999), (0, 0, 2)]):
    msp.add_ellipse((20 * k, 0), major_axis=(8, 0), ratio=0.5, dxfattribs={'extrusion': n})
    msp.add_circle((20 * k, 30), 5, dxfattribs={'extrusion': n})
)");
  ASSERT_TRUE(Export("near_z_out.dxf"));
  const test::EzdxfLines lines = ReadBack("near_z_out.dxf", R"(
from collections import Counter
print('kinds', *sorted('%s=%d' % kv for kv in Counter(e.dxftype() for e in doc.modelspace()).items()))
for e in doc.modelspace().query('ELLIPSE'):
    print('ellipse', round(e.dxf.center[0], 6), round(e.dxf.major_axis.magnitude, 6), round(e.dxf.ratio, 6))
)");
  ASSERT_FALSE(lines.empty());
  ExpectClean(lines);
  const test::EzdxfLines kinds = test::EzdxfWith(lines, "kinds");
  ASSERT_EQ(kinds.size(), 1u);
  EXPECT_EQ(kinds[0], (std::vector<std::string>{"CIRCLE=3", "ELLIPSE=3"}));
  const test::EzdxfLines ellipses = test::EzdxfWith(lines, "ellipse");
  ASSERT_EQ(ellipses.size(), 3u);
  for (const auto& e : ellipses) {
    EXPECT_EQ(e[1], "8.0");
    EXPECT_EQ(e[2], "0.5");
  }
}

// Hatches read from a file go back as the hatches they were: no outline
// entity is added for a boundary the file had only as the hatch's path,
// and the file's own outline entity stays one.
TEST_F(DxfOutTest, ImportedHatchesGoBackWithoutAddedOutlines) {
  MakeAndImport("hatches_in.dxf", 4, R"(
h = msp.add_hatch(color=1)
h.paths.add_polyline_path([(0, 0), (10, 0), (10, 10), (0, 10)], is_closed=True)
h = msp.add_hatch(color=3)
h.set_pattern_fill('ANSI31', scale=0.5)
p = h.paths.add_edge_path()
p.add_line((20, 0), (30, 0))
p.add_arc((30, 5), 5, -90, 90)
p.add_line((30, 10), (20, 10))
p.add_line((20, 10), (20, 0))
h = msp.add_hatch(color=5)
h.paths.add_polyline_path([(40, 0), (50, 0), (45, 8)], is_closed=True)
h.paths.add_polyline_path([(44, 2), (46, 2), (45, 4)], is_closed=True)
msp.add_lwpolyline([(60, 0), (70, 0), (70, 10), (60, 10)], close=True)
h = msp.add_hatch(color=6)
h.paths.add_polyline_path([(60, 0), (70, 0), (70, 10), (60, 10)], is_closed=True)
)");
  ASSERT_TRUE(Export("hatches_out.dxf"));
  const std::string script = R"(
from collections import Counter
print('kinds', *sorted('%s=%d' % kv for kv in Counter(e.dxftype() for e in doc.modelspace()).items()))
print('paths', *[len(h.paths) for h in doc.modelspace().query('HATCH')])
)";
  const test::EzdxfLines in = ReadBack("hatches_in.dxf", script);
  const test::EzdxfLines out = ReadBack("hatches_out.dxf", script);
  ASSERT_FALSE(out.empty());
  ExpectClean(out);
  ASSERT_EQ(test::EzdxfWith(out, "kinds").size(), 1u);
  EXPECT_EQ(test::EzdxfWith(out, "kinds"), test::EzdxfWith(in, "kinds"));
  EXPECT_EQ(test::EzdxfWith(out, "paths"), test::EzdxfWith(in, "paths"));
}

// Hatches whose paths are edges go back with those edges: a spline edge
// as a spline edge (degree, knots, control points, weights, fit points),
// arcs and ellipses, counter-clockwise or not, as arcs and ellipses, lines
// as lines; also a void of edges in a hatch of polyline paths, and a hatch
// the file placed away from the origin.
TEST_F(DxfOutTest, ImportedHatchEdgesGoBackAsTheirEdges) {
  MakeAndImport("hatch_edges_in.dxf", 4, R"(
h = msp.add_hatch(color=1)
p = h.paths.add_edge_path()
p.add_spline(control_points=[(0, 0), (10, 20), (20, -10), (30, 0)], knot_values=[0, 0, 0, 0, 1, 1, 1, 1], degree=3)
p.add_line((30, 0), (30, -10))
p.add_line((30, -10), (0, -10))
p.add_line((0, -10), (0, 0))
h = msp.add_hatch(color=3)
h.set_pattern_fill('ANSI31', scale=0.5)
p = h.paths.add_edge_path()
p.add_line((50, 0), (60, 0))
p.add_arc((60, 5), 5, 90, 270, ccw=False)
p.add_line((60, 10), (50, 10))
p.add_ellipse((50, 5), major_axis=(0, 5), ratio=0.4, start_angle=0, end_angle=180)
h = msp.add_hatch(color=5)
p = h.paths.add_edge_path()
p.add_spline(control_points=[(100, 0), (110, 15), (120, 0)], knot_values=[0, 0, 0, 1, 1, 1],
             weights=[1, 0.5, 1], degree=2)
p.add_line((120, 0), (100, 0))
h = msp.add_hatch(color=6)
h.paths.add_polyline_path([(200, 0), (240, 0), (240, 40), (200, 40)], is_closed=True)
p = h.paths.add_edge_path()
p.add_arc((220, 20), 8, 0, 360)
h = msp.add_hatch(color=2)
p = h.paths.add_edge_path()
s = p.add_spline(fit_points=[(300, 0), (310, 10), (320, 0)], control_points=[(300, 0), (306, 14), (314, 14), (320, 0)],
                 knot_values=[0, 0, 0, 0, 1, 1, 1, 1], degree=3)
s.start_tangent = (1, 2)
s.end_tangent = (1, -2)
p.add_line((320, 0), (300, 0))
)");
  ASSERT_TRUE(Export("hatch_edges_out.dxf"));
  const std::string script = R"(
from collections import Counter
print('kinds', *sorted('%s=%d' % kv for kv in Counter(e.dxftype() for e in doc.modelspace()).items()))
r = lambda v: round(v, 4) + 0.0
for h in sorted(doc.modelspace().query('HATCH'), key=lambda h: h.dxf.color):
    for path in h.paths:
        if not hasattr(path, 'edges'):
            print('path', h.dxf.color, 'polyline', len(path.vertices))
            continue
        print('path', h.dxf.color, *[type(e).__name__ for e in path.edges])
        for e in path.edges:
            n = type(e).__name__
            if n == 'SplineEdge':
                print('spline', h.dxf.color, e.degree, *[r(v) for p in e.control_points for v in p])
                print('knots', h.dxf.color, *[r(k) for k in e.knot_values])
                print('weights', h.dxf.color, *[r(w) for w in e.weights])
                print('fit', h.dxf.color, *[r(v) for p in e.fit_points for v in p])
                if e.fit_points:
                    print('tangents', h.dxf.color, *[r(v) for v in (*e.start_tangent, *e.end_tangent)])
            elif n == 'ArcEdge':
                print('arc', h.dxf.color, r(e.center[0]), r(e.center[1]), r(e.radius), r(e.start_angle), r(e.end_angle), e.ccw)
            elif n == 'EllipseEdge':
                print('ellipse', h.dxf.color, r(e.center[0]), r(e.center[1]), r(e.major_axis[0]), r(e.major_axis[1]), r(e.ratio),
                      r(e.start_angle), r(e.end_angle), e.ccw)
            elif n == 'LineEdge':
                print('line', h.dxf.color, r(e.start[0]), r(e.start[1]), r(e.end[0]), r(e.end[1]))
)";
  const test::EzdxfLines in = ReadBack("hatch_edges_in.dxf", script);
  const test::EzdxfLines out = ReadBack("hatch_edges_out.dxf", script);
  ASSERT_FALSE(out.empty());
  ExpectClean(out);
  EXPECT_EQ(test::EzdxfWith(in, "path").size(), 6u);
  for (const char* key : {"kinds", "path", "spline", "knots", "weights", "fit", "tangents", "arc", "ellipse", "line"})
    EXPECT_EQ(test::EzdxfWith(out, key), test::EzdxfWith(in, key)) << key;
}

// Dimensions of the kinds the program has none of (angular by two lines
// and by three points, diameter, radius, ordinate in x and y, arc length),
// also one in a block, go back out as DIMENSIONs of their kind with their definition
// points, text and leader length, each with a block of its picture's
// entities; no INSERT or loose entity takes their place.
TEST_F(DxfOutTest, ImportedDimensionsOfEveryKindGoBackAsDimensions) {
  MakeAndImport("dims_in.dxf", 4, R"(
def kinds(msp):
    msp.add_angular_dim_2l(base=(10, 15), line1=((0, 0), (20, 0)), line2=((0, 0), (15, 15))).render()
    msp.add_angular_dim_3p(base=(40, 15), center=(30, 0), p1=(50, 0), p2=(40, 18)).render()
    msp.add_diameter_dim(center=(80, 0), radius=10, angle=30).render()
    msp.add_radius_dim(center=(110, 0), radius=8, angle=60, text='R=<>').render()
    msp.add_ordinate_x_dim(feature_location=(140, 5), offset=(0, 10), origin=(130, 0)).render()
    msp.add_ordinate_y_dim(feature_location=(150, 5), offset=(10, 0), origin=(130, 0)).render()
    msp.add_arc_dim_3p(base=(195, 20), center=(180, 0), p1=(195, 0), p2=(180, 15)).render()
kinds(msp)
b = doc.blocks.new('MEASURED', base_point=(5, 5))
b.add_radius_dim(center=(5, 5), radius=4, angle=45).render()
msp.add_blockref('MEASURED', (0, 60))
)");
  ASSERT_TRUE(Export("dims_out.dxf"));
  const std::string script = R"(
from collections import Counter
def kinds(layout):
    return sorted('%s=%d' % kv for kv in Counter(e.dxftype() for e in layout).items())
print('kinds', *kinds(doc.modelspace()))
block = doc.blocks.get(doc.modelspace().query('INSERT')[0].dxf.name)
print('block', *kinds(block))
r = lambda v: round(v, 4) + 0.0
base = block.block.dxf.base_point
both = 'DIMENSION ARC_DIMENSION'
dims = [(d, (0, 0, 0)) for d in doc.modelspace().query(both)] + [(d, base) for d in block.query(both)]
for d, o in sorted(dims, key=lambda d: (d[0].dxftype(), d[0].dimtype, r(d[0].dxf.defpoint[0] - d[1][0]))):
    x = d.dxf
    arc = d.dxftype() == 'ARC_DIMENSION'
    names = ['defpoint', 'defpoint2', 'defpoint3', 'defpoint4'] if arc else {
             2: ['defpoint', 'defpoint2', 'defpoint3', 'defpoint4', 'defpoint5'], 5: ['defpoint', 'defpoint2', 'defpoint3', 'defpoint4', 'defpoint5'],
             3: ['defpoint', 'defpoint4'], 4: ['defpoint', 'defpoint4'], 6: ['defpoint', 'defpoint2', 'defpoint3']}[d.dimtype]
    print('dim', d.dxftype(), d.dimtype, x.dimtype & 64, *[r(x.get(n)[i] - o[i]) for n in names for i in range(2)],
          r(x.get('leader_length', 0)) if d.dimtype in (3, 4) and not arc else '-', x.get('text', ''),
          *([r(x.get('start_angle', 0)), r(x.get('end_angle', 0)), x.get('is_partial', 0), x.get('has_leader', 0)] if arc else []))
    print('picture', d.dimtype, *kinds(d.get_geometry_block()))
    # Where the picture is drawn: its lines' box, from the block's base.
    xs = [v[i] - o[i] for e in d.virtual_entities() if e.dxftype() == 'LINE' for v in (e.dxf.start, e.dxf.end) for i in (0, 1)]
    print('ink', d.dimtype, *[r(v) for v in (min(xs[0::2]), max(xs[0::2]), min(xs[1::2]), max(xs[1::2]))] if xs else '-')
)";
  const test::EzdxfLines in = ReadBack("dims_in.dxf", script);
  const test::EzdxfLines out = ReadBack("dims_out.dxf", script);
  ASSERT_FALSE(out.empty());
  ExpectClean(out);
  EXPECT_EQ(test::EzdxfWith(in, "dim").size(), 8u);
  for (const char* key : {"kinds", "block", "dim", "ink"})
    EXPECT_EQ(test::EzdxfWith(out, key), test::EzdxfWith(in, key)) << key;
  EXPECT_EQ(test::EzdxfWith(out, "picture").size(), 8u);
  // R12 has no arc dimension: that one goes as its picture's block reference.
  ASSERT_TRUE(Export("dims_r12.dxf", kRelease12));
  const test::EzdxfLines r12 = ReadBack("dims_r12.dxf", R"(
from collections import Counter
print('kinds', *sorted('%s=%d' % kv for kv in Counter(e.dxftype() for e in doc.modelspace()).items()))
for i in doc.modelspace().query('INSERT'):
    print('insert', *sorted(set(e.dxftype() for e in doc.blocks.get(i.dxf.name))))
)");
  ExpectClean(r12);
  EXPECT_EQ(test::EzdxfWith(r12, "kinds"), (test::EzdxfLines{{"DIMENSION=6", "INSERT=2"}}));
  const test::EzdxfLines inserts = test::EzdxfWith(r12, "insert");
  ASSERT_EQ(inserts.size(), 2u);
  EXPECT_TRUE(std::find(inserts.begin(), inserts.end(), std::vector<std::string>{"DIMENSION"}) != inserts.end());

  // Turned by the user, a dimension goes out as the block reference it now
  // is, with its picture as the block: nothing of it is lost.
  EntRecord turned;
  bool any = false;
  for (lgl_addr la = space.firstLayer; !isnil(la) && !any;) {
    const LyrRecord l = ReadLayer(la);
    EntRecord e;
    for (lgl_addr a = l.entfirst; !isnil(a) && !any && ent_getin(e, &space, a, false); a = e.next)
      if (e.kind == kEntSymbol && e.sym.symname.str().rfind("KV_DIM_", 0) == 0) {
        turned = e;
        any = true;
      }
    la = l.next;
  }
  ASSERT_TRUE(any);
  mat4 m = turned.matrix;
  catrotate(m, 3.14159265358979323846 / 2, 2);
  turned.matrix = m;
  ASSERT_TRUE(ent_update(turned));
  ASSERT_TRUE(Export("dims_turned.dxf"));
  const test::EzdxfLines after = ReadBack("dims_turned.dxf", R"(
from collections import Counter
print('kinds', *sorted('%s=%d' % kv for kv in Counter(e.dxftype() for e in doc.modelspace()).items()))
for i in doc.modelspace().query('INSERT'):
    print('insert', len(doc.blocks.get(i.dxf.name)) > 0)
)");
  ExpectClean(after);
  ASSERT_EQ(test::EzdxfWith(after, "kinds").size(), 1u);
  EXPECT_EQ(test::EzdxfWith(after, "kinds")[0], (std::vector<std::string>{"ARC_DIMENSION=1", "DIMENSION=5", "INSERT=2"}));
  EXPECT_EQ(test::EzdxfWith(after, "insert"), (test::EzdxfLines{{"True"}, {"True"}}));
}

// Polylines with widths read from a file (R12 POLYLINEs with the
// polyline's default widths or their vertices' own, LWPOLYLINEs with a
// constant width or widths per vertex) go back out as the polylines they
// were, with their widths, in either release: the fill that draws their
// band adds no HATCH. band(points, format, width, close) adds one in the
// file's own kind.
void DxfOutTest::ExpectWidePolylinesComeBack(const std::string& version, const std::string& band, int32_t release) {
  const std::string script = R"(
from collections import Counter
from ezdxf.render.trace import TraceBuilder
print('kinds', *sorted('%s=%d' % kv for kv in Counter(e.dxftype() for e in doc.modelspace()).items()))
bands = []
for e in doc.modelspace().query('LWPOLYLINE POLYLINE'):
    pts = [v for t in TraceBuilder.from_polyline(e).polygons() for v in t]
    bands.append((min(p[0] for p in pts) if pts else 0, e.is_closed, pts))
for _, closed, pts in sorted(bands, key=lambda b: b[0]):
    print('band', closed, len(pts), *[round(v, 3) for p in pts for v in (p[0], p[1])])
)";
  const std::string in = "wide_in_" + version + ".dxf", out = "wide_out_" + version + ".dxf";
  MakeAndImport(in, 4, band + R"(
band([(22, 10), (22, 50), (6, 22), (30, 22)], 'xy', 3)
band([(62, 50), (44, 50), (42, 33, -1), (42, 12)], 'xyb', 3)
band([(80, 15), (110, 15), (110, 45), (80, 45)], 'xy', 4, close=True)
band([(125, 10, 0, 10, 0), (145, 10, 10, 0, 0), (170, 40, 0, 0, 0)], 'xyseb', 0)
)", "", version);
  ASSERT_TRUE(Export(out, release));
  const test::EzdxfLines before = ReadBack(in, script);
  const test::EzdxfLines after = ReadBack(out, script);
  ASSERT_FALSE(after.empty());
  ExpectClean(after);
  EXPECT_EQ(test::EzdxfWith(after, "kinds"), test::EzdxfWith(before, "kinds"));
  EXPECT_EQ(test::EzdxfWith(after, "band"), test::EzdxfWith(before, "band"));
  EXPECT_EQ(test::EzdxfWith(before, "band").size(), 4u);
}

TEST_F(DxfOutTest, WideR12PolylinesGoBackOutWithTheirWidths) {
  ExpectWidePolylinesComeBack("R12",
                              "def band(pts, fmt, w, close=False):\n"
                              "    a = {'default_start_width': w, 'default_end_width': w} if w else {}\n"
                              "    msp.add_polyline2d(pts, format=fmt, close=close, dxfattribs=a)\n",
                              kRelease12);
}

TEST_F(DxfOutTest, WideLightweightPolylinesGoBackOutWithTheirWidths) {
  ExpectWidePolylinesComeBack("R2000",
                              "def band(pts, fmt, w, close=False):\n"
                              "    msp.add_lwpolyline(pts, format=fmt, close=close,\n"
                              "                       dxfattribs={'const_width': w} if w else {})\n",
                              kRelease2000);
}

// Planar SPLINEs read from a file (by control points, by control points
// and fit points, rational) go back out as SPLINEs with their degree,
// control points, knots and weights, not as polylines of their samples.
TEST_F(DxfOutTest, ImportedSplinesGoBackOutAsSplines) {
  MakeAndImport("splines_in.dxf", 4, R"(
msp.add_open_spline([(0, 0), (10, 20), (30, -10), (50, 15), (70, 0), (90, 10)], degree=3)
s = msp.add_spline([(0, 40), (20, 60), (40, 45), (60, 70)])
s.dxf.flags = s.dxf.flags | 8
msp.add_rational_spline([(0, 100), (20, 130), (40, 100)], [1, 0.7071, 1], degree=2)
for e in msp.query('SPLINE'): e.dxf.flags = e.dxf.flags | 8
)");
  ASSERT_TRUE(Export("splines_out.dxf"));
  const std::string script = R"(
from collections import Counter
print('kinds', *sorted('%s=%d' % kv for kv in Counter(e.dxftype() for e in doc.modelspace()).items()))
for s in sorted(doc.modelspace().query('SPLINE'), key=lambda s: s.construction_tool().control_points[0][1]):
    t = s.construction_tool()
    print('spline', t.degree, len(t.control_points), *[round(v, 4) for p in t.control_points for v in (p[0], p[1])])
    print('knots', *[round(k / t.knots()[-1], 6) for k in t.knots()])
    print('curve', *[round(v, 3) for p in t.points([0.1, 0.5, 0.9]) for v in (p[0], p[1])])
)";
  const test::EzdxfLines in = ReadBack("splines_in.dxf", script);
  const test::EzdxfLines out = ReadBack("splines_out.dxf", script);
  ASSERT_FALSE(out.empty());
  ExpectClean(out);
  EXPECT_EQ(test::EzdxfWith(out, "kinds"), test::EzdxfWith(in, "kinds"));
  EXPECT_EQ(test::EzdxfWith(out, "spline"), test::EzdxfWith(in, "spline"));
  EXPECT_EQ(test::EzdxfWith(out, "knots"), test::EzdxfWith(in, "knots"));
  EXPECT_EQ(test::EzdxfWith(out, "curve"), test::EzdxfWith(in, "curve"));
  EXPECT_EQ(test::EzdxfWith(in, "spline").size(), 3u);
}

// SPLINEs out of the drawing's plane (a helix-like curve by control
// points, a rational one, one through fit points, and one in a block with
// a base point) go back out as one SPLINE each with their 3D control
// points, knots and weights, not as 3D lines of their samples; R12, which
// has no SPLINE, still gets the lines.
TEST_F(DxfOutTest, SplinesOutOfThePlaneGoBackOutAsSplines) {
  MakeAndImport("splines3d_in.dxf", 4, R"(
msp.add_open_spline([(0, 0, 0), (10, 20, 5), (30, -10, 15), (50, 15, 5), (70, 0, 30)], degree=3)
msp.add_rational_spline([(0, 100, 0), (20, 130, 10), (40, 100, 40)], [1, 0.7071, 1], degree=2)
msp.add_spline([(0, 200, 0), (20, 220, 10), (40, 205, -5), (60, 230, 20)])
b = doc.blocks.new('CURVE3D', base_point=(5, 5, 0))
b.add_open_spline([(5, 5, 0), (15, 25, 10), (35, 5, 20), (45, 25, 0)], degree=3)
msp.add_blockref('CURVE3D', (100, 0))
)");
  ASSERT_TRUE(Export("splines3d_out.dxf"));
  ASSERT_TRUE(Export("splines3d_r12.dxf", kRelease12));
  const std::string script = R"(
from collections import Counter
def kinds(layout):
    return sorted('%s=%d' % kv for kv in Counter(e.dxftype() for e in layout).items())
print('kinds', *kinds(doc.modelspace()))
print('block', *kinds(doc.blocks.get(doc.modelspace().query('INSERT')[0].dxf.name)))
# A block's points from its base point, where its insert puts them.
block = doc.blocks.get(doc.modelspace().query('INSERT')[0].dxf.name)
base = block.block.dxf.base_point
splines = [(s, (0, 0, 0)) for s in doc.modelspace().query('SPLINE')] + [(s, base) for s in block.query('SPLINE')]
for s, o in sorted(splines, key=lambda s: s[0].construction_tool().control_points[-1][1] - s[1][1]):
    t = s.construction_tool()
    print('spline', t.degree, len(t.control_points), *[round(p[i] - o[i], 4) for p in t.control_points for i in range(3)])
    print('knots', *[round(k / t.knots()[-1], 6) for k in t.knots()])
    print('weights', *[round(w, 4) for w in t.weights()])
    print('fit', len(s.fit_points))
)";
  const test::EzdxfLines in = ReadBack("splines3d_in.dxf", script);
  const test::EzdxfLines out = ReadBack("splines3d_out.dxf", script);
  ASSERT_FALSE(out.empty());
  ExpectClean(out);
  EXPECT_EQ(test::EzdxfWith(in, "spline").size(), 4u);
  for (const char* key : {"kinds", "block", "spline", "knots", "weights", "fit"})
    EXPECT_EQ(test::EzdxfWith(out, key), test::EzdxfWith(in, key)) << key;
  const test::EzdxfLines r12 = ReadBack("splines3d_r12.dxf", R"(
from collections import Counter
print('kinds', *sorted(Counter(e.dxftype() for e in doc.modelspace()).keys()))
)");
  ASSERT_EQ(test::EzdxfWith(r12, "kinds").size(), 1u);
  EXPECT_EQ(test::EzdxfWith(r12, "kinds")[0], (std::vector<std::string>{"INSERT", "LINE"}));
}

// The program's curves go out as SPLINEs that are the same curves: ezdxf's
// evaluation of each lies on the points the program draws (a Bezier curve
// and a B-spline at their own parameters, a spline through points halfway
// along each span), in 2000; R12 has no SPLINE and gets the 3D polyline.
TEST_F(DxfOutTest, CurvesAreWrittenAsTheSplinesTheyAre) {
  EntRecord bezier;
  ent_init(bezier, kEntBezier);
  const point b[] = {{0, 0, 0}, {320, 640, 0}, {640, -320, 0}, {960, 0, 0}};
  for (int i = 0; i < 4; ++i) bezier.curve.pts[i] = b[i];
  bezier.curve.npts = 4;
  AddEntity(bezier, layer);
  EntRecord bspline;
  ent_init(bspline, kEntBSpline);
  const point c[] = {{0, 960, 0}, {320, 1280, 0}, {640, 960, 0}, {960, 1600, 0}, {1280, 960, 0}};
  for (int i = 0; i < 5; ++i) bspline.curve.pts[i] = c[i];
  bspline.curve.npts = 5;
  bspline.curve.order = 3;
  AddEntity(bspline, layer);
  EntRecord open;
  ent_init(open, kEntSpline);
  const point f[] = {{0, 1920, 0}, {320, 2240, 32}, {640, 1920, 64}, {960, 2560, 0}};
  for (int i = 0; i < 4; ++i) open.spline.pts[i] = f[i];
  open.spline.npts = 4;
  open.spline.divs = 8;
  open.spline.tension = 1;
  AddEntity(open, layer);
  EntRecord closed = open;
  closed.spline.endmode = 1;
  for (int i = 0; i < 4; ++i) closed.spline.pts[i] = point{f[i].x + 1600, f[i].y, 0};
  AddEntity(closed, layer);

  // Where the program's curves are, one group per curve of (parameter,
  // point): the Bezier and B-spline at chosen parameters, the splines
  // halfway along each span (drawn two steps a span).
  std::string groups = "groups = [";
  auto at = [](double t, point p) {
    return "(" + std::to_string(t) + ",(" + std::to_string(p.x / 32) + "," + std::to_string(p.y / 32) + "," +
           std::to_string(p.z / 32) + ")),";
  };
  groups += "[";
  for (double t : {0.25, 0.5, 0.8}) groups += at(t, bezier_pt(b, 4, t));
  groups += "],[";
  for (double u : {0.5, 1.5, 2.7}) groups += at(u, bspline_pt(c, 5, 3, u));
  groups += "],";
  static std::vector<point> drawn;
  for (EntRecord* s : {&open, &closed}) {
    EntRecord half = *s;
    half.spline.divs = 2;
    drawn.clear();
    PipeCtx ctx;
    pipe_ctx_init(ctx);
    ctx.curved_surfaces = 1;
    mat4 ident;
    setident(ident);
    spline_draw(ctx, half, -2, ident,
                [](PipeCtx&, point a, point e, const mat4&, const PipePen&, int32_t, TKVAddrSpace*) {
                  if (drawn.empty()) drawn.push_back(a);
                  drawn.push_back(e);
                },
                [](PipeCtx&, point, int32_t, const mat4&, const PipePen&, int32_t) {});
    groups += "[";
    for (size_t i = 1; i < drawn.size(); i += 2) groups += at(static_cast<double>(i / 2) + 0.5, drawn[i]);
    groups += "],";
  }
  groups += "]\n";
  ASSERT_TRUE(Export("curves.dxf"));
  const test::EzdxfLines lines = ReadBack("curves.dxf", groups + R"(
counts = {}
for e in doc.modelspace(): counts[e.dxftype()] = counts.get(e.dxftype(), 0) + 1
for t, n in sorted(counts.items()): print('count', t, n)
for k, (s, g) in enumerate(zip(doc.modelspace().query('SPLINE'), groups)):
    tool = s.construction_tool()
    for t, p in g: print('off', k, t, round(tool.point(t).distance(p), 6))
)");
  ASSERT_FALSE(lines.empty());
  ExpectClean(lines);
  EXPECT_EQ(test::EzdxfWith(lines, "count"), (test::EzdxfLines{{"SPLINE", "4"}}));
  const test::EzdxfLines off = test::EzdxfWith(lines, "off");
  EXPECT_EQ(off.size(), 3u + 3 + 3 + 4) << "three spans open, four closed";
  // The expected points are written with six decimals.
  for (const auto& o : off) EXPECT_LT(std::stod(o[2]), 1e-5) << "curve " << o[0] << " at " << o[1];

  ASSERT_TRUE(Export("curves12.dxf", kRelease12));
  const test::EzdxfLines r12 = ReadBack("curves12.dxf", R"(
for e in doc.modelspace(): print('type', e.dxftype(), e.is_3d_polyline if e.dxftype() == 'POLYLINE' else '')
)");
  EXPECT_EQ(test::EzdxfWith(r12, "type"), (test::EzdxfLines(4, {"POLYLINE", "True"})));
}

// Outlines with curved edges, hatched with a pattern or filled solid: each
// goes out as its own entity (a light-weight polyline with its arc, an
// ellipse, an arc, a spline) followed by one HATCH of the same fill whose
// boundary has those curves as edges; nothing is left as loose lines.
TEST_F(DxfOutTest, HatchesWithCurvedEdgesStayHatches) {
  EntRecord circle;
  ASSERT_TRUE(AddHatchedCircle("Slope", "0,0,45,0,0,0,10,4,-2", point{3200, 3200, 0}, 320, circle));
  auto hatch = [&](EntRecord& e) {
    HatchRec h;
    HatchRecDefaults(h);
    SetHatchRecName(h, "Slope");
    h.fillRule = 1;
    WriteEntHatch(e, h, 0, false);
  };
  auto fill = [&](EntRecord& e) {
    AtrRecord a;
    InitSolidFillAttribute(a, 3, 0, 0);
    ASSERT_TRUE(atr_add2ent(a, e));
  };
  // A room with a bay: a half circle on its right side.
  auto room = [&](double x0) {
    lgl_addr f = NilAddr(), l = NilAddr();
    const point corners[] = {{x0, 0, 0}, {x0 + 640, 0, 0}, {x0 + 640, 320, 0}, {x0, 320, 0}};
    for (int i = 0; i < 4; ++i) {
      PvertRecord v;
      polyvert_init(v);
      v.pnt = corners[i];
      if (i == 1) {
        v.shape = kPvertArc;
        v.bulge = 1;
      }
      EXPECT_TRUE(polyvert_add(v, f, l));
    }
    EntRecord pl;
    ent_init(pl, kEntPolyline);
    pl.pline.vfirst = f;
    pl.pline.vlast = l;
    pl.pline.voidfirst = NilAddr();
    pl.pline.voidlast = NilAddr();
    pl.pline.closed = 1;
    AddEntity(pl, layer);
    return pl;
  };
  EntRecord hatchedRoom = room(0);
  hatch(hatchedRoom);
  EntRecord filledRoom = room(1280);
  fill(filledRoom);
  auto ellipse = [&](double x, double start, double end) {
    EntRecord e;
    ent_init(e, kEntEllipse);
    e.ellipse.centre = point{x, 960, 0};
    e.ellipse.xrad = 320;
    e.ellipse.yrad = 160;
    e.ellipse.startang = start;
    e.ellipse.endang = end;
    AddEntity(e, layer);
    return e;
  };
  EntRecord hatchedEllipse = ellipse(0, 0, 2 * 3.14159265358979323846);
  hatch(hatchedEllipse);
  EntRecord filledEllipse = ellipse(1280, 0, 3.14159265358979323846);
  fill(filledEllipse);
  EntRecord arc;
  ent_init(arc, kEntArc);
  arc.circle.centre = point{2560, 960, 0};
  arc.circle.radius = 320;
  arc.circle.startang = 0;
  arc.circle.endang = 3.14159265358979323846;
  AddEntity(arc, layer);
  hatch(arc);
  EntRecord bezier;
  ent_init(bezier, kEntBezier);
  const point b[] = {{0, 1920, 0}, {640, 2560, 0}, {1280, 1920, 0}, {0, 1920, 0}};
  for (int i = 0; i < 4; ++i) bezier.curve.pts[i] = b[i];
  bezier.curve.npts = 4;
  AddEntity(bezier, layer);
  hatch(bezier);
  EntRecord bspline;
  ent_init(bspline, kEntBSpline);
  const point c[] = {{1600, 1920, 0}, {1920, 2560, 0}, {2240, 1600, 0}, {2560, 2560, 0}, {2880, 1920, 0}};
  for (int i = 0; i < 5; ++i) bspline.curve.pts[i] = c[i];
  bspline.curve.npts = 5;
  bspline.curve.order = 3;
  AddEntity(bspline, layer);
  fill(bspline);

  ASSERT_TRUE(Export("hatches.dxf"));
  const test::EzdxfLines lines = ReadBack("hatches.dxf", R"(
counts = {}
for e in doc.modelspace(): counts[e.dxftype()] = counts.get(e.dxftype(), 0) + 1
for t, n in sorted(counts.items()): print('count', t, n)
previous = None
for e in doc.modelspace():
    if e.dxftype() == 'HATCH':
        kinds = []
        for p in e.paths:
            if p.type == ezdxf.entities.BoundaryPathType.POLYLINE:
                kinds.append('polyline' + ('+bulges' if p.has_bulge() else ''))
            else:
                kinds.append('+'.join(edge.type.name for edge in p.edges))
        print('hatch', previous, 'solid' if e.dxf.solid_fill else e.dxf.pattern_name, *kinds)
    previous = e.dxftype()
)");
  ASSERT_FALSE(lines.empty());
  ExpectClean(lines);
  EXPECT_EQ(test::EzdxfWith(lines, "count"),
            (test::EzdxfLines{{"ARC", "1"}, {"CIRCLE", "1"}, {"ELLIPSE", "2"}, {"HATCH", "8"}, {"LWPOLYLINE", "2"},
                              {"SPLINE", "2"}}));
  EXPECT_EQ(test::EzdxfWith(lines, "hatch"),
            (test::EzdxfLines{{"CIRCLE", "Slope", "ARC"},
                              {"LWPOLYLINE", "Slope", "polyline+bulges"},
                              {"LWPOLYLINE", "solid", "polyline+bulges"},
                              {"ELLIPSE", "Slope", "ELLIPSE"},
                              {"ELLIPSE", "solid", "ELLIPSE+LINE"},
                              {"ARC", "Slope", "ARC+LINE"},
                              {"SPLINE", "Slope", "SPLINE"},
                              {"SPLINE", "solid", "SPLINE+LINE"}}));
  // dxflib, a second reader, finds the same hatches, each with its
  // boundary (it reports a polyline path as an empty loop and the path).
  test::DxfReadBack r;
  ASSERT_TRUE(r.Read(nativePath("hatches.dxf")));
  const std::vector<test::ReadEntity> hatches = r.Of("HATCH");
  ASSERT_EQ(hatches.size(), 8u);
  for (const test::ReadEntity& h : hatches) {
    size_t edges = 0;
    for (const auto& l : h.loops) edges += l.size();
    EXPECT_GE(edges, 1u) << h.text;
  }
  EXPECT_EQ(r.Count("SPLINE"), 2);
}

}  // namespace
}  // namespace krvn::dxf
