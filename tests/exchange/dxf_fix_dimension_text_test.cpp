// Dimensions of other programs' files, made by ezdxf and read through the
// import driver, show their measurements in the file's number format (the
// unit, places and overrides of their style), word for word as ezdxf's
// drawing add-on shows them from their geometry blocks, whatever the
// drawing's own format is; exported again, they say what they said.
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
#include "exchange/dwg/dxf_options.h"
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

// Each dimension as ezdxf reads it, in the order of its first points
// along y (the points of a radius or diameter dimension are its own):
// "dim" ("arc" for an arc length), its own text (group 1; blanks as "~",
// "-" for none), its length factor (DIMLFAC of its style with its own
// override), ezdxf's measurement times the factor that applies to it in
// model space (none to an angle, none of a negative factor, which is for
// paper space alone; "-" where ezdxf measures none), the words its block
// shows, and the words ezdxf gives it when it draws the dimension anew
// (its measurement with the factor; words of its own as they are, "<>"
// and all).
constexpr const char* kDimensionTexts = R"(
def word(s):
    return s.replace(' ', '~') if s else '-'
def words(d):
    return word(' '.join(e.plain_text() for e in d.virtual_entities() if e.dxftype() in ('MTEXT', 'TEXT')))
def y(d):
    return (d.dxf.defpoint2 if d.dxf.hasattr('defpoint2') else d.dxf.defpoint)[1]
for d in sorted(doc.modelspace().query('DIMENSION ARC_DIMENSION'), key=y):
    style = d.override()
    factor = style.get('dimlfac', 1.0)
    kind = d.dimtype & 15 if d.dxftype() == 'DIMENSION' else 8
    measured = '-'
    if kind != 8:
        m = d.get_measurement()
        if kind == 6:
            m = m.x if d.dxf.dimtype & 64 else m.y
        measured = round(m * (1 if kind in (2, 5) or factor < 0 else factor), 6)
    shown = words(d)
    style.render()
    print('arc' if kind == 8 else 'dim', word(d.dxf.get('text', '')), round(factor, 6), measured, shown, words(d))
)";

// The words of each block a model space INSERT shows.
constexpr const char* kInsertTexts = R"(
for i in doc.modelspace().query('INSERT'):
    print('insert', *[e.plain_text() for e in doc.blocks.get(i.dxf.name) if e.dxftype() in ('TEXT', 'MTEXT')])
)";

