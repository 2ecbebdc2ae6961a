// The plotter command through the command driver: File > Print's menu
// number, F1, and the page the file printer writes; the pen-by-pen walk,
// the elapsed time across midnight and a plot window without area.
#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <cstring>
#include <filesystem>
#include <numbers>

#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/key_queue.h"
#include "database/plot_scale.h"
#include "dialogs/sheet_preview.h"
#include "shell/drawing_mouse.h"
#include "core/messages.h"
#include "core/plot_settings.h"
#include "core/settings.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "display/view_window.h"
#include "platform/printers/printer_service.h"
#include "plotting/layout/layout_outline.h"
#include "plotting/plotter/batch_source.h"
#include "plotting/plotter/plot_settings_file.h"
#include "plotting/plotter/plotter_command.h"
#include "plotting/plotter/plotter_settings.h"
#include "plotting/plotter/print_pass.h"
#include "plotting/setup/pen_table.h"
#include "plotting/setup/print_setup.h"
#include "plotting/setup/printer_attrs.h"
#include "plotting/setup/printer_bins.h"
#include "plotting/setup/printer_routines.h"
#include "style_tables/fills/fill_attributes.h"
#include "support/command_driver.h"
#include "support/file_printers.h"

namespace krvn::test {
namespace {

constexpr int32_t kA4Sheet = 7;

class PlotterCommandTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    EnsureApplication();
    RegisterA4FilePrinter("Plot A4", nativePath("printed"), {}, 300);
    RegisterPlotterStates();
    clock_ = PlotClock();
    LastPrintPassStats() = PrintPassStats();
    int32_t index = -1;
    ASSERT_TRUE(FindPrinter("Plot A4", index));
    SetSetupPrinterName("Plot A4");
    PrintSetup.paperIndex = 0;
    printer_attrs_store();
    SetSavevarPlotPaperIndex(kA4Sheet);
    scale_setentry(ScaleTable, 1, 32.0 / 1.0);  // one drawing unit an inch
    SetSavevarPlotScaleIndex(1);
    Write_Ini_Bool("Plot Preview", "DoPreview", false);
  }
  void TearDown() override {
    PlotClock() = clock_;
    platform::ClearFilePrinters();
    CommandTest::TearDown();
  }
  // The drawing's pen table: the colours given go to their pens, every
  // other colour to pen 0; pens 1 and 2 print red and blue, 1 mm wide.
  void Pens(std::initializer_list<std::pair<int32_t, int32_t>> colourPen, int32_t fillOrder = 1) {
    std::string text = "[Korvane Pen Assignment File]\nVersion=2.00\n"
                       "[Bitmaps and Fills]\nOrder=" + std::to_string(fillOrder) + "\n"
                       "[Pen 1]\nThickness=1\nMap To Color=TRUE\nMapped Color=clRed\n"
                       "[Pen 2]\nThickness=1\nMap To Color=TRUE\nMapped Color=clBlue\n";
    for (int32_t c = 1; c <= 255; ++c) {
      int32_t pen = 0;
      for (auto [colour, p] : colourPen)
        if (colour == c) pen = p;
      text += "[Color " + std::to_string(c) + "]\nPen Assignment=" + std::to_string(pen) + "\n";
    }
    writeFile("Plot.KPF", text);
    pentable_attr_set(nativePath("Plot.KPF"));
    LoadColorAssignments(std::string());
    LoadPenTable(std::string());
  }
  void Line(double x1, double y1, double x2, double y2, int32_t colour) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{x1, y1, 0};
    e.line.p2 = point{x2, y2, 0};
    StateRec.props.color = colour;  // the store takes the current colour
    AddEntity(e, layer.addr);
  }
  std::function<int32_t()> clock_;
  std::string printed() { return nativePath("printed") + "/krvnwin.pdf"; }
  // The plot window as the plot run lays it on the drawing.
  void Window(double& w, double& h) {
    double a = 0, b = 0;
    PaperSizeByIndex(kA4Sheet, a, b, true, 0, 0);
    w = a / 32 * ScaleEntryPaperFactor(SavevarPlotScaleIndex());
    h = b / 32 * ScaleEntryPaperFactor(SavevarPlotScaleIndex());
  }
  void PlotWithF1() {
    menu_enter(kMenuPlotter);
    ASSERT_TRUE(StateOnStack(kMenuPlotter));
    FnKey(1);
    ASSERT_TRUE(StateOnStack(kMenuPlotter));  // back in the main menu, the job printed
    EXPECT_FALSE(PrintJobRunning);
  }
};

