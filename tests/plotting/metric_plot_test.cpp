// A plan drawn in metres, printed from File > Print through the test CUPS
// queue at the ratios of an architect's scale list and measured on the page
// with poppler: the drawing is set to metres on the settings page, the
// scale chosen by its name on the plot menu's scale keys.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/plot_scale.h"
#include "plotting/plotter/plotter_command.h"
#include "plotting/preview/print_preview_form.h"
#include "plotting/print_fixture.h"
#include "support/command_driver.h"
#include "core/settings.h"
#include "exchange/dwg/assign_table.h"
#include "exchange/ezdxf_script.h"
#include "platform/paths.h"
#include "support/real_window.h"

namespace krvn::test::metric_plot {
namespace {

constexpr double kMetre = 1000 / 0.79375;  // drawing units
constexpr double kPtPerMm = 72 / 25.4;

class MetricPlotTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    queue_ = std::getenv("KRVN_TEST_QUEUE");
    const char* output = std::getenv("KRVN_TEST_QUEUE_OUTPUT");
    ASSERT_TRUE(queue_ && output) << "the test command starts the queue (tools/cups_test_queue.sh)";
    folder_ = output;
  }
  void addLine(const point& a, const point& b) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = a;
    e.line.p2 = b;
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
  }
  // Main menu page 2 > Settings > Units of distance, the unit's key, and
  // out to the main menu again.
  void setUnits(int unitKey) {
    key(Qt::Key_F10, Qt::ShiftModifier);
    key(Qt::Key_F10);
    key(Qt::Key_F2);
    key(unitKey);
    for (int i = 0; i < 3; ++i) key(Qt::Key_F10, Qt::ShiftModifier);
  }
  // The key of the plot menu's scale page that names the scale; 0 when no
  // key does.
  int scaleKey(const std::string& name) const {
    const std::vector<std::string> captions = keyCaptions();
    for (size_t i = 0; i < captions.size(); ++i) {
      std::string c = captions[i];
      while (!c.empty() && c.back() == ' ') c.pop_back();
      if (c == name) return static_cast<int>(i) + 1;
    }
    return 0;
  }
  void pressFunctionKey(int n) {
    key(n <= 10 ? Qt::Key_F1 + n - 1 : Qt::Key_F1 + n - 11, n <= 10 ? Qt::NoModifier : Qt::ShiftModifier);
  }
  // File > Print; the first time the setup that a drawing without a printer
  // opens is answered with the queue and A3.
  void startPlot() {
    bool asked = false, chosen = false;
    whenModalShows([&](QWidget* w) {
      asked = true;
      auto* printers = w->findChild<QComboBox*>("ComboPrinters");
      auto* sizes = w->findChild<QComboBox*>("ComboSizes");
      ASSERT_TRUE(printers && sizes);
      printers->setFocus();
      QTest::keyClick(printers, Qt::Key_Home);
      for (int n = 0; n < printers->count() && printers->currentText() != queue_; ++n)
        QTest::keyClick(printers, Qt::Key_Down);
      sizes->setFocus();
      QTest::keyClick(sizes, Qt::Key_Home);
      for (int n = 0; n < sizes->count() && sizes->currentText() != "A3"; ++n) QTest::keyClick(sizes, Qt::Key_Down);
      chosen = printers->currentText() == queue_ && sizes->currentText() == "A3";
      QTest::mouseClick(w->findChild<QPushButton*>("ButtonOK"), Qt::LeftButton);
      CloseIfStillOpen(w);
    });
    menu("mPrint");
    if (asked) {
      ASSERT_TRUE(chosen) << "the setup did not offer the queue and A3";
    }
    ASSERT_TRUE(StateOnStack(kMenuPlotter));
  }
  // F4 on the plot menu, the key named by the scale, then F1 and the
  // preview's Plot button; the page the queue wrote.
  InkPage plotAt(const std::string& scale) {
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
      if (entry.path().extension() == ".pdf") std::filesystem::remove(entry.path());
    key(Qt::Key_F4);
    const int n = scaleKey(scale);
    EXPECT_NE(n, 0) << "no key names " << scale;
    if (n == 0) return {};
    pressFunctionKey(n);
    EXPECT_EQ(ScaleEntryName(SavevarPlotScaleIndex()).substr(0, scale.size()), scale);
    bool previewed = false;
    whenModalShows([&](QWidget* w) {
      auto* preview = dynamic_cast<TPrintPreviewForm*>(w);
      ASSERT_NE(preview, nullptr) << "the shipped settings show the preview first";
      previewed = true;
      QTest::mouseClick(preview->findChild<QPushButton*>("PlotButton"), Qt::LeftButton);
      CloseIfStillOpen(preview);
    });
    moveTo(QPoint(300, 250));  // the cursor on the canvas, as a user's is
    key(Qt::Key_F1);
    settle();
    EXPECT_TRUE(previewed);
    const std::filesystem::path pdf = AwaitQueuePdf(folder_);
    EXPECT_FALSE(pdf.empty()) << "no PDF in " << folder_;
    return pdf.empty() ? InkPage{} : ReadInk(pdf.string());
  }
  // Everything inked on the page as one box.
  static InkPiece All(const InkPage& page) {
    InkPiece all = page.pieces.front();
    for (const InkPiece& p : page.pieces) {
      all.left = std::min(all.left, p.left), all.top = std::min(all.top, p.top);
      all.right = std::max(all.right, p.right), all.bottom = std::max(all.bottom, p.bottom);
      all.atEdge = all.atEdge || p.atEdge;
    }
    return all;
  }

  const char* queue_ = nullptr;
  std::filesystem::path folder_;
};