// A millimetre plan of another program whose dimensions have words of
// their own ("<>" for the measurement among them, with and without a blank
// before the suffix) and length factors, of their style and of their own
// (a negative one, for paper space alone, among them), and whose radius,
// diameter, angular, ordinate and arc length dimensions measure in a style
// of twice the length, read in and exported again in both releases: ezdxf
// reads each dimension's words, factor, measurement and block as it read
// them in the file the plan came from. Release 12 has no arc length
// dimension. Those of other kinds measure whole numbers: release 12 has no
// variables for a number's places, which a reader that draws them anew
// takes from its own defaults there. The program's own (linear)
// dimensions show the words of their blocks.
TEST_F(DxfFixDimensionTextTest, ADimensionKeepsItsOwnWordsAndLengthFactorWhenExportedAgain) {
  SetSavevarUnitSystem(0);
  MakeAndImport("lfac.dxf", 4, R"(
import math
sizes = {'dimdec': 0, 'dimzin': 8, 'dimtxt': 2.5, 'dimasz': 2.5, 'dimadec': 0}
doc.dimstyles.new('TWICE', dxfattribs=dict(sizes, dimlfac=2.0))
doc.dimstyles.new('ONCE', dxfattribs=sizes)
def dim(y, text, style, override=None, value=None):
    d = msp.add_linear_dim(base=(0, y + 5), p1=(0, y), p2=(80, y), dimstyle=style, override=override,
                           text='<>' if '<>' in text else text)
    d.render()
    # ezdxf leaves "<>" in the words of the block; the programs that write
    # such files put the measurement there (in model space that of a
    # negative factor is the length itself).
    if '<>' in text:
        for e in doc.blocks.get(d.dimension.dxf.geometry):
            if e.dxftype() == 'MTEXT':
                e.text = text.replace('<>', value or e.text)
        d.dimension.dxf.text = text
dim(10, '<> mm', 'TWICE')
dim(40, 'GAP', 'TWICE')
dim(70, '<> mm', 'TWICE', {'dimlfac': 0.5})
dim(100, '<>', 'TWICE', {'dimlfac': 0.5})
dim(130, 'approx. <>', 'ONCE')
dim(160, '<> mm', 'ONCE')
dim(190, '<>mm', 'ONCE')
dim(220, '<> mm', 'ONCE', {'dimlfac': -2}, '80')
msp.add_radius_dim(center=(30, 260), radius=20, angle=45, dimstyle='TWICE').render()
msp.add_diameter_dim(center=(30, 320), radius=20, angle=30, dimstyle='TWICE').render()
msp.add_radius_dim(center=(30, 380), radius=20, angle=45, dimstyle='TWICE', override={'dimlfac': 0.5}).render()
# ezdxf draws the other side of the two lines' angle than it measures.
msp.add_angular_dim_2l(base=(30, 440), line1=((0, 420), (60, 420)), line2=((0, 420), (40, 460)),
                       dimstyle='TWICE').render()
msp.add_angular_dim_3p(base=(50, 500), center=(30, 480), p1=(60, 480), p2=(30, 510), dimstyle='TWICE').render()
msp.add_ordinate_x_dim(feature_location=(40, 540), offset=(10, 20), origin=(0, 530), dimstyle='TWICE').render()
msp.add_ordinate_y_dim(feature_location=(40, 570), offset=(20, 0), origin=(0, 560), dimstyle='TWICE').render()
msp.add_arc_dim_cra(center=(30, 600), radius=30, start_angle=0, end_angle=math.degrees(1), distance=10,
                    dimstyle='TWICE').render()
)");
  const test::EzdxfLines expected = {
      {"<>~mm", "2.0", "160.0", "160~mm", "<>~mm"},
      {"GAP", "2.0", "160.0", "GAP", "GAP"},
      {"<>~mm", "0.5", "40.0", "40~mm", "<>~mm"},
      {"<>", "0.5", "40.0", "40", "40"},
      {"approx.~<>", "1.0", "80.0", "approx.~80", "approx.~<>"},
      {"<>~mm", "1.0", "80.0", "80~mm", "<>~mm"},
      {"<>mm", "1.0", "80.0", "80mm", "<>mm"},
      {"<>~mm", "-2.0", "80.0", "80~mm", "<>~mm"},
      {"<>", "2.0", "40.0", "R40", "R40"},
      {"<>", "2.0", "80.0", "\xC3\x98" "80", "\xC3\x98" "80"},
      {"<>", "0.5", "10.0", "R10", "R10"},
      {"<>", "2.0", "45.0", "315\xC2\xB0", "315\xC2\xB0"},
      {"<>", "2.0", "90.0", "90\xC2\xB0", "90\xC2\xB0"},
      {"<>", "2.0", "80.0", "80", "80"},
      {"<>", "2.0", "20.0", "20", "20"},
  };
  const test::EzdxfLines expectedArc = {{"<>", "2.0", "-", "60", "60"}};
  const std::vector<EntRecord> dims = Dimensions();
  ASSERT_EQ(dims.size(), 8u);
  for (size_t i = 0; i < dims.size(); ++i) EXPECT_EQ(Words(dims[i]), expected[i][3]) << "dimension " << i;
  const test::EzdxfLines made = ReadBack("lfac.dxf", kDimensionTexts);
  EXPECT_EQ(test::EzdxfWith(made, "dim"), expected) << "the file as made";
  EXPECT_EQ(test::EzdxfWith(made, "arc"), expectedArc) << "the file as made";
  for (const int32_t release : {kRelease2000, kRelease12}) {
    SCOPED_TRACE(release);
    ASSERT_TRUE(Export("lfac_out.dxf", release));
    const test::EzdxfLines out = ReadBack("lfac_out.dxf", kDimensionTexts);
    ExpectClean(out);
    EXPECT_EQ(test::EzdxfWith(out, "dim"), expected);
    if (release == kRelease2000) {
      EXPECT_EQ(test::EzdxfWith(out, "arc"), expectedArc);
    } else {
      // There its picture goes as a block of its own, its words and all.
      const test::EzdxfLines words = test::EzdxfWith(ReadBack("lfac_out.dxf", kInsertTexts), "insert");
      EXPECT_EQ(words, (test::EzdxfLines{{"60"}}));
    }
  }
  // The file the export wrote reads in as the plan did: exported once
  // more, it says the same.
  ASSERT_TRUE(Export("lfac_out.dxf", kRelease2000));
  ClearDrawing();
  EXPECT_TRUE(ImportDwgFile(path("lfac_out.dxf")));
  ASSERT_TRUE(Export("lfac_again.dxf", kRelease2000));
  const test::EzdxfLines again = ReadBack("lfac_again.dxf", kDimensionTexts);
  ExpectClean(again);
  EXPECT_EQ(test::EzdxfWith(again, "dim"), expected);
  EXPECT_EQ(test::EzdxfWith(again, "arc"), expectedArc);
}