TEST(PlotElapsedTest, MidnightAndFormat) {
  struct Case {
    int32_t start, end, seconds;
    const char* text;
  } cases[] = {{86390, 10, 20, "00:00:20"}, {0, 3725, 3725, "01:02:05"}, {100, 100, 0, "00:00:00"}};
  for (const Case& c : cases) {
    EXPECT_EQ(PlotElapsed(c.start, c.end), c.seconds) << c.text;
    EXPECT_EQ(PlotElapsedText(PlotElapsed(c.start, c.end)), c.text);
  }
}

// File > Print, F1: the page shows the two lines where the plot window puts
// them, each in its pen's colour; a colour on pen 0 is not printed.
TEST_F(PlotterCommandTest, F1PlotsTheLinesInTheirPensColours) {
  Pens({{1, 1}, {2, 2}, {3, 0}});
  double w = 0, h = 0;
  Window(w, h);
  ASSERT_GT(w, 0);
  SetPlotCentre(0, 0);
  Line(-w / 4, h / 4, w / 4, h / 4, 1);
  Line(-w / 4, -h / 4, w / 4, -h / 4, 2);
  Line(-w / 4, 0, w / 4, 0, 3);
  PlotWithF1();

  ASSERT_TRUE(std::filesystem::exists(printed()));
  const QImage page = [&] {
    QProcess p;
    p.start("pdftoppm", {"-png", "-r", "40", "-singlefile", QString::fromStdString(printed()),
                         QString::fromStdString(printed() + ".r")});
    p.waitForFinished(30000);
    return QImage(QString::fromStdString(printed() + ".r.png"));
  }();
  ASSERT_FALSE(page.isNull());
  // Columns through the middle: red a quarter from the top, blue a quarter
  // from the bottom, nothing in the middle.
  const auto rowWith = [&](auto test) {
    for (int y = 0; y < page.height(); ++y)
      for (int dx = -2; dx <= 2; ++dx)
        if (test(page.pixel(page.width() / 2 + dx, y))) return y;
    return -1;
  };
  const int red = rowWith([](QRgb c) { return qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90; });
  const int blue = rowWith([](QRgb c) { return qBlue(c) > 180 && qRed(c) < 90 && qGreen(c) < 90; });
  ASSERT_GE(red, 0);
  ASSERT_GE(blue, 0);
  EXPECT_NEAR(red, page.height() / 4.0, page.height() / 20.0);
  EXPECT_NEAR(blue, page.height() * 3 / 4.0, page.height() / 20.0);
  const QRgb mid = page.pixel(page.width() / 2, page.height() / 2);
  EXPECT_GT(qGray(mid), 200) << "the colour of pen 0 was printed";
}

// The screen shows a corner of the plan away from the plot's middle: a
// filled circle the plot window holds is on the page, with the fills
// printed first and last alike.
TEST_F(PlotterCommandTest, AFillOutsideWhatTheScreenShowsIsPrinted) {
  SetSavevarFillsShown(true);
  view_window_set(0, 0, 400, 300);
  ASSERT_GE(view_window.min.x, 0.0);
  SetPlotCentre(0, 0);
  EntRecord e;
  ent_init(e, kEntCircle);
  e.circle.centre = point{-2, -2, 0};
  e.circle.radius = 1;
  e.circle.startang = 0;
  e.circle.endang = 2 * std::numbers::pi;
  StateRec.props.color = 1;
  AddEntity(e, layer.addr);
  AtrRecord fill;
  InitSolidFillAttribute(fill, 1, 0, 1);
  ASSERT_TRUE(atr_link2ent(fill, e));
  ASSERT_TRUE(ent_update(e));
  for (int32_t order : {0, 1}) {
    SCOPED_TRACE(order == 0 ? "fills first" : "fills last");
    Pens({{1, 1}}, order);
    ASSERT_EQ(PenTable.order, order);
    std::filesystem::remove(printed());
    PlotWithF1();
    ASSERT_TRUE(std::filesystem::exists(printed()));
    QProcess p;
    p.start("pdftoppm", {"-png", "-r", "40", "-singlefile", QString::fromStdString(printed()),
                         QString::fromStdString(printed() + ".r")});
    p.waitForFinished(30000);
    const QImage page(QString::fromStdString(printed() + ".r.png"));
    ASSERT_FALSE(page.isNull());
    // The circle's middle: two inches left of and below the page's.
    const QRgb c = page.pixel(page.width() / 2 - 80, page.height() / 2 + 80);
    EXPECT_LT(qGray(c), 128) << std::hex << c << " where the fill lies";
  }
}

