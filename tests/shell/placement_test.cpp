#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QDialog>
#include <regex>

#include "core/ini_file.h"
#include "core/screen_config.h"
#include "core/settings.h"
#include "controls/form_dpi.h"
#include "dialogs/config/screen_calibration.h"
#include "shell/shell_test.h"

namespace krvn {
namespace {

class PlacementTest : public test::ShellTest {};

TEST_F(PlacementTest, MonitorAndDesktopTexts) {
  ASSERT_GE(MonitorCount(), 1);
  const QRect g = MonitorAt(0)->geometry();
  const std::string expected = "[0]" + std::to_string(DpiOfMonitor(MonitorAt(0))) + "(" + std::to_string(g.left()) +
                               "," + std::to_string(g.top()) + "," + std::to_string(g.width()) + "," +
                               std::to_string(g.height()) + ")";
  EXPECT_EQ(MonitorText(0), expected);
  EXPECT_TRUE(std::regex_match(DesktopText(), std::regex(R"(\[0\]\d+\((True|False),-?\d+,-?\d+,\d+,\d+\)(:.*)?)")))
      << DesktopText();
}

TEST_F(PlacementTest, ADialogReopensWhereItWasOnTheSameMonitor) {
  QDialog first;
  first.setObjectName("fTestDialog");
  FormDpi dpi;
  RestoreDialogPlacement(&first, dpi, "fTalvex", 0, false);
  EXPECT_FALSE(dpi.Restored);
  first.setGeometry(40, 50, 300, 200);
  SaveFormPlacement(&first, dpi);

  QDialog again;
  again.setObjectName("fTestDialog");
  FormDpi dpi2;
  RestoreDialogPlacement(&again, dpi2, "fTalvex", 4, false);
  EXPECT_TRUE(dpi2.Restored);
  EXPECT_EQ(again.geometry(), QRect(40, 50, 300, 200));

  // Saved on a monitor that is no longer there: not restored.
  TKVIniFile gui(DialogsGuiFileName());
  gui.WriteString("fTestDialog", "Monitor", "[0]96(-5000,0,10,10)");
  QDialog moved;
  moved.setObjectName("fTestDialog");
  FormDpi dpi3;
  RestoreDialogPlacement(&moved, dpi3, "fTalvex", 0, false);
  EXPECT_FALSE(dpi3.Restored);
}

TEST_F(PlacementTest, TheDialogSizeScalesTheLayoutDpi) {
  writeFile("KRVNWIN.Ini", "[Dialogs]\r\nSize=150\r\n");
  ReadDialogScale();
  FormDpi dpi;
  SetScaledPPI(dpi, 96);
  EXPECT_EQ(Copy(dpi.ScaledPPI), 144);
}

TEST_F(PlacementTest, ARectangleOffTheDesktopIsMovedBack) {
  QRect desktop;
  for (QScreen* s : QGuiApplication::screens()) desktop = desktop.united(s->geometry());
  TKVIniFile gui(DialogsGuiFileName());
  gui.WriteInteger("fLost", "Left", desktop.left() - 500);
  gui.WriteInteger("fLost", "Top", desktop.top() + 10);
  gui.WriteInteger("fLost", "Width", 200);
  gui.WriteInteger("fLost", "Height", 100);
  FixDialogRect(gui, "fLost", QRect(0, 0, 200, 100));
  const QRect main = QGuiApplication::primaryScreen()->availableGeometry();  // no main window: the desktop
  EXPECT_EQ(gui.ReadInteger("fLost", "Left", 0), main.left() + (main.width() - 200) / 2);
  EXPECT_EQ(gui.ReadInteger("fLost", "Top", 0), desktop.top() + 10);
}

TEST_F(PlacementTest, CalibrationAnswers) {
  ScreenCalibrationRecord rec;
  ApplyCalibrationAnswer(rec, true, 0, "4", "junk", 400, 400);
  EXPECT_TRUE(rec.Calibrated);
  EXPECT_DOUBLE_EQ(Copy(rec.CalLineWidth), 4);
  EXPECT_DOUBLE_EQ(Copy(rec.CalLineHeight), 1);  // unparsable lengths read as 1
  TScreenConfig config;
  ApplyScreenCalibration(config, rec);
  EXPECT_DOUBLE_EQ(Copy(config.PixelSize), 0.32);
  ApplyCalibrationAnswer(rec, false, 0, "4", "4", 400, 400);
  EXPECT_FALSE(rec.Calibrated);
}

}  // namespace
}  // namespace krvn
