// The batch plot run in the real window: File > Batch plot with no drawing
// open plots two drawings to PDF files; a project line naming a printer that
// is not installed skips that drawing's plots and goes on with the next; a
// drawing that will not open is given up after a few tries; and the run's
// services (log, printer names, the command file, the layer file state).
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/plot_settings.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/views.h"
#include "platform/paths.h"
#include "platform/printers/printer_service.h"
#include "plotting/batch/batch_run.h"
#include "plotting/batch/batch_services.h"
#include "plotting/batch/batch_setup.h"
#include "plotting/plotter/batch_source.h"
#include "plotting/plotter/plotter_command.h"
#include "plotting/plotter/plotter_settings.h"
#include "plotting/print_fixture.h"
#include "plotting/setup/print_setup.h"
#include "plotting/setup/printer_attrs.h"
#include "plotting/setup/printer_bins.h"
#include "plotting/setup/printer_routines.h"
#include "shell/drawform.h"
#include "shell/drawing_windows.h"
#include "support/command_driver.h"
#include "support/file_printers.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

class BatchRunTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    RegisterA4FilePrinter("Batch A4 Printer", nativePath("printed"), {"Upper", "Lower"});
  }
  void TearDown() override {
    platform::ClearFilePrinters();
    RealWindowTest::TearDown();
  }
  // A saved drawing with a line and the printer settings of the A4
  // printer; its window is closed again.
  std::string makeDrawing(const std::string& name) {
    TDrawform* w = newDrawing(name);
    EXPECT_NE(w, nullptr);
    if (!w) return {};
    SetSetupPrinterName("Batch A4 Printer");
    PrintSetup.paperIndex = 0;
    printer_attrs_store();
    SetSavevarPlotPaperIndex(0);
    scale_setentry(ScaleTable, 1, 32.0 / 1.0);
    SetSavevarPlotScaleIndex(1);
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{-2, 0, 0};
    e.line.p2 = point{2, 1, 0};
    EXPECT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
    EXPECT_EQ(SaveDrawing(false), 1);
    const std::string file = w->Caption();
    CloseDrawingWindow(w, true);
    settle();
    return file;
  }
  std::vector<std::string> outputFiles(const std::string& extension) const {
    std::vector<std::string> out;
    const fs::path folder = platform::ToNativePath(GetPathFolder(PATH_OUTPUT, true));
    for (const auto& f : fs::directory_iterator(folder))
      if (SameTextIgnoringCase(f.path().extension().string(), extension)) out.push_back(f.path().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // Shows the run with the commands it holds and waits for its end.
  static void runShown(const BatchRunOptions& options) {
    TBatchPlotRun& run = BatchPlotRun();
    run.Options() = options;
    run.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return run.Finished(); }, 60000)) << "the run did not end";
    settle();
  }
  static std::vector<std::string> results() {
    std::vector<std::string> out;
    for (const BatchRow& r : BatchPlotRun().Commands().Rows())
      out.push_back(std::string(BatchCmdName(r.cmd)) + " | " + r.result);
    return out;
  }
};