// Only pens 3 and 7 in use: the selection is walked twice, pen 3 first.
TEST_F(PlotterCommandTest, PenByPenWalksOnlyThePensInUse) {
  Pens({{1, 7}, {2, 3}, {5, 3}});
  Line(0, 0, 10, 10, 1);
  Line(0, 0, 10, -10, 2);
  PlotWithF1();
  EXPECT_EQ(LastPrintPassStats().pens, "3,7,");
  EXPECT_EQ(LastPrintPassStats().walks, 2);
  EXPECT_EQ(LastPrintPassStats().printed, 2);
  // The print option keys are in the INI file for the user to fill.
  for (const char* key : kPrintOptionKeys) EXPECT_TRUE(Ini_KeyExists("Printer", key)) << key;
}

// The single-pass switch prints everything in one walk.
TEST_F(PlotterCommandTest, SinglePassWalksOnce) {
  Pens({{1, 7}, {2, 3}});
  Line(0, 0, 10, 10, 1);
  Line(0, 0, 10, -10, 2);
  menu_enter(kMenuPlotter);
  FnKey(9);
  EXPECT_TRUE(PlotterSinglePass());
  FnKey(1);
  EXPECT_EQ(LastPrintPassStats().walks, 1);
  EXPECT_EQ(LastPrintPassStats().printed, 2);
}

// F7 asks the pen width into the drawing's settings, where the print pass
// reads it and the file keeps it; an answer below 1 is taken as 1.
TEST_F(PlotterCommandTest, PenWidthIsADrawingSetting) {
  SetSavevarPlotPenWidth(0);
  menu_enter(kMenuPlotter);
  EXPECT_EQ(SavevarPlotPenWidth(), 1);
  EXPECT_TRUE(SavevarInPlotter());
  for (auto [typed, stored] : {std::pair{"3", 3}, std::pair{"0", 1}}) {
    FnKey(7);
    TypeInField(typed);
    EXPECT_EQ(SavevarPlotPenWidth(), stored) << typed;
    ASSERT_TRUE(StateOnStack(kMenuPlotter));
  }
  EXPECT_LE(kSavevarPlottingTime + sizeof(int32_t), kSavevarStoredSize);
}

// A plot from 23:59:50 to 00:00:10 reports 00:00:20 and adds 20 seconds.
TEST_F(PlotterCommandTest, ElapsedTimeAcrossMidnight) {
  Pens({{1, 1}});
  Line(0, 0, 10, 10, 1);
  int calls = 0;
  PlotClock() = [&calls] { return calls++ == 0 ? 86390 : 10; };
  SetSavevarPlottingTime(100);
  PlotWithF1();
  const std::string said = msg_get(kMsgPlotElapsed) + "00:00:20";
  EXPECT_TRUE(std::any_of(sink.writes.begin(), sink.writes.end(), [&said](const PanelWrite& w) {
    return w.panel == platform::Panel::Error && w.text.find(said) != std::string::npos;
  }));
  EXPECT_EQ(SavevarPlottingTime(), 120);
  EXPECT_FALSE(PrintJobRunning);
}

// An assignment outside 0..255 neither indexes past the pen markers nor
// stretches the walk: only the pens in range that are used are walked.
TEST_F(PlotterCommandTest, PensOutOfRangeAreNotWalked) {
  Line(0, 0, 10, 10, 1);
  ASSERT_TRUE(StartPrintJob(false, false));
  for (int32_t i = 0; i < 255; ++i) ColorPens.pens[i] = 0;
  ColorPens.pens[0] = 3;
  ColorPens.pens[1] = 100000;
  ColorPens.pens[2] = -5;
  Sub342Request q{};
  int32_t next = 0;
  menuSub342(0, point{0, 0, 0}, point{100, 100, 0}, point{0, 0, 0}, point{20, 20, 0}, point{0, 0, 0}, 0, 0, &q,
             &next);
  menu_enter(next);
  EXPECT_EQ(LastPrintPassStats().pens, "3,");
  EXPECT_EQ(LastPrintPassStats().printed, 1);
  EndPrintJob();
}

// A printer gone when the job should start: nothing is printed, the time
// is still reported and the autosave interval comes back.
TEST_F(PlotterCommandTest, APrinterGoneAtJobStartStillReportsTheTime) {
  Pens({{1, 1}});
  Line(0, 0, 1, 1, 1);
  SetSavevarAutosaveInterval(15);
  menu_enter(kMenuPlotter);
  platform::UnregisterFilePrinter("Plot A4");
  FnKey(1);
  EXPECT_TRUE(StateOnStack(kMenuPlotter));
  EXPECT_FALSE(PrintJobRunning);
  EXPECT_EQ(LastPrintPassStats().printed, 0);
  EXPECT_EQ(SavevarAutosaveInterval(), 15);
  const std::string said = msg_get(kMsgPlotElapsed) + "00:00:";
  EXPECT_TRUE(std::any_of(sink.writes.begin(), sink.writes.end(), [&said](const PanelWrite& w) {
    return w.panel == platform::Panel::Error && w.text.find(said) != std::string::npos;
  }));
}

