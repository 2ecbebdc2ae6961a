// A plan drawn in metres, printed from File > Print through the test CUPS
// queue at the ratios of an architect's scale list and measured on the page
// with poppler: the drawing is set to metres on the settings page, the
// scale chosen by its name on the plot menu's scale keys.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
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

// Every stroke of a page as pdftocairo writes it out as SVG: its box in
// points and its colour. Read from the vector page, not from its pixels:
// a thin yellow line is lighter than any ink threshold a picture of the
// page could use.
struct PageStroke {
  double left, top, right, bottom;
  std::string colour;
};
std::vector<PageStroke> PageStrokes(const std::string& pdf) {
  std::vector<PageStroke> out;
  const QString svg = QString::fromStdString(pdf + ".svg");
  QProcess p;
  p.start("pdftocairo", {"-svg", QString::fromStdString(pdf), svg});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << "pdftocairo could not read " << pdf;
    return out;
  }
  QFile f(svg);
  if (!f.open(QIODevice::ReadOnly)) return out;
  const QString text = QString::fromUtf8(f.readAll());
  f.close();
  QFile::remove(svg);
  static const QRegularExpression path(QStringLiteral("<path ([^>]*)>"));
  static const QRegularExpression data(QStringLiteral(" d=\"([^\"]*)\""));
  static const QRegularExpression number(QStringLiteral("-?[0-9]+(\\.[0-9]*)?(e-?[0-9]+)?"));
  static const QRegularExpression matrix(QStringLiteral("transform=\"matrix\\(([^)]*)\\)\""));
  static const QRegularExpression stroke(QStringLiteral("stroke:(rgb\\([^)]*\\))"));
  for (auto m = path.globalMatch(text); m.hasNext();) {
    const QString attrs = m.next().captured(1);
    const QRegularExpressionMatch s = stroke.match(attrs), d = data.match(attrs);
    if (!s.hasMatch() || !d.hasMatch()) continue;
    double t[6] = {1, 0, 0, 1, 0, 0};
    if (const QRegularExpressionMatch x = matrix.match(attrs); x.hasMatch()) {
      const QStringList v = x.captured(1).split(',');
      for (int i = 0; i < 6 && i < v.size(); ++i) t[i] = v[i].toDouble();
    }
    std::vector<double> n;
    for (auto k = number.globalMatch(d.captured(1)); k.hasNext();) n.push_back(k.next().captured(0).toDouble());
    if (n.size() < 2) continue;
    PageStroke box{1e300, 1e300, -1e300, -1e300, s.captured(1).toStdString()};
    for (size_t i = 0; i + 1 < n.size(); i += 2) {
      const double x = t[0] * n[i] + t[2] * n[i + 1] + t[4], y = t[1] * n[i] + t[3] * n[i + 1] + t[5];
      box.left = std::min(box.left, x), box.right = std::max(box.right, x);
      box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
    }
    out.push_back(box);
  }
  return out;
}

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
  // With pointerMoves the pointer keeps moving over the canvas while the
  // page is drawn, as a user's hand does.
  InkPage plotAt(const std::string& scale, bool pointerMoves = false) {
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
    // The canvas takes the pointer's moves only while no dialog is open.
    QTimer hand;
    int moves = 0;
    QObject::connect(&hand, &QTimer::timeout, [&] {
      if (QApplication::activeModalWidget()) return;
      ++moves;
      // Near the canvas's corners, off the plan.
      const QSize size = canvas()->size();
      moveTo(moves % 2 ? QPoint(12 + moves % 5, 12) : QPoint(size.width() - 12 - moves % 5, size.height() - 12));
    });
    if (pointerMoves) hand.start(1);
    key(Qt::Key_F1);
    settle();
    hand.stop();
    if (pointerMoves) {
      EXPECT_GT(moves, 0) << "the pointer never moved while the page was drawn";
    }
    EXPECT_TRUE(previewed);
    const std::filesystem::path pdf = AwaitQueuePdf(folder_);
    lastPdf_ = pdf;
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
  // Every stroke of the last page lies on the plan's ink, whatever its
  // colour.
  void ExpectEveryStrokeOn(const InkPiece& plan) const {
    const std::vector<PageStroke> strokes = PageStrokes(lastPdf_.string());
    EXPECT_FALSE(strokes.empty());
    for (const PageStroke& s : strokes) {
      EXPECT_TRUE(s.left >= plan.left - 2 && s.right <= plan.right + 2 && s.top >= plan.top - 2 &&
                  s.bottom <= plan.bottom + 2)
          << "a " << s.colour << " stroke from " << s.left << ", " << s.top << " to " << s.right << ", " << s.bottom
          << " pt off the plan";
      EXPECT_NE(s.colour, "rgb(100%,100%,0%)") << "a yellow stroke";
    }
  }

  std::filesystem::path folder_, lastPdf_;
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
  ExpectEveryStrokeOn(all);
  key(Qt::Key_F10, Qt::ShiftModifier);
}