// Radius, diameter, angular, ordinate and arc length dimensions whose
// numbers are not whole, shown at their style's places, decimal sign and
// leading zero, go out so that a reader drawing them anew shows the number
// their picture shows, read in again as well.
TEST_F(DxfFixDimensionTextTest, OtherKindsOfDimensionGoOutWithTheNumberFormatTheyShow) {
  SetSavevarUnitSystem(0);
  MakeAndImport("places.dxf", 4, R"(
sizes = {'dimtxt': 2.5, 'dimasz': 2.5}
doc.dimstyles.new('COMMA', dxfattribs=dict(sizes, dimdec=2, dimdsep=44, dimzin=8, dimadec=1))
doc.dimstyles.new('WHOLE', dxfattribs=dict(sizes, dimdec=0, dimzin=8, dimadec=0))
doc.dimstyles.new('LEAD', dxfattribs=dict(sizes, dimdec=2, dimzin=4))
msp.add_radius_dim(center=(30, 20), radius=20.25, angle=45, dimstyle='COMMA').render()
msp.add_radius_dim(center=(30, 80), radius=94.25, angle=45, dimstyle='WHOLE').render()
msp.add_diameter_dim(center=(30, 200), radius=0.375, angle=30, dimstyle='LEAD').render()
msp.add_angular_dim_3p(base=(50, 260), center=(30, 240), p1=(60, 240), p2=(54, 258), dimstyle='COMMA').render()
msp.add_ordinate_x_dim(feature_location=(42.4, 300), offset=(10, 20), origin=(0, 290), dimstyle='WHOLE').render()
msp.add_arc_dim_cra(center=(30, 340), radius=30, start_angle=0, end_angle=50, distance=10, dimstyle='COMMA').render()
)");
  const std::vector<std::string> shown = {"R20,25", "R94", "\xC3\x98,75", "36,9\xC2\xB0", "42", "26,18"};
  // ezdxf draws the file it made anew in whole numbers where its
  // pictures have places: only the pictures of that file are judged.
  const auto check = [&](const std::string& file, bool redrawn = true) {
    SCOPED_TRACE(file);
    const test::EzdxfLines lines = ReadBack(file, kDimensionTexts);
    ExpectClean(lines);
    test::EzdxfLines all = test::EzdxfWith(lines, "dim");
    for (const auto& a : test::EzdxfWith(lines, "arc")) all.push_back(a);
    ASSERT_EQ(all.size(), shown.size());
    for (size_t i = 0; i < all.size(); ++i) {
      EXPECT_EQ(all[i][3], shown[i]) << "the picture of dimension " << i;
      if (redrawn) {
        EXPECT_EQ(all[i][4], shown[i]) << "dimension " << i << " drawn anew";
      }
    }
  };
  check("places.dxf", false);
  ASSERT_TRUE(Export("places_out.dxf", kRelease2000));
  check("places_out.dxf");
  ClearDrawing();
  EXPECT_TRUE(ImportDwgFile(path("places_out.dxf")));
  ASSERT_TRUE(Export("places_again.dxf", kRelease2000));
  check("places_again.dxf");
}

