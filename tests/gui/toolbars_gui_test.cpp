// The toolbars in the real window: a button of the shipped Draw toolbar
// starts its drawing command, which then takes its points on the canvas;
// the standard toolbar's buttons follow the open drawing; the icons show.
#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include "core/settings.h"
#include "dialogs/config/config_dialog.h"
#include "database/entity_record.h"
#include "shell/main_window.h"
#include "shell/toolbar_builtin.h"
#include "shell/toolbar_dialogs.h"
#include "shell/toolbars.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class ToolbarsGuiTest : public RealWindowTest {
 protected:
  QToolButton* ButtonWithHint(const char* bar, const QString& hint) {
    QToolBar* b = mainWindow().Toolbars()->Bar(bar);
    if (!b) return nullptr;
    for (QAction* a : b->actions())
      if (a->toolTip() == hint) return qobject_cast<QToolButton*>(b->widgetForAction(a));
    return nullptr;
  }
};

TEST_F(ToolbarsGuiTest, DrawToolbarButtonStartsTheCircleCommand) {
  QToolButton* save = qobject_cast<QToolButton*>(
      mainWindow().Toolbars()->Bar("TBStandard")->widgetForAction(mainWindow().Toolbars()->Standard()->ButtonOfTag(2)));
  ASSERT_NE(save, nullptr);
  EXPECT_FALSE(save->isEnabled());  // no drawing yet
  ASSERT_NE(newDrawing("Toolbar.kvd"), nullptr);
  gridSnapOff();
  settle();
  EXPECT_TRUE(save->isEnabled());
  // The shipped Draw toolbar shows its icons.
  QToolButton* circle = ButtonWithHint("TBIconA", QStringLiteral("Circle by radius"));
  ASSERT_NE(circle, nullptr);
  EXPECT_TRUE(circle->isVisible());
  EXPECT_FALSE(circle->icon().isNull());
  // The face of the split button runs the command; the arrow holds the list.
  const std::vector<std::string> before = keyCaptions();
  QTest::mouseClick(circle, Qt::LeftButton, Qt::NoModifier, QPoint(4, circle->height() / 2));
  settle();
  EXPECT_NE(keyCaptions(), before);
  const QPoint centre(400, 300), onCircle(460, 300);
  click(centre);
  click(onCircle);
  std::vector<EntRecord> circles;
  for (const EntRecord& e : StoredEntities())
    if (e.kind == kEntCircle) circles.push_back(e);
  ASSERT_EQ(circles.size(), 1u);
  const QImage shown = screen();
  EXPECT_TRUE(inkNear(shown, centre + QPoint(60, 0), 1) || inkNear(shown, centre + QPoint(-60, 0), 1));
}

TEST_F(ToolbarsGuiTest, SnapButtonTogglesTheModeTheCommandsUse) {
  ASSERT_NE(newDrawing("Snap.kvd"), nullptr);
  QToolBar* bar = mainWindow().Toolbars()->Bar("TBoSnap");
  QAction* end = mainWindow().Toolbars()->Snap()->ItemOfKey("End Point");
  auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(end));
  ASSERT_NE(button, nullptr);
  const bool before = end->isChecked();
  QTest::mouseClick(button, Qt::LeftButton);
  settle();
  EXPECT_NE(end->isChecked(), before);
  QTest::mouseClick(button, Qt::LeftButton);
  settle();
  EXPECT_EQ(end->isChecked(), before);
}