// A plan in millimetres as another program writes one, with what such a
// file also carries: points in yellow under $PDMODE 3 and a $PDSIZE
// relative to the view, a block whose base point is off its origin, an
// external reference whose file is missing, and a paper-space viewport.
// Plotted at 1:50 and 1:100, every stroke on the page lies on the plan.
TEST_F(MetricPlotTest, WhatAMillimetreFileCarriesBesideItsPlanReachesNoPage) {
  ASSERT_EQ(platform::WriteWholeFile(dxf::AssignSettingsFilePath(), "[DEFAULTS]\r\n"), 0);
  Write_Ini_Bool("DXF_DWG", "Interactive", false);
  const std::filesystem::path file = drawingFile("HouseMmMarks.dxf");
  std::filesystem::create_directories(file.parent_path());
  RunEzdxf(file.parent_path().string(),
           "doc = ezdxf.new('R2010')\ndoc.units = 4\n"
           "doc.header['$PDMODE'] = 3\ndoc.header['$PDSIZE'] = -5\n"
           "doc.layers.add('MARKS', color=2)\n"
           "msp = doc.modelspace()\n"
           "msp.add_lwpolyline([(0, 0), (10000, 0), (10000, 6000), (0, 6000)], close=True)\n"
           "for x, y in ((0, 0), (5000, 3000), (10000, 6000)):\n"
           "    msp.add_point((x, y), dxfattribs={'color': 2})\n"
           "    msp.add_point((x, y), dxfattribs={'layer': 'MARKS'})\n"
           "b = doc.blocks.new('DOOR', base_point=(500, 500))\n"
           "b.add_line((500, 500), (1400, 500))\nb.add_arc((500, 500), 900, 0, 90)\n"
           "b.add_point((500, 500), dxfattribs={'color': 2})\n"
           "msp.add_blockref('DOOR', (3000, 0))\n"
           "doc.add_xref_def('missing_site.dxf', 'SITE')\n"
           "msp.add_blockref('SITE', (6000, 3000), dxfattribs={'color': 2})\n"
           "ps = doc.layout('Layout1')\n"
           "ps.add_viewport(center=(200, 150), size=(400, 280), view_center_point=(5000, 3000), view_height=7000)\n"
           "ps.add_point((10, 10), dxfattribs={'color': 2})\n"
           "doc.saveas('HouseMmMarks.dxf')\nprint('saved')\n");
  ASSERT_NE(openDrawing("HouseMmMarks.dxf"), nullptr);
  ASSERT_EQ(SavevarUnitSystem(), 7);
  startPlot();
  if (HasFatalFailure()) return;
  for (const auto& [scale, mm] : {std::pair<std::string, double>{"1:50", 200}, {"1:100", 100}}) {
    SCOPED_TRACE(scale);
    const InkPage page = plotAt(scale);
    ASSERT_TRUE(page.read);
    ASSERT_FALSE(page.pieces.empty()) << "nothing on the page";
    const InkPiece plan = All(page);
    EXPECT_NEAR(plan.right - plan.left, mm * kPtPerMm, 2);
    ExpectEveryStrokeOn(plan);
  }
  key(Qt::Key_F10, Qt::ShiftModifier);
}

// The pointer moving over the canvas while a millimetre plan of tiled
// floors is drawn onto the page: the cross-hair it draws on the window in
// the middle of a floor's block reaches no page.
TEST_F(MetricPlotTest, ThePointerMovingWhileAPagePrintsLeavesNoLineOnIt) {
  ASSERT_EQ(platform::WriteWholeFile(dxf::AssignSettingsFilePath(), "[DEFAULTS]\r\n"), 0);
  Write_Ini_Bool("DXF_DWG", "Interactive", false);
  const std::filesystem::path file = drawingFile("HouseMmTiles.dxf");
  std::filesystem::create_directories(file.parent_path());
  RunEzdxf(file.parent_path().string(),
           "doc = ezdxf.new('R2010')\ndoc.units = 4\n"
           "msp = doc.modelspace()\n"
           "msp.add_lwpolyline([(0, 0), (10000, 0), (10000, 6000), (0, 6000)], close=True)\n"
           "b = doc.blocks.new('TILES')\n"
           "for i in range(50):\n"
           "    for j in range(50):\n"
           "        b.add_line((i * 40, j * 40), (i * 40 + 30, j * 40), dxfattribs={'color': 3})\n"
           "for x in range(0, 10000, 2500):\n"
           "    for y in range(0, 6000, 2000):\n"
           "        msp.add_blockref('TILES', (x, y))\n"
           "doc.saveas('HouseMmTiles.dxf')\nprint('saved')\n");
  ASSERT_NE(openDrawing("HouseMmTiles.dxf"), nullptr);
  ASSERT_EQ(SavevarUnitSystem(), 7);
  startPlot();
  if (HasFatalFailure()) return;
  const InkPage page = plotAt("1:50", true);
  ASSERT_TRUE(page.read);
  ASSERT_FALSE(page.pieces.empty()) << "nothing on the page";
  // A stroke off the plan would widen the page's ink beyond it.
  const InkPiece plan = All(page);
  EXPECT_NEAR(plan.right - plan.left, 200 * kPtPerMm, 2);
  EXPECT_NEAR(plan.bottom - plan.top, 120 * kPtPerMm, 2);
  ExpectEveryStrokeOn(plan);
  key(Qt::Key_F10, Qt::ShiftModifier);
}

}  // namespace
}  // namespace krvn::test::metric_plot
