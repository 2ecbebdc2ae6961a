// File > Print in the real window: F1 plots the drawing to a file printer,
// and the page holds the two lines in their pens' colours.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <filesystem>

#include "core/drawing_state.h"
#include "core/plot_settings.h"
#include "core/settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "platform/printers/printer_service.h"
#include "plotting/plotter/plot_settings_file.h"
#include "plotting/plotter/plotter_command.h"
#include "plotting/print_fixture.h"
#include "plotting/setup/pen_table.h"
#include "plotting/setup/print_setup.h"
#include "plotting/setup/printer_attrs.h"
#include "plotting/setup/printer_routines.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class PlotWindowTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    std::filesystem::create_directories(nativePath("printed"));
    platform::FilePrinterSpec a4;
    a4.name = "Window A4";
    a4.folder = nativePath("printed");
    a4.papers = {{9, "A4", 2100, 2970}};
    a4.resolution = 300;
    platform::RegisterFilePrinter(a4);
    platform::RefreshPrinterList();
    Write_Ini_Bool("Plot Preview", "DoPreview", false);
  }
  void TearDown() override {
    platform::ClearFilePrinters();
    RealWindowTest::TearDown();
  }
  std::string printedPdf() {
    for (const auto& f : std::filesystem::directory_iterator(nativePath("printed")))
      if (f.path().extension() == ".pdf") return f.path().string();
    return {};
  }
};

TEST_F(PlotWindowTest, FilePrintThenF1PlotsTheLines) {
  ASSERT_NE(newDrawing("Plan.kvd"), nullptr);
  int32_t index = -1;
  ASSERT_TRUE(FindPrinter("Window A4", index));
  SetSetupPrinterName("Window A4");
  PrintSetup.paperIndex = 0;
  printer_attrs_store();
  SetSavevarPlotPaperIndex(7);  // A4
  scale_setentry(ScaleTable, 1, 32.0 / 1.0);
  SetSavevarPlotScaleIndex(1);
  SetPlotCentre(0, 0);
  std::string table = "[Korvane Pen Assignment File]\nVersion=2.00\n"
                      "[Pen 1]\nThickness=1\nMap To Color=TRUE\nMapped Color=clRed\n"
                      "[Pen 2]\nThickness=1\nMap To Color=TRUE\nMapped Color=clBlue\n";
  for (int c = 1; c <= 255; ++c)
    table += "[Color " + std::to_string(c) + "]\nPen Assignment=" + std::to_string(c <= 2 ? c : 0) + "\n";
  writeFile("Window.KPF", table);
  pentable_attr_set(nativePath("Window.KPF"));
  // A4 at one drawing unit an inch: 8.27 by 11.69 about the centre.
  for (const auto& [y, colour] : {std::pair{2.9, 1}, std::pair{-2.9, 2}, std::pair{0.0, 3}}) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{-2, y, 0};
    e.line.p2 = point{2, y, 0};
    StateRec.props.color = colour;
    ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
  }

  menu("mPrint");
  settle();
  key(Qt::Key_F1);
  settle();
  const std::string pdf = printedPdf();
  ASSERT_FALSE(pdf.empty());
  const PdfPage info = PdfInfo(pdf);
  EXPECT_EQ(info.pages, 1);
  EXPECT_NEAR(info.width, 595.3, 2);  // A4 portrait
  EXPECT_NEAR(info.height, 841.9, 2);
  const QImage page = RenderPdf(pdf, 40);
  ASSERT_FALSE(page.isNull());
  const auto rowWith = [&](auto test) {
    for (int y = 0; y < page.height(); ++y)
      for (int dx = -2; dx <= 2; ++dx)
        if (test(page.pixel(page.width() / 2 + dx, y))) return y;
    return -1;
  };
  const int red = rowWith([](QRgb c) { return qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90; });
  const int blue = rowWith([](QRgb c) { return qBlue(c) > 180 && qRed(c) < 90 && qGreen(c) < 90; });
  EXPECT_NEAR(red, page.height() * (0.5 - 2.9 / 11.69), page.height() / 25.0);
  EXPECT_NEAR(blue, page.height() * (0.5 + 2.9 / 11.69), page.height() / 25.0);
  EXPECT_GT(qGray(page.pixel(page.width() / 2, page.height() / 2)), 200) << "the colour on pen 0 was printed";
  ExpectQpdfAccepts(pdf);
}

}  // namespace
}  // namespace krvn::test
