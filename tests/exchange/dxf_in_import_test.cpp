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
#include "core/palette.h"
#include "core/settings.h"
#include "database/attributes.h"
#include "database/entity_store.h"
#include "database/layer_names.h"
#include "exchange/dwg/assign_table.h"
#include "exchange/dwg/dxf_options.h"
#include "exchange/dwg/import_dwg_file.h"
#include "exchange/dxf_file_test.h"
#include "exchange/ezdxf_script.h"
#include "platform/paths.h"
#include "styles/colours/aci_colours.h"
#include "styles/colours/palette_files.h"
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

}  // namespace
}  // namespace krvn::dxf