TEST_F(BatchRunTest, FileBatchPlotWithoutADrawingPlotsEachDrawingToAPdf) {
  const std::string a = makeDrawing("Alpha.kvd");
  const std::string b = makeDrawing("Beta.kvd");
  ASSERT_TRUE(DrawingWindows().empty());
  for (const std::string& f : outputFiles(".pdf")) fs::remove(f);

  bool setupSeen = false, runSeen = false;
  whenModalShows([&](QWidget* w) {
    auto* setup = dynamic_cast<TBatchPlotSetup*>(w);
    ASSERT_NE(setup, nullptr) << "the setup dialog was expected";
    setupSeen = true;
    EXPECT_FALSE(setup->DrawingMode());
    auto* add = setup->findChild<QPushButton*>("AddButton");
    ASSERT_TRUE(add && add->isVisible());
    for (const std::string& file : {a, b}) {
      answerFileDialog(platform::ToNativePath(file));
      QTest::mouseClick(add, Qt::LeftButton);
    }
    EXPECT_EQ(setup->SelectedCount(), 2);
    QTest::mouseClick(setup->findChild<QCheckBox*>("PlotToFileCheck"), Qt::LeftButton);
    QTest::mouseClick(setup->findChild<QRadioButton*>("FormatPdf"), Qt::LeftButton);
    setup->findChild<QCheckBox*>("LogToFileCheck")->setChecked(true);
    EXPECT_FALSE(setup->findChild<QWidget*>("SpinNumCopies")->isEnabled());
    // The question is answered Yes; then the run window comes.
    whenModalShows([&](QWidget* box) {
      auto* question = qobject_cast<QMessageBox*>(box);
      ASSERT_NE(question, nullptr) << "the plot question was expected";
      question->button(QMessageBox::Yes)->click();
      whenModalShows([&](QWidget* r) {
        auto* run = dynamic_cast<TBatchPlotRun*>(r);
        ASSERT_NE(run, nullptr) << "the run window was expected";
        runSeen = true;
        auto* close = run->findChild<QPushButton*>("CloseButton");
        auto* timer = new QTimer(run);
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, run, [run, close, timer] {
          if (!run->Finished() || !close->isEnabled()) return;
          timer->stop();
          QTest::mouseClick(close, Qt::LeftButton);
        });
        timer->start();
      });
    });
    auto* plot = setup->findChild<QPushButton*>("PlotButton");
    EXPECT_EQ(plot->text(), QStringLiteral("Plot"));
    QTest::mouseClick(plot, Qt::LeftButton);
  });
  menu("mStartBatchPlot");
  settle();
  ASSERT_TRUE(setupSeen);
  ASSERT_TRUE(runSeen);
  EXPECT_TRUE(DrawingWindows().empty()) << "the run closes the drawings it opened";
  EXPECT_EQ(BatchPlotRun().PlotsDone(), 2) << ::testing::PrintToString(results());
  const std::vector<std::string> pdfs = outputFiles(".pdf");
  ASSERT_EQ(pdfs.size(), 2u) << ::testing::PrintToString(results());
  EXPECT_EQ(AnsiUpperCase(fs::path(pdfs[0]).filename().string()).rfind("ALPHA", 0), 0u) << pdfs[0];
  EXPECT_EQ(AnsiUpperCase(fs::path(pdfs[1]).filename().string()).rfind("BETA", 0), 0u) << pdfs[1];
  for (const std::string& pdf : pdfs) {
    EXPECT_EQ(PdfInfo(pdf).pages, 1) << pdf;
    ExpectQpdfAccepts(pdf);
  }
  // The log holds a line for every row, after its first line.
  std::ifstream log(platform::ToNativePath(TBatchLog::FileName()));
  ASSERT_TRUE(log.good());
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  for (const BatchRow& r : BatchPlotRun().Commands().Rows())
    EXPECT_NE(text.find(BatchCmdCaption(r.cmd, r.projectForm) + "  " + r.argument), std::string::npos)
        << BatchCmdName(r.cmd);
  EXPECT_EQ(text.rfind(msg_get(kMsgBatchLogFirstLine), 0), 0u);
}

// A drawing made and saved as a user does (a 40-foot line, the printer
// chosen in the printer setup, 1/4"=1' chosen in the plotter) and plotted
// to PDF by the batch run: its page shows the line ten inches long, whole,
// about the page's middle.
TEST_F(BatchRunTest, ABatchPlotToPdfWritesThePagesDrawingAtItsScale) {
  ASSERT_NE(newDrawing("Quarter.kvd"), nullptr);
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p1 = point{0, -7680, 0};
  e.line.p2 = point{0, 7680, 0};
  ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
  whenModalShows([&](QWidget* w) {
    ASSERT_EQ(w->objectName(), "TFPrintSetup");
    auto* printers = w->findChild<QComboBox*>("ComboPrinters");
    printers->setFocus();
    QTest::keyClick(printers, Qt::Key_Home);
    for (int n = 0; n < printers->count() && printers->currentText() != "Batch A4 Printer"; ++n)
      QTest::keyClick(printers, Qt::Key_Down);
    EXPECT_EQ(printers->currentText(), "Batch A4 Printer");
    QTest::mouseClick(w->findChild<QPushButton*>("ButtonOK"), Qt::LeftButton);
    CloseIfStillOpen(w);
  });
  menu("mPrint");
  key(Qt::Key_F4);
  ASSERT_EQ(keyCaptions()[9], "1/4\"=1'");
  key(Qt::Key_F10);
  key(Qt::Key_F10, Qt::ShiftModifier);  // out of the plotter
  menu("mSave");
  const std::string file = window()->Caption();
  menu("mClose");
  ASSERT_TRUE(DrawingWindows().empty());
  for (const std::string& f : outputFiles(".pdf")) fs::remove(f);

  auto current = std::make_shared<TBPFileOverrides>();
  current->kind = 2;
  std::string drawing;
  ASSERT_TRUE(ParseSessionLine(2, "VAVARO \"" + file + "\" /PDF", drawing, current));
  BatchCommandList& list = BatchPlotRun().Commands();
  list.Clear();
  AppendOverrideCommands(*current, list);
  list.Add(BatchCmd::EndOfRun);
  runShown(BatchRunOptions{});
  EXPECT_EQ(BatchPlotRun().PlotsDone(), 1) << ::testing::PrintToString(results());
  const std::vector<std::string> pdfs = outputFiles(".pdf");
  ASSERT_EQ(pdfs.size(), 1u) << ::testing::PrintToString(results());
  ExpectQpdfAccepts(pdfs[0]);
  const InkPage page = ReadInk(pdfs[0]);
  ASSERT_TRUE(page.read);
  const InkPiece* line = page.LongestWhole();
  ASSERT_NE(line, nullptr) << "nothing whole on the page";
  EXPECT_NEAR(line->Length(), 720, 1);
  EXPECT_NEAR(line->CentreX(), page.width / 2, 2);
  EXPECT_NEAR(line->CentreY(), page.height / 2, 2);
}

