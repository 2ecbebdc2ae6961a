// Dimensions of plans in millimetres, centimetres, metres and inches, made
// by ezdxf and imported with the drawing unit answered as the file declares
// it and left at the import's own choice: the drawing takes the unit, the
// dimensions measure the lengths drawn, and each shows the words its
// geometry block shows (what ezdxf's drawing add-on draws), a style with a
// length factor included. Written out again, ezdxf reads the same
// measurements and words back.
#include <algorithm>
#include <cmath>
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

struct FileUnit {
  const char* name;
  int insUnits;
  int baseUnit;      // the import's answer naming the file's unit
  int32_t unitType;  // the drawing's unit after the import
  double length;     // the dimensioned length in the file's unit
  double perUnit;    // drawing units (1/32 inch) per file unit
};

constexpr FileUnit kUnits[] = {
    {"mm", 4, 3, 7, 6000, 32 / 25.4},
    {"cm", 5, 4, 6, 600, 32 / 2.54},
    {"m", 6, 5, 3, 6, 3200 / 2.54},
    {"in", 1, 1, 0, 240, 32},
};

struct UnitCase {
  FileUnit unit;
  bool answered;  // the import told the file's unit, or left at its choice
};

std::vector<UnitCase> Cases() {
  std::vector<UnitCase> cases;
  for (const FileUnit& u : kUnits)
    for (const bool answered : {true, false}) cases.push_back({u, answered});
  return cases;
}

class DxfDimensionUnitsTest : public test::DxfFileTest, public ::testing::WithParamInterface<UnitCase> {
 protected:
  // ezdxf writes a line of the unit's length with two dimensions of it: in
  // a style of whole numbers (a twelfth of the length below the line) and
  // in ezdxf's own style, whose length factor of 100 shows metres as
  // centimetres (a sixth below); it
  // prints each dimension's block words and measurement, lowest first. The
  // import then reads the file with the answer given.
  test::EzdxfLines MakeAndImport(const FileUnit& u, int baseUnit) {
    UseQuietImport();
    EXPECT_EQ(platform::WriteWholeFile(AssignSettingsFilePath(),
                                       "[DEFAULTS]\r\nBASE UNIT=" + std::to_string(baseUnit) + "\r\nENLARGEMENT=1\r\n"),
              0);
    const std::string L = std::to_string(u.length), file = std::string(u.name) + ".dxf";
    const std::string script = "doc = ezdxf.new('R2000', setup=True)\ndoc.units = " + std::to_string(u.insUnits) +
                               "\nmsp = doc.modelspace()\nL = " + L + R"(
t = L / 50
doc.dimstyles.new('WHOLE', dxfattribs={'dimdec': 0, 'dimzin': 8, 'dimtxt': t, 'dimasz': t, 'dimlfac': 1})
msp.add_line((0, 0), (L, 0))
msp.add_linear_dim(base=(0, -L / 12), p1=(0, 0), p2=(L, 0), dimstyle='WHOLE').render()
msp.add_linear_dim(base=(0, -L / 6), p1=(0, 0), p2=(L, 0), dimstyle='EZDXF').render()
doc.saveas(')" + file + R"(')
for d in sorted(msp.query('DIMENSION'), key=lambda d: d.dxf.defpoint[1]):
    words = [e.plain_text() if e.dxftype() == 'MTEXT' else e.dxf.text
             for e in d.virtual_entities() if e.dxftype() in ('MTEXT', 'TEXT')]
    print('shown', '|'.join(words), round(d.get_measurement(), 6))
)";
    const test::EzdxfLines lines = test::RunEzdxf(programDirNative(), script);
    EXPECT_TRUE(ImportDwgFile(path(file)));
    return test::EzdxfWith(lines, "shown");
  }
  // The imported dimensions, lowest line first.
  static std::vector<EntRecord> Dimensions() {
    std::vector<EntRecord> dims = test::DrawingDimensions();
    std::sort(dims.begin(), dims.end(), [](const EntRecord& a, const EntRecord& b) { return a.dim.p3.y < b.dim.p3.y; });
    return dims;
  }
};

TEST_P(DxfDimensionUnitsTest, DimensionsShowTheirBlocksWordsAndTheDrawingTakesTheUnit) {
  const FileUnit& u = GetParam().unit;
  SetSavevarUnitSystem(1);
  const test::EzdxfLines shown = MakeAndImport(u, GetParam().answered ? u.baseUnit : 0);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(SavevarUnitSystem(), u.unitType);
  // ezdxf's own style shows 100 times the length; the other the length.
  const auto whole = [](double v) { return std::to_string(static_cast<long>(std::lround(v))); };
  ASSERT_EQ(shown[0].size(), 2u);
  ASSERT_EQ(shown[1].size(), 2u);
  EXPECT_EQ(shown[0][0], whole(100 * u.length));
  EXPECT_EQ(shown[1][0], whole(u.length));
  const std::vector<EntRecord> dims = Dimensions();
  ASSERT_EQ(dims.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(DimShownText(dims[i]), shown[i][0]) << "dimension " << i;
    EXPECT_NEAR(std::stod(shown[i][1]), u.length, 1e-6);
    EXPECT_NEAR(std::fabs(dims[i].dim.p2.x - dims[i].dim.p1.x), u.length * u.perUnit, 1e-6) << "dimension " << i;
  }
  // A copy: the record's fields are packed, and a check binds a reference.
  const int32_t units = dims[1].dim.dimint2;
  EXPECT_GE(units, 100) << "the whole-number dimension still measures";
}

// Written out again in the drawing's unit: ezdxf reads the file's unit,
// the lengths as drawn and each dimension's words and measurement as the
// imported file had them.
TEST_P(DxfDimensionUnitsTest, ExportedAgainTheDimensionsReadBackAsTheFileHadThem) {
  const FileUnit& u = GetParam().unit;
  SetSavevarUnitSystem(1);
  const test::EzdxfLines shown = MakeAndImport(u, GetParam().answered ? u.baseUnit : 0);
  ASSERT_EQ(shown.size(), 2u);
  ASSERT_TRUE(Export("again.dxf"));
  const test::EzdxfLines back = ReadBack("again.dxf", R"(
print('units', doc.header.get('$INSUNITS', 0))
msp = doc.modelspace()
for l in msp.query('LINE'): print('line', round(l.dxf.start.distance(l.dxf.end), 6))
for d in sorted(msp.query('DIMENSION'), key=lambda d: d.dxf.defpoint[1]):
    words = [e.plain_text() if e.dxftype() == 'MTEXT' else e.dxf.text
             for e in d.virtual_entities() if e.dxftype() in ('MTEXT', 'TEXT')]
    print('shown', '|'.join(words), round(d.get_measurement(), 6))
)");
  ExpectClean(back);
  const test::EzdxfLines units = test::EzdxfWith(back, "units");
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0][0], std::to_string(u.insUnits));
  const test::EzdxfLines lines = test::EzdxfWith(back, "line");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(std::stod(lines[0][0]), u.length, 1e-6 * u.length);
  const test::EzdxfLines dims = test::EzdxfWith(back, "shown");
  ASSERT_EQ(dims.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    ASSERT_GE(dims[i].size(), 2u);
    EXPECT_EQ(dims[i][0], shown[i][0]) << "dimension " << i;
    EXPECT_NEAR(std::stod(dims[i][1]), u.length, 1e-6 * u.length) << "dimension " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(FileUnits, DxfDimensionUnitsTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<UnitCase>& info) {
                           return std::string(info.param.unit.name) + (info.param.answered ? "Answered" : "Chosen");
                         });

}  // namespace
}  // namespace krvn::dxf
