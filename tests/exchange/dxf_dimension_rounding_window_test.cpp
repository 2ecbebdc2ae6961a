// Dimensions whose numbers are rounded, and numbers in decimal feet, taken
// through the real window: a millimetre plan ezdxf made is brought in with
// File > Import, and plans go out with File > Export > DXF (release 2000)
// in the unit the dialog proposes or in inches; so do plans in metric
// units whose dimensions end with the unit's label. ezdxf then reads the
// file and draws every dimension anew from its record and style, as another
// program does when it changes one: the words must be those our program
// shows, and a dimension read as measuring must still measure.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QRadioButton>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "exchange/drawing_dimensions.h"
#include "exchange/dwg/dwg_exchange.h"
#include "exchange/dxf_window_fixture.h"
#include "exchange/ezdxf_script.h"
#include "text/dimensions/dim_entity.h"
#include "text/dimensions/dim_shown_text.h"

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

// For each dimension, lowest first (radius, diameter and the other kinds
// after the linear ones): its kind, the words of its block, its own text
// ("-" where it shows its measurement) and its measurement times its
// length factor; then the words it shows once drawn anew from its record
// and style.
constexpr const char* kReadAndRedraw = R"(
print('units', doc.header.get('$INSUNITS', 0), doc.header.get('$LUNITS', 0))
def words(d):
    return '|'.join(e.plain_text() if e.dxftype() == 'MTEXT' else e.dxf.text
                    for e in d.virtual_entities() if e.dxftype() in ('MTEXT', 'TEXT'))
for d in sorted(doc.modelspace().query('DIMENSION'), key=lambda d: (d.dimtype not in (0, 1), d.dxf.defpoint[1])):
    o = d.override()
    text = d.dxf.get('text', '')
    print('dim', d.dimtype, words(d), '-' if text.strip() in ('', '<>') else text,
          round(d.get_measurement() * o.get('dimlfac', 1), 6))
    o.render()
    print('again', words(d))
)";

class DxfDimensionRoundingWindowTest : public DxfWindowFixture {
 protected:
  // File > Export > DXF as release 2000; unitItem, when not negative, is
  // the unit the user clicks in the dialog's unit group (0 inches).
  void exportFile(const std::string& nativeFile, int unitItem) {
    whenModalShows([nativeFile, unitItem](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dialog, nullptr);
      dialog->selectNameFilter(dialog->nameFilters()[5]);  // DXF 2000
      if (unitItem >= 0) {
        auto* unit = dialog->findChild<QRadioButton*>(QStringLiteral("RBUnit%1").arg(unitItem));
        ASSERT_NE(unit, nullptr);
        QTest::mouseClick(unit, Qt::LeftButton, Qt::NoModifier, QPoint(4, unit->height() / 2));
        ASSERT_TRUE(unit->isChecked());
      }
      dialog->selectFile(QString::fromStdString(nativeFile));
      static_cast<QDialog*>(dialog)->accept();
    });
    menu("mDxfAll");
    settle();
    ASSERT_TRUE(fs::exists(nativeFile));
  }
  EzdxfLines readBack(const std::string& file) {
    return RunEzdxf(folder, "doc = ezdxf.readfile('" + file + "')\n" + kReadAndRedraw);
  }

};

