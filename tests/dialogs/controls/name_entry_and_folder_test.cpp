// The name entry dialog and the folder browser, driven by typed keys and
// clicked buttons while they run modally.
#include <filesystem>
#include <functional>
#include <string>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeView>

#include "core/ini_file.h"
#include "core/settings.h"
#include "controls/folder_browser.h"
#include "controls/name_entry_dialog.h"
#include "support/krvn_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

// Runs act on the modal dialog of type T as soon as it shows.
template <typename T>
void NameEntryOnModal(std::function<void(T&)> act) {
  QTimer::singleShot(0, [act] {
    auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    act(*dialog);
  });
}

void NameEntryType(TFGetName& form, const QString& keys) {
  QLineEdit* line = form.EditName->isVisible() ? form.EditName : form.ComboName->lineEdit();
  line->selectAll();
  QTest::keyClick(line, Qt::Key_Delete);
  QTest::keyClicks(line, keys);
}

class NameEntryTest : public KrvnTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    KrvnTest::SetUp();
    setMessageTexts("KrvnWin.Msg", {{4065, "New folder name"},
                                    {4066, "Name:"},
                                    {4067, "That name exists"},
                                    {4885, "Material"},
                                    {5480, "View"},
                                    {4167, "New Folder"},
                                    {4168, "New folder"}});
  }
};

TEST_F(NameEntryTest, RefusedCharactersAndExistingNamesWithoutCase) {
  std::string name = "proposal";
  NameEntryOnModal<TFGetName>([this](TFGetName& form) {
    EXPECT_EQ(form.windowTitle(), "New folder name");
    EXPECT_TRUE(form.EditName->isVisible());
    EXPECT_FALSE(form.ComboName->isVisible());
    EXPECT_EQ(form.EditName->text(), "proposal");
    NameEntryType(form, "  pl:a\\n  ");
    EXPECT_EQ(form.EditName->text(), "  plan  ") << "\":\" and \"\\\" are not typed";
    QTest::mouseClick(form.BtnOk, Qt::LeftButton);
    ASSERT_EQ(dialogs.size(), 1u) << "trimmed, it meets \"Plan\"";
    EXPECT_EQ(dialogs[0].text, "That name exists");
    EXPECT_TRUE(form.isVisible());
    NameEntryType(form, "   ");
    QTest::mouseClick(form.BtnOk, Qt::LeftButton);
    EXPECT_TRUE(form.isVisible()) << "an empty name does nothing";
    NameEntryType(form, " Plan 2 ");
    QTest::keyClick(form.EditName, Qt::Key_Return);
  });
  ASSERT_TRUE(GetName(0, {"Section", "Plan"}, name));
  EXPECT_EQ(name, "Plan 2");

  NameEntryOnModal<TFGetName>([](TFGetName& form) { QTest::mouseClick(form.BtnCancel, Qt::LeftButton); });
  EXPECT_FALSE(GetName(0, {}, name));
  EXPECT_EQ(name, "Plan 2");
  EXPECT_FALSE(GetName(8, {}, name)) << "no such purpose: nothing shows";
}

TEST_F(NameEntryTest, EachPurposeHasItsControlAndLimit) {
  TFGetName form;
  const std::string longName(300, 'x');
  ASSERT_TRUE(form.Prepare(0, {}, longName));
  EXPECT_EQ(form.EditName->text().size(), 300);
  ASSERT_TRUE(form.Prepare(1, {}, longName));
  EXPECT_EQ(form.windowTitle(), "Material");
  EXPECT_EQ(form.EditName->text().size(), 80);
  form.show();
  ASSERT_TRUE(form.Prepare(4, {"Front", "Back"}, "Side"));
  EXPECT_TRUE(form.ComboName->isVisible());
  EXPECT_FALSE(form.EditName->isVisible());
  EXPECT_EQ(form.ComboName->count(), 2);
  EXPECT_EQ(form.ComboName->currentText(), "Side");
  NameEntryType(form, "BACK");
  form.BtnOkClick();
  EXPECT_EQ(dialogs.size(), 1u);
  EXPECT_FALSE(form.Prepare(-1, {}, ""));
}

TEST_F(NameEntryTest, TheNewFolderProposalSkipsExistingFolders) {
  const std::string parent = path("Work") + "\\";
  std::filesystem::create_directories(nativePath("Work"));
  EXPECT_EQ(NewFolderProposal(parent), "New folder");
  std::filesystem::create_directories(nativePath("Work/New folder"));
  std::filesystem::create_directories(nativePath("Work/New folder (1)"));
  EXPECT_EQ(NewFolderProposal(parent), "New folder (2)");
}

TEST_F(NameEntryTest, TheBrowserReportsChangesMakesFoldersAndKeepsItsPlace) {
  std::filesystem::create_directories(nativePath("Work/New folder"));
  std::string chosen = path("Work");
  std::vector<std::string> reported;
  NameEntryOnModal<TMyFolderBrowse>([](TMyFolderBrowse& browser) {
    NameEntryOnModal<TFGetName>([](TFGetName& form) {
      EXPECT_EQ(form.EditName->text(), "New folder (1)");
      QTest::keyClick(form.EditName, Qt::Key_Return);
    });
    QTest::mouseClick(browser.BtnNewFolder, Qt::LeftButton);
    QTest::mouseClick(browser.BtnOk, Qt::LeftButton);
  });
  int data = 0;
  ASSERT_TRUE(BrowseForFolder("Choose", "A folder", chosen,
                              [&](void* d, const std::string& p) {
                                EXPECT_EQ(d, &data);
                                reported.push_back(p);
                              },
                              &data, true));
  EXPECT_TRUE(std::filesystem::is_directory(nativePath("Work/New folder (1)")));
  EXPECT_EQ(chosen, path("Work") + "\\New folder (1)\\");
  ASSERT_FALSE(reported.empty());
  EXPECT_EQ(reported.back(), chosen);
  TKVIniFile gui(DialogsGuiFileName());
  EXPECT_TRUE(gui.ValueExists(kBrowseFolderSection, "Left"));
  EXPECT_TRUE(gui.ValueExists(kBrowseFolderSection, "Width")) << "resizable by default";

  // Not resizable: the size is neither restored nor stored. Cancel keeps the path.
  gui.EraseSection(kBrowseFolderSection);
  Write_Ini_Bool("SymbolBrowser", "Resizable Folder Browser", false);
  NameEntryOnModal<TMyFolderBrowse>([](TMyFolderBrowse& browser) {
    EXPECT_EQ(browser.minimumSize(), browser.maximumSize());
    QTest::mouseClick(browser.BtnCancel, Qt::LeftButton);
  });
  EXPECT_FALSE(BrowseForFolder("Choose", "A folder", chosen, nullptr, nullptr, false));
  EXPECT_EQ(chosen, path("Work") + "\\New folder (1)\\");
  TKVIniFile after(DialogsGuiFileName());
  EXPECT_TRUE(after.ValueExists(kBrowseFolderSection, "Top"));
  EXPECT_FALSE(after.ValueExists(kBrowseFolderSection, "Width"));
}

TEST_F(NameEntryTest, PathHelpers) {
  std::filesystem::create_directories(nativePath("A/B"));
  EXPECT_EQ(ShellVersion("shell32.dll"), 6.0);
  EXPECT_EQ(PidlToPath(PathToPidl(path("A/B"))), path("A/B") + "\\");
  EXPECT_EQ(ShellNormalizePath(path("A/B/../B")), path("A/B"));
  EXPECT_EQ(ShellNormalizePath("Z:\\no\\such"), "Z:\\no\\such");
}

}  // namespace
}  // namespace krvn::test
