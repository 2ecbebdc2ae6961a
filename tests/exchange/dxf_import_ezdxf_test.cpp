// Files written by ezdxf at test time, imported through the import driver:
// every common entity of each release lands on its own layer as the kind it
// is, texts arrive whole and mirrored, insert arrays arrive as every cell,
// layer names beyond ASCII keep their letters, and what the program has no
// kind for is named in the closing report.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/dimension_settings.h"
#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "exchange/dwg/assign_table.h"
#include "exchange/dwg/dxf_options.h"
#include "exchange/dwg/export_settings.h"
#include "exchange/dwg/import_dwg_file.h"
#include "exchange/ezdxf_script.h"
#include "platform/input_pump.h"
#include "platform/paths.h"
#include "exchange/dxf_file_test.h"
#include "support/drawing_test.h"

namespace krvn::dxf {
namespace {

class DxfImportEzdxfTest : public test::DxfFileTest {
 protected:
  void SetUp() override {
    DxfFileTest::SetUp();
    if (HasFatalFailure()) return;
    UseQuietImport();
    // Inches: one file unit is 32 drawing units.
    ASSERT_EQ(platform::WriteWholeFile(AssignSettingsFilePath(), "[DEFAULTS]\r\nBASE UNIT=1\r\nENLARGEMENT=1\r\n"), 0);
  }
  // Writes the file with ezdxf: the script gets `doc` (new, of version)
  // and `msp`, and the file is saved under name.
  void Make(const std::string& name, const std::string& version, const std::string& body) {
    const std::string script = "doc = ezdxf.new('" + version + "')\ndoc.units = 1\nmsp = doc.modelspace()\n" + body +
                               "\ndoc.saveas('" + name + "')\nprint('saved')\n";
    ASSERT_FALSE(test::RunEzdxf(programDirNative(), script).empty());
  }
  bool Import(const std::string& name) { return ImportDwgFile(path(name)); }

  // The kinds of the entities on each layer, by its full name.
  std::map<std::string, std::multiset<int>> KindsByLayer() {
    std::map<std::string, std::multiset<int>> out;
    for (lgl_addr la = space.firstLayer; !isnil(la);) {
      const LyrRecord l = ReadLayer(la);
      std::multiset<int>& kinds = out[GetFullLayerName(l)];
      EntRecord e;
      for (lgl_addr a = l.entfirst; !isnil(a) && kinds.size() < 100000 && ent_getin(e, &space, a, false); a = e.next)
        kinds.insert(e.kind);
      la = l.next;
    }
    return out;
  }
  std::vector<EntRecord> OfKind(int kind) {
    std::vector<EntRecord> out;
    for (lgl_addr la = space.firstLayer; !isnil(la);) {
      const LyrRecord l = ReadLayer(la);
      EntRecord e;
      for (lgl_addr a = l.entfirst; !isnil(a) && out.size() < 100000 && ent_getin(e, &space, a, false); a = e.next)
        if (e.kind == kind) out.push_back(e);
      la = l.next;
    }
    return out;
  }
  std::string Report() { return sink.line(platform::Panel::Message); }
};

// Every common entity of R12 to R2018 on a layer named after its type, and
// lines on layers named "Wände" and "Цех": each layer gets its entities as
// the kinds the program makes of them, and nothing is left out.
TEST_F(DxfImportEzdxfTest, EveryCommonEntityLandsOnItsLayerInEveryRelease) {
  const std::string common = R"(
def on(name, **kw):
    if name not in doc.layers: doc.layers.new(name)
    kw['layer'] = name
    return kw
r12 = doc.dxfversion == 'AC1009'
msp.add_line((0, 0), (10, 0), dxfattribs=on('LINE'))
msp.add_line((0, 1), (10, 1), dxfattribs=on('Wände'))
msp.add_line((0, 2), (10, 2), dxfattribs=on('Цех'))
msp.add_circle((5, 5), 2, dxfattribs=on('CIRCLE'))
msp.add_arc((5, 5), 3, 0, 90, dxfattribs=on('ARC'))
msp.add_point((1, 1), dxfattribs=on('POINT'))
msp.add_text('Hello', dxfattribs=on('TEXT', height=0.5, insert=(0, 3)))
msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 1), (0, 1, 1)], dxfattribs=on('3DFACE'))
msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)], dxfattribs=on('SOLID'))
door = doc.blocks.new('DOOR')
door.add_line((0, 0), (1, 0))
door.add_attdef('TAG', (0, 0), dxfattribs={'height': 0.2})
msp.add_blockref('DOOR', (20, 0), dxfattribs=on('INSERT')).add_attrib('TAG', 'D1', (20, 0))
dim = msp.add_linear_dim(base=(0, -2), p1=(0, 0), p2=(10, 0), dxfattribs=on('DIMENSION'))
dim.render()
if r12:
    msp.add_polyline2d([(0, 0), (5, 0), (5, 5)], dxfattribs=on('POLYLINE'))