// A millimetre plan of three dimensions whose numbers its styles round: a
// linear one of style RND (to 0.5, two places), one of ezdxf's style whose
// own overrides round to 25 without places, and a radius of style RND.
// Each block shows the rounded number. Exported in millimetres, as the
// dialog proposes, and in inches.
TEST_F(DxfDimensionRoundingWindowTest, RoundedDimensionsFromAFileGoOutStillRoundedAndMeasuring) {
  const EzdxfLines made = EzdxfWith(RunEzdxf(folder, std::string(R"(
doc = ezdxf.new('R2000', setup=True)
doc.units = 4
msp = doc.modelspace()
doc.dimstyles.new('RND', dxfattribs={'dimdec': 2, 'dimrnd': 0.5, 'dimzin': 0, 'dimdsep': ord('.'),
                                     'dimtxt': 50, 'dimasz': 50, 'dimlfac': 1})
msp.add_line((0, 0), (1243.3, 0))
msp.add_linear_dim(base=(0, 300), p1=(0, 0), p2=(1243.3, 0), dimstyle='RND').render()
msp.add_linear_dim(base=(0, 600), p1=(0, 0), p2=(1243.3, 0), dimstyle='EZDXF',
                   override={'dimrnd': 25, 'dimlfac': 1, 'dimdec': 0}).render()
msp.add_circle((3000, 0), 433.3)
msp.add_radius_dim(center=(3000, 0), radius=433.3, angle=45, dimstyle='RND').render()
doc.saveas('rounded_mm.dxf')
)") + kReadAndRedraw),
                                    "dim");
  ASSERT_EQ(made.size(), 3u);
  const std::vector<std::string> shown = {"1243.50", "1250", "R433.50"};
  for (size_t i = 0; i < 3; ++i) ASSERT_EQ(made[i][1], shown[i]) << "ezdxf's own block, dimension " << i;

  ASSERT_NE(newDrawing("Rounded.kvd"), nullptr);
  importFile(drawingFile("rounded_mm.dxf"));
  ASSERT_EQ(SavevarUnitSystem(), kUnitMillimetres);
  std::vector<EntRecord> dims = DrawingDimensions();
  ASSERT_EQ(dims.size(), 2u) << "the radius is kept as its picture";
  std::sort(dims.begin(), dims.end(), [](const EntRecord& a, const EntRecord& b) { return a.dim.p3.y < b.dim.p3.y; });
  EXPECT_EQ(DimShownText(dims[0]), shown[0]);
  EXPECT_EQ(DimShownText(dims[1]), shown[1]);

  for (const int unitItem : {-1, 0}) {
    SCOPED_TRACE(unitItem < 0 ? "in millimetres" : "in inches");
    const std::string out = unitItem < 0 ? "again_mm.dxf" : "again_in.dxf";
    exportFile(drawingFile(out), unitItem);
    EXPECT_EQ(SavevarUnitSystem(), kUnitMillimetres);
    const EzdxfLines back = readBack(out);
    const EzdxfLines units = EzdxfWith(back, "units");
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0][0], unitItem < 0 ? "4" : "1");
    const EzdxfLines read = EzdxfWith(back, "dim"), again = EzdxfWith(back, "again");
    ASSERT_EQ(read.size(), 3u);
    ASSERT_EQ(again.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      ASSERT_GE(read[i].size(), 4u);
      EXPECT_EQ(read[i][1], shown[i]) << "the block of dimension " << i;
      ASSERT_FALSE(again[i].empty());
      EXPECT_EQ(again[i][0], shown[i]) << "dimension " << i << " drawn anew";
      // The measurement in the file's unit times the factor is the
      // millimetres the plan measures, whatever unit the file is in.
      EXPECT_NEAR(std::stod(read[i][3]), i == 2 ? 433.3 : 1243.3, 1e-6) << "dimension " << i;
    }
    // The linear ones measure, as they did in the file they came from.
    EXPECT_EQ(read[0][2], "-");
    EXPECT_EQ(read[1][2], "-");
  }
}

struct FeetCase {
  const char* name;
  int32_t unit;      // decimal feet or decimal inches
  double length;     // the length measured, in that unit
  bool rounding;     // the drawing rounds its dimensions to six inches
  const char* shown; // what the dimension shows
};

class DxfDecimalFeetWindowTest : public DxfDimensionRoundingWindowTest,
                                 public ::testing::WithParamInterface<FeetCase> {};

