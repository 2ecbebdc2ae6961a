// A plot is the size its scale says, measured on the page: in the real
// window, File > Print on a new drawing, each scale of the shipped list
// chosen with F4, F1 into the preview and its page saved as a PDF file,
// which poppler reads back. The screen's calibration changes nothing on
// paper.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/drawing_state.h"
#include "core/screen_config.h"
#include "core/settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "platform/printers/printer_service.h"
#include "fixtures/preview_pdf.h"
#include "plotting/print_fixture.h"
#include "plotting/preview/print_preview_form.h"
#include "support/file_printers.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

// The shipped scales as their names read: drawing inches to a paper inch.
struct ShippedScale {
  const char* name;
  double ratio;
};
constexpr ShippedScale kShippedScales[] = {
    {"1\"=100'", 1200}, {"1\"=50'", 600},   {"1/32\"=1'", 384}, {"1\"=20'", 240},   {"1/16\"=1'", 192},
    {"3/32\"=1'", 128}, {"1\"=10'", 120},   {"1/8\"=1'", 96},   {"3/16\"=1'", 64},  {"1/4\"=1'", 48},
    {"3/8\"=1'", 32},   {"1/2\"=1'", 24},   {"3/4\"=1'", 16},   {"1\"=1'", 12},     {"1 1/2\"=1'", 8},
    {"3\"=1'", 4},      {"6\"=1'", 2},      {"Full size", 1}};

// Upright lines through y = 0 (drawing units, 32 an inch): 10 inches,
// 10 feet, 40 feet and 400 feet long, side by side, the longest on either
// side of the origin: the drawing's middle, which its first plot takes.
struct Upright {
  double length;
  double x;
};
constexpr Upright kLines[] = {{320, 0}, {3840, 384}, {15360, -1536}, {153600, 15360}, {153600, -15360}};

class PlotScalePageTest : public RealWindowTest, public ::testing::WithParamInterface<int> {
 protected:
  // The calibration of the screen, as the settings dialog stores it: four
  // inches measured over as many pixels as the screen has in them.
  void beforeMainWindow() override {
    const int pixels = 4 * GetParam();
    Write_Ini_String("Screen Calibration", "Calibrated", "TRUE");
    Write_Ini_Integer("Screen Calibration", "Units", 0);
    Write_Ini_aFloat("Screen Calibration", "CalLineWidth", 4);
    Write_Ini_aFloat("Screen Calibration", "CalLineHeight", 4);
    Write_Ini_Integer("Screen Calibration", "CalLineWidthPixels", pixels);
    Write_Ini_Integer("Screen Calibration", "CalLineHeightPixels", pixels);
    CreateScreenConfig();
  }
  void SetUp() override {
    RealWindowTest::SetUp();
    RegisterA4FilePrinter("Scale A4", nativePath("printed"), {}, 300);
    Write_Ini_Bool("Plot Preview", "DoPreview", true);
  }
  void TearDown() override {
    platform::ClearFilePrinters();
    RealWindowTest::TearDown();
  }
  // F1 with the preview on: the preview window saves its page as a PDF
  // file through its Save button and closes with Esc.
  void plotToPdf(const std::string& file) {
    bool saved = false;
    whenModalShows([&](QWidget* w) { SavePreviewPageAsPdf(w, file, saved); });
    key(Qt::Key_F1);
    settle();
    ASSERT_TRUE(saved) << file;
  }
};

TEST_P(PlotScalePageTest, EachShippedScaleMapsTheDrawingToItsSizeOnThePage) {
  ASSERT_NE(newDrawing("Scales.kvd"), nullptr);
  EXPECT_NEAR(ScreenPixelSize(), 32.0 / GetParam(), 1e-9);
  for (const Upright& l : kLines) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{l.x, -l.length / 2, 0};
    e.line.p2 = point{l.x, l.length / 2, 0};
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
  }
  // A new drawing has no printer: the plotter asks for one first.
  bool setupShown = false;
  whenModalShows([&](QWidget* w) {
    setupShown = w->objectName() == "TFPrintSetup";
    if (auto* printers = w->findChild<QComboBox*>("ComboPrinters")) {
      printers->setFocus();
      QTest::keyClick(printers, Qt::Key_Home);
      for (int n = 0; n < printers->count() && printers->currentText() != "Scale A4"; ++n)
        QTest::keyClick(printers, Qt::Key_Down);
      EXPECT_EQ(printers->currentText(), "Scale A4");
    }
    if (auto* ok = w->findChild<QPushButton*>("ButtonOK")) QTest::mouseClick(ok, Qt::LeftButton);
    CloseIfStillOpen(w);
  });
  menu("mPrint");
  ASSERT_TRUE(setupShown);

  for (int i = 1; i <= static_cast<int>(std::size(kShippedScales)); ++i) {
    const ShippedScale& scale = kShippedScales[i - 1];
    SCOPED_TRACE(scale.name);
    key(Qt::Key_F4);
    ASSERT_EQ(keyCaptions()[i - 1], scale.name);
    key(i <= 10 ? Qt::Key_F1 + i - 1 : Qt::Key_F1 + i - 11, i <= 10 ? Qt::NoModifier : Qt::ShiftModifier);
    ASSERT_EQ(ScaleEntryName(SavevarPlotScaleIndex()), scale.name);
    const std::string pdf = nativePath("Scale" + std::to_string(i) + ".pdf");
    // The plot runs at the plot scale; the window's own scale comes back.
    const int32_t viewIndex = ScaleTable.currentIndex;
    const double viewFactor = ScaleTable.currentFactor;
    plotToPdf(pdf);
    if (HasFatalFailure()) return;
    // Copied out of the packed table: a check binds its values by reference.
    const int32_t indexAfter = ScaleTable.currentIndex;
    const double factorAfter = ScaleTable.currentFactor;
    EXPECT_EQ(indexAfter, viewIndex);
    EXPECT_EQ(factorAfter, viewFactor);
    // The longest line that fits the page's height at this scale.
    const Upright* measured = nullptr;
    for (const Upright& l : kLines)
      if (l.length / 32 / scale.ratio <= 11 && (!measured || l.length > measured->length)) measured = &l;
    ASSERT_NE(measured, nullptr);
    const InkPage page = ReadInk(pdf);
    ASSERT_TRUE(page.read);
    const InkPiece* line = page.LongestWhole();
    ASSERT_NE(line, nullptr) << "nothing whole on the page";
    EXPECT_NEAR(line->Length(), measured->length / 32 / scale.ratio * 72, 1);
    // About the plot centre, the drawing's middle: the page's middle.
    const double off = std::hypot(line->CentreX() - page.width / 2, line->CentreY() - page.height / 2);
    EXPECT_NEAR(off, std::fabs(measured->x) / 32 / scale.ratio * 72, 2);
  }
}

