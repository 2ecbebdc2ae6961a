// What the DXF export writes of line types and dimension terminators, read
// back by ezdxf: a layer read from a file keeps the line type the file gave
// it, by name and pattern; a dimension style names the standard arrow
// block of its terminators, so that a reader that draws from the style
// draws dots where the dimension has dots.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/dimension_settings.h"
#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "exchange/dwg/assign_table.h"
#include "exchange/dwg/dxf_options.h"
#include "exchange/dwg/export_driver.h"
#include "exchange/dwg/export_settings.h"
#include "exchange/dwg/import_dwg_file.h"
#include "exchange/dxf_file_test.h"
#include "exchange/ezdxf_script.h"
#include "platform/paths.h"
#include "style_tables/linetypes/line_type_table.h"
#include "support/drawing_test.h"
#include "text/dimensions/dim_entity.h"

namespace krvn::dxf {
namespace {

class DxfFixExportTest : public test::DxfFileTest {
 protected:
  // ezdxf writes the file (`doc` new with the units, `msp` its model
  // space) and the import reads it, with the assignments given.
  void MakeAndImport(const std::string& name, int insUnits, const std::string& body, const std::string& assign) {
    UseQuietImport();
    ASSERT_EQ(platform::WriteWholeFile(AssignSettingsFilePath(), "[DEFAULTS]\r\nENLARGEMENT=1\r\n" + assign), 0);
    const std::string script = "doc = ezdxf.new('R2000', setup=True)\ndoc.units = " + std::to_string(insUnits) +
                               "\nmsp = doc.modelspace()\n" + body + "\ndoc.saveas('" + name +
                               "')\nprint('saved')\n";
    ASSERT_FALSE(test::RunEzdxf(programDirNative(), script).empty());
    ASSERT_TRUE(ImportDwgFile(path(name)));
  }
};

// The line types of layers, and their patterns, as ezdxf reads them:
// "layer" name line type; "ltype" name and the pattern's elements in
// metres (where the file says its unit; R12 cannot).
constexpr const char* kLayerLineTypes = R"(
from ezdxf import units
u = doc.header.get('$INSUNITS', 0)
f = units.conversion_factor(u, 6) if u else 1
for l in doc.layers:
    print('layer', l.dxf.name.upper(), l.dxf.linetype.upper())
for t in doc.linetypes:
    tags = t.pattern_tags.tags if t.pattern_tags else None
    dashes = [v.value for v in tags if v.code == 49] if tags else []
    print('ltype', t.dxf.name.upper(), *[round(d * f, 6) for d in dashes])
    print('raw', t.dxf.name.upper(), *[round(d, 6) for d in dashes])
for e in doc.modelspace():
    print('entity', e.dxf.layer.upper(), e.dxf.get('linetype', 'BYLAYER').upper())
)";

// A plan in metres whose WALLS layer is DASHED and DOORS layer CENTER,
// read in (DASHED and CENTER as line types of the program's own, of other
// names) and written again, in 2000 and R12: each layer's line type is the
// file's by name, the table holds it with the file's pattern, the layer's
// lines are by layer, and a line of the program's line type on another
// layer names it as the file did.
TEST_F(DxfFixExportTest, AnImportedLayerKeepsItsLineTypeByNameAndPattern) {
  line_desc dashes;
  dashes.name = "Dashes";
  dashes.count = 2;
  dashes.segments = {{2.0, 0.0}, {101.0, 0.0}};
  space.lineTypes[6] = NewLineDesc(dashes, 6);
  line_desc centre;
  centre.name = "Centre line";
  centre.count = 4;
  centre.segments = {{4.0, 0.0}, {101.0, 0.0}, {1.0, 0.0}, {101.0, 0.0}};
  space.lineTypes[7] = NewLineDesc(centre, 7);
  struct FreeSlots {
    TKVAddrSpace* s;
    ~FreeSlots() {
      FreeLineTypeSlot(s, 6);
      FreeLineTypeSlot(s, 7);
    }
  } freeSlots{&space};
  MakeAndImport("plan.dxf", 6, R"(
doc.header['$MEASUREMENT'] = 1
doc.layers.add('WALLS', color=3, linetype='DASHED')
doc.layers.add('DOORS', color=4, linetype='CENTER')
doc.layers.add('TEXT', color=5)
msp.add_line((0, 0), (5, 0), dxfattribs={'layer': 'WALLS'})
msp.add_line((0, 4), (5, 4), dxfattribs={'layer': 'WALLS'})
msp.add_line((1, 0), (1, 1), dxfattribs={'layer': 'DOORS'})
msp.add_line((0, 6), (5, 6), dxfattribs={'layer': 'TEXT', 'linetype': 'DASHED'})
)", "[LINETYPE]\r\nDASHED=Dashes\r\nCENTER=Centre line\r\n");
  const test::EzdxfLines in = ReadBack("plan.dxf", kLayerLineTypes);
  std::map<std::string, std::vector<std::string>> inTypes;
  for (const auto& l : test::EzdxfWith(in, "ltype")) inTypes[l[0]] = {l.begin() + 1, l.end()};
  ASSERT_EQ(inTypes.count("DASHED"), 1u);
  ASSERT_FALSE(inTypes["DASHED"].empty()) << "ezdxf's DASHED has a pattern";

  // R12 has no $INSUNITS: its numbers are those of the 2000 file.
  std::map<std::string, std::vector<std::string>> in2000;
  for (const int32_t release : {kRelease2000, kRelease12}) {
    SCOPED_TRACE(release);
    ASSERT_TRUE(Export("plan_out.dxf", release));
    const test::EzdxfLines out = ReadBack("plan_out.dxf", kLayerLineTypes);
    ASSERT_FALSE(out.empty());
    ExpectClean(out);
    std::map<std::string, std::string> layers;
    for (const auto& l : test::EzdxfWith(out, "layer")) layers[l[0]] = l[1];
    EXPECT_EQ(layers["WALLS"], "DASHED");
    EXPECT_EQ(layers["DOORS"], "CENTER");
    EXPECT_EQ(layers["TEXT"], "CONTINUOUS");
    std::map<std::string, std::vector<std::string>> types, raw;
    for (const auto& l : test::EzdxfWith(out, "ltype")) types[l[0]] = {l.begin() + 1, l.end()};
    for (const auto& l : test::EzdxfWith(out, "raw")) raw[l[0]] = {l.begin() + 1, l.end()};
    for (const char* name : {"DASHED", "CENTER"}) {
      ASSERT_EQ(types.count(name), 1u) << name << " is in the table";
      EXPECT_EQ(release == kRelease12 ? raw[name] : types[name], release == kRelease12 ? in2000[name] : inTypes[name])
          << name << " has the file's pattern";
    }
    if (release == kRelease2000) in2000 = raw;
    EXPECT_EQ(types.count("DASHES"), 0u) << "no line type of the program's name";
    EXPECT_EQ(types.count("CENTRE LINE"), 0u);
    std::multimap<std::string, std::string> entities;
    for (const auto& l : test::EzdxfWith(out, "entity")) entities.emplace(l[0], l[1]);
    ASSERT_EQ(entities.size(), 4u);
    for (const auto& [layer, type] : entities) EXPECT_EQ(type, layer == "TEXT" ? "DASHED" : "BYLAYER") << layer;
  }
}

// Three dimensions, with arrowheads, ticks and dots (and an open dot):
// each style says its terminators as readers draw them from the style:
// DIMBLK "_DOT" (or "_DOTBLANK") DIMASZ across for dots, DIMTSZ for ticks,
// the default closed arrow for arrowheads; the dot blocks are the standard
// ones, in 2000 and R12.
TEST_F(DxfFixExportTest, DimensionStylesNameTheirTerminators) {
  SetSavevarDimtxtsz(16);
  SetSavevarDimasz(1);
  SetSavevarArratio(3);
  SetSavevarDimexo1(8);
  SetSavevarDimexe(12);
  struct Case {
    int32_t kind;
    bool filled;
  };
  const Case cases[] = {{kDimArrowHead, true}, {kDimTick, true}, {kDimDot, true}, {kDimDot, false}};
  double y = 0;
  for (const Case& c : cases) {
    SetSavevarDimtic(c.kind);
    SetSavevarFilledarrow(c.filled);
    EntRecord d;
    DimEntInit(d, point{0, y, 0}, point{3200, y, 0}, point{1600, y - 320, 0});
    AddEntity(d, layer);
    y += 960;
  }
  const std::string script = R"(
for d in sorted(doc.modelspace().query('DIMENSION'), key=lambda d: d.dxf.defpoint2[1]):
    s = doc.dimstyles.get(d.dxf.dimstyle)
    print('style', s.dxf.get('dimblk', '') or '-', round(s.dxf.get('dimasz', -1), 4), round(s.dxf.get('dimtsz', -1), 4))
for name in ('_DOT', '_DOTBLANK'):
    b = doc.blocks.get(name)
    if b is None: continue
    print('block', name, *sorted(e.dxftype() for e in b))
    for e in b.query('LWPOLYLINE POLYLINE'):
        w = e.dxf.const_width if e.dxftype() == 'LWPOLYLINE' else e.dxf.default_start_width
        print('dot', name, round(w, 4), e.is_closed)
)";
  for (const int32_t release : {kRelease2000, kRelease12}) {
    SCOPED_TRACE(release);
    ASSERT_TRUE(Export("terminators.dxf", release));
    const test::EzdxfLines lines = ReadBack("terminators.dxf", script);
    ASSERT_FALSE(lines.empty());
    ExpectClean(lines);
    // Arrowheads 1 x 3 x 16 / 2 = 24 (3/4 inch) long; ticks 1 x 16 / 2 (a
    // quarter inch) to either side; dots 1 x 16 (half an inch) across.
    EXPECT_EQ(test::EzdxfWith(lines, "style"), (test::EzdxfLines{{"-", "0.75", "0.0"},
                                                                 {"-", "0.0", "0.25"},
                                                                 {"_DOT", "0.5", "0.0"},
                                                                 {"_DOTBLANK", "0.5", "0.0"}}));
    EXPECT_EQ(test::EzdxfWith(lines, "block"),
              (test::EzdxfLines{{"_DOT", "LINE", release == kRelease12 ? "POLYLINE" : "LWPOLYLINE"},
                                {"_DOTBLANK", "CIRCLE", "LINE"}}));
    EXPECT_EQ(test::EzdxfWith(lines, "dot"), (test::EzdxfLines{{"_DOT", "0.5", "True"}})) << "filled, 1 across";
  }
}

}  // namespace
}  // namespace krvn::dxf