else:
    msp.add_lwpolyline([(0, 0, 0, 0, 0.5), (5, 0, 0, 0, 0), (5, 5, 0, 0, 0)], format='xyseb', dxfattribs=on('LWPOLYLINE'))
    msp.add_ellipse((0, 0), major_axis=(3, 0), ratio=0.5, dxfattribs=on('ELLIPSE'))
    msp.add_spline([(0, 0), (1, 2), (3, 1), (4, 3)], dxfattribs=on('SPLINE'))
    msp.add_mtext('Line one\\PLine two', dxfattribs=on('MTEXT'))
    hatch = msp.add_hatch(dxfattribs=on('HATCH'))
    hatch.set_pattern_fill('ANSI31', scale=0.5)
    hatch.paths.add_polyline_path([(0, 0), (4, 0), (4, 4), (0, 4)])
)";
  // The kinds each layer may hold.
  const std::map<std::string, std::set<int>> expected{
      {"LINE", {kEntLine}},
      {"W\xc4NDE", {kEntLine}},
      {"\\U+0426\\U+0435\\U+0445", {kEntLine}},
      {"CIRCLE", {kEntCircle}},
      {"ARC", {kEntArc}},
      {"POINT", {kEntPoint}},
      {"TEXT", {kEntText}},
      {"3DFACE", {kEntPolygon}},
      {"SOLID", {kEntPolygon}},
      {"INSERT", {kEntSymbol}},
      {"DIMENSION", {kEntDimension}},
      {"POLYLINE", {kEntPolyline}},
      {"LWPOLYLINE", {kEntPolyline}},
      {"ELLIPSE", {kEntEllipse}},
      // A planar spline is a polyline; one not marked planar is the
      // instance of the symbol its 3D lines draw it with.
      {"SPLINE", {kEntPolyline, kEntSymbol}},
      {"MTEXT", {kEntRtfText}},
      {"HATCH", {kEntPolyline, kEntPolygon, kEntSymbol}},
  };
  for (const char* version : {"R12", "R2000", "R2004", "R2007", "R2010", "R2013", "R2018"}) {
    SCOPED_TRACE(version);
    const std::string name = std::string("common_") + version + ".dxf";
    Make(name, version, common);
    ClearDrawing();
    ASSERT_TRUE(Import(name));
    const std::map<std::string, std::multiset<int>> kinds = KindsByLayer();
    const bool r12 = std::string(version) == "R12";
    for (const auto& [layer, allowed] : expected) {
      const bool inFile = r12 ? layer != "LWPOLYLINE" && layer != "ELLIPSE" && layer != "SPLINE" &&
                                    layer != "MTEXT" && layer != "HATCH"
                              : layer != "POLYLINE";
      if (!inFile) continue;
      const auto found = kinds.find(layer);
      ASSERT_NE(found, kinds.end()) << layer;
      EXPECT_FALSE(found->second.empty()) << layer;
      for (const int k : found->second) EXPECT_TRUE(allowed.count(k)) << layer << " holds kind " << k;
    }
    // Nothing went to the layer the import started on.
    for (const auto& [layer, held] : kinds)
      if (!expected.count(layer)) {
        EXPECT_TRUE(held.empty()) << layer << " holds " << held.size();
      }
    EXPECT_NE(Report().find(" 0"), std::string::npos) << Report();
    EXPECT_EQ(Report().find("("), std::string::npos) << "nothing left out: " << Report();
  }
}

