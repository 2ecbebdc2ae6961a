// The main window as the next start shows it after the configuration
// dialog's "Centre dialog boxes" was ticked: the program starts with that
// setting and with the placement the last session left, and its window, menu
// bar first, lies on the screen.
#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QMenuBar>

#include "core/ini_file.h"
#include "core/settings.h"
#include "shell/main_window.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class CentredDialogsStartGuiTest : public RealWindowTest {
 protected:
  void beforeMainWindow() override {
    Write_Ini_Bool("General", "CenterDialogBoxes", true);
    // What the last session's exit wrote: a normal window smaller than the
    // screen.
    TKVIniFile gui(DialogsGuiFileName());
    gui.WriteInteger("fTalvex", "Left", 10);
    gui.WriteInteger("fTalvex", "Top", 10);
    gui.WriteInteger("fTalvex", "Width", 600);
    gui.WriteInteger("fTalvex", "Height", 400);
    gui.WriteInteger("fTalvex", "WindowState", 1);
  }
};

TEST_F(CentredDialogsStartGuiTest, TheMainWindowStartsOnTheScreen) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect frame = mainWindow().frameGeometry();
  EXPECT_TRUE(screen.contains(frame.topLeft())) << frame.x() << "," << frame.y();
  QMenuBar* bar = mainWindow().menuBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(screen.contains(bar->mapToGlobal(QPoint(0, 0)))) << "the menu bar can be reached";
}

}  // namespace
}  // namespace krvn::test