// A small floor plan, 30 by 20 feet with an inner wall, away from the
// drawing's origin: F10 shows the sheet on the drawing and a click on the
// plan's middle puts the sheet there; at 1/4"=1' the page then shows the
// whole plan, 7.5 by 5 inches, in its middle.
TEST_P(PlotScalePageTest, ThePlanLiesOnThePageWhereThePlacementPutsTheSheet) {
  ASSERT_NE(newDrawing("Plan.kvd"), nullptr);
  gridSnapOff();
  const double ft = 384;
  const point corners[] = {{0, 0, 0}, {30 * ft, 0, 0}, {30 * ft, 20 * ft, 0}, {0, 20 * ft, 0}};
  for (int i = 0; i < 4; ++i) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = corners[i];
    e.line.p2 = corners[(i + 1) % 4];
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
  }
  EntRecord wall;
  ent_init(wall, kEntLine);
  wall.line.p1 = point{12 * ft, 0, 0};
  wall.line.p2 = point{12 * ft, 14 * ft, 0};
  ASSERT_TRUE(ent_add2lyr(wall, StateRec.props, SavevarCurrentLayer()));
  whenModalShows([&](QWidget* w) {
    if (auto* printers = w->findChild<QComboBox*>("ComboPrinters")) {
      printers->setFocus();
      QTest::keyClick(printers, Qt::Key_Home);
      for (int n = 0; n < printers->count() && printers->currentText() != "Scale A4"; ++n)
        QTest::keyClick(printers, Qt::Key_Down);
    }
    if (auto* ok = w->findChild<QPushButton*>("ButtonOK")) QTest::mouseClick(ok, Qt::LeftButton);
    CloseIfStillOpen(w);
  });
  menu("mPrint");
  key(Qt::Key_F4);
  ASSERT_EQ(keyCaptions()[9], "1/4\"=1'");
  key(Qt::Key_F10);  // the scale
  key(Qt::Key_F10);  // the sheet on the drawing
  const point middle{15 * ft, 10 * ft, 0};
  click(pixelOf(middle));
  settle();
  const std::string pdf = nativePath("Plan.pdf");
  plotToPdf(pdf);
  if (HasFatalFailure()) return;
  if (const char* keep = std::getenv("KRVN_KEEP_PLAN_PDF"))
    std::filesystem::copy_file(pdf, keep, std::filesystem::copy_options::overwrite_existing);
  const InkPage page = ReadInk(pdf);
  ASSERT_TRUE(page.read);
  ASSERT_FALSE(page.pieces.empty());
  InkPiece all = page.pieces.front();
  for (const InkPiece& p : page.pieces) {
    EXPECT_FALSE(p.atEdge) << "the paper cut the plan";
    all.left = std::min(all.left, p.left), all.top = std::min(all.top, p.top);
    all.right = std::max(all.right, p.right), all.bottom = std::max(all.bottom, p.bottom);
  }
  const double w = all.right - all.left, h = all.bottom - all.top;
  // 7.5 by 5 inches with the strokes' width, either way up.
  EXPECT_NEAR(std::max(w, h), 540, 2);
  EXPECT_NEAR(std::min(w, h), 360, 2);
  // The click stands within a pixel of the plan's middle.
  EXPECT_NEAR(all.CentreX(), page.width / 2, 4);
  EXPECT_NEAR(all.CentreY(), page.height / 2, 4);
}

INSTANTIATE_TEST_SUITE_P(Calibrations, PlotScalePageTest, ::testing::Values(96, 120),
                         [](const ::testing::TestParamInfo<int>& p) { return std::to_string(p.param) + "PixelsAnInch"; });

}  // namespace
}  // namespace krvn::test
