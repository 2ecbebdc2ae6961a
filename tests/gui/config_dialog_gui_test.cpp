// The configuration dialog in the real window: Options opens it on the
// page last shown, the Tool Box menu's Configure item on the Toolbox page,
// and what OK stores reaches the menus and the preview window at once.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>

#include "core/settings.h"
#include "dialogs/config/config_dialog.h"
#include "dialogs/config/interface_page.h"
#include "dialogs/config/toolbox_page.h"
#include "shell/main_window.h"
#include "styles/line_type_commands/style_preview.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class ConfigDialogGuiTest : public RealWindowTest {
 protected:
  static void clickTab(TfConfig& d, int page) {
    QTabBar* bar = d.PageControl->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(page).center());
  }
};

TEST_F(ConfigDialogGuiTest, OptionsOpensOnTheLastPageAndConfigureOnTheToolBox) {
  ASSERT_NE(newDrawing("Config.kvd"), nullptr);
  int shown = -1;
  whenModalShows([&](QWidget* w) {
    auto* d = dynamic_cast<TfConfig*>(w);
    ASSERT_NE(d, nullptr);
    shown = d->PageControl->currentIndex();
    clickTab(*d, kTabInterface);
    QTest::mouseClick(d->BitBtnCancel, Qt::LeftButton);
  });
  menu("mPrefOptions");
  EXPECT_EQ(shown, 0);
  whenModalShows([&](QWidget* w) {
    auto* d = dynamic_cast<TfConfig*>(w);
    ASSERT_NE(d, nullptr);
    shown = d->PageControl->currentIndex();
    QTest::keyClick(d, Qt::Key_Escape);
  });
  menu("mPrefOptions");
  EXPECT_EQ(shown, kTabInterface);

  writeFile("Macros/Walls.kmc", "; walls\r\n");
  Write_Ini_String("Paths", "PATH_MACROS", path("Macros/"));
  whenModalShows([&](QWidget* w) {
    auto* d = dynamic_cast<TfConfig*>(w);
    ASSERT_NE(d, nullptr);
    shown = d->PageControl->currentIndex();
    TToolboxPage& page = *d->ToolboxPage;
    const QList<QListWidgetItem*> found = page.ListAvail->findItems(QStringLiteral("Walls.kmc"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    QTest::mouseClick(page.ListAvail->viewport(), Qt::LeftButton, Qt::NoModifier,
                      page.ListAvail->visualItemRect(found.front()).center());
    QTest::mouseClick(page.BtnToolAdd, Qt::LeftButton);
    QTest::mouseClick(d->BitBtnOk, Qt::LeftButton);
  });
  menu("mToolBoxConfigure");
  EXPECT_EQ(shown, kTabToolbox);
  EXPECT_EQ(Read_Ini_String("ToolBox", "MCR_01"), path("Macros/Walls.kmc"));
  QAction* top = mainWindow().FindMenuItem("mToolBox", false);
  ASSERT_TRUE(top && top->menu());
  bool listed = false;
  for (QAction* a : top->menu()->actions()) listed = listed || a->text() == QStringLiteral("Walls");
  EXPECT_TRUE(listed);
}

// A size the preview does not take is shown as the size in force: a new
// installation reads the same before OK as after a restart.
TEST_F(ConfigDialogGuiTest, PreviewSizeShowsTheSizeInForce) {
  ASSERT_NE(newDrawing("PreviewShown.kvd"), nullptr);
  for (const auto& [stored, shown] : {std::pair{-1, 128}, std::pair{100, 128}, std::pair{300, 300}, std::pair{900, 512}}) {
    SCOPED_TRACE(stored);
    if (stored < 0)
      Ini_DeleteKey("Hatch/Linetype Preview", "Size");
    else
      Write_Ini_Integer("Hatch/Linetype Preview", "Size", stored);
    int value = 0;
    whenModalShows([&](QWidget* w) {
      auto* d = dynamic_cast<TfConfig*>(w);
      ASSERT_NE(d, nullptr);
      clickTab(*d, kTabInterface);
      value = d->InterfacePage->SpinPreviewSize->value();
      QTest::mouseClick(d->BitBtnCancel, Qt::LeftButton);
    });
    menu("mPrefOptions");
    EXPECT_EQ(value, shown);
  }
}

TEST_F(ConfigDialogGuiTest, PreviewSizeIsLimitedAndTheWindowFollowsAtOnce) {
  ASSERT_NE(newDrawing("Preview.kvd"), nullptr);
  preview_mode_set(kPreviewLineType);
  settle();
  whenModalShows([&](QWidget* w) {
    auto* d = dynamic_cast<TfConfig*>(w);
    ASSERT_NE(d, nullptr);
    clickTab(*d, kTabInterface);
    QSpinBox* spin = d->InterfacePage->SpinPreviewSize;
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("600"));
    QTest::mouseClick(d->BitBtnOk, Qt::LeftButton);
  });
  menu("mPrefOptions");
  EXPECT_EQ(Read_Ini_Integer("Hatch/Linetype Preview", "Size", 0), 512);
  const QImage* image = preview_window_image();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->size(), QSize(512, 512));
  preview_mode_set(kPreviewOff);
}

}  // namespace
}  // namespace krvn::test