TEST_F(BatchRunTest, AMissingPrinterSkipsItsDrawingAndTheNextDrawingPlots) {
  const std::string a = makeDrawing("First.kvd");
  const std::string b = makeDrawing("Second.kvd");
  for (const std::string& f : outputFiles(".pdf")) fs::remove(f);
  std::vector<std::shared_ptr<TBPFileOverrides>> records;
  auto current = std::make_shared<TBPFileOverrides>();
  current->kind = 2;
  for (const std::string& line : {"VAVARO \"" + a + "\" /PR:\"No Such Printer\" /PDF", "VAVARO \"" + b + "\" /PDF"}) {
    std::string drawing;
    if (ParseSessionLine(2, line, drawing, current)) records.push_back(current);
  }
  ASSERT_EQ(records.size(), 2u);
  BatchCommandList& list = BatchPlotRun().Commands();
  list.Clear();
  for (const auto& r : records) AppendOverrideCommands(*r, list);
  list.Add(BatchCmd::EndOfRun);
  runShown(BatchRunOptions{});

  const std::vector<BatchRow>& rows = BatchPlotRun().Commands().Rows();
  bool printerRow = false, skipped = false;
  int closes = 0;
  for (const BatchRow& r : rows) {
    if (r.cmd == BatchCmd::SetPrinter) {
      printerRow = true;
      EXPECT_EQ(r.image, 1);
      EXPECT_NE(r.result.find("Printer not found : NO SUCH PRINTER"), std::string::npos) << r.result;
    }
    if (r.cmd == BatchCmd::Plot && r.image == 1 && r.result == msg_get(kMsgRunErrorPrefix) + msg_get(kMsgRunSkipped))
      skipped = true;
    if (r.cmd == BatchCmd::CloseDrawing && r.image == 0) ++closes;
  }
  EXPECT_TRUE(printerRow);
  EXPECT_TRUE(skipped) << ::testing::PrintToString(results());
  EXPECT_EQ(closes, 2) << ::testing::PrintToString(results());
  EXPECT_EQ(BatchPlotRun().PlotsDone(), 1) << ::testing::PrintToString(results());
  const std::vector<std::string> pdfs = outputFiles(".pdf");
  ASSERT_EQ(pdfs.size(), 1u);
  EXPECT_EQ(AnsiUpperCase(fs::path(pdfs[0]).filename().string()).rfind("SECOND", 0), 0u) << pdfs[0];
  EXPECT_TRUE(DrawingWindows().empty());
}

