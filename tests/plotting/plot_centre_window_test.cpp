// Where the first plot of a drawing lies, as a new user meets it in the
// real window: a two-room plan drawn away from the origin, File > Print
// with an A4 file printer chosen in the printer setup, F1, and the page
// read back by poppler. A centre the user places with the preview (F10 and
// a click) stays, in the next plot and in the saved drawing. The scale list
// and the sheet menu say what they are for, and a new scale chosen while
// the preview is shown changes the preview.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/function_labels.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/sheet_preview_settings.h"
#include "core/short_strings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/plot_scale.h"
#include "platform/printers/printer_service.h"
#include "plotting/plotter/plot_settings_file.h"
#include "plotting/plotter/plotter_command.h"
#include "plotting/print_fixture.h"
#include "plotting/setup/print_setup.h"
#include "plotting/setup/printer_attrs.h"
#include "plotting/setup/printer_routines.h"
#include "shell/function_key_column.h"
#include "shell/main_window.h"
#include "support/command_driver.h"
#include "support/file_printers.h"
#include "support/real_window.h"

namespace krvn::test::plot_centre {
namespace {

namespace fs = std::filesystem;

constexpr double kFoot = 384;        // drawing units: 32 an inch
constexpr double kPtPerFoot = 18;    // points on paper at 1/4" = 1'
constexpr int32_t kLabelPlotScale = 145;
constexpr int32_t kLabelHatchScale = 123;
constexpr int32_t kMsgMoveSheetSource = 4227;
constexpr int32_t kMsgMoveSheetTarget = 4228;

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

class PlotCentreWindowTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    RegisterA4FilePrinter("Plan A4", nativePath("printed"));
    Write_Ini_Bool("Plot Preview", "DoPreview", false);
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
  // Two rooms of 12 by 16 feet side by side, the plan's lower-left corner
  // at low: 24 by 16 feet in all.
  void addTwoRooms(const point& low) {
    const point c[] = {low, {low.x + 24 * kFoot, low.y, 0}, {low.x + 24 * kFoot, low.y + 16 * kFoot, 0},
                       {low.x, low.y + 16 * kFoot, 0}};
    for (int i = 0; i < 4; ++i) addLine(c[i], c[(i + 1) % 4]);
    addLine({low.x + 12 * kFoot, low.y, 0}, {low.x + 12 * kFoot, low.y + 16 * kFoot, 0});
  }
  // File > Print on a drawing without printer settings: the printer setup
  // comes, and the A4 file printer is chosen in it.
  void printChoosingThePrinter() {
    bool chosen = false;
    whenModalShows([&](QWidget* w) {
      auto* printers = w->findChild<QComboBox*>("ComboPrinters");
      ASSERT_NE(printers, nullptr);
      printers->setFocus();
      QTest::keyClick(printers, Qt::Key_Home);
      for (int n = 0; n < printers->count() && printers->currentText() != "Plan A4"; ++n)
        QTest::keyClick(printers, Qt::Key_Down);
      chosen = printers->currentText() == "Plan A4";
      QTest::mouseClick(w->findChild<QPushButton*>("ButtonOK"), Qt::LeftButton);
      CloseIfStillOpen(w);
    });
    menu("mPrint");
    ASSERT_TRUE(chosen) << "the printer setup did not offer the file printer";
    ASSERT_TRUE(StateOnStack(kMenuPlotter));
  }
  std::vector<std::string> printedPdfs() const {
    std::vector<std::string> out;
    for (const auto& f : fs::directory_iterator(nativePath("printed")))
      if (f.path().extension() == ".pdf") out.push_back(f.path().string());
    return out;
  }
  // F1 prints; the page the printer wrote, read by poppler.
  InkPage plotWithF1() {
    for (const std::string& f : printedPdfs()) fs::remove(f);
    key(Qt::Key_F1);
    settle();
    const std::vector<std::string> pdfs = printedPdfs();
    EXPECT_EQ(pdfs.size(), 1u);
    return pdfs.empty() ? InkPage{} : ReadInk(pdfs.front());
  }
  std::string levelCaption() const { return mainWindow().FunctionKeys()->levelCaption(); }
  int keyCaptioned(const std::string& caption) const {
    const std::vector<std::string> captions = keyCaptions();
    for (size_t k = 0; k < captions.size(); ++k)
      if (captions[k] == caption) return static_cast<int>(k) + 1;
    return 0;
  }
  // Function key n as the user presses it: F1..F10, then Shift+F1..F10.
  void fnKey(int n) {
    ASSERT_TRUE(n >= 1 && n <= 20) << n;
    key(Qt::Key_F1 + (n - 1) % 10, n > 10 ? Qt::ShiftModifier : Qt::NoModifier);
  }
  // The pixel length of a drawing segment as the canvas shows it now.
  double pixelLength(const point& a, const point& b) const {
    const QPoint pa = pixelOf(a), pb = pixelOf(b);
    return std::hypot(pb.x() - pa.x(), pb.y() - pa.y());
  }
};

// A new drawing's plan lies away from the origin, as most do. Its first
// plot shows the plan whole in the page's middle at 1/4" = 1': 6 by 4
// inches on the A4 page, upright.
TEST_F(PlotCentreWindowTest, TheFirstPlotOfANewDrawingHasItsPlanWholeInThePagesMiddle) {
  ASSERT_NE(newDrawing("Rooms.kvd"), nullptr);
  addTwoRooms(point{40 * kFoot, 30 * kFoot, 0});
  printChoosingThePrinter();
  ASSERT_EQ(ScaleEntryName(SavevarPlotScaleIndex()), "1/4\"=1'");
  const InkPage page = plotWithF1();
  ASSERT_TRUE(page.read);
  EXPECT_NEAR(page.width, 595.3, 1);
  EXPECT_NEAR(page.height, 841.9, 1);
  ASSERT_FALSE(page.pieces.empty()) << "nothing of the plan on the page";
  const InkPiece all = AllInk(page);
  EXPECT_FALSE(all.atEdge) << "the paper cut the plan";
  EXPECT_NEAR(all.right - all.left, 24 * kPtPerFoot, 2);
  EXPECT_NEAR(all.bottom - all.top, 16 * kPtPerFoot, 2);
  EXPECT_NEAR(all.CentreX(), page.width / 2, 3);
  EXPECT_NEAR(all.CentreY(), page.height / 2, 3);
}

// F10 shows the sheet on the drawing, its outline about the plan; a click
// moves it there. The centre placed so is kept: by the next plot, and by
// the drawing saved, closed and opened again, whose plan then lies off the
// page's middle by what the click moved the sheet.
TEST_F(PlotCentreWindowTest, ACentrePlacedInThePreviewIsKeptByTheNextPlotAndTheSavedDrawing) {
  ASSERT_NE(newDrawing("Placed.kvd"), nullptr);
  gridSnapOff();
  const point low{40 * kFoot, 30 * kFoot, 0};
  addTwoRooms(low);
  printChoosingThePrinter();
  const point middle{low.x + 12 * kFoot, low.y + 8 * kFoot, 0};

  key(Qt::Key_F10);
  settle();
  // A4 at 1/4" = 1': 8.27 by 11.69 inches are 33.07 by 46.77 feet.
  const double halfW = 8.2677 * 2 * kFoot, halfH = 11.6929 * 2 * kFoot;
  const QImage shown = screen();
  const point sheet[] = {{middle.x - halfW, middle.y - halfH, 0},
                         {middle.x + halfW, middle.y - halfH, 0},
                         {middle.x + halfW, middle.y + halfH, 0},
                         {middle.x - halfW, middle.y + halfH, 0}};
  // The standing sheet fills the window's height: its upright sides show.
  for (int i : {1, 3})
    EXPECT_GT(inkAlong(shown, pixelOf(sheet[i]), pixelOf(sheet[(i + 1) % 4]), 2), 0.9)
        << "side " << i << " of the sheet is not shown about the plan";
  const point placed{middle.x + 4 * kFoot, middle.y + 2 * kFoot, 0};
  click(pixelOf(placed));
  settle();
  EXPECT_NEAR(PlotCentre().x, placed.x, kFoot / 8);
  EXPECT_NEAR(PlotCentre().y, placed.y, kFoot / 8);

  // The plan lies 4 feet left of the sheet's middle and 2 feet below it.
  const auto expectPlanOffCentre = [&](const InkPage& page) {
    ASSERT_TRUE(page.read);
    ASSERT_FALSE(page.pieces.empty());
    const InkPiece all = AllInk(page);
    EXPECT_FALSE(all.atEdge);
    EXPECT_NEAR(all.CentreX(), page.width / 2 - 4 * kPtPerFoot, 4);
    EXPECT_NEAR(all.CentreY(), page.height / 2 + 2 * kPtPerFoot, 4);
  };
  expectPlanOffCentre(plotWithF1());
  key(Qt::Key_F10, Qt::ShiftModifier);  // out of the plotter
  ASSERT_FALSE(StateOnStack(kMenuPlotter));
  menu("mPrint");
  expectPlanOffCentre(plotWithF1());
  key(Qt::Key_F10, Qt::ShiftModifier);
  menu("mSave");
  menu("mClose");
  ASSERT_NE(openDrawing("Placed.kvd"), nullptr);
  menu("mPrint");
  ASSERT_TRUE(StateOnStack(kMenuPlotter));
  expectPlanOffCentre(plotWithF1());
}

// F4 lists the plot scales under the plot scale's title. With the preview
// shown, a new scale shows the sheet anew at that scale: at 1/8" = 1' the
// plan is half as large in the sheet that fills the window.
TEST_F(PlotCentreWindowTest, ANewScaleWhileThePreviewIsShownChangesThePreview) {
  ASSERT_NE(newDrawing("Scaled.kvd"), nullptr);
  const point low{40 * kFoot, 30 * kFoot, 0};
  addTwoRooms(low);
  printChoosingThePrinter();
  key(Qt::Key_F10);
  settle();
  key(Qt::Key_F10, Qt::ShiftModifier);  // the preview's own exit: the sheet stays shown
  settle();
  ASSERT_TRUE(PlotPreviewShown());
  const point a = low, b{low.x + 24 * kFoot, low.y, 0};
  const double before = pixelLength(a, b);
  ASSERT_GT(before, 50);
  EXPECT_GT(inkAlong(screen(), pixelOf(a), pixelOf(b), 2), 0.9);

  key(Qt::Key_F4);
  settle();
  EXPECT_EQ(levelCaption(), lbl_caption(kLabelPlotScale));
  EXPECT_NE(levelCaption(), lbl_caption(kLabelHatchScale));
  const int eighth = keyCaptioned("1/8\"=1'");
  ASSERT_GT(eighth, 0) << "no key for 1/8\"=1'";
  fnKey(eighth);
  settle();
  ASSERT_EQ(ScaleEntryName(SavevarPlotScaleIndex()), "1/8\"=1'");
  EXPECT_TRUE(PlotPreviewShown());
  EXPECT_NEAR(pixelLength(a, b), before / 2, 3) << "the preview stayed at the old scale";
  EXPECT_GT(inkAlong(screen(), pixelOf(a), pixelOf(b), 2), 0.9) << "the plan is not drawn where the view says";
}

// The printer setup that File > Print opens on a drawing without printer
// settings, closed with Escape, ends the plotter: no preview of a sheet
// that has no size. Chosen the next time, the sheet shows about the plan.
TEST_F(PlotCentreWindowTest, ThePrinterSetupClosedWithEscapeEndsThePlotter) {
  ASSERT_NE(newDrawing("Escaped.kvd"), nullptr);
  const point low{40 * kFoot, 30 * kFoot, 0};
  addTwoRooms(low);
  const std::vector<std::string> before = keyCaptions();
  bool shown = false;
  whenModalShows([&](QWidget* w) {
    shown = w->findChild<QComboBox*>("ComboPrinters") != nullptr;
    QTest::keyClick(w, Qt::Key_Escape);
    CloseIfStillOpen(w);
  });
  menu("mPrint");
  settle();
  ASSERT_TRUE(shown) << "the printer setup did not come";
  EXPECT_FALSE(StateOnStack(kMenuPlotter));
  EXPECT_EQ(keyCaptions(), before) << "the plotter's keys stayed";

  printChoosingThePrinter();
  key(Qt::Key_F10);
  settle();
  // A4 at 1/4" = 1' about the plan's middle: its upright sides show.
  const point middle{low.x + 12 * kFoot, low.y + 8 * kFoot, 0};
  const double halfW = 8.2677 * 2 * kFoot, halfH = 11.6929 * 2 * kFoot;
  const QImage sheet = screen();
  EXPECT_GT(inkAlong(sheet, pixelOf({middle.x - halfW, middle.y - halfH, 0}),
                     pixelOf({middle.x - halfW, middle.y + halfH, 0}), 2),
            0.9);
  key(Qt::Key_F10, Qt::ShiftModifier);
  key(Qt::Key_F10, Qt::ShiftModifier);
}

// Shift+F7 and Shift+F6 of the sheet menu: each step of moving a sheet
// says what to pick.
TEST_F(PlotCentreWindowTest, MovingASheetSaysWhatToPick) {
  ASSERT_NE(newDrawing("Sheets.kvd"), nullptr);
  addTwoRooms(point{0, 0, 0});
  printChoosingThePrinter();
  key(Qt::Key_F7, Qt::ShiftModifier);
  settle();
  const int move = keyCaptioned(lbl_caption(1171));
  ASSERT_GT(move, 0) << "the sheet menu has no Move sheet key";
  fnKey(move);
  settle();
  EXPECT_FALSE(messageLine().empty()) << "Move sheet gives no prompt";
  EXPECT_EQ(messageLine(), TrimBlanks(msg_get(kMsgMoveSheetSource)));
  fnKey(1);  // the first sheet
  settle();
  EXPECT_FALSE(messageLine().empty());
  EXPECT_EQ(messageLine(), TrimBlanks(msg_get(kMsgMoveSheetTarget)));
}

// The plotter gives a drawing whose centre was never set the middle of
// what it holds, once; a centre that was placed, or stored away from the
// origin by an older drawing, and an empty drawing's centre stay.
struct CentreCase {
  const char* what;
  bool placed;
  point stored;
  bool drawn;
  point expected;
};

void PrintTo(const CentreCase& c, std::ostream* os) { *os << c.what; }

class PlotCentreEntryTest : public CommandTest, public ::testing::WithParamInterface<CentreCase> {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    EnsureApplication();
    RegisterA4FilePrinter("Entry A4", nativePath("printed"));
    RegisterPlotterStates();
    int32_t index = -1;
    ASSERT_TRUE(FindPrinter("Entry A4", index));
    SetSetupPrinterName("Entry A4");
    PrintSetup.paperIndex = 0;
    printer_attrs_store();
  }
  void TearDown() override {
    platform::ClearFilePrinters();
    CommandTest::TearDown();
  }
};

