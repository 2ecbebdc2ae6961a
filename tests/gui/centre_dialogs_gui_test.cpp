// Preferences > Interface > "Centre dialog boxes": ticked and confirmed
// with OK, it is in the program's settings file, and still there after
// File > Exit.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>

#include <fstream>
#include <string>

#include "core/settings.h"
#include "dialogs/config/config_dialog.h"
#include "dialogs/config/interface_page.h"
#include "platform/paths.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class CentreDialogsGuiTest : public RealWindowTest {
 protected:
  static std::string SettingsFile() {
    std::ifstream in(platform::ToNativePath(GetKrvnwinIniFileName()), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static bool Centred(const std::string& ini) {
    for (size_t at = ini.find("CenterDialogBoxes="); at != std::string::npos; at = ini.find("CenterDialogBoxes=", at + 1))
      if (ini.compare(at + 18, 4, "TRUE") == 0) return true;
    return false;
  }
};

TEST_F(CentreDialogsGuiTest, TheTickIsInTheSettingsFileAfterOkAndExit) {
  ASSERT_NE(newDrawing("Centre.kvd"), nullptr);
  ASSERT_FALSE(Centred(SettingsFile()));
  whenModalShows([&](QWidget* w) {
    auto* d = dynamic_cast<TfConfig*>(w);
    ASSERT_NE(d, nullptr);
    QTabBar* bar = d->PageControl->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(kTabInterface).center());
    QCheckBox* box = d->InterfacePage->chkCenterDialogs;
    ASSERT_FALSE(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
    ASSERT_TRUE(box->isChecked());
    QTest::mouseClick(d->BitBtnOk, Qt::LeftButton);
  });
  menu("mPrefOptions");
  settle();
  EXPECT_TRUE(Centred(SettingsFile())) << "after OK";
  menu("mExit");
  settle();
  EXPECT_TRUE(Centred(SettingsFile())) << "after Exit";
}

}  // namespace
}  // namespace krvn::test
