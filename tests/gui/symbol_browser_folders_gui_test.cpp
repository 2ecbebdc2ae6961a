// The folder-list manager with real keys: Enter closes it as OK and keeps
// what the user changed in the list, Escape closes it and writes nothing.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QListWidget>

#include "core/settings.h"
#include "shell/symbol_browser_folders_dialog.h"
#include "support/krvn_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class SymbolBrowserFoldersGuiTest : public KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    EnsureApplication();
    for (int i = 1; i <= 3; ++i) Write_Ini_String("SymbolBrowser", "DIR" + std::to_string(i), "F" + std::to_string(i));
  }
  static std::vector<std::string> Keys() {
    std::vector<std::string> out;
    for (int i = 1; i <= 4; ++i) out.push_back(Read_Ini_String("SymbolBrowser", "DIR" + std::to_string(i)));
    return out;
  }
  // The second folder selected and deleted with the Delete key.
  static void DeleteSecond(TManageRecentFavs& d) {
    d.show();
    QListWidget* list = d.List();
    ASSERT_EQ(list->count(), 3);
    list->setFocus();
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(d.Items(), (std::vector<std::string>{"F1", "F3"}));
  }
};

TEST_F(SymbolBrowserFoldersGuiTest, EnterKeepsTheEditAndEscapeDropsIt) {
  {
    TManageRecentFavs d(RecentFolderKeys());
    DeleteSecond(d);
    QTest::keyClick(d.List(), Qt::Key_Escape);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"F1", "F2", "F3", ""}));
  }
  TManageRecentFavs d(RecentFolderKeys());
  DeleteSecond(d);
  QTest::keyClick(d.List(), Qt::Key_Return);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"F1", "F3", "", ""}));
}

TEST_F(SymbolBrowserFoldersGuiTest, ALowerMaximumCutsTheListAndSortingStopsDragging) {
  TManageRecentFavs d(RecentFolderKeys());
  d.SetMaxEntries(2);
  EXPECT_EQ(d.Items(), (std::vector<std::string>{"F1", "F2"}));
  EXPECT_EQ(d.List()->dragDropMode(), QAbstractItemView::InternalMove);
  d.SetSorted(true);
  EXPECT_EQ(d.List()->dragDropMode(), QAbstractItemView::NoDragDrop);
}

}  // namespace
}  // namespace krvn::test
