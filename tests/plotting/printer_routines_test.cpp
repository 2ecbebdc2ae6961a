// Finding and checking printers, measuring sheets, and whole print jobs on
// file printers registered through the printer layer.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdio>
#include <filesystem>
#include <memory>

#include <QtGui/QImage>

#include "core/drawing_state.h"
#include "core/plot_settings.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "platform/dialogs.h"
#include "platform/printers/printer_service.h"
#include "plotting/preview/krvn_printer.h"
#include "plotting/setup/pen_table.h"
#include "plotting/setup/print_setup.h"
#include "plotting/setup/printer_routines.h"
#include "shell/drawing_windows.h"
#include "support/drawing_test.h"
#include "plotting/print_fixture.h"

namespace krvn::test {
namespace {

class PrinterRoutinesTest : public PrintTest {};

TEST_F(PrinterRoutinesTest, SheetsByPaperIndex) {
  struct Case {
    int32_t index;
    double first, second;
  };
  const double mm = 32 / 25.4;
  const Case cases[] = {
      {1, 8.5 * 32, 11 * 32}, {7, 210 * mm, 297 * mm}, {11, 841 * mm, 1189 * mm}, {23, 917 * mm, 1297 * mm},
      {24, 841 * mm, 1189 * mm},  // any other index is A0
      {0, 24 * 32, 36 * 32},      // custom: customB then customA, inches
  };
  for (const Case& c : cases) {
    double first = 0, second = 0;
    PaperSizeByIndex(c.index, first, second, false, 36, 24);
    EXPECT_NEAR(first, c.first, 1e-9) << c.index;
    EXPECT_NEAR(second, c.second, 1e-9) << c.index;
  }
}

TEST_F(PrinterRoutinesTest, FindsPrintersByNameInAnyCaseWhenTheyHaveADriver) {
  int32_t index = 99;
  EXPECT_TRUE(FindPrinter("test a4 printer", index));
  EXPECT_EQ(platform::CurrentPrinterName(), "Test A4 Printer");
  EXPECT_FALSE(FindPrinter("No Such Printer", index));
  EXPECT_EQ(index, -1);
  // A printer without a readable driver is found but fails.
  EXPECT_FALSE(FindPrinter("Broken Printer", index));
  EXPECT_GE(index, 0);
  EXPECT_FALSE(CheckPrinter(false));
  Prefs.StrongPrinterChecks = false;
  EXPECT_TRUE(CheckPrinter(false));
  Prefs.StrongPrinterChecks = true;
}

// Measured turned at the device, the page's length is still its long
// side; the printer is left upright. A turned layout swaps the two.
TEST_F(PrinterRoutinesTest, ThePrintablePageFollowsTheDeviceRotation) {
  int32_t index = -1;
  ASSERT_TRUE(FindPrinter("Test A4 Printer", index));
  PrintSetup.paperIndex = 1;  // A4
  RefreshMainPrinter();
  double length = 0, width = 0;
  GetPrintablePageSize(length, width, true);
  EXPECT_NEAR(length, 297 / 25.4 * 32, 0.2);
  EXPECT_NEAR(width, 210 / 25.4 * 32, 0.2);
  PrintSetup.deviceRotated = 1;
  GetPrintablePageSize(length, width, true);
  EXPECT_NEAR(length, 297 / 25.4 * 32, 0.2);
  EXPECT_NEAR(width, 210 / 25.4 * 32, 0.2);
  EXPECT_EQ(platform::CurrentDeviceMode().orientation, 1);
  PrintSetup.layoutRotated = 1;
  GetPrintablePageSize(length, width, true);
  EXPECT_NEAR(length, 210 / 25.4 * 32, 0.2);
  EXPECT_NEAR(width, 297 / 25.4 * 32, 0.2);
  // Without rotation the printer's own orientation counts.
  platform::CurrentDeviceMode().orientation = 2;
  GetPrintablePageSize(length, width, false);
  EXPECT_NEAR(length, 210 / 25.4 * 32, 0.2);
}

// A check plot of an A2 sheet on A4 paper is half size; "FitTo Adjustment"
// adds to a computed factor but not to a typed one.
TEST_F(PrinterRoutinesTest, CheckPlotFactors) {
  SetSetupPrinterName("Test Plotter");
  PrintSetup.paperIndex = 1;  // A2
  SetSetupFitToPrinterName("Test A4 Printer");
  PrintSetup.fitToPaperIndex = 1;  // A4
  PrintSetup.checkPlotMode = 1;
  EXPECT_NEAR(CheckPlotFactor(), 0.5, 0.002);
  Write_Ini_String("Printer", "FitTo Adjustment", "5");
  EXPECT_NEAR(CheckPlotFactor(), 0.55, 0.002);
  Write_Ini_String("Printer", "New FitTo", "FALSE");  // by the papers' sizes
  EXPECT_NEAR(CheckPlotFactor(), 0.55, 0.002);
  PrintSetup.checkPlotMode = 2;
  PrintSetup.factor = 40;
  EXPECT_DOUBLE_EQ(CheckPlotFactor(), 0.4);
  PrintSetup.checkPlotMode = 0;
  EXPECT_DOUBLE_EQ(CheckPlotFactor(), 1.0);
}

TEST_F(PrinterRoutinesTest, BinsAndCustomLimitsOfTheCurrentPrinter) {
  int32_t index = -1;
  ASSERT_TRUE(FindPrinter("Test A4 Printer", index));
  DeviceCapsOut out;
  EXPECT_EQ(GuardedDeviceCapabilities("Test A4 Printer", kDcBinNames, &out), 2);
  EXPECT_EQ(out.names, (std::vector<std::string>{"Upper", "Lower"}));
  EXPECT_EQ(GuardedDeviceCapabilities("Test A4 Printer", kDcMinExtent, nullptr), (1000 << 16) | 1000);
  EXPECT_EQ(GuardedDeviceCapabilities("Test A4 Printer", kDcMaxExtent, nullptr), (4200 << 16) | 3000);
  EXPECT_EQ(GuardedDeviceCapabilities("Test Plotter", kDcPapers, nullptr), -1);  // not the current one
  EXPECT_TRUE(SupportsCustomPaper());
  EXPECT_EQ(PaperCodeAt(2), 9);
  EXPECT_EQ(PaperCodeAt(0), 1);
  EXPECT_EQ(PaperCodeAt(99), 8);  // a position beyond the list stays inside it
  EXPECT_EQ(PaperPositionOf(8), 3);
  EXPECT_EQ(PaperPositionOf(66), 1);
}

TEST_F(PrinterRoutinesTest, DriverProtectionModes) {
  const std::pair<const char*, int> keys[] = {{"0", 0}, {" 1 ", 1}, {"2", 2}, {"false", 2}, {"9", 2}, {"", 2}};
  for (const auto& [text, mode] : keys) {
    Write_Ini_String("GENERAL", "PrinterDriverProtection", text);
    ReadPrinterDriverProtection();
    EXPECT_EQ(PrinterFpuMode, mode) << text;
  }
  PrinterFpuMode = 2;
  feenableexcept(FE_DIVBYZERO);
  EXPECT_TRUE(PrinterFpuCheck());
  EXPECT_EQ(fegetexcept(), 0);
  PrinterFpuMode = 1;
  EXPECT_FALSE(PrinterFpuCheck());
  fesetround(FE_UPWARD);
  EXPECT_TRUE(PrinterFpuCheck());  // reported, not repaired
  EXPECT_EQ(fegetround(), FE_UPWARD);
  FpuReset();
  PrinterFpuMode = 0;
  EXPECT_FALSE(PrinterFpuCheck());
}

// Records where lines go, to see the pen lifted or not.
class LineRecorder final : public platform::DrawDevice {
 public:
  int32_t Width() const override { return 1000; }
  int32_t Height() const override { return 1000; }
  void SetPen(uint32_t, int32_t, platform::PenCap, const std::vector<int32_t>&) override {}
  void SetBrush(uint32_t) override {}
  void SetRop(platform::RasterOp) override {}
  platform::RasterOp Rop() const override { return platform::RasterOp::Copy; }
  void MoveTo(platform::DevPoint p) override { log.push_back("M" + std::to_string(p.x)); }
  void PolylineTo(const platform::DevPoint* pts, int32_t n) override {
    for (int32_t i = 0; i < n; ++i) log.push_back("L" + std::to_string(pts[i].x));
  }
  void PolyPolyline(const platform::DevPoint*, const int32_t*, int32_t) override {}
  void SetPixel(platform::DevPoint, uint32_t) override {}
  void FillCircle(platform::DevPoint, int32_t) override {}
  void FillRect(int32_t, int32_t, int32_t, int32_t, uint32_t) override {}
  void FillPolyPolygon(const platform::DevPoint*, const int32_t*, int32_t, bool, bool) override {}
  void CopyImage(const QImage&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
  void SetClip(int32_t, int32_t, int32_t, int32_t) override {}
  void NoClip() override {}
  bool PixelsToLogical(int32_t, double&) const override { return false; }
  std::vector<std::string> log;
};

TEST_F(PrinterRoutinesTest, PlotterLinesContinueWithoutLiftingThePen) {
  LineRecorder dc;
  PlotterLineTo(dc, {0, 0}, {10, 0});
  PlotterLineTo(dc, {10, 0}, {20, 0});  // continues
  PlotterLineTo(dc, {30, 0}, {20, 0});  // drawn backwards from where the pen is
  PlotterLineTo(dc, {50, 0}, {60, 0});  // a gap: the pen moves
  EXPECT_EQ(dc.log, (std::vector<std::string>{"M0", "L10", "L20", "L30", "M50", "L60"}));
}

// A4 turned at the device, one red line: the file printer's PDF holds one
// landscape A4 page with the line in the pen's colour.
TEST_F(PrinterRoutinesTest, AJobOnAFilePrinterWritesItsPage) {
  int32_t index = -1;
  ASSERT_TRUE(FindPrinter("Test A4 Printer", index));
  SetSetupPrinterName("Test A4 Printer");
  PrintSetup.deviceRotated = 1;
  PrintSetup.paperIndex = 1;  // A4
  const std::string file = table("Job.KPF", "[Korvane Pen Assignment File]\nVersion=2.00\n[Pen 2]\nThickness=1\n"
                                            "Map To Color=TRUE\nMapped Color=clRed\n[Color 9]\nPen Assignment=2\n");
  pentable(file);
  ASSERT_TRUE(StartPrintJob(false, false));
  EXPECT_NE(sink.line(platform::Panel::Error).find("Test A4 Printer."), std::string::npos);
  EXPECT_TRUE(StartPrintJob(false, false));  // already running: nothing again
  EXPECT_NEAR(PrinterDotsPerMm, 300 / 25.4, 1e-9);
  platform::DrawDevice* dc = KRVNPrinter().CurrentContext();
  ASSERT_NE(dc, nullptr);
  SelectPlotPen(9, 1, {}, 0);
  EXPECT_EQ(PlotPen().colour, 0x0000FFu);
  const int32_t y = dc->Height() / 2;
  PlotterLineTo(*dc, {100, y}, {dc->Width() - 100, y});
  ASSERT_TRUE(EndPrintJob());
  EXPECT_FALSE(EndPrintJob());

  const std::string pdf = printerFolder() + "/" + JobTitleForTests() + ".pdf";
  ASSERT_TRUE(std::filesystem::exists(pdf)) << pdf;
  const PdfPage page = PdfInfo(pdf);
  EXPECT_EQ(page.pages, 1);
  EXPECT_NEAR(page.width, 841.89, 1);  // points: landscape A4
  EXPECT_NEAR(page.height, 595.28, 1);
  const QImage image = RenderPdf(pdf, 50);
  ASSERT_FALSE(image.isNull());
  const QRgb mid = image.pixel(image.width() / 2, image.height() / 2);
  EXPECT_GT(qRed(mid), 200);
  EXPECT_LT(qGreen(mid), 60);
  EXPECT_LT(qBlue(mid), 60);
}

// A printer that went away after it was chosen: the job does not start
// and the user is told why.
TEST_F(PrinterRoutinesTest, APrinterGoneBeforeTheJobStopsIt) {
  int32_t index = -1;
  ASSERT_TRUE(FindPrinter("Test Plotter", index));
  SetSetupPrinterName("Test Plotter");
  platform::UnregisterFilePrinter("Test Plotter");
  EXPECT_FALSE(StartPrintJob(false, false));
  EXPECT_FALSE(PrintJobRunning);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].kind, platform::kMtWarning);
}

// Plotting to a file writes the job's PDF under the name chosen.
TEST_F(PrinterRoutinesTest, PlotToFileWritesThePdfUnderTheChosenName) {
  int32_t index = -1;
  ASSERT_TRUE(FindPrinter("Test A4 Printer", index));
  SetSetupPrinterName("Test A4 Printer");
  const std::string chosen = path("Output/Sheet1.plt");
  std::filesystem::create_directories(nativePath("Output"));
  SetDrawingFileDialogHandler([chosen](const DrawingFileDialog& d, std::vector<std::string>& names, int&) {
    EXPECT_EQ(d.defaultExt, "plt");
    names = {chosen};
    return true;
  });
  ASSERT_TRUE(StartPrintJob(true, false));
  platform::DrawDevice* dc = KRVNPrinter().CurrentContext();
  ASSERT_NE(dc, nullptr);
  PlotterLineTo(*dc, {10, 10}, {500, 500});
  ASSERT_TRUE(EndPrintJob());
  SetDrawingFileDialogHandler(nullptr);
  EXPECT_EQ(PdfInfo(nativePath("Output/Sheet1.plt")).pages, 1);
  EXPECT_FALSE(std::filesystem::exists(printerFolder() + "/" + JobTitleForTests() + ".pdf"));
}

// The program's pen table is back in force when the job ends.
TEST_F(PrinterRoutinesTest, EndingAJobLoadsTheDrawingsPenTableAgain) {
  const std::string own = table("Own.KPF", "[Korvane Pen Assignment File]\nVersion=2.00\n[Color 1]\nPen Assignment=5\n");
  pentable(own);
  int32_t index = -1;
  ASSERT_TRUE(FindPrinter("Test A4 Printer", index));
  SetSetupPrinterName("Test A4 Printer");
  ASSERT_TRUE(StartPrintJob(false, false));
  ColorPens.pens[0] = 9;  // a view's own table chosen during the job
  ASSERT_TRUE(EndPrintJob());
  EXPECT_EQ(Copy(ColorPens.pens[0]), 5);
}

}  // namespace
}  // namespace krvn::test