// 439 records with a text upside down, one backwards and one of 300
// characters among them: every one arrives, and the long one as two texts
// side by side that hold all 300 characters.
TEST_F(DxfImportEzdxfTest, TextsArriveWholeUpsideDownBackwardsAndLong) {
  Make("texts.dxf", "R2000", R"(
for i in range(436): msp.add_line((0, i), (10, i))
msp.add_text('Upside', dxfattribs={'height': 1, 'insert': (0, -5), 'text_generation_flag': 4})
msp.add_text('Backwards', dxfattribs={'height': 1, 'insert': (0, -10), 'text_generation_flag': 2})
msp.add_text(''.join(chr(65 + i % 26) for i in range(300)), dxfattribs={'height': 1, 'insert': (0, -20)})
)");
  ASSERT_TRUE(Import("texts.dxf"));
  EXPECT_EQ(OfKind(kEntLine).size(), 436u);
  const std::vector<EntRecord> texts = OfKind(kEntText);
  ASSERT_EQ(texts.size(), 4u) << Report();
  std::map<std::string, EntRecord> byText;
  std::string joined;
  std::vector<EntRecord> pieces;
  for (const EntRecord& t : texts) {
    const EntText x = t.text;
    byText[x.text.str()] = t;
    if (x.p1.y < -19 * 32) pieces.push_back(t);
  }
  // Upside down is drawn as backwards turned by half a turn.
  ASSERT_EQ(byText.count("Upside"), 1u);
  const EntText upside = byText["Upside"].text;
  // Fields of the packed records are read by value (+): a check binds its
  // arguments by reference.
  EXPECT_GT(+upside.size, 0);
  EXPECT_LT(+upside.aspect, 0);
  EXPECT_NEAR(+upside.angle, 3.14159265358979, 1e-9);
  ASSERT_EQ(byText.count("Backwards"), 1u);
  const EntText backwards = byText["Backwards"].text;
  EXPECT_LT(+backwards.aspect, 0);
  EXPECT_NEAR(+backwards.angle, 0, 1e-9);
  ASSERT_EQ(pieces.size(), 2u);
  const EntText first = pieces[0].text, second = pieces[1].text;
  std::string expected;
  for (int i = 0; i < 300; ++i) expected += static_cast<char>('A' + i % 26);
  EXPECT_EQ(first.text.str() + second.text.str(), expected);
  EXPECT_GT(+second.p1.x, first.p1.x + 100 * 32) << "the second piece follows the first";
  EXPECT_NE(Report().find("439"), std::string::npos) << Report();
  EXPECT_EQ(Report().find("("), std::string::npos) << Report();
}

// An insert of 3 columns and 2 rows turned by 90 degrees gives six
// instances, spaced along the turned axes.
TEST_F(DxfImportEzdxfTest, AnInsertArrayArrivesAsEveryCell) {
  Make("array.dxf", "R2000", R"(
b = doc.blocks.new('CHAIR')
b.add_circle((0, 0), 0.5)
msp.add_blockref('CHAIR', (100, 0), dxfattribs={'rotation': 90, 'column_count': 3, 'row_count': 2,
                                                 'column_spacing': 10, 'row_spacing': 5})
)");
  ASSERT_TRUE(Import("array.dxf"));
  const std::vector<EntRecord> cells = OfKind(kEntSymbol);
  ASSERT_EQ(cells.size(), 6u);
  std::set<std::pair<long, long>> at;
  for (const EntRecord& c : cells) {
    const mat4 m = c.matrix;
    at.insert({std::lround(m.m[3][0] / 32), std::lround(m.m[3][1] / 32)});
  }
  // Columns run along the turned x axis (up), rows along the turned y axis (left).
  const std::set<std::pair<long, long>> expected{{100, 0}, {100, 10}, {100, 20}, {95, 0}, {95, 10}, {95, 20}};
  EXPECT_EQ(at, expected);
}

// A release 12 file in the Central European code page: its letters that
// Windows-1252 has arrive as those, the others as their "\U+" codes; no
// letter becomes a wrong one.
TEST_F(DxfImportEzdxfTest, AnOlderFileIsReadInItsCodePage) {
  Make("cp1250.dxf", "R12", R"(
doc.encoding = 'cp1250'
doc.layers.new('Łódź')
msp.add_line((0, 0), (1, 0), dxfattribs={'layer': 'Łódź'})
msp.add_text('Żółw', dxfattribs={'layer': 'Łódź', 'height': 1})
)");
  {
    // The file holds the code page's bytes, not Windows-1252's.
    std::string bytes;
    ASSERT_EQ(platform::ReadWholeFile(path("cp1250.dxf"), bytes), 0);
    ASSERT_NE(bytes.find("\xa3\xf3\x64\x9f"), std::string::npos);
  }
  ASSERT_TRUE(Import("cp1250.dxf"));
  const std::map<std::string, std::multiset<int>> kinds = KindsByLayer();
  const std::string layer = "\\U+0141\xd3" "D\\U+017A";
  ASSERT_EQ(kinds.count(layer), 1u);
  EXPECT_EQ(kinds.at(layer).size(), 2u);
  const std::vector<EntRecord> texts = OfKind(kEntText);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(EntText{texts[0].text}.text.str(), "\\U+017B\xf3\\U+0142w");
}

