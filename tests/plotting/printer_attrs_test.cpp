// The printer settings a drawing keeps in its header attributes: stored,
// applied back with their printer, and the fallbacks when it is gone.
#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "database/attributes.h"
#include "platform/dialogs.h"
#include "platform/printers/printer_service.h"
#include "plotting/plotter/batch_source.h"
#include "plotting/print_fixture.h"
#include "plotting/setup/print_setup.h"
#include "plotting/setup/printer_attrs.h"
#include "plotting/setup/printer_routines.h"

namespace krvn::test {
namespace {

class PrinterAttrsTest : public PrintTest {
 protected:
  static int CountHeader(const std::string& name) {
    int n = 0;
    lgl_addr a = SavevarHeaderAtrFirst();
    AtrRecord r;
    for (int guard = 0; guard < 1000 && atr_get(r, a); ++guard) {
      if (AtrName(r) == name) ++n;
      atr_next(a, r);
    }
    return n;
  }
  static void SetupFor(const std::string& printer) {
    SetSetupPrinterName(printer);
    SetSetupFitToPrinterName("Test Plotter");
    PrintSetup.paperIndex = 2;
    PrintSetup.fitToPaperIndex = 1;
    PrintSetup.deviceRotated = 1;
    PrintSetup.layoutRotated = 1;
    PrintSetup.customWidth = 1234;
    PrintSetup.customLength = 2345;
    PrintSetup.englishUnits = 0;
    PrintSetup.checkPlotMode = 2;
    PrintSetup.factor = 50;
  }
};

TEST_F(PrinterAttrsTest, StoredSettingsApplyBackWithTheirPrinter) {
  SetupFor("Test A4 Printer");
  printer_attrs_store();
  EXPECT_EQ(PrintSetup.status, 1);
  PrintSetupDefaults();
  printer_attrs_apply(1);
  EXPECT_EQ(PrintSetup.status, 1);
  EXPECT_EQ(SetupPrinterName(), "Test A4 Printer");
  EXPECT_EQ(SetupFitToPrinterName(), "Test Plotter");
  EXPECT_EQ(PrintSetup.paperIndex, 2);
  EXPECT_EQ(PrintSetup.fitToPaperIndex, 1);
  EXPECT_EQ(PrintSetup.deviceRotated, 1);
  EXPECT_EQ(PrintSetup.layoutRotated, 1);
  EXPECT_DOUBLE_EQ(PrintSetup.customWidth, 1234);
  EXPECT_EQ(PrintSetup.englishUnits, 0);
  EXPECT_EQ(PrintSetup.checkPlotMode, 2);
  EXPECT_EQ(PrintSetup.factor, 50);
  EXPECT_DOUBLE_EQ(CheckPlotFactorInEffect, 0.5);
  EXPECT_EQ(platform::CurrentPrinterName(), "Test A4 Printer");
  // The device mode carries the paper (A3 is the third) and the check plot's rotation.
  EXPECT_EQ(platform::CurrentDeviceMode().paperSize, 8);
}

// Storing again updates in place; a long printer name keeps all its
// characters both times, so that it is still found.
TEST_F(PrinterAttrsTest, StoringTwiceUpdatesInPlaceAndKeepsLongNames) {
  const std::string longName(200, 'P');
  platform::FilePrinterSpec spec;
  spec.name = longName;
  spec.folder = printerFolder();
  spec.papers = {{9, "A4", 2100, 2970}};
  platform::RegisterFilePrinter(spec);
  SetupFor(longName);
  printer_attrs_store();
  printer_attrs_store();
  EXPECT_EQ(CountHeader("KV-Printer"), 1);
  EXPECT_EQ(CountHeader("KV-Factor"), 1);
  std::string stored;
  ASSERT_TRUE(atr_sys_getlstr("KV-Printer", stored));
  EXPECT_EQ(stored, longName);
  printer_attrs_apply(0);
  EXPECT_EQ(PrintSetup.status, 1);
  printer_attrs_delete();
  EXPECT_EQ(CountHeader("KV-Printer"), 0);
}

TEST_F(PrinterAttrsTest, AGonePrinterFallsBackOnlyInInteractiveMode) {
  SetupFor("Test Plotter");
  printer_attrs_store();
  platform::UnregisterFilePrinter("Test Plotter");

  int32_t before = -1;
  FindPrinter("Broken Printer", before);
  printer_attrs_apply(0);
  EXPECT_EQ(PrintSetup.status, -1);
  EXPECT_EQ(platform::CurrentPrinterIndex(), before);  // nothing selected
  EXPECT_EQ(PrintSetup.checkPlotMode, 0);
  EXPECT_EQ(PrintSetup.factor, 100);

  printer_attrs_apply(1);
  EXPECT_EQ(PrintSetup.status, -1);
  EXPECT_EQ(platform::CurrentPrinterIndex(), platform::DefaultPrinterIndex());
  EXPECT_EQ(SetupPrinterName(), platform::CurrentPrinterName());
}

TEST_F(PrinterAttrsTest, IncompleteSettingsAndIndexesBeyondThePrinter) {
  SetupFor("Test A4 Printer");
  printer_attrs_store();
  atr_sys_setint("KV-SzIndex", 77);  // a drawing made for another printer
  PrintSetupDefaults();
  printer_attrs_apply(1);
  EXPECT_EQ(PrintSetup.status, 1);
  EXPECT_EQ(PrintSetup.paperIndex, 0);

  atr_sys_delete("KV-Factor");
  PrintSetupDefaults();
  printer_attrs_apply(1);
  EXPECT_EQ(PrintSetup.status, 0);
  EXPECT_EQ(PrintSetup.checkPlotMode, 2);  // read before the missing one
}

class NamedRun : public BatchPlotRunSource {
 public:
  bool IsRunning() override { return true; }
  std::string PrinterName() override { return "Test Plotter"; }
  std::string PenTableName() override { return "RUN.KPF"; }
  int32_t OutputKind() override { return 3; }
};
class OpenMacroPlot : public MacroPlotSource {
 public:
  bool IsOpen() override { return open; }
  bool OwnerRunning() override { return running; }
  void Close() override { open = false; }
  std::string PrinterName() override { return "Test A4 Printer"; }
  int32_t PaperCode() override { return 256; }
  int32_t PaperWidth() override { return 1000; }
  int32_t PaperLength() override { return 2000; }
  bool open = true;
  bool running = true;
};

TEST_F(PrinterAttrsTest, ADrivingSourceNamesThePrinterAndThePenTable) {
  SetupFor("Test A4 Printer");
  printer_attrs_store();
  OpenMacroPlot macro;
  SetMacroPlotSource(&macro);
  NamedRun run;
  SetBatchPlotRunSource(&run);
  EXPECT_EQ(Batcher().SourceKind(), 1);  // the run wins
  EXPECT_TRUE(Batcher().Preview());
  std::string printer;
  ASSERT_TRUE(atr_sys_getlstr("KV-Printer", printer));
  EXPECT_EQ(printer, "Test Plotter");
  EXPECT_EQ(pentable_file_get(), "RUN.KPF");
  SetBatchPlotRunSource(nullptr);
  ASSERT_TRUE(atr_sys_getlstr("KV-Printer", printer));
  EXPECT_EQ(printer, "Test A4 Printer");  // written back before
  EXPECT_EQ(Batcher().SourceKind(), 2);
  EXPECT_TRUE(Batcher().CustomPaperValid());
  macro.running = false;  // its macro ended: the plot is closed
  EXPECT_EQ(Batcher().SourceKind(), 0);
  EXPECT_FALSE(macro.open);
  SetMacroPlotSource(nullptr);
}

TEST_F(PrinterAttrsTest, MissingPrinterBoxAndUsablePrinters) {
  SetSetupPrinterName("Gone Printer");
  dialogAnswers = {platform::kMrOk};
  EXPECT_TRUE(printer_missing_ask(false));
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_NE(dialogs[0].text.find("Gone Printer"), std::string::npos);
  EXPECT_EQ(dialogs[0].buttons, platform::kMbOK | platform::kMbCancel);
  EXPECT_FALSE(printer_missing_ask(true));  // no answer: Cancel
  int32_t broken = -1;
  FindPrinter("Broken Printer", broken);
  EXPECT_TRUE(printer_any_usable());
  EXPECT_EQ(platform::CurrentPrinterIndex(), broken);  // the selection is put back
}

TEST_F(PrinterAttrsTest, TheDrawingGetsTheDefaultPenTableOnce) {
  const std::string name = pentable_file_get();
  EXPECT_EQ(name, PathInFolder(PATH_PENTABLE, "KRVNWIN.KPF"));
  EXPECT_EQ(CountHeader("KV-PenTable"), 1);
  EXPECT_EQ(pentable_file_get(), name);
  EXPECT_EQ(CountHeader("KV-PenTable"), 1);
}

}  // namespace
}  // namespace krvn::test
