// Dimensions of other programs' files, made by ezdxf and read through the
// import driver, show their measurements in the file's number format (the
// unit, places and overrides of their style), word for word as ezdxf's
// drawing add-on shows them from their geometry blocks, whatever the
// drawing's own format is.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "exchange/drawing_dimensions.h"
#include "exchange/dwg/assign_table.h"
#include "exchange/dwg/import_dwg_file.h"
#include "exchange/dxf_file_test.h"
#include "exchange/ezdxf_script.h"
#include "platform/paths.h"
#include "text/dimensions/dim_shown_text.h"

namespace krvn::dxf {
namespace {

class DxfFixDimensionTextTest : public test::DxfFileTest {
 protected:
  // ezdxf writes the file (`doc` with the units, `msp` its model space),
  // prints each dimension's words as its drawing add-on draws them (the
  // texts of the dimension's block, codes left out) in the order of the
  // dimensions' first points along y; the import reads the file.
  test::EzdxfLines MakeAndImport(const std::string& name, int insUnits, const std::string& body) {
    UseQuietImport();
    EXPECT_EQ(platform::WriteWholeFile(AssignSettingsFilePath(), "[DEFAULTS]\r\nENLARGEMENT=1\r\n"), 0);
    const std::string script = "doc = ezdxf.new('R2000', setup=True)\ndoc.units = " + std::to_string(insUnits) +
                               "\nmsp = doc.modelspace()\n" + body + "\ndoc.saveas('" + name + R"(')
dims = sorted(msp.query('DIMENSION'), key=lambda d: d.dxf.defpoint2[1])
for d in dims:
    words = [e.plain_text() if e.dxftype() == 'MTEXT' else e.dxf.text
             for e in d.virtual_entities() if e.dxftype() in ('MTEXT', 'TEXT')]
    print('shown', '|'.join(w.replace(' ', '~') for w in words))
)";
    const test::EzdxfLines lines = test::RunEzdxf(programDirNative(), script);
    EXPECT_TRUE(ImportDwgFile(path(name)));
    return test::EzdxfWith(lines, "shown");
  }
  // The imported dimensions in the order of their first points along y.
  std::vector<EntRecord> Dimensions() {
    std::vector<EntRecord> dims = test::DrawingDimensions();
    std::sort(dims.begin(), dims.end(), [](const EntRecord& a, const EntRecord& b) {
      const double ya = a.dim.p1.y, yb = b.dim.p1.y;
      return ya < yb;
    });
    return dims;
  }
  static std::string Words(const EntRecord& e) {
    std::string s = DimShownText(e);
    std::replace(s.begin(), s.end(), ' ', '~');
    return s;
  }
};

// A millimetre plan in a drawing of feet and inches: dimensions of the
// style's places, of two places with their zeros, of an override of one
// place, aligned, with a decimal comma and with words of their own. Each
// shows what ezdxf shows; those whose numbers the program writes as the
// file does still measure (their own units, not fixed words).
TEST_F(DxfFixDimensionTextTest, ImportedDimensionsShowTheFilesNumberFormat) {
  SetSavevarUnitSystem(0);
  const test::EzdxfLines shown = MakeAndImport("mm.dxf", 4, R"(
point = {'dimdsep': ord('.'), 'dimtxt': 3.5, 'dimasz': 2.5}
doc.dimstyles.new('WHOLE', dxfattribs=dict(point, dimdec=0, dimzin=8))
doc.dimstyles.new('TWO', dxfattribs=dict(point, dimdec=2, dimzin=0))
doc.dimstyles.new('COMMA', dxfattribs=dict(point, dimdec=2, dimzin=0, dimdsep=ord(',')))
msp.add_linear_dim(base=(0, 15), p1=(0, 10), p2=(80, 10), dimstyle='WHOLE').render()
msp.add_linear_dim(base=(0, 45), p1=(0, 40), p2=(80, 40), dimstyle='TWO').render()
msp.add_linear_dim(base=(0, 75), p1=(0, 70), p2=(62.5, 70), dimstyle='TWO', override={'dimdec': 1}).render()
msp.add_aligned_dim(p1=(0, 130), p2=(300, 170), distance=10, dimstyle='WHOLE').render()
msp.add_linear_dim(base=(0, 185), p1=(0, 180), p2=(1250, 180), dimstyle='COMMA').render()
msp.add_linear_dim(base=(0, 215), p1=(0, 210), p2=(40, 210), dimstyle='WHOLE', text='GAP').render()
)");
  ASSERT_EQ(shown.size(), 6u);
  const std::vector<EntRecord> dims = Dimensions();
  ASSERT_EQ(dims.size(), shown.size());
  for (size_t i = 0; i < dims.size(); ++i) {
    ASSERT_EQ(shown[i].size(), 1u) << "one text in block " << i;
    EXPECT_EQ(Words(dims[i]), shown[i][0]) << "dimension " << i;
  }
  // The measurements keep measuring: units of their own, no fixed words.
  for (size_t i : {0, 1, 2, 3}) {
    const auto places = dims[i].dim.dimint2;
    EXPECT_GE(places, 100) << "dimension " << i;
  }
}

// Plans in metres and in inches of architectural units, each in a drawing
// of millimetres: as ezdxf shows them.
TEST_F(DxfFixDimensionTextTest, MetresShowAsTheFileHasThem) {
  SetSavevarUnitSystem(7);
  const test::EzdxfLines shown = MakeAndImport("m.dxf", 6, R"(
doc.dimstyles.new('M', dxfattribs={'dimdec': 3, 'dimtxt': 0.25, 'dimasz': 0.18, 'dimzin': 0})
msp.add_linear_dim(base=(0, 1), p1=(0, 0), p2=(5, 0), dimstyle='M').render()
msp.add_linear_dim(base=(0, 3), p1=(0, 2), p2=(2.75, 2), dimstyle='M', override={'dimdec': 2}).render()
)");
  ASSERT_EQ(shown.size(), 2u);
  const std::vector<EntRecord> dims = Dimensions();
  ASSERT_EQ(dims.size(), shown.size());
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(Words(dims[i]), shown[i][0]) << "dimension " << i;
}

TEST_F(DxfFixDimensionTextTest, InchesShowAsTheFileHasThem) {
  SetSavevarUnitSystem(7);
  const test::EzdxfLines shown = MakeAndImport("in.dxf", 1, R"(
doc.dimstyles.new('ARCH', dxfattribs={'dimlunit': 4, 'dimdec': 0, 'dimtxt': 4, 'dimasz': 3})
msp.add_linear_dim(base=(0, 10), p1=(0, 0), p2=(80, 0), dimstyle='ARCH').render()
msp.add_linear_dim(base=(0, 40), p1=(0, 30), p2=(24.5, 30), dimstyle='Standard').render()
)");
  ASSERT_EQ(shown.size(), 2u);
  const std::vector<EntRecord> dims = Dimensions();
  ASSERT_EQ(dims.size(), shown.size());
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(Words(dims[i]), shown[i][0]) << "dimension " << i;
}

}  // namespace
}  // namespace krvn::dxf