// The program's own (linear) dimensions read from a millimetre plan whose
// numbers are not whole, at their style's places, decimal sign and leading
// zero: their styles go out with that format, so that a reader drawing
// them anew shows the words their pictures show.
TEST_F(DxfFixDimensionTextTest, LinearDimensionsGoOutWithTheNumberFormatTheyShow) {
  SetSavevarUnitSystem(0);
  MakeAndImport("linear.dxf", 4, R"(
sizes = {'dimtxt': 2.5, 'dimasz': 2.5, 'dimdsep': ord('.')}
doc.dimstyles.new('WHOLE', dxfattribs=dict(sizes, dimdec=0, dimzin=8))
doc.dimstyles.new('TWO', dxfattribs=dict(sizes, dimdec=2, dimzin=0))
doc.dimstyles.new('COMMA', dxfattribs=dict(sizes, dimdec=2, dimzin=0, dimdsep=ord(',')))
doc.dimstyles.new('LEAD', dxfattribs=dict(sizes, dimdec=2, dimzin=4))
msp.add_linear_dim(base=(0, 15), p1=(0, 10), p2=(80.25, 10), dimstyle='WHOLE').render()
msp.add_linear_dim(base=(0, 45), p1=(0, 40), p2=(62.5, 40), dimstyle='TWO').render()
msp.add_linear_dim(base=(0, 75), p1=(0, 70), p2=(62.34, 70), dimstyle='TWO', override={'dimdec': 1}).render()
msp.add_linear_dim(base=(0, 105), p1=(0, 100), p2=(12.5, 100), dimstyle='COMMA').render()
msp.add_linear_dim(base=(0, 135), p1=(0, 130), p2=(0.75, 130), dimstyle='LEAD').render()
)");
  const std::vector<std::string> shown = {"80", "62.50", "62.3", "12,50", ".75"};
  ASSERT_TRUE(Export("linear_out.dxf", kRelease2000));
  const test::EzdxfLines lines = ReadBack("linear_out.dxf", kDimensionTexts);
  ExpectClean(lines);
  const test::EzdxfLines dims = test::EzdxfWith(lines, "dim");
  ASSERT_EQ(dims.size(), shown.size());
  for (size_t i = 0; i < dims.size(); ++i) {
    EXPECT_EQ(dims[i][3], shown[i]) << "the picture of dimension " << i;
    EXPECT_EQ(dims[i][4], shown[i]) << "dimension " << i << " drawn anew";
  }
}

}  // namespace
}  // namespace krvn::dxf