// A print job still open when the command is left (another command chosen,
// the stack unwound) is ended and the printer put back.
TEST_F(PlotterCommandTest, LeavingTheCommandEndsAnOpenJob) {
  menu_enter(kMenuPlotter);
  ASSERT_TRUE(StateOnStack(kMenuPlotter));
  ASSERT_TRUE(StartPrintJob(false, false));
  int32_t code = 0;
  input_unwind(code);  // as when another command is chosen
  EXPECT_FALSE(StateOnStack(kMenuPlotter));
  EXPECT_FALSE(PrintJobRunning);
  EXPECT_FALSE(SavevarInPlotter());
}

// A plot window without width or height prints nothing and says so.
TEST_F(PlotterCommandTest, AWindowWithoutAreaPrintsNothing) {
  Pens({{1, 1}});
  Line(0, 0, 10, 10, 1);
  ASSERT_TRUE(StartPrintJob(false, false));
  Sub342Request q{};
  int32_t next = 0;
  menuSub342(0, point{0, 0, 0}, point{100, 100, 0}, point{5, 5, 0}, point{5, 50, 0}, point{0, 0, 0}, 0, 0, &q,
             &next);
  menu_enter(next);
  EXPECT_EQ(LastPrintPassStats().printed, 0);
  const std::vector<int> errors = Errors();
  EXPECT_NE(std::find(errors.begin(), errors.end(), kMsgPlotWindowEmpty), errors.end());
  EndPrintJob();
}

// Sizes meant on paper come back at the plot scale in force when the
// command ends, whichever way the scale changed inside it.
TEST_F(PlotterCommandTest, PaperSizesFollowTheScaleChosenInside) {
  ScaleTable.paperFactors[0] = 32.0;  // 1:1
  ScaleTable.paperFactors[1] = 64.0;  // a paper unit is two drawing units
  SetSavevarPaperSizes(true);
  Savevar.Set<double>(kPaperSizeOffsets[0], 10.0);
  Savevar.Set<double>(kPaperSizeOffsets[7], 3.0);
  // A scale chooser that only sets the index.
  Script(kMenuScaleList, 0, [](uint8_t, void*, void*) {
    SetSavevarPlotScaleIndex(2);
    return kResultDone;
  });
  menu_enter(kMenuPlotter);
  FnKey(4);
  ASSERT_TRUE(StateOnStack(kMenuPlotter));
  Exit();
  EXPECT_FALSE(StateOnStack(kMenuPlotter));
  EXPECT_DOUBLE_EQ(Savevar.Get<double>(kPaperSizeOffsets[0]), 20.0);
  EXPECT_DOUBLE_EQ(Savevar.Get<double>(kPaperSizeOffsets[7]), 6.0);
  EXPECT_DOUBLE_EQ(SavevarPaperUnit(), 2.0);
}

// F10 shows the page on the drawing and the wheel pages it; the drawing
// window's refresh takes the preview off and reaches the command it names;
// the end gives the window its wheel and its input flag back.
TEST_F(PlotterCommandTest, ThePreviewOnTheDrawingAndBack) {
  Script(kMenuSheetPreview, 0, [](uint8_t, void*, void*) { return kResultDone; });
  std::vector<int32_t> handed;
  Script(6000, 0, [&handed](uint8_t action, void*, void* args) {
    if (action == kActionEnter && args) {
      const int32_t value = static_cast<ValueRequest*>(args)->value;
      handed.push_back(value);
    }
    return kResultDone;
  });
  const uint8_t inputFlag = MState().call_flag;
  menu_enter(kMenuPlotter);
  FnKey(10);
  ASSERT_TRUE(StateOnStack(kMenuPlotter));
  EXPECT_TRUE(PlotPreviewShown());
  EXPECT_FALSE(NormalInputMode());

  Key(kCodeRefresh);
  EXPECT_EQ(handed, std::vector<int32_t>{kCodeRefresh});
  EXPECT_FALSE(PlotPreviewShown());
  EXPECT_TRUE(NormalInputMode());
  ASSERT_TRUE(StateOnStack(kMenuPlotter));

  FnKey(10);
  EXPECT_TRUE(PlotPreviewShown());
  Exit();
  EXPECT_FALSE(StateOnStack(kMenuPlotter));
  EXPECT_FALSE(PlotPreviewShown());
  EXPECT_TRUE(NormalInputMode());
  EXPECT_EQ(MState().call_flag, inputFlag);
}

