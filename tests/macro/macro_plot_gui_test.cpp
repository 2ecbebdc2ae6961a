// Macro plotting in the real window: a macro started with Shift+F9 opens
// the plotting system with plot_open (to a plot file), plots a window with
// plot_mode, and is refused a second plot_mode; the plot built-ins for
// sheets and printers answer from the drawing and the printer list.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/plot_settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "macro/machine/macro_machine.h"
#include "macro/machine/run_macro_command.h"
#include "platform/paths.h"
#include "platform/printers/printer_service.h"
#include "plotting/batch/macro_plot.h"
#include "plotting/layout/layout_settings.h"
#include "plotting/plotter/plotter_settings.h"
#include "plotting/setup/print_setup.h"
#include "plotting/setup/printer_attrs.h"
#include "support/command_driver.h"
#include "support/macro_assembler.h"
#include "support/file_printers.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kError = 0x800;
constexpr int32_t kFile = 0x900;
constexpr int32_t kLength = 0xA00;
constexpr int32_t kWidth = 0xA04;
constexpr int32_t kResults = 0xB00;
constexpr int32_t kPoints = 0xC00;
constexpr int32_t kMode = 0xD00;
constexpr int32_t kNames = 0x2000;
constexpr int32_t kCount = 0x3000;
constexpr int32_t kAnswer = 0x3100;

class MacroPlotGuiTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    RegisterA4FilePrinter("Macro A4 Printer", nativePath("printed"));
    ASSERT_NE(newDrawing("MacroPlot.kvd"), nullptr);
    SetSetupPrinterName("Macro A4 Printer");
    PrintSetup.paperIndex = 0;
    printer_attrs_store();
    SetSavevarPlotPaperIndex(0);
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{-2, -2, 0};
    e.line.p2 = point{2, 2, 0};
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
    settle();
  }
  void TearDown() override {
    platform::ClearFilePrinters();
    RealWindowTest::TearDown();
  }
  // plot_mode with a window of the drawing on a part of the paper.
  static void PlotMode(MacroAssembler& a) {
    a.PushA(kMode);
    for (int i = 0; i < 5; ++i) a.PushA(kPoints + 12 * i);
    a.PushR(0).PushB(0).PushStr(kError, 80, 0).Builtin(2, 134);
  }
  // Runs the macro with Shift+F9 up to its closing integer prompt.
  void RunUntilPrompt(const MacroAssembler& a, const std::string& name) {
    const std::string file = drawingFile(name);
    a.Write(file);
    answerFileDialog(file);
    key(Qt::Key_F9, Qt::ShiftModifier);
    settle();
    ASSERT_TRUE(StateOnStack(2002)) << "the macro did not reach its prompt";
  }
  static uint8_t Byte(int32_t address) { return EvmRegs.evm_memory[address]; }
  static std::string Str(int32_t address) {
    const uint8_t n = Byte(address);
    return std::string(reinterpret_cast<const char*>(EvmRegs.evm_memory + address + 1), n);
  }
};

TEST_F(MacroPlotGuiTest, PlotOpenThenPlotModeWritesThePlotFileOnce) {
  const std::string plotFile = path("macro out/plan.plt");
  MacroAssembler a;
  a.StrAt(kFile, plotFile);
  const float points[15] = {0, 0, 0, 200, 280, 0, -5, -5, 0, 5, 5, 0, 0, 0, 0};
  a.DataAt(kPoints, points, sizeof points);
  // plot_open(copies 1, paper 0, length, width, pen width 1, output 2, file, error)
  a.PushI(1).PushI(0).PushA(kLength).PushA(kWidth).PushI(1).PushI(2).PushStr(kFile, 255, 0).PushStr(kError, 80, 0);
  a.Builtin(2, 133).StAbs(1, kResults);
  // The entities to plot: every layer (mode_init, mode_lyr).
  a.PushA(kMode).Op(188).PushA(kMode).PushI(2).Op(190);
  PlotMode(a);
  a.StAbs(1, kResults + 1);
  PlotMode(a);
  a.StAbs(1, kResults + 2);
  a.PushA(kAnswer).Op("getint").Op("op_halt");
  RunUntilPrompt(a, "plot.kmc");
  EXPECT_EQ(Byte(kResults), 1) << Str(kError);
  EXPECT_EQ(Byte(kResults + 1), 1);
  EXPECT_EQ(Byte(kResults + 2), 0);
  EXPECT_EQ(Str(kError), "KVML ERROR: You must call plot_open before calling plot_mode!");
  EXPECT_GT(platform::FileSize(plotFile), 0) << "no plot file";
  key(Qt::Key_Escape);
  settle();
  EXPECT_FALSE(MacroPlot().IsRunning());
}

TEST_F(MacroPlotGuiTest, SheetAndPrinterBuiltins) {
  MacroAssembler a;
  // plot_setsheet(0) and (257) fail, (3) works; plot_printers lists the
  // printers; plot_printer with a name not installed fails.
  a.PushI(0).Builtin(2, 130).StAbs(1, kResults);
  a.PushI(257).Builtin(2, 130).StAbs(1, kResults + 1);
  a.PushI(3).Builtin(2, 130).StAbs(1, kResults + 2);
  a.PushA(kNames).PushA(kCount).Builtin(2, 138);
  a.StrAt(kFile, "No Such Printer");
  a.PushStr(kFile, 255, 0).PushStr(kError, 80, 0).Builtin(2, 137).StAbs(1, kResults + 3);
  a.PushA(kAnswer).Op("getint").Op("op_halt");
  RunUntilPrompt(a, "sheets.kmc");
  EXPECT_EQ(Byte(kResults), 0);
  EXPECT_EQ(Byte(kResults + 1), 0);
  EXPECT_EQ(Byte(kResults + 2), 1);
  EXPECT_EQ(SavevarLayoutSheet(), 2);
  EXPECT_TRUE(SavevarLayoutMode());
  const int16_t count = static_cast<int16_t>(Byte(kCount) | (Byte(kCount + 1) << 8));
  EXPECT_EQ(count, static_cast<int16_t>(platform::PrinterList().size()));
  bool listed = false;
  for (int i = 0; i < count; ++i) listed = listed || Str(kNames + 81 * i) == "Macro A4 Printer";
  EXPECT_TRUE(listed);
  // Nothing is written past the names there are.
  EXPECT_EQ(Byte(kNames + 81 * count), 0);
  EXPECT_EQ(Byte(kResults + 3), 0);
  EXPECT_EQ(Str(kError), "Printer 'No Such Printer' not found");
  key(Qt::Key_Escape);
  settle();
}

}  // namespace
}  // namespace krvn::test
