// A portrait sheet is the page the user gets, upright: from the plot
// preview's Save As and from the batch plot to PDF alike, measured by
// poppler (pdfinfo and pdftotext -bbox for the page, its drawing for the
// plan). A batch PDF whose name ends with a point gets only the extension.
#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/plot_scale.h"
#include "platform/paths.h"
#include "platform/printers/printer_service.h"
#include "plotting/batch/batch_run.h"
#include "plotting/batch/batch_session.h"
#include "plotting/plotter/plotter_command.h"
#include "plotting/preview/print_preview_form.h"
#include "plotting/print_fixture.h"
#include "shell/drawform.h"
#include "shell/drawing_windows.h"
#include "support/command_driver.h"
#include "support/file_printers.h"
#include "support/real_window.h"

namespace krvn::test::upright_page {
namespace {

namespace fs = std::filesystem;

constexpr double kFoot = 384;      // drawing units: 32 an inch
constexpr double kPtPerFoot = 18;  // points on paper at 1/4" = 1'

// The page as poppler's tools see it: pdfinfo's size and rotation, and the
// page box pdftotext -bbox lays its words in.
struct PageBoxes {
  double infoWidth = 0, infoHeight = 0;
  int rotation = -1;
  double textWidth = 0, textHeight = 0;
};

PageBoxes MeasurePage(const std::string& file) {
  PageBoxes out;
  QProcess info;
  info.start("pdfinfo", {QString::fromStdString(file)});
  info.waitForFinished(30000);
  const QString text = QString::fromUtf8(info.readAllStandardOutput());
  const auto size = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts").match(text);
  if (size.hasMatch()) out.infoWidth = size.captured(1).toDouble(), out.infoHeight = size.captured(2).toDouble();
  const auto rot = QRegularExpression("Page rot:\\s+(\\d+)").match(text);
  if (rot.hasMatch()) out.rotation = rot.captured(1).toInt();
  QProcess bbox;
  bbox.start("pdftotext", {"-bbox", QString::fromStdString(file), "-"});
  bbox.waitForFinished(30000);
  const QString html = QString::fromUtf8(bbox.readAllStandardOutput());
  const auto page = QRegularExpression("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\"").match(html);
  if (page.hasMatch()) out.textWidth = page.captured(1).toDouble(), out.textHeight = page.captured(2).toDouble();
  return out;
}

InkPiece AllInk(const InkPage& page) {
  InkPiece all = page.pieces.front();
  for (const InkPiece& p : page.pieces) {
    all.left = std::min(all.left, p.left), all.top = std::min(all.top, p.top);
    all.right = std::max(all.right, p.right), all.bottom = std::max(all.bottom, p.bottom);
    all.atEdge = all.atEdge || p.atEdge;
  }
  return all;
}

// An A4 portrait page, not turned, with the plan upright on it: 24 feet
// across and 16 up at 1/4" = 1', whole, in the page's middle, and its
// mark (a short stroke inside the left room's upper left corner) up left.
void ExpectUprightA4(const std::string& file) {
  const PageBoxes boxes = MeasurePage(file);
  EXPECT_NEAR(boxes.infoWidth, 595.3, 1) << file;
  EXPECT_NEAR(boxes.infoHeight, 841.9, 1) << file;
  EXPECT_EQ(boxes.rotation, 0) << file;
  EXPECT_NEAR(boxes.textWidth, 595.3, 1) << file;
  EXPECT_NEAR(boxes.textHeight, 841.9, 1) << file;
  const InkPage page = ReadInk(file);
  ASSERT_TRUE(page.read) << file;
  ASSERT_FALSE(page.pieces.empty()) << file;
  const InkPiece all = AllInk(page);
  EXPECT_FALSE(all.atEdge) << "the paper cut the plan";
  EXPECT_NEAR(all.right - all.left, 24 * kPtPerFoot, 2);
  EXPECT_NEAR(all.bottom - all.top, 16 * kPtPerFoot, 2);
  EXPECT_NEAR(all.CentreX(), page.width / 2, 3);
  EXPECT_NEAR(all.CentreY(), page.height / 2, 3);
  // The mark stands apart from the walls: the only piece that small.
  const auto mark = std::find_if(page.pieces.begin(), page.pieces.end(),
                                 [](const InkPiece& p) { return p.right - p.left < 30 && p.bottom - p.top < 30; });
  ASSERT_NE(mark, page.pieces.end()) << "the mark is not on the page";
  EXPECT_LT(mark->CentreX(), all.CentreX() - 3 * kPtPerFoot);
  EXPECT_LT(mark->CentreY(), all.CentreY() - 3 * kPtPerFoot);
}

class UprightPageTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    RegisterA4FilePrinter("Upright A4", nativePath("printed"));
  }
  void TearDown() override {
    platform::ClearFilePrinters();
    RealWindowTest::TearDown();
  }
  void addLine(const point& a, const point& b) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = a;
    e.line.p2 = b;
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
  }
  // Two rooms of 12 by 16 feet side by side about the origin, and a short
  // stroke inside the left room's upper left corner that tells up from
  // down and left from right.
  void addPlan() {
    const double x0 = -12 * kFoot, y0 = -8 * kFoot, x1 = 12 * kFoot, y1 = 8 * kFoot;
    const point c[] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    for (int i = 0; i < 4; ++i) addLine(c[i], c[(i + 1) % 4]);
    addLine({0, y0, 0}, {0, y1, 0});
    addLine({x0 + 2 * kFoot, y1 - 2 * kFoot, 0}, {x0 + 3 * kFoot, y1 - 2 * kFoot, 0});
  }
  // File > Print on a drawing without printer settings: the file printer
  // chosen in the setup, its orientations left as they are.
  void printChoosingThePrinter() {
    whenModalShows([&](QWidget* w) {
      auto* printers = w->findChild<QComboBox*>("ComboPrinters");
      ASSERT_NE(printers, nullptr);
      printers->setFocus();
      QTest::keyClick(printers, Qt::Key_Home);
      for (int n = 0; n < printers->count() && printers->currentText() != "Upright A4"; ++n)
        QTest::keyClick(printers, Qt::Key_Down);
      EXPECT_EQ(printers->currentText(), "Upright A4");
      QTest::mouseClick(w->findChild<QPushButton*>("ButtonOK"), Qt::LeftButton);
      CloseIfStillOpen(w);
    });
    menu("mPrint");
    ASSERT_TRUE(StateOnStack(kMenuPlotter));
    ASSERT_EQ(ScaleEntryName(SavevarPlotScaleIndex()), "1/4\"=1'");
  }
  std::vector<std::string> outputPdfs() const {
    std::vector<std::string> out;
    const fs::path folder = platform::ToNativePath(GetPathFolder(PATH_OUTPUT, true));
    if (!fs::exists(folder)) return out;
    for (const auto& f : fs::directory_iterator(folder))
      if (SameTextIgnoringCase(f.path().extension().string(), ".pdf")) out.push_back(f.path().string());
    return out;
  }
};