TEST_F(ToolbarsGuiTest, VisibilityDialogHidesWithReturnAndCancelsWithARightClick) {
  QToolBar* status = mainWindow().Toolbars()->Bar("TBStatus");
  QToolBar* types = mainWindow().Toolbars()->Bar("TBTypes");
  ASSERT_FALSE(status->isHidden());
  const auto entry = [](TFToolbarOnOff& d, const char* name) -> QListWidgetItem* {
    for (int i = 0; i < d.CLBox->count(); ++i)
      if (d.CLBox->item(i)->data(Qt::UserRole).toString() == QLatin1String(name)) return d.CLBox->item(i);
    return nullptr;
  };
  WhenModalShows([&](QWidget* w) {
    auto& d = *static_cast<TFToolbarOnOff*>(w);
    entry(d, "TBStatus")->setCheckState(Qt::Unchecked);
    QTest::keyClick(d.CLBox, Qt::Key_Return);
  });
  mainWindow().FindMenuItem("mManageToolbars", true)->trigger();
  settle();
  EXPECT_TRUE(status->isHidden());
  WhenModalShows([&](QWidget* w) {
    auto& d = *static_cast<TFToolbarOnOff*>(w);
    entry(d, "TBTypes")->setCheckState(Qt::Unchecked);
    QTest::mouseClick(d.CLBox->viewport(), Qt::RightButton);
  });
  mainWindow().FindMenuItem("mManageToolbars", true)->trigger();
  settle();
  EXPECT_FALSE(types->isHidden());
}

TEST_F(ToolbarsGuiTest, ToolbarsPageTakesASnapButtonOffTheToolbar) {
  QAction* end = mainWindow().Toolbars()->Snap()->ItemOfKey("End Point");
  ASSERT_TRUE(end->isVisible());
  WhenModalShows([](QWidget* w) {
    auto* config = dynamic_cast<TfConfig*>(w);
    ASSERT_NE(config, nullptr);
    TToolbarsPage* page = config->ToolbarsPage;
    QTabBar* tabs = config->PageControl->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(kTabToolbars).center());
    page->CBToolbarSelect->setCurrentIndex(static_cast<int>(PageToolbar::Snap));
    page->CBToolbarSelectSelect();
    QCheckBox* box = page->Rows(PageToolbar::Snap)[4].button;
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(7, box->height() / 2));
    EXPECT_FALSE(box->isChecked());
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("BitBtnOk")), Qt::LeftButton);
  });
  mainWindow().FindMenuItem("mPrefOptions", true)->trigger();
  settle();
  EXPECT_FALSE(Read_Ini_Bool("Object Snap Toolbar", "End Point", true));
  // The toolbar was made again without that button.
  EXPECT_FALSE(mainWindow().Toolbars()->Snap()->ItemOfKey("End Point")->isVisible());
}

// Every button and box of every toolbar tells the user what it does in
// words of the message, label and toolbar files, never by a name the
// program keeps for itself (an object or icon name such as "mSave",
// "STD_inFront" or "TBStatus") and never by nothing at all.
TEST_F(ToolbarsGuiTest, EveryToolbarTooltipIsAUserText) {
  ASSERT_NE(newDrawing("Tooltips.kvd"), nullptr);
  settle();
  static const QRegularExpression kInternal(
      QStringLiteral("_|\\b[a-z]+[A-Z]\\w*|\\b[A-Z]{2,}[a-z]\\w*|^\\*.*\\*$"));
  std::vector<std::string> wrong;
  int checked = 0;
  const auto check = [&](const QToolBar* bar, const QWidget* w, QString tip) {
    ++checked;
    if (tip.trimmed().isEmpty() || kInternal.match(tip).hasMatch())
      wrong.push_back(bar->objectName().toStdString() + " " + w->objectName().toStdString() + ": \"" +
                      tip.toStdString() + "\"");
  };
  for (QToolBar* bar : mainWindow().findChildren<QToolBar*>()) {
    // The buttons of the toolbar and of the pads it holds; the toolbar's
    // own overflow arrow is Qt's.
    for (QToolButton* b : bar->findChildren<QToolButton*>()) {
      if (b->objectName() == QLatin1String("qt_toolbar_ext_button")) continue;
      QAction* a = b->defaultAction();
      if (a && a->isSeparator()) continue;
      check(bar, b, !b->toolTip().isEmpty() || !a ? b->toolTip() : a->toolTip());
    }
    for (QComboBox* box : bar->findChildren<QComboBox*>()) check(bar, box, box->toolTip());
  }
  EXPECT_GT(checked, 40);
  EXPECT_TRUE(wrong.empty()) << [&] {
    std::string all;
    for (const std::string& w : wrong) all += w + "\n";
    return all;
  }();
}

}  // namespace
}  // namespace krvn::test