// Records of kinds the program has none for are named in the closing
// report with their counts, and the others still arrive.
TEST_F(DxfImportEzdxfTest, KindsWithoutAProgramKindAreCounted) {
  Make("unknown.dxf", "R2010", R"(
msp.add_line((0, 0), (1, 0))
msp.add_ray((0, 0), (1, 1))
msp.add_ray((0, 0), (1, -1))
msp.add_xline((0, 0), (0, 1))
mesh = msp.add_mesh()
with mesh.edit_data() as m:
    m.vertices = [(0, 0, 0), (1, 0, 0), (1, 1, 0)]
    m.faces = [(0, 1, 2)]
)");
  ASSERT_TRUE(Import("unknown.dxf"));
  EXPECT_EQ(OfKind(kEntLine).size(), 1u);
  const std::string report = Report();
  EXPECT_NE(report.find("RAY: 2"), std::string::npos) << report;
  EXPECT_NE(report.find("XLINE: 1"), std::string::npos) << report;
  EXPECT_NE(report.find("MESH: 1"), std::string::npos) << report;
  EXPECT_NE(sink.line(platform::Panel::Error).find("RAY: 2"), std::string::npos) << "a loss is shown on the error line";
}

// A dimension of a style with its own text height and arrow size draws
// with those sizes, not the drawing's.
TEST_F(DxfImportEzdxfTest, ADimensionTakesTheSizesOfItsStyle) {
  Make("dimstyle.dxf", "R2000", R"(
style = doc.dimstyles.new('PLAN')
style.dxf.dimtxt = 0.25
style.dxf.dimasz = 0.125
style.dxf.dimscale = 2
msp.add_linear_dim(base=(0, -2), p1=(0, 0), p2=(10, 0), dimstyle='PLAN').render()
)");
  SetSavevarArratio(1.5);  // the drawing's arrow shape
  ASSERT_TRUE(Import("dimstyle.dxf"));
  const std::vector<EntRecord> dims = OfKind(kEntDimension);
  ASSERT_EQ(dims.size(), 1u);
  const EntDimension d = dims[0].dim;
  // Read by value (+) out of the packed record.
  EXPECT_NEAR(+d.dimtxtsz, 0.25 * 2 * 32, 1e-9) << "DIMTXT x DIMSCALE in 1/32 inch";
  ASSERT_GT(+d.arratio, 0);
  // The regeneration draws the arrow dimasz x arratio x text size / 2 long.
  EXPECT_NEAR(d.dimasz * d.arratio * d.dimtxtsz / 2, 0.125 * 2 * 32, 1e-9) << "the arrow as it is drawn";
}

// A file whose entities are cut short is refused with the line of its
// damage, and the open drawing is as it was: its entities, its layers and
// its settings.
TEST_F(DxfImportEzdxfTest, ADamagedFileLeavesTheDrawingAsItWas) {
  Make("whole.dxf", "R2000", "for i in range(50): msp.add_line((0, i), (10, i))\n");
  std::string bytes;
  ASSERT_EQ(platform::ReadWholeFile(path("whole.dxf"), bytes), 0);
  const size_t cut = bytes.find("LINE", bytes.find("ENTITIES") + 500);
  ASSERT_NE(cut, std::string::npos);
  writeFile("cut.dxf", bytes.substr(0, cut + 6));
  EntRecord line;
  ent_init(line, kEntLine);
  line.line.p2 = point{64, 0, 0};
  AddEntity(line, space.firstLayer);
  const std::map<std::string, std::multiset<int>> before = KindsByLayer();
  const SavevarRecord savevar = Savevar;
  EXPECT_FALSE(Import("cut.dxf"));
  EXPECT_EQ(KindsByLayer(), before);
  EXPECT_EQ(std::memcmp(&savevar, &Savevar, sizeof savevar), 0) << "the drawing's settings";
  // The report names the line of the cut record's group that ends the file.
  const std::string error = sink.line(platform::Panel::Error);
  const long cutLine = std::count(bytes.begin(), bytes.begin() + static_cast<long>(cut), '\n') + 1;
  bool named = false;
  for (long l = cutLine; l <= cutLine + 2; ++l) named = named || error.find(" " + std::to_string(l) + ":") != std::string::npos;
  EXPECT_TRUE(named) << error << " (the cut is at line " << cutLine << ")";
}

}  // namespace
}  // namespace krvn::dxf