// A keyboard macro names the pen table after F6 and the settings file
// after Shift+F4, each up to Enter; a name without a folder is in the
// folder of its kind. No dialog opens.
TEST_F(PlotterCommandTest, AKeyboardMacroNamesTheFilesOfF6AndShiftF4) {
  SetPlotCentre(123, PlotCentre().y);
  ASSERT_TRUE(WritePlotSettingsFile(PathInFolder(PATH_PLOTTERSETTINGSPATH, "HALF.KPS")));
  SetPlotCentre(0, PlotCentre().y);
  menu_enter(kMenuPlotter);
  const auto queueText = [this](const std::string& text) {
    for (char c : text) Queue({static_cast<unsigned char>(c)});
    Queue({kKeyEnter});
  };
  queueText("MINE.KPF");
  FnKey(6);
  EXPECT_EQ(pentable_file_get(), PathInFolder(PATH_PENTABLE, "MINE.KPF"));
  queueText("HALF.KPS");
  FnKey(14);
  EXPECT_EQ(PlotCentre().x, 123);
  ASSERT_TRUE(StateOnStack(kMenuPlotter));
  EXPECT_TRUE(keyqueue_empty());
}

// A bin is found by its name in any case and becomes the paper source of
// the next job; an empty or unknown name changes nothing.
TEST_F(PlotterCommandTest, APrinterBinIsSelectedByItsName) {
  platform::FilePrinterSpec trays;
  trays.name = "Trays";
  trays.folder = nativePath("printed");
  trays.papers = {{9, "A4", 2100, 2970}};
  trays.bins = {"Upper Tray", "Manual Feed"};
  platform::RegisterFilePrinter(trays);
  int32_t index = -1;
  ASSERT_TRUE(FindPrinter("Trays", index));
  ASSERT_TRUE(platform::SelectPrinter(index));
  EXPECT_EQ(PrinterBinNames(), trays.bins);
  struct Case {
    const char* asked;
    bool found;
    const char* bin;
  } cases[] = {{"upper tray", true, "Upper Tray"}, {"MANUAL FEED", true, "Manual Feed"},
               {"", false, "Manual Feed"},       {"Manual", false, "Manual Feed"}};
  for (const Case& c : cases) {
    EXPECT_EQ(SelectPrinterBin(c.asked), c.found) << c.asked;
    EXPECT_EQ(platform::CurrentDeviceMode().bin, c.bin) << c.asked;
  }
}

// An open macro plot gives the window, the paper, the rotation and the
// copies of its plot; the plotter presses F1 by itself, plots once and ends,
// and the copies of the print setup come back.
TEST_F(PlotterCommandTest, AMacroPlotGivesTheWindowAndTheCopies) {
  struct Source : MacroPlotSource {
    bool IsOpen() override { return true; }
    bool OwnerRunning() override { return true; }
    MacroPlotRequest PlotRequest() override {
      MacroPlotRequest r;
      r.low = point{-5, -2, 0};
      r.high = point{15, 8, 0};
      r.paperWidth = 320;
      r.paperHeight = 160;
      r.angle = 0.5;
      r.centre = point{1, 2, 0};
      r.copies = 3;
      return r;
    }
  } source;
  MacroPlotSource* old = SetMacroPlotSource(&source);
  std::vector<Sub342Request> asked;
  int32_t copiesWhilePlotting = 0;
  Script(342, 0, [&](uint8_t action, void*, void* args) {
    if (action == kActionEnter && args) {
      Sub342Request q;
      std::memcpy(&q, args, sizeof q);
      asked.push_back(q);
      copiesWhilePlotting = PrintCopies;
    }
    return kResultDone;
  });
  PrintCopies = 1;
  menu_enter(kMenuPlotter);
  SetMacroPlotSource(old);
  EXPECT_FALSE(StateOnStack(kMenuPlotter));
  ASSERT_EQ(asked.size(), 1u);
  point pts[5];
  std::memcpy(pts, asked[0].pts, sizeof pts);  // origin, paper, the window's corners, centre
  EXPECT_EQ(pts[1].x, 320);
  EXPECT_EQ(pts[1].y, 160);
  EXPECT_EQ(pts[2].x, -5);
  EXPECT_EQ(pts[3].y, 8);
  EXPECT_EQ(copiesWhilePlotting, 3);
  EXPECT_EQ(PrintCopies, 1);
}

}  // namespace
}  // namespace krvn::test
