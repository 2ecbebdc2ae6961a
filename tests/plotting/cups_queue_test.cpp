// A job through a real CUPS queue: the test command starts a private
// scheduler with a PDF queue (tools/cups_test_queue.sh), and the page the
// queue wrote is found in its output folder. From the real window, a plot
// at 1/4"=1' reaches the queue's page at its scale.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <cstdlib>
#include <filesystem>

#include "platform/printers/printer_service.h"
#include "plotting/preview/krvn_printer.h"
#include "plotting/print_fixture.h"
#include "plotting/setup/pen_table.h"
#include "plotting/setup/print_setup.h"
#include "plotting/setup/printer_routines.h"
#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "support/real_window.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

namespace krvn::test {
namespace {

class CupsQueueTest : public PrintTest {};

TEST_F(CupsQueueTest, APageThroughThePdfQueueArrivesAsAPdfFile) {
  const char* queue = std::getenv("KRVN_TEST_QUEUE");
  const char* output = std::getenv("KRVN_TEST_QUEUE_OUTPUT");
  ASSERT_TRUE(queue && output) << "the test command starts the queue (tools/cups_test_queue.sh)";
  platform::RefreshPrinterList();
  int32_t index = -1;
  ASSERT_TRUE(FindPrinter(queue, index)) << queue;
  EXPECT_TRUE(CheckPrinter(true));
  EXPECT_FALSE(platform::PrinterPapers().empty());
  EXPECT_GT(platform::PrinterResolution(), 0);

  const std::filesystem::path folder(output);
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".pdf") std::filesystem::remove(entry.path());

  SetSetupPrinterName(queue);
  PrintSetup.paperIndex = 0;
  for (size_t i = 0; i < platform::PrinterPapers().size(); ++i)
    if (platform::PrinterPapers()[i].code == 9) PrintSetup.paperIndex = static_cast<int32_t>(i);
  pentable(table("Queue.KPF", "[Korvane Pen Assignment File]\nVersion=2.00\n[Pen 1]\nThickness=0.8\n"));
  ASSERT_TRUE(StartPrintJob(false, false));
  platform::DrawDevice* dc = KRVNPrinter().CurrentContext();
  ASSERT_NE(dc, nullptr);
  SelectPlotPen(1, 1, {}, 0);
  PlotterLineTo(*dc, {100, 100}, {dc->Width() - 100, dc->Height() - 100});
  ASSERT_TRUE(EndPrintJob());

  // The queue converts the job in its own time.
  const std::filesystem::path written = AwaitQueuePdf(folder);
  ASSERT_FALSE(written.empty()) << "no PDF in " << output;
  const PdfPage page = PdfInfo(written.string());
  EXPECT_EQ(page.pages, 1);
  EXPECT_GT(page.width, 0);
}

class CupsPlotWindowTest : public RealWindowTest {};

// File > Print on a new drawing with a 40-foot line, the queue and A4
// chosen in the printer setup, 1/4"=1' on F4 and F1 without the preview:
// the page
// the queue wrote shows the line ten inches long, whole.
TEST_F(CupsPlotWindowTest, AQuarterInchPlotThroughTheQueueIsTenInchesOnItsPage) {
  const char* queue = std::getenv("KRVN_TEST_QUEUE");
  const char* output = std::getenv("KRVN_TEST_QUEUE_OUTPUT");
  ASSERT_TRUE(queue && output) << "the test command starts the queue (tools/cups_test_queue.sh)";
  const std::filesystem::path folder(output);
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".pdf") std::filesystem::remove(entry.path());
  Write_Ini_Bool("Plot Preview", "DoPreview", false);
  ASSERT_NE(newDrawing("Queue.kvd"), nullptr);
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p1 = point{0, -7680, 0};
  e.line.p2 = point{0, 7680, 0};
  ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
  bool chosen = false;
  whenModalShows([&](QWidget* w) {
    auto* printers = w->findChild<QComboBox*>("ComboPrinters");
    ASSERT_NE(printers, nullptr);
    printers->setFocus();
    QTest::keyClick(printers, Qt::Key_Home);
    for (int n = 0; n < printers->count() && printers->currentText() != queue; ++n)
      QTest::keyClick(printers, Qt::Key_Down);
    chosen = printers->currentText() == queue;
    // The paper: A4.
    auto* sizes = w->findChild<QComboBox*>("ComboSizes");
    ASSERT_NE(sizes, nullptr);
    sizes->setFocus();
    QTest::keyClick(sizes, Qt::Key_Home);
    for (int n = 0; n < sizes->count() && sizes->currentText() != "A4"; ++n) QTest::keyClick(sizes, Qt::Key_Down);
    chosen = chosen && sizes->currentText() == "A4";
    QTest::mouseClick(w->findChild<QPushButton*>("ButtonOK"), Qt::LeftButton);
    CloseIfStillOpen(w);
  });
  menu("mPrint");
  ASSERT_TRUE(chosen);
  key(Qt::Key_F4);
  ASSERT_EQ(keyCaptions()[9], "1/4\"=1'");
  key(Qt::Key_F10);
  key(Qt::Key_F1);
  settle();
  const std::filesystem::path pdf = AwaitQueuePdf(folder);
  ASSERT_FALSE(pdf.empty()) << "no PDF in " << output;
  const InkPage page = ReadInk(pdf.string());
  ASSERT_TRUE(page.read);
  const InkPiece* line = page.LongestWhole();
  ASSERT_NE(line, nullptr) << "nothing whole on the page";
  EXPECT_NEAR(line->Length(), 720, 1);
}

}  // namespace
}  // namespace krvn::test