namespace krvn::dxf {
namespace {

// A file damaged in one section (a block the section's end finds open, a
// section's end written twice, records after a section ended early) is
// read for what can be read: the same entities as ezdxf's recover mode
// reads from it, and the report names the damage with its line.
TEST_F(DxfImportEzdxfTest, AFileDamagedInOneSectionIsReadForWhatCanBeRead) {
  Make("whole.dxf", "R2000", R"(
for n in ('A', 'B', 'C'):
    b = doc.blocks.new(n)
    b.add_circle((0, 0), 1)
    b.add_line((0, 0), (2, 0))
for i in range(30):
    msp.add_line((0, i), (10, i))
    msp.add_blockref('ABC'[i % 3], (20, i))
)");
  std::string bytes;
  ASSERT_EQ(platform::ReadWholeFile(path("whole.dxf"), bytes), 0);
  auto lineOf = [&](size_t at) { return std::count(bytes.begin(), bytes.begin() + static_cast<long>(at), '\n') + 1; };
  const size_t blocksEnd = bytes.find("ENDSEC", bytes.find("BLOCKS"));
  const size_t lastEndblk = bytes.rfind("ENDBLK", blocksEnd);
  ASSERT_NE(lastEndblk, std::string::npos);
  // The ENDBLK record runs from its "0" line to the next "0" line.
  const size_t endblkStart = bytes.rfind("\n", bytes.rfind("\n", lastEndblk - 1) - 1) + 1;
  const size_t endblkStop = bytes.rfind("\n", bytes.rfind("\n", blocksEnd - 1) - 1) + 1;
  const size_t entitiesEnd = bytes.find("ENDSEC", bytes.find("ENTITIES"));
  const size_t afterEntities = bytes.find("\n", entitiesEnd) + 1;
  const struct {
    const char* name;
    std::string bytes;
    long damageLine;
  } cases[] = {
      {"open_block.dxf", bytes.substr(0, endblkStart) + bytes.substr(endblkStop),
       lineOf(blocksEnd) - (lineOf(endblkStop) - lineOf(endblkStart)) - 1},
      {"endsec_twice.dxf", bytes.substr(0, afterEntities) + "  0\nENDSEC\n" + bytes.substr(afterEntities),
       lineOf(afterEntities)},
  };
  for (const auto& c : cases) {
    writeFile(c.name, c.bytes);
    const test::EzdxfLines recovered = test::RunEzdxf(programDirNative(), std::string(R"(
from ezdxf import recover
doc, auditor = recover.readfile(')") + c.name + R"(')
msp = doc.modelspace()
print('count', len(msp.query('LINE')), len(msp.query('INSERT')), sum(len(doc.blocks.get(i.dxf.name)) for i in msp.query('INSERT')))
)");
    const test::EzdxfLines counts = test::EzdxfWith(recovered, "count");
    ASSERT_EQ(counts.size(), 1u) << c.name;
    ClearDrawing();
    ASSERT_TRUE(Import(c.name)) << c.name;
    const std::vector<EntRecord> lines = OfKind(kEntLine), instances = OfKind(kEntSymbol);
    EXPECT_EQ(std::to_string(lines.size()), counts[0][0]) << c.name;
    EXPECT_EQ(std::to_string(instances.size()), counts[0][1]) << c.name;
    const std::string error = sink.line(platform::Panel::Error);
    bool named = false;
    for (long l = c.damageLine - 1; l <= c.damageLine + 1; ++l)
      named = named || error.find(" " + std::to_string(l) + ":") != std::string::npos;
    EXPECT_TRUE(named) << c.name << ": " << error << " (the damage is at line " << c.damageLine << ")";
  }
}

}  // namespace
}  // namespace krvn::dxf