// A house of 10 by 6 m set to metres: the scale keys offer the metric
// ratios, and the 10 m side measures 200 mm on the page at 1:50 and 100 mm
// at 1:100; a scale added in the list editor under the name 1:75, its
// value as offered, plots at that ratio.
TEST_F(MetricPlotTest, APlanInMetresPlotsAtTheRatioChosenByName) {
  ASSERT_NE(newDrawing("House.kvd"), nullptr);
  setUnits(Qt::Key_F7);
  ASSERT_EQ(SavevarUnitSystem(), 3);
  const double x0 = 20 * kMetre, y0 = 10 * kMetre, x1 = x0 + 10 * kMetre, y1 = y0 + 6 * kMetre;
  const point c[] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  for (int i = 0; i < 4; ++i) addLine(c[i], c[(i + 1) % 4]);
  key(Qt::Key_F10, Qt::ShiftModifier);  // page 2 > Settings > Lists > Scales > Add
  key(Qt::Key_F10);
  key(Qt::Key_F4);
  key(Qt::Key_F1);
  key(Qt::Key_F2);
  type("1:75");
  key(Qt::Key_Return);
  key(Qt::Key_Return);  // the value the name says
  for (int i = 0; i < 4; ++i) key(Qt::Key_F10, Qt::ShiftModifier);
  startPlot();
  if (HasFatalFailure()) return;
  for (const auto& [scale, mm] : {std::pair<std::string, double>{"1:50", 200}, {"1:100", 100}, {"1:75", 1e4 / 75}}) {
    SCOPED_TRACE(scale);
    const InkPage page = plotAt(scale);
    ASSERT_TRUE(page.read);
    ASSERT_FALSE(page.pieces.empty()) << "nothing on the page";
    const InkPiece all = All(page);
    EXPECT_FALSE(all.atEdge) << "the paper cut the plan";
    EXPECT_NEAR(all.right - all.left, mm * kPtPerMm, 2);
    EXPECT_NEAR(all.bottom - all.top, mm * 0.6 * kPtPerMm, 2);
  }
  key(Qt::Key_F10, Qt::ShiftModifier);
}

// The same house written by ezdxf in millimetres from the origin and
// opened, plotted at 1:50: nothing but the plan reaches the page.
TEST_F(MetricPlotTest, AMillimetrePlanPlotsNothingButItself) {
  ASSERT_EQ(platform::WriteWholeFile(dxf::AssignSettingsFilePath(), "[DEFAULTS]\r\n"), 0);
  Write_Ini_Bool("DXF_DWG", "Interactive", false);
  const std::filesystem::path file = drawingFile("HouseMm.dxf");
  std::filesystem::create_directories(file.parent_path());
  RunEzdxf(file.parent_path().string(),
           "doc = ezdxf.new('R2010')\ndoc.units = 4\nmsp = doc.modelspace()\n"
           "msp.add_lwpolyline([(0, 0), (10000, 0), (10000, 6000), (0, 6000)], close=True)\n"
           "doc.saveas('HouseMm.dxf')\nprint('saved')\n");
  ASSERT_NE(openDrawing("HouseMm.dxf"), nullptr);
  ASSERT_EQ(SavevarUnitSystem(), 7);
  startPlot();
  if (HasFatalFailure()) return;
  const InkPage page = plotAt("1:50");
  ASSERT_TRUE(page.read);
  ASSERT_FALSE(page.pieces.empty()) << "nothing on the page";
  const InkPiece all = All(page);
  EXPECT_FALSE(all.atEdge) << "ink reaches the paper's edge";
  EXPECT_NEAR(all.right - all.left, 200 * kPtPerMm, 2);
  EXPECT_NEAR(all.bottom - all.top, 120 * kPtPerMm, 2);
  key(Qt::Key_F10, Qt::ShiftModifier);
}

}  // namespace
}  // namespace krvn::test::metric_plot