// A drawing in decimal feet (or decimal inches) with a line and a linear
// dimension of it, out through File > Export > DXF in the unit the dialog
// proposes ("feet"): the file is in decimal inches, and the dimension's
// block, its measurement and the words it is drawn anew with are those
// the drawing shows, its rounding included.
TEST_P(DxfDecimalFeetWindowTest, ADecimalFeetDimensionGoesOutWithTheWordsTheDrawingShows) {
  const FeetCase& c = GetParam();
  ASSERT_NE(newDrawing("Feet.kvd"), nullptr);
  // The drawing's round-off settings are the session's: put back after.
  struct RoundOffKept {
    bool on = SvRoundOff();
    int32_t mode = SvRoundOffMode();
    double increment = SvRoundOffIncrement();
    ~RoundOffKept() {
      SetSvRoundOff(on);
      SetSvRoundOffMode(mode);
      SetSvRoundOffIncrement(increment);
    }
  } kept;
  SetSavevarUnitSystem(c.unit);
  SetSvRoundOff(c.rounding);
  SetSvRoundOffMode(1);
  SetSvRoundOffIncrement(192);  // six inches
  const double length = c.length * (c.unit == kUnitDecimalFeet ? 384 : 32);
  EntRecord line;
  ent_init(line, kEntLine);
  line.line.p1 = point{0, 0, 0};
  line.line.p2 = point{length, 0, 0};
  ASSERT_TRUE(ent_add2lyr(line, StateRec.props, SavevarCurrentLayer()));
  EntRecord dim;
  DimEntInit(dim, point{0, 0, 0}, point{length, 0, 0}, point{length / 2, -384, 0});
  ASSERT_TRUE(ent_add2lyr(dim, StateRec.props, SavevarCurrentLayer()));
  const std::vector<EntRecord> dims = DrawingDimensions();
  ASSERT_EQ(dims.size(), 1u);
  ASSERT_EQ(DimShownText(dims[0]), c.shown);

  exportFile(drawingFile("feet.dxf"), -1);
  EXPECT_EQ(SavevarUnitSystem(), c.unit);
  const EzdxfLines back = readBack("feet.dxf");
  const EzdxfLines units = EzdxfWith(back, "units");
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0][0], "1") << "inches";
  EXPECT_EQ(units[0][1], "2") << "decimal";
  const EzdxfLines read = EzdxfWith(back, "dim"), again = EzdxfWith(back, "again");
  ASSERT_EQ(read.size(), 1u);
  ASSERT_EQ(again.size(), 1u);
  ASSERT_GE(read[0].size(), 4u);
  EXPECT_EQ(read[0][1], c.shown) << "the block";
  EXPECT_NEAR(std::stod(read[0][3]), c.length, 1e-6) << "the measurement times the factor, in the drawing's unit";
  ASSERT_FALSE(again[0].empty());
  EXPECT_EQ(again[0][0], c.shown) << "drawn anew";
}

struct EndingCase {
  const char* name;
  int32_t unit;   // metres, centimetres, millimetres or automatic metric
  int32_t label;  // the message of the unit's label
};

class DxfMetricEndingWindowTest : public DxfDimensionRoundingWindowTest,
                                  public ::testing::WithParamInterface<EndingCase> {};