// With system commands allowed, the lines after a drawing run once it is
// closed, and the log names the file started and each line in it; with
// them off (the default) they never reach the run.
TEST_F(BatchRunTest, SystemCommandLinesRunAfterTheirDrawingAndTheLogNamesThem) {
  const std::string a = makeDrawing("Shell.kvd");
  const std::string marker = nativePath("after.txt");
  const std::string line = "echo done > '" + marker + "'";
  const auto runFile = [&] {
    auto current = std::make_shared<TBPFileOverrides>();
    current->kind = 2;
    for (const std::string& l : {"VAVARO \"" + a + "\" /PDF", line}) {
      std::string drawing;
      ParseSessionLine(2, l, drawing, current);
    }
    BatchCommandList& list = BatchPlotRun().Commands();
    list.Clear();
    AppendOverrideCommands(*current, list);
    list.Add(BatchCmd::EndOfRun);
    BatchRunOptions options;
    options.log = true;
    // The window of the run before goes first: a run starts as it shows.
    BatchPlotRun().hide();
    settle();
    runShown(options);
  };
  fs::remove(platform::ToNativePath(TBatchLog::FileName()));
  runFile();
  for (const BatchRow& r : BatchPlotRun().Commands().Rows()) EXPECT_NE(r.cmd, BatchCmd::DOSCommand);
  settle();
  EXPECT_FALSE(fs::exists(marker)) << "a system command ran with the support off";

  Write_Ini_Bool("BatchPlot", "DOSCommandSupport", true);
  runFile();
  const std::vector<BatchRow>& rows = BatchPlotRun().Commands().Rows();
  const auto rowOf = [&](BatchCmd cmd) {
    return std::find_if(rows.begin(), rows.end(), [cmd](const BatchRow& r) { return r.cmd == cmd; });
  };
  const auto close = rowOf(BatchCmd::CloseDrawing);
  const auto shell = rowOf(BatchCmd::DOSCommand);
  ASSERT_NE(shell, rows.end()) << ::testing::PrintToString(results());
  EXPECT_LT(close - rows.begin(), shell - rows.begin()) << "the line runs after its drawing is closed";
  EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(marker); }, 20000)) << "the system command never ran";
  std::ifstream log(platform::ToNativePath(TBatchLog::FileName()));
  ASSERT_TRUE(log.good());
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  const size_t at = text.find(": " + line);
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_NE(text.rfind(kBatchCommandFilePrefix, at), std::string::npos) << "the log names the file started";
}

TEST_F(BatchRunTest, ADrawingThatWillNotOpenIsGivenUpAndNothingRunsAgainstNoDrawing) {
  writeFile("Drawings/Broken.kvd", std::string(300, '\x5a'));
  const std::string broken = path("Drawings/Broken.kvd");
  const std::string before = readFile("Drawings/Broken.kvd");
  BatchCommandList& list = BatchPlotRun().Commands();
  list.Clear();
  list.Add(BatchCmd::OpenDrawing, broken);
  list.Add(BatchCmd::PreparePlot);
  list.Add(BatchCmd::GetViewsToPlot);
  list.Add(BatchCmd::CloseDrawing);
  list.Add(BatchCmd::OpenDrawing, path("Drawings/Missing.kvd"));
  list.Add(BatchCmd::EndOfRun);
  runShown(BatchRunOptions{});
  const std::vector<BatchRow>& rows = BatchPlotRun().Commands().Rows();
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].result, msg_get(kMsgRunErrorPrefix) + msg_get(kMsgRunOpenFailed));
  EXPECT_EQ(rows[1].result, msg_get(kMsgRunErrorPrefix) + msg_get(kMsgRunNoDrawing));
  EXPECT_EQ(rows[2].result, msg_get(kMsgRunErrorPrefix) + msg_get(kMsgRunNoDrawing));
  EXPECT_EQ(rows[3].result, msg_get(kMsgRunErrorPrefix) + msg_get(kMsgRunNoDrawingToClose));
  EXPECT_EQ(rows[4].result, msg_get(kMsgRunErrorPrefix) + msg_get(kMsgRunOpenFailed));
  EXPECT_EQ(rows[5].image, 0);
  EXPECT_EQ(BatchPlotRun().FailedDrawings(), 2);
  EXPECT_EQ(readFile("Drawings/Broken.kvd"), before) << "the damaged drawing was changed on disk";
  EXPECT_TRUE(DrawingWindows().empty());
}

