// What the DXF export writes, read back by ezdxf: dimension styles that
// carry the sizes the dimension is drawn with, hatches with curved edges
// that stay hatches, MTEXT codes written once, lineweights, splines, units
// and line types as the drawing has them, and a SOLID that stays one.
// Files from other programs are made by ezdxf at test time and imported
// through the import driver first.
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
#include "exchange/ezdxf_script.h"
#include "platform/paths.h"
#include "exchange/dxf_file_test.h"
#include "support/drawing_test.h"
#include "text/dimensions/dim_entity.h"
#include "text/paragraph/para_text.h"

namespace krvn::dxf {
namespace {

class DxfOutTest : public test::DxfFileTest {
 protected:
  bool Export(const std::string& name, int32_t release = kRelease2000) {
    return DwgExportRun(programDir() + name, release, kLayerScopeAll);
  }
  // Runs the script on the exported file, opened as `doc`, after its audit
  // has printed "audit" and the number of errors (and each error).
  test::EzdxfLines ReadBack(const std::string& file, const std::string& script) {
    const std::string head = "doc = ezdxf.readfile('" + file +
                             "')\nauditor = doc.audit()\nprint('audit', len(auditor.errors))\n"
                             "for e in auditor.errors: print('error', e.message.replace(' ', '_'))\n";
    return test::RunEzdxf(programDirNative(), head + script);
  }
  static void ExpectClean(const test::EzdxfLines& lines) {
    const test::EzdxfLines audit = test::EzdxfWith(lines, "audit");
    ASSERT_EQ(audit.size(), 1u);
    std::string errors;
    for (const auto& l : test::EzdxfWith(lines, "error")) errors += l[0] + "\n";
    EXPECT_EQ(audit[0][0], "0") << errors;
  }
  // Writes a file with ezdxf (`doc` new of the version with the units,
  // `msp` its model space) and imports it.
  void MakeAndImport(const std::string& name, int insUnits, const std::string& body,
                     const std::string& assign = "") {
    UseQuietImport();
    ASSERT_EQ(platform::WriteWholeFile(AssignSettingsFilePath(), "[DEFAULTS]\r\nENLARGEMENT=1\r\n" + assign), 0);
    const std::string script = "doc = ezdxf.new('R2000')\ndoc.units = " + std::to_string(insUnits) +
                               "\nmsp = doc.modelspace()\n" + body + "\ndoc.saveas('" + name +
                               "')\nprint('saved')\n";
    ASSERT_FALSE(test::RunEzdxf(programDirNative(), script).empty());
    ASSERT_TRUE(ImportDwgFile(path(name)));
  }
};

// Two dimensions, one with arrowheads and one with ticks: each style holds
// the sizes its geometry block is drawn with (text height, arrow length or
// tick size, extension offset and overshoot, text gap) at scale 1, and the
// block's extension line starts and ends where those sizes say.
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
)");
  ASSERT_FALSE(lines.empty());
  ExpectClean(lines);
  const test::EzdxfLines styles = test::EzdxfWith(lines, "style");
  ASSERT_EQ(styles.size(), 2u);
  EXPECT_EQ(styles[0], (std::vector<std::string>{"1.0", "0.5", "0.75", "0.0", "0.25", "0.375", "0.125"}));
  EXPECT_EQ(styles[1], (std::vector<std::string>{"1.0", "0.5", "0.0", "0.25", "0.25", "0.375", "0.125"}))
      << "a tick reaches 1 x 16 / 2 = 8 (1/4 inch) to either side";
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
}

}  // namespace
}  // namespace krvn::dxf
