// A small plan written by the DXF export and read back by ezdxf: the file
// passes ezdxf's audit, and the layers, line types, dimension styles,
// hatch patterns and entities are what others draw.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/dimension_settings.h"
#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "exchange/dwg/export_driver.h"
#include "exchange/dwg/export_settings.h"
#include "exchange/ezdxf_script.h"
#include "platform/input_pump.h"
#include "display/hatch_patterns.h"
#include "display/hatch_records.h"
#include "style_tables/linetypes/line_type_table.h"
#include "exchange/dxf_file_test.h"
#include "support/drawing_test.h"
#include "text/dimensions/dim_entity.h"
#include "text/paragraph/para_text.h"

namespace krvn::dxf {
namespace {

// What ezdxf finds in an exported file, one fact per line.
constexpr const char* kReadBack = R"(
doc = ezdxf.readfile(sys.argv[1] if len(sys.argv) > 1 else 'plan.dxf')
print('version', doc.dxfversion)
auditor = doc.audit()
print('audit', len(auditor.errors))
for e in auditor.errors: print('error', e.message.replace(' ', '_'))
counts = {}
for e in doc.modelspace(): counts[e.dxftype()] = counts.get(e.dxftype(), 0) + 1
for t, n in sorted(counts.items()): print('count', t, n)
for e in doc.modelspace(): print('on', e.dxftype(), e.dxf.layer.replace(' ', '~'), e.dxf.get('linetype', 'BYLAYER'))
for l in doc.layers: print('layer', l.dxf.name.replace(' ', '~'))
for lt in doc.linetypes:
    pattern = lt.pattern_tags.tags if hasattr(lt, 'pattern_tags') else []
    print('ltype', lt.dxf.name, *[round(t.value, 4) for t in pattern if t.code == 49])
for d in doc.dimstyles:
    print('dimstyle', d.dxf.name, round(d.dxf.get('dimtxt', -1), 4), round(d.dxf.get('dimasz', -1), 4),
          round(d.dxf.get('dimexo', -1), 4), round(d.dxf.get('dimexe', -1), 4), round(d.dxf.get('dimgap', -1), 4))
for h in doc.modelspace().query('HATCH'):
    if h.pattern:
        for l in h.pattern.lines:
            print('pattern', round(l.angle, 4), round(l.base_point[0], 4), round(l.base_point[1], 4),
                  round(l.offset[0], 4), round(l.offset[1], 4), *[round(d, 4) for d in l.dash_length_items])
)";

class DxfExportEzdxfTest : public test::DxfFileTest {
 protected:
  test::EzdxfLines ReadBack(const std::string& file) {
    return test::RunEzdxf(programDirNative(), std::string("sys.argv = ['', '") + file + "']\n" + kReadBack);
  }
  static int Count(const test::EzdxfLines& lines, const std::string& type) {
    for (const auto& l : test::EzdxfWith(lines, "count"))
      if (l[0] == type) return std::stoi(l[1]);
    return 0;
  }
};

// A plan on a layer "Floor 2" with a dashed wall, a text, a dimension and
// a hatched circle, written in each release: ezdxf's audit finds nothing;
// the dashed line type keeps its dashes in every release; the dimension
// style carries the text height and arrow size; the pattern's lines keep
// their offsets; layer names follow the release asked for.
TEST_F(DxfExportEzdxfTest, APlanReadsBackWholeInEveryRelease) {
  ASSERT_TRUE(SetFullLayerNameAt(layer, true, "Floor 2", false));
  line_desc desc;
  desc.name = "Dashes";
  desc.count = 2;
  desc.segments = {{2.0, 0.0}, {101.0, 0.0}};  // a dash of 2, a gap of 1
  space.lineTypes[6] = NewLineDesc(desc, 6);
  // The drawing's table owns its line types only once they are loaded from
  // a file: this one goes with the test, whatever check stops it.
  struct FreeDashes {
    TKVAddrSpace* s;
    ~FreeDashes() { FreeLineTypeSlot(s, 6); }
  } freeDashes{&space};
  EntRecord wall;
  ent_init(wall, kEntLine);
  wall.line.p1 = point{0, 0, 0};
  wall.line.p2 = point{3200, 0, 0};
  AddEntity(wall, layer);
  wall.ltype = 6;
  ASSERT_TRUE(ent_update(wall));

  EntRecord text;
  ent_init(text, kEntText);
  EntText t = text.text;
  t.p1 = t.p2 = point{320, 320, 0};
  t.size = 32;
  t.aspect = 1;
  t.font.set("RomanS");
  t.text.set("Kitchen");
  text.text = t;
  AddEntity(text, layer);

  SetSavevarDimtxtsz(16);
  SetSavevarDimasz(8);
  SetSavevarArratio(1);
  EntRecord dim;
  DimEntInit(dim, point{0, 0, 0}, point{3200, 0, 0}, point{1600, -320, 0});
  AddEntity(dim, layer);

  EntRecord circle;
  ASSERT_TRUE(AddHatchedCircle("Slope", "0,0,45,0,0,0,10,4,-2", point{1600, 960, 0}, 320, circle));

  struct Case {
    int32_t release;
    const char* version;
    const char* layer;
  };
  for (const Case& c : {Case{kRelease2000, "AC1015", "FLOOR~2"}, Case{kRelease14, "", "FLOOR_2"},
                        Case{kRelease13, "", "FLOOR_2"}, Case{kRelease12, "AC1009", "FLOOR_2"}}) {
    SCOPED_TRACE(c.release);
    const std::string file = "plan" + std::to_string(c.release) + ".dxf";
    ASSERT_TRUE(Export(file, c.release));
    const test::EzdxfLines lines = ReadBack(file);
    ASSERT_FALSE(lines.empty());
    ExpectClean(lines);
    if (*c.version) {
      EXPECT_EQ(test::EzdxfWith(lines, "version")[0][0], c.version);
    }
    for (const auto& l : test::EzdxfWith(lines, "on")) EXPECT_EQ(l[1], l[0] == "POINT" ? "DEFPOINTS" : c.layer) << l[0];
    // Below release 14 the hatch is drawn as lines.
    if (c.release >= kRelease14) {
      EXPECT_EQ(Count(lines, "LINE"), 1);
    }
    EXPECT_EQ(Count(lines, "TEXT"), 1);
    EXPECT_EQ(Count(lines, "DIMENSION"), 1);
    EXPECT_EQ(Count(lines, "CIRCLE"), 1);

    std::map<std::string, std::vector<std::string>> ltypes;
    for (const auto& l : test::EzdxfWith(lines, "ltype")) ltypes[l[0]] = {l.begin() + 1, l.end()};
    ASSERT_EQ(ltypes.count("DASHES"), 1u);
    EXPECT_EQ(ltypes["DASHES"], (std::vector<std::string>{"0.6667", "-0.3333"}));
    int dashed = 0;
    for (const auto& l : test::EzdxfWith(lines, "on")) dashed += l[0] == "LINE" && l[2] == "DASHES" ? 1 : 0;
    EXPECT_EQ(dashed, 1) << "the wall keeps its line type";

    bool dimStyle = false;
    for (const auto& l : test::EzdxfWith(lines, "dimstyle")) {
      if (l[0].rfind("KVDIM", 0) != 0) continue;
      dimStyle = true;
      EXPECT_EQ(l[1], "0.5") << "text height 16/32 inch";
      EXPECT_EQ(l[2], "2.0") << "arrow size: 8 x 1 x text size 16 / (2 x 32)";
    }
    EXPECT_TRUE(dimStyle);

    if (c.release < kRelease14) {
      EXPECT_EQ(Count(lines, "HATCH"), 0);
    }
    if (c.release >= kRelease14) {
      EXPECT_EQ(Count(lines, "HATCH"), 1);
      const test::EzdxfLines pattern = test::EzdxfWith(lines, "pattern");
      ASSERT_EQ(pattern.size(), 1u);
      EXPECT_EQ(pattern[0][0], "45.0");
      // Offsets of a family at 45 degrees are not both zero.
      EXPECT_TRUE(pattern[0][3] != "0.0" || pattern[0][4] != "0.0") << pattern[0][3] << " " << pattern[0][4];
    }
  }
}

}  // namespace
}  // namespace krvn::dxf