// F2 of the plotter's menu is batch plotting: the setup comes for the open
// drawing, and closing it returns to the plotter.
TEST_F(BatchRunTest, ThePlottersF2OpensTheSetupForTheOpenDrawing) {
  ASSERT_NE(newDrawing("Plotter.kvd"), nullptr);
  SetSetupPrinterName("Batch A4 Printer");
  PrintSetup.paperIndex = 0;
  printer_attrs_store();
  menu("mPrint");
  settle();
  ASSERT_TRUE(StateOnStack(kMenuPlotter)) << "File > Print did not start the plotter";
  bool setupSeen = false;
  whenModalShows([&](QWidget* w) {
    if (auto* setup = dynamic_cast<TBatchPlotSetup*>(w)) {
      setupSeen = true;
      EXPECT_TRUE(setup->DrawingMode());
    }
    if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->reject();
  });
  key(Qt::Key_F2);
  settle();
  EXPECT_TRUE(setupSeen) << "F2 did not show the batch plot setup";
  EXPECT_TRUE(StateOnStack(kMenuPlotter)) << "the plotter's menu was left";
  key(Qt::Key_Escape);
  settle();
}

TEST_F(BatchRunTest, WithADrawingOpenTheSetupShowsItsItemsAndKeepsTheChoice) {
  ASSERT_NE(newDrawing("Views.kvd"), nullptr);
  for (const char* name : {"North", "South"}) {
    ViewRecord current;
    view_getcurr(current);
    ViewRecord v = view_unlinked_copy(current);
    v.isSheet = 0;
    SetViewName(v, name);
    ASSERT_TRUE(view_add(v));
  }
  bool seen = false;
  whenModalShows([&](QWidget* w) {
    auto* setup = dynamic_cast<TBatchPlotSetup*>(w);
    ASSERT_NE(setup, nullptr);
    seen = true;
    EXPECT_TRUE(setup->DrawingMode());
    EXPECT_FALSE(setup->findChild<QPushButton*>("AddButton")->isVisible());
    EXPECT_FALSE(setup->findChild<QPushButton*>("LoadFromFileButton")->isVisible());
    QTreeWidget* tree = setup->Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QTreeWidgetItem* current = tree->topLevelItem(0);
    QTreeWidgetItem* saved = tree->topLevelItem(1);
    EXPECT_EQ(TBatchPlotSetup::NodeState(current), 3);  // no stored choice: the current view
    ASSERT_EQ(saved->childCount(), 2);
    EXPECT_EQ(TBatchPlotSetup::NodeState(saved), 1);
    // Checking the group checks its items; unchecking one leaves it partly
    // checked.
    saved->setCheckState(0, Qt::Checked);
    EXPECT_EQ(TBatchPlotSetup::NodeState(saved->child(0)), 3);
    EXPECT_EQ(TBatchPlotSetup::NodeState(saved->child(1)), 3);
    EXPECT_EQ(setup->SelectedCount(), 3);
    saved->child(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(TBatchPlotSetup::NodeState(saved), 2);
    current->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(setup->SelectedCount(), 1);
    QTest::mouseClick(setup->findChild<QPushButton*>("OkButton"), Qt::LeftButton);
  });
  menu("mStartBatchPlot");
  settle();
  ASSERT_TRUE(seen);
  batchstates states;
  LoadBatchStates(states);
  EXPECT_EQ(states.flags, 0);
  EXPECT_EQ(states.items, (std::vector<std::string>{"3DV-South"}));
  std::vector<std::string> names;
  for (const BatchRow& r : BatchPlotRun().Commands().Rows()) names.push_back(BatchCmdName(r.cmd));
  EXPECT_EQ(names, (std::vector<std::string>{"PreparePlot", "GetViewsToPlot", "EndOfRun"}));
  EXPECT_FALSE(BatchPlotRun().isVisible()) << "OK starts no run";
}

TEST_F(BatchRunTest, SessionFilesLoadTwiceAndAWrongHeaderIsRefused) {
  writeFile("list.kbp", "Korvane Batch Plot Session File\r\n; a comment\r\n\r\nC:\\a.kvd\r\nC:\\b.kvd\r\n");
  writeFile("wrong.kbp", "Something else\r\nC:\\a.kvd\r\n");
  TBatchPlotSetup& setup = BatchPlotSetup();
  setup.show();
  settle();
  ASSERT_FALSE(setup.DrawingMode());
  ASSERT_TRUE(setup.LoadSessionFile(path("list.kbp")));
  ASSERT_TRUE(setup.LoadSessionFile(path("list.kbp")));
  EXPECT_EQ(setup.Tree()->topLevelItemCount(), 4);
  bool refused = false;
  whenModalShows([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    refused = box->text().contains(QStringLiteral("wrong.kbp"));
    box->accept();
  });
  EXPECT_FALSE(setup.LoadSessionFile(path("wrong.kbp")));
  EXPECT_TRUE(refused);
  EXPECT_EQ(setup.Tree()->topLevelItemCount(), 4);
  // Saved again, the list reads back with its header.
  ASSERT_TRUE(setup.SaveSessionFile(path("again.kbp")));
  EXPECT_EQ(readFile("again.kbp").rfind(msg_get(kMsgBatchSessionHeader) + "\r\n", 0), 0u);
  setup.BuildSession();
  int32_t opens = 0;
  for (const BatchRow& r : BatchPlotRun().Commands().Rows()) opens += r.cmd == BatchCmd::OpenDrawing ? 1 : 0;
  EXPECT_EQ(opens, 4);
  setup.reject();
}

TEST_F(BatchRunTest, PrintersAreFoundByTheirLeadingWordsAndBinsInAnyCase) {
  EXPECT_GE(PrinterIndexByName("batch a4 printer"), 0);
  EXPECT_EQ(PrinterIndexByName("Batch A4"), PrinterIndexByName("Batch A4 Printer"));
  EXPECT_EQ(PrinterIndexByName("Batch A"), -1);  // a partial word
  EXPECT_EQ(PrinterIndexByName(""), -1);
  ASSERT_TRUE(platform::SelectPrinter(PrinterIndexByName("Batch A4")));
  EXPECT_TRUE(SelectPrinterBin("lower"));
  EXPECT_FALSE(SelectPrinterBin("Middle"));
  EXPECT_FALSE(SelectPrinterBin(""));
}

TEST_F(BatchRunTest, TheLogStampAndTheLayerFileErrors) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 0;
  t.tm_min = 7;
  t.tm_isdst = -1;
  EXPECT_EQ(BatchLogStamp(std::mktime(&t)), "3/05/2026  12:07 AM");
  t.tm_hour = 13;
  EXPECT_EQ(BatchLogStamp(std::mktime(&t)), "3/05/2026  1:07 PM");
  EXPECT_EQ(BatchLayerFileError(2), "Layer File Not Found");
  EXPECT_EQ(BatchLayerFileError(-98), "Target Layer is Locked");
  EXPECT_EQ(BatchLayerFileError(-5), "Layer File Invalid format");
  EXPECT_EQ(BatchLayerFileError(7), "Unknown Error loading layer file");
  EXPECT_EQ(BatchLayerFileError(0), "");
}