// A drawing in metres, centimetres or millimetres (or automatic metric,
// which the export's unit shows in metres) whose dimensions show
// the unit's label after their number, out through File > Export > DXF in
// the unit the dialog proposes: drawn anew from its record and style by
// ezdxf, each dimension still ends with the label, as the program and the
// block show it. A second dimension with a suffix of its own keeps the
// suffix in its text, after the measurement the style's ending completes.
TEST_P(DxfMetricEndingWindowTest, AMetricDimensionDrawnAnewKeepsItsUnitLabel) {
  const EndingCase& c = GetParam();
  ASSERT_NE(newDrawing("Metric.kvd"), nullptr);
  SetSavevarUnitSystem(c.unit);
  SetSavevarNoUnitMarks(false);
  const double length = 1243.3 / 0.79375;  // 1243.3 mm
  EntRecord line;
  ent_init(line, kEntLine);
  line.line.p1 = point{0, 0, 0};
  line.line.p2 = point{length, 0, 0};
  ASSERT_TRUE(ent_add2lyr(line, StateRec.props, SavevarCurrentLayer()));
  for (const double below : {-400.0, -800.0}) {
    EntRecord dim;
    DimEntInit(dim, point{0, 0, 0}, point{length, 0, 0}, point{length / 2, below, 0});
    ASSERT_TRUE(ent_add2lyr(dim, StateRec.props, SavevarCurrentLayer()));
    if (below > -500) continue;
    AtrRecord a;
    atr_init(a, kAtrString);
    SetAtrName(a, "*Dim_Suffix*");
    SetAtrString(a, "EXIST");
    ASSERT_TRUE(atr_link2ent(a, dim));
    ent_store(dim);
  }
  std::vector<EntRecord> dims = DrawingDimensions();
  ASSERT_EQ(dims.size(), 2u);
  std::sort(dims.begin(), dims.end(), [](const EntRecord& a, const EntRecord& b) { return a.dim.p3.y < b.dim.p3.y; });
  const std::string ending = " " + msg_get(c.label);
  const std::string shown = DimShownText(dims[1]);
  ASSERT_GT(shown.size(), ending.size());
  ASSERT_TRUE(shown.ends_with(ending)) << shown;
  ASSERT_EQ(DimShownText(dims[0]), shown + " EXIST");

  exportFile(drawingFile("metric.dxf"), -1);
  // Words with their blanks as "_", one word each.
  const EzdxfLines back = RunEzdxf(folder, R"(
doc = ezdxf.readfile('metric.dxf')
def w(s):
    return s.replace(' ', '_') or '-'
def words(d):
    return '|'.join(e.plain_text() if e.dxftype() == 'MTEXT' else e.dxf.text
                    for e in d.virtual_entities() if e.dxftype() in ('MTEXT', 'TEXT'))
for d in sorted(doc.modelspace().query('DIMENSION'), key=lambda d: d.dxf.defpoint[1]):
    o = d.override()
    print('dim', w(words(d)), w(d.dxf.get('text', '')), w(o.get('dimpost', '')))
    o.render()
    print('again', w(words(d)))
)");
  const EzdxfLines read = EzdxfWith(back, "dim"), again = EzdxfWith(back, "again");
  ASSERT_EQ(read.size(), 2u);
  ASSERT_EQ(again.size(), 2u);
  auto blanks = [](std::string s) {
    std::replace(s.begin(), s.end(), ' ', '_');
    return s;
  };
  const std::string post = blanks("<>" + ending);
  EXPECT_EQ(read[1], (std::vector<std::string>{blanks(shown), "-", post})) << "block, text and DIMPOST";
  EXPECT_EQ(again[1], std::vector<std::string>{blanks(shown)}) << "drawn anew";
  ASSERT_EQ(read[0].size(), 3u);
  EXPECT_EQ(read[0][1], "<>_EXIST") << "the suffix of its own after the measurement";
  EXPECT_EQ(read[0][2], post) << "the unit's ending in the style, before the suffix";
}

INSTANTIATE_TEST_SUITE_P(Metric, DxfMetricEndingWindowTest,
                         ::testing::Values(EndingCase{"Metres", kUnitMetres, kMsgMetreLabel},
                                           EndingCase{"Centimetres", kUnitCentimetres, kMsgCentimetreLabel},
                                           EndingCase{"Millimetres", kUnitMillimetres, kMsgMillimetreLabel},
                                           EndingCase{"AutomaticMetric", kUnitAutoMetric, kMsgMetreLabel}),
                         [](const ::testing::TestParamInfo<EndingCase>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(Feet, DxfDecimalFeetWindowTest,
                         ::testing::Values(FeetCase{"Plain", kUnitDecimalFeet, 10.5, false, "10.500'"},
                                           FeetCase{"Rounded", kUnitDecimalFeet, 10.3, true, "10.500'"},
                                           FeetCase{"Inches", kUnitDecimalInch, 126.25, false, "126.250\""}),
                         [](const ::testing::TestParamInfo<FeetCase>& info) { return info.param.name; });

}  // namespace
}  // namespace krvn::test
