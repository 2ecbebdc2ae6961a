// A new user's first printed page, end to end: the two-room plan of a new
// drawing, drawn away from the origin, printed from File > Print with the
// shipped settings (the preview first, then its Plot button) through the
// test CUPS queue, whose PDF page poppler reads.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/plot_scale.h"
#include "plotting/plotter/plotter_command.h"
#include "plotting/preview/print_preview_form.h"
#include "plotting/print_fixture.h"
#include "support/command_driver.h"
#include "support/real_window.h"

namespace krvn::test::cups_first_print {
namespace {

constexpr double kFoot = 384;      // drawing units: 32 an inch
constexpr double kPtPerFoot = 18;  // points on paper at 1/4" = 1'

class CupsFirstPrintTest : public RealWindowTest {
 protected:
  void addLine(const point& a, const point& b) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = a;
    e.line.p2 = b;
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
  }
};

// Two rooms of 12 by 16 feet side by side from (40', 30'), and a short
// stroke inside the left room's upper left corner that tells up from down.
// The queue and A4 are chosen in the printer setup that File > Print opens
// on a drawing without a printer; F1 shows the preview, whose Plot button
// prints. The page is A4 standing, unturned, with the plan whole in its
// middle, 6 by 4 inches, and the stroke up left.
TEST_F(CupsFirstPrintTest, TheFirstPlanPrintedThroughTheQueueLiesWholeAndUprightAtItsScale) {
  const char* queue = std::getenv("KRVN_TEST_QUEUE");
  const char* output = std::getenv("KRVN_TEST_QUEUE_OUTPUT");
  ASSERT_TRUE(queue && output) << "the test command starts the queue (tools/cups_test_queue.sh)";
  const std::filesystem::path folder(output);
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".pdf") std::filesystem::remove(entry.path());

  ASSERT_NE(newDrawing("FirstPrint.kvd"), nullptr);
  const double x0 = 40 * kFoot, y0 = 30 * kFoot, x1 = x0 + 24 * kFoot, y1 = y0 + 16 * kFoot;
  const point c[] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  for (int i = 0; i < 4; ++i) addLine(c[i], c[(i + 1) % 4]);
  addLine({x0 + 12 * kFoot, y0, 0}, {x0 + 12 * kFoot, y1, 0});
  addLine({x0 + 2 * kFoot, y1 - 2 * kFoot, 0}, {x0 + 3 * kFoot, y1 - 2 * kFoot, 0});

  bool chosen = false;
  whenModalShows([&](QWidget* w) {
    auto* printers = w->findChild<QComboBox*>("ComboPrinters");
    auto* sizes = w->findChild<QComboBox*>("ComboSizes");
    ASSERT_TRUE(printers && sizes);
    printers->setFocus();
    QTest::keyClick(printers, Qt::Key_Home);
    for (int n = 0; n < printers->count() && printers->currentText() != queue; ++n)
      QTest::keyClick(printers, Qt::Key_Down);
    sizes->setFocus();
    QTest::keyClick(sizes, Qt::Key_Home);
    for (int n = 0; n < sizes->count() && sizes->currentText() != "A4"; ++n) QTest::keyClick(sizes, Qt::Key_Down);
    chosen = printers->currentText() == queue && sizes->currentText() == "A4";
    QTest::mouseClick(w->findChild<QPushButton*>("ButtonOK"), Qt::LeftButton);
    CloseIfStillOpen(w);
  });
  menu("mPrint");
  ASSERT_TRUE(chosen) << "the setup did not offer the queue and A4";
  ASSERT_TRUE(StateOnStack(kMenuPlotter));
  ASSERT_EQ(ScaleEntryName(SavevarPlotScaleIndex()), "1/4\"=1'");

  bool previewed = false;
  whenModalShows([&](QWidget* w) {
    auto* preview = dynamic_cast<TPrintPreviewForm*>(w);
    ASSERT_NE(preview, nullptr) << "the shipped settings show the preview first";
    previewed = true;
    QTest::mouseClick(preview->findChild<QPushButton*>("PlotButton"), Qt::LeftButton);
    CloseIfStillOpen(preview);
  });
  key(Qt::Key_F1);
  settle();
  ASSERT_TRUE(previewed);

  const std::filesystem::path pdf = AwaitQueuePdf(folder);
  ASSERT_FALSE(pdf.empty()) << "no PDF in " << output;
  const PdfPage info = PdfInfo(pdf.string());
  EXPECT_EQ(info.pages, 1);
  EXPECT_NEAR(info.width, 595.3, 1);
  EXPECT_NEAR(info.height, 841.9, 1);
  const InkPage page = ReadInk(pdf.string());
  ASSERT_TRUE(page.read);
  ASSERT_FALSE(page.pieces.empty()) << "nothing on the page";
  InkPiece all = page.pieces.front();
  for (const InkPiece& p : page.pieces) {
    all.left = std::min(all.left, p.left), all.top = std::min(all.top, p.top);
    all.right = std::max(all.right, p.right), all.bottom = std::max(all.bottom, p.bottom);
    all.atEdge = all.atEdge || p.atEdge;
  }
  EXPECT_FALSE(all.atEdge) << "the paper cut the plan";
  EXPECT_NEAR(all.right - all.left, 24 * kPtPerFoot, 2);
  EXPECT_NEAR(all.bottom - all.top, 16 * kPtPerFoot, 2);
  EXPECT_NEAR(all.CentreX(), page.width / 2, 4);
  EXPECT_NEAR(all.CentreY(), page.height / 2, 4);
  const auto mark = std::find_if(page.pieces.begin(), page.pieces.end(),
                                 [](const InkPiece& p) { return p.right - p.left < 30 && p.bottom - p.top < 30; });
  ASSERT_NE(mark, page.pieces.end()) << "the stroke is not on the page";
  EXPECT_LT(mark->CentreX(), all.CentreX() - 3 * kPtPerFoot) << "the page is turned";
  EXPECT_LT(mark->CentreY(), all.CentreY() - 3 * kPtPerFoot) << "the page is turned";
}

}  // namespace
}  // namespace krvn::test::cups_first_print
