// A new user's first plot, as the user meets it: a new drawing with a small
// plan beside the origin, File > Print, the private PDF queue and A4 chosen
// in the printer setup with its orientations left "Normal", F1 into the
// preview and its page saved as a PDF file, which poppler reads back.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/plot_scale.h"
#include "fixtures/preview_pdf.h"
#include "plotting/print_fixture.h"
#include "plotting/preview/print_preview_form.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

constexpr double kFoot = 384;

class FirstPlotTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    Write_Ini_Bool("Plot Preview", "DoPreview", true);
  }
  void addLine(const point& a, const point& b) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = a;
    e.line.p2 = b;
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
  }
  // The plotter asks for a printer on a drawing that has none: the queue
  // and A4, nothing else touched.
  bool choosePrinterOnPrint(const std::string& queue) {
    bool chosen = false;
    whenModalShows([&](QWidget* w) {
      auto* printers = w->findChild<QComboBox*>("ComboPrinters");
      auto* sizes = w->findChild<QComboBox*>("ComboSizes");
      ASSERT_TRUE(printers && sizes);
      printers->setFocus();
      QTest::keyClick(printers, Qt::Key_Home);
      for (int n = 0; n < printers->count() && printers->currentText() != queue.c_str(); ++n)
        QTest::keyClick(printers, Qt::Key_Down);
      sizes->setFocus();
      QTest::keyClick(sizes, Qt::Key_Home);
      for (int n = 0; n < sizes->count() && sizes->currentText() != "A4"; ++n) QTest::keyClick(sizes, Qt::Key_Down);
      chosen = printers->currentText() == queue.c_str() && sizes->currentText() == "A4";
      QTest::mouseClick(w->findChild<QPushButton*>("ButtonOK"), Qt::LeftButton);
      CloseIfStillOpen(w);
    });
    menu("mPrint");
    return chosen;
  }
  // F1: the preview saves its page as a PDF file and closes with Esc.
  void plotToPdf(const std::string& file) {
    bool saved = false;
    whenModalShows([&](QWidget* w) { SavePreviewPageAsPdf(w, file, saved); });
    key(Qt::Key_F1);
    settle();
    ASSERT_TRUE(saved) << file;
  }
};

// The ink of a page as one box.
InkPiece AllInk(const InkPage& page) {
  InkPiece all = page.pieces.front();
  for (const InkPiece& p : page.pieces) {
    all.left = std::min(all.left, p.left), all.top = std::min(all.top, p.top);
    all.right = std::max(all.right, p.right), all.bottom = std::max(all.bottom, p.bottom);
    all.atEdge = all.atEdge || p.atEdge;
  }
  return all;
}

// A user's first plan, 24 by 16 feet drawn from the origin, at the new
// drawing's 1/4"=1'. The plotter's keys say what they do, among them the
// preview that shows the sheet on the drawing. F1 at once plots the sheet
// around the plan's middle, which the drawing's first plot takes for its
// plot centre: the whole plan, 6 by 4 inches, in the page's middle. F10
// and a click on the plan's middle keep the sheet there. Either page is the
// A4 of the queue.
TEST_F(FirstPlotTest, TheFirstPlotIsTheSheetAroundThePlanWhereThePreviewKeepsIt) {
  const char* queue = std::getenv("KRVN_TEST_QUEUE");
  ASSERT_TRUE(queue) << "the test command starts the queue (tools/cups_test_queue.sh)";
  ASSERT_NE(newDrawing("First.kvd"), nullptr);
  gridSnapOff();
  const point c[] = {{0, 0, 0}, {24 * kFoot, 0, 0}, {24 * kFoot, 16 * kFoot, 0}, {0, 16 * kFoot, 0}};
  for (int i = 0; i < 4; ++i) addLine(c[i], c[(i + 1) % 4]);
  ASSERT_TRUE(choosePrinterOnPrint(queue));
  ASSERT_EQ(ScaleEntryName(SavevarPlotScaleIndex()), "1/4\"=1'");

  const std::vector<std::string> captions = keyCaptions();
  for (int k = 0; k < 20; ++k)
    // S6 is the layer order of the single pass, which is off.
    if (k != 15) {
      EXPECT_FALSE(captions[static_cast<size_t>(k)].empty()) << "key " << k + 1 << " has no caption";
    }

  const std::string first = nativePath("First.pdf");
  plotToPdf(first);
  if (HasFatalFailure()) return;
  const InkPage whole = ReadInk(first);
  ASSERT_TRUE(whole.read);
  EXPECT_NEAR(std::max(whole.width, whole.height), 842, 1);
  EXPECT_NEAR(std::min(whole.width, whole.height), 595, 1);
  ASSERT_FALSE(whole.pieces.empty());
  const InkPiece plan = AllInk(whole);
  EXPECT_FALSE(plan.atEdge) << "the paper cut the plan";
  EXPECT_NEAR(std::max(plan.right - plan.left, plan.bottom - plan.top), 432, 2);
  EXPECT_NEAR(std::min(plan.right - plan.left, plan.bottom - plan.top), 288, 2);
  EXPECT_NEAR(plan.CentreX(), whole.width / 2, 4);
  EXPECT_NEAR(plan.CentreY(), whole.height / 2, 4);

  key(Qt::Key_F10);
  click(pixelOf(point{12 * kFoot, 8 * kFoot, 0}));
  settle();
  const std::string placed = nativePath("Placed.pdf");
  plotToPdf(placed);
  if (HasFatalFailure()) return;
  const InkPage page = ReadInk(placed);
  ASSERT_TRUE(page.read);
  ASSERT_FALSE(page.pieces.empty());
  const InkPiece all = AllInk(page);
  EXPECT_FALSE(all.atEdge) << "the paper cut the plan";
  const double w = all.right - all.left, h = all.bottom - all.top;
  EXPECT_NEAR(std::max(w, h), 432, 2);
  EXPECT_NEAR(std::min(w, h), 288, 2);
  EXPECT_NEAR(all.CentreX(), page.width / 2, 4);
  EXPECT_NEAR(all.CentreY(), page.height / 2, 4);
}

}  // namespace
}  // namespace krvn::test