TEST_F(BatchRunTest, AMissingLayerFileLeavesNoBatchLayer) {
  const std::string a = makeDrawing("Layers.kvd");
  BatchCommandList& list = BatchPlotRun().Commands();
  list.Clear();
  list.Add(BatchCmd::OpenDrawing, a);
  list.Add(BatchCmd::AddLayerFile, path("NoSuch.lyr"));
  // Without a CloseDrawing the drawing stays open to be looked at.
  list.Add(BatchCmd::EndOfRun);
  runShown(BatchRunOptions{});
  const std::vector<BatchRow>& rows = BatchPlotRun().Commands().Rows();
  ASSERT_GE(rows.size(), 2u);
  EXPECT_NE(rows[1].result.find("Layer File Not Found"), std::string::npos) << rows[1].result;
  ASSERT_FALSE(DrawingWindows().empty());
  LyrRecord l;
  int found = 0;
  for (lgl_addr at = lyr_first(); !isnil(at) && lyr_get(at, l);) {
    if (TrimBlanks(LyrName(l)) == kBatchLayerName) ++found;
    const lgl_addr next = l.next;
    at = next;
  }
  EXPECT_EQ(found, 0);
}

TEST_F(BatchRunTest, ACommandFileRunsAndRemovesItself) {
  std::string file;
  EXPECT_TRUE(RunCommandFile({}, true, &file));
  EXPECT_TRUE(file.empty());
  const std::string marker = nativePath("ran.txt");
  ASSERT_TRUE(RunCommandFile({"echo done > '" + marker + "'"}, true, &file));
  ASSERT_FALSE(file.empty());
  EXPECT_NE(fs::path(platform::ToNativePath(file)).filename().string().find(kBatchCommandFilePrefix),
            std::string::npos);
  EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(marker) && !platform::FileExists(file); }, 10000));
  EXPECT_FALSE(platform::FileExists(file)) << "the command file stayed behind";
}

}  // namespace
}  // namespace krvn::test