TEST_P(PlotCentreEntryTest, OnlyACentreNeverSetTakesTheDrawingsMiddle) {
  const CentreCase& c = GetParam();
  SetSavevarSheetCentreX(c.stored.x);
  SetSavevarSheetCentreY(c.stored.y);
  SetSavevarSheetCentrePlaced(c.placed);
  if (c.drawn) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{100, 100, 0};
    e.line.p2 = point{500, 300, 0};
    AddEntity(e, layer.addr);
  }
  menu_enter(kMenuPlotter);
  ASSERT_TRUE(StateOnStack(kMenuPlotter));
  EXPECT_NEAR(PlotCentre().x, c.expected.x, 1e-9);
  EXPECT_NEAR(PlotCentre().y, c.expected.y, 1e-9);
  EXPECT_EQ(SavevarSheetCentrePlaced(), c.drawn || c.placed);
  Exit();
}

INSTANTIATE_TEST_SUITE_P(Centres, PlotCentreEntryTest,
                         ::testing::Values(CentreCase{"never set", false, {0, 0, 0}, true, {300, 200, 0}},
                                           CentreCase{"placed at the origin", true, {0, 0, 0}, true, {0, 0, 0}},
                                           CentreCase{"placed elsewhere", true, {50, -60, 0}, true, {50, -60, 0}},
                                           CentreCase{"stored away from the origin", false, {50, -60, 0}, true,
                                                      {50, -60, 0}},
                                           CentreCase{"an empty drawing", false, {0, 0, 0}, false, {0, 0, 0}}));

}  // namespace
}  // namespace krvn::test::plot_centre