// F1 into the preview, which shows the A4 sheet standing; its Save As
// writes the page upright on a standing A4 page.
TEST_F(UprightPageTest, ThePreviewsSaveAsWritesAPortraitSheetUpright) {
  Write_Ini_Bool("Plot Preview", "DoPreview", true);
  ASSERT_NE(newDrawing("Upright.kvd"), nullptr);
  addPlan();
  printChoosingThePrinter();
  const std::string file = nativePath("Upright.pdf");
  bool saved = false;
  double paperAspect = 0;
  whenModalShows([&](QWidget* w) {
    auto* preview = dynamic_cast<TPrintPreviewForm*>(w);
    ASSERT_NE(preview, nullptr) << "the preview was expected";
    const QRect paper = preview->PaperRect();
    paperAspect = paper.width() > 0 ? double(paper.height()) / paper.width() : 0;
    whenModalShows([&](QWidget* d) {
      auto* dialog = qobject_cast<QFileDialog*>(d);
      ASSERT_NE(dialog, nullptr);
      for (const QString& filter : dialog->nameFilters())
        if (filter.contains("*.pdf", Qt::CaseInsensitive)) {
          dialog->selectNameFilter(filter);
          Q_EMIT dialog->filterSelected(filter);
        }
      auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(edit, nullptr);
      edit->setText(QString::fromStdString(file));
      QTest::keyClick(edit, Qt::Key_Return);
    });
    QTest::mouseClick(preview->findChild<QPushButton*>("SaveButton"), Qt::LeftButton);
    saved = fs::exists(file);
    QTest::keyClick(preview->findChild<QWidget*>("WhitePaper"), Qt::Key_Escape);
    CloseIfStillOpen(preview);
  });
  key(Qt::Key_F1);
  settle();
  ASSERT_TRUE(saved) << file;
  EXPECT_NEAR(paperAspect, 297.0 / 210, 0.02) << "the preview shows the sheet lying";
  ExpectUprightA4(file);
  ExpectQpdfAccepts(file);
}

// A drawing with a view named "Plan.", its printer chosen in the setup and
// saved, plotted to PDF by the batch run through that view: the file is
// named from the drawing and the view, whose point stays the only one
// before the extension, and its page is A4 standing with the plan upright.
TEST_F(UprightPageTest, TheBatchPlotToPdfWritesThePortraitSheetUprightUnderItsOwnName) {
  ASSERT_NE(newDrawing("Sheet.kvd"), nullptr);
  addPlan();
  printChoosingThePrinter();
  ViewSlot plan{};
  plan.scaleIndex = SavevarPlotScaleIndex();
  plan.x = -40 * kFoot;
  plan.y = -40 * kFoot;
  plan.layerPos = -1;
  SetViewSlotName(plan, "Plan.");
  SetSavevarViewSlot(1, plan);
  key(Qt::Key_F10, Qt::ShiftModifier);  // out of the plotter
  menu("mSave");
  const std::string drawing = window()->Caption();
  menu("mClose");
  ASSERT_TRUE(DrawingWindows().empty());
  for (const std::string& f : outputPdfs()) fs::remove(f);

  auto current = std::make_shared<TBPFileOverrides>();
  current->kind = 2;
  std::string named;
  ASSERT_TRUE(ParseSessionLine(2, "VAVARO \"" + drawing + "\" /PDF /VN:Plan.", named, current));
  BatchCommandList& list = BatchPlotRun().Commands();
  list.Clear();
  AppendOverrideCommands(*current, list);
  list.Add(BatchCmd::EndOfRun);
  TBatchPlotRun& run = BatchPlotRun();
  run.Options() = BatchRunOptions{};
  run.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return run.Finished(); }, 60000)) << "the run did not end";
  settle();
  EXPECT_EQ(run.PlotsDone(), 1);
  const std::vector<std::string> pdfs = outputPdfs();
  ASSERT_EQ(pdfs.size(), 1u);
  const std::string name = fs::path(pdfs[0]).filename().string();
  EXPECT_EQ(name.find(".."), std::string::npos) << name;
  std::string title = drawing.substr(drawing.find_last_of("\\/") + 1);
  title = title.substr(0, title.find_last_of('.'));
  EXPECT_TRUE(SameTextIgnoringCase(name, title + "-View Plan.pdf")) << name << " of " << drawing;
  ExpectUprightA4(pdfs[0]);
  ExpectQpdfAccepts(pdfs[0]);
}

}  // namespace
}  // namespace krvn::test::upright_page