namespace krvn::dxf {
namespace {

// A plan whose sheet (paper space, read as part of the drawing) has a
// linear and a radius dimension of a factor for paper space alone, -2,
// which there counts as 2 (their blocks show twice the length, as the
// program that made them draws them), beside a linear one of the same
// factor in model space, where it counts for nothing. Exported, where
// everything goes to model space, each keeps its words and measures: the
// sheet's with the factor 2 that made their words, the model's with the
// file's -2.
TEST_F(DxfFixDimensionTextTest, ASheetsDimensionOfAPaperSpaceFactorGoesOutMeasuringAsItShows) {
  SetSavevarUnitSystem(0);
  MakeAndImport("sheet.dxf", 4, R"(
sizes = {'dimdec': 0, 'dimzin': 8, 'dimtxt': 2.5, 'dimasz': 2.5, 'dimadec': 0}
doc.dimstyles.new('ONCE', dxfattribs=sizes)
def shows(d, words, text):
    for e in doc.blocks.get(d.dimension.dxf.geometry):
        if e.dxftype() == 'MTEXT':
            e.text = words
    d.dimension.dxf.text = text
psp = doc.layout('Layout1')
for space, y, words in ((psp, 10, '160 mm'), (msp, 40, '80 mm')):
    d = space.add_linear_dim(base=(0, y + 5), p1=(0, y), p2=(80, y), dimstyle='ONCE', override={'dimlfac': -2},
                             text='<>')
    d.render()
    shows(d, words, '<> mm')
d = psp.add_radius_dim(center=(30, 80), radius=20, angle=45, dimstyle='ONCE', override={'dimlfac': -2})
d.render()
shows(d, 'R40', '')
)");
  const test::EzdxfLines expected = {
      {"<>~mm", "2.0", "160.0", "160~mm", "<>~mm"},
      {"<>~mm", "-2.0", "80.0", "80~mm", "<>~mm"},
      {"-", "2.0", "40.0", "R40", "R40"},
  };
  const std::vector<EntRecord> dims = Dimensions();
  ASSERT_EQ(dims.size(), 2u);
  EXPECT_EQ(Words(dims[0]), "160~mm");
  EXPECT_EQ(Words(dims[1]), "80~mm");
  ASSERT_TRUE(Export("sheet_out.dxf", kRelease2000));
  const test::EzdxfLines out = ReadBack("sheet_out.dxf", kDimensionTexts);
  ExpectClean(out);
  EXPECT_EQ(test::EzdxfWith(out, "dim"), expected);
}

// Plans in inches and in millimetres whose dimensions show decimal
// numbers, exported from a drawing of feet and inches: each dimension's
// style states decimal units (DIMLUNIT 2) where it states the places of
// its number, and a reader drawing it anew shows the words the program
// shows, the millimetres of the second plan in a file of inches included.
TEST_F(DxfFixDimensionTextTest, DecimalWordsGoOutInDecimalUnitsFromADrawingOfFeetAndInches) {
  const std::string body = R"(
sizes = {'dimtxt': 2.5, 'dimasz': 2.5, 'dimdsep': ord('.')}
doc.dimstyles.new('WHOLE', dxfattribs=dict(sizes, dimdec=0, dimzin=8))
doc.dimstyles.new('TWO', dxfattribs=dict(sizes, dimdec=2, dimzin=0))
msp.add_linear_dim(base=(0, 15), p1=(0, 10), p2=(80.25, 10), dimstyle='WHOLE').render()
msp.add_linear_dim(base=(0, 45), p1=(0, 40), p2=(40.5, 40), dimstyle='TWO').render()
)";
  constexpr const char* kStyles = R"(
def words(d):
    return ' '.join(e.plain_text() for e in d.virtual_entities() if e.dxftype() in ('MTEXT', 'TEXT'))
for d in sorted(doc.modelspace().query('DIMENSION'), key=lambda d: d.dxf.defpoint2[1]):
    style = d.override()
    unit = style.get('dimlunit', 2)
    style.render()
    print('dim', unit, words(d))
)";
  for (const int insUnits : {1, 4}) {
    SCOPED_TRACE(insUnits);
    ClearDrawing();
    SetSavevarUnitSystem(0);
    MakeAndImport(insUnits == 1 ? "in_arch.dxf" : "mm_arch.dxf", insUnits, body);
    SetSavevarUnitSystem(0);
    const std::vector<EntRecord> dims = Dimensions();
    ASSERT_EQ(dims.size(), 2u);
    ASSERT_TRUE(Export("arch_out.dxf", kRelease2000));
    const test::EzdxfLines lines = ReadBack("arch_out.dxf", kStyles);
    ExpectClean(lines);
    const test::EzdxfLines out = test::EzdxfWith(lines, "dim");
    ASSERT_EQ(out.size(), dims.size());
    for (size_t i = 0; i < dims.size(); ++i) {
      ASSERT_EQ(out[i].size(), 2u) << "dimension " << i;
      EXPECT_EQ(out[i][0], "2") << "dimension " << i;
      EXPECT_EQ(out[i][1], Words(dims[i])) << "dimension " << i << " drawn anew";
    }
  }
}

}  // namespace
}  // namespace krvn::dxf
