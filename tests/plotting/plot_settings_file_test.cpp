// Plot settings files: saved from the current set-up, loaded back by hand,
// by name and automatically, whatever the decimal separator.
#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/number_format.h"
#include "core/numbers.h"
#include "core/settings.h"
#include "database/attributes.h"
#include "platform/paths.h"
#include "plotting/plotter/plot_settings_file.h"
#include "plotting/print_fixture.h"
#include "plotting/setup/print_setup.h"
#include "plotting/setup/printer_attrs.h"
#include "shell/drawing_windows.h"

namespace krvn::test {
namespace {

class PlotSettingsFileTest : public PrintTest {
 protected:
  void TearDown() override {
    SetDrawingFileDialogHandler(nullptr);
    SetSystemDecimalSeparator('.');
    PrintTest::TearDown();
  }
  std::string settingsFile(const std::string& name) { return PathInFolder(PATH_PLOTTERSETTINGSPATH, name); }
  void answer(const std::string& file) {
    SetDrawingFileDialogHandler([file, this](const DrawingFileDialog& d, std::vector<std::string>& names, int& f) {
      asked.push_back(d);
      names = {file};
      f = 1;
      return true;
    });
  }
  std::vector<DrawingFileDialog> asked;
};

TEST_F(PlotSettingsFileTest, SavedSettingsLoadBack) {
  SetSetupPrinterName("Test A4 Printer");
  SetSetupFitToPrinterName("Test Plotter");
  PrintSetup.paperIndex = 2;
  PrintSetup.fitToPaperIndex = 1;
  PrintSetup.deviceRotated = 1;
  PrintSetup.customWidth = 1234.5;
  PrintSetup.checkPlotMode = 1;
  PrintSetup.factor = 75;
  PrintSetup.englishUnits = 0;
  PlotPlacement = PlotPlacementRecord{1, 0.5, point{1, 2, 3}};
  SetPlotCentre(120.5, -40.25);
  pentable_attr_set(PathInFolder(PATH_PENTABLE, "Fine.KPF"));
  GetPathFolder(PATH_PLOTTERSETTINGSPATH, true);
  const std::string file = settingsFile("Office.KPS");
  answer(file);
  SavePlotSettings();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].fileName, "Test A4 Printer");
  ASSERT_TRUE(platform::FileExists(file));

  PrintSetupDefaults();
  PlotPlacement = PlotPlacementRecord();
  SetPlotCentre(0, 0);
  pentable_attr_set("other");
  ASSERT_TRUE(OpenPlotSettings());
  EXPECT_EQ(SetupPrinterName(), "Test A4 Printer");
  EXPECT_EQ(SetupFitToPrinterName(), "Test Plotter");
  EXPECT_EQ(PrintSetup.paperIndex, 2);
  EXPECT_EQ(PrintSetup.fitToPaperIndex, 1);
  EXPECT_EQ(PrintSetup.deviceRotated, 1);
  EXPECT_DOUBLE_EQ(PrintSetup.customWidth, 1234.5);
  EXPECT_EQ(PrintSetup.checkPlotMode, 1);
  EXPECT_EQ(PrintSetup.factor, 75);
  EXPECT_EQ(PrintSetup.englishUnits, 0);
  EXPECT_DOUBLE_EQ(PlotCentre().x, 120.5);
  EXPECT_DOUBLE_EQ(PlotCentre().y, -40.25);
  EXPECT_DOUBLE_EQ(PlotPlacement.angle, 0.5);
  EXPECT_DOUBLE_EQ(PlotPlacement.rotationCentre.z, 3);
  EXPECT_EQ(pentable_file_get(), PathInFolder(PATH_PENTABLE, "Fine.KPF"));
  EXPECT_EQ(PrintSetup.status, 1);  // stored into the drawing
  std::string stored;
  EXPECT_TRUE(atr_sys_getlstr("KV-Printer", stored));
}

// Reals are written with a point; a comma reads as well, and a value that
// reads neither way takes the default. Blank plot scales change nothing.
TEST_F(PlotSettingsFileTest, DecimalSeparatorsAndBadValues) {
  SetSystemDecimalSeparator(',');
  SetPlotCentre(1.5, 0);
  GetPathFolder(PATH_PLOTTERSETTINGSPATH, true);
  const std::string file = settingsFile("Comma.KPS");
  ASSERT_TRUE(WritePlotSettingsFile(file));
  std::string text;
  ASSERT_EQ(platform::ReadWholeFile(file, text, 1 << 20), 0);
  EXPECT_NE(text.find("LastX=1.5"), std::string::npos);

  const std::string bad = settingsFile("Bad.KPS");
  platform::WriteWholeFile(bad, "[Other]\nKeep=1\n[Printer]\nLastX=2,25\nLastY=abc\nLast Printer=Nowhere\n"
                                "Last Factor=-9\nLast FitTo=7\nLast Plot Scale=\nLast Custom Paper Width=1e400\n");
  const int32_t scale = SavevarPlotScaleIndex();
  EXPECT_FALSE(LoadPlotSettingsFile(bad, true, false));  // the printer is not installed
  EXPECT_DOUBLE_EQ(PlotCentre().x, 2.25);
  EXPECT_DOUBLE_EQ(PlotCentre().y, 0);
  EXPECT_EQ(PrintSetup.factor, 1);
  EXPECT_EQ(PrintSetup.checkPlotMode, 0);
  EXPECT_DOUBLE_EQ(PrintSetup.customWidth, 0);
  EXPECT_EQ(SavevarPlotScaleIndex(), scale);
  EXPECT_EQ(SetupPrinterName(), "Nowhere");

  // Saving over it keeps its other sections.
  ASSERT_TRUE(WritePlotSettingsFile(bad));
  ASSERT_EQ(platform::ReadWholeFile(bad, text, 1 << 20), 0);
  EXPECT_NE(text.find("Keep=1"), std::string::npos);
  EXPECT_FALSE(platform::FileExists(bad + ".tmp"));
}

TEST_F(PlotSettingsFileTest, SafeNamesAndLoadingByName) {
  EXPECT_EQ(PlotSettingsSafeName("\\\\server\\Plotter <A|B>"), "Plotter (A-B)");
  EXPECT_EQ(PlotSettingsSafeName("My \"Best\" Printer"), "My -Best- Printer");
  GetPathFolder(PATH_PLOTTERSETTINGSPATH, true);
  platform::WriteWholeFile(settingsFile("Auto.KPS"), "[Printer]\nLast Printer=Test Plotter\nLast Paper Size=1\n");
  EXPECT_FALSE(LoadPlotSettingsByName("Missing.KPS", true));
  Write_Ini_String("Printer", "Settings Auto Load", "Auto.KPS");
  AutoLoadPlotSettings(true);
  EXPECT_EQ(SetupPrinterName(), "Test Plotter");
  EXPECT_EQ(PrintSetup.paperIndex, 1);
  EXPECT_EQ(PrintSetup.status, 1);
}

}  // namespace
}  // namespace krvn::test
